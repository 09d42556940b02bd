// The frame of the sheet windows: 適用 follows the edits, every way of closing asks while
// there are unsaved edits, a sheet saves into the project it was opened for, and a save
// that cannot write keeps the edits.
#include "mainwindow/mainwindowfixture.h"

#include "forms/recordbinder.h"
#include "manual/helpform.h"
#include "platform/prompt.h"
#include "project/projectstore.h"
#include "sheets/sheetwindow.h"

#include <QCheckBox>
#include <QPointer>

using namespace forms;

namespace {

// A small sheet of three SHIKICHI fields, mirrored into the project's site record.
class SiteTestSheet : public SheetWindow {
    Q_OBJECT
public:
    explicit SiteTestSheet(AppContext& ctx) : SheetWindow(ctx, "SiteTestSheet", QStringLiteral("試験"))
    {
        // Three fields, one of each kind the tests touch: a text line with the input method on
        // (Tiban), a check box (Tosi1) and a number box (Size1). The widgets are built before the
        // table is bound to SHIKICHI and to the project's ShikichiRecord, and loadSheet comes
        // last, so the row is loaded into widgets that already exist and are bound.
        const FieldTable fields{line("Tiban").imeOn(), check("Tosi1"), number("Size1")};
        RecordBinder::buildSimpleForm(fields, body());
        bindSheet("SHIKICHI", fields, &ProjectRecord::ShikichiRecord);
        loadSheet();
    }
};

// Two projects: only a gets a Tiban, and the project record is loaded for a, so every sheet opened
// here belongs to a. The row of b keeps an empty Tiban, which lets a test show that nothing the
// sheet does reaches it.
struct Office {
    TestApp app;
    qint64 a = 0, b = 0;
    Office()
    {
        a = fixture::addProject(1, QStringLiteral("山田邸"));
        b = fixture::addProject(1, QStringLiteral("佐藤邸"));
        db::Database("kakunin").exec("UPDATE SHIKICHI SET Tiban = ? WHERE B_ID = ?",
                                     {QStringLiteral("府中市宮町1-1"), a});
        LoadProjectRecord(app.ctx().project, a);
    }
    // Reads Tiban straight from the database, not from the project record, so a test can tell a
    // saved edit from one held only in memory. The result of selectOne is dereferenced, so the
    // project must have a SHIKICHI row.
    QString stored(qint64 key) const
    {
        return db::Database("kakunin")
            .selectOne("SELECT Tiban FROM SHIKICHI WHERE B_ID = ?", {key})
            ->text("Tiban");
    }
};

// Opens the sheet for the current project, shown and active, as the main window does.
QPointer<SiteTestSheet> openSheet(AppContext& ctx)
{
    // Shown and made active as a user would find it; if activation does not come, the test only
    // warns and goes on, and its own checks decide.
    auto* sheet = new SiteTestSheet(ctx);
    sheet->show();
    QApplication::setActiveWindow(sheet);
    if (!QTest::qWaitForWindowActive(sheet))
        qWarning("the sheet did not become active");
    return sheet;
}

// The caret goes to the end without selecting, so the typed text is appended. For example, "番地"
// typed after "府中市宮町1-1" gives "府中市宮町1-1番地", the value the tests compare against.
void typeInto(SiteTestSheet* sheet, const char* field, const QString& text)
{
    QLineEdit* e = sheet->findChild<QLineEdit*>(field);
    e->setFocus();
    e->end(false);
    typeText(e, text);
}

QPushButton* applyButton(QWidget* sheet)
{
    return sheet->findChild<QPushButton*>("EditBtn");
}

// Deferred deletes are run first, so a sheet that deletes itself on closing reads as null. A sheet
// that is only hidden also counts as closed.
bool isClosed(const QPointer<SiteTestSheet>& sheet)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return sheet.isNull() || !sheet->isVisible();
}

} // namespace

class SheetWindowTest : public QObject {
    Q_OBJECT
private slots:
    void applyFollowsTheEdits();
    void everyWayOfClosingAsks_data();
    void everyWayOfClosingAsks();
    void savesIntoTheProjectItOpenedFor();
    void saveThatCannotWriteKeepsTheEdits_data();
    void saveThatCannotWriteKeepsTheEdits();
    void leavingTheProgramAsksTheSheetsFirst();
};

void SheetWindowTest::applyFollowsTheEdits()
{
    Office o;
    QPointer<SiteTestSheet> sheet = openSheet(o.app.ctx());
    QCOMPARE(sheet->findChild<QLineEdit*>("Tiban")->text(), QStringLiteral("府中市宮町1-1"));
    QCOMPARE(sheet->projectKey(), o.a);
    // Right after opening, 適用 is disabled: loading the row is not an edit.
    QVERIFY(!applyButton(sheet)->isEnabled());
    typeInto(sheet, "Tiban", QStringLiteral("番地"));
    QVERIFY(applyButton(sheet)->isEnabled());
    // every edit reaches the project's site record, saved or not
    QCOMPARE(o.app.ctx().project.record.ShikichiRecord.text("Tiban"), QStringLiteral("府中市宮町1-1番地"));
    // The database still holds the old text. Only 適用 writes it, which the next two lines check.
    QCOMPARE(o.stored(o.a), QStringLiteral("府中市宮町1-1"));
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(o.stored(o.a), QStringLiteral("府中市宮町1-1番地"));
    // Once the save has gone through, 適用 is disabled again until the next edit.
    QVERIFY(!applyButton(sheet)->isEnabled());
    // the help button shows the sheet's manual page
    sheet->setHelpPage(QStringLiteral("\\MANUAL\\main.html"));
    QTest::mouseClick(sheet->helpButton(), Qt::LeftButton);
    auto* help = WindowRegistry::find<HelpForm>();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->page(), QStringLiteral("\\MANUAL\\main.html"));
    // closing without unsaved edits asks nothing
    QTest::mouseClick(sheet->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    // With nothing unsaved, OK closes at once and no question is recorded.
    QVERIFY(isClosed(sheet));
    QVERIFY(Prompt::asked().isEmpty());
}

enum Way { OkButton, CloseBox, EscKey };

void SheetWindowTest::everyWayOfClosingAsks_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("answer");
    const QList<QPair<const char*, int>> ways{{"OK", OkButton}, {"close box", CloseBox}, {"Esc", EscKey}};
    // Each of the three ways is crossed with each of the three answers, giving nine rows named
    // like "OK, yes" or "Esc, cancel".
    const QList<QPair<const char*, int>> answers{{"yes", msg::Yes}, {"no", msg::No}, {"cancel", msg::Cancel}};
    for (const auto& [wayName, way] : ways)
        for (const auto& [answerName, answer] : answers)
            QTest::addRow("%s, %s", wayName, answerName) << way << answer;
}

void SheetWindowTest::everyWayOfClosingAsks()
{
    QFETCH(int, way);
    QFETCH(int, answer);
    Office o;
    QPointer<SiteTestSheet> sheet = openSheet(o.app.ctx());
    // Esc closes only when the window allows it, so it is turned on here for the Esc rows to reach
    // the closing question.
    sheet->setEscCloses(true); // as in the windows where Esc closes
    typeInto(sheet, "Tiban", QStringLiteral("番地"));
    // The answer is queued before the close, because the question is answered from the queue while
    // the close is still being handled.
    Prompt::queueAnswer(answer);
    switch (way) {
    case OkButton:
        QTest::mouseClick(sheet->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
        break;
    case CloseBox:
        sheet->close();
        break;
    case EscKey:
        QTest::keyClick(sheet, Qt::Key_Escape);
        break;
    }
    // Each way of closing asks exactly once, with the same text, title, three buttons and Yes as
    // the default.
    QCOMPARE(Prompt::asked().size(), 1);
    const PromptRecord asked = Prompt::asked().first();
    QCOMPARE(asked.text, QStringLiteral("データが編集されています。　保存しますか？"));
    QCOMPARE(asked.title, QStringLiteral("終了確認画面"));
    QCOMPARE(asked.buttons, (QList<int>{msg::Yes, msg::No, msg::Cancel}));
    QCOMPARE(asked.defaultAnswer, int(msg::Yes));

    const QString edited = QStringLiteral("府中市宮町1-1番地");
    // Only Yes writes the edit. No and Cancel leave the stored Tiban as it was.
    QCOMPARE(o.stored(o.a), answer == msg::Yes ? edited : QStringLiteral("府中市宮町1-1"));
    // Cancel is the only answer that keeps the window open, and then the edit stays shown with 適用
    // still enabled.
    QCOMPARE(isClosed(sheet), answer != msg::Cancel);
    if (answer == msg::Cancel) {
        QCOMPARE(sheet->findChild<QLineEdit*>("Tiban")->text(), edited);
        QVERIFY(applyButton(sheet)->isEnabled());
    }
}

void SheetWindowTest::savesIntoTheProjectItOpenedFor()
{
    Office o;
    QPointer<SiteTestSheet> sheet = openSheet(o.app.ctx());
    // the main window shows another project meanwhile
    QCOMPARE(LoadProjectRecord(o.app.ctx().project, o.b), 0);
    typeInto(sheet, "Tiban", QStringLiteral("番地"));
    sheet->findChild<QCheckBox*>("Tosi1")->click();
    // the edits do not reach the record of the project shown now
    QCOMPARE(o.app.ctx().project.record.ShikichiRecord.text("Tiban"), QString());
    QCOMPARE(o.app.ctx().project.record.ShikichiRecord.num("Tosi1"), 0);
    Prompt::queueAnswer(msg::Yes);
    sheet->close();
    QVERIFY(isClosed(sheet));
    QCOMPARE(o.stored(o.a), QStringLiteral("府中市宮町1-1番地"));
    // When the sheet closes with Yes, it saves to a; the row of b keeps its empty Tiban.
    QCOMPARE(o.stored(o.b), QString());
    QCOMPARE(db::Database("kakunin").selectOne("SELECT Tosi1 FROM SHIKICHI WHERE B_ID = ?", {o.a})->num("Tosi1"), 1);
}

void SheetWindowTest::saveThatCannotWriteKeepsTheEdits_data()
{
    QTest::addColumn<bool>("rowDeleted");
    QTest::addColumn<QString>("told");
    QTest::newRow("the database refuses") << false << QStringLiteral("登録できませんでした。");
    QTest::newRow("the row is gone") << true << QStringLiteral("物件が見つかりません。");
}

void SheetWindowTest::saveThatCannotWriteKeepsTheEdits()
{
    QFETCH(bool, rowDeleted);
    QFETCH(QString, told);
    Office o;
    QPointer<SiteTestSheet> sheet = openSheet(o.app.ctx());
    // The save is made to fail in two ways: by removing the project's row, or by a trigger that
    // aborts every UPDATE of SHIKICHI. Each way has its own message, checked by prefix.
    db::Database kakunin("kakunin");
    if (rowDeleted)
        kakunin.exec("DELETE FROM SHIKICHI WHERE B_ID = ?", {o.a});
    else
        kakunin.exec("CREATE TRIGGER refuse BEFORE UPDATE ON SHIKICHI "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    typeInto(sheet, "Tiban", QStringLiteral("番地"));
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY2(Prompt::last().text.startsWith(told), qPrintable(Prompt::last().text));
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    // The failed save leaves the sheet marked, so the edits are not lost.
    QVERIFY(applyButton(sheet)->isEnabled());
    // Yes to the closing question tries again, tells again and keeps the window
    Prompt::queueAnswer(msg::Yes);
    sheet->close();
    // Three prompts: the error from 適用, the closing question, and the error from the save that Yes
    // tried again.
    QCOMPARE(Prompt::asked().size(), 3);
    // Because that save failed, the window stays open with the edit still shown.
    QVERIFY(!isClosed(sheet));
    QCOMPARE(sheet->findChild<QLineEdit*>("Tiban")->text(), QStringLiteral("府中市宮町1-1番地"));
    QVERIFY(applyButton(sheet)->isEnabled());
    // No gives up the edits, and the window closes without another save.
    Prompt::queueAnswer(msg::No);
    sheet->close();
    QVERIFY(isClosed(sheet));
}

void SheetWindowTest::leavingTheProgramAsksTheSheetsFirst()
{
    // A main form with an office. The sheet is opened through the window registry, where leaving
    // the program can find it.
    fixture::Shown s;
    QPointer<SiteTestSheet> sheet = WindowRegistry::show<SiteTestSheet>(s.app.ctx());
    QApplication::setActiveWindow(sheet);
    QVERIFY(QTest::qWaitForWindowActive(sheet));
    typeInto(sheet, "Tiban", QStringLiteral("番地"));
    // Cancel keeps the sheet, and the program with it
    Prompt::queueAnswer(msg::Cancel);
    // ExitApplication asks the open sheet first. Cancel there stops the exit, so both the sheet
    // and the main form stay visible.
    s.form.ExitApplication();
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("終了確認画面"));
    QVERIFY(!isClosed(sheet));
    QVERIFY(s.form.isVisible());
    // Yes saves the sheet's edits before the program ends
    Prompt::queueAnswer(msg::Yes);
    s.form.ExitApplication();
    QVERIFY(isClosed(sheet));
    QVERIFY(!s.form.isVisible());
    // The stored text is only what was typed, so in this setup the sheet opened with an empty
    // Tiban and the typing was appended to nothing.
    QCOMPARE(db::Database("kakunin").selectOne("SELECT Tiban FROM SHIKICHI WHERE B_ID = ?", {s.office.a})->text("Tiban"),
             QStringLiteral("番地"));
}

QTEST_MAIN(SheetWindowTest)
#include "tst_sheetwindow.moc"
