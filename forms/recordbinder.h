#pragma once
// One binder between a window's controls and the records they show (see forms/fieldtable.h
// for how a window is built on it).
//
// - Controls are found by their object names below the window when the binder is made; a
//   field whose control or column is missing is a programming error and throws.
// - fill() puts a record into the controls without counting anything as an edit and keeps
//   the values as loaded (loaded()); show() puts another record (another building, another
//   floor) into the same controls, counting the changes as edits or not.
// - Each field handles the events of its table entry: Change (text changed, by the user or
//   by code), Click (a pick from a combo's list, a check box or option that changed, a
//   click into a text box), Typed (text the user typed or pasted, in a text box or a
//   combo's edit part). A combo's Click is a choice in its list, never typed text that
//   equals an entry (PickOnlyFromList). A handled event runs the field's filter first, then copies the
//   value into the mirror record the window names, then tells the window (fieldEvent),
//   then counts as an edit (edited) unless the binder is loading.
// - loading() is the window's loading flag: from the start of the opening until the window
//   is activated nothing counts as an edit (the binder is also loading during fill()).
// - A field is left when the focus leaves it (fieldLeft, its format on leaving). When the
//   window losing the activation takes the focus (another window clicked, a dialog over
//   it), the leaving runs and what it changes is kept, but counts as no edit. What the
//   leaving makes of a field the user left as it was loaded (a box only passed through: its
//   format, the window's rule) marks the window as ever, but counts as loaded, not as the
//   user's change, so that a save neither writes it nor warns of another user's change to it.
// - A box that selects its text on entry (or keeps the caret) takes that selection once the
//   event that entered it is done (the click placed the caret, Tab selected), and before
//   any key or input method text that reaches it afterwards, however long those waited
//   behind a slow handler: what the user typed after the click is never selected late, nor
//   replaced by the next key.
// - The table's focus colours, input method (held through every change of the control's
//   state: forms/inputmethod.h), alignment, formats on leaving and Enter order
//   are applied to the controls.
// - A check box shows a stored 1 ticked, 2 grey and any other value clear, and gives back
//   0, 1 or 2; its event is its state change (a grey box that becomes ticked counts).

#include "forms/fieldtable.h"
#include "platform/database.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class EnterOrder;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QWidget;

namespace db {
struct SaveRequest;
}

namespace forms {

// A combo's pick (its activated signal, a field's Click) comes only from a choice in its
// list: a click or Enter in the opened list, the arrow keys or the wheel on the closed one.
// Text typed into its edit part is never a pick, not even when it equals an entry, and is
// never completed or added to the list. The binder makes every combo it binds so; a window
// calls it for a combo of its own.
void PickOnlyFromList(QComboBox* combo);

class RecordBinder : public QObject {
    Q_OBJECT
public:
    // def: the table the records belong to; every field's column must be declared in it.
    // rows: how many records the window shows at once (control arrays), 1 for most windows.
    RecordBinder(const db::TableDef& def, FieldTable table, QWidget* window, int rows = 1);
    ~RecordBinder() override;

    // A control for a field, named and set up as the table says (for windows that build
    // their controls from the table); check boxes and options take the caption as text.
    static QWidget* createWidget(const Field& field, QWidget* parent = nullptr);
    // The caption label of a field ("Label_<name>").
    static QWidget* createCaption(const Field& field, QWidget* parent = nullptr);
    // Lays the fields of a table out in host, one line each (caption, control), one page
    // after the other: enough for small windows and tests.
    static void buildSimpleForm(const FieldTable& table, QWidget* host);

    const FieldTable& table() const { return m_table; }
    const db::TableDef& tableDef() const { return *m_def; }
    QWidget* widget(const QString& name) const;  // by control or column name
    QWidget* widgetTagged(int tag) const;        // the first field with the tag
    QList<QWidget*> widgets() const;             // every field's control, in table order
    template <class W>
    W* widgetAs(const QString& name) const { return qobject_cast<W*>(widget(name)); }

    // The window's loading flag (LoadingFlg): while set, no event counts as an edit.
    void setLoading(bool on) { m_loadingFlag = on; }
    bool loadingFlag() const { return m_loadingFlag; } // the flag alone (loading() also counts a fill)
    bool loading() const { return m_loadingFlag || m_quiet > 0; }

    // Puts record into the controls of row; nothing counts as an edit, the changed state
    // stays as it is, and the values shown afterwards are kept as loaded. read: the row as
    // read, where the window shows record other than stored (nullptr: record is the row).
    void fill(const db::Record& record, int row = 0, const db::Record* read = nullptr);
    void fill(const QList<db::Record>& records);
    // Puts another record into the controls of row (the binder rebinds to it). With
    // countsAsEdit a control whose value changes counts as an edit, as the user's would.
    void show(const db::Record& record, int row, bool countsAsEdit);

    // The values shown right after the last fill(), and the record that fill() was given
    // (the row as read, where the window shows it as it is).
    const db::Record& loaded(int row = 0) const { return m_loaded.at(row); }
    const db::Record& read(int row = 0) const { return m_read.at(row); }
    // Makes request write only what changed in row since the load, as every window saves a
    // row it read earlier: request.loaded and request.read point into this binder.
    void changesOnly(db::SaveRequest& request, int row = 0) const;
    // After a save: the values shown become the values as loaded, and those the user
    // changed the values as read (the others were not written), so that the next save
    // writes only what is edited from now on, and finds another user's change to a field
    // against what the row held.
    void keepShownAsLoaded();
    // After a save that kept another user's value of column in row: the controls show it as
    // a load would (shown: in the form the window shows it; stored: as stored, where that
    // differs), with no edit, the mirror takes what they then hold, and it counts as loaded
    // and (as stored) as read, also past the keepShownAsLoaded() that follows the save, so
    // that the next save compares against it. A column no control of row shows is taken all
    // the same. Gives what row holds for the column then (invalid where the binder has no
    // such column).
    QVariant showKept(const QString& column, const QVariant& shown, int row = 0,
                      const QVariant& stored = QVariant());
    // Whether a field of row shows the column.
    bool showsColumn(const QString& column, int row = 0) const;
    // How many fills the binder has had: a save that shows its row again (a fill) has its
    // values as loaded from there.
    int fillCount() const { return m_fills; }
    // The record shown, with the values of its controls.
    db::Record collect(int row = 0) const;
    QList<db::Record> collectAll() const;

    // The value of a field's control: text; check box 0/1 (2 grey); option -1/0.
    QVariant value(const QString& name) const;
    QString text(const QString& name) const { return value(name).toString(); }
    // Sets a control's value as the window's code does: its handlers run (a result box
    // mirrors its caption; a text box counts as edited unless loading), and a one-line
    // box's text passes its guard (fill() and show() put stored values in as they are).
    void setValue(const QString& name, const QVariant& value);

    // Whether the controls show a record. While they show none (a master's detail emptied
    // after its entry was deleted) nothing counts as an edit.
    void setHoldsRecord(bool holds) { m_holdsRecord = holds; }
    bool holdsRecord() const { return m_holdsRecord; }

    // Gives the focus back to a box the user was in (after a save made from a button): the
    // box takes no selection of an entry, its caret stays where the user left it, so that
    // what they type on goes on after their text rather than over it.
    static void giveFocusBack(QWidget* box);

    // The changed state: set by the first edit, cleared by the window after a save.
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed);

    // Each handled event copies the field's value into the record target(row) returns
    // (nullptr: nowhere), also while loading when whileLoading.
    using MirrorTarget = std::function<db::Record*(int row)>;
    void setMirror(MirrorTarget target, bool whileLoading = false);
    // The record edits of row are copied into now (nullptr: none), for a window that keeps
    // a value there other than what the control shows.
    db::Record* mirrorTarget(int row = 0) const;

    // Fills every combo whose field names a lookup list with the list's entries, in table
    // order; no entry is shown afterwards. A list is "Table.Column" of masterdata, declared
    // there. Throws db::DbError.
    void fillLookupLists();
    // The same, where a list that cannot be read (another program holding the database past
    // the wait, a table another version of the program changed) leaves its combo empty and
    // the others are filled all the same: failed is called with each such list's field and
    // the fault, for the window to tell once.
    using ListFailed = std::function<void(const Field& field, const db::DbError& fault)>;
    void fillLookupLists(const ListFailed& failed);
    static void fillLookupList(QComboBox* combo, const QString& lookup);

    // Enter in the field first runs action, then moves as the table says.
    void onEnter(const QString& name, std::function<void()> action);
    EnterOrder* enterOrder() const { return m_enter; }

    // Runs the leave step of the field that has the window's focus (fieldLeft, then its
    // format on leaving) as if the focus left it: a save that starts without the focus
    // moving (a shortcut, the close box) stores what the field shows once left. The frame's
    // apply runs it for every binder of the window before the window's save.
    void leaveFocused();

signals:
    void edited(const QString& column);
    void changedStateChanged(bool changed);
    // Every handled event of a field, those of a load included (check loading()).
    void fieldEvent(const QString& column, int event);
    // A field lost the focus (or leaveFocused() ran for it); emitted before the
    // field's format on leaving is applied.
    void fieldLeft(const QString& column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Bound {
        int field = -1;
        QWidget* widget = nullptr;
    };
    void bindField(int index, QWidget* window);
    void connectEvents(int index);
    void buildEnterOrder();
    QWidget* enterTarget(int index) const;
    void handle(int index, int event);
    bool runFilter(int index);
    void mirror(int index);
    QVariant valueAt(int index) const;
    QVariant codedOptionValue(int index) const;
    // stored: a stored value shown again (it passes the one-line guard as it is)
    void putValue(int index, const QVariant& value, bool stored = false);
    int indexOf(const QString& name) const;
    int indexOfWidget(const QObject* w) const;
    void formatOnLeaving(int index);
    void enter(QLineEdit* edit, bool selectAll, bool atEnd);
    void takeEntry();
    void leave(int index);

    const db::TableDef* m_def;
    FieldTable m_table;
    QList<Bound> m_bound;
    QHash<const QObject*, int> m_byWidget;
    QHash<QString, QButtonGroup*> m_groups;
    QHash<QString, std::function<void()>> m_enterActions;
    QList<db::Record> m_shown;
    QList<db::Record> m_loaded;
    QList<db::Record> m_read;
    QList<QVariantMap> m_keptRead; // per row: the kept values as stored, read from the next keep on
    MirrorTarget m_mirror;
    bool m_mirrorWhileLoading = false;
    EnterOrder* m_enter = nullptr;
    bool m_loadingFlag = false;
    int m_quiet = 0;        // fill(): nothing counts
    int m_codeSets = 0;     // the binder or the window puts the value (not the user)
    int m_windowLeft = 0;   // a field is left because its window lost the activation: no edit
    // The selection a box takes on entry (selectsAll, keepsCaret, caretAtEnd), made once the
    // event that entered it is done, and before anything typed into the box after it.
    struct Entry {
        QPointer<QLineEdit> box;
        bool selectAll = false;
        bool atEnd = false;
        quint64 serial = 0;
    };
    Entry m_entry;
    quint64 m_entries = 0;
    bool m_changed = false;
    bool m_holdsRecord = true;
    int m_fills = 0;
};

} // namespace forms
