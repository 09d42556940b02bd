/*
 * Turns stored GYOUMU values into the sheet's display form and derives the cost totals. ShownRow
 * applies ShownFee to Kin1 and Kin2 and ShownService to Shu1..Shu5. CostTotals reads the eighteen
 * amounts through a callback, counts each with AmountValue, sums them and formats each sum with
 * TotalText. ComposeCostTotals feeds a row's own texts into CostTotals and writes the ten results
 * back into that row.
 */
#include "sheets/business/businessvalues.h"

#include "app/textroutines.h"
#include "forms/numbertext.h"

#include <QRegularExpression>

#include <cmath>

namespace business {

namespace {

// Both an invalid QVariant and a valid one holding null count as null, so either passes through
// ShownFee and ShownService unchanged.
bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

const QString& AmountFormat()
{
    static const QString format = QStringLiteral("#,###,##0");
    return format;
}

QVariant ShownFee(const QVariant& stored)
{
    if (isNull(stored))
        return stored;
    return forms::FormatNumberText(stored.toString(), AmountFormat());
}

QVariant ShownService(const QVariant& stored)
{
    if (isNull(stored))
        return stored;
    // Any nonzero number maps to 1; a text that is no number converts to 0 and so shows unticked.
    return qint64(stored.toLongLong() != 0 ? 1 : 0);
}

db::Record ShownRow(const db::Record& stored)
{
    db::Record shown = stored;
    // Only columns the record already contains are rewritten; absent ones are not added.
    for (const QString column : {QStringLiteral("Kin1"), QStringLiteral("Kin2")})
        if (shown.contains(column))
            shown.set(column, ShownFee(shown.get(column)));
    for (int n = 1; n <= 5; ++n)
        if (const QString column = QStringLiteral("Shu%1").arg(n); shown.contains(column))
            shown.set(column, ShownService(shown.get(column)));
    return shown;
}

double AmountValue(const QString& typed)
{
    // A number as the fee boxes accept it (separators, blanks, a decimal point) counts
    // with two decimals; any other text by its leading number: 12abc counts 12, abc 0.
    // A number out of range (1e999, hundreds of digits) counts 0. Full-width figures and
    // marks count as their half-width forms, as the business ledger prints them (and its
    // column totals add them up).
    const QString text = ToNarrow(typed);
    QString digits = text.trimmed();
    digits.remove(QLatin1Char(','));
    bool ok = false;
    // An empty text gives 0 with ok false, so it falls through to the leading-number scan, which
    // also yields 0.
    double value = digits.isEmpty() ? 0 : digits.toDouble(&ok);
    if (std::isinf(value))
        return 0;
    if (ok)
        return std::fabs(value) < 1e15 ? std::round(value * 100) / 100 : value;
    // The scan skips leading blanks and takes an optional sign, then digits with at most one
    // point: "1.2.3" counts 1.2 because the second point ends it.
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const int start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool dot = false;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.') && !dot)
            dot = true;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        ++i;
    }
    value = text.mid(start, i - start).toDouble(&ok);
    // A lone sign or point parses as nothing and counts 0.
    return ok && std::isfinite(value) ? value : 0;
}

QString TotalText(double total)
{
    // Only a positive total shows; one beyond the range shows nothing.
    if (!(total > 0) || !std::isfinite(total))
        return QString();
    return forms::FormatNumberText(QString::number(total, 'g', 17), AmountFormat());
}

bool IsCostAmount(const QString& column)
{
    // The pattern is anchored, so Yosan7 or Yosan10 never match and the totals are never counted
    // as amounts.
    static const QRegularExpression amounts(QStringLiteral("^(Yosan|Keiy|Ed)[1-6]$"));
    return amounts.match(column).hasMatch();
}

const QStringList& CostTotalColumns()
{
    static const QStringList columns{QStringLiteral("Yosan7"), QStringLiteral("Keiy7"), QStringLiteral("Ed7"),
                                     QStringLiteral("Ttl1"),   QStringLiteral("Ttl2"),  QStringLiteral("Ttl3"),
                                     QStringLiteral("Ttl4"),   QStringLiteral("Ttl5"),  QStringLiteral("Ttl6"),
                                     QStringLiteral("Ttl7")};
    return columns;
}

QList<QPair<QString, QString>> CostTotals(const std::function<QString(const QString& column)>& amountText)
{
    auto value = [&amountText](const char* column, int n) {
        return AmountValue(amountText(QLatin1String(column) + QString::number(n)));
    };
    // Example: Yosan1 "1,000", Keiy1 "2000.5" and an empty Ed1 give Ttl1 3000.5; Ttl7 adds the
    // three column totals.
    double budget = 0, contract = 0, changes = 0;
    double rows[6] = {};
    for (int n = 1; n <= 6; ++n) {
        const double y = value("Yosan", n);
        const double k = value("Keiy", n);
        const double e = value("Ed", n);
        budget += y;
        contract += k;
        changes += e;
        rows[n - 1] = y + k + e;
    }
    // The order is the three column totals, then Ttl1..Ttl6, then Ttl7, the same order as
    // CostTotalColumns.
    QList<QPair<QString, QString>> totals{{QStringLiteral("Yosan7"), TotalText(budget)},
                                          {QStringLiteral("Keiy7"), TotalText(contract)},
                                          {QStringLiteral("Ed7"), TotalText(changes)}};
    for (int n = 1; n <= 6; ++n)
        totals.append({QStringLiteral("Ttl%1").arg(n), TotalText(rows[n - 1])});
    totals.append({QStringLiteral("Ttl7"), TotalText(budget + contract + changes)});
    return totals;
}

void ComposeCostTotals(db::Record& row)
{
    const QList<QPair<QString, QString>> totals =
        CostTotals([&row](const QString& column) { return row.text(column); });
    for (const auto& [column, text] : totals)
        row.set(column, text);
}

} // namespace business
