// The main window's project commands: new project, save of the pane fields, delete.
#include "mainwindowfixture.h"

#include "platform/errorlog.h"
#include "platform/appfolder.h"
#include "platform/prompt.h"
#include "project/projecttables.h"
#include "mainwindow/menucommands.h"
#include "support/intheway.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QToolBar>
#include <QSqlError>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace fixture;

namespace {

// Another copy of the program writing the same database file.
void otherUserRuns(const QString& sql, const QVariantList& params = {})
{
    {
        // Opens a second SQLite connection of its own to the program's kakunin.db, so its writes
        // reach the file from outside the form's connections, as another running copy would.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "otheruser");
        other.setDatabaseName(AppPath("kakunin.db"));
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.prepare(sql));
        // Each value binds, in order, to the next ? placeholder of the prepared statement.
        for (const QVariant& p : params)
            q.addBindValue(p);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // The inner block has destroyed the connection handle and the query by here; removing the
    // named connection while either still lived would leave it in use.
    QSqlDatabase::removeDatabase("otheruser");
}

// Reads one column of the row whose B_ID is key. Column and table are written into the SQL text
// and only the key is bound. The default table GAIYOU holds the pane fields the tests edit.
QString stored(qint64 key, const QString& column, const QString& table = "GAIYOU")
{
    return db::Database("kakunin")
        .selectOne(QStringLiteral("SELECT %1 FROM %2 WHERE B_ID = ?").arg(column, table), {key})
        ->text(column);
}

// Focusing and selecting all first makes the typed text replace the whole old value rather than
// add to it, the way a user types over a field.
void replaceText(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    typeText(e, text);
}

// Counts GAIYOU rows, one per project as the new-project test expects, so this is the number of
// projects in the store.
int projectCount()
{
    return int(db::Database("kakunin").selectOne("SELECT COUNT(*) AS n FROM GAIYOU")->num("n"));
}

// Lists the photo folders beside the database; tests take it before and after a command to find
// which folders the command made or removed.
QStringList photoFolders()
{
    return QDir(AppFolder()).entryList({"PHOTOFLD*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

// Each slot starts from its own fixture and answers the form's questions through the queued Prompt
// answers, then checks the database, the folders on disk and what the window shows.
class ProjectCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void photoFolderName_data();
    void photoFolderName();
    void newProjectIsCreatedWholeAndLoaded();
    void newProjectsInOneSecondGetTheirOwnFolders();
    void firstProjectOfAFreshInstallation();
    void failedNewProjectLeavesNothing();
    void newProjectAsksToSaveFirst();
    void saveWritesOnlyTheEditedFields();
    void changeByAnotherUserIsKept_data();
    void changeByAnotherUserIsKept();
    void failedSaveSaysSoAndKeepsTheEdits();
    void saveGoesThroughOnceTheDatabaseTakesWritesAgain();
    void siteRowDeletedMeanwhile();
    void deleteRemovesTheSelectedProjects();
    void deleteAsksAboutEditsOfAProjectThatStays();
    void deleteAnsweredNoChangesNothing_data();
    void deleteAnsweredNoChangesNothing();
};

// Month, day and hour go in without leading zeros, minutes and seconds with two digits: 2005-03-07
// 14:05:07 gives 2005, 3, 7, 14, 05, 07 after the prefix.
void ProjectCommandsTest::photoFolderName_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("name");
    QTest::newRow("no leading zeros") << QDateTime(QDate(2005, 12, 31), QTime(9, 5, 7))
                                      << "PHOTOFLD2005123190507";
    QTest::newRow("afternoon") << QDateTime(QDate(2005, 3, 7), QTime(14, 5, 7))
                               << "PHOTOFLD200537140507";
}

void ProjectCommandsTest::photoFolderName()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, name);
    QCOMPARE(MenuForm::PhotoFolderName(when), name);
}

void ProjectCommandsTest::newProjectIsCreatedWholeAndLoaded()
{
    Shown s;
    clickLine(s.form.folderList(), 1);
    const QStringList before = photoFolders();
    s.form.NewProject();
    // Nothing was edited before the command, so it must not ask to save first.
    QCOMPARE(Prompt::asked().size(), 0);
    QCOMPARE(lines(s.form.projectList()),
             (QStringList{QStringLiteral("鈴木倉庫"), QStringLiteral("<新規>")}));
    // The new project is the last line of the list, and it is both the form's loaded project and
    // the context's current one.
    const qint64 key = s.form.userListRows().last().B_ID;
    QCOMPARE(s.form.loadedProjectKey(), key);
    QCOMPARE(s.app.ctx().project.CurrentProjectKey.B_ID, key);
    QTreeWidget* list = s.form.projectList();
    QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 1);
    // every row of every project table
    const QHash<QString, int> expected{{"GAIYOU", 1}, {"SHIKICHI", 1}, {"TATEMONOBETU", 3},
                                       {"KAIBETU", 18}, {"KANRYOU", 1}, {"KOUJI", 1},
                                       {"BOUKA", 1}, {"ININ", 1}, {"GYOUMU", 1}, {"SCHEDULE", 1}};
    for (const QString& table : project::ProjectTableNames())
        QCOMPARE(rowsOf(table, key), expected.value(table));
    QCOMPARE(stored(key, "FLD").toLongLong(), 2);
    // The single schedule row is dated the current year and month and has no title.
    QCOMPARE(stored(key, "SCJ_YEAR", "SCHEDULE"), QString::number(QDate::currentDate().year()));
    QCOMPARE(stored(key, "SCJ_MONTH", "SCHEDULE"), QString::number(QDate::currentDate().month()));
    QCOMPARE(stored(key, "SCJ_TITLE", "SCHEDULE"), QString());
    // its photo folder
    const QString photo = stored(key, "PHOTO_FLD");
    QVERIFY(photo.startsWith("PHOTOFLD"));
    // Its folder name is new, not one that existed before the command, and the folder exists on
    // disk.
    QVERIFY(!before.contains(photo));
    QVERIFY(QDir(AppPath(photo)).exists());
    // loaded, its title selected for typing over
    QLineEdit* kouji = edit(s.form, "Kouji");
    QCOMPARE(kouji->text(), QStringLiteral("<新規>"));
    QCOMPARE(kouji->selectedText(), QStringLiteral("<新規>"));
    QCOMPARE(QApplication::focusWidget(), kouji);
    // A freshly created project counts as unedited, so the save action starts disabled while
    // delete is enabled.
    QVERIFY(!saveButton(s.form)->isEnabled());
    QVERIFY(s.form.findChild<QAction*>("DelVoucher")->isEnabled());
    QCOMPARE(s.app.ctx().project.BuildingCount, 1);
}

void ProjectCommandsTest::newProjectsInOneSecondGetTheirOwnFolders()
{
    Shown s;
    // the names of this second and the next ones are taken already
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 3; ++i)
        QDir(AppFolder()).mkdir(MenuForm::PhotoFolderName(now.addSecs(i)));
    const QStringList before = photoFolders();
    s.form.NewProject();
    s.form.NewProject();
    QCOMPARE(Prompt::asked().size(), 0);
    // The fixture's three projects plus the two new ones.
    QCOMPARE(projectCount(), 5);
    // The two new GAIYOU rows are the only ones with IDs above project c's; the test compares them
    // only with each other and the earlier folder list, so their order does not matter.
    const auto rows = db::Database("kakunin").select("SELECT PHOTO_FLD FROM GAIYOU WHERE ID > ?",
                                                     {s.office.c});
    QCOMPARE(rows.size(), 2);
    const QString first = rows[0].text("PHOTO_FLD");
    const QString second = rows[1].text("PHOTO_FLD");
    QVERIFY(first != second);
    for (const QString& name : {first, second}) {
        QVERIFY(!before.contains(name));
        QVERIFY(QDir(AppPath(name)).exists());
    }
}

void ProjectCommandsTest::firstProjectOfAFreshInstallation()
{
    // A fresh TestApp, with no Shown fixture: one folder line, no projects, and the pane fields
    // disabled until a project exists.
    TestApp app;
    MenuForm form(app.ctx());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(lines(form.folderList()), QStringList{QStringLiteral("物件")});
    QCOMPARE(form.projectList()->topLevelItemCount(), 0);
    QVERIFY(!edit(form, "Kouji")->isEnabled());
    form.NewProject();
    QCOMPARE(Prompt::asked().size(), 0);
    QCOMPARE(lines(form.projectList()), QStringList{QStringLiteral("<新規>")});
    QVERIFY(edit(form, "Kouji")->isEnabled());
    QVERIFY(edit(form, "TelText")->isEnabled());
    QCOMPARE(edit(form, "Kouji")->text(), QStringLiteral("<新規>"));
    // typing over the selected title is an edit to save
    typeText(edit(form, "Kouji"), QStringLiteral("高橋邸"));
    QCOMPARE(edit(form, "Kouji")->text(), QStringLiteral("高橋邸"));
    QVERIFY(saveButton(form)->isEnabled());
    form.SaveProject();
    QCOMPARE(lines(form.projectList()), QStringList{QStringLiteral("高橋邸")});
}

void ProjectCommandsTest::failedNewProjectLeavesNothing()
{
    Shown s;
    const QStringList before = photoFolders();
    // The other connection makes every SCHEDULE insert fail, so the new project's creation is
    // refused at its schedule row.
    otherUserRuns("CREATE TRIGGER refuse BEFORE INSERT ON SCHEDULE BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    s.form.NewProject();
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("新しい物件を作成できませんでした。")));
    // All or nothing: no project table keeps a row with a B_ID above project c's, no photo folder
    // is left behind, and the failure is written to the error log.
    QCOMPARE(projectCount(), 3);
    for (const QString& table : project::ProjectTableNames())
        QCOMPARE(db::Database("kakunin")
                     .selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE B_ID > ?").arg(table),
                                {s.office.c})
                     ->num("n"),
                 0);
    QCOMPARE(photoFolders(), before);
    QVERIFY(QString::fromLocal8Bit(readFile(ErrorLogPath())).size() > 0);
    // the project shown before stays shown
    QCOMPARE(s.form.loadedProjectKey(), s.office.a);
    QCOMPARE(lines(s.form.projectList()).size(), 2);
}

void ProjectCommandsTest::newProjectAsksToSaveFirst()
{
    Shown s;
    // An unsaved edit to project a; NewProject asks whether to save it, and the queued Yes saves
    // it before the new project is made and loaded.
    replaceText(edit(s.form, "Furi1"), QStringLiteral("ヤマダテイ"));
    Prompt::queueAnswer(msg::Yes);
    s.form.NewProject();
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::asked()[0].title, QStringLiteral("登録確認"));
    QCOMPARE(stored(s.office.a, "Furi1"), QStringLiteral("ヤマダテイ"));
    QCOMPARE(edit(s.form, "Kouji")->text(), QStringLiteral("<新規>"));
}

void ProjectCommandsTest::saveWritesOnlyTheEditedFields()
{
    Shown s;
    // meanwhile another user fills a field this user leaves alone
    otherUserRuns("UPDATE GAIYOU SET Furi1 = ? WHERE ID = ?", {QStringLiteral("ヤマダ"), s.office.a});
    replaceText(edit(s.form, "Buken"), QStringLiteral("山田邸本館"));
    replaceText(edit(s.form, "Tel4"), QStringLiteral("03-0000-1111"));
    // The arrow click raises the building count, which the save stores in SHIKICHI's Tou1: two
    // buildings as loaded, three after it.
    clickScrollArrow(s.form.findChild<QScrollBar*>("VScroll2"), true);
    QVERIFY(saveButton(s.form)->isEnabled());
    s.form.SaveProject();
    QCOMPARE(Prompt::asked().size(), 0);
    QCOMPARE(stored(s.office.a, "Buken"), QStringLiteral("山田邸本館"));
    QCOMPARE(stored(s.office.a, "Tel4"), QStringLiteral("03-0000-1111"));
    QCOMPARE(stored(s.office.a, "Furi1"), QStringLiteral("ヤマダ"));
    QCOMPARE(stored(s.office.a, "Kouji"), QStringLiteral("山田邸新築工事"));
    QCOMPARE(stored(s.office.a, "Tou1", "SHIKICHI"), QStringLiteral("3"));
    // relisted at the same place and loaded afresh
    QVERIFY(!saveButton(s.form)->isEnabled());
    QCOMPARE(s.form.loadedProjectKey(), s.office.a);
    QCOMPARE(edit(s.form, "Furi1")->text(), QStringLiteral("ヤマダ"));
    QCOMPARE(lineText(s.form.projectList(), 0, 1), QStringLiteral("山田邸本館"));
    QCOMPARE(s.app.ctx().project.LoadedPaneValues.text("Buken"), QStringLiteral("山田邸本館"));
    // a second save without edits writes nothing and asks nothing
    s.form.SaveProject();
    QCOMPARE(Prompt::asked().size(), 0);
}

void ProjectCommandsTest::changeByAnotherUserIsKept_data()
{
    // The other user stores theirs in field before this user edits the same field; warning is the
    // exact message the save must show.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("theirs"); // what the other user stores
    QTest::addColumn<QString>("warning");
    const QString line = QStringLiteral("\n入力された内容は保存されていません。現在の内容：「他人の値」");
    QTest::newRow("name") << "Kouji" << "他人の値" << QStringLiteral("他の方が、編集中に名前を変更しています。") + line;
    QTest::newRow("address") << "Addr6" << "他人の値" << QStringLiteral("他の方が、編集中にふりがなを変更しています。") + line;
    QTest::newRow("kind of owner") << "Shu1" << "他人の値"
                                   << QStringLiteral("他の方が、編集中にふりがなを変更しています。") + line;
    // the window's rule: a field both users changed is warned about, even to the same text
    QTest::newRow("name, both the same") << "Kouji" << "私の値" << QStringLiteral("他の方が、編集中に名前を変更しています。");
}

void ProjectCommandsTest::changeByAnotherUserIsKept()
{
    QFETCH(QString, field);
    QFETCH(QString, theirs);
    QFETCH(QString, warning);
    Shown s;
    otherUserRuns(QStringLiteral("UPDATE GAIYOU SET %1 = ? WHERE ID = ?").arg(field), {theirs, s.office.a});
    QWidget* w = s.form.findChild<QWidget*>(field);
    // Shu1 is a combo box and is changed by a pick from its list; the other fields are line edits
    // and are typed over.
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down); // a pick from the list
    } else {
        replaceText(static_cast<QLineEdit*>(w), QStringLiteral("私の値"));
    }
    // A second edit to a field the other user left alone, which must be saved although the
    // contested field is not.
    replaceText(edit(s.form, "Name7"), QStringLiteral("山田太郎"));
    s.form.SaveProject();
    // One warning with an OK button only: the contested field keeps the other user's value, and
    // the rest of the edits are still written.
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, warning);
    QCOMPARE(Prompt::last().title, QStringLiteral("更新警告"));
    QCOMPARE(Prompt::last().buttons, QList<int>{msg::Ok});
    QCOMPARE(stored(s.office.a, field), theirs);
    QCOMPARE(stored(s.office.a, "Name7"), QStringLiteral("山田太郎"));
    // after the relist the window shows the other user's value
    if (auto* combo = qobject_cast<QComboBox*>(w))
        QCOMPARE(combo->currentText(), theirs);
    else
        QCOMPARE(static_cast<QLineEdit*>(w)->text(), theirs);
    QVERIFY(!saveButton(s.form)->isEnabled());
}

void ProjectCommandsTest::failedSaveSaysSoAndKeepsTheEdits()
{
    Shown s;
    // Any update of SHIKICHI now fails; the save updates SHIKICHI even though only Buken is
    // edited, so it is refused.
    otherUserRuns("CREATE TRIGGER refuse BEFORE UPDATE ON SHIKICHI BEGIN SELECT RAISE(ABORT, 'locked'); END");
    replaceText(edit(s.form, "Buken"), QStringLiteral("山田邸本館"));
    s.form.SaveProject();
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("物件情報を登録できませんでした。")));
    QVERIFY(saveButton(s.form)->isEnabled());
    QCOMPARE(edit(s.form, "Buken")->text(), QStringLiteral("山田邸本館"));
    // nothing half written
    QCOMPARE(stored(s.office.a, "Buken"), QStringLiteral("山田邸"));
    QVERIFY(QString::fromLocal8Bit(readFile(ErrorLogPath())).contains("-208"));

    // the project deleted by another user meanwhile: nothing to write into, and it says so
    otherUserRuns("DROP TRIGGER refuse");
    // Project a's GAIYOU row is gone; the save finds nothing to write into, says so and keeps save
    // enabled, and project b's row is left unchanged.
    otherUserRuns("DELETE FROM GAIYOU WHERE ID = ?", {s.office.a});
    Prompt::reset();
    s.form.SaveProject();
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("物件が見つかりません。　内容を登録できませんでした。"));
    QVERIFY(saveButton(s.form)->isEnabled());
    QCOMPARE(stored(s.office.b, "Buken"), QStringLiteral("佐藤ビル"));
}

// kakunin.db read-only when the program opened it (an administrator's change, here a read-only
// mount): 登録 is refused as such and the edits stay; once the file takes writes again, the next 登録 saves them.
void ProjectCommandsTest::saveGoesThroughOnceTheDatabaseTakesWritesAgain()
{
    Shown s;
    // Closing every connection makes the program open the file again while it is mounted
    // read-only, rather than use a connection opened before the mount.
    db::Database::closeAll(); // opened again while the file takes no writes
    intheway::ReadOnlyMount mount;
    // Where the read-only mount cannot be made on this machine, the test is skipped with the
    // reason.
    if (QString why; !mount.mount(AppPath("kakunin.db"), &why))
        QSKIP(qPrintable(why));
    // Saves go through the toolbar's button widget here, a real click, rather than calling
    // SaveProject.
    QWidget* save = s.form.commands()->toolbar()->widgetForAction(saveButton(s.form));
    QVERIFY(save);
    replaceText(edit(s.form, "Buken"), QStringLiteral("山田邸本館"));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("物件情報を登録できませんでした。\n読み取り専用のファイルシステムです。"));
    QCOMPARE(edit(s.form, "Buken")->text(), QStringLiteral("山田邸本館"));

    mount.unmount();
    QTest::mouseClick(save, Qt::LeftButton);
    // Prompt was not reset, so the count staying at 1 means the second click asked nothing.
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(stored(s.office.a, "Buken"), QStringLiteral("山田邸本館"));
    QVERIFY(!saveButton(s.form)->isEnabled());
}

void ProjectCommandsTest::siteRowDeletedMeanwhile()
{
    Shown s; // project a, loaded with two buildings
    // Project a's SHIKICHI row is deleted after it was loaded; the building count, which lives
    // there, then has nowhere to be written.
    otherUserRuns("DELETE FROM SHIKICHI WHERE B_ID = ?", {s.office.a});
    clickScrollArrow(s.form.findChild<QScrollBar*>("VScroll2"), true);
    replaceText(edit(s.form, "Buken"), QStringLiteral("山田邸本館"));
    s.form.SaveProject();
    // the changed building count has nowhere to go: said, nothing written, edits kept
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("物件データの一部が見つかりません。\n敷地\n内容を登録できませんでした。"));
    QCOMPARE(stored(s.office.a, "Buken"), QStringLiteral("山田邸"));
    QVERIFY(saveButton(s.form)->isEnabled());
    // The refused save keeps the raised count in the context: two as loaded, plus one.
    QCOMPARE(s.app.ctx().project.BuildingCount, 3);

    // with the count as loaded, the other fields are saved; the reload after the save then
    // names the missing part as every load does
    Prompt::reset();
    // The down arrow returns the count to the loaded two, so the save needs no SHIKICHI write and
    // the other fields go through.
    clickScrollArrow(s.form.findChild<QScrollBar*>("VScroll2"), false);
    s.form.SaveProject();
    QCOMPARE(stored(s.office.a, "Buken"), QStringLiteral("山田邸本館"));
    // The one prompt is the reload's warning about the missing part, not a refusal of the save.
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("警告"));
    QCOMPARE(Prompt::last().text, QStringLiteral("物件データの一部が見つかりません。\n敷地\n見つかった部分だけを読み込みました。"));
}

void ProjectCommandsTest::deleteRemovesTheSelectedProjects()
{
    Shown s;
    // A fourth project in folder 1, so folder 1 lists a, b and this one, while c is in folder 2.
    const qint64 d = addProject(1, QStringLiteral("田中邸"));
    // photo folders: a's empty, b's holds a picture
    for (const qint64 key : {s.office.a, s.office.b, s.office.c}) {
        const QString name = QStringLiteral("PHOTOFLDtest%1").arg(key);
        db::Database("kakunin").update("GAIYOU", key, {{"PHOTO_FLD", name}});
        QDir(AppFolder()).mkdir(name);
    }
    // Project b's folder holds a file and project a's stays empty.
    writeFile(AppPath(QStringLiteral("PHOTOFLDtest%1/PHOTO1.jpg").arg(s.office.b)), "jpeg");
    clickLine(s.form.folderList(), 0);
    QCOMPARE(s.form.projectList()->topLevelItemCount(), 3);
    clickLine(s.form.projectList(), 0);
    clickLine(s.form.projectList(), 1, Qt::ControlModifier);
    // Two confirmations, each defaulting to No; both queued answers are Yes.
    Prompt::queueAnswer(msg::Yes);
    Prompt::queueAnswer(msg::Yes);
    s.form.DeleteProjects();
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::asked()[0].text, QStringLiteral("2件の別件を削除します。　よろしいですか？"));
    QCOMPARE(Prompt::asked()[1].text, QStringLiteral("本当によろしいですか？"));
    for (const PromptRecord& r : Prompt::asked()) {
        QCOMPARE(r.title, QStringLiteral("確認画面"));
        QCOMPARE(r.defaultAnswer, int(msg::No));
    }
    for (const QString& table : project::ProjectTableNames()) {
        QCOMPARE(rowsOf(table, s.office.a), 0);
        QCOMPARE(rowsOf(table, s.office.b), 0);
        QVERIFY(rowsOf(table, s.office.c) > 0);
        QVERIFY(rowsOf(table, d) > 0);
    }
    // the empty folder went; the one with a picture and the other project's stayed
    QVERIFY(!QDir(AppPath(QStringLiteral("PHOTOFLDtest%1").arg(s.office.a))).exists());
    QVERIFY(QFile::exists(AppPath(QStringLiteral("PHOTOFLDtest%1/PHOTO1.jpg").arg(s.office.b))));
    QVERIFY(QDir(AppPath(QStringLiteral("PHOTOFLDtest%1").arg(s.office.c))).exists());
    // the same folder is shown, less the deleted projects
    QCOMPARE(s.form.currentFolder(), 1);
    QCOMPARE(lines(s.form.projectList()), QStringList{QStringLiteral("田中邸")});
    // The same folder stays selected and the remaining project, d, is loaded.
    QCOMPARE(s.form.loadedProjectKey(), d);
    QCOMPARE(lines(s.form.folderList()).size(), 2);
    QCOMPARE(s.form.folderList()->indexOfTopLevelItem(s.form.folderList()->currentItem()), 0);

    // the second folder shown: it stays shown after a delete there
    clickLine(s.form.folderList(), 1);
    clickLine(s.form.projectList(), 0);
    Prompt::queueAnswer(msg::Yes);
    Prompt::queueAnswer(msg::Yes);
    s.form.DeleteProjects();
    QCOMPARE(s.form.currentFolder(), 2);
    // With the folder's last project deleted, the list is empty, delete is disabled and the
    // context holds no loaded project.
    QCOMPARE(s.form.projectList()->topLevelItemCount(), 0);
    QCOMPARE(rowsOf("GAIYOU", s.office.c), 0);
    QVERIFY(!s.form.findChild<QAction*>("DelVoucher")->isEnabled());
    // the deleted project is no longer the current one: no sheet can open it
    QVERIFY(!s.app.ctx().project.loaded());
    QCOMPARE(s.form.folderList()->indexOfTopLevelItem(s.form.folderList()->currentItem()), 1);
}

void ProjectCommandsTest::deleteAsksAboutEditsOfAProjectThatStays()
{
    Shown s;
    QTreeWidget* list = s.form.projectList();
    clickLine(list, 1);
    replaceText(edit(s.form, "Buken"), QStringLiteral("佐藤ビル別館"));
    list->topLevelItem(1)->setSelected(false);
    list->topLevelItem(0)->setSelected(true);
    for (int i = 0; i < 3; ++i)
        Prompt::queueAnswer(msg::Yes);
    s.form.DeleteProjects();
    QCOMPARE(Prompt::asked().size(), 3);
    // After the two delete confirmations a third question asks to save project b's edits; Yes
    // writes them and they are still shown after the relist.
    QCOMPARE(Prompt::asked()[2].text, QStringLiteral("内容が変更されていますが、登録しますか？"));
    QCOMPARE(stored(s.office.b, "Buken"), QStringLiteral("佐藤ビル別館"));
    QCOMPARE(rowsOf("GAIYOU", s.office.a), 0);
    QCOMPARE(lines(list), QStringList{QStringLiteral("佐藤ビル改修")});
    QCOMPARE(s.form.loadedProjectKey(), s.office.b);
    QCOMPARE(edit(s.form, "Buken")->text(), QStringLiteral("佐藤ビル別館"));
}

void ProjectCommandsTest::deleteAnsweredNoChangesNothing_data()
{
    QTest::addColumn<QList<int>>("answers");
    // A No at either confirmation stops the command: no further question is asked and nothing is
    // deleted.
    QTest::newRow("no to the first") << QList<int>{msg::No};
    QTest::newRow("no to the second") << QList<int>{msg::Yes, msg::No};
}

void ProjectCommandsTest::deleteAnsweredNoChangesNothing()
{
    QFETCH(QList<int>, answers);
    Shown s;
    clickLine(s.form.projectList(), 1);
    for (int a : answers)
        Prompt::queueAnswer(a);
    s.form.DeleteProjects();
    // One question per queued answer, so the command asked nothing after the No.
    QCOMPARE(Prompt::asked().size(), answers.size());
    QCOMPARE(Prompt::asked()[0].text, QStringLiteral("1件の別件を削除します。　よろしいですか？"));
    QCOMPARE(projectCount(), 3);
    for (const QString& table : project::ProjectTableNames())
        QVERIFY(rowsOf(table, s.office.b) > 0);
    QCOMPARE(s.form.projectList()->topLevelItemCount(), 2);
    QCOMPARE(s.form.loadedProjectKey(), s.office.b);
}

QTEST_MAIN(ProjectCommandsTest)
#include "tst_projectcommands.moc"
