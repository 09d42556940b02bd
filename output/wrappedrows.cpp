#include "output/wrappedrows.h"

#include "output/cellmap.h"
#include "platform/xlsx.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QRegularExpression>

#include <bitset>
#include <cmath>
#include <limits>
#include <memory>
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

// A font's figures in points. A character's advance does not depend on the text around it
// (the forms' fonts set no pairs closer) nor on the width it is laid out in: each is
// measured once per font and size, and a text's advance is the sum of its characters'.
class PointMetrics {
public:
    explicit PointMetrics(const QFont& font) : m_font(&fontFor(font)) {}
    double advance(QStringView text) const
    {
        double sum = 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            sum += advanceAt(text, i);
        return sum;
    }
    double horizontalAdvance(const QString& text) const { return advance(text); }
    // The advance of the character at i (a surrogate pair's on its first half, 0 on its
    // second).
    double advanceAt(QStringView text, qsizetype i) const
    {
        const QChar c = text[i];
        if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            return 0;
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        auto it = m_font->advances.constFind(code);
        if (it == m_font->advances.cend())
            it = m_font->advances.insert(code, m_font->metrics.horizontalAdvance(text.mid(i, pair ? 2 : 1).toString()) / DotsAPoint);
        return it.value();
    }
    double lineSpacing() const { return m_font->lineSpacing; }

private:
    struct Font {
        QFontMetricsF metrics;
        double lineSpacing;
        QHash<char32_t, double> advances;
    };
    static Font& fontFor(const QFont& font)
    {
        static QHash<QString, std::shared_ptr<Font>> fonts;
        std::shared_ptr<Font>& one = fonts[font.key()];
        if (!one) {
            QFontMetricsF metrics(font, fineDevice());
            one = std::make_shared<Font>(Font{metrics, metrics.lineSpacing() / DotsAPoint, {}});
        }
        return *one;
    }
    Font* m_font;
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
constexpr double ReaderPadding = 3;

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

// A set of characters looked up at once (the breaking asks for each character it passes).
class CharacterSet {
public:
    explicit CharacterSet(QStringView characters)
    {
        for (const QChar c : characters)
            m_in.set(c.unicode());
    }
    bool contains(QChar c) const { return m_in.test(c.unicode()); }

private:
    std::bitset<0x10000> m_in;
};

// Characters that may not end a line: they go with the character after them.
bool keepsWithNext(QChar c)
{
    static const CharacterSet opening(u"（「『【〔［｛〈《｢([{‘“");
    return opening.contains(c);
}

// What the reader's breaking may take more than the measure, in ems of the font: its
// lines break before a piece that the fonts' metrics still set on them (LibreOffice
// lays its lines out in its own units and keeps more marks with their neighbours).
constexpr double LineMargin = 1.0;

// Characters that may not start a line: they stay with the character before them.
bool keepsWithPrevious(QChar c)
{
    static const CharacterSet closing(u"、。，．）」』】〕〉》］｝’”・ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々ヽヾゝゞ゛゜！？：；…‥"
                                      u"｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ,.)]}:;!?％%");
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
        if (!QStringView(m_s).mid(m_at).startsWith(what))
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
                    const double one = metrics.advance(QStringView(&c, 1));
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

// How LibreOffice breaks the lines of a wrapped cell: it fills each line as far as its width
// goes, and where a character does not fit it breaks as the script of the text before that
// character breaks. A value's characters fall into runs of one script: Latin (the half-width
// characters, × and the other Latin letters), Asian (kana, kanji, the Japanese marks 、。・ー
// （「, the full-width forms, 々 ㈱ ℃ ～) and, taking the script of the text before them,
// blanks and the common symbols (① ■ ※ … “). After Asian text it breaks right before the
// character: between any two characters, the sheets' cells not applying the list of
// characters that may not start or end a line, so that a closing mark or a small kana may
// start a line and an opening mark end one. After Latin text (the character that does not
// fit may be the first Asian one after it) it goes back to where Latin text breaks: at a
// blank, after a hyphen (before a figure too where a word ends in it) or a slash (not one
// between figures), or where Asian text meets the run; never before a closing mark, a small
// kana or ー (not even after a blank), nor between a word and an opening mark or a symbol
// next to it, nor between a closing mark and a word; and only where none of these is on the
// line, between its characters. A blank at a line's end hangs past it. It sets a closing
// bracket and an opening one after it closer than the fonts' widths.
bool isHalfWidth(QChar c)
{
    return c.unicode() < 0x80;
}

enum class Script { Latin, Asian, Weak };

Script scriptOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u' ' || u == 0xA0)
        return Script::Weak;
    if (u < 0x0590)
        return Script::Latin;
    if (u >= 0x2000 && u < 0x2E80 && !(u >= 0x2100 && u < 0x2150))
        return Script::Weak; // (the letter-like symbols, ℃ among them, are Asian)
    return Script::Asian;
}

// Whether the text before i (0 < i) is Latin as the reader's runs of one script take it:
// the character before i, or where that takes the script of the text before it, the
// nearest that does not (the first after it at the start of a line of the value's own).
bool readerBreaksAsLatin(QStringView text, qsizetype i)
{
    for (qsizetype k = i - 1; k >= 0 && text[k] != u'\n'; --k)
        if (const Script s = scriptOf(text[k]); s != Script::Weak)
            return s == Script::Latin;
    for (qsizetype k = i; k < text.size() && text[k] != u'\n'; ++k)
        if (const Script s = scriptOf(text[k]); s != Script::Weak)
            return s == Script::Latin;
    return true;
}

// A character Latin text keeps with the word beside it: a Latin one but the blank, or a
// common symbol (①, ■, ※).
bool isWordLike(QChar c)
{
    return c != u' ' && c.unicode() != 0xA0 && scriptOf(c) != Script::Asian;
}

// How much closer than its width the reader may set the character at i (ems): a closing
// bracket before an opening one, by up to half a character.
double readerCompression(QStringView text, qsizetype i)
{
    static const CharacterSet closing(u"）」』】〕〉》］｝"), opening(u"（「『【〔〈《［｛");
    return i + 1 < text.size() && closing.contains(text[i]) && opening.contains(text[i + 1]) ? 0.5 : 0;
}

// Whether the reader breaks before at (0 < at), walking back from a character that does not
// fit after Latin text: inside a run, where it meets Asian text, or at a blank.
bool readerMayBreakBefore(QStringView p, qsizetype at)
{
    const QChar before = p[at - 1], c = p[at];
    if (c == u' ')
        return false;
    // (not before a closing mark, a small kana, ー or a full-width blank, even after a blank)
    if (keepsWithPrevious(c) || c == u'\u3000')
        return false;
    if (before == u' ')
        return true;
    if (isHalfWidth(c) && isHalfWidth(before)) {
        // (a hyphen before a figure is a minus sign unless a word ends in it: 33-2 breaks
        // after it, -5 does not; a slash between figures, 4/10, holds them together)
        const bool joins = at >= 2 && p[at - 2].isLetterOrNumber();
        return (before == u'-' && (!c.isDigit() || joins)) || (before == u'/' && !(c.isDigit() && at >= 2 && p[at - 2].isDigit()));
    }
    // a word keeps the opening mark after it and the symbols beside it
    if (isWordLike(before) && (keepsWithNext(c) || isWordLike(c)))
        return false;
    // nor after an opening mark, nor between a closing one and a word (「、852番」 keeps the
    // comma's number with it)
    static const CharacterSet closingMarks(u"、。，．）」』】〕〉》］｝");
    return !keepsWithNext(before) && !(isWordLike(c) && closingMarks.contains(before));
}

// A value's characters as the reader measures them at one size: each character's advance
// and how much closer it may be set, measured once for every width and way tried.
class ReaderText {
public:
    ReaderText(const QString& text, const QFont& font) : m_text(text)
    {
        const PointMetrics metrics(font);
        const double em = font.pointSizeF();
        m_advance.resize(text.size());
        m_closer.resize(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_advance[i] = metrics.advanceAt(text, i);
            m_closer[i] = readerCompression(text, i) * em;
            m_total += m_advance[i];
        }
    }

    const QString& text() const { return m_text; }
    double total() const { return m_total; }
    double advance(qsizetype from, qsizetype to) const
    {
        double sum = 0;
        for (qsizetype i = from; i < to; ++i)
            sum += m_advance[i];
        return sum;
    }

    // The lines [from, to) in a room of the given width (points), each character set closer
    // by the share given of what the reader may take from it (0: the fonts' widths).
    QList<std::pair<qsizetype, qsizetype>> lines(double room, double closer) const
    {
        QList<std::pair<qsizetype, qsizetype>> out;
        const qsizetype n = m_text.size();
        qsizetype start = 0;
        double x = 0;
        for (qsizetype i = 0; i <= n; ++i) {
            if (i == n || m_text[i] == u'\n') {
                out.append({start, i});
                start = i + 1;
                x = 0;
                continue;
            }
            const double a = m_advance[i] - closer * m_closer[i];
            if (m_text[i] != u' ' && x + a > room && i > start) {
                qsizetype at = i;
                if (readerBreaksAsLatin(m_text, i)) {
                    qsizetype q = i;
                    while (q > start && !readerMayBreakBefore(m_text, q))
                        --q;
                    if (q > start)
                        at = q;
                }
                out.append({start, at});
                start = at;
                x = 0;
                i = at - 1;
                continue;
            }
            x += a;
        }
        return out;
    }

private:
    QString m_text;
    QList<double> m_advance, m_closer;
    double m_total = 0;
};

// The widths the reader's room is tried at around the one computed (it measures columns in
// its own units and keeps 2-4 points of a cell clear): within this of it for the lines a
// row needs, within the closer one for where its lines break.
constexpr double ReaderRoomSpread = 2, ReaderBreakSpread = 1, ReaderRoomStep = 0.5;

// Each way the reader may lay the text out within spread of this room, its characters set
// closer by each share given: the lines of each.
template<typename Each>
void eachReaderLayout(const ReaderText& t, double room, double spread, std::initializer_list<double> closers, Each each)
{
    for (const double closer : closers)
        for (double r = room - spread; r <= room + spread + 1e-6; r += ReaderRoomStep)
            each(t.lines(r, closer));
}

// The spans of a text that are read as one word: a number or code with its letters (half-
// or full-width) and its 第, 号 or 番, a lot number (1234番5), a date's figures
// (7年4月10日); and a person's name, the last words of a value parted by blanks (two, or
// three Latin ones) when they are short and hold no figure.
QList<std::pair<qsizetype, qsizetype>> unitsOf(const QString& text)
{
    static const QRegularExpression unit(QStringLiteral(
        "第?(?:[0-9０-９A-Za-zＡ-Ｚａ-ｚ]+(?:[-－.．,，/:：][0-9０-９A-Za-zＡ-Ｚａ-ｚ]+)*(?:番地|番|号|年|月|日)?)+"));
    static const QRegularExpression name(QStringLiteral(
        "(?:^|[ 　])((?:[^\\s　0-9０-９]{1,8}[ 　]){1,2}[^\\s　0-9０-９]{1,8})$"));
    QList<std::pair<qsizetype, qsizetype>> out;
    for (auto it = unit.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() >= 2)
            out.append({m.capturedStart(), m.capturedEnd()});
    }
    if (const QRegularExpressionMatch m = name.match(text); m.hasMatch()) {
        // two words, or three when they are Latin
        const QString words = m.captured(1);
        qsizetype from = m.capturedStart(1);
        static const QRegularExpression blank(QStringLiteral("[ 　]"));
        if (!std::all_of(words.cbegin(), words.cend(), isHalfWidth) && words.count(blank) > 1)
            from += words.indexOf(blank) + 1;
        out.append({from, m.capturedEnd(1)});
    }
    return out;
}

// Whether a line starting at `at` after one starting at `lineStart` starts badly: before a
// closing mark, after an opening one (blanks at the line's end hang), or inside a unit a
// line of the smallest size (its share of this size given) would hold whole. The count of
// what is bad there.
int badBreaksAt(const ReaderText& t, qsizetype lineStart, qsizetype at,
                const QList<std::pair<qsizetype, qsizetype>>& units, double room, double smallestShare)
{
    const QString& text = t.text();
    int bad = keepsWithPrevious(text[at]) ? 1 : 0;
    qsizetype last = at - 1;
    while (last > lineStart && text[last].isSpace())
        --last;
    if (last >= lineStart && keepsWithNext(text[last]))
        ++bad;
    for (const auto& [from, to] : units)
        if (from < at && at < to && t.advance(from, to) * smallestShare <= room - ReaderBreakSpread)
            ++bad;
    return bad;
}

} // namespace

QStringList ReaderLines(const QString& text, const QFont& font, double room, bool closer)
{
    const ReaderText t(text, font);
    QStringList out;
    for (const auto& [from, to] : t.lines(room, closer ? 1 : 0))
        out << text.mid(from, to - from);
    return out;
}

int ReaderBadBreaks(const QString& text, const QFont& font, double room, double smallestShare, bool nearby)
{
    const double spread = nearby ? ReaderBreakSpread : 0;
    const ReaderText t(text, font);
    if (t.total() <= room - spread && !text.contains(u'\n'))
        return 0; // one line in every way
    const QList<std::pair<qsizetype, qsizetype>> units = unitsOf(text);
    int most = 0;
    eachReaderLayout(t, room, spread, {0.0, 1.0}, [&](const QList<std::pair<qsizetype, qsizetype>>& lines) {
        int bad = 0;
        for (qsizetype l = 0; l + 1 < lines.size(); ++l)
            if (lines[l].second != lines[l + 1].first - 1) // (not a line end of the value's own)
                bad += badBreaksAt(t, lines[l].first, lines[l].second, units, room, smallestShare);
        most = qMax(most, bad);
    });
    return most;
}

int ReaderLineCount(const QString& text, const QFont& font, double room)
{
    const ReaderText t(text, font);
    if (t.total() <= room - ReaderRoomSpread && !text.contains(u'\n'))
        return 1;
    qsizetype most = 0;
    eachReaderLayout(t, room, ReaderRoomSpread, {0.0, 1.0}, [&](const QList<std::pair<qsizetype, qsizetype>>& lines) { most = qMax(most, lines.size()); });
    return int(most);
}

namespace {

// Whether a line may start at i (0 < i < size) when the program breaks a value itself:
// strict keeps closing marks with the character before them, opening marks with the one
// after them, a run of half-width characters and a unit a line holds whole; tidy keeps the
// marks and the units; numbers keeps the marks and the units that hold a figure; units
// keeps those and the opening marks, a closing mark going to the next line rather than a
// number broken; marks keeps only the marks; at the last, anywhere but inside a character.
enum class BreakRule { Strict, Tidy, Numbers, Units, Marks, Anywhere };

bool mayStartLine(QStringView text, qsizetype i, BreakRule rule, const QList<std::pair<qsizetype, qsizetype>>& units,
                  const ReaderText& t, double limit)
{
    const QChar before = text[i - 1], c = text[i];
    if (c.isLowSurrogate() && before.isHighSurrogate())
        return false;
    if (c.isSpace() || c == u'\n' || before == u'\n')
        return false; // blanks hang at the end of the line before
    if (rule == BreakRule::Anywhere)
        return true;
    if (keepsWithNext(before) || (keepsWithPrevious(c) && rule != BreakRule::Units))
        return false;
    if (rule == BreakRule::Marks)
        return true;
    if (rule == BreakRule::Strict && isWordCharacter(before) && isWordCharacter(c))
        return false;
    const bool numbersOnly = rule == BreakRule::Numbers || rule == BreakRule::Units;
    for (const auto& [from, to] : units)
        if (from < i && i < to && t.advance(from, to) <= limit &&
            (!numbersOnly || std::any_of(text.begin() + from, text.begin() + to, [](QChar d) { return d.isDigit(); })))
            return false;
    return true;
}

} // namespace

QList<qsizetype> OwnLineStarts(const QString& text, const QFont& font, double limit)
{
    const ReaderText t(text, font);
    const QList<std::pair<qsizetype, qsizetype>> units = unitsOf(text);
    QList<qsizetype> starts;
    qsizetype start = 0;
    while (start < text.size()) {
        // the farthest the line reaches: its characters (blanks at its end hang) inside the limit
        qsizetype end = start;
        double x = 0;
        while (end < text.size() && text[end] != u'\n') {
            const double a = t.advance(end, end + 1);
            if (!text[end].isSpace() && x + a > limit && end > start)
                break;
            x += a;
            ++end;
        }
        if (end >= text.size())
            break;
        if (text[end] == u'\n') {
            start = end + 1; // a line end of the value's own
            continue;
        }
        qsizetype at = 0;
        for (const BreakRule rule : {BreakRule::Strict, BreakRule::Tidy, BreakRule::Numbers, BreakRule::Units,
                                      BreakRule::Marks, BreakRule::Anywhere}) {
            for (qsizetype i = end; i > start && !at; --i)
                if (mayStartLine(text, i, rule, units, t, limit))
                    at = i;
            if (at)
                break;
        }
        if (!at)
            at = end; // (inside a character only where a line holds no more than it)
        starts << at;
        start = at;
    }
    return starts;
}

namespace {

// How many of the lines the output starts itself start badly: before a closing mark, after
// an opening one, inside a unit a line of the smallest size (its share of this size given)
// would hold whole.
int ownBadBreaks(const QString& text, const QList<qsizetype>& starts, const QFont& font, double room, double smallestShare)
{
    const ReaderText t(text, font);
    const QList<std::pair<qsizetype, qsizetype>> units = unitsOf(text);
    int bad = 0;
    qsizetype lineStart = 0;
    for (const qsizetype at : starts) {
        bad += badBreaksAt(t, lineStart, at, units, room, smallestShare);
        lineStart = at;
    }
    return bad;
}

} // namespace

QString WithLineFeeds(const QString& text, const QList<qsizetype>& starts)
{
    QString out = text;
    for (auto it = starts.crbegin(); it != starts.crend(); ++it)
        out.insert(*it, u'\n');
    return out;
}

QString FormulaWithLineFeeds(const QString& formula, const QList<qsizetype>& starts, qsizetype length)
{
    const QString f = u'(' + formula + u')';
    QStringList pieces;
    qsizetype from = 0;
    for (const qsizetype at : starts) {
        pieces << QStringLiteral("MID(%1,%2,%3)").arg(f).arg(from + 1).arg(at - from);
        from = at;
    }
    if (length < 0)
        pieces << QStringLiteral("MID(%1,%2,LEN(%1))").arg(f).arg(from + 1);
    else
        pieces << QStringLiteral("MID(%1,%2,%3)").arg(f).arg(from + 1).arg(length - from);
    return pieces.join(QStringLiteral("&CHAR(10)&"));
}

namespace {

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
// The step of the sizes tried for a value the reader would break badly (LibreOffice sets
// sizes in twentieths of a point; a finer step finds more sizes whose lines break well).
constexpr double SizeStep = 0.1;
// What a reader's page may take more than the rows' heights (rounding each row to its
// own units): the share of the paper's room that the rows leave free.
constexpr double PageSafety = 0.01;
// What a line the program breaks itself keeps clear beyond the reader's clearance (ems).
constexpr double OwnBreakSafety = 0.25;

double lineHeightOf(const QFont& font)
{
    return PointMetrics(font).lineSpacing();
}

// The line height of a cell's font, found once for each font and size.
double lineHeightOf(const xlsx::CellFont& cell)
{
    static QHash<QString, double> known;
    const QString key = cell.name + u'\t' + cell.style + u'\t' + QChar(char16_t(qRound(cell.size * 100) & 0xFFFF));
    if (const auto it = known.constFind(key); it != known.cend())
        return it.value();
    return known.insert(key, lineHeightOf(fontOf(cell))).value();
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
    QList<qsizetype> starts; // where the program starts its lines itself (none: the reader breaks it)
    bool endCut = false; // its blanks at the end left out of what it shows

    // Measures the value's lines at the size asked for, or where a reader would break it
    // badly at that size (a line starting with a closing mark or ending with an opening one,
    // a number, lot, date or name broken that a line holds whole), at the nearest size below
    // it (not below the smallest) where it would not, else (first measure only) at one up to
    // a point above it: first where it would not at any width near the reader's, then where
    // it would not at the reader's width itself; where every size breaks it so, at the size
    // asked with its lines broken by the output itself (or, where it cannot break them, at
    // the size that breaks it least). A size clean only at the reader's width itself has its
    // lines broken by the output too.
    void measure(double asked, double smallest, bool mayGrow)
    {
        const double room = readerWidth - ReaderPadding;
        const auto bad = [&](double size, bool nearby) {
            xlsx::CellFont at = font;
            at.size = size;
            return ReaderBadBreaks(text, fontOf(at), room, smallest / size, nearby);
        };
        font.size = asked;
        starts.clear();
        bool clean = true; // at the size chosen, at any width near the reader's
        if (int least = bad(asked, true); least > 0) {
            clean = false;
            // (in twentieths of a point, as the reader keeps them)
            const auto twentieths = [](double size) { return std::round(size * 20) / 20; };
            QList<double> sizes;
            for (int k = 1; asked - k * SizeStep >= smallest - 0.001; ++k)
                sizes << twentieths(asked - k * SizeStep);
            if (mayGrow)
                for (int k = 1; k * SizeStep <= 1.001; ++k)
                    sizes << twentieths(asked + k * SizeStep);
            for (const bool nearby : {true, false}) {
                if (!nearby && (least = bad(asked, false)) == 0) {
                    font.size = asked;
                    break;
                }
                double best = asked;
                for (const double size : sizes)
                    if (const int n = bad(size, nearby); n < least) {
                        least = n;
                        best = size;
                        if (n == 0)
                            break;
                    }
                // the least bad near the reader's width, unless a size is clean at it
                if (nearby || least == 0)
                    font.size = best;
                if (least == 0)
                    break;
            }
            // where no size is clean, the value's lines broken by the output itself, at the
            // nearest size below the one asked where it breaks them well (or the one asked),
            // else at the least bad size as LibreOffice breaks it
            if (least > 0) {
                const double leastBad = font.size;
                QList<double> below{asked};
                for (int k = 1; asked - k * ShrinkStep >= smallest - 0.001; ++k)
                    below << asked - k * ShrinkStep;
                if (below.last() > smallest + 0.001)
                    below << smallest; // (the smallest size itself, off the steps' grid)
                double chosen = -1;
                for (const double size : below) {
                    font.size = size;
                    if (const int n = breakItself(fontOf(font), smallest); n == 0) {
                        chosen = size;
                        break;
                    }
                }
                if (chosen < 0) {
                    font.size = asked;
                    if (breakItself(fontOf(font), smallest) < 0)
                        font.size = leastBad;
                }
                clean = true;
            } else if (font.size != asked) {
                clean = bad(font.size, true) == 0;
            }
        }
        const QFont f = fontOf(font);
        // clean only at the reader's width itself: broken by the output where it breaks well
        if (!clean && breakItself(f, smallest) != 0)
            starts.clear();
        const QString shown = WithLineFeeds(text, starts);
        // the lines as the narrower reader measures them, or as LibreOffice breaks them; a
        // value the output breaks itself takes the lines it is broken into, each short
        // enough that LibreOffice does not break it again
        lines = starts.isEmpty() ? qMax(WrappedLines(shown, f, width - CellPadding), ReaderLineCount(shown, f, room))
                                 : ReaderLineCount(shown, f, room);
        needed = lines * lineHeightOf(f) + RowPadding;
    }

    // Breaks the value's lines itself where LibreOffice would break them badly: at the
    // places a Japanese form breaks them, each line short enough that LibreOffice does not
    // break it again (a text with characters outside the basic plane is left to the reader).
    // The lines it starts badly, where a line holds nothing up to a better place; -1 where
    // it cannot break them.
    int breakItself(const QFont& f, double smallest)
    {
        starts.clear();
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); }))
            return -1;
        const double room = readerWidth - ReaderPadding;
        const double em = f.pointSizeF();
        double limit = qMin(room - ReaderRoomSpread, width - CellPadding) - OwnBreakSafety * em;
        for (int attempt = 0; attempt < 4 && limit > em; ++attempt, limit -= OwnBreakSafety * em) {
            const QList<qsizetype> own = OwnLineStarts(text, f, limit);
            const QString shown = WithLineFeeds(text, own);
            if (ReaderLineCount(shown, f, room) == int(shown.count(u'\n')) + 1) {
                starts = own;
                return ownBadBreaks(text, own, f, room, smallest / em);
            }
        }
        return -1;
    }
};

// The height of the rows first to last that show (points).
double shownHeight(const xlsx::Sheet& sheet, int first, int last)
{
    double height = 0;
    for (int r = first; r <= last; ++r)
        if (!sheet.isRowHidden(r))
            height += sheet.rowHeight(r);
    return height;
}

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
        const double height = shownHeight(sheet, 1, lastRow);
        if (height > 0)
            scale = qMin(scale, page.fitHeight * (page.paperHeight - page.top - page.bottom) / height);
    }
    return scale;
}

// The text without its blanks at the end.
QString trimmedAtTheEnd(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace())
        --n;
    return text.left(n);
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
    const double titleHeight = shownHeight(sheet, titles.first, titles.second);

    QList<int> starts;
    double used = 0;
    for (int r = 1; r <= lastRow;) {
        // the block of rows that stays on one page
        int end = r;
        while (end + 1 <= lastRow && heldUp.contains(end + 1))
            ++end;
        const double block = shownHeight(sheet, r, end);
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
    const double total = shownHeight(sheet, 1, lastRow);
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
        QMap<int, int> seals; // row -> the column of its seal (印)
        QHash<int, std::pair<double, double>> columns; // column -> its points, as LibreOffice lays it out
        int lastColumn = 0;
        double smallestFont = std::numeric_limits<double>::max(); // of the cells that show a text
        for (const QString& a1 : sheet.usedCells()) {
            const xlsx::CellRef at = xlsx::CellRef::fromA1(a1);
            const xlsx::Sheet::Range range = sheet.mergedRange(at.row, at.column);
            ranges.append({a1, range});
            lastColumn = qMax(lastColumn, range.last.column);
            const xlsx::CellFont cellFont = sheet.font(a1);
            smallestFont = qMin(smallestFont, cellFont.size);
            oneLine[at.row] = qMax(oneLine.value(at.row), lineHeightOf(cellFont) + RowPadding);
            textRows.insert(at.row);
            const xlsx::CellValue cell = sheet.cell(a1);
            if (cell.formula.isEmpty() && cell.text.trimmed() == QStringLiteral("印"))
                seals.insert(at.row, at.column);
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
            // a blank at the end but a half-width one, which hangs past the line's end,
            // would take a line of its own (as a name typed with a blank after it): the
            // cell shows the value without its blanks at the end
            if (const QString kept = trimmedAtTheEnd(w.text);
                std::any_of(w.text.cbegin() + kept.size(), w.text.cend(), [](QChar c) { return c != u' '; })) {
                w.text = kept;
                w.endCut = true;
            }
            for (int c = range.first.column; c <= range.last.column; ++c) {
                if (!columns.contains(c))
                    columns.insert(c, {columnPoints(sheet, c), sheet.columnWidth(c) * ReaderCharacter});
                w.width += columns[c].first;
                w.readerWidth += columns[c].second;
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
            const double templateHeight = shownHeight(sheet, first, last);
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
        for (const Wrapping& w : wraps) {
            if (w.font.size != w.templateSize)
                sheet.setFont(w.a1, w.font);
            if (!w.starts.isEmpty() || w.endCut)
                sheet.setFormula(w.a1, FormulaWithLineFeeds(sheet.cell(w.a1).formula, w.starts,
                                                            w.endCut ? w.text.size() : -1));
        }
        if (flows && !KeptOnOnePage(sheet, lastRow, scale, page, smallestFont)) {
            const QList<int> pageStarts = FlowingPageStarts(sheet, lastRow, titles, paperRoom, textRows, ranges);
            sheet.setPageBreakRows(pageStarts);
            CloseTheTablesAbove(sheet, pageStarts, lastColumn);
        }
        // a row of several lines starts every text of it on its first line, as a label
        // beside a wrapped value; but a seal (印) and the name before it keep to the row's
        // foot, so that the seal follows the name's last line
        if (!several.isEmpty())
            for (const auto& [a1, range] : ranges) {
                const auto seal = seals.constFind(range.first.row);
                if (seal != seals.cend() && (range.first.column == *seal || range.last.column + 1 == *seal))
                    continue;
                for (int r = range.first.row; r <= range.last.row; ++r)
                    if (several.contains(r)) {
                        sheet.setTopAligned(range.first.row, range.first.column);
                        break;
                    }
            }
    }
}
