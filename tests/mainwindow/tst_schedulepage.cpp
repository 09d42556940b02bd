// The schedule page of the main window: lines of a project, their editing, adding and
// deleting, the save, the calendars and the mail from a line.
#include "support/testapp.h"
#include "schedulefixture.h"

#include "platform/errorlog.h"
#include "forms/inputfilters.h"
#include "mail/writeform.h"
#include "mainwindow/menuform.h"
#include "mainwindow/monthcalendar.h"
#include "mainwindow/schedulepage.h"
#include "platform/prompt.h"
#include "project/projectstore.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace schedtest;

namespace {

// Project key used by most tests; kProject + 1 serves as a second project whose rows must stay
// apart from it, and rows given to addRow under a key only show once loadProject is called for
// that key.
constexpr qint64 kProject = 7;

// Holds a SchedulePage shown as its own window, so typed keys, clicks and focus moves in the tests
// reach it as they would for a user.
struct Page {
    explicit Page(AppContext& ctx) : page(ctx)
    {
        page.resize(900, 420);
        page.show();
        page.activateWindow();
        // The window must be active before the tests type or check focusWidget, since key events
        // and focus only go to the active window.
        QVERIFY(QTest::qWaitForWindowActive(&page));
    }
    // Looks a child up by object name; a missing name stops the whole run with that name instead
    // of handing back null to a test that would crash later.
    template <class W>
    W* get(const char* name)
    {
        W* w = page.findChild<W*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QLineEdit* edit(const char* name) { return get<QLineEdit>(name); }
    // The schedule list: column 0 holds the date and time text, column 1 the title.
    QTreeWidget* list() { return get<QTreeWidget>("ListView2"); }
    // Joins both columns of every top-level item as "date | title", e.g. "2005/10/12 9:5 | 現地調査",
    // so one comparison checks order, date text and title together.
    QStringList lines()
    {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            out << list()->topLevelItem(i)->text(0) + " | " + list()->topLevelItem(i)->text(1);
        return out;
    }
    SchedulePage page;
};

// The click focuses the box as a user would, select-all plus Delete empties it, and typeText then
// enters the text key by key so input filters and edit handling see each character; empty text
// just leaves the box empty.
void retype(QLineEdit* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

// Current year, month or day as an unpadded number (March gives "3"), matching what the page
// writes into new lines; any part other than "y" or "m" yields the day.
QString today(const char* part)
{
    const QDate d = QDate::currentDate();
    if (qstrcmp(part, "y") == 0)
        return QString::number(d.year());
    if (qstrcmp(part, "m") == 0)
        return QString::number(d.month());
    return QString::number(d.day());
}

// The cell of a day of the shown month in the month view.
QModelIndex monthViewCell(QCalendarWidget* view, int day)
{
    // Finds Qt's internal grid of the calendar widget by its object name; if it is not there the
    // caller gets an invalid index and the test fails on isValid.
    auto* table = view->findChild<QTableView*>("qt_calendar_calendarview");
    if (!table)
        return {};
    QAbstractItemModel* model = table->model();
    // Scans row by row from the top, so the first match is the earliest cell; a later row may show
    // the next month's day with the same number, and the scan stops before reaching it.
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            if (model->data(i).toString() == QString::number(day))
                return i; // the first one: days of the month before are all above 22
        }
    return {};
}

} // namespace

// Every test function (not the _data ones) starts from its own TestApp and builds the page or main
// window after adding the rows it needs.
class SchedulePageTest : public QObject {
    Q_OBJECT
private slots:
    void controlsSitInTheMainWindowAndStartAtToday();
    void newProjectHasOneLine();
    void projectWithoutLinesDisablesTheFrames();
    void listText_data();
    void listText();
    void addEditDeleteAndSaveStoreExactlyThat();
    void addingKeepsUnsavedEdits();
    void addFailureIsToldInJapanese_data();
    void addFailureIsToldInJapanese();
    void deleteAnsweredNoChangesNothing();
    void hiddenColumnsSurviveSaves();
    void otherUsersChangesSurviveTheSave();
    void theSavedLineShowsItsWholeStoredRow();
    void rowRemovedElsewhereKeepsTheEdit_data();
    void rowRemovedElsewhereKeepsTheEdit();
    void saveWritesOnlyWhatWasEdited();
    void saveFailureIsLoggedToldAndKeepsChanges();
    void saveFailureKeepsTheSaveButtonEnabled();
    void loadFailureIsToldAndShowsNothing();
    void dateFieldsTakeDigitsOnly();
    void checkBoxesWriteTheirFlag();
    void editsAfterADeletionGoToTheRightLine();
    void leavingTheTitleKeepsTheLine();
    void keyboardMoves();
    void monthViewHighlightsToday();
    void monthViewClickFillsTheDate();
    void monthGridLayout_data();
    void monthGridLayout();
    void mailFromALine();
    void mailButtonNeedsALine();
};

void SchedulePageTest::controlsSitInTheMainWindowAndStartAtToday()
{
    TestApp app;
    MenuForm form(app.ctx());
    // Each control is looked up by object name on the whole main window; QVERIFY2 prints the
    // missing name.
    for (const char* name : {"Frame8", "Frame10", "Frame5", "Frame6", "Frame7", "YearInText",
                             "MonthInText", "DayInText", "HourText", "MinutText", "TitleText",
                             "ListView2", "BodyText", "Check1_0", "Check1_4", "MailBtn",
                             "LineAddBtn", "LineDelBtn", "MonthView1", "List1", "YearText",
                             "MonthText", "VScroll1", "DayBtn_0", "DayBtn_41", "WeekLbl_6"})
        QVERIFY2(form.findChild<QWidget*>(QString::fromLatin1(name)), name);
    QCOMPARE(form.findChild<QLineEdit*>("YearInText")->text(), today("y"));
    QCOMPARE(form.findChild<QLineEdit*>("MonthInText")->text(), today("m"));
    QCOMPARE(form.findChild<QLineEdit*>("DayInText")->text(), today("d"));
    // Besides the controls, the starting state: date fields at today, Frame8 hidden, Japanese
    // button captions, and no unsaved change right after construction.
    QVERIFY(form.findChild<QWidget*>("Frame8")->isHidden());
    QCOMPARE(form.findChild<QPushButton*>("MailBtn")->text(), QStringLiteral("メール伝言"));
    QCOMPARE(form.findChild<QPushButton*>("LineAddBtn")->text(), QStringLiteral("1作業追加"));
    QCOMPARE(form.findChild<QCheckBox*>("Check1_2")->text(), QStringLiteral("打合せ"));
    QVERIFY(!form.schedulePage()->hasUnsavedChanges());
}

void SchedulePageTest::newProjectHasOneLine()
{
    TestApp app;
    // A new project's rows, its first schedule line among them, as the new-project command
    // writes them.
    db::Database kakunin("kakunin");
    // The new-project helper writes the project's rows with one schedule line and returns the
    // project key that loadProject takes.
    const qint64 key = NewProjectRows(kakunin, app.ctx().project.record, 1, "PHOTOFLD1");
    Page p(app.ctx());
    p.page.loadProject(key);
    // That line has today's year and month but no day, time or title, so it reads e.g. "2005/10/ :
    // | "; the add button, by contrast, fills the day too.
    QCOMPARE(p.lines(), QStringList{today("y") + "/" + today("m") + "/ : | "});
    QVERIFY(p.get<QGroupBox>("Frame5")->isEnabled());
    QCOMPARE(p.edit("YearInText")->text(), today("y"));
    QCOMPARE(p.edit("DayInText")->text(), QString());
    QVERIFY(!p.page.hasUnsavedChanges());
}

void SchedulePageTest::projectWithoutLinesDisablesTheFrames()
{
    TestApp app;
    Page p(app.ctx());
    addRow(kProject, {{"SCJ_TITLE", "前の物件"}, {"SCJ_HOUR", "9"}});
    p.page.loadProject(kProject);
    // Checking a box of the first project makes an edit; loading the second project, which has no
    // rows, must drop it, clear every field and uncheck the box.
    p.get<QCheckBox>("Check1_1")->setChecked(true);
    p.page.loadProject(kProject + 1);
    for (const char* f : {"YearInText", "MonthInText", "DayInText", "HourText", "MinutText", "TitleText"})
        QCOMPARE(p.edit(f)->text(), QString());
    QCOMPARE(p.get<QPlainTextEdit>("BodyText")->toPlainText(), QString());
    QVERIFY(!p.get<QCheckBox>("Check1_1")->isChecked());
    QCOMPARE(p.list()->topLevelItemCount(), 0);
    for (const char* f : {"Frame5", "Frame6", "Frame7"})
        QVERIFY(!p.get<QGroupBox>(f)->isEnabled());
    // Only the add button stays usable, so a first line can still be added to an empty project.
    QVERIFY(p.get<QPushButton>("LineAddBtn")->isEnabled());
    QVERIFY(!p.page.hasUnsavedChanges());
}

void SchedulePageTest::listText_data()
{
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("text");
    // The list text joins the stored fields as they are: no zero padding and no range check, so
    // month 13 and hour 99 appear unchanged, and a row without hour and minute ends in " :".
    QTest::newRow("no padding") << QVariantMap{{"SCJ_YEAR", "2005"}, {"SCJ_MONTH", "10"}, {"SCJ_DAY", "12"},
                                               {"SCJ_HOUR", "9"}, {"SCJ_MINUT", "5"}}
                                << "2005/10/12 9:5";
    QTest::newRow("as typed") << QVariantMap{{"SCJ_YEAR", "05"}, {"SCJ_MONTH", "13"}, {"SCJ_DAY", "31"},
                                             {"SCJ_HOUR", "99"}, {"SCJ_MINUT", "00"}}
                              << "05/13/31 99:00";
    QTest::newRow("no time") << QVariantMap{{"SCJ_YEAR", "2005"}, {"SCJ_MONTH", "10"}, {"SCJ_DAY", "12"}}
                             << "2005/10/12 :";
}

void SchedulePageTest::listText()
{
    QFETCH(QVariantMap, row);
    QFETCH(QString, text);
    TestApp app;
    // Every case gets the same title so the expected line is the case's text plus " | 現地調査".
    row.insert("SCJ_TITLE", "現地調査");
    addRow(kProject, row);
    Page p(app.ctx());
    p.page.loadProject(kProject);
    QCOMPARE(p.lines(), QStringList{text + " | 現地調査"});
}

void SchedulePageTest::addEditDeleteAndSaveStoreExactlyThat()
{
    TestApp app;
    // This row has year and month but no day, so its line reads "2005/10/ : | 最初".
    const qint64 first = addRow(kProject, {{"SCJ_YEAR", "2005"}, {"SCJ_MONTH", "10"}, {"SCJ_TITLE", "最初"}});
    // A row of another project, checked at the end to prove the save leaves it and its ID alone.
    const qint64 other = addRow(kProject + 1, {{"SCJ_TITLE", "別の物件"}});
    Page p(app.ctx());
    // Counts the page's edited signal; adding lines writes them to the database at once, so it
    // must stay at zero until the first typed edit.
    QSignalSpy edited(&p.page, &SchedulePage::edited);
    p.page.loadProject(kProject);

    QTest::mouseClick(p.get<QPushButton>("LineAddBtn"), Qt::LeftButton);
    QTest::mouseClick(p.get<QPushButton>("LineAddBtn"), Qt::LeftButton);
    // Added lines carry today's full date, an empty time and the title "<新規>".
    const QString newDate = today("y") + "/" + today("m") + "/" + today("d") + " :";
    QCOMPARE(p.lines(), (QStringList{"2005/10/ : | 最初", newDate + " | <新規>", newDate + " | <新規>"}));
    QCOMPARE(rowsOf(kProject).size(), 3); // added lines are written at once
    QCOMPARE(edited.size(), 0);

    // edit line 2: title, hour, body
    clickLine(p.list(), 2);
    // clickLine counts lines from 1, as the delete prompt's "1行目" below shows.
    retype(p.edit("TitleText"), "地鎮祭");
    retype(p.edit("HourText"), "10");
    QPlainTextEdit* body = p.get<QPlainTextEdit>("BodyText");
    body->setFocus();
    typeText(body, "施主立会い");
    // Return in the body inserts a line break, which is stored as "\r\n".
    QTest::keyClick(body, Qt::Key_Return);
    typeText(body, "雨天決行");
    QVERIFY(p.page.hasUnsavedChanges());
    QVERIFY(edited.size() > 0);

    // delete line 1
    clickLine(p.list(), 1);
    // The queued answer is what the next prompt returns, so the delete confirmation does not wait
    // for a user.
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(p.get<QPushButton>("LineDelBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::last().text, QStringLiteral("1行目を削除します。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("行の削除確認"));
    QCOMPARE(Prompt::last().style, msg::YesNo | msg::Question);
    QCOMPARE(p.lines(), (QStringList{newDate.chopped(2) + " 10: | 地鎮祭", newDate + " | <新規>"}));
    // The deletion is only held by the page; the database row stays until the save.
    QCOMPARE(rowsOf(kProject).size(), 3); // the row goes at the save

    QVERIFY(p.page.saveSchedule());
    QVERIFY(!p.page.hasUnsavedChanges());
    QList<db::Row> rows = rowsOf(kProject);
    QCOMPARE(rows.size(), 2);
    // The first stored row now has a different ID, so the original row was removed rather than
    // overwritten.
    QVERIFY(rows[0].num("ID") != first);
    QCOMPARE(rows[0].text("SCJ_TITLE"), QStringLiteral("地鎮祭"));
    QCOMPARE(rows[0].text("SCJ_HOUR"), QStringLiteral("10"));
    QCOMPARE(rows[0].text("SCJ_BODY"), QStringLiteral("施主立会い\r\n雨天決行"));
    QCOMPARE(rows[0].text("SCJ_DAY"), today("d"));
    QCOMPARE(rows[1].text("SCJ_TITLE"), QStringLiteral("<新規>"));
    QCOMPARE(rows[1].text("SCJ_HOUR"), QString());
    // The other project's single row is still there with its own ID.
    QCOMPARE(rowsOf(kProject + 1).size(), 1);
    QCOMPARE(rowsOf(kProject + 1)[0].num("ID"), other);

    // A further edit after the deletion lands in its own row; a save without changes
    // writes nothing.
    clickLine(p.list(), 2);
    retype(p.edit("TitleText"), "上棟");
    QVERIFY(p.page.saveSchedule());
    rows = rowsOf(kProject);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].text("SCJ_TITLE"), QStringLiteral("地鎮祭"));
    QCOMPARE(rows[1].text("SCJ_TITLE"), QStringLiteral("上棟"));
    // A save with nothing edited: every column of both rows must equal what the previous save
    // wrote.
    QVERIFY(p.page.saveSchedule());
    const QList<db::Row> again = rowsOf(kProject);
    QCOMPARE(again.size(), 2);
    for (int i = 0; i < 2; ++i)
        for (const QString& c : again[i].columns())
            QCOMPARE(again[i].value(c), rows[i].value(c));
}

void SchedulePageTest::addingKeepsUnsavedEdits()
{
    TestApp app;
    addRow(kProject, {{"SCJ_TITLE", "打合せ"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    retype(p.edit("TitleText"), "設計打合せ");
    QTest::mouseClick(p.get<QPushButton>("LineAddBtn"), Qt::LeftButton);
    QCOMPARE(p.list()->topLevelItemCount(), 2);
    QCOMPARE(p.list()->topLevelItem(0)->text(1), QStringLiteral("設計打合せ"));
    QVERIFY(p.page.hasUnsavedChanges());
    QVERIFY(p.page.saveSchedule());
    QCOMPARE(rowsOf(kProject)[0].text("SCJ_TITLE"), QStringLiteral("設計打合せ"));
}

void SchedulePageTest::addFailureIsToldInJapanese_data()
{
    QTest::addColumn<QString>("trigger"); // put on SCHEDULE by another program
    QTest::addColumn<QString>("cause");   // told under the failure
    QTest::addColumn<QString>("detail");  // what the log keeps besides
    // The first trigger makes the insert itself fail with the given message; the second deletes
    // the new row at once, so reading it back by its ID finds nothing and the log keeps that
    // read's SELECT.
    QTest::newRow("the database refuses the row")
        << "BEFORE INSERT ON SCHEDULE BEGIN SELECT RAISE(ABORT, 'no such column: Seko1'); END"
        << QStringLiteral("データベースが書き込みを受け付けませんでした。") << "no such column: Seko1";
    QTest::newRow("the new row is removed at once")
        << "AFTER INSERT ON SCHEDULE BEGIN DELETE FROM SCHEDULE WHERE ID = NEW.ID; END"
        << QStringLiteral("追加した行が見つかりません。") << "SELECT * FROM SCHEDULE WHERE ID = ";
}

// 1作業追加 that cannot add the line tells why in Japanese; the database's words and the
// row go to the log.
void SchedulePageTest::addFailureIsToldInJapanese()
{
    QFETCH(QString, trigger);
    QFETCH(QString, cause);
    QFETCH(QString, detail);
    TestApp app;
    addRow(kProject, {{"SCJ_TITLE", "打合せ"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    // The trigger is created through a separate connection after loading, so loading works and
    // only the add fails.
    db::Database("kakunin").exec("CREATE TRIGGER other " + trigger);
    // Clears prompts shown so far, so the add's failure is the single prompt counted.
    Prompt::reset();
    QTest::mouseClick(p.get<QPushButton>("LineAddBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("作業を追加できませんでした。\n") + cause);
    // A failed add leaves the list with its one original line.
    QCOMPARE(p.list()->topLevelItemCount(), 1);
    const QString log = QString::fromLocal8Bit(readFile(ErrorLogPath()));
    // The log must hold this failure's number, -213, and the database's words or the read-back
    // query.
    QVERIFY(log.contains("-213"));
    QVERIFY2(log.contains(detail), qPrintable(log));
}

void SchedulePageTest::deleteAnsweredNoChangesNothing()
{
    TestApp app;
    addRow(kProject, {{"SCJ_TITLE", "一"}});
    addRow(kProject, {{"SCJ_TITLE", "二"}});
    addRow(kProject, {{"SCJ_TITLE", "三"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    clickLine(p.list(), 2);
    // Answering No must leave all three lines and mark nothing as unsaved.
    Prompt::queueAnswer(msg::No);
    QTest::mouseClick(p.get<QPushButton>("LineDelBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::last().text, QStringLiteral("2行目を削除します。"));
    QCOMPARE(p.list()->topLevelItemCount(), 3);
    QVERIFY(!p.page.hasUnsavedChanges());
}

void SchedulePageTest::hiddenColumnsSurviveSaves()
{
    TestApp app;
    // Columns the page does not show: KAMOKU, SAIMOKU and flags 6 to 10, each flag set to its own
    // number so a swapped column would show.
    QVariantMap row{{"SCJ_TITLE", "検査"}, {"SCJ_KAMOKU", "科目"}, {"SCJ_SAIMOKU", "細目"}};
    for (int n = 6; n <= 10; ++n)
        row.insert(QStringLiteral("SCJ_SV_FLG%1").arg(n), n);
    addRow(kProject, row);
    Page p(app.ctx());
    // Each round reloads the project, so the second save starts from what the first one wrote, and
    // the hidden columns must survive both.
    for (const QString& title : {QStringLiteral("中間検査"), QStringLiteral("完了検査")}) {
        p.page.loadProject(kProject);
        retype(p.edit("TitleText"), title);
        QVERIFY(p.page.saveSchedule());
    }
    const db::Row stored = rowsOf(kProject)[0];
    QCOMPARE(stored.text("SCJ_TITLE"), QStringLiteral("完了検査"));
    QCOMPARE(stored.text("SCJ_KAMOKU"), QStringLiteral("科目"));
    QCOMPARE(stored.text("SCJ_SAIMOKU"), QStringLiteral("細目"));
    for (int n = 6; n <= 10; ++n)
        QCOMPARE(stored.num(QStringLiteral("SCJ_SV_FLG%1").arg(n)), qint64(n));
}

void SchedulePageTest::otherUsersChangesSurviveTheSave()
{
    TestApp app;
    const qint64 a = addRow(kProject, {{"SCJ_TITLE", "打合せ"}, {"SCJ_BODY", "初回"}});
    const qint64 b = addRow(kProject, {{"SCJ_TITLE", "現場確認"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    clickLine(p.list(), 1);
    retype(p.edit("TitleText"), QStringLiteral("設計打合せ"));
    // another copy of the program changes the body of the edited line and the other line
    db::Database kakunin("kakunin");
    kakunin.exec("UPDATE SCHEDULE SET SCJ_BODY = ? WHERE ID = ?", {QStringLiteral("二回目"), a});
    kakunin.exec("UPDATE SCHEDULE SET SCJ_TITLE = ? WHERE ID = ?", {QStringLiteral("現場検査"), b});
    QVERIFY(p.page.saveSchedule());
    const QList<db::Row> rows = rowsOf(kProject);
    QCOMPARE(rows[0].text("SCJ_TITLE"), QStringLiteral("設計打合せ"));
    QCOMPARE(rows[0].text("SCJ_BODY"), QStringLiteral("二回目"));
    QCOMPARE(rows[1].text("SCJ_TITLE"), QStringLiteral("現場検査"));
    // Different fields changed by each side merge without any prompt.
    QVERIFY(Prompt::asked().isEmpty());

    // both change the title of one line: theirs stays, and the user is told which line
    clickLine(p.list(), 1);
    retype(p.edit("TitleText"), QStringLiteral("基本設計打合せ"));
    // Now both sides change the same field of the same row: the stored value is kept and one
    // warning names the user's title and the current one.
    kakunin.exec("UPDATE SCHEDULE SET SCJ_TITLE = ? WHERE ID = ?", {QStringLiteral("打合せ延期"), a});
    QVERIFY(p.page.saveSchedule());
    QCOMPARE(rowsOf(kProject)[0].text("SCJ_TITLE"), QStringLiteral("打合せ延期"));
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("他の方が、編集中に予定「基本設計打合せ」を変更しています。\n"
                                                 "入力された内容は保存されていません。現在の内容：「打合せ延期」"));
    QCOMPARE(Prompt::last().title, QStringLiteral("更新警告"));
    // the line shows what is stored, and the title entered again is saved without a word
    clickLine(p.list(), 1);
    // After the warning the line shows the stored title; entering the title again is then saved
    // without a second prompt, since the page now compares against the value it last read.
    QCOMPARE(p.edit("TitleText")->text(), QStringLiteral("打合せ延期"));
    retype(p.edit("TitleText"), QStringLiteral("基本設計打合せ"));
    QVERIFY(p.page.saveSchedule());
    QCOMPARE(rowsOf(kProject)[0].text("SCJ_TITLE"), QStringLiteral("基本設計打合せ"));
    QCOMPARE(Prompt::asked().size(), 1);
}

void SchedulePageTest::theSavedLineShowsItsWholeStoredRow()
{
    TestApp app;
    addRow(kProject, {{"SCJ_TITLE", "打合せ"}, {"SCJ_BODY", "初回"}, {"SCJ_HOUR", "10"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    clickLine(p.list(), 1);
    retype(p.edit("TitleText"), QStringLiteral("設計打合せ"));
    // another copy of the program changes the fields of the line the user leaves alone
    db::Database("kakunin").exec("UPDATE SCHEDULE SET SCJ_BODY = ?, SCJ_HOUR = ?, SCJ_SV_FLG2 = 1 WHERE B_ID = ?",
                                 {QStringLiteral("二回目"), "14", kProject});
    // The UPDATE selects by B_ID and so hits the project's single row; the save must merge these
    // fields with the user's title and ask nothing.
    QVERIFY(p.page.saveSchedule());
    QVERIFY(Prompt::asked().isEmpty());
    // the line shows the row as stored: the user's title beside the other user's fields
    QCOMPARE(p.list()->topLevelItem(0)->text(1), QStringLiteral("設計打合せ"));
    QCOMPARE(p.edit("TitleText")->text(), QStringLiteral("設計打合せ"));
    QCOMPARE(p.edit("HourText")->text(), QStringLiteral("14"));
    QCOMPARE(p.get<QPlainTextEdit>("BodyText")->toPlainText(), QStringLiteral("二回目"));
    // SCJ_SV_FLG2 shows in Check1_1: box Check1_n stands for flag n+1, as Check1_2 with flag 3 and
    // Check1_4 with SCJ_SV_FLG5 show below.
    QVERIFY(p.get<QCheckBox>("Check1_1")->isChecked());
    QVERIFY(!p.page.hasUnsavedChanges());
    // The page's held entry takes the stored values too, so the next save sees no difference and
    // writes nothing new.
    const ScheduleEntry& held = p.page.store().ScheduleEntries().at(0);
    QCOMPARE(held.SCJ_BODY, QStringLiteral("二回目"));
    QCOMPARE(held.flag(2), 1);
    // saved again, nothing changes
    QVERIFY(p.page.saveSchedule());
    QCOMPARE(rowsOf(kProject).at(0).text("SCJ_BODY"), QStringLiteral("二回目"));
    QCOMPARE(rowsOf(kProject).at(0).text("SCJ_TITLE"), QStringLiteral("設計打合せ"));
}

void SchedulePageTest::rowRemovedElsewhereKeepsTheEdit_data()
{
    QTest::addColumn<bool>("projectDeleted");
    QTest::newRow("project still there") << false;
    QTest::newRow("project deleted") << true;
}

void SchedulePageTest::rowRemovedElsewhereKeepsTheEdit()
{
    QFETCH(bool, projectDeleted);
    TestApp app;
    db::Database kakunin("kakunin");
    const qint64 key = NewProjectRows(kakunin, app.ctx().project.record, 1, "PHOTOFLD1");
    // The helper's own line is removed so the project has only the two rows added next.
    kakunin.exec("DELETE FROM SCHEDULE WHERE B_ID = ?", {key}); // only the two lines below
    const qint64 a = addRow(key, {{"SCJ_TITLE", "編集する行"}});
    const qint64 b = addRow(key, {{"SCJ_TITLE", "触らない行"}});
    Page p(app.ctx());
    p.page.loadProject(key);
    retype(p.edit("TitleText"), "編集した行");
    // another copy of the program removes both rows and adds one, or deletes the project
    kakunin.exec("DELETE FROM SCHEDULE WHERE ID IN (?, ?)", {a, b});
    // Either the project row itself goes, or a new row of the other user takes the place of both
    // removed rows.
    if (projectDeleted)
        kakunin.exec("DELETE FROM GAIYOU WHERE B_ID = ?", {key});
    else
        addRow(key, {{"SCJ_TITLE", "他の人の行"}});
    // The save reports success in both cases.
    QVERIFY(p.page.saveSchedule());
    const auto titles = [&] {
        QStringList out;
        for (const db::Row& r : rowsOf(key))
            out << r.text("SCJ_TITLE");
        return out;
    };
    // With the project still there, the edited line comes back as a new row after the other user's
    // row, and the untouched row b is not recreated; with the project gone nothing is written.
    QCOMPARE(titles(), projectDeleted ? QStringList() : (QStringList{"他の人の行", "編集した行"}));
    if (projectDeleted)
        return;
    // the line now stands for its new row: a further edit lands there, not in a third row
    retype(p.edit("TitleText"), "また編集した行");
    // The line is now tied to the new row, so saving again updates that row instead of inserting a
    // third one.
    QVERIFY(p.page.saveSchedule());
    QCOMPARE(titles(), (QStringList{"他の人の行", "また編集した行"}));
}

// A save writes the lines edited or deleted here and leaves every other row untouched.
void SchedulePageTest::saveWritesOnlyWhatWasEdited()
{
    TestApp app;
    for (int i = 1; i <= 40; ++i)
        addRow(kProject, {{"SCJ_TITLE", QStringLiteral("工程%1").arg(i)}});
    db::Database kakunin("kakunin");
    // The triggers record the ID of each row that is updated or deleted, so the test can see
    // exactly which rows the save wrote.
    kakunin.exec("CREATE TEMP TABLE touched (ID INTEGER)");
    kakunin.exec("CREATE TEMP TRIGGER onUpdate AFTER UPDATE ON SCHEDULE BEGIN "
                 "INSERT INTO touched VALUES (NEW.ID); END");
    kakunin.exec("CREATE TEMP TRIGGER onDelete AFTER DELETE ON SCHEDULE BEGIN "
                 "INSERT INTO touched VALUES (OLD.ID); END");
    Page p(app.ctx());
    p.page.loadProject(kProject);
    const QList<db::Row> before = rowsOf(kProject);
    clickLine(p.list(), 3);
    retype(p.edit("TitleText"), "中間検査");
    clickLine(p.list(), 6);
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(p.get<QPushButton>("LineDelBtn"), Qt::LeftButton);
    QVERIFY(p.page.saveSchedule());
    QList<qint64> touched;
    for (const db::Row& r : kakunin.select("SELECT ID FROM touched ORDER BY ID"))
        touched << r.num("ID");
    QCOMPARE(touched, (QList<qint64>{before[2].num("ID"), before[5].num("ID")}));
    // One deletion leaves 39 rows, and the list shows the same count.
    QCOMPARE(rowsOf(kProject).size(), 39);
    QCOMPARE(p.list()->topLevelItemCount(), 39);
    // The deleted line came after the edited one, so the edit is still at index 2.
    QCOMPARE(rowsOf(kProject)[2].text("SCJ_TITLE"), QStringLiteral("中間検査"));
}

void SchedulePageTest::saveFailureIsLoggedToldAndKeepsChanges()
{
    TestApp app;
    addRow(kProject, {{"SCJ_TITLE", "一"}});
    addRow(kProject, {{"SCJ_TITLE", "二"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    clickLine(p.list(), 2);
    Prompt::queueAnswer(msg::Yes);
    // Called directly; it asks the same confirmation as the button, answered Yes by the queued
    // answer.
    p.page.DeleteScheduleLine();
    clickLine(p.list(), 1);
    retype(p.edit("TitleText"), "一の改");
    // the edited row cannot be written: the deletion before it must not stay either
    db::Database kakunin("kakunin");
    // The trigger refuses every UPDATE, so the title edit cannot be written and the whole save
    // must fail.
    kakunin.exec("CREATE TRIGGER refuse BEFORE UPDATE ON SCHEDULE BEGIN SELECT RAISE(ABORT, 'locked'); END");
    Prompt::reset();
    QVERIFY(!p.page.saveSchedule());
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("スケジュールを保存できませんでした。")));
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    QVERIFY(p.page.hasUnsavedChanges());
    QVERIFY(readFile(ErrorLogPath()).contains("-212"));
    // The deletion is not kept in the database either: both rows remain, while the page still
    // shows one line with the edited title and still has unsaved changes.
    QCOMPARE(rowsOf(kProject).size(), 2);
    QCOMPARE(p.list()->topLevelItemCount(), 1);
    QCOMPARE(p.page.store().lineEntry(1)->SCJ_TITLE, QStringLiteral("一の改"));
    // once the database writes again, the same save succeeds
    kakunin.exec("DROP TRIGGER refuse");
    // The same held changes are written once the trigger is gone: one row left, with the new
    // title.
    QVERIFY(p.page.saveSchedule());
    QCOMPARE(rowsOf(kProject).size(), 1);
    QCOMPARE(rowsOf(kProject)[0].text("SCJ_TITLE"), QStringLiteral("一の改"));
}

// The main window's save: a schedule that cannot be written leaves the save button enabled,
// so that the edit can be saved once the database writes again.
void SchedulePageTest::saveFailureKeepsTheSaveButtonEnabled()
{
    TestApp app;
    db::Database kakunin("kakunin");
    qint64 key = 0;
    // The project and its only line are written in one transaction before the main window is
    // built; the window then has that key loaded, as checked below.
    kakunin.transaction([&] {
        key = NewProjectRows(kakunin, app.ctx().project.record, 1, "PHOTOFLD1");
        kakunin.exec("DELETE FROM SCHEDULE WHERE B_ID = ?", {key}); // only the line below
        addRow(key, {{"SCJ_TITLE", "地鎮祭"}});
    });
    MenuForm form(app.ctx());
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.loadedProjectKey(), key);
    auto* save = form.findChild<QAction*>("VoucherSave");
    // The save action starts disabled and turns on with the first edit.
    QVERIFY(save && !save->isEnabled());
    // Tab 1 is where the schedule fields are, so the typed title reaches them.
    form.tabs()->setCurrentIndex(1);
    retype(form.findChild<QLineEdit*>("TitleText"), "上棟式");
    QVERIFY(save->isEnabled());

    kakunin.exec("CREATE TRIGGER refuse BEFORE UPDATE ON SCHEDULE BEGIN SELECT RAISE(ABORT, 'locked'); END");
    Prompt::reset();
    // The failed save must leave the action enabled and the stored title as it was.
    form.SaveProject();
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("スケジュールを保存できませんでした。")));
    QVERIFY(save->isEnabled());
    QCOMPARE(rowsOf(key)[0].text("SCJ_TITLE"), QStringLiteral("地鎮祭"));

    kakunin.exec("DROP TRIGGER refuse");
    form.SaveProject();
    // A successful save turns the action off again and stores the new title.
    QVERIFY(!save->isEnabled());
    QCOMPARE(rowsOf(key)[0].text("SCJ_TITLE"), QStringLiteral("上棟式"));
}

void SchedulePageTest::loadFailureIsToldAndShowsNothing()
{
    TestApp app;
    addRow(kProject, {{"SCJ_TITLE", "一"}});
    // With the table gone, reading the schedule fails: the page must tell the user, show no line,
    // disable Frame5 and log the failure's number -211.
    db::Database("kakunin").exec("DROP TABLE SCHEDULE");
    Page p(app.ctx());
    p.page.loadProject(kProject);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("スケジュールを読み込めませんでした。")));
    QCOMPARE(p.list()->topLevelItemCount(), 0);
    QVERIFY(!p.get<QGroupBox>("Frame5")->isEnabled());
    QVERIFY(readFile(ErrorLogPath()).contains("-211"));
}

void SchedulePageTest::dateFieldsTakeDigitsOnly()
{
    TestApp app;
    addRow(kProject, {{"SCJ_TITLE", "一"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    int beeps = 0;
    // The hook is called for each character a date field rejects, so the test can count the
    // rejections.
    SetFilterBeepHook([&beeps] { ++beeps; });
    QLineEdit* year = p.edit("YearInText");
    retype(year, "2a");
    // "a" is refused with one beep; the caret stays after the "2" and the held line gets "2".
    QCOMPARE(year->text(), QStringLiteral("2"));
    QCOMPARE(beeps, 1);
    QCOMPARE(year->cursorPosition(), 1);
    QCOMPARE(p.page.store().lineEntry(1)->SCJ_YEAR, QStringLiteral("2"));
    retype(year, "200567");
    // Digits beyond the field's length are dropped without a beep, as the final count shows: 1
    // here, 1 for the full-width digit, 2 for the pasted text, 4 in all.
    QCOMPARE(year->text(), QStringLiteral("2005"));
    QLineEdit* month = p.edit("MonthInText");
    retype(month, "１3"); // a full-width digit is not a digit
    QCOMPARE(month->text(), QStringLiteral("3"));
    retype(month, "134");
    // The month keeps "13": only digits are checked, not the month's range.
    QCOMPARE(p.page.store().lineEntry(1)->SCJ_MONTH, QStringLiteral("13"));
    // a pasted text loses every rejected character
    year->setText("1a2b");
    QCOMPARE(year->text(), QStringLiteral("12"));
    QCOMPARE(p.page.store().lineEntry(1)->SCJ_YEAR, QStringLiteral("12"));
    QCOMPARE(beeps, 4);
    retype(p.edit("HourText"), "");
    // An emptied hour is held as an empty string.
    QCOMPARE(p.page.store().lineEntry(1)->SCJ_HOUR, QString());
    // Resets the hook so that no later call reaches the lambda, whose captured counter is a local
    // of this test.
    SetFilterBeepHook({});
}

void SchedulePageTest::checkBoxesWriteTheirFlag()
{
    TestApp app;
    addRow(kProject, {{"SCJ_TITLE", "一"}, {"SCJ_SV_FLG5", 1}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    // A stored SCJ_SV_FLG5 of 1 checks Check1_4, and loading it is not an edit.
    QVERIFY(p.get<QCheckBox>("Check1_4")->isChecked());
    QVERIFY(!p.page.hasUnsavedChanges());
    QTest::mouseClick(p.get<QCheckBox>("Check1_2"), Qt::LeftButton);
    QCOMPARE(p.page.store().lineEntry(1)->flag(3), 1);
    QTest::mouseClick(p.get<QCheckBox>("Check1_4"), Qt::LeftButton);
    // Clicking Check1_4 unchecks it, so the save stores 0 in SCJ_SV_FLG5 and 1 in SCJ_SV_FLG3.
    QVERIFY(p.page.saveSchedule());
    const db::Row r = rowsOf(kProject)[0];
    QCOMPARE(r.num("SCJ_SV_FLG3"), qint64(1));
    QCOMPARE(r.num("SCJ_SV_FLG5"), qint64(0));
}

void SchedulePageTest::editsAfterADeletionGoToTheRightLine()
{
    TestApp app;
    addRow(kProject, {{"SCJ_TITLE", "一"}});
    addRow(kProject, {{"SCJ_TITLE", "二"}});
    addRow(kProject, {{"SCJ_TITLE", "三"}, {"SCJ_BODY", "三の本文"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    clickLine(p.list(), 2);
    Prompt::queueAnswer(msg::Yes);
    p.page.DeleteScheduleLine();
    clickLine(p.list(), 2);
    QCOMPARE(p.get<QPlainTextEdit>("BodyText")->toPlainText(), QStringLiteral("三の本文"));
    retype(p.edit("TitleText"), "三の改");
    const auto& entries = p.page.store().ScheduleEntries();
    // The page keeps the deleted entry in its list until the save, so the edit must map past it
    // and reach entries[2], not entries[1].
    QCOMPARE(entries[1].SCJ_TITLE, QStringLiteral("二"));
    QCOMPARE(entries[2].SCJ_TITLE, QStringLiteral("三の改"));
    // every line deleted: the list is empty, edits store nothing, the mail has no line
    for (int i = 0; i < 2; ++i) {
        // Deletes the two remaining lines, each confirmed with Yes.
        Prompt::queueAnswer(msg::Yes);
        p.page.DeleteScheduleLine();
    }
    QCOMPARE(p.list()->topLevelItemCount(), 0);
    QVERIFY(!p.get<QPushButton>("MailBtn")->isEnabled());
    // With no line left, typed text goes into no entry, and the save deletes every row.
    retype(p.edit("TitleText"), "どこにも入らない");
    QVERIFY(p.page.saveSchedule());
    QCOMPARE(rowsOf(kProject).size(), 0);
}

void SchedulePageTest::leavingTheTitleKeepsTheLine()
{
    TestApp app;
    for (const char* t : {"一", "二", "三"})
        addRow(kProject, {{"SCJ_TITLE", t}, {"SCJ_HOUR", "8"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    clickLine(p.list(), 3);
    retype(p.edit("HourText"), "17");
    // "// 8:" is a line without a date; the hour shows in the list only after focus leaves
    // HourText.
    QCOMPARE(p.list()->topLevelItem(2)->text(0), QStringLiteral("// 8:")); // not yet refreshed
    retype(p.edit("TitleText"), "三の改"); // leaving HourText refreshes the list
    QCOMPARE(p.list()->topLevelItem(2)->text(0), QStringLiteral("// 17:"));
    QCOMPARE(p.list()->topLevelItem(2)->text(1), QStringLiteral("三"));
    QTest::mouseClick(p.get<QPushButton>("MailBtn"), Qt::LeftButton);
    QCOMPARE(p.list()->currentItem(), p.list()->topLevelItem(2));
    QCOMPARE(p.list()->topLevelItem(2)->text(1), QStringLiteral("三の改"));
    QCOMPARE(p.edit("TitleText")->text(), QStringLiteral("三の改"));
    auto* w = app.ctx().mail.ComposeWindows.last().data();
    QVERIFY(w);
    QCOMPARE(w->PoppedSubject(), QStringLiteral("三の改"));
    // Closes the compose windows opened by the mail button.
    closeComposeWindows(app.ctx());
}

void SchedulePageTest::keyboardMoves()
{
    TestApp app;
    addRow(kProject, {{"SCJ_YEAR", "2005"}, {"SCJ_MONTH", "10"}, {"SCJ_DAY", "12"}, {"SCJ_HOUR", "9"},
                      {"SCJ_MINUT", "5"}, {"SCJ_TITLE", "題"}, {"SCJ_BODY", "一行目\r\n二行目"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    QLineEdit* year = p.edit("YearInText");
    QLineEdit* month = p.edit("MonthInText");
    year->setFocus();
    // Up in the year stays there, since no field comes before it.
    QTest::keyClick(year, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), year);
    // Return moves to the month and selects its text.
    QTest::keyClick(year, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), month);
    QCOMPARE(month->selectedText(), QStringLiteral("10"));
    // Down moves on to the day with no selection, caret at the end of "12", position 2.
    QTest::keyClick(month, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), p.edit("DayInText"));
    QVERIFY(!p.edit("DayInText")->hasSelectedText());
    QCOMPARE(p.edit("DayInText")->cursorPosition(), 2);
    QLineEdit* title = p.edit("TitleText");
    p.edit("MinutText")->setFocus();
    // Return from the minute jumps to the title and selects it.
    QTest::keyClick(p.edit("MinutText"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), title);
    QCOMPARE(title->selectedText(), QStringLiteral("題"));
    // Return from the title goes to the body with the caret at its end.
    QTest::keyClick(title, Qt::Key_Return);
    auto* body = p.get<QPlainTextEdit>("BodyText");
    QCOMPARE(QApplication::focusWidget(), body);
    QVERIFY(body->textCursor().atEnd());
    QTest::keyClick(body, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), body);
    // Up from the body's second line goes back to the title, caret at 1, the end of the
    // one-character title; none of these moves counts as an edit.
    QTest::keyClick(body, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), title);
    QCOMPARE(title->cursorPosition(), 1);
    QVERIFY(!p.page.hasUnsavedChanges());
    // a click into the year leaves the caret at the end, into the month selects it
    QTest::mouseClick(year, Qt::LeftButton, {}, QPoint(3, year->height() / 2));
    QCoreApplication::processEvents();
    QVERIFY(!year->hasSelectedText());
    QCOMPARE(year->cursorPosition(), 4);
    QTest::mouseClick(month, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(month->selectedText(), QStringLiteral("10"));
}

void SchedulePageTest::monthViewHighlightsToday()
{
    TestApp app;
    Page p(app.ctx());
    auto* view = p.get<QCalendarWidget>("MonthView1");
    // The calendar starts on today's date.
    QCOMPARE(view->selectedDate(), QDate::currentDate());
    // the cell drawn as selected is today's, not its neighbour's
    auto* cells = view->findChild<QTableView*>();
    QVERIFY(cells);
    const QModelIndexList selected = cells->selectionModel()->selectedIndexes();
    QCOMPARE(selected.size(), 1);
    // The internal grid must have exactly one selected cell, and that cell must show today's day
    // number.
    QCOMPARE(selected.first().data().toInt(), QDate::currentDate().day());
}

void SchedulePageTest::monthViewClickFillsTheDate()
{
    TestApp app;
    addRow(kProject, {{"SCJ_YEAR", "2005"}, {"SCJ_TITLE", "一"}});
    addRow(kProject, {{"SCJ_YEAR", "2005"}, {"SCJ_TITLE", "二"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    clickLine(p.list(), 2);
    QSignalSpy edited(&p.page, &SchedulePage::edited);
    auto* view = p.get<QCalendarWidget>("MonthView1");
    // Shows March 2026 so the clicked cell has a fixed date, independent of today.
    view->setCurrentPage(2026, 3);
    auto* table = view->findChild<QTableView*>("qt_calendar_calendarview");
    QVERIFY(table);
    const QModelIndex cell = monthViewCell(view, 4);
    QVERIFY(cell.isValid());
    // Clicks the centre of the day-4 cell, as a user would.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    QCOMPARE(p.edit("YearInText")->text(), QStringLiteral("2026"));
    QCOMPARE(p.edit("MonthInText")->text(), QStringLiteral("3"));
    QCOMPARE(p.edit("DayInText")->text(), QStringLiteral("4"));
    const ScheduleEntry* e = p.page.store().lineEntry(2);
    QCOMPARE(e->SCJ_YEAR + "/" + e->SCJ_MONTH + "/" + e->SCJ_DAY, QStringLiteral("2026/3/4"));
    QCOMPARE(p.page.store().lineEntry(1)->SCJ_YEAR, QStringLiteral("2005"));
    QVERIFY(edited.size() > 0);
    QVERIFY(p.page.hasUnsavedChanges());
    // The list text still shows the old date, because the list is not refreshed on this path.
    QCOMPARE(p.list()->topLevelItem(1)->text(0), QStringLiteral("2005// :")); // until a refresh
}

void SchedulePageTest::monthGridLayout_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("dayCount");
    // firstColumn is the grid column of day 1 in a week starting on Sunday: 1 October 2005 was a
    // Saturday, so column 6; 1 February 2004 a Sunday, column 0; 1 February 2005 a Tuesday, column
    // 2; 2004 is a leap year, so 29 days.
    QTest::newRow("2005-10-12") << QDate(2005, 10, 12) << 6 << 31;
    QTest::newRow("2004-02 leap") << QDate(2004, 2, 1) << 0 << 29;
    QTest::newRow("2005-02") << QDate(2005, 2, 28) << 2 << 28;
    QTest::newRow("2026-03-04") << QDate(2026, 3, 4) << 0 << 31;
}

void SchedulePageTest::monthGridLayout()
{
    QFETCH(QDate, day);
    QFETCH(int, firstColumn);
    QFETCH(int, dayCount);
    TestApp app;
    Page p(app.ctx());
    MonthGridFrame* grid = p.page.monthGrid();
    grid->ShowCalendarToday(day);
    QCOMPARE(grid->CalendarFirstColumn(), firstColumn);
    QCOMPARE(grid->CalendarDayCount(), dayCount);
    // The grid has 42 buttons, 6 weeks of 7 days; button i shows day i - firstColumn + 1, so for
    // October 2005 buttons 6 to 36 show 1 to 31 and the others are hidden and empty.
    for (int i = 0; i < 42; ++i) {
        const int d = i - firstColumn + 1;
        const bool inMonth = d >= 1 && d <= dayCount;
        QCOMPARE(grid->dayButton(i)->text(), inMonth ? QString::number(d) : QString());
        QCOMPARE(grid->dayButton(i)->isHidden(), !inMonth);
    }
    // the cell of the day hands the date to the fields (no line: nothing is marked)
    grid->DayBtn_Click(grid->cellOfDay(day.day()));
    // With no project loaded there is no line, so the fields take the date but nothing counts as
    // an unsaved change.
    QCOMPARE(p.edit("YearInText")->text(), QString::number(day.year()));
    QCOMPARE(p.edit("MonthInText")->text(), QString::number(day.month()));
    QCOMPARE(p.edit("DayInText")->text(), QString::number(day.day()));
    QVERIFY(!p.page.hasUnsavedChanges());
}

void SchedulePageTest::mailFromALine()
{
    TestApp app;
    addRow(kProject, {{"SCJ_TITLE", "一"}});
    addRow(kProject, {{"SCJ_YEAR", "2005"}, {"SCJ_MONTH", "10"}, {"SCJ_DAY", "12"}, {"SCJ_HOUR", "10"},
                      {"SCJ_MINUT", "30"}, {"SCJ_TITLE", "現場確認"}, {"SCJ_BODY", "基礎配筋検査"}});
    Page p(app.ctx());
    p.page.loadProject(kProject);
    // An address is set beforehand, yet the To field of the opened window stays empty.
    app.ctx().mail.ComposeAddress = "someone@example.jp";
    clickLine(p.list(), 2);
    QTest::mouseClick(p.get<QPushButton>("MailBtn"), Qt::LeftButton);
    clickLine(p.list(), 1);
    QTest::mouseClick(p.get<QPushButton>("MailBtn"), Qt::LeftButton);

    const auto& pool = app.ctx().mail.ComposeWindows;
    QCOMPARE(pool.size(), 3);
    QVERIFY(pool[0].isNull());
    WriteForm* w = pool[1].data();
    QVERIFY(w && w->isVisible() && pool[2] && pool[2]->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("メッセージ作成"));
    // The mail body is date and time, a blank line, then the line's body; the held text uses
    // "\r\n" while the editor shows "\n".
    QCOMPARE(w->PoppedBody(), QStringLiteral("2005/10/12 10:30\r\n\r\n基礎配筋検査"));
    QCOMPARE(w->findChild<QLineEdit*>("SubjectText")->text(), QStringLiteral("現場確認"));
    QCOMPARE(w->findChild<QPlainTextEdit*>("BodyText")->toPlainText(),
             QStringLiteral("2005/10/12 10:30\n\n基礎配筋検査"));
    QCOMPARE(w->findChild<QLineEdit*>("ToText")->text(), QString());
    QVERIFY(w->findChild<QWidget*>("MailText")->isHidden());
    QVERIFY(w->findChild<QWidget*>("List1")->isHidden());
    QCOMPARE(pool[2]->findChild<QLineEdit*>("SubjectText")->text(), QStringLiteral("一"));
    // Composing a mail does not count as an edit of the schedule.
    QVERIFY(!p.page.hasUnsavedChanges());
    closeComposeWindows(app.ctx());
}

void SchedulePageTest::mailButtonNeedsALine()
{
    TestApp app;
    Page p(app.ctx());
    p.page.loadProject(kProject);
    // With no row added for kProject there is no line, so the button is disabled, the call returns
    // false and the pool keeps its single entry.
    QVERIFY(!p.get<QPushButton>("MailBtn")->isEnabled());
    QVERIFY(!p.page.ComposeScheduleMail());
    QCOMPARE(app.ctx().mail.ComposeWindows.size(), 1);
}

QTEST_MAIN(SchedulePageTest)
#include "tst_schedulepage.moc"
