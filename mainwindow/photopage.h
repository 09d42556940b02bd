#pragma once
// Page 2 "写真フォルダ" of the main window: the loaded project's photo folder
// (AppFolder/GAIYOU.PHOTO_FLD). It lists the picture files, previews the chosen one fitted
// into its box, copies a picture file into the folder and puts the shown picture on the
// clipboard. A name longer than its column reads whole in a tool tip. Nothing here touches a
// database.
//
// Only a plain file is previewed; a picture larger than the image reader takes whole is read
// at a smaller size; one that cannot be shown leaves the preview blank, its box saying why.
//
// Controls: ListView3 (the list), Picture1 (the preview's box) with Image1 (the preview) and
// PreviewNote (why a picture is not shown),
// PhotoPict (hidden: the chosen picture at its own size), Command10 "写真選択",
// CopyBtn "画像コピー", Label6 (the note on pasting).
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QWidget>

namespace photoerr {
// A picture could not be copied into the photo folder (the folder not made, the picture not
// read or not written): logged with the system's words.
constexpr int CopyFault = -214;
} // namespace photoerr

class QLabel;
class QPushButton;
class QTreeWidget;
struct AppContext;

class PhotoPage : public QWidget {
    Q_OBJECT
public:
    explicit PhotoPage(AppContext& context, QWidget* parent = nullptr);

    // Lists the loaded project's photo folder (GAIYOU.PHOTO_FLD); empty when none. The
    // preview is blank afterwards.
    void LoadPhotoList();

    // The listed files as of the last LoadPhotoList, line by line.
    int PhotoCount() const { return int(m_names.size()); }
    const QStringList& PhotoFileNames() const { return m_names; }
    const QStringList& PhotoFileDates() const { return m_dates; }
    const QStringList& PhotoFileSizes() const { return m_sizes; }

    // The photo folder of the loaded project, or "" when the project has none (no project
    // loaded, PHOTO_FLD empty or not a plain folder name).
    QString photoFolder() const;

    // The list and the two buttons are enabled and disabled together with the project panes.
    void setPhotoControlsEnabled(bool enabled);

    // The preview's size in twips (0 x 0 when blank), and the picture held for the copy.
    QSize previewSizeTwips() const { return m_previewTwips; }
    QImage shownPicture() const { return m_picture; }

    // The size in twips at which a picture of the given size (twips) is previewed: its own
    // size when it fits the box, otherwise scaled to fit the box's width and height.
    static QSize fittedSize(const QSize& pictureTwips);
    // The box of the preview, in twips.
    static QSize previewBoxTwips();
    // The blank picture that stands for "no picture" (a transparent dot).
    static QImage blankPicture();
    // The date and time column of the list.
    static QString fileDateText(const QDateTime& modified);

    // The user's actions.
    void ListView3_Click();
    void Command10_Click();
    void CopyBtn_Click();

private:
    void buildPage();
    void showBlank();
    QImage readPicture(const QString& path, QSize* ownSize, QString* failure);
    void fitColumns();
    void tellFailure(const QString& text);

    AppContext& m_ctx;
    QTreeWidget* m_list = nullptr;
    QList<int> m_givenWidths; // the name and date columns' widths as this page set them
    QWidget* m_box = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_photoPict = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_copyButton = nullptr;

    QStringList m_names;
    QStringList m_dates;
    QStringList m_sizes;
    QImage m_picture;
    QSize m_previewTwips;
};
