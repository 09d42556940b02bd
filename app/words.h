#pragma once
// Where the words of a Japanese text begin and end, as a dictionary reads them: the one word
// model of the printed forms' line breaks and the labels' lines, so that neither parts a
// katakana word (エントランスホール), a structure name (鉄骨造), a compound (工事, 事業部, 設備)
// where the same lines keep it whole.
//
// The dictionary is ICU's word break iterator for Japanese, and its list of words. Where it
// reads too finely or too coarsely, its pieces are read again: a piece of kanji and katakana
// is two words where they meet (鉄筋|コンクリート); a run of katakana is the words of it that
// the dictionary reads where two pieces of three characters or more meet, or a word of the
// dictionary of five or more and three characters of the run beside it, and no word of the
// dictionary as long as the shorter piece stands across their boundary
// (エンジニアリング|サービス, サービス|ホールディングス, エントランス|ホール,
// サン|ラ|イズ|ホールディングス), and one word elsewhere, as a reader takes a name written in it
// (エン|トランス, ラン|ドス|ケープ, ベイ|サイド|プロ|パテ|ィ and インダス|トリー are read whole);
// a run the iterator reads whole though the dictionary does not hold it is two words where it
// begins or ends with a word of four characters or more that leaves three (グリーン|メゾン); a
// run its words of three characters or more make up end to end is those words
// (サービス|アーキテクト|エンジニアリング), a word with the plural's ズ after it counting as a word
// (パートナーズ, ソリューションズ; ズ begins no word);
// half-width katakana are read as the same full-width (ﾊﾟｰｸｻｲﾄﾞ|ﾏﾝｼｮﾝ as パークサイド|マンション,
// a kana and its sound mark one character), and beside full-width are two words where each
// holds three characters (ﾆｯﾎﾟﾝ|ホールディングス); a kanji read alone after a word of kanji or katakana is its
// suffix (鉄骨|造, コンクリート|造, 配|筋 and 東京|都 are read 鉄骨造, …; 第 and a kanji numeral
// begin a number, they end no word); the way of a street address is one word with the kanji
// before it (四条下ル, 通り上ﾙ|烏, 東入ル). A run of Latin letters and figures is left to the rules
// that keep Latin words whole. Where two words of one katakana run meet, a line breaks as
// between any two words; the layouts that count such a break dearer than one between kanji
// and kana see it as a place between two katakana characters that parts no word.

#include <QList>
#include <QStringView>

#include <utility>

namespace words {

// The words of a text that a line break should not part: [from, to), two characters at
// least, each holding a character that is not ASCII, in text order. A text of ASCII alone has
// none.
QList<std::pair<qsizetype, qsizetype>> wordsOf(QStringView text);

// The same as a flag for each place of the text (0 to its size): whether a break before it
// parts one of its words.
QList<bool> insideWords(QStringView text);

} // namespace words
