#include "sheets/building/floorareatotals.h"

#include "forms/numbertext.h"

#include <cmath>

namespace building {

namespace {

const QList<int> applied{40, 43, 46, 49, 52, 55};
const QList<int> others{41, 44, 47, 50, 53, 56};
const QList<int> rowTotals{42, 45, 48, 51, 54, 57};

QString men(int n)
{
    return QStringLiteral("Men%1").arg(n);
}

// The value of a total as its label shows it: formatted above 0, blank otherwise.
QString totalText(double sum)
{
    // The cells hold two decimals: a sum is compared as the amount it shows.
    const double cents = std::round(sum * 100.0);
    return cents > 0 ? forms::FormatAmount(cents / 100.0) : QString();
}

} // namespace

bool IsFloorAreaCell(const QString& column)
{
    for (int n : applied + others)
        if (column == men(n))
            return true;
    return false;
}

const QStringList& FloorAreaTotalColumns()
{
    static const QStringList columns = [] {
        QStringList out;
        for (const auto& total : FloorAreaTotals([](const QString&) { return QString(); }))
            out << total.first;
        return out;
    }();
    return columns;
}

QList<QPair<QString, QString>> FloorAreaTotals(const std::function<QString(const QString& column)>& text)
{
    // From the cells as they read (a cell not yet rewritten counts the same as once formatted).
    auto cell = [&text](int n) { return forms::NumberValue(text(men(n))); };
    double applying = 0, other = 0;
    for (int n : applied)
        applying += cell(n);
    for (int n : others)
        other += cell(n);
    QList<QPair<QString, QString>> totals{{men(58), totalText(applying)}, {men(59), totalText(other)}};
    for (int row = 0; row < rowTotals.size(); ++row)
        totals.append({men(rowTotals[row]), totalText(cell(applied[row]) + cell(others[row]))});
    totals.append({men(60), totalText(applying + other)});
    return totals;
}

void ComposeFloorAreaTotals(db::Record& row)
{
    for (const auto& [column, text] : FloorAreaTotals([&row](const QString& column) { return row.text(column); }))
        row.set(column, text);
}

} // namespace building
