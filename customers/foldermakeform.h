#pragma once
// The folder window: creates, renames and deletes the project folders or the customer
// folders, as FolderTableMode (customers/customerstate.h) says. Shown modally; the opener
// sets its caption and lists its folders again once the window has closed.
// A name typed into the box and not applied is asked about ("内容が変更されていますが、
// 登録しますか？") before another folder is shown, a new one made or the window closed (OK,
// Esc, the close box): Yes renames the folder shown, and a rename that fails keeps the
// window as it is.
#include <QDialog>
#include <QList>
#include <QString>

class QLineEdit;
class QPushButton;
class QTreeWidget;
struct AppContext;

class FolderMakeForm : public QDialog {
    Q_OBJECT
public:
    explicit FolderMakeForm(AppContext& context, QWidget* parent = nullptr);

    // The table of the current mode: "UserFolder" (0) or "KentikuNusiFlder" (1).
    QString folderTable() const;

    void ReloadFolderRows();
    void ShowSelectedFolder();
    void NewFolder();
    void RenameFolder();
    void DeleteFolder();

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FolderRow {
        qint64 id = 0;
        qint64 fid = 0;
        QString name;
    };
    void activate();
    void fail(int code, const QString& what, const QString& cause, const QString& logCause = {});
    int selectedRow() const;
    int shownRow() const;
    void selectFolder(qint64 id);
    // A name typed and not applied: asked about; false when it could not be applied.
    bool askAboutTypedName();

    AppContext& m_ctx;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_del = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_help = nullptr;

    QList<FolderRow> m_rows;   // the rows of the latest load, in list order
    QString m_remembered;      // the shown folder's name, put back after a refused rename
    qint64 m_shownId = 0;      // the ID of the folder whose name the box shows
    bool m_rowShown = false;   // a folder has been shown: rename and delete may act
    bool m_edited = false;     // the name box changed since a folder was shown
    bool m_opened = false;     // the folders were listed on the first activation
    bool m_leaving = false;    // the window is closing: the typed name has been asked about
};
