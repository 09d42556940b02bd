#pragma once
// The workbook layer: reads and writes .xlsx workbooks (a zip of XML parts) directly.
//
// A workbook is opened whole into memory. Only the parts that are changed (the sheets
// written to, the workbook part) are rewritten; every other part is written back as it
// was read, byte for byte. Saving writes a temporary file beside the target and renames
// it onto the target, so a failure never leaves a half-written workbook under the name.
//
// Cells are addressed in A1 notation ("D2", "AF120"); ranges as "A362:A542". Writing a
// value keeps the cell's style (number format, font, borders): only the value changes,
// and a formula the cell held is replaced by the value, as typing into it would.
//
// Errors (a file that is no workbook, a missing part, an address that is no address, a
// file that cannot be read or written) throw xlsx::Error with a readable cause.

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace xlsx {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, int systemError = 0, bool reading = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_systemError(systemError),
          m_reading(reading) {}
    // A fault the zip library reported: the user is told `shown`, the log (message()) also
    // keeps the library's own words.
    static Error withDetail(const QString& shown, const QString& detail)
    {
        Error e(shown + QStringLiteral(" (") + detail + QLatin1Char(')'));
        e.m_shown = shown;
        return e;
    }
    QString message() const { return m_message; }
    // The system's error number when the workbook file could not be read or written; 0
    // otherwise.
    int systemError() const { return m_systemError; }
    // True when the workbook file could not be read, false when it could not be written.
    bool reading() const { return m_reading; }
    // What a user is told: why the file could not be read or written (SafeFile::reasonText),
    // otherwise the message (without the zip library's words).
    QString cause() const;

private:
    QString m_message;
    QString m_shown;
    int m_systemError = 0;
    bool m_reading = false;
};

// A cell position, counted from 1.
struct CellRef {
    int row = 0;
    int column = 0;

    bool isValid() const { return row > 0 && column > 0; }
    QString toA1() const;
    static CellRef fromA1(const QString& a1); // invalid CellRef when a1 is no address
};

// Column letters <-> number (A = 1, Z = 26, AA = 27).
QString columnName(int column);
int columnNumber(const QString& letters); // 0 when not letters

struct CellValue {
    enum Type { Empty, Number, Text, Boolean, Error };
    Type type = Empty;
    double number = 0;     // Number, Boolean (0/1)
    QString text;          // Text, Error (the error text, "#REF!")
    QString formula;       // the cell's formula without "=", when it has one

    bool isEmpty() const { return type == Empty; }
    // The value as a user sees it in a plain cell: text as is, numbers in their
    // shortest form ("12", "1.5"), empty as "".
    QString toString() const;
};

// The font of a cell, as the template formatting sets it. colorIndex follows the
// spreadsheet's indexed palette (1 black, 2 white, 3 red ... 56; written as the file's
// palette entry n + 7); 0 (or any number outside 1-56) leaves the cell's colour as it is,
// and reads back when the font names no palette colour.
struct CellFont {
    QString name;        // "ＭＳ 明朝"
    QString style;       // "標準", "太字", "斜体", "太字 斜体"
    double size = 11;    // points, 1 to 409
    int colorIndex = 1;
};

// The font of the text of a drawing object (a text box or shape). The name is set as
// both the latin and the East Asian typeface; no colour leaves the text's colour as is.
struct ObjectFont {
    QString name;
    QString eastAsianName; // read back only
    bool italic = false;
    double size = 11;
    std::optional<QColor> color;
};

// Bottom-edge line styles of a cell.
enum class LineStyle { None, Continuous, Dash, DashDot, DashDotDot, Dot, Double };

class Workbook;

class Sheet {
public:
    QString name() const;

    CellValue cell(const QString& a1) const;
    CellValue cell(int row, int column) const;
    // Every cell that holds a value or a formula, in row then column order (A1 texts).
    QStringList usedCells() const;

    // Writes text; "" empties the cell (its style stays).
    void setText(const QString& a1, const QString& text);
    void setText(int row, int column, const QString& text);
    void setNumber(const QString& a1, double value);
    void setNumber(int row, int column, double value);
    // Replaces a cell's formula (without "="); its value is left for the program that opens
    // the workbook to calculate. False, and the cell as it was, for a formula shared with
    // other cells.
    bool setFormula(const QString& a1, const QString& formula);
    void clear(const QString& a1);

    // Hides or shows the whole rows of a range ("A362:A542": rows 362 to 542).
    void setRowsHidden(const QString& range, bool hidden);
    void setRowsHidden(int firstRow, int lastRow, bool hidden);
    bool isRowHidden(int row) const;

    // Row heights in points: the row's own, else the sheet's default (15 when the sheet
    // names none). Setting one marks it as the row's own height.
    double rowHeight(int row) const;
    void setRowHeight(int row, double points);
    // The rows that start a page at a page break set in the sheet, in order.
    QList<int> pageBreakRows() const;
    // Sets the sheet's page breaks: a page starts at each row given (any set before go).
    void setPageBreakRows(const QList<int>& rows);
    // The rows printed at the top of every page (the workbook's print titles of the
    // sheet), first and last; {0, 0} when the sheet repeats none.
    std::pair<int, int> printTitleRows() const;
    // The last row the sheet holds (0 for none).
    int lastRow() const;
    // How the sheet prints: the paper (points, turned as the sheet prints), the margins
    // (points) and a fixed scale (1 for 100 %), or the pages it is fitted to (0: any).
    struct PageLayout {
        double paperWidth = 595.3, paperHeight = 841.9;
        double top = 0.75 * 72, bottom = 0.75 * 72, left = 0.7 * 72, right = 0.7 * 72;
        double scale = 1;
        bool fitted = false;
        int fitWidth = 1, fitHeight = 1;
    };
    PageLayout pageLayout() const;
    // Prints the sheet at a fixed scale (1 for 100 %, to the whole percent), no longer
    // fitted to pages.
    void setPrintScale(double scale);
    // A column's width in characters of the workbook's default font, as the file gives it
    // (the sheet's default width, else 8.43, for a column it does not name).
    double columnWidth(int column) const;
    // The merged range that holds the cell, or the cell alone when it lies in none.
    struct Range {
        CellRef first, last;
    };
    Range mergedRange(int row, int column) const;
    // Whether the cell's format wraps its text over several lines.
    bool wrapsText(const QString& a1) const;
    // Whether the cell's format shrinks its text to fit the cell's width.
    bool shrinksToFit(const QString& a1) const;
    // The cell's horizontal alignment as the file names it ("left", "right", "center" …;
    // "" for the general one, which sets a text at the left).
    QString horizontalAlignment(const QString& a1) const;
    // The cell takes the style that differs from its own only in wrapping its text (not
    // shrinking it to fit).
    void setWrapsText(int row, int column);
    // Merges the range's cells (a merge inside the range is taken into it; the value stays in
    // the first cell).
    void mergeCells(const Range& range);
    // Merges each range's cells at once (the ranges apart from each other).
    void mergeCells(const QList<Range>& ranges);
    // The cell takes the style that differs from its own only in setting its text at the
    // top of the cell (a row of several lines starts its texts on the first), or in the
    // middle of its height.
    void setTopAligned(int row, int column);
    bool isTopAligned(const QString& a1) const;
    void setMiddleAligned(int row, int column);
    bool isMiddleAligned(const QString& a1) const;

    // Cell formatting (the template formatting): the cell takes the style that differs
    // from the one it had only in the font's name, bold/italic, size and colour (underline,
    // strike, character set, fill, alignment, number format, borders, value and formula
    // stay), or only in the bottom edge. An equal style already in the workbook is used:
    // formatting the same cells the same way twice adds nothing. Empty cells too.
    // A size outside 1-409 or an empty font name throws Error.
    void setFont(const QString& a1, const CellFont& font);
    void setFont(int row, int column, const CellFont& font);
    CellFont font(const QString& a1) const;
    void setBottomBorder(const QString& a1, LineStyle style);
    void setBottomBorder(int row, int column, LineStyle style);
    LineStyle bottomBorder(const QString& a1) const;
    LineStyle topBorder(const QString& a1) const;
    // The cell's style position and its records as written (for comparing two states).
    int styleIndex(const QString& a1) const;
    QString formatRecord(const QString& a1) const;
    QString fontRecord(const QString& a1) const;
    QString borderRecord(const QString& a1) const;
    // The edges of a cell's border that the file gives a line style (any style), as
    // BorderEdge flags: the diagonal and inner ones as OtherEdges; 0 for a cell without one.
    enum BorderEdge { LeftEdge = 1, RightEdge = 2, TopEdge = 4, BottomEdge = 8, OtherEdges = 16 };
    int borderEdges(int row, int column) const;
    // Whether any cell of the row in the columns given has an edge of its border so styled.
    bool rowHasBorderEdges(int row, int firstColumn, int lastColumn) const;

    // Drawing objects of the sheet, by the names they carry.
    QStringList objectNames() const;
    // Sets the font of every run of the object's text; throws Error naming the object when
    // the sheet has no object of that name, or when it holds no text.
    void setObjectFont(const QString& object, const ObjectFont& font);
    ObjectFont objectFont(const QString& object) const; // the first run's

    struct Data; // implementation detail

private:
    friend class Workbook;
    explicit Sheet(Workbook* book, Data* data) : m_book(book), m_d(data) {}
    LineStyle borderOf(const QString& a1, const char* edge) const; // "top", "bottom"
    void setVerticalAlignment(int row, int column, const QString& how); // "top", "center"
    QString verticalAlignment(const QString& a1) const;
    Workbook* m_book;
    Data* m_d;
};

class Workbook {
public:
    // Opens a workbook file; throws Error when it cannot be read or is no workbook.
    static std::unique_ptr<Workbook> open(const QString& path);
    ~Workbook();

    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    QString path() const { return m_path; }
    QStringList sheetNames() const;
    // The sheet of exactly this name (no trimming, full-width characters as they are);
    // nullptr when the workbook has none.
    Sheet* sheet(const QString& name);
    // As sheet(), but throws Error naming the missing sheet.
    Sheet& requireSheet(const QString& name);

    // The sheet shown when the workbook is opened: active and the only one selected.
    void setActiveSheet(const QString& name);
    QString activeSheet() const;

    // Asks the program that opens the workbook to recalculate every formula.
    void setRecalculateOnOpen(bool on);
    bool recalculateOnOpen() const;

    // Writes the workbook to path (default: where it was opened from) through a temporary
    // file beside it; throws Error on failure, leaving path as it was.
    void save(const QString& path = {});

    struct Impl; // implementation detail

private:
    friend class Sheet;
    Workbook() = default;
    std::unique_ptr<Impl> d;
    QString m_path;
};

} // namespace xlsx
