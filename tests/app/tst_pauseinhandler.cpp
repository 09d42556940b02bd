// A window's handler that reads its list again, makes or deletes a row, while the user acts
// on the same window: its button, Esc, the close box, or a click on one of its buttons
// again, posted before the handler runs (or by a hook inside it). The program lives, the
// window closes once (after the handler, never under it), a second action the program
// itself hands to a widget runs after the first, and nothing stored is lost.
//
// actsQueuedTogether: two acts of the user waiting together in the platform's queue before
// the first is handled, as on a busy machine: the window closed first and the next act
// aimed at it, or an act made on what the window showed before the first act changed it.
// Offscreen, the acts are posted to the window's platform window, as the platform hands
// them over.
#include "app/pause.h"
#include "customers/foldermakeform.h"
#include "customers/m_usermasterform.h"
#include "labels/recipientchooser.h"
#include "mail/keyring.h"
#include "mail/mailaccounts.h"
#include "mail/mailaddset.h"
#include "mail/signform.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/menuform.h"
#include "masters/m_architectform.h"
#include "masters/m_connectcorpform.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "mail/fakekeyring.h"
#include "support/messageboxes.h"
#include "support/realdesktop.h"
#include "support/looprounds.h"
#include "support/testapp.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <chrono>
#include <functional>
#include <thread>
#include <optional>

namespace {

enum class Act { Button, Esc, CloseBox, Again, MainCloseBox };
// When the acts that follow a dropped one were made: before the program dropped it, after
// that but before the window drawn after the drop shows, or once the user can have seen it.
enum class Made { BeforeTheDrop, BeforeItShows, OnceSeen };
enum class Window { Architect, ArchitectSwitch, Partner, Customers, Accounts, Signatures, Folders, Chooser };

QPushButton* button(QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(name);
    if (!b)
        qFatal("no button %s", name);
    return b;
}

// The keyring's key of the first account stored (事務所 of storeThreeAccounts)
QString firstAccountKey()
{
    return QString::number(db::Database("masterdata").selectOne("SELECT MIN(ID) AS id FROM MailAcountMaster")->num("id"));
}

QTreeWidget* treeList(QWidget* w, const char* name)
{
    auto* l = w->findChild<QTreeWidget*>(name);
    if (!l)
        qFatal("no list %s", name);
    return l;
}

// A click as the platform hands it on: a press and a release at the button's middle.
void postClick(QWidget* target)
{
    const QPointF at = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(at);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

void postKey(QWidget* target, int key)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// The window manager's close box: a close sent to the platform window.
void postCloseBox(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        qFatal("the window has no platform window");
    QCoreApplication::postEvent(handle, new QCloseEvent);
}

// Runs act once, the next time the model gains rows (a list filled inside a handler,
// before its pause).
void onNextRows(QAbstractItemModel* model, std::function<void()> act)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [connection, act] {
        QObject::disconnect(*connection);
        act();
    });
}

// Counts the closes that reach a window.
struct CloseCounter : QObject {
    int closes = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
};

int rowCount(const QString& database, const QString& table)
{
    return int(db::Database(database).selectOne("SELECT COUNT(*) AS n FROM " + table)->num("n"));
}

// Five customers in the folder 一般, the only folder.
void storeFiveCustomers()
{
    db::Database saledata("saledata");
    saledata.exec("DELETE FROM UserFolder");
    saledata.insert("UserFolder", {{"F_ID", 1}, {"Folder", QStringLiteral("一般")}});
    for (const QString& name : {QStringLiteral("菊地 一郎"), QStringLiteral("今野 二郎"), QStringLiteral("Smith John"),
                                QStringLiteral("大友 さくら"), QStringLiteral("上田 三郎")})
        saledata.insert("UserMaster", {{"Name", name}, {"U_No", 1}});
}

// Three mail accounts: 事務所, 個人, 支店.
void storeThreeAccounts()
{
    db::Database masterdata("masterdata");
    masterdata.insert("MailAcountMaster", {{"Name", QStringLiteral("事務所")}, {"MailADDR", "office@example.jp"}});
    masterdata.insert("MailAcountMaster", {{"Name", QStringLiteral("個人")}, {"MailADDR", "me@example.jp"}});
    masterdata.insert("MailAcountMaster", {{"Name", QStringLiteral("支店")}, {"MailADDR", "branch@example.jp"}});
}

// Activates the window as the platform does, without waiting: its activation's handler has
// run when this returns (what the handler left waiting may close the window afterwards).
void activateNow(QWidget* w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
}

bool activate(QWidget* w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// What one window of the table is: how it opens, which of its handlers pauses, and how
// the user closes it or acts again.
struct Subject {
    QString database, table; // the rows the window keeps
    int rows = 0;            // stored before the handler ran
    int made = 0;            // rows the handler itself adds
    QPointer<QWidget> window;
    const char* closeButton = nullptr;
    QWidget* escTarget = nullptr;
    const char* againButton = nullptr;
    // Starts the handler that pauses; the acts posted are met by its pause.
    std::function<void(const std::function<void()>& act)> run;
    // After the second action: what it did shows, and shows last.
    std::function<void()> checkAgain;
};

} // namespace

class PauseInHandlerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Prompt::setTestMode(true); }
    void init()
    {
        Prompt::reset();
        m_keyring = installFakeKeyring(); // never the machine's own
    }
    void cleanup()
    {
        WindowRegistry::setModalHook({});
        keyring::SetKeyringBackend(nullptr);
    }
    void actDuringThePause_data();
    void actDuringThePause();
    void underAWindowManager_data();
    void underAWindowManager();
    void actsQueuedTogether_data();
    void actsQueuedTogether();
    void inputTimedAgainstTheChange_data();
    void inputTimedAgainstTheChange();
    void actsFollowingADroppedOne_data();
    void actsFollowingADroppedOne();
    void passwordForTheAccountTheProgramShowed_data();
    void passwordForTheAccountTheProgramShowed();
    void rowPressedAsTheWindowComesForward_data();
    void rowPressedAsTheWindowComesForward();
    void clickHeldThroughTheRedraw();
    void typingAfterADroppedClick_data();
    void typingAfterADroppedClick();
    void doubleClickOnNew_data();
    void doubleClickOnNew();
    void actsOnADesktop_data();
    void actsOnADesktop();
    void closedWhileItsHandlerWaits();
    void textTypedWhileBusy_data();
    void textTypedWhileBusy();
    void lateMessageOnADesktop_data();
    void lateMessageOnADesktop();
    void lateMessageAmongQueuedKeys();
    void clickMadeBeforeALateMessageShowed_data();
    void clickMadeBeforeALateMessageShowed();
    void lateQuestionWhileTypingElsewhere_data();
    void lateQuestionWhileTypingElsewhere();

private:
    std::shared_ptr<FakeKeyring> m_keyring;
};

void PauseInHandlerTest::actDuringThePause_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<Act>("act");
    const QList<std::pair<Window, const char*>> windows{
        {Window::Architect, "業者登録 activation reload"},
        {Window::ArchitectSwitch, "業者登録 reload after a switch"},
        {Window::Partner, "取引先登録 新規作成"},
        {Window::Customers, "顧客登録 削除"},
        {Window::Accounts, "アカウント設定 reload when back"},
        {Window::Signatures, "署名 新規作成"},
        {Window::Folders, "フォルダ作成 line"},
        {Window::Chooser, "DM顧客選択 folder listing"},
    };
    const QList<std::pair<Act, const char*>> acts{
        {Act::Button, "its button"}, {Act::Esc, "Esc"}, {Act::CloseBox, "close box"}, {Act::Again, "again"}};
    for (const auto& [window, wname] : windows)
        for (const auto& [act, aname] : acts) {
            if (window == Window::Signatures && act == Act::Esc)
                continue; // Esc does not close the signature window
            QTest::addRow("%s, %s", wname, aname) << window << act;
        }
    // the main window closed meanwhile closes the others first
    QTest::newRow("業者登録 activation reload, the main window's close box") << Window::Architect << Act::MainCloseBox;
}

void PauseInHandlerTest::actDuringThePause()
{
    QFETCH(Window, window);
    QFETCH(Act, act);
    TestApp app;
    AppContext& ctx = app.ctx();
    MenuForm other(ctx); // the main window, clicked into before coming back
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    Subject s;
    std::unique_ptr<DMUserForm> chooser;
    std::unique_ptr<FolderMakeForm> folders;
    switch (window) {
    case Window::Architect:
    case Window::ArchitectSwitch: {
        db::Database masterdata("masterdata");
        masterdata.insert("Architect", {{"U_NAME", QStringLiteral("山田太郎")}, {"C_E_MAIL", "yamada@example.jp"}});
        masterdata.insert("Architect", {{"U_NAME", QStringLiteral("佐藤花子")}});
        auto* w = WindowRegistry::show<M_ArchitectForm>(ctx);
        QVERIFY(activate(w));
        s = {"masterdata", "Architect"};
        s.window = w;
        s.closeButton = "CancelCommand";
        s.escTarget = w->list();
        s.againButton = "NewMakeBtn";
        if (window == Window::Architect) {
            // the activation's reload, with the click that activated the window behind it
            s.run = [w](const std::function<void()>& act) {
                act();
                QEvent activation(QEvent::WindowActivate);
                QApplication::sendEvent(w, &activation);
            };
        } else {
            // a click into the main window, then back: the acts come while the list refills
            s.run = [w, &other](const std::function<void()>& act) {
                QVERIFY(activate(&other));
                onNextRows(w->list()->model(), act);
                activateNow(w);
            };
        }
        s.checkAgain = [w] {
            QTRY_COMPARE(w->list()->topLevelItemCount(), 3);
            QTRY_COMPARE(w->list()->currentItem(), w->list()->topLevelItem(2));
        };
        break;
    }
    case Window::Partner: {
        db::Database("masterdata").insert("ConnectCorp", {{"Name", QStringLiteral("北工務店")}});
        auto* w = WindowRegistry::show<M_ConnectCorpForm>(ctx);
        QVERIFY(activate(w));
        s = {"masterdata", "ConnectCorp"};
        s.made = 1;
        s.window = w;
        s.closeButton = "CancelCommand";
        s.escTarget = w->list();
        s.againButton = "NewMakeBtn";
        s.run = [w](const std::function<void()>& act) {
            act();
            QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
        };
        s.checkAgain = [w] {
            // the entry of the second click is shown, after the first's
            QTRY_COMPARE(w->list()->topLevelItemCount(), 3);
            QTRY_COMPARE(w->list()->currentItem(), w->list()->topLevelItem(2));
        };
        break;
    }
    case Window::Customers: {
        // the customer deleted, the folder listed again
        db::Database saledata("saledata");
        saledata.exec("DELETE FROM UserFolder");
        saledata.insert("UserFolder", {{"F_ID", 1}, {"Folder", QStringLiteral("一般")}});
        for (const QString& name : {QStringLiteral("青木 一郎"), QStringLiteral("井上 花子"), QStringLiteral("上田 三郎")})
            saledata.insert("UserMaster", {{"Name", name}, {"U_No", 1}});
        auto* w = WindowRegistry::show<M_UserMasterForm>(ctx);
        QVERIFY(activate(w));
        QTreeWidget* customers = w->customerList();
        QTRY_COMPARE(customers->topLevelItemCount(), 3);
        QTest::mouseClick(customers->viewport(), Qt::LeftButton, {},
                          customers->visualItemRect(customers->topLevelItem(0)).center());
        s = {"saledata", "UserMaster"};
        s.made = -1;
        s.window = w;
        s.closeButton = "CloseBtn";
        s.escTarget = customers;
        s.againButton = "DelBtn";
        s.run = [w](const std::function<void()>& act) {
            Prompt::queueAnswer(msg::Yes);
            Prompt::queueAnswer(msg::Yes); // a second delete's question
            act();
            QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
        };
        s.checkAgain = [customers] {
            // the second delete took the customer the relisting selected
            QTRY_COMPARE(customers->topLevelItemCount(), 1);
        };
        break;
    }
    case Window::Accounts: {
        db::Database("masterdata").insert("MailAcountMaster", {{"Name", QStringLiteral("事務所")},
                                                               {"MailADDR", "office@example.jp"}});
        auto* w = WindowRegistry::show<MailAddSet>(ctx);
        QVERIFY(activate(w));
        s = {"masterdata", "MailAcountMaster"};
        s.window = w;
        s.closeButton = "CancelCommand";
        s.escTarget = treeList(w, "MailListView");
        s.againButton = "NewMakeBtn";
        s.run = [w, &other](const std::function<void()>& act) {
            QVERIFY(activate(&other));
            QCoreApplication::processEvents(); // the window knows it was left for another of ours
            onNextRows(treeList(w, "MailListView")->model(), act);
            activateNow(w);
        };
        s.checkAgain = [w] {
            QTreeWidget* list = treeList(w, "MailListView");
            QTRY_COMPARE(list->topLevelItemCount(), 2);
            QTRY_COMPARE(list->currentItem(), list->topLevelItem(1));
        };
        break;
    }
    case Window::Signatures: {
        db::Database("masterdata").insert("SignMaster", {{"Name", QStringLiteral("#署名")}, {"body", "よろしく"}});
        auto* w = WindowRegistry::show<SignForm>(ctx);
        QVERIFY(activate(w));
        s = {"masterdata", "SignMaster"};
        s.made = 1;
        s.window = w;
        s.closeButton = "CancelCommand";
        s.againButton = "NewMakeBtn";
        s.run = [w](const std::function<void()>& act) {
            act();
            QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
        };
        s.checkAgain = [w] {
            QTreeWidget* list = treeList(w, "SignListView");
            QTRY_COMPARE(list->topLevelItemCount(), 3);
            QTRY_COMPARE(list->currentItem(), list->topLevelItem(2));
        };
        break;
    }
    case Window::Folders: {
        ctx.customers.FolderTableMode = 0;
        db::Database saledata("saledata");
        saledata.exec("DELETE FROM UserFolder");
        saledata.insert("UserFolder", {{"F_ID", 1}, {"Folder", QStringLiteral("一般")}});
        saledata.insert("UserFolder", {{"F_ID", 2}, {"Folder", QStringLiteral("紹介")}});
        folders = std::make_unique<FolderMakeForm>(ctx);
        folders->show();
        QVERIFY(activate(folders.get()));
        FolderMakeForm* w = folders.get();
        s = {"saledata", "UserFolder"};
        s.window = w;
        s.closeButton = "CloseBtn";
        s.escTarget = treeList(w, "ListView1");
        s.againButton = "NewBtn1";
        s.run = [w](const std::function<void()>& act) {
            QTreeWidget* list = treeList(w, "ListView1");
            act();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->topLevelItem(1)).center());
        };
        s.checkAgain = [w] {
            // the new folder comes after the line's folder was shown, and stays shown
            QTreeWidget* list = treeList(w, "ListView1");
            QTRY_COMPARE(list->topLevelItemCount(), 3);
            QTRY_COMPARE(list->currentItem(), list->topLevelItem(2));
        };
        break;
    }
    case Window::Chooser: {
        db::Database("saledata").insert("UserMaster", {{"Name", QStringLiteral("青木 一郎")},
                                                       {"ADR11", QStringLiteral("東京都")},
                                                       {"ADR12", QStringLiteral("千代田区")}});
        chooser = std::make_unique<DMUserForm>(ctx, dmchooser::Lists{});
        chooser->show();
        QVERIFY(activate(chooser.get()));
        DMUserForm* w = chooser.get();
        s = {"saledata", "UserMaster"};
        s.window = w;
        s.closeButton = "CloseBtn";
        s.escTarget = w;
        s.againButton = "Command1";
        s.run = [w](const std::function<void()>& act) {
            QTreeWidget* sources = treeList(w, "ListView1");
            act();
            QTest::mouseClick(sources->viewport(), Qt::LeftButton, {},
                              sources->visualItemRect(sources->topLevelItem(0)).center());
        };
        s.checkAgain = [w] {
            // ">>" adds the candidate the listing selected once it was done
            QTRY_COMPARE(treeList(w, "ListView2")->topLevelItemCount(), 1);
        };
        break;
    }
    }
    QVERIFY(s.window);
    s.rows = rowCount(s.database, s.table);
    // A window closes once: a close that reaches it, or a dialog that finishes.
    CloseCounter counter;
    s.window->installEventFilter(&counter);
    QPointer<QWidget> w = s.window;
    const bool deletes = w->testAttribute(Qt::WA_DeleteOnClose);
    auto* dialog = qobject_cast<QDialog*>(w.data());
    int finished = 0;
    if (dialog)
        connect(dialog, &QDialog::finished, this, [&finished] { ++finished; });
    auto closes = [&] { return dialog ? finished : counter.closes; };

    std::function<void()> userAct;
    switch (act) {
    case Act::Button:
        userAct = [w, &s] { postClick(button(w, s.closeButton)); };
        break;
    case Act::Esc:
        userAct = [&s] { postKey(s.escTarget, Qt::Key_Escape); };
        break;
    case Act::CloseBox:
        userAct = [w] { postCloseBox(w); };
        break;
    case Act::Again:
        userAct = [w, &s] { postClick(button(w, s.againButton)); };
        break;
    case Act::MainCloseBox:
        userAct = [&other] { postCloseBox(&other); };
        break;
    }
    s.run(userAct);

    if (act == Act::Again) {
        // the chooser stores nothing; a second delete takes one more
        const int again = window == Window::Chooser ? 0 : window == Window::Customers ? -1 : 1;
        QTRY_COMPARE(rowCount(s.database, s.table), s.rows + s.made + again);
        QTRY_VERIFY(w && w->isVisible());
        s.checkAgain();
        QCOMPARE(closes(), 0);
        return;
    }
    // the window closes, once, and nothing stored goes
    if (deletes)
        QTRY_VERIFY(w.isNull());
    else
        QTRY_VERIFY(!w->isVisible());
    QCOMPARE(closes(), 1);
    QCOMPARE(rowCount(s.database, s.table), s.rows + s.made);
    if (act == Act::MainCloseBox)
        QTRY_VERIFY(!other.isVisible());
    else
        QVERIFY(other.isVisible());
}

void PauseInHandlerTest::underAWindowManager_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("close box") << true;
    QTest::newRow("OK") << false;
}

// The user's own clicks on a desktop: a click into another window of the program, then on
// 業者登録's close box or OK, which first activates it (its list is read again) and then
// closes it. Runs where the tests run on X with a window manager and xdotool (for instance
// xvfb-run with openbox and QT_QPA_PLATFORM=xcb); skipped elsewhere.
void PauseInHandlerTest::underAWindowManager()
{
    QFETCH(bool, closeBox);
    if (const QString why = realdesktop::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    TestApp app;
    db::Database masterdata("masterdata");
    masterdata.insert("Architect", {{"U_NAME", QStringLiteral("山田太郎")}, {"C_E_MAIL", "yamada@example.jp"}});
    masterdata.insert("Architect", {{"U_NAME", QStringLiteral("佐藤花子")}});
    QWidget other;
    other.setGeometry(40, 400, 300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QPointer<M_ArchitectForm> w = WindowRegistry::show<M_ArchitectForm>(app.ctx());
    w->move(420, 60);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (!realdesktop::framed(w))
        QSKIP("no window manager frames the windows");
    CloseCounter counter;
    w->installEventFilter(&counter);
    const int rows = rowCount("masterdata", "Architect");

    QVERIFY(realdesktop::click(&other));
    QTRY_VERIFY(other.isActiveWindow());
    QPoint target;
    if (closeBox) {
        // the right end of the title bar
        const int title = w->geometry().top() - w->frameGeometry().top();
        target = QPoint(w->frameGeometry().right() - title / 2 - 2, w->frameGeometry().top() + title / 2);
    } else {
        QPushButton* ok = button(w, "CancelCommand");
        target = ok->mapToGlobal(ok->rect().center());
    }
    QVERIFY(realdesktop::click(target));
    QTRY_VERIFY(w.isNull());
    QCOMPARE(counter.closes, 1);
    QCOMPARE(rowCount("masterdata", "Architect"), rows);
    QVERIFY(other.isVisible());
}

namespace {

enum class Queued {
    ArchitectOkThenActivation,
    ArchitectOkThenRow,
    ArchitectActivationThenOkTwice,
    ArchitectNewTwice,
    PartnerOkThenNew,
    PartnerCloseBoxThenNew,
    PartnerNewTwice,
    SignaturesCloseThenNew,
    SignaturesNewTwice,
    AccountsOkThenRow,
    AccountsNewTwice,
    AccountsDeleteThenRowAndDelete,
    AccountsRowThenTypingAndApply,
    CustomersCloseThenDelete,
    CustomersCloseThenPhoneSearch,
    CustomersDeleteThenRowAndDelete,
    CustomersDeleteThenTyping,
    FoldersLineThenTyping,
    ChooserCloseThenSource,
    OutputTwice,
};

// An input event as the platform hands it over: queued for the window's platform window,
// made when its turn comes (mouse events made together share their pointer's state).
void postToPlatformWindow(QWidget* window, std::function<QEvent*()> make)
{
    QPointer<QWindow> handle = window->windowHandle();
    if (!handle)
        qFatal("the window has no platform window");
    QMetaObject::invokeMethod(
        handle,
        [handle, make] {
            std::unique_ptr<QEvent> event(make());
            QCoreApplication::sendEvent(handle, event.get());
        },
        Qt::QueuedConnection);
}

// A click so queued: a press and a release at the middle of target (or at a point of it).
void postPlatformClick(QWidget* target, std::optional<QPoint> at = {})
{
    const QPoint point = at.value_or(target->rect().center());
    const QPointF local = target->mapTo(target->window(), point);
    const QPointF global = target->mapToGlobal(point);
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        postToPlatformWindow(target->window(), [=] {
            return new QMouseEvent(type, local, local, global, Qt::LeftButton,
                                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        });
}

// Keys so queued, typed into a window (its focus takes them).
void postPlatformText(QWidget* window, const QString& text)
{
    for (const QChar ch : text)
        for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
            postToPlatformWindow(window, [=] { return new QKeyEvent(type, Qt::Key_unknown, Qt::NoModifier, QString(ch)); });
}

// The platform's clock, as it stamps the input it hands over (in ms; on X the server's
// monotonic time).
quint64 platformNow()
{
    return quint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

// Input made by the user at a moment of the platform's clock, and handed to the window's
// platform window when the loop reads it.
void postStamped(QWidget* window, QInputEvent* event, quint64 madeAt)
{
    event->setTimestamp(madeAt);
    std::shared_ptr<QInputEvent> held(event);
    postToPlatformWindow(window, [held] { return held->clone(); });
}

// A click so made: a press and a release on a point of target.
void postStampedClick(QWidget* target, const QPoint& point, quint64 madeAt)
{
    const QPointF local = target->mapTo(target->window(), point);
    const QPointF global = target->mapToGlobal(point);
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        postStamped(target->window(),
                    new QMouseEvent(type, local, local, global, Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier),
                    madeAt);
}

void postStampedText(QWidget* window, const QString& text, quint64 madeAt)
{
    for (const QChar ch : text)
        for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
            postStamped(window, new QKeyEvent(type, Qt::Key_unknown, Qt::NoModifier, QString(ch)), madeAt);
}

// The pointer moved over the window, handed over at once (the platform's time of it is seen).
void movePointerOver(QWidget* window)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), window->mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    move.setTimestamp(platformNow());
    QCoreApplication::sendEvent(window->windowHandle(), &move);
}

// Runs act once the loop has turned after the handler now running (the change painted),
// before it goes round again: an event posted behind what the handler left waiting.
void afterTheChangeIsShown(std::function<void()> act)
{
    struct Act : QEvent {
        explicit Act(std::function<void()> f) : QEvent(QEvent::User), f(std::move(f)) {}
        std::function<void()> f;
    };
    struct Runner : QObject {
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            static_cast<Act*>(e)->f();
            return true;
        }
    };
    static Runner runner;
    QCoreApplication::postEvent(&runner, new Act(std::move(act)), Qt::LowEventPriority);
}

QPoint rowPoint(QTreeWidget* list, int row)
{
    return list->viewport()->mapTo(list, list->visualItemRect(list->topLevelItem(row)).center());
}

QStringList storedNames(const QString& database, const QString& table, const QString& column)
{
    QStringList names;
    db::Database d(database);
    for (const db::Row& r : d.select("SELECT " + column + " FROM " + table + " ORDER BY ID"))
        names << r.text(column);
    return names;
}

} // namespace

void PauseInHandlerTest::actsQueuedTogether_data()
{
    QTest::addColumn<Queued>("acts");
    QTest::newRow("業者登録 OK, then its activation") << Queued::ArchitectOkThenActivation;
    QTest::newRow("業者登録 OK, then a click on its 2nd row") << Queued::ArchitectOkThenRow;
    QTest::newRow("業者登録 activation, then OK twice") << Queued::ArchitectActivationThenOkTwice;
    QTest::newRow("業者登録 新規作成 twice") << Queued::ArchitectNewTwice;
    QTest::newRow("取引先登録 OK, then 新規作成") << Queued::PartnerOkThenNew;
    QTest::newRow("取引先登録 close box, then 新規作成") << Queued::PartnerCloseBoxThenNew;
    QTest::newRow("取引先登録 新規作成 twice") << Queued::PartnerNewTwice;
    QTest::newRow("署名登録 閉じる, then 新規作成") << Queued::SignaturesCloseThenNew;
    QTest::newRow("署名登録 新規作成 twice") << Queued::SignaturesNewTwice;
    QTest::newRow("アカウント設定 OK, then a click on its 2nd row") << Queued::AccountsOkThenRow;
    QTest::newRow("アカウント設定 新規作成 twice") << Queued::AccountsNewTwice;
    QTest::newRow("アカウント設定 削除, then a click on another row and 削除") << Queued::AccountsDeleteThenRowAndDelete;
    QTest::newRow("アカウント設定 a row, its name typed and 適用, the keyring silent")
        << Queued::AccountsRowThenTypingAndApply;
    QTest::newRow("顧客登録 閉じる, then 削除 answered はい") << Queued::CustomersCloseThenDelete;
    QTest::newRow("顧客登録 閉じる, then 電話番号で検索 実行") << Queued::CustomersCloseThenPhoneSearch;
    QTest::newRow("顧客登録 削除, then a click on row 3 and 削除") << Queued::CustomersDeleteThenRowAndDelete;
    QTest::newRow("顧客登録 削除, then typing") << Queued::CustomersDeleteThenTyping;
    QTest::newRow("物件フォルダ作成 a line, then typing") << Queued::FoldersLineThenTyping;
    QTest::newRow("DM顧客選択 閉じる, then a folder") << Queued::ChooserCloseThenSource;
    QTest::newRow("the output button clicked twice") << Queued::OutputTwice;
}

// Both acts wait in the queue before the first is handled; then the loop runs. The program
// lives; a window closed first closes once and takes nothing after; an act made on what the
// window showed before the first changed it does nothing (no second row, no other row
// deleted, no text in another record); nothing waits for a further move of the user.
void PauseInHandlerTest::actsQueuedTogether()
{
    QFETCH(Queued, acts);
    TestApp app;
    AppContext& ctx = app.ctx();
    MenuForm main(ctx);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QPointer<QWidget> w;
    std::unique_ptr<QWidget> owned;
    QString database = "masterdata", table, column = "Name";
    int made = 0;          // rows the acts make
    QStringList stored;    // as stored before the acts
    bool closes = true;    // the first act closes the window
    std::function<void()> check; // what else holds afterwards
    auto open = [&](QWidget* window) {
        w = window;
        QVERIFY(activate(window));
        QVERIFY(settled()); // shown as the user sees it
    };
    switch (acts) {
    case Queued::ArchitectOkThenActivation:
    case Queued::ArchitectOkThenRow:
    case Queued::ArchitectActivationThenOkTwice:
    case Queued::ArchitectNewTwice: {
        db::Database masterdata("masterdata");
        masterdata.insert("Architect", {{"U_NAME", QStringLiteral("山田太郎")}});
        masterdata.insert("Architect", {{"U_NAME", QStringLiteral("佐藤花子")}});
        auto* architects = WindowRegistry::show<M_ArchitectForm>(ctx);
        open(architects);
        table = "Architect";
        column = "U_NAME";
        if (acts == Queued::ArchitectOkThenActivation) {
            postPlatformClick(button(w, "CancelCommand"));
            QCoreApplication::postEvent(w, new QEvent(QEvent::WindowActivate));
        } else if (acts == Queued::ArchitectOkThenRow) {
            postPlatformClick(button(w, "CancelCommand"));
            postPlatformClick(architects->list(), rowPoint(architects->list(), 1));
        } else if (acts == Queued::ArchitectActivationThenOkTwice) {
            QVERIFY(activate(&main));
            QCoreApplication::postEvent(w, new QEvent(QEvent::WindowActivate));
            postPlatformClick(button(w, "CancelCommand"));
            postPlatformClick(button(w, "CancelCommand"));
        } else {
            postPlatformClick(button(w, "NewMakeBtn"));
            postPlatformClick(button(w, "NewMakeBtn"));
            closes = false;
            made = 1;
            check = [architects] { QCOMPARE(architects->list()->topLevelItemCount(), 3); };
        }
        break;
    }
    case Queued::PartnerOkThenNew:
    case Queued::PartnerCloseBoxThenNew:
    case Queued::PartnerNewTwice: {
        db::Database("masterdata").insert("ConnectCorp", {{"Name", QStringLiteral("北工務店")}});
        open(WindowRegistry::show<M_ConnectCorpForm>(ctx));
        table = "ConnectCorp";
        if (acts == Queued::PartnerOkThenNew)
            postPlatformClick(button(w, "CancelCommand"));
        else if (acts == Queued::PartnerCloseBoxThenNew)
            postCloseBox(w);
        else {
            postPlatformClick(button(w, "NewMakeBtn"));
            closes = false;
            made = 1;
        }
        postPlatformClick(button(w, "NewMakeBtn"));
        break;
    }
    case Queued::SignaturesCloseThenNew:
    case Queued::SignaturesNewTwice: {
        db::Database("masterdata").insert("SignMaster", {{"Name", QStringLiteral("#署名")}, {"body", "よろしく"}});
        open(WindowRegistry::show<SignForm>(ctx));
        table = "SignMaster";
        if (acts == Queued::SignaturesCloseThenNew) {
            postPlatformClick(button(w, "CancelCommand"));
        } else {
            postPlatformClick(button(w, "NewMakeBtn"));
            closes = false;
            made = 1;
            QPointer<QWidget> signatures = w;
            check = [signatures] { QCOMPARE(treeList(signatures, "SignListView")->topLevelItemCount(), 2); };
        }
        postPlatformClick(button(w, "NewMakeBtn"));
        break;
    }
    case Queued::AccountsOkThenRow:
    case Queued::AccountsNewTwice:
    case Queued::AccountsDeleteThenRowAndDelete:
    case Queued::AccountsRowThenTypingAndApply: {
        // the keyring answers later, as the desktop's does, or (a secret service that takes
        // the call and says nothing) not while the user acts
        m_keyring->answersLater = true;
        m_keyring->holdsAnswers = acts == Queued::AccountsRowThenTypingAndApply;
        storeThreeAccounts();
        open(WindowRegistry::show<MailAddSet>(ctx));
        table = "MailAcountMaster";
        QTreeWidget* list = treeList(w, "MailListView");
        if (acts == Queued::AccountsRowThenTypingAndApply) {
            // 個人 clicked, its name clicked into and typed after, then 適用
            postPlatformClick(list, rowPoint(list, 1));
            postPlatformClick(w->findChild<QLineEdit*>("NameText"));
            postPlatformText(w, "QZX");
            postPlatformClick(button(w, "UpDateBtn"));
            closes = false;
            check = [] {
                QCOMPARE(storedNames("masterdata", "MailAcountMaster", "Name"),
                         (QStringList{QStringLiteral("事務所"), QStringLiteral("個人QZX"), QStringLiteral("支店")}));
            };
        } else if (acts == Queued::AccountsOkThenRow) {
            postPlatformClick(button(w, "CancelCommand"));
            postPlatformClick(list, rowPoint(list, 1));
        } else if (acts == Queued::AccountsNewTwice) {
            postPlatformClick(button(w, "NewMakeBtn"));
            postPlatformClick(button(w, "NewMakeBtn"));
            closes = false;
            made = 1;
            check = [list] { QCOMPARE(list->topLevelItemCount(), 4); };
        } else {
            // 事務所 shown; 削除 answered はい, then 個人 clicked as shown and 削除 again
            Prompt::queueAnswer(msg::Yes);
            Prompt::queueAnswer(msg::Yes);
            postPlatformClick(button(w, "DelBtn"));
            postPlatformClick(list, rowPoint(list, 1));
            postPlatformClick(button(w, "DelBtn"));
            closes = false;
            made = -1;
            check = [] {
                QCOMPARE(Prompt::asked().size(), 1);
                QCOMPARE(storedNames("masterdata", "MailAcountMaster", "Name"),
                         (QStringList{QStringLiteral("個人"), QStringLiteral("支店")}));
            };
        }
        break;
    }
    case Queued::CustomersCloseThenDelete:
    case Queued::CustomersCloseThenPhoneSearch:
    case Queued::CustomersDeleteThenRowAndDelete:
    case Queued::CustomersDeleteThenTyping: {
        storeFiveCustomers();
        auto* customers = WindowRegistry::show<M_UserMasterForm>(ctx);
        open(customers);
        database = "saledata";
        table = "UserMaster";
        QTreeWidget* list = customers->customerList();
        QTRY_COMPARE(list->topLevelItemCount(), 5);
        // 今野 chosen
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
        QTRY_COMPARE(list->currentItem(), list->topLevelItem(1));
        const QString chosen = list->topLevelItem(1)->text(0);
        QVERIFY(chosen.contains(QStringLiteral("今野")));
        Prompt::queueAnswer(msg::Yes);
        Prompt::queueAnswer(msg::Yes);
        if (acts == Queued::CustomersCloseThenDelete) {
            postPlatformClick(button(w, "CloseBtn"));
            postPlatformClick(button(w, "DelBtn"));
        } else if (acts == Queued::CustomersCloseThenPhoneSearch) {
            w->findChild<QLineEdit*>("TelText")->setText("03");
            postPlatformClick(button(w, "CloseBtn"));
            postPlatformClick(button(w, "SrchBtn2"));
        } else {
            closes = false;
            made = -1;
            const QStringList before = storedNames(database, table, "Name");
            auto* name = w->findChild<QLineEdit*>("NameText_0");
            if (acts == Queued::CustomersDeleteThenRowAndDelete) {
                postPlatformClick(button(w, "DelBtn"));
                postPlatformClick(list, rowPoint(list, 2)); // Smith John, as shown
                postPlatformClick(button(w, "DelBtn"));
            } else {
                // typed into 氏名 while the delete reads the list again
                name->setFocus();
                postPlatformText(w, "QZX");
                stored = before;
                button(w, "DelBtn")->click();
            }
            check = [before, database, table, name, customers] {
                QStringList left = before;
                left.removeAt(1); // 今野 only
                QCOMPARE(storedNames(database, table, "Name"), left);
                QVERIFY(!name->text().contains("QZX"));
                QVERIFY(!customers->hasUnsavedEdits());
            };
        }
        break;
    }
    case Queued::FoldersLineThenTyping: {
        ctx.customers.FolderTableMode = 0;
        db::Database saledata("saledata");
        saledata.exec("DELETE FROM UserFolder");
        saledata.insert("UserFolder", {{"F_ID", 1}, {"Folder", QStringLiteral("一般")}});
        saledata.insert("UserFolder", {{"F_ID", 2}, {"Folder", QStringLiteral("紹介")}});
        owned = std::make_unique<FolderMakeForm>(ctx);
        owned->show();
        open(owned.get());
        database = "saledata";
        table = "UserFolder";
        column = "Folder";
        closes = false;
        QTreeWidget* list = treeList(w, "ListView1");
        auto* name = w->findChild<QLineEdit*>("Text1");
        // typed while the line's folder is shown
        name->setFocus();
        postPlatformText(w, "QZX");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
        check = [name, w] {
            QCOMPARE(name->text(), QStringLiteral("紹介"));
            QVERIFY(!button(w, "EditBtn1")->isEnabled());
        };
        break;
    }
    case Queued::ChooserCloseThenSource: {
        db::Database("saledata").insert("UserMaster", {{"Name", QStringLiteral("青木 一郎")}, {"ADR11", QStringLiteral("東京都")}});
        owned = std::make_unique<DMUserForm>(ctx, dmchooser::Lists{});
        owned->show();
        open(owned.get());
        database = "saledata";
        table = "UserMaster";
        QTreeWidget* sources = treeList(w, "ListView1");
        postPlatformClick(button(w, "CloseBtn"));
        postPlatformClick(sources, rowPoint(sources, 0));
        break;
    }
    case Queued::OutputTwice: {
        auto outputs = std::make_shared<int>(0);
        main.commands()->setOutputCall([outputs](AppContext&, int, QWidget*) { ++*outputs; });
        open(&main);
        table = "Architect";
        column = "U_NAME";
        closes = false;
        auto* output = main.findChild<QToolButton*>("SalesMakeButton");
        QVERIFY(output);
        const QPoint onButton(4, output->height() / 2); // not on its arrow
        postPlatformClick(output, onButton);
        postPlatformClick(output, onButton);
        check = [outputs] { QCOMPARE(*outputs, 1); };
        break;
    }
    }
    QVERIFY(w);
    if (stored.isEmpty())
        stored = storedNames(database, table, column);
    CloseCounter counter;
    w->installEventFilter(&counter);
    const bool deletes = w->testAttribute(Qt::WA_DeleteOnClose);
    auto* dialog = qobject_cast<QDialog*>(w.data());
    int finished = 0;
    if (dialog)
        connect(dialog, &QDialog::finished, this, [&finished] { ++finished; });

    if (closes) {
        // closed once, by the first act alone, without a further move of the user
        if (deletes)
            QTRY_VERIFY2(w.isNull(), qPrintable(QStringLiteral("shown %1, closes %2, rows %3")
                                                    .arg(w && w->isVisible())
                                                    .arg(counter.closes)
                                                    .arg(rowCount(database, table))));
        else
            QTRY_VERIFY(!w->isVisible());
        QVERIFY(settled());
        QCOMPARE(dialog ? finished : counter.closes, 1);
        QCOMPARE(storedNames(database, table, column), stored);
        QVERIFY(main.isVisible());
        return;
    }
    QTRY_COMPARE(rowCount(database, table), int(stored.size()) + made);
    // the second act's turn has come and gone
    QVERIFY(settled());
    QVERIFY(!w.isNull() && w->isVisible());
    QCOMPARE(rowCount(database, table), int(stored.size()) + made);
    QCOMPARE(dialog ? finished : counter.closes, 0);
    if (check)
        check();
}

void PauseInHandlerTest::inputTimedAgainstTheChange_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("madeAfter"); // made after the change was shown, else before it
    QTest::newRow("顧客登録 削除 はい, a click on row 3 made after") << "customers" << true;
    QTest::newRow("顧客登録 削除 はい, a click on row 3 made before, handed over late") << "customers" << false;
    QTest::newRow("署名登録 新規作成, typing made after") << "signatures" << true;
    QTest::newRow("署名登録 新規作成, typing made before, handed over late") << "signatures" << false;
}

// A handler changes what the window shows, and the loop is slow to go round afterwards (a
// loaded machine). Input the user made after the change was shown is taken, however late
// the loop reads it; input made before it is dropped, however late it is handed over.
void PauseInHandlerTest::inputTimedAgainstTheChange()
{
    QFETCH(QString, window);
    QFETCH(bool, madeAfter);
    TestApp app;
    AppContext& ctx = app.ctx();
    QPointer<QWidget> w;
    std::function<void()> change;     // the handler that changes what the window shows
    std::function<void(quint64)> act; // the user's input, made at a time of the platform's
    std::function<bool()> taken;      // whether it was taken
    if (window == "customers") {
        storeFiveCustomers();
        auto* customers = WindowRegistry::show<M_UserMasterForm>(ctx);
        w = customers;
        QVERIFY(activate(w));
        QTreeWidget* list = customers->customerList();
        QTRY_COMPARE(list->topLevelItemCount(), 5);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
        QTRY_COMPARE(list->currentItem(), list->topLevelItem(1));
        change = [w] {
            Prompt::queueAnswer(msg::Yes);
            button(w, "DelBtn")->click();
        };
        // row 3 of the rows shown after the delete
        act = [list](quint64 at) { postStampedClick(list, rowPoint(list, 2), at); };
        taken = [list] {
            return list->topLevelItemCount() == 4 && list->currentItem() == list->topLevelItem(2);
        };
    } else {
        db::Database("masterdata").insert("SignMaster", {{"Name", QStringLiteral("#署名")}, {"body", "よろしく"}});
        w = WindowRegistry::show<SignForm>(ctx);
        QVERIFY(activate(w));
        auto* body = w->findChild<QPlainTextEdit*>("BodyText");
        QVERIFY(body);
        change = [w] { button(w, "NewMakeBtn")->click(); };
        act = [w, body](quint64 at) {
            body->setFocus();
            postStampedText(w, "QZX", at);
        };
        taken = [body] { return body->toPlainText().contains("QZX"); };
    }
    QVERIFY(settled());
    movePointerOver(w);

    if (madeAfter) {
        change();
        afterTheChangeIsShown([&] {
            // the user sees the new rows and acts; the loop is slow to read it
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            act(platformNow());
        });
        QTRY_VERIFY(taken());
    } else {
        const quint64 before = platformNow();
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the clock has moved on
        change();
        QVERIFY(settled());
        act(before);
        QVERIFY(settled());
        QVERIFY(!taken());
    }
    QVERIFY(w && w->isVisible());
}

void PauseInHandlerTest::actsFollowingADroppedOne_data()
{
    QTest::addColumn<bool>("comingBack"); // the list read again as the user comes back, else by 適用
    QTest::addColumn<Made>("made");       // when the acts following the dropped click were made
    QTest::newRow("適用, made before the click was dropped") << false << Made::BeforeTheDrop;
    QTest::newRow("適用, made after the click was dropped, before it shows") << false << Made::BeforeItShows;
    QTest::newRow("適用, made once the drop can have been seen") << false << Made::OnceSeen;
    QTest::newRow("coming back, made after the click was dropped, before it shows") << true << Made::BeforeItShows;
}

// アカウント設定 reads its list again and shows 事務所: by 適用 on 個人, or as the user comes
// back to it from another window with 支店 shown. A click on 個人 or 支店 made before that
// was shown is dropped; the click into パスワード, the password typed and 適用 (or a click
// on 個人) that the user made after it, before they can have seen that it was dropped, were
// made for the row clicked and go with it: no password reaches 事務所, nothing is asked.
// Made once the drop can have been seen, they are taken on what the window shows.
void PauseInHandlerTest::actsFollowingADroppedOne()
{
    QFETCH(bool, comingBack);
    QFETCH(Made, made);
    TestApp app;
    m_keyring->answersLater = true;
    storeThreeAccounts();
    const QString office = firstAccountKey();
    m_keyring->entries.insert(office, "p1");
    QPointer<MailAddSet> w = WindowRegistry::show<MailAddSet>(app.ctx());
    QVERIFY(activate(w));
    QTreeWidget* list = treeList(w, "MailListView");
    auto* name = w->findChild<QLineEdit*>("NameText");
    auto* password = w->findChild<QLineEdit*>("PassText");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(comingBack ? 2 : 1)).center());
    QCOMPARE(name->text(), comingBack ? QStringLiteral("支店") : QStringLiteral("個人"));
    QWidget elsewhere; // another window of the program
    if (comingBack) {
        elsewhere.show();
        QVERIFY(activate(&elsewhere));
    } else {
        name->setFocus();
        name->end(false);
        typeText(name, QStringLiteral("用"));
    }
    QVERIFY(settled());
    movePointerOver(w);

    const quint64 before = platformNow();
    while (platformNow() == before) {
    } // the clock has moved on
    bool posted = false;
    // what the user does after the click, made at a moment of the platform's clock
    const auto follow = [&](quint64 at) {
        postStampedClick(password, password->rect().center(), at);
        postStampedText(w, "p2x3", at);
        if (made == Made::BeforeTheDrop)
            postStampedClick(list, rowPoint(list, 1), at);
        else if (made == Made::BeforeItShows)
            postStampedClick(button(w, "UpDateBtn"), button(w, "UpDateBtn")->rect().center(), at);
        while (platformNow() == at) {
        } // read on a later tick of the clock than they were made
        posted = true;
    };
    const auto clickRow = [&] {
        postStampedClick(list, rowPoint(list, comingBack ? 1 : 2), before); // on the list as it was
        if (made == Made::BeforeTheDrop)
            follow(platformNow()); // the rest at once after it, all read only afterwards
        else if (made == Made::BeforeItShows)
            // made once the program has dropped the click, before the window drawn after it
            QMetaObject::invokeMethod(qApp, [&] { follow(platformNow()); }, Qt::QueuedConnection);
    };
    if (comingBack) {
        // the rows read again, under the handler; the click handed over once they show
        onNextRows(list->model(), [&] { afterTheChangeIsShown(clickRow); });
        activateNow(w);
        QTRY_VERIFY(posted);
        QVERIFY(settled());
    } else {
        button(w, "UpDateBtn")->click();
        afterTheChangeIsShown(clickRow);
        QTRY_COMPARE(storedNames("masterdata", "MailAcountMaster", "Name"),
                     (QStringList{QStringLiteral("事務所"), QStringLiteral("個人用"), QStringLiteral("支店")}));
        QVERIFY(settled());
    }
    QCOMPARE(name->text(), QStringLiteral("事務所")); // shown after the change; the click dropped
    if (made == Made::OnceSeen) {
        QTRY_VERIFY(!FollowsADrop(w));
        follow(platformNow());
    }
    QTRY_VERIFY(posted);
    QVERIFY(settled());
    QTRY_VERIFY(w->passwordKnown());
    QVERIFY(settled());
    if (made == Made::OnceSeen) {
        QCOMPARE(password->text(), QStringLiteral("p2x3")); // typed on 事務所 as shown
        QVERIFY(w->hasUnsavedEdits());
    } else {
        QCOMPARE(name->text(), QStringLiteral("事務所"));
        QVERIFY(!password->text().contains("p2x3"));
        QVERIFY(!w->hasUnsavedEdits());
        QVERIFY(Prompt::asked().isEmpty());
    }
    QCOMPARE(m_keyring->entries.value(office), QString("p1"));
    QVERIFY(!m_keyring->calls.join(' ').contains("write " + office));
}

void PauseInHandlerTest::passwordForTheAccountTheProgramShowed_data()
{
    QTest::addColumn<bool>("rowTaken");  // the click on 支店 made once the list shows, else before
    QTest::addColumn<QString>("ending"); // after the password: "row" (個人, 登録確認 はい), "new" (新規作成, はい), "apply"
    QTest::addColumn<int>("answer");     // to the question naming 事務所 (none where the click was taken)
    QTest::newRow("click dropped, another row, いいえ") << false << "row" << int(msg::No);
    QTest::newRow("click dropped, another row, はい") << false << "row" << int(msg::Yes);
    QTest::newRow("click dropped, 新規作成, いいえ") << false << "new" << int(msg::No);
    QTest::newRow("click dropped, 適用, いいえ") << false << "apply" << int(msg::No);
    QTest::newRow("click taken, another row") << true << "row" << 0;
    QTest::newRow("click taken, 新規作成") << true << "new" << 0;
}

// アカウント設定: 適用 on 個人 reads the list again and shows 事務所 (the keyring asked about it
// late). A click on 支店 made before that shows is dropped; the user, who cannot tell, clicks
// into パスワード once the window shows, types a password and goes on (another row, answered
// 登録確認 はい; 新規作成; 適用): the password was typed for an account the program showed, not
// for one the user chose, and is not stored without a question naming it (いいえ: 事務所 keeps
// its own). Where the click on 支店 was taken, the password goes to 支店, unasked.
void PauseInHandlerTest::passwordForTheAccountTheProgramShowed()
{
    QFETCH(bool, rowTaken);
    QFETCH(QString, ending);
    QFETCH(int, answer);
    TestApp app;
    m_keyring->answersLater = true;
    storeThreeAccounts();
    const qint64 first = db::Database("masterdata").selectOne("SELECT MIN(ID) AS id FROM MailAcountMaster")->num("id");
    const QString office = QString::number(first), personal = QString::number(first + 1),
                  branch = QString::number(first + 2);
    m_keyring->entries.insert(office, "p1");
    QPointer<MailAddSet> w = WindowRegistry::show<MailAddSet>(app.ctx());
    QVERIFY(activate(w));
    QTreeWidget* list = treeList(w, "MailListView");
    auto* name = w->findChild<QLineEdit*>("NameText");
    auto* password = w->findChild<QLineEdit*>("PassText");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
    QCOMPARE(name->text(), QStringLiteral("個人"));
    name->setFocus();
    name->end(false);
    typeText(name, QStringLiteral("用"));
    QVERIFY(settled());
    movePointerOver(w);

    const quint64 before = platformNow();
    while (platformNow() == before) {
    } // the clock has moved on
    button(w, "UpDateBtn")->click();
    bool clicked = false;
    afterTheChangeIsShown([&] {
        if (!rowTaken)
            postStampedClick(list, rowPoint(list, 2), before); // on the list as it was
        clicked = true;
    });
    QTRY_VERIFY(clicked);
    QVERIFY(settled());
    QCOMPARE(name->text(), QStringLiteral("事務所")); // shown after 適用; the click dropped
    QTRY_VERIFY(!FollowsADrop(w));
    if (rowTaken) {
        postStampedClick(list, rowPoint(list, 2), platformNow());
        QTRY_COMPARE(name->text(), QStringLiteral("支店"));
    }
    postStampedClick(password, password->rect().center(), platformNow());
    postStampedText(w, "p2x3", platformNow());
    QTRY_COMPARE(password->text(), QStringLiteral("p2x3"));
    QVERIFY(settled());
    Prompt::reset();
    if (ending != "apply")
        Prompt::queueAnswer(msg::Yes); // 登録確認
    if (answer)
        Prompt::queueAnswer(answer);
    if (ending == "row")
        postStampedClick(list, rowPoint(list, 1), platformNow());
    else
        postStampedClick(button(w, ending == "new" ? "NewMakeBtn" : "UpDateBtn"),
                         button(w, ending == "new" ? "NewMakeBtn" : "UpDateBtn")->rect().center(), platformNow());
    QTRY_COMPARE(Prompt::pendingAnswers(), 0);
    QVERIFY(settled());
    QTRY_VERIFY(w->passwordKnown());
    QVERIFY(settled());

    const QString calls = m_keyring->calls.join(' ') + ' ';
    QStringList questions;
    for (const PromptRecord& asked : Prompt::asked())
        if (asked.title == QStringLiteral("パスワード"))
            questions << asked.text;
    if (rowTaken) {
        QVERIFY2(questions.isEmpty(), qPrintable(questions.join('\n')));
        QCOMPARE(m_keyring->entries.value(branch), QString("p2x3"));
        QCOMPARE(m_keyring->entries.value(office), QString("p1"));
        return;
    }
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions[0].contains(QStringLiteral("「事務所」（office@example.jp）")), qPrintable(questions[0]));
    QCOMPARE(m_keyring->entries.value(office), answer == msg::Yes ? QString("p2x3") : QString("p1"));
    if (answer == msg::No)
        QVERIFY2(!calls.contains("write " + office + ' '), qPrintable(calls));
    QVERIFY2(!calls.contains("write " + personal + ' ') && !calls.contains("write " + branch + ' '), qPrintable(calls));
    QVERIFY(m_keyring->entries.value(branch).isEmpty());
}

void PauseInHandlerTest::rowPressedAsTheWindowComesForward_data()
{
    QTest::addColumn<bool>("releasedFirst"); // let go before the window's turn to read its list, else after
    QTest::newRow("released after the list's turn") << false;
    QTest::newRow("released before the list's turn") << true;
}

// アカウント設定 with 支店 shown, another window of the program active: the user clicks 個人 on
// it, and the window comes forward under the press (its list read again as the user comes
// back: 事務所). The press is handled before that reading, its release before or after it:
// the list is not read again under the press or after the click, the click shows 個人, and
// the password typed after it goes to 個人, unasked. (Read again there, the click was lost:
// under the press it reached neither the row's handler nor the drop of waiting input, and
// 事務所, shown by the program, took the password.)
void PauseInHandlerTest::rowPressedAsTheWindowComesForward()
{
    QFETCH(bool, releasedFirst);
    TestApp app;
    m_keyring->answersLater = true;
    storeThreeAccounts();
    const qint64 first = db::Database("masterdata").selectOne("SELECT MIN(ID) AS id FROM MailAcountMaster")->num("id");
    m_keyring->entries.insert(QString::number(first), "p1");
    QPointer<MailAddSet> w = WindowRegistry::show<MailAddSet>(app.ctx());
    QVERIFY(activate(w));
    QTreeWidget* list = treeList(w, "MailListView");
    auto* name = w->findChild<QLineEdit*>("NameText");
    auto* password = w->findChild<QLineEdit*>("PassText");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(2)).center());
    QCOMPARE(name->text(), QStringLiteral("支店"));
    QWidget elsewhere; // another window of the program
    elsewhere.show();
    QVERIFY(activate(&elsewhere));
    QVERIFY(settled());
    movePointerOver(w);

    const QPointF row = list->mapTo(w.data(), rowPoint(list, 1));
    const QPointF global = list->mapToGlobal(rowPoint(list, 1));
    const auto button = [&](QEvent::Type type) {
        postStamped(w, new QMouseEvent(type, row, row, global, Qt::LeftButton,
                                       type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier),
                    platformNow());
    };
    button(QEvent::MouseButtonPress);
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            activateNow(w); // the press brings it forward
            if (!releasedFirst)
                button(QEvent::MouseButtonRelease);
        },
        Qt::QueuedConnection);
    if (releasedFirst)
        button(QEvent::MouseButtonRelease);
    QVERIFY(settled());
    QTRY_COMPARE(name->text(), QStringLiteral("個人"));
    QTRY_VERIFY(w->passwordKnown());
    QVERIFY(settled());
    QTest::mouseClick(password, Qt::LeftButton);
    typeText(password, "p2x3");
    QTest::mouseClick(::button(w, "UpDateBtn"), Qt::LeftButton);
    QTRY_COMPARE(m_keyring->entries.value(QString::number(first + 1)), QString("p2x3"));
    QCOMPARE(m_keyring->entries.value(QString::number(first)), QString("p1"));
    QVERIFY(Prompt::asked().isEmpty());
}

// アカウント設定, 削除 はい on 事務所 (the list read again): a click on 個人 pressed on the list
// as it was and let go once the new list shows, then 削除, both made before the program had
// dropped the press: the 削除 was meant for 個人 and goes with it, rather than deleting the
// account the new list shows.
void PauseInHandlerTest::clickHeldThroughTheRedraw()
{
    TestApp app;
    m_keyring->answersLater = true;
    storeThreeAccounts();
    QPointer<MailAddSet> w = WindowRegistry::show<MailAddSet>(app.ctx());
    QVERIFY(activate(w));
    QVERIFY(settled());
    movePointerOver(w);
    QTreeWidget* list = treeList(w, "MailListView");
    const QPointF row = list->mapTo(w.data(), rowPoint(list, 1));
    const QPointF global = list->mapToGlobal(rowPoint(list, 1));
    auto button = [&](QEvent::Type type, quint64 at) {
        postStamped(w, new QMouseEvent(type, row, row, global, Qt::LeftButton,
                                       type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier),
                    at);
    };

    const quint64 before = platformNow();
    while (platformNow() == before) {
    } // the clock has moved on
    Prompt::queueAnswer(msg::Yes);
    Prompt::queueAnswer(msg::Yes);
    ::button(w, "DelBtn")->click();
    bool posted = false;
    afterTheChangeIsShown([&] {
        button(QEvent::MouseButtonPress, before);
        const quint64 at = platformNow();
        button(QEvent::MouseButtonRelease, at);
        postStampedClick(::button(w, "DelBtn"), ::button(w, "DelBtn")->rect().center(), at);
        while (platformNow() == at) {
        } // read on a later tick of the clock than they were made
        posted = true;
    });
    QTRY_VERIFY(posted);
    QVERIFY(settled());
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(storedNames("masterdata", "MailAcountMaster", "Name"),
             (QStringList{QStringLiteral("個人"), QStringLiteral("支店")}));
    QCOMPARE(w->findChild<QLineEdit*>("NameText")->text(), QStringLiteral("個人")); // the first, shown after it
    QVERIFY(!(QApplication::mouseButtons() & Qt::LeftButton));
}

// A window of the table below: its list, the box that holds a record's name, its buttons and
// the names stored.
struct NamedRecords {
    QPointer<QWidget> window;
    std::unique_ptr<QWidget> owned;
    QTreeWidget* list = nullptr;
    QLineEdit* name = nullptr;
    QPushButton* make = nullptr;  // 新規作成
    QPushButton* apply = nullptr; // 適用
    std::function<QStringList()> stored;
};

NamedRecords openNamedRecords(AppContext& ctx, const QString& window)
{
    NamedRecords r;
    if (window == "architects") {
        db::Database masterdata("masterdata");
        masterdata.insert("Architect", {{"U_NAME", QStringLiteral("山田太郎")}});
        masterdata.insert("Architect", {{"U_NAME", QStringLiteral("佐藤花子")}});
        auto* w = WindowRegistry::show<M_ArchitectForm>(ctx);
        r.window = w;
        r.list = w->list();
        r.name = w->findChild<QLineEdit*>("ArchName");
        r.stored = [] { return storedNames("masterdata", "Architect", "U_NAME"); };
    } else if (window == "customers") {
        storeFiveCustomers();
        auto* w = WindowRegistry::show<M_UserMasterForm>(ctx);
        r.window = w;
        r.list = w->customerList();
        r.name = w->findChild<QLineEdit*>("NameText_0");
        r.stored = [] { return storedNames("saledata", "UserMaster", "Name"); };
    } else if (window == "accounts") {
        storeThreeAccounts();
        auto* w = WindowRegistry::show<MailAddSet>(ctx);
        r.window = w;
        r.list = treeList(w, "MailListView");
        r.name = w->findChild<QLineEdit*>("NameText");
        r.stored = [] { return storedNames("masterdata", "MailAcountMaster", "Name"); };
    } else {
        ctx.customers.FolderTableMode = 0;
        db::Database saledata("saledata");
        saledata.exec("DELETE FROM UserFolder");
        saledata.insert("UserFolder", {{"F_ID", 1}, {"Folder", QStringLiteral("一般")}});
        saledata.insert("UserFolder", {{"F_ID", 2}, {"Folder", QStringLiteral("紹介")}});
        r.owned = std::make_unique<FolderMakeForm>(ctx);
        r.owned->show();
        r.window = r.owned.get();
        r.list = treeList(r.window, "ListView1");
        r.name = r.window->findChild<QLineEdit*>("Text1");
        r.make = button(r.window, "NewBtn1");
        r.apply = button(r.window, "EditBtn1");
        r.stored = [] { return storedNames("saledata", "UserFolder", "Folder"); };
        return r;
    }
    r.make = button(r.window, "NewMakeBtn");
    r.apply = button(r.window, "UpDateBtn");
    return r;
}

void PauseInHandlerTest::typingAfterADroppedClick_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("apartMs");    // between the keys
    QTest::addColumn<bool>("rowAgain");  // the row clicked again, else the name typed at once
    QTest::newRow("業者登録, keys 40 ms apart") << "architects" << 40 << false;
    QTest::newRow("業者登録, keys 150 ms apart") << "architects" << 150 << false;
    QTest::newRow("顧客登録, keys 150 ms apart") << "customers" << 150 << false;
    QTest::newRow("アカウント設定, keys 150 ms apart") << "accounts" << 150 << false;
    QTest::newRow("物件フォルダ作成, keys 40 ms apart") << "folders" << 40 << false;
    QTest::newRow("業者登録, the row clicked again") << "architects" << 150 << true;
    QTest::newRow("物件フォルダ作成, the row clicked again") << "folders" << 150 << true;
}

// 新規作成, and at once a click into the name box, made before the new entry was shown: the
// click is dropped, and the window says so. The name typed after it, a key every 40 or
// 150 ms, is taken from the first key made a glance after the new entry was shown: no
// dropped key makes the window deaf for longer. Or the dropped click is read only once the
// loop has caught up; the user clicks the row again 0.7 s after the new list was shown, then
// into its name, and types ten keys 150 ms apart: every one of them is taken.
void PauseInHandlerTest::typingAfterADroppedClick()
{
    QFETCH(QString, window);
    QFETCH(int, apartMs);
    QFETCH(bool, rowAgain);
    constexpr qint64 glanceMs = 200; // the least time a person takes to see a window
    TestApp app;
    NamedRecords r = openNamedRecords(app.ctx(), window);
    QPointer<QWidget> w = r.window;
    QVERIFY(activate(w));
    QVERIFY(settled());
    movePointerOver(w);
    const QStringList storedBefore = r.stored();

    const QString word = rowAgain ? QStringLiteral("gvwxzbdfhj") : QStringLiteral("gvwxzbdfhjkm");
    QList<quint64> madeAt; // of each key
    quint64 shownBy = 0;   // the new entry was shown by then
    QString rowName;
    const auto keyAt = [&](int i) {
        madeAt << platformNow();
        postStampedText(w, word.mid(i, 1), madeAt.last());
    };
    const auto typeWord = [&] {
        keyAt(0);
        auto* timer = new QTimer(w);
        timer->setInterval(apartMs);
        QObject::connect(timer, &QTimer::timeout, w, [&, timer] {
            keyAt(madeAt.size());
            if (madeAt.size() == word.size())
                timer->deleteLater();
        });
        timer->start();
    };
    const quint64 before = platformNow();
    while (platformNow() == before) {
    } // the clock has moved on
    r.make->click();
    afterTheChangeIsShown([&] {
        shownBy = platformNow();
        if (!rowAgain) {
            postStampedClick(r.name, r.name->rect().center(), before); // made on the entry shown before
            typeWord();
            return;
        }
        QTimer::singleShot(600, w, [&] {
            postStampedClick(r.list, rowPoint(r.list, 1), before); // read once the loop caught up
        });
        QTimer::singleShot(700, w, [&] {
            rowName = r.list->topLevelItem(1)->text(0);
            postStampedClick(r.list, rowPoint(r.list, 1), platformNow());
        });
        QTimer::singleShot(850, w, [&] {
            postStampedClick(r.name, QPoint(r.name->width() - 4, r.name->height() / 2), platformNow());
        });
        QTimer::singleShot(1000, w, typeWord);
    });
    QTRY_VERIFY(shownBy != 0);
    // what was dropped is told
    auto* notice = w->findChild<QLabel*>("DropNotice");
    QTRY_VERIFY((notice = w->findChild<QLabel*>("DropNotice")) && notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("画面が変わる前の操作は受け付けませんでした。　画面を確かめてから、もう一度操作してください。"));
    QVERIFY(notice->testAttribute(Qt::WA_TransparentForMouseEvents)); // clicks pass through it
    QTRY_COMPARE_WITH_TIMEOUT(madeAt.size(), word.size(), 20000);
    QVERIFY(settled());
    QTRY_VERIFY(!FollowsADrop(w));
    Prompt::queueAnswer(msg::Yes);
    r.apply->click();
    QVERIFY(settled());
    const QStringList stored = r.stored();
    QCOMPARE(stored.size(), storedBefore.size() + 1);
    if (rowAgain) {
        QVERIFY2(stored.contains(rowName + word), qPrintable(stored.join(',')));
        return;
    }
    // the keys taken are the word's tail, and hold every key made a glance after the showing
    QString tail;
    for (const QString& name : stored)
        if (!storedBefore.contains(name))
            tail = name.trimmed(); // (a customer's given name after a blank)
    int seen = 0;
    while (seen < madeAt.size() && madeAt[seen] < shownBy + glanceMs)
        ++seen;
    QVERIFY2(seen < word.size(), "the keys came before the glance was over");
    QVERIFY2(word.endsWith(tail) && tail.size() >= word.size() - seen, qPrintable(tail));
}

void PauseInHandlerTest::doubleClickOnNew_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("twice"); // the second click made within the double-click time
    QTest::newRow("業者登録") << "architects" << true;
    QTest::newRow("アカウント設定") << "accounts" << true;
    QTest::newRow("物件フォルダ作成") << "folders" << true;
    QTest::newRow("業者登録, clicked again after the double-click time") << "architects" << false;
}

// 新規作成 double-clicked: the first click makes the new entry, and the second, made once it
// was shown, belongs to the same act: one entry is made. Two clicks further apart make two.
void PauseInHandlerTest::doubleClickOnNew()
{
    QFETCH(QString, window);
    QFETCH(bool, twice);
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(twice ? 5000 : 100); // (a loaded machine is slow to show it)
    const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
    TestApp app;
    NamedRecords r = openNamedRecords(app.ctx(), window);
    QPointer<QWidget> w = r.window;
    QVERIFY(activate(w));
    QVERIFY(settled());
    movePointerOver(w);
    const int before = r.stored().size();
    const quint64 first = platformNow();
    postStampedClick(r.make, r.make->rect().center(), first);
    QTRY_COMPARE(r.stored().size(), before + 1);
    bool posted = false;
    afterTheChangeIsShown([&] {
        while (!twice && platformNow() <= first + 100) {
        } // past the double-click time
        postStampedClick(r.make, r.make->rect().center(), platformNow());
        posted = true;
    });
    QTRY_VERIFY(posted);
    QVERIFY(settled());
    QTRY_VERIFY(!WindowIsBusy(w));
    QVERIFY(settled());
    QCOMPARE(r.stored().size(), before + (twice ? 1 : 2));
    QVERIFY(!(QApplication::mouseButtons() & Qt::LeftButton));
}

void PauseInHandlerTest::actsOnADesktop_data()
{
    QTest::addColumn<QString>("acts");
    QTest::newRow("アカウント設定 新規作成 twice at once") << "accounts new twice";
    QTest::newRow("アカウント設定 削除 はい, a click on another row and 削除 at once") << "accounts delete";
    QTest::newRow("アカウント設定 a row, its name typed and 適用 at once, the keyring silent") << "accounts typing";
    QTest::newRow("アカウント設定 適用, a row clicked before it shows, a password typed and a row after") << "accounts apply";
    QTest::newRow("アカウント設定 適用 drawn late, at a person's pace a row, パスワード, a password and another row") << "accounts apply paced";
    QTest::newRow("アカウント設定 brought forward by a click on a row, then パスワード, a password and 適用") << "accounts row forward";
    QTest::newRow("アカウント設定 opened again, at once a row, パスワード, a password typed and 適用") << "accounts opened";
    QTest::newRow("アカウント設定 brought forward, at once a row, パスワード, a password typed and 適用") << "accounts forward";
    QTest::newRow("顧客登録 削除 はい, a click on row 3 made after the rows are shown") << "customers row after";
    QTest::newRow("業者登録 新規作成, at once a click into 名前 and a name typed 150 ms apart") << "architects typing";
    QTest::newRow("業者登録 新規作成 double-clicked") << "architects double";
}

// The user's clicks on a desktop, made by xdotool while the program reads none of them (all
// made before the first is handled, or made after a change while the loop is held up): the
// platform's own times and queue. Runs on X with a window manager and xdotool; skipped
// elsewhere.
void PauseInHandlerTest::actsOnADesktop()
{
    QFETCH(QString, acts);
    if (const QString why = realdesktop::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    TestApp app;
    AppContext& ctx = app.ctx();
    QPointer<QWidget> w;
    NamedRecords architects;
    if (acts.startsWith("architects")) {
        architects = openNamedRecords(ctx, "architects");
        w = architects.window;
    } else if (acts.startsWith("accounts")) {
        m_keyring->answersLater = true; // as the desktop's keyring does
        m_keyring->holdsAnswers = acts == "accounts typing"; // or one that takes the call and says nothing
        storeThreeAccounts();
        w = WindowRegistry::show<MailAddSet>(ctx);
    } else {
        storeFiveCustomers();
        w = WindowRegistry::show<M_UserMasterForm>(ctx);
    }
    w->move(200, 100);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (!realdesktop::framed(w))
        QSKIP("no window manager frames the windows");
    QVERIFY(activate(w));
    QVERIFY(settled());
    auto at = [](QWidget* widget, const QPoint& point) { return widget->mapToGlobal(point); };
    auto middle = [at](QWidget* widget) { return at(widget, widget->rect().center()); };

    if (acts == "architects typing") {
        // the keys as the platform hands them over, with its times (seen before the guard's)
        struct Keys : QObject {
            QList<std::pair<quint64, QString>> made;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress && o->isWindowType())
                    made << std::pair{static_cast<QKeyEvent*>(e)->timestamp(), static_cast<QKeyEvent*>(e)->text()};
                return false;
            }
        } keys;
        qApp->installEventFilter(&keys);
        const QString word = QStringLiteral("gvwxzbdfhjkmnpqr");
        QVERIFY(realdesktop::clicks({middle(architects.make), middle(architects.name)}));
        QProcess typing; // the name typed on, read while the program works
        typing.start(QStandardPaths::findExecutable("xdotool"), {"type", "--delay", "150", word});
        QTRY_COMPARE(architects.list->topLevelItemCount(), 3);
        QVERIFY(settled()); // the new entry drawn
        const quint64 shownBy = platformNow();
        QTRY_VERIFY_WITH_TIMEOUT(typing.state() == QProcess::NotRunning, 30000);
        QCOMPARE(typing.exitCode(), 0);
        QTRY_COMPARE(keys.made.size(), word.size());
        QVERIFY(settled());
        QTRY_VERIFY(!FollowsADrop(w));
        architects.apply->click();
        QVERIFY(settled());
        const QStringList stored = architects.stored();
        QCOMPARE(stored.size(), 3);
        int seen = 0;
        while (seen < keys.made.size() && keys.made[seen].first < shownBy + 200)
            ++seen;
        QVERIFY2(seen < word.size(), "the name was typed before the new entry showed");
        QVERIFY2(word.endsWith(stored.last()) && stored.last().size() >= word.size() - seen,
                 qPrintable(stored.last() + QString(" (%1 keys before the glance)").arg(seen)));
    } else if (acts == "architects double") {
        QProcess p;
        const QPoint make = middle(architects.make);
        p.start(QStandardPaths::findExecutable("xdotool"), {"mousemove", QString::number(make.x()), QString::number(make.y()),
                                                             "click", "--repeat", "2", "--delay", "150", "1"});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        QTRY_COMPARE(architects.list->topLevelItemCount(), 3);
        QVERIFY(settled());
        QCOMPARE(architects.stored().size(), 3);
        QCOMPARE(architects.list->topLevelItemCount(), 3);
    } else if (acts == "accounts new twice") {
        QVERIFY(realdesktop::clicks({middle(button(w, "NewMakeBtn")), middle(button(w, "NewMakeBtn"))}));
        QTRY_COMPARE(rowCount("masterdata", "MailAcountMaster"), 4);
        QVERIFY(settled());
        QTRY_VERIFY(!WindowIsBusy(w));
        QVERIFY(settled());
        QCOMPARE(rowCount("masterdata", "MailAcountMaster"), 4);
        QCOMPARE(treeList(w, "MailListView")->topLevelItemCount(), 4);
    } else if (acts == "accounts typing") {
        // 個人 clicked, its name clicked into and typed after, then 適用, all before the
        // program reads any of it
        QTreeWidget* list = treeList(w, "MailListView");
        const QPoint row = at(list, rowPoint(list, 1));
        const QPoint name = middle(w->findChild<QLineEdit*>("NameText"));
        const QPoint apply = middle(button(w, "UpDateBtn"));
        QProcess p;
        realdesktop::startActs(p, {realdesktop::pointAt(row), realdesktop::pointAt(name), {"type", "--delay", "30", "QZX"}, realdesktop::pointAt(apply)});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        QTRY_COMPARE(storedNames("masterdata", "MailAcountMaster", "Name"),
                     (QStringList{QStringLiteral("事務所"), QStringLiteral("個人QZX"), QStringLiteral("支店")}));
        QVERIFY(!WindowIsBusy(w));
        QCOMPARE(w->findChild<QLineEdit*>("PassText")->cursor().shape(), Qt::BusyCursor);
        m_keyring->answerHeld(false); // the time-out: no keyring
        QTRY_COMPARE(w->findChild<QLineEdit*>("PassText")->cursor().shape(), Qt::IBeamCursor);
    } else if (acts == "accounts apply") {
        // 個人 shown, its name edited; a click on 支店 made, then 適用 (事務所 shown after it)
        // handled before the program reads that click; once 事務所 is shown, a click into
        // パスワード, a password typed and a click on 個人, made before the program has read
        // any of it: what the user meant for 支店 never reaches 事務所 or 個人
        QTreeWidget* list = treeList(w, "MailListView");
        auto* name = w->findChild<QLineEdit*>("NameText");
        auto* password = w->findChild<QLineEdit*>("PassText");
        const QString office = firstAccountKey();
        const QString personal = QString::number(office.toLongLong() + 1);
        m_keyring->entries.insert(office, "p1");
        QVERIFY(realdesktop::clicks({at(list, rowPoint(list, 1))}));
        QTRY_COMPARE(name->text(), QStringLiteral("個人"));
        name->setFocus();
        name->end(false);
        typeText(name, QStringLiteral("用"));
        QVERIFY(settled());
        QVERIFY(realdesktop::clicks({at(list, rowPoint(list, 2))}));
        button(w, "UpDateBtn")->click();
        const QPoint into = middle(password);
        const QPoint row = at(list, rowPoint(list, 1));
        bool made = false;
        afterTheChangeIsShown([&] {
            QProcess p;
            realdesktop::startActs(p, {realdesktop::pointAt(into), {"type", "--delay", "30", "p2x3"}, realdesktop::pointAt(row)});
            made = p.waitForFinished(30000) && p.exitCode() == 0;
        });
        QTRY_VERIFY(made);
        QVERIFY(settled());
        QTRY_VERIFY(static_cast<MailAddSet*>(w.data())->passwordKnown());
        QVERIFY(settled());
        QCOMPARE(m_keyring->entries.value(office), QString("p1"));
        const QString calls = m_keyring->calls.join(' ') + ' ';
        QVERIFY2(!calls.contains("write " + office + ' ') && !calls.contains("write " + personal + ' '), qPrintable(calls));
        if (password->text().contains("p2x3")) // the click on 支店 taken, and all after it
            QCOMPARE(name->text(), QStringLiteral("支店"));
    } else if (acts == "accounts apply paced") {
        // 個人 shown, its name edited, the keyring slow to answer; 適用 (事務所 shown after it,
        // drawn late: the program held up as on a loaded machine), then at a person's pace
        // (0.3 s; 1.2 s before パスワード) a click on 支店, one into パスワード, a password typed
        // and a click on 個人, answered 登録確認 はい: the password reaches 支店, or 事務所 only
        // where the user said yes to the question naming it (here いいえ), never unasked
        QTreeWidget* list = treeList(w, "MailListView");
        auto* name = w->findChild<QLineEdit*>("NameText");
        m_keyring->answersAfterMs = {1500};
        const QString office = firstAccountKey();
        const QString personal = QString::number(office.toLongLong() + 1);
        m_keyring->entries.insert(office, "p1");
        QVERIFY(realdesktop::clicks({at(list, rowPoint(list, 1))}));
        QTRY_COMPARE(name->text(), QStringLiteral("個人"));
        name->setFocus();
        name->end(false);
        typeText(name, QStringLiteral("用"));
        QVERIFY(settled());
        onNextRows(list->model(), [] { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); });
        Prompt::reset();
        Prompt::queueAnswer(msg::Yes); // 登録確認
        Prompt::queueAnswer(msg::No);  // the password for 事務所, where asked
        const QPoint apply = middle(button(w, "UpDateBtn"));
        const QPoint branchRow = at(list, rowPoint(list, 2));
        const QPoint into = middle(w->findChild<QLineEdit*>("PassText"));
        const QPoint personalRow = at(list, rowPoint(list, 1));
        QProcess p; // made while the program goes on
        realdesktop::startActs(p, {realdesktop::pointAt(apply), {"sleep", "0.3"}, realdesktop::pointAt(branchRow), {"sleep", "1.2"}, realdesktop::pointAt(into),
                      {"sleep", "0.3"}, {"type", "--delay", "150", "p2x3"}, {"sleep", "0.3"}, realdesktop::pointAt(personalRow)});
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(settled());
        // (the account shown last is answered after every call made before it)
        QTRY_VERIFY_WITH_TIMEOUT(static_cast<MailAddSet*>(w.data())->passwordKnown(), 30000);
        QTRY_VERIFY(!FollowsADrop(w));
        QVERIFY(settled());
        const QString calls = m_keyring->calls.join(' ') + ' ';
        QCOMPARE(m_keyring->entries.value(office), QString("p1"));
        QVERIFY2(!calls.contains("write " + office + ' ') && !calls.contains("write " + personal + ' '), qPrintable(calls));
        for (const PromptRecord& asked : Prompt::asked())
            if (asked.title == QStringLiteral("パスワード"))
                QVERIFY2(asked.text.contains(QStringLiteral("「事務所」")), qPrintable(asked.text));
    } else if (acts == "accounts row forward") {
        // 支店 shown, another window of the program active; the user clicks 個人 on アカウント設定,
        // which comes forward under that click (its list read again as the user comes back),
        // then at a person's pace パスワード, a password and 適用: the password reaches 個人 or
        // no account, never 事務所 unasked
        QTreeWidget* list = treeList(w, "MailListView");
        auto* name = w->findChild<QLineEdit*>("NameText");
        m_keyring->answersAfterMs = {300};
        const QString office = firstAccountKey();
        const QString personal = QString::number(office.toLongLong() + 1);
        m_keyring->entries.insert(office, "p1");
        QVERIFY(realdesktop::clicks({at(list, rowPoint(list, 2))}));
        QTRY_COMPARE(name->text(), QStringLiteral("支店"));
        QWidget other;
        other.setGeometry(40, 600, 300, 200);
        other.show();
        QVERIFY(realdesktop::click(&other));
        QTRY_VERIFY(other.isActiveWindow());
        QVERIFY(settled());
        QProcess p; // made while the program goes on
        realdesktop::startActs(p, {realdesktop::pointAt(at(list, rowPoint(list, 1))), {"sleep", "0.3"},
                      realdesktop::pointAt(middle(w->findChild<QLineEdit*>("PassText"))), {"sleep", "0.3"},
                      {"type", "--delay", "150", "p2x3"}, {"sleep", "0.3"}, realdesktop::pointAt(middle(button(w, "UpDateBtn")))});
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(settled());
        QTRY_VERIFY_WITH_TIMEOUT(static_cast<MailAddSet*>(w.data())->passwordKnown(), 30000);
        QTRY_VERIFY(!FollowsADrop(w));
        QVERIFY(settled());
        const QString calls = m_keyring->calls.join(' ') + ' ';
        QCOMPARE(m_keyring->entries.value(office), QString("p1"));
        QVERIFY2(!calls.contains("write " + office + ' '), qPrintable(calls));
        if (calls.contains("write " + personal + ' '))
            QCOMPARE(m_keyring->entries.value(personal), QString("p2x3"));
    } else if (acts == "accounts opened" || acts == "accounts forward") {
        // the keyring slow to answer; アカウント設定 closed and opened again, or, 支店 shown and
        // another window of the program active, chosen again (brought forward, its list read
        // again as it becomes active: 事務所 shown); as soon as it shows: a click on 個人, one
        // into パスワード, a password typed and 適用: the password reaches 個人 or no account,
        // never 事務所 shown before the click
        m_keyring->answersAfterMs = {1500, 1500, 300}; // (the first call made already)
        const QString office = firstAccountKey();
        m_keyring->entries.insert(office, "p1");
        QWidget other;
        // (where the window shows again; it keeps its place)
        QTreeWidget* list = treeList(w, "MailListView");
        const QPoint row = at(list, rowPoint(list, 1));
        const QPoint into = middle(w->findChild<QLineEdit*>("PassText"));
        const QPoint apply = middle(button(w, "UpDateBtn"));
        if (acts == "accounts opened") {
            w->close();
            DeleteClosedWindows();
            QTRY_VERIFY(w.isNull());
        } else {
            QVERIFY(realdesktop::clicks({at(list, rowPoint(list, 2))}));
            QTRY_COMPARE(w->findChild<QLineEdit*>("NameText")->text(), QStringLiteral("支店"));
            other.setGeometry(40, 600, 300, 200);
            other.show();
            QVERIFY(realdesktop::click(&other));
            QTRY_VERIFY(other.isActiveWindow());
            QVERIFY(settled());
        }
        w = WindowRegistry::show<MailAddSet>(ctx);
        if (acts == "accounts opened") // (a window not yet shown takes no click)
            QVERIFY(QTest::qWaitForWindowExposed(w));
        QProcess p;
        realdesktop::startActs(p, {realdesktop::pointAt(row), {"sleep", "0.05"}, realdesktop::pointAt(into), {"sleep", "0.05"},
                      {"type", "--delay", "30", "p2x3"}, {"sleep", "0.05"}, realdesktop::pointAt(apply)});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        QVERIFY(settled());
        QTRY_VERIFY(static_cast<MailAddSet*>(w.data())->passwordKnown());
        QTRY_VERIFY(!FollowsADrop(w));
        QVERIFY(settled());
        QCOMPARE(m_keyring->entries.value(office), QString("p1"));
        const QString calls = m_keyring->calls.join(' ') + ' ';
        QVERIFY2(!calls.contains("write " + office + ' '), qPrintable(calls));
        if (w->findChild<QLineEdit*>("PassText")->text().contains("p2x3")) // typed where clicked
            QCOMPARE(w->findChild<QLineEdit*>("NameText")->text(), QStringLiteral("個人"));
    } else if (acts == "accounts delete") {
        QTreeWidget* list = treeList(w, "MailListView");
        Prompt::queueAnswer(msg::Yes);
        Prompt::queueAnswer(msg::Yes);
        QVERIFY(realdesktop::clicks({middle(button(w, "DelBtn")), at(list, rowPoint(list, 1)), middle(button(w, "DelBtn"))}));
        QTRY_COMPARE(rowCount("masterdata", "MailAcountMaster"), 2);
        QTRY_VERIFY(!WindowIsBusy(w));
        QVERIFY(settled());
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(storedNames("masterdata", "MailAcountMaster", "Name"),
                 (QStringList{QStringLiteral("個人"), QStringLiteral("支店")}));
    } else {
        auto* customers = static_cast<M_UserMasterForm*>(w.data());
        QTreeWidget* list = customers->customerList();
        QTRY_COMPARE(list->topLevelItemCount(), 5);
        QVERIFY(realdesktop::clicks({at(list, rowPoint(list, 1))}));
        QTRY_COMPARE(list->currentItem(), list->topLevelItem(1));
        QVERIFY(settled());
        Prompt::queueAnswer(msg::Yes);
        button(w, "DelBtn")->click();
        bool clicked = false;
        afterTheChangeIsShown([&] {
            // the user sees the new rows and clicks row 3; the loop reads it only afterwards
            clicked = realdesktop::clicks({at(list, rowPoint(list, 2))});
        });
        QTRY_VERIFY(clicked);
        QTRY_COMPARE(list->currentItem(), list->topLevelItem(2));
        QCOMPARE(list->topLevelItemCount(), 4);
    }
    QVERIFY(w && w->isVisible());
}

// A handler of the window waits in a modal loop (a question, a picker), and the window is
// closed meanwhile: it stays whole until the handler has gone on, the registry hands out a
// new window in its place, and it goes afterwards.
void PauseInHandlerTest::closedWhileItsHandlerWaits()
{
    TestApp app;
    QPointer<M_ConnectCorpForm> w = WindowRegistry::show<M_ConnectCorpForm>(app.ctx());
    QVERIFY(activate(w));
    bool wholeAfterTheWait = false;
    bool handedOutAgain = true;
    bool handlerDone = false;
    QTimer::singleShot(0, w, [&] {
        QEventLoop loop;
        QTimer::singleShot(0, w, [w] { w->close(); });
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!w || !w->isVisible()) {
                handedOutAgain = WindowRegistry::find<M_ConnectCorpForm>() != nullptr;
                QTimer::singleShot(0, &loop, &QEventLoop::quit); // the close's own events run first
            }
        });
        poll.start(10);
        loop.exec();
        wholeAfterTheWait = !w.isNull();
        if (w)
            w->list()->topLevelItemCount(); // the handler goes on in its window
        handlerDone = true;
    });
    QTRY_VERIFY(handlerDone);
    QVERIFY(wholeAfterTheWait);
    QVERIFY(!handedOutAgain);
    QTRY_VERIFY(w.isNull());
}

void PauseInHandlerTest::textTypedWhileBusy_data()
{
    QTest::addColumn<bool>("closedMeanwhile");
    QTest::newRow("free again") << false;
    QTest::newRow("closed meanwhile") << true;
}

// The user types through the input method while アカウント設定 waits for the keyring (or a
// compose window for its send): what the input method shows converting and commits reaches
// the box, in order, once the window is free, and none of it once the window closed
// meanwhile; the keys themselves (Enter, which would move on) are dropped.
void PauseInHandlerTest::textTypedWhileBusy()
{
    QFETCH(bool, closedMeanwhile);
    TestApp app;
    storeThreeAccounts();
    QPointer<QWidget> w = WindowRegistry::show<MailAddSet>(app.ctx());
    QVERIFY(activate(w));
    QTRY_VERIFY(!WindowIsBusy(w));
    QPointer<QLineEdit> name = w->findChild<QLineEdit*>("NameText");
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    name->end(false);
    const QString before = name->text();
    const auto typed = [&name](const QString& preedit, const QString& commit) {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QCoreApplication::sendEvent(name, &event); // as the input method sends it
    };

    auto busy = std::make_unique<WindowBusy>(w);
    typed(QStringLiteral("やまだ"), {});
    typed({}, QStringLiteral("山田"));
    QTest::keyClick(name, Qt::Key_Return);
    typed(QStringLiteral("じむしょ"), {});
    QCOMPARE(name->text(), before);
    if (closedMeanwhile) {
        if (auto* fw = qobject_cast<forms::FieldWindow*>(w.data()))
            fw->setUnsavedEdits(false);
        w->close();
    }
    busy.reset();
    QVERIFY(settled());
    if (closedMeanwhile) {
        QVERIFY(!w || !w->isVisible());
        QVERIFY(!name || name->text() == before);
        return;
    }
    QTRY_COMPARE(name->text(), before + QStringLiteral("山田"));
    QVERIFY(name->hasFocus()); // Enter was dropped
    typed({}, QStringLiteral("事務所")); // the conversion shown meanwhile, committed now
    QCOMPARE(name->text(), before + QStringLiteral("山田事務所"));
}

void PauseInHandlerTest::lateMessageOnADesktop_data()
{
    QTest::addColumn<QString>("working");
    QTest::newRow("アカウント設定: account 2's password unanswered by the keyring, account 3's typed meanwhile")
        << "accounts";
    QTest::newRow("業者登録: アカウント設定 closed with OK, the keyring's late answer while a name is typed")
        << "architects";
}

// A message the program raises by itself later than the act that caused it (the keyring's
// late answer or its time-out) comes while the user types in a window at a person's pace,
// their keys made on a desktop (xdotool) and the box really shown: every key reaches the box
// it was typed into, the window the user works in keeps the focus, the message names the
// account it is about, and once the user has turned to it and closed it the focus is where
// they left it. Runs on X with a window manager and xdotool; skipped elsewhere.
void PauseInHandlerTest::lateMessageOnADesktop()
{
    QFETCH(QString, working);
    if (const QString why = realdesktop::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
    TestApp app;
    AppContext& ctx = app.ctx();
    const PromptsShown shown; // the messages really show, and take what they take
    const auto ownTimeLimit = qScopeGuard([] { keyring::SetAnswerTimeLimit(0); });
    storeThreeAccounts();
    const QString personal = QString::number(firstAccountKey().toLongLong() + 1);
    const QString branch = QString::number(firstAccountKey().toLongLong() + 2);
    m_keyring->answersLater = true;
    m_keyring->heldCalls << "write " + personal; // 個人's password: no answer
    QPointer<QWidget> accounts = WindowRegistry::show<MailAddSet>(ctx);
    accounts->move(200, 100);
    QVERIFY(QTest::qWaitForWindowExposed(accounts));
    if (!realdesktop::framed(accounts))
        QSKIP("no window manager frames the windows");
    QVERIFY(activate(accounts));
    QVERIFY(settled());
    QTreeWidget* list = treeList(accounts, "MailListView");
    auto* password = accounts->findChild<QLineEdit*>("PassText");
    auto at = [](QWidget* widget, const QPoint& point) { return widget->mapToGlobal(point); };
    auto middle = [at](QWidget* widget) { return at(widget, widget->rect().center()); };
    const QString typed = working == "accounts" ? QStringLiteral("thirdpw12345") : QStringLiteral("satokenamexy");

    QPointer<QWidget> user; // the window the user types in when the message comes
    QLineEdit* box = nullptr;
    QProcess acts;
    ModalBoxCloser closer([&acts] { return acts.state() == QProcess::NotRunning; });
    if (working == "accounts") {
        // 個人's password set with 適用, the keyring giving its write no answer; then 支店, its
        // password typed at a person's pace and 適用: the keyring's time-out comes in the
        // middle of the typing
        keyring::SetAnswerTimeLimit(1500);
        realdesktop::startActs(acts, {realdesktop::pointAt(at(list, rowPoint(list, 1))), {"sleep", "0.5"}, realdesktop::pointAt(middle(password)),
                         {"type", "--delay", "30", "secondpw"}, realdesktop::pointAt(middle(button(accounts, "UpDateBtn"))),
                         {"sleep", "0.4"}, realdesktop::pointAt(at(list, rowPoint(list, 2))), {"sleep", "0.4"},
                         realdesktop::pointAt(middle(password)), {"sleep", "0.2"}, {"type", "--delay", "150", typed},
                         {"sleep", "0.4"}, realdesktop::pointAt(middle(button(accounts, "UpDateBtn")))});
        user = accounts;
        box = password;
    } else {
        // 個人's password set with 適用 and アカウント設定 closed with OK; in 業者登録 新規作成 and
        // an architect's name typed at a person's pace, then 適用: the keyring's answer (none
        // there) comes in the middle of the typing
        realdesktop::startActs(acts, {realdesktop::pointAt(at(list, rowPoint(list, 1))), {"sleep", "0.5"}, realdesktop::pointAt(middle(password)),
                         {"type", "--delay", "30", "secondpw"}, realdesktop::pointAt(middle(button(accounts, "UpDateBtn"))),
                         {"sleep", "0.4"}, realdesktop::pointAt(middle(button(accounts, "CancelCommand")))});
        QTRY_VERIFY_WITH_TIMEOUT(acts.state() == QProcess::NotRunning, 30000);
        QTRY_VERIFY(!accounts || !accounts->isVisible());
        QTRY_VERIFY(m_keyring->calls.contains("write " + personal));
        NamedRecords architects = openNamedRecords(ctx, "architects");
        user = architects.window;
        box = architects.name;
        user->move(200, 100);
        QVERIFY(QTest::qWaitForWindowExposed(user));
        QVERIFY(activate(user));
        QVERIFY(settled());
        realdesktop::startActs(acts, {realdesktop::pointAt(middle(architects.make)), {"sleep", "0.6"}, realdesktop::pointAt(middle(architects.name)),
                         {"key", "ctrl+a"}, {"sleep", "0.2"}, {"type", "--delay", "150", typed}, {"sleep", "0.4"},
                         realdesktop::pointAt(middle(architects.apply))});
        QTRY_VERIFY_WITH_TIMEOUT(box->text().contains(typed.left(3)) || acts.state() == QProcess::NotRunning, 30000);
        m_keyring->answerHeld(false); // no keyring there after all
        m_keyring->available = true;
    }
    QTRY_VERIFY_WITH_TIMEOUT(acts.state() == QProcess::NotRunning, 30000);
    QCOMPARE(acts.exitCode(), 0);
    QVERIFY(settled());

    // every key reached the box it was typed into, and 適用 stored it whole
    if (working == "accounts")
        QTRY_COMPARE(m_keyring->entries.value(branch), typed);
    else
        QTRY_COMPARE(storedNames("masterdata", "Architect", "U_NAME").value(2), typed);
    // the message is told, naming the account whose password may not be stored
    const auto told = [] {
        for (const PromptRecord& r : Prompt::asked())
            if (r.title == QStringLiteral("パスワード"))
                return r.text;
        return QString();
    };
    QTRY_VERIFY(!told().isEmpty());
    QVERIFY2(told().contains(QStringLiteral("「個人」（me@example.jp）")), qPrintable(told()));
    // shown beside the work, the focus left where it was; the user turns to it and closes
    // it: the focus goes back where they left it
    QVERIFY(user && user->isVisible());
    noticeClosedWhereTheUserWorks(user, [](QMessageBox* notice) {
        QVERIFY(realdesktop::click(notice->buttons().value(0)));
    });
}

namespace {

// アカウント設定 open on the three accounts, 個人's password typed and 適用 clicked, the keyring
// holding its write unanswered; the list's row clicked (0 first) for each account.
QPointer<QWidget> personalPasswordUnanswered(TestApp& app, FakeKeyring& keyring, std::function<void(int)>* choose)
{
    storeThreeAccounts();
    const QString personal = QString::number(firstAccountKey().toLongLong() + 1);
    keyring.heldCalls << "write " + personal;
    QPointer<QWidget> w = WindowRegistry::show<MailAddSet>(app.ctx());
    if (!activate(w) || !settled())
        qWarning("アカウント設定 is not active");
    QTreeWidget* list = treeList(w, "MailListView");
    *choose = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
    };
    (*choose)(1);
    if (!QTest::qWaitFor([&] { return w->findChild<QLineEdit*>("NameText")->text() == QStringLiteral("個人")
                                      && static_cast<MailAddSet*>(w.data())->passwordKnown(); }))
        qWarning("個人 is not shown");
    auto* password = w->findChild<QLineEdit*>("PassText");
    password->setFocus();
    typeText(password, "secondpw");
    button(w, "UpDateBtn")->click();
    if (!QTest::qWaitFor([&] { return keyring.calls.contains("write " + personal); }) || !settled())
        qWarning("the keyring was not asked to write 個人's password");
    return w;
}

} // namespace

// The same order queued as the platform hands it over: keys typed into 支店's password box,
// the keyring's late answer for 個人's password (the message shown, really) in their middle,
// more keys and 適用. Every key reaches the box, 支店 keeps them whole, the window keeps the
// focus; the message names 個人, and closed by the user gives the focus back.
void PauseInHandlerTest::lateMessageAmongQueuedKeys()
{
    TestApp app;
    std::function<void(int)> choose;
    QPointer<QWidget> w = personalPasswordUnanswered(app, *m_keyring, &choose);
    const QString branch = QString::number(firstAccountKey().toLongLong() + 2);
    auto* password = w->findChild<QLineEdit*>("PassText");
    choose(2);
    QTRY_COMPARE(w->findChild<QLineEdit*>("NameText")->text(), QStringLiteral("支店"));
    password->setFocus();
    QVERIFY(settled());

    const PromptsShown shown; // the message really shows, and takes what it takes
    bool made = false;
    ModalBoxCloser closer([&made] { return made; });
    postPlatformText(w, "thi");
    QMetaObject::invokeMethod(
        qApp,
        [this] {
            m_keyring->answerHeld(false); // no keyring there after all
            m_keyring->available = true;
        },
        Qt::QueuedConnection);
    postPlatformText(w, "rdpw12345");
    postPlatformClick(button(w, "UpDateBtn"));
    QMetaObject::invokeMethod(qApp, [&made] { made = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(made);
    QVERIFY(settled());

    QTRY_COMPARE(m_keyring->entries.value(branch), QString("thirdpw12345"));
    QVERIFY(!Prompt::asked().isEmpty());
    QCOMPARE(Prompt::last().title, QStringLiteral("パスワード"));
    QVERIFY2(Prompt::last().text.contains(QStringLiteral("「個人」（me@example.jp）")), qPrintable(Prompt::last().text));
    // the user turns to it (the pointer over it) and closes it
    noticeClosedWhereTheUserWorks(w, [](QMessageBox* notice) {
        QCursor::setPos(notice->mapToGlobal(notice->rect().center()));
        QVERIFY(activate(notice));
        QTest::mouseClick(notice->buttons().value(0), Qt::LeftButton);
    });
}

void PauseInHandlerTest::lateQuestionWhileTypingElsewhere_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::newRow("keys queued as the platform hands them over") << false;
    QTest::newRow("keys typed on a desktop") << true;
}

// 送信 asks the keyring for the account's password, and the user goes on typing in another
// window; the keyring answers late that it keeps none, and the masked question comes (really
// shown) in the middle of the typing: the keys reach the box they were typed into, that
// window keeps the focus, and the question waits until the user turns to it; answered, the
// send gets the password and the focus goes back where the user left it.
void PauseInHandlerTest::lateQuestionWhileTypingElsewhere()
{
    QFETCH(bool, desktop);
    if (desktop)
        if (const QString why = realdesktop::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
    TestApp app;
    storeThreeAccounts();
    MailAccount account;
    account.ID = firstAccountKey().toLongLong();
    account.MailADDR = QStringLiteral("office@example.jp");
    m_keyring->heldCalls << "read " + firstAccountKey();
    QWidget asking; // the window that sends
    asking.setGeometry(40, 600, 300, 150);
    asking.show();
    QWidget other; // the window the user goes on in
    other.setGeometry(400, 100, 400, 120);
    auto* box = new QLineEdit(&other);
    box->setGeometry(10, 10, 380, 30);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    if (desktop && !realdesktop::framed(&other))
        QSKIP("no window manager frames the windows");
    std::optional<std::optional<QString>> given;
    keyring::PasswordForSend(account, &asking, [&given](const std::optional<QString>& password) { given = password; });
    QVERIFY(m_keyring->calls.contains("read " + firstAccountKey()));
    QVERIFY(activate(&other));
    box->setFocus();
    QVERIFY(settled());

    const PromptsShown shown; // the question really shows, and takes what it takes
    const QString typed = QStringLiteral("kanagawa-ken");
    bool made = false;
    QProcess acts;
    ModalBoxCloser closer([&] { return desktop ? acts.state() == QProcess::NotRunning : made; });
    if (desktop) {
        QVERIFY(realdesktop::click(box));
        QTRY_VERIFY(box->hasFocus());
        realdesktop::startActs(acts, {{"sleep", "0.3"}, {"type", "--delay", "150", typed}});
        QTRY_VERIFY_WITH_TIMEOUT(box->text().contains(typed.left(3)) || acts.state() == QProcess::NotRunning, 30000);
        m_keyring->answerHeld(); // none kept
        QTRY_VERIFY_WITH_TIMEOUT(acts.state() == QProcess::NotRunning, 30000);
        QCOMPARE(acts.exitCode(), 0);
    } else {
        postPlatformText(&other, typed.left(3));
        QMetaObject::invokeMethod(qApp, [this] { m_keyring->answerHeld(); }, Qt::QueuedConnection);
        postPlatformText(&other, typed.mid(3));
        QMetaObject::invokeMethod(qApp, [&made] { made = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(made);
    }
    QVERIFY(settled());
    QCOMPARE(box->text(), typed);
    QVERIFY(!given); // the send waits for the answer
    QInputDialog* question = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QInputDialog*>(top); d && d->isVisible())
            question = d;
    QVERIFY(question);
    QVERIFY(!question->isModal());
    QVERIFY(question->labelText().contains("office@example.jp"));
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    QCOMPARE(QApplication::focusWidget(), box);
    // the user turns to it, types the password and answers OK
    QCursor::setPos(question->mapToGlobal(question->rect().center()));
    QVERIFY(activate(question));
    question->setTextValue(QStringLiteral("secret"));
    question->accept();
    QTRY_VERIFY(given.has_value());
    QCOMPARE(*given, std::optional<QString>(QStringLiteral("secret")));
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    QTRY_COMPARE(QApplication::focusWidget(), box);
}

void PauseInHandlerTest::clickMadeBeforeALateMessageShowed_data()
{
    QTest::addColumn<int>("madeAfterMs"); // when the click was made, from the message's showing
    QTest::addColumn<bool>("taken");
    QTest::newRow("made before it showed") << -300 << false;
    QTest::newRow("made after it showed, within a glance") << 50 << false;
    QTest::newRow("made once it can have been seen") << 1000 << true;
}

// The keyring's late answer puts up its message where the user is about to click: a click
// made before the user can have seen it (before it showed, or within a glance after) was
// aimed at what lay beneath and does not close it unread; one made once it can have been seen
// does. Offscreen, the click is handed to the message's platform window with its time.
void PauseInHandlerTest::clickMadeBeforeALateMessageShowed()
{
    QFETCH(int, madeAfterMs);
    QFETCH(bool, taken);
    TestApp app;
    std::function<void(int)> choose;
    QPointer<QWidget> w = personalPasswordUnanswered(app, *m_keyring, &choose);
    movePointerOver(w); // (the platform's clock seen)

    const PromptsShown shown; // the message really shows
    bool made = false;
    ModalBoxCloser closer([&made] { return made; });
    quint64 shownAt = 0;
    QMetaObject::invokeMethod(
        qApp,
        [this, &shownAt] {
            shownAt = platformNow();
            m_keyring->answerHeld(false); // no keyring there after all
        },
        Qt::QueuedConnection);
    QPointer<QMessageBox> told;
    bool clicked = false;
    // the user's click on the spot where the message stands
    const auto click = [&](quint64 at) {
        if (!shownBoxes().isEmpty()) {
            clicked = true;
            told = shownBoxes().first();
            QAbstractButton* ok = told->buttons().value(0);
            postStampedClick(ok, ok->rect().center(), at);
        }
        QMetaObject::invokeMethod(qApp, [&made] { made = true; }, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            if (madeAfterMs < 0) // made before, handed over as the message shows
                return click(shownAt + madeAfterMs);
            afterTheChangeIsShown([&] { // handed over once it was drawn
                // made that long after the drawing, however long a busy machine keeps the
                // test from handing it over
                const quint64 at = platformNow() + madeAfterMs;
                std::this_thread::sleep_for(std::chrono::milliseconds(madeAfterMs));
                click(at);
            });
        },
        Qt::QueuedConnection);
    QTRY_VERIFY(made);
    QVERIFY(settled());
    QVERIFY(clicked);
    QCOMPARE(told && told->isVisible(), !taken);
}

QTEST_MAIN(PauseInHandlerTest)
#include "tst_pauseinhandler.moc"
