// The rows and sizes of each page of the printable sheets fitted to its paper.

#include "output/wrappedrows.h"
#include "output/wrappedrows_p.h"

#include "output/cellmap.h"
#include "platform/xlsx.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace linebreak;

namespace {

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
// What a row of a value of several lines keeps clear below the value's last line when the
// page gives its room back (ems, beyond the padding): LibreOffice sets the lines from the
// row's top and the last one reaches the font's descent below the line height the rows are
// measured in, so that a row given back to what the lines take has the value's last line on
// the rule under it.
constexpr double LastLineClearance = 0.15;
// What a value of several lines the template sets in the middle of its row (a boxed table's)
// keeps clear beyond the padding (points): its lines stand as clear of the rule above as of
// the one below, the last line's foot reaching below the lines' height.
constexpr double MiddleClearance = 5;

// The least height of a row that shows its cells' texts in one line each; no row is made
// lower than a hand-written entry needs.
constexpr double HandwritingHeight = 14;
// An empty row without rules only spaces the form's items out: it may give its room down
// to this.
constexpr double SpacingHeight = 3;
// What a row of one line of text keeps above and below it at the least, where its page has
// no other room left for a value that cannot shrink further (points).
constexpr double TightPadding = 2;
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
// own units): the share of the paper's room that the rows leave free; on a page of a sheet
// printed at its own scale, what each of its rows may round up by instead (points: a
// twentieth of a point, through hundredths of a millimetre), as LibreOffice fills such a
// page to within half a point of its room.
constexpr double PageSafety = 0.01;
constexpr double RowRounding = 0.04;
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
    // (the font asked for last first: a sheet's cells mostly share theirs)
    static xlsx::CellFont last;
    static double lastHeight = -1;
    if (lastHeight >= 0 && cell.size == last.size && cell.name == last.name && cell.style == last.style)
        return lastHeight;
    const QString key = cell.name + u'\t' + cell.style + u'\t' + QChar(char16_t(qRound(cell.size * 100) & 0xFFFF));
    const auto it = known.constFind(key);
    lastHeight = it != known.cend() ? it.value() : known.insert(key, lineHeightOf(fontOf(cell))).value();
    last = cell;
    return lastHeight;
}

// The share of the template's size a value of several lines may shrink to so as to keep to
// one line, its row at its height (as a plain cell keeps its line at a smaller size).
constexpr double OneLineShare = 0.8;

bool holdsOneLine(const QString& text, const xlsx::CellFont& font, double width, double readerWidth, bool shrunk);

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
    qsizetype startCut = 0; // the blanks at its start left out of what it shows
    bool middle = false; // set in the middle of its row's height by the template
    bool fewestLines = false; // a record's value: rather a little smaller than a line its row may not print
    // the smaller size LibreOffice breaks it well at, where its own lines at a larger size were
    // taken instead (0: none); givenBack: the page needed the room, the smaller size is taken
    double keptBelow = 0;
    bool givenBack = false;
    // its own lines take a line more than the fewest to keep every word whole; lineGivenBack:
    // the page needed the room, the fewest lines are taken
    bool lineMore = false, lineGivenBack = false;
    double asked = 0; // the size it was last measured at, as asked

    // Measures the value's lines at the size asked for, or where a reader would break it
    // badly at that size (a line starting with a closing mark or ending with an opening one,
    // a number, lot, date or name broken that a line holds whole), at the nearest size below
    // it (not below the smallest) where it would not (never above the size asked, the
    // template's at the first measure): first where it would not at any width near the
    // reader's, then where it would not at the reader's width itself; where every size breaks
    // it so, at the size asked with its lines broken by the output itself (or, where it
    // cannot break them, at the size that breaks it least). A size clean only at the
    // reader's width itself has its lines broken by the output too. A value of several lines
    // that one line holds at a smaller size, down to four fifths of the template's (not below
    // the smallest), takes that line at the largest such size.
    void measure(double asked, double smallest)
    {
        this->asked = asked;
        const double room = readerWidth - ReaderPadding;
        // (each size measured once at the reader's width and once near it; near it only
        // where the reader's width itself breaks it less badly than the least bad size yet,
        // as the layouts near the reader's width take in the one at it)
        QHash<double, int> measured[2];
        const auto bad = [&](double size, bool nearby) {
            if (const auto it = measured[nearby].constFind(size); it != measured[nearby].cend())
                return it.value();
            xlsx::CellFont at = font;
            at.size = size;
            return measured[nearby].insert(size, ReaderBadBreaks(text, fontOf(at), room, smallest / size, nearby)).value();
        };
        font.size = asked;
        starts.clear();
        keptBelow = 0;
        lineMore = false;
        bool clean = true; // at the size chosen, at any width near the reader's
        if (int least = bad(asked, true); least > 0) {
            clean = false;
            // (in twentieths of a point, as the reader keeps them)
            const auto twentieths = [](double size) { return std::round(size * 20) / 20; };
            QList<double> sizes;
            for (int k = 1; asked - k * SizeStep >= smallest - 0.001; ++k)
                sizes << twentieths(asked - k * SizeStep);
            int nearbyLeast = least; // (how badly the least bad size near the reader's width breaks it)
            for (const bool nearby : {true, false}) {
                if (!nearby && (least = bad(asked, false)) == 0) {
                    font.size = asked;
                    break;
                }
                double best = asked;
                for (const double size : sizes)
                    if (nearby && bad(size, false) >= least)
                        continue; // (no less bad near the reader's width either)
                    else if (const int n = bad(size, nearby); n < least) {
                        least = n;
                        best = size;
                        if (n == 0)
                            break;
                    }
                // the least bad near the reader's width, unless a size is clean at it
                if (nearby)
                    nearbyLeast = least;
                if (nearby || least == 0)
                    font.size = best;
                if (least == 0)
                    break;
            }
            // where no size is clean, the value's lines broken by the output itself, at the
            // nearest size below the one asked where it breaks them well, keeping every word a
            // line holds whole where a size up to a point smaller does (or the one asked,
            // unless LibreOffice breaks them less badly at the least bad size), else at the
            // least bad size as LibreOffice breaks it
            if (least > 0) {
                const double leastBad = font.size;
                QList<double> below{asked};
                for (int k = 1; asked - k * ShrinkStep >= smallest - 0.001; ++k)
                    below << asked - k * ShrinkStep;
                if (below.last() > smallest + 0.001)
                    below << smallest; // (the smallest size itself, off the steps' grid)
                // (first where its lines also keep every word a line holds whole; the size
                // asked is the first tried: its own breaks are kept for the end)
                double chosen = -1, wordsCut = -1;
                qsizetype wordsCutLines = 0; // (the lines of the first size that breaks well)
                int ownAtAsked = 0;
                int leastOwn = 0, leastOwnCut = 0;
                double leastOwnSize = asked;
                QList<qsizetype> leastOwnStarts;
                for (qsizetype i = 0; i < below.size(); ++i) {
                    const double size = below[i];
                    // (the words kept whole a point below the first size that breaks well at most)
                    if (wordsCut >= 0 && size < wordsCut - WordsShrink - 0.001)
                        break;
                    font.size = size;
                    int cut = 0;
                    // (a word counts as one a line holds where it does a point below the first
                    // size that breaks well)
                    const double wordsAt = qMax(smallest, (wordsCut >= 0 ? wordsCut : size) - WordsShrink);
                    const int n = breakItself(fontOf(font), smallest, &cut, false, wordsAt);
                    if (i == 0)
                        ownAtAsked = n;
                    // (where none breaks well, the one a point below the size asked at the most
                    // that breaks no worse than the size asked and cuts the fewest words, then
                    // breaks the least badly, the larger first)
                    if (n >= 0 && size >= asked - WordsShrink - 0.001 &&
                        (i == 0 || (n <= ownAtAsked && (cut < leastOwnCut || (cut == leastOwnCut && n < leastOwn))))) {
                        leastOwn = n;
                        leastOwnCut = cut;
                        leastOwnSize = size;
                        leastOwnStarts = starts;
                    }
                    if (n == 0 && cut == 0) {
                        chosen = size;
                        break;
                    }
                    // (below the first size that breaks well, its lines kept where they keep
                    // every word whole, though fewer would do: 「…桜丘グリーン / メゾン…」)
                    if (wordsCut >= 0 && n == 0 && breakItself(fontOf(font), smallest, &cut, true, wordsAt) == 0 &&
                        cut == 0 && starts.size() + 1 <= wordsCutLines) {
                        chosen = size;
                        break;
                    }
                    if (n == 0 && wordsCut < 0) {
                        wordsCut = size;
                        wordsCutLines = starts.size() + 1;
                    }
                }
                // (where the first size that breaks well still cuts a word and no size below
                // keeps it in no more lines, the largest size down to that one whose own lines
                // keep every word whole in a line more, rather than a smaller size still cut:
                // 「鉄骨造及び / 鉄骨鉄筋コンクリート造 / （バルコニー）」; where no size breaks
                // well, the largest down to a point below the one asked whose own lines break well
                // and keep every word whole in a line more than its fewest, rather than a size
                // still cut: 「鉄骨造、 / 鉄骨鉄筋コンクリート造 / 及び木造（屋外避難階段・ / …」)
                const double lowest = wordsCut >= 0 ? wordsCut : asked - WordsShrink;
                for (qsizetype i = 0; !lineGivenBack && chosen < 0 && i < below.size() && below[i] >= lowest - 0.001; ++i) {
                    font.size = below[i];
                    const QFont at = fontOf(font);
                    qsizetype most = wordsCutLines;
                    if (wordsCut < 0) {
                        breakItself(at, smallest);
                        most = starts.size() + 1;
                    }
                    int cut = 0;
                    if (breakItself(at, smallest, &cut, true, qMax(smallest, below[i] - WordsShrink)) == 0 && cut == 0 &&
                        starts.size() <= most) {
                        chosen = below[i];
                        lineMore = starts.size() == most;
                    }
                }
                if (chosen < 0 && wordsCut >= 0) {
                    font.size = chosen = wordsCut;
                    breakItself(fontOf(font), smallest);
                }
                if (chosen < 0) {
                    font.size = leastOwnSize;
                    starts = leastOwnStarts;
                    if (const int own = ownAtAsked < 0 ? ownAtAsked : leastOwn; own < 0 || nearbyLeast < own) {
                        starts.clear();
                        font.size = leastBad;
                    }
                }
                clean = true;
            } else if (font.size != asked) {
                // a smaller size is taken only where it keeps words whole that the larger sizes
                // cut: the largest size above it whose own lines break well and keep every word a
                // line holds whole, in no more lines than the smaller size's, is taken instead
                // (「本店Partnersﾋﾞﾙ総合 / ｻﾝﾗｲｽﾞテラス） Co.,、」 at the form's size)
                const double found = font.size;
                // (in no more lines than the fewest LibreOffice may set the smaller size in, which
                // one way of laying it out takes at the most; no size tried whose characters pass
                // the room of that many of its own lines, a character's width aside)
                const QFont foundFont = fontOf(font);
                const qsizetype oneWay = measuredText(text, foundFont)->lines(room, 0).size();
                int foundLines = -1, foundParted = -1;
                const qsizetype ownFeeds = text.count(u'\n'); // (the value's own line ends)
                for (double size = asked; !givenBack && size > found + 0.001 && starts.isEmpty(); size -= ShrinkStep) {
                    font.size = size;
                    const double limit = qMin(room - ReaderRoomSpread, width - CellPadding) - OwnBreakSafety * size;
                    const double total = measuredText(text, fontOf(font))->total();
                    if (total > oneWay * limit + size)
                        continue;
                    if (foundLines < 0)
                        ReaderLineCount(text, foundFont, room, &foundLines);
                    if (total > foundLines * limit + size)
                        continue;
                    int cut = 0;
                    if (breakItself(fontOf(font), smallest, &cut, false, qMax(smallest, size - WordsShrink)) != 0 ||
                        cut > 0 || starts.size() + ownFeeds + 1 > foundLines)
                        starts.clear();
                    // (and only where its lines break as well as LibreOffice's at the smaller size,
                    // judged by the numbers, words, brackets and items of a list they part, a
                    // line of either size holding what it holds: not 「（定員 / 30名）、駐輪場」 for
                    // 「（定員30名）、 / 駐輪場」)
                    if (!starts.isEmpty()) {
                        if (foundParted < 0)
                            foundParted = readerPartedSpans(text, foundFont, room);
                        const MeasuredValue own = measuredValueOf(text, fontOf(font));
                        if (partedSpans(*own.text, linesFrom(text, starts), *own.spans, room - ReaderBreakSpread) > foundParted)
                            starts.clear();
                    }
                }
                if (starts.isEmpty())
                    font.size = found;
                else
                    keptBelow = found;
                clean = !starts.isEmpty() || bad(font.size, true) == 0;
            }
        }
        QFont f = fontOf(font);
        // clean only at the reader's width itself: broken by the output where it breaks well
        if (!clean && breakItself(f, smallest) != 0)
            starts.clear();
        const QString shown = WithLineFeeds(text, starts);
        // the lines as the narrower reader measures them, or as LibreOffice breaks them; a
        // value the output breaks itself takes the lines it is broken into, each short
        // enough that LibreOffice does not break it again; a value that one line holds in
        // every way LibreOffice may lay it out, and in the narrower reader's width too,
        // takes one line (the narrower measure keeps a character's width free at a line's
        // end for breaks it cannot see, which a line of the value's whole text has none of)
        const auto linesAt = [&](const QFont& at, int* fewest = nullptr) {
            const int readerLines = ReaderLineCount(shown, at, room, fewest);
            if (!starts.isEmpty())
                return readerLines;
            if (readerLines == 1 && !shown.contains(u'\n') && PointMetrics(at).advance(shown) <= width - CellPadding)
                return 1;
            return qMax(WrappedLines(shown, at, width - CellPadding), readerLines);
        };
        int fewest = 0; // the fewest lines LibreOffice may lay it out in
        lines = linesAt(f, &fewest);
        // a row whose value a slightly smaller size holds on one line keeps its height
        if (lines >= 2 && !text.contains(u'\n')) {
            const double least = qMax(smallest, templateSize * OneLineShare);
            xlsx::CellFont at = font;
            at.size = std::ceil(least * 20 - 0.001) / 20;
            // (none holds it where the least does not)
            const bool held = at.size <= font.size + 0.001 && holdsOneLine(text, at, width, readerWidth, false);
            for (int k = 0; held && (at.size = std::round((asked - k * SizeStep) * 20) / 20) >= least - 0.001; ++k)
                if (at.size <= font.size + 0.001 && holdsOneLine(text, at, width, readerWidth, false)) {
                    font = at;
                    starts.clear();
                    lines = 1;
                    needed = lineHeightOf(fontOf(font)) + RowPadding;
                    return;
                }
        }
        // a value LibreOffice breaks that it may also lay out in fewer lines than these would
        // raise its row for a line it may not print: it takes the nearest size below, down to
        // a point smaller and not below the smallest, that every way lays out in those fewer
        // lines and breaks well (none where the lines differ by more than that point can take
        // from them, each line's text shrinking with the size, nor where the least of those
        // sizes takes more lines). A record's value (and the list's length) takes it first;
        // any other first has its lines broken by the output itself at its size.
        const int steps = int(std::floor(qMin(WordsShrink, font.size - smallest) / SizeStep + 1e-6));
        const auto sizeBelow = [&](int k) {
            xlsx::CellFont at = font;
            at.size = std::round((font.size - k * SizeStep) * 20) / 20;
            return at;
        };
        const auto toFewestLines = [&]() {
            if (!starts.isEmpty() || fewest >= lines || steps <= 0 ||
                lines - fewest > lines * (steps * SizeStep / font.size) + 1 || linesAt(fontOf(sizeBelow(steps))) > fewest)
                return false;
            for (int k = 1; k <= steps; ++k) {
                const xlsx::CellFont at = sizeBelow(k);
                const QFont smaller = fontOf(at);
                if (const int n = linesAt(smaller); n <= fewest && bad(at.size, true) == 0) {
                    font = at;
                    f = smaller;
                    lines = linesAt(f, &fewest);
                    return true;
                }
            }
            return false;
        };
        if (fewestLines)
            toFewestLines();
        // a value that LibreOffice may set in fewer lines than its row rises to (the narrower
        // reader's lines, or those of a room a little narrower than LibreOffice may take) is
        // broken by the output itself, so that the lines its row rises to are printed; where
        // its breaks would be bad, it takes those fewer lines at a size a little smaller as
        // above, or broken by the output itself at the nearest size below, down to a point
        // smaller, whose own breaks are good and keep every word whole in those lines, else
        // its row rises to the most lines LibreOffice sets it in
        if (lines >= 2 && starts.isEmpty() && !text.contains(u'\n') && fewest < lines) {
            int cut = 0;
            const double wordsAt = qMax(smallest, font.size - WordsShrink);
            if (breakItself(f, smallest, &cut, false, wordsAt) == 0) {
                // (a word its breaks cut that a point smaller keeps whole: the nearest size
                // down to that point whose own breaks keep every word whole in no more lines)
                const qsizetype ownLines = starts.size() + 1;
                const QList<qsizetype> own = starts;
                for (int k = 1; cut > 0 && k <= steps; ++k) {
                    const xlsx::CellFont at = sizeBelow(k);
                    const QFont smaller = fontOf(at);
                    int smallerCut = 0;
                    if (breakItself(smaller, smallest, &smallerCut, false, wordsAt) == 0 && smallerCut == 0 &&
                        starts.size() + 1 <= ownLines) {
                        font = at;
                        f = smaller;
                        cut = 0;
                    }
                }
                if (cut > 0)
                    starts = own;
                lines = ReaderLineCount(WithLineFeeds(text, starts), f, room);
            } else {
                // (where it cannot break them well, as LibreOffice lays them out at any width
                // near its own)
                starts.clear();
                const auto ownInFewest = [&]() {
                    // (none where the lines differ by more than a point can take from them,
                    // nor where the least of those sizes takes more of the output's own)
                    if (steps <= 0 || lines - fewest > lines * (steps * SizeStep / font.size) + 1)
                        return false;
                    const int leastLines = breakItself(fontOf(sizeBelow(steps)), smallest) < 0 ? lines : int(starts.size()) + 1;
                    starts.clear();
                    if (leastLines > fewest)
                        return false;
                    for (int k = 1; k <= steps; ++k) {
                        const xlsx::CellFont at = sizeBelow(k);
                        const QFont smaller = fontOf(at);
                        int cut = 0;
                        if (breakItself(smaller, smallest, &cut) == 0 && cut == 0) {
                            if (const int n = ReaderLineCount(WithLineFeeds(text, starts), smaller, room); n <= fewest) {
                                font = at;
                                f = smaller;
                                lines = n;
                                return true;
                            }
                        }
                        starts.clear();
                    }
                    return false;
                };
                // (a record's value has tried the smaller size already)
                if (!(!fewestLines && toFewestLines()) && !ownInFewest())
                    lines = ReaderLineCount(shown, f, room);
            }
        }
        // the blanks a value starts with indent its first line; where LibreOffice would still
        // carry them to a line of their own, the cell shows the value without them
        if (lines >= 2 && starts.isEmpty() && indentAlone(f, room)) {
            qsizetype indent = 0;
            while (text[indent].isSpace() && text[indent] != u'\n')
                ++indent;
            text.remove(0, indent);
            startCut += indent;
            measure(asked, smallest);
            return;
        }
        needed = lines * lineHeightOf(f) + RowPadding + (middle && lines >= 2 ? MiddleClearance : 0);
    }

    // Whether LibreOffice may lay the value out in a room near its own with the blanks it
    // starts with alone on its first line.
    bool indentAlone(const QFont& f, double room) const
    {
        if (text.isEmpty() || !text[0].isSpace() || text[0] == u'\n')
            return false;
        const std::shared_ptr<const ReaderText> t = measuredText(text, f);
        for (double r = room - ReaderRoomSpread; r <= room + ReaderRoomSpread + 1e-9; r += ReaderRoomStep)
            for (const double closer : {0.0, 1.0}) {
                const auto [from, to] = t->lines(r, closer).value(0);
                if (to < text.size() && text[to] != u'\n' &&
                    std::all_of(text.cbegin() + from, text.cbegin() + to, [](QChar c) { return c.isSpace(); }))
                    return true;
            }
        return false;
    }

    // Breaks the value's lines itself where LibreOffice would break them badly: at the
    // places a Japanese form breaks them, each line short enough that LibreOffice does not
    // break it again.
    // The lines it starts badly, where a line holds nothing up to a better place; -1 where
    // it cannot break them. wordsCut: the words a line holds whole (at wordsAtSize, where
    // given) its lines still break; wordsFirst: every word a line holds kept whole before the
    // fewest lines.
    int breakItself(const QFont& f, double smallest, int* wordsCut = nullptr, bool wordsFirst = false,
                    double wordsAtSize = 0)
    {
        starts.clear();
        const double room = readerWidth - ReaderPadding;
        const double em = f.pointSizeF();
        double limit = qMin(room - ReaderRoomSpread, width - CellPadding) - OwnBreakSafety * em;
        for (int attempt = 0; attempt < 4 && limit > em; ++attempt, limit -= OwnBreakSafety * em) {
            const QList<qsizetype> own =
                ownLineStarts(text, f, limit, wordsCut, wordsFirst, wordsAtSize > 0 ? qMin(1.0, wordsAtSize / em) : 1);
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
    return !textRows.contains(row) && !sheet.rowHasBorderEdges(row, 1, lastColumn);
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
    // each value as it was before the page took room from it (given back a larger size or a
    // line more, or shrunk), in the order taken
    std::vector<std::pair<Wrapping*, Wrapping>> taken;
    QMap<int, bool> spacing; // decided when the page needs the spacing rows' room

    // The page's rows as its values' lines raise them: their heights, the least each may give
    // back to, and whether the page holds them.
    struct Rows {
        QMap<int, double> height, floor, spacingFloor;
        QSet<int> held; // rows of a value of several lines: they keep what it needs
        double total = 0, spare = 0, spacingSpare = 0;
        bool fits = false;
    };

    Rows rows()
    {
        Rows out;
        QMap<int, double>& height = out.height;
        QMap<int, double>& floor = out.floor;
        for (int r = first; r <= last; ++r)
            if (!sheet.isRowHidden(r)) {
                height[r] = sheet.rowHeight(r);
                floor[r] = qMin(height[r], textRows.contains(r) ? qMax(HandwritingHeight, oneLine.value(r))
                                                                : HandwritingHeight);
            }
        for (Wrapping* w : wraps) {
            if (w->lines < 2 || w->rows.isEmpty())
                continue;
            double total = 0;
            for (int r : w->rows)
                total += height[r];
            if (w->needed > total + 0.01)
                height[w->rows.last()] += std::ceil((w->needed - total) * 4) / 4;
            if (w->rows.size() == 1) {
                const double kept = w->needed + LastLineClearance * w->font.size;
                floor[w->rows.first()] = qMax(floor[w->rows.first()], qMin(height[w->rows.first()], kept));
            } else {
                for (int r : w->rows)
                    out.held.insert(r);
            }
        }
        for (int r : out.held)
            floor[r] = height[r];
        for (auto it = height.cbegin(); it != height.cend(); ++it) {
            out.total += it.value();
            out.spare += it.value() - qMin(it.value(), floor[it.key()]);
        }
        // the spacing rows' room, asked for only when the rest does not do
        if (out.total - out.spare > room)
            for (auto it = height.cbegin(); it != height.cend(); ++it) {
                const int r = it.key();
                if (out.held.contains(r) || floor[r] <= SpacingHeight)
                    continue;
                if (!spacing.contains(r))
                    spacing[r] = isSpacing(sheet, r, lastColumn, textRows);
                if (spacing[r] && !oneLine.contains(r)) {
                    out.spacingFloor[r] = qMin(floor[r], qMax(SpacingHeight, 0.0));
                    out.spacingSpare += floor[r] - out.spacingFloor[r];
                }
            }
        bool tooHigh = false;
        for (const double h : height)
            tooHigh = tooHigh || h > HighestRow;
        out.fits = out.total - out.spare - out.spacingSpare <= room && !tooHigh;
        return out;
    }

    // Where the page fits, each value it took room from takes back what it can where the page
    // still holds it (the room taken one step at a time, a later step may leave an earlier one
    // unneeded): first the values given back a line that kept their words, then those given
    // back a larger size, then those shrunk; each with the line that keeps its words or its
    // larger size taken back at the largest size, from the one first asked down to the one
    // asked last, that the page holds (a line more at a smaller size rather than words cut at a
    // larger one), else at the largest size that the page holds as the steps left it.
    void takeBack()
    {
        const auto rank = [](const Wrapping& before, const Wrapping& after) {
            return !before.lineGivenBack && after.lineGivenBack ? 0 : !before.givenBack && after.givenBack ? 1 : 2;
        };
        // each value as it was before its first step, and as that step left it (as the next
        // step of it found it, else as it is now)
        QList<Wrapping*> values;
        QHash<Wrapping*, std::pair<const Wrapping*, const Wrapping*>> firstStep;
        for (const auto& [w, before] : taken) {
            const auto it = firstStep.find(w);
            if (it == firstStep.end()) {
                values << w;
                firstStep.insert(w, {&before, w});
            } else if (it->second == w) {
                it->second = &before;
            }
        }
        QList<Wrapping*> order;
        for (int kind = 0; kind < 3; ++kind)
            for (Wrapping* w : values)
                if (rank(*firstStep[w].first, *firstStep[w].second) == kind)
                    order << w;
        for (Wrapping* w : order) {
            const Wrapping now = *w;
            const Wrapping original = *firstStep[w].first;
            // (first with the line or the larger size it was given back, at each size from the
            // one first asked down to the one asked last, then as the steps left it)
            bool back = false;
            for (const bool kept : {true, false})
                for (double size = original.asked; !back && size >= now.asked - 0.001; size -= ShrinkStep) {
                    *w = original;
                    w->givenBack = kept ? original.givenBack : now.givenBack;
                    w->lineGivenBack = kept ? original.lineGivenBack : now.lineGivenBack;
                    w->measure(qMax(smallest, size), smallest);
                    back = rows().fits;
                }
            if (!back)
                *w = now;
        }
        taken.clear();
    }

    void fit()
    {
        for (Wrapping* w : wraps)
            w->measure(w->font.size, smallest);
        const auto several = [&](int r) { // a row of a value of several lines
            return std::any_of(wraps.cbegin(), wraps.cend(), [&](const Wrapping* w) { return w->lines >= 2 && w->rows.contains(r); });
        };
        for (;;) {
            Rows laid = rows();
            if (laid.fits && !taken.empty()) {
                takeBack();
                laid = rows();
            }
            QMap<int, double>& height = laid.height;
            const QMap<int, double>& floor = laid.floor;
            const bool fits = laid.fits;
            const double total = laid.total, spare = laid.spare, spacingSpare = laid.spacingSpare;
            if (fits || !shrinkOne(height)) {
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
                    for (auto it = laid.spacingFloor.cbegin(); it != laid.spacingFloor.cend(); ++it)
                        height[it.key()] -= (height[it.key()] - it.value()) * share;
                    excess -= spacingSpare * share;
                }
                // where no value can shrink further, the rows of one line of text give some
                // of their padding, all alike
                if (excess > 0.001 && !fits) {
                    QMap<int, double> tightFloor;
                    double tightSpare = 0;
                    for (auto it = height.cbegin(); it != height.cend(); ++it) {
                        const int r = it.key();
                        if (laid.held.contains(r) || !oneLine.contains(r) || several(r))
                            continue;
                        const double least = oneLine.value(r) - (RowPadding - TightPadding);
                        if (it.value() > least) {
                            tightFloor[r] = least;
                            tightSpare += it.value() - least;
                        }
                    }
                    if (tightSpare > 0) {
                        const double share = qMin(1.0, excess / tightSpare);
                        for (auto it = tightFloor.cbegin(); it != tightFloor.cend(); ++it)
                            height[it.key()] -= (height[it.key()] - it.value()) * share;
                    }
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
        // (first a value set larger in its own lines than the size LibreOffice breaks it well
        // at: that size costs it no more than a smaller size costs another value; then one in a
        // line more than the fewest to keep its words whole, whose fewer lines cut a word)
        for (const bool larger : {true, false}) {
            for (Wrapping* w : wraps) {
                double templateRows = 0;
                for (int r : w->rows)
                    templateRows += sheet.rowHeight(r);
                if ((larger ? w->keptBelow > 0 : w->lineMore) && w->needed - templateRows > qMax(0.01, most)) {
                    chosen = w;
                    most = w->needed - templateRows;
                }
            }
            if (chosen)
                break;
        }
        if (chosen) {
            taken.emplace_back(chosen, *chosen);
            (chosen->keptBelow > 0 ? chosen->givenBack : chosen->lineGivenBack) = true;
            chosen->measure(chosen->font.size, smallest);
            return true;
        }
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
        taken.emplace_back(chosen, *chosen);
        chosen->measure(qMax(smallest, chosen->font.size - ShrinkStep), smallest);
        return true;
    }
};

// The rows of a sheet that repeats its heading rows on every page, laid out over as many
// pages as they need: each page filled as far as it goes, a page ending before the row (or
// the rows one merge holds together) that would pass its room, below the heading rows; an
// empty row of the form takes its place as any other, so that it never carries a record
// before it to the next page; a row that shows no text (the rule that closes the table)
// goes with the row before it. The rows that start a page.
QList<int> FlowingPageStarts(const xlsx::Sheet& sheet, int lastRow, std::pair<int, int> titles, double room,
                             const QSet<int>& textRows, const QList<std::pair<QString, xlsx::Sheet::Range>>& ranges)
{
    // rows held to the row above them: inside a merge, within the heading rows, and a row
    // without text
    QSet<int> heldUp;
    for (const auto& [a1, range] : ranges)
        for (int r = range.first.row + 1; r <= range.last.row; ++r)
            heldUp.insert(r);
    for (int r = qMax(2, titles.first); r <= titles.second + 1; ++r)
        heldUp.insert(r);
    for (int r = titles.second + 2; r <= lastRow; ++r)
        if (!textRows.contains(r))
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

// The pages at the end of a sheet that goes on over pages that hold no record (no row of
// theirs shows a value: the form's empty numbered rows after the last record's page) are not
// printed: their rows are hidden, the rule that closes the table with them, and their starts
// dropped. A sheet without a record keeps its first page. The first row hidden, 0 where none.
int HideEmptyPagesAtTheEnd(xlsx::Sheet& sheet, QList<int>& starts, int lastRow, const QSet<int>& valueRows)
{
    int hidden = 0;
    while (!starts.isEmpty()) {
        const int first = starts.last();
        for (int r = first; r <= lastRow; ++r)
            if (valueRows.contains(r) && !sheet.isRowHidden(r))
                return hidden;
        sheet.setRowsHidden(first, lastRow, true);
        hidden = first;
        lastRow = first - 1;
        starts.removeLast();
    }
    return hidden;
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

// A printed cell that neither wraps nor is known to hold its value on one line: what it
// shows, where and how it is set.
struct OneLine {
    QString a1;
    xlsx::Sheet::Range range;
    xlsx::CellFont font;
    QString text;
    QString alignment; // "" (general: a text at the left), "left", "right", "center" …
    bool shrinks = false;
};

// What LibreOffice keeps clear inside a cell that shrinks its text to fit, left and right
// together (points): it shrinks a text to the cell's width less this, to the twentieth of a
// point.
constexpr double ShrinkPadding = 2.5;

// Whether a text keeps to one line in the font over columns of the widths given (points, as
// the narrower reader and as LibreOffice lay them out): where neither reader would break it,
// or, shrunk to fit, within what LibreOffice shrinks it into.
bool holdsOneLine(const QString& text, const xlsx::CellFont& font, double width, double readerWidth, bool shrunk)
{
    if (text.contains(u'\n'))
        return false;
    const double advance = PointMetrics(fontOf(font)).advance(text);
    if (shrunk)
        return advance <= readerWidth - ShrinkPadding;
    return advance <= qMin(width - CellPadding, readerWidth - ReaderPadding - ReaderRoomSpread);
}

// Whether the paper holds a page of a sheet printed at its own scale: its rows that print
// (their heights given, shown rows counted) and the rows after them to its end at their own
// heights, each as the reader may round it up.
bool pageHoldsItsRows(const xlsx::Sheet& sheet, double printingHeight, int shown, int from, int last,
                      const xlsx::Sheet::PageLayout& page, double scale)
{
    double height = printingHeight;
    for (int r = from; r <= last; ++r)
        if (!sheet.isRowHidden(r)) {
            ++shown;
            height += sheet.rowHeight(r);
        }
    return height <= (page.paperHeight - page.top - page.bottom) / scale - shown * RowRounding;
}

// Whether a line (a table's or a box's) stands between a row's cells in the columns given.
bool ruleBetween(const xlsx::Sheet& sheet, int row, int left)
{
    return (sheet.borderEdges(row, left) & xlsx::Sheet::RightEdge) ||
           (sheet.borderEdges(row, left + 1) & xlsx::Sheet::LeftEdge);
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
        QSet<int> spannedRows;     // every row a cell stands over, merged rows below it included
        std::vector<Wrapping> wraps;
        QList<std::pair<QString, xlsx::Sheet::Range>> ranges; // every used cell's range
        QMap<int, int> seals; // row -> the column of its seal (印)
        QHash<int, std::pair<double, double>> columns; // column -> its points, as LibreOffice lays it out
        std::vector<OneLine> oneLines;
        QSet<QString> emptyValues; // value cells whose formula shows nothing (on a list)
        QSet<int> valueRows; // rows that show a value
        QSet<QString> shows; // cells that show a text
        int lastColumn = 0;
        double smallestFont = std::numeric_limits<double>::max(); // of the cells that show a text
        // a sheet that lists records, one a row (it repeats its heading rows on every page)
        const bool lists = sheet.printTitleRows().second > 0;
        // a wrapping value: what it shows over its range's columns and visible rows
        const auto wrapping = [&](const QString& a1, const xlsx::CellFont& font, const QString& text,
                                  const xlsx::Sheet::Range& range) {
            Wrapping w;
            w.a1 = a1;
            w.font = font;
            w.templateSize = font.size;
            w.text = text;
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
            w.middle = sheet.isMiddleAligned(a1);
            w.fewestLines = lists;
            return w;
        };
        for (const QString& a1 : sheet.usedCells()) {
            const xlsx::CellRef at = xlsx::CellRef::fromA1(a1);
            const xlsx::Sheet::Range range = sheet.mergedRange(at.row, at.column);
            ranges.append({a1, range});
            lastColumn = qMax(lastColumn, range.last.column);
            const xlsx::CellFont cellFont = sheet.font(a1);
            smallestFont = qMin(smallestFont, cellFont.size);
            oneLine[at.row] = qMax(oneLine.value(at.row), lineHeightOf(cellFont) + RowPadding);
            textRows.insert(at.row);
            for (int r = range.first.row; r <= range.last.row; ++r)
                spannedRows.insert(r);
            const xlsx::CellValue cell = sheet.cell(a1);
            if (cell.formula.isEmpty() && cell.text.trimmed() == QStringLiteral("印"))
                seals.insert(at.row, at.column);
            if (cell.formula.isEmpty() && !cell.text.trimmed().isEmpty())
                shows.insert(a1);
            if (cell.formula.isEmpty() || sheet.isRowHidden(at.row))
                continue;
            const std::optional<QString> text = ShownText(cell.formula, data);
            if (!text || text->trimmed().isEmpty()) {
                if (text && lists)
                    emptyValues.insert(a1);
                continue;
            }
            shows.insert(a1);
            valueRows.insert(at.row);
            if (!sheet.wrapsText(a1)) {
                oneLines.push_back({a1, range, cellFont, *text, QString(), false});
                continue;
            }
            wraps.push_back(wrapping(a1, cellFont, *text, range));
        }
        const xlsx::Sheet::PageLayout page = sheet.pageLayout();
        int lastRow = sheet.lastRow();
        for (const Wrapping& w : wraps)
            lastRow = qMax(lastRow, w.rows.isEmpty() ? 0 : w.rows.last());
        const double scale = printScale(sheet, page, lastColumn, lastRow);
        const double smallest = std::ceil(SmallestPrinted / scale * 4 - 1e-6) / 4;

        // a value in a cell that does not wrap: where it does not hold its line (a cell
        // that shrinks its text: at the smallest size; else over the empty cells the reader
        // runs it over), it wraps over its cell and the empty cells to its right, its rows
        // raised as every wrapping value's
        QSet<QString> used;
        for (const auto& [a1, range] : ranges)
            used.insert(a1);
        // the merges the values take, made at once after them (their cells are no longer free)
        QList<xlsx::Sheet::Range> merges;
        const auto freeCell = [&](int row, int column) {
            if (column < 1 || column > lastColumn || used.contains(xlsx::CellRef{row, column}.toA1()))
                return false;
            for (const xlsx::Sheet::Range& m : merges)
                if (m.first.row <= row && row <= m.last.row && m.first.column <= column && column <= m.last.column)
                    return false;
            const xlsx::Sheet::Range r = sheet.mergedRange(row, column);
            return r.first.row == r.last.row && r.first.column == r.last.column;
        };
        // a cell of a row that shows nothing: a free one, or a value cell of one row whose
        // formula shows nothing
        const auto emptyField = [&](int row, int column) {
            if (freeCell(row, column))
                return true;
            if (!emptyValues.contains(xlsx::CellRef{row, column}.toA1()))
                return false;
            for (const xlsx::Sheet::Range& m : merges)
                if (m.first.row <= row && row <= m.last.row && m.first.column <= column && column <= m.last.column)
                    return false;
            const xlsx::Sheet::Range r = sheet.mergedRange(row, column);
            return r.first.row == r.last.row && r.first.column == column;
        };
        // a value's cell merged with the cells to its right up to the column given
        const auto mergeOver = [&](const OneLine& one, int right) {
            xlsx::Sheet::Range range = one.range;
            range.last.column = right;
            merges.append(range);
            for (auto& [a1, r] : ranges)
                if (a1 == one.a1)
                    r = range;
            return range;
        };
        const auto widths = [&](int first, int last) {
            std::pair<double, double> sum{0, 0};
            for (int c = first; c <= last; ++c) {
                if (!columns.contains(c))
                    columns.insert(c, {columnPoints(sheet, c), sheet.columnWidth(c) * ReaderCharacter});
                sum.first += columns[c].first;
                sum.second += columns[c].second;
            }
            return sum;
        };
        for (OneLine& one : oneLines) {
            const int row = one.range.first.row;
            const bool single = row == one.range.last.row;
            int first = one.range.first.column, last = one.range.last.column;
            auto [width, readerWidth] = widths(first, last);
            // a text of no more characters than ems its cell holds keeps to its line (no
            // character is wider than an em)
            if (!one.text.contains(u'\n') &&
                one.text.size() * one.font.size <= qMin(width - CellPadding, readerWidth - ReaderPadding - ReaderRoomSpread))
                continue;
            one.alignment = sheet.horizontalAlignment(one.a1);
            one.shrinks = sheet.shrinksToFit(one.a1);
            xlsx::CellFont at = one.font;
            if (one.shrinks)
                at.size = qMin(at.size, smallest);
            if (holdsOneLine(one.text, at, width, readerWidth, one.shrinks))
                continue;
            // the empty cells to its right (and, set at the right or centred, to its left)
            int right = last;
            while (single && freeCell(row, right + 1) && !ruleBetween(sheet, row, right))
                ++right;
            const bool atTheLeft = one.alignment.isEmpty() || one.alignment == QLatin1String("left");
            // a row of a list is one record: a value at the left that its cell and the empty
            // cells beside it cannot hold on one line runs on over the record's empty fields to
            // its right, across their rules, as far as one line needs (over all of them where
            // none holds it); the cells it takes are merged, as the reader runs a value over
            // no cell that holds a formula
            const int freeRight = right;
            if (lists && single && !one.shrinks && atTheLeft)
                while (emptyField(row, right + 1) &&
                       !holdsOneLine(one.text, at, widths(first, right).first, widths(first, right).second, false))
                    right = sheet.mergedRange(row, right + 1).last.column;
            if (!one.shrinks) {
                int left = first;
                if (one.alignment == QLatin1String("right") || one.alignment == QLatin1String("center"))
                    while (single && freeCell(row, left - 1) && !ruleBetween(sheet, row, left - 1))
                        --left;
                const int over = one.alignment == QLatin1String("right") ? last : right;
                const auto [w, rw] = widths(left, over);
                if (holdsOneLine(one.text, at, w, rw, false)) {
                    if (right > freeRight)
                        mergeOver(one, right);
                    continue;
                }
                // a value a smaller size holds on its line (not below the smallest) keeps it
                // there at the largest such size, as the form sets it
                double size = -1;
                // (none holds it where the smallest of the sizes does not)
                int steps = 0;
                while (at.size - (steps + 1) * SizeStep >= smallest - 0.001)
                    ++steps;
                xlsx::CellFont least = at;
                least.size = std::round((at.size - steps * SizeStep) * 20) / 20;
                const bool held = steps > 0 && holdsOneLine(one.text, least, w, rw, false);
                for (int k = 1; held && k <= steps; ++k) {
                    xlsx::CellFont smaller = at;
                    smaller.size = std::round((at.size - k * SizeStep) * 20) / 20;
                    if (holdsOneLine(one.text, smaller, w, rw, false)) {
                        size = smaller.size;
                        break;
                    }
                }
                if (size > 0) {
                    xlsx::CellFont smaller = one.font;
                    smaller.size = size;
                    sheet.setFont(one.a1, smaller);
                    if (right > freeRight)
                        mergeOver(one, right);
                    continue;
                }
            }
            xlsx::Sheet::Range range = one.range;
            if (atTheLeft && right > last)
                range = mergeOver(one, right);
            sheet.setWrapsText(row, first);
            wraps.push_back(wrapping(one.a1, one.font, one.text, range));
        }
        sheet.mergeCells(merges);
        std::erase_if(wraps, [](const Wrapping& w) { return w.rows.isEmpty(); });
        if (wraps.empty())
            continue;
        std::stable_sort(wraps.begin(), wraps.end(),
                         [](const Wrapping& a, const Wrapping& b) { return a.rows.first() < b.rows.first(); });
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
        QList<std::pair<int, int>> unprintedEnds; // a page's rows at its end that print nothing, hidden
        for (qsizetype p = 0; p < starts.size(); ++p) {
            const int first = starts[p];
            const int last = p + 1 < starts.size() ? starts[p + 1] - 1 : lastRow;
            // (the rows at a page's end that print nothing, neither a text nor a rule, are not
            // counted where the sheet prints at its own scale: they keep their heights where
            // the page still holds them, else they are hidden below, so that no page is printed
            // that they alone would fill)
            int printing = last;
            if (!page.fitted && !flows)
                while (printing > first && !spannedRows.contains(printing)
                       && (sheet.isRowHidden(printing) || isSpacing(sheet, printing, lastColumn, textRows)))
                    --printing;
            PageFit fit{sheet, first, printing, 0, smallest, lastColumn, oneLine, textRows, {}, {}};
            const double templateHeight = shownHeight(sheet, first, printing);
            // the paper's room at the sheet's scale (a sheet fitted to its paper keeps the
            // scale the form prints at; one printed at its own scale keeps what its rows may
            // round up by free, rather than a share of the paper)
            double pageRoom = paperRoom;
            int shown = 0;
            if (!page.fitted) {
                for (int r = first; r <= printing; ++r)
                    shown += sheet.isRowHidden(r) ? 0 : 1;
                pageRoom = (page.paperHeight - page.top - page.bottom) / scale - shown * RowRounding;
            }
            fit.room = flows ? std::numeric_limits<double>::max() : qMax(templateHeight, pageRoom);
            for (Wrapping& w : wraps)
                if (w.rows.first() >= first && w.rows.first() <= last)
                    fit.wraps << &w;
            if (!fit.wraps.isEmpty()) {
                fit.fit();
                for (auto it = fit.heights.cbegin(); it != fit.heights.cend(); ++it)
                    if (std::abs(it.value() - sheet.rowHeight(it.key())) > 0.001)
                        fitted[it.key()] = it.value();
                for (const Wrapping* w : fit.wraps)
                    if (w->lines >= 2)
                        for (int r : w->rows)
                            several.insert(r);
            }
            if (printing < last) {
                // (the rows that print at their heights as fitted, each as the file keeps it)
                double printingHeight = templateHeight;
                if (!fit.heights.isEmpty()) {
                    printingHeight = 0;
                    for (const double h : std::as_const(fit.heights))
                        printingHeight += std::round(h * 100) / 100;
                }
                if (!pageHoldsItsRows(sheet, printingHeight, shown, printing + 1, last, page, scale))
                    unprintedEnds.append({printing + 1, last});
            }
        }
        for (const auto& [from, to] : unprintedEnds)
            sheet.setRowsHidden(from, to, true);
        for (auto it = fitted.cbegin(); it != fitted.cend(); ++it)
            sheet.setRowHeight(it.key(), std::round(it.value() * 100) / 100);
        for (const Wrapping& w : wraps) {
            if (w.font.size != w.templateSize)
                sheet.setFont(w.a1, w.font);
            if (!w.starts.isEmpty() || w.endCut || w.startCut > 0)
                sheet.setFormula(w.a1, FormulaWithLineFeeds(sheet.cell(w.a1).formula, w.text, w.starts,
                                                            w.endCut ? w.text.size() : -1, w.startCut));
        }
        if (flows && !KeptOnOnePage(sheet, lastRow, scale, page, smallestFont)) {
            QList<int> pageStarts = FlowingPageStarts(sheet, lastRow, titles, paperRoom, textRows, ranges);
            const int unprinted = HideEmptyPagesAtTheEnd(sheet, pageStarts, lastRow, valueRows);
            sheet.setPageBreakRows(pageStarts);
            // (the last page printed ends with the rule of the first row not printed)
            CloseTheTablesAbove(sheet, unprinted > 0 ? pageStarts + QList<int>{unprinted} : pageStarts, lastColumn);
        }
        // a row of several lines starts every text of it on its first line, as a label
        // beside a wrapped value; but a seal (印) and the name before it keep to the row's
        // foot, so that the seal follows the name's last line, and a text under a rule (a
        // table's, the underline of the row above) stands in the middle of the row's height,
        // clear of the rules above and below, unless it is a value of several lines beside a
        // text under no rule (a caption keeps beside its value's first line); where a text of
        // one line of the row stands under a rule, every text of the row stands in the middle
        // with it, so that the row's values, their units and brackets keep to one line (a
        // number on its unit's baseline, the empty （　　）); the texts the template sets in
        // the middle stay there
        if (!several.isEmpty()) {
            const auto ruledAbove = [&](const xlsx::Sheet::Range& range) {
                const int r = range.first.row;
                for (int c = range.first.column; c <= range.last.column; ++c)
                    if (sheet.topBorder(xlsx::CellRef{r, c}.toA1()) != xlsx::LineStyle::None ||
                        (r > 1 && sheet.bottomBorder(xlsx::CellRef{r - 1, c}.toA1()) != xlsx::LineStyle::None))
                        return true;
                return false;
            };
            QHash<QString, int> linesOf; // the wrapping values' lines
            for (const Wrapping& w : wraps)
                linesOf.insert(w.a1, w.lines);
            QSet<int> unruled; // rows of several lines with a text under no rule
            QList<std::pair<QString, xlsx::Sheet::Range>> inSeveral;
            QSet<QString> ruled;
            QSet<int> middleRows; // rows of several lines with a text of one line under a rule
            for (const auto& [a1, range] : ranges) {
                const auto seal = seals.constFind(range.first.row);
                if (seal != seals.cend() && (range.first.column == *seal || range.last.column + 1 == *seal))
                    continue;
                bool holds = false;
                for (int r = range.first.row; r <= range.last.row && !holds; ++r)
                    holds = several.contains(r);
                if (!holds)
                    continue;
                inSeveral.append({a1, range});
                if (ruledAbove(range)) {
                    ruled.insert(a1);
                    if (shows.contains(a1) && linesOf.value(a1, 1) < 2)
                        middleRows.insert(range.first.row);
                } else {
                    unruled.insert(range.first.row);
                }
            }
            for (const auto& [a1, range] : inSeveral) {
                const bool besideACaption = linesOf.value(a1) >= 2 && unruled.contains(range.first.row);
                if (middleRows.contains(range.first.row) || (ruled.contains(a1) && !besideACaption))
                    sheet.setMiddleAligned(range.first.row, range.first.column);
                else if (!sheet.isMiddleAligned(a1))
                    sheet.setTopAligned(range.first.row, range.first.column);
            }
        }
    }
}
