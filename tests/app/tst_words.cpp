// The word model of the printed forms' breaks and the labels' lines: where the words of a
// Japanese text begin and end.
#include "app/words.h"

#include <QTest>

class WordsTest : public QObject {
    Q_OBJECT
private slots:
    void wordsOf_data();
    void wordsOf();
    void halfWidthReadAsFullWidth_data();
    void halfWidthReadAsFullWidth();
};

void WordsTest::wordsOf_data()
{
    // The text and its words, parted by |, where the rest is no word (a blank, a mark).
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");
    // kanji and katakana part where they meet; a kanji read alone after a word is its suffix
    QTest::newRow("structure") << QStringLiteral("鉄骨鉄筋コンクリート造") << QStringLiteral("鉄骨|鉄筋|コンクリート造");
    QTest::newRow("suffix") << QStringLiteral("鉄骨造") << QStringLiteral("鉄骨造");
    QTest::newRow("prefecture") << QStringLiteral("東京都港区") << QStringLiteral("東京都|港区");
    // a run of katakana parts where two of its words meet
    QTest::newRow("engineering service") << QStringLiteral("合同会社エンジニアリングサービスグリーンホームズ")
                                         << QStringLiteral("合同|会社|エンジニアリング|サービス|グリーン|ホームズ");
    QTest::newRow("holdings") << QStringLiteral("株式会社九州ケアサービスホールディングス")
                              << QStringLiteral("株式会社|九州|ケアサービス|ホールディングス");
    QTest::newRow("entrance hall") << QStringLiteral("共同住宅エントランスホール") << QStringLiteral("共同|住宅|エントランス|ホール");
    QTest::newRow("entrance canopy") << QStringLiteral("鉄骨造（エントランスキャノピー部分）")
                                     << QStringLiteral("鉄骨造|エントランス|キャノピー|部分");
    QTest::newRow("green maison") << QStringLiteral("グリーンメゾン六本木") << QStringLiteral("グリーン|メゾン|六本木");
    QTest::newRow("garden hills") << QStringLiteral("サンプルガーデンヒルズ東棟") << QStringLiteral("サンプル|ガーデン|ヒルズ|東棟");
    QTest::newRow("landscape design") << QStringLiteral("ランドスケープデザイン") << QStringLiteral("ランドスケープ|デザイン");
    QTest::newRow("day service") << QStringLiteral("デイサービスセンター") << QStringLiteral("デイサービス|センター");
    QTest::newRow("partners") << QStringLiteral("株式会社アーキテクト・パートナーズグリーンホームズ北関東住宅")
                              << QStringLiteral("株式会社|アーキテクト|パートナーズ|グリーン|ホームズ|北関東|住宅");
    QTest::newRow("words end to end") << QStringLiteral("有限会社サービスアーキテクトエンジニアリングアーキテクト関西工務店")
                                      << QStringLiteral("有限|会社|サービス|アーキテクト|エンジニアリング|アーキテクト|関西|工務店");
    QTest::newRow("plural") << QStringLiteral("テクノロジー・ソリューションズアーキテクトエンジニアリング首都圏設計株式会社")
                            << QStringLiteral("テクノロジー|ソリューションズ|アーキテクト|エンジニアリング|首都圏|設計|株式会社");
    QTest::newRow("renovation creation") << QStringLiteral("サービスリノベーションクリエイション")
                                         << QStringLiteral("サービス|リノベーション|クリエイション");
    QTest::newRow("sunrise holdings") << QStringLiteral("株式会社サンライズホールディングス")
                                      << QStringLiteral("株式会社|サンライズ|ホールディングス");
    QTest::newRow("half-width beside full-width") << QStringLiteral("ﾆｯﾎﾟﾝホールディングス") << QStringLiteral("ﾆｯﾎﾟﾝ|ホールディングス");
    // (a long word of the dictionary beside pieces of another)
    QTest::newRow("bayside") << QStringLiteral("株式会社博多ベイサイドプロパティマネジメント")
                             << QStringLiteral("株式会社|博多|ベイサイドプロパティ|マネジメント");
    // and is one word where the dictionary's pieces are parts of one (short pieces, a word across)
    QTest::newRow("air tech") << QStringLiteral("エアテック・ソリューションズ株式会社")
                              << QStringLiteral("エアテック|ソリューションズ|株式会社");
    QTest::newRow("landscape") << QStringLiteral("ランドスケープ") << QStringLiteral("ランドスケープ");
    QTest::newRow("entrance") << QStringLiteral("エントランス") << QStringLiteral("エントランス");
    QTest::newRow("industry") << QStringLiteral("インダストリー") << QStringLiteral("インダストリー");
    QTest::newRow("walk-in closet") << QStringLiteral("ウォークインクローゼット") << QStringLiteral("ウォークインクローゼット");
    QTest::newRow("sunrise") << QStringLiteral("サンライズ開発") << QStringLiteral("サンライズ|開発");
    QTest::newRow("furigana") << QStringLiteral("カブシキガイシャヤマモトタテモノカイハツ")
                              << QStringLiteral("カブシキガイシャヤマモトタテモノカイハツ");
    // a place name of kanji joined by ノ, in either width, is one word with them
    QTest::newRow("place name, half-width ﾉ") << QStringLiteral("三軒茶屋字西ﾉ前北二十七丁目")
                                             << QStringLiteral("三軒茶屋|字西ﾉ前|北二十|丁目");
    QTest::newRow("place name of three kanji") << QStringLiteral("字中ﾉ坪") << QStringLiteral("字中ﾉ坪");
    QTest::newRow("place name, full-width ノ") << QStringLiteral("上賀茂字上ノ原13番地") << QStringLiteral("上賀茂|字上ノ原|番地");
    QTest::newRow("ノ read alone") << QStringLiteral("鶴ノ丸ノート") << QStringLiteral("鶴ノ丸|ノート");
    // words the dictionary holds stay whole
    QTest::newRow("holdings alone") << QStringLiteral("ホールディングス") << QStringLiteral("ホールディングス");
    QTest::newRow("mansion") << QStringLiteral("ライオンズマンション") << QStringLiteral("ライオンズマンション");
    QTest::newRow("concrete") << QStringLiteral("コンクリート") << QStringLiteral("コンクリート");
    // half-width katakana read as full-width, a kana with its sound mark one character
    QTest::newRow("half-width katakana") << QStringLiteral("ｻﾝﾗｲｽﾞﾎｰﾙﾃﾞｨﾝｸﾞｽ") << QStringLiteral("ｻﾝﾗｲｽﾞ|ﾎｰﾙﾃﾞｨﾝｸﾞｽ");
    QTest::newRow("half-width park side") << QStringLiteral("桜木町2-3ﾊﾟｰｸｻｲﾄﾞﾏﾝｼｮﾝ東館1203号室")
                                          << QStringLiteral("桜木町|ﾊﾟｰｸ|ｻｲﾄﾞ|ﾏﾝｼｮﾝ|東館|号室");
    QTest::newRow("half-width hills") << QStringLiteral("ﾘﾊﾞｰｻｲﾄﾞﾋﾙｽﾞ") << QStringLiteral("ﾘﾊﾞｰ|ｻｲﾄﾞ|ﾋﾙｽﾞ");
    QTest::newRow("way of a street") << QStringLiteral("四条下ル水銀屋町") << QStringLiteral("四条下ル|水銀屋町");
    QTest::newRow("way of a street, half-width") << QStringLiteral("京都市左京区東雲二条通り上ﾙ烏2-74-82")
                                                 << QStringLiteral("京都市|左京区|東雲|二条|通り|上ﾙ");
    QTest::newRow("way east") << QStringLiteral("烏丸通御池東入ル梅屋町") << QStringLiteral("烏丸通|御池|東入ル|梅屋町");
    QTest::newRow("half-width only") << QStringLiteral("ABC 123") << QString();
}

void WordsTest::wordsOf()
{
    QFETCH(QString, text);
    QFETCH(QString, words);
    QStringList read;
    for (const auto& [from, to] : words::wordsOf(text))
        read << text.mid(from, to - from);
    QCOMPARE(read.join(u'|'), words);
    // a break parts a word exactly inside one
    const QList<bool> inside = words::insideWords(text);
    QCOMPARE(inside.size(), text.size() + 1);
    for (const auto& [from, to] : words::wordsOf(text)) {
        QVERIFY(!inside[from] && !inside[to]);
        for (qsizetype i = from + 1; i < to; ++i)
            QVERIFY(inside[i]);
    }
}

void WordsTest::halfWidthReadAsFullWidth_data()
{
    // A text with its katakana in half-width and the same in full-width: the same words.
    QTest::addColumn<QString>("half");
    QTest::addColumn<QString>("full");
    for (const char* full : {"パークサイドマンション", "ライオンズマンション", "サンプルガーデンヒルズ東棟", "グリーンメゾン六本木",
                             "株式会社アーキテクト・パートナーズグリーンホームズ北関東住宅", "エントランスキャノピー",
                             "ランドスケープデザイン", "ベイサイドプロパティマネジメント", "ウォークインクローゼット"}) {
        const QString wide = QString::fromUtf8(full);
        QString half;
        for (const QChar c : wide) {
            // (the half-width kana whose full-width form, with a sound mark, is c)
            QString found(c);
            for (char16_t u = 0xFF61; u <= 0xFF9D; ++u)
                for (const QString mark : {QString(), QStringLiteral("ﾞ"), QStringLiteral("ﾟ")})
                    if ((QString(QChar(u)) + mark).normalized(QString::NormalizationForm_KC) == QString(c))
                        found = QString(QChar(u)) + mark;
            half += found;
        }
        QTest::newRow(full) << half << wide;
    }
}

void WordsTest::halfWidthReadAsFullWidth()
{
    QFETCH(QString, half);
    QFETCH(QString, full);
    QVERIFY(half != full);
    const auto read = [](const QString& text) {
        QStringList out;
        for (const auto& [from, to] : words::wordsOf(text))
            out << text.mid(from, to - from).normalized(QString::NormalizationForm_KC);
        return out;
    };
    QCOMPARE(read(half), read(full));
}

QTEST_GUILESS_MAIN(WordsTest)
#include "tst_words.moc"
