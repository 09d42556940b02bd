// The folder window, opened from the main window (project folders) and from the customer
// master (customer folders): new, rename and delete, the folder numbers, the keys, the help
// page and a database that cannot be written.
#include "customers/foldermakeform.h"
#include "customers/m_usermasterform.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/menuform.h"
#include "manual/helpform.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "support/testapp.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

using Drive = std::function<void(FolderMakeForm*)>;

// Reads the table fresh from saledata on every call, ordered by F_ID and then ID, and renders each
// row as "F_ID:Folder" (for example "3:リフォーム"). A single QStringList comparison then checks both
// the numbers and the names. The table name is spliced into the SQL text, so only the two fixed
// folder table names are passed here.
QStringList folderRows(const QString& table)
{
    QStringList out;
    for (const db::Row& r : db::Database("saledata").select(
             QStringLiteral("SELECT * FROM %1 ORDER BY F_ID, ID").arg(table)))
        out << QStringLiteral("%1:%2").arg(r.num("F_ID")).arg(r.text("Folder"));
    return out;
}

// Deletes every row before inserting, so the list given becomes the whole content of the table.
// F_ID values are written exactly as passed, which lets a test seed gaps such as 1, 5 and 9.
void setFolders(const QString& table, const QList<QPair<int, QString>>& rows)
{
    db::Database saledata("saledata");
    saledata.exec(QStringLiteral("DELETE FROM %1").arg(table));
    for (const auto& [fid, name] : rows)
        saledata.insert(table, {{"F_ID", fid}, {"Folder", name}});
}

// Takes column 0 of each top-level item in display order. This is the text a user sees for each
// folder line.
QStringList lines(QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

// The form's widgets are reached by their object names, so these helpers tie the tests to those
// names rather than to any accessor on FolderMakeForm.
QLineEdit* nameBox(FolderMakeForm* f) { return f->findChild<QLineEdit*>("Text1"); }
QTreeWidget* folderList(FolderMakeForm* f) { return f->findChild<QTreeWidget*>("ListView1"); }
QPushButton* button(FolderMakeForm* f, const char* name) { return f->findChild<QPushButton*>(name); }

void click(FolderMakeForm* f, const char* name)
{
    // Sends a real press and release at the button, so the click travels the same event path as a
    // user's click rather than calling the button's slot directly.
    QTest::mouseClick(button(f, name), Qt::LeftButton);
}

void clickLine(QTreeWidget* list, int row)
{
    // Clicks the centre of the row's visual rectangle inside the viewport. This variant does not
    // scroll first, so the row has to be on screen already.
    QTreeWidgetItem* item = list->topLevelItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Replaces the whole text of the name box as a user does.
void retype(FolderMakeForm* f, const QString& text)
{
    QLineEdit* box = nameBox(f);
    box->setFocus();
    // Select-all followed by Delete empties the box through key events. The form's edit handling
    // therefore sees the clear exactly as it would from a user, before the new text is typed in.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

// Each test builds its own Fixture, which gives a fresh TestApp, a shown main window and both
// folder tables reseeded. Every test therefore starts from 1:新築, 2:増築 for the project folders and
// 1:一般, 2:紹介 for the customer folders.
struct Fixture {
    TestApp app;
    MenuForm form{app.ctx()};
    QStringList helpPages;

    Fixture()
    {
        // Clears queued answers and the questions recorded by earlier tests, so Prompt::asked()
        // and Prompt::last() only reflect what this test triggers.
        Prompt::reset();
        setFolders("KentikuNusiFlder", {{1, QStringLiteral("新築")}, {2, QStringLiteral("増築")}});
        setFolders("UserFolder", {{1, QStringLiteral("一般")}, {2, QStringLiteral("紹介")}});
        form.show();
    }
    // The hook set in run captures this fixture, so it is cleared here as well, which keeps it
    // from outliving the fixture.
    ~Fixture() { WindowRegistry::setModalHook({}); }

    // Opens the folder window from its real opener (1: the main window, 0: the customer
    // master) and lets the user act in it; the window is closed with OK afterwards.
    void run(int mode, const Drive& drive)
    {
        // The hook has to be installed before the opener is triggered, because the folder window
        // reaches the test only through it. It is cleared again as soon as the opener returns.
        WindowRegistry::setModalHook([this, drive](QDialog* d) {
            // A help window opened from inside the folder window passes through the same hook. Its
            // page is recorded for unappliedNameSurvivesHelp, and it is rejected at once so
            // control returns to the folder window.
            if (auto* help = qobject_cast<HelpForm*>(d)) {
                helpPages << help->page();
                help->reject();
                return;
            }
            auto* f = qobject_cast<FolderMakeForm*>(d);
            QVERIFY(f);
            // Activating the folder window and waiting for it means key clicks and focus checks
            // inside drive act on the active window.
            QApplication::setActiveWindow(f);
            QVERIFY(QTest::qWaitForWindowActive(f));
            drive(f);
            // drive may already have closed the window (Esc, the close box, a close question
            // answered). Otherwise CloseBtn closes it, and that click can itself raise the save
            // question.
            if (f->isVisible())
                click(f, "CloseBtn");
        });
        // Mode 1 goes through the main window's menu command. Any other value opens the customer
        // master and triggers its own mnFolderMake action, and keeps the master in master for
        // later checks.
        if (mode == 1) {
            form.commands()->action("mnFolderMake")->trigger();
        } else {
            master = WindowRegistry::show<M_UserMasterForm>(app.ctx());
            QApplication::setActiveWindow(master);
            QVERIFY(QTest::qWaitForWindowActive(master));
            master->findChild<QAction*>("mnFolderMake")->trigger();
        }
        WindowRegistry::setModalHook({});
    }

    // A QPointer, so it reads null once the master window is deleted. It is only set by run in
    // mode 0.
    QPointer<M_UserMasterForm> master;
};

} // namespace

class FolderMakeTest : public QObject {
    Q_OBJECT
private slots:
    void openersWorkOnTheirOwnTable_data();
    void openersWorkOnTheirOwnTable();
    void numbersFollowTheCurrentTable();
    void rename_data();
    void rename();
    void deleteKeepsReferences();
    void foldersBelowOneAreReadOnly();
    void keys();
    void unappliedNameSurvivesHelp();
    void readOnlyDatabase();
    void typedNameIsAskedAbout_data();
    void typedNameIsAskedAbout();
};

// Each row pairs an opener with the table it has to edit, the table it has to leave alone and the
// window title expected for it.
void FolderMakeTest::openersWorkOnTheirOwnTable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("caption");
    QTest::newRow("main window") << 1 << "KentikuNusiFlder" << "UserFolder" << "物件フォルダ作成";
    QTest::newRow("customer master") << 0 << "UserFolder" << "KentikuNusiFlder" << "顧客フォルダ作成";
}

void FolderMakeTest::openersWorkOnTheirOwnTable()
{
    QFETCH(int, mode);
    QFETCH(QString, table);
    QFETCH(QString, other);
    QFETCH(QString, caption);
    Fixture f;
    const QStringList before = folderRows(other);
    // section(':', 1) drops the number, leaving the name of the lowest-numbered folder: 新築 for the
    // project table, 一般 for the customer table.
    const QString first = folderRows(table).first().section(':', 1);
    QString seenCaption;
    bool helpShown = false;
    f.run(mode, [&](FolderMakeForm* w) {
        seenCaption = w->windowTitle();
        helpShown = button(w, "HelpBtn")->isVisible();
        QCOMPARE(lines(folderList(w)).size(), 2);
        QCOMPARE(nameBox(w)->text(), first); // the first folder is shown
        click(w, "NewBtn1");
        QCOMPARE(nameBox(w)->text(), QStringLiteral("<新規>"));
        QCOMPARE(nameBox(w)->selectedText(), QStringLiteral("<新規>"));
        // The placeholder is fully selected, so typing replaces it instead of appending to it.
        typeText(nameBox(w), QStringLiteral("リフォーム"));
        click(w, "EditBtn1");
        clickLine(folderList(w), 0);
        // The Yes is queued before the click that raises the delete question, so the question
        // finds its answer waiting.
        Prompt::queueAnswer(msg::Yes);
        click(w, "DelBtn1");
    });
    QCOMPARE(seenCaption, caption);
    QCOMPARE(helpShown, mode == 1);
    // Only the opener's own table may change. It keeps two rows, and the opener's folder list
    // shows the new name and no longer the deleted one, without being reopened.
    QCOMPARE(folderRows(other), before);
    const QStringList after = folderRows(table);
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.last(), QStringLiteral("3:リフォーム"));
    QTreeWidget* openerList = mode == 1 ? f.form.folderList() : f.master->folderList();
    QVERIFY(lines(openerList).contains(QStringLiteral("リフォーム")));
    QVERIFY(!lines(openerList).contains(first));
}

void FolderMakeTest::numbersFollowTheCurrentTable()
{
    Fixture f;
    // The project table is seeded with numbers up to 9 before either window opens.
    setFolders("KentikuNusiFlder", {{1, "a"}, {5, "b"}, {9, "c"}});
    // The folder window is first opened and closed over the project folders. A number carried over
    // from that table would show up as 10 and 11 in the customer table.
    f.run(1, [](FolderMakeForm*) {}); // the project folders, numbered up to 9, were loaded
    f.run(0, [](FolderMakeForm* w) {
        click(w, "NewBtn1");
        click(w, "NewBtn1");
    });
    // The two new customer folders get 3 and 4, one above the customer table's own highest number
    // each time.
    QCOMPARE(folderRows("UserFolder"),
             QStringList({"1:一般", "2:紹介", "3:<新規>", "4:<新規>"}));

    // The highest folder deleted: its number is given again.
    f.run(0, [](FolderMakeForm* w) {
        clickLine(folderList(w), 3);
        Prompt::queueAnswer(msg::Yes);
        click(w, "DelBtn1");
        click(w, "NewBtn1");
    });
    QCOMPARE(folderRows("UserFolder"), QStringList({"1:一般", "2:紹介", "3:<新規>", "4:<新規>"}));
    // The project table keeps its gaps untouched.
    QCOMPARE(folderRows("KentikuNusiFlder"), QStringList({"1:a", "5:b", "9:c"}));
}

void FolderMakeTest::rename_data()
{
    // typed is the whole new text for folder 3, 増築リフォーム. refused marks the names that have to
    // raise the duplicate-name error. Retyping the folder's own name counts as a duplicate too,
    // while a difference in case, a trailing half-width blank or a leading full-width blank makes
    // the name differ and lets it pass.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("another folder's name") << "紹介" << true;
    QTest::newRow("its own name typed back") << "増築リフォーム" << true;
    QTest::newRow("differs in case") << "ABC" << false;
    QTest::newRow("trailing blank") << "紹介 " << false;
    QTest::newRow("leading full-width blank") << "　紹介" << false;
}

void FolderMakeTest::rename()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    Fixture f;
    setFolders("UserFolder", {{1, QStringLiteral("一般")}, {2, QStringLiteral("紹介")},
                              {3, QStringLiteral("増築リフォーム")}, {4, QStringLiteral("abc")}});
    f.run(0, [&](FolderMakeForm* w) {
        clickLine(folderList(w), 2);
        QCOMPARE(nameBox(w)->text(), QStringLiteral("増築リフォーム"));
        // 適用 starts disabled and is enabled only after an edit.
        QVERIFY(!button(w, "EditBtn1")->isEnabled());
        retype(w, typed);
        QVERIFY(button(w, "EditBtn1")->isEnabled());
        click(w, "EditBtn1");
        if (refused) {
            // A refused name brings one error with a single button. The box goes back to the
            // stored name, while 適用 stays enabled.
            QCOMPARE(Prompt::asked().size(), 1);
            QCOMPARE(Prompt::last().text, QStringLiteral("同じフォルダ名が存在します、名前を変えてください。"));
            QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
            QCOMPARE(Prompt::last().buttons.size(), 1);
            QCOMPARE(nameBox(w)->text(), QStringLiteral("増築リフォーム"));
            QVERIFY(button(w, "EditBtn1")->isEnabled());
        } else {
            QVERIFY(Prompt::asked().isEmpty());
            QVERIFY(!button(w, "EditBtn1")->isEnabled());
            // the first row is selected while the box keeps the applied name
            QCOMPARE(folderList(w)->currentItem(), folderList(w)->topLevelItem(0));
            QCOMPARE(nameBox(w)->text(), typed);
            QCOMPARE(QApplication::focusWidget(), button(w, "CloseBtn"));
            // a name typed on renames the folder the box shows, not the line the list marks
            nameBox(w)->setFocus();
            nameBox(w)->end(false);
            typeText(nameBox(w), QStringLiteral("２"));
            click(w, "EditBtn1");
            QVERIFY(Prompt::asked().isEmpty());
        }
    });
    // Folder 1 is never touched. Folder 3 holds either its old name or the typed name plus ２, for
    // example "ABC２".
    QCOMPARE(folderRows("UserFolder").at(0), QStringLiteral("1:一般"));
    QCOMPARE(folderRows("UserFolder").at(2),
             QStringLiteral("3:") + (refused ? QStringLiteral("増築リフォーム") : typed + QStringLiteral("２")));
}

// Rows in GAIYOU and UserMaster that point at folder number 2 keep that number after project
// folder 2 is deleted, and customer folder 2 survives. Deleting a project folder therefore touches
// neither table.
void FolderMakeTest::deleteKeepsReferences()
{
    Fixture f;
    setFolders("KentikuNusiFlder", {{1, "a"}, {2, "b"}, {3, "c"}});
    db::Database saledata("saledata");
    db::Database kakunin("kakunin");
    const qint64 project = kakunin.insert("GAIYOU", {{"FLD", 2}});
    const qint64 customer = saledata.insert("UserMaster", {{"Name", "x"}, {"U_No", 2}});
    setFolders("UserFolder", {{2, "u"}});
    f.run(1, [](FolderMakeForm* w) {
        // No (the default) keeps the folder.
        clickLine(folderList(w), 1);
        click(w, "DelBtn1");
        // The question names the folder being deleted, and its default answer is No.
        QCOMPARE(Prompt::last().text, QStringLiteral("bを削除します。　よろしいですか？"));
        QCOMPARE(Prompt::last().defaultAnswer, int(msg::No));
        QCOMPARE(lines(folderList(w)).size(), 3);

        Prompt::queueAnswer(msg::Yes);
        click(w, "DelBtn1");
        QCOMPARE(lines(folderList(w)), QStringList({"a", "c"}));
        QCOMPARE(nameBox(w)->text(), QStringLiteral("c")); // the same position
        Prompt::queueAnswer(msg::Yes);
        click(w, "DelBtn1");
        QCOMPARE(nameBox(w)->text(), QStringLiteral("a")); // past the end: the last row
        Prompt::queueAnswer(msg::Yes);
        click(w, "DelBtn1");
        QCOMPARE(folderList(w)->topLevelItemCount(), 0);
        // nothing is left to delete
        const int asked = Prompt::asked().size();
        click(w, "DelBtn1");
        QCOMPARE(Prompt::asked().size(), asked);
    });
    QCOMPARE(kakunin.selectOne("SELECT FLD FROM GAIYOU WHERE ID = ?", {project})->num("FLD"), 2);
    QCOMPARE(saledata.selectOne("SELECT U_No FROM UserMaster WHERE ID = ?", {customer})->num("U_No"), 2);
    QCOMPARE(folderRows("UserFolder"), QStringList({"2:u"}));
}

// A folder numbered 0 is shown first and cannot be renamed or deleted. Selecting folder 1 enables
// both, going back disables them again, and nothing is written.
void FolderMakeTest::foldersBelowOneAreReadOnly()
{
    Fixture f;
    setFolders("UserFolder", {{0, QStringLiteral("未分類")}, {1, QStringLiteral("一般")}});
    f.run(0, [](FolderMakeForm* w) {
        QCOMPARE(nameBox(w)->text(), QStringLiteral("未分類"));
        QVERIFY(!nameBox(w)->isEnabled());
        QVERIFY(!button(w, "DelBtn1")->isEnabled());
        clickLine(folderList(w), 1);
        QVERIFY(nameBox(w)->isEnabled());
        QVERIFY(button(w, "DelBtn1")->isEnabled());
        clickLine(folderList(w), 0);
        QVERIFY(!nameBox(w)->isEnabled());
        QVERIFY(!button(w, "DelBtn1")->isEnabled());
    });
    QCOMPARE(folderRows("UserFolder"), QStringList({"0:未分類", "1:一般"}));
}

void FolderMakeTest::keys()
{
    Fixture f;
    bool closedByEsc = false;
    f.run(1, [&](FolderMakeForm* w) {
        // The window opens at a fixed 200 by 390, with the focus in the name box.
        QCOMPARE(w->size(), QSize(200, 390));
        QCOMPARE(QApplication::focusWidget(), nameBox(w));
        // Enter in the name box does nothing while 適用 is disabled.
        QTest::keyClick(nameBox(w), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), nameBox(w));
        typeText(nameBox(w), QStringLiteral("改"));
        QTest::keyClick(nameBox(w), Qt::Key_Return);
        // Once 改 enables 適用, Enter in the box moves the focus to 適用. Enter on 適用 then only moves
        // the focus on to CloseBtn: the name stays unapplied, as the Esc question and the
        // unchanged table below show.
        QCOMPARE(QApplication::focusWidget(), button(w, "EditBtn1"));
        QTest::keyClick(button(w, "EditBtn1"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), button(w, "CloseBtn"));
        QVERIFY(w->isVisible());
        // Enter in the list neither closes nor picks; Esc closes.
        folderList(w)->setFocus();
        QTest::keyClick(folderList(w), Qt::Key_Return);
        QVERIFY(w->isVisible());
        // Esc closes, asking first about the name typed and not applied
        Prompt::queueAnswer(msg::No);
        QTest::keyClick(folderList(w), Qt::Key_Escape);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::last().text, QStringLiteral("内容が変更されていますが、登録しますか？"));
        closedByEsc = !w->isVisible();
    });
    QVERIFY(closedByEsc);
    QCOMPARE(folderRows("KentikuNusiFlder"), QStringList({"1:新築", "2:増築"}));
}

void FolderMakeTest::unappliedNameSurvivesHelp()
{
    Fixture f;
    f.run(1, [&](FolderMakeForm* w) {
        clickLine(folderList(w), 1);
        retype(w, QStringLiteral("増改築"));
        click(w, "HelpBtn");
        // The help window took the activation, so the folder window is activated again before the
        // name box is checked.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(nameBox(w)->text(), QStringLiteral("増改築"));
        QVERIFY(button(w, "EditBtn1")->isEnabled());
        click(w, "EditBtn1");
    });
    // The help page is the one the help window reported. The matching HTML file has to exist under
    // the source tree named by MILTEA_SOURCE_DIR.
    QCOMPARE(f.helpPages, QStringList({"\\MANUAL\\file01.html"}));
    QVERIFY(QFile::exists(qEnvironmentVariable("MILTEA_SOURCE_DIR") + "/manual/pages/file01.html"));
    QCOMPARE(folderRows("KentikuNusiFlder"), QStringList({"1:新築", "2:増改築"}));
}

void FolderMakeTest::readOnlyDatabase()
{
    Fixture f;
    // The folder table refuses every write (file permissions do not hold for every user).
    db::Database saledata("saledata");
    // The triggers abort every INSERT, UPDATE and DELETE on UserFolder with the read-only message,
    // so new, rename and delete each fail at the database.
    for (const char* change : {"INSERT", "UPDATE", "DELETE"})
        saledata.exec(QStringLiteral("CREATE TRIGGER refuse%1 BEFORE %1 ON UserFolder "
                                     "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END")
                          .arg(change));
    f.run(0, [&](FolderMakeForm* w) {
        struct Step {
            const char* button;
            int code;
        };
        // Each step pairs a button with the number that has to appear in e-mail.log after its
        // failure.
        for (const Step& step : {Step{"NewBtn1", -108}, Step{"EditBtn1", -105}, Step{"DelBtn1", -104}}) {
            // Reset per step, so Prompt::last() is the error raised by this step.
            Prompt::reset();
            // Renaming needs an edit first, or 適用 stays disabled and the click does nothing.
            if (QByteArray(step.button) == "EditBtn1")
                retype(w, QStringLiteral("別名"));
            // Delete asks before writing, and Yes lets it reach the failing write.
            if (QByteArray(step.button) == "DelBtn1")
                Prompt::queueAnswer(msg::Yes);
            click(w, step.button);
            const PromptRecord told = Prompt::last();
            QCOMPARE(told.title, QStringLiteral("エラー"));
            QVERIFY2(told.text.contains('\n'), qPrintable(told.text)); // with the cause
            // The log grows across steps, so each step only checks that its own number was added
            // somewhere.
            const QByteArray log = readFile(f.app.path("e-mail.log"));
            QVERIFY2(log.contains(QByteArray::number(step.code)), log.constData());
            QVERIFY(w->isVisible());
        }
        // the name that could not be applied is asked about at the close: Yes fails again
        // and keeps the window, No gives it up
        Prompt::reset();
        // Yes retries the save, which fails again: two prompts (the question, then the error), the
        // window stays and 別名 stays in the box.
        Prompt::queueAnswer(msg::Yes);
        click(w, "CloseBtn");
        QCOMPARE(Prompt::asked().size(), 2);
        QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
        QVERIFY(w->isVisible());
        QCOMPARE(nameBox(w)->text(), QStringLiteral("別名"));
        // This No is queued for run's own CloseBtn click, which then gives the name up and closes
        // the window.
        Prompt::queueAnswer(msg::No);
    });
    // The triggers kept every write out, so the table still holds the seeded rows.
    QCOMPARE(folderRows("UserFolder"), QStringList({"1:一般", "2:紹介"}));
}

// The five ways a user can leave a name that was typed but not applied.
enum Leave { OkButton, EscKey, CloseBox, OtherLine, NewButton };

void FolderMakeTest::typedNameIsAskedAbout_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("answer");
    // Each way is paired with both answers, which gives ten rows.
    const QList<QPair<const char*, int>> ways{{"OK", OkButton}, {"Esc", EscKey}, {"close box", CloseBox},
                                              {"another line", OtherLine}, {"new", NewButton}};
    for (const auto& [name, way] : ways) {
        QTest::addRow("%s, yes", name) << way << int(msg::Yes);
        QTest::addRow("%s, no", name) << way << int(msg::No);
    }
}

// Every way raises the same single question with the same title and style. Yes stores 増改築 for
// folder 2, No keeps 増築.
void FolderMakeTest::typedNameIsAskedAbout()
{
    QFETCH(int, way);
    QFETCH(int, answer);
    Fixture f;
    setFolders("KentikuNusiFlder", {{1, QStringLiteral("新築")}, {2, QStringLiteral("増築")}, {3, QStringLiteral("改修")}});
    QString shownAfter;
    f.run(1, [&](FolderMakeForm* w) {
        clickLine(folderList(w), 1);
        retype(w, QStringLiteral("増改築"));
        Prompt::queueAnswer(answer);
        switch (way) {
        case OkButton: click(w, "CloseBtn"); break;
        case EscKey: QTest::keyClick(nameBox(w), Qt::Key_Escape); break;
        case CloseBox: w->close(); break;
        case OtherLine: clickLine(folderList(w), 2); break;
        case NewButton: click(w, "NewBtn1"); break;
        }
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::last().text, QStringLiteral("内容が変更されていますが、登録しますか？"));
        QCOMPARE(Prompt::last().title, QStringLiteral("登録確認"));
        QCOMPARE(Prompt::last().style, msg::YesNo | msg::Exclamation);
        // Only the ways that keep the window open record what the box shows afterwards.
        if (w->isVisible())
            shownAfter = nameBox(w)->text();
    });
    QStringList expected{"1:新築", answer == msg::Yes ? "2:増改築" : "2:増築", "3:改修"};
    // New adds folder 4 as <新規> whichever answer was given.
    if (way == NewButton)
        expected << "4:<新規>";
    QCOMPARE(folderRows("KentikuNusiFlder"), expected);
    // Choosing another line leaves the window open on that line, folder 3.
    if (way == OtherLine)
        QCOMPARE(shownAfter, QStringLiteral("改修")); // the line the user chose
}

QTEST_MAIN(FolderMakeTest)
#include "tst_foldermake.moc"
