#pragma once
// The floor-area table of a building (TATEMONOBETU) and its nine totals, one rule for the
// per-building sheet and its save: the sheet computes the totals from its cells when a
// cell is left, the save composes them on the row as it ends up (another user's cells
// included), so that the stored totals add up the stored cells.
//
// The cells Men40..Men57 by rows of three: applied, other, the row's total; Men58 totals
// the applied column, Men59 the other, Men60 both. A total shows (and is stored) formatted
// "#,###,##0.00" above 0, blank otherwise.

#include "platform/database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace building {

// Whether a column is one of the twelve cells the totals add up.
bool IsFloorAreaCell(const QString& column);
// The nine total columns.
const QStringList& FloorAreaTotalColumns();
// The nine totals, column and text, from the cells' texts as text gives them (Men58, Men59,
// the row totals, Men60).
QList<QPair<QString, QString>> FloorAreaTotals(const std::function<QString(const QString& column)>& text);
// Sets the nine totals of row from its own cells.
void ComposeFloorAreaTotals(db::Record& row);

} // namespace building
