// The main window: frame, position, folder and project lists.
#include "mainwindowfixture.h"

#include "app/startup.h"
#include "mail/keyring.h"
#include "mainwindow/menucommands.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"
#include "support/writelockholder.h"

#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolBar>

#include <optional>

using namespace fixture;

// Qt Test runs each private slot below as a test, and each slot ending in _data supplies the rows
// the same-named test runs once per row; every test builds its own TestApp, so database contents
// do not carry from one test to the next.
class MenuFormTest : public QObject {
    Q_OBJECT
private slots:
    void frameAndDefaultOptions();
    void positionAndWidthsSurviveRestart();
    void savedPositionOffScreenIsPulledBack();
    void folderClickListsItsProjects();
    void emptyFolderDisablesThePane();
    void exitAsksToSaveFirst_data();
    void exitAsksToSaveFirst();
    void exitWhoseSaveFailsKeepsTheProgram_data();
    void exitWhoseSaveFailsKeepsTheProgram();
    void startWhileAnotherCopyHoldsADatabase_data();
    void startWhileAnotherCopyHoldsADatabase();
};

void MenuFormTest::frameAndDefaultOptions()
{
    TestApp app;
    MenuForm form(app.ctx());
    QCOMPARE(form.windowTitle(), QStringLiteral("ミルテア"));
    // The frame is laid out in twips and converted, so 15375 x 6540 twips become the pixel size
    // the form must have.
    QCOMPARE(form.size(), QSize(twips::toPixels(15375), twips::toPixels(6540)));
    // Equal minimum and maximum sizes pin the window to that one size, so the user cannot resize
    // it.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QTabWidget* tabs = form.findChild<QTabWidget*>("SSTab1");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("物件情報"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("スケジュール"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("写真フォルダ"));
    QCOMPARE(tabs->currentIndex(), 0);
    auto* shu1 = form.findChild<QComboBox*>("Shu1");
    auto* shu2 = form.findChild<QComboBox*>("Shu2");
    QCOMPARE(shu1->count(), 6);
    QCOMPARE(shu1->itemText(0), QStringLiteral("国"));
    QCOMPARE(shu2->count(), 15);
    // Shu1 holds its six entries but starts with none chosen.
    QCOMPARE(shu1->currentText(), QString());

    // An empty OptionMaster gets its one default row.
    const auto rows = db::Database("optiondata").select("SELECT * FROM OptionMaster");
    // Building the form alone must add exactly one row when the table is empty; a second form must
    // not add another.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].num("STUP"), 0);
    QCOMPARE(rows[0].num("TIMflg"), 0);
    QCOMPARE(rows[0].num("TIMERdt"), 1);
    QCOMPARE(rows[0].num("BLODflg"), 0);
    // A null USR_TOP stands for "no saved position yet"; the exit tests later check that closing
    // fills it.
    QVERIFY(rows[0].isNull("USR_TOP"));
    QCOMPARE(app.ctx().options.values.TIMERdt, 1);
    QCOMPARE(app.ctx().options.values.BOLD_CNT, 1);
    // both project-list columns a third of the list's width
    QTreeWidget* list = form.projectList();
    // The default widths use integer division, so a list 500 pixels wide gives columns of 166.
    QCOMPARE(list->header()->sectionSize(0), list->width() / 3);
    QCOMPARE(list->header()->sectionSize(1), list->width() / 3);
    // the toolbar starts with nothing to save
    QVERIFY(!saveButton(form)->isEnabled());
}

void MenuFormTest::positionAndWidthsSurviveRestart()
{
    TestApp app;
    {
        MenuForm form(app.ctx());
        form.show();
        // Moving and resizing only take effect reliably on an exposed window, so the test waits
        // for it first.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.move(40, 30);
        form.projectList()->header()->resizeSection(0, 123);
        form.projectList()->header()->resizeSection(1, 77);
        form.close();
    }
    const auto row = db::Database("optiondata").selectOne("SELECT * FROM OptionMaster");
    // Widths are stored in twips at 15 a pixel: 123 pixels become 1845 and 77 become 1155.
    QCOMPARE(row->num("U_C1"), 123 * 15);
    QCOMPARE(row->num("U_C2"), 77 * 15);
    // No third column was resized, so U_C3 stays 0.
    QCOMPARE(row->num("U_C3"), 0);
    // The position is stored as a real, so it is rounded before comparing: 40 pixels gives 600
    // twips.
    QCOMPARE(qRound(row->real("USR_LEFT")), 40 * 15);
    QCOMPARE(qRound(row->real("USR_TOP")), 30 * 15);
    // Saving updates the single existing row rather than appending one.
    QCOMPARE(db::Database("optiondata").select("SELECT ID FROM OptionMaster").size(), 1);

    // A second form in the same context reads the saved row back and restores position and widths.
    MenuForm again(app.ctx());
    QCOMPARE(again.pos(), QPoint(40, 30));
    QCOMPARE(again.projectList()->header()->sectionSize(0), 123);
    QCOMPARE(again.projectList()->header()->sectionSize(1), 77);
}

void MenuFormTest::savedPositionOffScreenIsPulledBack()
{
    TestApp app;
    // The row is inserted before the form is built, so the form reads this position instead of
    // creating the default row.
    db::Database("optiondata").insert("OptionMaster", {{"USR_LEFT", -40000}, {"USR_TOP", 300},
                                                       {"U_C1", 0}});
    MenuForm form(app.ctx());
    // at least 2000 twips of the window stay on the screen
    QCOMPARE(form.pos().x() + form.width(), twips::toPixels(2000));
    // The top of 300 twips is on the screen and is kept: 300 / 15 = 20 pixels.
    QCOMPARE(form.pos().y(), 20);
    // a width of 0 falls back to a third of the list
    QCOMPARE(form.projectList()->header()->sectionSize(0), form.projectList()->width() / 3);
}

void MenuFormTest::folderClickListsItsProjects()
{
    TestApp app;
    // Office fills the databases with two folders and the projects a, b and c that the checks
    // below refer to.
    Office office;
    MenuForm form(app.ctx());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(lines(form.folderList()), (QStringList{QStringLiteral("物件"), QStringLiteral("工事中")}));
    QCOMPARE(lines(form.projectList()),
             (QStringList{QStringLiteral("山田邸新築工事"), QStringLiteral("佐藤ビル改修")}));
    QCOMPARE(lineText(form.projectList(), 0, 1), QStringLiteral("山田邸"));
    // The first folder line gives currentFolder 1 and the second gives 2, so the value is not the
    // row index.
    QCOMPARE(form.currentFolder(), 1);
    // the first project is loaded at the first activation
    QCOMPARE(app.ctx().project.CurrentProjectKey.B_ID, office.a);

    clickLine(form.folderList(), 1);
    QCOMPARE(form.currentFolder(), 2);
    QCOMPARE(lines(form.projectList()), QStringList{QStringLiteral("鈴木倉庫")});
    // userListRows matches the project list, one row per listed project carrying its B_ID.
    QCOMPARE(form.userListRows().size(), 1);
    QCOMPARE(form.userListRows()[0].B_ID, office.c);
    // Choosing a folder also loads its first project into the context.
    QCOMPARE(app.ctx().project.CurrentProjectKey.B_ID, office.c);

    clickLine(form.folderList(), 0);
    QCOMPARE(form.userListRows().size(), 2);
    QCOMPARE(form.userListRows()[1].B_ID, office.b);
    // None of these clicks may raise a prompt.
    QCOMPARE(Prompt::asked().size(), 0);
}

void MenuFormTest::emptyFolderDisablesThePane()
{
    TestApp app;
    Office office;
    // A folder with no name is added, so it appears as a third, empty line.
    db::Database("saledata").insert("KentikuNusiFlder", {{"F_ID", 7}}); // name left Null
    MenuForm form(app.ctx());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(lineText(form.folderList(), 2), QString());
    clickLine(form.folderList(), 2);
    // A folder without projects disables the project fields, the DelVoucher action and the save
    // button.
    QCOMPARE(form.projectList()->topLevelItemCount(), 0);
    QVERIFY(!edit(form, "Kouji")->isEnabled());
    QVERIFY(!form.findChild<QAction*>("DelVoucher")->isEnabled());
    QVERIFY(!saveButton(form)->isEnabled());
    // Choosing a folder with projects again turns the fields back on.
    clickLine(form.folderList(), 0);
    QVERIFY(edit(form, "Kouji")->isEnabled());
}

void MenuFormTest::exitAsksToSaveFirst_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<int>("answer");
    // The answers are stored as int because Prompt takes and compares plain ints.
    QTest::newRow("close box, yes") << false << int(msg::Yes);
    QTest::newRow("close box, no") << false << int(msg::No);
    QTest::newRow("exit, yes") << true << int(msg::Yes);
    QTest::newRow("exit, no") << true << int(msg::No);
}

void MenuFormTest::exitAsksToSaveFirst()
{
    QFETCH(bool, byMenu);
    QFETCH(int, answer);
    TestApp app;
    Office office;
    // An existing workbook at the output path lets the test confirm that exiting leaves it in
    // place.
    app.ctx().excel.OutputBookPath = app.path("確認申請書.xlsx");
    writeFile(app.ctx().excel.OutputBookPath, "book");
    MenuForm form(app.ctx());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLineEdit* kouji = edit(form, "Kouji");
    kouji->setFocus();
    // end(false) moves the cursor to the end without selecting, so the typed text is appended and
    // not substituted.
    kouji->end(false);
    typeText(kouji, QStringLiteral("（第二期）"));
    // The queued answer is used by the save question that the edit triggers on exit.
    Prompt::queueAnswer(answer);
    if (byMenu)
        form.ExitApplication();
    else
        form.close();
    // Both routes close the window whichever answer was given.
    QVERIFY(!form.isVisible());
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("内容が変更されていますが、登録しますか？"));
    QCOMPARE(Prompt::last().style, msg::YesNo | msg::Exclamation);
    const QString kept = db::Database("kakunin")
                             .selectOne("SELECT Kouji FROM GAIYOU WHERE ID = ?", {office.a})
                             ->text("Kouji");
    // Yes stores the edited name, while No leaves the stored name unchanged.
    QCOMPARE(kept, answer == msg::Yes ? QStringLiteral("山田邸新築工事（第二期）")
                                      : QStringLiteral("山田邸新築工事"));
    // the position is saved either way; the user's workbook is left as it is
    QVERIFY(!db::Database("optiondata").selectOne("SELECT * FROM OptionMaster")->isNull("USR_TOP"));
    QVERIFY(QFile::exists(app.path("確認申請書.xlsx")));
}

void MenuFormTest::exitWhoseSaveFailsKeepsTheProgram_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("close box") << false;
    QTest::newRow("exit") << true;
}

void MenuFormTest::exitWhoseSaveFailsKeepsTheProgram()
{
    QFETCH(bool, byMenu);
    TestApp app;
    Office office;
    MenuForm form(app.ctx());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLineEdit* kouji = edit(form, "Kouji");
    kouji->setFocus();
    kouji->end(false);
    typeText(kouji, QStringLiteral("（第二期）"));
    // The trigger aborts every update of GAIYOU with SQLite's locked message, so the save fails
    // while reads still work.
    db::Database("kakunin").exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON GAIYOU BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
    Prompt::queueAnswer(msg::Yes);
    if (byMenu)
        form.ExitApplication();
    else
        form.close();
    // the failure is told, and the window stays with what was typed, to be saved again
    QCOMPARE(Prompt::asked().size(), 2);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("物件情報を登録できませんでした。")));
    QVERIFY(form.isVisible());
    QCOMPARE(kouji->text(), QStringLiteral("山田邸新築工事（第二期）"));
    QVERIFY(saveButton(form)->isEnabled());

    // once the database writes again, the next exit saves it
    db::Database("kakunin").exec("DROP TRIGGER refuse");
    Prompt::queueAnswer(msg::Yes);
    if (byMenu)
        form.ExitApplication();
    else
        form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(db::Database("kakunin").selectOne("SELECT Kouji FROM GAIYOU WHERE ID = ?", {office.a})->text("Kouji"),
             QStringLiteral("山田邸新築工事（第二期）"));
}

namespace {

// A statement of another copy of the program (another version of it) on one of the databases.
void anotherCopyRuns(const QString& database, const QString& sql)
{
    {
        // A separate connection name keeps this second connection apart from the program's own
        // connections to the same file.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "anothercopy");
        other.setDatabaseName(db::Database(database).path());
        QVERIFY(other.open());
        QSqlQuery q(other);
        // Like any QVERIFY, a failure here returns from this helper only, and the calling test
        // goes on.
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    // The connection and query go out of scope at the closing brace first, since Qt can only
    // remove a connection cleanly once nothing uses it.
    QSqlDatabase::removeDatabase("anothercopy");
}

} // namespace

void MenuFormTest::startWhileAnotherCopyHoldsADatabase_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("change");   // another version's statement; none: the file held
    QTest::addColumn<QStringList>("told"); // by the start, in order
    QTest::addColumn<QString>("sheet");    // asked for afterwards ("": it opens)
    // Messages are built from these parts, so a row states which cause and which advice line it
    // expects.
    const QString busy = QStringLiteral("他のプログラムが使用中です。");
    const QString changed = QStringLiteral("データベースが別のバージョンのプログラムによって変更されています。");
    const QString lists = QStringLiteral("データベースを読み書きできませんでした。\n");
    const QString unlisted = QStringLiteral("物件の一覧を読み込めませんでした。\n");
    const QString again = QStringLiteral("\nしばらくしてから、もう一度フォルダを選んでください。");
    const QString restart = QStringLiteral("\nしばらくしてから、システムを起動し直してください。");
    // An empty change means the test holds the file locked instead of altering it.
    QTest::newRow("masterdata held")
        << "masterdata" << QString()
        << QStringList{QStringLiteral("建築主の種別の一覧、業種の一覧を読み込めませんでした。\n") + busy} << QString();
    QTest::newRow("optiondata held") << "optiondata" << QString()
                                     << QStringList{QStringLiteral("画面の位置を読み込めませんでした。\n") + busy}
                                     << QString();
    // saledata and kakunin differ only in the advice: restart the system versus choose the folder
    // again.
    QTest::newRow("saledata held") << "saledata" << QString() << QStringList{lists + busy}
                                   << unlisted + busy + restart;
    QTest::newRow("kakunin held") << "kakunin" << QString() << QStringList{lists + busy} << unlisted + busy + again;
    QTest::newRow("anotheroption held")
        << "anotheroption" << QString() << QStringList{QStringLiteral("物件データを読み込めませんでした。\n") + busy}
        << QStringLiteral("物件データを読み込めませんでした。\n") + busy
               + QStringLiteral("\nしばらくしてから、もう一度物件を選んでください。");
    // Holding maildata shows nothing at start and the sheet still opens.
    QTest::newRow("maildata held") << "maildata" << QString() << QStringList() << QString();
    // Renaming a column stands for another version's schema, and the messages use the "changed"
    // cause instead of "busy".
    QTest::newRow("a list's column renamed")
        << "masterdata" << "ALTER TABLE UserType RENAME COLUMN USER_TYPE TO USER_KIND"
        << QStringList{QStringLiteral("建築主の種別の一覧を読み込めませんでした。\n") + changed} << QString();
    QTest::newRow("the folders' column renamed")
        << "saledata" << "ALTER TABLE KentikuNusiFlder RENAME COLUMN Folder TO FolderName"
        << QStringList{lists + changed} << unlisted + changed + restart;
    QTest::newRow("the projects' column renamed")
        << "kakunin" << "ALTER TABLE GAIYOU RENAME COLUMN Kouji TO KoujiName"
        << QStringList{lists + changed} << unlisted + changed + again;
}

// Another copy holds a database (a long import, a copy stopped inside a write) from just after
// this copy's database check until past the wait, or another version changed a table the start
// reads: the main window is built and shown all the same, told once what could not be read,
// offers no typing for a project it does not hold, and never sends the office to make a project
// that exists. Once the other copy lets go, the window goes on.
void MenuFormTest::startWhileAnotherCopyHoldsADatabase()
{
    QFETCH(QString, database);
    QFETCH(QString, change);
    QFETCH(QStringList, told);
    QFETCH(QString, sheet);
    TestApp app(false);
    // The database check runs before the lock is taken, so it passes and only the later reads meet
    // the held file.
    QVERIFY(PrepareDatabases()); // the start's database check
    Office office;
    std::optional<WriteLockHolder> other;
    if (change.isEmpty()) {
        // An exclusive lock on the database file, released further on by letGo.
        other.emplace(db::Database(database).path(), 600000, WriteLockHolder::Hold::Exclusive);
        QVERIFY(other->held());
    } else {
        anotherCopyRuns(database, change);
    }
    // Clearing the record means only messages from the remaining start are compared.
    Prompt::reset();

    // the rest of the start, as the program makes it
    RemoveLeftovers(app.folder());
    keyring::RemoveLeftPasswords();
    MenuForm form(app.ctx());
    showActive(form);
    QStringList asked;
    for (const PromptRecord& r : Prompt::asked())
        asked << r.text;
    QCOMPARE(asked, told);
    // A project must be loaded exactly in the rows where the sheet is expected to open.
    const bool held = app.ctx().project.loaded();
    QCOMPARE(held, sheet.isEmpty());
    QCOMPARE(edit(form, "Kouji")->isEnabled(), held);
    if (held)
        QCOMPARE(edit(form, "Kouji")->text(), QStringLiteral("山田邸新築工事"));
    // The lock is released before the toolbar click, so the outcome depends on what the window
    // kept and not on the lock.
    if (other)
        other->letGo();
    other.reset();

    // a sheet asked for: it opens on the project shown, or tells why none is
    Prompt::reset();
    QAction* outline = form.commands()->action("btnKentukuNushi");
    QWidget* button = form.commands()->toolbar()->widgetForAction(outline);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
    if (sheet.isEmpty()) {
        // The action opens one window, and closeAll keeps it from carrying over into the next row.
        QCOMPARE(WindowRegistry::openWindows().size(), 1);
        WindowRegistry::closeAll();
        return;
    }
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, sheet);
    QCOMPARE(Prompt::last().title, QStringLiteral("警告"));
    QVERIFY(WindowRegistry::openWindows().isEmpty());
    // Rows with a renamed column stop here because the schema stays changed, and so do rows whose
    // folder list is empty.
    if (!change.isEmpty() || form.folderList()->topLevelItemCount() == 0)
        return;
    // the held project is read once chosen again
    Prompt::reset();
    // With no projects listed, choosing the folder reloads the list; otherwise choosing the
    // project reads it directly.
    if (form.projectList()->topLevelItemCount() == 0)
        clickLine(form.folderList(), 0);
    else
        clickLine(form.projectList(), 0);
    // With the lock gone, choosing again raises no prompt and loads project a with its name
    // editable.
    QCOMPARE(Prompt::asked().size(), 0);
    QCOMPARE(app.ctx().project.CurrentProjectKey.B_ID, office.a);
    QVERIFY(edit(form, "Kouji")->isEnabled());
    QCOMPARE(edit(form, "Kouji")->text(), QStringLiteral("山田邸新築工事"));
}

// QTEST_MAIN supplies main, which creates the application object and runs every test slot.
QTEST_MAIN(MenuFormTest)
#include "tst_menuform.moc"
