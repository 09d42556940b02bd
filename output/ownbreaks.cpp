// The lines the output breaks a value into itself, where LibreOffice would break it badly at
// every clean size, and the formula that shows the value in those lines.

#include "output/wrappedrows.h"
#include "output/wrappedrows_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace linebreak;

namespace {

// What a layout of a paragraph costs, each kind of fault above every number of the kinds
// below it: an opening mark at a line's end or a character alone on a line (next to a
// break), a number a line holds whole broken, a closing mark at a line's start, a unit
// without a figure (a name) a line holds whole broken, each line, a word a line holds whole
// broken (between blanks or marks, or as the dictionary reads it) and each bracket with what
// it holds or item of a list a line holds whole broken, a run of half-width characters broken; below them all, how readily a line reads
// where it ends: the room it leaves free (ems) and a break inside a run of one kind of
// Japanese characters (kanji, hiragana, katakana) rather than where one kind meets another
// (a little less from kanji to hiragana).
namespace cost {
constexpr double MarkOrAlone = 1e14, Number = 1e13, Closing = 1e12, Unit = 1e11, Line = 1e10, Word = 1e8,
                 HalfWidthRun = 1e6, InsideAKind = 3, KanaEnding = 2;
} // namespace cost

// A cost: its faults (whole multiples of the weights above, added exactly) and how readily
// its lines read.
struct Cost {
    double faults = 0, reading = 0;
    Cost operator+(const Cost& o) const { return {faults + o.faults, reading + o.reading}; }
    // (no more than the other: the same faults, reading within rounding)
    bool atMost(const Cost& o) const
    {
        return faults < o.faults || (faults == o.faults && reading <= o.reading + 1e-9);
    }
};

// The kind of Japanese character a word is written in, for where a break reads best: a break
// where one kind meets another (「スケープ」「世田谷」, 「支持」「する」) parts words more often
// than one inside a run of one kind.
enum class Kind { Kanji, Hiragana, Katakana, Other };

inline Kind kindOf(char32_t u)
{
    // (the kanji outside the basic plane too: 𠮷, 𤋮; the commonest kinds asked first)
    if (u >= 0x4E00 && u <= 0x9FFF)
        return Kind::Kanji;
    if (u >= 0x3041 && u <= 0x309F)
        return Kind::Hiragana;
    if (u >= 0x30A0 && u <= 0x30FF)
        return u == U'ヶ' ? Kind::Kanji : u == U'・' ? Kind::Other : Kind::Katakana;
    if (u < 0x3005)
        return Kind::Other;
    if ((u >= 0x3400 && u <= 0x4DBF) || (u >= 0x20000 && u <= 0x3FFFF) || u == U'々' || u == U'〆')
        return Kind::Kanji;
    if (u >= 0xFF66 && u <= 0xFF9F)
        return Kind::Katakana;
    return Kind::Other;
}

// What a break before i (0 < i < size, a line starting there) costs whatever the line
// before it: its marks, the numbers, units and words it breaks that a line holds whole
// (partedAt: how many words, brackets and items of a list a line holds whole each place
// parts), a half-width run broken, and how well it reads. -1 where no line may start there: inside a
// character, at a blank (blanks hang at the end of the line before) or at a line end of the
// value's own.
Cost breakCost(QStringView text, qsizetype i, const BreakSpans& spans, const std::vector<double>& before, double limit,
               const std::vector<int>& partedAt)
{
    const QChar prior = text[i - 1], c = text[i];
    if ((c.isLowSurrogate() && prior.isHighSurrogate()) || c.isSpace() || prior == u'\n')
        return {-1, 0};
    double cost = 0;
    qsizetype last = i - 1; // the line's last character but its blanks
    while (last > 0 && text[last].isSpace())
        --last;
    if (keepsWithNext(text[last]))
        cost += cost::MarkOrAlone;
    if (keepsWithPrevious(c))
        cost += cost::Closing;
    for (const auto& [from, to] : spans.units)
        if (from < i && i < to && before[to] - before[from] <= limit)
            cost += std::any_of(text.begin() + from, text.begin() + to, [](QChar d) { return d.isDigit(); }) ? cost::Number
                                                                                                             : cost::Unit;
    cost += partedAt[i] * cost::Word;
    if (isWordCharacter(prior) && isWordCharacter(c))
        cost += cost::HalfWidthRun;
    // (kanji before hiragana: a word's kana ending, 引込|み, parts more often than a particle;
    // a character outside the basic plane as its pair of halves reads: 𠮷 a kanji)
    const Kind kind = kindOf(prior.isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate()
                                 ? QChar::surrogateToUcs4(text[i - 2], prior)
                                 : char32_t(prior.unicode()));
    // (after a character of no kind the next one's kind does not matter)
    if (kind == Kind::Other)
        return {cost, 0};
    const Kind next = kindOf(c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                                 ? QChar::surrogateToUcs4(c, text[i + 1])
                                 : char32_t(c.unicode()));
    const bool insideAKind = !prior.isSpace() && kind == next;
    const bool ending = kind == Kind::Kanji && next == Kind::Hiragana;
    return {cost, insideAKind ? cost::InsideAKind : ending ? cost::KanaEnding : 0};
}

} // namespace

QList<qsizetype> OwnLineStarts(const QString& text, const QFont& font, double limit)
{
    return ownLineStarts(text, font, limit, nullptr);
}

namespace linebreak {

QList<qsizetype> ownLineStarts(const QString& text, const QFont& font, double limit, int* wordsCut, bool wordsFirst,
                               double wordsShare)
{
    // (every word a line holds kept whole before the fewest lines, where asked: a line more
    // costs less than a word cut, more than a half-width run broken)
    const double lineWeight = wordsFirst ? cost::Word / 10 : cost::Line;
    // each paragraph laid out at the least cost: the cost of a paragraph from each place to
    // its end found from its end back, then its lines taken from its start, each as long as
    // the least cost allows
    const MeasuredValue measured = measuredValueOf(text, font);
    const ReaderText& t = *measured.text;
    const BreakSpans& spans = *measured.spans;
    const double em = font.pointSizeF();
    const qsizetype n = text.size();
    std::vector<double> before(n + 1, 0); // the advance of the text before each place
    for (qsizetype i = 0; i < n; ++i)
        before[i + 1] = before[i] + t.advance(i, i + 1);
    // (a line holds one character alone where the characters that keep company before its
    // end number one more than before its start, or none and it holds a mark (「、」), the
    // value holding others; a line never starts at a blank)
    std::vector<qsizetype> company(n + 1, 0);
    std::vector<qsizetype> nextCompany(n + 1, n);
    for (qsizetype i = 0; i < n; ++i)
        company[i + 1] = company[i] + (keepsCompany(text[i]) ? 1 : 0);
    for (qsizetype i = n - 1; i >= 0; --i)
        nextCompany[i] = keepsCompany(text[i]) ? i : nextCompany[i + 1];
    const bool others = holdsOthers(text);
    const auto alone = [&](qsizetype from, qsizetype to) {
        const qsizetype held = company[to] - company[from];
        return ((held == 1 && text[nextCompany[from]] != u'印') || (held == 0 && !text[from].isSpace())) && others;
    };
    // (how many words a line holds whole each place parts: the words between blanks and marks,
    // those the dictionary reads, and the Latin words, so that a web address breaks after its
    // hyphen or dot, www.k-and-|m-denko, not inside a word)
    // (the Latin words found here: the value is broken at few sizes, measured at many)
    thread_local QList<std::pair<qsizetype, qsizetype>> latin;
    latin.clear();
    for (qsizetype from = 0; from < n;) {
        qsizetype to = from;
        while (to < n && ((text[to].unicode() >= u'0' && text[to].unicode() <= u'9') ||
                          ((text[to].unicode() | 0x20) >= u'a' && (text[to].unicode() | 0x20) <= u'z')))
            ++to;
        if (to - from >= 2)
            latin.append({from, to});
        from = qMax(to, from + 1);
    }
    const std::initializer_list<const QList<std::pair<qsizetype, qsizetype>>*> whole{&spans.words, &spans.dictionary,
                                                                                   &latin};
    std::vector<int> wordsAt(n + 1, 0);
    for (const auto* words : whole)
        for (const auto& [from, to] : *words)
            if (before[to] - before[from] <= limit)
                for (qsizetype i = from + 1; i < to; ++i)
                    ++wordsAt[i];
    // (and the brackets and items of a list a line holds whole, which the layouts of the
    // larger sizes are judged by: 「（１６）項イ / （共同住宅、保育所（定員６０名）、店舗）」 rather
    // than 「（定員 / ６０名）」; they weigh as words, but no word is counted cut for them)
    std::vector<int> partedAt = wordsAt;
    for (const auto* spansOfKind : {&spans.brackets, &spans.items})
        for (const auto& [from, to] : *spansOfKind)
            if (before[to] - before[from] <= limit)
                for (qsizetype i = from + 1; i < to; ++i)
                    ++partedAt[i];
    std::vector<Cost> atBreak(n + 1, Cost{-1, 0});
    for (qsizetype i = 1; i < n; ++i)
        atBreak[i] = breakCost(text, i, spans, before, limit, partedAt);
    QList<qsizetype> starts;
    constexpr Cost Never{std::numeric_limits<double>::infinity(), 0};
    for (qsizetype start = 0; start <= n;) {
        const qsizetype end = paragraphEnd(text, start);
        // (the blanks a paragraph starts with indent its first line: no line holds them alone,
        // none starts right after them)
        qsizetype indent = start;
        while (indent < end && text[indent].isSpace())
            ++indent;
        if (indent > start && indent < end)
            atBreak[indent] = Cost{-1, 0};
        // best[i]: the least cost of the paragraph's lines from a line starting at i
        std::vector<Cost> best(end - start + 1, Never);
        std::vector<qsizetype> reach(end - start + 1, start);
        const auto lineCost = [&](qsizetype from, qsizetype to) {
            Cost cost{lineWeight, 0};
            const bool broken = from > start || to < end;
            if (broken && alone(from, to))
                cost.faults += cost::MarkOrAlone;
            if (to < end) {
                // the room the line leaves free (its blanks at the end hang)
                qsizetype last = to;
                while (last > from && text[last - 1].isSpace())
                    --last;
                cost = cost + atBreak[to] + Cost{0, (limit - (before[last] - before[from])) / em};
            }
            return cost;
        };
        best[end - start] = Cost{};
        for (qsizetype from = end - 1; from >= start; --from) {
            if (from > start && atBreak[from].faults < 0)
                continue;
            // the lines from here: as far as the limit goes (blanks at the end hang), and at
            // least one character (after the indent)
            double x = 0;
            for (qsizetype to = from + 1; to <= end; ++to) {
                const QChar c = text[to - 1];
                x += t.advance(to - 1, to);
                if (x > limit && to > qMax(from, indent) + 1 && !c.isSpace())
                    break;
                if ((to < end && atBreak[to].faults < 0) || std::isinf(best[to - start].faults))
                    continue;
                const Cost cost = lineCost(from, to) + best[to - start];
                // (the longer of two lines that cost the same)
                if (cost.atMost(best[from - start])) {
                    best[from - start] = cost;
                    reach[from - start] = to;
                }
            }
        }
        for (qsizetype at = reach[0]; at < end; at = reach[at - start])
            starts << at;
        start = end + 1;
    }
    if (wordsCut) {
        // (a word counts where a line holds it at the share of the size given)
        *wordsCut = 0;
        for (const qsizetype at : starts) {
            *wordsCut += wordsAt[at];
            if (wordsShare < 1)
                for (const auto* words : whole)
                    for (const auto& [from, to] : *words)
                        if (from < at && at < to && before[to] - before[from] > limit &&
                            (before[to] - before[from]) * wordsShare <= limit)
                            ++*wordsCut;
        }
    }
    return starts;
}


QList<std::pair<qsizetype, qsizetype>> linesFrom(QStringView text, const QList<qsizetype>& starts)
{
    QList<std::pair<qsizetype, qsizetype>> lines;
    qsizetype from = 0, next = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (next < starts.size() && starts[next] == i) {
            lines.append({from, i});
            from = i;
            ++next;
        } else if (i == text.size() || text[i] == u'\n') {
            lines.append({from, i});
            from = i + 1;
        }
    }
    return lines;
}

int ownBadBreaks(const QString& text, const QList<qsizetype>& starts, const QFont& font, double room, double smallestShare)
{
    const MeasuredValue measured = measuredValueOf(text, font);
    return badLines(*measured.text, linesFrom(text, starts), *measured.spans, room, smallestShare);
}

} // namespace linebreak

QString WithLineFeeds(const QString& text, const QList<qsizetype>& starts)
{
    QString out = text;
    for (auto it = starts.crbegin(); it != starts.crend(); ++it)
        out.insert(*it, u'\n');
    return out;
}

QString FormulaWithLineFeeds(const QString& formula, const QString& text, const QList<qsizetype>& starts,
                             qsizetype length, qsizetype skipped)
{
    // MID((formula),from,count)&CHAR(10)&MID(...)... (written out directly: a long formula
    // is copied once for each line)
    const QString f = u'(' + formula + u')';
    QString out;
    out.reserve((starts.size() + 1) * (f.size() + 24));
    // (the characters of the text from one place to another, as MID and LEN count them: a
    // character outside the basic plane is one in LibreOffice, two in Excel, as LEN counts
    // such a character itself in each)
    const bool outside = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isHighSurrogate(); });
    const auto count = [&](qsizetype from, qsizetype to, qsizetype more) {
        qsizetype pairs = 0;
        for (qsizetype i = from; outside && i + 1 < to; ++i)
            if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
                ++pairs;
        QString n = QString::number(to - from - 2 * pairs + more);
        if (pairs > 0)
            n += QStringLiteral("+LEN(\"") + QStringLiteral("\U00020BB7").repeated(pairs) + QStringLiteral("\")");
        return n;
    };
    const auto piece = [&](qsizetype from, const QString& n) {
        if (!out.isEmpty())
            out += QLatin1String("&CHAR(10)&");
        out += QLatin1String("MID(");
        out += f;
        out += u',';
        out += count(0, from, skipped + 1);
        out += u',';
        out += n;
        out += u')';
    };
    qsizetype from = 0;
    for (const qsizetype at : starts) {
        piece(from, count(from, at, 0));
        from = at;
    }
    piece(from, length < 0 ? QStringLiteral("LEN(") + f + u')' : count(from, length, 0));
    return out;
}
