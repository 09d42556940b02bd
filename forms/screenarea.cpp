#include "forms/screenarea.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace forms {

QMargins AssumedWindowFrame()
{
    return {4, 30, 4, 4}; // a title bar and thin borders
}

QMargins AssumedWindowFrame(const QWidget* window)
{
    // a window that can be resized has borders wide enough to take hold of
    if (window && window->minimumSize() != window->maximumSize())
        return {5, 30, 5, 5};
    return AssumedWindowFrame();
}

QMargins RealWindowFrame(const QWidget* window)
{
    const QRect inner = window->geometry();
    const QRect framed = window->frameGeometry();
    return {inner.left() - framed.left(), inner.top() - framed.top(), framed.right() - inner.right(),
            framed.bottom() - inner.bottom()};
}

QRect FrameInside(const QRect& frame, const QRect& area)
{
    QRect inside = frame;
    if (inside.right() > area.right())
        inside.moveRight(area.right());
    if (inside.bottom() > area.bottom())
        inside.moveBottom(area.bottom());
    if (inside.left() < area.left())
        inside.moveLeft(area.left());
    if (inside.top() < area.top())
        inside.moveTop(area.top());
    return inside;
}

namespace {

class InsideTheScreen : public QObject {
public:
    explicit InsideTheScreen(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("InsideTheScreen"));
        window->installEventFilter(this);
    }

    // The window is being shown: from now until its opening has run its course.
    void opening()
    {
        if (m_opening)
            return;
        m_opening = true;
        keepInside();
        QMetaObject::invokeMethod(
            this,
            [this] {
                keepInside();
                m_opening = false;
            },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            if (event->type() == QEvent::Show)
                opening();
            else if (event->type() == QEvent::Move && m_opening && !m_moving)
                keepInside();
            else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !m_moving
                     && m_window->isVisible() && !RealWindowFrame(m_window).isNull()
                     && RealWindowFrame(m_window) != m_counted)
                keepInside(); // the desktop has framed the window since: its real frame counts
                              // (a place the user moves it to leaves the frame as it was)
        }
        return false;
    }

private:
    void keepInside()
    {
        if (!m_window)
            return;
        QMargins frame = AssumedWindowFrame(m_window);
        if (m_window->windowFlags() & Qt::FramelessWindowHint)
            frame = {};
        if (const QMargins real = RealWindowFrame(m_window); !real.isNull()) // the desktop's own frame
            frame = real;
        m_counted = frame;
        if (!m_window->isWindow() || m_window->isMaximized() || m_window->isFullScreen() || m_window->isMinimized())
            return;
        const QRect outer = m_window->geometry().marginsAdded(frame);
        QScreen* screen = QGuiApplication::screenAt(outer.center());
        if (!screen)
            screen = m_window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect inside = FrameInside(outer, screen->availableGeometry());
        if (inside == outer)
            return;
        // pos() is the frame's top left corner where the desktop has framed the window, the
        // window's own before
        const QPoint by = inside.topLeft() - outer.topLeft();
        m_moving = true;
        m_window->move(m_window->pos() + by);
        m_moving = false;
    }

    QPointer<QWidget> m_window;
    QMargins m_counted; // the frame counted when the window was last kept inside
    bool m_opening = false;
    bool m_moving = false;
};

// Attached to a widget that is not a window yet (a page made before its window): the rule
// goes to its window when the page is first shown, before the window's own show event.
class ToItsWindow : public QObject {
public:
    explicit ToItsWindow(QWidget* widget) : QObject(widget), m_widget(widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // a window's children are shown before the window's own show event
        if (watched == m_widget && event->type() == QEvent::Show && !m_widget->isWindow())
            KeepInsideTheScreen(m_widget->window());
        return false;
    }

private:
    QWidget* m_widget;
};

} // namespace

void KeepInsideTheScreen(QWidget* widget)
{
    if (!widget)
        return;
    QWidget* window = widget->window();
    if (window->findChild<InsideTheScreen*>(QStringLiteral("InsideTheScreen"), Qt::FindDirectChildrenOnly))
        return;
    if (widget == window) {
        new InsideTheScreen(window);
        if (!widget->property("insideTheScreenLater").toBool()) {
            widget->setProperty("insideTheScreenLater", true);
            new ToItsWindow(widget); // should it become a page of another window
        }
        return;
    }
    new InsideTheScreen(window);
}

} // namespace forms
