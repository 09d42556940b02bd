#include "app/words.h"

#include <QHash>
#include <QString>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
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

// A piece of the text as the dictionary reads it, and whether it is a word (letters, kana,
// kanji or figures, not blanks or marks).
struct Piece {
    qsizetype from, to;
    bool word;
    qsizetype size() const { return to - from; }
};

} // namespace

QList<std::pair<qsizetype, qsizetype>> wordsOf(QStringView text)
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
    // a run of katakana is one word (ベイサイドプロパティマネジメント, エン|トランス, ス|ケープ)
    const auto katakana = [&](size_t i) { return pieces[i].word && allKatakana(text, pieces[i].from, pieces[i].to); };
    for (size_t i = 1; i < pieces.size();) {
        if (katakana(i - 1) && katakana(i) && pieces[i - 1].to == pieces[i].from) {
            pieces[i - 1].to = pieces[i].to;
            pieces.erase(pieces.begin() + qsizetype(i));
        } else {
            ++i;
        }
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
    for (const Piece& p : pieces)
        if (p.word && p.size() >= 2
            && std::any_of(text.begin() + p.from, text.begin() + p.to, [](QChar c) { return c.unicode() >= 0x80; }))
            out.append({p.from, p.to});
    read.insert(key, out);
    return out;
}

QList<bool> insideWords(QStringView text)
{
    QList<bool> inside(text.size() + 1, false);
    for (const auto& [from, to] : wordsOf(text))
        for (qsizetype i = from + 1; i < to; ++i)
            inside[i] = true;
    return inside;
}

} // namespace words
