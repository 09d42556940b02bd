// The mail-account window driven as a user does: accounts created, edited and deleted, the
// password kept only in the keyring (a fake one) and read at send time by a real local SMTP
// server's login, the question at send time where no keyring answers, the port filter,
// coming back from another window, and the window's place.
#include "fakekeyring.h"
#include "smtptestserver.h"
#include "support/realdesktop.h"
#include "support/testapp.h"

#include "app/pause.h"
#include "platform/errorlog.h"
#include "forms/inputfilters.h"
#include "mail/mailaccounts.h"
#include "mail/mailaddset.h"
#include "mail/smtp.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kPassword = QStringLiteral("Pa55-秘密-word");
const QString kQuestion = QStringLiteral("内容が変更されていますが、登録しますか？");

qint64 addAccount(const QString& name, const QString& address, const QString& login = {})
{
    return db::Database("masterdata")
        .insert("MailAcountMaster", {{"Name", name}, {"MailADDR", address}, {"Acount", login},
                                     {"SMPT", "127.0.0.1"}, {"SMTP_PORT", "25"}, {"POP3_PORT", "110"}});
}

QPointer<MailAddSet> openWindow(AppContext& ctx)
{
    auto* w = WindowRegistry::show<MailAddSet>(ctx);
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the window did not become active");
    return w;
}

QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }
QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }

// Types at the end of a box.
void typeInto(QWidget* w, const char* name, const QString& text)
{
    QLineEdit* e = edit(w, name);
    e->setFocus();
    e->end(false);
    typeText(e, text);
}

// Empties a box as a user does: all selected, then Delete.
void clearBox(QWidget* w, const char* name)
{
    QLineEdit* e = edit(w, name);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
}

void clickRow(MailAddSet* w, int row)
{
    QTreeWidget* list = w->list();
    QTreeWidgetItem* item = list->topLevelItem(row - 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

bool closed(const QPointer<MailAddSet>& w)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return w.isNull() || !w->isVisible();
}

QStringList listRows(MailAddSet* w)
{
    QStringList out;
    for (int i = 0; i < w->list()->topLevelItemCount(); ++i)
        out << w->list()->topLevelItem(i)->text(0) + '|' + w->list()->topLevelItem(i)->text(1);
    return out;
}

int dialogsAsked(const QString& title)
{
    int n = 0;
    for (const QString& d : Prompt::askedDialogs())
        n += d.startsWith(title) ? 1 : 0;
    return n;
}

// Makes a window the active one (nullptr: none of the program's, as while the user is in
// another program or on the desktop).
bool activate(QWidget* w)
{
    if (!w) {
        QCoreApplication::processEvents(); // what the last activation left waiting
        QApplication::setActiveWindow(nullptr);
        QCoreApplication::processEvents(); // what the program does while none is active
        return !QApplication::activeWindow();
    }
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// Where the user goes before coming back.
enum class Away { MainWindow, DesktopThenMainWindow, OtherProgram, OwnQuestion, ManualViewer };


// A send with the account's settings as the program gets them (its password from the
// keyring, or asked); kSendCancelled where the user gave none.
int sendAs(const MailAccount& account, const QString& from)
{
    std::optional<std::optional<SmtpAccount>> settings;
    AskSmtpAccount(account, nullptr, [&settings](const std::optional<SmtpAccount>& s) { settings = s; });
    if (!QTest::qWaitFor([&] { return settings.has_value(); }))
        return -100;
    if (!*settings)
        return kSendCancelled;
    QString error;
    return SendMailMessage("127.0.0.1", "s", from, "<a@x.jp>", "b", {}, error, **settings);
}

} // namespace

class MailAddSetTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newAccountAppliedKeepsItsPasswordInTheKeyringOnly();
    void maskRules_data();
    void maskRules();
    void withoutKeyringTheFirstSendOfTheRunAsks();
    void keyringWaitHoldsOnlyThePassword_data();
    void keyringWaitHoldsOnlyThePassword();
    void passwordTypedWhileTheKeyringWaits_data();
    void passwordTypedWhileTheKeyringWaits();
    void slowKeyringKeepsEveryPassword();
    void unansweredCallFailsAlone_data();
    void unansweredCallFailsAlone();
    void deleteRemovesRowAndKeyringEntry();
    void unansweredRemovalIsAskedAgain_data();
    void unansweredRemovalIsAskedAgain();
    void emptyTableAndNewAccount();
    void rowClickAsksBeforeLeavingEdits();
    void comingBackKeepsUnsavedEdits();
    void whereTheUserComesBackFrom_data();
    void whereTheUserComesBackFrom();
    void comingBackOnADesktopReadsTheListAgain_data();
    void comingBackOnADesktopReadsTheListAgain();
    void enterOrder();
    void portBoxesTakeThreeDigits_data();
    void portBoxesTakeThreeDigits();
    void failedWriteSaysSoAndKeepsApply();
    void placeAndWidthsComeBack();

private:
    std::shared_ptr<FakeKeyring> m_keyring;
};

void MailAddSetTest::init()
{
    m_keyring = installFakeKeyring();
    SetSmtpOptions(SmtpOptions{QString(), 5000, 5000});
}

void MailAddSetTest::cleanup()
{
    keyring::SetKeyringBackend(nullptr);
    keyring::ForgetSessionPasswords();
}

void MailAddSetTest::newAccountAppliedKeepsItsPasswordInTheKeyringOnly()
{
    TestApp app;
    QPointer<MailAddSet> w = openWindow(app.ctx());
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(listRows(w), QStringList{"<新規>|"});
    typeText(edit(w, "NameText"), QStringLiteral("設計室"));
    typeInto(w, "MailText", "office@example.jp");
    typeInto(w, "IdText", "taro");
    typeInto(w, "PassText", kPassword);
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    QCOMPARE(Prompt::asked().size(), 0);

    const qint64 id = db::Database("masterdata").selectOne("SELECT ID FROM MailAcountMaster")->num("ID");
    QCOMPARE(m_keyring->entries.value(QString::number(id)), kPassword);
    QCOMPARE(db::Database("masterdata").selectOne("SELECT Pass FROM MailAcountMaster")->text("Pass"), QString());
    // the program's account list was read again at the write
    QCOMPARE(app.ctx().mail.MailAccountCount(), 1);
    QCOMPARE(app.ctx().mail.MailAccounts[0].MailADDR, QString("office@example.jp"));
    QCOMPARE(app.ctx().mail.MailAccounts[0].Pass, QString());

    w->close();
    QVERIFY(closed(w));
    db::Database::closeAll();
    for (const QByteArray& bytes : {readFile(app.path("masterdata.db")), readFile(ErrorLogPath())}) {
        QVERIFY(!bytes.contains(kPassword.toUtf8()));
        QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char*>(kPassword.utf16()), kPassword.size() * 2)));
    }

    // reopened: the mask, not the password
    w = openWindow(app.ctx());
    QCOMPARE(edit(w, "PassText")->text(), MailAddSet::passwordMask());
    QCOMPARE(edit(w, "PassText")->echoMode(), QLineEdit::Password);

    // a send logs in with the kept password
    TestCertificates certs;
    QVERIFY(certs.make());
    SmtpTestServer server;
    QVERIFY(server.start(QStringList{"--starttls"} + certs.trustedServer() + QStringList{"--login", "taro:" + kPassword}));
    SetSmtpOptions(SmtpOptions{certs.caFile(), 5000, 5000});
    MailAccount account = app.ctx().mail.MailAccounts[0];
    account.SMTP_PORT = server.portText();
    QCOMPARE(sendAs(account, account.MailADDR), 0);
    QCOMPARE(server.waitFor("message", 1).value(0).value("login").toString(), QString("taro"));
    QCOMPARE(dialogsAsked(QStringLiteral("パスワード入力")), 0);
}

void MailAddSetTest::maskRules_data()
{
    QTest::addColumn<QString>("action"); // what the user does to the password box
    QTest::addColumn<bool>("chosen");    // the account's row clicked first, else as the window opened on it
    QTest::addColumn<int>("answer");     // to the question naming the account; 0: none asked
    QTest::addColumn<QString>("kept");   // the keyring's entry afterwards; "-" none

    QTest::newRow("untouched mask, another field edited") << "other" << true << 0 << "old";
    QTest::newRow("typed over the selected mask") << "type" << true << 0 << "new";
    QTest::newRow("typed at the end of the mask") << "append" << true << 0 << "new";
    QTest::newRow("box emptied") << "empty" << true << 0 << "-";
    QTest::newRow("untouched mask, as opened") << "other" << false << 0 << "old";
    QTest::newRow("typed over the mask as opened, いいえ") << "type" << false << int(msg::No) << "old";
    QTest::newRow("typed over the mask as opened, はい") << "type" << false << int(msg::Yes) << "new";
    QTest::newRow("box emptied as opened, いいえ") << "empty" << false << int(msg::No) << "old";
    QTest::newRow("box emptied as opened, はい") << "empty" << false << int(msg::Yes) << "-";
}

// The password box of an account the user chose (its row clicked) stores what is typed over
// the mask; of the account the window showed as it opened, only once the user has said yes
// to the question naming it.
void MailAddSetTest::maskRules()
{
    QFETCH(QString, action);
    QFETCH(bool, chosen);
    QFETCH(int, answer);
    QFETCH(QString, kept);
    TestApp app;
    const qint64 id = addAccount(QStringLiteral("事務所"), "a@x.jp", "taro");
    m_keyring->entries.insert(QString::number(id), "old");
    QPointer<MailAddSet> w = openWindow(app.ctx());
    if (chosen)
        clickRow(w, 1);
    QCOMPARE(edit(w, "PassText")->text(), MailAddSet::passwordMask());
    if (action == "other") {
        typeInto(w, "SmtpText", "x");
    } else if (action == "type") {
        edit(w, "PassText")->setFocus();
        edit(w, "PassText")->selectAll();
        typeText(edit(w, "PassText"), "new");
    } else if (action == "append") {
        typeInto(w, "PassText", "new");
    } else {
        clearBox(w, "PassText");
    }
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    if (answer)
        Prompt::queueAnswer(answer);
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), answer ? 1 : 0);
    if (answer) {
        QCOMPARE(Prompt::last().title, QStringLiteral("パスワード"));
        QVERIFY(Prompt::last().text.contains(QStringLiteral("「事務所」（a@x.jp）")));
        QCOMPARE(Prompt::last().defaultAnswer, int(msg::No));
    }
    QCOMPARE(m_keyring->entries.value(QString::number(id), "-"), kept);
    QCOMPARE(edit(w, "PassText")->text(), kept == "-" ? QString() : MailAddSet::passwordMask());
    QCOMPARE(db::Database("masterdata").selectOne("SELECT Acount FROM MailAcountMaster")->text("Acount"), QString("taro"));
}

void MailAddSetTest::withoutKeyringTheFirstSendOfTheRunAsks()
{
    TestApp app;
    m_keyring->available = false;
    addAccount(QStringLiteral("事務所"), "office@example.jp", "taro");
    QPointer<MailAddSet> w = openWindow(app.ctx());
    clickRow(w, 1);
    typeInto(w, "PassText", kPassword);
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.contains(QStringLiteral("最初の送信時に入力を求めます")));
    QVERIFY(Prompt::last().text.contains(QStringLiteral("アカウント「事務所」（office@example.jp）のパスワードは保存されません。")));
    QVERIFY(Prompt::last().late); // the keyring's answer: told as a notice
    QVERIFY(!button(w, "UpDateBtn")->isEnabled()); // the account itself was written
    QVERIFY(!readFile(ErrorLogPath()).contains(kPassword.toUtf8()));

    TestCertificates certs;
    QVERIFY(certs.make());
    SmtpTestServer server;
    QVERIFY(server.start(QStringList{"--starttls"} + certs.trustedServer() + QStringList{"--login", "taro:" + kPassword}));
    SetSmtpOptions(SmtpOptions{certs.caFile(), 5000, 5000});
    MailAccount account = app.ctx().mail.MailAccounts.value(0);
    account.SMTP_PORT = server.portText();
    auto send = [&] { return sendAs(account, "office@example.jp"); };

    // Cancel: nothing sent, nothing kept
    Prompt::queueSecretText(std::nullopt);
    QCOMPARE(send(), kSendCancelled);
    QCOMPARE(dialogsAsked(QStringLiteral("パスワード入力")), 1);
    QVERIFY(Prompt::askedDialogs().last().contains("office@example.jp"));
    // the first send of the run asks, the second does not
    Prompt::queueSecretText(kPassword);
    QCOMPARE(send(), 0);
    QCOMPARE(send(), 0);
    QCOMPARE(dialogsAsked(QStringLiteral("パスワード入力")), 2);
    QCOMPARE(server.waitFor("message", 2).size(), 2);
    // a new run asks again
    keyring::ForgetSessionPasswords();
    Prompt::queueSecretText(kPassword);
    QCOMPARE(send(), 0);
    QCOMPARE(dialogsAsked(QStringLiteral("パスワード入力")), 3);
    QVERIFY(m_keyring->entries.isEmpty());
}

// What the window shows of its wait for the keyring: the password box's pointer and the
// word at its foot.
bool showsPasswordWait(MailAddSet* w)
{
    return edit(w, "PassText")->cursor().shape() == Qt::BusyCursor
           && !w->findChild<QLabel*>("StatusText")->text().isEmpty();
}

bool showsNoWait(MailAddSet* w)
{
    return edit(w, "PassText")->cursor().shape() == Qt::IBeamCursor
           && w->findChild<QLabel*>("StatusText")->text().isEmpty();
}

void MailAddSetTest::keyringWaitHoldsOnlyThePassword_data()
{
    QTest::addColumn<bool>("answers"); // else it never does, and its time-out counts as no keyring
    QTest::newRow("the keyring answers late") << true;
    QTest::newRow("the keyring never answers") << false;
}

// While the keyring has not told whether the account shown keeps a password, only the
// password box waits (and shows it): a row clicked, a name typed, 適用 and 新規作成 are taken
// at once; 適用 leaves the kept password as it is. The answer (or the time-out) shows the
// mask, or leaves the box usable as where there is no keyring.
void MailAddSetTest::keyringWaitHoldsOnlyThePassword()
{
    QFETCH(bool, answers);
    TestApp app;
    const qint64 first = addAccount(QStringLiteral("事務所"), "office@x.jp", "taro");
    const qint64 second = addAccount(QStringLiteral("個人"), "me@x.jp", "hanako");
    m_keyring->entries.insert(QString::number(first), "p1");
    m_keyring->entries.insert(QString::number(second), "p2");
    m_keyring->holdsAnswers = true;
    QPointer<MailAddSet> w = openWindow(app.ctx());
    QVERIFY(!w->passwordKnown());
    QVERIFY(showsPasswordWait(w));
    QVERIFY(!WindowIsBusy(w));

    // another account clicked and its name typed at once
    clickRow(w, 2);
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("個人"));
    typeInto(w, "NameText", QStringLiteral("用"));
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("個人用"));
    QVERIFY(showsPasswordWait(w));
    QCOMPARE(edit(w, "PassText")->text(), QString());
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(db::Database("masterdata").selectOne("SELECT Name FROM MailAcountMaster WHERE ID = ?", {second})->text("Name"),
             QStringLiteral("個人用"));
    // a new account made meanwhile, named at once
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(listRows(w).size(), 3);
    typeText(edit(w, "NameText"), QStringLiteral("支店"));
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(db::Database("masterdata").select("SELECT Name FROM MailAcountMaster ORDER BY ID").value(2).text("Name"),
             QStringLiteral("支店"));
    QVERIFY(showsPasswordWait(w));
    QVERIFY(!m_keyring->calls.join(' ').contains("write") && !m_keyring->calls.join(' ').contains("remove"));

    m_keyring->answerHeld(answers);
    QTRY_VERIFY(w->passwordKnown());
    QVERIFY(showsNoWait(w));
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("事務所")); // the first account, shown after 適用
    QCOMPARE(edit(w, "PassText")->text(), answers ? MailAddSet::passwordMask() : QString());
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    // the kept passwords as they were
    QCOMPARE(m_keyring->entries.value(QString::number(first)), QString("p1"));
    QCOMPARE(m_keyring->entries.value(QString::number(second)), QString("p2"));

    // the box is usable: a password typed is kept, or told that it cannot be
    Prompt::reset();
    clickRow(w, 1);
    QTRY_VERIFY(w->passwordKnown());
    clearBox(w, "PassText");
    typeText(edit(w, "PassText"), "new");
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    if (answers) {
        QTRY_COMPARE(m_keyring->entries.value(QString::number(first)), QString("new"));
        QCOMPARE(Prompt::asked().size(), 0);
    } else {
        QTRY_COMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::last().text.contains(QStringLiteral("最初の送信時に入力を求めます")));
    }
}

void MailAddSetTest::passwordTypedWhileTheKeyringWaits_data()
{
    QTest::addColumn<QString>("typed");    // typed into the password box before the answer
    QTest::addColumn<bool>("applyFirst");  // 適用 before the answer, else after it
    QTest::addColumn<QString>("kept");     // the keyring's entry afterwards
    QTest::addColumn<QString>("shown");    // the box after the answer
    QTest::newRow("typed, applied after the answer") << "new" << false << "new" << "new";
    QTest::newRow("typed, applied before the answer") << "new" << true << "new" << "*";
    QTest::newRow("typed and emptied again, applied after") << "" << false << "old" << "*";
    QTest::newRow("typed and emptied again, applied before") << "" << true << "old" << "*";
}

// A password typed before the keyring has answered is the user's: the answer does not replace
// it, and 適用 keeps it. One typed and emptied again is no password emptied: the kept one stays.
void MailAddSetTest::passwordTypedWhileTheKeyringWaits()
{
    QFETCH(QString, typed);
    QFETCH(bool, applyFirst);
    QFETCH(QString, kept);
    QFETCH(QString, shown);
    TestApp app;
    const qint64 id = addAccount(QStringLiteral("事務所"), "office@x.jp", "taro");
    m_keyring->entries.insert(QString::number(id), "old");
    m_keyring->holdsAnswers = true;
    QPointer<MailAddSet> w = openWindow(app.ctx());
    clickRow(w, 1);
    QVERIFY(showsPasswordWait(w));
    typeInto(w, "PassText", "new");
    QCOMPARE(edit(w, "PassText")->text(), QString("new"));
    if (typed.isEmpty())
        clearBox(w, "PassText");
    typeInto(w, "SmtpText", ".jp"); // something to apply in any case
    if (applyFirst)
        QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    m_keyring->answerHeld();
    QTRY_VERIFY(w->passwordKnown());
    if (!applyFirst) {
        QCOMPARE(edit(w, "PassText")->text(), shown == "*" ? MailAddSet::passwordMask() : shown);
        QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    }
    QTRY_COMPARE(m_keyring->entries.value(QString::number(id)), kept);
    QTRY_VERIFY(w->passwordKnown());
    QCOMPARE(edit(w, "PassText")->text(), MailAddSet::passwordMask());
    QCOMPARE(db::Database("masterdata").selectOne("SELECT SMPT FROM MailAcountMaster")->text("SMPT"),
             QString("127.0.0.1.jp"));
}

// The keyring's time for an answer in these tests, and its answers well within it: the
// program's 15 s and a keyring 2 to 10 s late, scaled down.
constexpr int kUnitMs = 80;
constexpr int kTimeLimitMs = 15 * kUnitMs;

// A keyring that answers each call 2 to 10 s late, while the window has several calls
// waiting for it (the accounts shown, the passwords written): every password typed in the
// run is kept, and none is told it cannot be.
void MailAddSetTest::slowKeyringKeepsEveryPassword()
{
    TestApp app;
    keyring::SetAnswerTimeLimit(kTimeLimitMs);
    for (const int units : {3, 2, 10, 6, 9, 4, 8, 5, 7})
        m_keyring->answersAfterMs << units * kUnitMs;
    const qint64 first = addAccount(QStringLiteral("事務所"), "office@x.jp", "taro");
    const qint64 second = addAccount(QStringLiteral("個人"), "me@x.jp", "hanako");
    QPointer<MailAddSet> w = openWindow(app.ctx());
    clickRow(w, 2);
    typeInto(w, "PassText", "p2");
    // 新規作成 asks about the typed password (はい), then the new account is named, given a
    // password and applied, all while the keyring has not answered the first calls
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("登録確認"));
    QCOMPARE(listRows(w).size(), 3);
    typeText(edit(w, "NameText"), QStringLiteral("支店"));
    typeInto(w, "PassText", "p3");
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    const QString third = QString::number(
        db::Database("masterdata").selectOne("SELECT MAX(ID) AS id FROM MailAcountMaster")->num("id"));
    QTRY_VERIFY_WITH_TIMEOUT(m_keyring->entries.contains(third), 60000);
    QCOMPARE(m_keyring->entries.value(QString::number(second)), QString("p2"));
    QCOMPARE(m_keyring->entries.value(third), QString("p3"));
    // and later in the run as well
    QTRY_VERIFY_WITH_TIMEOUT(w->passwordKnown(), 60000);
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("事務所")); // shown after 適用, none kept
    QCOMPARE(edit(w, "PassText")->text(), QString());
    clearBox(w, "PassText");
    typeText(edit(w, "PassText"), "p1");
    Prompt::queueAnswer(msg::Yes); // 事務所 was shown by the program: asked, named
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 2);
    QVERIFY(Prompt::last().text.contains(QStringLiteral("「事務所」")));
    QTRY_COMPARE_WITH_TIMEOUT(m_keyring->entries.value(QString::number(first)), QString("p1"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(w->passwordKnown(), 60000);
    QCOMPARE(edit(w, "PassText")->text(), MailAddSet::passwordMask());
    QCOMPARE(Prompt::asked().size(), 2); // 登録確認 and the question about 事務所 alone
    QVERIFY(!readFile(ErrorLogPath()).contains("keyring"));
}

void MailAddSetTest::unansweredCallFailsAlone_data()
{
    QTest::addColumn<bool>("write"); // the write of a password gets no answer, else the read
    QTest::newRow("the read of the account shown") << false;
    QTest::newRow("the write of a password typed") << true;
}

// A keyring that leaves one call unanswered: that call alone fails when its time is up, and
// the user is told (a word at the window's foot for the read, a message for the write); the
// calls after it are answered, and a password typed afterwards is kept.
void MailAddSetTest::unansweredCallFailsAlone()
{
    QFETCH(bool, write);
    TestApp app;
    keyring::SetAnswerTimeLimit(kTimeLimitMs);
    m_keyring->answersAfterMs = write ? QList<int>{kUnitMs, -1, kUnitMs} : QList<int>{-1, kUnitMs};
    const qint64 id = addAccount(QStringLiteral("事務所"), "office@x.jp", "taro");
    QPointer<MailAddSet> w = openWindow(app.ctx());
    if (write) {
        QTRY_VERIFY(w->passwordKnown());
        typeInto(w, "PassText", "lost");
        Prompt::queueAnswer(msg::Yes); // (the account the window opened on: asked first)
        QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
        QTRY_COMPARE(Prompt::asked().size(), 2);
        QCOMPARE(Prompt::last().title, QStringLiteral("パスワード"));
        QVERIFY(Prompt::last().text.startsWith(QStringLiteral("キーリングが応答しませんでした。")));
        // told as a notice (it takes nothing the user does meanwhile), naming the account
        QVERIFY(Prompt::last().late);
        QVERIFY2(Prompt::last().text.contains(QStringLiteral("アカウント「事務所」（office@x.jp）のパスワード")),
                 qPrintable(Prompt::last().text));
    } else {
        QTRY_VERIFY(w->passwordKnown());
        QCOMPARE(w->findChild<QLabel*>("StatusText")->text(), QStringLiteral("キーリングから応答がありませんでした。"));
        QVERIFY(Prompt::asked().isEmpty());
    }
    QTRY_VERIFY(w->passwordKnown());
    clearBox(w, "PassText");
    typeText(edit(w, "PassText"), "kept");
    Prompt::queueAnswer(msg::Yes); // (shown by the program: asked first)
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QTRY_COMPARE(m_keyring->entries.value(QString::number(id)), QString("kept"));
    QTRY_VERIFY(w->passwordKnown());
    QCOMPARE(edit(w, "PassText")->text(), MailAddSet::passwordMask());
    QCOMPARE(Prompt::asked().size(), write ? 3 : 1);
}

void MailAddSetTest::deleteRemovesRowAndKeyringEntry()
{
    TestApp app;
    const qint64 first = addAccount(QStringLiteral("一"), "one@x.jp");
    const qint64 second = addAccount(QStringLiteral("二"), "two@x.jp");
    m_keyring->entries.insert(QString::number(first), "p1");
    m_keyring->entries.insert(QString::number(second), "p2");
    QPointer<MailAddSet> w = openWindow(app.ctx());
    clickRow(w, 2);
    Prompt::queueAnswer(msg::No);
    QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    QCOMPARE(listRows(w).size(), 2);
    clickRow(w, 2);
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::last().text, QStringLiteral("二を削除します。　よろしいですか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("確認画面"));
    QCOMPARE(listRows(w), QStringList{"一|one@x.jp"});
    QCOMPARE(m_keyring->entries.keys(), QStringList{QString::number(first)});
    // a compose window opened now offers only the first account
    QCOMPARE(app.ctx().mail.MailAccountCount(), 1);
    QCOMPARE(app.ctx().mail.MailAccounts[0].ID, first);
}

void MailAddSetTest::unansweredRemovalIsAskedAgain_data()
{
    QTest::addColumn<bool>("restart"); // the keyring answers again only at the next start
    QTest::newRow("the keyring answers the next call") << false;
    QTest::newRow("the keyring answers after a start") << true;
}

// 削除 on 二 while the keyring gives no answer to the removal of its password: the removal is
// noted and asked again once the keyring answers another call (the account shown then), or
// at the next start, until the password has left the keyring.
void MailAddSetTest::unansweredRemovalIsAskedAgain()
{
    QFETCH(bool, restart);
    TestApp app;
    keyring::SetAnswerTimeLimit(kTimeLimitMs);
    const qint64 first = addAccount(QStringLiteral("一"), "one@x.jp");
    const qint64 second = addAccount(QStringLiteral("二"), "two@x.jp");
    const QString kept = QString::number(second);
    m_keyring->entries.insert(QString::number(first), "p1");
    m_keyring->entries.insert(kept, "p2");
    // read 一, read 二, remove 二 (no answer), then the read of 一 shown after it and on
    m_keyring->answersAfterMs = {kUnitMs, kUnitMs, -1, restart ? -1 : kUnitMs};
    QPointer<MailAddSet> w = openWindow(app.ctx());
    QTRY_VERIFY(w->passwordKnown());
    clickRow(w, 2);
    QTRY_VERIFY(w->passwordKnown());
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    QCOMPARE(listRows(w), QStringList{"一|one@x.jp"});
    const auto noted = [] {
        return db::Database("masterdata").selectOne("SELECT COUNT(*) AS n FROM MailPassLeft")->num("n");
    };
    if (restart) {
        QTRY_COMPARE(noted(), 1LL);
        QVERIFY(m_keyring->entries.contains(kept));
        w->close();
        QVERIFY(closed(w));
        // the next start, with the same keyring answering
        auto again = std::make_shared<FakeKeyring>();
        again->entries = m_keyring->entries;
        keyring::SetKeyringBackend(again);
        m_keyring = again;
        keyring::RemoveLeftPasswords();
    }
    QTRY_VERIFY(!m_keyring->entries.contains(kept));
    QTRY_COMPARE(noted(), 0LL);
    QCOMPARE(m_keyring->entries.value(QString::number(first)), QString("p1"));
    QCOMPARE(m_keyring->calls.count("remove " + kept), restart ? 1 : 2);
    QVERIFY(Prompt::asked().size() == 1); // the question of 削除 alone
}

void MailAddSetTest::emptyTableAndNewAccount()
{
    TestApp app;
    QPointer<MailAddSet> w = openWindow(app.ctx());
    QCOMPARE(w->list()->topLevelItemCount(), 0);
    for (const char* box : {"NameText", "MailText", "IdText", "PassText", "SmtpText", "SmptPort", "Pop3Text", "PopPort"})
        QVERIFY2(edit(w, box)->text().isEmpty(), box);
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 0);

    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("<新規>"));
    QCOMPARE(edit(w, "NameText")->selectedText(), QStringLiteral("<新規>"));
    QCOMPARE(edit(w, "SmptPort")->text(), QString("25"));
    QCOMPARE(edit(w, "PopPort")->text(), QString("110"));
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    QCOMPARE(app.ctx().mail.MailAccountCount(), 1);
    // typing replaces the selected name
    typeText(edit(w, "NameText"), QStringLiteral("本社"));
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("本社"));
}

void MailAddSetTest::rowClickAsksBeforeLeavingEdits()
{
    TestApp app;
    const qint64 first = addAccount(QStringLiteral("一"), "one@x.jp");
    addAccount(QStringLiteral("二"), "two@x.jp");
    QPointer<MailAddSet> w = openWindow(app.ctx());
    typeInto(w, "NameText", QStringLiteral("改"));
    Prompt::queueAnswer(msg::Yes);
    clickRow(w, 2);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, kQuestion);
    QCOMPARE(Prompt::last().title, QStringLiteral("登録確認"));
    QCOMPARE(Prompt::last().style, msg::YesNo | msg::Exclamation);
    QCOMPARE(db::Database("masterdata").selectOne("SELECT Name FROM MailAcountMaster WHERE ID = ?", {first})->text("Name"),
             QStringLiteral("一改"));
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("二"));
    QCOMPARE(w->currentRow(), 1);

    // 新規作成 asks too before the new account takes the fields: No gives the edits up,
    // Yes stores them first
    typeInto(w, "SmtpText", ".jp");
    Prompt::queueAnswer(msg::No);
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::last().text, kQuestion);
    QCOMPARE(listRows(w).size(), 3);
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("<新規>"));
    typeText(edit(w, "NameText"), QStringLiteral("事務所"));
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 3);
    QCOMPARE(listRows(w), (QStringList{QStringLiteral("一改|one@x.jp"), QStringLiteral("二|two@x.jp"),
                                       QStringLiteral("事務所|"), QStringLiteral("<新規>|")}));
    QCOMPARE(db::Database("masterdata").selectOne("SELECT SMPT FROM MailAcountMaster WHERE Name = ?",
                                                  {QStringLiteral("二")})->text("SMPT"),
             QStringLiteral("127.0.0.1"));
    QCOMPARE(w->currentRow(), 3);
}

void MailAddSetTest::comingBackKeepsUnsavedEdits()
{
    TestApp app;
    addAccount(QStringLiteral("一"), "one@x.jp");
    addAccount(QStringLiteral("二"), "two@x.jp");
    QPointer<MailAddSet> w = openWindow(app.ctx());
    QWidget other;
    other.setWindowTitle("main");

    auto goAwayAndBack = [&] {
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCoreApplication::processEvents();
        other.hide();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCoreApplication::processEvents();
    };
    // another account written meanwhile shows after coming back (no edits held)
    clickRow(w, 2);
    addAccount(QStringLiteral("三"), "three@x.jp");
    goAwayAndBack();
    QTRY_COMPARE(listRows(w).size(), 3);
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("一"));

    typeInto(w, "MailText", "x");
    goAwayAndBack();
    QCOMPARE(edit(w, "MailText")->text(), QString("one@x.jpx"));
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    Prompt::queueAnswer(msg::No);
    QTest::mouseClick(button(w, "CancelCommand"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, kQuestion);
    QVERIFY(closed(w));
}

// The user's own clicks under a window manager: into another window of the program (or
// first onto the desktop, where no window of the program is active for a while) and back
// onto the window's title bar or one of its boxes; an account added meanwhile shows each
// time.
void MailAddSetTest::comingBackOnADesktopReadsTheListAgain_data()
{
    QTest::addColumn<bool>("desktopFirst");
    QTest::addColumn<QString>("back");
    QTest::newRow("title bar") << false << QString();
    QTest::newRow("a box") << false << QStringLiteral("MailText");
    QTest::newRow("the desktop first, title bar") << true << QString();
    QTest::newRow("the desktop first, a box") << true << QStringLiteral("MailText");
}

void MailAddSetTest::comingBackOnADesktopReadsTheListAgain()
{
    QFETCH(bool, desktopFirst);
    QFETCH(QString, back);
    if (const QString why = realdesktop::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    TestApp app;
    addAccount(QStringLiteral("一"), "one@x.jp");
    QPointer<MailAddSet> w = openWindow(app.ctx());
    w->move(420, 60);
    QWidget other;
    other.setWindowTitle("main");
    other.setGeometry(40, 400, 300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    if (!realdesktop::framed(w))
        QSKIP("no window manager frames the windows");
    const QRect screen = w->screen()->geometry();
    const QPoint desktop(screen.right() - 5, screen.bottom() - 5);
    for (int round = 2; round <= 4; ++round) {
        QVERIFY(realdesktop::click(w->findChild<QWidget*>("MailText")));
        QTRY_VERIFY(w->isActiveWindow());
        if (desktopFirst) {
            QVERIFY(realdesktop::click(desktop));
            QTRY_VERIFY(!QApplication::activeWindow());
        }
        QVERIFY(realdesktop::click(&other));
        QTRY_VERIFY(other.isActiveWindow());
        addAccount(QString::number(round), QString::number(round) + "@x.jp");
        if (back.isEmpty())
            QVERIFY(realdesktop::clickTitle(w));
        else
            QVERIFY(realdesktop::click(w->findChild<QWidget*>(back)));
        QTRY_VERIFY(w->isActiveWindow());
        QTRY_COMPARE(listRows(w).size(), round);
        QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("一"));
    }
}

void MailAddSetTest::whereTheUserComesBackFrom_data()
{
    QTest::addColumn<Away>("away");
    QTest::addColumn<bool>("reads");
    QTest::newRow("another window of the program") << Away::MainWindow << true;
    // on a desktop the focus may pass through no window of the program on its way
    QTest::newRow("the desktop, then another window") << Away::DesktopThenMainWindow << true;
    QTest::newRow("the manual viewer over it") << Away::ManualViewer << true;
    QTest::newRow("another program") << Away::OtherProgram << false;
    QTest::newRow("a question of its own") << Away::OwnQuestion << false;
}

// The list is read again when the user comes back from another window of the program, and
// only then: an account added meanwhile shows, the first account shown.
void MailAddSetTest::whereTheUserComesBackFrom()
{
    QFETCH(Away, away);
    QFETCH(bool, reads);
    TestApp app;
    addAccount(QStringLiteral("一"), "one@x.jp");
    addAccount(QStringLiteral("二"), "two@x.jp");
    QPointer<MailAddSet> w = openWindow(app.ctx());
    QWidget mainWindow;
    mainWindow.setWindowTitle("main");
    mainWindow.show();
    QVERIFY(activate(&mainWindow)); // its showing's activation done with
    QVERIFY(activate(w));
    clickRow(w, 2);
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("二"));
    addAccount(QStringLiteral("三"), "three@x.jp");

    QMessageBox question(QMessageBox::Question, QStringLiteral("登録確認"), kQuestion,
                         QMessageBox::Yes | QMessageBox::No, w);
    switch (away) {
    case Away::MainWindow:
        QVERIFY(activate(&mainWindow));
        break;
    case Away::DesktopThenMainWindow:
        QVERIFY(activate(nullptr));
        QVERIFY(activate(&mainWindow));
        break;
    case Away::OtherProgram:
        QVERIFY(activate(nullptr));
        break;
    case Away::OwnQuestion:
        question.show();
        QVERIFY(activate(&question));
        question.hide();
        break;
    case Away::ManualViewer:
        WindowRegistry::setModalHook([](QDialog* viewer) {
            QVERIFY(activate(viewer));
            viewer->reject();
        });
        QTest::mouseClick(button(w, "HelpBtn"), Qt::LeftButton);
        WindowRegistry::setModalHook({});
        break;
    }
    QVERIFY(activate(w));
    if (reads) {
        QTRY_COMPARE(listRows(w).size(), 3);
        QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("一"));
        return;
    }
    QCoreApplication::processEvents();
    QCOMPARE(listRows(w).size(), 2);
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("二"));
    // the next return from another window reads it
    QVERIFY(activate(&mainWindow));
    QVERIFY(activate(w));
    QTRY_COMPARE(listRows(w).size(), 3);
}

void MailAddSetTest::enterOrder()
{
    TestApp app;
    addAccount(QStringLiteral("一"), "one@x.jp");
    QPointer<MailAddSet> w = openWindow(app.ctx());
    const QStringList order{"NameText", "MailText", "IdText", "PassText", "SmtpText", "Pop3Text",
                            "ApopCheck", "CopyCheck", "ReadFlg", "UpDateBtn"};
    typeInto(w, "NameText", "x"); // 適用 takes the focus at the end only when it can be pressed
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* from = w->findChild<QWidget*>(order[i]);
        QCOMPARE(QApplication::focusWidget(), from);
        QTest::keyClick(from, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[i + 1]);
    }
    // the port boxes take Enter as any key: the focus stays
    edit(w, "SmptPort")->setFocus();
    QTest::keyClick(edit(w, "SmptPort"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("SmptPort"));
    QVERIFY(!closed(w));
}

void MailAddSetTest::portBoxesTakeThreeDigits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("a letter") << "58a7" << "587" << 1;
    QTest::newRow("a fourth digit") << "5870" << "587" << 0;
    QTest::newRow("full-width digit") << QStringLiteral("２5") << "5" << 1;
}

void MailAddSetTest::portBoxesTakeThreeDigits()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    TestApp app;
    addAccount(QStringLiteral("一"), "one@x.jp");
    int beeped = 0;
    SetFilterBeepHook([&] { ++beeped; });
    QPointer<MailAddSet> w = openWindow(app.ctx());
    for (const char* box : {"SmptPort", "PopPort"}) {
        beeped = 0;
        clearBox(w, box);
        typeText(edit(w, box), typed);
        QCOMPARE(edit(w, box)->text(), shown);
        QCOMPARE(beeped, beeps);
    }
    SetFilterBeepHook({});
}

void MailAddSetTest::failedWriteSaysSoAndKeepsApply()
{
    TestApp app;
    addAccount(QStringLiteral("一"), "one@x.jp");
    db::Database("masterdata").exec("CREATE TRIGGER refuse BEFORE UPDATE ON MailAcountMaster "
                                    "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    QPointer<MailAddSet> w = openWindow(app.ctx());
    typeInto(w, "NameText", "x");
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    // the cause in Japanese, the database's own words in the log
    QCOMPARE(Prompt::last().text, QStringLiteral("登録できませんでした。\nデータベースが書き込みを受け付けませんでした。"));
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    QCOMPARE(edit(w, "NameText")->text(), QStringLiteral("一x"));
    const QString log = QString::fromLocal8Bit(readFile(ErrorLogPath()));
    QVERIFY(log.contains("-133") && log.contains("the disk is full"));
}

void MailAddSetTest::placeAndWidthsComeBack()
{
    TestApp app;
    QPointer<MailAddSet> w = openWindow(app.ctx());
    // no options row: the default row is added, the widths are a half and a quarter
    QCOMPARE(db::Database("optiondata").select("SELECT * FROM OptionMaster").size(), 1);
    QCOMPARE(w->list()->header()->sectionSize(0), twips::toPixels(2288));
    QCOMPARE(w->list()->header()->sectionSize(1), twips::toPixels(1144));
    w->move(123, 77);
    w->list()->header()->resizeSection(0, 90);
    const QPoint placed = w->pos();
    w->close();
    QVERIFY(closed(w));
    const db::Row row = *db::Database("optiondata").selectOne("SELECT * FROM OptionMaster");
    QCOMPARE(row.num("ML_C1"), 90 * 15);
    QCOMPARE(row.num("ML_C2"), 1144);
    QCOMPARE(qRound(row.real("MAIL_LEFT")), placed.x() * 15);

    w = openWindow(app.ctx());
    QCOMPARE(w->pos(), placed);
    QCOMPARE(w->list()->header()->sectionSize(0), 90);
    QCOMPARE(w->list()->header()->sectionSize(1), twips::toPixels(1144));
}

QTEST_MAIN(MailAddSetTest)
#include "tst_mailaddset.moc"
