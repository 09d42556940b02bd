#pragma once
// Windows as the tests meet them: opened as the program opens them and waited for until
// active, or acted on once something else has shown them modally.

#include "platform/windowregistry.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

// The control of a window by its name; a test without it cannot go on.
template <class W>
W* child(QWidget* w, const QString& name)
{
    W* c = w->findChild<W*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

// Shows the window of type W through the window registry and waits until it is active;
// what names the window in the warning when it does not become active.
template <class W>
QPointer<W> openActive(AppContext& ctx, const char* what)
{
    QPointer<W> w = WindowRegistry::show<W>(ctx);
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        qWarning("%s did not become active", what);
    return w;
}

// Acts on the window that find gives once it is shown modally (an opening that lets events
// run shows it later): looked for every 10 ms, tries times at most. A window the user's
// part leaves open is closed after it.
inline void whenShownModal(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& user,
                           int tries = 500)
{
    QTimer::singleShot(10, [find, user, tries] {
        QWidget* w = find();
        // the user acts on it once it is the active window, as it is on a desktop
        if (!w || !w->isVisible() || !w->isModal() || !w->isActiveWindow()) {
            if (tries > 0)
                whenShownModal(find, user, tries - 1);
            else
                qWarning("no window shown modally");
            return;
        }
        user(w);
        if (QWidget* still = find(); still && still->isVisible()) {
            qWarning("the window stayed open: closing it");
            still->close();
        }
    });
}
