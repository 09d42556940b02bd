#pragma once
// Rows tall enough for the values the printable sheets wrap. A spreadsheet program does not
// grow a row for a wrapped value in merged cells by itself: the output measures each value
// a wrapping cell shows, in the font the cell names (the set-up serves the forms' Japanese
// fonts with fonts of the same widths), and raises the cell's rows to the lines it needs.

#include <QFont>
#include <QString>

#include <optional>

namespace xlsx {
class Sheet;
class Workbook;
} // namespace xlsx

// The text a printable cell's formula shows from the data sheet, as a spreadsheet program
// computes it; nothing for a formula of more than texts joined with &, data-sheet cells,
// numbers added and subtracted, IF with comparisons and AND, SUBSTITUTE, CHAR, LEN, MID and
// TRIM.
std::optional<QString> ShownText(const QString& formula, const xlsx::Sheet& data);

// The lines a text takes in a cell of the given width (points) in the font: it breaks
// between characters, not inside a run of Latin letters or digits, and at each line end.
int WrappedLines(const QString& text, const QFont& font, double width);

// Raises, on every sheet but the data sheet, the rows of each wrapping cell with a formula
// to the height of the lines its value needs; rows already tall enough and hidden rows stay.
void FitWrappedRows(xlsx::Workbook& book, const xlsx::Sheet& data);
