#pragma once
// Recipients as an office's customer book holds them at their longest, drawn at random from
// one seed: an address whose second part names a building (a ビル or マンション name in full- or
// half-width katakana) with its room, a company of long katakana words with a region and a
// trade in kanji, and a person's name, at times an office's.
#include "labels/dmlabelform.h"
#include "support/drawnvalues.h"

#include <QHash>

namespace labeltest {

// Full-width katakana in half-width (パ is ﾊﾟ); other characters as they are.
inline QString halfWidthKana(const QString& text)
{
    static const QHash<QChar, QChar> half = [] {
        QHash<QChar, QChar> out;
        for (char16_t u = 0xFF66; u <= 0xFF9D; ++u) {
            const QString wide = QString(QChar(u)).normalized(QString::NormalizationForm_KC);
            if (wide.size() == 1)
                out.insert(wide.at(0), QChar(u));
        }
        return out;
    }();
    QString out;
    for (const QChar c : text) {
        const QString parts = QString(c).normalized(QString::NormalizationForm_D);
        if (!half.contains(parts.at(0))) {
            out += c;
            continue;
        }
        out += half.value(parts.at(0));
        if (parts.size() > 1)
            out += parts.at(1) == QChar(0x3099) ? QChar(0xFF9E) : QChar(0xFF9F);
    }
    return out;
}

// A recipient of that address and company, its postcode, prefecture and name drawn: a
// person's family and given names, at times (three in ten) an office's name of fewest to most
// characters.
inline DmRecipient drawnRecipient(drawn::Draw& d, const QStringList& prefectures, const QString& rest,
                                  const QString& building, const QString& company, const QStringList& families,
                                  const QStringList& givens, int fewest, int most)
{
    DmRecipient r;
    r.Post = QStringLiteral("%1-%2").arg(100 + d.below(900)).arg(d.below(10000), 4, 10, QLatin1Char('0'));
    r.Addr1 = d.pick(prefectures);
    r.Addr2 = rest;
    r.Addr3 = building;
    r.Corp = company;
    if (d.chance(30)) {
        r.Name1 = d.labelName(fewest, most);
    } else {
        r.Name1 = d.pick(families);
        r.Name2 = d.pick(givens);
    }
    return r;
}

inline QList<DmRecipient> bookRecipients(quint32 seed, int labels)
{
    drawn::Draw d(seed);
    static const QStringList prefectures{"東京都", "神奈川県", "埼玉県", "栃木県", "群馬県", "大阪府"};
    static const QStringList cities{"さいたま市大宮区", "宇都宮市", "高崎市", "横浜市港北区", "世田谷区", "大阪市北区", "川崎市中原区"};
    static const QStringList towns{"桜木町", "新横浜", "三軒茶屋", "東町", "中央", "小杉町", "天神橋"};
    static const QStringList places{"パークサイド", "リバーサイド", "グランド", "サンライズ", "ガーデン", "レイクサイド",
                                    "ロイヤル", "グリーン", "アーバン", "ステーション"};
    static const QStringList kinds{"マンション", "ヒルズ", "ビル", "タワー", "レジデンス", "ハイツ", "ビルディング"};
    static const QStringList trades{"アーキテクト", "パートナーズ", "グリーン", "ホームズ", "エンジニアリング", "ソリューションズ",
                                    "コンサルタント", "デザイン", "プランニング", "ハウジング", "マネジメント",
                                    "ホールディングス", "テクノロジー", "クリエイト", "サービス"};
    static const QStringList regions{"北関東", "東日本", "首都圏", "関西", "湘南", "北海道"};
    static const QStringList works{"住宅", "建設", "不動産", "開発", "設計", "工務店", "電設"};
    static const QStringList families{"山本", "佐藤", "鈴木", "高橋", "田中", "渡辺", "長谷川", "小野寺"};
    static const QStringList givens{"太郎", "花子", "健太郎", "美奈子", "誠", "惣右衛門", "さくら"};
    QList<DmRecipient> list;
    for (int k = 1; k <= labels; ++k) {
        QString building = d.pick(places) + (d.chance(60) ? d.pick(places) : QString()) + d.pick(kinds);
        if (d.chance(50))
            building = halfWidthKana(building);
        building += d.pick({"", "東館", "Ａ棟", "弐番館"})
                    + (d.chance(50) ? QStringLiteral("%1号室").arg(101 + d.below(1400)) : QStringLiteral("%1階").arg(2 + d.below(30)));
        const QString rest = d.pick(cities) + d.pick(towns) + (d.chance(40) ? d.pick(towns) : QString())
                             + d.pick({"一丁目", "二丁目", "３丁目", ""})
                             + (d.chance(50) ? QStringLiteral("%1番地%2").arg(1 + d.below(40)).arg(1 + d.below(30))
                                             : QStringLiteral("%1-%2").arg(1 + d.below(40)).arg(1 + d.below(30)));
        QString company;
        if (d.chance(85)) {
            QString words = d.pick(trades);
            for (int n = 1 + d.below(3); n > 0; --n)
                words += (d.chance(25) ? QStringLiteral("・") : QString()) + d.pick(trades);
            if (d.chance(25))
                words = halfWidthKana(words);
            company = d.pick({"株式会社", "有限会社", ""}) + words + (d.chance(70) ? d.pick(regions) : QString()) + d.pick(works);
            if (!company.contains(QStringLiteral("会社")))
                company += QStringLiteral("株式会社");
        }
        list << drawnRecipient(d, prefectures, rest, building, company, families, givens, 10, 24);
    }
    return list;
}

// How placeRecipients names its recipients: persons (at times an office), or every one with
// a name of 10 to 30 characters, its company kept or one of those too (or none).
enum class Naming { People, LongNames, LongNamesAndCompanies };

// Recipients whose addresses name their place in full, as old land registers do: a 字 and
// place names with ノ in either width (字西ﾉ前, 字中ノ坪), a 条 of a northern city, a street,
// a number of three parts, a building in half-width katakana, Latin or with its floor and
// room, at times a company's care (気付); companies as bookRecipients draws them, and names.
inline QList<DmRecipient> placeRecipients(quint32 seed, int labels, Naming naming = Naming::People)
{
    drawn::Draw d(seed);
    static const QStringList prefectures{"北海道", "大阪府", "神奈川県", "東京都", "京都府", "愛知県"};
    static const QStringList cities{"札幌市北区", "大阪市中央区", "相模原市中央区", "世田谷区", "京都市左京区", "名古屋市中区"};
    static const QStringList towns{"下九沢", "御堂筋本町", "三軒茶屋", "北二十四条", "本町", "栄", "上賀茂"};
    static const QStringList places{"字東原", "字西ﾉ前", "字中ﾉ坪", "字北ノ町", "字大ノ木", "字上ﾉ原", "字西ノ前"};
    static const QStringList buildings{"ﾋﾙｽﾞﾀﾜｰ栄", "ｼｬﾄｰ新宿", "パークハイツ", "TowerA棟", "グランドメゾン", "ﾚｼﾞﾃﾞﾝｽ御堂筋"};
    static const QStringList offices{"浪速設計株式会社気付", "山本建物株式会社内", "北関東住宅気付", ""};
    static const QStringList trades{"アーキテクト", "パートナーズ", "エンジニアリング", "コンサルタント", "デザイン", "ハウジング",
                                    "マネジメント", "ホールディングス", "クリエイト", "サービス"};
    static const QStringList families{"山本", "佐藤", "長谷川", "小野寺", "渡辺"};
    static const QStringList givens{"太郎", "健太郎", "美奈子", "惣右衛門", "さくら"};
    QList<DmRecipient> list;
    for (int k = 1; k <= labels; ++k) {
        QString rest = d.pick(cities) + d.pick(towns) + (d.chance(50) ? d.pick(places) : QString());
        for (int n = d.below(3); n > 0; --n)
            rest += d.pick(towns) + (d.chance(30) ? d.pick(places) : QString());
        rest += d.pick({QStringLiteral("%1-%2-%3").arg(1 + d.below(90)).arg(1 + d.below(40)).arg(101 + d.below(900)),
                        QStringLiteral("%1番地%2").arg(1 + d.below(40)).arg(1 + d.below(30)),
                        QStringLiteral("%1丁目%2-%3").arg(d.pick({"一", "二", "二十七", "３"})).arg(1 + d.below(40)).arg(1 + d.below(30))});
        QString building = d.pick(buildings) + (d.chance(40) ? d.pick(buildings) : QString());
        building += d.pick({QStringLiteral(" %1F%2号").arg(2 + d.below(30)).arg(101 + d.below(1900)),
                            QStringLiteral("%1号室").arg(101 + d.below(1400)), QString()});
        building += d.pick(offices) + (d.chance(30) ? d.pick(buildings) : QString());
        QString company;
        if (d.chance(70)) {
            QString words = d.pick(trades);
            for (int n = d.below(3); n > 0; --n)
                words += d.pick(trades);
            if (d.chance(25))
                words = halfWidthKana(words);
            company = d.pick({"株式会社", "有限会社"}) + words + d.pick({"北関東住宅", "関西設計", "建設", ""});
        }
        list << drawnRecipient(d, prefectures, rest, building, company, families, givens, 8, 20);
    }
    if (naming != Naming::People) {
        drawn::Draw names(seed * 31);
        for (DmRecipient& r : list) {
            r.Name1 = names.labelName(10, 30);
            r.Name2.clear();
            if (!names.chance(60))
                r.Corp.clear();
            else if (naming == Naming::LongNamesAndCompanies)
                r.Corp = names.labelName(10, 30);
        }
    }
    return list;
}

} // namespace labeltest
