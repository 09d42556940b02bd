#include "app/words.h"

#include <QHash>
#include <QString>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ucharstrie.h>
#include <unicode/udata.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace words {

namespace {

bool isKatakana(char16_t u)
{
    return (u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC || (u >= 0xFF66 && u <= 0xFF9F);
}

bool isKanji(char16_t u)
{
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF) || u == 0x3005;
}

// Full-width katakana, the dictionary's (half-width is read through a full-width copy).
bool isFullKatakana(char16_t u) { return (u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC; }

// A katakana word never begins with a long-vowel mark or a small kana, nor with ズ, which ends
// the word before as its plural (パートナーズ, ホームズ, ヒルズ).
bool beginsAWord(char16_t u) { return !QStringView(u"ーァィゥェォッャュョヮヵヶズ").contains(QChar(u)); }

bool startsANumber(QChar c)
{
    return QStringView(u"第〇一二三四五六七八九十百千").contains(c);
}

bool allKatakana(QStringView text, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i)
        if (!isKatakana(text[i].unicode()))
            return false;
    return true;
}

// The iterator, made once for each thread (making one loads the dictionary's rules).
icu::BreakIterator* iterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> made = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(icu::Locale::getJapanese(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    return made.get();
}

// The words of ICU's dictionary for Chinese and Japanese (the iterator's own), as a trie; null
// where the data holds none.
const char16_t* dictionary()
{
    static const char16_t* const trie = []() -> const char16_t* {
        UErrorCode status = U_ZERO_ERROR;
        UDataMemory* data = udata_open(U_ICUDATA_NAME "-brkitr", "dict", "cjdict", &status);
        if (U_FAILURE(status) || !data)
            return nullptr;
        // (the data begins with the offsets of its parts, the trie's first; its type says
        // whether the trie holds 16-bit units, 1, among flags in the low bits)
        const auto* indexes = static_cast<const int32_t*>(udata_getMemory(data));
        if ((indexes[4] & 7) != 1)
            return nullptr;
        return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(indexes) + indexes[0]);
    }();
    return trie;
}

// Words of katakana that the forms name (parts and uses of a building), and that companies'
// names hold, which the dictionary lacks: read as its words are.
constexpr std::u16string_view BuildingWords[] = {
    u"エントランス", u"キャノピー", u"バルコニー", u"ピロティ", u"ラウンジ", u"ポーチ", u"スロープ",
    u"ペントハウス", u"エレベーター", u"エスカレーター", u"カーポート", u"ガレージ", u"トランクルーム",
    u"ショールーム", u"プレキャスト", u"プレストレスト", u"アーキテクト", u"アーキテクツ", u"アソシエイツ",
    u"ソリューション", u"クリエイト", u"クリエイション", u"ディベロップメント", u"デベロップメント",
    u"リノベーション",
};

// A word of katakana read as such: three characters at least (the dictionary's shorter
// pieces of a long run are as often parts of an unknown word, エン|トランス, ラン|ドス|ケープ).
constexpr qsizetype ShortestKatakanaWord = 3;

// The ends of the dictionary's words that begin at `from` and end at `to` at the most.
QList<qsizetype> dictionaryWordsFrom(QStringView text, qsizetype from, qsizetype to)
{
    QList<qsizetype> ends;
    if (const char16_t* trie = dictionary()) {
        icu::UCharsTrie walk(trie);
        for (qsizetype i = from; i < to; ++i) {
            const UStringTrieResult r = walk.next(text[i].unicode());
            if (USTRINGTRIE_HAS_VALUE(r))
                ends << i + 1;
            if (!USTRINGTRIE_HAS_NEXT(r))
                break;
        }
    }
    if (from < to && isFullKatakana(text[from].unicode()))
        for (const std::u16string_view word : BuildingWords) {
            const qsizetype end = from + qsizetype(word.size());
            if (end <= to && text.sliced(from, end - from) == QStringView(word.data(), qsizetype(word.size()))
                && !ends.contains(end))
                ends.insert(std::lower_bound(ends.begin(), ends.end(), end), end);
        }
    // (a word of katakana with the plural's ズ after it is a word too: パートナーズ)
    for (qsizetype k = ends.size() - 1; k >= 0; --k)
        if (ends[k] < to && text[ends[k]] == u'ズ' && ends[k] - from >= ShortestKatakanaWord
            && isFullKatakana(text[ends[k] - 1].unicode()) && !ends.contains(ends[k] + 1))
            ends.insert(k + 1, ends[k] + 1);
    return ends;
}

bool isDictionaryWord(QStringView text, qsizetype from, qsizetype to)
{
    const QList<qsizetype> ends = dictionaryWordsFrom(text, from, to);
    return !ends.isEmpty() && ends.last() == to;
}


// A word of the dictionary this long stands as a word beside any piece of a run, however
// finely the dictionary reads that piece (サン|ラ|イズ|ホールディングス, ベイ|…|ィ|マネジメント).
constexpr qsizetype LongKatakanaWord = 5;

// Whether the dictionary's boundary `at` between two pieces of one katakana run
// [runFrom, runTo), [from, at) and [at, to), stands between two words: both pieces words of
// their own, or one of them a long word of the dictionary and the run on the other side three
// characters at least; and no word of the dictionary across the boundary at least as long as
// the shorter piece (インダス|トリー holds インダストリ, ウォーク|インク holds クイン).
bool katakanaWordsMeet(QStringView text, qsizetype runFrom, qsizetype runTo, qsizetype from, qsizetype at, qsizetype to)
{
    if (!beginsAWord(text[at].unicode()))
        return false;
    const qsizetype shorter = std::min(at - from, to - at);
    const auto longWord = [&](qsizetype a, qsizetype b) {
        return b - a >= LongKatakanaWord && beginsAWord(text[a].unicode()) && isDictionaryWord(text, a, b);
    };
    const bool words = shorter >= ShortestKatakanaWord && beginsAWord(text[from].unicode());
    const bool longBeside = (longWord(from, at) && runTo - at >= ShortestKatakanaWord)
                            || (longWord(at, to) && at - runFrom >= ShortestKatakanaWord);
    if (!words && !longBeside)
        return false;
    const qsizetype across = std::max(shorter, ShortestKatakanaWord);
    for (qsizetype i = runFrom; i < at; ++i)
        for (const qsizetype end : dictionaryWordsFrom(text, i, runTo))
            if (end > at && end - i >= across)
                return false;
    return true;
}

// Where a piece of katakana that the dictionary reads whole, though it is none of its words,
// is two words: a word of it four characters long at least at its start or end, the rest three
// at least (グリーン|メゾン, グランド|メゾン); -1 where it is not.
qsizetype katakanaWordsInAPiece(QStringView text, qsizetype from, qsizetype to)
{
    constexpr qsizetype Known = 4;
    if (to - from < Known + ShortestKatakanaWord || isDictionaryWord(text, from, to))
        return -1;
    for (const qsizetype end : dictionaryWordsFrom(text, from, to))
        if (end - from >= Known && to - end >= ShortestKatakanaWord && beginsAWord(text[end].unicode()))
            return end;
    for (qsizetype start = from + ShortestKatakanaWord; start + Known <= to; ++start)
        if (beginsAWord(text[start].unicode()) && isDictionaryWord(text, start, to))
            return start;
    return -1;
}

// Where a run of katakana that stays one word, though it is none of the dictionary's words,
// begins or ends with a long word of the dictionary beside three characters at least, with no
// word of the dictionary across the two as long as the shorter (エントランス|キャノピー, which the
// dictionary reads エン|トラ|ン|スキ|…), or ends with one of four after five characters; -1
// where it does not.
qsizetype longKatakanaWordAtAnEnd(QStringView text, qsizetype from, qsizetype to)
{
    if (to - from < LongKatakanaWord + ShortestKatakanaWord || isDictionaryWord(text, from, to))
        return -1;
    const auto noWordAcross = [&](qsizetype at) {
        const qsizetype across = std::max(std::min(at - from, to - at), ShortestKatakanaWord);
        for (qsizetype i = from; i < at; ++i)
            for (const qsizetype end : dictionaryWordsFrom(text, i, to))
                if (end > at && end - i >= across)
                    return false;
        return true;
    };
    const QList<qsizetype> ends = dictionaryWordsFrom(text, from, to);
    for (auto end = ends.crbegin(); end != ends.crend(); ++end)
        if (*end - from >= LongKatakanaWord && to - *end >= ShortestKatakanaWord && beginsAWord(text[*end].unicode())
            && noWordAcross(*end))
            return *end;
    for (qsizetype start = from + ShortestKatakanaWord; start + LongKatakanaWord <= to; ++start)
        if (beginsAWord(text[start].unicode()) && isDictionaryWord(text, start, to) && noWordAcross(start))
            return start;
    // (or ends with a word of the dictionary of four characters after five at least:
    // パートナーズ|グリーン)
    for (qsizetype start = from + LongKatakanaWord; start + 4 <= to; ++start)
        if (beginsAWord(text[start].unicode()) && isDictionaryWord(text, start, to) && noWordAcross(start))
            return start;
    return -1;
}

// Where a run of katakana that is none of the dictionary's words is made up, end to end, of
// its words of three characters or more, the fewest, with no word of the dictionary across
// two of them as long as the shorter (サービス|アーキテクト|エンジニアリング|アーキテクト): the
// places where they meet, in order; none where it is not.
QList<qsizetype> katakanaWordsEndToEnd(QStringView text, qsizetype from, qsizetype to)
{
    const qsizetype n = to - from;
    if (n < 2 * ShortestKatakanaWord || isDictionaryWord(text, from, to))
        return {};
    constexpr int none = std::numeric_limits<int>::max();
    std::vector<int> fewest(size_t(n) + 1, none);
    std::vector<qsizetype> back(size_t(n) + 1, -1);
    fewest[0] = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (fewest[size_t(i)] == none || !beginsAWord(text[from + i].unicode()))
            continue;
        for (const qsizetype end : dictionaryWordsFrom(text, from + i, to))
            if (end - (from + i) >= ShortestKatakanaWord && fewest[size_t(i)] + 1 < fewest[size_t(end - from)]) {
                fewest[size_t(end - from)] = fewest[size_t(i)] + 1;
                back[size_t(end - from)] = i;
            }
    }
    if (fewest[size_t(n)] == none || fewest[size_t(n)] < 2)
        return {};
    QList<qsizetype> meets;
    for (qsizetype j = back[size_t(n)]; j > 0; j = back[size_t(j)])
        meets.prepend(from + j);
    // (no longer word across a place where two meet)
    qsizetype begin = from;
    for (qsizetype k = 0; k < meets.size(); ++k) {
        const qsizetype at = meets[k], end = k + 1 < meets.size() ? meets[k + 1] : to;
        const qsizetype across = std::min(at - begin, end - at);
        for (qsizetype i = begin; i < at; ++i)
            for (const qsizetype e : dictionaryWordsFrom(text, i, to))
                if (e > at && e - i > across)
                    return {};
        begin = at;
    }
    return meets;
}

// A piece of the text as the dictionary reads it, and whether it is a word (letters, kana,
// kanji or figures, not blanks or marks).
struct Piece {
    qsizetype from, to;
    bool word;
    bool begins = false; // a katakana word begins here (a piece read whole, parted above)
    qsizetype size() const { return to - from; }
};

bool isHalfKatakana(char16_t u) { return u >= 0xFF66 && u <= 0xFF9F; }

// A text with its half-width katakana made full-width (a kana with its sound mark one
// character: ﾊﾟ is パ), and where each character of it begins in the text, the text's end last.
struct Folded {
    QString text;
    QList<qsizetype> at;
};

Folded foldedWidth(QStringView text)
{
    Folded out;
    out.text.reserve(text.size());
    out.at.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size();) {
        const char16_t u = text[i].unicode();
        if (u < 0xFF61 || u > 0xFF9F) {
            out.at << i;
            out.text += text[i++];
            continue;
        }
        const bool marked = i + 1 < text.size() && (text[i + 1] == QChar(0xFF9E) || text[i + 1] == QChar(0xFF9F));
        if (marked) {
            const QString wide = text.sliced(i, 2).toString().normalized(QString::NormalizationForm_KC);
            if (wide.size() == 1) {
                out.at << i;
                out.text += wide;
                i += 2;
                continue;
            }
        }
        const QString one = text.sliced(i, 1).toString();
        const QString wide = one.normalized(QString::NormalizationForm_KC); // (a mark no kana takes: on its own)
        out.at << i;
        out.text += wide.size() == 1 ? wide : one;
        ++i;
    }
    out.at << text.size();
    return out;
}

QList<std::pair<qsizetype, qsizetype>> wordsRead(QStringView text);

} // namespace

QList<std::pair<qsizetype, qsizetype>> wordsOf(QStringView text)
{
    // half-width katakana read as full-width (ﾊﾟｰｸｻｲﾄﾞ as パークサイド), their words where those
    // are; where half-width and full-width meet, two words where each holds three characters
    // (ｻﾝﾗｲｽﾞ|ホールディングス)
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return isHalfKatakana(c.unicode()); }))
        return wordsRead(text);
    const Folded folded = foldedWidth(text);
    QList<std::pair<qsizetype, qsizetype>> out;
    for (const auto& [from, to] : wordsRead(folded.text)) {
        qsizetype begin = folded.at[from];
        const qsizetype end = folded.at[to];
        for (qsizetype at = begin + 1; at < end; ++at) {
            const QChar before = text[at - 1], after = text[at];
            if (!isKatakana(before.unicode()) || !isKatakana(after.unicode())
                || isHalfKatakana(before.unicode()) == isHalfKatakana(after.unicode()) || !beginsAWord(after.unicode())
                || after == QChar(0xFF70))
                continue;
            qsizetype runFrom = at - 1, runTo = at + 1;
            while (runFrom > begin && isKatakana(text[runFrom - 1].unicode())
                   && isHalfKatakana(text[runFrom - 1].unicode()) == isHalfKatakana(before.unicode()))
                --runFrom;
            while (runTo < end && isKatakana(text[runTo].unicode())
                   && isHalfKatakana(text[runTo].unicode()) == isHalfKatakana(after.unicode()))
                ++runTo;
            if (at - runFrom >= ShortestKatakanaWord && runTo - at >= ShortestKatakanaWord) {
                out.append({begin, at});
                begin = at;
            }
        }
        out.append({begin, end});
    }
    return out;
}

namespace {

QList<std::pair<qsizetype, qsizetype>> wordsRead(QStringView text)
{
    QList<std::pair<qsizetype, qsizetype>> out;
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return out;
    // (a text is read once: the forms and the labels ask for the same values again and again)
    thread_local QHash<QString, QList<std::pair<qsizetype, qsizetype>>> read;
    const QString key = text.toString();
    if (const auto it = read.constFind(key); it != read.cend())
        return it.value();
    if (read.size() >= 4096)
        read.clear();
    icu::BreakIterator* it = iterator();
    if (!it)
        return out;
    // (the text read in place: Qt and ICU both count UTF-16 units)
    const icu::UnicodeString aliased(false, reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
    it->setText(aliased);
    std::vector<Piece> pieces;
    for (int32_t from = it->first(), to = it->next(); to != icu::BreakIterator::DONE; from = to, to = it->next())
        pieces.push_back({from, to, it->getRuleStatus() >= UBRK_WORD_NONE_LIMIT});
    // (the iterator keeps a reference to its text: it is left on one that outlives the call)
    thread_local const icu::UnicodeString none;
    it->setText(none);

    // a piece of kanji and katakana is two words where they meet (鉄筋|コンクリート)
    for (size_t i = 0; i < pieces.size(); ++i)
        for (qsizetype at = pieces[i].from + 1; at < pieces[i].to; ++at)
            if ((isKanji(text[at - 1].unicode()) && isKatakana(text[at].unicode()) && text[at] != u'ー')
                || (isKatakana(text[at - 1].unicode()) && isKanji(text[at].unicode()))) {
                pieces.insert(pieces.begin() + qsizetype(i) + 1, Piece{at, pieces[i].to, pieces[i].word});
                pieces[i].to = at;
                break;
            }
    // a run of katakana parts where two of its words meet (サービス|ホールディングス,
    // エントランス|ホール, グリーン|メゾン, サンライズ|ホールディングス), and is
    // one word elsewhere (ベイサイドプロパティ, エン|トランス, ラン|ドス|ケープ, インダス|トリー)
    const auto katakana = [&](size_t i) { return pieces[i].word && allKatakana(text, pieces[i].from, pieces[i].to); };
    for (size_t i = 0; i < pieces.size(); ++i)
        if (katakana(i)
            && (i == 0 || !katakana(i - 1) || pieces[i - 1].to != pieces[i].from)
            && (i + 1 == pieces.size() || !katakana(i + 1) || pieces[i + 1].from != pieces[i].to))
            if (const qsizetype at = katakanaWordsInAPiece(text, pieces[i].from, pieces[i].to); at > 0) {
                pieces.insert(pieces.begin() + qsizetype(i) + 1, Piece{at, pieces[i].to, true, true});
                pieces[i].to = at;
                ++i;
            }
    {
        std::vector<bool> meet(pieces.size(), false); // whether two words meet before each piece
        for (size_t i = 1; i < pieces.size(); ++i) {
            if (!katakana(i - 1) || !katakana(i) || pieces[i - 1].to != pieces[i].from)
                continue;
            // (the run of katakana around the boundary)
            qsizetype runFrom = pieces[i - 1].from, runTo = pieces[i].to;
            for (size_t j = i - 1; j > 0 && katakana(j - 1) && pieces[j - 1].to == pieces[j].from; --j)
                runFrom = pieces[j - 1].from;
            for (size_t j = i + 1; j < pieces.size() && katakana(j) && pieces[j].from == runTo; ++j)
                runTo = pieces[j].to;
            meet[i] = pieces[i].begins || katakanaWordsMeet(text, runFrom, runTo, pieces[i - 1].from, pieces[i].from, pieces[i].to);
        }
        std::vector<Piece> joined;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (!joined.empty() && katakana(i) && !meet[i] && joined.back().to == pieces[i].from && joined.back().word
                && allKatakana(text, joined.back().from, joined.back().to))
                joined.back().to = pieces[i].to;
            else
                joined.push_back(pieces[i]);
        }
        pieces = std::move(joined);
    }
    // (a run kept whole above that words of the dictionary of three characters or more make
    // up end to end parts between them: サービス|アーキテクト|エンジニアリング)
    for (size_t i = 0; i < pieces.size(); ++i)
        if (katakana(i))
            for (const qsizetype at : katakanaWordsEndToEnd(text, pieces[i].from, pieces[i].to)) {
                pieces.insert(pieces.begin() + qsizetype(i) + 1, Piece{at, pieces[i].to, true, true});
                pieces[i].to = at;
                ++i;
            }
    // (a run kept whole above that begins or ends with a long word of the dictionary parts
    // there: エントランス|キャノピー)
    for (size_t i = 0; i < pieces.size(); ++i)
        if (katakana(i))
            if (const qsizetype at = longKatakanaWordAtAnEnd(text, pieces[i].from, pieces[i].to); at > 0) {
                pieces.insert(pieces.begin() + qsizetype(i) + 1, Piece{at, pieces[i].to, true, true});
                pieces[i].to = at;
            }
    // a kanji read alone after a word is its suffix: 鉄骨造, 東京都, 配筋 (not after a particle,
    // nor before another read alone, 東棟, whose word the two are; 第 and the kanji numerals
    // begin a number: 番地|一丁目)
    for (size_t i = 1; i < pieces.size();) {
        Piece& prior = pieces[i - 1];
        const bool pair = i + 1 < pieces.size() && pieces[i + 1].size() == 1 && pieces[i + 1].from == pieces[i].to
                          && isKanji(text[pieces[i + 1].from].unicode());
        if (!pair && pieces[i].size() == 1 && isKanji(text[pieces[i].from].unicode()) && !startsANumber(text[pieces[i].from])
            && prior.word && prior.to == pieces[i].from
            && (isKanji(text[prior.to - 1].unicode()) || isKatakana(text[prior.to - 1].unicode()))) {
            prior.to = pieces[i].to;
            pieces.erase(pieces.begin() + qsizetype(i));
        } else {
            ++i;
        }
    }
    // a place name of kanji joined by ノ is one word with the words it joins: 字西ノ前, 字中ノ坪,
    // 鶴ノ丸 (read above as 字西|ノ前, 字中|ノ坪, 鶴|ノ丸: ノ is katakana beside kanji)
    for (qsizetype at = 1; at + 1 < text.size(); ++at) {
        if (text[at] != u'ノ' || !isKanji(text[at - 1].unicode()) || !isKanji(text[at + 1].unicode()))
            continue;
        const auto holding = [&](qsizetype i) {
            return std::find_if(pieces.begin(), pieces.end(), [i](const Piece& p) { return p.from <= i && i < p.to; });
        };
        const auto first = holding(at - 1), last = holding(at + 1);
        if (first == pieces.end() || last == pieces.end() || first == last)
            continue;
        first->to = last->to;
        first->word = true;
        pieces.erase(first + 1, last + 1);
    }
    // the way of a street address (上ル, 下ル, 東入ル: up, down, east along the street) is one
    // word with the kanji before it and ends there: 四条下ル, 通り上ﾙ|烏 (read above as
    // 四条下|ル, 上|ﾙ烏: a kana alone, or one before a kanji)
    for (qsizetype at = 1; at < text.size(); ++at) {
        if (!QStringView(u"ルﾙる").contains(text[at]) || !QStringView(u"上下入").contains(text[at - 1]))
            continue;
        const auto holding = [&](qsizetype i) {
            return std::find_if(pieces.begin(), pieces.end(), [i](const Piece& p) { return p.from <= i && i < p.to; });
        };
        const auto way = holding(at - 1), kana = holding(at);
        if (way == pieces.end() || kana == pieces.end() || way == kana)
            continue;
        way->to = at + 1;
        way->word = true;
        if (kana->to > at + 1)
            kana->from = at + 1;
        else
            pieces.erase(kana);
    }
    for (const Piece& p : pieces)
        if (p.word && p.size() >= 2
            && std::any_of(text.begin() + p.from, text.begin() + p.to, [](QChar c) { return c.unicode() >= 0x80; }))
            out.append({p.from, p.to});
    read.insert(key, out);
    return out;
}

} // namespace

QList<bool> insideWords(QStringView text)
{
    QList<bool> inside(text.size() + 1, false);
    for (const auto& [from, to] : wordsOf(text))
        for (qsizetype i = from + 1; i < to; ++i)
            inside[i] = true;
    return inside;
}

} // namespace words
