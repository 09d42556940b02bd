#pragma once
// The user's own clicks on a real desktop: X with a window manager, clicks made by xdotool
// (for instance xvfb-run with openbox and QT_QPA_PLATFORM=xcb). Tests that need a window
// manager's own activations skip where there is none.

#include <QGuiApplication>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

namespace realdesktop {

// Why the tests cannot click on a real desktop here; empty where they can.
inline QString missing()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("needs X with a window manager (QT_QPA_PLATFORM=xcb)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("needs xdotool");
    return {};
}

// Whether a window manager draws a frame round the window (waited for).
inline bool framed(QWidget* w)
{
    return QTest::qWaitFor([w] { return w->frameGeometry() != w->geometry(); });
}

// Left clicks at points of the screen, one after another, as the user's mouse makes them;
// this thread reads none of them until all are made (they wait in the platform's queue).
inline bool clicks(const QList<QPoint>& points)
{
    QStringList args;
    for (const QPoint& at : points)
        args << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "click" << "1";
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// A left click at a point of the screen.
inline bool click(const QPoint& global) { return clicks({global}); }

// A click in the middle of a control.
inline bool click(QWidget* target) { return click(target->mapToGlobal(target->rect().center())); }

// A click on the window's title bar, which activates it without touching its controls.
inline bool clickTitle(QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const int title = window->geometry().top() - frame.top();
    return click(QPoint(frame.left() + frame.width() / 3, frame.top() + title / 2));
}

// Starts the user's acts on the desktop, one after another, in one process (each its own
// xdotool call: its "type" takes every word after it as text to type); {"sleep", s} waits.
inline void startActs(QProcess& p, const QList<QStringList>& steps)
{
    const auto quoted = [](const QString& word) { return "'" + QString(word).replace("'", "'\\''") + "'"; };
    QStringList script;
    for (const QStringList& step : steps) {
        QStringList words;
        for (const QString& word : step)
            words << quoted(word);
        script << (step.value(0) == "sleep" ? QString() : quoted(QStandardPaths::findExecutable("xdotool")) + ' ')
                      + words.join(' ');
    }
    p.start(QStringLiteral("/bin/sh"), {"-c", script.join(" && ")});
}

// A click at a point of the screen, as a step of startActs.
inline QStringList pointAt(const QPoint& at)
{
    return {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"};
}

} // namespace realdesktop
