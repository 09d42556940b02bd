#include "app/pause.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef MILTEA_HAVE_XCB
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A window of the program that the user closes (not a menu, list popup or tool tip).
bool isProgramWindow(const QWidget* w)
{
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// The program's window that an event's receiver belongs to: a widget's window, or the
// widget of a platform window.
QWidget* windowOf(QObject* receiver)
{
    if (receiver->isWidgetType())
        return static_cast<QWidget*>(receiver)->window();
    if (receiver->isWindowType()) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == receiver)
                return w;
    }
    return nullptr;
}

int mainLoopLevel = 0; // 1 once the program's main loop runs; 0 in the tests

// The program's own clock in ms (monotonic).
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits until the platform has drawn what the program has painted so far: on X, until the
// server has answered a request made after the drawing (it handles a client's requests in
// order), so that input it stamps later was made on what was drawn.
void waitUntilDrawn()
{
#ifdef MILTEA_HAVE_XCB
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t* connection = x11->connection())
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
#endif
}

// How long the window tells that it dropped input (long enough to be read at a person's
// pace; it is told again at every drop).
constexpr int DropNoticeMs = 4000;

// What the window tells when it dropped input.
QString dropNoticeText()
{
    return QStringLiteral("画面が変わる前の操作は受け付けませんでした。　画面を確かめてから、もう一度操作してください。");
}

// Input handed over this much later than it was made tells of a clock that is not the
// platform's real time (a clock that wrapped, or made-up times): judged as input without one.
constexpr qint64 LongestLagMs = 60000;

const QEvent::Type FenceType = static_cast<QEvent::Type>(QEvent::registerEventType());

// The loop's turn after a change of a window (round 1, then 2).
struct FenceEvent : QEvent {
    FenceEvent(QWidget* w, quint64 generation, int round)
        : QEvent(FenceType), window(w), generation(generation), round(round)
    {
    }
    QPointer<QWidget> window;
    quint64 generation;
    int round;
};

class WindowGuard : public QObject {
public:
    static WindowGuard& instance()
    {
        static WindowGuard* guard = new WindowGuard(QCoreApplication::instance());
        return *guard;
    }

    static void install() { QCoreApplication::instance()->installEventFilter(&instance()); }

    void dropWaitingInput(QWidget* window)
    {
        // A window read again as it becomes active: the click that activated it is aimed
        // at it as it is now (a list read again on activation shows the same rows).
        if (!window || window == m_activating)
            return;
        State& s = state(window);
        s.stale = s.untimedStale = true;
        s.dropped = false; // what is dropped now was aimed at what the window showed before
        s.shownAt.reset();
        ++s.generation;
        QCoreApplication::postEvent(this, new FenceEvent(window, s.generation, 1), Qt::LowEventPriority);
    }

    void shownByItself(QWidget* window)
    {
        dropWaitingInput(window);
        State& s = state(window);
        s.dropped = s.byItself = true; // input within a glance of its showing goes too
    }

    void busy(QWidget* window, bool on)
    {
        if (on) {
            ++state(window).busy;
            return;
        }
        if (!m_states.contains(window))
            return;
        State& s = m_states[window];
        s.busy = qMax(0, s.busy - 1);
        if (s.busy == 0 && !s.heldText.empty()) {
            // from the loop, not under the code that ends the wait
            QMetaObject::invokeMethod(
                this, [this, w = QPointer<QWidget>(window)] { deliverHeldText(w); }, Qt::QueuedConnection);
        }
    }

    bool followsADrop(const QWidget* window) const
    {
        const auto it = m_states.constFind(window);
        return it != m_states.constEnd() && it->stale && it->dropped
               && (!it->shownAt || steadyMs() < *it->shownAt + GlanceMs);
    }

    bool isBusy(const QWidget* window) const
    {
        const auto it = m_states.constFind(window);
        return it != m_states.constEnd() && it->busy > 0;
    }

    bool goes(const QWidget* window) const
    {
        const auto it = m_states.constFind(window);
        return it != m_states.constEnd() && it->closed && it->deletesOnClose;
    }

    void deleteHeld()
    {
        const QList<QPointer<QWidget>> held = std::exchange(m_held, {});
        m_retry.stop();
        for (const QPointer<QWidget>& w : held)
            delete w.data();
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != FenceType)
            return QObject::event(event);
        auto* fence = static_cast<FenceEvent*>(event);
        if (!fence->window)
            return true;
        State& s = state(fence->window);
        if (s.generation != fence->generation)
            return true; // a later change has its own fence
        if (fence->round == 1) {
            // the loop has turned after the handler: the change is painted now, and shown
            // once the platform has drawn it
            waitUntilDrawn();
            s.shownAt = steadyMs();
            // once more round the loop: the platform's queue is read after the posted events
            QCoreApplication::postEvent(this, new FenceEvent(fence->window, fence->generation, 2),
                                        Qt::LowEventPriority);
        } else {
            s.untimedStale = false;
        }
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        switch (type) {
        case QEvent::DeferredDelete:
            return holdDelete(watched);
        case QEvent::Close:
            return closing(watched, event);
        case QEvent::Hide:
            if (watched->isWidgetType()) {
                auto* w = static_cast<QWidget*>(watched);
                if (isProgramWindow(w) && m_states.contains(w)) {
                    State& s = m_states[w];
                    if (s.closeAsked)
                        s.closed = true;
                }
            }
            return false;
        case QEvent::Show:
            if (watched->isWidgetType() && m_states.contains(static_cast<QWidget*>(watched))) {
                State& s = m_states[static_cast<QWidget*>(watched)];
                s.closeAsked = s.closed = false;
            }
            return false;
        case QEvent::WindowActivate:
            if (!watched->isWidgetType())
                return false;
            if (closed(static_cast<QWidget*>(watched)->window()))
                return true; // no reload of a window that goes
            // its handler runs now; no event of the loop runs under it
            m_activating = static_cast<QWidget*>(watched)->window();
            return false;
        case QEvent::Timer:
        case QEvent::MetaCall:
            m_activating = nullptr; // events of the loop: the activation's handler is over
            return false;
        default:
            break;
        }
        std::optional<qint64> madeAt;
        if (watched->isWindowType() && event->isInputEvent())
            madeAt = whenMade(static_cast<QInputEvent*>(event));
        if (!IsUserInput(type) || (!watched->isWidgetType() && !watched->isWindowType())) {
            if (madeAt && !m_states.isEmpty())
                if (QWidget* window = windowOf(watched); window && m_states.contains(window)) {
                    // a move of the pointer
                    madeAfterTheChange(m_states[window], *madeAt);
                }
            return false;
        }
        if (watched->isWindowType())
            m_activating = nullptr;
        QWidget* window = windowOf(watched);
        if (!window || !m_states.contains(window)) {
            if (window && madeAt && type == QEvent::MouseButtonPress && isProgramWindow(window))
                notePress(state(window), event, *madeAt); // the first click of a double click
            return false;
        }
        if (closed(window)) {
            event->accept();
            return true;
        }
        if (type == QEvent::InputMethod && !m_delivering && (m_states[window].busy > 0 || !m_states[window].heldText.empty())) {
            // Text the input method types (what it shows converting, and commits) is the
            // user's typing, not an act: it waits for the window, in order, and reaches its
            // box once the window is free again (keys, Enter among them, are dropped).
            m_states[window].heldText.push_back(
                {QPointer<QObject>(watched), std::shared_ptr<QInputMethodEvent>(
                                                 static_cast<QInputMethodEvent*>(event)->clone())});
            event->accept();
            return true;
        }
        if (m_states[window].busy > 0)
            return dropInput(m_states[window], event);
        // Stale input is judged where the platform hands it over.
        State& s = m_states[window];
        if (!watched->isWindowType())
            return false;
        if (type == QEvent::MouseButtonRelease)
            return dropInput(s, event); // it goes with its press
        if (madeAt && secondClickOfAChange(s, window, event, *madeAt))
            return dropInput(s, event);
        if (s.stale && !(madeAt ? madeAfterTheChange(s, *madeAt) : !s.untimedStale)) {
            dropInput(s, event);
            // what the user does next, before they can have seen the window as it is now, goes
            // too; and the window says that it took none of it
            s.dropped = true;
            if (isAnAct(type) && !s.byItself)
                tellDropped(window);
            return true;
        }
        if (type == QEvent::MouseButtonPress && madeAt)
            notePress(s, event, *madeAt);
        return false;
    }

private:
    explicit WindowGuard(QObject* parent) : QObject(parent)
    {
        m_retry.setInterval(50);
        connect(&m_retry, &QTimer::timeout, this, [this] {
            if (!atMainLoop())
                return;
            deleteHeld();
        });
    }

    struct State {
        bool closeAsked = false;     // a close reached it (accepted once it hides)
        bool closed = false;         // the close was accepted
        bool deletesOnClose = false; // and the window goes
        int busy = 0;                // WindowBusy of it that live
        bool stale = false;          // the input made before its change is dropped
        bool untimedStale = false;   // and input without a time, until the loop has gone round twice
        std::optional<qint64> shownAt; // when the change was shown (the program's clock)
        // input made before the change was shown was dropped: what follows it within a glance
        // of the showing goes with it
        bool dropped = false;
        bool byItself = false; // shown by the program itself: the user dropped nothing on it
        quint64 generation = 0;
        // the last press taken: when it was made, where, and the window's change then
        struct Press {
            qint64 madeAt = 0;
            QPoint at;
            Qt::MouseButton button = Qt::NoButton;
            quint64 generation = 0;
        };
        std::optional<Press> lastPress;
        Qt::MouseButtons droppedButtons;
        // the input method's text typed while the window was busy, for its box
        std::vector<std::pair<QPointer<QObject>, std::shared_ptr<QInputMethodEvent>>> heldText;
    };

    // The text the input method typed while the window was busy, to the boxes it was typed
    // into, once the window is free (a window closed meanwhile takes none of it).
    void deliverHeldText(const QPointer<QWidget>& window)
    {
        if (!window || !m_states.contains(window))
            return;
        while (!m_states[window].heldText.empty()) {
            State& s = m_states[window];
            if (s.busy > 0)
                return; // busy again: at its end
            if (closed(window) || !window->isVisible()) {
                s.heldText.clear();
                return;
            }
            auto [receiver, event] = std::move(s.heldText.front());
            s.heldText.erase(s.heldText.begin());
            if (receiver) {
                const QScopedValueRollback<bool> delivering(m_delivering, true);
                QCoreApplication::sendEvent(receiver, event.get());
            }
            if (!window || !m_states.contains(window))
                return;
        }
    }

    State& state(QWidget* window)
    {
        auto it = m_states.find(window);
        if (it == m_states.end()) {
            it = m_states.insert(window, State{});
            connect(window, &QObject::destroyed, this, [this, window] { m_states.remove(window); });
        }
        return *it;
    }

    // When the platform says the input was made, on the program's clock; nothing when it
    // gives no time. The platform's clock (on X the server's) is put on the program's by the
    // least lag seen between an input's time and its handing over: input is handed over
    // after it was made, so that lag is the clocks' difference at most, and the first
    // inputs of the run bring it down to it.
    std::optional<qint64> whenMade(const QInputEvent* event)
    {
        const quint64 stamp = event->timestamp();
        if (stamp == 0)
            return std::nullopt;
        const qint64 now = steadyMs();
        const qint64 lag = now - qint64(stamp);
        if (!m_clockOffset || lag < *m_clockOffset)
            m_clockOffset = lag;
        if (lag - *m_clockOffset > LongestLagMs) {
            m_clockOffset = lag; // the platform's clock jumped (X time wraps after 49 days)
            return std::nullopt;
        }
        return qint64(stamp) + *m_clockOffset;
    }

    // Whether input made at madeAt was made after the window's change was shown, and, where
    // input made before it was dropped, a glance after that (the user cannot have seen the
    // window as it is now sooner: what they did meanwhile followed the dropped act blind).
    // Then it and all the platform hands over after it (in the order it was made) is taken.
    // The span is the change's: input dropped within it does not lengthen it.
    static bool madeAfterTheChange(State& s, qint64 madeAt)
    {
        if (!s.stale)
            return true;
        if (!s.shownAt || madeAt < *s.shownAt + (s.dropped ? GlanceMs : 0))
            return false;
        s.stale = s.untimedStale = s.dropped = false;
        return true;
    }

    // Whether input is an act of the user's of its own (not the release or the second
    // event of one already counted).
    static bool isAnAct(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Drop:
        case QEvent::TouchBegin:
            return true;
        default:
            return false;
        }
    }

    // Whether a press is the second click of a double click (the platform's time and
    // distance) on a button whose first click changed what the window shows (新規作成
    // double-clicked): the double click is one act, and the change is not made twice.
    bool secondClickOfAChange(State& s, QWidget* window, QEvent* event, qint64 madeAt)
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonDblClick)
            return s.droppedButtons & mouse->button(); // the press it follows decided
        const QPoint at = mouse->globalPosition().toPoint();
        const std::optional<State::Press> last = std::exchange(s.lastPress, std::nullopt);
        return last && last->button == mouse->button() && last->generation != s.generation
               && madeAt - last->madeAt < QGuiApplication::styleHints()->mouseDoubleClickInterval()
               && (at - last->at).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance()
               && qobject_cast<QAbstractButton*>(window->childAt(window->mapFromGlobal(at)));
    }

    // A press taken: the first click of what may be a double click.
    static void notePress(State& s, QEvent* event, qint64 madeAt)
    {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        s.droppedButtons &= ~mouse->button();
        s.lastPress = State::Press{madeAt, mouse->globalPosition().toPoint(), mouse->button(), s.generation};
    }

    // The window tells, in a line over its foot, that it took none of the input dropped;
    // the line lets clicks through to what lies under it and goes after a while.
    void tellDropped(QWidget* window)
    {
        auto* notice = window->findChild<QLabel*>(QStringLiteral("DropNotice"), Qt::FindDirectChildrenOnly);
        if (!notice) {
            notice = new QLabel(dropNoticeText(), window);
            notice->setObjectName(QStringLiteral("DropNotice"));
            notice->setAttribute(Qt::WA_TransparentForMouseEvents);
            notice->setFocusPolicy(Qt::NoFocus);
            notice->setWordWrap(true);
            notice->setAlignment(Qt::AlignCenter);
            notice->setAutoFillBackground(true);
            notice->setFrameShape(QFrame::Box);
            notice->setMargin(4);
            QPalette palette = notice->palette();
            palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
            palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
            notice->setPalette(palette);
            auto* timer = new QTimer(notice);
            timer->setObjectName(QStringLiteral("DropNoticeTimer"));
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, notice, &QWidget::hide);
        }
        const int width = qMax(100, window->width() - 16);
        notice->setFixedWidth(width);
        notice->setFixedHeight(notice->heightForWidth(width));
        notice->move(8, qMax(0, window->height() - notice->height() - 8));
        notice->raise();
        notice->show();
        notice->findChild<QTimer*>(QStringLiteral("DropNoticeTimer"))->start(DropNoticeMs);
    }

    // Drops the input, but for a button released whose press was taken (no button stays
    // down).
    static bool dropInput(State& s, QEvent* event)
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonRelease) {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            if (!(s.droppedButtons & button))
                return false;
            s.droppedButtons &= ~button;
        } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            s.droppedButtons |= static_cast<QMouseEvent*>(event)->button();
        }
        event->accept();
        return true;
    }

    bool closed(const QWidget* window) const
    {
        const auto it = m_states.constFind(window);
        return it != m_states.constEnd() && it->closed && !window->isVisible();
    }

    bool closing(QObject* watched, QEvent* event)
    {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!isProgramWindow(w))
            return false;
        if (closed(w)) {
            event->accept(); // closed already: it closes once, and close() says so
            return true;
        }
        State& s = state(w);
        s.closeAsked = true;
        s.deletesOnClose = w->testAttribute(Qt::WA_DeleteOnClose);
        return false;
    }

    static bool atMainLoop() { return QThread::currentThread()->loopLevel() <= mainLoopLevel; }

    bool holdDelete(QObject* watched)
    {
        if (!watched->isWidgetType() || !isProgramWindow(static_cast<QWidget*>(watched)) || atMainLoop())
            return false;
        // a nested loop runs: a handler of this window may be waiting under it
        m_held << QPointer<QWidget>(static_cast<QWidget*>(watched));
        m_retry.start();
        return true;
    }

    QHash<const QWidget*, State> m_states;
    QPointer<QWidget> m_activating; // a window whose activation is being handled
    std::optional<qint64> m_clockOffset; // the program's clock less the platform's, at most
    QList<QPointer<QWidget>> m_held;
    QTimer m_retry;
    bool m_delivering = false; // the held text goes to its box
};

void installGuard()
{
    WindowGuard::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installGuard)

void DropWaitingInput(QWidget* w)
{
    if (w && QCoreApplication::instance())
        WindowGuard::instance().dropWaitingInput(w->window());
}

void ShownByItself(QWidget* w)
{
    if (w && QCoreApplication::instance())
        WindowGuard::instance().shownByItself(w->window());
}

WindowBusy::WindowBusy(QWidget* window) : m_window(window ? window->window() : nullptr)
{
    if (m_window && QCoreApplication::instance())
        WindowGuard::instance().busy(m_window, true);
}

WindowBusy::~WindowBusy()
{
    if (m_window && QCoreApplication::instance())
        WindowGuard::instance().busy(m_window, false);
}

bool WindowIsBusy(const QWidget* window)
{
    return QCoreApplication::instance() && window && WindowGuard::instance().isBusy(window->window());
}

bool FollowsADrop(const QWidget* window)
{
    return QCoreApplication::instance() && window && WindowGuard::instance().followsADrop(window->window());
}

bool WindowGoes(const QWidget* window)
{
    return QCoreApplication::instance() && window && WindowGuard::instance().goes(window);
}

void RunUntilClosed(QWidget* window)
{
    QPointer<QWidget> w = window;
    QEventLoop loop;
    struct Watch : QObject {
        QEventLoop* loop;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // hidden, not minimized
            if (e->type() == QEvent::Hide && static_cast<QWidget*>(o)->isHidden())
                loop->quit();
            return false;
        }
    } watch;
    watch.loop = &loop;
    window->installEventFilter(&watch);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (w && w->isVisible())
        loop.exec();
    if (w)
        w->removeEventFilter(&watch);
}

int RunMainLoop()
{
    mainLoopLevel = 1;
    const int rc = QApplication::exec();
    mainLoopLevel = 0;
    return rc;
}

void DeleteClosedWindows()
{
    if (QCoreApplication::instance())
        WindowGuard::instance().deleteHeld();
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}
