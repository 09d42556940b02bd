#include "output/wrappedrows.h"

#include "output/cellmap.h"
#include "platform/xlsx.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

// Measuring in points: a device of 72 dots an inch.
const QPaintDevice* pointDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(72 / 0.0254));
        image.setDotsPerMeterY(qRound(72 / 0.0254));
        return image;
    }();
    return &device;
}

QFont fontOf(const xlsx::CellFont& cell)
{
    QFont font(cell.name);
    font.setPointSizeF(cell.size);
    font.setBold(cell.style.contains(QStringLiteral("太字")));
    font.setItalic(cell.style.contains(QStringLiteral("斜体")));
    return font;
}

// A column's width in points as the narrower reader lays it out: LibreOffice gives each
// character of the default font 6.1 points; a reader that counts a digit of 8 pixels at 96
// dots an inch and adds 5 pixels gives more.
double columnPoints(const xlsx::Sheet& sheet, int column)
{
    const double characters = sheet.columnWidth(column);
    return qMin(characters * 6.1, (characters * 8 + 5) * 0.75);
}

// What a spreadsheet program keeps clear inside a cell, left and right together (points).
constexpr double CellPadding = 4;
// Above and below the lines of a row (points).
constexpr double RowPadding = 3;

bool isWordCharacter(QChar c)
{
    return c.unicode() < 0x80 && !c.isSpace();
}

// Characters that may not start a line: they stay with the character before them.
bool keepsWithPrevious(QChar c)
{
    static const QString closing = QStringLiteral("、。，．）」』】〕’”・ーぁぃぅぇぉっゃゅょァィゥェォッャュョ々ヽヾゝゞ,.)]}:;!?％%");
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
    const QFontMetricsF metrics(font, pointDevice());
    int lines = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        ++lines;
        double x = 0;
        for (qsizetype i = 0; i < paragraph.size();) {
            // the piece that does not break: a run of Latin letters and digits, or one
            // character with the closing marks that follow it
            qsizetype end = i + 1;
            if (isWordCharacter(paragraph[i]))
                while (end < paragraph.size() && isWordCharacter(paragraph[end]))
                    ++end;
            while (end < paragraph.size() && keepsWithPrevious(paragraph[end]))
                ++end;
            const double piece = metrics.horizontalAdvance(paragraph.mid(i, end - i));
            if (x > 0 && x + piece > width) {
                ++lines;
                x = paragraph[i].isSpace() ? 0 : piece;
            } else {
                x += piece;
            }
            i = end;
        }
    }
    return lines;
}

namespace {

// The least height of a row that shows its cells' texts in one line each; no row is made
// lower than a hand-written entry needs.
constexpr double HandwritingHeight = 14;

// A page of a sheet that grew by its wrapped values gives the growth back from its rows with
// room to spare (each down to one line of its largest font), so that the page still fits its
// paper as the form draws it; the rows that grew keep their heights.
void GiveBackGrowth(xlsx::Sheet& sheet, const QMap<int, double>& grown, const QMap<int, double>& oneLine)
{
    QList<int> starts{1};
    starts << sheet.pageBreakRows();
    const int lastRow = qMax(sheet.lastRow(), grown.isEmpty() ? 0 : grown.lastKey());
    for (qsizetype p = 0; p < starts.size(); ++p) {
        const int first = starts[p];
        const int last = p + 1 < starts.size() ? starts[p + 1] - 1 : lastRow;
        double growth = 0;
        for (auto it = grown.lowerBound(first); it != grown.cend() && it.key() <= last; ++it)
            growth += it.value();
        if (growth <= 0)
            continue;
        QMap<int, double> spare;
        double total = 0;
        for (int r = first; r <= last; ++r) {
            if (grown.contains(r) || sheet.isRowHidden(r))
                continue;
            const double room = sheet.rowHeight(r) - qMax(HandwritingHeight, oneLine.value(r));
            if (room > 0.01) {
                spare.insert(r, room);
                total += room;
            }
        }
        const double share = total > 0 ? qMin(1.0, growth / total) : 0;
        for (auto it = spare.cbegin(); it != spare.cend(); ++it)
            sheet.setRowHeight(it.key(), sheet.rowHeight(it.key()) - it.value() * share);
    }
}

} // namespace

void FitWrappedRows(xlsx::Workbook& book, const xlsx::Sheet& data)
{
    for (const QString& name : book.sheetNames()) {
        if (name == cellmap::DataSheetName)
            continue;
        xlsx::Sheet& sheet = book.requireSheet(name);
        QMap<int, double> grown;   // row -> the points it grew
        QMap<int, double> oneLine; // row -> the height of one line of its largest font
        QSet<int> several;         // rows that show a value of several lines
        for (const QString& a1 : sheet.usedCells()) {
            const xlsx::CellRef at = xlsx::CellRef::fromA1(a1);
            const QFont font = fontOf(sheet.font(a1));
            const double lineHeight = QFontMetricsF(font, pointDevice()).lineSpacing();
            oneLine[at.row] = qMax(oneLine.value(at.row), lineHeight + RowPadding);
            const xlsx::CellValue cell = sheet.cell(a1);
            if (cell.formula.isEmpty() || sheet.isRowHidden(at.row) || !sheet.wrapsText(a1))
                continue;
            const std::optional<QString> text = ShownText(cell.formula, data);
            if (!text || text->trimmed().isEmpty())
                continue;
            const xlsx::Sheet::Range range = sheet.mergedRange(at.row, at.column);
            double width = 0;
            for (int c = range.first.column; c <= range.last.column; ++c)
                width += columnPoints(sheet, c);
            const int lines = WrappedLines(*text, font, width - CellPadding);
            if (lines < 2)
                continue; // one line: the row is as the form draws it
            const double needed = lines * lineHeight + RowPadding;
            double height = 0;
            int last = 0;
            for (int r = range.first.row; r <= range.last.row; ++r)
                if (!sheet.isRowHidden(r)) {
                    height += sheet.rowHeight(r);
                    last = r;
                    several.insert(r);
                }
            if (last > 0 && needed > height + 0.01) {
                const double more = std::ceil((needed - height) * 4) / 4;
                sheet.setRowHeight(last, sheet.rowHeight(last) + more);
                grown[last] += more;
            }
        }
        GiveBackGrowth(sheet, grown, oneLine);
        // a row of several lines starts every text of it on its first line, as a label
        // beside a wrapped value
        if (!several.isEmpty())
            for (const QString& a1 : sheet.usedCells()) {
                const xlsx::CellRef at = xlsx::CellRef::fromA1(a1);
                const xlsx::Sheet::Range range = sheet.mergedRange(at.row, at.column);
                for (int r = range.first.row; r <= range.last.row; ++r)
                    if (several.contains(r)) {
                        sheet.setTopAligned(at.row, at.column);
                        break;
                    }
            }
    }
}
