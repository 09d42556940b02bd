#pragma once
// Rows tall enough for the values the printable sheets wrap. A spreadsheet program does not
// grow a row for a wrapped value in merged cells by itself: the output measures each value
// a wrapping cell shows, in the font the cell names (the set-up serves the forms' Japanese
// fonts with fonts of the same widths), and raises the cell's rows to the lines it needs.

#include <QFont>
#include <QString>
#include <QStringList>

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
// between characters, not inside a run of Latin letters or digits, never before a closing
// mark nor after an opening one, and at each line end; each line keeps a character's width
// free for the reader's own breaking.
int WrappedLines(const QString& text, const QFont& font, double width);

// The lines LibreOffice breaks a text into in a wrapped cell whose room is the width given
// (points): each line filled as far as it goes; where a character does not fit, after
// Japanese text the line breaks right before it (between any two characters), after Latin
// text at the place before it where Latin text breaks (a blank, after a hyphen or slash, or
// where Japanese text meets the run; never before a closing mark, a small kana or ー);
// closer: a closing bracket set as close to an opening one after it as the reader sets it.
QStringList ReaderLines(const QString& text, const QFont& font, double room, bool closer);

// The lines LibreOffice may lay the text out in, in about that room: the most of each way
// (and the fewest, where asked).
int ReaderLineCount(const QString& text, const QFont& font, double room, int* fewest = nullptr);

// How many of the text's line breaks LibreOffice may set badly in that room (nearby: at any
// width near it): a line starting with a closing mark or ending with an opening one, and a
// number, lot, date or person's name broken where a line at the smallest size (its share
// of this size given) would hold it whole.
int ReaderBadBreaks(const QString& text, const QFont& font, double room, double smallestShare, bool nearby = true);

// Where the lines of a text start when the program breaks it itself into lines no wider
// than the limit (points), laid out as a whole: never after an opening mark nor leaving a
// character alone, nor inside a number, lot or date a line holds whole, nor before a closing
// mark, nor inside a name a line holds whole, unless no layout avoids it (a closing mark
// rather starts a line than a number is broken); then in the fewest lines, a word a line
// holds whole (after a blank, a bracket, 、 or ・, a counter), a bracket with what it holds and
// an item of a list kept whole where the same lines keep them, a run of half-width characters
// too; then each line filled, ending where one kind
// of Japanese characters meets another rather than inside a run of one. Blanks stay at the
// end of a line.
QList<qsizetype> OwnLineStarts(const QString& text, const QFont& font, double limit);

// The text with a line feed before each of the starts; and a formula that shows what the
// formula given shows (text, after its first `skipped` characters, which are in the basic
// plane) with those line feeds (MID, LEN and CHAR(10)), only its first `length` characters
// where a length is given (the starts and the length counted in text, from its start); its
// places hold in LibreOffice, which counts a character outside the basic plane as one, as in
// Excel, which counts it as two.
QString WithLineFeeds(const QString& text, const QList<qsizetype>& starts);
QString FormulaWithLineFeeds(const QString& formula, const QString& text, const QList<qsizetype>& starts,
                             qsizetype length = -1, qsizetype skipped = 0);

// Fits each page of every sheet but the data sheet to its paper at the sheet's print scale:
// a cell with a formula that does not wrap and cannot hold its value on one line (a cell
// that shrinks its text to fit: at 7 pt as printed; a plain one: over the empty cells beside
// it that the reader runs it over) takes the empty cells to its right and wraps; the rows of
// each wrapping cell with a formula rise to the height of the lines its value needs (no row
// above 409 pt); where the page's rows pass its room, the rows with room to
// spare give it back, then the empty rows that only space items out, and where that does
// not do, the value that raises its rows the most shrinks, never below 7 pt as printed. A
// value whose closing bracket a reader could set on a line of its own takes the nearest
// size below where it cannot (no value is set larger than the template sets it; a value of
// several lines that one line holds at four fifths of its size or more takes that line); where no size of 7 pt or more is clean, its formula shows it in
// the lines the program breaks it into itself (line feeds). A value's blanks at its end,
// which the reader would carry to a line of their own, are left out of what its cell shows. Hidden rows stay as they are. A
// sheet that repeats its heading rows on every page (its print titles) shrinks no value to
// keep a page: it keeps to one page at a smaller scale while its smallest text prints at
// 7 pt or more, else goes on to further pages (its page breaks set anew), each page ending
// with its table's rule.
void FitWrappedRows(xlsx::Workbook& book, const xlsx::Sheet& data);
