/*
 * Keeps at most one window per class name in a map of guarded pointers, which the header's
 * templates go through. lookup drops an entry whose widget is gone or for which WindowGoes holds,
 * so instance makes a fresh window, and remember records each one made. runModal runs dialogs and
 * queues the hook set by setModalHook, so that the hook reaches each dialog after its event loop
 * has started.
 */
#include "platform/windowregistry.h"

#include "app/pause.h"

#include <QTimer>

namespace {

QHash<QString, QPointer<QWidget>>& windows()
{
    static QHash<QString, QPointer<QWidget>> map;
    return map;
}

std::function<void(QDialog*)>& modalHook()
{
    static std::function<void(QDialog*)> hook;
    return hook;
}

} // namespace

QWidget* WindowRegistry::lookup(const QString& className)
{
    auto it = windows().find(className);
    if (it == windows().end())
        return nullptr;
    if (it->isNull() || WindowGoes(it->data())) { // closed, going: a new one is made
        windows().erase(it);
        return nullptr;
    }
    return it->data();
}

void WindowRegistry::remember(const QString& className, QWidget* w)
{
    windows().insert(className, QPointer<QWidget>(w));
}

void WindowRegistry::bringToFront(QWidget* w)
{
    if (!w)
        return;
    if (w->isMinimized())
        w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
}

void WindowRegistry::closeAll()
{
    // Walks a copy of the map: every window is closed first, then those that do not delete
    // themselves on close are deleted.
    const auto all = windows();
    for (const QPointer<QWidget>& w : all)
        if (w)
            w->close();
    for (const QPointer<QWidget>& w : all)
        if (w && !w->testAttribute(Qt::WA_DeleteOnClose))
            delete w.data();
    windows().clear();
}

QList<QWidget*> WindowRegistry::openWindows()
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& w : windows())
        if (w && w->isVisible())
            list << w.data();
    return list;
}

int WindowRegistry::runModal(QDialog* dialog)
{
    if (modalHook()) {
        auto hook = modalHook();
        QPointer<QDialog> guard(dialog);
        // A zero-delay timer fires only once exec is running its loop; the guard skips a dialog
        // already destroyed by then.
        QTimer::singleShot(0, dialog, [guard, hook] {
            if (guard)
                hook(guard.data());
        });
    }
    return dialog->exec();
}

void WindowRegistry::setModalHook(std::function<void(QDialog*)> hook)
{
    modalHook() = std::move(hook);
}
