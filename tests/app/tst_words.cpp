// The word model of the printed forms' breaks and the labels' lines: where the words of a
// Japanese text begin and end.
#include "app/words.h"

#include <QTest>

class WordsTest : public QObject {
    Q_OBJECT
private slots:
    void wordsOf_data();
    void wordsOf();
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
    // words the dictionary holds stay whole
    QTest::newRow("holdings alone") << QStringLiteral("ホールディングス") << QStringLiteral("ホールディングス");
    QTest::newRow("mansion") << QStringLiteral("ライオンズマンション") << QStringLiteral("ライオンズマンション");
    QTest::newRow("concrete") << QStringLiteral("コンクリート") << QStringLiteral("コンクリート");
    QTest::newRow("half-width katakana") << QStringLiteral("ｻﾝﾗｲｽﾞﾎｰﾙﾃﾞｨﾝｸﾞｽ") << QStringLiteral("ｻﾝﾗｲｽﾞﾎｰﾙﾃﾞｨﾝｸﾞｽ");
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

QTEST_GUILESS_MAIN(WordsTest)
#include "tst_words.moc"
