#include "labels/labeltext.h"

#include "labels/labelmodel.h"
#include "platform/printer.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <deque>
#include <optional>
#include <vector>

namespace labels {

QFont textFont(const QString& fontName, double points) { return JapaneseFontInTwips(fontName, points); }

namespace {

// Sizes are tried in tenths of a point.
double tenthBelow(double points) { return std::floor(points * 10 + 1e-9) / 10; }

// Advances are measured once at this size and scaled: unhinted, they are linear in the size.
constexpr double ReferencePoints = 100;

// The font's metrics at each size asked for, made once.
class Metrics {
public:
    explicit Metrics(QString name) : m_name(std::move(name)) {}
    const QFontMetricsF& at(double points)
    {
        for (const auto& [tried, m] : m_made)
            if (tried == points)
                return m;
        m_made.emplace_back(points, QFontMetricsF(textFont(m_name, points)));
        return m_made.back().second;
    }

private:
    QString m_name;
    std::deque<std::pair<double, QFontMetricsF>> m_made; // answers stay where they are
};

bool isSpace(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000) || c.isSpace(); }

// A line does not begin with these...
bool isClosing(QChar c)
{
    static const QString marks = QStringLiteral(
        "）)」』】〕］]｝}〉》”’、。，．,.・：:；;！!？?ー々ゝゞぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶｧｨｩｪｫｯｬｭｮｰﾞﾟ｣､｡");
    return marks.contains(c);
}

// ...nor ends with these.
bool isOpening(QChar c)
{
    static const QString marks = QStringLiteral("（(「『【〔［[｛{〈《“‘｢");
    return marks.contains(c);
}

// Latin letters, digits and their signs (not brackets), and full-width letters and digits: a
// word of them stays whole.
bool isLatin(QChar c)
{
    const char16_t u = c.unicode();
    if (u > 0x20 && u < 0x2000)
        return !QStringLiteral("()[]{}").contains(c);
    return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

// The text in pieces that are never parted (a surrogate pair, a character with its marks, a
// half-width kana with its sound mark), each with its advance at the reference size.
struct Units {
    QList<qsizetype> at;   // where each piece begins, and the text's end last
    QList<bool> space;     // each piece a blank
    QList<double> before;  // the advance of the pieces before each one (prefix sums)
    qsizetype count() const { return space.size(); }
};

Units unitsOf(const QString& text, const QFontMetricsF& reference)
{
    Units u;
    double sum = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        while (i + n < text.size()) {
            const QChar next = text.at(i + n);
            const QChar::Category kind = next.category();
            const bool mark = kind == QChar::Mark_NonSpacing || kind == QChar::Mark_SpacingCombining
                              || kind == QChar::Mark_Enclosing || next == QChar(0xFF9E) || next == QChar(0xFF9F);
            const bool farMark = next.isHighSurrogate() && i + n + 1 < text.size()
                                          && QChar::category(QChar::surrogateToUcs4(next, text.at(i + n + 1)))
                                                 == QChar::Mark_NonSpacing;
            if (mark)
                ++n;
            else if (farMark)
                n += 2;
            else
                break;
        }
        u.at << i;
        u.space << isSpace(text.at(i));
        u.before << sum;
        sum += reference.horizontalAdvance(text.mid(i, n));
        i += n;
    }
    u.at << text.size();
    u.before << sum;
    return u;
}

// Where a text may break (before which piece), and whether that break parts a word.
struct Breaks {
    QList<bool> allowed; // by piece, 0 to count
    QList<bool> inWord;
};

Breaks breaksOf(const QString& text, const Units& u)
{
    const qsizetype n = u.count();
    Breaks b{QList<bool>(n + 1, false), QList<bool>(n + 1, false)};
    // the length of the word each piece belongs to, before and after it
    QList<int> fromStart(n, 0), toEnd(n, 0);
    for (qsizetype i = 0; i < n; ++i)
        fromStart[i] = u.space[i] ? 0 : (i > 0 ? fromStart[i - 1] : 0) + 1;
    for (qsizetype i = n - 1; i >= 0; --i)
        toEnd[i] = u.space[i] ? 0 : (i + 1 < n ? toEnd[i + 1] : 0) + 1;
    // the text's last word: a short one (an honorific) never stands without the word before it
    qsizetype lastWord = n;
    while (lastWord > 0 && u.space[lastWord - 1])
        --lastWord;
    const qsizetype lastWordEnd = lastWord;
    while (lastWord > 0 && !u.space[lastWord - 1])
        --lastWord;
    qsizetype gap = lastWord; // the blanks before it
    while (gap > 0 && u.space[gap - 1])
        --gap;
    const bool shortLast = gap > 0 && lastWordEnd - lastWord <= 2;
    const auto first = [&](qsizetype i) { return text.at(u.at[i]); };
    const auto last = [&](qsizetype i) { return text.at(u.at[i + 1] - 1); };
    for (qsizetype p = 1; p < n; ++p) {
        if (u.space[p - 1] || u.space[p]) {
            b.allowed[p] = !(shortLast && p >= gap && p <= lastWord);
            continue;
        }
        b.inWord[p] = true;
        b.allowed[p] = fromStart[p - 1] >= 3 && toEnd[p] >= 3 && !isClosing(first(p)) && !isOpening(last(p - 1))
                       && !(isLatin(last(p - 1)) && isLatin(first(p)));
    }
    // a short bracketed word stays whole: （株）, （受付）
    static const QString closers = QStringLiteral("）)」』】〕］]｝}〉》｣");
    for (qsizetype i = 0; i < n; ++i) {
        if (!isOpening(first(i)))
            continue;
        for (qsizetype j = i + 1; j < n && j <= i + 6 && !u.space[j]; ++j)
            if (closers.contains(last(j))) {
                for (qsizetype p = i + 1; p <= j; ++p)
                    b.allowed[p] = false;
                break;
            }
    }
    b.allowed[n] = true;
    return b;
}

// One line from piece a to piece b: a break's blanks are not part of either line.
struct Span {
    qsizetype from = 0, to = 0;
};

Span lineSpan(const Units& u, qsizetype a, qsizetype b)
{
    if (a > 0)
        while (a < b && u.space[a])
            ++a;
    if (b < u.count())
        while (b > a && u.space[b - 1])
            --b;
    return {a, b};
}

// A layout that fits: its size and its lines' pieces.
struct Fit {
    double points = 0;
    QList<Span> lines;
};

// The layouts of a text into a given number of lines, measured at the reference size.
class Breaker {
public:
    Breaker(const Units& u, const Breaks& b) : m_u(u), m_b(b) {}

    double width(const Span& s) const { return m_u.before[s.to] - m_u.before[s.from]; }
    bool holds(const Span& s) const
    {
        for (qsizetype i = s.from; i < s.to; ++i)
            if (!m_u.space[i])
                return true;
        return false;
    }

    // The narrowest the widest line can be, text broken into 1 to `most` lines: by count.
    QList<double> narrowest(int most) const
    {
        const qsizetype n = m_u.count();
        const double none = std::numeric_limits<double>::infinity();
        std::vector<std::vector<double>> best(size_t(most) + 1, std::vector<double>(size_t(n) + 1, none));
        best[0][0] = 0;
        QList<double> out(most + 1, none);
        for (int k = 1; k <= most; ++k) {
            for (qsizetype j = 1; j <= n; ++j) {
                if (!m_b.allowed[j])
                    continue;
                for (qsizetype i = 0; i < j; ++i) {
                    if ((i > 0 && !m_b.allowed[i]) || best[k - 1][i] == none)
                        continue;
                    const Span s = lineSpan(m_u, i, j);
                    if (!holds(s))
                        continue;
                    best[k][j] = std::min(best[k][j], std::max(best[k - 1][i], width(s)));
                }
            }
            out[k] = best[k][n];
        }
        return out;
    }

    // The best of the breaks into `lines` lines, none wider than `room` (reference size):
    // fewest words parted, then lines most alike.
    std::optional<QList<Span>> balanced(int lines, double room) const
    {
        const qsizetype n = m_u.count();
        const double none = std::numeric_limits<double>::infinity();
        const double parting = room * room;
        std::vector<std::vector<double>> cost(size_t(lines) + 1, std::vector<double>(size_t(n) + 1, none));
        std::vector<std::vector<qsizetype>> from(size_t(lines) + 1, std::vector<qsizetype>(size_t(n) + 1, -1));
        cost[0][0] = 0;
        for (int k = 1; k <= lines; ++k)
            for (qsizetype j = 1; j <= n; ++j) {
                if (!m_b.allowed[j])
                    continue;
                for (qsizetype i = 0; i < j; ++i) {
                    if ((i > 0 && !m_b.allowed[i]) || cost[k - 1][i] == none)
                        continue;
                    const Span s = lineSpan(m_u, i, j);
                    const double w = width(s);
                    if (!holds(s) || w > room * (1 + 1e-9))
                        continue;
                    const double c = cost[k - 1][i] + w * w + (i > 0 && m_b.inWord[i] ? parting : 0);
                    if (c < cost[k][j]) {
                        cost[k][j] = c;
                        from[k][j] = i;
                    }
                }
            }
        if (cost[lines][n] == none)
            return std::nullopt;
        QList<Span> out;
        for (qsizetype j = n, k = lines; k > 0; --k) {
            const qsizetype i = from[k][j];
            out.prepend(lineSpan(m_u, i, j));
            j = i;
        }
        return out;
    }

private:
    const Units& m_u;
    const Breaks& m_b;
};

QString spanText(const QString& text, const Units& u, const Span& s)
{
    return text.mid(u.at[s.from], u.at[s.to] - u.at[s.from]);
}

// The layout the rule chooses inside `width` × `height`, or none where no lines of at least
// the smallest size fit there.
std::optional<Fit> choose(const QString& text, const Units& u, const Breaker& breaker, Metrics& metrics,
                          double size, double smallest, double width, double height)
{
    if (height <= 0)
        return std::nullopt;
    const double perPoint = 1 / ReferencePoints; // a width at the reference size, scaled to a point
    const double lineStep = metrics.at(ReferencePoints).height() * perPoint;
    const int most = std::clamp(int(height / (lineStep * smallest)), 0, int(std::min<qsizetype>(u.count(), 12)));
    const QList<double> narrowest = breaker.narrowest(most);
    const double comfortable = std::max(smallest, OneLineShrink * size);
    std::optional<Fit> best;
    for (int lines = 1; lines <= most; ++lines) {
        if (!std::isfinite(narrowest[lines]))
            continue;
        // the largest size at which the lines fit across and down
        const double bound = std::min(width / (narrowest[lines] * perPoint), height / (lines * lineStep));
        double points = bound >= size ? size : tenthBelow(bound);
        std::optional<QList<Span>> spans;
        // measured as the text is drawn (a line is a shaped string, not its pieces' sum)
        for (; points >= smallest - 1e-9; points = tenthBelow(points - 0.1)) {
            const double scale = points * perPoint;
            spans = breaker.balanced(lines, width / scale);
            if (!spans)
                continue;
            const QFontMetricsF& m = metrics.at(points);
            bool fits = m.height() * lines <= height + 1e-6;
            for (const Span& s : *spans)
                fits = fits && m.horizontalAdvance(spanText(text, u, s)) <= width + 1e-6;
            if (fits)
                break;
            spans.reset();
        }
        if (!spans)
            continue;
        if (!best || points > best->points + 1e-9)
            best = Fit{points, *spans};
        if (points >= comfortable - 1e-9)
            break; // as few lines as keep the text large enough
    }
    return best;
}

// Whether the lines hold every character of the text but its blanks.
bool holdsAll(const QList<TextLine>& lines, const QString& text)
{
    qsizetype shown = 0, all = 0;
    for (const TextLine& line : lines)
        for (QChar c : line.text)
            shown += !isSpace(c);
    for (QChar c : text)
        all += !isSpace(c);
    return shown == all;
}

// The lines of the text laid out by the rule, taking the room down to `fill` where it can
// (the rest is left to the items below), else down to the area's bottom.
QList<TextLine> layoutWithin(const QString& text, const ItemFont& font, const TextArea& area, double fill)
{
    QList<TextLine> out;
    const double size = font.size > 0 ? font.size : DesignFontSize;
    const double width = area.right - area.left;
    if (text.isEmpty() || width <= 0)
        return out;
    Metrics metrics(font.name);
    const double smallest = std::min(size, MinTextPoints);
    const Units units = unitsOf(text, metrics.at(ReferencePoints));
    const Breaks breaks = breaksOf(text, units);
    const Breaker breaker(units, breaks);

    std::optional<Fit> fit = choose(text, units, breaker, metrics, size, smallest, width, std::min(fill, area.bottom) - area.top);
    if (!fit && fill < area.bottom)
        fit = choose(text, units, breaker, metrics, size, smallest, width, area.bottom - area.top);
    if (fit) {
        const QFontMetricsF& m = metrics.at(fit->points);
        double top = area.top;
        for (const Span& s : fit->lines) {
            const QString line = spanText(text, units, s);
            out.append({line, area.left, top, fit->points, m.horizontalAdvance(line), m.height()});
            top += m.height();
        }
        return out;
    }

    // Not even the smallest lines fit below the item's top. Lines that would reach below the
    // room are lifted, as far as the label's top; what even then reaches below it is left out.
    const auto place = [&](const QStringList& lines, double points) {
        const QFontMetricsF& m = metrics.at(points);
        const double step = m.height();
        double top = area.top;
        if (top + step * double(lines.size()) > area.bottom)
            top = std::max(0.0, std::min(top, area.bottom - step * double(lines.size())));
        for (const QString& line : lines) {
            if (top + step > area.bottom + 1e-6)
                break;
            out.append({line, area.left, top, points, m.horizontalAdvance(line), step});
            top += step;
        }
    };
    const auto fits = [&](const QString& t, double points) { return metrics.at(points).horizontalAdvance(t) <= width; };
    // One line, as large as fits.
    double points = std::max(smallest, tenthBelow(size * width / metrics.at(size).horizontalAdvance(text)));
    points = std::min(points, size);
    while (points > smallest && !fits(text, points))
        points = std::max(smallest, tenthBelow(points - 0.1));
    if (fits(text, points)) {
        place({text}, points);
        return out;
    }
    // Lines at the smallest size as the rule breaks them, or else each taking the pieces that
    // fit (a line holds one piece at least).
    const double scale = smallest / ReferencePoints;
    QStringList lines;
    const int fewest = std::max(2, int(std::ceil(units.before.last() * scale / width)));
    for (int count = fewest; count <= std::min<qsizetype>(units.count(), fewest + 3) && lines.isEmpty(); ++count)
        if (const auto spans = breaker.balanced(count, width / scale))
            for (const Span& s : *spans)
                lines << spanText(text, units, s);
    if (lines.isEmpty()) {
        QString line;
        for (qsizetype i = 0; i < units.count(); ++i) {
            const QString piece = text.mid(units.at[i], units.at[i + 1] - units.at[i]);
            if (!line.isEmpty() && !fits(line + piece, smallest)) {
                lines << line;
                line = piece;
            } else {
                line += piece;
            }
        }
        if (!line.isEmpty())
            lines << line;
    }
    // A piece wider than the room is not drawn, nor what follows it.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!fits(lines.at(i), smallest)) {
            lines.resize(i);
            break;
        }
    place(lines, smallest);
    return out;
}

} // namespace

QList<TextLine> layoutItemText(const QString& text, const ItemFont& font, const TextArea& area)
{
    return layoutWithin(text, font, area, area.bottom);
}

QList<QList<TextLine>> layoutLabelTexts(const QStringList& texts, const QList<ItemFont>& fonts,
                                        const QList<TextArea>& areas)
{
    QList<QList<TextLine>> out(texts.size());
    QList<qsizetype> order;
    for (qsizetype k = 0; k < texts.size(); ++k)
        order << k;
    std::stable_sort(order.begin(), order.end(), [&areas](qsizetype a, qsizetype b) {
        return areas[a].top < areas[b].top || (areas[a].top == areas[b].top && areas[a].left < areas[b].left);
    });
    // How far down each item may go on over further lines: the items below it keep room for
    // a line each at their own sizes, moved down together as far as the label lets them.
    QList<double> fill(texts.size());
    for (qsizetype at = 0; at < order.size(); ++at) {
        const qsizetype k = order[at];
        double latest = areas[k].bottom;
        for (qsizetype below = order.size() - 1; below > at; --below) {
            const qsizetype j = order[below];
            if (areas[j].top <= areas[k].top || texts[j].isEmpty())
                continue;
            const double size = fonts[j].size > 0 ? fonts[j].size : DesignFontSize;
            latest = std::min(latest, areas[j].bottom) - QFontMetricsF(textFont(fonts[j].name, size)).height();
        }
        fill[k] = latest;
    }
    QList<TextLine> laid; // the lines of the items laid out so far
    const auto covers = [](const TextLine& a, const TextLine& b) {
        const double across = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
        const double down = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
        return across > 0.5 && down > 0.5;
    };
    for (const qsizetype k : order) {
        TextArea area = areas[k];
        QList<TextLine> lines = layoutWithin(texts[k], fonts[k], area, fill[k]);
        // below the lowest line it would stand on, as long as that moves it down; an item
        // that has no room left below keeps the place it had
        for (int moves = 0; moves < texts.size(); ++moves) {
            double below = area.top;
            for (const TextLine& mine : lines)
                for (const TextLine& other : laid)
                    if (covers(mine, other))
                        below = std::max(below, other.top + other.height);
            if (below <= area.top + 1e-6 || below >= area.bottom)
                break;
            TextArea lower = area;
            lower.top = below;
            QList<TextLine> moved = layoutWithin(texts[k], fonts[k], lower, fill[k]);
            if (!holdsAll(moved, texts[k]))
                break; // what moved down would leave a line out
            area = lower;
            lines = moved;
        }
        out[k] = lines;
        laid << lines;
    }
    return out;
}

} // namespace labels
