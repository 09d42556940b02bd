#pragma once
// Where the words of a Japanese text begin and end, as a dictionary reads them: the one word
// model of the printed forms' line breaks and the labels' lines, so that neither parts a
// katakana word (エントランスホール), a structure name (鉄骨造), a compound (工事, 事業部, 設備)
// where the same lines keep it whole.
//
// The dictionary is ICU's word break iterator for Japanese. Where it reads too finely or too
// coarsely, its pieces are read again: a piece of kanji and katakana is two words where they
// meet (鉄筋|コンクリート); a run of katakana is one word, as a reader takes a name written in
// it (エン|トランス, ス|ケープ, ベイ|サイド|プロ|パテ|ィ|マネジメント are read whole); a kanji
// read alone after a word of kanji or katakana is its suffix (鉄骨|造, コンクリート|造, 配|筋
// and 東京|都 are read 鉄骨造, …; 第 and a kanji numeral begin a number, they end no word). A
// run of Latin letters and figures is left to the rules that keep Latin words whole.

#include <QList>
#include <QStringView>

#include <utility>

namespace words {

// The words of a text that a line break should not part: [from, to), two characters at
// least, each holding a character that is not half-width, in text order. A text with nothing
// but half-width characters has none.
QList<std::pair<qsizetype, qsizetype>> wordsOf(QStringView text);

// The same as a flag for each place of the text (0 to its size): whether a break before it
// parts one of its words.
QList<bool> insideWords(QStringView text);

} // namespace words
