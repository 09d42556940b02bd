#pragma once
// Lets the loop go round a few times: what was waiting, and what it posted in turn, has been
// handled (a condition, not a time).

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <functional>

inline bool settled()
{
    int rounds = 0;
    std::function<void()> round = [&] {
        if (++rounds < 4)
            QTimer::singleShot(0, qApp, round);
    };
    QTimer::singleShot(0, qApp, round);
    return QTest::qWaitFor([&] { return rounds >= 4; });
}
