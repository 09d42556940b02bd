#include "app/pause.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace {


// A window of the program that the user closes (not a menu, list popup or tool tip).
QWidget* closableWindow(QObject* o)
{
    if (!o->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow())
        return nullptr;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog ? w : nullptr;
}

int currentLoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

class PauseKeeper : public QObject {
public:
    static PauseKeeper& instance()
    {
        static PauseKeeper* keeper = new PauseKeeper(qApp);
        return *keeper;
    }

    void enter()
    {
        if (m_levels.isEmpty())
            qApp->installEventFilter(this);
        m_levels << currentLoopLevel();
    }

    void leave()
    {
        m_levels.removeLast();
        if (!m_levels.isEmpty())
            return;
        qApp->removeEventFilter(this);
        scheduleRelease(0);
    }

    bool running() const { return !m_levels.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only what the pause itself hands on: a modal window opened under it works as ever.
        if (m_levels.isEmpty() || currentLoopLevel() != m_levels.last())
            return false;
        if (event->type() == QEvent::Close) {
            QWidget* w = closableWindow(watched);
            if (!w)
                return false;
            bool kept = false;
            for (const Held& h : m_held)
                kept = kept || (!h.input && h.receiver == w);
            if (!kept)
                m_held.push_back({w, nullptr, m_levels.last(), w->isVisible()});
            event->ignore(); // the window stays open for now
            return true;
        }
        if (IsUserInput(event->type()) && (watched->isWidgetType() || watched->isWindowType())) {
            m_held.push_back({watched, std::unique_ptr<QEvent>(event->clone()), m_levels.last(), false});
            event->accept(); // handled: not offered to the widgets under it
            return true;
        }
        return false;
    }

private:
    explicit PauseKeeper(QObject* parent) : QObject(parent) {}

    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> input; // none: a close
        int level;                     // the loop level of the handler that paused
        bool shown;                    // a close: whether its window was shown then
    };

    void scheduleRelease(int ms)
    {
        if (m_held.empty() || m_releaseQueued)
            return;
        m_releaseQueued = true;
        QTimer::singleShot(ms, this, [this] {
            m_releaseQueued = false;
            release();
        });
    }

    // Hands on what was kept, in its order, once its handler has returned.
    void release()
    {
        if (running())
            return; // the pause's end comes back here
        const int level = currentLoopLevel();
        std::vector<Held> due;
        std::vector<Held> later;
        for (Held& h : m_held)
            (level <= h.level ? due : later).push_back(std::move(h));
        m_held = std::move(later);
        // A modal window opened by the handler still runs: look again in a moment.
        scheduleRelease(20);
        for (Held& h : due) {
            if (!h.receiver)
                continue;
            if (h.input) {
                QCoreApplication::postEvent(h.receiver, h.input.release());
            } else if (auto* w = static_cast<QWidget*>(h.receiver.data()); w->isVisible() || !h.shown) {
                // Posted, so that it keeps its place among the input handed on. A window
                // the handler has closed or hidden since is closed no second time.
                QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
            }
        }
    }

    QList<int> m_levels;
    std::vector<Held> m_held;
    bool m_releaseQueued = false;
};

struct PauseScope {
    PauseScope() { PauseKeeper::instance().enter(); }
    ~PauseScope() { PauseKeeper::instance().leave(); }
    PauseScope(const PauseScope&) = delete;
    PauseScope& operator=(const PauseScope&) = delete;
};

} // namespace

void LetEventsRun(int ms)
{
    if (!qApp)
        return;
    const PauseScope pause;
    // The user's input stays in the platform's queue until the handler has returned.
    constexpr auto flags = QEventLoop::AllEvents | QEventLoop::ExcludeUserInputEvents;
    if (ms <= 0) {
        QCoreApplication::processEvents(flags);
        return;
    }
    // A monotonic clock, so the wait also ends when it spans midnight.
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(flags, ms);
    } while (timer.elapsed() < ms);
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
        return true;
    default:
        return false;
    }
}
