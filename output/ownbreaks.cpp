// The lines the output breaks a value into itself, where LibreOffice would break it badly at
// every clean size, and the formula that shows the value in those lines.

#include "output/wrappedrows.h"
#include "output/wrappedrows_p.h"

#include <algorithm>

using namespace linebreak;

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


namespace linebreak {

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
