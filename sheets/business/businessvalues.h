#pragma once
// The values of the business record (GYOUMU) as the business record sheet shows them and the
// ledger 台帳 prints them, one rule for both:
// - a fee (Kin1, Kin2) with separators ("18500000" shows 18,500,000; a text that is no
//   number as it is);
// - a kind of service (Shu1..Shu5) ticked by any value but 0 (-1 and 2 are ticked);
// - the cost totals (Yosan7, Keiy7, Ed7, Ttl1..Ttl7) derived from the amounts: what an amount
//   counts (AmountValue) and how a total shows (TotalText). The sheet computes them from its
//   boxes as the user leaves one, the save composes them on the row as it ends up.

#include "platform/database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace business {

// The pattern of a fee or an amount once left, and of a total: "#,###,##0".
const QString& AmountFormat();
// A fee as the sheet shows it; Null stays Null.
QVariant ShownFee(const QVariant& stored);
// A kind of service as the sheet shows it: 1 ticked, 0 not (Null stays Null).
QVariant ShownService(const QVariant& stored);
// The stored row in the form the sheet shows it: the fees and the kinds of service above,
// every other column as stored.
db::Record ShownRow(const db::Record& stored);

// What an amount's text counts in the totals: the text read as a number with two decimals
// (separators and blanks allowed), else its leading number, else 0; a number out of range
// counts 0.
double AmountValue(const QString& text);
// How a total shows: above 0 a whole number with separators, otherwise nothing.
QString TotalText(double total);

// Whether a column is one of the eighteen amounts the totals add up (Yosan1..6, Keiy1..6,
// Ed1..6), and the ten total columns.
bool IsCostAmount(const QString& column);
const QStringList& CostTotalColumns();

// The ten totals, column and text, from the amounts' texts as amountText gives them.
QList<QPair<QString, QString>> CostTotals(const std::function<QString(const QString& column)>& amountText);
// Sets the ten totals of row from its own amounts.
void ComposeCostTotals(db::Record& row);

} // namespace business
