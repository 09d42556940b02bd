// Sending from the compose window to a real local SMTP server: the texts handed to the
// server, the sent-mail record, each window's own account (also one corrected, deleted or
// added again meanwhile), a refused send that keeps the mail, a certificate that cannot be
// verified, a slow server that keeps the program alive, and a record that cannot be written.
#include "composefixture.h"
#include "fakekeyring.h"
#include "app/pause.h"
#include "smtptestserver.h"
#include "support/latinwords.h"

#include "platform/errorlog.h"
#include "mail/mailaddset.h"
#include "mail/sentmail.h"
#include "mail/smtp.h"
#include "platform/cp932.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QStatusBar>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

using namespace composetest;

namespace {

QStringList strings(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& x : v.toArray())
        out << x.toString();
    return out;
}

QStringList named(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& pair : v.toArray())
        out << pair.toArray().at(0).toString() + '|' + pair.toArray().at(1).toString();
    return out;
}

// A server over STARTTLS that takes taro's login with the password, and the account 事務所
// that logs in to it as taro; 0 where the server did not start.
qint64 loginServerAndAccount(SmtpTestServer& server, TestCertificates& certs, const QString& password)
{
    if (!certs.make()
        || !server.start(QStringList{"--starttls"} + certs.trustedServer() + QStringList{"--login", "taro:" + password}))
        return 0;
    SetSmtpOptions(SmtpOptions{certs.caFile(), 5000, 10000});
    const qint64 id = addAccount(QStringLiteral("事務所"), "office@example.jp", "127.0.0.1", server.portText());
    db::Database("masterdata").exec("UPDATE MailAcountMaster SET Acount = 'taro' WHERE ID = ?", {id});
    return id;
}

} // namespace

class ComposeSendTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        SetSmtpOptions(SmtpOptions{QString(), 5000, 10000});
        m_keyring = installFakeKeyring(); // never the machine's own
    }
    void cleanup()
    {
        SetMailPasswordSource({});
        keyring::SetKeyringBackend(nullptr);
    }
    void recipientText_data();
    void recipientText();
    void scheduleMailArrivesAndIsRecorded();
    void eachWindowSendsThroughItsOwnAccount();
    void chosenAccountSendsWhereAddressesAreAlike();
    void refusedSendKeepsTheMailForAnotherTry();
    void accountCorrectedMeanwhileSendsFromTheOpenWindow();
    void accountDeletedMeanwhile_data();
    void accountDeletedMeanwhile();
    void certificateNotVerifiedIsToldInJapanese();
    void failedSendIsToldInJapanese_data();
    void failedSendIsToldInJapanese();
    void slowServerLeavesTheProgramAlive();
    void closedWhileItsSendRuns_data();
    void closedWhileItsSendRuns();
    void closedWhileTheKeyringIsAsked_data();
    void closedWhileTheKeyringIsAsked();
    void checksBeforeSending_data();
    void checksBeforeSending();
    void recordThatCannotBeWritten_data();
    void recordThatCannotBeWritten();
    void passwordIsAskedOnTheUserInterfaceThread();
    void loginToAServerWithoutEncryptionIsToldSo();
    void refusedPasswordIsAskedAgain_data();
    void refusedPasswordIsAskedAgain();
    void recordDate_data();
    void recordDate();

private:
    std::shared_ptr<FakeKeyring> m_keyring;
};

void ComposeSendTest::recipientText_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QString>("bcc");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two plain addresses") << "a1@x.jp, a2@x.jp" << "" << "" << "<a1@x.jp\ta2@x.jp>";
    QTest::newRow("two address-book entries")
        << QStringLiteral("山田<a@x.jp>,佐藤<b@x.jp>") << "" << ""
        << QStringLiteral("山田<a@x.jp>\t佐藤<b@x.jp>");
    QTest::newRow("only cc, plain") << "" << "c@x.jp" << "" << "<cc\tc@x.jp>";
    QTest::newRow("only cc, an entry") << "" << QStringLiteral("鈴木<c@x.jp>") << ""
                                       << QStringLiteral("cc\t鈴木<c@x.jp>");
    QTest::newRow("to and bcc") << "a@x.jp,b@x.jp" << "" << "d@x.jp" << "<a@x.jp\tb@x.jp\tbcc\td@x.jp>";
    QTest::newRow("leading comma, empty field inside")
        << ",a@x.jp,,b@x.jp" << "" << "" << "<a@x.jp\t\tb@x.jp>";
    QTest::newRow("quotes and blanks") << " \"a@x.jp\" ,  b@x.jp ," << "" << "" << "<a@x.jp\tb@x.jp>";
}

void ComposeSendTest::recipientText()
{
    QFETCH(QString, to);
    QFETCH(QString, cc);
    QFETCH(QString, bcc);
    QFETCH(QString, expected);
    QCOMPARE(ComposeRecipientText(to, cc, bcc), expected);
}

void ComposeSendTest::scheduleMailArrivesAndIsRecorded()
{
    TestApp app;
    SmtpTestServer server;
    QVERIFY(server.start());
    addAccount(QStringLiteral("設計室 一郎"), "office@example.jp", "127.0.0.1", server.portText());
    const QString plan = app.path(QStringLiteral("配置図.pdf"));
    const QString memo = app.path(QStringLiteral("打合せ/メモ.txt"));
    writeFile(plan, "%PDF-1.4 plan");
    writeFile(memo, QStringLiteral("議事録").toUtf8());

    QPointer<WriteForm> w = OpenComposeWindow(app.ctx(), QStringLiteral("メッセージ作成"),
                                              QStringLiteral("現場確認"),
                                              QStringLiteral("2005/10/12 10:30\r\n\r\n基礎配筋検査"));
    QVERIFY(active(w));
    typeText(box(w, "ToText"), QStringLiteral("山田<taro@example.jp>, hanako@example.jp"));
    typeText(box(w, "CCText"), "jiro@example.jp");
    typeText(box(w, "BCCText"), "boss@example.jp");
    w->setAttachments({plan, memo});

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(sendAndWait(w));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QTRY_VERIFY(w.isNull() || !w->isVisible());
    QVERIFY(Prompt::asked().isEmpty());

    const QList<QJsonObject> messages = server.waitFor("message", 1);
    QCOMPARE(messages.size(), 1);
    const QJsonObject m = messages.first();
    QCOMPARE(m.value("subject").toString(), QStringLiteral("現場確認"));
    QCOMPARE(named(m.value("from")), QStringList{QStringLiteral("設計室 一郎|office@example.jp")});
    QCOMPARE(named(m.value("to")), QStringList({QStringLiteral("山田|taro@example.jp"), "|hanako@example.jp"}));
    QCOMPARE(named(m.value("cc")), QStringList{"|jiro@example.jp"});
    QVERIFY(strings(m.value("rcpt_tos")).contains("boss@example.jp"));
    QCOMPARE(m.value("body").toString().replace("\r\n", "\n"), QStringLiteral("2005/10/12 10:30\n\n基礎配筋検査"));
    const QJsonArray att = m.value("attachments").toArray();
    QCOMPARE(att.size(), 2);
    QCOMPARE(att.at(0).toObject().value("filename").toString(), QStringLiteral("配置図.pdf"));
    QCOMPARE(att.at(1).toObject().value("filename").toString(), QStringLiteral("メモ.txt"));

    const QList<db::Record> rows = sentRows();
    QCOMPARE(rows.size(), 1);
    const db::Record& r = rows.first();
    QCOMPARE(r.num("D_ID"), r.num("ID"));
    QCOMPARE(r.text("header"),
             QStringLiteral("To:山田<taro@example.jp>, hanako@example.jp\rFrom:office@example.jp\r"));
    QCOMPARE(r.text("subject_dt"), QStringLiteral("現場確認"));
    const QDateTime stamp = QDateTime::fromString(r.text("dateStr"), "yyyy/MM/dd HH:mm:ss");
    QVERIFY2(stamp.isValid() && stamp >= before && stamp <= after, qPrintable(r.text("dateStr")));
    QCOMPARE(r.text("from_dt"), QStringLiteral("設計室 一郎<office@example.jp>"));
    QCOMPARE(r.text("to_dt"), QStringLiteral("山田<taro@example.jp>\thanako@example.jp\tcc\tjiro@example.jp\tbcc\tboss@example.jp"));
    QCOMPARE(r.text("cc_dt"), "jiro@example.jp");
    QCOMPARE(r.text("bcc_dt"), "boss@example.jp");
    QCOMPARE(r.text("body"), QStringLiteral("2005/10/12 10:30\n\n基礎配筋検査"));
    QCOMPARE(r.text("Attach_name"), QString());
    QCOMPARE(r.num("Folder"), 2);
    QCOMPARE(r.num("readflg"), 0);
    QCOMPARE(r.num("Attach_flg"), 1);
    QCOMPARE(r.text("dmy_str01"), plan + '\t' + memo);
    QCOMPARE(r.num("S_FLG"), 0);
    QCOMPARE(r.text("dmy_str02"), QString());
}

void ComposeSendTest::eachWindowSendsThroughItsOwnAccount()
{
    TestApp app;
    SmtpTestServer first;
    SmtpTestServer second;
    QVERIFY(first.start());
    QVERIFY(second.start());
    addAccount(QStringLiteral("本社"), "honsha@example.jp", "127.0.0.1", first.portText());
    addAccount(QString(), "shiten@example.jp", "127.0.0.1", second.portText());

    QPointer<WriteForm> a = ComposeMailTo(app.ctx(), "a@example.jp");
    QVERIFY(active(a));
    QPointer<WriteForm> b = ComposeMailTo(app.ctx(), "b@example.jp");
    QVERIFY(active(b));
    // the second window picks the second account; the first keeps its own
    from(b)->setCurrentIndex(1);
    QCOMPARE(b->fromAccount().MailADDR, "shiten@example.jp");
    QCOMPARE(a->fromAccount().MailADDR, "honsha@example.jp");
    QVERIFY(a->attachments().isEmpty() && b->attachments().isEmpty());

    QVERIFY(sendAndWait(a));
    QVERIFY(sendAndWait(b));
    const QList<QJsonObject> atFirst = first.waitFor("message", 1);
    const QList<QJsonObject> atSecond = second.waitFor("message", 1);
    QCOMPARE(atFirst.size(), 1);
    QCOMPARE(atSecond.size(), 1);
    QCOMPARE(strings(atFirst.first().value("rcpt_tos")), QStringList{"a@example.jp"});
    QCOMPARE(named(atFirst.first().value("from")), QStringList{QStringLiteral("本社|honsha@example.jp")});
    QCOMPARE(strings(atSecond.first().value("rcpt_tos")), QStringList{"b@example.jp"});
    // an account without a name sends under the part of its address before "@"
    QCOMPARE(named(atSecond.first().value("from")), QStringList{"shiten|shiten@example.jp"});
    QCOMPARE(sentRows().size(), 2);
    QTRY_VERIFY(a.isNull() && b.isNull());
}

// Two accounts of one address on two servers: the one chosen in 送信者 is the one that
// sends, also after 送信 has read the accounts again.
void ComposeSendTest::chosenAccountSendsWhereAddressesAreAlike()
{
    TestApp app;
    SmtpTestServer first;
    SmtpTestServer second;
    QVERIFY(first.start());
    QVERIFY(second.start());
    addAccount(QStringLiteral("本社"), "office@example.jp", "127.0.0.1", first.portText());
    addAccount(QStringLiteral("支店"), "office@example.jp", "127.0.0.1", second.portText());

    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    QComboBox* sender = from(w);
    sender->setFocus();
    QTest::keyClick(sender, Qt::Key_Down);
    QCOMPARE(sender->currentIndex(), 1);
    QCOMPARE(w->fromAccount().Name, QStringLiteral("支店"));
    typeText(box(w, "SubjectText"), QStringLiteral("図面送付"));

    QVERIFY(sendAndWait(w));
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    const QList<QJsonObject> atSecond = second.waitFor("message", 1);
    QCOMPARE(atSecond.size(), 1);
    QCOMPARE(named(atSecond.first().value("from")), QStringList{QStringLiteral("支店|office@example.jp")});
    QCOMPARE(first.records("message").size(), 0);
    QTRY_VERIFY(w.isNull());
}

void ComposeSendTest::refusedSendKeepsTheMailForAnotherTry()
{
    TestApp app;
    SmtpTestServer server;
    QVERIFY(server.start());
    const QString port = server.portText();
    server.stop();
    addAccount(QStringLiteral("事務所"), "office@example.jp", "127.0.0.1", port);
    const QString file = app.path("図面.pdf");
    writeFile(file, "%PDF");

    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    typeText(box(w, "CCText"), "cc@example.jp");
    typeText(box(w, "BCCText"), "bcc@example.jp");
    typeText(box(w, "SubjectText"), QStringLiteral("図面送付"));
    typeText(body(w), QStringLiteral("よろしくお願いします。"));
    w->setAttachments({file});

    QVERIFY(sendAndWait(w));
    const PromptRecord refused = Prompt::last();
    QCOMPARE(refused.title, QStringLiteral("メール送信エラー"));
    QCOMPARE(refused.style, msg::OkOnly);
    QVERIFY(refused.text.startsWith(QStringLiteral("送信できませんでした。　回線接続状況を確認してください。(")));
    QVERIFY(refused.text.contains("Cant connect Server"));
    // told as a notice naming the mail (it takes nothing typed elsewhere meanwhile)
    QVERIFY(refused.late);
    QVERIFY2(refused.text.endsWith(QStringLiteral("\n（件名：図面送付）")), qPrintable(refused.text));
    QCOMPARE(sentRows().size(), 1);
    QVERIFY(w && w->isVisible());
    QCOMPARE(from(w)->currentText(), "office@example.jp");
    QCOMPARE(box(w, "ToText")->text(), "to@example.jp");
    QCOMPARE(box(w, "CCText")->text(), "cc@example.jp");
    QCOMPARE(box(w, "BCCText")->text(), "bcc@example.jp");
    QCOMPARE(box(w, "SubjectText")->text(), QStringLiteral("図面送付"));
    QCOMPARE(body(w)->toPlainText(), QStringLiteral("よろしくお願いします。"));
    QCOMPARE(w->attachments(), QStringList{file});

    SmtpTestServer again;
    QVERIFY(again.start({"--port", port}));
    QVERIFY(!again.portTaken());
    QVERIFY(sendAndWait(w));
    QCOMPARE(again.waitFor("message", 1).size(), 1);
    QCOMPARE(sentRows().size(), 2);
    QTRY_VERIFY(w.isNull());
}

// The send fails on a wrong server name; the user corrects it in アカウント設定 and presses
// 送信 again in the window still open: the corrected account sends.
void ComposeSendTest::accountCorrectedMeanwhileSendsFromTheOpenWindow()
{
    TestApp app;
    SmtpTestServer server;
    QVERIFY(server.start());
    addAccount(QStringLiteral("事務所"), "office@example.jp", "127.0.0.2", server.portText());

    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    typeText(box(w, "SubjectText"), QStringLiteral("図面送付"));
    QVERIFY(sendAndWait(w));
    QCOMPARE(Prompt::last().title, QStringLiteral("メール送信エラー"));
    QVERIFY(w && w->isVisible());

    QPointer<MailAddSet> settings = WindowRegistry::show<MailAddSet>(app.ctx());
    QVERIFY(active(settings));
    auto* serverBox = settings->findChild<QLineEdit*>("SmtpText");
    QCOMPARE(serverBox->text(), "127.0.0.2");
    serverBox->setFocus();
    serverBox->selectAll();
    QTest::keyClick(serverBox, Qt::Key_Delete);
    typeText(serverBox, "127.0.0.1");
    QTest::mouseClick(settings->findChild<QPushButton*>("UpDateBtn"), Qt::LeftButton);
    QCOMPARE(db::Database("masterdata").selectOne("SELECT SMPT FROM MailAcountMaster")->text("SMPT"), "127.0.0.1");

    Prompt::reset();
    QVERIFY(active(w));
    QVERIFY(sendAndWait(w));
    QCOMPARE(server.waitFor("message", 1).size(), 1);
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    QTRY_VERIFY(w.isNull());
    settings->close();
}

// 送信者 shows 本社's address; in アカウント設定 本社 is deleted, and perhaps added again with
// the same address, while the window stays open. The window keeps the address it showed and
// sends through the account that has it now: the one added again before 支店 of the same
// address, which was offered beside 本社 and not picked.
void ComposeSendTest::accountDeletedMeanwhile_data()
{
    QTest::addColumn<bool>("alike"); // 支店 has the same address on another server
    QTest::addColumn<bool>("addedAgain");
    QTest::addColumn<QString>("sends"); // the server that gets the mail; "" none
    QTest::newRow("added again") << false << true << QStringLiteral("本社");
    QTest::newRow("added again beside another of its address") << true << true << QStringLiteral("本社");
    QTest::newRow("another of its address stays") << true << false << QStringLiteral("支店");
    QTest::newRow("gone") << false << false << QString();
}

void ComposeSendTest::accountDeletedMeanwhile()
{
    QFETCH(bool, alike);
    QFETCH(bool, addedAgain);
    QFETCH(QString, sends);
    TestApp app;
    SmtpTestServer first;
    SmtpTestServer second;
    QVERIFY(first.start());
    QVERIFY(second.start());
    const qint64 honsha = addAccount(QStringLiteral("本社"), "office@example.jp", "127.0.0.1", first.portText());
    if (alike)
        addAccount(QStringLiteral("支店"), "office@example.jp", "127.0.0.1", second.portText());

    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    QCOMPARE(w->fromAccount().ID, honsha);
    typeText(box(w, "SubjectText"), QStringLiteral("図面送付"));

    QPointer<MailAddSet> settings = WindowRegistry::show<MailAddSet>(app.ctx());
    QVERIFY(active(settings));
    QTreeWidget* list = settings->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    QCOMPARE(settings->findChild<QLineEdit*>("NameText")->text(), QStringLiteral("本社"));
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(settings->findChild<QPushButton*>("DelBtn"), Qt::LeftButton);
    qint64 again = 0;
    if (addedAgain) {
        QTest::mouseClick(settings->findChild<QPushButton*>("NewMakeBtn"), Qt::LeftButton);
        typeText(settings->findChild<QLineEdit*>("NameText"), QStringLiteral("本社"));
        for (const auto& [name, text] : {std::pair{"MailText", "office@example.jp"}, {"SmtpText", "127.0.0.1"}}) {
            auto* field = settings->findChild<QLineEdit*>(name);
            field->setFocus();
            typeText(field, text);
        }
        QTest::mouseClick(settings->findChild<QPushButton*>("UpDateBtn"), Qt::LeftButton);
        again = db::Database("masterdata").selectOne("SELECT MAX(ID) AS ID FROM MailAcountMaster")->num("ID");
        QVERIFY(again > honsha);
        // the port box takes three digits, the test server's port has more
        db::Database("masterdata").exec("UPDATE MailAcountMaster SET SMTP_PORT = ? WHERE ID = ?",
                                        {first.portText(), again});
    }
    settings->close();

    Prompt::reset();
    QVERIFY(active(w));
    QCOMPARE(from(w)->currentText(), "office@example.jp");
    if (sends.isEmpty()) {
        press(w, "SendBtn");
        QCOMPARE(Prompt::last().text, QStringLiteral("送信者が設定されていません"));
        QVERIFY(!w->isSending());
        QVERIFY(sentRows().isEmpty());
        closeComposeWindows(app.ctx());
        return;
    }
    QVERIFY(sendAndWait(w));
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    SmtpTestServer& to = sends == QStringLiteral("本社") ? first : second;
    const QList<QJsonObject> arrived = to.waitFor("message", 1);
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(named(arrived.first().value("from")), QStringList{sends + "|office@example.jp"});
    QCOMPARE(strings(arrived.first().value("rcpt_tos")), QStringList{"to@example.jp"});
    QCOMPARE((&to == &first ? second : first).records("message").size(), 0);
    QCOMPARE(sentRows().size(), 1);
    QTRY_VERIFY(w.isNull());
}

// A server whose certificate is its own (self-signed): nothing goes out, and the window says
// in Japanese that the certificate could not be verified, the layer's text in brackets.
void ComposeSendTest::certificateNotVerifiedIsToldInJapanese()
{
    TestApp app;
    TestCertificates certs;
    QVERIFY(certs.make());
    SmtpTestServer server;
    QVERIFY(server.start(QStringList{"--starttls"} + certs.untrustedServer()));
    SetSmtpOptions(SmtpOptions{certs.caFile(), 5000, 10000});
    addAccount(QStringLiteral("事務所"), "office@example.jp", "127.0.0.1", server.portText());

    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    typeText(box(w, "SubjectText"), QStringLiteral("図面送付"));
    QVERIFY(sendAndWait(w));
    QCOMPARE(Prompt::asked().size(), 1);
    const PromptRecord told = Prompt::last();
    QCOMPARE(told.title, QStringLiteral("メール送信エラー"));
    QCOMPARE(told.style, msg::OkOnly);
    const QString lead = QStringLiteral("送信できませんでした。　送信サーバーの証明書を検証できませんでした。(");
    QVERIFY2(told.text.startsWith(lead) && told.text.contains(QStringLiteral(")\n（件名：")) && told.late, qPrintable(told.text));
    // the layer's result text as the send's contract words it: "Cant connect Server", code -4;
    // the library's own words go to the log only
    QVERIFY2(told.text.contains(QStringLiteral("(Cant connect Server: 127.0.0.1（ポート %1）: 送信サーバーの証明書を検証できません。)")
                                    .arg(server.portText())),
             qPrintable(told.text));
    QVERIFY2(latinWords(told.text, {smtptext::CantConnect, QStringLiteral("127.0.0.1")}).isEmpty(), qPrintable(told.text));
    QVERIFY(cp932::decode(readFile(ErrorLogPath())).contains(QStringLiteral("127.0.0.1 port %1: SSL certificate problem").arg(server.portText())));
    const QList<QJsonObject> sessions = server.waitFor("session", 1);
    QCOMPARE(sessions.size(), 1);
    QVERIFY(!strings(sessions.first().value("commands")).contains("MAIL"));
    QCOMPARE(server.records("message").size(), 0);
    QCOMPARE(sentRows().size(), 1);
    QVERIFY(w && w->isVisible());
    QCOMPARE(box(w, "SubjectText")->text(), QStringLiteral("図面送付"));
    closeComposeWindows(app.ctx());
}

void ComposeSendTest::failedSendIsToldInJapanese_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("fault"); // "", "attachment gone", "unreadable attachment", "server gone"
    QTest::addColumn<QString>("cause"); // in the user's words, after the contract's phrase
    QTest::addColumn<QString>("kept");  // the text named as it is: the server's own refusal
    QTest::addColumn<bool>("logged");   // the transport's own words are in the log

    QTest::newRow("recipient refused")
        << "bad@example.jp" << "" << "BAD Server or TO field: 550"
        << "550 5.1.1 <bad@example.jp>: Recipient address rejected" << true;
    QTest::newRow("attachment deleted after it was chosen")
        << "ok@example.jp" << "attachment gone" << QStringLiteral("」を読み込めません。ファイルがありません。") << ""
        << false;
    if (getuid() != 0) // root reads every file
        QTest::newRow("attachment no longer readable")
            << "ok@example.jp" << "unreadable attachment" << QStringLiteral("」を読み込めません。読み込む権限がありません。")
            << "" << false;
    QTest::newRow("server no longer listening")
        << "ok@example.jp" << "server gone" << QStringLiteral("）: 送信サーバーに接続できません。)") << "" << true;
}

// A send that fails is told in Japanese, the layer's result text in brackets: the phrases the
// send's contract looks for and the server's own refusal as it is, nothing else of the
// transport's English, which goes to the error log. The mail stays for another try.
void ComposeSendTest::failedSendIsToldInJapanese()
{
    QFETCH(QString, to);
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    QFETCH(QString, kept);
    QFETCH(bool, logged);
    TestApp app;
    SmtpTestServer server;
    QVERIFY(server.start({"--refuse", "bad@example.jp"}));
    addAccount("A", "a@example.jp", "127.0.0.1", server.portText());
    const QString file = app.path(QStringLiteral("図面.pdf"));
    writeFile(file, "%PDF");
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), to);
    QVERIFY(active(w));
    w->setAttachments({file});
    typeText(body(w), QStringLiteral("本文"));
    if (fault == "attachment gone")
        QVERIFY(QFile::remove(file));
    if (fault == "unreadable attachment")
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    if (fault == "server gone")
        server.stop();
    QVERIFY(sendAndWait(w));
    const PromptRecord told = Prompt::last();
    QCOMPARE(told.title, QStringLiteral("メール送信エラー"));
    QVERIFY2(told.text.startsWith(QStringLiteral("送信できませんでした。　回線接続状況を確認してください。(")),
             qPrintable(told.text));
    QVERIFY2(told.text.contains(cause), qPrintable(told.text));
    const QStringList shownAsTheyAre{smtptext::CantConnect, smtptext::ToInvalid, smtptext::BadServerOrTo,
                                     kept, QStringLiteral("127.0.0.1"), file};
    QVERIFY2(latinWords(told.text, shownAsTheyAre).isEmpty(), qPrintable(told.text));
    const QString log = cp932::decode(readFile(ErrorLogPath()));
    QCOMPARE(log.contains(QStringLiteral("エラーコード：%1 127.0.0.1 port %2: ").arg(kSendFailureLogged).arg(server.portText())),
             logged);
    QVERIFY(server.records("message").isEmpty());
    QCOMPARE(sentRows().size(), 1);
    QVERIFY(w && w->isVisible());
    QCOMPARE(body(w)->toPlainText(), QStringLiteral("本文"));
    QCOMPARE(w->attachments(), QStringList{file});
    closeComposeWindows(app.ctx());
}

void ComposeSendTest::slowServerLeavesTheProgramAlive()
{
    TestApp app;
    SmtpTestServer server;
    // the server answers the message only when the test lets it
    QTemporaryDir hold;
    const QString answer = hold.filePath("answer");
    QVERIFY(server.start({"--hold", answer}));
    addAccount(QStringLiteral("事務所"), "office@example.jp", "127.0.0.1", server.portText());
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));

    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(100);
    QSignalSpy done(w.data(), &WriteForm::sendFinished);
    press(w, "SendBtn");
    QVERIFY(w->isSending());
    // the program keeps running its events while the server keeps it waiting
    QTRY_VERIFY(ticks >= 5);
    QCOMPARE(done.count(), 0);
    QCOMPARE(w->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(body(w)->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(w->findChild<QStatusBar*>("StatusBar1")->currentMessage(), QStringLiteral("送信中…"));
    // no input meanwhile: a second 送信, typing, 中止 and the close box change nothing
    press(w, "SendBtn");
    typeText(box(w, "SubjectText"), "x");
    press(w, "CancelBtn");
    w->close();
    QVERIFY(w && w->isVisible());
    QCOMPARE(box(w, "SubjectText")->text(), QString());

    writeFile(answer, "");
    QTRY_COMPARE(done.count(), 1);
    // the connection has ended: one message came over it
    QTRY_COMPARE(server.records("session").size(), 1);
    QCOMPARE(server.records("message").size(), 1);
    QCOMPARE(sentRows().size(), 1);
    QTRY_VERIFY(w.isNull());
}

void ComposeSendTest::closedWhileItsSendRuns_data()
{
    QTest::addColumn<bool>("askingKeyring"); // else the mail goes out
    QTest::addColumn<bool>("deleted");       // else its close box
    QTest::newRow("deleted while the keyring is asked") << true << true;
    QTest::newRow("close box while the mail goes out") << false << false;
    QTest::newRow("deleted while the mail goes out") << false << true;
}

// The compose window is closed, or deleted with the program's windows, while it waits for
// the keyring's answer or while its mail goes out: the program lives; a mail that went out
// is recorded; one whose password had not come yet is not sent.
void ComposeSendTest::closedWhileItsSendRuns()
{
    QFETCH(bool, askingKeyring);
    QFETCH(bool, deleted);
    TestApp app;
    SmtpTestServer server;
    QTemporaryDir hold;
    const QString answer = hold.filePath("answer");
    QVERIFY(server.start({"--hold", answer}));
    const qint64 id = addAccount(QStringLiteral("事務所"), "office@example.jp", "127.0.0.1", server.portText());
    if (askingKeyring) {
        db::Database("masterdata").exec("UPDATE MailAcountMaster SET Acount = 'taro' WHERE ID = ?", {id});
        m_keyring->entries.insert(QString::number(id), "pw");
        m_keyring->answersLater = true;
    }
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    QSignalSpy done(w.data(), &WriteForm::sendFinished);
    press(w, "SendBtn");
    QVERIFY(WindowIsBusy(w) && w->isSending());
    if (deleted)
        delete w.data();
    else
        w->close();
    writeFile(answer, "");
    if (askingKeyring) {
        QTRY_VERIFY(w.isNull());
        QCOMPARE(m_keyring->calls, QStringList{"read " + QString::number(id)});
        QTRY_COMPARE(m_keyring->answered, 1); // it answered a window that has gone
        // a send started by the answer would have ended and handed its end back by now
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(server.records("session").size(), 0);
        QVERIFY(sentRows().isEmpty());
        return;
    }
    if (!deleted) {
        QTRY_COMPARE(done.count(), 1);
        QTRY_VERIFY(w.isNull());
    }
    QTRY_COMPARE(sentRows().size(), 1);
    QCOMPARE(server.waitFor("message", 1).size(), 1);
}

void ComposeSendTest::closedWhileTheKeyringIsAsked_data()
{
    QTest::addColumn<bool>("kept");                     // the keyring keeps the password, else it has none
    QTest::addColumn<std::optional<QString>>("given");  // where it has none: the question's answer
    QTest::newRow("the keyring answers") << true << std::optional<QString>();
    QTest::newRow("no keyring, the question answered") << false << std::optional<QString>("pw");
    QTest::newRow("no keyring, the question cancelled") << false << std::optional<QString>();
}

// The compose window is closed while 送信 waits for the keyring (one that answers only later,
// or at its time-out as none, when the password is asked): from 送信 on the window shows that
// it sends, and the close waits for the send's end without a question. The mail goes out
// once and the window closes; where the password question is cancelled nothing is sent, and
// the close goes on as ever, asking about what was written.
void ComposeSendTest::closedWhileTheKeyringIsAsked()
{
    QFETCH(bool, kept);
    QFETCH(std::optional<QString>, given);
    TestApp app;
    TestCertificates certs;
    SmtpTestServer server;
    const qint64 id = loginServerAndAccount(server, certs, "pw");
    QVERIFY(id > 0);
    if (kept)
        m_keyring->entries.insert(QString::number(id), "pw");
    m_keyring->holdsAnswers = true;
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    typeText(box(w, "SubjectText"), QStringLiteral("打合せ"));
    QSignalSpy done(w.data(), &WriteForm::sendFinished);
    press(w, "SendBtn");
    // sending from the click on
    QVERIFY(WindowIsBusy(w) && w->isSending());
    QCOMPARE(w->findChild<QStatusBar*>("StatusBar1")->currentMessage(), QStringLiteral("送信中…"));
    QCOMPARE(body(w)->cursor().shape(), Qt::WaitCursor);
    w->close();
    QVERIFY(w->isVisible());
    QVERIFY(Prompt::asked().isEmpty()); // no 中止確認 while the send waits
    Prompt::queueSecretText(given);
    m_keyring->answerHeld(kept);
    QCOMPARE(Prompt::askedDialogs().size(), kept ? 0 : 1);
    if (kept || given) {
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toBool(), true);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(server.waitFor("message", 1).size(), 1);
        QCOMPARE(sentRows().size(), 1);
        QVERIFY(Prompt::asked().isEmpty());
        return;
    }
    // cancelled: nothing sent; the close goes on, its question answered はい
    QTRY_VERIFY(w.isNull() || !w->isVisible());
    QCOMPARE(done.count(), 0);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("中止確認"));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(server.records("session").size(), 0);
    QVERIFY(sentRows().isEmpty());
}

void ComposeSendTest::checksBeforeSending_data()
{
    QTest::addColumn<bool>("account");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no sender") << false << QStringLiteral("送信者が設定されていません") << "FromText";
    QTest::newRow("no recipient") << true << QStringLiteral("宛先が設定されていません") << "ToText";
}

void ComposeSendTest::checksBeforeSending()
{
    QFETCH(bool, account);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestApp app;
    if (account)
        addAccount("A", "a@example.jp", "127.0.0.1", "1");
    QPointer<WriteForm> w = OpenComposeWindow(app.ctx(), QStringLiteral("メッセージ作成"), "s", "b");
    QVERIFY(active(w));
    if (!account)
        typeText(box(w, "ToText"), "to@example.jp");
    press(w, "SendBtn");
    QCOMPARE(Prompt::last().text, message);
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    QCOMPARE(Prompt::last().style, msg::OkOnly);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(!w->isSending());
    QVERIFY(w->isVisible());
    QVERIFY(sentRows().isEmpty());
    closeComposeWindows(app.ctx());
}

void ComposeSendTest::recordThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("fault");  // SQL run on maildata before the send
    QTest::addColumn<QString>("cause");  // told in brackets
    QTest::addColumn<QString>("detail"); // what the log keeps besides
    QTest::newRow("table taken away")
        << "DROP TABLE MailData" << QStringLiteral("データベースが別のバージョンのプログラムによって変更されています。")
        << "no such table";
    QTest::newRow("new row removed at once")
        << "CREATE TRIGGER gone AFTER INSERT ON MailData BEGIN DELETE FROM MailData WHERE ID = NEW.ID; END"
        << QStringLiteral("追加した行が見つかりません。") << "UPDATE MailData SET D_ID";
}

void ComposeSendTest::recordThatCannotBeWritten()
{
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    QFETCH(QString, detail);
    TestApp app;
    SmtpTestServer server;
    QVERIFY(server.start());
    addAccount("A", "a@example.jp", "127.0.0.1", server.portText());
    db::Database("maildata").exec(fault);
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    QVERIFY(sendAndWait(w));
    QCOMPARE(server.waitFor("message", 1).size(), 1);
    const QString told = Prompt::last().text;
    QVERIFY2(told.startsWith(QStringLiteral("メールは送信しましたが、送信記録を保存できませんでした。(") + cause + u')'),
             qPrintable(told));
    QVERIFY2(latinWords(told).isEmpty(), qPrintable(told));
    QTRY_VERIFY(w.isNull());
    const QString log = cp932::decode(readFile(ErrorLogPath()));
    QVERIFY(log.contains(QStringLiteral("エラーコード：-210")));
    QVERIFY2(log.contains(detail), qPrintable(log));
}

void ComposeSendTest::passwordIsAskedOnTheUserInterfaceThread()
{
    TestApp app;
    SmtpTestServer server;
    QVERIFY(server.start());
    db::Database("masterdata").insert("MailAcountMaster", {{"Name", "A"}, {"MailADDR", "a@example.jp"},
                                                           {"Acount", "taro"}, {"SMPT", "127.0.0.1"},
                                                           {"SMTP_PORT", server.portText()}});
    QList<QThread*> askedOn;
    SetMailPasswordSource([&](const MailAccount& a, QWidget*, PasswordAnswer done) {
        askedOn << QThread::currentThread();
        done(a.Acount == "taro" ? QStringLiteral("pw-秘密") : QString());
    });
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    // a login goes only over TLS, which this server does not offer: refused, but asked once
    QVERIFY(sendAndWait(w));
    SetMailPasswordSource({});
    QCOMPARE(askedOn, QList<QThread*>{QCoreApplication::instance()->thread()});
    QCOMPARE(Prompt::last().title, QStringLiteral("メール送信エラー"));
    QVERIFY(!Prompt::last().text.contains(QStringLiteral("pw-秘密")));
    const QList<db::Record> rows = sentRows();
    QCOMPARE(rows.size(), 1);
    for (const QString& column : rows.first().def()->columnNames())
        QVERIFY(!rows.first().text(column).contains(QStringLiteral("pw-秘密")));
    closeComposeWindows(app.ctx());
}

// An account that logs in, sent to a server that offers no encryption: the window says so and
// that the password was not sent, rather than pointing at the line.
void ComposeSendTest::loginToAServerWithoutEncryptionIsToldSo()
{
    TestApp app;
    SmtpTestServer server;
    QVERIFY(server.start({"--login", "taro:pw-秘密"}));
    db::Database("masterdata").insert("MailAcountMaster", {{"Name", "A"}, {"MailADDR", "a@example.jp"},
                                                           {"Acount", "taro"}, {"SMPT", "127.0.0.1"},
                                                           {"SMTP_PORT", server.portText()}});
    SetMailPasswordSource([](const MailAccount&, QWidget*, PasswordAnswer done) { done(QStringLiteral("pw-秘密")); });
    const auto noSource = qScopeGuard([] { SetMailPasswordSource({}); });
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    QVERIFY(sendAndWait(w));
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("メール送信エラー"));
    QVERIFY2(Prompt::last().text.startsWith(QStringLiteral(
                 "送信できませんでした。　送信サーバーが暗号化した接続に対応していないため、パスワードを送りませんでした。(")),
             qPrintable(Prompt::last().text));
    QVERIFY(!Prompt::last().text.contains(QStringLiteral("pw-秘密")));
    const QList<QJsonObject> sessions = server.waitFor("session", 1);
    QCOMPARE(sessions.size(), 1);
    QVERIFY(!strings(sessions.first().value("commands")).contains("AUTH"));
    QCOMPARE(server.records("message").size(), 0);
    QVERIFY(w && w->isVisible());
    closeComposeWindows(app.ctx());
}

void ComposeSendTest::refusedPasswordIsAskedAgain_data()
{
    QTest::addColumn<bool>("keyring");           // the keyring holds a wrong password, else none answers
    QTest::addColumn<QStringList>("wrongTyped"); // wrong passwords typed at the questions that follow
    QTest::newRow("no keyring, the wrong one typed") << false << QStringList{"wrong"};
    QTest::newRow("no keyring, two wrong ones typed") << false << QStringList{"wrong", "wrong2"};
    QTest::newRow("the keyring's password wrong") << true << QStringList{};
    QTest::newRow("the keyring's password wrong, then a wrong one typed") << true << QStringList{"wrong2"};
}

// The server refuses the login (535): the window says that the user name or password was not
// taken, not that the line is at fault; no refused password is sent again, however many were
// refused: each next 送信 asks, and the right one typed at last sends.
void ComposeSendTest::refusedPasswordIsAskedAgain()
{
    QFETCH(bool, keyring);
    QFETCH(QStringList, wrongTyped);
    TestApp app;
    TestCertificates certs;
    SmtpTestServer server;
    const qint64 id = loginServerAndAccount(server, certs, "right");
    QVERIFY(id > 0);
    if (keyring)
        m_keyring->entries.insert(QString::number(id), "wrong");
    else
        m_keyring->available = false;
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    typeText(box(w, "SubjectText"), QStringLiteral("打合せ"));

    const int refusals = int(wrongTyped.size()) + (keyring ? 1 : 0);
    for (int i = 0; i < refusals; ++i) {
        const int typed = keyring ? i : i + 1; // the questions asked so far
        if (typed > 0)
            Prompt::queueSecretText(wrongTyped[typed - 1]);
        QVERIFY(sendAndWait(w));
        QCOMPARE(Prompt::askedDialogs().size(), typed);
        const PromptRecord told = Prompt::last();
        QCOMPARE(told.title, QStringLiteral("メール送信エラー"));
        const QString lead =
            QStringLiteral("送信できませんでした。　送信サーバーがユーザー名またはパスワードを受け付けませんでした。(");
        QVERIFY2(told.text.startsWith(lead) && told.text.contains(QStringLiteral(")\n（件名：")) && told.late, qPrintable(told.text));
        QVERIFY(told.text.contains("535"));
        QVERIFY(!told.text.contains("wrong"));
        QCOMPARE(server.records("message").size(), 0);
        QVERIFY(w && w->isVisible());
    }

    // 送信 again: asked, and the password typed now logs in
    Prompt::queueSecretText(QStringLiteral("right"));
    QVERIFY(sendAndWait(w));
    QCOMPARE(Prompt::askedDialogs().size(), int(wrongTyped.size()) + 1);
    QVERIFY(Prompt::askedDialogs().last().startsWith(QStringLiteral("パスワード入力")));
    QCOMPARE(server.waitFor("message", 1).size(), 1);
    QTRY_VERIFY(w.isNull());
    const QList<QJsonObject> sessions = server.waitFor("session", refusals + 1);
    QStringList logins;
    for (const QJsonObject& session : sessions)
        logins += strings(session.value("auth"));
    QCOMPARE(logins, QStringList(refusals + 1, "taro"));
    if (keyring)
        QCOMPARE(m_keyring->entries.value(QString::number(id)), QString("wrong")); // the user's to correct
}

void ComposeSendTest::recordDate_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("dateStr");
    QTest::newRow("morning") << QDateTime(QDate(2024, 3, 2), QTime(9, 5, 3)) << "2024/03/02 09:05:03";
    QTest::newRow("evening") << QDateTime(QDate(2024, 3, 2), QTime(21, 40, 0)) << "2024/03/02 21:40:00";
}

void ComposeSendTest::recordDate()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, dateStr);
    TestApp app;
    SentMail mail;
    mail.attachments = {"/a/b.txt"};
    const qint64 id = StoreSentMail(mail, when);
    const db::Record r = sentRows().value(0);
    QCOMPARE(r.num("ID"), id);
    QCOMPARE(r.text("dateStr"), dateStr);
}

QTEST_MAIN(ComposeSendTest)
#include "tst_composesend.moc"
