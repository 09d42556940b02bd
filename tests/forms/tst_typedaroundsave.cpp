// What a quick typist types around 適用 stays theirs, in every window whose save can warn that
// another copy changed a field meanwhile: the user presses 適用 and types on at once (a click
// into another box, End, keys, Enter, keys), while the save waits for another program's write
// on the database; the acts wait in the platform's queue behind the save, as they do at 40 ms
// a key. The warning that the entry was not saved stays in sight until the user closes it
// (the typed Enter does not), the keys reach the boxes they were typed into (where the save
// reads the window's list again, what was done before it showed is dropped and the window
// tells so), and the window keeps the focus. After a save the focus is where the user was before 適用, never on a
// button they did not choose.
#include "masters/masterfixture.h"
#include "mainwindow/mainwindowfixture.h"
#include "support/activewindow.h"
#include "support/shownrow.h"
#include "support/messageboxes.h"
#include "support/looprounds.h"
#include "support/testapp.h"
#include "support/writelockholder.h"

#include "customers/m_usermasterform.h"
#include "forms/fieldwindow.h"
#include "options/optionset.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "project/projectstore.h"
#include "sheets/construction/p_koujiform.h"
#include "sheets/fireprevention/p_boukaform.h"
#include "sheets/inspection/p_kanryouform.h"
#include "sheets/outline/p_gaiyouform.h"
#include "sheets/recordbook/p_kirokuboform.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>

namespace {

enum class Window { Construction, Inspection, FirePrevention, RecordBook, Architect, Customer, Options, Outline };

using shownrow::Shown;
using shownrow::opened;
using shownrow::firstId;

// The office holds the window's row; the window is opened showing it, active.
Shown openWith(Window which, TestApp& app)
{
    AppContext& ctx = app.ctx();
    switch (which) {
    case Window::Customer: {
        db::Database("saledata").exec("DELETE FROM UserMaster");
        const qint64 id = db::Database("saledata").insert(
            "UserMaster", {{"Name1", QStringLiteral("青木")}, {"Name", QStringLiteral("青木 ")}, {"U_No", 1},
                           {"Tel1", "03-0000-0000"}, {"ADR13", QStringLiteral("旧住所")}});
        return {opened<M_UserMasterForm>(ctx), "saledata", "UserMaster", id};
    }
    case Window::Architect: {
        const qint64 id = fixture::addEntry(fixture::Master::Architect, QStringLiteral("山田設計"),
                                            {{"U_TEL", "06-0000"}, {"U_ADDR3", QStringLiteral("旧住所")}});
        return {QPointer<forms::FieldWindow>(fixture::open(ctx, fixture::Master::Architect).data()), "masterdata",
                "Architect", id};
    }
    case Window::Options: {
        db::Database options("optiondata");
        if (!options.selectOne("SELECT ID FROM CorpMaster"))
            options.insert("CorpMaster", {{"CORP_STR", QStringLiteral("山田設計事務所")}});
        const qint64 id = options.selectOne("SELECT ID FROM CorpMaster ORDER BY ID")->num("ID");
        return {opened<OptionSet>(ctx), "optiondata", "CorpMaster", id};
    }
    default: {
        const qint64 key = fixture::addProject(1, QStringLiteral("山田邸新築工事"));
        LoadProjectRecord(ctx.project, key);
        const auto sheet = [&](QPointer<forms::FieldWindow> w, const QString& table) -> Shown {
            return {w, "kakunin", table, firstId("kakunin", table, "B_ID", key)};
        };
        switch (which) {
        case Window::Construction: return sheet(opened<P_KoujiForm>(ctx), "KOUJI");
        case Window::Inspection: return sheet(opened<P_KanryouForm>(ctx), "KANRYOU");
        case Window::FirePrevention: return sheet(opened<P_BoukaForm>(ctx), "BOUKA");
        case Window::Outline: return sheet(opened<P_GaiyouForm>(ctx), "GAIYOU");
        default: {
            QPointer<forms::FieldWindow> w = opened<P_KirokuboForm>(ctx);
            return {w, "anotheroption", "StrIntTable", firstId("anotheroption", "StrIntTable", "F_INT01", key)};
        }
        }
    }
    }
}

// A box of the window by name (the page that holds it chosen first, by its tab); its edit
// part where it is a combo.
QWidget* box(QWidget* window, const QString& name)
{
    QWidget* target = window->findChild<QWidget*>(name);
    if (!target)
        qFatal("no box %s", qPrintable(name));
    for (QWidget* page = target; page && page != window; page = page->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr);
            tabs && tabs->indexOf(page) >= 0 && tabs->currentWidget() != page)
            tabs->setCurrentWidget(page);
    return target;
}

QString textOf(const QWidget* w)
{
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return line->text();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(w))
        return memo->toPlainText();
    return {};
}

// The platform's clock, as it stamps the input it hands over (ms).
quint64 platformNow()
{
    return quint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

// A typist's acts as the platform hands them over: queued now, behind whatever the loop is
// busy with, each made 40 ms after the one before (stamped so, never later than it is handed
// over); a click goes to the platform window it was made on, a key to the platform window
// that has the focus when the key is handed over (a box shown modally has it as it shows).
class Typist {
public:
    explicit Typist(quint64 from = platformNow()) : m_at(from) {}

    void click(QWidget* target)
    {
        const QPoint point = target->rect().center();
        const QPointF local = target->mapTo(target->window(), QPointF(point));
        const QPointF global = target->mapToGlobal(QPointF(point));
        QPointer<QWindow> handle = target->window()->windowHandle();
        const quint64 at = next();
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            hand([=]() -> std::pair<QWindow*, QInputEvent*> {
                return {handle, new QMouseEvent(type, local, local, global, Qt::LeftButton,
                                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                Qt::NoModifier)};
            }, at);
    }

    void key(QWidget* window, int key, const QString& text = {})
    {
        QPointer<QWindow> fallback = window->windowHandle();
        const quint64 at = next();
        for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
            hand([=]() -> std::pair<QWindow*, QInputEvent*> {
                QWindow* focus = QGuiApplication::focusWindow();
                if (QWidget* modal = QApplication::activeModalWidget())
                    focus = modal->windowHandle();
                return {focus ? focus : fallback.data(), new QKeyEvent(type, key, Qt::NoModifier, text)};
            }, at);
    }

    void type(QWidget* window, const QString& text)
    {
        for (const QChar ch : text)
            key(window, Qt::Key_unknown, QString(ch));
    }

    // Whether every act has been handed over.
    bool done() const { return *m_left == 0; }

    // Runs check once the acts queued so far have been handed over, in whatever loop hands
    // them over.
    void then(std::function<void()> check)
    {
        ++*m_left;
        QMetaObject::invokeMethod(
            qApp,
            [check, left = m_left] {
                --*left;
                check();
            },
            Qt::QueuedConnection);
    }

private:
    quint64 next() { return m_at += 40; }

    void hand(std::function<std::pair<QWindow*, QInputEvent*>()> make, quint64 madeAt)
    {
        ++*m_left;
        QMetaObject::invokeMethod(
            qApp,
            [make, madeAt, left = m_left] {
                --*left;
                auto [window, made] = make();
                std::unique_ptr<QInputEvent> event(made);
                event->setTimestamp(qMin(madeAt, platformNow()));
                if (window)
                    QCoreApplication::sendEvent(window, event.get());
            },
            Qt::QueuedConnection);
    }

    quint64 m_at;
    std::shared_ptr<int> m_left = std::make_shared<int>(0);
};

// The 更新警告 boxes shown now.
QList<QMessageBox*> warningsShown()
{
    QList<QMessageBox*> shown;
    for (QMessageBox* b : shownBoxes())
        if (b->windowTitle() == QStringLiteral("更新警告"))
            shown << b;
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(Window)

// The windows: the box the user changes (its column), another box the user clicks into after
// 適用, the box that has the focus once saved (the one the user was in, but where the window
// shows the record afresh: the box its showing puts the focus in), and whether the save reads
// the window's list again (what the user did before the new list showed is dropped, and the
// window tells so).
struct Case {
    const char* name;
    Window window;
    const char* edited;
    const char* column;
    const char* next;
    const char* focusAfter;
    bool listedAgain;
};
const Case cases[] = {
    {"工事", Window::Construction, "Seko4", "Seko4", "Seko3", "Seko4", false},
    {"完了", Window::Inspection, "Tan1", "Tan1", "Kou1", "Tan1", false},
    {"防火", Window::FirePrevention, "Tel1", "Tel1", "Gai1", "Tel1", false},
    {"業務記録簿", Window::RecordBook, "NaiyouText_0", "F_STR05", "NaiyouText_1", "NaiyouText_0", false},
    {"業者登録", Window::Architect, "TelText", "U_TEL", "Addr3Text", "FaxText", true}, // a phone left leads to the fax
    {"顧客登録", Window::Customer, "Tell1", "Tel1", "Addr13", "NameText_0", true},
    {"オプション設定", Window::Options, "TelText", "Tel_Str", "Adr1Text", "CloseBtn", false}, // "OK", as documented
    {"概要", Window::Outline, "Tel1", "Tel1", "Addr1", "Tel1", false},
};

void windowColumns()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<bool>("listedAgain");
}

class TypedAroundSaveTest : public QObject {
    Q_OBJECT
private slots:
    void warningTakesNoTypedAheadKey_data();
    void warningTakesNoTypedAheadKey();
    void focusAfterApply_data();
    void focusAfterApply();
};

void TypedAroundSaveTest::warningTakesNoTypedAheadKey_data()
{
    windowColumns();
    for (const Case& c : cases)
        QTest::newRow(c.name) << c.window << c.edited << c.column << c.next << c.focusAfter << c.listedAgain;
}

// The user changes a field that another copy saved meanwhile, presses 適用 and types on at
// once while the save waits for another program's write: the click into the next box, End,
// 「qwe」, Enter and 「rty」 wait behind the save. The save keeps the other copy's value and
// tells so; the warning does not take the keys typed for the window (it is still shown after
// the typed Enter), the keys reach the boxes they were typed into, and the user, turning to
// the warning, closes it and is back where they left.
void TypedAroundSaveTest::warningTakesNoTypedAheadKey()
{
    QFETCH(Window, window);
    QFETCH(QString, edited);
    QFETCH(QString, column);
    QFETCH(QString, next);
    TestApp app;
    const Shown shown = openWith(window, app);
    QVERIFY(shown.window);
    QWidget* w = shown.window;

    // the user's entry; meanwhile the other copy stores the field
    QFETCH(bool, listedAgain);
    QWidget* field = box(w, edited);
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_End);
    typeText(field, QStringLiteral("12"));
    QVERIFY(shown.window->hasUnsavedEdits());
    db::Database(shown.database).exec("UPDATE " + shown.table + " SET " + column + " = ? WHERE ID = ?",
                                      {QStringLiteral("B-tel"), shown.id});
    QWidget* into = box(w, next);
    const QString before = textOf(into);
    QVERIFY(settled());
    Prompt::reset();

    const PromptsShown real; // the warning really shows, and takes what it takes
    Typist typist;
    ModalBoxCloser closer([&typist] { return typist.done(); });
    WriteLockHolder other(db::Database(shown.database).path(), 1500);
    QVERIFY(other.held());
    typist.click(shown.window->applyButton());
    typist.click(into);
    typist.key(w, Qt::Key_End);
    typist.type(w, QStringLiteral("qwe"));
    typist.key(w, Qt::Key_Return, QStringLiteral("\r"));
    typist.type(w, QStringLiteral("rty"));
    // the warnings open once the keys are handed over (after the typed Enter)
    qsizetype warnings = -1;
    typist.then([&warnings] { warnings = warningsShown().size(); });
    QTRY_VERIFY_WITH_TIMEOUT(typist.done(), 30000);
    QVERIFY(settled());

    // theirs is kept, and the user is told
    QCOMPARE(db::Database(shown.database)
                 .selectOne("SELECT " + column + " AS v FROM " + shown.table + " WHERE ID = ?", {shown.id})
                 ->text("v"),
             QStringLiteral("B-tel"));
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("更新警告"));
    QVERIFY2(Prompt::last().text.endsWith(QStringLiteral("入力された内容は保存されていません。現在の内容：「B-tel」")),
             qPrintable(Prompt::last().text));
    QCOMPARE(warnings, 1);
    QWidget* last = QApplication::focusWidget();
    QVERIFY(last && last->window() == w);
    QVERIFY2(!qobject_cast<QAbstractButton*>(last), last->metaObject()->className());
    if (listedAgain) {
        // what the user did before the list shown afresh could be seen went nowhere, and they
        // are told
        QCOMPARE(textOf(into), before);
        auto* told = w->findChild<QLabel*>(QStringLiteral("DropNotice"));
        QVERIFY(told && told->isVisible());
    } else {
        // the keys reached the boxes they were typed into; the window kept the focus
        QVERIFY2(textOf(into).startsWith(before + QStringLiteral("qwe")), qPrintable(textOf(into)));
        // (a box that takes no typing, as an item's fixed title, keeps what it holds)
        if (auto* line = qobject_cast<QLineEdit*>(last); !line || !line->isReadOnly())
            QVERIFY2(textOf(last).endsWith(QStringLiteral("rty")), qPrintable(last->objectName() + ": " + textOf(last)));
        QVERIFY(shown.window->hasUnsavedEdits());
    }
    // the user turns to the warning and closes it: back where they left
    noticeClosedWhereTheUserWorks(w, [](QMessageBox* notice) {
        // (turned to once it can have been seen: sooner it gives the focus back)
        QTRY_VERIFY([notice] {
            notice->activateWindow();
            QApplication::setActiveWindow(notice);
            return QTest::qWaitForWindowActive(notice, 100) && settled() && notice->isActiveWindow();
        }());
        QTest::mouseClick(notice->buttons().value(0), Qt::LeftButton);
    });
    shown.window->setUnsavedEdits(false);
    shown.window->close();
}

void TypedAroundSaveTest::focusAfterApply_data()
{
    windowColumns();
    QTest::addColumn<bool>("byKeyboard");
    for (const Case& c : cases) {
        QTest::addRow("%s, 適用 clicked", c.name)
            << c.window << c.edited << c.column << c.next << c.focusAfter << c.listedAgain << false;
        QTest::addRow("%s, 適用 by the keyboard", c.name)
            << c.window << c.edited << c.column << c.next << c.focusAfter << c.listedAgain << true;
    }
    // a box that selects its whole text on entry: the focus given back selects nothing
    for (const bool byKeyboard : {false, true})
        QTest::addRow("防火 人数, %s", byKeyboard ? "適用 by the keyboard" : "適用 clicked")
            << Window::FirePrevention << QStringLiteral("Nin1") << QStringLiteral("Nin1") << QStringLiteral("Gai1")
            << QStringLiteral("Nin1") << false << byKeyboard;
}

// The user types into a box and presses 適用 (a click, or the keyboard's Space once the focus
// went there from the box): once saved, the focus is in the box again, and what the user
// types on goes on in it.
void TypedAroundSaveTest::focusAfterApply()
{
    QFETCH(Window, window);
    QFETCH(QString, edited);
    QFETCH(QString, column);
    QFETCH(QString, focusAfter);
    QFETCH(bool, byKeyboard);
    TestApp app;
    const Shown shown = openWith(window, app);
    QVERIFY(shown.window);
    QWidget* w = shown.window;
    QWidget* field = box(w, edited);
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_End);
    typeText(field, QStringLiteral("12"));
    const QString entered = textOf(field);
    QPushButton* apply = shown.window->applyButton();
    QVERIFY(apply->isEnabled());
    QVERIFY(settled());
    Prompt::reset();

    if (byKeyboard) {
        // Tab from the box (on from the fax box where leaving a phone box leads there)
        QTRY_VERIFY([apply] {
            if (!apply->hasFocus())
                apply->setFocus(Qt::TabFocusReason);
            return settled() && apply->hasFocus();
        }());
        QTest::keyClick(apply, Qt::Key_Space);
    } else {
        Typist typist;
        typist.click(apply);
        QTRY_VERIFY(typist.done());
    }
    QCOMPARE(db::Database(shown.database)
                 .selectOne("SELECT " + column + " AS v FROM " + shown.table + " WHERE ID = ?", {shown.id})
                 ->text("v"),
             entered);
    QVERIFY(!apply->isEnabled());
    QVERIFY(settled());
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus == w->findChild<QWidget*>(focusAfter), qPrintable(focus ? focus->objectName() : QStringLiteral("none")));
    // what the user types on goes on there
    Typist typist;
    typist.type(w, QStringLiteral("5"));
    QTRY_VERIFY(typist.done());
    if (focus == field) // back where the user left it: the key goes on after their text
        QCOMPARE(textOf(focus), entered + QStringLiteral("5"));
    else if (!qobject_cast<QAbstractButton*>(focus))
        QVERIFY2(textOf(focus).endsWith(QStringLiteral("5")), qPrintable(textOf(focus)));
    QVERIFY(Prompt::asked().isEmpty());
    shown.window->setUnsavedEdits(false);
    shown.window->close();
}

QTEST_MAIN(TypedAroundSaveTest)
#include "tst_typedaroundsave.moc"
