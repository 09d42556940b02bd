#pragma once
// Values drawn at random within the lengths offices type, from the pieces they type them
// with: kanji and kana, half-width kana, Latin words, digits, hyphens, brackets and blanks.
// One seed draws the same values on every run.

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

namespace drawn {

class Draw {
public:
    explicit Draw(quint32 seed) : m_random(seed) {}

    int below(int n) { return n > 0 ? int(m_random.bounded(n)) : 0; }
    bool chance(int percent) { return below(100) < percent; }
    const QString& pick(const QStringList& from) { return from[below(int(from.size()))]; }
    // A length up to most: mostly near it, the lengths the forms must hold.
    int length(int most) { return chance(40) ? most : most / 2 + below(most - most / 2 + 1); }

    // Pieces joined until the text reaches its length, the last piece cut to it (never
    // inside a pair of brackets: a piece that would be cut so is left out and the text
    // filled up with kanji).
    QString fill(QString text, int most, const std::function<QString()>& piece)
    {
        for (int tries = 0; text.size() < most && tries < 40; ++tries) {
            const QString next = piece();
            if (text.size() + next.size() <= most)
                text += next;
            else if (!next.contains(QRegularExpression(QStringLiteral("[（）()「」【】]"))))
                text += next.left(most - text.size());
        }
        while (text.size() < most)
            text += pick(Kanji);
        return text;
    }

    QString person()
    {
        return pick(Family) + (chance(70) ? QStringLiteral("　") : QString()) + pick(Given);
    }
    QString company(int most)
    {
        QString name;
        switch (below(5)) {
        case 0: name = pick(Latin) + " " + pick(Latin) + " " + pick({"Japan株式会社", "Co., Ltd.", "Inc.", "株式会社"}); break;
        case 1: name = "株式会社" + pick(Words) + pick(Words); break;
        case 2: name = pick(Words) + pick(Words) + "株式会社"; break;
        case 3: name = "ｶﾌﾞｼｷｶﾞｲｼｬ" + pick(HalfKana); break;
        default: name = "（株）" + pick(Words) + pick({"建設", "設計", "工務店", "電設"}); break;
        }
        if (chance(50))
            name += pick({"　代表取締役　", " 代表取締役 ", "　"}) + person();
        return fill(name, length(most), [&] { return pick(Words); }).left(most);
    }
    QString office(int most)
    {
        QString name = chance(30) ? pick(Latin) + " " + pick({"Architects", "Design Office", "Studio"}) + " "
                                  : pick(Family) + pick({"建築設計事務所", "設計室", "アトリエ", "一級建築士事務所"});
        return fill(name, length(most), [&] { return pick({"株式会社", "東京本社", "第一設計部", "（本店）", "設計第二室", "Ｂ棟"}); })
            .left(most);
    }
    // A name as a label's name line or company line holds it, of fewest to most characters:
    // an office's or a company's name, a company with its representative, or a person's name
    // with the office it runs.
    QString labelName(int fewest, int most)
    {
        const int length = fewest + below(most - fewest + 1);
        QString name;
        switch (below(4)) {
        case 0: name = office(length); break;
        case 1: name = company(length); break;
        case 2: name = pick(Words) + pick({"建設", "設計", "工務店"}) + pick({"　", " ", ""}) + person(); break;
        default: name = pick(Family) + pick(Given) + pick({"建築設計事務所", "アトリエ", "設計室", "一級建築士事務所"}); break;
        }
        return fill(name, length, [&] { return pick(Words); }).left(length);
    }
    QString address(int most)
    {
        QString a = pick(Prefectures) + pick(Cities) + pick(Towns) + pick(Chome);
        a += chance(50) ? QStringLiteral("%1-%2").arg(1 + below(40)).arg(1 + below(30))
                        : QStringLiteral("%1番%2号").arg(wide(1 + below(40))).arg(wide(1 + below(30)));
        if (chance(80))
            a += pick({" ", "　"}) + pick(Buildings) + pick({QStringLiteral("%1F").arg(2 + below(30)),
                                                            QStringLiteral("%1階").arg(wide(2 + below(30))),
                                                            QStringLiteral("%1号室").arg(101 + below(900))});
        return fill(a, length(most), [&] { return pick({"内", "（受付）", " 2F", "東館", "Ａ棟"}); }).left(most);
    }
    QString number(int most)
    {
        QString n = pick({QStringLiteral("第R08確認建築ＵＨＥＣ%1号").arg(wide(100000 + below(900000))),
                          QStringLiteral("ＲＯ８ＴＫ建築%1").arg(wide(10000 + below(90000))),
                          QStringLiteral("%1").arg(100000 + below(900000)),
                          QStringLiteral("H%1-%2").arg(20 + below(80)).arg(1000 + below(9000))});
        return fill(n, length(most), [&] { return QString::number(below(10)); }).left(most);
    }
    QString uses(int count, int most)
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << use(most);
        return out.join(pick({"、", "，", "・"}));
    }
    QString use(int most)
    {
        return fill(pick(Uses), length(most), [&] { return pick({"（寄宿舎を含む）", "（機械式）", "用", "部分", "施設"}); })
            .left(most);
    }
    QString lots(int most)
    {
        QString l = pick(Prefectures) + pick(Cities) + pick(Towns) + pick(Chome);
        for (int i = 0; l.size() < most && i < 12; ++i) {
            const QString lot = chance(50) ? QStringLiteral("%1番%2").arg(100 + below(2000)).arg(1 + below(20))
                                           : QStringLiteral("%1番%2").arg(wide(100 + below(2000))).arg(wide(1 + below(20)));
            if (l.size() + lot.size() + 1 > most)
                break;
            l += (i ? QStringLiteral("、") : QString()) + lot;
        }
        return fill(l, length(most), [&] { return pick({"の一部", "外", "（地先）"}); }).left(most);
    }
    QString stage(int most)
    {
        QString s = QStringLiteral("%1階の床及びこれを支持するはりに鉄筋を配置する工事の工程").arg(2 + below(8));
        if (chance(50))
            s = pick({"基礎の配筋工事", "屋根の小屋組の工事", "建て方工事", "2F床版配筋"});
        return fill(s, length(most), [&] { return pick({"（東工区Ａ棟）", "（西工区）", "及び", "B棟", "の工程"}); }).left(most);
    }
    // Harsher values (the forms' faults were found with them; drawn only by the callers that
    // ask, so that the values drawn before stay as they were).
    // A run of half-width digits of 10 up to most, as a number field that takes digits only.
    QString digits(int most)
    {
        QString n = QString::number(1 + below(9));
        for (const int length = 10 + below(qMax(1, most - 9)); n.size() < length;)
            n += QString::number(below(10));
        return n;
    }
    // A number of 10 up to most characters as offices type them: letters and digits, half-
    // or full-width, with 第 and 号 at times.
    QString code(int most)
    {
        const int length = 10 + below(qMax(1, most - 9));
        QString n = pick({QStringLiteral("第R09中間建築ＵＨＥＣ"), QStringLiteral("ＲＯ８ＴＫ中間検査第"), QStringLiteral("ＲＯ８ＴＫ建築確認第"),
                          QStringLiteral("H30-"), QString(), QStringLiteral("ＡＢ")});
        const bool wideDigits = chance(50);
        while (n.size() < length - (n.startsWith(u'第') ? 1 : 0))
            n += wideDigits ? wide(below(10)) : QString::number(below(10));
        return (n.startsWith(u'第') ? n + "号" : n).left(most);
    }
    // A half-width token of 20-40 characters without blanks: a mail address, a web address
    // or a model number.
    QString token()
    {
        const QString t = pick({QStringLiteral("yamamoto.taro@example-sekkei.co.jp"), QStringLiteral("https://www.example-kenchiku.jp/office"),
                                QStringLiteral("MDF-2000XR3-TK450-ABCDEFG"), QStringLiteral("info@sunrise-global-construction.com"),
                                QStringLiteral("www.k-and-m-denko-holdings.co.jp")});
        return t.left(20 + below(qMin(21, int(t.size()) - 19)));
    }
    // A person's whole name as typed after a company and a title, the names offices reported
    // breaking: up to most characters.
    QString longPerson(int most)
    {
        const QString name = pick({QStringLiteral("山本　太郎右衛門"), QStringLiteral("Michael J. Thompson"), QStringLiteral("山田　德太郎"),
                                   QStringLiteral("長谷川　美奈子"), QStringLiteral("佐々木 健太郎")});
        QString head = pick({QStringLiteral("株式会社山本建物開発　代表取締役社長　"), QStringLiteral("ABC Japan株式会社 代表取締役 "),
                             QStringLiteral("（株）グリーンスケープ世田谷・代表　"), QString()});
        while (head.size() + name.size() > most && !head.isEmpty())
            head.chop(1);
        return head + name;
    }
    // A text whose closing marks stand where a line may break: pieces ending in 、・ー）and
    // small kana, joined to up to most characters.
    QString marked(int most)
    {
        return fill(QString(), length(most), [&] {
                   return pick({"倉庫（機械式）", "・ＭＤＦ室", "、", "スケープ", "ノースゲート", "ショップ", "（Ａ棟）", "ホール", "々", "㈱", "①"});
               }).left(most);
    }

    // A structure as offices write it, with the parts of it built otherwise: up to most
    // characters.
    QString structure(int most)
    {
        return fill(pick({"鉄筋コンクリート造", "鉄骨造", "木造", "鉄骨鉄筋コンクリート造", "ＲＣ造"}), length(most), [&] {
                   return pick({"（基礎・地下ピット）", "一部", "鉄骨造", "及び", "屋上塔屋", "（免震構造）", "・"});
               }).left(most);
    }
    // A count typed in a box that takes digits only: mostly one or two digits, at times up to
    // most.
    QString count(int most)
    {
        return chance(60) ? QString::number(1 + below(chance(50) ? 9 : 99)) : digits(most);
    }

    // An amount of yen with its thousands separated, from a billion up.
    QString billions() { return QLocale(QLocale::English).toString(qlonglong(1000000000) + below(900000000)); }
    QString amount() { return QLocale(QLocale::English).toString(qlonglong(below(300000)) * 1000); }

private:
    static QString wide(int n)
    {
        QString out = QString::number(n);
        for (QChar& c : out)
            c = QChar(c.unicode() - u'0' + 0xFF10);
        return out;
    }

    inline static const QStringList Kanji{"山", "川", "田", "東", "西", "南", "北", "本", "町", "森"};
    inline static const QStringList Family{"山本", "佐藤", "鈴木", "高橋", "田中", "渡辺", "伊藤", "中村", "小林", "長谷川"};
    inline static const QStringList Given{"太郎", "花子", "一郎", "美奈子", "健太郎", "誠", "さくら", "ﾀﾛｳ", "修"};
    inline static const QStringList Latin{"ABC", "Kanto", "Denko", "Construction", "Tokyo", "Sunrise", "Nippon", "Global", "K&M"};
    inline static const QStringList Words{"山本建物", "開発", "ホールディングス", "東都", "建設工業", "関東電設", "サンライズ", "不動産", "ｻﾝﾗｲｽﾞ", "ﾆｯﾎﾟﾝ", "総合"};
    inline static const QStringList HalfKana{"ﾔﾏﾓﾄｹﾝｾﾂ", "ｻﾝﾗｲｽﾞ ﾀﾞｲﾋｮｳ", "ﾄｳﾄ ｹﾝｾﾂ", "ﾔﾏﾓﾄ ﾀﾛｳ"};
    inline static const QStringList Prefectures{"東京都", "神奈川県", "大阪府", "北海道", "鹿児島県"};
    inline static const QStringList Cities{"世田谷区", "千代田区", "横浜市中区", "大阪市北区", "札幌市中央区", "鹿児島市"};
    inline static const QStringList Towns{"三軒茶屋", "神田錦町", "山下町", "梅田", "北一条西", "桜丘"};
    inline static const QStringList Chome{"二丁目", "三丁目", "１丁目", "", "7丁目"};
    inline static const QStringList Buildings{"サンライズビル", "ナイス山下町ビル", "ｻﾝﾗｲｽﾞﾋﾞﾙ", "Grand Tower", "渋谷クロスタワービルディング東館"};
    inline static const QStringList Uses{"共同住宅", "物品販売業を営む店舗", "飲食店", "事務所", "自動車車庫", "老人ホーム", "保育所", "倉庫業を営む倉庫", "ホテル又は旅館", "診療所（患者の収容施設があるもの）"};

    QRandomGenerator m_random;
};

} // namespace drawn
