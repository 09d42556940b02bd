// The number texts every sheet reads and writes.
#include "forms/numbertext.h"

#include <QTest>

using namespace forms;

// Each _data slot defines columns that its partner slot fetches by the same name and type, so a
// column is changed in both together.
class NumberTextTest : public QObject {
    Q_OBJECT
private slots:
    void value_data();
    void value();
    void amount_data();
    void amount();
    void plainSum_data();
    void plainSum();
    void counts_data();
    void counts();
};

void NumberTextTest::value_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << false << 0.0;
    // Values round to two places, half away from zero: 0.125 gives 0.13, and -12.345 gives -12.35.
    QTest::newRow("half away") << "0.125" << true << 0.13;
    // 1.005 is stored in binary just below itself, yet it reads as 1.01, so the rounding works on
    // the written digits.
    QTest::newRow("as written, not as stored") << "1.005" << true << 1.01;
    QTest::newRow("separators") << "1,234.567" << true << 1234.57;
    QTest::newRow("formatted") << "1,234.00" << true << 1234.0;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("negative") << "-12.345" << true << -12.35;
    // A text that is not wholly a number still yields its leading number, and that number is not
    // rounded: 12.345m gives 12.345.
    QTest::newRow("two points: leading number") << "1.2.3" << false << 1.2;
    QTest::newRow("lone minus") << "-" << false << 0.0;
    QTest::newRow("lone point") << "." << false << 0.0;
    QTest::newRow("text after: not rounded") << "12.345m" << false << 12.345;
    QTest::newRow("text first") << "約12" << false << 0.0;
    // Only half-width digits count; full-width ones read as no number.
    QTest::newRow("full-width digits") << "１２" << false << 0.0;
}

void NumberTextTest::value()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    QCOMPARE(ReadsAsNumber(text), number);
    QCOMPARE(NumberValue(text), value);
}

void NumberTextTest::amount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("whole");
    // FormatAmount groups thousands and keeps two decimals; FormatWholeAmount rounds half away to
    // a whole, so 1234.5 gives 1,235.
    QTest::newRow("grouped") << 1234.5 << "1,234.50" << "1,235";
    QTest::newRow("below one") << 0.5 << "0.50" << "1";
    QTest::newRow("zero") << 0.0 << "0.00" << "0";
    QTest::newRow("negative") << -5.0 << "-5.00" << "-5";
    QTest::newRow("millions") << -1234567.0 << "-1,234,567.00" << "-1,234,567";
    QTest::newRow("rounded up") << 12.346 << "12.35" << "12";
    QTest::newRow("half away") << 2.5 << "2.50" << "3";
    // -0.001 rounds to zero and is written without a minus sign.
    QTest::newRow("tiny negative") << -0.001 << "0.00" << "0";
}

void NumberTextTest::amount()
{
    QFETCH(double, value);
    QFETCH(QString, amount);
    QFETCH(QString, whole);
    QCOMPARE(FormatAmount(value), amount);
    QCOMPARE(FormatWholeAmount(value), whole);
    // what is written reads back as the same amount
    QCOMPARE(FormatAmount(NumberValue(amount)), amount);
}

void NumberTextTest::plainSum_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // 0.1 + 0.2 is not exactly 0.3 in binary, yet it is written as 0.3, with no trailing zeros and
    // no grouping.
    QTest::newRow("binary fraction") << 0.1 + 0.2 << "0.3";
    QTest::newRow("hundred") << 100.0 << "100";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("decimals") << 1234.5 << "1234.5";
    QTest::newRow("negative") << -0.75 << "-0.75";
    QTest::newRow("large") << 123456789012.34 << "123456789012.34";
    // Large values stay in plain digits, never in exponent form.
    QTest::newRow("beyond 15 digits: plain digits") << 1.5e20 << "150000000000000000000";
    QTest::newRow("small") << 0.000012 << "0.000012";
}

void NumberTextTest::plainSum()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(PlainNumberText(value), text);
}

void NumberTextTest::counts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("whole");
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("plain") << "3" << 3 << 3;
    QTest::newRow("unit after") << "3階" << 3 << 3;
    QTest::newRow("text first") << "地下1" << 0 << 0;
    // CountValue rounds halves to even (2.5 to 2, 3.5 to 4), while WholeValue rounds them away
    // from zero (2.5 to 3).
    QTest::newRow("half to even / away") << "2.5" << 2 << 3;
    QTest::newRow("odd half") << "3.5" << 4 << 4;
    QTest::newRow("above half") << "2.6" << 3 << 3;
    QTest::newRow("negative") << "-2" << -2 << -2;
    QTest::newRow("16-bit top") << "32767" << 32767 << 32767;
    // Both readers hold their results inside the 16-bit range, -32768 to 32767.
    QTest::newRow("held at the top") << "99999999999" << 32767 << 32767;
    QTest::newRow("held at the bottom") << "-40000" << -32768 << -32768;
    // CountValue stops at the comma and reads 1; WholeValue skips the separators and reads 1234.
    QTest::newRow("separators: count stops, whole reads") << "1,234" << 1 << 1234;
}

void NumberTextTest::counts()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, whole);
    QCOMPARE(CountValue(text), count);
    QCOMPARE(WholeValue(text), whole);
}

// The functions under test run with no application object.
QTEST_APPLESS_MAIN(NumberTextTest)
#include "tst_numbertext.moc"
