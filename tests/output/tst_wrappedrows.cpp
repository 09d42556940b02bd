// The rows of the printable sheets grow for the values they wrap: what a cell's formula
// shows, how many lines a text takes in a cell's width, and the output's rows raised for a
// long value, their texts set on the first line and the page's height given back by the
// rows with room to spare.
#include "outputfixture.h"

#include "output/cellmap.h"
#include "output/wrappedrows.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"

#include <QTest>

using fixture::OutputFixture;

namespace {

const QString LongAddress =
    QStringLiteral("東京都渋谷区渋谷二丁目２４番１２号　渋谷クロスタワービルディング東館Ａ１２階１２０５号室内");

QFont mincho(double size)
{
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(size);
    return font;
}

} // namespace

class WrappedRowsTest : public QObject {
    Q_OBJECT
private slots:
    void shownText_data();
    void shownText();
    void wrappedLines_data();
    void wrappedLines();
    void longValueRaisesItsRow();
};

void WrappedRowsTest::shownText_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("understood");
    QTest::addColumn<QString>("shown");
    // the data cells: D26 the office, D27 its registration, D28 empty, C301 a floor slot's
    // flag (-1), C302 a used slot's (0), E311 a use
    QTest::newRow("a cell as it is") << "'データ入力１'!D26&\"\"" << true << "山本設計";
    QTest::newRow("an empty cell") << "'データ入力１'!D28&\"\"" << true << "";
    QTest::newRow("an unused floor slot") << "IF('データ入力１'!C301<0,\"\",'データ入力１'!E311&\"\")" << true << "";
    QTest::newRow("a used floor slot") << "IF('データ入力１'!C302<0,\"\",'データ入力１'!E311&\"\")" << true << "共同住宅";
    QTest::newRow("the registration on a line of its own")
        << "'データ入力１'!D26&IF('データ入力１'!D27=\"\",\"\",CHAR(10)&'データ入力１'!D27)" << true
        << "山本設計\n第54321号";
    QTest::newRow("no registration, no line")
        << "'データ入力１'!D26&IF('データ入力１'!D28=\"\",\"\",CHAR(10)&'データ入力１'!D28)" << true << "山本設計";
    QTest::newRow("the first of two that holds a value")
        << "IF('データ入力１'!D28<>\"\",'データ入力１'!D28,'データ入力１'!D26)&\"\"" << true << "山本設計";
    QTest::newRow("both empty") << "IF(AND('データ入力１'!D28=\"\",'データ入力１'!D28=\"\"),\"\",\"x\")" << true << "";
    QTest::newRow("a substitution") << "SUBSTITUTE('データ入力１'!D26,\"設計\",CHAR(10)&\"設計\")" << true << "山本\n設計";
    QTest::newRow("a quote in a text") << "\"a\"\"b\"" << true << "a\"b";
    QTest::newRow("a function it does not know") << "SUM('データ入力１'!C301:C302)" << false << "";
    QTest::newRow("another sheet") << "'台帳'!A1&\"\"" << false << "";
}

void WrappedRowsTest::shownText()
{
    QFETCH(QString, formula);
    QFETCH(bool, understood);
    QFETCH(QString, shown);
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    data.setText("D26", QStringLiteral("山本設計"));
    data.setText("D27", QStringLiteral("第54321号"));
    data.setNumber("C301", -1);
    data.setNumber("C302", 0);
    data.setText("E311", QStringLiteral("共同住宅"));
    const std::optional<QString> text = ShownText(formula, data);
    QCOMPARE(text.has_value(), understood);
    if (understood)
        QCOMPARE(*text, shown);
}

void WrappedRowsTest::wrappedLines_data()
{
    // widths in points; a full-width character of 10 pt is 10 points wide
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("lines");
    QTest::newRow("ten characters in their width") << QStringLiteral("東京都渋谷区渋谷二丁") << 100.5 << 1;
    QTest::newRow("ten characters in less") << QStringLiteral("東京都渋谷区渋谷二丁") << 95.0 << 2;
    QTest::newRow("a line end") << QStringLiteral("山本設計\n第54321号") << 300.0 << 2;
    QTest::newRow("a word of digits stays whole") << QStringLiteral("東京都渋谷1234567") << 75.0 << 2;
    QTest::newRow("a comma stays with the character before it") << QStringLiteral("一二三四五六七八九、") << 95.0 << 2;
    QTest::newRow("forty characters in ten's width")
        << QStringLiteral("東京都渋谷区渋谷二丁目東京都渋谷区渋谷二丁目東京都渋谷区渋谷二丁目東京都渋谷") << 100.5 << 4;
}

void WrappedRowsTest::wrappedLines()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(int, lines);
    QCOMPARE(WrappedLines(text, mincho(10), width), lines);
}

void WrappedRowsTest::longValueRaisesItsRow()
{
    // the owner's address takes two lines on 確認申請 第二面 (C52): its row grows, its label
    // and value start on the first line, and the page keeps its height, the rows with room
    // to spare giving the growth back
    auto before = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& plain = before->requireSheet(QStringLiteral("確認申請"));
    double pageHeight = 0;
    for (int r = 46; r <= 90; ++r)
        pageHeight += plain.rowHeight(r);

    OutputFixture f(1);
    f.ctx().project.record.GaiyouRecord.set("Addr6", LongAddress);
    Prompt::reset();
    auto book = fixture::runOutput(f);
    QVERIFY(book);
    xlsx::Sheet& sheet = book->requireSheet(QStringLiteral("確認申請"));
    QVERIFY2(sheet.rowHeight(52) >= 2 * 11 + 3, qPrintable(QString::number(sheet.rowHeight(52))));
    QVERIFY(sheet.wrapsText("C52"));
    QVERIFY(sheet.isTopAligned("C52"));
    QVERIFY(sheet.isTopAligned("A52"));
    QVERIFY(!sheet.isTopAligned("A51"));
    double grownPage = 0;
    for (int r = 46; r <= 90; ++r)
        grownPage += sheet.rowHeight(r);
    QVERIFY2(grownPage <= pageHeight + 0.1, qPrintable(QStringLiteral("%1 > %2").arg(grownPage).arg(pageHeight)));
    // a page whose values take one line each keeps the template's rows
    xlsx::Sheet& attorney = book->requireSheet(QStringLiteral("委任状"));
    const xlsx::Sheet& shipped = before->requireSheet(QStringLiteral("委任状"));
    for (int r = 1; r <= 45; ++r)
        QCOMPARE(attorney.rowHeight(r), shipped.rowHeight(r));
}

QTEST_MAIN(WrappedRowsTest)
#include "tst_wrappedrows.moc"
