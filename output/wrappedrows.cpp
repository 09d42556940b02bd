#include "output/wrappedrows.h"

#include "output/cellmap.h"
#include "platform/xlsx.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Measuring in points. The fonts are measured on a device of 1440 dots an inch and the
// figures scaled back: on a device of 72 a size between whole points is measured as the
// whole size nearest to it.
constexpr double DotsAPoint = 20;

const QPaintDevice* fineDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(72 * DotsAPoint / 0.0254));
        image.setDotsPerMeterY(qRound(72 * DotsAPoint / 0.0254));
        return image;
    }();
    return &device;
}

class PointMetrics {
public:
    explicit PointMetrics(const QFont& font) : m_metrics(font, fineDevice()) {}
    double horizontalAdvance(const QString& text) const { return m_metrics.horizontalAdvance(text) / DotsAPoint; }
    double horizontalAdvance(QChar c) const { return m_metrics.horizontalAdvance(c) / DotsAPoint; }
    double lineSpacing() const { return m_metrics.lineSpacing() / DotsAPoint; }

private:
    QFontMetricsF m_metrics;
};

QFont fontOf(const xlsx::CellFont& cell)
{
    QFont font(cell.name);
    font.setPointSizeF(cell.size);
    font.setBold(cell.style.contains(QStringLiteral("太字")));
    font.setItalic(cell.style.contains(QStringLiteral("斜体")));
    return font;
}

// LibreOffice's points for a character of a column's width, and what it keeps clear inside
// a cell, left and right together.
constexpr double ReaderCharacter = 6.1;
constexpr double ReaderPadding = 2;

// A column's width in points as the narrower reader lays it out: LibreOffice gives each
// character of the default font 6.1 points; a reader that counts a digit of 8 pixels at 96
// dots an inch and adds 5 pixels gives more.
double columnPoints(const xlsx::Sheet& sheet, int column)
{
    const double characters = sheet.columnWidth(column);
    return qMin(characters * ReaderCharacter, (characters * 8 + 5) * 0.75);
}

// What a spreadsheet program keeps clear inside a cell, left and right together (points).
constexpr double CellPadding = 4;
// Above and below the lines of a row (points).
constexpr double RowPadding = 3;

bool isWordCharacter(QChar c)
{
    return c.unicode() < 0x80 && !c.isSpace();
}

// Characters that may not end a line: they go with the character after them.
bool keepsWithNext(QChar c)
{
    static const QString opening = QStringLiteral("（「『【〔［｛〈《｢([{‘“");
    return opening.contains(c);
}

// What the reader's breaking may take more than the measure, in ems of the font: its
// lines break before a piece that the fonts' metrics still set on them (LibreOffice
// lays its lines out in its own units and keeps more marks with their neighbours).
constexpr double LineMargin = 1.0;

// Characters that may not start a line: they stay with the character before them.
bool keepsWithPrevious(QChar c)
{
    static const QString closing = QStringLiteral("、。，．）」』】〕〉》］｝’”・ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々ヽヾゝゞ゛゜！？：；…‥"
                                                  "｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ,.)]}:;!?％%");
    return closing.contains(c);
}

} // namespace

namespace {

// The formulas of the printable sheets, evaluated as a reader does: texts joined with &,
// cells of the data sheet, IF with comparisons and AND, SUBSTITUTE and CHAR. A formula
// with anything else is not understood.
class FormulaText {
public:
    FormulaText(const QString& formula, const xlsx::Sheet& data) : m_s(formula), m_data(data) {}

    std::optional<QString> value()
    {
        const std::optional<Value> v = expression();
        skipBlanks();
        if (!v || m_at != m_s.size())
            return std::nullopt;
        return v->text();
    }

private:
    struct Value {
        QString string;
        std::optional<double> number;
        QString text() const { return number ? QString::number(*number) : string; }
    };

    void skipBlanks()
    {
        while (m_at < m_s.size() && m_s[m_at].isSpace())
            ++m_at;
    }
    bool take(QStringView what)
    {
        skipBlanks();
        if (!m_s.mid(m_at).startsWith(what))
            return false;
        m_at += what.size();
        return true;
    }

    std::optional<Value> expression()
    {
        std::optional<Value> v = sum();
        while (v && take(u"&")) {
            const std::optional<Value> next = sum();
            if (!next)
                return std::nullopt;
            v = Value{v->text() + next->text(), std::nullopt};
        }
        return v;
    }

    // Terms added and subtracted, as numbers.
    std::optional<Value> sum()
    {
        std::optional<Value> v = term();
        for (bool plus = false; v && ((plus = take(u"+")) || take(u"-"));) {
            const std::optional<Value> next = term();
            bool okA = true, okB = true;
            const double a = v->number ? *v->number : v->string.toDouble(&okA);
            const double b = next && next->number ? *next->number : next ? next->string.toDouble(&okB) : 0;
            if (!next || !okA || !okB)
                return std::nullopt;
            v = Value{QString(), plus ? a + b : a - b};
        }
        return v;
    }

    std::optional<bool> condition()
    {
        if (take(u"AND(")) {
            bool all = true;
            do {
                const std::optional<bool> one = condition();
                if (!one)
                    return std::nullopt;
                all = all && *one;
            } while (take(u","));
            return take(u")") ? std::optional<bool>(all) : std::nullopt;
        }
        const std::optional<Value> a = expression();
        if (!a)
            return std::nullopt;
        for (const QStringView op : {u"<>", u"<=", u">=", u"=", u"<", u">"}) {
            if (!take(op))
                continue;
            const std::optional<Value> b = expression();
            if (!b)
                return std::nullopt;
            int order = 0;
            if (a->number || b->number) {
                bool okA = true, okB = true;
                const double x = a->number ? *a->number : (a->string.isEmpty() ? 0 : a->string.toDouble(&okA));
                const double y = b->number ? *b->number : (b->string.isEmpty() ? 0 : b->string.toDouble(&okB));
                order = okA && okB ? (x < y ? -1 : x > y ? 1 : 0) : QString::compare(a->text(), b->text());
            } else {
                order = QString::compare(a->string, b->string);
            }
            if (op == u"<>")
                return order != 0;
            if (op == u"<=")
                return order <= 0;
            if (op == u">=")
                return order >= 0;
            if (op == u"=")
                return order == 0;
            if (op == u"<")
                return order < 0;
            return order > 0;
        }
        return std::nullopt;
    }

    std::optional<Value> term()
    {
        skipBlanks();
        if (take(u"\"")) {
            QString text;
            while (m_at < m_s.size()) {
                if (m_s[m_at] == u'"') {
                    if (m_at + 1 < m_s.size() && m_s[m_at + 1] == u'"') {
                        text += u'"';
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    return Value{text, std::nullopt};
                }
                text += m_s[m_at++];
            }
            return std::nullopt;
        }
        if (take(u"IF(")) {
            const std::optional<bool> test = condition();
            if (!test || !take(u","))
                return std::nullopt;
            const std::optional<Value> yes = expression();
            if (!yes || !take(u","))
                return std::nullopt;
            const std::optional<Value> no = expression();
            if (!no || !take(u")"))
                return std::nullopt;
            return *test ? yes : no;
        }
        if (take(u"SUBSTITUTE(")) {
            const std::optional<Value> text = expression();
            const std::optional<Value> from = text && take(u",") ? expression() : std::nullopt;
            const std::optional<Value> to = from && take(u",") ? expression() : std::nullopt;
            if (!to || !take(u")"))
                return std::nullopt;
            return Value{QString(text->text()).replace(from->text(), to->text()), std::nullopt};
        }
        if (take(u"LEN(")) {
            const std::optional<Value> text = expression();
            if (!text || !take(u")"))
                return std::nullopt;
            return Value{QString(), double(text->text().size())};
        }
        if (take(u"TRIM(")) {
            // blanks at the ends go, a run of blanks inside becomes one
            const std::optional<Value> text = expression();
            if (!text || !take(u")"))
                return std::nullopt;
            static const QRegularExpression blanks(QStringLiteral(" +"));
            return Value{QString(text->text()).replace(blanks, QStringLiteral(" ")).trimmed(), std::nullopt};
        }
        if (take(u"MID(")) {
            const std::optional<Value> text = expression();
            const std::optional<Value> start = text && take(u",") ? expression() : std::nullopt;
            const std::optional<Value> count = start && take(u",") ? expression() : std::nullopt;
            if (!count || !take(u")"))
                return std::nullopt;
            // (IF reads both its branches: a count below 0 in the one not taken gives nothing)
            const int from = start->text().toInt(), n = count->text().toInt();
            return Value{from < 1 || n < 0 ? QString() : text->text().mid(from - 1, n), std::nullopt};
        }
        if (take(u"CHAR(")) {
            const std::optional<Value> code = expression();
            if (!code || !take(u")"))
                return std::nullopt;
            return Value{QString(QChar(char16_t(code->text().toInt()))), std::nullopt};
        }
        if (take(u"(")) {
            const std::optional<Value> inner = expression();
            return inner && take(u")") ? inner : std::nullopt;
        }
        static const QRegularExpression reference(
            QStringLiteral("^'%1'!\\$?([A-Z]+)\\$?([0-9]+)").arg(QRegularExpression::escape(cellmap::DataSheetName)));
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?"));
        const QString rest = m_s.mid(m_at);
        if (const QRegularExpressionMatch m = reference.match(rest); m.hasMatch()) {
            m_at += m.capturedLength();
            const xlsx::CellValue cell = m_data.cell(m.captured(1) + m.captured(2));
            if (cell.type == xlsx::CellValue::Number)
                return Value{QString(), cell.number};
            return Value{cell.toString(), std::nullopt};
        }
        if (const QRegularExpressionMatch m = number.match(rest); m.hasMatch()) {
            m_at += m.capturedLength();
            return Value{QString(), m.captured(0).toDouble()};
        }
        return std::nullopt;
    }

    QString m_s;
    const xlsx::Sheet& m_data;
    qsizetype m_at = 0;
};

} // namespace

std::optional<QString> ShownText(const QString& formula, const xlsx::Sheet& data)
{
    return FormulaText(formula, data).value();
}

int WrappedLines(const QString& text, const QFont& font, double width)
{
    const PointMetrics metrics(font);
    // what the reader's breaking may take more than the measure: a line it breaks before a
    // piece that the measure still sets on it
    const double room = width - LineMargin * font.pointSizeF();
    int lines = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        ++lines;
        double x = 0;
        for (qsizetype i = 0; i < paragraph.size();) {
            // the piece that does not break: a run of Latin letters and digits, or one
            // character, with the opening marks before it and the closing marks after it
            qsizetype end = i;
            while (end < paragraph.size() && keepsWithNext(paragraph[end]))
                ++end;
            if (end < paragraph.size() && isWordCharacter(paragraph[end]))
                while (end < paragraph.size() && isWordCharacter(paragraph[end]))
                    ++end;
            else if (end < paragraph.size())
                ++end;
            while (end < paragraph.size() && keepsWithPrevious(paragraph[end]))
                ++end;
            const QString piece = paragraph.mid(i, end - i);
            const double advance = metrics.horizontalAdvance(piece);
            if (advance > room && !piece.isEmpty()) {
                // a word longer than a line breaks between its characters
                for (const QChar c : piece) {
                    const double one = metrics.horizontalAdvance(c);
                    if (x > 0 && x + one > room) {
                        ++lines;
                        x = 0;
                    }
                    x += one;
                }
            } else if (x > 0 && x + advance > room) {
                if (!paragraph[i].isSpace()) {
                    ++lines;
                    x = advance;
                } else {
                    // a blank at a line's end hangs past it
                    ++lines;
                    x = 0;
                }
            } else {
                x += advance;
            }
            i = end;
        }
    }
    return lines;
}

namespace {

// Whether a reader that breaks a line before any character (LibreOffice does so before a
// closing mark as well) may set a line of closing marks only: the text broken at each width
// within a little of the width given (the readers measure columns each in their own units,
// and set a closing bracket and an opening one after it closer than their widths), its Latin
// words kept whole and its blanks hanging.
bool ClosersMayStandAlone(const QString& text, const QFont& font, double width)
{
    if (!std::any_of(text.cbegin(), text.cend(), keepsWithPrevious))
        return false;
    const PointMetrics metrics(font);
    const auto isDigit = [](QChar c) { return c.isDigit(); };
    // the breaking of each kind: between any two characters; keeping runs of digits (half-
    // and full-width) whole with a comma after them; keeping a comma with the character
    // before it and the Latin word or number after it
    // a closing bracket followed by an opening one: the reader sets the pair closer, by up to
    // half a character, so that its lines may hold more than the fonts' metrics say
    static const QString closingBrackets = QStringLiteral("）」』】〕〉》］｝");
    static const QString openingBrackets = QStringLiteral("（「『【〔〈《［｛");
    int pairs = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        pairs += closingBrackets.contains(text[i]) && openingBrackets.contains(text[i + 1]) ? 1 : 0;
    const double closer = pairs * 0.5 * font.pointSizeF();
    for (const int kind : {0, 1, 2}) {
        const bool numbersWhole = kind == 1, commaJoins = kind == 2;
        for (double room = width - 2; room <= width + 2 + closer; room += 0.5) {
            for (const QString& paragraph : text.split(u'\n')) {
                double x = 0;
                bool onlyClosers = false; // the line holds closing marks and blanks only
                for (qsizetype i = 0; i < paragraph.size();) {
                    qsizetype end = i + 1;
                    if (isWordCharacter(paragraph[i]))
                        while (end < paragraph.size() && isWordCharacter(paragraph[end]))
                            ++end;
                    if (numbersWhole && isDigit(paragraph[i])) {
                        while (end < paragraph.size() && (isDigit(paragraph[end]) || isWordCharacter(paragraph[end])))
                            ++end;
                        if (end < paragraph.size() && QStringLiteral("、，,").contains(paragraph[end]))
                            ++end;
                    }
                    if (commaJoins && end < paragraph.size() && QStringLiteral("、，").contains(paragraph[end])) {
                        ++end;
                        while (end < paragraph.size() && isWordCharacter(paragraph[end]))
                            ++end;
                    }
                    const bool blank = paragraph[i].isSpace();
                    const double advance = metrics.horizontalAdvance(paragraph.mid(i, end - i));
                    if (x > 0 && x + advance > room && !blank) {
                        if (onlyClosers)
                            return true;
                        x = 0;
                        onlyClosers = true;
                    }
                    if (!blank)
                        onlyClosers = onlyClosers && end == i + 1 && keepsWithPrevious(paragraph[i]);
                    x += advance;
                    i = end;
                }
                if (onlyClosers && x > 0)
                    return true;
            }
        }
    }
    return false;
}

// The least height of a row that shows its cells' texts in one line each; no row is made
// lower than a hand-written entry needs.
constexpr double HandwritingHeight = 14;
// An empty row without rules only spaces the form's items out: it may give its room down
// to this.
constexpr double SpacingHeight = 3;
// The highest row a spreadsheet file may hold (points).
constexpr double HighestRow = 409;
// The smallest size a value prints at on the paper (points), and the step a value too
// long for its page shrinks by.
constexpr double SmallestPrinted = 7;
constexpr double ShrinkStep = 0.5;
// The step of the sizes tried for a value whose closing marks would stand alone.
constexpr double SizeStep = 0.25;
// What a reader's page may take more than the rows' heights (rounding each row to its
// own units): the share of the paper's room that the rows leave free.
constexpr double PageSafety = 0.01;

double lineHeightOf(const QFont& font)
{
    return PointMetrics(font).lineSpacing();
}

// A wrapping value cell of a printable sheet: what it shows, where and in which font.
struct Wrapping {
    QString a1;
    xlsx::CellFont font; // size: the size it prints at
    double templateSize = 0;
    QString text;
    double width = 0;  // points its lines take
    double readerWidth = 0; // the same as LibreOffice lays the columns out
    QList<int> rows;   // its visible rows
    int lines = 1;
    double needed = 0; // the height its lines need

    // Measures the value's lines at the size asked for, or where a reader may set its
    // closing marks on a line of their own at that size, at the nearest size below it (not
    // below the smallest) where it may not, else (first measure only) at one up to a point
    // above it.
    void measure(double asked, double smallest, bool mayGrow)
    {
        const auto alone = [&](double size) {
            xlsx::CellFont at = font;
            at.size = size;
            return ClosersMayStandAlone(text, fontOf(at), readerWidth - ReaderPadding);
        };
        font.size = asked;
        if (alone(asked)) {
            QList<double> sizes;
            for (double size = asked - SizeStep; size >= smallest - 0.001; size -= SizeStep)
                sizes << size;
            if (mayGrow)
                for (double size = asked + SizeStep; size <= asked + 1.001; size += SizeStep)
                    sizes << size;
            for (const double size : sizes)
                if (!alone(size)) {
                    font.size = size;
                    break;
                }
        }
        const QFont f = fontOf(font);
        lines = WrappedLines(text, f, width - CellPadding);
        needed = lines * lineHeightOf(f) + RowPadding;
    }
};

// The scale a sheet prints at: its fixed scale, or, fitted to its paper, the scale that
// fits its columns across (and its rows down, as the form draws them).
double printScale(const xlsx::Sheet& sheet, const xlsx::Sheet::PageLayout& page, int lastColumn, int lastRow)
{
    if (!page.fitted)
        return page.scale > 0 ? page.scale : 1;
    double width = 0;
    for (int c = 1; c <= lastColumn; ++c)
        width += (sheet.columnWidth(c) * 8 + 5) * 0.75;
    double scale = 1;
    if (page.fitWidth > 0 && width > 0)
        scale = qMin(scale, page.fitWidth * (page.paperWidth - page.left - page.right) / width);
    if (page.fitHeight > 0) {
        double height = 0;
        for (int r = 1; r <= lastRow; ++r)
            if (!sheet.isRowHidden(r))
                height += sheet.rowHeight(r);
        if (height > 0)
            scale = qMin(scale, page.fitHeight * (page.paperHeight - page.top - page.bottom) / height);
    }
    return scale;
}

// Whether a row holds no text and no rule in the columns given: it only spaces items out.
bool isSpacing(const xlsx::Sheet& sheet, int row, int lastColumn, const QSet<int>& textRows)
{
    if (textRows.contains(row))
        return false;
    for (int c = 1; c <= lastColumn; ++c)
        if (sheet.borderRecord(xlsx::CellRef{row, c}.toA1()).contains(QLatin1String("style=")))
            return false;
    return true;
}

// The rows of one page of a sheet (a face of a form) fitted to the page's room: the rows of
// the wrapping values raised to their lines, the rows with room to spare giving it back
// (the rows with text down to one line, the empty rows down to what a hand-written entry
// needs, then the rows that only space items out), and where that is not enough, or a row
// would pass the highest a file holds, the value that needs the most lines shrunk step by
// step (never below the smallest printed size) until the page fits.
struct PageFit {
    const xlsx::Sheet& sheet;
    int first, last;
    double room;      // the page's room for its rows (points, as the sheet measures them)
    double smallest;  // the smallest size a value may take on this sheet
    int lastColumn;
    const QMap<int, double>& oneLine;
    const QSet<int>& textRows;
    QList<Wrapping*> wraps;

    QMap<int, double> heights; // row -> its height as fitted (visible rows only)

    void fit()
    {
        for (Wrapping* w : wraps)
            w->measure(w->font.size, smallest, true);
        QMap<int, bool> spacing; // decided when the page needs the spacing rows' room
        for (;;) {
            QMap<int, double> height, floor;
            for (int r = first; r <= last; ++r)
                if (!sheet.isRowHidden(r)) {
                    height[r] = sheet.rowHeight(r);
                    floor[r] = qMin(height[r], textRows.contains(r) ? qMax(HandwritingHeight, oneLine.value(r))
                                                                    : HandwritingHeight);
                }
            QSet<int> held; // rows of a value of several lines: they keep what it needs
            for (Wrapping* w : wraps) {
                if (w->lines < 2 || w->rows.isEmpty())
                    continue;
                double total = 0;
                for (int r : w->rows)
                    total += height[r];
                if (w->needed > total + 0.01)
                    height[w->rows.last()] += std::ceil((w->needed - total) * 4) / 4;
                if (w->rows.size() == 1) {
                    floor[w->rows.first()] = qMax(floor[w->rows.first()], qMin(height[w->rows.first()], w->needed));
                } else {
                    for (int r : w->rows)
                        held.insert(r);
                }
            }
            for (int r : held)
                floor[r] = height[r];
            double total = 0, spare = 0;
            for (auto it = height.cbegin(); it != height.cend(); ++it) {
                total += it.value();
                spare += it.value() - qMin(it.value(), floor[it.key()]);
            }
            // the spacing rows' room, asked for only when the rest does not do
            double spacingSpare = 0;
            QMap<int, double> spacingFloor;
            if (total - spare > room)
                for (auto it = height.cbegin(); it != height.cend(); ++it) {
                    const int r = it.key();
                    if (held.contains(r) || floor[r] <= SpacingHeight)
                        continue;
                    if (!spacing.contains(r))
                        spacing[r] = isSpacing(sheet, r, lastColumn, textRows);
                    if (spacing[r] && !oneLine.contains(r)) {
                        spacingFloor[r] = qMin(floor[r], qMax(SpacingHeight, 0.0));
                        spacingSpare += floor[r] - spacingFloor[r];
                    }
                }
            bool tooHigh = false;
            for (const double h : height)
                tooHigh = tooHigh || h > HighestRow;
            if ((total - spare - spacingSpare <= room && !tooHigh) || !shrinkOne(height)) {
                // give back what the page passes its room by: first the rows with room
                // above their floors, then the spacing rows
                double excess = total - room;
                if (excess > 0 && spare > 0) {
                    const double share = qMin(1.0, excess / spare);
                    for (auto it = height.begin(); it != height.end(); ++it)
                        it.value() -= (it.value() - qMin(it.value(), floor[it.key()])) * share;
                    excess -= spare * share;
                }
                if (excess > 0.001 && spacingSpare > 0) {
                    const double share = qMin(1.0, excess / spacingSpare);
                    for (auto it = spacingFloor.cbegin(); it != spacingFloor.cend(); ++it)
                        height[it.key()] -= (height[it.key()] - it.value()) * share;
                }
                for (auto it = height.begin(); it != height.end(); ++it)
                    it.value() = qMin(it.value(), HighestRow);
                heights = height;
                return;
            }
        }
    }

    // Shrinks the value whose lines raise its rows the most (one too high for a row first);
    // false when none can shrink.
    bool shrinkOne(const QMap<int, double>& height)
    {
        Wrapping* chosen = nullptr;
        double most = 0;
        bool chosenTooHigh = false;
        for (Wrapping* w : wraps) {
            if (w->lines < 2 || w->font.size <= smallest + 0.001)
                continue;
            double templateRows = 0;
            bool high = false;
            for (int r : w->rows) {
                templateRows += sheet.rowHeight(r);
                high = high || height.value(r) > HighestRow;
            }
            const double growth = w->needed - templateRows;
            if (growth <= 0.01 && !high)
                continue;
            if ((high && !chosenTooHigh) || (high == chosenTooHigh && growth > most)) {
                chosen = w;
                most = growth;
                chosenTooHigh = high;
            }
        }
        if (!chosen)
            return false;
        chosen->measure(qMax(smallest, chosen->font.size - ShrinkStep), smallest, false);
        return true;
    }
};

// The rows of a sheet that repeats its heading rows on every page, laid out over as many
// pages as they need: a page ends before the row (or the rows one merge holds together) that
// would pass its room, below the heading rows; rows without text after the last text go with
// the row before them, so that no page is left empty. The rows that start a page.
QList<int> FlowingPageStarts(const xlsx::Sheet& sheet, int lastRow, std::pair<int, int> titles, double room,
                             const QSet<int>& textRows, const QList<std::pair<QString, xlsx::Sheet::Range>>& ranges)
{
    // rows held to the row above them: inside a merge, within the heading rows, and every
    // row after the last that shows a text
    QSet<int> heldUp;
    for (const auto& [a1, range] : ranges)
        for (int r = range.first.row + 1; r <= range.last.row; ++r)
            heldUp.insert(r);
    for (int r = qMax(2, titles.first); r <= titles.second + 1; ++r)
        heldUp.insert(r);
    int lastText = 0;
    for (const int r : textRows)
        lastText = qMax(lastText, r);
    for (int r = lastText + 1; r <= lastRow; ++r)
        heldUp.insert(r);
    double titleHeight = 0;
    for (int r = titles.first; r <= titles.second; ++r)
        if (!sheet.isRowHidden(r))
            titleHeight += sheet.rowHeight(r);

    QList<int> starts;
    double used = 0;
    for (int r = 1; r <= lastRow;) {
        // the block of rows that stays on one page
        int end = r;
        while (end + 1 <= lastRow && heldUp.contains(end + 1))
            ++end;
        double block = 0;
        for (int b = r; b <= end; ++b)
            if (!sheet.isRowHidden(b))
                block += sheet.rowHeight(b);
        if (used + block > room && used > titleHeight + 0.001 && block > 0) {
            starts << r;
            used = titleHeight;
        }
        used += block;
        r = end + 1;
    }
    return starts;
}

// Whether a sheet's rows fit one page at its scale, or at a smaller one that prints its
// smallest text at 7 pt or more: the sheet then prints at that scale.
bool KeptOnOnePage(xlsx::Sheet& sheet, int lastRow, double scale, const xlsx::Sheet::PageLayout& page,
                   double smallestFont)
{
    double total = 0;
    for (int r = 1; r <= lastRow; ++r)
        if (!sheet.isRowHidden(r))
            total += sheet.rowHeight(r);
    if (total <= 0)
        return true;
    const double fits = (page.paperHeight - page.top - page.bottom) * (1 - PageSafety) / total;
    if (fits >= scale)
        return true;
    // whole percents, as a sheet's scale is written
    const double smaller = std::floor(fits * 100 + 1e-6) / 100;
    if (smaller * smallestFont < SmallestPrinted - 1e-6)
        return false;
    sheet.setPrintScale(smaller);
    return true;
}

// A page that ends inside a table ends with its rule: the line the next row's top draws,
// which a reader prints only on the next page, is also drawn as the bottom of the page's
// last row.
void CloseTheTablesAbove(xlsx::Sheet& sheet, const QList<int>& starts, int lastColumn)
{
    for (const int start : starts) {
        int last = start - 1;
        while (last > 1 && sheet.isRowHidden(last))
            --last;
        for (int c = 1; c <= lastColumn; ++c) {
            const QString below = xlsx::CellRef{start, c}.toA1();
            const QString above = xlsx::CellRef{last, c}.toA1();
            const xlsx::LineStyle rule = sheet.topBorder(below);
            if (rule != xlsx::LineStyle::None && sheet.bottomBorder(above) == xlsx::LineStyle::None)
                sheet.setBottomBorder(last, c, rule);
        }
    }
}

} // namespace

void FitWrappedRows(xlsx::Workbook& book, const xlsx::Sheet& data)
{
    for (const QString& name : book.sheetNames()) {
        if (name == cellmap::DataSheetName)
            continue;
        xlsx::Sheet& sheet = book.requireSheet(name);
        QMap<int, double> oneLine; // row -> the height of one line of its largest font
        QSet<int> textRows;        // rows that show a text
        std::vector<Wrapping> wraps;
        QList<std::pair<QString, xlsx::Sheet::Range>> ranges; // every used cell's range
        int lastColumn = 0;
        double smallestFont = std::numeric_limits<double>::max(); // of the cells that show a text
        for (const QString& a1 : sheet.usedCells()) {
            const xlsx::CellRef at = xlsx::CellRef::fromA1(a1);
            const xlsx::Sheet::Range range = sheet.mergedRange(at.row, at.column);
            ranges.append({a1, range});
            lastColumn = qMax(lastColumn, range.last.column);
            const xlsx::CellFont cellFont = sheet.font(a1);
            smallestFont = qMin(smallestFont, cellFont.size);
            const QFont font = fontOf(cellFont);
            oneLine[at.row] = qMax(oneLine.value(at.row), lineHeightOf(font) + RowPadding);
            textRows.insert(at.row);
            const xlsx::CellValue cell = sheet.cell(a1);
            if (cell.formula.isEmpty() || sheet.isRowHidden(at.row) || !sheet.wrapsText(a1))
                continue;
            const std::optional<QString> text = ShownText(cell.formula, data);
            if (!text || text->trimmed().isEmpty())
                continue;
            Wrapping w;
            w.a1 = a1;
            w.font = cellFont;
            w.templateSize = cellFont.size;
            w.text = *text;
            for (int c = range.first.column; c <= range.last.column; ++c) {
                w.width += columnPoints(sheet, c);
                w.readerWidth += sheet.columnWidth(c) * ReaderCharacter;
            }
            for (int r = range.first.row; r <= range.last.row; ++r)
                if (!sheet.isRowHidden(r))
                    w.rows << r;
            if (!w.rows.isEmpty())
                wraps.push_back(w);
        }
        if (wraps.empty())
            continue;

        const xlsx::Sheet::PageLayout page = sheet.pageLayout();
        const int lastRow = qMax(sheet.lastRow(), wraps.back().rows.last());
        const double scale = printScale(sheet, page, lastColumn, lastRow);
        const double smallest = std::ceil(SmallestPrinted / scale * 4 - 1e-6) / 4;
        const double paperRoom = (page.paperHeight - page.top - page.bottom) / scale * (1 - PageSafety);
        // a sheet that repeats its heading rows on every page goes on to further pages
        // rather than shrink its values: its rows are fitted as one run, then laid out
        const std::pair<int, int> titles = sheet.printTitleRows();
        const bool flows = titles.second > 0;
        QList<int> starts{1};
        if (!flows)
            starts << sheet.pageBreakRows();
        QSet<int> several; // rows that show a value of several lines
        QMap<int, double> fitted;
        for (qsizetype p = 0; p < starts.size(); ++p) {
            const int first = starts[p];
            const int last = p + 1 < starts.size() ? starts[p + 1] - 1 : lastRow;
            PageFit fit{sheet, first, last, 0, smallest, lastColumn, oneLine, textRows, {}, {}};
            double templateHeight = 0;
            for (int r = first; r <= last; ++r)
                if (!sheet.isRowHidden(r))
                    templateHeight += sheet.rowHeight(r);
            // the paper's room at the sheet's scale (a sheet fitted to its paper keeps the
            // scale the form prints at)
            fit.room = flows ? std::numeric_limits<double>::max() : qMax(templateHeight, paperRoom);
            for (Wrapping& w : wraps)
                if (w.rows.first() >= first && w.rows.first() <= last)
                    fit.wraps << &w;
            if (fit.wraps.isEmpty())
                continue;
            fit.fit();
            for (auto it = fit.heights.cbegin(); it != fit.heights.cend(); ++it)
                if (std::abs(it.value() - sheet.rowHeight(it.key())) > 0.001)
                    fitted[it.key()] = it.value();
            for (const Wrapping* w : fit.wraps)
                if (w->lines >= 2)
                    for (int r : w->rows)
                        several.insert(r);
        }
        for (auto it = fitted.cbegin(); it != fitted.cend(); ++it)
            sheet.setRowHeight(it.key(), std::round(it.value() * 100) / 100);
        for (const Wrapping& w : wraps)
            if (w.font.size != w.templateSize)
                sheet.setFont(w.a1, w.font);
        if (flows && !KeptOnOnePage(sheet, lastRow, scale, page, smallestFont)) {
            const QList<int> pageStarts = FlowingPageStarts(sheet, lastRow, titles, paperRoom, textRows, ranges);
            sheet.setPageBreakRows(pageStarts);
            CloseTheTablesAbove(sheet, pageStarts, lastColumn);
        }
        // a row of several lines starts every text of it on its first line, as a label
        // beside a wrapped value
        if (!several.isEmpty())
            for (const auto& [a1, range] : ranges)
                for (int r = range.first.row; r <= range.last.row; ++r)
                    if (several.contains(r)) {
                        sheet.setTopAligned(range.first.row, range.first.column);
                        break;
                    }
    }
}
