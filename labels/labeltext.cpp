#include "labels/labeltext.h"

#include "app/numberunits.h"
#include "app/words.h"
#include "labels/labelmodel.h"
#include "platform/printer.h"

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace labels {

QFont textFont(const QString& fontName, double points) { return JapaneseFontInTwips(fontName, points); }

const QFontMetricsF& textMetrics(const QString& fontName, double points);

namespace {

// Sizes are tried in tenths of a point.
double tenthBelow(double points) { return std::floor(points * 10 + 1e-9) / 10; }

// Advances are measured once at this size and scaled: unhinted, they are linear in the size.
constexpr double ReferencePoints = 100;

// A size as the font is made at it: whole twips (JapaneseFontInTwips).
// (sizes are above nought: rounded half up as lround does, without its call)
int pixelsOf(double points) { return std::max(1, int(points * 20 + 0.5)); }

// The font's metrics at a size, made once for the program's run (references stay valid).
const QFontMetricsF& metricsAt(const QString& name, double points)
{
    // (by size first: a label's texts share their font, and a size is told apart at once)
    static std::map<std::pair<int, QString>, QFontMetricsF> made;
    const std::pair<int, QString> key{pixelsOf(points), name};
    auto it = made.find(key);
    if (it == made.end())
        it = made.emplace(key, QFontMetricsF(textFont(name, points))).first;
    return it->second;
}

// A text's width in a font at a size, measured once: the layout tries the same lines at the
// same sizes again and again, for the preview, each page turn and the print.
double advanceOf(const QString& name, double points, const QString& text)
{
    struct Key {
        QString name;
        int pixels;
        QString text;
        bool operator==(const Key& o) const { return pixels == o.pixels && text == o.text && name == o.name; }
    };
    struct Hash {
        // (the font is mostly the same: told apart by equality alone)
        size_t operator()(const Key& k) const { return qHashMulti(0, k.pixels, k.text); }
    };
    static std::unordered_map<Key, double, Hash> measured;
    Key key{name, pixelsOf(points), text};
    if (const auto it = measured.find(key); it != measured.end())
        return it->second;
    if (measured.size() > 100000) // a long run's many recipients: begin again
        measured.clear();
    const double width = metricsAt(name, points).horizontalAdvance(text);
    measured.emplace(std::move(key), width);
    return width;
}

// A line's width at a size, as wide as drawn but for a fraction of a twip: its width at one
// size scaled, so that a line tried at many sizes is shaped once (at a size of a label's
// text: shaping is dearer at the reference size). (A font's glyph advances are kept in 64ths
// of a pixel, a twip here, at each size: the scaled width is off by less than a 64th of a
// twip a character.)
constexpr double LinePoints = 10;
double scaledAdvance(const QString& name, double points, const QString& text)
{
    return advanceOf(name, LinePoints, text) * pixelsOf(points) / pixelsOf(LinePoints);
}

// Whether a line fits in `width` at a size, as drawn: where the scaled width is too near the
// room to tell, the line is measured at that size.
bool lineFits(const QString& name, double points, const QString& text, double width)
{
    const double scaled = scaledAdvance(name, points, text);
    const double doubt = 0.5 + double(text.size()) * std::max(1.0, points / LinePoints) / 32;
    if (std::abs(scaled - width) > doubt)
        return scaled <= width;
    return advanceOf(name, points, text) <= width + 1e-6;
}

bool isSpace(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000) || c.isSpace(); }

// The characters of a list, looked up at once (a line's breaks ask of every character).
std::bitset<0x10000> marksOf(const QString& list)
{
    std::bitset<0x10000> out;
    for (const QChar c : list)
        out.set(c.unicode());
    return out;
}

// A line does not begin with these...
bool isClosing(QChar c)
{
    static const std::bitset<0x10000> marks = marksOf(QStringLiteral(
        "）)」』】〕］]｝}〉》”’、。，．,.・：:；;！!？?ー々ゝゞぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶｧｨｩｪｫｯｬｭｮｰﾞﾟ｣､｡"));
    return marks[c.unicode()];
}

// ...nor ends with these.
bool isOpening(QChar c)
{
    static const std::bitset<0x10000> marks = marksOf(QStringLiteral("（(「『【〔［[｛{〈《“‘｢"));
    return marks[c.unicode()];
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
    QList<int> solid;      // the pieces but blanks before each one
    bool blanks = false;   // any piece a blank
    qsizetype count() const { return space.size(); }
};

Units unitsOf(const QString& text, const QString& fontName)
{
    Units u;
    double sum = 0;
    int solid = 0;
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
        u.solid << solid;
        u.space << isSpace(text.at(i));
        u.blanks = u.blanks || u.space.last();
        solid += u.space.last() ? 0 : 1;
        u.before << sum;
        sum += advanceOf(fontName, ReferencePoints, text.mid(i, n));
        i += n;
    }
    u.at << text.size();
    u.before << sum;
    u.solid << solid;
    return u;
}

// The kinds of writing a break inside a word stands between.
enum class Script { Kanji, Hiragana, Katakana, Latin, Other };

Script scriptOf(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF) || u == 0x3005
        || u == 0x3006)
        return Script::Kanji;
    if (u >= 0x3041 && u <= 0x309F)
        return Script::Hiragana;
    if ((u >= 0x30A0 && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9F))
        return Script::Katakana;
    if (isLatin(c))
        return Script::Latin;
    return Script::Other;
}

// The words of a company's or body's legal form: a name breaks before or after them as well
// as between kanji and kana.
const QStringList& legalForms()
{
    static const QStringList forms{
        QStringLiteral("株式会社"),     QStringLiteral("有限会社"),     QStringLiteral("合同会社"),
        QStringLiteral("合資会社"),     QStringLiteral("合名会社"),     QStringLiteral("一般社団法人"),
        QStringLiteral("一般財団法人"), QStringLiteral("公益社団法人"), QStringLiteral("公益財団法人"),
        QStringLiteral("社会福祉法人"), QStringLiteral("特定非営利活動法人"), QStringLiteral("医療法人"),
        QStringLiteral("学校法人"),     QStringLiteral("宗教法人")};
    return forms;
}

// What parting a word costs, by where: between kanji and kana, at a legal form's ends or
// after a middle dot (・) least, inside a run of kanji or of hiragana more (where two words
// the dictionary reads meet too), inside a run of katakana more (where two of its words meet:
// サービス|ホールディングス), inside a word the dictionary reads (app/words.h) most.
constexpr double AtAJoin = 1, InsideARun = 2, InsideKatakana = 3, InsideAWord = 4;
// How much smaller than the size its lines would have with a word parted a text may be set
// to keep every word whole over as many lines (points).
constexpr double WordsShrink = 1;
// How far the name leads the address's and the company's lines where it is set below its size
// (points): they shrink for it as far as that (layoutLabelTextsOnce).
constexpr double NameLead = 1;

// The places of a text where a legal form begins or ends.
QList<bool> legalFormEnds(const QString& text)
{
    QList<bool> ends(text.size() + 1, false);
    // (every form ends in 会社 or 法人: they are looked for where those stand)
    for (const QStringView tail : {QStringView(u"会社"), QStringView(u"法人")})
        for (qsizetype at = text.indexOf(tail); at >= 0; at = text.indexOf(tail, at + 1)) {
            const qsizetype end = at + tail.size();
            for (const QString& form : legalForms())
                if (end >= form.size() && form.endsWith(tail)
                    && QStringView(text).sliced(end - form.size(), form.size()) == form) {
                    ends[end - form.size()] = true;
                    ends[end] = true;
                }
        }
    return ends;
}

double partingCost(const QString& text, qsizetype at, const QList<bool>& formEnds)
{
    if (formEnds[at] || text.at(at - 1) == QChar(0x30FB) || text.at(at - 1) == QChar(0xFF65)) // (or after a ・)
        return AtAJoin;
    const Script before = scriptOf(text.at(at - 1));
    const Script after = scriptOf(text.at(at));
    const auto kana = [](Script s) { return s == Script::Hiragana || s == Script::Katakana; };
    if ((before == Script::Kanji && kana(after)) || (kana(before) && after == Script::Kanji)
        || (kana(before) && kana(after) && before != after))
        return AtAJoin;
    return before == Script::Katakana && after == Script::Katakana ? InsideKatakana : InsideARun;
}

// Where a text may break (before which piece), and what a break there costs: 0 at a blank,
// else the cost of parting a word there; and where a break parts a word the dictionary reads.
struct Breaks {
    QList<bool> allowed; // by piece, 0 to count
    QList<double> parting;
    QList<bool> cuts;
    QList<bool> besideANumber; // (a break there costs what one between kanji and kana does)
};

// The breaks of a text: where `keepUnits`, never inside a number with its counter (8番地36,
// 六丁目, 1203号室), and a break beside one costs what a break between kanji and kana does.
// (Where a break parts a word the dictionary reads is read apart, once the text is broken:
// readWords.)
Breaks breaksOf(const QString& text, const Units& u, bool keepUnits)
{
    const qsizetype n = u.count();
    Breaks b{QList<bool>(n + 1, false), QList<double>(n + 1, 0), QList<bool>(n + 1, false), QList<bool>(n + 1, false)};
    const QList<bool> formEnds = legalFormEnds(text);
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
        b.allowed[p] = fromStart[p - 1] >= 3 && toEnd[p] >= 3 && !isClosing(first(p)) && !isOpening(last(p - 1))
                       && !(isLatin(last(p - 1)) && isLatin(first(p)));
        b.parting[p] = partingCost(text, u.at[p], formEnds);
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
    if (keepUnits)
        for (const auto& [from, to] : numberunits::find(text))
            for (qsizetype p = 1; p < n; ++p) {
                if (u.at[p] > from && u.at[p] < to)
                    b.allowed[p] = false;
                else if ((u.at[p] == from || u.at[p] == to) && !u.space[p - 1] && !u.space[p]) {
                    b.parting[p] = std::min(b.parting[p], AtAJoin);
                    b.besideANumber[p] = true;
                }
            }
    b.allowed[n] = true;
    return b;
}

// One line from piece a to piece b: a break's blanks are not part of either line.
struct Span {
    qsizetype from = 0, to = 0;
};

Span trimmedSpan(const Units& u, qsizetype a, qsizetype b)
{
    if (a > 0)
        while (a < b && u.space[a])
            ++a;
    if (b < u.count())
        while (b > a && u.space[b - 1])
            --b;
    return {a, b};
}

// (most texts hold no blank: their lines are the pieces between the breaks as they stand)
inline Span lineSpan(const Units& u, qsizetype a, qsizetype b) { return u.blanks ? trimmedSpan(u, a, b) : Span{a, b}; }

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
    bool holds(const Span& s) const { return m_u.solid[s.to] > m_u.solid[s.from]; }

    // The narrowest the widest line can be, text broken into as many lines as `best` has rows
    // (by count: best[k][j] the narrowest of the pieces before j in k lines), its rows
    // extended to `most` lines.
    void narrowest(std::vector<std::vector<double>>& best, int most) const
    {
        const qsizetype n = m_u.count();
        const double none = std::numeric_limits<double>::infinity();
        if (best.empty()) {
            best.emplace_back(size_t(n) + 1, none);
            best[0][0] = 0;
        }
        for (int k = int(best.size()); k <= most; ++k) {
            best.emplace_back(size_t(n) + 1, none);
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
        }
    }

    // The best of the breaks into `lines` lines, none wider than `room` (reference size):
    // fewest and cheapest words parted, then lines most alike.
    std::optional<QList<Span>> balanced(int lines, double room) const
    {
        const qsizetype n = m_u.count();
        const double none = std::numeric_limits<double>::infinity();
        const double parting = room * room;
        // (by lines then pieces, in one block each: filled for every size tried, in blocks kept
        // for the thread's next call)
        const size_t row = size_t(n) + 1;
        thread_local std::vector<double> cost;
        thread_local std::vector<qsizetype> from;
        thread_local std::vector<qsizetype> first;
        cost.assign((size_t(lines) + 1) * row, none);
        from.assign((size_t(lines) + 1) * row, -1);
        cost[0] = 0;
        // (the first piece a line ending before j can begin at: a line beginning earlier, or
        // one beginning there and ending later, is as wide or wider, the pieces' advances being
        // none below nought, so too wide)
        first.assign(row, 0);
        if (std::is_sorted(m_u.before.cbegin(), m_u.before.cend()))
            for (qsizetype j = 1, i = 0; j <= n; ++j) {
                while (i < j && width(lineSpan(m_u, i, j)) > room * (1 + 1e-9))
                    ++i;
                first[size_t(j)] = i;
            }
        // (of the last line only the one ending the text is read)
        for (int k = 1; k <= lines; ++k)
            for (qsizetype j = k < lines ? 1 : std::max<qsizetype>(n, 1); j <= n; ++j) {
                if (!m_b.allowed[j])
                    continue;
                for (qsizetype i = first[size_t(j)]; i < j; ++i) {
                    const double before = cost[size_t(k - 1) * row + size_t(i)];
                    if ((i > 0 && !m_b.allowed[i]) || before == none)
                        continue;
                    const Span s = lineSpan(m_u, i, j);
                    const double w = width(s);
                    if (!holds(s) || w > room * (1 + 1e-9))
                        continue;
                    const double c = before + w * w + (i > 0 ? m_b.parting[i] * parting : 0);
                    if (c < cost[size_t(k) * row + size_t(j)]) {
                        cost[size_t(k) * row + size_t(j)] = c;
                        from[size_t(k) * row + size_t(j)] = i;
                    }
                }
            }
        if (cost[size_t(lines) * row + size_t(n)] == none)
            return std::nullopt;
        QList<Span> out;
        for (qsizetype j = n, k = lines; k > 0; --k) {
            const qsizetype i = from[size_t(k) * row + size_t(j)];
            out.prepend(lineSpan(m_u, i, j));
            j = i;
        }
        return out;
    }

private:
    const Units& m_u;
    const Breaks& m_b;
};

// A line whose pieces' advances take less than this share of its room fits as drawn.
constexpr double SurelyInside = 0.95;

// Most lines a text is laid out over.
constexpr int MostLines = 12;

// Where a text may break and the narrowest its widest line can be over 1 to MostLines lines
// (by count; at the reference size). The words the dictionary reads are read once a layout of
// the text breaks it (most texts stand on one line): until then `cuts` is unset and a break
// inside one costs what any break between its characters does.
struct Breaking {
    Breaks breaks;
    int most = 0; // the most lines it is laid out over
    std::vector<std::vector<double>> narrowest; // (Breaker::narrowest, as far as asked)
    bool wordsRead = false;
    std::optional<Breaks> wholeWords; // the breaks that part no word the dictionary reads, where others do
    std::vector<std::vector<double>> wholeNarrowest; // as narrowest, from those breaks
};

// What a text's layouts in a font start from, worked out once per text and font: its pieces
// and their widths, how it breaks keeping its numbers with their counters and, where that
// takes breaks away, how it breaks parting them too (for a number wider than its line).
struct Prepared {
    QString text;
    QString font;
    Units units;
    QList<Breaking> ways; // the numbers kept, then (where it differs) parted
};

std::shared_ptr<Prepared> preparedOf(const QString& text, const QString& fontName)
{
    // (a label's few texts are asked for again at every layout of it tried: the last ones
    // asked for are looked at first, before the texts are hashed, by their characters' place
    // in memory, which the one kept here holds on to)
    static std::array<std::shared_ptr<Prepared>, 8> recent;
    static size_t next = 0;
    static QHash<std::pair<QString, QString>, std::shared_ptr<Prepared>> made;
    for (const std::shared_ptr<Prepared>& p : recent)
        if (p && p->text.constData() == text.constData() && p->text.size() == text.size() && p->font == fontName)
            return p;
    const std::pair<QString, QString> key{fontName, text};
    if (const auto it = made.constFind(key); it != made.constEnd()) {
        recent[next++ % recent.size()] = *it;
        return *it;
    }
    auto p = std::make_shared<Prepared>();
    p->text = text;
    p->font = fontName;
    p->units = unitsOf(text, fontName);
    const int most = int(std::min<qsizetype>(p->units.count(), MostLines));
    for (const bool keepUnits : {true, false}) {
        Breaking way;
        way.breaks = breaksOf(text, p->units, keepUnits);
        if (!keepUnits && way.breaks.allowed == p->ways.first().breaks.allowed)
            break;
        way.most = most;
        p->ways << way;
    }
    if (made.size() > 4000) // a long run's many recipients: begin again
        made.clear();
    made.insert(key, p);
    recent[next++ % recent.size()] = p;
    return p;
}

// The words the dictionary reads in a text that a layout breaks: a break inside one costs
// most, and the breaks that part none of them, where others do, are kept apart with the
// narrowest their lines can be.
void readWords(const Prepared& p, Breaking& way)
{
    if (way.wordsRead)
        return;
    way.wordsRead = true;
    const QList<bool> insideAWord = words::insideWords(p.text);
    Breaks& b = way.breaks;
    bool any = false;
    for (qsizetype i = 1; i + 1 < b.allowed.size(); ++i) {
        b.cuts[i] = insideAWord[p.units.at[i]] && !p.units.space[i - 1] && !p.units.space[i];
        if (b.cuts[i] && !b.besideANumber[i])
            b.parting[i] = InsideAWord;
        any = any || (b.allowed[i] && b.cuts[i]);
    }
    if (any) {
        way.wholeWords = b;
        for (qsizetype i = 0; i < b.allowed.size(); ++i)
            way.wholeWords->allowed[i] = b.allowed[i] && !b.cuts[i];
    }
}

// The narrowest the widest line of the text can be over so many lines (at the reference size;
// infinite where it cannot be broken into so many), from its breaks or from those that keep
// the dictionary's words whole (read).
double narrowestOf(const Prepared& p, Breaking& way, int lines, bool whole = false)
{
    std::vector<std::vector<double>>& rows = whole ? way.wholeNarrowest : way.narrowest;
    if (int(rows.size()) <= lines)
        Breaker(p.units, whole ? *way.wholeWords : way.breaks).narrowest(rows, lines);
    return rows[size_t(lines)].back();
}

QString spanText(const QString& text, const Units& u, const Span& s)
{
    return text.mid(u.at[s.from], u.at[s.to] - u.at[s.from]);
}

// The layout the rule chooses inside `width` × `height`, or none where no lines of at least
// the smallest size fit there. Where its lines part a word the dictionary reads, the fewest
// lines that keep every word whole are taken instead, where they are as large as the size
// that keeps the text large enough (four fifths of its own) or WordsShrink less than the
// parting lines' size; for the label's largest item (`atItsSize`, the name) only where they
// are as large as the parting lines: the name never shrinks to keep a word whole.
// Whether the layouts of the items but the largest keep the words the dictionary reads whole
// as choose() says (a label whose texts do not all fit so, or whose name they make smaller,
// is laid out again without).
thread_local bool keepWordsWhole = true;
// Whether no layout keeps them whole, the name's neither (LayoutPartingWords).
thread_local bool partingWords = false;
// Whether a layout of an item but the largest made since it was last cleared took lines that
// keep the words whole over the lines the rule takes without them.
thread_local bool keptWordsWhole = false;
// Whether every item, the name too, keeps the words whole at any size down to its smallest
// (LayoutKeepingWords; the layout a label's cuts are weighed against).
thread_local bool keepingEveryWord = false;
// The items laid out grown: over as many lines as keep them largest (choose()).
thread_local QList<qsizetype> growingItems;
// Whether every gain is taken as it comes: each of the name's lead steps that makes it larger,
// and each address grown back that leaves every other line as large (the simple rule), rather
// than only gains that are more than what the other lines lose (the weighed rule); and whether
// the two rules took different steps since it was last cleared (a label is then laid out by
// both, and the one that prints it better is taken: layoutWordsKept).
thread_local bool takeEveryGain = false;
thread_local bool gainRulesDiffer = false;

std::optional<Fit> choose(const Prepared& prepared, const QString& fontName, Breaking& way, double size, double smallest,
                          double width, double height, bool atItsSize, bool growing = false)
{
    if (height <= 0)
        return std::nullopt;
    const QString& text = prepared.text;
    const Units& u = prepared.units;
    // (whether lines keeping the words whole are sought: known once the words are read, for
    // lines that break the text)
    const auto seekWhole = [&] {
        return way.wholeWords && !partingWords && (keepWordsWhole || atItsSize || keepingEveryWord);
    };
    const Breaker breaker(u, way.breaks);
    const double perPoint = 1 / ReferencePoints; // a width at the reference size, scaled to a point
    const double lineStep = metricsAt(fontName, ReferencePoints).height() * perPoint;
    const int most = std::clamp(int(height / (lineStep * smallest)), 0, way.most);
    const double comfortable = std::max(smallest, OneLineShrink * size);
    // lines of `count` at `points` that fit across and down, from these breaks
    const auto fitting = [&](const Breaker& breaks, int count, double points) -> std::optional<QList<Span>> {
        const double scale = points * perPoint;
        std::optional<QList<Span>> spans = breaks.balanced(count, width / scale);
        if (!spans)
            return std::nullopt;
        // (measured as the text is drawn: a line is a shaped string, not its pieces' sum; but a
        // line whose pieces leave a twentieth of the room free fits as drawn too, and is not
        // shaped: shaping narrows a line by its kerning, it never widens it that much)
        if (metricsAt(fontName, points).height() * count > height + 1e-6)
            return std::nullopt;
        for (const Span& s : *spans)
            if (breaks.width(s) * scale > width * SurelyInside && !lineFits(fontName, points, spanText(text, u, s), width))
                return std::nullopt;
        return spans;
    };
    const auto partsAWord = [&](const QList<Span>& lines) {
        return std::any_of(lines.cbegin() + 1, lines.cend(), [&](const Span& s) { return way.breaks.cuts[s.from]; });
    };
    std::optional<Fit> best, whole, ruled; // the largest, the largest keeping every word whole,
                                           // the fewest lines large enough
    // (how small lines keeping every word whole may be)
    const auto wholeFloor = [&] {
        if (keepingEveryWord)
            return smallest;
        return atItsSize ? best->points : std::max(smallest, std::min(comfortable, best->points - WordsShrink));
    };
    // Grown: the largest lines of two or more that keep every word whole in the room, the
    // fewest of that size (where none fit, as the rule has it).
    if (growing && !partingWords && most >= 2) {
        readWords(prepared, way);
        const bool keep = way.wholeWords.has_value();
        const Breaker breaks(u, keep ? *way.wholeWords : way.breaks);
        std::optional<Fit> top;
        for (int lines = 2; lines <= most && !(top && top->points >= size - 1e-9); ++lines) {
            const double narrowest = narrowestOf(prepared, way, lines, keep);
            if (!std::isfinite(narrowest))
                continue;
            const double bound = std::min(width / (narrowest * perPoint), height / (lines * lineStep));
            for (double p = bound >= size ? size : tenthBelow(bound); p >= smallest - 1e-9 && (!top || p > top->points + 1e-9);
                 p = tenthBelow(p - 0.1))
                if (auto spans = fitting(breaks, lines, p)) {
                    top = Fit{p, std::move(*spans)};
                    break;
                }
        }
        if (top)
            return top;
    }
    for (int lines = 1; lines <= most; ++lines) {
        const double narrowest = narrowestOf(prepared, way, lines);
        if (!std::isfinite(narrowest))
            continue;
        if (lines > 1)
            readWords(prepared, way);
        // the largest size at which the lines fit across and down
        const double bound = std::min(width / (narrowest * perPoint), height / (lines * lineStep));
        double points = bound >= size ? size : tenthBelow(bound);
        // (no larger than a layout of fewer lines, nor where one keeps the words whole)
        if (best && points <= best->points + 1e-9
            && (!seekWhole() || (whole && points <= whole->points + 1e-9) || points < wholeFloor() - 1e-9))
            continue;
        std::optional<QList<Span>> spans;
        for (; points >= smallest - 1e-9 && !spans; points = spans ? points : tenthBelow(points - 0.1))
            spans = fitting(breaker, lines, points);
        if (!spans)
            continue;
        if (!best || points > best->points + 1e-9)
            best = Fit{points, *spans};
        if (!ruled && best->points >= comfortable - 1e-9)
            ruled = best; // (what the rule takes where it keeps no word whole)
        bool parts = seekWhole() && partsAWord(*spans);
        const double wholeNarrowest = parts ? narrowestOf(prepared, way, lines, true) : 0;
        if (parts && std::isfinite(wholeNarrowest)) {
            // (from the largest size those lines may have)
            const Breaker keeping(u, *way.wholeWords);
            const double wholeBound = std::min(width / (wholeNarrowest * perPoint), height / (lines * lineStep));
            for (double p = std::min(points, tenthBelow(wholeBound)); p >= wholeFloor() - 1e-9 && parts;
                 p = tenthBelow(p - 0.1))
                if (const auto kept = fitting(keeping, lines, p)) {
                    spans = kept;
                    points = p;
                    parts = false;
                }
        }
        if (!parts && (!whole || points > whole->points + 1e-9))
            whole = Fit{points, *spans};
        if (whole && whole->points >= comfortable - 1e-9)
            break; // as few lines as keep the text large enough, and its words whole
        if (!seekWhole() && points >= comfortable - 1e-9)
            break;
    }
    if (ruled)
        best = ruled;
    if (whole && best && whole->points >= wholeFloor() - 1e-9) {
        keptWordsWhole = keptWordsWhole
                         || (!atItsSize
                             && (whole->points != best->points || whole->lines.size() != best->lines.size()
                                 || !std::equal(whole->lines.cbegin(), whole->lines.cend(), best->lines.cbegin(),
                                                [](const Span& a, const Span& b) { return a.from == b.from && a.to == b.to; })));
        return whole;
    }
    // Lines that part a word where as many lines of the same size keep every word whole: those
    // (nothing else of the label changes).
    if (best && best->lines.size() > 1 && way.wholeWords && !partingWords && !seekWhole() && partsAWord(best->lines))
        if (const auto kept = fitting(Breaker(u, *way.wholeWords), int(best->lines.size()), best->points))
            best->lines = *kept;
    return best;
}

// An item's lines, and whether they are the rule's: every character at its smallest size or
// larger inside the room (not lifted nor left out).
struct Laid {
    QList<TextLine> lines;
    bool fitted = false;
    int cuts = 0; // the words the dictionary reads its lines part
    QList<qsizetype> cutAt; // where (in the text) each line that parts one begins
};

// The lines of the text laid out by the rule at most at `size`, taking the room down to
// `fill` where it can (the rest is left to the items below), else down to the area's bottom.
// Lines that do not fit below the area's top are lifted, never above `floor` (the lines of
// the items above end there).
Laid layoutWithin(const QString& text, const QString& fontName, double size, const TextArea& area, double fill,
                  double floor, double smallest, bool atItsSize = false, bool growing = false)
{
    Laid out;
    const double width = area.right - area.left;
    if (text.isEmpty() || width <= 0)
        return out;
    const std::shared_ptr<Prepared> prepared = preparedOf(text, fontName);
    const Units& units = prepared->units;

    // The numbers kept with their counters where lines of the smallest size hold them.
    std::optional<Fit> fit;
    for (Breaking& way : prepared->ways) {
        fit = choose(*prepared, fontName, way, size, smallest, width, std::min(fill, area.bottom) - area.top, atItsSize,
                     growing);
        if (!fit && fill < area.bottom)
            fit = choose(*prepared, fontName, way, size, smallest, width, area.bottom - area.top, atItsSize, growing);
        if (fit) {
            for (qsizetype i = 1; i < fit->lines.size(); ++i)
                if (way.breaks.cuts[fit->lines[i].from]) {
                    ++out.cuts;
                    out.cutAt << units.at[fit->lines[i].from];
                }
            break;
        }
    }
    if (fit) {
        const double step = metricsAt(fontName, fit->points).height();
        double top = area.top;
        for (const Span& s : fit->lines) {
            const QString line = spanText(text, units, s);
            out.lines.append({line, area.left, top, fit->points, scaledAdvance(fontName, fit->points, line), step});
            top += step;
        }
        out.fitted = true;
        return out;
    }

    // Not even the smallest lines fit below the item's top. Lines that would reach below the
    // room are lifted, as far as the floor; what even then reaches below it is left out.
    const auto place = [&](const QStringList& lines, double points) {
        const double step = metricsAt(fontName, points).height();
        double top = area.top;
        if (top + step * double(lines.size()) > area.bottom)
            top = std::max(floor, std::min(top, area.bottom - step * double(lines.size())));
        for (const QString& line : lines) {
            if (top + step > area.bottom + 1e-6)
                break;
            out.lines.append({line, area.left, top, points, scaledAdvance(fontName, points, line), step});
            top += step;
        }
    };
    const auto fits = [&](const QString& t, double points) { return lineFits(fontName, points, t, width); };
    // One line, as large as fits.
    double points = std::max(smallest, tenthBelow(size * width / scaledAdvance(fontName, size, text)));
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
    for (Breaking& way : prepared->ways) {
        readWords(*prepared, way);
        for (int count = fewest; count <= std::min<qsizetype>(units.count(), fewest + 3) && lines.isEmpty(); ++count)
            if (const auto spans = Breaker(units, way.breaks).balanced(count, width / scale))
                for (const Span& s : *spans)
                    lines << spanText(text, units, s);
    }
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

// The height the fewest lines of the text take at the smallest size (its own where that is
// smaller) across `width`, where such lines fit in `height`.
std::optional<double> leastHeight(const QString& text, const QString& fontName, double size, double width,
                                  double height)
{
    if (text.isEmpty() || width <= 0)
        return std::nullopt;
    const std::shared_ptr<Prepared> prepared = preparedOf(text, fontName);
    const double smallest = std::min(size, MinTextPoints);
    for (Breaking& way : prepared->ways)
        if (const std::optional<Fit> fit = choose(*prepared, fontName, way, smallest, smallest, width, height, true))
            return metricsAt(fontName, fit->points).height() * double(fit->lines.size());
    return std::nullopt;
}

// The most lines of the text keeping every word whole can be in that room, at most `size`
// (of any count of lines, as far as their widest line and their height tell: no layout of it
// keeping them whole is larger), of those `from` lines on that are at least `above` points
// (0 where none is).
double largestWhole(const QString& text, const QString& fontName, double size, const TextArea& area, int from = 1,
                    double above = MinTextPoints)
{
    const double width = area.right - area.left, height = area.bottom - area.top;
    if (text.isEmpty() || width <= 0 || height <= 0)
        return 0;
    const std::shared_ptr<Prepared> prepared = preparedOf(text, fontName);
    const double lineStep = metricsAt(fontName, ReferencePoints).height() / ReferencePoints;
    const int most = int(height / (lineStep * above));
    double largest = 0;
    for (Breaking& way : prepared->ways) {
        readWords(*prepared, way);
        for (int lines = from; lines <= std::min(way.most, most) && largest < size; ++lines) {
            const double narrowest = narrowestOf(*prepared, way, lines, lines > 1 && way.wholeWords.has_value());
            if (std::isfinite(narrowest))
                largest = std::max(largest, std::min({size, width / (narrowest / ReferencePoints), height / (lines * lineStep)}));
        }
    }
    return largest;
}

double sizeOf(const ItemFont& font) { return font.size > 0 ? font.size : DesignFontSize; }

} // namespace

const QFontMetricsF& textMetrics(const QString& fontName, double points) { return metricsAt(fontName, points); }

LayoutPartingWords::LayoutPartingWords() : m_was(partingWords) { partingWords = true; }
LayoutPartingWords::~LayoutPartingWords() { partingWords = m_was; }
LayoutKeepingWords::LayoutKeepingWords() : m_was(keepingEveryWord) { keepingEveryWord = true; }
LayoutKeepingWords::~LayoutKeepingWords() { keepingEveryWord = m_was; }

QList<TextLine> layoutItemText(const QString& text, const ItemFont& font, const TextArea& area)
{
    const double size = sizeOf(font);
    return layoutWithin(text, font.name, size, area, area.bottom, 0, std::min(size, MinTextPoints)).lines;
}

namespace {

QList<QList<TextLine>> layoutWordsKept(const QStringList& texts, const QList<ItemFont>& fonts,
                                       const QList<TextArea>& areas, qsizetype largest,
                                       const QList<qsizetype>& smaller);
// A label's lines, and how many words the dictionary reads they part.
struct LabelLaid {
    QList<QList<TextLine>> lines;
    int cuts = 0;
    int nameCuts = 0; // (of them, the largest item's)
};
LabelLaid layoutLabelTextsOnce(const QStringList& texts, const QList<ItemFont>& fonts, const QList<TextArea>& areas,
                               qsizetype largest, const QList<qsizetype>& smaller);

} // namespace

QList<QList<TextLine>> layoutLabelTexts(const QStringList& texts, const QList<ItemFont>& fonts,
                                        const QList<TextArea>& areas, qsizetype largest,
                                        const QList<qsizetype>& smaller)
{
    // A label laid out once is laid out alike again (the preview draws its labels at every
    // paint): the layouts made are kept by all they depend on.
    static QHash<QByteArray, QList<QList<TextLine>>> made;
    QByteArray key;
    const auto add = [&key](const void* data, qsizetype size) { key.append(static_cast<const char*>(data), size); };
    const auto addText = [&](const QString& text) {
        const qsizetype size = text.size();
        add(&size, sizeof size);
        add(text.constData(), size * qsizetype(sizeof(QChar)));
    };
    for (qsizetype k = 0; k < texts.size(); ++k) {
        addText(texts[k]);
        addText(fonts[k].name);
        add(&fonts[k].size, sizeof fonts[k].size);
        add(&areas[k], sizeof areas[k]);
    }
    add(&largest, sizeof largest);
    for (const qsizetype k : smaller)
        add(&k, sizeof k);
    add(&partingWords, sizeof partingWords);
    add(&keepingEveryWord, sizeof keepingEveryWord);
    if (const auto it = made.constFind(key); it != made.constEnd())
        return *it;
    if (made.size() > 4000)
        made.clear();
    const QList<QList<TextLine>> laid = layoutWordsKept(texts, fonts, areas, largest, smaller);
    made.insert(key, laid);
    return laid;
}

namespace {

// What a label's lines are weighed by: whether they hold every text, the name's size, how far
// it leads the address's and the company's lines, and each item's smallest line.
struct Weights {
    const QStringList& texts;
    qsizetype largest;
    const QList<qsizetype>& smaller;
    bool ranked = largest >= 0 && largest < texts.size() && !texts[largest].isEmpty();

    double nameSize(const QList<QList<TextLine>>& lines) const
    {
        return ranked && !lines.value(largest).isEmpty() ? lines.value(largest).first().points : 0.0;
    }
    bool holdsAll(const QList<QList<TextLine>>& lines) const
    {
        for (qsizetype k = 0; k < texts.size(); ++k) {
            QString drawn;
            for (const TextLine& line : lines.value(k))
                drawn += line.text;
            if (QString(drawn).remove(u' ').remove(u'\u3000') != QString(texts[k]).remove(u' ').remove(u'\u3000'))
                return false;
        }
        return true;
    }
    // (how far the name leads the address's and the company's lines)
    double lead(const QList<QList<TextLine>>& lines) const
    {
        double other = 0;
        for (const qsizetype k : smaller)
            for (const TextLine& line : lines.value(k))
                other = std::max(other, line.points);
        return nameSize(lines) - other;
    }
    // (the smallest line of each item, 0 for none)
    QList<double> smallestLines(const QList<QList<TextLine>>& lines) const
    {
        QList<double> out(texts.size(), 0);
        for (qsizetype k = 0; k < texts.size(); ++k)
            for (const TextLine& line : lines.value(k))
                out[k] = out[k] > 0 ? std::min(out[k], line.points) : line.points;
        return out;
    }
    // Whether `a` prints the label better than `b`, by this order: every text held; no more
    // words parted, unless the name gains a full point by them and no line of the address or
    // the company loses more than the name gains; the name a point ahead of every other line;
    // the name ahead of them at all; the larger smallest line of the name, the address and
    // the company.
    bool printsBetter(const LabelLaid& a, const LabelLaid& b) const
    {
        const bool aHolds = holdsAll(a.lines);
        if (aHolds != holdsAll(b.lines))
            return aHolds;
        if (a.cuts != b.cuts) {
            const LabelLaid& parting = a.cuts > b.cuts ? a : b;
            const LabelLaid& keeping = a.cuts > b.cuts ? b : a;
            const double gain = nameSize(parting.lines) - nameSize(keeping.lines);
            const QList<double> was = smallestLines(keeping.lines), is = smallestLines(parting.lines);
            double loss = 0;
            for (const qsizetype k : smaller)
                if (k >= 0 && k < texts.size())
                    loss = std::max(loss, was[k] - is[k]);
            const bool bought = ranked && gain >= WordsShrink - 1e-9 && loss <= gain + 1e-9;
            return (&parting == &a) == bought;
        }
        if (ranked) {
            const double aLead = lead(a.lines), bLead = lead(b.lines);
            if ((aLead >= NameLead - 1e-9) != (bLead >= NameLead - 1e-9))
                return aLead >= NameLead - 1e-9;
            if ((aLead > 1e-9) != (bLead > 1e-9))
                return aLead > 1e-9;
        }
        const auto smallestOf = [&](const LabelLaid& l) {
            const QList<double> each = smallestLines(l.lines);
            double out = 0;
            for (qsizetype k = 0; k < each.size(); ++k)
                if ((k == largest || smaller.contains(k)) && each[k] > 0)
                    out = out > 0 ? std::min(out, each[k]) : each[k];
            return out;
        };
        return smallestOf(a) > smallestOf(b) + 1e-9;
    }
};

// A label's layouts made by the weighed rule that the simple rule makes alike (no step of
// them differed), kept for the simple rule's pass over the same label: each with what it was
// made from and whether its items but the largest kept their words whole (keptWordsWhole).
struct Remembered {
    QList<ItemFont> fonts;
    bool keepWords = true, keepingEvery = false;
    QList<qsizetype> growing;
    LabelLaid laid;
    bool keptWhole = false;
};
thread_local std::vector<Remembered>* remembering = nullptr; // (the weighed pass keeps them here)
thread_local const std::vector<Remembered>* remembered = nullptr; // (the simple pass takes them)

// layoutLabelTextsOnce, or what the weighed pass made alike.
LabelLaid layoutOnce(const QStringList& texts, const QList<ItemFont>& fonts, const QList<TextArea>& areas,
                     qsizetype largest, const QList<qsizetype>& smaller)
{
    const auto same = [&](const Remembered& r) {
        if (r.keepWords != keepWordsWhole || r.keepingEvery != keepingEveryWord || r.growing != growingItems
            || r.fonts.size() != fonts.size())
            return false;
        for (qsizetype k = 0; k < fonts.size(); ++k)
            if (r.fonts[k].size != fonts[k].size || r.fonts[k].name != fonts[k].name)
                return false;
        return true;
    };
    if (remembered)
        if (const auto it = std::find_if(remembered->cbegin(), remembered->cend(), same); it != remembered->cend()) {
            keptWordsWhole = it->keptWhole;
            return it->laid;
        }
    const bool differed = gainRulesDiffer;
    gainRulesDiffer = false;
    LabelLaid laid = layoutLabelTextsOnce(texts, fonts, areas, largest, smaller);
    if (remembering && !gainRulesDiffer)
        remembering->push_back({fonts, keepWordsWhole, keepingEveryWord, growingItems, laid, keptWordsWhole});
    gainRulesDiffer = gainRulesDiffer || differed;
    return laid;
}

// The lines the rule chooses for a label: the items laid out keeping the words the dictionary
// reads whole where every text still fits so and the name is as large as without, else as
// before (where keeping them changed nothing, it is the same; the name keeps its own words
// whole only at its size), weighed against the layout that keeps every word whole.
LabelLaid layoutWeighed(const QStringList& texts, const QList<ItemFont>& fonts, const QList<TextArea>& areas,
                        qsizetype largest, const QList<qsizetype>& smaller)
{
    LabelLaid laid = layoutOnce(texts, fonts, areas, largest, smaller);
    const Weights weights{texts, largest, smaller};
    const bool ranked = weights.ranked;
    const auto nameSize = [&](const QList<QList<TextLine>>& lines) { return weights.nameSize(lines); };
    const auto holdsAll = [&](const QList<QList<TextLine>>& lines) { return weights.holdsAll(lines); };
    // (whether the name is below a line of the address or the company)
    const auto nameBelow = [&](const QList<QList<TextLine>>& lines) {
        for (const qsizetype k : smaller)
            for (const TextLine& line : lines.value(k))
                if (line.points > nameSize(lines) + 1e-9)
                    return true;
        return false;
    };
    std::optional<LabelLaid> keptFirst; // (the lines keeping the words, where the name was larger without)
    if (keptWordsWhole) {
        const bool holds = holdsAll(laid.lines);
        if (!(holds && (!ranked || nameSize(laid.lines) >= sizeOf(fonts[largest]) - 1e-9))) {
            keepWordsWhole = false;
            LabelLaid without = layoutOnce(texts, fonts, areas, largest, smaller);
            keepWordsWhole = true;
            if (!holds || nameSize(without.lines) > nameSize(laid.lines) + 1e-9) {
                if (holds && laid.cuts < without.cuts)
                    keptFirst = std::move(laid);
                laid = std::move(without);
            }
        }
    }
    const auto lead = [&](const QList<QList<TextLine>>& lines) { return weights.lead(lines); };
    const auto smallestLines = [&](const QList<QList<TextLine>>& lines) { return weights.smallestLines(lines); };
    // An item the chosen lines set over further lines below its size is laid out again over
    // as many lines as keep it largest (growingItems), the items above it first, in the mode
    // the lines were chosen in; that is taken where it holds as much, parts no more words,
    // leaves every line of the label as large, the name as far ahead of the others as before
    // or a point, and the item larger.
    const auto grown = [&](LabelLaid chosen, const QList<ItemFont>& chosenFonts, bool keeping) {
        if (!ranked)
            return chosen;
        QList<qsizetype> order = smaller;
        std::sort(order.begin(), order.end(), [&areas](qsizetype a, qsizetype b) { return areas[a].top < areas[b].top; });
        for (const qsizetype k : order) {
            if (k < 0 || k >= texts.size() || chosen.lines[k].size() < 2
                || chosen.lines[k].first().points >= sizeOf(chosenFonts[k]) - 1e-9)
                continue;
            // (larger lines of it are more lines, which take more than a further line of its
            // present size: none where its room below them, less the lines below across it,
            // has not that much)
            double room = areas[k].bottom - (chosen.lines[k].last().top + chosen.lines[k].last().height);
            for (const QList<TextLine>& item : chosen.lines)
                for (const TextLine& line : item)
                    if (line.top >= chosen.lines[k].last().top + line.height / 2 && line.left < areas[k].right
                        && line.left + line.width > areas[k].left)
                        room -= line.height;
            const QList<TextLine>& now = chosen.lines[k];
            const TextArea within{areas[k].left, now.first().top, areas[k].right, now.last().top + now.last().height + room};
            if (room < now.first().height - 1e-6
                || largestWhole(texts[k], chosenFonts[k].name, sizeOf(chosenFonts[k]), within, 2, now.first().points + 0.1)
                       < now.first().points + 0.1 - 1e-9)
                continue;
            growingItems << k;
            LabelLaid tried;
            {
                std::optional<LayoutKeepingWords> kept;
                if (keeping)
                    kept.emplace();
                tried = layoutOnce(texts, chosenFonts, areas, largest, smaller);
            }
            const QList<double> was = smallestLines(chosen.lines), is = smallestLines(tried.lines);
            // (what the item gains is more than any other line loses, the name too: a name
            // larger over a further line of its own keeps that only where it gains more than
            // the item loses; the name as far ahead as before or a point, or still ahead where
            // it gave that way)
            const double grows = is[k] - was[k];
            const bool kept = grows > 1e-9 && tried.cuts <= chosen.cuts && (holdsAll(tried.lines) || !holdsAll(chosen.lines));
            const bool ahead = lead(tried.lines) >= std::min(lead(chosen.lines), NameLead) - 1e-9;
            bool weighed = kept
                           && (ahead
                               || (was[largest] > is[largest] + 1e-9 && was[largest] - is[largest] < WordsShrink - 1e-9
                                   && lead(tried.lines) > 1e-9));
            bool simple = kept && ahead; // (and no other line smaller)
            for (qsizetype j = 0; j < texts.size(); ++j) {
                weighed = weighed && (j == k || is[j] >= was[j] - 1e-9 || is[j] > was[j] - grows + 0.05); // (sizes in tenths)
                simple = simple && is[j] >= was[j] - 1e-9;
            }
            gainRulesDiffer = gainRulesDiffer || weighed != simple;
            if (takeEveryGain ? simple : weighed)
                chosen = std::move(tried);
            else
                growingItems.removeLast();
        }
        growingItems.clear();
        return chosen;
    };
    const bool laidHolds = laid.cuts > 0 && holdsAll(laid.lines);
    if (laid.cuts == 0)
        return grown(laid, fonts, false);
    // The layout that keeps every word whole, made once it is asked for.
    std::optional<LabelLaid> keepingEvery;
    const auto wholeLaid = [&]() -> const LabelLaid& {
        if (!keepingEvery) {
            const LayoutKeepingWords keeping;
            keepingEvery = layoutOnce(texts, fonts, areas, largest, smaller);
        }
        return *keepingEvery;
    };
    // A word is parted only for a name a point larger than the layout that keeps every word
    // whole gives it, or ahead of the other lines where that one leaves it none: at a smaller
    // gain (or none, at the same sizes) that layout is taken.
    const auto rule = [&]() -> LabelLaid {
        // (not where even the name's largest lines keeping its words whole are a point smaller)
        if (ranked && laidHolds
            && largestWhole(texts[largest], fonts[largest].name, sizeOf(fonts[largest]), areas[largest])
                   <= nameSize(laid.lines) - WordsShrink + 1e-9)
            return grown(laid, fonts, false);
        const LabelLaid& whole = wholeLaid();
        // (a word kept whole leaves the name ahead of every other line where the parting lines do,
        // unless they part the name's own words for that, which they do only for a point; and
        // where it leaves the name smaller and a line of the address or the company larger, the
        // name still a point ahead: the name gives way to their whole words, not to their size)
        const auto keepsTheLead = [&](const LabelLaid& kept) {
            if (!ranked || !laidHolds || laid.nameCuts > kept.nameCuts)
                return true;
            if (nameBelow(kept.lines) || (lead(laid.lines) > 1e-9 && lead(kept.lines) <= 1e-9))
                return false;
            const QList<double> was = smallestLines(laid.lines), is = smallestLines(kept.lines);
            const bool othersGrow = std::any_of(smaller.cbegin(), smaller.cend(), [&](qsizetype k) {
                return k >= 0 && k < texts.size() && is[k] > was[k] + 1e-9;
            });
            return !othersGrow || nameSize(kept.lines) >= nameSize(laid.lines) - 1e-9
                   || lead(kept.lines) >= NameLead - 1e-9;
        };
        // Where that layout gives the name less, the parting lines are weighed against those that
        // keep every word with the address and the company at the sizes the parting lines give
        // them (their own larger sizes may be what leaves the name less): those are taken where
        // they hold every text, part fewer words, print the address and the company at the same
        // sizes and leave the name its lead and less than a point smaller.
        const auto keptAtTheseSizes = [&]() -> std::optional<LabelLaid> {
            if (!ranked || !laidHolds)
                return std::nullopt;
            QList<ItemFont> capped = fonts;
            const QList<double> laidSize = smallestLines(laid.lines);
            bool smallerThanOwn = false;
            for (const qsizetype k : smaller)
                for (const TextLine& line : k >= 0 && k < texts.size() ? laid.lines.value(k) : QList<TextLine>())
                    if (line.points < sizeOf(capped[k]) - 1e-9) {
                        capped[k].size = line.points;
                        smallerThanOwn = true;
                    }
            if (!smallerThanOwn)
                return std::nullopt; // (that is the layout above)
            LabelLaid kept;
            {
                const LayoutKeepingWords keeping;
                kept = layoutOnce(texts, capped, areas, largest, smaller);
            }
            if (!holdsAll(kept.lines) || kept.cuts >= laid.cuts || !keepsTheLead(kept)
                || nameSize(kept.lines) <= nameSize(laid.lines) - WordsShrink + 1e-9)
                return std::nullopt;
            const QList<double> keptSize = smallestLines(kept.lines);
            for (const qsizetype k : smaller)
                if (k >= 0 && k < texts.size() && keptSize[k] < laidSize[k] - 1e-9)
                    return std::nullopt;
            return grown(kept, capped, true);
        };
        if (!holdsAll(whole.lines) || whole.cuts >= laid.cuts || !keepsTheLead(whole)
            || (ranked && laidHolds && nameSize(laid.lines) >= nameSize(whole.lines) + WordsShrink - 1e-9)) {
            if (const auto kept = keptAtTheseSizes())
                return *kept;
            return grown(laid, fonts, false);
        }
        return grown(whole, fonts, true);
    };
    LabelLaid chosen = rule();
    // Lines that part a word where lines keeping it whole print the label better (the name
    // gains less than a point by the parted word, or less than another line loses): those.
    if (chosen.cuts > 0 && ranked) {
        if (keptFirst && keptFirst->cuts < chosen.cuts) {
            LabelLaid kept = grown(*keptFirst, fonts, false);
            if (weights.printsBetter(kept, chosen))
                chosen = std::move(kept);
        }
        if (wholeLaid().cuts < chosen.cuts) {
            LabelLaid kept = grown(wholeLaid(), fonts, true);
            if (weights.printsBetter(kept, chosen))
                chosen = std::move(kept);
        }
    }
    return chosen;
}

// The lines of a label by the weighed rule and, where the simple rule would take other steps,
// by that too: the one that prints the label better (Weights::printsBetter), the weighed where
// neither does.
QList<QList<TextLine>> layoutWordsKept(const QStringList& texts, const QList<ItemFont>& fonts,
                                       const QList<TextArea>& areas, qsizetype largest,
                                       const QList<qsizetype>& smaller)
{
    if (keepingEveryWord || partingWords)
        return layoutLabelTextsOnce(texts, fonts, areas, largest, smaller).lines;
    gainRulesDiffer = false;
    thread_local std::vector<Remembered> alike; // (its room kept for the thread's next label)
    alike.clear();
    remembering = &alike;
    LabelLaid weighed = layoutWeighed(texts, fonts, areas, largest, smaller);
    remembering = nullptr;
    if (!gainRulesDiffer)
        return weighed.lines;
    LabelLaid simple;
    takeEveryGain = true;
    remembered = &alike;
    simple = layoutWeighed(texts, fonts, areas, largest, smaller);
    remembered = nullptr;
    takeEveryGain = false;
    return Weights{texts, largest, smaller}.printsBetter(simple, weighed) ? simple.lines : weighed.lines;
}

LabelLaid layoutLabelTextsOnce(const QStringList& texts, const QList<ItemFont>& fonts, const QList<TextArea>& areas,
                               qsizetype largest, const QList<qsizetype>& smaller)
{
    keptWordsWhole = false;

    QList<qsizetype> order;
    for (qsizetype k = 0; k < texts.size(); ++k)
        if (!texts[k].isEmpty())
            order << k;
    std::stable_sort(order.begin(), order.end(), [&areas](qsizetype a, qsizetype b) {
        return areas[a].top < areas[b].top || (areas[a].top == areas[b].top && areas[a].left < areas[b].left);
    });
    const bool ranked = largest >= 0 && largest < texts.size() && !texts[largest].isEmpty();
    const double largestSize = ranked ? sizeOf(fonts[largest]) : 0;
    const auto across = [](const TextArea& a, const TextArea& b) { return a.left < b.right && a.right > b.left; };

    // The room the largest item needs at the least: its fewest lines at the smallest size. The
    // smaller items above it leave that room free where they can, and never take it: what they
    // cannot hold above it is left out (the window tells before printing).
    const qsizetype largestAt = ranked ? order.indexOf(largest) : -1;
    double largestNeed = 0;
    double largestFloor = std::numeric_limits<double>::infinity();
    if (ranked) {
        const TextArea& a = areas[largest];
        if (const auto need = leastHeight(texts[largest], fonts[largest].name, largestSize, a.right - a.left, a.bottom)) {
            largestNeed = *need;
            largestFloor = a.bottom - *need;
        }
    }

    // The items from the top down, the smaller ones at most `cap` points: each begins below
    // the lines laid out before it that stand across its room, and goes on over further lines
    // only as far as leaves the items below it a line each at their sizes (the largest item
    // its least room). `whole`: every ranked item laid out by the rule; `balance`: the
    // smallest share a smaller item's size is of the largest of theirs (or of its own size
    // where that is smaller); `nameGrows`: the largest item takes further lines where they
    // leave it larger.
    // (whether lines of the largest item, two or more keeping every word whole, can be larger
    // than `points` in that room)
    const auto nameLargerIn = [&](const TextArea& room, double points) {
        return largestWhole(texts[largest], fonts[largest].name, largestSize, room, 2, points + 0.1) >= points + 0.1 - 1e-9;
    };
    struct Laying {
        QList<QList<TextLine>> lines;
        bool whole = true;
        double balance = 1;
        int cuts = 0, nameCuts = 0;
        QList<QList<qsizetype>> cutAt; // (by item: Laid::cutAt)
        double cap = std::numeric_limits<double>::infinity();
    };
    const auto layAll = [&](double cap, const QList<qsizetype>& capped = {}, bool nameGrows = false) {
        Laying out;
        out.cap = cap;
        out.lines.resize(texts.size());
        out.cutAt.resize(texts.size());
        QList<TextLine> laid;
        double shownSmaller = 0;  // the largest size of the smaller items laid out so far
        double shownLargest = -1; // the size the largest item took, once laid out
        const auto sizeAt = [&](qsizetype k) {
            double size = sizeOf(fonts[k]);
            if (ranked && smaller.contains(k)) {
                if (capped.isEmpty() || capped.contains(k))
                    size = std::min(size, cap);
                if (shownLargest >= 0 && shownLargest < largestSize - 1e-9)
                    size = std::min(size, shownLargest); // below a name that had to shrink
            }
            return size;
        };
        for (qsizetype at = 0; at < order.size(); ++at) {
            const qsizetype k = order[at];
            TextArea area = areas[k];
            double floor = 0;
            for (const TextLine& line : laid)
                if (line.left < area.right && line.left + line.width > area.left)
                    floor = std::max(floor, line.top + line.height);
            area.top = std::max(area.top, floor);
            if (at < largestAt && smaller.contains(k) && across(areas[k], areas[largest]))
                area.bottom = std::min(area.bottom, largestFloor);
            double fill = areas[k].bottom;
            for (qsizetype below = order.size() - 1; below > at; --below) {
                const qsizetype j = order[below];
                if (areas[j].top <= areas[k].top)
                    continue;
                double need = metricsAt(fonts[j].name, sizeAt(j)).height();
                if (j == largest)
                    need = std::max(need, largestNeed);
                fill = std::min(fill, areas[j].bottom) - need;
            }
            const double size = sizeAt(k);
            double smallest = std::min(size, MinTextPoints);
            if (ranked && k == largest)
                smallest = std::max(smallest, std::min(size, shownSmaller));
            Laid item = layoutWithin(texts[k], fonts[k].name, size, area, fill, floor, smallest, ranked && k == largest,
                                     growingItems.contains(k));
            if (nameGrows && ranked && k == largest && item.fitted && !item.lines.isEmpty()
                && item.lines.first().points < size - 1e-9 && nameLargerIn(area, item.lines.first().points)) {
                Laid grown = layoutWithin(texts[k], fonts[k].name, size, area, fill, floor, smallest, true, true);
                if (grown.fitted && grown.cuts <= item.cuts && grown.lines.first().points > item.lines.first().points + 1e-9)
                    item = std::move(grown);
            }
            if (ranked && (k == largest || smaller.contains(k)))
                out.whole = out.whole && item.fitted;
            for (const TextLine& line : item.lines) {
                if (ranked && k == largest)
                    shownLargest = std::max(shownLargest, line.points);
                else if (ranked && smaller.contains(k))
                    shownSmaller = std::max(shownSmaller, line.points);
            }
            out.lines[k] = item.lines;
            out.cuts += item.cuts;
            out.cutAt[k] = item.cutAt;
            if (ranked && k == largest)
                out.nameCuts = item.cuts;
            laid << item.lines;
        }
        for (const qsizetype k : smaller)
            if (ranked && k >= 0 && k < texts.size())
                for (const TextLine& line : out.lines[k])
                    out.balance = std::min(out.balance, line.points / std::min(sizeOf(fonts[k]), shownSmaller));
        return out;
    };

    Laying result = layAll(std::numeric_limits<double>::infinity());
    // The largest item does not fit at the size of the smaller ones, or one of these is far
    // below another: they shrink together, half a point at a time, until it fits and none of
    // them is below four fifths of the others (or they are as small as they go; then the
    // layout that fits and is best balanced, else the smallest).
    if (ranked && !(result.whole && result.balance >= OneLineShrink - 1e-9)) {
        double ceiling = 0;
        for (const qsizetype k : smaller)
            if (k >= 0 && k < texts.size() && !texts[k].isEmpty())
                ceiling = std::max(ceiling, sizeOf(fonts[k]));
        std::optional<Laying> best;
        if (result.whole)
            best = result;
        for (double cap = std::ceil(ceiling * 2 - 1) / 2; cap >= MinTextPoints - 1e-9; cap -= 0.5) {
            result = layAll(cap);
            if (!result.whole)
                continue;
            if (!best || result.balance > best->balance + 1e-9)
                best = result;
            if (result.balance >= OneLineShrink - 1e-9)
                break;
        }
        if (best)
            result = *best;
    }
    // The name clearly the largest: where it is set below its size and leads the smaller
    // items' lines by less than NameLead, it first takes further lines of its own where its
    // room below takes them larger (a name of one line a little too wide for its size); then
    // those of them set over further lines (which take its room) shrink together half a point
    // at a time, no further than four fifths of their sizes (nor their lines, where they were
    // not), keeping their balance and parting no more words, as long as each step makes the
    // name larger (over further lines where that is larger), until it leads them so; where
    // that is not enough, all of them so; and where it then stands level with them, they are
    // set a point below it as far as four fifths of their sizes.
    if (ranked && result.whole) {
        const auto nameOf = [&](const Laying& l) { return l.lines[largest].isEmpty() ? 0.0 : l.lines[largest].first().points; };
        const auto othersOf = [&](const Laying& l) {
            double other = 0;
            for (const qsizetype k : smaller)
                for (const TextLine& line : k >= 0 && k < texts.size() ? l.lines[k] : QList<TextLine>())
                    other = std::max(other, line.points);
            return other;
        };
        double least = 0;
        QList<qsizetype> over, all; // (the items over further lines; all of them)
        for (const qsizetype k : smaller)
            if (k >= 0 && k < texts.size() && !texts[k].isEmpty()) {
                least = std::max(least, OneLineShrink * sizeOf(fonts[k]));
                all << k;
                if (result.lines[k].size() > 1)
                    over << k;
            }
        // (what the name's lead is weighed against: the lines before it)
        const Laying start = result;
        const auto smallestOf = [&](const Laying& l, qsizetype k) {
            double out = 0;
            for (const TextLine& line : l.lines[k])
                out = out > 0 ? std::min(out, line.points) : line.points;
            return out;
        };
        // (no word of the dictionary parted that those lines keep whole; each item's words
        // read once)
        QList<std::optional<QList<std::pair<qsizetype, qsizetype>>>> wordsRead(texts.size());
        const auto partsNoOtherWord = [&](const Laying& tried) {
            for (qsizetype k = 0; k < texts.size(); ++k)
                for (const qsizetype at : tried.cutAt[k]) {
                    if (start.cutAt[k].contains(at))
                        continue;
                    if (!wordsRead[k])
                        wordsRead[k] = words::wordsOf(texts[k]);
                    const auto& words = *wordsRead[k];
                    const auto word = std::find_if(words.cbegin(), words.cend(),
                                                   [at](const auto& w) { return w.first < at && at < w.second; });
                    if (word == words.cend()
                        || std::none_of(start.cutAt[k].cbegin(), start.cutAt[k].cend(),
                                        [&](qsizetype was) { return word->first < was && was < word->second; }))
                        return false;
                }
            return true;
        };
        // (the name larger than in those lines by as much as any line of the address or the
        // company is smaller, at the least: a line the name's lead takes costs it no more)
        const auto gainsMore = [&](const Laying& tried) {
            double loss = 0;
            for (const qsizetype k : all)
                if (!start.lines[k].isEmpty())
                    loss = std::max(loss, smallestOf(start, k) - smallestOf(tried, k));
            return nameOf(tried) - nameOf(start) > loss - 0.05; // (sizes in tenths: as much at the least)
        };
        // (no line below four fifths of its size that was not before its lead, or, by the simple
        // rule, before this step)
        const auto fourFifthsKept = [&](const Laying& tried, const Laying& before) {
            for (const qsizetype k : all)
                for (const TextLine& line : tried.lines[k])
                    if (line.points < OneLineShrink * sizeOf(fonts[k]) - 1e-9
                        && std::none_of(before.lines[k].cbegin(), before.lines[k].cend(),
                                        [&](const TextLine& was) { return was.points <= line.points + 1e-9; }))
                        return false;
            return true;
        };
        // (first over further lines of its own, where its room below takes them: the others
        // as they are)
        const QList<TextLine>& name = result.lines[largest];
        const TextArea& nameArea = areas[largest];
        if (!name.isEmpty() && nameOf(result) < largestSize - 1e-9 && nameOf(result) - othersOf(result) < NameLead - 1e-9
            && nameLargerIn({nameArea.left, name.first().top, nameArea.right, nameArea.bottom}, name.first().points)) {
            Laying tried = layAll(result.cap, {}, true);
            if (tried.whole && tried.cuts <= result.cuts && nameOf(tried) > nameOf(result) + 1e-9
                && tried.balance >= std::min(result.balance, OneLineShrink) - 1e-9) {
                const bool weighed = gainsMore(tried) && partsNoOtherWord(tried) && fourFifthsKept(tried, start);
                gainRulesDiffer = gainRulesDiffer || !weighed;
                if (weighed || takeEveryGain)
                    result = std::move(tried);
            }
        }
        for (const QList<qsizetype>& shrinking : {over, all}) {
            double from = 0;
            for (const qsizetype k : shrinking)
                for (const TextLine& line : result.lines[k])
                    from = std::max(from, line.points);
            for (double cap = std::ceil(from * 2 - 1) / 2; !shrinking.isEmpty() && cap >= least - 1e-9
                                                           && nameOf(result) < largestSize - 1e-9
                                                           && nameOf(result) - othersOf(result) < NameLead - 1e-9;
                 cap -= 0.5) {
                Laying tried = layAll(cap, shrinking, true);
                const bool larger = tried.whole && tried.cuts <= result.cuts && nameOf(tried) > nameOf(result) + 1e-9
                                    && tried.balance >= std::min(result.balance, OneLineShrink) - 1e-9;
                const bool simple = larger && fourFifthsKept(tried, result);
                const bool goesOn = larger && partsNoOtherWord(tried) && fourFifthsKept(tried, start);
                // (else larger, not yet by more than they lose: further on)
                const bool weighed = goesOn && gainsMore(tried);
                gainRulesDiffer = gainRulesDiffer || simple != goesOn || simple != weighed;
                if (takeEveryGain ? !simple : !goesOn)
                    break;
                if (takeEveryGain || weighed)
                    result = std::move(tried);
            }
        }
        // (where it grows no further and stands level with them, they are set a point below it,
        // as far as four fifths of their sizes, where the name keeps its size)
        if (!all.isEmpty() && nameOf(result) < largestSize - 1e-9 && nameOf(result) - othersOf(result) <= 1e-9) {
            const double cap = std::max(tenthBelow(nameOf(result) - NameLead + 1e-9), least);
            const auto simplyBelow = [&](const Laying& tried) {
                return tried.whole && tried.cuts <= result.cuts && nameOf(tried) >= nameOf(result) - 1e-9
                       && othersOf(tried) < othersOf(result) - 1e-9
                       && tried.balance >= std::min(result.balance, OneLineShrink) - 1e-9 && fourFifthsKept(tried, result);
            };
            const auto below = [&](const Laying& tried) {
                return simplyBelow(tried) && partsNoOtherWord(tried) && fourFifthsKept(tried, start);
            };
            Laying tried = layAll(cap, all, true);
            const bool simple = simplyBelow(tried);
            gainRulesDiffer = gainRulesDiffer || simple != below(tried);
            if (takeEveryGain) {
                if (simple)
                    result = std::move(tried);
                return {result.lines, result.cuts, result.nameCuts};
            }
            // (where one of them over further lines would rather take fewer smaller still, it keeps
            // as many as hold it largest at that size)
            if (!below(tried)) {
                const qsizetype had = growingItems.size();
                for (const qsizetype k : all)
                    if (result.lines[k].size() > 1 && !growingItems.contains(k))
                        growingItems << k;
                if (growingItems.size() > had) {
                    tried = layAll(cap, all, true);
                    gainRulesDiffer = gainRulesDiffer || below(tried);
                }
                growingItems.resize(had);
            }
            if (below(tried))
                result = std::move(tried);
        }
    }
    return {result.lines, result.cuts, result.nameCuts};
}

} // namespace

} // namespace labels
