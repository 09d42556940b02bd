// The per-building sheet: opening on a project's buildings, the building selector, the
// opening at a given building, edits copied into the buildings at once, the lists and the
// finishes the user adds, a missing row, and a project the main window left.
#include "mainwindow/mainwindowfixture.h"
#include "mainwindow/menucommands.h"

#include "forms/inputfilters.h"
#include "forms/recordbinder.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "sheets/building/p_tatemonobetuform.h"
#include "support/realdesktop.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Test fixture: a TestApp with two projects, a and b, kept as the B_ID keys the tables are
// filtered by. The constructor writes chosen values into project a's first two building rows,
// loads project a and then sets the building count. Every test therefore starts with building 1
// counting 2 floors above and 1 below, and building 2 with empty counts.
struct Office {
    TestApp app;
    // Stay 0 until the constructor stores the keys that addProject returns.
    qint64 a = 0, b = 0;
    explicit Office(int buildings = 2)
    {
        a = fixture::addProject(1, QStringLiteral("山田邸新築工事"), {}, {}, QString::number(buildings));
        b = fixture::addProject(1, QStringLiteral("佐藤ビル改修"));
        // Building 1's counts, 2 in Kai30 (above ground) and 1 in Kai31 (below ground), are what
        // later tests expect to turn into the floor names B1, 1F and 2F.
        setBuilding(0, {{"Kubun30", "08010"}, {"Kai30", "2"}, {"Kai31", "1"},
                        {"Yane40", QStringLiteral("粘土瓦葺")}, {"Taika30", 1}});
        // Building 2's empty counts are what the floor-count warning tests rely on.
        setBuilding(1, {{"Kubun30", "08020"}, {"Kai30", ""}, {"Kai31", ""}});
        load();
        // Set after load(), because load() puts back whatever count the context held before
        // loading.
        app.ctx().project.BuildingCount = buildings;
    }
    // A project's building row IDs in ID order; tests treat index n as building n+1, so
    // setBuilding and stored depend on this order.
    QList<qint64> ids(qint64 key) const
    {
        QList<qint64> out;
        for (const db::Row& r : db::Database("kakunin").select(
                 "SELECT ID FROM TATEMONOBETU WHERE B_ID = ? ORDER BY ID", {key}))
            out << r.num("ID");
        return out;
    }
    // Writes only to the database; a test must call load() afterwards for the project in memory
    // and a newly opened sheet to see the values. Placeholders and values line up because a
    // QVariantMap walks its keys in sorted order for both loops. For example
    // {"Kai31","1"},{"Kai30","2"} becomes SET "Kai30" = ?, "Kai31" = ? bound to "2", "1", then the
    // row ID.
    void setBuilding(int building, const QVariantMap& values) const
    {
        QStringList sets;
        for (auto it = values.begin(); it != values.end(); ++it)
            sets << QStringLiteral("\"%1\" = ?").arg(it.key());
        db::Database("kakunin").exec("UPDATE TATEMONOBETU SET " + sets.join(", ") + " WHERE ID = ?",
                                     QVariantList(values.values()) << ids(a)[building]);
    }
    // Reloads project a from the database into the context but keeps the building count set
    // before, raised to at least 1. It then clears the recorded prompts, so whatever loading asked
    // is not counted by the test.
    void load()
    {
        const int count = app.ctx().project.BuildingCount;
        LoadProjectRecord(app.ctx().project, a);
        app.ctx().project.BuildingCount = qMax(count, 1);
        Prompt::reset();
    }
    // Returns a reference into the context's project, so tests see at once what the sheet writes
    // into the shared building records.
    QList<db::Record>& buildings() { return app.ctx().project.record.TatemonoBetuRecords; }
    // A building's stored row.
    db::Row stored(int building, qint64 key = 0) const
    {
        return *db::Database("kakunin").selectOne(
            "SELECT * FROM TATEMONOBETU WHERE ID = ?", {ids(key ? key : a)[building]});
    }
    // The floor names of a project's KAIBETU rows, in row order.
    QStringList floorNames(qint64 key) const
    {
        QStringList out;
        for (const db::Row& r : db::Database("kakunin").select(
                 "SELECT F1Kai60 FROM KAIBETU WHERE B_ID = ? ORDER BY ID", {key}))
            out << r.text("F1Kai60");
        return out;
    }
    // Names every floor of a project "<prefix><row>" (and the loaded project's memory).
    void nameFloors(qint64 key, const QString& prefix) const
    {
        db::Database k("kakunin");
        // r counts across all of a project's KAIBETU rows, not per building. With six rows per
        // building, building 2's first slot becomes a6 and building 3's first becomes a12, as the
        // save tests expect.
        int r = 0;
        for (const db::Row& row : k.select("SELECT ID FROM KAIBETU WHERE B_ID = ? ORDER BY ID", {key}))
            k.exec("UPDATE KAIBETU SET F1Kai60 = ? WHERE ID = ?", {prefix + QString::number(r++), row.num("ID")});
    }
    // Counts a masterdata table's rows; tests compare list sizes and added entries against it.
    int rows(const QString& table) const
    {
        return int(db::Database("masterdata")
                       .selectOne("SELECT COUNT(*) AS n FROM " + table)->num("n"));
    }
};

// Takes the sheet from the window registry and sets KaisuChkFlg before bringing it to the front,
// so the activation sees which building to show: 0 opens building 1 and 2 opens building 2. A
// sheet that fails to become active only warns, which leaves the caller's focus checks to report
// it.
QPointer<P_TatemonoBetuForm> openSheet(AppContext& ctx, int building = 0)
{
    QPointer<P_TatemonoBetuForm> sheet = WindowRegistry::instance<P_TatemonoBetuForm>(ctx);
    sheet->KaisuChkFlg = building;
    WindowRegistry::bringToFront(sheet);
    QApplication::setActiveWindow(sheet);
    if (!QTest::qWaitForWindowActive(sheet))
        qWarning("the sheet did not become active");
    return sheet;
}

// Looks a control up by object name and warns with that name when it is absent, so a renamed
// control shows in the log.
template <class W>
W* child(QWidget* sheet, const QString& name)
{
    W* w = sheet->findChild<W*>(name);
    if (!w)
        qWarning() << "no control" << name;
    return w;
}

// Reads the shown text of a line edit, combo box or label; any other widget, such as a check box
// or spin box, and any unknown name give an empty string.
QString textOf(QWidget* sheet, const QString& name)
{
    QWidget* w = sheet->findChild<QWidget*>(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    return {};
}

// The tests read an enabled 適用 button (EditBtn) as the sheet's mark of unsaved edits.
bool applyEnabled(QWidget* sheet)
{
    return child<QPushButton>(sheet, "EditBtn")->isEnabled();
}

// Makes a window the active one, as the desktop does when the user clicks into it.
bool activate(QWidget* w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// Types at the cursor without clearing, so the text is appended to what the box already holds.
void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    QTest::keyClicks(w, text);
}

// Empties a text box with the keyboard and types text into it, as a user does.
void retype(QWidget* w, const QString& text)
{
    w->setFocus();
    QApplication::processEvents(); // the box selects its text on entry
    // Ctrl+A and Backspace empty the box whatever part of it was selected; an empty text then
    // leaves it empty.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Backspace);
    typeText(w, text);
}

// Moves the focus out of a field to another field of its page.
void leave(QWidget* sheet, QWidget* w)
{
    // The field's page decides where the focus parks, so leaving never switches tabs; a tab switch
    // moves the focus to the page's first field. Bikou41 and Setubi40 are the parking fields, and
    // when w is one of them Bikou40 or Kubun34 is used instead, so the focus really leaves w.
    const bool second = forms::findField(P_TatemonoBetuForm::fields(), w->objectName())->page == 1;
    QString park = second ? "Bikou41" : "Setubi40";
    if (w->objectName() == park)
        park = second ? "Bikou40" : "Kubun34";
    sheet->findChild<QWidget*>(park)->setFocus();
    // Lets the focus-out handling (formatting, totals, floor names) run before the caller checks
    // its results.
    QApplication::processEvents();
}

// Switches pages by clicking the tab's centre as a user does; choosingAPageFocusesItsFirstField
// shows that this also moves the focus to the page's first field.
void showPage(QWidget* sheet, int page)
{
    auto* tabs = child<QTabWidget>(sheet, "SSTab1");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
}

// Counts the input filters' beeps while it lives: the constructor installs a hook that increments
// beeps, and the destructor removes it, so the hook never outlives the counter it captures.
struct BeepCount {
    int beeps = 0;
    BeepCount() { SetFilterBeepHook([this] { ++beeps; }); }
    ~BeepCount() { SetFilterBeepHook({}); }
};

// Steps the building selector one arrow key at a time until it shows the number; callers pass
// numbers within the selector's range.
void selectBuilding(QWidget* sheet, int number)
{
    auto* selector = child<QSpinBox>(sheet, "UpDown1");
    selector->setFocus();
    while (selector->value() < number)
        QTest::keyClick(selector, Qt::Key_Up);
    while (selector->value() > number)
        QTest::keyClick(selector, Qt::Key_Down);
}

} // namespace

// Every slot builds its own Office, and data-driven slots run once per data row.
class TestBuildingSheet : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and data row: it closes the registered windows and clears the
    // recorded prompts, so no sheet or prompt carries into the next test.
    void cleanup() { WindowRegistry::closeAll(); Prompt::reset(); }

    // Two copies: the user changes an applied cell, another copy saves another cell (and its
    // totals) before 適用. The stored totals add up the stored cells, nothing is warned of,
    // and the sheet and the project in memory show the totals as stored.
    void twoCopiesComposeTheFloorAreaTotals()
    {
        // Men42 totals its row (Men40 + Men41), Men58 and Men59 total the first and second
        // columns, and Men60 totals both. Starting from 100 + 50 = 150, retyping Men40 as 200
        // makes the grand total 200 + 50 = 250.
        Office office;
        office.setBuilding(0, {{"Men40", "100.00"}, {"Men41", "50.00"}, {"Men42", "150.00"},
                               {"Men58", "100.00"}, {"Men59", "50.00"}, {"Men60", "150.00"}});
        office.load();
        auto sheet = openSheet(office.app.ctx());
        showPage(sheet, 1);
        auto* cell = child<QLineEdit>(sheet, "Men40");
        retype(cell, "200");
        leave(sheet, cell);
        QCOMPARE(textOf(sheet, "Men60"), QStringLiteral("250.00"));
        // The other copy's write: Men41 becomes 80 along with its totals. After 適用 the result is
        // Men42 = 200 + 80 = 280, Men58 = 200, Men59 = 80 and Men60 = 280. The sheet's changed
        // cell is combined with the stored one.
        office.setBuilding(0, {{"Men41", "80.00"}, {"Men42", "180.00"}, {"Men59", "80.00"}, {"Men60", "180.00"}});
        QTest::mouseClick(child<QPushButton>(sheet, "EditBtn"), Qt::LeftButton);

        const db::Row stored = office.stored(0);
        const QVariantMap after{{"Men40", "200.00"}, {"Men41", "80.00"}, {"Men42", "280.00"},
                                {"Men58", "200.00"}, {"Men59", "80.00"}, {"Men60", "280.00"}};
        // Each value is checked in three places: the stored row, the sheet's control and the
        // project in memory.
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            QCOMPARE(stored.text(it.key()), it.value().toString());
            QCOMPARE(textOf(sheet, it.key()), it.value().toString());
            QCOMPARE(office.buildings()[0].text(it.key()), it.value().toString());
        }
        QVERIFY(Prompt::asked().isEmpty());
        QVERIFY(!applyEnabled(sheet));
    }

    void opensOnBuildingOneWithItsLists()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        QCOMPARE(sheet->windowTitle(), QStringLiteral("建築物別概要"));
        auto* tabs = child<QTabWidget>(sheet, "SSTab1");
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("第四面（１）"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("第四面（２）"));
        // NumText shows the building number, counted from 1.
        QCOMPARE(textOf(sheet, "NumText"), QStringLiteral("1"));
        QCOMPARE(textOf(sheet, "Kubun30"), QStringLiteral("08010"));
        QCOMPARE(textOf(sheet, "Yane40"), QStringLiteral("粘土瓦葺"));
        // ChijouLabel mirrors building 1's Kai30 count of 2.
        QCOMPARE(child<QLabel>(sheet, "ChijouLabel")->text(), QStringLiteral("2"));
        QVERIFY(child<QCheckBox>(sheet, "Taika30")->isChecked());
        QVERIFY(!applyEnabled(sheet));
        // The sheet's field table has 86 entries; adding or removing a field changes this count.
        QCOMPARE(P_TatemonoBetuForm::fields().size(), 86);
        QVERIFY(Prompt::asked().isEmpty());

        // the lists in ID order, the use categories paired with their codes
        QCOMPARE(sheet->useCategories().size(), 73);
        // The name list follows the use-category list's order, so item 0 is the first category's
        // name.
        auto* kubunDisp = child<QComboBox>(sheet, "KubunDisp34");
        QCOMPARE(kubunDisp->count(), 73);
        QCOMPARE(kubunDisp->itemText(0), sheet->useCategories().name(0));
        const QList<std::pair<const char*, const char*>> lists{
            {"Youto30", "GutaiYouto"}, {"Zou32", "Kouzou"}, {"Yane40", "YaneData"},
            {"Gai40", "GaihekiData"}, {"Ura40", "NokiuraData"}};
        // Each list holds every row of its masterdata table.
        for (const auto& [control, table] : lists)
            QCOMPARE(child<QComboBox>(sheet, control)->count(), office.rows(table));
        QCOMPARE(child<QComboBox>(sheet, "Gai40")->itemText(0), QStringLiteral("窯業系サイディング張"));

        // the selector stays within the buildings
        auto* selector = child<QSpinBox>(sheet, "UpDown1");
        // The range follows Office's building count of 2.
        QCOMPARE(selector->minimum(), 1);
        QCOMPARE(selector->maximum(), 2);
        selectBuilding(sheet, 2);
        // Pressing Up at the maximum leaves the value at 2.
        QTest::keyClick(selector, Qt::Key_Up);
        QCOMPARE(selector->value(), 2);
        QCOMPARE(textOf(sheet, "NumText"), QStringLiteral("2"));
        // currentBuilding() counts from 0, so selector value 2 is index 1.
        QCOMPARE(sheet->currentBuilding(), 1);
        QVERIFY(child<QLineEdit>(sheet, "NumText")->isReadOnly());
        // Typing a digit into the selector does not change it; only its arrows move it.
        QTest::keyClicks(selector, "1");
        QCOMPARE(selector->value(), 2);
    }

    void opensAtTheBuildingTheMainWindowNames()
    {
        Office office;
        // KaisuChkFlg 2 opens the sheet at building 2 with the focus on that building's floor
        // count, Kai30.
        auto sheet = openSheet(office.app.ctx(), 2);
        QCOMPARE(textOf(sheet, "NumText"), QStringLiteral("2"));
        QCOMPARE(textOf(sheet, "Kubun30"), QStringLiteral("08020"));
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Kai30"));
        QVERIFY(!applyEnabled(sheet));
        // One typed digit lands at once in building 2's record in the project, leaves building 1
        // alone and marks 適用.
        QTest::keyClicks(QApplication::focusWidget(), "3");
        QCOMPARE(office.buildings()[1].text("Kai30"), QStringLiteral("3"));
        QCOMPARE(office.buildings()[0].text("Kai30"), QStringLiteral("2"));
        QVERIFY(applyEnabled(sheet));

        // the user goes to building 1; the next activation shows building 2 again
        selectBuilding(sheet, 1);
        QCOMPARE(textOf(sheet, "Kai30"), QStringLiteral("2"));
        // Activating again reads KaisuChkFlg, still 2, and returns to building 2 with the typed 3
        // kept and the focus on Kai30.
        sheet->activateSheet();
        QCOMPARE(textOf(sheet, "NumText"), QStringLiteral("2"));
        QCOMPARE(textOf(sheet, "Kai30"), QStringLiteral("3"));
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Kai30"));

        // a number beyond the selector (the count raised meanwhile) stays within it
        sheet->KaisuChkFlg = 3;
        sheet->activateSheet();
        QCOMPARE(child<QSpinBox>(sheet, "UpDown1")->value(), 2);
        QCOMPARE(sheet->currentBuilding(), 1);
    }

    // Opened at a building without floor counts (the main window's warning), the user
    // clicks into the main window and back, twice, then closes the sheet: nothing was typed,
    // nothing is asked and nothing is written. The building is shown again at each return
    // (the sheet may have stood at another one), its floor names follow its counts when
    // the focus leaves the count for the main window: the window's own showings.
    void comingBackWithNothingTypedAsksNothing_data()
    {
        QTest::addColumn<bool>("staleFloorNames");
        QTest::addColumn<bool>("openBefore");
        QTest::newRow("opened by the warning") << false << false;
        QTest::newRow("floor names left from earlier counts") << true << false;
        QTest::newRow("open at another building before") << false << true;
    }
    void comingBackWithNothingTypedAsksNothing()
    {
        QFETCH(bool, staleFloorNames);
        QFETCH(bool, openBefore);
        Office office;
        if (staleFloorNames) {
            office.setBuilding(1, {{"Kai40", "B1"}, {"Kai41", "1F"}, {"Kai42", "2F"}});
            office.load();
        }
        // Snapshots every column of both building rows from the database, keyed by building index
        // and column (e.g. "0Kai30"), so any write to either row changes the map.
        auto stored = [&office] {
            QVariantMap out;
            for (int b = 0; b < 2; ++b) {
                const db::Row row = office.stored(b);
                for (const QString& column : row.columns())
                    out[QString::number(b) + column] = row.value(column);
            }
            return out;
        };
        const QVariantMap before = stored();
        // A second top-level window for the focus to move to and come back from.
        QWidget mainWindow;
        mainWindow.setWindowTitle("main");
        mainWindow.show();
        QPointer<P_TatemonoBetuForm> sheet;
        // With openBefore, the sheet first opens at building 1 and the user moves to the other
        // window. The sheet is then flagged for building 2 and raised, which is how the
        // floor-count warning reaches an already open sheet.
        if (openBefore) {
            sheet = openSheet(office.app.ctx());
            QVERIFY(activate(&mainWindow));
            // the warning, the user in the main window
            sheet->KaisuChkFlg = 2;
            WindowRegistry::bringToFront(sheet);
            QVERIFY(activate(sheet));
        } else {
            sheet = openSheet(office.app.ctx(), 2);
        }
        QCOMPARE(textOf(sheet, "Kubun30"), QStringLiteral("08020"));
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Kai30"));
        QVERIFY(!applyEnabled(sheet));
        // Each round leaves for the other window and comes back; QTRY waits because the focus is
        // set after the activation events.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(activate(&mainWindow));
            QVERIFY(activate(sheet));
            QTRY_COMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Kai30"));
            QCOMPARE(textOf(sheet, "Kai40"), QString()); // no count names no floor
            QVERIFY(!applyEnabled(sheet));
        }
        // OK with nothing typed closes without a prompt; the sheet may be deleted or only hidden,
        // hence the QPointer check.
        QTest::mouseClick(child<QPushButton>(sheet, "OKBtn"), Qt::LeftButton);
        QTRY_VERIFY(sheet.isNull() || !sheet->isVisible());
        QCOMPARE(Prompt::asked().size(), 0);
        QCOMPARE(stored(), before);
    }

    // The same with the user's own clicks under a window manager: the sheet opened from the
    // main window's floor-count warning at a building whose floor names are left from
    // earlier counts, a click into the main window, one back onto the sheet, then its OK.
    void comingBackOnADesktopAsksNothing_data()
    {
        QTest::addColumn<QString>("back");
        QTest::newRow("title bar") << QString();
        QTest::newRow("the floor count") << QStringLiteral("Kai30");
        QTest::newRow("another box") << QStringLiteral("Setubi40");
    }
    void comingBackOnADesktopAsksNothing()
    {
        QFETCH(QString, back);
        // Skips when no real desktop is available; a later check also skips when no window manager
        // frames the windows, since the test clicks real title bars.
        if (const QString why = realdesktop::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
        TestApp app;
        // fixture::Office comes from the main-window fixture, not this file's Office.
        fixture::Office office;
        // Every building row of project a gets the floor names B1 and 1F, whatever its counts.
        db::Database("kakunin").exec(
            "UPDATE TATEMONOBETU SET Kai40 = 'B1', Kai41 = '1F' WHERE B_ID = ?", {office.a});
        MenuForm form(app.ctx());
        // Placed below the sheet, so a click near the form's bottom-left lands on the form and not
        // on the sheet.
        form.move(40, 560); // below the sheet's title and its boxes
        fixture::showActive(form);
        QTRY_COMPARE(app.ctx().project.CurrentProjectKey.B_ID, office.a);
        if (!realdesktop::framed(&form))
            QSKIP("no window manager frames the windows");
        // The floor menu command raises the registration-error warning as its last prompt, and the
        // sheet is expected to be open in the registry afterwards.
        form.commands()->action("mnKaiBetu")->trigger();
        QCOMPARE(Prompt::last().title, QStringLiteral("登録エラー警告"));
        QPointer<P_TatemonoBetuForm> sheet = WindowRegistry::find<P_TatemonoBetuForm>();
        QVERIFY(sheet);
        sheet->move(300, 20);
        QTRY_VERIFY(sheet->isActiveWindow());
        // Clears that warning, so the final check counts only prompts raised by coming back and by
        // OK.
        Prompt::reset();
        for (int round = 0; round < 2; ++round) {
            // Clicks 30 pixels in from the form's left and bottom edges.
            QVERIFY(realdesktop::click(form.mapToGlobal(QPoint(30, form.height() - 30))));
            QTRY_VERIFY(form.isActiveWindow());
            // An empty back means clicking the sheet's title bar, after which the focus must
            // return to Kai30; otherwise the clicked box keeps the focus.
            if (back.isEmpty())
                QVERIFY(realdesktop::clickTitle(sheet));
            else
                QVERIFY(realdesktop::click(sheet->findChild<QWidget*>(back)));
            QTRY_VERIFY(sheet->isActiveWindow());
            QTRY_COMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>(back.isEmpty() ? "Kai30" : back));
        }
        QVERIFY(!applyEnabled(sheet));
        QVERIFY(realdesktop::click(child<QPushButton>(sheet, "OKBtn")));
        QTRY_VERIFY(sheet.isNull() || !sheet->isVisible());
        QCOMPARE(Prompt::asked().size(), 0);
    }

    void editsLiveInTheBuildingsAcrossSwitches()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        // Typing goes straight into building 1's record in memory and marks 適用.
        typeInto(child<QLineEdit>(sheet, "Bikou40"), QStringLiteral("note 1"));
        QCOMPARE(office.buildings()[0].text("Bikou40"), QStringLiteral("note 1"));
        QVERIFY(applyEnabled(sheet));
        // The click at (5, 8) hits the check box's indicator.
        QTest::mouseClick(child<QCheckBox>(sheet, "Setu2"), Qt::LeftButton, {}, QPoint(5, 8));
        QCOMPARE(office.buildings()[0].get("Setu2").toInt(), 1);

        // Building 2 shows its own empty Bikou40 while building 1 keeps the note; switching back
        // restores the note and the mark stays.
        selectBuilding(sheet, 2);
        QCOMPARE(textOf(sheet, "Bikou40"), QString());
        QCOMPARE(office.buildings()[0].text("Bikou40"), QStringLiteral("note 1"));
        selectBuilding(sheet, 1);
        QCOMPARE(textOf(sheet, "Bikou40"), QStringLiteral("note 1"));
        QVERIFY(applyEnabled(sheet));
        QVERIFY(child<QCheckBox>(sheet, "Setu2")->isChecked());

        // 適用 writes each building into its own row
        selectBuilding(sheet, 2);
        typeInto(child<QLineEdit>(sheet, "Bikou41"), QStringLiteral("two"));
        // One click saves both buildings: building 1's Bikou40 and building 2's Bikou41 land in
        // their own rows, and neither row gets the other's value.
        QTest::mouseClick(child<QPushButton>(sheet, "EditBtn"), Qt::LeftButton);
        QVERIFY(!applyEnabled(sheet));
        const QList<qint64> ids = office.ids(office.a);
        auto stored = [](qint64 id, const char* column) {
            return db::Database("kakunin")
                .selectOne(QStringLiteral("SELECT * FROM TATEMONOBETU WHERE ID = ?"), {id})
                ->text(column);
        };
        QCOMPARE(stored(ids[0], "Bikou40"), QStringLiteral("note 1"));
        QCOMPARE(stored(ids[0], "Bikou41"), QString());
        QCOMPARE(stored(ids[1], "Bikou41"), QStringLiteral("two"));
        QCOMPARE(stored(ids[1], "Bikou40"), QString());
    }

    void aRefusedFinishIsToldAndKept()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        // The table is dropped after the sheet has filled its lists, so Ura40 still offers items
        // but adding a new entry fails.
        db::Database("masterdata").exec("DROP TABLE NokiuraData");
        auto* ura = child<QComboBox>(sheet, "Ura40");
        ura->setFocus();
        ura->clearEditText();
        QTest::keyClicks(ura, QStringLiteral("board"));
        // Return with a new text tries to add it to the list. The failure is told in one prompt,
        // yet the text stays in the box and in building 1, and the focus still moves on to Yuka40.
        QTest::keyClick(ura, Qt::Key_Return);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(ura->currentText(), QStringLiteral("board"));
        QCOMPARE(office.buildings()[0].text("Ura40"), QStringLiteral("board"));
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Yuka40"));
    }

    void switchingMarksOnlyWhenAValueDiffers_data()
    {
        QTest::addColumn<bool>("differs");
        QTest::newRow("equal") << false;
        QTest::newRow("different") << true;
    }
    void switchingMarksOnlyWhenAValueDiffers()
    {
        QFETCH(bool, differs);
        Office office;
        // Building 2 gets the values building 1 was given in the constructor; with differs,
        // Takasa31 adds one value that building 1 does not share.
        QVariantMap same{{"Kubun30", "08010"}, {"Kai30", "2"}, {"Kai31", "1"},
                         {"Yane40", QStringLiteral("粘土瓦葺")}, {"Taika30", 1}};
        if (differs)
            same.insert("Takasa31", "7.5");
        office.setBuilding(1, same);
        office.load();
        auto sheet = openSheet(office.app.ctx());
        // After switching to building 2, 適用 stays disabled when the shown values match building
        // 1's and is enabled when one differs.
        selectBuilding(sheet, 2);
        QCOMPARE(applyEnabled(sheet), differs);
    }

    void typedFinishesJoinTheirLists()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        // Switches page without the tab-bar click used by showPage.
        child<QTabWidget>(sheet, "SSTab1")->setCurrentIndex(1);
        auto* yane = child<QComboBox>(sheet, "Yane40");
        const int before = office.rows("YaneData");
        yane->setFocus();
        yane->clearEditText();
        // A text not in the list, confirmed with Return, does several things at once. It adds a
        // YaneData row, appears as the list's last item, becomes building 1's value and moves the
        // focus on to Gai40.
        QTest::keyClicks(yane, QStringLiteral("GL steel"));
        QTest::keyClick(yane, Qt::Key_Return);
        QCOMPARE(office.rows("YaneData"), before + 1);
        QCOMPARE(yane->currentText(), QStringLiteral("GL steel"));
        QCOMPARE(yane->itemText(yane->count() - 1), QStringLiteral("GL steel"));
        QCOMPARE(yane->count(), before + 1);
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Gai40"));
        QCOMPARE(office.buildings()[0].text("Yane40"), QStringLiteral("GL steel"));
        QVERIFY(applyEnabled(sheet));

        // a listed text, an empty box: nothing added; a trailing blank makes a new entry
        yane->setFocus();
        // Return on a text the list already holds adds no row.
        QTest::keyClick(yane, Qt::Key_Return);
        QCOMPARE(office.rows("YaneData"), before + 1);
        auto* gai = child<QComboBox>(sheet, "Gai40");
        const int walls = office.rows("GaihekiData");
        gai->setFocus();
        gai->clearEditText();
        // Return on an empty box adds no row but still moves the focus on.
        QTest::keyClick(gai, Qt::Key_Return);
        QCOMPARE(office.rows("GaihekiData"), walls);
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Ura40"));
        yane->setFocus();
        // "GL steel " with a trailing space differs from the listed text and is added as a second
        // entry, so the comparison does not trim.
        QTest::keyClick(yane, Qt::Key_Space);
        QTest::keyClick(yane, Qt::Key_Return);
        QCOMPARE(office.rows("YaneData"), before + 2);
    }

    void aBuildingWithoutARowIsNamed()
    {
        Office office(3);
        // the project has rows for buildings 1 and 2 only
        db::Database("kakunin").exec("DELETE FROM TATEMONOBETU WHERE ID = ?", {office.ids(office.a)[2]});
        office.load();
        auto sheet = openSheet(office.app.ctx());
        // Opening shows building 1 and prompts once about the building without a row, with a text
        // that starts with the building's number; the selector still reaches 3.
        QCOMPARE(textOf(sheet, "Kubun30"), QStringLiteral("08010"));
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::asked().first().text.startsWith(QStringLiteral("3棟目")));
        QCOMPARE(child<QSpinBox>(sheet, "UpDown1")->maximum(), 3);

        // the save writes the others, names the building again and keeps 適用
        Prompt::reset();
        // Building 1's edit is saved, the missing building is named again and 適用 stays enabled,
        // since building 3's edit has no row to go to.
        retype(child<QLineEdit>(sheet, "Setubi40"), QStringLiteral("一号"));
        selectBuilding(sheet, 3);
        retype(child<QLineEdit>(sheet, "Setubi40"), QStringLiteral("三号"));
        QTest::mouseClick(child<QPushButton>(sheet, "EditBtn"), Qt::LeftButton);
        QCOMPARE(office.stored(0).text("Setubi40"), QStringLiteral("一号"));
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::asked().first().text.startsWith(QStringLiteral("3棟目")));
        QVERIFY(applyEnabled(sheet));
    }

    void anotherProjectIsNeverWritten()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        // The context moves to project b while the sheet is still open on project a.
        LoadProjectRecord(office.app.ctx().project, office.b);
        const QList<db::Record> before = office.buildings();
        // Typing reaches the sheet's own building records, not the context's, which now hold
        // project b's; the typed text survives a switch to building 2 and back.
        typeInto(child<QLineEdit>(sheet, "Bikou40"), QStringLiteral("yamada note"));
        QCOMPARE(office.buildings()[0].text("Bikou40"), before[0].text("Bikou40"));
        QCOMPARE(sheet->buildings()[0].text("Bikou40"), QStringLiteral("yamada note"));
        selectBuilding(sheet, 2);
        selectBuilding(sheet, 1);
        QCOMPARE(textOf(sheet, "Bikou40"), QStringLiteral("yamada note"));
    }

    // --- floor counts, row names, area cells and totals ---

    void countsNameTheFloorRows_data()
    {
        // Each row lists the six floor names Kai40 to Kai45. Basement floors come first, from the
        // deepest B<n> up to B1, then 1F upwards, cut after six. "2 and 3" gives B2, B1, 1F, 2F,
        // 3F and one empty slot, "0 and 2" treats zero like an empty count, and "huge" caps the
        // basement at 32767.
        QTest::addColumn<QString>("basement");
        QTest::addColumn<QString>("above");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("2 and 3") << "2" << "3" << QStringList{"B2", "B1", "1F", "2F", "3F", ""};
        QTest::newRow("7 and 2") << "7" << "2" << QStringList{"B7", "B6", "B5", "B4", "B3", "B2"};
        QTest::newRow("none and 8") << "" << "8" << QStringList{"1F", "2F", "3F", "4F", "5F", "6F"};
        QTest::newRow("0 and 2") << "0" << "2" << QStringList{"1F", "2F", "", "", "", ""};
        QTest::newRow("1 and none") << "1" << "" << QStringList{"B1", "", "", "", "", ""};
        QTest::newRow("both empty") << "" << "" << QStringList{"", "", "", "", "", ""};
        QTest::newRow("huge") << "99999" << "3"
                              << QStringList{"B32767", "B32766", "B32765", "B32764", "B32763", "B32762"};
    }
    void countsNameTheFloorRows()
    {
        QFETCH(QString, basement);
        QFETCH(QString, above);
        QFETCH(QStringList, rows);
        Office office;
        auto sheet = openSheet(office.app.ctx());
        // a name typed by hand is replaced once the focus passes through a count
        showPage(sheet, 1);
        // A hand-typed name on page 2 that the generated names must replace.
        retype(child<QLineEdit>(sheet, "Kai42"), QStringLiteral("中2階"));
        showPage(sheet, 0);
        // Retyping Kai30 moves the focus out of Kai31, so both counts have been left before the
        // names are checked.
        retype(child<QLineEdit>(sheet, "Kai31"), basement);
        retype(child<QLineEdit>(sheet, "Kai30"), above);
        leave(sheet, child<QLineEdit>(sheet, "Kai30"));
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("Kai%1").arg(40 + i);
            QCOMPARE(textOf(sheet, name), rows[i]);
            QCOMPARE(office.buildings()[0].text(name), rows[i]);
            QCOMPARE(sheet->buildings()[0].text(name), rows[i]);
        }
        // The two labels show the counts as typed.
        QCOMPARE(child<QLabel>(sheet, "ChijouLabel")->text(), above);
        QCOMPARE(child<QLabel>(sheet, "ChikaLabel")->text(), basement);
        QVERIFY(applyEnabled(sheet));
    }

    void numberBoxesFilterTypingAndFormatOnLeaving_data()
    {
        // Count boxes keep digits only and beep once per rejected character, full-width digits
        // included. Area and height boxes round to two places and add thousands separators on
        // leaving. A non-number or a lone minus stays as typed. A minus after a digit, and a
        // letter, are rejected with a beep.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::newRow("count letter") << "Kai30" << "3a" << "3" << 1;
        QTest::newRow("count comma") << "Kai31" << "1,2" << "12" << 1;
        QTest::newRow("count full-width") << "Kai32" << QStringLiteral("２1") << "1" << 1;
        QTest::newRow("count stays plain") << "Kai33" << "1234" << "1234" << 0;
        QTest::newRow("area rounds") << "Men40" << "12.346" << "12.35" << 0;
        QTest::newRow("area separators") << "Men41" << "-1234" << "-1,234.00" << 0;
        QTest::newRow("area no number") << "Men43" << "1.2.3" << "1.2.3" << 0;
        QTest::newRow("area lone minus") << "Men44" << "-" << "-" << 0;
        QTest::newRow("area full-width") << "Men56" << QStringLiteral("１2") << "2.00" << 1;
        QTest::newRow("area late minus") << "Men55" << "1-2" << "12.00" << 1;
        QTest::newRow("height") << "Takasa30" << "12.5" << "12.50" << 0;
        QTest::newRow("height separators") << "Takasa31" << "1234.5" << "1,234.50" << 0;
        // Takasa30 is stored as 9 in this test, so this row checks that clearing a stored value
        // leaves the box empty and still marks 適用.
        QTest::newRow("height empty") << "Takasa30" << "" << "" << 0;
        QTest::newRow("height letter") << "Yuka40" << "3m" << "3.00" << 1;
    }
    void numberBoxesFilterTypingAndFormatOnLeaving()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        Office office;
        office.setBuilding(0, {{"Takasa30", "9"}});
        office.load();
        auto sheet = openSheet(office.app.ctx());
        auto* w = child<QLineEdit>(sheet, box);
        // A page-2 field needs its tab shown before it can be typed into.
        if (forms::findField(P_TatemonoBetuForm::fields(), box)->page == 1)
            showPage(sheet, 1);
        // Created after opening, so only beeps from the typing are counted.
        BeepCount count;
        retype(w, typed);
        leave(sheet, w);
        QCOMPARE(count.beeps, beeps);
        QCOMPARE(w->text(), shown);
        QCOMPARE(office.buildings()[0].text(box), shown);
        QVERIFY(applyEnabled(sheet));
    }

    void leavingAnAreaCellRecomputesTheTotals_data()
    {
        QTest::addColumn<QVariantMap>("cells");
        QTest::addColumn<QVariantMap>("totals");
        // Pair totals include Men42 = Men40 + Men41, Men45 = Men43 + Men44 and Men57 = Men55 +
        // Men56; Men58 and Men59 total the two columns and Men60 totals both. In this row 1234 +
        // 100.5 = 1,334.50, and Men45 stays empty with no cells.
        QTest::newRow("two columns")
            << QVariantMap{{"Men40", "1234"}, {"Men41", "100.5"}}
            << QVariantMap{{"Men42", "1,334.50"}, {"Men58", "1,234.00"}, {"Men59", "100.50"},
                           {"Men60", "1,334.50"}, {"Men45", ""}};
        // A total at or below zero stays empty: -30 + 10 leaves Men42, Men58 and Men60 empty,
        // while Men59 shows 10.00.
        QTest::newRow("negative cell")
            << QVariantMap{{"Men40", "-30"}, {"Men41", "10"}}
            << QVariantMap{{"Men42", ""}, {"Men58", ""}, {"Men59", "10.00"}, {"Men60", ""}};
        QTest::newRow("negative cell and another row")
            << QVariantMap{{"Men40", "-30"}, {"Men41", "10"}, {"Men43", "50"}}
            << QVariantMap{{"Men42", ""}, {"Men45", "50.00"}, {"Men58", "20.00"}, {"Men59", "10.00"},
                           {"Men60", "30.00"}};
        // 1.2.3 counts as its leading 1.2, so Men57 = 1.2 + 0.1 = 1.30, Men59 = 0.1 + 0.2 = 0.30
        // and Men60 = 1.2 + 0.3 = 1.50.
        QTest::newRow("no number counts its start")
            << QVariantMap{{"Men55", "1.2.3"}, {"Men56", "0.1"}, {"Men53", "0.2"}}
            << QVariantMap{{"Men57", "1.30"}, {"Men54", "0.20"}, {"Men59", "0.30"}, {"Men60", "1.50"}};
        // 0.1 + 0.2 - 0.3 comes out as an empty total rather than a tiny positive one; the single
        // -0.3 row total Men48 is empty as well.
        QTest::newRow("cancelling out") << QVariantMap{{"Men40", "0.1"}, {"Men43", "0.2"}, {"Men46", "-0.3"}}
                                        << QVariantMap{{"Men58", ""}, {"Men60", ""}, {"Men48", ""}};
    }
    void leavingAnAreaCellRecomputesTheTotals()
    {
        QFETCH(QVariantMap, cells);
        QFETCH(QVariantMap, totals);
        Office office;
        // stored totals that disagree with the cells stay until a cell is left
        office.setBuilding(0, {{"Men42", "999.00"}, {"Men60", "999.00"}});
        office.load();
        auto sheet = openSheet(office.app.ctx());
        QCOMPARE(textOf(sheet, "Men42"), QStringLiteral("999.00"));
        // Opening does not mark 適用, even though the stored totals disagree with the cells.
        QVERIFY(!applyEnabled(sheet));
        showPage(sheet, 1);
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            retype(child<QLineEdit>(sheet, it.key()), it.value().toString());
            leave(sheet, child<QLineEdit>(sheet, it.key()));
        }
        for (auto it = totals.begin(); it != totals.end(); ++it) {
            QCOMPARE(textOf(sheet, it.key()), it.value().toString());
            QCOMPARE(office.buildings()[0].text(it.key()), it.value().toString());
        }
    }

    void retypingAFormattedCellDropsItsSeparators()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        showPage(sheet, 1);
        auto* cell = child<QLineEdit>(sheet, "Men40");
        retype(cell, "1234");
        leave(sheet, cell);
        // Leaving formats 1234 as 1,234.00.
        QCOMPARE(cell->text(), QStringLiteral("1,234.00"));
        BeepCount count;
        cell->setFocus();
        QApplication::processEvents();
        // On re-entry the separators are gone: a 5 typed at the start gives 51234.00 with one beep
        // counted, and leaving adds the separator again without another beep.
        QTest::keyClick(cell, Qt::Key_Home);
        QTest::keyClick(cell, Qt::Key_5);
        QCOMPARE(count.beeps, 1);
        QCOMPARE(cell->text(), QStringLiteral("51234.00"));
        leave(sheet, cell);
        QCOMPARE(cell->text(), QStringLiteral("51,234.00"));
        QCOMPARE(count.beeps, 1);
        QCOMPARE(textOf(sheet, "Men60"), QStringLiteral("51,234.00"));
    }

    // --- the save ---

    void theSaveWritesChangesAndRenamesTheFloors()
    {
        Office office(3);
        // Floor rows named a0… and b0…, so renamed slots can be told from kept ones.
        office.nameFloors(office.a, "a");
        office.nameFloors(office.b, "b");
        office.load();
        // a column the sheet did not change is not written
        db::Database("kakunin").exec("CREATE TRIGGER keep BEFORE UPDATE OF Kubun30 ON TATEMONOBETU "
                                     "BEGIN SELECT RAISE(ABORT, 'Kubun30 written'); END");
        auto sheet = openSheet(office.app.ctx());
        selectBuilding(sheet, 2);
        // Building 2 gets 3 floors above, left at once. Building 3 gets 5 below and 4 above, with
        // the last count not left before the click, so names must also be made at save time.
        retype(child<QLineEdit>(sheet, "Kai30"), "3");
        leave(sheet, child<QLineEdit>(sheet, "Kai30"));
        selectBuilding(sheet, 3);
        retype(child<QLineEdit>(sheet, "Kai31"), "5");
        retype(child<QLineEdit>(sheet, "Kai30"), "4");
        QTest::mouseClick(child<QPushButton>(sheet, "EditBtn"), Qt::LeftButton);

        // One OK-only warning is raised for the changed counts, and 適用 is cleared.
        QCOMPARE(Prompt::asked().size(), 1);
        const PromptRecord warning = Prompt::asked().first();
        QCOMPARE(warning.title, QStringLiteral("変更確認警告"));
        QCOMPARE(warning.text, QStringLiteral("【６．階数】の階数が変更されました。「建築物の階別概要」の階名が変更されている場合、再度変更してください。"));
        QCOMPARE(warning.style, msg::OkOnly);
        QVERIFY(!applyEnabled(sheet));

        QCOMPARE(office.stored(1).text("Kai30"), QStringLiteral("3"));
        QCOMPARE(office.stored(1).text("Kai40"), QStringLiteral("1F"));
        QCOMPARE(office.stored(2).text("Kai31"), QStringLiteral("5"));
        QCOMPARE(office.stored(2).text("Kai30"), QStringLiteral("4"));
        // building 1 B1 1F 2F, building 2 1F-3F, building 3 B5-B1 1F; other slots keep theirs
        const QStringList expected{"B1", "1F", "2F", "a3", "a4", "a5",
                                   "1F", "2F", "3F", "a9", "a10", "a11",
                                   "B5", "B4", "B3", "B2", "B1", "1F"};
        // KAIBETU rows are renamed for every building from its counts, unedited building 1
        // included; slots past each building's floors keep their old names, and project b's rows
        // stay as they were.
        QCOMPARE(office.floorNames(office.a), expected);
        // KaibetuRecords is indexed by building and then slot, and is updated along with the
        // database.
        const auto& floors = office.app.ctx().project.record.KaibetuRecords;
        QCOMPARE(floors[2][0].text("F1Kai60"), QStringLiteral("B5"));
        QCOMPARE(floors[1][3].text("F1Kai60"), QStringLiteral("a9"));
        QCOMPARE(office.floorNames(office.b).first(), QStringLiteral("b0"));

        // a save that changes no count warns nothing
        Prompt::reset();
        // Changing only Kai32 saves it without the count warning.
        retype(child<QLineEdit>(sheet, "Kai32"), "1");
        QTest::mouseClick(child<QPushButton>(sheet, "EditBtn"), Qt::LeftButton);
        QVERIFY(Prompt::asked().isEmpty());
        QCOMPARE(office.stored(2).text("Kai32"), QStringLiteral("1"));
    }

    void aRefusedFloorRenameWritesNothing()
    {
        Office office;
        office.nameFloors(office.a, "a");
        office.load();
        // Any KAIBETU update aborts, so the floor rename fails during the save.
        db::Database("kakunin").exec("CREATE TRIGGER refuse BEFORE UPDATE ON KAIBETU "
                                     "BEGIN SELECT RAISE(ABORT, 'locked'); END");
        auto sheet = openSheet(office.app.ctx());
        retype(child<QLineEdit>(sheet, "Kai30"), "5");
        retype(child<QLineEdit>(sheet, "Setubi40"), QStringLiteral("昇降機"));
        // The refusal is told once. The building row keeps its old Kai30 and Setubi40, the floor
        // names stay unchanged in the database and in memory, and 適用 stays enabled: the building
        // write and the renames succeed or fail together.
        QTest::mouseClick(child<QPushButton>(sheet, "EditBtn"), Qt::LeftButton);
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::asked().first().text.contains(QStringLiteral("データベースが書き込みを受け付けませんでした。")));
        QVERIFY(applyEnabled(sheet));
        QCOMPARE(office.stored(0).text("Kai30"), QStringLiteral("2"));
        QCOMPARE(office.stored(0).text("Setubi40"), QString());
        QCOMPARE(office.floorNames(office.a).first(), QStringLiteral("a0"));
        QCOMPARE(office.app.ctx().project.record.KaibetuRecords[0][0].text("F1Kai60"), QStringLiteral("a0"));
    }

    void theSaveKeepsToTheSheetsProject()
    {
        Office office;
        office.nameFloors(office.a, "a");
        office.nameFloors(office.b, "b");
        office.load();
        auto sheet = openSheet(office.app.ctx());
        // The context switches to project b before the save.
        LoadProjectRecord(office.app.ctx().project, office.b);
        const auto floorsOfB = office.app.ctx().project.record.KaibetuRecords;
        const QList<db::Record> buildingsOfB = office.buildings();
        // The save writes project a's row and renames a's first building from its counts: 2 below
        // and 2 above give B2, B1, 1F, 2F. Building 2, with empty counts, keeps a6, and project
        // b's rows and its records in the context are left alone.
        retype(child<QLineEdit>(sheet, "Kai31"), "2");
        QTest::mouseClick(child<QPushButton>(sheet, "EditBtn"), Qt::LeftButton);
        QVERIFY(!applyEnabled(sheet));
        QCOMPARE(office.stored(0).text("Kai31"), QStringLiteral("2"));
        QCOMPARE(office.floorNames(office.a).mid(0, 6),
                 (QStringList{"B2", "B1", "1F", "2F", "a4", "a5"}));
        QCOMPARE(office.floorNames(office.a).at(6), QStringLiteral("a6"));
        QCOMPARE(office.floorNames(office.b).first(), QStringLiteral("b0"));
        QCOMPARE(office.stored(0, office.b).text("Kai31"), QString());
        // Compares records through toMap(true), so two lists match when every record's map
        // matches.
        auto maps = [](const QList<db::Record>& records) {
            QList<QVariantMap> out;
            for (const db::Record& r : records)
                out << r.toMap(true);
            return out;
        };
        for (int b = 0; b < floorsOfB.size(); ++b)
            QCOMPARE(maps(office.app.ctx().project.record.KaibetuRecords[b]), maps(floorsOfB[b]));
        QCOMPARE(maps(office.buildings()), maps(buildingsOfB));
    }

    void okAsksBeforeClosing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << msg::Yes;
        QTest::newRow("no") << msg::No;
        QTest::newRow("cancel") << msg::Cancel;
    }
    void okAsksBeforeClosing()
    {
        QFETCH(int, answer);
        Office office;
        auto sheet = openSheet(office.app.ctx());
        retype(child<QLineEdit>(sheet, "Kai30"), "4");
        // The queued answer is given to the close prompt that the OK button raises.
        Prompt::queueAnswer(answer);
        QTest::mouseClick(child<QPushButton>(sheet, "OKBtn"), Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(Prompt::asked().first().text, QStringLiteral("データが編集されています。　保存しますか？"));
        QCOMPARE(Prompt::asked().first().title, QStringLiteral("終了確認画面"));
        // Yes saves and then raises the count warning as the last prompt; No closes without
        // saving; Cancel keeps the sheet open with 適用 still enabled.
        QCOMPARE(office.stored(0).text("Kai30"), answer == msg::Yes ? QStringLiteral("4") : QStringLiteral("2"));
        if (answer == msg::Yes)
            QCOMPARE(Prompt::asked().last().title, QStringLiteral("変更確認警告"));
        QCOMPARE(!sheet.isNull() && sheet->isVisible(), answer == msg::Cancel);
        if (answer == msg::Cancel)
            QVERIFY(applyEnabled(sheet));
    }

    // --- opening: an unreadable database, the pages ---

    void anUnreadableDatabaseIsToldOnce_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("table");
        QTest::newRow("a list") << "masterdata" << "Kouzou";
        QTest::newRow("the buildings") << "kakunin" << "TATEMONOBETU";
    }
    void anUnreadableDatabaseIsToldOnce()
    {
        QFETCH(QString, database);
        QFETCH(QString, table);
        Office office;
        // Dropped before opening, so loading the sheet meets the missing table.
        db::Database(database).exec("DROP TABLE " + table);
        auto sheet = openSheet(office.app.ctx());
        QCOMPARE(Prompt::asked().size(), 1);
        // One prompt only, and its style bits under the mask equal msg::Critical.
        QCOMPARE(Prompt::asked().first().style & 0x70, msg::Critical);
        const bool lists = database == "masterdata";
        // what could be read is shown; unread buildings cannot be edited over the rows
        QCOMPARE(sheet->findChild<QWidget*>("SSTab1")->isEnabled(), lists);
        QCOMPARE(child<QComboBox>(sheet, "Zou31")->count() == 0, lists);
        QVERIFY(child<QComboBox>(sheet, "Yane40")->count() > 0);
        QCOMPARE(textOf(sheet, "Kubun30"), QStringLiteral("08010"));
        QVERIFY(!applyEnabled(sheet));
    }

    void choosingAPageFocusesItsFirstField()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        // The focus at opening is not on Kubun30, which is why the first-page chain starts with a
        // click.
        QWidget* opened = QApplication::focusWidget();
        QVERIFY(opened != sheet->findChild<QWidget*>("Kubun30"));
        showPage(sheet, 1);
        // Showing a page through its tab moves the focus to that page's first field.
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Tokurei40"));
        showPage(sheet, 0);
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Kubun30"));
    }

    void enterWalksBothChains_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("chain");
        // Each chain lists where the focus is after each Return. The last name repeats, so Return
        // on the last field keeps the focus there. On page 2 the area cells go down the first
        // column, Men40 to Men55, before the second.
        QTest::newRow("first page")
            << 0 << QStringList{"Kubun30", "KubunDisp30", "Youto30", "Kubun31", "KubunDisp31", "Youto31",
                                "Kubun32", "KubunDisp32", "Youto32", "Kubun33", "KubunDisp33", "Youto33",
                                "Kubun34", "KubunDisp34", "Youto34", "Zou31", "Zou32", "Kai30", "Kai31",
                                "Kai32", "Kai33", "Takasa30", "Takasa31", "Setubi40", "Setubi40"};
        QTest::newRow("second page")
            << 1 << QStringList{"Tokurei40", "Tokurei41", "Tokurei42", "Kai40", "Kai41", "Kai42",
                                "Kai43", "Kai44", "Kai45", "Men40", "Men43", "Men46", "Men49", "Men52",
                                "Men55", "Men41", "Men44", "Men47", "Men50", "Men53", "Men56", "Yane40",
                                "Gai40", "Ura40", "Yuka40", "Bikou40", "Bikou41", "Bikou41"};
    }
    void enterWalksBothChains()
    {
        QFETCH(int, page);
        QFETCH(QStringList, chain);
        Office office;
        auto sheet = openSheet(office.app.ctx());
        if (page == 1)
            showPage(sheet, page);
        else
            QTest::mouseClick(child<QLineEdit>(sheet, chain.first()), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>(chain.first()));
        for (int i = 1; i < chain.size(); ++i) {
            // Return goes to whichever widget holds the focus at that moment.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), chain[i]);
        }
        QCOMPARE(textOf(sheet, chain.last()), QString()); // Enter typed nothing
    }

    // --- main uses and check-box rules ---

    void aPickedCategoryBringsItsCode()
    {
        Office office;
        // A category with a name and no code, added before opening so it becomes the list's last
        // entry.
        db::Database("masterdata").exec("INSERT INTO ShuYouto (S_Name) VALUES ('without code')");
        auto sheet = openSheet(office.app.ctx());
        const forms::UseCategoryList& list = sheet->useCategories();
        selectBuilding(sheet, 2);
        // A code is typed first, to show that a pick overwrites it.
        retype(child<QLineEdit>(sheet, "Kubun31"), "99999");
        // Opens the drop-down, scrolls to the item and clicks its centre, as a user picks.
        auto pick = [&](const char* name, int index) {
            auto* combo = child<QComboBox>(sheet, name);
            combo->setFocus();
            combo->showPopup();
            QAbstractItemView* view = combo->view();
            view->scrollTo(view->model()->index(index, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(index, 0)).center());
            QApplication::processEvents();
        };
        // Picking the third name fills Kubun31 with its code in the sheet and in building 2's
        // record; building 1 stays empty.
        pick("KubunDisp31", 2);
        QCOMPARE(textOf(sheet, "KubunDisp31"), list.name(2));
        QCOMPARE(textOf(sheet, "Kubun31"), list.code(2));
        QCOMPARE(office.buildings()[1].text("Kubun31"), list.code(2));
        QCOMPARE(office.buildings()[1].text("KubunDisp31"), list.name(2));
        QCOMPARE(office.buildings()[0].text("Kubun31"), QString());
        QCOMPARE(office.buildings()[0].text("KubunDisp31"), QString());

        // Picking the entry without a code clears the code.
        pick("KubunDisp31", list.size() - 1);
        QCOMPARE(textOf(sheet, "KubunDisp31"), QStringLiteral("without code"));
        QCOMPARE(office.buildings()[1].text("Kubun31"), QString());

        // typed codes and names look nothing up
        retype(child<QLineEdit>(sheet, "Kubun30"), list.code(5));
        QCOMPARE(textOf(sheet, "KubunDisp30"), QString());
        auto* category = child<QComboBox>(sheet, "KubunDisp32");
        category->setFocus();
        typeText(category, list.name(4));
        leave(sheet, category);
        QCOMPARE(office.buildings()[1].text("KubunDisp32"), list.name(4));
        QCOMPARE(office.buildings()[1].text("Kubun32"), QString());
        QCOMPARE(textOf(sheet, "Kubun32"), QString());
    }

    void checkBoxRules_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QStringList>("after");
        // Taika31 on with no sub-kind ticks Taika32. Ticking a sub-kind (Taika32 to Taika35) ticks
        // Taika31 and clears the other sub-kinds. Clearing the last sub-kind leaves Taika31, and
        // clearing Taika31 clears its sub-kinds. Taika30 or Taika36 clears the rest of the group.
        QTest::newRow("Taika31 on, no sub-kind") << QStringList{"Taika30"} << "Taika31"
                                                 << QStringList{"Taika31", "Taika32"};
        QTest::newRow("Taika31 on keeps a sub-kind") << QStringList{} << "Taika34"
                                                     << QStringList{"Taika31", "Taika34"};
        QTest::newRow("a sub-kind moves") << QStringList{"Taika31", "Taika32"} << "Taika35"
                                          << QStringList{"Taika31", "Taika35"};
        QTest::newRow("last sub-kind off") << QStringList{"Taika31", "Taika33"} << "Taika33"
                                           << QStringList{"Taika31"};
        QTest::newRow("Taika31 off") << QStringList{"Taika31", "Taika35"} << "Taika31" << QStringList{};
        QTest::newRow("Taika30 on") << QStringList{"Taika31", "Taika32"} << "Taika30"
                                    << QStringList{"Taika30"};
        QTest::newRow("Taika36 on") << QStringList{"Taika31", "Taika33"} << "Taika36"
                                    << QStringList{"Taika36"};
        // Ben40 on ticks Ben41 and clears Ben43. Ben42 on ticks Ben40, and clearing Ben40 clears
        // Ben42. Ben43 and Ben44 each clear the rest. Umu40 and Umu41 exclude each other, and Setu
        // boxes follow no rule.
        QTest::newRow("Ben40 on") << QStringList{"Ben43"} << "Ben40" << QStringList{"Ben40", "Ben41"};
        QTest::newRow("Ben42 on") << QStringList{} << "Ben42" << QStringList{"Ben40", "Ben42"};
        QTest::newRow("Ben41 off") << QStringList{"Ben40", "Ben41"} << "Ben41" << QStringList{"Ben40"};
        QTest::newRow("Ben40 off") << QStringList{"Ben40", "Ben42"} << "Ben40" << QStringList{};
        QTest::newRow("Ben43 on") << QStringList{"Ben40", "Ben41"} << "Ben43" << QStringList{"Ben43"};
        QTest::newRow("Ben44 on") << QStringList{"Ben43"} << "Ben44" << QStringList{"Ben44"};
        QTest::newRow("Umu40 on") << QStringList{"Umu41"} << "Umu40" << QStringList{"Umu40"};
        QTest::newRow("Umu40 off") << QStringList{"Umu40"} << "Umu40" << QStringList{};
        QTest::newRow("no rule") << QStringList{"Setu1"} << "Setu2" << QStringList{"Setu1", "Setu2"};
    }
    void checkBoxRules()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, click);
        QFETCH(QStringList, after);
        // The group the clicked box belongs to. Every box in it is stored as 0 or 1 from before,
        // then checked in the control, the project's records and the sheet's own records.
        const QStringList group = click.startsWith("Taika") ? QStringList{"Taika30", "Taika31", "Taika32", "Taika33", "Taika34", "Taika35", "Taika36"}
            : click.startsWith("Ben") ? QStringList{"Ben40", "Ben41", "Ben42", "Ben43", "Ben44"}
            : click.startsWith("Umu") ? QStringList{"Umu40", "Umu41"}
                                      : QStringList{"Setu1", "Setu2", "Setu3"};
        Office office;
        QVariantMap start;
        for (const QString& b : group)
            start.insert(b, before.contains(b) ? 1 : 0);
        office.setBuilding(0, start);
        office.load();
        auto sheet = openSheet(office.app.ctx());
        QVERIFY(!applyEnabled(sheet));
        if (forms::findField(P_TatemonoBetuForm::fields(), click)->page == 1)
            showPage(sheet, 1);
        QTest::mouseClick(child<QCheckBox>(sheet, click), Qt::LeftButton, {}, QPoint(5, 8));
        for (const QString& b : group) {
            QCOMPARE(child<QCheckBox>(sheet, b)->isChecked(), after.contains(b));
            QCOMPARE(office.buildings()[0].num(b), after.contains(b) ? 1 : 0);
            QCOMPARE(sheet->buildings()[0].num(b), after.contains(b) ? 1 : 0);
        }
        QVERIFY(applyEnabled(sheet));
    }

    void aNewBuildingIsNoOtherWorkType()
    {
        Office office;
        // Building 1 stores shubetu33 and shubetu36, and building 2 stores shubetu31 and
        // shubetu34.
        office.setBuilding(0, {{"shubetu33", 1}, {"shubetu36", 1}});
        office.setBuilding(1, {{"shubetu31", 1}, {"shubetu34", 1}});
        office.load();
        auto sheet = openSheet(office.app.ctx());
        auto box = [&](int n) { return child<QCheckBox>(sheet, QStringLiteral("shubetu%1").arg(n)); };
        // Ticking shubetu31 clears and disables shubetu32 to shubetu37, and clears their values in
        // building 1's record.
        QTest::mouseClick(box(31), Qt::LeftButton, {}, QPoint(5, 8));
        for (int n = 32; n <= 37; ++n) {
            QVERIFY(!box(n)->isChecked());
            QVERIFY(!box(n)->isEnabled());
        }
        QCOMPARE(office.buildings()[0].num("shubetu33"), 0);
        QCOMPARE(office.buildings()[0].num("shubetu36"), 0);
        // building 2 is a new building too: its stored 移転 shows ticked, still disabled
        selectBuilding(sheet, 2);
        QVERIFY(box(34)->isChecked());
        QVERIFY(!box(34)->isEnabled());
        selectBuilding(sheet, 1);
        // Unticking shubetu31 enables the others again, all still unticked.
        QTest::mouseClick(box(31), Qt::LeftButton, {}, QPoint(5, 8));
        for (int n = 32; n <= 37; ++n) {
            QVERIFY(box(n)->isEnabled());
            QVERIFY(!box(n)->isChecked());
        }
    }

    void aStoredCombinationComesOutAsTheRulesMakeIt()
    {
        Office office;
        // Taika31 is stored without any sub-kind.
        office.setBuilding(0, {{"Taika30", 0}, {"Taika31", 1}});
        office.load();
        auto sheet = openSheet(office.app.ctx());
        // Opening applies the rule and ticks Taika32 in the sheet and in both record lists,
        // without marking 適用.
        QVERIFY(child<QCheckBox>(sheet, "Taika32")->isChecked());
        QCOMPARE(office.buildings()[0].num("Taika32"), 1);
        QCOMPARE(sheet->buildings()[0].num("Taika32"), 1);
        QVERIFY(!applyEnabled(sheet));
    }

    void nullColumnsReadEmptyAndNeverHideAnEdit()
    {
        Office office;
        office.nameFloors(office.a, "a");
        // a table an older program made, whose columns take Null
        db::Database k("kakunin");
        // CREATE TABLE … AS SELECT copies columns and rows but not their constraints, so the
        // following UPDATE can store Null.
        k.exec("CREATE TABLE T_OLD AS SELECT * FROM TATEMONOBETU");
        k.exec("DROP TABLE TATEMONOBETU");
        k.exec("ALTER TABLE T_OLD RENAME TO TATEMONOBETU");
        k.exec("UPDATE TATEMONOBETU SET Kai30 = NULL, Kai31 = NULL, Taika30 = NULL, Setubi40 = NULL, "
               "Kubun30 = NULL WHERE ID = ?", {office.ids(office.a)[0]});
        office.load();
        auto sheet = openSheet(office.app.ctx());
        // Null reads as empty text and an unticked box, and opening does not mark 適用.
        QCOMPARE(textOf(sheet, "Kubun30"), QString());
        QCOMPARE(textOf(sheet, "Kai30"), QString());
        QVERIFY(!child<QCheckBox>(sheet, "Taika30")->isChecked());
        QVERIFY(!applyEnabled(sheet));
        // An edit on the Null row saves and clears the mark without any prompt.
        retype(child<QLineEdit>(sheet, "Setubi40"), QStringLiteral("昇降機"));
        QTest::mouseClick(child<QPushButton>(sheet, "EditBtn"), Qt::LeftButton);
        QVERIFY(!applyEnabled(sheet));
        QCOMPARE(office.stored(0).text("Setubi40"), QStringLiteral("昇降機"));
        QVERIFY(Prompt::asked().isEmpty());
        // a Null count names no floor
        QCOMPARE(office.floorNames(office.a).first(), QStringLiteral("a0"));
    }

    void aStoredCountCountsByItsLeadingNumber()
    {
        Office office;
        // Counts stored as text: 3階 leads with the number 3, while 地下1 has no leading number.
        office.setBuilding(0, {{"Kai30", QStringLiteral("3階")}, {"Kai31", QStringLiteral("地下1")}});
        office.load();
        auto sheet = openSheet(office.app.ctx());
        QCOMPARE(textOf(sheet, "Kai30"), QStringLiteral("3階")); // shown as stored, not filtered
        auto* count = child<QLineEdit>(sheet, "Kai30");
        // Entering and leaving the count runs the floor naming on the stored text: 3 above and
        // nothing below give 1F to 3F, with Kai43 left empty.
        QTest::mouseClick(count, Qt::LeftButton);
        leave(sheet, count);
        QCOMPARE(textOf(sheet, "Kai40"), QStringLiteral("1F"));
        QCOMPARE(textOf(sheet, "Kai42"), QStringLiteral("3F"));
        QCOMPARE(textOf(sheet, "Kai43"), QString());
    }
};

// Creates the application object and runs every private slot; the moc include supplies the
// Q_OBJECT code for the class declared in this file.
QTEST_MAIN(TestBuildingSheet)
#include "tst_buildingsheet.moc"
