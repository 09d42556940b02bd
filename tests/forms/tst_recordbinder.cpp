// The binder between a window's controls and its record: load, the events that count as
// edits, the mirror, filters and formats, Enter order, focus colours, rebinding.
#include "support/testapp.h"

#include "forms/enterorder.h"
#include "forms/focuscolors.h"
#include "forms/inputfilters.h"
#include "forms/numbertext.h"
#include "forms/recordbinder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace forms;

namespace {

// Built once on first call (a function-local static), so every Record and binder in these tests
// refers to the same TableDef. Its columns cover each kind the binder maps: an auto id, texts, a
// Long used for a check box, and two Booleans used for options.
const db::TableDef& sampleTable()
{
    static const db::TableDef def{
        "formstest",
        "SAMPLE",
        {{"ID", db::Kind::AutoId},
         {"Name", db::Kind::Text},
         {"Code", db::Kind::Text},
         {"Pick", db::Kind::Text},
         {"Kind", db::Kind::Text},
         {"Note", db::Kind::Text},
         {"Flag", db::Kind::Long},
         {"OptA", db::Kind::Boolean},
         {"OptB", db::Kind::Boolean},
         {"Count", db::Kind::Text},
         {"Area", db::Kind::Text},
         {"Total", db::Kind::Text},
         {"Said", db::Kind::Text},
         {"Later", db::Kind::Text}},
    };
    return def;
}

// Page 0: Name → Code (next), Code → Area (override), Pick, Kind (combos), Note (memo),
// Flag, OptA, OptB, Count, Area (stays), Total (result box), Said (a combo that counts
// picks and typing). Page 1: Later.
FieldTable sampleFields()
{
    // Each call returns a fresh table. Window hands one copy to buildSimpleForm and another to the
    // binder, so the controls built and the columns bound match by name. The order here is the
    // Enter order that enterFollowsTheTable checks.
    return {
        line("Name").imeOn(),
        line("Code").imeOff().marks(on::Change | on::Click).enterGoesTo("Area"),
        combo("Pick").list("none"),              // counts a pick only
        combo("Kind").marks(on::Change),         // counts typing too
        memo("Note"),
        check("Flag"),
        option("which", "OptA"),
        option("which", "OptB"),
        line("Count").digits(),
        number("Area").formatted("#,###,##0.00").enterStays(),
        label("Total"),
        combo("Said").marks(on::Click | on::Typed),
        line("Later").onPage(1),
    };
}

// Builds the form, fills the three combos' lists, binds, records each edited column, then shows
// and activates the window so focus and key events reach the controls. Members are destroyed in
// reverse order, so w goes before edits.
struct Window {
    QStringList edits; // outlives the window, whose closing may still leave a field
    QWidget w;
    RecordBinder* binder = nullptr;

    Window()
    {
        // The controls must exist before the binder is constructed; the constructor throws
        // logic_error when a bound column has no control (see tableErrorsAreCaught).
        RecordBinder::buildSimpleForm(sampleFields(), &w);
        // The list entries go in before binding. The value that sampleRecord loads into Pick is
        // not among them, so it can only appear as the combo's text.
        w.findChild<QComboBox*>("Pick")->addItems({"甲", "乙"});
        w.findChild<QComboBox*>("Kind")->addItems({"一", "二"});
        w.findChild<QComboBox*>("Said")->addItems({"一", "二"});
        binder = new RecordBinder(sampleTable(), sampleFields(), &w);
        // With &w as the context object, the connection is dropped when w is destroyed, so the
        // lambda never runs against a dead Window.
        QObject::connect(binder, &RecordBinder::edited, &w, [this](const QString& c) { edits << c; });
        w.show();
        QApplication::setActiveWindow(&w);
        // A failure only warns, so the test still runs and fails later on focus checks rather than
        // here.
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("the window did not become active");
    }
    // Finds a child by object name; yields nullptr when no child of that name and type exists.
    template <class W>
    W* get(const char* name) { return w.findChild<W*>(name); }
};

// Each value exercises one load rule, as the trailing comments say. Both options hold -1 (true):
// loading in table order leaves OptB checked, so collect returns OptA as 0.
db::Record sampleRecord()
{
    db::Record r(sampleTable());
    r.set("Name", QStringLiteral("山田"));
    r.set("Code", "A-1");
    r.set("Pick", QStringLiteral("丙")); // not in the list: shown as text
    r.set("Kind", QStringLiteral("二"));
    r.set("Note", "line 1\nline 2");
    r.set("Flag", 1);
    r.set("OptA", -1);
    r.set("OptB", -1); // the later option wins
    r.set("Count", "12x"); // the digit filter cleans typing, not what is loaded
    r.set("Area", "1234.5");
    r.set("Total", "99.00");
    return r;
}

} // namespace

// QTest runs each private slot in turn; a slot ending in _data fills the rows its namesake is run
// once per.
class RecordBinderTest : public QObject {
    Q_OBJECT
private slots:
    void loadShowsTheRecordAndMarksNothing();
    void eventsThatCount_data();
    void eventsThatCount();
    void mirrorReceivesEachEdit();
    void checkBoxStates_data();
    void checkBoxStates();
    void oneLineFieldsHoldOneLine();
    void everyWayIntoAOneLineBoxIsGuarded_data();
    void everyWayIntoAOneLineBoxIsGuarded();
    void onlyAChoiceInTheListIsAPick_data();
    void onlyAChoiceInTheListIsAPick();
    void typedComboTextIsNeverCompleted();
    void filterCleansTypingAndFormatAppliesOnLeaving();
    void enterFollowsTheTable();
    void focusColoursOnTextBoxesOnly();
    void showingAnotherRecord();
    void controlArrayBindsOneRecordPerRow();
    void tableErrorsAreCaught();
    void formatNumberText_data();
    void formatNumberText();
};

// A load may run the fields' handlers but must not emit edited or changedStateChanged. Collecting
// straight after must give back the loaded record column for column.
void RecordBinderTest::loadShowsTheRecordAndMarksNothing()
{
    Window win;
    QSignalSpy changed(win.binder, &RecordBinder::changedStateChanged);
    QStringList handled; // the fields' own handlers still run during the load
    // Only fieldEvents raised while loading() is true are recorded, which shows which handlers ran
    // under the load itself.
    connect(win.binder, &RecordBinder::fieldEvent, this, [&](const QString& column) {
        if (win.binder->loading())
            handled << column;
    });
    win.binder->fill(sampleRecord());
    QVERIFY(handled.contains("Name"));
    QVERIFY(handled.contains("Flag"));
    QVERIFY(!handled.contains("Pick")); // its text set by code is no pick
    QVERIFY(win.edits.isEmpty());
    QVERIFY(!win.binder->isChanged());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(win.get<QLineEdit>("Name")->text(), QStringLiteral("山田"));
    QCOMPARE(win.get<QComboBox>("Pick")->currentText(), QStringLiteral("丙"));
    QCOMPARE(win.get<QComboBox>("Kind")->currentIndex(), 1);
    QCOMPARE(win.get<QPlainTextEdit>("Note")->toPlainText(), QStringLiteral("line 1\nline 2"));
    QVERIFY(win.get<QCheckBox>("Flag")->isChecked());
    QVERIFY(!win.get<QRadioButton>("OptA")->isChecked());
    QVERIFY(win.get<QRadioButton>("OptB")->isChecked());
    QCOMPARE(win.get<QLineEdit>("Count")->text(), QStringLiteral("12x"));
    QCOMPARE(win.get<QLabel>("Total")->text(), QStringLiteral("99.00"));

    // collected by kind: check 0/1, option -1/0, texts as shown
    const db::Record now = win.binder->collect();
    // collect maps controls back by kind: a ticked box gives 1, the chosen option -1 and the other
    // 0, and texts are taken as shown, unfiltered.
    QCOMPARE(now.num("Flag"), 1);
    QCOMPARE(now.num("OptA"), 0);
    QCOMPARE(now.num("OptB"), -1);
    QCOMPARE(now.text("Pick"), QStringLiteral("丙"));
    // An empty differing list means the round trip is exact, including Count's uncleaned "12x" and
    // Pick's out-of-list text.
    QCOMPARE(win.binder->loaded().differingColumns(now), QStringList());

    // a record with no option chosen leaves the group without a choice
    db::Record none = sampleRecord();
    // With both options 0, the group ends with no button checked, and the load itself still counts
    // as no change.
    none.set("OptB", 0);
    none.set("OptA", 0);
    win.binder->fill(none);
    QVERIFY(!win.get<QRadioButton>("OptA")->isChecked());
    QVERIFY(!win.get<QRadioButton>("OptB")->isChecked());
    QVERIFY(!win.binder->isChanged());

    // while the window's loading flag is up (until it is activated), nothing counts
    win.binder->setLoading(true);
    // While the flag is set, neither setValue nor a real click counts. Once it is cleared, the
    // next setValue does.
    win.binder->setValue("Name", "x");
    win.get<QCheckBox>("Flag")->click();
    QVERIFY(!win.binder->isChanged());
    win.binder->setLoading(false);
    win.binder->setValue("Name", "y");
    QVERIFY(win.binder->isChanged());
}

// The four ways eventsThatCount drives a field. They are stored as int in the data columns.
enum Action { Type, Click, ArrowDown, CodeSet };

// Each row gives a field, an action, and whether exactly one edited(field) and isChanged must
// follow. Text boxes count typing and code sets. Clicks count only where the table marks
// on::Click. Pick counts only a pick from its list. Said counts typing and picks but not code
// text. The result label never counts.
void RecordBinderTest::eventsThatCount_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("counts");
    QTest::newRow("text box typed") << "Name" << int(Type) << true;
    QTest::newRow("text box set by code") << "Name" << int(CodeSet) << true;
    QTest::newRow("click into a text box") << "Name" << int(Click) << false;
    QTest::newRow("click into a text box that counts clicks") << "Code" << int(Click) << true;
    QTest::newRow("typing into a combo that counts picks") << "Pick" << int(Type) << false;
    QTest::newRow("combo text set by code") << "Pick" << int(CodeSet) << false;
    QTest::newRow("pick with the arrow key") << "Pick" << int(ArrowDown) << true;
    QTest::newRow("typing into a combo that counts changes") << "Kind" << int(Type) << true;
    QTest::newRow("typing into a combo that counts typing") << "Said" << int(Type) << true;
    QTest::newRow("text code puts into a combo that counts typing") << "Said" << int(CodeSet) << false;
    QTest::newRow("pick in a combo that counts typing") << "Said" << int(ArrowDown) << true;
    QTest::newRow("memo typed") << "Note" << int(Type) << true;
    QTest::newRow("check box clicked") << "Flag" << int(Click) << true;
    QTest::newRow("check box set by code") << "Flag" << int(CodeSet) << true;
    QTest::newRow("option clicked") << "OptA" << int(Click) << true;
    QTest::newRow("result box set by code") << "Total" << int(CodeSet) << false;
}

void RecordBinderTest::eventsThatCount()
{
    QFETCH(QString, field);
    QFETCH(int, action);
    QFETCH(bool, counts);
    Window win;
    // Starting from an empty record makes the value set later differ from what is loaded: 1
    // against the check box's 0, or "2" against empty text.
    win.binder->fill(db::Record(sampleTable()));
    QWidget* w = win.binder->widget(field);
    w->setFocus();
    switch (action) {
    case Type:
        typeText(w, QStringLiteral("変"));
        break;
    case Click:
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->click();
        else
            QTest::mouseClick(w, Qt::LeftButton);
        break;
    case ArrowDown:
        QTest::keyClick(w, Qt::Key_Down);
        break;
    case CodeSet:
        // Buttons get 1 (ticked); every other control gets the text "2".
        win.binder->setValue(field, qobject_cast<QAbstractButton*>(w) ? QVariant(1) : QVariant("2"));
        break;
    }
    QCOMPARE(win.binder->isChanged(), counts);
    // A counting action must emit edited exactly once, carrying the field's column name.
    QCOMPARE(win.edits, counts ? QStringList{field} : QStringList());

}

void RecordBinderTest::mirrorReceivesEachEdit()
{
    // Runs twice. With whileLoading false the mirror receives only edits; with true it also
    // receives the load. The lambda returns the same record whatever row it is asked for.
    for (const bool whileLoading : {false, true}) {
        Window win;
        db::Record shared(sampleTable());
        win.binder->setMirror([&shared](int) { return &shared; }, whileLoading);
        win.binder->fill(sampleRecord());
        // With whileLoading true, shared holds the loaded name and OptB -1 after fill. With false
        // it keeps the empty record's "" and 0.
        QCOMPARE(shared.text("Name"), whileLoading ? QStringLiteral("山田") : QString());
        QCOMPARE(shared.num("OptB"), whileLoading ? -1 : 0);

        QLineEdit* name = win.get<QLineEdit>("Name");
        name->setFocus();
        // Moves the caret to the end without selecting, so the typed character is appended to the
        // loaded name rather than replacing it.
        name->end(false);
        typeText(name, QStringLiteral("様"));
        QCOMPARE(shared.text("Name"), QStringLiteral("山田様"));
        win.get<QCheckBox>("Flag")->click();
        QCOMPARE(shared.num("Flag"), 0);
        win.get<QRadioButton>("OptA")->click();
        QCOMPARE(shared.num("OptA"), -1);
        QCOMPARE(shared.num("OptB"), 0); // the option that lost the choice follows
        win.binder->setValue("Total", "100.00");
        QCOMPARE(shared.text("Total"), QStringLiteral("100.00"));
        // a combo that counts picks copies a pick, not typing (nor a text set by the load)
        QComboBox* pick = win.get<QComboBox>("Pick");
        // Typing "z" into Pick must leave the mirror empty. The Down key then picks an entry, and
        // the mirror receives exactly the text now shown.
        pick->setFocus();
        typeText(pick, "z");
        QCOMPARE(shared.text("Pick"), QString());
        QTest::keyClick(pick, Qt::Key_Down);
        QCOMPARE(shared.text("Pick"), pick->currentText());

        // a target that is gone (another project is shown) receives nothing
        win.binder->setMirror([](int) -> db::Record* { return nullptr; });
        // The second argument is omitted here. Because the target lambda returns nullptr, the
        // typed "!" reaches no record, and shared keeps the text from before.
        typeText(name, "!");
        QCOMPARE(shared.text("Name"), QStringLiteral("山田様"));
    }
}

void RecordBinderTest::typedComboTextIsNeverCompleted()
{
    Window win;
    QComboBox* kind = win.get<QComboBox>("Kind");
    kind->addItem(QStringLiteral("08020  長屋"));
    kind->setFocus();
    kind->lineEdit()->clear();
    QTest::keyClicks(kind, "08020");
    QTest::keyClick(kind, Qt::Key_Tab);
    QCOMPARE(kind->currentText(), QStringLiteral("08020"));
    QCOMPARE(win.binder->collect().text("Kind"), QStringLiteral("08020"));
}

void RecordBinderTest::oneLineFieldsHoldOneLine()
{
    Window win;
    db::Record shared(sampleTable());
    win.binder->setMirror([&shared](int) { return &shared; }, false);
    db::Record stored = sampleRecord();
    stored.set("Code", "old\nstored"); // as an older program left it
    win.binder->fill(stored);
    QCOMPARE(win.get<QLineEdit>("Code")->text(), QStringLiteral("old\nstored"));
    QVERIFY(!win.binder->isChanged());

    // a paste into a one-line field keeps its first line; the mirror ends with that too
    QLineEdit* name = win.get<QLineEdit>("Name");
    // The clipboard holds the appended text, a CR LF, a second line and a tab. Only the part
    // before the break is kept, so the name gains one character and the mirror and collect agree.
    name->setFocus();
    name->end(false);
    QApplication::clipboard()->setText(QStringLiteral("邸\r\n二行目\t"));
    name->paste();
    // Lets any queued handling finish, so the checks see the final text.
    QCoreApplication::processEvents();
    QCOMPARE(name->text(), QStringLiteral("山田邸"));
    QCOMPARE(shared.text("Name"), QStringLiteral("山田邸"));
    QCOMPARE(win.binder->collect().text("Name"), QStringLiteral("山田邸"));
    // and Enter still moves on
    QTest::keyClick(name, Qt::Key_Return);
    // Enter on Name still moves to the next field, Code, after the paste guard has run.
    QCOMPARE(QApplication::focusWidget(), win.get<QWidget>("Code"));
    // an editable combo's text too
    QComboBox* kind = win.get<QComboBox>("Kind");
    // With the whole text selected, a paste of "A", a control byte, "B", a line break and "C"
    // replaces it with "AB". The control byte is dropped, and so is everything from the break on.
    kind->setFocus();
    kind->lineEdit()->selectAll();
    QApplication::clipboard()->setText("A\x01" "B\nC");
    kind->lineEdit()->paste();
    QCoreApplication::processEvents();
    QCOMPARE(kind->currentText(), QStringLiteral("AB"));
}

// The routes by which text can reach a one-line box, covering paste keys, the menu, drag and drop,
// input methods and code.
enum Way { CtrlV, ShiftInsert, MenuPaste, Drop, InputMethod, ByTheWindow, IntoTheBox };

void RecordBinderTest::everyWayIntoAOneLineBoxIsGuarded_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("kept");
    // Four boxes crossed with seven ways give 28 rows. kept is what must survive. For Area,
    // "1\t2\x013\r\n4" loses the tab and the control byte and stops at the break, giving "123".
    // The last Name row has no break: tab, \x01, \x1b and \x7f are dropped while the printable
    // characters between them stay.
    const struct {
        const char* field;
        QString entered;
        QString kept;
    } boxes[] = {
        {"Name", MultiLineClip, QStringLiteral("一行目")},                     // a line edit
        {"Kind", MultiLineClip, QStringLiteral("一行目")},                     // an editable combo
        {"Area", QStringLiteral("1\t2\x01" "3\r\n4"), QStringLiteral("123")}, // a number box with its filter
        {"Name", QStringLiteral("四\t五\x01六\x1b[31m七\x7f八"), QStringLiteral("四五六[31m七八")},
    };
    const struct {
        Way way;
        const char* name;
    } ways[] = {
        {CtrlV, "Ctrl+V"}, {ShiftInsert, "Shift+Insert"}, {MenuPaste, "the context menu's paste"},
        {Drop, "a drop"}, {InputMethod, "an input method's commit"},
        {ByTheWindow, "the window's code (a lookup, a pick)"}, {IntoTheBox, "text set into the box"},
    };
    // A row name gains " without a line break" when kept contains '[', which only the fourth box's
    // kept does.
    for (const auto& box : boxes)
        for (const auto& way : ways)
            QTest::addRow("%s%s, %s", box.field, box.kept.contains(QLatin1Char('[')) ? " without a line break" : "",
                          way.name)
                << QString(box.field) << int(way.way) << box.entered << box.kept;
}

void RecordBinderTest::everyWayIntoAOneLineBoxIsGuarded()
{
    QFETCH(QString, field);
    QFETCH(int, way);
    QFETCH(QString, entered);
    QFETCH(QString, kept);
    // beeps counts the digit and number filters' rejections. The Unhook destructor clears the hook
    // even when a QVERIFY returns early.
    int beeps = 0;
    SetFilterBeepHook([&beeps] { ++beeps; });
    const struct Unhook {
        ~Unhook() { SetFilterBeepHook({}); }
    } unhook;
    db::Record shared(sampleTable());
    // Connected after the binder, this handler sees each text after the binder's guard, so every
    // entry must already be one line.
    QStringList seen; // every text a handler connected after the binder sees
    Window win;
    win.binder->setMirror([&shared](int) { return &shared; });
    win.binder->fill(db::Record(sampleTable()));
    QWidget* w = win.binder->widget(field);
    auto* combo = qobject_cast<QComboBox*>(w);
    // For a combo, the guard is checked on its line edit; a test row whose field has neither fails
    // at the QVERIFY.
    QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(w);
    QVERIFY(edit);
    connect(edit, &QLineEdit::textChanged, edit, [&seen](const QString& t) { seen << t; });
    edit->setFocus();
    QApplication::clipboard()->setText(entered);
    switch (way) {
    case CtrlV:
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case ShiftInsert:
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case MenuPaste: {
        // A keyboard context-menu event opens the box's standard menu as the active popup. Its
        // Paste action is found by its "&Paste" text and triggered.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, edit->rect().center(),
                                  edit->mapToGlobal(edit->rect().center()));
        QApplication::sendEvent(edit, &menuKey);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QLatin1String("&Paste")))
                paste = a;
        QVERIFY(paste && paste->isEnabled());
        paste->trigger();
        menu->close();
        break;
    }
    // Enter, move and drop are sent in that order because a widget takes a drop only after
    // accepting the drag's entry.
    case Drop: {
        QMimeData data;
        data.setText(entered);
        const QPoint at = edit->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        break;
    }
    case InputMethod: {
        // A commit string with no preedit inserts the text as if an input method had composed it.
        QInputMethodEvent commit;
        commit.setCommitString(entered);
        QApplication::sendEvent(edit, &commit);
        break;
    }
    // setValue is the window code's route; IntoTheBox bypasses the binder and calls setText on the
    // box itself.
    case ByTheWindow:
        win.binder->setValue(field, entered);
        break;
    case IntoTheBox:
        edit->setText(entered);
        break;
    }
    // at once, before any other event runs: the box, the record and every handler
    QCOMPARE(edit->text(), kept);
    QCOMPARE(win.binder->collect().text(field), kept);
    QCOMPARE(shared.text(field), kept);
    for (const QString& t : std::as_const(seen))
        QVERIFY2(OneLineText(t) == t, qPrintable(t));
    QCOMPARE(beeps, 0); // the filter met no control character
}

// How a value reaches Pick: typed then left by three different means, or chosen from the list by
// three different means.
enum Choice { TypedThenTab, TypedThenEnter, TypedThenClickAway, ListClicked, ListKeys, ClosedListArrow };

void RecordBinderTest::onlyAChoiceInTheListIsAPick_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("pick");
    QTest::newRow("an entry's text typed, left with Tab") << int(TypedThenTab) << false;
    QTest::newRow("an entry's text typed, left with Enter") << int(TypedThenEnter) << false;
    QTest::newRow("an entry's text typed, left by a click elsewhere") << int(TypedThenClickAway) << false;
    QTest::newRow("clicked in the opened list") << int(ListClicked) << true;
    QTest::newRow("chosen with the keys in the opened list") << int(ListKeys) << true;
    QTest::newRow("arrow key on the closed list") << int(ClosedListArrow) << true;
}

void RecordBinderTest::onlyAChoiceInTheListIsAPick()
{
    QFETCH(int, choice);
    QFETCH(bool, pick);
    QStringList picks;
    Window win;
    win.binder->fill(db::Record(sampleTable()));
    QComboBox* combo = win.get<QComboBox>("Pick"); // counts a pick only; entries 甲, 乙
    // Without a completer, typed text is never filled out to an entry.
    QVERIFY(!combo->completer());
    // Only fieldEvents carrying on::Click are recorded; this is what the binder reports as a pick.
    connect(win.binder, &RecordBinder::fieldEvent, &win.w, [&picks](const QString& column, int event) {
        if (event == on::Click)
            picks << column;
    });
    combo->setFocus();
    QAbstractItemView* view = combo->view();
    // The second entry's index in the model column the combo shows.
    const QModelIndex second = view->model()->index(1, combo->modelColumn());
    switch (choice) {
    case TypedThenTab:
    case TypedThenEnter:
    case TypedThenClickAway:
        typeText(combo->lineEdit(), QStringLiteral("乙"));
        if (choice == TypedThenTab)
            QTest::keyClick(combo, Qt::Key_Tab);
        else if (choice == TypedThenEnter)
            QTest::keyClick(combo, Qt::Key_Return);
        else
            QTest::mouseClick(win.get<QLineEdit>("Name"), Qt::LeftButton);
        QVERIFY(!combo->hasFocus());
        break;
    case ListClicked:
        combo->showPopup();
        // a click right after the list opens is taken for the opening click: click again
        // until the list closes
        for (int i = 0; i < 200 && view->isVisible(); ++i) {
            // The loop is bounded at 200 tries with 10 ms waits, about two seconds, before the
            // checks below run anyway.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(second).center());
            if (view->isVisible())
                QTest::qWait(10);
        }
        break;
    case ListKeys:
        combo->showPopup();
        view->setCurrentIndex(second);
        QTest::keyClick(view, Qt::Key_Return);
        break;
    case ClosedListArrow:
        // Starting from the first entry, Down lands on the second entry.
        combo->setCurrentIndex(0);
        QTest::keyClick(combo, Qt::Key_Down);
        break;
    }
    // Every path ends on the same text, so only the pick events and isChanged tell a pick from
    // typing.
    QCOMPARE(combo->currentText(), QStringLiteral("乙"));
    QCOMPARE(picks, pick ? QStringList{"Pick"} : QStringList());
    QCOMPARE(win.binder->isChanged(), pick);
    QCOMPARE(win.binder->collect().text("Pick"), QStringLiteral("乙"));
}

void RecordBinderTest::filterCleansTypingAndFormatAppliesOnLeaving()
{
    int beeps = 0;
    SetFilterBeepHook([&beeps] { ++beeps; });
    Window win;
    db::Record shared(sampleTable());
    win.binder->setMirror([&shared](int) { return &shared; });
    win.binder->fill(sampleRecord());
    QLineEdit* count = win.get<QLineEdit>("Count");
    QCOMPARE(count->text(), QStringLiteral("12x")); // loaded as stored
    QCOMPARE(beeps, 0);
    count->clear();
    count->setFocus();
    typeText(count, QStringLiteral("1a２3"));
    QCOMPARE(count->text(), QStringLiteral("13"));
    QCOMPARE(beeps, 2);
    QCOMPARE(shared.text("Count"), QStringLiteral("13")); // the mirror sees the cleaned text

    QLineEdit* area = win.get<QLineEdit>("Area");
    // The number box is right-aligned and has input methods turned off.
    QVERIFY(area->alignment() & Qt::AlignRight);
    QVERIFY(!area->testAttribute(Qt::WA_InputMethodEnabled));
    area->setFocus();
    area->clear();
    typeText(area, "9876543.215");
    win.get<QLineEdit>("Name")->setFocus();
    QCOMPARE(area->text(), QStringLiteral("9,876,543.22"));
    QCOMPARE(shared.text("Area"), QStringLiteral("9,876,543.22"));
    // Still 2: the formatted text the window writes back does not pass the filter.
    QCOMPARE(beeps, 2); // the window's own text is not filtered
    SetFilterBeepHook({});
}

void RecordBinderTest::enterFollowsTheTable()
{
    Window win;
    win.binder->fill(sampleRecord());
    int ran = 0;
    // The action registered for Count must run exactly once, before Enter moves focus on.
    win.binder->onEnter("Count", [&ran] { ++ran; });
    // Pairs of a field and where focus must be after Return: the next field, the table's override,
    // or the same field.
    const QList<QPair<const char*, const char*>> moves{
        {"Name", "Code"},  // the next field
        {"Code", "Area"},  // the table's override
        {"Pick", "Kind"},  {"Kind", "Note"},
        {"Flag", "OptA"},  {"OptB", "Count"},
        {"Count", "Area"}, // the action runs first, then the move
        {"Area", "Area"},  // stays
        {"Later", "Later"}, // the last field of its page
    };
    for (const auto& [from, to] : moves) {
        QWidget* w = win.binder->widget(from);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(to));
    }
    QCOMPARE(ran, 1);
    // the caret waits at the end of the next text box; Enter never reaches a box
    QLineEdit* code = win.get<QLineEdit>("Code");
    // The caret sits at the end of Code with nothing selected, so typing appends.
    QCOMPARE(code->cursorPosition(), code->text().size());
    QVERIFY(!code->hasSelectedText());
    // Area was entered and then left during the walk, so its loaded "1234.5" now shows formatted.
    // Reformatting may count as an edit, but of Area alone.
    QCOMPARE(win.get<QLineEdit>("Area")->text(), QStringLiteral("1,234.50"));
    QVERIFY(!win.binder->isChanged() || win.edits == QStringList{"Area"});
    // a memo takes Enter as a new line
    QPlainTextEdit* note = win.get<QPlainTextEdit>("Note");
    // Return in the memo inserts a line break, so the loaded single break becomes two and focus
    // stays.
    note->setFocus();
    QTest::keyClick(note, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), note);
    QCOMPARE(note->toPlainText().count('\n'), 2);
}

void RecordBinderTest::focusColoursOnTextBoxesOnly()
{
    Window win;
    QLineEdit* name = win.get<QLineEdit>("Name");
    QComboBox* pick = win.get<QComboBox>("Pick");
    name->setFocus();
    QVERIFY(FocusColors::showsFocused(name));
    QCOMPARE(name->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(name->palette().color(QPalette::Text), QColor(Qt::white));
    pick->setFocus();
    QVERIFY(!FocusColors::showsFocused(name));
    QCOMPARE(name->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(name->palette().color(QPalette::Text), QColor(Qt::black));
    QVERIFY(!FocusColors::showsFocused(pick));
    QVERIFY(name->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(!win.get<QLineEdit>("Code")->testAttribute(Qt::WA_InputMethodEnabled));
}

void RecordBinderTest::showingAnotherRecord()
{
    Window win;
    win.binder->fill(sampleRecord());
    db::Record second = win.binder->collect();
    // the same values shown again change nothing, even as edits
    win.binder->show(second, 0, true);
    // show takes a record, a row and whether showing counts as editing. Equal values change
    // nothing even when it counts.
    QVERIFY(!win.binder->isChanged());
    // a differing value counts where showing counts as editing ...
    second.set("Flag", 0);
    // With the flag true, only the differing Flag is edited and reported.
    win.binder->show(second, 0, true);
    QVERIFY(win.binder->isChanged());
    QCOMPARE(win.edits, QStringList{"Flag"});
    // ... and not where it does not
    win.binder->setChanged(false);
    // With the flag false, the new name is shown and collected but not counted, while loaded()
    // still holds the record from fill.
    second.set("Name", QStringLiteral("佐藤"));
    win.binder->show(second, 0, false);
    QVERIFY(!win.binder->isChanged());
    QCOMPARE(win.binder->collect().text("Name"), QStringLiteral("佐藤"));
    QCOMPARE(win.binder->loaded().text("Name"), QStringLiteral("山田")); // as loaded
}

void RecordBinderTest::controlArrayBindsOneRecordPerRow()
{
    // three rows of a name and a flag, "Name_0", "Flag_0", "Name_1", ...
    const FieldTable fields = controlArray({line("Name"), check("Flag")}, 3);
    // controlArray repeats the two fields three times with a row suffix, and the binder is told
    // there are 3 rows. The mirror lambda returns the record for the row it is given.
    QWidget w;
    RecordBinder::buildSimpleForm(fields, &w);
    RecordBinder binder(sampleTable(), fields, &w, 3);
    QList<db::Record> rows;
    for (int i = 0; i < 3; ++i) {
        rows << db::Record(sampleTable());
        rows.last().set("Name", QString::number(i + 1) + QStringLiteral("件目"));
    }
    QList<db::Record> mirrored = rows;
    binder.setMirror([&mirrored](int row) { return &mirrored[row]; });
    binder.fill(rows);
    QCOMPARE(w.findChild<QLineEdit*>("Name_2")->text(), QStringLiteral("3件目"));
    QVERIFY(!binder.isChanged());
    // Clicking Flag_1 changes only row 1: its mirrored Flag goes from 0 to 1 while row 0 stays 0.
    // collectAll returns one record per row.
    w.findChild<QCheckBox*>("Flag_1")->click();
    QVERIFY(binder.isChanged());
    QCOMPARE(mirrored[1].num("Flag"), 1);
    QCOMPARE(mirrored[0].num("Flag"), 0);
    const QList<db::Record> now = binder.collectAll();
    QCOMPARE(now[1].num("Flag"), 1);
    QCOMPARE(now[2].text("Name"), QStringLiteral("3件目"));
    // Enter runs through the rows in table order
    QLineEdit* name0 = w.findChild<QLineEdit*>("Name_0");
    // The window is shown and activated only now; focus and Enter need an active window, while
    // binding and collecting do not.
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    name0->setFocus();
    QTest::keyClick(name0, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.findChild<QWidget*>("Flag_0"));
    // numbered columns
    const FieldTable men = numbered(number({}), "Men%1", 40, 58, 3);
    // Columns from 40 to 58 in steps of 3 are 40, 43, 46, 49, 52, 55 and 58: seven names, the last
    // "Men58".
    QCOMPARE(men.size(), 7);
    QCOMPARE(men.last().column, QStringLiteral("Men58"));
}

void RecordBinderTest::tableErrorsAreCaught()
{
    QWidget w;
    RecordBinder::buildSimpleForm(sampleFields(), &w);
    // a column the table does not declare, and a control the window does not have
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             RecordBinder(sampleTable(), FieldTable{line("Nmae")}, &w));
    QWidget empty;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, RecordBinder(sampleTable(), FieldTable{line("Name")}, &empty));
}

void RecordBinderTest::formatNumberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("grouped") << "1234.5" << "#,###,##0.00" << "1,234.50";
    QTest::newRow("separators typed") << "1,2345" << "#,###,##0.00" << "12,345.00";
    QTest::newRow("rounded half up") << "0.125" << "#,###,##0.00" << "0.13";
    QTest::newRow("negative") << "-1234567" << "#,###,##0.00" << "-1,234,567.00";
    QTest::newRow("ungrouped") << "1234.5" << "#0.00" << "1234.50";
    QTest::newRow("empty stays") << "" << "#,###,##0.00" << "";
    QTest::newRow("no number stays") << "abc" << "#,###,##0.00" << "abc";
}

void RecordBinderTest::formatNumberText()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, formatted);
    QCOMPARE(FormatNumberText(text, pattern), formatted);
}

void RecordBinderTest::checkBoxStates_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("collected");
    QTest::newRow("1 ticked") << 1 << int(Qt::Checked) << 1;
    QTest::newRow("2 grey, kept as 2") << 2 << int(Qt::PartiallyChecked) << 2;
    QTest::newRow("-1 clear") << -1 << int(Qt::Unchecked) << 0;
}

void RecordBinderTest::checkBoxStates()
{
    QFETCH(int, stored);
    QFETCH(int, state);
    QFETCH(int, collected);
    Window win;
    db::Record r(sampleTable());
    r.set("Flag", stored);
    win.binder->fill(r);
    auto* box = win.get<QCheckBox>("Flag");
    QCOMPARE(int(box->checkState()), state);
    // what is shown is what a save compares: an untouched grey box stays 2
    QCOMPARE(win.binder->collect().num("Flag"), collected);
    QVERIFY(win.edits.isEmpty());
    // the user's click leaves the grey state for good and counts
    box->click();
    // Each click moves away from the grey state, never back to it, and each click emits one edited
    // for Flag.
    QVERIFY(box->checkState() != Qt::PartiallyChecked);
    box->click();
    QVERIFY(box->checkState() != Qt::PartiallyChecked);
    QCOMPARE(win.edits, (QStringList{"Flag", "Flag"}));
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(RecordBinderTest)
#include "tst_recordbinder.moc"
