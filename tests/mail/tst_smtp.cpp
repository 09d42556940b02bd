// Sending mail through the SMTP layer to a real local SMTP server: the message as the
// receiver decodes it, the recipient grammar of the compose window, the result texts and
// codes, TLS and login, and input that must never reach the server.
#include "mail/smtp.h"
#include "mail/mailaccounts.h"

#include "smtptestserver.h"
#include "support/latinwords.h"

#include "platform/appfolder.h"
#include "platform/cp932.h"
#include "platform/errorlog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The password the source hands out for the user "taro", and the one the test server accepts in
// the login rows. It has non-ASCII characters, so the login must carry it as UTF-8 text.
// tlsAndLogin also checks that it never shows up in a result text.
const QString kPassword = QStringLiteral("Pa55-秘密-word");

// Takes the list by value and returns it sorted. It is used on the envelope recipients, whose
// order the tests do not fix.
QStringList sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// Turns a JSON array from a server record into strings. A value that is not an array yields an
// empty list.
QStringList strings(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& x : v.toArray())
        out << x.toString();
    return out;
}

// "name|address" for each address of a decoded header.
QStringList named(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& pair : v.toArray())
        out << pair.toArray().at(0).toString() + '|' + pair.toArray().at(1).toString();
    return out;
}

// The SMTP command words the server logged for one connection. Tests check whether STARTTLS and
// AUTH occur, and in which order.
QStringList commandsOf(const QJsonObject& session)
{
    return strings(session.value("commands"));
}

// The settings of a stored account; its password comes through the program's password
// source, which the test fills in initTestCase.
SmtpAccount account(const QString& port, const QString& user = {})
{
    // Acount is the field the password source reads. Only "taro" gets kPassword back; any other
    // user, or none, gets an empty password.
    MailAccount a;
    a.SMTP_PORT = port;
    a.Acount = user;
    // Stays empty until the callback runs. If it is still empty after the call, qFatal ends the
    // whole test run, not just one check.
    std::optional<SmtpAccount> settings;
    AskSmtpAccount(a, nullptr, [&settings](const std::optional<SmtpAccount>& s) { settings = s; });
    if (!settings) // the source here answers at once
        qFatal("no account settings");
    return *settings;
}

// A failing QVERIFY here returns only from this helper; the calling test goes on. The file closes
// when f leaves scope.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Each test function starts its own SmtpTestServer. Records from one test therefore never show up
// in another.
class SmtpTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void messageArrivesAsSent();
    void recipientForms_data();
    void recipientForms();
    void subjectLineBreakStaysInOneHeader();
    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();
    void sendMailMessage();
    void resultCodes_data();
    void resultCodes();
    void connectionFailures_data();
    void connectionFailures();
    void refusedRecipientStopsTheWholeSend();
    void tlsAndLogin_data();
    void tlsAndLogin();
    void port465SpeaksTlsFromTheStart();

private:
    // Lives as long as the test object. It holds the attachment files and, through SetAppFolder,
    // the error log that connectionFailures reads.
    QTemporaryDir m_dir;
};

// Runs once, before any test. The password source calls done before it returns, which the account
// helper needs.
void SmtpTest::initTestCase()
{
    SetAppFolder(m_dir.path()); // the error log's
    SetMailPasswordSource([](const MailAccount& a, QWidget*, PasswordAnswer done) {
        done(a.Acount == "taro" ? kPassword : QString());
    });
}

void SmtpTest::init()
{
    // Runs before every test function. It resets the options that connectionFailures and
    // tlsAndLogin change (the CA file and the 2000 and 5000 values), so a later test never
    // inherits them.
    SetSmtpOptions(SmtpOptions{QString(), 5000, 5000});
}

// One full message: display names, To, Cc and Bcc groups, dot-leading body lines and two binary
// attachments. Each is checked in the form the server decodes it.
void SmtpTest::messageArrivesAsSent()
{
    SmtpTestServer server;
    QVERIFY(server.start());

    const QString pdf = m_dir.filePath(QStringLiteral("見積書.pdf"));
    // The second line holds bytes above 0x7F. The attachment must go through a binary-safe
    // encoding for the hash below to match.
    const QByteArray pdfBytes = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
                                "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    writeBytes(pdf, pdfBytes);
    QByteArray all;
    // Every byte value from 0 to 255 once. Any byte that the transfer encoding drops or changes
    // alters the SHA-256 compared below.
    for (int i = 0; i < 256; ++i)
        all += char(i);
    // A long name with a space and full-width brackets. It is checked both as the RFC 2231
    // filename and as the RFC 2047 name parameter.
    const QString bin = m_dir.filePath(QStringLiteral("全バイト値_令和六年度 設計図書一式（最終版）.bin"));
    writeBytes(bin, all);

    // Lines that start with "." or "..", and a line that is only ".". In the SMTP DATA phase a
    // lone dot ends the message unless it is dot-stuffed, so the body must come back exactly as
    // written.
    const QString body = QStringLiteral("山田様\n\nいつもお世話になっております。\n.この行は点で始まります\n"
                                        "..二つの点\n.\n見積書をお送りします。\n");
    // Tab-separated items. A "cc" or "bcc" item switches the group for the items after it. Here To
    // is taro and hanako, Cc is jiro, and Bcc is boss.
    const QString recipients = QStringLiteral("山田 太郎<taro@example.jp>\thanako@example.jp\tcc\t"
                                              "jiro@example.jp\tbcc\tboss@example.jp");
    // An empty result string means the message was sent. Attachments are passed as tab-separated
    // paths.
    const QString result = SendMail("127.0.0.1", recipients, QStringLiteral("設計室 一郎<office@example.jp>"),
                                    QStringLiteral("見積書送付の件"), body, pdf + '\t' + bin,
                                    account(server.portText()));
    QCOMPARE(result, QString());

    // waitFor returns what has arrived by its deadline, so the size check is what catches a
    // message that never came.
    const QList<QJsonObject> messages = server.waitFor("message", 1);
    QCOMPARE(messages.size(), 1);
    const QJsonObject m = messages.first();
    QCOMPARE(m.value("mail_from").toString(), QStringLiteral("office@example.jp"));
    // The envelope has all four addresses, the Bcc one included, even though no header names it.
    QCOMPARE(sorted(strings(m.value("rcpt_tos"))),
             QStringList({"boss@example.jp", "hanako@example.jp", "jiro@example.jp", "taro@example.jp"}));
    QCOMPARE(m.value("subject").toString(), QStringLiteral("見積書送付の件"));
    QCOMPARE(named(m.value("from")), QStringList{QStringLiteral("設計室 一郎|office@example.jp")});
    QCOMPARE(named(m.value("to")),
             QStringList({QStringLiteral("山田 太郎|taro@example.jp"), QStringLiteral("|hanako@example.jp")}));
    QCOMPARE(named(m.value("cc")), QStringList{QStringLiteral("|jiro@example.jp")});
    // The server hands the body back with CRLF line ends; they are turned into LF before
    // comparing.
    QCOMPARE(m.value("body").toString().replace("\r\n", "\n"), body);

    const QJsonArray att = m.value("attachments").toArray();
    // Attachments arrive in the order the paths were given, which the expected table relies on.
    QCOMPARE(att.size(), 2);
    const struct {
        QString name;
        QByteArray bytes;
        QString type;
    } expected[] = {{QStringLiteral("見積書.pdf"), pdfBytes, "application/pdf"},
                    {QStringLiteral("全バイト値_令和六年度 設計図書一式（最終版）.bin"), all, "application/octet-stream"}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject a = att.at(i).toObject();
        QCOMPARE(a.value("filename").toString(), expected[i].name); // RFC 2231
        QCOMPARE(a.value("ctname").toString(), expected[i].name);   // RFC 2047
        QCOMPARE(a.value("type").toString(), expected[i].type);
        QCOMPARE(a.value("size").toInt(), expected[i].bytes.size());
        QCOMPARE(a.value("sha256").toString(),
                 QString::fromLatin1(QCryptographicHash::hash(expected[i].bytes, QCryptographicHash::Sha256).toHex()));
    }

    QStringList headerNames;
    for (const QJsonValue& h : m.value("headers").toArray()) {
        headerNames << h.toArray().at(0).toString().toLower();
        // The Bcc address may appear in no decoded header value.
        QVERIFY2(!h.toArray().at(1).toString().contains("boss@"), qPrintable(h.toArray().at(0).toString()));
    }
    for (const QJsonValue& line : m.value("raw_header_lines").toArray()) {
        QVERIFY(!line.toString().contains("boss@"));
        // 998 is the RFC 5322 limit for a header line without its CRLF. Long encoded names must be
        // folded to stay under it.
        QVERIFY(line.toString().size() <= 998);
    }
    // Each of these headers appears exactly once, and there is no Bcc header at all.
    for (const char* h : {"date", "message-id", "mime-version", "from", "to", "cc", "subject"})
        QVERIFY2(headerNames.count(h) == 1, h);
    QVERIFY(!headerNames.contains("bcc"));
}

// Envelope lists are sorted for comparison; to and cc are in header order. An outer pair of angle
// brackets may wrap the whole tab-separated list.
void SmtpTest::recipientForms_data()
{
    QTest::addColumn<QString>("recipients");
    QTest::addColumn<QStringList>("envelope");
    QTest::addColumn<QStringList>("to"); // "name|address"
    QTest::addColumn<QStringList>("cc");

    // The outer brackets wrap both items. They are not part of one address.
    QTest::newRow("wrapped plain addresses")
        << "<a@x.jp\tb@x.jp>" << QStringList{"a@x.jp", "b@x.jp"} << QStringList{"|a@x.jp", "|b@x.jp"}
        << QStringList{};
    QTest::newRow("address-book entries, unwrapped")
        << QStringLiteral("山田<a@x.jp>\t佐藤 花子<b@x.jp>") << QStringList{"a@x.jp", "b@x.jp"}
        << QStringList{QStringLiteral("山田|a@x.jp"), QStringLiteral("佐藤 花子|b@x.jp")} << QStringList{};
    QTest::newRow("only a cc group, wrapped") << "<cc\tc@x.jp>" << QStringList{"c@x.jp"} << QStringList{}
                                              << QStringList{"|c@x.jp"};
    QTest::newRow("only a cc entry, unwrapped")
        << QStringLiteral("cc\t鈴木<c@x.jp>") << QStringList{"c@x.jp"} << QStringList{}
        << QStringList{QStringLiteral("鈴木|c@x.jp")};
    QTest::newRow("to and bcc") << "<a@x.jp\tb@x.jp\tbcc\td@x.jp>" << QStringList{"a@x.jp", "b@x.jp", "d@x.jp"}
                                << QStringList{"|a@x.jp", "|b@x.jp"} << QStringList{};
    // A Bcc-only send still reaches d in the envelope, with no To or Cc header at all.
    QTest::newRow("only bcc") << "<bcc\td@x.jp>" << QStringList{"d@x.jp"} << QStringList{} << QStringList{};
    QTest::newRow("all three groups with names")
        << QStringLiteral("N<a@x.jp>\tcc\tM<c@x.jp>\tbcc\tO<d@x.jp>") << QStringList{"a@x.jp", "c@x.jp", "d@x.jp"}
        << QStringList{"N|a@x.jp"} << QStringList{"M|c@x.jp"};
    // A leading tab, spaces around an address and doubled tabs all yield empty or trimmed items;
    // the empty ones are dropped.
    QTest::newRow("empty items and blanks")
        << "<\t a@x.jp \t\tcc\t\tc@x.jp\t>" << QStringList{"a@x.jp", "c@x.jp"} << QStringList{"|a@x.jp"}
        << QStringList{"|c@x.jp"};
    QTest::newRow("bracketed items") << "<a@x.jp>\t<b@x.jp>" << QStringList{"a@x.jp", "b@x.jp"}
                                     << QStringList{"|a@x.jp", "|b@x.jp"} << QStringList{};
    QTest::newRow("one address in two groups goes out once")
        << "<a@x.jp\tcc\tA@x.jp>" << QStringList{"a@x.jp"} << QStringList{"|a@x.jp"} << QStringList{"|A@x.jp"};
}

// Runs once per row against a fresh server, and also checks that no row ever yields a Bcc header.
void SmtpTest::recipientForms()
{
    QFETCH(QString, recipients);
    QFETCH(QStringList, envelope);
    QFETCH(QStringList, to);
    QFETCH(QStringList, cc);
    SmtpTestServer server;
    QVERIFY(server.start());
    QCOMPARE(SendMail("127.0.0.1", recipients, "office@x.jp", "s", "b", {}, account(server.portText())),
             QString());
    const QList<QJsonObject> m = server.waitFor("message", 1);
    QCOMPARE(m.size(), 1);
    QCOMPARE(sorted(strings(m[0].value("rcpt_tos"))), envelope);
    QCOMPARE(named(m[0].value("to")), to);
    QCOMPARE(named(m[0].value("cc")), cc);
    for (const QJsonValue& h : m[0].value("headers").toArray())
        QVERIFY(h.toArray().at(0).toString().compare("bcc", Qt::CaseInsensitive) != 0);
}

void SmtpTest::subjectLineBreakStaysInOneHeader()
{
    SmtpTestServer server;
    QVERIFY(server.start());
    // CRLF inside the subject followed by header-like text. It must stay part of the subject, not
    // become new headers or recipients.
    const QString subject = QStringLiteral("ご連絡\r\nBcc: evil@example.jp\r\nX-Injected: 1");
    QCOMPARE(SendMail("127.0.0.1", "<a@x.jp>", "o@x.jp", subject, "b", {}, account(server.portText())),
             QString());
    const QList<QJsonObject> m = server.waitFor("message", 1);
    QCOMPARE(m.size(), 1);
    QCOMPARE(strings(m[0].value("rcpt_tos")), QStringList{"a@x.jp"});
    // Each CRLF becomes a single space. For example, "ご連絡\r\nBcc: …" becomes "ご連絡 Bcc: …".
    QCOMPARE(m[0].value("subject").toString(), QStringLiteral("ご連絡 Bcc: evil@example.jp X-Injected: 1"));
    for (const QJsonValue& h : m[0].value("headers").toArray()) {
        const QString name = h.toArray().at(0).toString().toLower();
        QVERIFY(name != "bcc" && name != "x-injected");
    }
}

// Inputs that must be refused before any socket is opened. Bad server names give -4, recipient
// problems give -2, and the other causes give -1.
void SmtpTest::refusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port"); // "*" = the test server's port
    QTest::addColumn<QString>("recipients");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("attachments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("named"); // a text the result must hold

    const QString ok = "<a@x.jp>";
    const QString from = "N<o@x.jp>";
    // An empty or blank name, a line break or a path all count as an unusable server name.
    QTest::newRow("empty server") << "" << "*" << ok << from << "" << -4 << "Cant connect Server";
    QTest::newRow("blank server") << "  " << "*" << ok << from << "" << -4 << "Cant connect Server";
    QTest::newRow("server with a line break") << "127.0.0.1\r\nx" << "*" << ok << from << "" << -4 << "Cant connect Server";
    QTest::newRow("server with a path") << "127.0.0.1/x" << "*" << ok << from << "" << -4 << "Cant connect Server";
    // Only the group words, with no address after them, leave nothing to send to.
    QTest::newRow("only group items") << "127.0.0.1" << "*" << "<cc\tbcc>" << from << "" << -2 << "TO field invalid";
    QTest::newRow("empty recipients") << "127.0.0.1" << "*" << "" << from << "" << -2 << "TO field invalid";
    QTest::newRow("empty items") << "127.0.0.1" << "*" << "<\t\t>" << from << "" << -2 << "TO field invalid";
    // Without the check, the CRLF would end the RCPT line and the rest would reach the server as a
    // command of its own.
    QTest::newRow("address with CRLF") << "127.0.0.1" << "*" << "<a@x.jp\r\nRCPT TO:<evil@x.jp>>" << from << ""
                                       << -2 << "TO field invalid";
    QTest::newRow("name with LF") << "127.0.0.1" << "*" << QStringLiteral("山田\n<a@x.jp>") << from << ""
                                  << -2 << "TO field invalid";
    QTest::newRow("address with NUL") << "127.0.0.1" << "*" << QString("<a@x.jp") + QChar(0) + "b>" << from
                                      << "" << -2 << "TO field invalid";
    QTest::newRow("from with CRLF") << "127.0.0.1" << "*" << ok << "N<o@x.jp>\r\nBcc: evil@x.jp" << "" << -1
                                    << QStringLiteral("送信者のアドレスに改行");
    QTest::newRow("from without address") << "127.0.0.1" << "*" << ok << "N<>" << "" << -1
                                          << QStringLiteral("送信者のアドレスがありません。");
    // Anything that is not a number from 1 to 65535 is refused. The message quotes the typed text
    // in 「」.
    QTest::newRow("port not a number") << "127.0.0.1" << "abc" << ok << from << "" << -1 << QStringLiteral("「abc」");
    QTest::newRow("port 0") << "127.0.0.1" << "0" << ok << from << "" << -1 << QStringLiteral("「0」");
    QTest::newRow("port 65536") << "127.0.0.1" << "65536" << ok << from << "" << -1 << QStringLiteral("「65536」");
    QTest::newRow("port negative") << "127.0.0.1" << "-25" << ok << from << "" << -1 << QStringLiteral("「-25」");
    // A path in the temporary folder that is never created.
    const QString missing = m_dir.filePath(QStringLiteral("無い.pdf"));
    QTest::newRow("missing attachment") << "127.0.0.1" << "*" << ok << from << missing << -1
                                        << QStringLiteral("「%1」を読み込めません。ファイルがありません。").arg(missing);
    QTest::newRow("folder as attachment") << "127.0.0.1" << "*" << ok << from << m_dir.path() << -1
                                          << QStringLiteral("「%1」を読み込めません。通常のファイルではありません。").arg(m_dir.path());
    if (getuid() != 0) { // root reads every file
        const QString locked = m_dir.filePath("locked.txt");
        writeBytes(locked, "x");
        // Write-only for the owner, so a non-root user cannot open it for reading.
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        QTest::newRow("unreadable attachment") << "127.0.0.1" << "*" << ok << from << locked << -1
                                               << QStringLiteral("「%1」を読み込めません。読み込む権限がありません。").arg(locked);
    }
}

// After the call, the test opens one raw connection itself. If that is the server's only session
// and it has no commands, SendMailMessage never connected.
void SmtpTest::refusedBeforeConnecting()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, recipients);
    QFETCH(QString, from);
    QFETCH(QString, attachments);
    QFETCH(int, code);
    QFETCH(QString, named);
    SmtpTestServer smtp;
    QVERIFY(smtp.start());
    QString errorText;
    const int rc = SendMailMessage(server, "s", from, recipients, "b", attachments, errorText,
                                   account(port == "*" ? smtp.portText() : port));
    QCOMPARE(rc, code);
    QVERIFY2(errorText.contains(named), qPrintable(errorText));
    // The result text is a single line.
    QVERIFY(!errorText.contains('\n') && !errorText.contains('\r'));
    // the cause in Japanese: only the contract's phrases and what the user typed as typed
    QVERIFY2(latinWords(errorText, {smtptext::CantConnect, smtptext::ToInvalid, server, port, attachments}).isEmpty(),
             qPrintable(errorText));
    // no connection was made: the server's first session is one the test opens now
    {
        // A raw POSIX socket to loopback on the server's port. It sends nothing, so its session
        // records no commands.
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(smtp.port()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(probe, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
        ::close(probe);
    }
    // Polls until the server writes the session record for the probe that just closed.
    QTRY_VERIFY(!smtp.records("session").isEmpty());
    const QList<QJsonObject> sessions = smtp.records("session");
    // One session only: an earlier connection from SendMailMessage would make it two.
    QCOMPARE(sessions.size(), 1);
    QVERIFY(sessions[0].value("commands").toArray().isEmpty());
}

void SmtpTest::sendMailMessage()
{
    SmtpTestServer server;
    QVERIFY(server.start());
    // subject second, recipients fourth; a sent message leaves errorText as it was
    QString errorText = "earlier text";
    // Returns 0 on success.
    QCOMPARE(SendMailMessage("127.0.0.1", QStringLiteral("件名です"), "o@x.jp", "<to@x.jp>", "body", {},
                             errorText, account(server.portText())),
             0);
    QCOMPARE(errorText, QString("earlier text"));
    const QList<QJsonObject> m = server.waitFor("message", 1);
    QCOMPARE(m.size(), 1);
    QCOMPARE(m[0].value("subject").toString(), QStringLiteral("件名です"));
    QCOMPARE(strings(m[0].value("rcpt_tos")), QStringList{"to@x.jp"});
    // SendMailText hands back the result text itself
    QCOMPARE(SendMailText("127.0.0.1", "s", "o@x.jp", "<cc\tbcc>", "b", {}, account(server.portText())),
             QStringLiteral("TO field invalid: 宛先のアドレスがありません。"));
}

// SendResultCode maps a result text to a code. A leading status number does not stop a match. "BAD
// Server or TO field" outranks "Cant connect Server" (-3), while "TO field invalid" outranks "BAD
// Server" (-2). Matching is case-sensitive, so a lower-case phrase gives -1, as does unknown text.
// An empty text gives 0.
void SmtpTest::resultCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("status number before the phrase") << "501 TO field invalid" << -2;
    QTest::newRow("bad server before cant connect") << "Cant connect Server / BAD Server or TO field" << -3;
    QTest::newRow("to field before bad server") << "BAD Server or TO field TO field invalid" << -2;
    QTest::newRow("cant connect") << "x Cant connect Server: refused" << -4;
    QTest::newRow("lower-case phrase") << "to field invalid" << -1;
    QTest::newRow("other text") << "Login failed: 535" << -1;
    QTest::newRow("password question cancelled") << smtptext::Cancelled << kSendCancelled;
    // The text starts with the Cant connect phrase, so a refused certificate still maps to -4.
    QTest::newRow("certificate not verified")
        << smtptext::CantConnect + ": 127.0.0.1 port 25: " + smtptext::CertificateNotVerified
            + ": SSL certificate problem: self-signed certificate"
        << -4;
    QTest::newRow("no encryption for a login") << smtptext::NoEncryption + ": 127.0.0.1 port 25: STARTTLS not supported."
                                               << kSendNoEncryption;
}

void SmtpTest::resultCodes()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    // A pure mapping with no server involved.
    QCOMPARE(SendResultCode(text), code);
}

void SmtpTest::connectionFailures_data()
{
    QTest::addColumn<bool>("silent"); // a server that takes the connection and never answers
    QTest::newRow("nothing listening") << false;
    QTest::newRow("server never answers") << true;
}

// Two ways of not reaching a server. Nothing listening means the connection is refused at once. A
// server that accepts but never sends its greeting is ended by the stall timeout.
void SmtpTest::connectionFailures()
{
    QFETCH(bool, silent);
    SmtpTestServer server;
    QVERIFY(server.start(silent ? QStringList{"--silent"} : QStringList{}));
    // The port number is kept after stop, so portText below still names a port where nothing
    // listens.
    if (!silent)
        server.stop(); // its port is free now: nothing listens there
    // Lower values than init sets, so the silent row ends sooner.
    SetSmtpOptions(SmtpOptions{QString(), 2000, 2000});
    QString errorText;
    // refused at once; silence ends with the stall timeout
    const int rc = SendMailMessage("127.0.0.1", "s", "o@x.jp", "<a@x.jp>", "b", {}, errorText,
                                   account(server.portText()));
    QCOMPARE(rc, -4);
    QVERIFY(errorText.contains(server.portText()));
    // why, in Japanese; libcurl's own words in the log only
    QCOMPARE(errorText, QStringLiteral("Cant connect Server: 127.0.0.1（ポート %1）: %2")
                            .arg(server.portText(), silent ? QStringLiteral("送信サーバーから応答がありません。")
                                                           : QStringLiteral("送信サーバーに接続できません。")));
    QFile log(ErrorLogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log lives in the folder set in initTestCase and is decoded from CP932. It builds up
    // across rows, so the check is that some entry holds the logged code, host and port.
    QVERIFY(cp932::decode(log.readAll()).contains(QStringLiteral("エラーコード：%1 127.0.0.1 port %2: ")
                                                      .arg(kSendFailureLogged)
                                                      .arg(server.portText())));
}

// The server answers 550 to one RCPT. The whole send fails with -3 and no message is stored, even
// though the other two recipients were accepted.
void SmtpTest::refusedRecipientStopsTheWholeSend()
{
    SmtpTestServer server;
    QVERIFY(server.start({"--refuse", "no-such@x.jp"}));
    QString errorText;
    const int rc = SendMailMessage("127.0.0.1", "s", "o@x.jp", "<a@x.jp\tno-such@x.jp\tcc\tc@x.jp>", "b", {},
                                   errorText, account(server.portText()));
    QVERIFY2(rc == -3, qPrintable(errorText));
    QVERIFY2(errorText.contains("550") && errorText.contains("no-such@x.jp"), qPrintable(errorText));
    QCOMPARE(server.waitFor("session", 1).size(), 1);
    QCOMPARE(server.records("message").size(), 0); // nobody received it
}

// serverLogin is "user:password". Rows: a matching login inside STARTTLS sends; no user means no
// AUTH; a user without STARTTLS is refused with kSendNoEncryption before any AUTH; an untrusted
// certificate gives -4 with or without a user; and "taro:other" rejects kPassword with -1 after
// AUTH was tried.
void SmtpTest::tlsAndLogin_data()
{
    QTest::addColumn<QString>("certificate"); // "", "trusted", "untrusted"
    QTest::addColumn<QString>("serverLogin"); // what the server accepts; "" refuses every login
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("authSeen");

    QTest::newRow("login inside STARTTLS") << "trusted" << "taro:" + kPassword << "taro" << 0 << true;
    QTest::newRow("STARTTLS without login") << "trusted" << "" << "" << 0 << false;
    QTest::newRow("no STARTTLS, with user name") << "" << "taro:" + kPassword << "taro" << kSendNoEncryption << false;
    QTest::newRow("untrusted certificate, with user name") << "untrusted" << "taro:" + kPassword << "taro" << -4 << false;
    QTest::newRow("untrusted certificate, no user name") << "untrusted" << "" << "" << -4 << false;
    QTest::newRow("login refused") << "trusted" << "taro:other" << "taro" << -1 << true;
}

void SmtpTest::tlsAndLogin()
{
    QFETCH(QString, certificate);
    QFETCH(QString, serverLogin);
    QFETCH(QString, user);
    QFETCH(int, code);
    QFETCH(bool, authSeen);
    // Only the certificate from trustedServer verifies against caFile, which the expected codes
    // rely on.
    TestCertificates certs;
    QVERIFY(certs.make());
    QStringList options;
    if (certificate == "trusted")
        options << "--starttls" << certs.trustedServer();
    else if (certificate == "untrusted")
        options << "--starttls" << certs.untrustedServer();
    if (!serverLogin.isEmpty())
        options << "--login" << serverLogin;
    SmtpTestServer server;
    QVERIFY(server.start(options));
    // Without the CA file set here, the trusted certificate would not verify either.
    SetSmtpOptions(SmtpOptions{certs.caFile(), 5000, 5000});

    QString errorText;
    const int rc = SendMailMessage("127.0.0.1", "s", "o@x.jp", "<a@x.jp>", "b", {}, errorText,
                                   account(server.portText(), user));
    QVERIFY2(rc == code, qPrintable(QString::number(rc) + ' ' + errorText));
    // The password must never appear in the result text, whatever the outcome.
    QVERIFY(!errorText.contains(kPassword));
    // a certificate refused is told as such, and nothing else is
    QVERIFY2(ServerCertificateNotVerified(errorText) == (certificate == "untrusted"), qPrintable(errorText));

    const QList<QJsonObject> sessions = server.waitFor("session", 1);
    QCOMPARE(sessions.size(), 1);
    const QStringList commands = commandsOf(sessions[0]);
    // When AUTH was sent, STARTTLS came before it, and the login name recorded is the account's
    // user.
    QCOMPARE(commands.contains("AUTH"), authSeen);
    if (authSeen) {
        QVERIFY(commands.contains("STARTTLS"));
        QVERIFY(commands.indexOf("STARTTLS") < commands.indexOf("AUTH"));
        QCOMPARE(strings(sessions[0].value("auth")), QStringList{user});
    }
    const QList<QJsonObject> messages = server.records("message");
    // A message exists only on success. It was sent over TLS, with no login recorded when the
    // account has no user.
    QCOMPARE(messages.size(), code == 0 ? 1 : 0);
    if (code == 0) {
        QVERIFY(messages[0].value("tls").toBool());
        QCOMPARE(messages[0].value("login").toString(), user.isEmpty() ? QString() : user);
    }
}

// The server speaks TLS from the first byte on port 465 and is given no STARTTLS option. The
// client must start TLS on connect because of the port number alone.
void SmtpTest::port465SpeaksTlsFromTheStart()
{
    TestCertificates certs;
    QVERIFY(certs.make());
    SmtpTestServer server;
    const bool started = server.start(QStringList{"--port", "465", "--tls"} + certs.trustedServer()
                                      + QStringList{"--login", "taro:" + kPassword});
    // Binding 465 can need privileges. The test is skipped only when the port could not be taken;
    // any other start failure fails at the QVERIFY.
    if (!started && server.portTaken())
        QSKIP("port 465 cannot be bound here");
    QVERIFY(started);
    SetSmtpOptions(SmtpOptions{certs.caFile(), 5000, 5000});
    QCOMPARE(SendMail("127.0.0.1", "<a@x.jp>", "o@x.jp", "s", "b", {}, account("465", "taro")), QString());
    const QList<QJsonObject> m = server.waitFor("message", 1);
    QCOMPARE(m.size(), 1);
    QVERIFY(m[0].value("tls").toBool());
    QCOMPARE(m[0].value("login").toString(), QString("taro"));
    const QList<QJsonObject> sessions = server.waitFor("session", 1);
    QCOMPARE(sessions.size(), 1);
    QVERIFY(!commandsOf(sessions[0]).contains("STARTTLS"));
}

// No GUI application object. The account helper passes a null parent widget to AskSmtpAccount.
QTEST_GUILESS_MAIN(SmtpTest)
#include "tst_smtp.moc"
