#pragma once
// How a window with fields uses the frame
// ---------------------------------------
// 1. Field table. Declare each field once, in one FieldTable per window: the column (which
//    is also the control's object name and the record's field; control arrays are named
//    "Column_0", "Column_1", ...), the kind of control (line, number, date, memo, combo,
//    check 0/1, option -1/0 in a group or options sharing one column that holds the chosen
//    one's code, result label), the input method, the filter, the format on leaving, the
//    events that count as an edit (on::Change, on::Click, on::Typed), the page
//    and where Enter goes when that is not the next field of the page. numbered(),
//    repeated() and controlArray() make the repetitive columns (Men1..Men60, the floor
//    slots, the 90 record-book items).
// 2. Controls. Lay them out with the table's names (RecordBinder::createWidget() and
//    createCaption() make them as the table says; buildSimpleForm() lays out a plain form).
// 3. Binder. A RecordBinder over the table and the window (forms/recordbinder.h) finds the
//    controls by name, applies focus colours, input method, alignment, filters, formats
//    and the Enter order, fills the controls from a record without counting it as an edit
//    (fill), shows another row in the same controls (show), tells the window of every edit
//    (edited, changedStateChanged) and of every handled event (fieldEvent, the load's
//    included) and of every field left (fieldLeft; leaveFocused() runs that step for
//    the focused field before a save that starts without the focus moving), mirrors each
//    edit into the record the window names (setMirror), and collects the shown values into
//    a record (collect). fillLookupLists() fills the combos
//    whose field names a list of masterdata.
// 4. Save. db::saveRow / saveRows (platform/recordsave.h) write exactly the columns whose
//    value differs from what is stored now, in one transaction; with the values as loaded
//    the main window's rule keeps another user's change; wholeRow writes every column (the
//    masters). A missing row and a database fault come back as NoRow / Failed with the
//    cause, and nothing is half written.
// 5. Window. A window that saves and asks before it closes derives from FieldWindow
//    (forms/fieldwindow.h): bindFields(), the apply and OK buttons, its closing question
//    (setCloseQuestion; the masters give their own), Esc where Esc closes, the help page,
//    and saveFields() to write. A sheet of the project derives from SheetWindow
//    (sheets/sheetwindow.h): body() for its controls, bindSheet(table, fields, mirrored
//    part of ProjectRecord), loadSheet(); it keeps the project it was opened for, and its
//    default save writes the bound fields into that project's row. From the opening until
//    the window is first activated nothing counts as an edit (the loading flag).

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace forms {

enum class Kind {
    Line,   // single-line text box
    Number, // text box holding a number as text: right-aligned, filtered, formatted on leaving
    Date,   // text box holding a date as free text
    Memo,   // multi-line text box
    Combo,  // drop-down combo box; its value is its text, never its list position
    Check,  // check box, stored 0 / 1 (2 shows grey; any other value clear)
    Option, // option button, stored -1 (chosen) / 0; options of one group exclude each other
    Label   // result box the user cannot edit; its caption is its value
};

// The events of a control that its window handles (a bit set).
namespace on {
constexpr int None = 0;
constexpr int Change = 1; // text changed (typed, pasted or set by code)
constexpr int Click = 2;  // combo: an entry picked from the list; check / option: its value
                          // changed; text box: a mouse click into it
constexpr int Typed = 4;  // text typed or pasted by the user into a text box or a combo's
                          // edit part (text that code puts in is not typed)
constexpr int KindDefault = -1; // text boxes and labels Change, the others Click
} // namespace on

enum class Ime { Unchanged, On, Off };
enum class Filter {
    None,
    Numeric,        // digits, ".", a leading "-"
    Digit,          // digits only
    NumericGrouped, // as Numeric, and the grouping comma ("1,234.50")
    Custom          // the field's own rule (rejecting())
};

// A filter's rule: the position of the first character the box may not hold, -1 when none.
using RejectRule = std::function<int(const QString&)>;

// What Enter does in a field.
enum class Enter {
    Next, // swallowed; the focus goes to the next field of the same page in table order
          // (the last field of a page keeps the focus)
    To,   // swallowed; the focus goes to enterTo
    Stay, // swallowed; the focus stays
    Pass  // not handled: the control gets the key
};

struct Field {
    QString column;
    QString control;    // object name when it is not the column's name (control arrays)
    Kind kind = Kind::Line;
    int events = on::KindDefault; // events handled: mirrored, and counted as an edit
    bool countsAsEdit = true;     // false: handled and mirrored, never an edit (result boxes)
    Ime ime = Ime::Unchanged;
    Filter filter = Filter::None;
    RejectRule rejectAt;  // Filter::Custom: the rule (see forms/inputfilters.h)
    bool filterWhileLoading = false; // the filter also cleans values that the load puts in
    QString format;     // numbers: the pattern applied when the field is left ("#,###,##0.00")
    QString lookup;     // combos: the lookup list the window fills it from
    bool typing = true; // combos: text may be typed (else only list entries can be chosen)
    QString group;      // options: the group whose options exclude each other
    int code = 0;       // options: the value their shared column takes when this option is
                        // chosen (0 when no option of the group is; see codes())
    bool coded = false; // options: the group shares one column holding a code; false: the
                        // option's own column, -1 / 0
    int page = 0;       // tab page
    Enter enter = Enter::Next;
    QString enterTo;    // Enter::To: the column (or control) that gets the focus
    bool alignRight = false;
    bool alignCentre = false;
    bool selectOnFocus = false; // the whole text is selected when the field gets the focus
    bool caretOnFocus = false;  // nothing is selected when the field gets the focus, not even
                                // by Tab (the caret goes to the end of the text)
    bool endOnFocus = false;    // the caret goes to the end of the text when the field gets
                                // the focus, from a click too, nothing selected
    QString caption;    // the label shown beside the field, for windows built from the table;
                        // the name a warning gives the field
    QString groupCaption; // options: the label of their group on the window, the name a
                          // warning gives the choice (an option's caption is one answer)
    QString conflictText; // the main window's rule: the warning when another user changed it
    int tag = 0;        // the window's own mark for a field it treats specially
    int row = 0;        // which of the window's records the field belongs to (control arrays)
    int maxLength = 0;  // text boxes: the most characters the user can type (0: no limit),
                        // counted whole (LimitOneLineText); a longer stored value is shown whole
    bool focusColours = true; // text boxes: white on black while focused

    QString objectName() const { return control.isEmpty() ? column : control; }
    int handledEvents() const;
    bool isTextBox() const
    {
        return kind == Kind::Line || kind == Kind::Number || kind == Kind::Date
            || kind == Kind::Memo;
    }

    // Chainable setters, so that a table reads one field per line.
    Field& imeOn() { ime = Ime::On; return *this; }
    Field& imeOff() { ime = Ime::Off; return *this; }
    Field& marks(int eventSet) { events = eventSet; return *this; }
    Field& result() { countsAsEdit = false; return *this; }
    Field& numeric() { filter = Filter::Numeric; return *this; }
    Field& digits() { filter = Filter::Digit; return *this; }
    Field& numericGrouped() { filter = Filter::NumericGrouped; return *this; }
    Field& rejecting(RejectRule rule) { filter = Filter::Custom; rejectAt = std::move(rule); return *this; }
    Field& filtersLoad() { filterWhileLoading = true; return *this; }
    Field& formatted(const QString& pattern) { format = pattern; return *this; }
    Field& list(const QString& name) { lookup = name; return *this; }
    Field& listOnly() { typing = false; return *this; }
    Field& onPage(int p) { page = p; return *this; }
    Field& enterGoesTo(const QString& target) { enter = Enter::To; enterTo = target; return *this; }
    Field& enterStays() { enter = Enter::Stay; return *this; }
    Field& enterPasses() { enter = Enter::Pass; return *this; }
    Field& right() { alignRight = true; return *this; }
    Field& centred() { alignCentre = true; return *this; }
    Field& selectsAll() { selectOnFocus = true; return *this; }
    Field& keepsCaret() { caretOnFocus = true; return *this; }
    Field& caretAtEnd() { endOnFocus = true; return *this; }
    Field& captioned(const QString& text) { caption = text; return *this; }
    Field& groupCaptioned(const QString& text) { groupCaption = text; return *this; }
    Field& onConflict(const QString& warning) { conflictText = warning; return *this; }
    Field& tagged(int t) { tag = t; return *this; }
    Field& maxLen(int n) { maxLength = n; return *this; }
    // A text box that keeps its usual colours with the focus (a mail being written).
    Field& plainColours() { focusColours = false; return *this; }
    // The control's object name when it is not the column's (a member of a control array
    // that shows one column of the same record: "NameText_0").
    Field& named(const QString& name) { control = name; return *this; }
    // An option of a group whose options share one column holding a code (1 女性, 2 男性;
    // 0 and 1 for a pair 設定しない / 設定する).
    Field& codes(int value) { code = value; coded = true; return *this; }
};

using FieldTable = QList<Field>;

// One field of each kind. A number is right-aligned with the input method off and the
// numeric filter; change what a window needs with the setters.
Field line(const QString& column);
Field number(const QString& column);
Field date(const QString& column);
Field memo(const QString& column);
Field combo(const QString& column);
Field check(const QString& column);
Field option(const QString& group, const QString& column);
Field label(const QString& column);

// Fields like proto for the columns pattern.arg(n), n = from .. to by step
// ("Men%1", 1, 60 gives Men1 .. Men60).
FieldTable numbered(const Field& proto, const QString& pattern, int from, int to, int step = 1);
// Gives each field of table that has no caption the name names holds for its column: the
// name a warning gives a box that stands beside no label of its own.
void nameUncaptioned(FieldTable& table, const QHash<QString, QString>& names);
// The blocks of block(0) .. block(count - 1), one after the other (a floor's six use rows,
// the three buildings of a table ...).
FieldTable repeated(int count, const std::function<FieldTable(int)>& block);
// A control array of count rows: for row i every field of rowFields, bound to record i,
// its control named "<column>_<i>" (the 90 items of the record book, say), or
// "<control>_<i>" when the row field names its control.
FieldTable controlArray(const FieldTable& rowFields, int count);
// The same for the rows given, in the order given (a window that shows its rows in an
// order of its own; the table order is then the Enter order).
FieldTable controlArray(const FieldTable& rowFields, const QList<int>& rows);

// The table's field of a column or control name (case-insensitive), or nullptr.
const Field* findField(const FieldTable& table, const QString& name);
// The columns of the table's fields of one record row, in table order, each once.
QStringList columnsOf(const FieldTable& table, int row = 0);

} // namespace forms
