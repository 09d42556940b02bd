#pragma once
// What the parts of the fitting of wrapped rows share, and no one else uses: measuring in
// points, the marks that keep with their neighbours, a value's characters as LibreOffice
// measures them, the spans read as one word and the count of bad breaks. The parts:
//   formulatext.cpp  the text a printable cell's formula shows (ShownText)
//   readerlines.cpp  how a reader lays a value's lines out (WrappedLines, ReaderLines,
//                    ReaderLineCount, ReaderBadBreaks)
//   ownbreaks.cpp    the lines the output breaks a value into itself (OwnLineStarts,
//                    WithLineFeeds, FormulaWithLineFeeds)
//   wrappedrows.cpp  the rows and sizes of each page fitted to its paper (FitWrappedRows)

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <bitset>
#include <cmath>
#include <memory>
#include <utility>

namespace xlsx {
struct CellFont;
} // namespace xlsx

namespace linebreak {

// A font's figures in points. A character's advance does not depend on the text around it
// (the forms' fonts set no pairs closer) nor on the width it is laid out in: each is
// measured once per font and size, and a text's advance is the sum of its characters'.
class PointMetrics {
public:
    explicit PointMetrics(const QFont& font);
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
        if (!pair) {
            // (the basic plane's advances kept in pages of 256 characters, unknown ones NaN)
            if (const double* page = m_pages[c.unicode() >> 8]; page && !std::isnan(page[c.unicode() & 0xFF]))
                return page[c.unicode() & 0xFF];
            return measure(c.unicode(), text.mid(i, 1));
        }
        const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
        if (const auto it = m_advances->constFind(code); it != m_advances->cend())
            return it.value();
        return measure(code, text.mid(i, 2));
    }
    double lineSpacing() const;

private:
    struct Font;
    double measure(char32_t code, QStringView character) const;
    Font* m_font;
    QHash<char32_t, double>* m_advances;
    double* const* m_pages;
};

QFont fontOf(const xlsx::CellFont& cell);

bool isWordCharacter(QChar c);

inline bool isHalfWidth(QChar c)
{
    return c.unicode() < 0x80;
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
bool keepsWithNext(QChar c);
// Characters that may not start a line: they stay with the character before them.
bool keepsWithPrevious(QChar c);

// A value's characters as the reader measures them at one size: each character's advance
// and how much closer it may be set, measured once for every width and way tried.
class ReaderText {
public:
    ReaderText(const QString& text, const QFont& font);

    const QString& text() const { return m_text; }
    double total() const { return m_total; }
    // Whether the reader may set any of its characters closer.
    bool setsCloser() const { return m_setsCloser; }
    // The size it is measured at (points).
    double em() const { return m_em; }
    double advance(qsizetype from, qsizetype to) const
    {
        double sum = 0;
        for (qsizetype i = from; i < to; ++i)
            sum += m_advance[i];
        return sum;
    }

    // The lines [from, to) in a room of the given width (points), each character set closer
    // by the share given of what the reader may take from it (0: the fonts' widths); from a
    // line starting at `from`, to the end of its paragraph only where asked.
    // holdsBelow: the least room that lays them out otherwise (wider than this one).
    QList<std::pair<qsizetype, qsizetype>> lines(double room, double closer, qsizetype from = 0,
                                                 bool oneParagraph = false, double* holdsBelow = nullptr) const;

private:
    QString m_text;
    QList<double> m_advance, m_closer;
    double m_total = 0, m_em = 0;
    bool m_setsCloser = false;
};

// The widths the reader's room is tried at around the one computed (it measures columns in
// its own units and keeps 2-4 points of a cell clear): within this of it for the lines a
// row needs, within the closer one for where its lines break.
constexpr double ReaderRoomSpread = 2, ReaderBreakSpread = 1, ReaderRoomStep = 0.5;

// What a line break should not part. The units, read as one word: a number or code with its
// letters (half- or full-width), its 第 and its counter or unit (2基, 35階, 3501号室, 7年4月10日,
// 1234番5, 第20条の3), a kanji numeral with its counter (三丁目), a number between its 第 and its 号
// (第R08確認建築UHEC012345号), a number in brackets with its 項 ((5)項ロ), a person's name (two short words parted by a blank, 山本 雅之,
// or the last words of a value parted by blanks, two or three Latin ones, when they are short
// and hold no figure). The words: the runs of a value between its blanks, the value's start,
// an opening mark, a number and what follows 、 or ・ starting one, a closing bracket and a
// counter ending one (not before a particle: 「2階の床」), that hold Japanese text; a line
// breaks at the blank or mark before such a word rather than inside it where that takes no
// more lines. The dictionary's words: the words a dictionary reads (app/words.h: エントランス,
// ホール, 鉄骨造, 工事, 事業部), which a line breaks before rather than inside where the same
// lines, or a line up to WordsShrink smaller, keep them whole. The brackets: an opening mark,
// its closing one and what they hold (「（定員30名）」). The items: the parts of a list between
// its 、 outside brackets (each with the mark after it), where the value holds one.
struct BreakSpans {
    QList<std::pair<qsizetype, qsizetype>> units, words, dictionary, brackets, items;
};

// How far below the first size whose own lines break well a value may shrink to keep every
// word a line holds whole (points); a word the dictionary reads counts as cut where a line
// this much smaller would hold it whole.
constexpr double WordsShrink = 1;
BreakSpans spansOf(const QString& text);

// A value's characters measured in a font (and its spans), kept for the few values measured
// last (the value is measured again and again at its sizes and rooms while it is fitted).
std::shared_ptr<const ReaderText> measuredText(const QString& text, const QFont& font);
struct MeasuredValue {
    std::shared_ptr<const ReaderText> text;
    std::shared_ptr<const BreakSpans> spans;
};
MeasuredValue measuredValueOf(const QString& text, const QFont& font);

// What a mark at a line's end or a unit broken counts against a layout: more than a word
// broken at the blank's side or a character alone, so that a number rather keeps whole with
// its last character alone than the other way round.
constexpr int MarkOrUnitBroken = 2;

// Where the paragraph (the line of the value's own) that holds `from` ends.
qsizetype paragraphEnd(QStringView text, qsizetype from);

// Whether a line starting at `at` after one starting at `lineStart` starts badly: before a
// closing mark, after an opening one (blanks at the line's end hang), inside a unit where a
// line of the smallest size (its share of this size given) would hold it whole, or inside a
// word of Japanese text whose blank or bracket before it the line holds, where a line of
// the smallest size would hold the rest of the paragraph from that word or the line with
// the whole word, or where, the word held by a line, the paragraph from the word takes no
// more lines than from the break; or inside a word the dictionary reads that starts on the
// line, where the paragraph from the word takes no more lines than from the break, or a line
// up to WordsShrink smaller (not below the smallest size) holds the line with the whole word.
// Blanks at the line's start indent it: a word after them starts the line. The count of
// what is bad there.
int badBreaksAt(const ReaderText& t, qsizetype lineStart, qsizetype at, const BreakSpans& spans, double room,
                double smallestShare);

// Whether the line [from, to) of a text holds one character alone (but a seal, 印), the
// closing marks after it aside (「部）」), nothing but such marks (「、」), or nothing but
// blanks (those a value starts with), where the text holds others.
bool aloneOnItsLine(QStringView text, qsizetype from, qsizetype to);
// Whether a character counts as another beside one on its line (no blank, no closing mark).
bool keepsCompany(QChar c);
// Whether a text holds more than one character, its blanks aside.
bool holdsOthers(QStringView text);

// The count of what is bad in the lines [from, to) a text is laid out in (a line end of the
// value's own between two lines where the next starts after its line feed): each break as
// badBreaksAt counts it, and each line next to a break that holds one character alone.
int badLines(const ReaderText& t, const QList<std::pair<qsizetype, qsizetype>>& lines, const BreakSpans& spans,
             double room, double smallestShare);

// The fewest and the most lines LibreOffice may lay a text out in, in about that room (as
// ReaderLineCount: the widths near it, brackets set closer or not).
std::pair<int, int> readerLineRange(const QString& text, const QFont& font, double room);

// OwnLineStarts, with the count of the words a line holds whole (at the share of the size
// given) that the lines still break; wordsFirst: every word a line holds kept whole before
// the fewest lines.
QList<qsizetype> ownLineStarts(const QString& text, const QFont& font, double limit, int* wordsCut,
                               bool wordsFirst = false, double wordsShare = 1);

// How many of the lines the output starts itself start badly, counted as badLines does.
int ownBadBreaks(const QString& text, const QList<qsizetype>& starts, const QFont& font, double room,
                 double smallestShare);

// The lines the output's own starts make of a text, with the text's own line ends.
QList<std::pair<qsizetype, qsizetype>> linesFrom(QStringView text, const QList<qsizetype>& starts);

// How many of a text's spans that a line holds whole (their advance no more than holds) the
// lines [from, to) part: its units, words, dictionary's words, brackets with what they hold
// and items of a list, each break counted for each span it parts (a line end of the value's
// own parts none). How well a layout breaks, judged alike at any size: the fewer the better.
int partedSpans(const ReaderText& t, const QList<std::pair<qsizetype, qsizetype>>& lines, const BreakSpans& spans,
                double holds);
// The fewest spans LibreOffice's lines part in the ways it may lay the text out in about that
// room (those ReaderBadBreaks judges), a span held whole where a line of the room less the
// closer spread holds it.
int readerPartedSpans(const QString& text, const QFont& font, double room);

} // namespace linebreak
