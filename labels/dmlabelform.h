#pragma once
// The direct-mail label window "DMラベル印刷": the stored label layouts (DMlabel, the layout
// in use in ACT_DM), the sheet's geometry with its spin buttons, the full-size preview of
// one sheet with the five items of every label (dragged onto a grid of character cells,
// fonts chosen per item kind), the choice of labels on the first sheet and the paging, the
// recipient grid, and printing one job per sheet.
//
// What the window shows is held in one model (labels/labelmodel.h); the preview's widgets
// stand at the model's places at 15 twips a pixel, and printing reads the model, never the
// widgets. Each label of the preview draws its items' texts laid out as printing lays them
// out (labels/labeltext.h): inside the label and on the paper; a label off the paper shows
// grey and empty, as it prints. The geometry boxes and the layout's name are fields of the frame (one binder
// over DMlabel, one over ACT_DM); the unsaved state is SaveBtn's, set only by spin steps,
// item drags, font choices and the renaming in the combo, never by typing in a box.
//
// The recipients come from the recipient chooser, which fills DmChosen of the application
// context's LabelState and then hands them to takeChosenRecipients().
//
// 印刷 lays every label of the run out before its question (to name the recipients whose
// labels will not hold every character): in steps, from posted calls, under the busy pointer,
// with a progress bar in the status bar once it takes longer than a second. Meanwhile the
// window takes no click, key, typed text or drag (WindowBusy), so that a second print cannot
// start and nothing changes what is being laid out (its settings are not disabled: drawn again
// greyed and again as before, they would cost the run more than a short one takes); it may
// still be closed; the question comes when the last label is laid out, and the
// layouts made serve the print. Closing the window abandons the print being prepared.

#include "forms/fieldwindow.h"
#include "labels/labelmodel.h"
#include "labels/labelstate.h"

#include <QList>
#include <QPointer>
#include <QSizeF>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QProgressBar;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTableWidget;
class WindowBusy;
class UpDown;

class DMLabelForm : public forms::FieldWindow {
    Q_OBJECT
public:
    explicit DMLabelForm(AppContext& context, QWidget* parent = nullptr);
    ~DMLabelForm() override;

    static forms::FieldTable layoutFields(); // DMlabel: the ten geometry boxes and the name
    static forms::FieldTable activeFields(); // ACT_DM: IDText and DMnameText

    const labels::LabelModel& model() const { return m_model; }
    // The page the preview shows, twips (the printer's paper, A4 portrait without one).
    QSizeF pageSize() const { return m_page; }

    // The recipient chooser: shown modal by 顧客選択 (UserPop). It fills
    // context().labels.DmChosen (the same list every time it opens) and returns when it
    // closes; the window then takes what it holds. Without a chooser the button does only
    // the second half.
    using RecipientChooser = std::function<void(DMLabelForm& window)>;
    static void setRecipientChooser(RecipientChooser chooser);
    // The chooser the program uses: DMUserForm over the program's lists.
    static RecipientChooser programRecipientChooser();
    // The chooser has closed: with recipients the window formats their postcodes, lists
    // them in postcode order in the grid and shows the first sheet, keeping the start mode
    // and the choice of labels; with none it is set up again as at opening.
    void takeChosenRecipients();
    // The same with these recipients in place of DmChosen's.
    void takeChosenRecipients(const QList<DmRecipient>& recipients);

    // Whether a print is being prepared: its labels being laid out, the question still to come.
    bool preparingPrint() const { return m_printRun != nullptr; }
    // How long a print is prepared before its progress shows, milliseconds (a second).
    static void setProgressDelay(int ms);
    // The lines the preview draws in a label: its items' texts laid out as they print.
    std::array<QList<labels::TextLine>, labels::ItemKinds> previewLines(int slot) const;

    // The address split of an address item: line 1 and the remainder at the byte limit of
    // Addr1 of the slot (its width and font size).
    labels::AddressLines addressLinesFor(int slot, const DmRecipient& r) const;

protected:
    bool saveFields() override;
    // A value of the layout another user stored meanwhile: the boxes, the sheet and the items
    // show it as stored now (a Null as a load shows it); the layout in use where it still
    // names the layout shown.
    QVariantMap showKept(const db::SaveOutcome& outcome) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LayoutEntry {
        qint64 ID = 0;
        QString Name;
    };

    void buildControls();
    void wireHandlers();

    // Layouts
    void Form_Load();
    void ListLabelLayouts();
    // The layout's name as stored (or as the window holds it) in the combo's edit part and
    // in DMnameText.
    void showComboName(const QString& name);
    void showActiveName(const QString& name);
    void LoadActiveLabelLayout();
    bool LoadLabelLayout(qint64 id);
    void PlaceLabelItems();
    // choosesLayout: the user's act chose the layout (a pick, 新規, the renaming), which
    // makes it the layout in use whatever another copy chose.
    bool SaveLabelLayout(qint64 id, const QString& name, bool choosesLayout = false);
    // The layout row's values as a save writes them from the window; columns: those written.
    db::Record layoutValues(QStringList* columns = nullptr) const;
    void DeleteLabelLayout(qint64& id);
    void MarkLayoutChanged();
    void ClearLayoutChanged();
    void SaveBtn_Click();
    void Command1_Click();
    void DelBtn_Click();
    void DMCombo_Change();
    void DMCombo_Click(int index);
    void DMCombo_Enter();
    bool layoutLoaded() const;
    qint64 shownId() const;
    void tellStoreFault(const db::DbError& fault);
    // The layout the user picked, named or saved is no longer stored (another copy deleted
    // it): told, the list read again.
    void tellLayoutGone();

    // Geometry and preview
    void SyncSpinButtons();
    void ApplySheetGeometry();
    void ShowSheetGeometry();
    void ShowLabelSlots();
    void PlaceLabelSlots();
    void spinCount(UpDown* button, QLineEdit* box);
    void LBUpDown_Change(int index);
    void Form_Activate();
    void Form_Resize();
    // The paper printing uses (twips): the default printer's, A4 into a PDF file.
    QSizeF paperSize() const;
    void setScrollRange(QScrollBar* bar, double maximum, bool steps);
    std::array<QString, 8> millimetreTexts() const;

    // Items
    void ShowItemPlaceholders();
    void MarkSlotsFromStart();
    void ClearSlotMarks();
    void ApplyItemFonts();
    void showSlots();             // the slot widgets at the model's places
    void showItems(int kind);     // one item kind's widgets at the model's places
    void setSlotColour(int slot, bool selected);
    bool slotOnPage(int slot) const; // the label lies on the paper the preview shows
    void redrawSlots();
    void drawSlotTexts(QPainter& painter, int slot);
    void chooseFont(int kind);

    // Slots and pages
    void TopBtn_Click();
    void PosBtn_Click();
    void RndmBtn_Click();
    void DMLabel_Click(int slot);
    void NextBtn_Click();
    void BackBtn_Click();
    void HonoCombo_Click();
    void ShowPageStatus();
    void FillPageLabels();
    void ShowLabelAddress(int slot, int k);
    void setStartButtons(int active);
    void enableStartButtons(bool on);

    // Recipients and printing
    void UserPop_Click();
    void FormatChosenPostcodes();
    void PrepareRecipientGrid();
    void clearRecipientGrid();
    void PrnBtn_Click();
    // One label of the run: its sheet (from 0), slot and recipient, and, where it lies on the
    // paper, its texts and, once laid out, their lines.
    struct PrintedLabel {
        int sheet = 0;
        int slot = 0;
        int recipient = 0;
        bool onPaper = true;
        bool whole = true; // every character of its texts laid out
        std::array<QString, labels::ItemKinds> texts;
        std::array<QList<labels::TextLine>, labels::ItemKinds> lines;
    };
    // The labels of the run in the order they print, with their texts: the first sheet's
    // chosen labels, then whole sheets, until every chosen recipient has one.
    QList<PrintedLabel> labelsToPrint(const QSizeF& paper) const;
    // A print run being prepared: what it prints (the sheet, the recipients and their labels
    // as they stood at 印刷) and how far its layout has come.
    struct PrintRun;
    void startPrintRun(const QSizeF& paper);
    void schedulePrintStep();
    void layOutPrintStep();
    void finishPrintRun();
    void showPreparingPrint(bool on);
    void PrintLabels(const labels::LabelModel& model, const QList<PrintedLabel>& labels, int recipients,
                     const QSizeF& paper);
    // Which columns and rows of the sheet lie off that paper, as told before printing; ""
    // when every label lies on it.
    QString offPaperNotice(const QSizeF& paper) const;
    // The notice that names the recipients whose labels will not hold every character of
    // their texts, before printing; "" when every label does.
    static QString notWholeNotice(const QList<PrintedLabel>& labels, const QList<DmRecipient>& recipients);
    QString nameLine(const DmRecipient& r) const;
    // The five texts a label holds for a recipient, as shown and as printed.
    std::array<QString, labels::ItemKinds> labelTexts(int slot, const DmRecipient& r) const;

    QList<DmRecipient>& chosen();
    const QList<DmRecipient>& chosen() const;

    labels::LabelModel m_model;
    forms::RecordBinder* m_layout = nullptr;
    // The layout row as read or last saved here: a save of the same row writes only what the
    // window changed since, so that another copy's change to the rest stays.
    db::Record m_layoutAsRead;
    // The layout's values as the window showed them then (as a save would write them): a
    // value the user did not change from these is not written.
    db::Record m_layoutAsShown;
    forms::RecordBinder* m_active = nullptr;
    // The row 新規 has added, until its first store writes it whole (0: none).
    qint64 m_addedId = 0;
    // The requests of the last save: the layout in use (-1: none) and the layout row.
    int m_activeRequest = -1;
    int m_layoutRequest = 0;
    // The last save chose the layout: the layout in use takes the layout's name as stored.
    bool m_activeFollowsName = false;
    // The layout told gone (0: none): the renaming stores it no more.
    qint64 m_goneId = 0;
    bool m_typingName = false; // a key typed into the combo is being handled
    QList<LayoutEntry> LabelLayoutList;
    int WindowLoading = 0;
    bool m_settingCombo = false;
    QSizeF m_page{labels::A4WidthTwips, labels::A4HeightTwips};

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLineEdit* RetuText = nullptr;
    QLineEdit* GyouText = nullptr;
    std::array<QLineEdit*, 8> SpaceText{};
    UpDown* RetuUpDown = nullptr;
    UpDown* GyouUpDown = nullptr;
    std::array<UpDown*, 8> LBUpDown{};
    QLineEdit* IDText = nullptr;
    QLineEdit* DMnameText = nullptr;
    QComboBox* DMCombo = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* UserPop = nullptr;
    QPushButton* PrnBtn = nullptr;
    QPushButton* TopBtn = nullptr;
    QPushButton* PosBtn = nullptr;
    QPushButton* RndmBtn = nullptr;
    QLabel* ChoiceNum = nullptr;
    QLineEdit* PageText = nullptr;
    QLabel* PageLabel = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QComboBox* HonoCombo = nullptr;
    QPushButton* CloseBtn = nullptr;
    QWidget* PicPreview = nullptr;
    QWidget* PicDoc = nullptr;
    QScrollBar* HScroll = nullptr;
    QScrollBar* VScroll = nullptr;
    std::array<QFrame*, labels::SlotCount> DMLabel{};
    std::array<std::array<QLabel*, labels::SlotCount>, labels::ItemKinds> m_items{};
    std::array<bool, labels::SlotCount> m_slotYellow{};
    QTableWidget* MSFlexGrid1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QProgressBar* PrintProgress = nullptr;

    std::unique_ptr<PrintRun> m_printRun;
    QPointer<QWidget> m_focusBeforePrint;
    std::unique_ptr<WindowBusy> m_busy; // while a print is prepared
};
