// What a send tells later than 送信, while the user works in other windows: the failure's
// notice stays in sight above them until the user closes it, several notices stand apart in
// one corner, a question of the user's own answered meanwhile hands the focus back to its
// window, and the main window's close box says why it cannot close while a mail waits.
// The desktop cases run on X with a window manager (scripts/desktoptest.sh); their share in
// sight is read from the window manager's stacking order.
#include "composefixture.h"
#include "fakekeyring.h"
#include "smtptestserver.h"

#include "mail/smtp.h"
#include "mainwindow/menuform.h"
#include "platform/prompt.h"
#include "support/messageboxes.h"
#include "support/realdesktop.h"

#include <QCloseEvent>
#include <QInputDialog>
#include <QProcess>
#include <QRegion>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

using namespace composetest;

namespace {

// The windows of the desktop from the lowest to the highest, as the window manager stacks
// them (its _NET_CLIENT_LIST_STACKING).
QList<WId> stacking()
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {"-root", "-notype", "_NET_CLIENT_LIST_STACKING"});
    if (!p.waitForFinished(30000))
        return {};
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    QList<WId> ids;
    for (const QString& word : out.mid(out.indexOf('#') + 1).split(',', Qt::SkipEmptyParts))
        ids << word.trimmed().toULongLong(nullptr, 16);
    return ids;
}

// The window with the frame the window manager put round it (its _NET_FRAME_EXTENTS); the
// window alone where none has framed it.
QRect framedOnScreen(QWidget* window)
{
    if (!realdesktop::missing().isEmpty())
        return window->frameGeometry();
    QProcess p;
    p.start(QStringLiteral("xprop"), {"-id", QString::number(window->winId()), "-notype", "_NET_FRAME_EXTENTS"});
    if (!p.waitForFinished(30000))
        return window->geometry();
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    const QStringList sides = out.mid(out.indexOf('=') + 1).split(',');
    if (!out.contains('=') || sides.size() != 4)
        return window->geometry();
    const int left = sides[0].trimmed().toInt(), right = sides[1].trimmed().toInt();
    const int top = sides[2].trimmed().toInt(), bottom = sides[3].trimmed().toInt();
    return window->geometry().adjusted(-left, -top, right, bottom);
}

// Whether the window manager has framed the window.
bool framedByTheDesktop(QWidget* window)
{
    return QTest::qWaitFor([window] { return framedOnScreen(window) != window->geometry(); }, 30000);
}

// The share of the window's frame in sight, in percent: what the program's windows stacked
// above it leave of it (0 where the window manager does not show it).
int shareInSight(QWidget* window)
{
    const QList<WId> order = stacking();
    const qsizetype at = order.indexOf(window->winId());
    if (at < 0 || !window->isVisible())
        return 0;
    const QRect frame = framedOnScreen(window);
    QRegion seen(frame);
    for (qsizetype i = at + 1; i < order.size(); ++i)
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->internalWinId() == order[i])
                seen -= framedOnScreen(top);
    qint64 area = 0;
    for (const QRect& r : seen)
        area += qint64(r.width()) * r.height();
    return int(area * 100 / (qint64(frame.width()) * frame.height()));
}

// The notices shown now: the message boxes and the password questions shown without a modal
// loop.
QList<QDialog*> shownNotices()
{
    QList<QDialog*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if ((qobject_cast<QMessageBox*>(top) || qobject_cast<QInputDialog*>(top)) && top->isVisible()
            && !top->isModal())
            shown << static_cast<QDialog*>(top);
    return shown;
}

QMessageBox* noticeTitled(const QString& title)
{
    for (QMessageBox* box : shownBoxes())
        if (box->windowTitle() == title && !box->isModal())
            return box;
    return nullptr;
}

// Counts the presses of the mouse the platform hands to a window.
struct Presses : QObject {
    explicit Presses(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && event->spontaneous() && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window)
            ++count;
        return false;
    }
    QWidget* m_window;
    int count = 0;
};

// An account whose server takes no connection (its port closed): a send fails.
qint64 accountOfAClosedServer()
{
    SmtpTestServer server;
    if (!server.start())
        return 0;
    const QString port = server.portText();
    server.stop();
    return addAccount(QStringLiteral("事務所"), "office@example.jp", "127.0.0.1", port);
}

// A compose window to the address, its subject typed, shown where it is placed.
QPointer<WriteForm> composed(AppContext& ctx, const QString& to, const QString& subject, const QPoint& at)
{
    QPointer<WriteForm> w = ComposeMailTo(ctx, to);
    w->move(at);
    if (!active(w))
        qWarning("the compose window is not active");
    typeText(box(w, "SubjectText"), subject);
    return w;
}

} // namespace

class SendNoticesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Prompt::setTestMode(true); }
    void init()
    {
        SetSmtpOptions(SmtpOptions{QString(), 5000, 10000});
        m_keyring = installFakeKeyring();
        Prompt::reset();
    }
    void cleanup()
    {
        SetMailPasswordSource({});
        keyring::SetKeyringBackend(nullptr);
        m_keyring.reset();
    }
    void failedSendStaysInSight_data();
    void failedSendStaysInSight();
    void noticesStandApart();
    void answeredQuestionHandsBackTheFocus_data();
    void answeredQuestionHandsBackTheFocus();
    void closeBoxWhileAMailWaits_data();
    void closeBoxWhileAMailWaits();

private:
    std::shared_ptr<FakeKeyring> m_keyring;
};

void SendNoticesTest::failedSendStaysInSight_data()
{
    QTest::addColumn<bool>("maximized"); // the window the user works in, else one over the corner
    QTest::newRow("another メッセージ作成 maximized") << true;
    QTest::newRow("another メッセージ作成 over the corner") << false;
}

// The user sends a mail, goes on in another window and works in it with the mouse; the send
// fails meanwhile. Its notice stays wholly in sight after each of the user's clicks in the
// window, never takes the focus nor the keys typed next, and the compose window with the
// draft stays open.
void SendNoticesTest::failedSendStaysInSight()
{
    QFETCH(bool, maximized);
    if (const QString why = realdesktop::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    TestApp app;
    QVERIFY(accountOfAClosedServer() > 0);
    // (the compose windows go at the end, once the questions shown were closed)
    const auto closeWindows = qScopeGuard([&app] { closeComposeWindows(app.ctx()); });
    const PromptsShown shown; // the notices really show
    QPointer<WriteForm> sending = composed(app.ctx(), "to@example.jp", QStringLiteral("図面送付"), {40, 40});
    QPointer<WriteForm> user = composed(app.ctx(), "client@example.jp", QStringLiteral("打合せ"), {80, 80});
    if (!framedByTheDesktop(user))
        QSKIP("no window manager frames the windows");
    const QRect room = user->screen()->availableGeometry();
    if (maximized)
        user->showMaximized();
    else
        user->setGeometry(QRect(QPoint(room.left() + room.width() / 8, room.center().y()),
                                room.bottomRight() - QPoint(20, 40)));
    QVERIFY(active(user));
    QTRY_VERIFY(!maximized || user->windowState() & Qt::WindowMaximized);
    QPlainTextEdit* text = body(user);

    press(sending, "SendBtn");
    QTRY_VERIFY_WITH_TIMEOUT(noticeTitled(QStringLiteral("メール送信エラー")), 20000);
    const QPointer<QMessageBox> notice = noticeTitled(QStringLiteral("メール送信エラー"));
    QVERIFY(framedByTheDesktop(notice));
    QTRY_COMPARE(shareInSight(notice), 100);
    QCOMPARE(QApplication::activeWindow(), user.data());

    // the user's clicks in the window, on points of its body the notice leaves free
    const QRect free = QRect(text->mapToGlobal(QPoint(0, 0)), text->size()).adjusted(10, 10, -10, -10);
    const QList<QPoint> points{free.topLeft(), QPoint(free.center().x(), free.top()),
                               free.topLeft() + QPoint(free.width() / 4, 0)};
    Presses presses(user);
    for (const QPoint& at : points) {
        QVERIFY(!framedOnScreen(notice).contains(at));
        const int before = presses.count;
        QVERIFY(realdesktop::click(at));
        QTRY_VERIFY(presses.count > before); // (the window manager raised the window before)
        QCOMPARE(shareInSight(notice), 100);
        QVERIFY(notice->isVisible());
    }
    // the keys typed next reach the window, not the notice
    QProcess acts;
    realdesktop::startActs(acts, {{"type", "--delay", "60", "abc"}, {"key", "Return"}, {"type", "--delay", "60", "de"}});
    QTRY_VERIFY_WITH_TIMEOUT(acts.state() == QProcess::NotRunning, 30000);
    QTRY_VERIFY(text->toPlainText().contains(QStringLiteral("abc\nde")));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(QApplication::activeWindow(), user.data());
    QCOMPARE(shareInSight(notice), 100);
    // the draft waits in its window
    QVERIFY(sending && sending->isVisible());
    QCOMPARE(box(sending, "SubjectText")->text(), QStringLiteral("図面送付"));
}

// Three sends fail one after another and a fourth waits for its password while the user
// works elsewhere: each notice and the question stand in the lower right corner of the
// screen, wholly inside it, none on another.
void SendNoticesTest::noticesStandApart()
{
    TestApp app;
    const qint64 failing = accountOfAClosedServer();
    QVERIFY(failing > 0);
    // (the compose windows go at the end, once the questions shown were closed)
    const auto closeWindows = qScopeGuard([&app] { closeComposeWindows(app.ctx()); });
    const PromptsShown shown;
    QList<QPointer<WriteForm>> sends;
    for (const QString subject : {QStringLiteral("図面一"), QStringLiteral("図面二"), QStringLiteral("図面三")})
        sends << composed(app.ctx(), "to@example.jp", subject, {40, 40});
    // the fourth from an account that logs in, whose password the keyring does not keep
    const qint64 login = addAccount(QStringLiteral("支店"), "branch@example.jp", "127.0.0.1", "1");
    db::Database("masterdata").exec("UPDATE MailAcountMaster SET Acount = 'taro' WHERE ID = ?", {login});
    m_keyring->holdsAnswers = true;
    QPointer<WriteForm> asking = composed(app.ctx(), "to@example.jp", QStringLiteral("見積"), {60, 60});
    from(asking)->setCurrentText("branch@example.jp");
    QCOMPARE(asking->fromAccount().ID, login);
    press(asking, "SendBtn");
    QTRY_COMPARE(m_keyring->calls.size(), 1);
    QWidget user; // the window the user works in meanwhile
    user.setGeometry(100, 100, 300, 200);
    user.show();
    QVERIFY(active(&user));

    for (const QPointer<WriteForm>& w : sends)
        press(w, "SendBtn");
    QTRY_VERIFY_WITH_TIMEOUT(shownNotices().size() == 3, 20000);
    m_keyring->answerHeld(); // none kept: the question comes in the corner
    QTRY_COMPARE(shownNotices().size(), 4);
    QList<QRect> frames;
    const bool onDesktop = realdesktop::missing().isEmpty();
    for (QDialog* notice : shownNotices()) {
        QVERIFY(QTest::qWaitForWindowExposed(notice));
        QVERIFY(!notice->isActiveWindow());
        if (onDesktop)
            QVERIFY(framedByTheDesktop(notice));
        frames << framedOnScreen(notice);
    }
    const QRect room = user.screen()->availableGeometry();
    for (qsizetype i = 0; i < frames.size(); ++i) {
        QVERIFY2(room.contains(frames[i]), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frames[i].x()).arg(frames[i].y()).arg(frames[i].width()).arg(frames[i].height())));
        QVERIFY(frames[i].right() > room.center().x()); // in the corner's half of the screen
        for (qsizetype j = i + 1; j < frames.size(); ++j)
            QVERIFY(!frames[i].intersects(frames[j]));
    }
    // the lowest in the corner
    const QRect lowest = *std::max_element(frames.begin(), frames.end(), [](const QRect& a, const QRect& b) {
        return a.bottom() < b.bottom();
    });
    QVERIFY(lowest.bottom() > room.bottom() - 60 && lowest.right() > room.right() - 60);
    QCOMPARE(QApplication::activeWindow(), &user);
}

void SendNoticesTest::answeredQuestionHandsBackTheFocus_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::newRow("keys typed on a desktop") << true;
    QTest::newRow("the answer clicked, offscreen") << false;
}

// The user's own question (Esc in a メッセージ作成 with a subject typed: 中止確認) is open when
// another window's send fails: its notice comes in the corner. The user answers いいえ and
// goes on typing: the focus is back in the window the question belonged to, the keys land
// there, and the notice is still shown, unread.
void SendNoticesTest::answeredQuestionHandsBackTheFocus()
{
    QFETCH(bool, desktop);
    if (desktop)
        if (const QString why = realdesktop::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
    TestApp app;
    QVERIFY(accountOfAClosedServer() > 0);
    // (the compose windows go at the end, once the questions shown were closed)
    const auto closeWindows = qScopeGuard([&app] { closeComposeWindows(app.ctx()); });
    const PromptsShown shown;
    QPointer<WriteForm> sending = composed(app.ctx(), "to@example.jp", QStringLiteral("図面送付"), {40, 40});
    QPointer<WriteForm> user = composed(app.ctx(), "client@example.jp", QStringLiteral("打合せ"), {300, 80});
    if (desktop && !framedByTheDesktop(user))
        QSKIP("no window manager frames the windows");
    QVERIFY(active(user));
    QLineEdit* subject = box(user, "SubjectText");
    subject->setFocus();
    QTRY_VERIFY(subject->hasFocus());

    // while the question is open: the send fails, its notice shows, then the user answers
    QPointer<QMessageBox> question;
    QPointer<QMessageBox> notice;
    QProcess acts;
    bool answered = false;
    QTimer script;
    script.setInterval(20);
    connect(&script, &QTimer::timeout, this, [&] {
        if (!question) {
            for (QMessageBox* box : shownBoxes())
                if (box->isModal() && box->isActiveWindow())
                    question = box;
            if (question)
                sending->SendWithBusyCursor();
            return;
        }
        if (!notice) {
            notice = noticeTitled(QStringLiteral("メール送信エラー"));
            return;
        }
        if (answered || !notice->isVisible() || (desktop && framedOnScreen(notice) == notice->geometry()))
            return;
        answered = true;
        if (desktop) {
            realdesktop::startActs(acts, {{"sleep", "0.3"}, {"key", "alt+n"}, {"sleep", "0.5"},
                                          {"type", "--delay", "60", "xyz"}, {"key", "Return"}});
            return;
        }
        QTest::mouseClick(question->buttons().value(1), Qt::LeftButton); // いいえ
    });
    script.start();
    if (desktop)
        QCOMPARE(QProcess::execute(QStandardPaths::findExecutable("xdotool"), {"key", "Escape"}), 0);
    else
        QTest::keyClick(subject, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
    if (desktop) {
        QTRY_VERIFY_WITH_TIMEOUT(acts.state() == QProcess::NotRunning, 30000);
    } else {
        // the keys typed once the loop has handed over what the question's end set off
        QTRY_VERIFY(!question || !question->isVisible());
        int rounds = 0;
        QTRY_VERIFY((QTimer::singleShot(0, this, [&rounds] { ++rounds; }), rounds >= 4));
        QWidget* keysTo = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QVERIFY2(keysTo, "no window takes the keys");
        QTest::keyClicks(keysTo, "xyz");
    }
    QVERIFY(!question || !question->isVisible());
    const QList<PromptRecord> asked = Prompt::asked();
    QVERIFY(std::any_of(asked.begin(), asked.end(), [](const PromptRecord& r) {
        return r.title == QStringLiteral("中止確認") && r.answer == msg::No && !r.late;
    }));
    QVERIFY(user && user->isVisible());
    QTRY_COMPARE(subject->text(), QStringLiteral("打合せxyz"));
    QTRY_COMPARE(QApplication::activeWindow(), user.data());
    QVERIFY(notice && notice->isVisible()); // the Return did not close it unread
}

void SendNoticesTest::closeBoxWhileAMailWaits_data()
{
    QTest::addColumn<bool>("question"); // the password asked in the corner, else the keyring asked
    QTest::addColumn<bool>("desktop");  // the close box on a desktop (Alt+F4), else offscreen
    QTest::addColumn<QString>("why");
    const QString waitsForThePassword = QStringLiteral("パスワードの入力を待っているメールがあるため、終了できません。\n"
                          "画面右下の「パスワード入力」でパスワードを入力するか、キャンセルしてから、もう一度終了してください。\n"
                          "（件名：見積）");
    QTest::newRow("the password asked in the corner, on a desktop") << true << true << waitsForThePassword;
    QTest::newRow("the password asked in the corner") << true << false << waitsForThePassword;
    QTest::newRow("the keyring asked") << false << false
        << QStringLiteral("送信中のメールがあるため、終了できません。\n送信が終わってから、もう一度終了してください。\n"
                          "（件名：見積）");
}

// A mail waits for its password (the keyring asked, or the question in the corner) while the
// user clicks the main window's close box: a message says why the program does not end, the
// windows stay, and the question still waits for its answer.
void SendNoticesTest::closeBoxWhileAMailWaits()
{
    QFETCH(bool, question);
    QFETCH(bool, desktop);
    QFETCH(QString, why);
    if (desktop)
        if (const QString missing = realdesktop::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    TestApp app;
    const qint64 id = accountOfAClosedServer();
    QVERIFY(id > 0);
    db::Database("masterdata").exec("UPDATE MailAcountMaster SET Acount = 'taro' WHERE ID = ?", {id});
    m_keyring->holdsAnswers = true;
    // (the compose windows go at the end, once the questions shown were closed)
    const auto closeWindows = qScopeGuard([&app] { closeComposeWindows(app.ctx()); });
    const PromptsShown shown;
    auto mainWindow = std::make_unique<MenuForm>(app.ctx());
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    QPointer<WriteForm> w = composed(app.ctx(), "to@example.jp", QStringLiteral("見積"), {300, 80});
    press(w, "SendBtn");
    QTRY_COMPARE(m_keyring->calls.size(), 1);
    QVERIFY(active(mainWindow.get()));
    if (question) {
        m_keyring->answerHeld(); // none kept
        QTRY_COMPARE(shownNotices().size(), 1);
    }
    // the close box; the message is read and closed as the user does
    QString told;
    QTimer reader;
    reader.setInterval(20);
    connect(&reader, &QTimer::timeout, this, [&told] {
        for (QMessageBox* box : shownBoxes())
            if (box->isModal()) {
                told = box->text();
                box->buttons().value(0)->click();
            }
    });
    reader.start();
    if (desktop) {
        QVERIFY(framedByTheDesktop(mainWindow.get()));
        QCOMPARE(QProcess::execute(QStandardPaths::findExecutable("xdotool"), {"key", "alt+F4"}), 0);
    } else {
        QCoreApplication::postEvent(mainWindow->windowHandle(), new QCloseEvent);
    }
    QTRY_VERIFY(!told.isEmpty());
    QCOMPARE(told, why);
    QCOMPARE(Prompt::last().title, QStringLiteral("メール送信中"));
    QVERIFY(mainWindow->isVisible());
    QVERIFY(w && w->isVisible() && w->isSending());
    if (question) {
        QCOMPARE(shownNotices().size(), 1);
        qobject_cast<QInputDialog*>(shownNotices().first())->reject();
        QTRY_VERIFY(!w->isSending());
    } else {
        m_keyring->answerHeld(false); // none there: the question, cancelled as the test ends
    }
}

QTEST_MAIN(SendNoticesTest)
#include "tst_sendnotices.moc"
