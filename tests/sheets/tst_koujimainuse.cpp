// The construction notice's main use, building rows and removal block as the user's
// choices leave them: which kind boxes stay ticked, which code fields, lists and search
// buttons take input or show, what the picks write, and when the sheet counts as edited.
#include "koujifixture.h"

namespace {

// The code fields and lists of both buildings' main use.
const QStringList codeControls{"Youto0", "Youto1", "Youto2", "Youto3", "Youto7", "Youto72", "Youto8", "Youto9"};
const QStringList allCodes = codeControls;
const QStringList allSearches{"SrchBtn_0", "SrchBtn_1", "SrchBtn_2", "SrchBtn_3"};
// The removal fields other than the removed building's code fields.
const QStringList removalData{"Gen1",   "Kouz1", "Ksu1",   "Jsu1",        "Riyou2",      "Men1",
                              "HyoukaGaku", "Seko1", "Seko2", "Seko3", "Seko4", "Basho1",
                              "Day1",   "ShuyouCHK11", "ShuyouCHK12", "ShuyouCHK13"};

// Works on its own copy of the list and drops every occurrence of each name, ignoring names it
// does not hold; without(allCodes, {"Youto2", "Youto3"}) leaves the other six in their original
// order, which is the order enabledOf reports.
QStringList without(QStringList list, const QStringList& names)
{
    for (const QString& n : names)
        list.removeAll(n);
    return list;
}

// The kinds ticked or chosen, of both buildings, and the removal option chosen.
QStringList chosenKinds(QWidget* sheet)
{
    // The output order is fixed: the check boxes first, then the radio buttons in the order below.
    // Expected lists such as {"ShuyouCHK12", "JokyoChk2"} are compared against this order.
    QStringList out;
    // Only a fully Checked box counts; a partly checked box (a stored 2) is left out, which is
    // what the "grey kind counts as none" row relies on.
    for (const char* name : {"ShuyouCHK1", "ShuyouCHK2", "ShuyouCHK3"})
        if (get<QCheckBox>(sheet, name)->checkState() == Qt::Checked)
            out << name;
    for (const char* name : {"ShuyouCHK11", "ShuyouCHK12", "ShuyouCHK13", "JokyoChk1", "JokyoChk2"})
        if (get<QRadioButton>(sheet, name)->isChecked())
            out << name;
    return out;
}

// Keeps the order of names. QWidget::isEnabled is also false when a parent is disabled, so a field
// inside a closed block reads as off.
QStringList enabledOf(QWidget* sheet, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        if (get<QWidget>(sheet, n)->isEnabled())
            out << n;
    return out;
}

// Uses isHidden, not isVisible, so a button on a tab page that is not current still counts as
// shown unless it was hidden itself.
QStringList shownSearches(QWidget* sheet)
{
    QStringList out;
    for (const QString& n : allSearches)
        if (!get<QWidget>(sheet, n)->isHidden())
            out << n;
    return out;
}

// The user's step: "click:Box", "choose:Option", "pick:List:index", "type:Field:text",
// "erase:Field" (Backspace over its whole text).
void act(QWidget* sheet, const QString& step)
{
    // A step with no second colon gives an empty name through value(1). Only "pick" and "type"
    // index parts[2], and both always carry it.
    const QStringList parts = step.split(':');
    const QString& name = parts.value(1);
    // Brings the control's tab forward first, so the simulated mouse and key input reach a visible
    // widget.
    showTabOf(sheet, name);
    if (parts[0] == "click") {
        clickBox(get<QCheckBox>(sheet, name));
    } else if (parts[0] == "choose") {
        chooseOption(get<QRadioButton>(sheet, name));
    } else if (parts[0] == "pick") {
        pickEntry(get<QComboBox>(sheet, name), parts[2].toInt());
    } else if (parts[0] == "type") {
        typeInto(sheet, name, parts[2]);
    } else if (parts[0] == "erase") {
        // Deletes with real Backspace presses from the end, without a selection, so each deletion
        // goes through the field's key handling as a user's would, rather than through setText.
        auto* e = get<QLineEdit>(sheet, name);
        e->setFocus();
        e->end(false);
        while (!e->text().isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
    }
}

// The list entry at index row is compared with the row-th S_ID of ShuYouto2 in ID order, so the
// expectations follow the shipped data rather than fixed codes.
QString useCode(int row)
{
    return db::Database("masterdata").select("SELECT S_ID FROM ShuYouto2 ORDER BY ID").value(row).text("S_ID");
}

} // namespace

class KoujiMainUseTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so asked() and last() see only the prompts
    // of that run.
    void init() { Prompt::reset(); }
    void kindsAndCodes_data();
    void kindsAndCodes();
    void buildingRows();
    void removalTabWhileItsFieldsAreOff();
};

void KoujiMainUseTest::kindsAndCodes_data()
{
    QTest::addColumn<QVariantMap>("stored");    // the KOUJI row
    QTest::addColumn<QStringList>("steps");     // what the user does
    QTest::addColumn<QStringList>("chosen");    // kinds ticked or chosen, removal option
    QTest::addColumn<QStringList>("enabled");   // code fields and lists that take input
    QTest::addColumn<QStringList>("searches");  // search buttons shown
    QTest::addColumn<bool>("removalOn");        // the other removal fields take input
    QTest::addColumn<QVariantMap>("texts");     // texts afterwards
    QTest::addColumn<bool>("edited");

    const QVariantMap none;
    const QStringList noSteps;
    // The list text stored beside code 08010; rows that clear a code check that this text empties
    // with it.
    const QString kind1Entry = QStringLiteral("08010  一戸建ての住宅");

    // Trace: ticking kind 2 unticks kind 1, empties Youto1, Youto0 and Youto3, and closes those
    // three. SrchBtn_1 is the only button hidden. Text was cleared, so the sheet counts as edited.
    QTest::newRow("kind 2 over kind 1 holding a code")
        << QVariantMap{{"ShuyouCHK1", 1}, {"Youto1", "08010"}, {"Youto0", kind1Entry}}
        << QStringList{"click:ShuyouCHK2"} << QStringList{"ShuyouCHK2"}
        << without(allCodes, {"Youto0", "Youto1", "Youto3"})
        << QStringList{"SrchBtn_0", "SrchBtn_2", "SrchBtn_3"} << true
        << QVariantMap{{"Youto1", ""}, {"Youto0", ""}, {"Youto3", ""}} << true;
    // Ticking a box with nothing to clear leaves the edit button off; compare row 154, where
    // choosing a removal kind marks the sheet even when no code is cleared.
    QTest::newRow("kind 1 with every code empty marks nothing")
        << none << QStringList{"click:ShuyouCHK1"} << QStringList{"ShuyouCHK1"}
        << without(allCodes, {"Youto2", "Youto3"}) << QStringList{"SrchBtn_2", "SrchBtn_3"} << true
        << QVariantMap{} << false;
    QTest::newRow("kind 3 over kind 2 holding a code")
        << QVariantMap{{"ShuyouCHK2", 1}, {"Youto2", "12"}} << QStringList{"click:ShuyouCHK3"}
        << QStringList{"ShuyouCHK3"} << without(allCodes, {"Youto0", "Youto1", "Youto2"})
        << QStringList{"SrchBtn_1", "SrchBtn_2", "SrchBtn_3"} << true << QVariantMap{{"Youto2", ""}} << true;
    // Unticking leaves no kind chosen, yet Youto0–Youto2 stay closed and only SrchBtn_2 and
    // SrchBtn_3 show. This differs from loading with no kind, where everything is open.
    QTest::newRow("kind 3 unticked keeps its code")
        << QVariantMap{{"ShuyouCHK3", 1}, {"Youto3", "45"}} << QStringList{"click:ShuyouCHK3"} << QStringList{}
        << without(allCodes, {"Youto0", "Youto1", "Youto2"}) << QStringList{"SrchBtn_2", "SrchBtn_3"} << true
        << QVariantMap{{"Youto3", "45"}} << false;
    QTest::newRow("load: no kind, everything open")
        << none << noSteps << QStringList{} << allCodes << allSearches << true << QVariantMap{} << false;
    // At load, when two kinds are stored, the lower one is kept and the other's code is blanked,
    // and the blanking does not count as an edit.
    QTest::newRow("load: kinds 1 and 3, the lowest wins")
        << QVariantMap{{"ShuyouCHK1", 1}, {"ShuyouCHK3", 1}, {"Youto1", "08010"}, {"Youto3", "45"}}
        << noSteps << QStringList{"ShuyouCHK1"} << without(allCodes, {"Youto2", "Youto3"})
        << QStringList{"SrchBtn_2", "SrchBtn_3"} << true << QVariantMap{{"Youto1", "08010"}, {"Youto3", ""}}
        << false;
    QTest::newRow("load: kind 3 alone")
        << QVariantMap{{"ShuyouCHK3", 1}, {"Youto3", "45"}} << noSteps << QStringList{"ShuyouCHK3"}
        << without(allCodes, {"Youto0", "Youto1", "Youto2"}) << QStringList{"SrchBtn_1", "SrchBtn_2", "SrchBtn_3"}
        << true << QVariantMap{{"Youto3", "45"}} << false;
    // A stored 2 loads as a partial tick, which chosenKinds ignores, so every field and button
    // stays open.
    QTest::newRow("load: a grey kind counts as none")
        << QVariantMap{{"ShuyouCHK2", 2}} << noSteps << QStringList{} << allCodes << allSearches << true
        << QVariantMap{} << false;

    // Removal kinds are stored as -1 for a chosen option. Choosing kind 2 over kind 3 empties
    // Youto9 and closes Youto7, Youto72 and Youto9.
    QTest::newRow("removed kind 2 after kind 3 holding a code")
        << QVariantMap{{"ShuyouCHK13", -1}, {"Youto9", "123"}} << QStringList{"choose:ShuyouCHK12"}
        << QStringList{"ShuyouCHK12"} << without(allCodes, {"Youto7", "Youto72", "Youto9"})
        << QStringList{"SrchBtn_0", "SrchBtn_1", "SrchBtn_2"} << true << QVariantMap{{"Youto9", ""}} << true;
    QTest::newRow("removed kind 3 after kind 1 holding a code")
        << QVariantMap{{"ShuyouCHK11", -1}, {"Youto7", "08010"}, {"Youto72", kind1Entry}}
        << QStringList{"choose:ShuyouCHK13"} << QStringList{"ShuyouCHK13"}
        << without(allCodes, {"Youto7", "Youto72", "Youto8"}) << QStringList{"SrchBtn_0", "SrchBtn_1", "SrchBtn_3"}
        << true << QVariantMap{{"Youto7", ""}, {"Youto72", ""}, {"Youto8", ""}} << true;
    QTest::newRow("removed kind 1 chosen on empty codes still marks")
        << none << QStringList{"choose:ShuyouCHK11"} << QStringList{"ShuyouCHK11"}
        << without(allCodes, {"Youto8", "Youto9"}) << QStringList{"SrchBtn_0", "SrchBtn_1"} << true
        << QVariantMap{} << true;
    QTest::newRow("load: removed kind 2 with its code")
        << QVariantMap{{"ShuyouCHK12", -1}, {"Youto8", "0801"}} << noSteps << QStringList{"ShuyouCHK12"}
        << without(allCodes, {"Youto7", "Youto72", "Youto9"}) << QStringList{"SrchBtn_0", "SrchBtn_1", "SrchBtn_2"}
        << true << QVariantMap{{"Youto8", "0801"}} << false;

    // "Present" opens all eight codes, but the search buttons still follow the chosen removal
    // kind, with SrchBtn_3 hidden for kind 2.
    QTest::newRow("load: present, removed kind 2: all four codes open")
        << QVariantMap{{"JokyoChk2", -1}, {"ShuyouCHK12", -1}, {"Youto8", "0801"}} << noSteps
        << QStringList{"ShuyouCHK12", "JokyoChk2"} << allCodes << QStringList{"SrchBtn_0", "SrchBtn_1", "SrchBtn_2"}
        << true << QVariantMap{{"Youto8", "0801"}} << false;
    // With JokyoChk1 stored, the removal fields and Youto7–Youto9 load closed, but their stored
    // texts stay on screen.
    QTest::newRow("load: none, the removal block closed with its contents")
        << QVariantMap{{"JokyoChk1", -1}, {"ShuyouCHK12", -1}, {"Youto8", "0801"}, {"Seko1", QStringLiteral("山田解体")}}
        << noSteps << QStringList{"ShuyouCHK12", "JokyoChk1"} << QStringList{"Youto0", "Youto1", "Youto2", "Youto3"}
        << QStringList{"SrchBtn_0", "SrchBtn_1", "SrchBtn_2"} << false
        << QVariantMap{{"Youto8", "0801"}, {"Seko1", QStringLiteral("山田解体")}} << false;
    // Choosing JokyoChk1 closes the block with its texts kept. It still counts as an edit, and
    // with no kind ticked every search button shows.
    QTest::newRow("none chosen over removal data")
        << QVariantMap{{"JokyoChk2", -1}, {"Seko1", QStringLiteral("山田解体")}, {"Men1", "85.5"}}
        << QStringList{"choose:JokyoChk1"} << QStringList{"JokyoChk1"} << QStringList{"Youto0", "Youto1", "Youto2", "Youto3"}
        << allSearches << false << QVariantMap{{"Seko1", QStringLiteral("山田解体")}, {"Men1", "85.5"}} << true;
    QTest::newRow("present after none: every code of the removed building")
        << QVariantMap{{"JokyoChk1", -1}, {"ShuyouCHK13", -1}} << QStringList{"choose:JokyoChk2"}
        << QStringList{"ShuyouCHK13", "JokyoChk2"} << allCodes << QStringList{"SrchBtn_0", "SrchBtn_1", "SrchBtn_3"}
        << true << QVariantMap{} << true;
    QTest::newRow("load: neither option, removed kind 3")
        << QVariantMap{{"ShuyouCHK13", -1}} << noSteps << QStringList{"ShuyouCHK13"}
        << without(allCodes, {"Youto7", "Youto72", "Youto8"}) << QStringList{"SrchBtn_0", "SrchBtn_1", "SrchBtn_3"}
        << true << QVariantMap{} << false;

    // "#2" is resolved through useCode: picking list entry 2 in Youto0 writes that entry's shipped
    // code into Youto1.
    QTest::newRow("third use picked for kind 1")
        << QVariantMap{{"ShuyouCHK1", 1}} << QStringList{"pick:Youto0:2"} << QStringList{"ShuyouCHK1"}
        << without(allCodes, {"Youto2", "Youto3"}) << QStringList{"SrchBtn_2", "SrchBtn_3"} << true
        << QVariantMap{{"Youto1", "#2"}} << true;
    // A pick in Youto72 writes its code into Youto7, as a pick in Youto0 does for Youto1.
    QTest::newRow("use picked for the removed kind 1")
        << QVariantMap{{"ShuyouCHK11", -1}} << QStringList{"pick:Youto72:0"} << QStringList{"ShuyouCHK11"}
        << without(allCodes, {"Youto8", "Youto9"}) << QStringList{"SrchBtn_0", "SrchBtn_1"} << true
        << QVariantMap{{"Youto7", "#0"}} << true;
    // Text typed into the list stays in it, but Youto1 gets no code and the sheet is not marked
    // edited.
    QTest::newRow("text typed into the use list writes no code")
        << QVariantMap{{"ShuyouCHK1", 1}} << QStringList{"type:Youto0:99"} << QStringList{"ShuyouCHK1"}
        << without(allCodes, {"Youto2", "Youto3"}) << QStringList{"SrchBtn_2", "SrchBtn_3"} << true
        << QVariantMap{{"Youto1", ""}, {"Youto0", "99"}} << false;
}

void KoujiMainUseTest::kindsAndCodes()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, searches);
    QFETCH(bool, removalOn);
    QFETCH(QVariantMap, texts);
    QFETCH(bool, edited);
    Office o(stored);
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    // Steps run in order, each on the tab that holds its control, before anything is checked.
    for (const QString& step : steps)
        act(sheet, step);
    QCOMPARE(chosenKinds(sheet), chosen);
    QCOMPARE(enabledOf(sheet, codeControls), enabled);
    QCOMPARE(shownSearches(sheet), searches);
    // The removal fields are checked all or none: either every field in removalData takes input,
    // or none does.
    QCOMPARE(enabledOf(sheet, removalData), removalOn ? removalData : QStringList{});
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        QString expected = it.value().toString();
        if (expected.startsWith('#')) // the shipped use code of that list entry
            expected = useCode(expected.mid(1).toInt());
        QCOMPARE(shown(sheet, it.key()).toString(), expected);
    }
    // The edit button being enabled is the sheet's only sign of being edited that this test reads.
    QCOMPARE(editBtn(sheet)->isEnabled(), edited);
    // the buttons beside the contractor's postcode follow no rule of the removal block
    QVERIFY(get<QWidget>(sheet, "PostBtn")->isEnabled() && get<QWidget>(sheet, "AdrBtn")->isEnabled());
    // No row, including those that clear codes, may raise a prompt.
    QCOMPARE(Prompt::asked().size(), 0);
}

void KoujiMainUseTest::buildingRows()
{
    // a stored row with two structures of building 1: the later one in box order stays
    Office o({{"Ban1", "1"}, {"Ban2", "2"}, {"Ban3", "3"}, {"KouzoCHK01", 1}, {"KouzoCHK04", 1},
              {"KouzoCHK11", 1}, {"YoutoCHK12", 1}, {"YoutoCHK15", 1}, {"KouzoCHK22", 1}});
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    // Collects ticked boxes whose names start with prefix, going through buildings 1 to 3 in
    // buildingBoxes order, so expected lists follow that order.
    auto ticked = [&](const QString& prefix) {
        QStringList out;
        for (int building = 1; building <= 3; ++building)
            for (const QString& n : buildingBoxes(building))
                if (n.startsWith(prefix) && get<QCheckBox>(sheet, n)->isChecked())
                    out << n;
        return out;
    };
    // Of KouzoCHK01 and KouzoCHK04, only KouzoCHK04 stays ticked on screen.
    QCOMPARE(ticked("Kouzo"), (QStringList{"KouzoCHK04", "KouzoCHK11", "KouzoCHK22"}));
    // The untick made while loading does not count as an edit.
    QVERIFY(!editBtn(sheet)->isEnabled());

    // one structure per building; the other buildings do not move
    clickBox(get<QCheckBox>(sheet, "KouzoCHK14"));
    // KouzoCHK14 replaces KouzoCHK11, which the click unticked, while KouzoCHK04 and KouzoCHK22
    // are untouched.
    QCOMPARE(ticked("Kouzo"), (QStringList{"KouzoCHK04", "KouzoCHK14", "KouzoCHK22"}));
    QVERIFY(editBtn(sheet)->isEnabled());
    // uses exclude nothing
    clickBox(get<QCheckBox>(sheet, "YoutoCHK17"));
    QCOMPARE(ticked("Youto"), (QStringList{"YoutoCHK12", "YoutoCHK15", "YoutoCHK17"}));

    // an emptied number closes its building's boxes with their ticks kept; a digit opens them
    act(sheet, "erase:Ban2");
    for (const QString& n : buildingBoxes(2))
        QVERIFY2(!get<QWidget>(sheet, n)->isEnabled(), qPrintable(n));
    QCOMPARE(ticked("Youto"), (QStringList{"YoutoCHK12", "YoutoCHK15", "YoutoCHK17"}));
    // The boxes of the buildings whose numbers stay filled remain open.
    QVERIFY(get<QWidget>(sheet, "KouzoCHK01")->isEnabled() && get<QWidget>(sheet, "KouzoCHK21")->isEnabled());
    act(sheet, "type:Ban2:5");
    for (const QString& n : buildingBoxes(2))
        QVERIFY2(get<QWidget>(sheet, n)->isEnabled(), qPrintable(n));
    // Emptied again, so the save below runs with Ban2 empty and building 2's boxes closed.
    act(sheet, "erase:Ban2");

    // the save stores the kept ticks of the closed building as they stand; building 1, left
    // alone, keeps both its stored structures
    clickApply(sheet);
    QCOMPARE(Prompt::asked().size(), 0);
    const db::Record row = koujiRow(o.key);
    QCOMPARE(row.text("Ban2"), QString());
    // KouzoCHK01 is saved as 1 although the sheet has shown it unticked since loading.
    for (const char* column : {"KouzoCHK14", "YoutoCHK12", "YoutoCHK15", "YoutoCHK17", "KouzoCHK04", "KouzoCHK22",
                               "KouzoCHK01"})
        QVERIFY2(row.num(column) == 1, column);
    // The click on KouzoCHK14 is the only thing that took KouzoCHK11 to 0.
    QCOMPARE(row.num("KouzoCHK11"), 0);
}

void KoujiMainUseTest::removalTabWhileItsFieldsAreOff()
{
    // JokyoChk1 at load closes the removal block, Gen1 included.
    Office o({{"JokyoChk1", -1}});
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    auto* ban1 = get<QWidget>(sheet, "Ban1");
    // Focus starts outside the removal tab, so the tab switch is what would move it.
    ban1->setFocus();
    QTabBar* bar = get<QTabWidget>(sheet, "SSTab1")->tabBar();
    // Tab 2 holds Gen1; clicking the centre of its tab rectangle switches to it as a user would.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QVERIFY(!get<QWidget>(sheet, "Gen1")->isEnabled());
    // The tab switch must not leave focus on a disabled field.
    QVERIFY(QApplication::focusWidget() != get<QWidget>(sheet, "Gen1"));
    // "present" opens the block again, and the tab then leads into it
    chooseOption(get<QRadioButton>(sheet, "JokyoChk2"));
    // Leaves for tab 0 and comes back, so the tab switch runs again with the block open.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QCOMPARE(QApplication::focusWidget(), get<QWidget>(sheet, "Gen1"));
}

QTEST_MAIN(KoujiMainUseTest)
#include "tst_koujimainuse.moc"
