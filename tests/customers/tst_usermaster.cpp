// The customer master: its tables, the surname code, its place and column widths in
// OptionMaster, its folder and customer lists, closing and pick mode, and a database that
// cannot be read.
#include "customers/m_usermasterform.h"
#include "customers/foldermakeform.h"
#include "manual/helpform.h"
#include "mainwindow/menuform.h"
#include "platform/cp932.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"
#include "support/activewindow.h"
#include "support/testapp.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Adds a UserFolder row whose folder number is fid and whose caption is name, and returns the
// value of insert, which the fixture below keeps as a row ID for later WHERE ID = ? lookups.
qint64 addFolder(qint64 fid, const QString& name)
{
    return db::Database("saledata").insert("UserFolder", {{"F_ID", fid}, {"Folder", name}});
}

// A customer filed in the given slots (U_No, FLD2 .. FLD5); -1 is an empty slot.
qint64 addCustomer(const QVariantMap& values, QList<qint64> filed = {})
{
    // Works on a copy, so the caller's map is untouched; slot values from filed replace any
    // same-named key in values.
    QVariantMap row = values;
    const QStringList names{"U_No", "FLD2", "FLD3", "FLD4", "FLD5"};
    // Entries of filed go to the slots in order, so {-1, 3} puts -1 in U_No and 3 in FLD2; slots
    // past the end of filed are not written and keep the table's default.
    for (int i = 0; i < filed.size(); ++i)
        row.insert(names[i], filed[i]);
    return db::Database("saledata").insert("UserMaster", row);
}

// Opens the window as the main window does: shown, active, lists built.
QPointer<M_UserMasterForm> openMaster(AppContext& ctx)
{
    return openActive<M_UserMasterForm>(ctx, "the customer master");
}

// Collects the text of column c from every top-level row, top to bottom; an empty tree gives an
// empty list.
QStringList column(QTreeWidget* list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

// A double click is a click followed by the second press.
void doubleClickLine(QTreeWidget* list, int row)
{
    // Both events go to the viewport at the row's centre; unlike clickLine there is no scrolling
    // here, so the row must already be visible.
    const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void clickLine(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    // Scrolling first keeps visualItemRect inside the viewport for rows below the visible part;
    // otherwise the click would land off the item.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Returns every row of the table as text, one list per row in column order; Null becomes "<null>"
// so a Null column and an empty text compare as different.
QList<QStringList> dump(const QString& database, const QString& table)
{
    QList<QStringList> out;
    // Ordering by ID keeps two dumps of unchanged data equal, so comparisons taken before and
    // after work on rows in the same order.
    for (const db::Row& r : db::Database(database).select("SELECT * FROM " + table + " ORDER BY ID")) {
        QStringList line;
        for (const QString& c : r.columns())
            line << (r.isNull(c) ? QStringLiteral("<null>") : r.text(c));
        out << line;
    }
    return out;
}

// Four folders and the customers of the listing cases. Folder 40000 is above 32767.
struct Filed {
    // Declared first, so the application and its databases exist before the constructor body adds
    // rows, and they live as long as the fixture.
    TestApp app;
    // Row IDs of the five customers, filled in by the constructor and used by tests to update or
    // read those exact rows.
    qint64 both = 0, parts = 0, second = 0, big = 0, nowhere = 0;
    Filed()
    {
        // With the folder 1 row that a first start creates, the folder list shows rows 0 to 3 as
        // 顧客 (1), 三番 (3), 大きい番号 (40000), 空 (7).
        addFolder(3, QStringLiteral("三番"));
        addFolder(40000, QStringLiteral("大きい番号"));
        addFolder(7, QStringLiteral("空"));
        // folder 3 in its U_No and FLD4 slots: listed twice
        both = addCustomer({{"Name", QStringLiteral("山田 太郎")}, {"ADR11", QStringLiteral("東京都")},
                            {"EMAIL1", "yamada@example.jp"}},
                           {3, 5, -1, 3, -1});
        // no Name: the parts run together; no ADR11: ADR21 stands in
        parts = addCustomer({{"Name1", QStringLiteral("佐藤")}, {"Name2", QStringLiteral("花子")},
                             {"ADR21", QStringLiteral("大阪府")}},
                            {-1, 3});
        // folder 3 first in FLD5, folder 40000 in U_No
        second = addCustomer({{"Name", QStringLiteral("鈴木")}}, {40000, -1, -1, -1, 3});
        // Filed in the default folder 1 through U_No and in folder 40000 through FLD2; ADR11 and
        // ADR21 are both set, and the listing shows ADR11.
        big = addCustomer({{"Name", QStringLiteral("高橋")}, {"ADR11", QStringLiteral("北海道")},
                           {"ADR21", QStringLiteral("青森県")}},
                          {1, 40000});
        // Given no slots, so every slot keeps the default -1 and no folder lists this customer;
        // only the listing of -1 shows it.
        nowhere = addCustomer({{"Name", QStringLiteral("無所属")}});
    }
};

} // namespace

// Each slot below runs as its own test in declaration order, and most build a fresh TestApp or
// Filed, so no database state carries from one test to the next.
class UserMasterTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a modal hook left by a test that failed midway cannot
    // catch dialogs in the next one.
    void cleanup() { WindowRegistry::setModalHook({}); }
    void tablesOfAFirstStart();
    // Each X_data slot fills a table, and QtTest runs the matching X once per newRow with that
    // row's values fetched by QFETCH.
    void leadCharCode_data();
    void leadCharCode();
    void firstOpeningAddsTheOptionRow();
    void storedPlace_data();
    void storedPlace();
    void listing_data();
    void listing();
    void firstFolderIsTheShownFolder();
    void folderMaintenanceWithEveryFolderDeleted();
    void nullColumnsTakeTheFallbacks();
    void closingKeys_data();
    void closingKeys();
    void escAsksWhenThereAreUnsavedEdits();
    void unreadableDatabases();
    void sexOptionsShareOneColumn();
    void controls();
    void prefectureList();
    void helpAndNotice();
};

// Checks what a fresh start creates: the UserMaster column list and order, the defaults of a bare
// row, the FamilyForm columns, the seeded folder and prefectures, and that a second start rewrites
// none of it.
void UserMasterTest::tablesOfAFirstStart()
{
    TestApp app;
    const QStringList columns = db::table("saledata", "UserMaster").columnNames();
    QCOMPARE(columns.size(), 44);
    QStringList stored;
    for (const db::Row& r : db::Database("saledata").select("PRAGMA table_info(UserMaster)"))
        stored << r.text("name");
    QCOMPARE(stored, columns);
    // Fixed positions: the first five columns, the last five from index 39 (44 columns give
    // indexes 39 to 43), and ADR21 at index 30.
    QCOMPARE(stored.mid(0, 5), (QStringList{"ID", "U_No", "FACT_FLG", "U_ID", "FURI"}));
    QCOMPARE(stored.mid(39), (QStringList{"FLD2", "FLD3", "FLD4", "FLD5", "DMY_INT1"}));
    QCOMPARE(stored.indexOf("ADR21"), 30);

    // a row given nothing: empty slots, texts empty, prefecture IDs Null
    const qint64 id = db::Database("saledata").insert("UserMaster", {{"Name", "x"}});
    const auto row = db::Database("saledata").selectOne("SELECT * FROM UserMaster WHERE ID = ?", {id});
    for (const char* slot : {"U_No", "FLD2", "FLD3", "FLD4", "FLD5"})
        QCOMPARE(row->num(slot), -1);
    QCOMPARE(row->num("SEX"), 0);
    QVERIFY(!row->isNull("Tel1") && row->text("Tel1").isEmpty());
    QVERIFY(row->isNull("Adr1_ID") && row->isNull("Adr2_ID"));

    QStringList family;
    for (const db::Row& r : db::Database("saledata").select("PRAGMA table_info(FamilyForm)"))
        family << r.text("name");
    QCOMPARE(family, (QStringList{"ID", "U_ID", "FURI", "NAME", "BTHDAY", "RELATION"}));

    // A first start seeds exactly one folder: row ID 1, folder number 1, caption 顧客.
    QCOMPARE(dump("saledata", "UserFolder"), (QList<QStringList>{{"1", "1", QStringLiteral("顧客")}}));
    const auto zones = dump("masterdata", "Zonemaster");
    QCOMPARE(zones.size(), 47);
    QCOMPARE(zones.first(), (QStringList{"1", QStringLiteral("北海道")}));
    QCOMPARE(zones.last(), (QStringList{"47", QStringLiteral("沖縄県")}));

    // A second start changes no stored row.
    db::Database("saledata").exec("UPDATE UserFolder SET Folder = ?", {QStringLiteral("得意先")});
    db::Database("masterdata").exec("DELETE FROM Zonemaster WHERE ID > 40");
    const auto before = dump("saledata", "UserFolder") + dump("saledata", "UserMaster")
        + dump("masterdata", "Zonemaster");
    // Closing every connection and running the schema pass again stands in for the next start on
    // the same files.
    db::Database::closeAll();
    db::Database::ensureAllSchemas();
    QCOMPARE(dump("saledata", "UserFolder") + dump("saledata", "UserMaster")
                 + dump("masterdata", "Zonemaster"),
             before);
}

// Leading blanks, half- or full-width, are skipped; blank-only and empty give 0; a one-byte
// character gives a positive value such as 65 for A; a two-byte character is compared as a qint16,
// so its code comes out negative.
void UserMasterTest::leadCharCode_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<int>("code");
    QTest::newRow("hiragana") << QStringLiteral("あべ") << -32096;          // 82A0
    QTest::newRow("kanji") << QStringLiteral("山田") << int(qint16(0x8E52));
    QTest::newRow("half-width letter") << QStringLiteral("Abe") << 65;
    QTest::newRow("digit") << QStringLiteral("1号棟") << 49;
    QTest::newRow("half-width katakana") << QStringLiteral("ｱﾍﾞ") << 177;
    QTest::newRow("blanks only") << QStringLiteral(" 　 ") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("leading full-width blank") << QStringLiteral("　あべ") << -32096;
    QTest::newRow("leading half-width blanks") << QStringLiteral("  Abe") << 65;
}

void UserMasterTest::leadCharCode()
{
    QFETCH(QString, surname);
    QFETCH(int, code);
    // Cast to int so QCOMPARE compares like types whatever integer type leadCharCode returns.
    QCOMPARE(int(cp932::leadCharCode(surname)), code);
}

// With no OptionMaster row, opening adds one with its defaults and the default column widths;
// closing then writes the widths and the moved window place into that same row.
void UserMasterTest::firstOpeningAddsTheOptionRow()
{
    TestApp app;
    QPoint designed;
    {
        // The inner block ends the window and its QPointer before the stored row is read back.
        QPointer<M_UserMasterForm> w = openMaster(app.ctx());
        const auto rows = db::Database("optiondata").select("SELECT * FROM OptionMaster");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].num("STUP"), 0);
        QCOMPARE(rows[0].num("TIMflg"), 0);
        QCOMPARE(rows[0].num("TIMERdt"), 1);
        QCOMPARE(rows[0].num("BLODflg"), 0);
        QVERIFY(rows[0].isNull("USR_TOP"));
        QCOMPARE(app.ctx().options.values.BOLD_CNT, 1);
        // Widths are kept in twips and turned into header section pixels with twips::toPixels, as
        // the two header checks show.
        QCOMPARE(w->columnWidths(), (QList<int>{1525, 1525, 1144}));
        QCOMPARE(w->customerList()->header()->sectionSize(2), twips::toPixels(1144));
        QCOMPARE(w->folderList()->header()->sectionSize(0), twips::toPixels(1525));
        designed = w->pos();
        // Moving away from the designed place proves that closing writes the current place and not
        // the designed one.
        w->move(designed + QPoint(30, 20));
        QTest::mouseClick(w->findChild<QPushButton*>("CloseBtn"), Qt::LeftButton);
        // The window is not gone the moment the click returns, so the check polls until the
        // QPointer clears.
        QTRY_VERIFY(w.isNull());
    }
    const auto row = db::Database("optiondata").selectOne("SELECT * FROM OptionMaster");
    QCOMPARE(row->num("U_C1"), 1525);
    QCOMPARE(row->num("U_C2"), 1525);
    QCOMPARE(row->num("U_C3"), 1144);
    // The place is stored as pixels times 15: a window at x 100 moved to 130 stores 1950; qRound
    // because the column is read as a real.
    QCOMPARE(qRound(row->real("USR_LEFT")), (designed.x() + 30) * 15);
    QCOMPARE(qRound(row->real("USR_TOP")), (designed.y() + 20) * 15);
    // Still one row: closing updates the row added on opening instead of inserting another.
    QCOMPARE(db::Database("optiondata").select("SELECT ID FROM OptionMaster").size(), 1);

    // The main window, opened next, starts where this window was left.
    MenuForm main(app.ctx());
    // MenuForm starts from the same stored USR_LEFT and USR_TOP, so it opens at the point this
    // window was left.
    QCOMPARE(main.pos(), designed + QPoint(30, 20));
}

void UserMasterTest::storedPlace_data()
{
    // stored is the whole OptionMaster row; columns it leaves out are Null.
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QList<int>>("widths");
    // -2 means the left edge was pulled in; see the last row.
    QTest::addColumn<int>("leftTwips"); // -1: the designed place
    QTest::addColumn<int>("topTwips");
    QTest::newRow("as stored") << QVariantMap{{"USR_LEFT", 1500}, {"USR_TOP", 900}, {"U_C1", 2000},
                                              {"U_C2", 1000}, {"U_C3", 800}}
                               << QList<int>{2000, 1000, 800} << 1500 << 900;
    // A width of 0 or Null falls back to the default for that column alone: U_C1 keeps 2000 while
    // U_C2 and U_C3 become 1525 and 1144.
    QTest::newRow("U_C2 0, U_C3 Null") << QVariantMap{{"USR_LEFT", 1500}, {"USR_TOP", 900}, {"U_C1", 2000},
                                                      {"U_C2", 0}}
                                       << QList<int>{2000, 1525, 1144} << 1500 << 900;
    // Every negative width falls back as well; with no USR_LEFT or USR_TOP the window stays at its
    // designed place, and topTwips -1 skips the separate top check.
    QTest::newRow("negative widths") << QVariantMap{{"U_C1", -5}, {"U_C2", -1}, {"U_C3", -300}}
                                     << QList<int>{1525, 1525, 1144} << -1 << -1;
    // the right edge stays 2000 twips from the screen's left edge
    QTest::newRow("too far left") << QVariantMap{{"USR_LEFT", -40000}, {"USR_TOP", 600}}
                                  << QList<int>{1525, 1525, 1144} << -2 << 600;
}

void UserMasterTest::storedPlace()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QList<int>, widths);
    QFETCH(int, leftTwips);
    QFETCH(int, topTwips);
    TestApp app;
    // A window opened with no stored row gives the designed place that rows without USR_LEFT are
    // compared against.
    auto* designed = new M_UserMasterForm(app.ctx()); // where it stands when nothing is stored
    const QPoint designedAt = designed->pos();
    designed->close();
    // Removes any row the first window added, so the next window reads only the row under test.
    db::Database("optiondata").exec("DELETE FROM OptionMaster");
    db::Database("optiondata").insert("OptionMaster", stored);

    auto* w = new M_UserMasterForm(app.ctx());
    QCOMPARE(w->columnWidths(), widths);
    if (leftTwips == -1)
        QCOMPARE(w->pos(), designedAt);
    else if (leftTwips == -2)
        QCOMPARE(w->pos().x() + w->width(), twips::toPixels(2000));
    else
        QCOMPARE(w->pos(), QPoint(twips::toPixels(leftTwips), twips::toPixels(topTwips)));
    // Also checks the top for the -2 case, where only the left edge was changed.
    if (topTwips >= 0)
        QCOMPARE(w->pos().y(), twips::toPixels(topTwips));
    w->close();
}

void UserMasterTest::listing_data()
{
    // 0-based row in the folder list that is clicked.
    QTest::addColumn<int>("folderRow");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("prefectures");
    // folder rows: 0 顧客 (1), 1 三番 (3), 2 大きい番号 (40000), 3 空 (7)
    QTest::newRow("slot order, listed twice, fallbacks")
        << 1
        << QStringList{QStringLiteral("山田 太郎"), QStringLiteral("佐藤花子"), QStringLiteral("山田 太郎"),
                       QStringLiteral("鈴木")}
        << QStringList{QStringLiteral("東京都"), QStringLiteral("大阪府"), QStringLiteral("東京都"), QString()};
    // Folder 40000 is outside the 16-bit signed range and must still match: 鈴木 through U_No, then
    // 高橋 through FLD2, with ADR11 北海道 shown over ADR21 青森県.
    QTest::newRow("folder above 32767")
        << 2 << QStringList{QStringLiteral("鈴木"), QStringLiteral("高橋")}
        << QStringList{QString(), QStringLiteral("北海道")};
    // Folder 7 has no customer in any slot.
    QTest::newRow("empty folder") << 3 << QStringList{} << QStringList{};
}

void UserMasterTest::listing()
{
    QFETCH(int, folderRow);
    QFETCH(QStringList, names);
    QFETCH(QStringList, prefectures);
    Filed f;
    QPointer<M_UserMasterForm> w = openMaster(f.app.ctx());
    // Clicking a folder row rebuilds the customer list for that folder.
    clickLine(w->folderList(), folderRow);
    QTreeWidget* list = w->customerList();
    QCOMPARE(column(list, 0), names);
    QCOMPARE(column(list, 1), prefectures);
    // the row store follows the list row for row
    QCOMPARE(w->userListRows().size(), list->topLevelItemCount());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(w->userListRows()[i].RowText, names[i]);
    // shownFolder is the folder number (F_ID) of the clicked row, while selectedFolderIndex counts
    // rows from 1.
    QCOMPARE(w->shownFolder(), w->folderRows()[folderRow].F_ID);
    QCOMPARE(w->selectedFolderIndex(), folderRow + 1);
    auto* notice = w->findChild<QLineEdit*>("KeikokuLabel");
    // KeikokuLabel shows only when the folder lists nobody.
    QCOMPARE(notice->isVisible(), names.isEmpty());
    if (!names.isEmpty()) {
        // the first customer is shown
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
        QVERIFY(w->findChild<QWidget*>("NameText_0")->isEnabled());
    } else {
        // With no customer to show, the edit fields and the Delete button stay disabled.
        QVERIFY(!w->findChild<QWidget*>("NameText_0")->isEnabled());
        QVERIFY(!w->findChild<QPushButton*>("DelBtn")->isEnabled());
    }
}

void UserMasterTest::firstFolderIsTheShownFolder()
{
    Filed f;
    // Renumbering folder 1 to 9 leaves 高橋's U_No of 1 pointing at no folder, and filing 高橋 in FLD2
    // = 9 makes it the only customer of folder 9.
    db::Database("saledata").exec("UPDATE UserFolder SET F_ID = 9 WHERE F_ID = 1");
    db::Database("saledata").exec("UPDATE UserMaster SET FLD2 = 9 WHERE ID = ?", {f.big});
    QPointer<M_UserMasterForm> w = openMaster(f.app.ctx());
    // Opening selects and shows the first folder row and lists by its F_ID, 9, not by the row ID
    // 1.
    QCOMPARE(w->selectedFolderIndex(), 1);
    QCOMPARE(w->shownFolder(), 9);
    QCOMPARE(w->folderList()->currentItem(), w->folderList()->topLevelItem(0));
    QVERIFY(w->folderList()->topLevelItem(0)->isSelected());
    QCOMPARE(column(w->customerList(), 0), QStringList{QStringLiteral("高橋")});

    // A found customer filed nowhere lists every customer once.
    w->ListCustomersInFolder(-1);
    // Listed once each in ID order, even 山田 太郎, who sits in two slots of folder 3.
    QCOMPARE(column(w->customerList(), 0),
             (QStringList{QStringLiteral("山田 太郎"), QStringLiteral("佐藤花子"), QStringLiteral("鈴木"),
                          QStringLiteral("高橋"), QStringLiteral("無所属")}));
    QCOMPARE(w->userListRows().size(), 5);
}

void UserMasterTest::folderMaintenanceWithEveryFolderDeleted()
{
    Filed f;
    QPointer<M_UserMasterForm> w = openMaster(f.app.ctx());
    clickLine(w->folderList(), 1);
    QVERIFY(w->customerList()->topLevelItemCount() > 0);

    // The folder window deletes one folder: the first folder is listed and shown again.
    QString caption;
    int mode = -1;
    // The registry hands each modal dialog to this hook; captures are by reference so the results
    // are read after trigger returns.
    WindowRegistry::setModalHook([&](QDialog* d) {
        caption = d->windowTitle();
        mode = f.app.ctx().customers.FolderTableMode;
        db::Database("saledata").exec("DELETE FROM UserFolder WHERE F_ID = 1");
        d->reject();
    });
    f.app.ctx().customers.FolderTableMode = 1;
    w->findChild<QAction*>("mnFolderMake")->trigger();
    QCOMPARE(caption, QStringLiteral("顧客フォルダ作成"));
    // Set to 1 before the trigger and seen as 0 inside the dialog, so the menu action sets the
    // mode to 0 before showing the dialog.
    QCOMPARE(mode, 0);
    // After the dialog, both lists are rebuilt: 三番 is now the first folder row, it is selected and
    // shown, and its four lines from listing_data are listed.
    QCOMPARE(column(w->folderList(), 0).first(), QStringLiteral("三番"));
    QCOMPARE(w->shownFolder(), 3);
    QCOMPARE(w->selectedFolderIndex(), 1);
    QVERIFY(w->folderList()->topLevelItem(0)->isSelected());
    QCOMPARE(w->customerList()->topLevelItemCount(), 4);

    // With every folder row deleted both lists are empty.
    WindowRegistry::setModalHook([](QDialog* d) {
        db::Database("saledata").exec("DELETE FROM UserFolder");
        d->reject();
    });
    w->findChild<QAction*>("mnFolderMake")->trigger();
    // With no folder rows, nothing is shown: both lists and the row store are empty, shownFolder
    // is 0, and the notice is visible.
    QCOMPARE(w->folderList()->topLevelItemCount(), 0);
    QCOMPARE(w->customerList()->topLevelItemCount(), 0);
    QVERIFY(w->userListRows().isEmpty());
    QCOMPARE(w->shownFolder(), 0);
    QVERIFY(w->findChild<QLineEdit*>("KeikokuLabel")->isVisible());
}

void UserMasterTest::nullColumnsTakeTheFallbacks()
{
    // A table from elsewhere whose columns hold Null (as an import leaves them).
    TestApp app(false);
    // The tables are made here with only a few columns and no defaults, so any column an insert
    // leaves out holds Null.
    db::Database("saledata").exec(
        "CREATE TABLE UserMaster (ID INTEGER PRIMARY KEY AUTOINCREMENT, U_No INTEGER, "
        "FLD2 INTEGER, FLD3 INTEGER, FLD4 INTEGER, FLD5 INTEGER, Name TEXT, Name1 TEXT, "
        "Name2 TEXT, ADR11 TEXT, ADR21 TEXT, EMAIL1 TEXT)");
    db::Database("saledata").exec("CREATE TABLE UserFolder (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "F_ID INTEGER, Folder TEXT)");
    // A Null caption shows as an empty folder line.
    db::Database("saledata").exec("INSERT INTO UserFolder (F_ID, Folder) VALUES (2, NULL)");
    db::Database::ensureAllSchemas();
    db::Database sale("saledata");
    // Customer 1 in folder 2 through U_No: Name and Name2 are Null, so the line shows Name1 alone.
    sale.exec("INSERT INTO UserMaster (U_No, Name, Name1, Name2) VALUES (2, NULL, '山田', NULL)");
    // Customer 2 is all empty or Null and is filed through FLD3 on the next line, so it follows
    // customer 1 in slot order with an empty name.
    sale.exec("INSERT INTO UserMaster (U_No, Name, Name1, ADR11, ADR21) VALUES (NULL, '', NULL, NULL, NULL)");
    sale.exec("UPDATE UserMaster SET FLD3 = 2 WHERE ID = 2");
    // Customer 3 has Null in U_No and FLD2 and nothing in the other slots, so no folder lists it.
    sale.exec("INSERT INTO UserMaster (U_No, FLD2, Name) VALUES (NULL, NULL, '未分類')");

    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    QCOMPARE(column(w->folderList(), 0), QStringList{QString()});
    QCOMPARE(w->shownFolder(), 2);
    QCOMPARE(column(w->customerList(), 0), (QStringList{QStringLiteral("山田"), QString()}));
    // Column 2 is empty both for a Null EMAIL1 and where EMAIL1 was never set.
    QCOMPARE(column(w->customerList(), 2), (QStringList{QString(), QString()}));
    QCOMPARE(w->userListRows()[0].Name1, QStringLiteral("山田"));
    // a Null slot is empty: the customer filed nowhere shows only in the listing of -1
    w->ListCustomersInFolder(-1);
    // The listing of -1 lists all three rows, customer 3 included.
    QCOMPARE(w->customerList()->topLevelItemCount(), 3);
}

void UserMasterTest::closingKeys_data()
{
    // Of the four modes, only mode 1 closes the window on Enter.
    QTest::addColumn<int>("pickMode");
    QTest::addColumn<bool>("enterCloses");
    QTest::newRow("mode 0") << 0 << false;
    QTest::newRow("mode 1") << 1 << true;
    QTest::newRow("mode 2") << 2 << false;
    QTest::newRow("mode 3") << 3 << false;
}

void UserMasterTest::closingKeys()
{
    QFETCH(int, pickMode);
    QFETCH(bool, enterCloses);
    Filed f;
    // Set before opening; the Send button and the closing keys follow this mode.
    f.app.ctx().mail.CustomerPickMode = pickMode;
    QPointer<M_UserMasterForm> w = openMaster(f.app.ctx());
    auto* send = w->findChild<QPushButton*>("SendBtn");
    // SendBtn shows in every mode except 0.
    QCOMPARE(send->isVisible(), pickMode != 0);
    QCOMPARE(send->isEnabled(), pickMode == 1); // a shown customer enables it in mode 1 only
    QTreeWidget* list = w->customerList();

    QTest::keyClick(list, Qt::Key_Return);
    // Closed means destroyed or hidden; either one counts.
    QCOMPARE(w.isNull() || !w->isVisible(), enterCloses);
    if (enterCloses)
        return;
    // In modes 0, 2 and 3 a double click on the first customer leaves the window open.
    doubleClickLine(list, 0);
    QVERIFY(w->isVisible());
    // Nothing was edited, so Esc closes without asking, and Prompt::asked stays empty.
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
    QVERIFY(Prompt::asked().isEmpty());

    if (pickMode == 0) {
        // a double click closes in pick mode only
        f.app.ctx().mail.CustomerPickMode = 1;
        // The same list reopened in mode 1, where a double click on the first customer closes the
        // window.
        QPointer<M_UserMasterForm> again = openMaster(f.app.ctx());
        doubleClickLine(again->customerList(), 0);
        QTRY_VERIFY(again.isNull());
    }
}

void UserMasterTest::escAsksWhenThereAreUnsavedEdits()
{
    Filed f;
    QPointer<M_UserMasterForm> w = openMaster(f.app.ctx());
    clickLine(w->folderList(), 1);
    auto* name = w->findChild<QLineEdit*>("NameText_0");
    QCOMPARE(name->text(), QString()); // 山田 太郎 holds Name only
    auto* given = w->findChild<QLineEdit*>("FuriText_0");
    // Typing into FuriText_0 counts as an unsaved edit and enables UpDateBtn; Esc then asks before
    // closing.
    typeText(given, QStringLiteral("やまだ"));
    auto* apply = w->findChild<QPushButton*>("UpDateBtn");
    QVERIFY(apply->isEnabled());

    // No: the window closes and nothing is written
    Prompt::queueAnswer(msg::No);
    QTest::keyClick(w->customerList(), Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
    const PromptRecord asked = Prompt::last();
    QCOMPARE(asked.text, QStringLiteral("内容が変更されていますが、登録しますか？"));
    QCOMPARE(asked.title, QStringLiteral("登録確認"));
    QCOMPARE(asked.buttons, (QList<int>{msg::Yes, msg::No}));
    QCOMPARE(asked.style & 0x70, msg::Exclamation);
    // FuriText_0 writes to Furi1 of 山田 太郎's row (f.both), so this reads back what a save would
    // store.
    const auto furi = [&] {
        return db::Database("saledata").selectOne("SELECT Furi1 FROM UserMaster WHERE ID = ?", {f.both})
            ->text("Furi1");
    };
    // The answer No left the column empty.
    QCOMPARE(furi(), QString());

    // Yes: saved, then closed
    w = openMaster(f.app.ctx());
    clickLine(w->folderList(), 1);
    typeText(w->findChild<QLineEdit*>("FuriText_0"), QStringLiteral("やまだ"));
    Prompt::queueAnswer(msg::Yes);
    QTest::keyClick(w->customerList(), Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
    QCOMPARE(furi(), QStringLiteral("やまだ"));
}

void UserMasterTest::unreadableDatabases()
{
    TestApp app;
    // Closing every connection first lets the three database files be overwritten with 4096 bytes
    // of 'x', so every open or read of them fails.
    db::Database::closeAll();
    for (const char* name : {"saledata.db", "optiondata.db", "masterdata.db"})
        writeFile(app.path(name), QByteArray(4096, 'x'));
    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    // told once, every read that failed with the cause, the window usable with what it has
    QCOMPARE(Prompt::asked().size(), 1);
    for (const PromptRecord& r : Prompt::asked()) {
        QCOMPARE(r.title, QStringLiteral("エラー"));
        QVERIFY2(r.text.count(QStringLiteral("を読み込めませんでした。\n")) >= 3, qPrintable(r.text));
        QVERIFY2(!r.text.section('\n', -1).isEmpty() && !r.text.section('\n', -1).endsWith(QStringLiteral("でした。")),
                 qPrintable(r.text));
    }
    // With nothing readable, the window falls back: default widths, the 47 built-in prefecture
    // names, empty folder and customer lists, and -223 written to e-mail.log.
    QCOMPARE(w->columnWidths(), (QList<int>{1525, 1525, 1144}));
    auto* pref = w->findChild<QComboBox*>("Addr11");
    QCOMPARE(pref->count(), 47);
    QCOMPARE(pref->itemText(12), QStringLiteral("東京都"));
    QCOMPARE(w->folderList()->topLevelItemCount(), 0);
    QCOMPARE(w->customerList()->topLevelItemCount(), 0);
    QVERIFY(readFile(app.path("e-mail.log")).contains("-223"));
    w->close();
    QTRY_VERIFY(w.isNull());
}

void UserMasterTest::sexOptionsShareOneColumn()
{
    Filed f;
    // SEX 2 shows as SexFlg_1 and SEX -1 as neither button; the check after the Apply click shows
    // that SexFlg_0 stores 1, so both buttons write the one SEX column.
    db::Database("saledata").exec("UPDATE UserMaster SET SEX = 2 WHERE ID = ?", {f.both});
    db::Database("saledata").exec("UPDATE UserMaster SET SEX = -1 WHERE ID = ?", {f.parts});
    QPointer<M_UserMasterForm> w = openMaster(f.app.ctx());
    clickLine(w->folderList(), 1);
    auto* female = w->findChild<QRadioButton*>("SexFlg_0");
    auto* male = w->findChild<QRadioButton*>("SexFlg_1");
    QVERIFY(!female->isChecked() && male->isChecked());
    // Loading a customer into the fields is not an edit, so UpDateBtn stays disabled.
    QVERIFY(!w->findChild<QPushButton*>("UpDateBtn")->isEnabled());
    clickLine(w->customerList(), 1); // SEX -1: neither chosen
    QVERIFY(!female->isChecked() && !male->isChecked());
    QTest::mouseClick(female, Qt::LeftButton);
    QVERIFY(w->findChild<QPushButton*>("UpDateBtn")->isEnabled());
    QTest::mouseClick(w->findChild<QPushButton*>("UpDateBtn"), Qt::LeftButton);
    QCOMPARE(db::Database("saledata").selectOne("SELECT SEX FROM UserMaster WHERE ID = ?", {f.parts})->num("SEX"), 1);
    w->close();
}

void UserMasterTest::controls()
{
    TestApp app;
    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    // Each button is found by object name; its caption is compared only when non-empty, but its
    // tooltip is always compared, so an empty tip means the button has none.
    const struct {
        const char* name;
        QString caption; // empty: not checked (a picture)
        QString tip;
    } buttons[] = {
        {"SrchBtn", QStringLiteral("条件検索"), QStringLiteral("顧客名を条件付検索ができます。")},
        {"HelpBtn", QString(), QStringLiteral("HELPを参照できます")},
        {"PrnBtn", QStringLiteral("印刷"), QString()},
        {"NewMakeBtn", QStringLiteral("新規作成"), QStringLiteral("顧客名を新規作成します。")},
        {"DelBtn", QStringLiteral("削除"), QStringLiteral("表示されている顧客名を削除します。")},
        {"SendBtn", QStringLiteral("転送"), QStringLiteral("表示されている顧客名を転送します。")},
        {"CloseBtn", QStringLiteral("閉じる"), QStringLiteral("顧客登録を閉じます。")},
        {"UpDateBtn", QStringLiteral("適用"), QStringLiteral("編集された内容を更新します。")},
        {"SrchBtn2", QStringLiteral("実行"), QString()},
        {"AdrBtn", QStringLiteral("住所"), QString()},
        {"PostBtn", QStringLiteral("〒"), QString()},
        {"SexFlg_0", QStringLiteral("女性"), QString()},
        {"SexFlg_1", QStringLiteral("男性"), QString()},
    };
    for (const auto& expected : buttons) {
        auto* b = w->findChild<QAbstractButton*>(expected.name);
        QVERIFY2(b, expected.name);
        if (!expected.caption.isEmpty())
            QCOMPARE(b->text(), expected.caption);
        QCOMPARE(b->toolTip(), expected.tip);
    }
    QCOMPARE(w->windowTitle(), QStringLiteral("顧客登録"));
    QCOMPARE(w->findChild<QWidget*>("ClientArea")->size(), QSize(819, 383));
    QCOMPARE(w->customerList()->headerItem()->text(2), QStringLiteral("メールアドレス"));
    QCOMPARE(w->customerList()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(w->folderList()->headerItem()->text(0), QStringLiteral("フォルダ"));
    auto* tab = w->findChild<QTabWidget*>("SSTab1");
    QCOMPARE(tab->count(), 1);
    QCOMPARE(tab->tabText(0), QStringLiteral("顧客情報"));
    QStringList menu;
    // Flattens the File menu to "objectName text", with "-" for a separator, so names, captions,
    // order and separators are checked in one comparison.
    for (QAction* a : w->findChild<QMenu*>("mnFile")->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + ' ' + a->text());
    QCOMPARE(menu, (QStringList{QStringLiteral("mnCSVRead CSVファイル読込(&R)"),
                                QStringLiteral("mnCSVWrite CSVファイル保存(&W)"), QStringLiteral("-"),
                                QStringLiteral("mnFolderMake フォルダ作成(&M)")}));
    // one instance: opening again brings the open one
    QCOMPARE(WindowRegistry::show<M_UserMasterForm>(app.ctx()), w.data());
}

void UserMasterTest::prefectureList()
{
    TestApp app;
    // Renames zone 13 and adds zone 48, so the list is taken from Zonemaster: with IDs 1 to 48
    // here, ID n lands at index n - 1.
    db::Database("masterdata").exec("UPDATE Zonemaster SET ADR_NAME = ? WHERE ID = 13", {QStringLiteral("東京都（本店）")});
    db::Database("masterdata").insert("Zonemaster", {{"ID", 48}, {"ADR_NAME", QStringLiteral("海外")}});
    {
        QPointer<M_UserMasterForm> w = openMaster(app.ctx());
        auto* pref = w->findChild<QComboBox*>("Addr11");
        QCOMPARE(pref->count(), 48);
        QCOMPARE(pref->itemText(12), QStringLiteral("東京都（本店）"));
        QCOMPARE(pref->itemText(47), QStringLiteral("海外"));
        // No prefecture is chosen when the window opens.
        QCOMPARE(pref->currentText(), QString());
        w->close();
        QTRY_VERIFY(w.isNull());
    }
    // an empty table keeps the 47 built-in names
    db::Database("masterdata").exec("DELETE FROM Zonemaster");
    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    auto* pref = w->findChild<QComboBox*>("Addr11");
    QCOMPARE(pref->count(), 47);
    QCOMPARE(pref->itemText(0), QStringLiteral("北海道"));
    QCOMPARE(pref->itemText(46), QStringLiteral("沖縄県"));
    w->close();
}

void UserMasterTest::helpAndNotice()
{
    TestApp app;
    // With no customer at all, the window shows the notice.
    db::Database("saledata").exec("DELETE FROM UserMaster");
    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    // the notice cannot be typed over
    auto* notice = w->findChild<QLineEdit*>("KeikokuLabel");
    QVERIFY(notice->isVisible());
    // Typing and Backspace leave the notice text as it was.
    typeText(notice, QStringLiteral("あいう"));
    QTest::keyClick(notice, Qt::Key_Backspace);
    QCOMPARE(notice->text(), QStringLiteral("新規ボタンを押してください。"));
    // with no customer shown, what is typed enables nothing
    typeText(w->findChild<QLineEdit*>("BornDay"), "1970/1/1");
    QVERIFY(!w->findChild<QPushButton*>("UpDateBtn")->isEnabled());

    // the manual viewer shows modal over the master
    QString page;
    bool modal = false;
    // Records the page and modality of the manual dialog, then closes any dialog so the modal call
    // returns.
    WindowRegistry::setModalHook([&](QDialog* d) {
        if (auto* help = qobject_cast<HelpForm*>(d)) {
            page = help->page();
            modal = help->isModal();
        }
        d->close();
    });
    QTest::mouseClick(w->findChild<QPushButton*>("HelpBtn"), Qt::LeftButton);
    // Cleared right after the click, so the hook cannot catch a later dialog of this test.
    WindowRegistry::setModalHook({});
    QVERIFY(modal);
    QCOMPARE(page, QStringLiteral("\\MANUAL\\user_master.html"));
    // The page named by the viewer must exist under manual/pages of the source directory given in
    // the environment, and the index must link to it.
    const QString pages = qEnvironmentVariable("MILTEA_SOURCE_DIR") + "/manual/pages/";
    QVERIFY(QFile::exists(pages + "user_master.html"));
    QVERIFY(readFile(pages + "index.html").contains("href=\"user_master.html\""));
    w->close();
}

// QTEST_MAIN builds the application and runs every private slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(UserMasterTest)
#include "tst_usermaster.moc"
