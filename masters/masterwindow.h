#pragma once
// The one design of the architect and partner masters: every entry of the master's table in
// the list on the left (ConnectListView), the entry shown in the detail on the right, the
// role or trade boxes (GyoushaCheck_0 ...) below the list, and the commands along the
// bottom: 新規作成 (NewMakeBtn), 削除 (DelBtn), 転送 (SendBtn, hidden unless picking),
// OK (CancelCommand) and 適用 (UpDateBtn), with the same commands on the list's popup menu
// pMenu (pUpdate 更新, pDel 削除, pNew 新規作成).
//
// A master gives its MasterDesign (table, fields, list text, frames, name box, new row,
// error codes), lays out its controls, and calls openMaster().
//
// The window's state:
// - the record cache: the rows of the last list load, in ID order, one per list line;
// - the entry shown: its list position (currentPosition(), 1-based; 0 when none) and
//   whether the detail holds one (entryLoaded()). While it holds none (after a delete),
//   edits do not count and 適用 writes nothing;
// - the right-button mark: a right-button press highlights a line without showing it; the
//   delete acts on the highlighted line;
// - the reload guard: while a row selection, a list load or the showing of an entry runs
//   (and from a lookup button until the next row selection ends) a reload that the
//   window's activation asks for does not run. The
//   commands reload the list themselves whatever the guard says, so that the selection
//   → save question → update → reload → reselect path ends on the line the user chose.
//
// The unsaved state is the frame's changed state: 適用 and 更新 follow it together.

#include "forms/fieldwindow.h"
#include "forms/layouttable.h"

#include "masters/masterstate.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace masters {

// What a master logs when one of its routines fails.
struct MasterCodes {
    int listLoad = 0;
    int prefectures = 0;
    int qualifications = 0;
    int positionLoad = 0;
    int positionSave = 0;
    int create = 0;
    int update = 0;
    int remove = 0;
};

struct MasterDesign {
    QString table;             // "Architect", "ConnectCorp" (masterdata)
    forms::FieldTable fields;  // the detail and the role / trade boxes
    QString listColumn;        // the column the list shows
    QString nameBox;           // the field that takes the focus after 新規作成
    QStringList detailFrames;  // disabled while the table is empty (frames, and controls beside them)
    QStringList extraColumns;  // written by 適用 besides the fields (see completeRecord)
    QVariantMap newRow;        // the columns a new entry is written with
    MasterCodes codes;
    QString helpPage;          // "\MANUAL\...html"
};

// The fixed list of the 47 prefectures.
QStringList PrefectureNames();

// The fields of an address group: the postcode, the prefecture (住所1), 住所2 and 住所3.
struct AddressBoxes {
    QString post, prefecture, line2, line3;
};
// The address rows of a frame, as layout lines: 郵便番号, 住所1, 住所2 and 住所3 captioned at
// its left, their boxes in one column; tops are the four rows' tops, lineWidth the width of
// 住所2 and 住所3. besidePost stands beside the postcode (it follows the postcode in the Tab
// order).
QList<forms::Line> addressLines(const AddressBoxes& boxes, const int (&tops)[4], int lineWidth,
                                const QList<forms::Piece>& besidePost = {});
// Fills a prefecture box with the list, none chosen.
void fillPrefectures(QComboBox* box, const QStringList& prefectures);

class MasterWindow : public forms::FieldWindow {
    Q_OBJECT
public:
    MasterWindow(AppContext& context, MasterDesign design, QList<db::Record>& cache,
                 const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    const MasterDesign& design() const { return m_design; }
    QTreeWidget* list() const { return m_list; }

    // Pick mode: set by the opener before it shows the window modally. The next list load
    // lists only the entries that suit the pick and sets it back to false.
    bool PickMode = false;
    // The opener shows 転送; it stays shown until the window closes.
    void showSendButton();
    // The opener, once PickMode is set: loads the list again, for the pick.
    void loadPickList() { loadList(); }
    // 転送 (and a double click while 転送 is shown): hands the selected entry over in
    // PickedContact, sets PickedContactSet and closes without asking. With no selected
    // entry nothing happens and the window stays open.
    void SendBtn_Click();

    // The commands (buttons and popup entries run the same).
    void NewMakeBtn_Click();
    bool UpDateBtn_Click();
    void DelBtn_Click();
    // Row selection: shows the highlighted line (after asking to save the entry shown).
    void ConnectListView_Click();

    // State, for the window's own routines and for tests.
    int currentPosition() const { return m_currentPosition; }
    bool entryLoaded() const { return m_loaded; }
    bool rightButtonMark() const { return m_rightMark; }
    bool reloadHeld() const { return m_guard > 0 || m_holdUntilSelection; }
    // The cache entry of the entry shown (an invalid record when none).
    db::Record currentEntry() const;
    // A lookup button holds the reload until the next row selection has ended.
    void holdReloadUntilNextSelection() { m_holdUntilSelection = true; }

protected:
    // Makes the controls every master has, then the master's layout: the frames and their
    // pieces, the common controls taken in by their names (ConnectListView, KeikokuLabel,
    // HelpBtn, NewMakeBtn, DelBtn, SendBtn, CancelCommand, UpDateBtn).
    void buildControls(const QList<forms::Frame>& layout);
    // Opening: the lists, the list settings, the position, the list load. A database that
    // cannot be read is told once; the window opens with what could be read.
    void openMaster();

    // Pick mode: the condition of the pick list ("K_FLG = 1"); false when the pick asks for
    // no list the master knows (logged as a list load fault, the list stays empty).
    virtual bool pickCondition(QString& where) const { Q_UNUSED(where); return false; }
    // The transfer: the detail's values into the hand-over record; position is the
    // selected list line (1-based).
    virtual void handOver(PickedContactRecord& picked, int position) const = 0;

    // One address of the detail: postcode box, prefecture combo, line 2.
    struct AddressGroup {
        QString post, pref, line2;
    };
    // "住所": postcode to address with the picker; a taken row writes prefecture and line 2.
    // focusLine2: the caret goes to the end of line 2 afterwards (also after a cancel).
    void lookupAddressByButton(const AddressGroup& group, bool focusLine2);
    // Enter in a postcode box: the same lookup, a single row taken without the picker; the
    // Enter order then moves to line 2.
    void lookupAddressByEnter(const AddressGroup& group);
    // The "〒" buttons: the master's own address-to-postcode lookup.
    virtual void lookupPostcode(const AddressGroup& group) = 0;
    // Wires the lookups of a group to its "住所" and "〒" buttons and to Enter in its postcode box.
    void wireAddressGroup(const AddressGroup& group, const QString& adrBtn, const QString& postBtn,
                          bool focusLine2);
    // Leaving the phone copies it into an empty fax, and the fax takes the focus.
    void wirePhoneToFax(const QString& phone, const QString& fax);
    // "E_Mail  ": a compose window to the address typed; "URL    ": the page in the browser.
    void wireMailButton(const QString& button, const QString& field);
    void wireWebButton(const QString& button, const QString& field);
    QString fieldText(const QString& name) const;
    void setFieldText(const QString& name, const QString& text);

    // The master's combo lists (prefectures, qualifications). Throwing is allowed: the fault
    // is logged with code and told once at the end of the opening.
    virtual void loadLists() {}
    virtual void loadPosition() {}
    // 適用 adds what the detail does not show (the partner's prefecture ID).
    virtual void completeRecord(db::Record& record) const { Q_UNUSED(record); }
    // The entry shown has just been put into the detail.
    virtual void entryShown(const db::Record& entry) { Q_UNUSED(entry); }

    // The architect master reloads its list when the user comes back to it from another
    // window of the program (see reloadOnActivation).
    void setReloadsOnActivation(bool on) { m_reloadsOnActivation = on; }
    bool event(QEvent* event) override;

    // Runs one opening step; a database fault is logged with code and noted for the one
    // message of the opening.
    void openingStep(int code, const std::function<void()>& step);

    // List load. With a position, that line is shown afterwards (the update keeps its
    // entry); otherwise the first. False when the table could not be read (logged).
    enum class Show { First, Position, SameEntry };
    bool loadList(Show show = Show::First, int position = 0);
    // Reloads on the window's activation unless the entry shown holds unsaved edits or the
    // reload is held; the entry shown stays shown.
    void reloadOnActivation();

    // Empties the detail's texts; the boxes keep their values.
    void ClearFields();
    bool AskSaveChanges();
    // Tells the user that a write failed, with its cause.

    bool saveFields() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* keikokuLabel() const { return m_keikoku; }
    QPushButton* newButton() const { return m_newBtn; }
    QPushButton* deleteButton() const { return m_delBtn; }
    QPushButton* sendButton() const { return m_sendBtn; }
    QMenu* popupMenu() const { return m_menu; }
    QAction* updateAction() const { return m_pUpdate; }

private:
    void showEntry(int position);
    void highlight(int position);
    int positionOfId(qint64 id) const;
    void setEmptyState(bool empty);

    AppContext& m_appCtx;
    MasterDesign m_design;
    QList<db::Record>& m_cache;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_keikoku = nullptr;
    QPushButton* m_newBtn = nullptr;
    QPushButton* m_delBtn = nullptr;
    QPushButton* m_sendBtn = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_pUpdate = nullptr;
    QAction* m_pDel = nullptr;
    QAction* m_pNew = nullptr;

    int m_currentPosition = 0; // list position of the entry shown
    bool m_loaded = false;     // the detail holds an entry
    bool m_rightMark = false;  // the last press on the list was with the right button
    bool m_mousePressed = false;
    int m_selecting = 0;       // the window is highlighting lines itself
    int m_guard = 0;           // reload guard: a row selection is under way
    bool m_holdUntilSelection = false;
    bool m_opening = false;
    bool m_reloadsOnActivation = false;
    bool m_activatedBefore = false;
    int m_stepFaults = 0;       // the opening's steps that could not read
    bool m_listsUnread = false; // the lists the boxes choose from were not read at the opening
    QHash<QObject*, QString> m_phoneToFax; // phone box -> its fax box
};

} // namespace masters
