// A conversion the input method shows and has not committed (pre-edit text) is taken, once,
// by whatever reads the fields without taking the focus: the main window's toolbar save, the
// compose window's 送信, a sheet's close box (its question asked, Yes saving it); a click into another box commits it too; a box filled again since
// keeps what it was filled with. Offscreen there is no platform input method: the frame
// commits what it saw the box show (the real one: tst_realinputmethod, desktoptest.sh).
#include "mainwindow/mainwindowfixture.h"
#include "mail/composefixture.h"
#include "mail/smtptestserver.h"
#include "sheets/projectrowsheet.h"

#include "sheets/site/p_shikichiform.h"

#include "mail/composepool.h"
#include "mail/smtp.h"
#include "platform/prompt.h"

#include <QInputMethodEvent>
#include <QToolBar>

using namespace fixture;

namespace {

void preedit(QWidget* box, const QString& text)
{
    QInputMethodEvent event(text, {});
    QCoreApplication::sendEvent(box, &event);
}

void commitText(QWidget* box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

QWidget* toolButton(QWidget* window, QAction* action)
{
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        if (QWidget* button = bar->widgetForAction(action))
            return button;
    return nullptr;
}

QString storedName(qint64 key)
{
    return db::Database("kakunin").selectOne("SELECT Name7 FROM GAIYOU WHERE ID = ?", {key})->text("Name7");
}

} // namespace

class PendingInputTest : public QObject {
    Q_OBJECT
private slots:
    void toolbarSaveTakesTheConversion();
    void clickIntoAnotherBoxCommits();
    void boxFilledAgainKeepsItsText();
    void sendTakesTheConversionInTheBody();
    void closeBoxAsksAboutTheConversion();
};

void PendingInputTest::toolbarSaveTakesTheConversion()
{
    Shown s;
    QLineEdit* name = edit(s.form, "Name7");
    name->setFocus();
    name->selectAll();
    commitText(name, QStringLiteral("佐々木　"));
    preedit(name, QStringLiteral("一郎"));
    QCOMPARE(name->text(), QStringLiteral("佐々木　")); // shown, underlined, not yet the box's
    QWidget* save = toolButton(&s.form, saveButton(s.form));
    QVERIFY(save);
    QCOMPARE(save->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(name->text(), QStringLiteral("佐々木　一郎"));
    QCOMPARE(storedName(s.office.a), QStringLiteral("佐々木　一郎"));
    QVERIFY(!saveButton(s.form)->isEnabled());
    // committed once: a second click finds nothing left to commit
    name->setFocus();
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(name->text(), QStringLiteral("佐々木　一郎"));
}

void PendingInputTest::clickIntoAnotherBoxCommits()
{
    Shown s;
    QLineEdit* name = edit(s.form, "Name7");
    QLineEdit* kouji = edit(s.form, "Kouji");
    name->setFocus();
    name->end(false);
    preedit(name, QStringLiteral("殿"));
    QTest::mouseClick(kouji, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), kouji);
    QCOMPARE(name->text(), QStringLiteral("山田邸新築工事様殿"));
    QVERIFY(saveButton(s.form)->isEnabled());
    QCOMPARE(kouji->text(), QStringLiteral("山田邸新築工事"));
}

void PendingInputTest::boxFilledAgainKeepsItsText()
{
    Shown s;
    QLineEdit* name = edit(s.form, "Name7");
    name->setFocus();
    name->end(false);
    preedit(name, QStringLiteral("一郎"));
    name->setText(QStringLiteral("鈴木"));  // the window shows another value by itself
    QTest::mouseClick(toolButton(&s.form, saveButton(s.form)), Qt::LeftButton);
    QCOMPARE(name->text(), QStringLiteral("鈴木"));
    QCOMPARE(storedName(s.office.a), QStringLiteral("鈴木"));
}

void PendingInputTest::sendTakesTheConversionInTheBody()
{
    using namespace composetest;
    TestApp app;
    SetSmtpOptions(SmtpOptions{QString(), 5000, 10000});
    SmtpTestServer server;
    QVERIFY(server.start());
    addAccount(QStringLiteral("設計室 一郎"), "office@example.jp", "127.0.0.1", server.portText());
    QPointer<WriteForm> w = OpenComposeWindow(app.ctx(), QStringLiteral("メッセージ作成"),
                                              QStringLiteral("現場確認"), QStringLiteral("基礎配筋検査\r\n"));
    QVERIFY(active(w));
    typeText(box(w, "ToText"), "taro@example.jp");
    QPlainTextEdit* text = body(w);
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    preedit(text, QStringLiteral("完了しました"));
    QVERIFY(sendAndWait(w));
    QTRY_VERIFY(w.isNull() || !w->isVisible());
    QVERIFY(Prompt::asked().isEmpty());
    const QList<QJsonObject> messages = server.waitFor("message", 1);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().value("body").toString().replace("\r\n", "\n"),
             QStringLiteral("基礎配筋検査\n完了しました"));
    const QList<db::Record> rows = sentRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().text("body"), QStringLiteral("基礎配筋検査\n完了しました"));
}

void PendingInputTest::closeBoxAsksAboutTheConversion()
{
    rowsheet::Office o;
    QPointer<P_ShikichiForm> sheet = rowsheet::open<P_ShikichiForm>(o.app.ctx());
    QVERIFY(sheet);
    QLineEdit* lot = rowsheet::box(sheet, "Tiban");
    lot->setFocus();
    preedit(lot, QStringLiteral("八番地"));
    QVERIFY(!sheet->hasUnsavedEdits());
    rowsheet::closeBy(sheet, rowsheet::CloseBox, msg::Yes);
    QVERIFY(rowsheet::isClosed(sheet));
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(rowsheet::closingQuestionFault(), QString());
    QCOMPARE(o.row("SHIKICHI", o.a).text("Tiban"), QStringLiteral("八番地"));
}

QTEST_MAIN(PendingInputTest)
#include "tst_pendinginput.moc"
