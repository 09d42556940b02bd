#pragma once
// Single-instance windows. Each window class has at most one open instance; showing it
// again brings the open one to the front. A closed window is destroyed (set
// Qt::WA_DeleteOnClose in its constructor), so the next show loads it afresh.
//
// Modal windows are run with runModal(), which tests can answer through a hook that
// receives the dialog once it is shown.

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class WindowRegistry {
public:
    // The open instance of W, or nullptr.
    template <class W>
    static W* find()
    {
        return qobject_cast<W*>(lookup(W::staticMetaObject.className()));
    }

    // The instance of W, created with the given arguments when none is open; not shown.
    template <class W, class... Args>
    static W* instance(Args&&... args)
    {
        if (W* w = find<W>())
            return w;
        W* w = new W(std::forward<Args>(args)...);
        remember(W::staticMetaObject.className(), w);
        return w;
    }

    // Shows W modeless (creating it when needed) and brings it to the front.
    template <class W, class... Args>
    static W* show(Args&&... args)
    {
        W* w = instance<W>(std::forward<Args>(args)...);
        bringToFront(w);
        return w;
    }

    // Closes the open instance of W, if any ("Unload"; nothing happens when none is open).
    template <class W>
    static void unload()
    {
        if (W* w = find<W>())
            w->close();
    }

    static void bringToFront(QWidget* w);
    static void closeAll();
    static QList<QWidget*> openWindows();

    // Runs a modal dialog. In tests the modal hook, when set, is called with the dialog
    // right after it is shown and is expected to close it.
    static int runModal(QDialog* dialog);
    static void setModalHook(std::function<void(QDialog*)> hook);

private:
    static QWidget* lookup(const QString& className);
    static void remember(const QString& className, QWidget* w);
};
