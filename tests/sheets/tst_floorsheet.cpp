// The per-floor sheet as a user works with it: the floors each building's counts give, one
// floor's measurements and uses at a time, the code and category of a use kept in step,
// every floor written at once by 摘要, and what the sheet does with counts that give no
// floor, floor names written meanwhile by another window, and a save that cannot write.
#include "sheets/projectrowsheet.h"

#include "forms/inputfilters.h"
#include "sheets/floor/p_kaibetuform.h"

#include "support/tabwalk.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

using rowsheet::Office;

using Counts = QList<QPair<QString, QString>>;

// Project A with its buildings' counts (above ground, below) and its number of buildings.
struct Floors : Office {
    // Counts filter beeps through the hook set in the constructor. The destructor clears that hook
    // so it does not keep calling into a Floors that has been destroyed. Each test builds its own
    // Floors, so the count starts at 0 per test.
    int beeps = 0;
    // Each pair in counts is (above ground, below) for one TATEMONOBETU row of B_ID a, in ID
    // order. firstFloor holds column values for the first KAIBETU row; a QVariant() value there
    // stores a Null. All database writes come before select(a), so the selection sees them, as
    // browsingIsNoEdit also relies on when it reselects.
    explicit Floors(const Counts& counts, const QVariantMap& firstFloor = {})
    {
        db::Database k("kakunin");
        const QList<db::Row> buildings = k.select("SELECT ID FROM TATEMONOBETU WHERE B_ID = ? ORDER BY ID", {a});
        // The loop stops at the shorter of counts and buildings. Extra pairs are dropped, and
        // buildings without a pair keep their stored counts. For example,
        // Counts{{"2","1"},{"1","1"}} writes Kai30=2, Kai31=1 to the first building and 1 and 1 to
        // the second.
        for (int b = 0; b < counts.size() && b < buildings.size(); ++b)
            k.update("TATEMONOBETU", buildings[b].num("ID"), {{"Kai30", counts[b].first}, {"Kai31", counts[b].second}});
        // Tou1 takes the number of pairs given, not the number of building rows actually updated.
        setRow("SHIKICHI", a, {{"Tou1", QString::number(counts.size())}});
        // the floors as a new project has them: numbered and named 1F .. 6F in each building
        const QList<qint64> ids = floorIds(a);
        // Each run of six rows restarts at 1 / 1F. For r = 8: building 8 / 6 = 1 (the second),
        // slot 8 % 6 = 2, so it is numbered "3" and named "3F".
        for (int r = 0; r < ids.size(); ++r)
            k.update("KAIBETU", ids[r], {{"F1Ban60", QString::number(r % 6 + 1)}, {"F1Kai60", QString::number(r % 6 + 1) + "F"}});
        // This runs after the renaming loop, so an F1Kai60 given in firstFloor replaces the "1F"
        // set there.
        if (!firstFloor.isEmpty())
            k.update("KAIBETU", floorIds(a).first(), firstFloor);
        select(a);
        // Registered after select(a), so only beeps from later typing into the sheet are counted.
        SetFilterBeepHook([this] { ++beeps; });
    }
    ~Floors() { SetFilterBeepHook({}); }

    // Static so that tests can read the ids without an instance. ORDER BY ID gives the same order
    // the constructor's r % 6 naming and floorRow's index use.
    static QList<qint64> floorIds(qint64 key)
    {
        QList<qint64> ids;
        for (const db::Row& r : db::Database("kakunin").select("SELECT ID FROM KAIBETU WHERE B_ID = ? ORDER BY ID", {key}))
            ids << r.num("ID");
        return ids;
    }
    // Row r of the project's floors (building r / 6, slot r % 6) as stored.
    db::Row floorRow(int r) const
    {
        // r indexes every KAIBETU row of B_ID a, including rows a test inserts later.
        // editsAreWrittenInOnePass reads row 18 this way: it is the first row after three
        // buildings of six slots.
        return *db::Database("kakunin").selectOne("SELECT * FROM KAIBETU WHERE ID = ?", {floorIds(a).value(r)});
    }
};

template <class W>
W* get(QWidget* sheet, const QString& name)
{
    // A missing control is only logged with its name, so a renamed control shows up in the test
    // output before the caller uses the null result.
    W* w = sheet->findChild<W*>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

QTreeWidget* floorList(QWidget* sheet)
{
    return get<QTreeWidget>(sheet, "ListView1");
}

QStringList listed(QWidget* sheet)
{
    QStringList out;
    QTreeWidget* list = floorList(sheet);
    // Only top-level items and their first column are read; the floor list is compared as flat
    // names such as "1F", "B1".
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

QPushButton* applyBtn(QWidget* sheet)
{
    return get<QPushButton>(sheet, "Command2");
}

QString text(QWidget* sheet, const QString& name)
{
    QWidget* w = get<QWidget>(sheet, name);
    // A line edit gives its text and a combo its current text. Any other control type, such as the
    // QSpinBox "UpDown1", gives an empty string.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

void clickFloor(QWidget* sheet, int entry)
{
    QTreeWidget* list = floorList(sheet);
    // The click lands at the centre of the item's rectangle in viewport coordinates, so the
    // selection goes through the list's own mouse handling rather than setCurrentItem.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(entry)).center());
}

// The building selector's up arrow, pressed as often as it takes.
void showBuilding(QWidget* sheet, int building)
{
    auto* selector = get<QSpinBox>(sheet, "UpDown1");
    // stepUp/stepDown move the value the way the arrow buttons do, one step at a time. This lets
    // the sheet react to each intermediate building as well as the last.
    while (selector->value() < building)
        selector->stepUp();
    while (selector->value() > building)
        selector->stepDown();
}

void typeInto(QWidget* sheet, const QString& name, const QString& typed)
{
    QWidget* w = get<QWidget>(sheet, name);
    w->setFocus();
    // end(false) puts the cursor after the existing text without selecting it, so the typed text
    // is appended. For example, "x" typed into "元の区分" gives "元の区分x". A combo gets no cursor move
    // here.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->end(false);
    typeText(w, typed);
}

// Leaves the focused field by clicking into the floor's name.
void leave(QWidget* sheet)
{
    // MouseFocusReason makes the field that loses focus react as it would to a click elsewhere;
    // that is the point where measurements are formatted, as in "3.1" becoming "3.10".
    get<QWidget>(sheet, "F1Kai60")->setFocus(Qt::MouseFocusReason);
}

void pickEntry(QComboBox* combo, int index)
{
    combo->setFocus();
    // The popup must be open before its view has on-screen geometry. scrollTo brings entries far
    // down the list, such as the last duplicate, into view before their rectangle is clicked.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex item = view->model()->index(index, combo->modelColumn());
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
}

// These are the per-floor fields that floorListFollowsTheCounts expects to be disabled and blank
// when the counts give no floor.
const QStringList floorColumns{"F1Ban60", "F1Kai60", "F1Shoukei", "F1Suityoku", "F1Takasa", "F1Tenjo",
                               "F1Bikou60", "F1Bikou61"};

} // namespace

class FloorSheetTest : public QObject {
    Q_OBJECT
private slots:
    // Clears the recorded prompts before each test function, so Prompt::asked() counts only that
    // test's questions.
    void init() { Prompt::reset(); }
    void opens();
    void floorListFollowsTheCounts_data();
    void floorListFollowsTheCounts();
    void browsingIsNoEdit();
    void editsAreWrittenInOnePass();
    void codeAndCategory_data();
    void codeAndCategory();
    void measurements_data();
    void measurements();
    void enterChain_data();
    void enterChain();
    void tabOrder();
    void namesWrittenMeanwhileStay();
    void savesTheProjectItLoaded();
    void saveThatCannotWrite();
    void unreadableFloors();
};

void FloorSheetTest::opens()
{
    // Counts{{"3","1"}} gives 3 + 1 = 4 entries, 1F to 4F. The stored values of the first floor
    // are then checked as the sheet shows them.
    Floors o(Counts{{"3", "1"}}, {{"F1Shoukei", "12.00"}, {"F1Kubun60", "08010"}, {"F1Tenjo", QVariant()}});
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    QCOMPARE(sheet->windowTitle(), QStringLiteral("建築物の階別概要"));
    QCOMPARE(rowsheet::frameFault(sheet, sheet->size()), QString());
    QCOMPARE(floorList(sheet)->headerItem()->text(0), QStringLiteral("階別名"));
    QCOMPARE(listed(sheet), (QStringList{"1F", "2F", "3F", "4F"}));
    QCOMPARE(floorList(sheet)->currentItem(), floorList(sheet)->topLevelItem(0));
    QCOMPARE(text(sheet, "NumText"), QStringLiteral("1"));
    // With one building, the selector's maximum is 1.
    QCOMPARE(get<QSpinBox>(sheet, "UpDown1")->maximum(), 1);
    QCOMPARE(text(sheet, "F1Ban60"), QStringLiteral("1"));
    QCOMPARE(text(sheet, "F1Kai60"), QStringLiteral("1F"));
    QCOMPARE(text(sheet, "F1Shoukei"), QStringLiteral("12.00")); // as stored: no format on showing
    QCOMPARE(text(sheet, "F1Kubun60"), QStringLiteral("08010"));
    QCOMPARE(text(sheet, "F1Kubun60Disp"), QString()); // no lookup on showing
    QCOMPARE(text(sheet, "F1Tenjo"), QString());       // a stored Null
    QCOMPARE(get<QPushButton>(sheet, "Command1")->text(), QStringLiteral("OK"));
    QCOMPARE(applyBtn(sheet)->text(), QStringLiteral("摘要"));
    // Loading the first floor counts as no edit, so 摘要 starts disabled.
    QVERIFY(!applyBtn(sheet)->isEnabled());
    // the lists: the use categories and the concrete uses, in table order
    const QList<db::Row> categories = db::Database("masterdata").select("SELECT S_Name FROM ShuYouto ORDER BY ID");
    auto* category = get<QComboBox>(sheet, "F1Kubun63Disp");
    QCOMPARE(category->count(), int(categories.size()));
    QCOMPARE(category->itemText(2), categories[2].text("S_Name"));
    QVERIFY(get<QComboBox>(sheet, "F1Mei65")->count() > 0);
    QCOMPARE(Prompt::asked().size(), 0);

    // a value typed over a stored Null is written
    typeInto(sheet, "F1Tenjo", "2.4");
    leave(sheet);
    QTest::mouseClick(applyBtn(sheet), Qt::LeftButton);
    // "2.4" is stored as "2.40", the same two-decimal form a field takes when it is left.
    QCOMPARE(o.floorRow(0).text("F1Tenjo"), QStringLiteral("2.40"));
    // A successful 摘要 clears the edited state again.
    QVERIFY(!applyBtn(sheet)->isEnabled());
}

void FloorSheetTest::floorListFollowsTheCounts_data()
{
    QTest::addColumn<QString>("above");
    QTest::addColumn<QString>("below");
    QTest::addColumn<int>("entries");
    QTest::newRow("3 and 1") << "3" << "1" << 4;
    // Both 2.6 and 2.5 give 3 floors, so a half is rounded up, not to even.
    QTest::newRow("2.6 counts as 3") << "2.6" << "" << 3;
    QTest::newRow("2.5 counts as 3") << "2.5" << "" << 3;
    // The non-numeric above count is taken as 0, leaving only the 2 below: 0 + 2 = 2 entries.
    QTest::newRow("no number counts as 0") << QStringLiteral("二") << "2" << 2;
    // 5 + 4 = 9 floors, but a building has only six slots, so 6 entries are listed.
    QTest::newRow("5 and 4: the six slots only") << "5" << "4" << 6;
    QTest::newRow("0 and empty: no floor") << "0" << "" << 0;
    QTest::newRow("a negative count: no floor") << "-2" << "" << 0;
}

void FloorSheetTest::floorListFollowsTheCounts()
{
    QFETCH(QString, above);
    QFETCH(QString, below);
    QFETCH(int, entries);
    Floors o(Counts{{above, below}}, {{"F1Bikou60", QStringLiteral("一階の事項")}});
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    QCOMPARE(listed(sheet).size(), entries);
    // With no entry, the sheet reports slot -1 and has no current floor.
    QCOMPARE(sheet->currentSlot(), entries > 0 ? 0 : -1);
    for (const QString& column : floorColumns) {
        QWidget* field = get<QWidget>(sheet, column);
        QCOMPARE(field->isEnabled(), entries > 0);
        if (entries == 0)
            QVERIFY2(text(sheet, column).isEmpty(), qPrintable(column));
    }
    // The first floor's note is shown only when there is a floor to show it on.
    QCOMPARE(text(sheet, "F1Bikou60"), entries > 0 ? QStringLiteral("一階の事項") : QString());
    QCOMPARE(Prompt::asked().size(), 0);
    if (entries == 0) { // nothing to edit, nothing stored
        // Here 摘要 is disabled; the click must leave the stored note of row 0 as it was.
        QTest::mouseClick(applyBtn(sheet), Qt::LeftButton);
        QCOMPARE(o.floorRow(0).text("F1Bikou60"), QStringLiteral("一階の事項"));
    }
}

void FloorSheetTest::browsingIsNoEdit()
{
    Floors o(Counts{{"2", "1"}, {"1", "1"}});
    db::Database k("kakunin");
    // Index 7 is building 7 / 6 = 1 (the second), slot 7 % 6 = 1. That building has 1 + 1 = 2
    // entries, so its second entry becomes "B1" with a height of 3.00.
    k.update("KAIBETU", Floors::floorIds(o.a)[7], {{"F1Kai60", "B1"}, {"F1Takasa", "3.00"}});
    // Reselected so that the project in memory reads the direct update.
    o.select(o.a);
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    clickFloor(sheet, 2);
    // Entry 2 of the first building is the third row, named "3F" and numbered "3" by the fixture.
    QCOMPARE(text(sheet, "F1Kai60"), QStringLiteral("3F"));
    QCOMPARE(text(sheet, "F1Ban60"), QStringLiteral("3"));
    showBuilding(sheet, 2);
    QCOMPARE(text(sheet, "NumText"), QStringLiteral("2"));
    QCOMPARE(listed(sheet), (QStringList{"1F", "B1"}));
    // Switching building shows that building's first floor, not the slot last clicked.
    QCOMPARE(text(sheet, "F1Kai60"), QStringLiteral("1F"));
    QTest::mouseDClick(floorList(sheet)->viewport(), Qt::LeftButton, {},
                       floorList(sheet)->visualItemRect(floorList(sheet)->topLevelItem(1)).center());
    QCOMPARE(text(sheet, "F1Takasa"), QStringLiteral("3.00"));
    showBuilding(sheet, 1);
    // Coming back to building 1 shows its first floor again ("1F"), not the "3F" clicked earlier.
    QCOMPARE(text(sheet, "F1Kai60"), QStringLiteral("1F"));
    // Clicking, double clicking and switching buildings leave 摘要 disabled, so OK closes without a
    // question.
    QVERIFY(!applyBtn(sheet)->isEnabled());
    QTest::mouseClick(get<QPushButton>(sheet, "Command1"), Qt::LeftButton);
    QVERIFY(rowsheet::isClosed(sheet));
    QCOMPARE(Prompt::asked().size(), 0);
}

void FloorSheetTest::editsAreWrittenInOnePass()
{
    // Building 1 has 2 + 1 = 3 floors and building 2 has 2 + 0 = 2.
    Floors o(Counts{{"2", "1"}, {"2", ""}});
    // rows past the eighteenth belong to no building
    db::Database k("kakunin");
    for (int i = 0; i < 6; ++i)
        k.insert("KAIBETU", {{"B_ID", o.a}, {"F1Kai60", QStringLiteral("余分")}});
    o.select(o.a);
    // The ten columns are watched, but take() is expected to return only the four edited ones. An
    // unchanged column such as SU_NO or T_KAI must not be written.
    rowsheet::WrittenColumns written("KAIBETU", {"F1Kai60", "F1Takasa", "F1Tenjo", "F1Bikou60", "F1Shoukei",
                                                 "F1Suityoku", "F1Bikou61", "F1Ban60", "SU_NO", "T_KAI"});
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    typeInto(sheet, "F1Takasa", "3.1");
    leave(sheet);
    // The height is formatted to two decimals as soon as the field is left.
    QCOMPARE(text(sheet, "F1Takasa"), QStringLiteral("3.10"));
    clickFloor(sheet, 1);
    typeInto(sheet, "F1Tenjo", "2.4");
    // every keystroke of the floor's name renames its entry
    auto* name = get<QLineEdit>(sheet, "F1Kai60");
    name->setFocus();
    // selectAll makes the first keystroke replace "2F". The list entry follows at once ("中"), and
    // the second text is appended, giving "中2階".
    name->selectAll();
    typeText(name, QStringLiteral("中"));
    QCOMPARE(listed(sheet), (QStringList{"1F", QStringLiteral("中"), "3F"}));
    typeText(name, QStringLiteral("2階"));
    QCOMPARE(listed(sheet)[1], QStringLiteral("中2階"));
    showBuilding(sheet, 2);
    typeInto(sheet, "F1Bikou60", QStringLiteral("屋上あり"));
    QVERIFY(applyBtn(sheet)->isEnabled());
    // the edits reach the project's floors in memory at once
    const auto& shared = o.app.ctx().project.record.KaibetuRecords;
    QCOMPARE(shared[0][1].text("F1Kai60"), QStringLiteral("中2階"));
    QCOMPARE(shared[1][0].text("F1Bikou60"), QStringLiteral("屋上あり"));

    QTest::mouseClick(applyBtn(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 0);
    QVERIFY(!applyBtn(sheet)->isEnabled());
    // One click writes all three floors' edits from both buildings.
    QCOMPARE(written.take(), (QStringList{"F1Bikou60", "F1Kai60", "F1Takasa", "F1Tenjo"}));
    QCOMPARE(o.floorRow(0).text("F1Takasa"), QStringLiteral("3.10"));
    QCOMPARE(o.floorRow(1).text("F1Tenjo"), QStringLiteral("2.40"));
    QCOMPARE(o.floorRow(1).text("F1Kai60"), QStringLiteral("中2階"));
    // floorRow(6) is building 6 / 6 = 1 (the second), slot 0, where the note was typed.
    QCOMPARE(o.floorRow(6).text("F1Bikou60"), QStringLiteral("屋上あり"));
    // The extra row beyond the three buildings' slots keeps its name.
    QCOMPARE(o.floorRow(18).text("F1Kai60"), QStringLiteral("余分"));
    // the floor shown again shows the edit; a second 摘要 writes only what changed since
    showBuilding(sheet, 1);
    clickFloor(sheet, 1);
    QCOMPARE(text(sheet, "F1Tenjo"), QStringLiteral("2.40"));
    typeInto(sheet, "F1Bikou61", "x");
    // The answer is queued before OK, because closing with an edit asks whether to save.
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(get<QPushButton>(sheet, "Command1"), Qt::LeftButton);
    QCOMPARE(Prompt::last().text, QStringLiteral("データが編集されています。　保存しますか？"));
    QVERIFY(rowsheet::isClosed(sheet));
    // Only F1Bikou61 is written. Columns saved by the first 摘要 are not written again.
    QCOMPARE(written.take(), QStringList{"F1Bikou61"});
}

void FloorSheetTest::codeAndCategory_data()
{
    // Each step starts from code "99" and category "元の区分", a pair that matches no ShuYouto row.
    QTest::addColumn<QString>("step");   // code:<text> typed and left, pick:<entry>, type:<text>,
                                         // name:<text> typed over the category and left
    QTest::addColumn<QString>("code");     // the row's code afterwards
    QTest::addColumn<QString>("category"); // the row's category afterwards

    QTest::newRow("a code finds its category") << "code:08020" << "08020" << QStringLiteral("長屋");
    // Both inserted rows use code 77. A code typed and left takes the name of the row read first.
    QTest::newRow("duplicate codes: the first read wins") << "code:77" << "77" << QStringLiteral("最初の七七");
    // "1" is looked up as text, so it does not match "01" and the category stays as it was.
    QTest::newRow("1 is not 01: the category stays") << "code:1" << "1" << QStringLiteral("元の区分");
    QTest::newRow("a code left empty keeps the category") << "code:" << "" << QStringLiteral("元の区分");
    // Entry 1 of the category list is 長屋 with code 08020. Picking it fills in the code.
    QTest::newRow("a picked category brings its code") << "pick:1" << "08020" << QStringLiteral("長屋");
    QTest::newRow("the second of two duplicates picked") << "pick:last" << "77" << QStringLiteral("次の七七");
    QTest::newRow("a category typed changes no code") << "type:x" << "99" << QStringLiteral("元の区分x");
    QTest::newRow("an entry's name typed and left changes no code")
        << QStringLiteral("name:共同住宅") << "99" << QStringLiteral("共同住宅");
}

void FloorSheetTest::codeAndCategory()
{
    QFETCH(QString, step);
    QFETCH(QString, code);
    QFETCH(QString, category);
    Floors o(Counts{{"1", ""}});
    db::Database m("masterdata");
    m.insert("ShuYouto", {{"S_ID", "77"}, {"S_Name", QStringLiteral("最初の七七")}});
    m.insert("ShuYouto", {{"S_ID", "77"}, {"S_Name", QStringLiteral("次の七七")}});
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    auto* codeBox = get<QLineEdit>(sheet, "F1Kubun62");
    auto* categoryBox = get<QComboBox>(sheet, "F1Kubun62Disp");
    typeInto(sheet, "F1Kubun62", "99");
    typeInto(sheet, "F1Kubun62Disp", QStringLiteral("元の区分"));
    // The step splits at its first colon; "code:" gives an empty argument, which clears the code.
    const QString kind = step.section(':', 0, 0), arg = step.section(':', 1);
    if (kind == "code") {
        codeBox->setFocus();
        codeBox->selectAll();
        // selectAll then Delete empties the box before the argument is typed, so the argument
        // replaces "99".
        QTest::keyClick(codeBox, Qt::Key_Delete);
        typeText(codeBox, arg);
        QTest::keyClick(codeBox, Qt::Key_Return); // leaves it for the category
        QCOMPARE(QApplication::focusWidget(), categoryBox);
    } else if (kind == "pick") {
        // "last" is the second of the two inserted rows with code 77, so picking it shows code 77
        // with 次の七七.
        pickEntry(categoryBox, arg == "last" ? categoryBox->count() - 1 : arg.toInt());
    } else if (kind == "name") {
        // typed over the whole text, then left by a click into the next box but one
        categoryBox->setFocus();
        categoryBox->lineEdit()->selectAll();
        typeText(categoryBox->lineEdit(), arg);
        QTest::mouseClick(get<QLineEdit>(sheet, "F1Men62"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), get<QLineEdit>(sheet, "F1Men62"));
    } else {
        typeInto(sheet, "F1Kubun62Disp", arg);
    }
    QCOMPARE(codeBox->text(), code);
    QCOMPARE(categoryBox->currentText(), category);
    // the floor's record holds both as shown
    const db::Record& floor = sheet->floors()[0][0];
    QCOMPARE(floor.text("F1Kubun62"), code);
    QCOMPARE(floor.text("F1Kubun62Disp"), category);
    // No step here types a character that any filter refuses.
    QCOMPARE(o.beeps, 0);
}

void FloorSheetTest::measurements_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left"); // the text once left
    QTest::addColumn<int>("beeps");
    QTest::newRow("area 1234.5") << "F1Men60" << "1234.5" << "1,234.50" << 0;
    // The comma is refused with one beep, leaving "15", which is formatted as "15.00" when the
    // field is left.
    QTest::newRow("a comma is refused") << "F1Men60" << "1,5" << "15.00" << 1;
    QTest::newRow("a letter is refused") << "F1Shoukei" << "3a" << "3.00" << 1;
    // A minus is accepted only at the start. "2-5" in the next row loses its minus with one beep.
    QTest::newRow("a leading minus stands") << "F1Suityoku" << "-2.5" << "-2.50" << 0;
    QTest::newRow("an inner minus is refused") << "F1Men65" << "2-5" << "25.00" << 1;
    QTest::newRow("empty stays empty") << "F1Takasa" << "" << "" << 0;
    // In "0a8.", both the letter and the point are refused, giving "08" and two beeps. A code is
    // not formatted when the field is left.
    QTest::newRow("a code takes digits only") << "F1Kubun64" << "0a8." << "08" << 2;
    // The floor number keeps its "1" and does not beep, since it takes no key at all.
    QTest::newRow("the floor's number takes no key") << "F1Ban60" << "9x" << "1" << 0;
}

void FloorSheetTest::measurements()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QFETCH(int, beeps);
    Floors o(Counts{{"1", ""}});
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    typeInto(sheet, field, typed);
    leave(sheet);
    QCOMPARE(text(sheet, field), left);
    QCOMPARE(o.beeps, beeps);
    // F1Ban60 is left out because nothing typed reaches the record.
    if (field != "F1Ban60")
        QCOMPARE(sheet->floors()[0][0].text(field), left);
    // 摘要 becomes enabled only when something was typed into a field that accepts input. Typing
    // into F1Ban60, or typing nothing, leaves it disabled.
    QCOMPARE(applyBtn(sheet)->isEnabled(), !typed.isEmpty() && field != "F1Ban60");
}

void FloorSheetTest::enterChain_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    const QList<QPair<QString, QString>> steps{
        {"F1Ban60", "F1Kai60"},         {"F1Kai60", "F1Shoukei"},     {"F1Shoukei", "F1Suityoku"},
        {"F1Suityoku", "F1Takasa"},     {"F1Takasa", "F1Tenjo"},      {"F1Tenjo", "F1Kubun60"},
        {"F1Kubun60", "F1Kubun60Disp"}, {"F1Kubun60Disp", "F1Mei60"}, {"F1Mei60", "F1Men60"},
        {"F1Men60", "F1Kubun61"},       {"F1Men64", "F1Kubun65"},     {"F1Mei65", "F1Men65"},
        {"F1Men65", "F1Bikou60"},       {"F1Bikou60", "F1Bikou61"},   {"F1Bikou61", "F1Bikou61"},
        {"Command2", "Command1"}};
    for (const auto& [from, to] : steps)
        QTest::newRow(qPrintable(from + " -> " + to)) << from << to;
}

void FloorSheetTest::enterChain()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    Floors o(Counts{{"1", ""}});
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    if (from == "Command2")
        typeInto(sheet, "F1Bikou61", "x"); // 摘要 takes the focus only while enabled
    QWidget* start = get<QWidget>(sheet, from);
    start->setFocus();
    // The key goes to whatever holds the focus, which for an editable combo is its inner line
    // edit, not the combo itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QWidget* target = get<QWidget>(sheet, to);
    QWidget* focused = QApplication::focusWidget();
    // The target may be a combo whose line edit has the focus, so a descendant of the target also
    // counts as reaching it.
    QVERIFY2(focused == target || target->isAncestorOf(focused),
             qPrintable(focused ? focused->objectName() : QStringLiteral("nothing")));
    if (from != "Command2")
        QCOMPARE(applyBtn(sheet)->isEnabled(), false); // Enter itself edits nothing
}

// Tab runs through the fields in the order Enter takes them, then OK (摘要 is off until an
// edit), the floor number, its arrows and the floor list.
void FloorSheetTest::tabOrder()
{
    Floors o(Counts{{"1", ""}});
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    // The order is built as the six floor fields, then the four use fields of each of the six
    // rows.
    QStringList order{"F1Ban60", "F1Kai60", "F1Shoukei", "F1Suityoku", "F1Takasa", "F1Tenjo"};
    for (int row = 0; row < 6; ++row)
        for (const char* column : {"F1Kubun6%1", "F1Kubun6%1Disp", "F1Mei6%1", "F1Men6%1"})
            order << QString::fromLatin1(column).arg(row);
    // 摘要 is missing because it is disabled. The list ends with F1Ban60 again, showing that Tab
    // wraps around.
    order << "F1Bikou60" << "F1Bikou61" << "Command1" << "NumText" << "UpDown1" << "ListView1" << "F1Ban60";
    get<QWidget>(sheet, "F1Ban60")->setFocus();
    // QTRY_COMPARE waits until the focus has actually arrived before Tab is pressed.
    QTRY_COMPARE(focusedControlName(), QStringLiteral("F1Ban60"));
    QCOMPARE(QStringList{"F1Ban60"} + pressTab(order.size() - 1), order);
}

void FloorSheetTest::namesWrittenMeanwhileStay()
{
    Floors o(Counts{{"2", "1"}});
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    typeInto(sheet, "F1Takasa", "3");
    // the per-building save names the floors from the counts, in memory and in KAIBETU
    const QStringList renamed{"B1", "1F", "2F"};
    db::Database k("kakunin");
    const QList<qint64> ids = Floors::floorIds(o.a);
    for (int s = 0; s < renamed.size(); ++s) {
        k.update("KAIBETU", ids[s], {{"F1Kai60", renamed[s]}});
        o.app.ctx().project.record.KaibetuRecords[0][s].set("F1Kai60", renamed[s]);
    }
    // the sheet's controls are not refreshed, and its 摘要 keeps the new names
    QCOMPARE(listed(sheet), (QStringList{"1F", "2F", "3F"}));
    // The new names survive the click, so this 摘要 must not write the sheet's stale F1Kai60 over
    // them.
    QTest::mouseClick(applyBtn(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 0);
    for (int s = 0; s < renamed.size(); ++s)
        QCOMPARE(o.floorRow(s).text("F1Kai60"), renamed[s]);
    // The typed "3" is saved as "3.00".
    QCOMPARE(o.floorRow(0).text("F1Takasa"), QStringLiteral("3.00")); // left by the save
}

void FloorSheetTest::savesTheProjectItLoaded()
{
    Floors o(Counts{{"2", ""}});
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    // The main window now shows the project keyed by b. The sheet stays on the one it was opened
    // for.
    o.select(o.b); // the main window moves on
    typeInto(sheet, "F1Bikou61", QStringLiteral("山田邸の備考"));
    QTest::mouseClick(applyBtn(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 0);
    // The edit reaches row 0, which belongs to a.
    QCOMPARE(o.floorRow(0).text("F1Bikou61"), QStringLiteral("山田邸の備考"));
    // neither the other project's rows nor the floors it shows in memory take the edit
    const db::Row other = *db::Database("kakunin").selectOne(
        "SELECT COUNT(*) AS n FROM KAIBETU WHERE B_ID = ? AND F1Bikou61 <> ''", {o.b});
    QCOMPARE(other.num("n"), 0);
    // The shared records now show b's floors, and the edit must not appear in them.
    QCOMPARE(o.app.ctx().project.record.KaibetuRecords[0][0].text("F1Bikou61"), QString());
}

void FloorSheetTest::saveThatCannotWrite()
{
    Floors o(Counts{{"2", ""}});
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    typeInto(sheet, "F1Bikou60", QStringLiteral("一階"));
    clickFloor(sheet, 1);
    typeInto(sheet, "F1Bikou60", QStringLiteral("二階"));
    // the second floor's update is refused: the first is not written either
    db::Database("kakunin").exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON KAIBETU WHEN NEW.ID = %1 "
                                                "BEGIN SELECT RAISE(ABORT, 'floor refused'); END")
                                     .arg(Floors::floorIds(o.a)[1]));
    QTest::mouseClick(applyBtn(sheet), Qt::LeftButton);
    // Exactly one message is shown for the failed save.
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("登録できませんでした。\n")));
    QVERIFY(Prompt::last().text.contains(QStringLiteral("データベースが書き込みを受け付けませんでした。"))); // the database's words in the log
    // The first floor's update is not kept either, so the writes of one 摘要 stand or fall together.
    QCOMPARE(o.floorRow(0).text("F1Bikou60"), QString());
    QCOMPARE(o.floorRow(1).text("F1Bikou60"), QString());
    // 摘要 stays enabled and the edits stay in the sheet, ready for the retry below.
    QVERIFY(applyBtn(sheet)->isEnabled());
    QVERIFY(o.log().contains("floor refused"));

    // once the database takes the update, the same 摘要 writes both
    db::Database("kakunin").exec("DROP TRIGGER refuse");
    QTest::mouseClick(applyBtn(sheet), Qt::LeftButton);
    QCOMPARE(o.floorRow(0).text("F1Bikou60"), QStringLiteral("一階"));
    QCOMPARE(o.floorRow(1).text("F1Bikou60"), QStringLiteral("二階"));
    QVERIFY(!applyBtn(sheet)->isEnabled());
}

void FloorSheetTest::unreadableFloors()
{
    Floors o(Counts{{"2", ""}});
    // With the table renamed, the sheet's read of KAIBETU fails.
    db::Database("kakunin").exec("ALTER TABLE KAIBETU RENAME TO KAIBETU_GONE");
    QPointer<P_KaibetuForm> sheet = rowsheet::open<P_KaibetuForm>(o.app.ctx());
    QVERIFY(sheet);
    // The failed read is reported once.
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("データを読み込めませんでした。\n")));
    // nothing read, nothing to edit or to save over the rows
    QVERIFY(listed(sheet).isEmpty());
    QVERIFY(!get<QWidget>(sheet, "F1Kai60")->isEnabled());
    QVERIFY(!applyBtn(sheet)->isEnabled());
    // With nothing loaded, OK closes without a save question.
    QTest::mouseClick(get<QPushButton>(sheet, "Command1"), Qt::LeftButton);
    QVERIFY(rowsheet::isClosed(sheet));
}

QTEST_MAIN(FloorSheetTest)
#include "tst_floorsheet.moc"
