#pragma once
// Lines of marks for the data sheet, shared by the routines of the cell map:
//  - box lines: "■" (chosen) or "□" (not chosen) before each label of a fixed list, joined
//    without separators; the labels carry their own blanks;
//  - option lines: a fixed line of numbered items "(1)...", "(2)...", separated by half-width
//    blanks, with "●" before the chosen item.
// The marks themselves are fixedlines::Chosen, NotChosen and Marked.

#include "output/cellmap.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace marks {

// A check box counts as ticked only when it holds 1 (a grey box's 2, an option's -1 and
// every other number are not ticked).
constexpr bool isTicked(qint64 state)
{
    return state == 1;
}

// The mark of each state before its label, in order; a label without a state is marked
// not chosen.
QString boxLine(const QList<qint64>& states, const QStringList& labels);

// The same over the check-box columns of a composed entry: its columns from firstColumn on,
// one per label.
QString boxLine(const cellmap::Fields& fields, const QStringList& labels, int firstColumn = 0);

// The option line with its item number n marked: "●" takes the place of the two
// half-width blanks just before "(n)", or of the one blank where only one stands there
// (the first item of a line). A line without "(n)", or with no blank before it, is
// returned as it is.
QString markItem(const QString& line, int number);

} // namespace marks
