// The construction notice sheet as a user opens it from the main window's menu: the stored
// notice shown control by control, the use lists, the filters and formats of the fields,
// the Enter chain and the tab order, what marks the sheet as edited, closing, and the
// databases that cannot be read.
#include "koujifixture.h"
#include "support/tabwalk.h"

namespace {

// The boxes of the dwelling part that are ticked (state 1) or grey ("name?").
QStringList dwellingTicks(QWidget* sheet)
{
    // The names are gathered in a fixed order (Betu, Kin, Kouhou, Shurui, RiyouKan), and the
    // result keeps that order whatever order the boxes were clicked in, so every expected list
    // built from this helper must follow it too; Betu21 is not among them.
    QStringList names{"Betu10", "Betu11", "Betu12", "Betu13", "Betu20", "Betu22", "Betu23"};
    for (int k = 1; k <= 5; ++k)
        names << QStringLiteral("Kin%1").arg(k);
    for (int k = 1; k <= 3; ++k)
        names << QStringLiteral("Kouhou%1").arg(k);
    for (int p = 1; p <= 3; ++p)
        for (int k = 0; k <= 3; ++k)
            names << QStringLiteral("Shurui%1").arg(p * 10 + k);
    for (int t = 1; t <= 4; ++t)
        names << QStringLiteral("RiyouKan%1").arg(t);
    QStringList out;
    for (const QString& n : names) {
        const Qt::CheckState state = get<QCheckBox>(sheet, n)->checkState();
        // A ticked box adds its bare name, a grey one its name with "?", and an unticked one adds
        // nothing, so an empty list means every listed box is clear.
        if (state == Qt::Checked)
            out << n;
        else if (state == Qt::PartiallyChecked)
            out << n + "?";
    }
    return out;
}

// The tenure fields (Ko1..Ko4, Gou1..Gou4) that take input.
QStringList enabledTenureFields(QWidget* sheet)
{
    QStringList out;
    // The order is Ko1, Gou1, Ko2, Gou2 and so on, the order the expected lists in dwellingChoices
    // use, such as Ko2, Gou2, Ko4, Gou4.
    for (int t = 1; t <= 4; ++t)
        for (const QString& n : {QStringLiteral("Ko%1").arg(t), QStringLiteral("Gou%1").arg(t)})
            if (get<QWidget>(sheet, n)->isEnabled())
                out << n;
    return out;
}

} // namespace

// Each private slot is run by QtTest as one test; a slot ending in _data fills the rows for the
// slot of the same name, which then runs once per row and reads its columns with QFETCH.
class KoujiFormTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before each test function and before each of its data rows, so the counts
    // of Prompt::asked(), checked as 0 or 1 throughout, start afresh for every row.
    void init() { Prompt::reset(); }
    void opensEmptyForANewProject_data();
    void opensEmptyForANewProject();
    void showsTheStoredRowControlByControl();
    void storedCheckValues_data();
    void storedCheckValues();
    void firstOfTwoRowsIsShown();
    void typedTextIsFiltered_data();
    void typedTextIsFiltered();
    void areaGetsTwoDecimalsOnLeaving_data();
    void areaGetsTwoDecimalsOnLeaving();
    void listsMarkOnlyWhatTheyShould_data();
    void listsMarkOnlyWhatTheyShould();
    void enterWalksTheRemovalFields();
    void buildingNumberEnablesItsBoxes();
    void tabChangeAndTabKey();
    void okAsksOnlyWithEdits();
    void unreadableDatabases_data();
    void unreadableDatabases();
    void applyWritesOnlyWhatChanged();
    void applyStoresTextsAsShown();
    void applyThatCannotWrite_data();
    void applyThatCannotWrite();
    void applySavesTheProjectItLoaded();
    void dwellingChoices_data();
    void dwellingChoices();
    void untickedTenureLoadsEmptyAndKeepsTheRow();
};

void KoujiFormTest::opensEmptyForANewProject_data()
{
    QTest::addColumn<bool>("rowStored");
    // The first row keeps the project's stored KOUJI row; the second deletes it before opening,
    // and the sheet must still open empty.
    QTest::newRow("new project") << true;
    QTest::newRow("no KOUJI row") << false;
}

void KoujiFormTest::opensEmptyForANewProject()
{
    QFETCH(bool, rowStored);
    Office o;
    if (!rowStored)
        db::Database("kakunin").exec("DELETE FROM KOUJI WHERE B_ID = ?", {o.key});
    // a use whose name was left Null
    db::Database("masterdata").exec("INSERT INTO ShuYouto2 (S_ID, S_Name) VALUES ('08990', NULL)");
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    QCOMPARE(sheet->size(), QSize(738, 531));
    // Equal minimum and maximum sizes mean the window cannot be resized from its fixed 738 by 531.
    QCOMPARE(sheet->minimumSize(), sheet->maximumSize());
    QCOMPARE(sheet->windowTitle(), QStringLiteral("工事届"));
    auto* tabs = get<QTabWidget>(sheet, "SSTab1");
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(2), QStringLiteral("除去等（四面）／除去届（二面）"));
    QVERIFY(!editBtn(sheet)->isEnabled());
    // Only the stored new-project row gives Shubetu1 a value; with no row it shows nothing. Since
    // every QLineEdit must be empty below even when this shows a value, Shubetu1 cannot be a
    // QLineEdit.
    QCOMPARE(shown(sheet, "Shubetu1").toString(), rowStored ? QStringLiteral("個人") : QString());

    for (QLineEdit* e : sheet->findChildren<QLineEdit*>())
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
    for (QCheckBox* b : sheet->findChildren<QCheckBox*>())
        QVERIFY2(b->checkState() == Qt::Unchecked, qPrintable(b->objectName()));
    for (QRadioButton* r : sheet->findChildren<QRadioButton*>())
        QVERIFY2(!r->isChecked(), qPrintable(r->objectName()));
    // With no building number typed, the boxes of all three buildings are disabled, while
    // ShuyouCHK1 outside them takes input.
    for (int building = 1; building <= 3; ++building)
        for (const QString& box : buildingBoxes(building))
            QVERIFY2(!get<QWidget>(sheet, box)->isEnabled(), qPrintable(box));
    QVERIFY(get<QWidget>(sheet, "ShuyouCHK1")->isEnabled());

    // the fixed lists, and both use lists from ShuYouto2 in table order
    QCOMPARE(comboItems(get<QComboBox>(sheet, "Gen1")),
             (QStringList{QStringLiteral("老朽化して危険があるため"), QStringLiteral("その他")}));
    QCOMPARE(comboItems(get<QComboBox>(sheet, "Riyou2")),
             (QStringList{QStringLiteral("持家"), QStringLiteral("貸家"), QStringLiteral("給与住宅")}));
    // A use list entry is the code, two spaces, then the name, for example 08010 followed by its
    // name; both use lists hold the same entries in the same order.
    const QStringList uses = comboItems(get<QComboBox>(sheet, "Youto0"));
    QCOMPARE(uses.first(), QStringLiteral("08010  一戸建ての住宅"));
    QCOMPARE(uses.last(), QStringLiteral("08990  "));
    QCOMPARE(comboItems(get<QComboBox>(sheet, "Youto72")), uses);
    // UseCodeList is one entry longer than the list, starting with the first code and ending with
    // an empty string, so an index into the list does not run past it.
    QCOMPARE(sheet->UseCodeList.size(), uses.size() + 1);
    QCOMPARE(sheet->UseCodeList.first(), QStringLiteral("08010"));
    QCOMPARE(sheet->UseCodeList.last(), QString());
    // None of the lists, fixed or loaded, starts with an entry chosen.
    for (const char* list : {"Gen1", "Kouz1", "Riyou2", "Youto0", "Youto72"})
        QVERIFY2(get<QComboBox>(sheet, list)->currentText().isEmpty(), list);
    QCOMPARE(Prompt::asked().size(), 0);
    QCOMPARE(o.beeps, 0);
}

void KoujiFormTest::showsTheStoredRowControlByControl()
{
    // control -> column -> value; the row keeps the groups' rules (one structure per
    // building, a ticked child with its parent, one kind of main use)
    const QList<std::tuple<QString, QString, QVariant>> row{
        {"ShuyouCHK1", "ShuyouCHK1", 1},
        {"Youto1", "Youto1", "08010"},
        {"Youto0", "Youto0", QStringLiteral("08010  一戸建ての住宅")},
        {"Ban1", "Ban1", "1"},
        {"YoutoCHK01", "YoutoCHK01", 1},
        {"YoutoCHK03", "YoutoCHK03", 1},
        {"KouzoCHK02", "KouzoCHK02", 1},
        {"Ban2", "Ban2", "2"},
        {"YoutoCHK17", "YoutoCHK17", 1},
        {"KouzoCHK16", "KouzoCHK16", 1},
        {"YoutoCHK21", "YoutoCHK21", 1}, // building 3 has no number: ticked but disabled
        {"Ban4", "Ban4", "4"},
        {"Betu20", "Betu20", 1},
        {"Betu22", "Betu21", 1},
        {"Kin3", "Kin3", 1},
        {"Kouhou2", "Kouhou2", 1},
        {"Shurui30", "Shurui31", 1},
        {"Shurui33", "Shurui34", 1},
        {"RiyouKan1", "RiyouKan1", 1},
        {"RiyouKan4", "RiyouKan4", 1},
        {"Ko1", "Ko1", "12a"}, // not what the filter lets through: shown as stored
        {"Ko4", "Ko4", "3"},
        {"Gou1", "Gou1", "85.5"},
        {"Gou4", "Gou4", "1234.50"},
        {"Gen1", "Gen1", QStringLiteral("地震で損傷")}, // not in its list
        {"Kouz1", "Kouz1", QStringLiteral("木造")},
        {"Ksu1", "Ksu1", "1"},
        {"Jsu1", "Jsu1", "2"},
        {"Riyou2", "Riyou2", QStringLiteral("社宅")},
        {"Men1", "Men1", "-3.5"},
        {"HyoukaGaku", "HyoukaGaku", "1500000"},
        {"Seko1", "Seko1", QStringLiteral("山田解体 ")},
        {"Seko2", "Seko2", "183-0023"},
        {"Seko3", "Seko3", QStringLiteral("府中市宮町")},
        {"Seko4", "Seko4", "042-000-0000"},
        {"Basho1", "Basho1", QStringLiteral("府中市")},
        {"Day1", "Day1", QStringLiteral("令和8年4月1日")},
        {"ShuyouCHK12", "ShuyouCHK12", -1},
        {"Youto8", "Youto8", "08020"},
        {"JokyoChk2", "JokyoChk2", -1},
    };
    // Keys are the columns, not the controls, because three controls read a column of another
    // name: Betu22 reads Betu21, Shurui30 reads Shurui31 and Shurui33 reads Shurui34.
    QVariantMap stored;
    for (const auto& [control, column, value] : row)
        stored.insert(column, value);
    // columns without a control never show
    for (const char* hidden : {"shubetu1", "Youto01", "Youto02", "Youto82", "Youto92"})
        stored.insert(hidden, QStringLiteral("見せない"));
    Office o(stored);
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);

    QStringList ticked;
    for (const auto& [control, column, value] : row) {
        // Strings are compared as they are; a number is a check value, where 1 is expected as 2
        // (Qt::Checked) and -1 is expected to stay -1.
        QVariant expected = value;
        if (value.typeId() != QMetaType::QString)
            expected = value.toInt() == -1 ? -1 : 2 * value.toInt(); // Qt::Checked is 2
        QCOMPARE(shown(sheet, control).toString(), expected.toString());
        // Every check box named in the table is collected whatever its value, and the loop below
        // then requires each check box on the sheet to be checked exactly when it is named here.
        if (sheet->findChild<QCheckBox*>(control))
            ticked << control;
    }
    for (QCheckBox* b : sheet->findChildren<QCheckBox*>())
        QCOMPARE(b->isChecked(), ticked.contains(b->objectName()));
    // The hidden columns were stored with one marker text; no line edit may show it.
    for (QLineEdit* e : sheet->findChildren<QLineEdit*>())
        QVERIFY(e->text() != QStringLiteral("見せない"));
    // Buildings 1 and 2 have numbers in Ban1 and Ban2, so their boxes take input; building 3 has
    // no Ban3, so its boxes stay disabled, YoutoCHK21 among them, even though it shows ticked.
    for (const QString& box : buildingBoxes(1) + buildingBoxes(2))
        QVERIFY2(get<QWidget>(sheet, box)->isEnabled(), qPrintable(box));
    for (const QString& box : buildingBoxes(3))
        QVERIFY2(!get<QWidget>(sheet, box)->isEnabled(), qPrintable(box));
    // every change step ran, yet nothing counts as an edit and nothing beeped
    QVERIFY(!editBtn(sheet)->isEnabled());
    QCOMPARE(o.beeps, 0);
    QCOMPARE(Prompt::asked().size(), 0);
}

void KoujiFormTest::storedCheckValues_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("state");
    // A stored 1 ticks and 2 greys the box; any other value, 3 and -1 included, leaves it clear.
    QTest::newRow("1 ticked") << 1 << int(Qt::Checked);
    QTest::newRow("2 grey") << 2 << int(Qt::PartiallyChecked);
    QTest::newRow("3 clear") << 3 << int(Qt::Unchecked);
    QTest::newRow("-1 clear") << -1 << int(Qt::Unchecked);
}

void KoujiFormTest::storedCheckValues()
{
    QFETCH(int, stored);
    QFETCH(int, state);
    // The number in Ban1 enables building 1's boxes, which the clicks below need to change
    // YoutoCHK05 at all.
    Office o({{"Ban1", "1"}, {"YoutoCHK05", stored}});
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    auto* box = get<QCheckBox>(sheet, "YoutoCHK05");
    QCOMPARE(int(box->checkState()), state);
    QVERIFY(!editBtn(sheet)->isEnabled());
    // a click takes the box to ticked or clear, never back to grey, and counts as an edit
    clickBox(box);
    QVERIFY(box->checkState() != Qt::PartiallyChecked);
    clickBox(box);
    QVERIFY(box->checkState() != Qt::PartiallyChecked);
    QVERIFY(editBtn(sheet)->isEnabled());
}

void KoujiFormTest::firstOfTwoRowsIsShown()
{
    Office o({{"Seko1", QStringLiteral("最初の行")}});
    // A second KOUJI row with the same key is added after the fixture's own row, so the sheet has
    // two candidates and must show the earlier one.
    db::Database("kakunin").insert("KOUJI", {{"B_ID", o.key}, {"Seko1", QStringLiteral("二つ目の行")}});
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    QCOMPARE(shown(sheet, "Seko1").toString(), QStringLiteral("最初の行"));
}

void KoujiFormTest::typedTextIsFiltered_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("beeps");
    // Each row holds at most one key the filter rejects, and each rejected key gives one beep: for
    // example 1a2 keeps 1 and 2 and beeps once for a.
    QTest::newRow("count: digits only") << "Ko1" << "1a2" << "12" << 1;
    QTest::newRow("area: a comma") << "Gou3" << "1,5" << "15" << 1;
    QTest::newRow("total area: leading minus") << "Men1" << "-3.5" << "-3.5" << 0;
    QTest::newRow("total area: inner minus") << "Men1" << "3-5" << "35" << 1;
    QTest::newRow("valuation: digits only") << "HyoukaGaku" << "1.5" << "15" << 1;
    QTest::newRow("building number") << "Ban2" << QStringLiteral("2号") << "2" << 1;
    QTest::newRow("removed use code") << "Youto8" << "0a8" << "08" << 1;
    QTest::newRow("contractor: Japanese") << "Seko1" << QStringLiteral("山田解体") << QStringLiteral("山田解体") << 0;
    // Youto2 takes no typed key at all and does not beep, so it stays empty and the sheet stays
    // unedited.
    QTest::newRow("main use code takes no key") << "Youto2" << "08" << "" << 0;
}

void KoujiFormTest::typedTextIsFiltered()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(int, beeps);
    // The tenure fields only take keys while enabled, so the opening row has to leave Ko1 and Gou3
    // enabled for their rows to pass.
    Office o(tenuresTicked);
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    auto* tabs = get<QTabWidget>(sheet, "SSTab1");
    // The field's own tab page is brought forward first, as a field on a hidden page cannot take
    // the focus or the keys.
    for (int page = 0; page < tabs->count(); ++page)
        if (tabs->widget(page)->isAncestorOf(get<QWidget>(sheet, field)))
            tabs->setCurrentIndex(page);
    typeInto(sheet, field, typed);
    QCOMPARE(shown(sheet, field).toString(), result);
    QCOMPARE(o.beeps, beeps);
    // Any text left after filtering marks the sheet as edited; an empty result leaves it unmarked.
    QCOMPARE(editBtn(sheet)->isEnabled(), !result.isEmpty());
    QCOMPARE(QApplication::focusWidget(), get<QWidget>(sheet, field));
    // After filtering, the cursor sits after the last character kept, for example at 2 for the
    // result 12.
    if (!result.isEmpty())
        QCOMPARE(get<QLineEdit>(sheet, field)->cursorPosition(), int(result.size()));
}

void KoujiFormTest::areaGetsTwoDecimalsOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    // On leaving, the area gets exactly two decimals and no thousands separator: 12.5 becomes
    // 12.50 and 1234567 becomes 1234567.00, while an empty field is not turned into 0.00.
    QTest::newRow("one decimal") << "12.5" << "12.50";
    QTest::newRow("a thousand and more: no comma") << "1234.5" << "1234.50";
    QTest::newRow("whole") << "1234567" << "1234567.00";
    QTest::newRow("empty stays empty") << "" << "";
}

void KoujiFormTest::areaGetsTwoDecimalsOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    Office o(tenuresTicked);
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    get<QTabWidget>(sheet, "SSTab1")->setCurrentIndex(1);
    auto* gou2 = get<QLineEdit>(sheet, "Gou2");
    gou2->setFocus();
    typeText(gou2, typed);
    // Tab leaves Gou2 for RiyouKan3, the next field in the tab order, and the formatting happens
    // on that leaving without a beep.
    QTest::keyClick(gou2, Qt::Key_Tab);
    QCOMPARE(gou2->text(), left);
    QCOMPARE(o.beeps, 0);
    QCOMPARE(QApplication::focusWidget(), get<QWidget>(sheet, "RiyouKan3"));
    // coming back selects the whole text
    gou2->setFocus();
    // QTRY_COMPARE retries until the whole text is selected or it times out, so a selection made
    // after the focus change still passes.
    QTRY_COMPARE(gou2->selectedText(), left);
}

void KoujiFormTest::listsMarkOnlyWhatTheyShould_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<bool>("marks");
    // A list marks the sheet as edited only when an entry is picked; typed text does not mark it,
    // except in Youto72, where typing alone marks it.
    QTest::newRow("cause typed") << "Gen1" << false << false;
    QTest::newRow("cause picked") << "Gen1" << true << true;
    QTest::newRow("structure picked") << "Kouz1" << true << true;
    QTest::newRow("tenure typed") << "Riyou2" << false << false;
    QTest::newRow("tenure picked") << "Riyou2" << true << true;
    QTest::newRow("use list typed") << "Youto0" << false << false;
    QTest::newRow("removed use list typed") << "Youto72" << false << true;
}

void KoujiFormTest::listsMarkOnlyWhatTheyShould()
{
    QFETCH(QString, list);
    QFETCH(bool, picked);
    QFETCH(bool, marks);
    Office o;
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    auto* combo = get<QComboBox>(sheet, list);
    auto* tabs = get<QTabWidget>(sheet, "SSTab1");
    // A list not on the first page is taken to be on page 2, the removal page, which holds Gen1,
    // Kouz1, Riyou2 and Youto72.
    tabs->setCurrentIndex(tabs->widget(0)->isAncestorOf(combo) ? 0 : 2);
    combo->setFocus();
    if (picked) {
        QTest::keyClick(combo, Qt::Key_Down); // the list's first entry, then its second
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), combo->itemText(1));
    } else {
        // The typed text is in none of the lists, so it stands as typed text rather than a picked
        // entry.
        typeText(combo, QStringLiteral("その他の理由"));
        QCOMPARE(combo->currentText(), QStringLiteral("その他の理由"));
    }
    QCOMPARE(editBtn(sheet)->isEnabled(), marks);
}

void KoujiFormTest::enterWalksTheRemovalFields()
{
    Office o(tenuresTicked);
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    get<QTabWidget>(sheet, "SSTab1")->setCurrentIndex(2);
    QWidget* at = get<QWidget>(sheet, "Gen1");
    at->setFocus();
    QStringList walked{at->objectName()};
    // Gen1 plus thirteen presses gives fourteen names: Enter walks twelve steps to Day1, the last
    // field, where the thirteenth press leaves the focus, so Day1 appears twice.
    for (int i = 0; i < 13; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{"Gen1", "Kouz1", "Ksu1", "Jsu1", "Riyou2", "Men1", "HyoukaGaku", "Seko1",
                                  "Seko2", "Seko3", "Seko4", "Basho1", "Day1", "Day1"}));
    // the fields of the other tabs do nothing on Enter
    get<QTabWidget>(sheet, "SSTab1")->setCurrentIndex(1);
    // Ko1 is on page 1; Enter there neither moves the focus nor changes the text typed.
    typeInto(sheet, "Ko1", "5");
    QTest::keyClick(get<QWidget>(sheet, "Ko1"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), get<QWidget>(sheet, "Ko1"));
    QCOMPARE(shown(sheet, "Ko1").toString(), QStringLiteral("5"));
}

void KoujiFormTest::buildingNumberEnablesItsBoxes()
{
    // KouzoCHK11 is stored ticked, but with no building numbers all building boxes start disabled.
    Office o({{"KouzoCHK11", 1}});
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    // True only when every box of that building takes input; one disabled box makes it false.
    auto enabled = [&](int building) {
        for (const QString& box : buildingBoxes(building))
            if (!get<QWidget>(sheet, box)->isEnabled())
                return false;
        return true;
    };
    QVERIFY(!enabled(2));
    typeInto(sheet, "Ban2", "7");
    QVERIFY(enabled(2));
    // Typing a number in Ban2 enables building 2 alone; buildings 1 and 3 stay as they were.
    QVERIFY(!enabled(1) && !enabled(3));
    // Backspace removes the only character, 7, so Ban2 is empty again and building 2's boxes are
    // disabled once more.
    QTest::keyClick(get<QWidget>(sheet, "Ban2"), Qt::Key_Backspace);
    QVERIFY(!enabled(2));
    QVERIFY(get<QCheckBox>(sheet, "KouzoCHK11")->isChecked()); // a disabled box keeps its tick
}

void KoujiFormTest::tabChangeAndTabKey()
{
    Office o;
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    auto* tabs = get<QTabWidget>(sheet, "SSTab1");
    QTabBar* bar = tabs->tabBar();
    // Each tab click sets the focus on that page's first field: page 1 to Ban4, page 2 to Gen1,
    // page 0 to Ban1.
    const QList<QPair<int, QString>> clicks{{1, "Ban4"}, {2, "Gen1"}, {0, "Ban1"}};
    for (const auto& [tab, field] : clicks) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QCOMPARE(tabs->currentIndex(), tab);
        QCOMPARE(QApplication::focusWidget(), get<QWidget>(sheet, field));
    }
    // with the removal fields off, the removal tab moves the focus to none of them
    get<QWidget>(sheet, "Gen1")->setEnabled(false);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QCOMPARE(tabs->currentIndex(), 2);
    QVERIFY(QApplication::focusWidget() != get<QWidget>(sheet, "Gen1"));
    // Back on page 0 before the Tab key walk, which only covers the first page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());

    // the Tab key over the first tab: the building boxes are disabled and skipped, the
    // fields of the other tabs are not shown
    get<QWidget>(sheet, "ShuyouCHK1")->setFocus();
    // pressTab(12) gives the focused names after each of twelve Tab presses from ShuyouCHK1; after
    // Ban3 the walk leaves the fields for OKBtn and the two search buttons.
    QCOMPARE(pressTab(12), (QStringList{"Youto1", "Youto0", "ShuyouCHK2", "Youto2", "ShuyouCHK3",
                                  "Youto3", "Ban1", "Ban2", "Ban3", "OKBtn", "SrchBtn_0", "SrchBtn_1"}));
}

void KoujiFormTest::okAsksOnlyWithEdits()
{
    Office o({{"Seko3", QStringLiteral("府中市")}});
    // QPointer is cleared by Qt if the sheet is deleted, so it can be handed to closed() and
    // reused for the next opening.
    QPointer<P_KoujiForm> sheet = o.open();
    QVERIFY(sheet);
    QTest::mouseClick(get<QPushButton>(sheet, "OKBtn"), Qt::LeftButton);
    QVERIFY(closed(sheet));
    QCOMPARE(Prompt::asked().size(), 0);

    sheet = o.open();
    QVERIFY(sheet);
    get<QTabWidget>(sheet, "SSTab1")->setCurrentIndex(2);
    // Typing adds to the stored text, so Seko3 becomes the stored town followed by the typed part,
    // as checked after Cancel.
    typeInto(sheet, "Seko3", QStringLiteral("宮町"));
    // Cancel keeps the sheet open with the edit and the edit flag as they were.
    Prompt::queueAnswer(msg::Cancel);
    QTest::mouseClick(get<QPushButton>(sheet, "OKBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("データが編集されています。　保存しますか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("終了確認画面"));
    QCOMPARE(Prompt::last().buttons, (QList<int>{msg::Yes, msg::No, msg::Cancel}));
    QVERIFY(!closed(sheet));
    QCOMPARE(shown(sheet, "Seko3").toString(), QStringLiteral("府中市宮町"));
    QVERIFY(editBtn(sheet)->isEnabled());

    // No closes without saving: the next opening shows the stored row
    Prompt::queueAnswer(msg::No);
    QTest::mouseClick(get<QPushButton>(sheet, "OKBtn"), Qt::LeftButton);
    QVERIFY(closed(sheet));
    sheet = o.open();
    QVERIFY(sheet);
    QCOMPARE(shown(sheet, "Seko3").toString(), QStringLiteral("府中市"));
}

void KoujiFormTest::unreadableDatabases_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("opens");
    // Damage to masterdata still lets the sheet open; damage to kakunin stops it. An empty damage
    // string means the file is overwritten instead of running a statement.
    QTest::newRow("use list table missing") << "masterdata" << "DROP TABLE ShuYouto2" << true;
    QTest::newRow("masterdata not a database") << "masterdata" << "" << true;
    QTest::newRow("KOUJI table missing") << "kakunin" << "DROP TABLE KOUJI" << false;
    QTest::newRow("kakunin not a database") << "kakunin" << "" << false;
}

void KoujiFormTest::unreadableDatabases()
{
    QFETCH(QString, database);
    QFETCH(QString, damage);
    QFETCH(bool, opens);
    Office o({{"Seko1", QStringLiteral("山田解体")}});
    if (damage.isEmpty()) {
        // Connections are closed first, then the file is replaced by 4096 bytes of x, which is not
        // a database file.
        db::Database::closeAll();
        writeFile(o.app.path(database + ".db"), QByteArray(4096, 'x'));
    } else {
        db::Database(database).exec(damage);
    }
    P_KoujiForm* sheet = o.open();
    // Every case gives exactly one error prompt, whether the sheet opens or not.
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    // told with the database's own words
    QVERIFY2(Prompt::last().text.contains('\n') && Prompt::last().text.section('\n', 1).size() > 0,
             qPrintable(Prompt::last().text));
    QCOMPARE(sheet != nullptr, opens);
    if (!opens) {
        // A sheet that fails to open leaves no P_KoujiForm in the window registry.
        QVERIFY(!WindowRegistry::find<P_KoujiForm>());
        return;
    }
    // With masterdata unreadable, both use lists and UseCodeList are empty, without even the
    // trailing empty code, while the KOUJI row still loads and nothing counts as edited.
    QCOMPARE(get<QComboBox>(sheet, "Youto0")->count(), 0);
    QCOMPARE(get<QComboBox>(sheet, "Youto72")->count(), 0);
    QVERIFY(sheet->UseCodeList.isEmpty());
    QCOMPARE(shown(sheet, "Seko1").toString(), QStringLiteral("山田解体"));
    QVERIFY(!editBtn(sheet)->isEnabled());
}

void KoujiFormTest::applyWritesOnlyWhatChanged()
{
    Office o;
    const db::Record before = koujiRow(o.key);
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    showTab(sheet, 1);
    // The Betu22 box reads and writes the Betu21 column and its parent Betu20 is ticked too, so
    // both columns change; Shurui33 likewise changes Shurui34 and its parent's Shurui31.
    clickBox(get<QCheckBox>(sheet, "Betu22")); // ticks its parent Betu20 too
    clickBox(get<QCheckBox>(sheet, "Shurui33"));
    clickBox(get<QCheckBox>(sheet, "Kin2")); // ticked and cleared again: nothing to write
    clickBox(get<QCheckBox>(sheet, "Kin2"));
    showTab(sheet, 2);
    auto* removal = get<QRadioButton>(sheet, "JokyoChk2");
    // The click lands six pixels in from the left edge at half height, where the radio button's
    // indicator is drawn.
    QTest::mouseClick(removal, Qt::LeftButton, {}, QPoint(6, removal->height() / 2));
    QVERIFY(removal->isChecked());
    QVERIFY(editBtn(sheet)->isEnabled());

    // A successful apply shows no prompt and clears the edit flag, which is what lets the second
    // part count only the next edit.
    clickApply(sheet);
    QCOMPARE(Prompt::asked().size(), 0);
    QVERIFY(!editBtn(sheet)->isEnabled());
    const db::Record after = koujiRow(o.key);
    // Sorted so the comparison does not depend on the column order the record gives; the expected
    // list is in alphabetical order.
    QStringList written = after.differingColumns(before);
    written.sort();
    QCOMPARE(written, (QStringList{"Betu20", "Betu21", "JokyoChk2", "Shurui31", "Shurui34"}));
    for (const char* column : {"Betu20", "Betu21", "Shurui31", "Shurui34"})
        QCOMPARE(after.num(column), 1);
    QCOMPARE(after.num("JokyoChk2"), -1);
    // the sheet shows what it showed
    QCOMPARE(dwellingTicks(sheet), (QStringList{"Betu20", "Betu22", "Shurui30", "Shurui33"}));
    QVERIFY(removal->isChecked());

    // a second apply after a new edit writes only that edit; OK answered Yes saves and closes
    showTab(sheet, 1);
    // This click unticks Shurui33, so its column Shurui34 goes back to 0 while the parent box
    // stays ticked.
    clickBox(get<QCheckBox>(sheet, "Shurui33"));
    QPointer<P_KoujiForm> guard(sheet);
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(get<QPushButton>(sheet, "OKBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(closed(guard));
    written = koujiRow(o.key).differingColumns(after);
    // Only the one column changed since the first apply is written, and Shurui31 keeps its 1.
    QCOMPARE(written, QStringList{"Shurui34"});
    QCOMPARE(koujiRow(o.key).num("Shurui31"), 1); // the parent stays ticked without a child
}

void KoujiFormTest::applyStoresTextsAsShown()
{
    QVariantMap stored = tenuresTicked;
    for (const char* hidden : {"shubetu1", "Youto01", "Youto02", "Youto82", "Youto92"})
        stored.insert(hidden, QStringLiteral("そのまま"));
    Office o(stored);
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    showTab(sheet, 1);
    typeInto(sheet, "Gou1", "1234.5");
    typeInto(sheet, "Ko2", "12");
    // Switching pages moves the focus off Gou1, and that leaving turns 1234.5 into 1234.50 before
    // the apply.
    showTab(sheet, 2); // the area field is left
    QCOMPARE(shown(sheet, "Gou1").toString(), QStringLiteral("1234.50"));
    // Full-width digits and the trailing space must reach the column unchanged, not trimmed or
    // made narrow.
    const QString fullWidth = QStringLiteral("府中市１２３ ");
    typeInto(sheet, "Seko3", fullWidth);
    typeInto(sheet, "Day1", QStringLiteral("r8 "));
    clickApply(sheet);
    QCOMPARE(Prompt::asked().size(), 0);
    const db::Record row = koujiRow(o.key);
    QCOMPARE(row.text("Gou1"), QStringLiteral("1234.50"));
    QCOMPARE(row.text("Ko2"), QStringLiteral("12"));
    QCOMPARE(row.text("Seko3"), fullWidth);
    QCOMPARE(row.text("Day1"), QStringLiteral("r8 "));
    // the columns without a control keep what they hold
    for (const char* hidden : {"shubetu1", "Youto01", "Youto02", "Youto82", "Youto92"})
        QCOMPARE(row.text(hidden), QStringLiteral("そのまま"));

    // a text that differs only by case or width is written too
    auto* day = get<QLineEdit>(sheet, "Day1");
    day->setFocus();
    // Ctrl+A selects the whole text so the typed R8 replaces it; differing only in case from the
    // stored r8, it must still be written.
    QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
    typeText(day, QStringLiteral("R8 "));
    clickApply(sheet);
    QCOMPARE(koujiRow(o.key).text("Day1"), QStringLiteral("R8 "));
}

void KoujiFormTest::applyThatCannotWrite_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("row deleted behind the sheet") << "no row";
    QTest::newRow("kakunin read-only") << "read-only";
    QTest::newRow("a value refused") << "refused";
}

void KoujiFormTest::applyThatCannotWrite()
{
    QFETCH(QString, cause);
    Office o({{"Seko1", QStringLiteral("山田解体")}});
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    showTab(sheet, 1);
    clickBox(get<QCheckBox>(sheet, "Kin1"));
    showTab(sheet, 2);
    typeInto(sheet, "Seko1", QStringLiteral("店"));
    db::Database kakunin("kakunin");
    if (cause == "no row")
        kakunin.exec("DELETE FROM KOUJI WHERE B_ID = ?", {o.key});
    else if (cause == "read-only")
        kakunin.exec("PRAGMA query_only = 1");
    else
        kakunin.exec("CREATE TRIGGER refuse BEFORE UPDATE ON KOUJI BEGIN "
                     "SELECT RAISE(ABORT, 'value refused by KOUJI'); END");
    clickApply(sheet);
    QCOMPARE(Prompt::asked().size(), 1);
    if (cause == "no row") {
        // With the row gone, a fixed message is shown and no new row is inserted in its place.
        QCOMPARE(Prompt::last().text, QStringLiteral("物件が見つかりません。　内容を登録できませんでした。"));
        QCOMPARE(fixture::rowsOf("KOUJI", o.key), 0); // no row is made
    } else {
        QVERIFY2(Prompt::last().text.startsWith(QStringLiteral("登録できませんでした。\n")),
                 qPrintable(Prompt::last().text));
        if (cause == "refused")
            QVERIFY(Prompt::last().text.contains(QStringLiteral("データベースが書き込みを受け付けませんでした。"))); // the database's words in the log
        // Both edits, the text and the box, are missing from the row, so a failed apply writes
        // none of its columns.
        const db::Record row = koujiRow(o.key); // nothing half-written
        QCOMPARE(row.text("Seko1"), QStringLiteral("山田解体"));
        QCOMPARE(row.num("Kin1"), 0);
    }
    // Whatever the cause, the sheet keeps the edits it shows and stays marked as edited, so the
    // same apply can be tried again.
    QVERIFY(editBtn(sheet)->isEnabled());
    QCOMPARE(shown(sheet, "Seko1").toString(), QStringLiteral("山田解体店"));
    QCOMPARE(shown(sheet, "Kin1").toInt(), int(Qt::Checked));

    if (cause == "read-only") { // once the database takes writes, the same apply saves
        kakunin.exec("PRAGMA query_only = 0");
        clickApply(sheet);
        // The retry adds no prompt: the count stays at the one from the failed apply.
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(koujiRow(o.key).text("Seko1"), QStringLiteral("山田解体店"));
        QCOMPARE(koujiRow(o.key).num("Kin1"), 1);
        QVERIFY(!editBtn(sheet)->isEnabled());
    }
}

void KoujiFormTest::applySavesTheProjectItLoaded()
{
    Office o;
    const qint64 other = fixture::addProject(1, QStringLiteral("佐藤ビル改修"));
    const db::Record otherBefore = koujiRow(other);
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    // The shared project in the app context is switched to the other project, returning 0, while
    // the sheet stays open.
    QCOMPARE(LoadProjectRecord(o.app.ctx().project, other), 0); // the main window moves on
    showTab(sheet, 1);
    clickBox(get<QCheckBox>(sheet, "Kouhou3"));
    clickApply(sheet);
    QCOMPARE(Prompt::asked().size(), 0);
    // The apply writes to the project the sheet was opened for, and the other project's row is
    // untouched.
    QCOMPARE(koujiRow(o.key).num("Kouhou3"), 1);
    QVERIFY(koujiRow(other).differingColumns(otherBefore).isEmpty());
}

void KoujiFormTest::dwellingChoices_data()
{
    QTest::addColumn<QVariantMap>("stored"); // columns of the KOUJI row
    QTest::addColumn<QStringList>("clicks"); // boxes the user clicks, in turn
    QTest::addColumn<QStringList>("ticked"); // dwelling boxes ticked afterwards ("?" grey)
    QTest::addColumn<QStringList>("enabled"); // tenure fields that take input
    QTest::addColumn<bool>("edited");

    const QVariantMap none;
    const QStringList noFields;
    // Ticking the parent Betu10 on a new row also ticks its first child Betu11.
    QTest::newRow("new: first child by default")
        << none << QStringList{"Betu10"} << QStringList{"Betu10", "Betu11"} << noFields << true;
    // Children of Betu10 and Betu20 exclude each other: ticking Betu23 ticks Betu20 and clears
    // Betu10 and Betu12.
    QTest::newRow("child of the other parent")
        << QVariantMap{{"Betu10", 1}, {"Betu12", 1}} << QStringList{"Betu23"}
        << QStringList{"Betu20", "Betu23"} << noFields << true;
    QTest::newRow("sibling child")
        << QVariantMap{{"Betu10", 1}, {"Betu11", 1}} << QStringList{"Betu13"}
        << QStringList{"Betu10", "Betu13"} << noFields << true;
    // Unticking the only ticked child leaves its parent ticked; the test name's retick is the
    // parent case in the next row.
    QTest::newRow("child unticked, parent stays, retick gives first child")
        << QVariantMap{{"Betu10", 1}, {"Betu12", 1}} << QStringList{"Betu12"} << QStringList{"Betu10"}
        << noFields << true;
    // Unticking the parent clears its child, and ticking it again gives the first child Betu11,
    // not the Betu12 it had.
    QTest::newRow("parent unticked and ticked again")
        << QVariantMap{{"Betu10", 1}, {"Betu12", 1}} << QStringList{"Betu12", "Betu10", "Betu10"}
        << QStringList{"Betu10", "Betu11"} << noFields << true;
    // Betu20's first child is Betu22, as Betu21 is not a box.
    QTest::newRow("other: first child is Betu22")
        << QVariantMap{{"Betu10", 1}, {"Betu13", 1}} << QStringList{"Betu20"}
        << QStringList{"Betu20", "Betu22"} << noFields << true;
    // A grey child counts as a child: ticking the parent adds no default child and the child stays
    // grey.
    QTest::newRow("grey child: parent ticks nothing more")
        << QVariantMap{{"Betu12", 2}} << QStringList{"Betu10"} << QStringList{"Betu10", "Betu12?"}
        << noFields << true;
    // Stored columns Shurui21 and Shurui23 tick the boxes Shurui20 and Shurui22, as a Shurui box
    // reads the column one above its own number; unticking Shurui20 leaves nothing ticked.
    QTest::newRow("kind parent unticked clears only its children")
        << QVariantMap{{"Shurui21", 1}, {"Shurui23", 1}} << QStringList{"Shurui20"} << QStringList{}
        << noFields << true;
    QTest::newRow("kind child of another parent")
        << QVariantMap{{"Shurui11", 1}, {"Shurui12", 1}} << QStringList{"Shurui33"}
        << QStringList{"Shurui30", "Shurui33"} << noFields << true;
    // Column Shurui24 is the box Shurui23; ticking Shurui30 clears that group and adds its own
    // first child Shurui31.
    QTest::newRow("kind parent with no child")
        << QVariantMap{{"Shurui21", 1}, {"Shurui24", 1}} << QStringList{"Shurui30"}
        << QStringList{"Shurui30", "Shurui31"} << noFields << true;
    // The Kin boxes act as one choice: ticking Kin4 clears Kin1, and unticking Kin4 leaves none.
    QTest::newRow("funding is one choice")
        << QVariantMap{{"Kin1", 1}} << QStringList{"Kin4"} << QStringList{"Kin4"} << noFields << true;
    QTest::newRow("funding unticked leaves none")
        << QVariantMap{{"Kin1", 1}} << QStringList{"Kin4", "Kin4"} << QStringList{} << noFields << true;
    QTest::newRow("method is one choice")
        << QVariantMap{{"Kouhou1", 1}} << QStringList{"Kouhou2", "Kouhou3"} << QStringList{"Kouhou3"}
        << noFields << true;
    // Tenure boxes tick independently, and each ticked tenure enables its own Ko and Gou fields.
    QTest::newRow("tenures are independent")
        << none << QStringList{"RiyouKan2", "RiyouKan4"} << QStringList{"RiyouKan2", "RiyouKan4"}
        << QStringList{"Ko2", "Gou2", "Ko4", "Gou4"} << true;
    // Unticking a tenure disables its fields and empties them; the loop in the test checks they
    // show nothing.
    QTest::newRow("unticked tenure with a count")
        << QVariantMap{{"RiyouKan2", 1}, {"Ko2", "3"}, {"Gou2", "80.00"}} << QStringList{"RiyouKan2"}
        << QStringList{} << noFields << true;
    // loads of rows that break the rules: the box set last wins, a child ticks its parent
    QTest::newRow("load: two fundings")
        << QVariantMap{{"Kin1", 1}, {"Kin3", 1}} << QStringList{} << QStringList{"Kin3"} << noFields
        << false;
    QTest::newRow("load: child without its parent")
        << QVariantMap{{"Shurui13", 1}} << QStringList{} << QStringList{"Shurui10", "Shurui12"} << noFields
        << false;
    QTest::newRow("load: children of two parents")
        << QVariantMap{{"Betu11", 1}, {"Betu21", 1}} << QStringList{} << QStringList{"Betu20", "Betu22"}
        << noFields << false;
    // A row that keeps the rules loads as stored: the columns Shurui21 and Shurui24 show as
    // Shurui20 and Shurui23, and RiyouKan3 enables Ko3 and Gou3.
    QTest::newRow("load: a rule-keeping row as stored")
        << QVariantMap{{"Betu10", 1}, {"Betu13", 1}, {"Shurui21", 1}, {"Shurui24", 1}, {"RiyouKan3", 1}}
        << QStringList{} << QStringList{"Betu10", "Betu13", "Shurui20", "Shurui23", "RiyouKan3"}
        << QStringList{"Ko3", "Gou3"} << false;
}

void KoujiFormTest::dwellingChoices()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, enabled);
    QFETCH(bool, edited);
    Office o(stored);
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    showTab(sheet, 1);
    for (const QString& name : clicks)
        clickBox(get<QCheckBox>(sheet, name));
    QCOMPARE(dwellingTicks(sheet), ticked);
    QCOMPARE(enabledTenureFields(sheet), enabled);
    // Every tenure field not expected to take input must also show no text.
    for (int t = 1; t <= 4; ++t)
        for (const QString& n : {QStringLiteral("Ko%1").arg(t), QStringLiteral("Gou%1").arg(t)})
            if (!enabled.contains(n))
                QVERIFY2(shown(sheet, n).toString().isEmpty(), qPrintable(n));
    // No dwelling change, click or load, ever asks anything.
    QCOMPARE(editBtn(sheet)->isEnabled(), edited);
    QCOMPARE(Prompt::asked().size(), 0);
}

void KoujiFormTest::untickedTenureLoadsEmptyAndKeepsTheRow()
{
    // RiyouKan3 is stored unticked while its fields hold values; RiyouKan1 is ticked with its
    // count, as the control group.
    Office o({{"RiyouKan3", 0}, {"Ko3", "5"}, {"Gou3", "120.00"}, {"RiyouKan1", 1}, {"Ko1", "2"}});
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    // The unticked tenure's count loads empty and disabled, yet loading does not mark the sheet as
    // edited, and the stored 5 remains in the row.
    QCOMPARE(shown(sheet, "Ko3").toString(), QString());
    QVERIFY(!get<QWidget>(sheet, "Ko3")->isEnabled());
    QCOMPARE(shown(sheet, "Ko1").toString(), QStringLiteral("2"));
    QVERIFY(!editBtn(sheet)->isEnabled());
    QCOMPARE(koujiRow(o.key).text("Ko3"), QStringLiteral("5")); // the stored count stays

    // the next save writes what the sheet shows
    showTab(sheet, 1);
    // Any edit will do to make the apply write; Kin2 is unrelated to the tenures.
    clickBox(get<QCheckBox>(sheet, "Kin2"));
    clickApply(sheet);
    const db::Record row = koujiRow(o.key);
    // The save writes the empty fields the sheet shows over the stored 5 and 120.00, while the
    // ticked tenure's count stays 2.
    QCOMPARE(row.text("Ko3"), QString());
    QCOMPARE(row.text("Gou3"), QString());
    QCOMPARE(row.text("Ko1"), QStringLiteral("2"));
}

// QTEST_MAIN supplies main for the test object; the moc file is included because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(KoujiFormTest)
#include "tst_koujiform.moc"
