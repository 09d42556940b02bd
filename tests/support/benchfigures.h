#pragma once
// Figures for the benchmarks (nothing is timed against a limit): the store sizes to measure,
// the large ones only when MILTEA_BENCH_LARGE is set so that the suite stays quick, and
// the median of repeated runs of an action, told on the test's output.

#include <QElapsedTimer>
#include <QList>
#include <QTest>
#include <QtGlobal>

#include <algorithm>
#include <functional>

namespace bench {

inline bool largeSizes()
{
    return qEnvironmentVariableIsSet("MILTEA_BENCH_LARGE");
}

// The sizes of a benchmark: the small ones always, the large ones when asked for.
inline QList<int> sizes(const QList<int>& small, const QList<int>& large)
{
    return largeSizes() ? small + large : small;
}

// The rows of a benchmark's data function: one per size, in an int column.
inline void addSizeRows(const char* column, const QList<int>& small, const QList<int>& large,
                        const char* unit)
{
    QTest::addColumn<int>(column);
    for (const int n : sizes(small, large))
        QTest::addRow("%d %s", n, unit) << n;
}

// The median time of an action in milliseconds; prepare runs before each run, untimed.
inline double medianMs(int runs, const std::function<void()>& action,
                       const std::function<void()>& prepare = {})
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        action();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.isEmpty() ? 0 : times[times.size() / 2];
}

// One line of figures: "bench: <what> at <size> <unit>: <ms> ms (median of <runs>)".
inline void report(const char* what, int size, const char* unit, double ms, int runs)
{
    qInfo("bench: %s at %d %s: %.1f ms (median of %d)", what, size, unit, ms, runs);
}

} // namespace bench
