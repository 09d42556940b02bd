// Typing through a real input method on a real desktop: fcitx5 with Mozc and Qt's fcitx5
// module, the keys made by xdotool. With the input method on, figures typed into 【郵便番号】,
// 【電話番号】, 【資本の額】 and the sheets' area and number boxes land half-width at once; a
// name converted and left uncommitted is stored by the toolbar's save, once, also where Enter
// and a click wait together while the program is held up: the input method's late answer to
// the Enter lands in no other box; the password asked at a send (a masked question) takes
// the keys as typed, never converted; a locked title of the record book takes nothing the input
// method makes, neither where an Enter too many brings the typing into it nor a conversion
// left there and a click elsewhere. Skips where there is no such input method (offscreen, or
// no fcitx5 running):
// scripts/desktoptest.sh starts one, as an ordinary user (Mozc refuses to run as root).
#include "mail/composefixture.h"
#include "mail/fakekeyring.h"
#include "mail/smtptestserver.h"
#include "mail/smtp.h"
#include "mainwindow/mainwindowfixture.h"
#include "platform/prompt.h"
#include "sheets/projectrowsheet.h"
#include "support/realdesktop.h"

#include "sheets/inspection/p_kanryouform.h"
#include "sheets/recordbook/p_kirokuboform.h"
#include "sheets/site/p_shikichiform.h"

#include <QDialog>
#include <QInputMethodEvent>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>

using namespace fixture;

namespace {

QString run(const QString& tool, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    if (!p.waitForFinished(30000))
        return {};
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// fcitx5-remote: 0 no input method, 1 off, 2 on.
int inputMethodState()
{
    int code = -1;
    const QString state = run("fcitx5-remote", {}, &code);
    return code == 0 ? state.toInt() : 0;
}

QString missing()
{
    const QString desktop = realdesktop::missing();
    if (!desktop.isEmpty())
        return desktop;
    if (qEnvironmentVariable("QT_IM_MODULE") != QLatin1String("fcitx"))
        return QStringLiteral("needs Qt's fcitx5 module (QT_IM_MODULE=fcitx)");
    if (QStandardPaths::findExecutable("fcitx5-remote").isEmpty() || run("fcitx5-remote", {"-q"}).isEmpty()
        || run("fcitx5-remote", {"-m", "mozc"}) != QLatin1String("mozc"))
        return QStringLiteral("needs fcitx5 running with Mozc (scripts/desktoptest.sh starts it)");
    return {};
}

bool keys(const QStringList& args)
{
    int code = -1;
    run("xdotool", args, &code);
    return code == 0;
}

// Clicks into a box as the user does until it has the focus (the input method's indicator,
// shown for a moment under the box it was switched on in, takes a click made on it).
bool clickInto(QWidget* box)
{
    for (int tries = 0; tries < 20; ++tries)
        if (realdesktop::click(box) && QTest::qWaitFor([box] { return box->hasFocus(); }, 500))
            return true;
    return false;
}

// The input method switched on (Mozc, hiragana) for the focused box.
bool inputMethodOn()
{
    return QTest::qWaitFor([] {
        if (inputMethodState() == 2)
            return true;
        run("fcitx5-remote", {"-o"});
        return false;
    });
}

// The pre-edit text the input method shows in a box, as it last sent it.
struct PreeditSeen : QObject {
    QString last;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::InputMethod)
            last = static_cast<QInputMethodEvent*>(e)->preeditString();
        return false;
    }
};

// Switches the input method on, types the romaji into the focused box and converts the reading
// with Space: the conversion shown and not committed, whose text it returns (empty where it
// did not come).
QString typeAndConvert(PreeditSeen& preedit, const QString& romaji, const QString& reading)
{
    if (!inputMethodOn() || !keys({"type", "--delay", "60", romaji})
        || !QTest::qWaitFor([&] { return preedit.last == reading; }) || !keys({"key", "space"})
        || !QTest::qWaitFor([&] { return !preedit.last.isEmpty() && preedit.last != reading; }))
        return {};
    return preedit.last;
}

// The client's name 佐々木　 in 【ロ．建築主名】, its given name typed after it and left converted,
// not committed: the conversion's text (empty where it did not come).
QString leaveNameConverted(QLineEdit* name, PreeditSeen& preedit)
{
    name->installEventFilter(&preedit);
    if (!clickInto(name))
        return {};
    name->setText(QStringLiteral("佐々木　"));
    name->end(false);
    return typeAndConvert(preedit, "ichirou", QStringLiteral("いちろう"));
}

QWidget* toolButton(QWidget* window, QAction* action)
{
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        if (QWidget* button = bar->widgetForAction(action))
            return button;
    return nullptr;
}

QString stored(qint64 key, const char* column)
{
    return db::Database("kakunin")
        .selectOne(QStringLiteral("SELECT %1 FROM GAIYOU WHERE ID = ?").arg(column), {key})
        ->text(column);
}

} // namespace

class RealInputMethodTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (const QString why = missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    void digitsLandHalfWidthWithTheInputMethodOn();
    void sheetFiguresLandHalfWidth_data();
    void sheetFiguresLandHalfWidth();
    void nameLeftConvertedIsSaved();
    void commitQueuedWithAClick_data();
    void commitQueuedWithAClick();
    void enterAndEscEndOnlyTheConversion_data();
    void enterAndEscEndOnlyTheConversion();
    void maskedQuestionTakesTheKeysAsTyped();
    void lockedTitleTakesNothing_data();
    void lockedTitleTakesNothing();
};

void RealInputMethodTest::digitsLandHalfWidthWithTheInputMethodOn()
{
    Shown s;
    QVERIFY(realdesktop::framed(&s.form));
    QVERIFY(realdesktop::clickTitle(&s.form));
    QVERIFY(QTest::qWaitForWindowActive(&s.form));
    QVERIFY(clickInto(edit(s.form, "Name7")));
    QVERIFY(inputMethodOn());
    const QList<QPair<const char*, QString>> typed{{"Post6", "0611274"}, {"Tel4", "011-376-1234"}, {"Kin1", "120"}};
    for (const auto& [field, text] : typed) {
        QLineEdit* box = edit(s.form, field);
        QVERIFY(clickInto(box));
        QVERIFY(keys({"key", "ctrl+a", "BackSpace"}));
        QTRY_COMPARE(box->text(), QString());
        QVERIFY(keys({"type", "--delay", "60", text}));
        // taken as typed, half-width, without Enter
        QTRY_COMPARE(box->text(), text);
    }
    QVERIFY(realdesktop::click(toolButton(&s.form, saveButton(s.form))));
    QTRY_COMPARE(stored(s.office.a, "Post6"), QStringLiteral("0611274"));
    QCOMPARE(stored(s.office.a, "Tel4"), QStringLiteral("011-376-1234"));
}

void RealInputMethodTest::sheetFiguresLandHalfWidth_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("japanese"); // a box of the sheet where the input method is on
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("lockedMeanwhile"); // the sheet read-only and writable again, the box focused
    QTest::newRow("site area") << "P_ShikichiForm" << "Tiban" << "Men1" << "1234.56" << false;
    QTest::newRow("interim certificate number") << "P_KanryouForm" << "Gou2" << "Gou1" << "123" << false;
    QTest::newRow("site area, locked and unlocked") << "P_ShikichiForm" << "Tiban" << "Men1" << "1234.56" << true;
}

void RealInputMethodTest::sheetFiguresLandHalfWidth()
{
    QFETCH(QString, sheet);
    QFETCH(QString, japanese);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, lockedMeanwhile);
    rowsheet::Office o;
    QPointer<QWidget> w;
    if (sheet == "P_ShikichiForm")
        w = rowsheet::open<P_ShikichiForm>(o.app.ctx()).data();
    else
        w = rowsheet::open<P_KanryouForm>(o.app.ctx()).data();
    QVERIFY(w);
    QVERIFY(realdesktop::framed(w));
    QVERIFY(realdesktop::clickTitle(w));
    QVERIFY(QTest::qWaitForWindowActive(w));
    const auto shown = [w](const QString& name) {
        QLineEdit* box = rowsheet::box(w, name);
        for (QWidget* p = box; p && p != w; p = p->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                tabs->setCurrentWidget(p);
        return box;
    };
    QVERIFY(clickInto(shown(japanese)));
    QVERIFY(inputMethodOn());
    QLineEdit* box = shown(field);
    QVERIFY(clickInto(box));
    if (lockedMeanwhile) {
        for (QLineEdit* each : w->findChildren<QLineEdit*>())
            each->setReadOnly(true);
        QCoreApplication::processEvents(); // the input method told
        for (QLineEdit* each : w->findChildren<QLineEdit*>())
            each->setReadOnly(false);
        QVERIFY(box->hasFocus());
    }
    QVERIFY(keys({"key", "ctrl+a", "BackSpace"}));
    QTRY_COMPARE(box->text(), QString());
    QVERIFY(keys({"type", "--delay", "60", typed}));
    QTRY_COMPARE(box->text(), typed);
    if (auto* fw = qobject_cast<forms::FieldWindow*>(w.data()))
        fw->setUnsavedEdits(false);
    w->close();
}

void RealInputMethodTest::nameLeftConvertedIsSaved()
{
    Shown s;
    QVERIFY(realdesktop::framed(&s.form));
    QVERIFY(realdesktop::clickTitle(&s.form));
    QVERIFY(QTest::qWaitForWindowActive(&s.form));
    QLineEdit* name = edit(s.form, "Name7");
    PreeditSeen preedit;
    const QString converted = leaveNameConverted(name, preedit); // shown underlined
    QVERIFY(!converted.isEmpty());
    QVERIFY2(!converted.contains(QRegularExpression("[A-Za-z]")), qPrintable(converted));
    QCOMPARE(name->text(), QStringLiteral("佐々木　"));

    QWidget* save = toolButton(&s.form, saveButton(s.form));
    QVERIFY(realdesktop::click(save));
    const QString whole = QStringLiteral("佐々木　") + converted;
    QTRY_COMPARE(stored(s.office.a, "Name7"), whole);
    QCOMPARE(name->text(), whole);
    // once: nothing the input method sends afterwards types it again
    QVERIFY(!QTest::qWaitFor([name, whole] { return name->text() != whole; }, 1500));
    QVERIFY(preedit.last.isEmpty());
}


// Keys and a click the user made while the program was held up (a slow handler): they wait in
// X's queue together and are read at once, the key's conversion coming back from the input
// method after the click is handled.
void RealInputMethodTest::commitQueuedWithAClick_data()
{
    QTest::addColumn<QString>("key");    // the key that ends the conversion
    QTest::addColumn<QString>("target"); // what is clicked: a box, the save button, a menu
    QTest::newRow("Enter, then the save button") << "Return" << "save";
    QTest::newRow("Enter, then another box") << "Return" << "Buken";
    QTest::newRow("nothing, then the save button") << "" << "save";
    QTest::newRow("nothing, then another box") << "" << "Buken";
    QTest::newRow("Enter, then another window's title") << "Return" << "title";
    QTest::newRow("Enter, then a box of another window") << "Return" << "sheet box";
    QTest::newRow("nothing, then another window's title") << "" << "title";
    QTest::newRow("nothing, then a box of another window") << "" << "sheet box";
    QTest::newRow("nothing, then the menu bar and Esc") << "" << "menu";
}

void RealInputMethodTest::commitQueuedWithAClick()
{
    QFETCH(QString, key);
    QFETCH(QString, target);
    Shown s;
    QPointer<QWidget> sheet;
    if (target == "title" || target == "sheet box") {
        // another window of the program beside the main window
        s.form.move(0, 0);
        sheet = rowsheet::open<P_ShikichiForm>(s.app.ctx()).data();
        QVERIFY(sheet);
        QVERIFY(realdesktop::framed(sheet));
        sheet->move(s.form.frameGeometry().right() - sheet->width() / 2, 300);
    }
    QVERIFY(realdesktop::framed(&s.form));
    QVERIFY(realdesktop::clickTitle(&s.form));
    QVERIFY(QTest::qWaitForWindowActive(&s.form));
    QLineEdit* name = edit(s.form, "Name7");
    QLineEdit* other = edit(s.form, "Buken");
    const auto othersText = [&s, name, &sheet] {
        QStringList texts;
        QList<QLineEdit*> boxes = s.form.findChildren<QLineEdit*>();
        if (sheet)
            boxes += sheet->findChildren<QLineEdit*>();
        for (QLineEdit* box : boxes)
            if (box != name)
                texts << box->objectName() + u'=' + box->text();
        return texts;
    };
    const QStringList others = othersText();
    PreeditSeen preedit;
    const QString converted = leaveNameConverted(name, preedit);
    QVERIFY(!converted.isEmpty());
    QPoint at;
    if (target == "title") {
        const QRect frame = sheet->frameGeometry();
        at = QPoint(frame.right() - 60, frame.top() + (sheet->geometry().top() - frame.top()) / 2);
    } else if (target == "menu") {
        auto* bar = s.form.findChild<QMenuBar*>();
        QVERIFY(bar);
        at = bar->mapToGlobal(bar->actionGeometry(bar->actions().value(1)).center());
    } else if (target == "sheet box") {
        // a box of the sheet that the main window does not cover
        for (QLineEdit* box : sheet->findChildren<QLineEdit*>())
            if (at.isNull() && box->isVisible() && box->isEnabled() && !box->isReadOnly()
                && !s.form.frameGeometry().contains(box->mapToGlobal(box->rect().center())))
                at = box->mapToGlobal(box->rect().center());
        QVERIFY(!at.isNull());
    } else {
        QWidget* clicked = target == "save" ? toolButton(&s.form, saveButton(s.form)) : static_cast<QWidget*>(other);
        at = clicked->mapToGlobal(clicked->rect().center());
    }
    QStringList args;
    if (!key.isEmpty())
        args << "key" << key;
    args << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "click" << "1";
    // the program held up while the user acts: all waits in X's queue
    QProcess xdotool;
    xdotool.start(QStandardPaths::findExecutable("xdotool"), args);
    QVERIFY(xdotool.waitForFinished(30000));
    if (target == "menu") {
        QTRY_VERIFY(QApplication::activePopupWidget());
        QVERIFY(QTest::qWaitForWindowExposed(QApplication::activePopupWidget()));
        // until the menu has taken the keyboard
        for (int tries = 0; tries < 20 && QApplication::activePopupWidget(); ++tries)
            if (keys({"key", "Escape"}))
                (void)QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 500);
        QVERIFY(!QApplication::activePopupWidget());
    }
    const QString whole = QStringLiteral("佐々木　") + converted;
    if (target == "save")
        QTRY_COMPARE(stored(s.office.a, "Name7"), whole);
    QTRY_COMPARE(name->text(), whole);
    if (sheet)
        QTRY_VERIFY(sheet->isActiveWindow());
    // once, and in no other box: nothing the input method sends afterwards types it again
    (void)QTest::qWaitFor([&] { return name->text() != whole || othersText() != others; }, 1500);
    QCOMPARE(name->text(), whole);
    QCOMPARE(othersText(), others);
    if (auto* fw = qobject_cast<forms::FieldWindow*>(sheet.data())) {
        fw->setUnsavedEdits(false);
        fw->close();
    }
}

void RealInputMethodTest::enterAndEscEndOnlyTheConversion_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("left"); // what the box holds then
    QTest::newRow("Enter commits") << "Return" << "converted";
    // Mozc: the first Esc goes back to the reading, the second gives it up
    QTest::newRow("Esc gives up") << "Escape Escape" << "";
}

// Enter that commits a conversion in a sheet's box moves nowhere and presses nothing, and Esc
// that gives one up closes nothing; the next Enter moves on as ever.
void RealInputMethodTest::enterAndEscEndOnlyTheConversion()
{
    QFETCH(QString, key);
    QFETCH(QString, left);
    rowsheet::Office o;
    QPointer<P_ShikichiForm> w = rowsheet::open<P_ShikichiForm>(o.app.ctx());
    QVERIFY(w);
    QVERIFY(realdesktop::framed(w));
    QVERIFY(realdesktop::clickTitle(w));
    QVERIFY(QTest::qWaitForWindowActive(w));
    QLineEdit* box = rowsheet::box(w, "Tiban");
    PreeditSeen preedit;
    box->installEventFilter(&preedit);
    QVERIFY(clickInto(box));
    QVERIFY(keys({"key", "ctrl+a", "BackSpace"}));
    QTRY_COMPARE(box->text(), QString());
    const QString converted = typeAndConvert(preedit, "ichibann", QStringLiteral("いちばん"));
    QVERIFY(!converted.isEmpty());
    QVERIFY(keys(QStringList{"key", "--delay", "100"} + key.split(u' ')));
    QTRY_VERIFY(preedit.last.isEmpty());
    QTRY_COMPARE(box->text(), left == "converted" ? converted : QString());
    (void)QTest::qWaitFor([&] { return !w || !w->isVisible() || !box->hasFocus(); }, 1000);
    QVERIFY(w && w->isVisible());
    QVERIFY(box->hasFocus());
    QVERIFY(keys({"key", "Return"}));
    QTRY_VERIFY(!box->hasFocus());
    QVERIFY(w->isVisible());
    w->setUnsavedEdits(false);
    w->close();
}

// No keyring: 送信 asks the account's password in a masked question. Typed with the input
// method switched on (in the subject before, and again in the question's box), pass1234
// reaches the server as typed, and the box shows nothing converting.
void RealInputMethodTest::maskedQuestionTakesTheKeysAsTyped()
{
    TestApp app;
    auto fake = installFakeKeyring();
    fake->available = false;
    fake->answersLater = true;
    const auto restore = qScopeGuard([] {
        Prompt::setTestMode(true);
        keyring::SetKeyringBackend(nullptr);
        keyring::ForgetSessionPasswords();
    });
    TestCertificates certs;
    QVERIFY(certs.make());
    SmtpTestServer server;
    QVERIFY(server.start(QStringList{"--starttls"} + certs.trustedServer() + QStringList{"--login", "taro:pass1234"}));
    SetSmtpOptions(SmtpOptions{certs.caFile(), 5000, 10000});
    const qint64 id = composetest::addAccount(QStringLiteral("事務所"), "office@example.jp", "127.0.0.1", server.portText());
    db::Database("masterdata").exec("UPDATE MailAcountMaster SET Acount = 'taro' WHERE ID = ?", {id});
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(w);
    QVERIFY(realdesktop::framed(w));
    QVERIFY(realdesktop::clickTitle(w));
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(clickInto(composetest::box(w, "SubjectText")));
    QVERIFY(inputMethodOn());

    // the question's own loop runs inside the send's handler: the user acts on it from there
    Prompt::setTestMode(false);
    bool typed = false;
    bool tookInputMethod = true;
    PreeditSeen preedit;
    QString preeditShown;
    QString answered;
    QTimer watch;
    watch.setInterval(50);
    connect(&watch, &QTimer::timeout, [&] {
        QPointer<QDialog> question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!question || typed)
            return;
        typed = true;
        watch.stop();
        auto* answer = question->findChild<QLineEdit*>();
        if (!answer || !QTest::qWaitFor([answer] { return answer->hasFocus(); }))
            return question->reject();
        answer->installEventFilter(&preedit);
        (void)inputMethodOn(); // as the user switches it on there (it stays off with the box's refusal)
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(answer, &query);
        tookInputMethod = query.value(Qt::ImEnabled).toBool();
        keys({"type", "--delay", "60", "pa"});
        (void)QTest::qWaitFor([&] { return answer->text().size() == 2 || !preedit.last.isEmpty(); }, 3000);
        preeditShown = preedit.last;
        keys({"type", "--delay", "60", "ss1234"});
        (void)QTest::qWaitFor([&] { return answer->text().size() == 8; }, 3000);
        keys({"key", "Return"});
        (void)QTest::qWaitFor([&] { return !question || !question->isVisible() || !answer->text().isEmpty(); }, 3000);
        answered = answer->text();
        if (question && question->isVisible() && !QTest::qWaitFor([&] { return !question || !question->isVisible(); }, 2000))
            question->reject(); // the input method took the Enter
    });
    watch.start();
    QSignalSpy done(w.data(), &WriteForm::sendFinished);
    QVERIFY(realdesktop::click(w->findChild<QToolBar*>("Toolbar1")->widgetForAction(composetest::tool(w, "SendBtn"))));
    QTRY_VERIFY_WITH_TIMEOUT(typed && !QApplication::activeModalWidget(), 30000);
    QCOMPARE(answered, QString("pass1234"));
    QCOMPARE(preeditShown, QString());
    QVERIFY(!tookInputMethod);
    QTRY_VERIFY_WITH_TIMEOUT(done.count() == 1, 20000);
    QCOMPARE(done.first().first().toBool(), true); // the server took the login
    QCOMPARE(server.waitFor("message", 1).value(0).value("login").toString(), QString("taro"));
}

void RealInputMethodTest::lockedTitleTakesNothing_data()
{
    QTest::addColumn<QString>("end"); // what follows the words typed into the locked title
    QTest::newRow("converted and committed with Enter") << "space Return";
    QTest::newRow("left converting, then a click into a content box") << "click";
}

// The record book, its titles locked: a content converted and committed with Enter, one Enter
// more brings the focus into the next item's title, where the next words take nothing.
void RealInputMethodTest::lockedTitleTakesNothing()
{
    QFETCH(QString, end);
    rowsheet::Office o;
    QPointer<P_KirokuboForm> w = rowsheet::open<P_KirokuboForm>(o.app.ctx());
    QVERIFY(w);
    QVERIFY(w->titlesLocked());
    QVERIFY(realdesktop::framed(w));
    QVERIFY(realdesktop::clickTitle(w));
    QVERIFY(QTest::qWaitForWindowActive(w));
    QLineEdit* content = rowsheet::box(w, "NaiyouText_1");
    QLineEdit* title = rowsheet::box(w, "KoumokuText_2");
    QLineEdit* other = rowsheet::box(w, "NaiyouText_4");
    const QString original = title->text();
    PreeditSeen preedit;
    content->installEventFilter(&preedit);
    QVERIFY(clickInto(content));
    const QString converted = typeAndConvert(preedit, "shuusei", QStringLiteral("しゅうせい"));
    QVERIFY(!converted.isEmpty());
    QVERIFY(keys({"key", "Return"}));
    QTRY_COMPARE(content->text(), converted);
    QVERIFY(keys({"key", "Return"}));
    QTRY_VERIFY(title->hasFocus());
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(title, &query);
    QVERIFY(!query.value(Qt::ImEnabled).toBool());

    QVERIFY(keys({"type", "--delay", "60", "kakuninn"}));
    if (end == "click")
        QVERIFY(clickInto(other));
    else
        QVERIFY(keys(QStringList{"key", "--delay", "100"} + end.split(u' ')));
    // nothing lands in the title, or anywhere else, then or later
    (void)QTest::qWaitFor([&] { return title->text() != original || !other->text().isEmpty(); }, 1500);
    QCOMPARE(title->text(), original);
    QCOMPARE(other->text(), QString());
    QCOMPARE(content->text(), converted);
    w->setUnsavedEdits(false);
    w->close();
}

QTEST_MAIN(RealInputMethodTest)
#include "tst_realinputmethod.moc"
