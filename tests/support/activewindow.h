#pragma once
// Opening a window as the program opens it and waiting until it is the active window.

#include "platform/windowregistry.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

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
