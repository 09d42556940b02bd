/*
 * Subtracts the dates field by field, borrowing a month when the day goes negative, then splits
 * the months into years.
 */
#include "sheets/site/constructionperiod.h"

QString ConstructionPeriodText(const QDate& start, const QDate& end)
{
    int months = (end.year() - start.year()) * 12 + (end.month() - start.month());
    int days = end.day() - start.day();
    if (start.day() > end.day()) {
        --months;
        // For example, 2023-01-20 to 2024-03-05 gives 14 months. Borrowing makes that 13 months
        // and, with February 2024 at 29 days, 29 − 20 + 5 = 14 days. The text is "1年1ヶ月14日".
        const QDate monthBefore = QDate(end.year(), end.month(), 1).addDays(-1);
        days = monthBefore.day() - start.day() + end.day();
    }
    const int years = months / 12;
    months %= 12;
    QString text;
    if (years > 0)
        text += QString::number(years) + QStringLiteral("年");
    if (months > 0)
        text += QString::number(months) + QStringLiteral("ヶ月");
    if (days > 0)
        text += QString::number(days) + QStringLiteral("日");
    return text;
}
