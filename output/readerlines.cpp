// How a reader lays a value's lines out in a wrapped cell: the fonts measured in points, the
// narrower reader's measure and LibreOffice's own line breaking, with the count of the
// breaks it sets badly.

#include "output/wrappedrows.h"
#include "output/wrappedrows_p.h"

#include "app/numberunits.h"
#include "app/words.h"
#include "platform/xlsx.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace linebreak {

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

} // namespace

struct PointMetrics::Font {
    QFontMetricsF metrics;
    double lineSpacing;
    QHash<char32_t, double> advances; // outside the basic plane
    std::array<double*, 256> pages{};
    std::vector<std::unique_ptr<double[]>> kept;
};

PointMetrics::PointMetrics(const QFont& font)
{
    // (found by what the font asks for, cheaper to hash than its key; the font asked for
    // last first, as a value measured line by line asks for it again)
    static QHash<QFont, std::shared_ptr<Font>> fonts;
    static QFont lastFont;
    static Font* last = nullptr;
    if (!last || !(font == lastFont)) {
        std::shared_ptr<Font>& one = fonts[font];
        if (!one) {
            QFontMetricsF metrics(font, fineDevice());
            one = std::make_shared<Font>(Font{metrics, metrics.lineSpacing() / DotsAPoint, {}});
        }
        last = one.get();
        lastFont = font;
    }
    m_font = last;
    m_advances = &last->advances;
    m_pages = last->pages.data();
}

double PointMetrics::measure(char32_t code, QStringView character) const
{
    const double advance = m_font->metrics.horizontalAdvance(character.toString()) / DotsAPoint;
    if (code > 0xFFFF)
        return m_advances->insert(code, advance).value();
    double*& page = m_font->pages[code >> 8];
    if (!page) {
        m_font->kept.push_back(std::make_unique<double[]>(256));
        page = m_font->kept.back().get();
        std::fill(page, page + 256, std::numeric_limits<double>::quiet_NaN());
    }
    return page[code & 0xFF] = advance;
}

double PointMetrics::lineSpacing() const
{
    return m_font->lineSpacing;
}

QFont fontOf(const xlsx::CellFont& cell)
{
    // (a value is measured at many sizes of one font: the font is made once for its name and
    // style, then only sized)
    thread_local QString lastName, lastStyle;
    thread_local std::optional<QFont> last;
    if (!last || cell.name != lastName || cell.style != lastStyle) {
        QFont font(cell.name);
        font.setBold(cell.style.contains(QStringLiteral("太字")));
        font.setItalic(cell.style.contains(QStringLiteral("斜体")));
        last = font;
        lastName = cell.name;
        lastStyle = cell.style;
    }
    QFont font = *last;
    font.setPointSizeF(cell.size);
    return font;
}

bool isWordCharacter(QChar c)
{
    return c.unicode() < 0x80 && !c.isSpace();
}


// Characters that may not end a line: they go with the character after them.
bool keepsWithNext(QChar c)
{
    static const CharacterSet opening(u"（「『【〔［｛〈《｢([{‘“");
    return opening.contains(c);
}

// Characters that may not start a line: they stay with the character before them.
bool keepsWithPrevious(QChar c)
{
    static const CharacterSet closing(u"、。，．）」』】〕〉》］｝’”・ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々ヽヾゝゞ゛゜！？：；…‥"
                                      u"｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ,.)]}:;!?％%");
    return closing.contains(c);
}

} // namespace linebreak

using namespace linebreak;

namespace {

// What the reader's breaking may take more than the measure, in ems of the font: its
// lines break before a piece that the fonts' metrics still set on them (LibreOffice
// lays its lines out in its own units and keeps more marks with their neighbours).
constexpr double LineMargin = 1.0;

} // namespace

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


} // namespace

namespace linebreak {

ReaderText::ReaderText(const QString& text, const QFont& font) : m_text(text)
{
    const PointMetrics metrics(font);
    const double em = font.pointSizeF();
    m_em = em;
    m_advance.resize(text.size());
    m_closer.resize(text.size());
    double* advance = m_advance.data();
    double* closer = m_closer.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        advance[i] = metrics.advanceAt(text, i);
        closer[i] = readerCompression(text, i) * em;
        m_total += advance[i];
        m_setsCloser = m_setsCloser || closer[i] != 0;
    }
}

QList<std::pair<qsizetype, qsizetype>> ReaderText::lines(double room, double closer, qsizetype from, bool oneParagraph,
                                                      double* holdsBelow) const
{
    double holds = std::numeric_limits<double>::infinity();
    QList<std::pair<qsizetype, qsizetype>> out;
    // (room for the lines the width takes, and a few more, grown once)
    out.reserve(qsizetype(m_total / qMax(room, 1.0)) + 4);
    const qsizetype n = m_text.size();
    qsizetype start = from;
    double x = 0;
    for (qsizetype i = from; i <= n; ++i) {
        if (i == n || m_text[i] == u'\n') {
            out.append({start, i});
            if (oneParagraph)
                break;
            start = i + 1;
            x = 0;
            continue;
        }
        const double a = m_advance[i] - closer * m_closer[i];
        if (m_text[i] != u' ' && x + a > room && i > start) {
            holds = qMin(holds, x + a);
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
    if (holdsBelow)
        *holdsBelow = holds;
    return out;
}

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\u3000' || c == u'\n' || c.unicode() == 0xA0;
}

// The characters a person's name is written in: no Latin, no figure, no mark.
const QString NameCharacter = QStringLiteral("[^\\x00-\\x7F\\s\\x{3000}0-9０-９（）「」『』【】〔〕［］、。，．・：；！？]");

} // namespace

BreakSpans spansOf(const QString& text)
{
    static const QRegularExpression name(QStringLiteral(
        "(?:^|[ 　])((?:[^\\s　0-9０-９]{1,8}[ 　]){1,2}[^\\s　0-9０-９]{1,8})$"));
    // two short words parted by a blank, a family and a given name, anywhere in a value
    static const QRegularExpression shortName(
        QStringLiteral("\\G(%1{1,4}[ 　]%1{1,4})(?=$|[ 　（「(])").arg(NameCharacter));
    BreakSpans out;
    // where a number with its counter ends, a word of an address starts (「…32号」「テレコム…」),
    // and a number starts one
    static const CharacterSet counters(u"地号室棟館目年月日階基台戸件人名画所本枚条項円㎡％");
    QList<bool> counted(text.size() + 1, false);
    // (a number ends where letters of the other width follow its figures: 「９５４１４３２７」 and
    // the web address typed after it, 「www.k-and-m-denko.jp」, are two; 「Tower２階」 is one)
    const auto wide = [](QChar c) { return !isHalfWidth(c); };
    const auto numberEnds = [](QChar before, QChar c) {
        const char16_t b = before.unicode(), u = c.unicode();
        const bool halfLetter = ((u | 0x20) >= u'a' && (u | 0x20) <= u'z');
        const bool wideLetter = (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
        return (b >= u'0' && b <= u'9' && wideLetter) || (b >= 0xFF10 && b <= 0xFF19 && halfLetter);
    };
    const auto addUnit = [&](qsizetype start, qsizetype end) {
        if (end - start < 2)
            return;
        out.units.append({start, end});
        // (not before a particle: 「2階の床」 reads on as one)
        if (counters.contains(text[end - 1]) &&
            !(end < text.size() && text[end] >= u'\u3041' && text[end] <= u'\u309F'))
            counted[end] = true;
        // (a number is a word of its own: one starts before it too, 「…東館」「３１階…」)
        if (std::any_of(text.cbegin() + start, text.cbegin() + end, [](QChar c) { return c.isDigit(); }))
            counted[start] = true;
    };
    // (the numbers with their counters as app/numberunits.h finds them)
    for (const auto& [start, end] : numberunits::find(text)) {
        qsizetype from = start;
        for (qsizetype i = from + 1; i < end; ++i)
            if (numberEnds(text[i - 1], text[i])) {
                addUnit(from, i);
                from = i;
            }
        addUnit(from, end);
    }
    if (const QRegularExpressionMatch m = name.match(text); m.hasMatch()) {
        // two words, or three when they are Latin
        const QString words = m.captured(1);
        qsizetype from = m.capturedStart(1);
        static const QRegularExpression blank(QStringLiteral("[ 　]"));
        if (!std::all_of(words.cbegin(), words.cend(), isHalfWidth) && words.count(blank) > 1)
            from += words.indexOf(blank) + 1;
        out.units.append({from, m.capturedEnd(1)});
    }
    static const CharacterSet closingBrackets(u"）」』】〕〉》］｝)]"), listMarks(u"、・､･"), itemMarks(u"、，､");
    qsizetype word = -1; // where the word being read starts
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || isBlank(text[i]);
        const bool wordStarts = i < text.size() && !blank && i > 0 && !isBlank(text[i - 1]) &&
                                ((keepsWithNext(text[i]) && !keepsWithNext(text[i - 1])) ||
                                 ((closingBrackets.contains(text[i - 1]) || listMarks.contains(text[i - 1]) || counted[i]) &&
                                  !keepsWithPrevious(text[i])));
        if (word >= 0 && (blank || wordStarts)) {
            if (i - word >= 2 && std::any_of(text.cbegin() + word, text.cbegin() + i, [](QChar c) { return !isHalfWidth(c); }))
                out.words.append({word, i});
            word = -1;
        }
        if (i < text.size() && !blank && (word < 0 || wordStarts)) {
            word = i;
            if (i == 0 || isBlank(text[i - 1]))
                if (const QRegularExpressionMatch m = shortName.match(text, i); m.hasMatch())
                    out.units.append({m.capturedStart(1), m.capturedEnd(1)});
        }
    }
    // the words a dictionary reads (a katakana word, 鉄骨造, 工事, 事業部), and a structure
    // named in several of its words (鉄骨|鉄筋|コンクリート造, 補強|コンクリート|ブロック造), which a
    // reader takes for one: 「鉄骨 / 鉄筋コンクリート造」 reads as two structures
    // (a word of figures and letters ends where a number does: 「９５４１４３２７」 and 「www.k」 are
    // two, the Latin one left to the Latin words' rules)
    out.dictionary = words::wordsOf(text);
    bool numbersEnd = false;
    for (qsizetype i = 1; i < text.size() && !numbersEnd; ++i)
        numbersEnd = numberEnds(text[i - 1], text[i]);
    if (numbersEnd) {
        const QList<std::pair<qsizetype, qsizetype>> read = std::exchange(out.dictionary, {});
        for (const auto& [from, to] : read) {
            qsizetype start = from;
            for (qsizetype i = from + 1; i <= to; ++i)
                if (i == to || numberEnds(text[i - 1], text[i])) {
                    if (i - start >= 2 && std::any_of(text.cbegin() + start, text.cbegin() + i, wide))
                        out.dictionary.append({start, i});
                    start = i;
                }
        }
    }
    // the brackets with what they hold (a closing mark closes the innermost one open), and the
    // items of a list (its marks outside brackets: a list in brackets is held by its brackets,
    // 「（１６）項イ（共同住宅、保育所（定員６０名）、店舗）、」 one item)
    QList<qsizetype> open;
    QList<qsizetype> marks; // the list's marks outside brackets
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (keepsWithNext(text[i]))
            open << i;
        else if (closingBrackets.contains(text[i]) && !open.isEmpty())
            out.brackets.append({open.takeLast(), i + 1});
        else if (itemMarks.contains(text[i]) && open.isEmpty())
            marks << i;
    }
    std::sort(out.brackets.begin(), out.brackets.end());
    if (!marks.isEmpty())
        for (qsizetype from = 0, i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == u'\n' || marks.contains(i)) {
                const qsizetype to = i < text.size() && text[i] != u'\n' ? i + 1 : i;
                if (to - from >= 2)
                    out.items.append({from, to});
                from = i + 1;
            }
    static const QRegularExpression structure(
        QStringLiteral("(?:鉄骨|鉄筋|コンクリート|ブロック|補強|軽量){2,}造?"));
    if (text.contains(u'鉄') || text.contains(u'コ'))
        for (auto it = structure.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const std::pair<qsizetype, qsizetype> whole{m.capturedStart(), m.capturedEnd()};
            if (!out.dictionary.contains(whole))
                out.dictionary.insert(std::upper_bound(out.dictionary.begin(), out.dictionary.end(), whole), whole);
        }
    return out;
}

qsizetype paragraphEnd(QStringView text, qsizetype from)
{
    while (from < text.size() && text[from] != u'\n')
        ++from;
    return from;
}

int badBreaksAt(const ReaderText& t, qsizetype lineStart, qsizetype at, const BreakSpans& spans, double room,
                double smallestShare)
{
    const QString& text = t.text();
    int bad = keepsWithPrevious(text[at]) ? MarkOrUnitBroken : 0;
    qsizetype last = at - 1;
    while (last > lineStart && text[last].isSpace())
        --last;
    if (last >= lineStart && keepsWithNext(text[last]))
        bad += MarkOrUnitBroken;
    const double holds = room - ReaderBreakSpread;
    // (blanks at the line's start indent it: a word after them starts the line)
    const auto indentBefore = [&](qsizetype from) {
        return std::all_of(text.cbegin() + lineStart, text.cbegin() + from, isBlank);
    };
    for (const auto& [from, to] : spans.units)
        if (from < at && at < to && t.advance(from, to) * smallestShare <= holds)
            bad += MarkOrUnitBroken;
    // inside a run of Japanese text, the line holding the blank or bracket before the word,
    // where a line holds the rest of the paragraph from there: a break at the blank takes no
    // more lines
    // (or where the paragraph from the word takes no more lines than from the break, or a
    // line of the smallest size holds the line with the whole word)
    if (!isHalfWidth(text[at - 1]) || !isHalfWidth(text[at]))
        for (const auto& [from, to] : spans.words)
            if (lineStart < from && from < at && at < to && !indentBefore(from) &&
                (t.advance(from, paragraphEnd(text, at)) * smallestShare <= holds ||
                 t.advance(lineStart, to) * smallestShare <= holds ||
                 (t.advance(from, to) <= holds &&
                  t.lines(holds, 0, from, true).size() <= t.lines(holds, 0, at, true).size())))
                ++bad;
    // inside a word the dictionary reads that starts on the line: the same lines, or lines
    // a little smaller, keep it whole (the line with the whole word, or the paragraph from the
    // word in no more lines than from the break)
    const double nearShare = t.em() > 0 ? qMax(smallestShare, (t.em() - WordsShrink) / t.em()) : 1;
    for (const auto& [from, to] : spans.dictionary)
        if (lineStart < from && from < at && at < to && !indentBefore(from) &&
            (t.advance(lineStart, to) * nearShare <= holds ||
             (t.advance(from, to) * nearShare <= holds &&
              t.lines(holds / nearShare, 0, from, true).size() <= t.lines(holds, 0, at, true).size())))
            ++bad;
    return bad;
}

int partedSpans(const ReaderText& t, const QList<std::pair<qsizetype, qsizetype>>& lines, const BreakSpans& spans,
                double holds)
{
    int parted = 0;
    for (qsizetype l = 0; l + 1 < lines.size(); ++l) {
        const qsizetype at = lines[l].second;
        if (at != lines[l + 1].first)
            continue; // (a line end of the value's own)
        for (const auto* kind : {&spans.units, &spans.words, &spans.dictionary, &spans.brackets, &spans.items})
            for (const auto& [from, to] : *kind)
                if (from < at && at < to && t.advance(from, to) <= holds)
                    ++parted;
    }
    return parted;
}

bool keepsCompany(QChar c)
{
    // (the closing marks after a character keep it no company: 「部）」)
    static const CharacterSet closing(u"）」』】〕〉》］｝)]、。，．､｡");
    return !isBlank(c) && !c.isLowSurrogate() && !closing.contains(c);
}

bool aloneOnItsLine(QStringView text, qsizetype from, qsizetype to)
{
    qsizetype characters = 0, at = -1;
    bool marks = false; // (a line of closing marks alone, 「、」)
    for (qsizetype i = from; i < to && characters < 2; ++i)
        if (keepsCompany(text[i])) {
            ++characters;
            at = i;
        } else {
            marks = marks || !isBlank(text[i]);
        }
    // (a value of one character has no other line to go to; a line of nothing but blanks
    // holds the blanks a value starts with alone)
    return ((characters == 1 && text[at] != u'印') || (characters == 0 && (marks || from < to))) && holdsOthers(text);
}

bool holdsOthers(QStringView text)
{
    qsizetype inText = 0;
    for (qsizetype i = 0; i < text.size() && inText < 2; ++i)
        if (!isBlank(text[i]) && !text[i].isLowSurrogate())
            ++inText;
    return inText >= 2;
}

int badLines(const ReaderText& t, const QList<std::pair<qsizetype, qsizetype>>& lines, const BreakSpans& spans,
             double room, double smallestShare)
{
    int bad = 0;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        // (a line end of the value's own is no break)
        const bool brokenAfter = l + 1 < lines.size() && lines[l].second == lines[l + 1].first;
        const bool brokenBefore = l > 0 && lines[l - 1].second == lines[l].first;
        if (brokenAfter)
            bad += badBreaksAt(t, lines[l].first, lines[l].second, spans, room, smallestShare);
        if ((brokenAfter || brokenBefore) && aloneOnItsLine(t.text(), lines[l].first, lines[l].second))
            ++bad;
    }
    return bad;
}

} // namespace linebreak

namespace {

// Each way the reader may lay the text out within spread of this room, its characters set
// closer by each share given: the lines of each.
template<typename Each>
void eachReaderLayout(const ReaderText& t, double room, double spread, std::initializer_list<double> closers, Each each)
{
    // (a text with nothing the reader sets closer lays out alike at every share; a layout
    // the same as the one before it is not taken again)
    // (a room narrower than where the last layout's first forced break would fit lays the
    // text out the same way: it is not laid out again)
    QList<std::pair<qsizetype, qsizetype>> before;
    for (const double closer : closers) {
        if (closer != *closers.begin() && !t.setsCloser())
            break;
        double holds = -1;
        // (the room itself among them, as it is)
        const int steps = int(std::lround(spread / ReaderRoomStep));
        for (int k = -steps; k <= steps; ++k) {
            const double r = room + k * ReaderRoomStep;
            if (r < holds)
                continue;
            QList<std::pair<qsizetype, qsizetype>> lines = t.lines(r, closer, 0, false, &holds);
            if (lines != before)
                each(lines);
            before = std::move(lines);
        }
    }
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

namespace linebreak {

namespace {

// The values measured last: each is measured at several sizes and rooms one after the
// other, by the reader's lines and the output's own breaks alike, its text with and without
// the line feeds of its own breaks.
struct Measured {
    QString text;
    QFont font; // at any size
    std::shared_ptr<const BreakSpans> spans;
    QHash<double, std::shared_ptr<const ReaderText>> sizes;
};

bool sameButTheSize(const QFont& a, const QFont& b)
{
    return a.family() == b.family() && a.weight() == b.weight() && a.style() == b.style() && a.stretch() == b.stretch() &&
           a.letterSpacing() == b.letterSpacing() && a.wordSpacing() == b.wordSpacing() &&
           a.capitalization() == b.capitalization() && a.kerning() == b.kerning() && a.families() == b.families();
}

Measured& measuredValue(const QString& text, const QFont& font)
{
    constexpr qsizetype Kept = 4;
    thread_local std::vector<Measured> kept; // the one used last first
    auto it = std::find_if(kept.begin(), kept.end(), [&](const Measured& m) {
        return m.text == text && sameButTheSize(m.font, font);
    });
    if (it == kept.end()) {
        if (qsizetype(kept.size()) == Kept)
            kept.pop_back();
        kept.insert(kept.begin(), Measured{text, font, nullptr, {}});
    } else if (it != kept.begin()) {
        std::rotate(kept.begin(), it, it + 1);
    }
    return kept.front();
}

} // namespace

std::shared_ptr<const ReaderText> measuredText(const QString& text, const QFont& font)
{
    std::shared_ptr<const ReaderText>& one = measuredValue(text, font).sizes[font.pointSizeF()];
    if (!one)
        one = std::make_shared<const ReaderText>(text, font);
    return one;
}

MeasuredValue measuredValueOf(const QString& text, const QFont& font)
{
    Measured& m = measuredValue(text, font);
    std::shared_ptr<const ReaderText>& one = m.sizes[font.pointSizeF()];
    if (!one)
        one = std::make_shared<const ReaderText>(text, font);
    if (!m.spans)
        m.spans = std::make_shared<const BreakSpans>(spansOf(text));
    return {one, m.spans};
}

} // namespace linebreak

int ReaderBadBreaks(const QString& text, const QFont& font, double room, double smallestShare, bool nearby)
{
    const double spread = nearby ? ReaderBreakSpread : 0;
    const std::shared_ptr<const ReaderText> measured = measuredText(text, font);
    const ReaderText& t = *measured;
    if (t.total() <= room - spread && !text.contains(u'\n'))
        return 0; // one line in every way
    const std::shared_ptr<const BreakSpans> spansKept = measuredValueOf(text, font).spans;
    const BreakSpans& spans = *spansKept;
    int most = 0;
    eachReaderLayout(t, room, spread, {0.0, 1.0}, [&](const QList<std::pair<qsizetype, qsizetype>>& lines) {
        most = qMax(most, badLines(t, lines, spans, room, smallestShare));
    });
    return most;
}

int linebreak::readerPartedSpans(const QString& text, const QFont& font, double room)
{
    const MeasuredValue measured = measuredValueOf(text, font);
    const ReaderText& t = *measured.text;
    int fewest = std::numeric_limits<int>::max();
    eachReaderLayout(t, room, ReaderBreakSpread, {0.0, 1.0}, [&](const QList<std::pair<qsizetype, qsizetype>>& lines) {
        fewest = qMin(fewest, partedSpans(t, lines, *measured.spans, room - ReaderBreakSpread));
    });
    return fewest;
}

int ReaderLineCount(const QString& text, const QFont& font, double room, int* fewest)
{
    const auto [least, most] = linebreak::readerLineRange(text, font, room);
    if (fewest)
        *fewest = least;
    return most;
}

std::pair<int, int> linebreak::readerLineRange(const QString& text, const QFont& font, double room)
{
    const std::shared_ptr<const ReaderText> measured = measuredText(text, font);
    const ReaderText& t = *measured;
    if (t.total() <= room - ReaderRoomSpread && !text.contains(u'\n'))
        return {1, 1};
    qsizetype fewest = std::numeric_limits<qsizetype>::max(), most = 0;
    eachReaderLayout(t, room, ReaderRoomSpread, {0.0, 1.0}, [&](const QList<std::pair<qsizetype, qsizetype>>& lines) {
        fewest = qMin(fewest, lines.size());
        most = qMax(most, lines.size());
    });
    return {int(qMin(fewest, most)), int(most)};
}
