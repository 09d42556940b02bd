#pragma once
// Numbers with their counters, which a line break does not part where a line holds them: a
// number or code with its letters (half- or full-width), its 第 and its counter or unit (2基,
// 35階, 3501号室, 7年4月10日, 1234番5, 8番地36, 1-2-3, 第20条の3), a capacity with its number (定員30名), a kanji numeral with its counter (六丁目,
// 三番), a number between its 第 and its 号 (第R08確認建築UHEC012345号), a number in brackets with its
// 項 or 号 and the letter of its part ((5)項ロ).

#include <QList>
#include <QString>

#include <utility>

namespace numberunits {

// Where the units of a text stand: [from, to), two characters at least, in text order.
QList<std::pair<qsizetype, qsizetype>> find(const QString& text);

} // namespace numberunits
