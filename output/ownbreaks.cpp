// The lines the output breaks a value into itself, where LibreOffice would break it badly at
// every clean size, and the formula that shows the value in those lines.

#include "output/wrappedrows.h"
#include "output/wrappedrows_p.h"

#include <algorithm>

using namespace linebreak;

namespace {

// Whether a line may start at i (start < i < size) when the program breaks a value itself
// after a line starting at start: strict keeps closing marks with the character before
// them, opening marks with the one after them, a run of half-width characters, a unit a
// line holds whole and a word of Japanese text, which rather starts the next line at the
// blank or bracket before it where a line holds the rest of its paragraph from there; tidy
// keeps the marks, the units and the words; numbers keeps the marks and the units that hold
// a figure; units keeps those and the opening marks, a closing mark going to the next line
// rather than a number broken; marks keeps only the marks; none of these leaves a character
// alone on a line; at the last, anywhere but inside a character.
enum class BreakRule { Strict, Tidy, Numbers, Units, Marks, Anywhere };

bool mayStartLine(QStringView text, qsizetype start, qsizetype i, BreakRule rule, const BreakSpans& spans,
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
    // a character alone on the line before, or on the last line of its paragraph
    const qsizetype end = paragraphEnd(text, i);
    if (aloneOnItsLine(text, start, i) || aloneOnItsLine(text, i, end))
        return false;
    if (rule == BreakRule::Marks)
        return true;
    if (rule == BreakRule::Strict && isWordCharacter(before) && isWordCharacter(c))
        return false;
    const bool numbersOnly = rule == BreakRule::Numbers || rule == BreakRule::Units;
    for (const auto& [from, to] : spans.units)
        if (from < i && i < to && t.advance(from, to) <= limit &&
            (!numbersOnly || std::any_of(text.begin() + from, text.begin() + to, [](QChar d) { return d.isDigit(); })))
            return false;
    if (!numbersOnly && (!isHalfWidth(before) || !isHalfWidth(c)))
        for (const auto& [from, to] : spans.words)
            if (start < from && from < i && i < to && t.advance(from, end) <= limit)
                return false;
    return true;
}

} // namespace

QList<qsizetype> OwnLineStarts(const QString& text, const QFont& font, double limit)
{
    const ReaderText t(text, font);
    const BreakSpans spans = spansOf(text);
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
                if (mayStartLine(text, start, i, rule, spans, t, limit))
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

namespace linebreak {

int ownBadBreaks(const QString& text, const QList<qsizetype>& starts, const QFont& font, double room, double smallestShare)
{
    // the lines the starts and the value's own line ends make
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
    return badLines(ReaderText(text, font), lines, spansOf(text), room, smallestShare);
}

} // namespace linebreak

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
