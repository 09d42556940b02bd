#pragma once
// How an item's text is laid out inside its label, the same for the preview and the print.
//
// A text stands on one line at its item's size where it fits, or smaller down to four fifths
// of it. A text that would have to be smaller goes on over as few further lines as keep it at
// least that large (up to its own size), where the label has those lines free: the room the
// items below it need for a line each at their own sizes stays theirs. Where no such layout
// fits, the layout that keeps the text largest wins, down to MinTextPoints. Lines break at a
// space, or inside a word where each side keeps three characters at least; never before a
// closing or after an opening bracket, inside a Latin word or number, inside a number with
// its counter where lines of the smallest size hold it (8番地36, 六丁目, 1203号室:
// app/numberunits.h), nor before a short last word (the honorific stays with the end of the
// name). Among the breaks that fit, lines are
// balanced, breaks at spaces preferred, then breaks between kanji and kana, beside a legal
// form (株式会社), after a middle dot (・) or beside a number with its counter, then inside a run of kanji, then
// inside a katakana run, a break inside a word the dictionary reads (app/words.h) last; where
// the lines part such a word, the fewest lines that keep every word whole are taken where they
// are at least four fifths of the item's size or a point below the parting lines (the name of
// a label only where they are as large as the parting lines).
//
// Nothing is laid out past the label's right or bottom edge, nor past the paper's: where even
// the smallest lines do not fit below an item's top, they are lifted (never over the lines of
// the items above it), and what reaches below even from there is left out (the preview shows
// the same).
//
// Widths are measured in the item's own font with twips for pixels (JapaneseFontInTwips), the
// font the preview and the print draw with, so that the layout is the same whatever device
// then draws it.

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QString>

namespace labels {

struct ItemFont;

constexpr double MinTextPoints = 6;
// A text shrinks on its line down to this share of its item's size before it takes further
// lines.
constexpr double OneLineShrink = 0.8;
// The room an item's text has ends this far before the label's (or the paper's) right and
// bottom edges, twips (1 mm).
constexpr double TextEdgeGap = 1440 / 25.4;

// The room of one item's text inside its label: from its top-left corner to the right and
// bottom limits, twips from the label's corner.
struct TextArea {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// One line to draw: its text, the top-left corner of its line box (twips from the label's
// corner), its size in points and its box's width and height (twips).
struct TextLine {
    QString text;
    double left = 0, top = 0;
    double points = 0;
    double width = 0, height = 0;
};

// The font a line is drawn in, in a painter whose unit is the twip, and its metrics (made
// once for each font and size).
QFont textFont(const QString& fontName, double points);
const QFontMetricsF& textMetrics(const QString& fontName, double points);

// The lines the text of an item in that font takes in that room.
QList<TextLine> layoutItemText(const QString& text, const ItemFont& font, const TextArea& area);

// The lines of every item of one label (texts, fonts and rooms item by item), the items taken
// from the top down, each laid out as layoutItemText does, leaving the items below it a line
// each: an item begins below the lines of the items laid out before it that stand across its
// room, so that no line is drawn over another, and lines lifted from the room's foot stop
// there too. The item `largest` (the recipient's name; -1 for none) is never smaller than
// the items `smaller` (the address and the company) where its own size is not, and is laid
// out whole wherever its fewest lines at MinTextPoints fit in its label: the smaller items
// above it leave it that room, and what of them does not fit above it is left out. Where it
// does not fit at their size below them, or one of them is below four fifths of the size of
// another (or of its own, where that is smaller), they shrink together half a point at a
// time, down to MinTextPoints, until it fits and they are so balanced. Where the name is
// below its size and leads their lines by less than a point, it takes further lines of its
// own where they are larger, and those of them over further lines (then all of them) shrink
// together half a point at a time while that makes it larger by at least as much as any of
// their lines is smaller than before its lead, down to four fifths of their sizes, parting no
// more words nor any word the lines before its lead keep whole, until it leads them so; a name still level with them has
// them set a point below it, as far as four fifths of their sizes (one over further lines
// over as many, where fewer would be smaller still). The
// other items keep the dictionary's words whole only where every text still fits whole and
// the name stays as large as without. A label whose lines then part a word is laid out
// keeping every word whole (LayoutKeepingWords) where that holds every text, parts fewer
// words and leaves the name less than a point smaller and still ahead of every other line
// where it was (a point ahead where it leaves an address or company line larger; ahead or
// not, where the parting lines part the name's own words); where that layout leaves the name less, so is it laid out keeping every word
// with the address and the company at the sizes the parting lines give them, and that is
// taken where it holds every text, parts fewer words, prints them at those sizes and leaves
// the name so: a word is parted only for a name a point larger or for its lead. Lines that
// part a word where as many lines of the same size keep it whole are never taken. Last, an
// address or company item the chosen lines set over further lines below its size takes as
// many lines as keep it largest, every word whole, where that leaves every other line of
// the label as large, the name as far ahead as before (or a point), every text as whole and
// parts no more words, or where it gains more than any other line loses and the name loses
// less than a point and stays ahead: a label never shrinks a text for nothing, nor an
// address's lines for a name's smaller gain. Where the simple rule (every lead step that makes the
// name larger taken, every address grown back that leaves every other line as large) would
// take other steps than these, the label is laid out by both, and lines that part a word by
// the lines that keep it whole: the layout that prints the label better is taken, by this
// order: every text held; no more words parted, unless the name gains a full point by them
// and no line of the address or the company loses more than the name gains; the name a
// point ahead of every other line; the name ahead at all; the larger smallest line.
QList<QList<TextLine>> layoutLabelTexts(const QStringList& texts, const QList<ItemFont>& fonts,
                                        const QList<TextArea>& areas, qsizetype largest = -1,
                                        const QList<qsizetype>& smaller = {});

// While one lives, the layouts of its thread keep no word of the dictionary whole, as the rule
// lays a text out without them: what keeping them changes is measured against that.
class LayoutPartingWords {
public:
    LayoutPartingWords();
    ~LayoutPartingWords();
    LayoutPartingWords(const LayoutPartingWords&) = delete;
    LayoutPartingWords& operator=(const LayoutPartingWords&) = delete;

private:
    bool m_was;
};

// While one lives, the layouts of its thread keep every word of the dictionary whole, the
// name's too, wherever lines of the smallest size hold them so (at whatever size that takes):
// the layout a label's parted words are weighed against.
class LayoutKeepingWords {
public:
    LayoutKeepingWords();
    ~LayoutKeepingWords();
    LayoutKeepingWords(const LayoutKeepingWords&) = delete;
    LayoutKeepingWords& operator=(const LayoutKeepingWords&) = delete;

private:
    bool m_was;
};

} // namespace labels
