// The desktop calculator, driven through its keys and the keyboard.
#include "support/testapp.h"

#include "calculator/cal1.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Returns the first button whose caption matches exactly; a caption with no button stops the whole
// run through qFatal, so a misspelt key in the test data fails loudly instead of clicking nothing.
QPushButton* keyOf(cal1* w, const QString& caption)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    qFatal("no key %s", qPrintable(caption));
    return nullptr;
}

// Clicks the keys named in a space-separated list of captions ("1 2 + 3 =").
void press(cal1* w, const QString& keys)
{
    // SkipEmptyParts drops the empty piece that a trailing or doubled space would give, so lists
    // built with QString("9 ").repeated(45) press only real keys.
    for (const QString& caption : keys.split(u' ', Qt::SkipEmptyParts))
        QTest::mouseClick(keyOf(w, caption), Qt::LeftButton);
}

// Reads the display by its object name; a row's expected text is compared against exactly this
// string, including a trailing point such as "3.".
QString display(cal1* w)
{
    return w->findChild<QLineEdit*>("DispText")->text();
}

// Clicks the upper arrow of the decimals scroll bar.
void clickDecimalsUp(cal1* w)
{
    // The up arrow raises the decimals by one per click, which is how setDecimals reaches a count
    // without typing into the box.
    clickScrollArrow(w->findChild<QScrollBar*>("VScroll1"), true);
}

// Counts up from the current value, so it only reaches `decimals` on a freshly opened window whose
// box shows 0; the check afterwards confirms the box agrees, and with 0 it clicks nothing and
// still checks "0".
void setDecimals(cal1* w, int decimals)
{
    for (int i = 0; i < decimals; ++i)
        clickDecimalsUp(w);
    QCOMPARE(w->findChild<QLineEdit*>("ShousuText")->text(), QString::number(decimals));
}

// Selects the radio Option1_<mode>: 0 is the start setting, and the data rows show 1 rounding up
// (2/3 at 2 decimals gives 0.67) and 2 truncating (2/3 at 3 decimals gives 0.666).
void setMode(cal1* w, int mode)
{
    QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(mode)),
                      Qt::LeftButton);
}

// Waits until the window is exposed so that later mouse clicks reach its keys; a window that never
// shows stops the run.
cal1* openCalculator(TestApp& app)
{
    cal1* w = WindowRegistry::show<cal1>(app.ctx());
    if (!QTest::qWaitForWindowExposed(w))
        qFatal("calculator not shown");
    return w;
}

} // namespace

class CalculatorTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithStartSettings();
    void keys_data();
    void keys();
    void errorsKeepCalculatorUsable_data();
    void errorsKeepCalculatorUsable();
    void keyboard();
    void decimalsTypedOutOfRange();
    void roundingChangeStartsNewNumber();
    void memorySurvivesReopening();
    void leadingNumber_data();
    void leadingNumber();
};

// The checks tie object names to captions by index, e.g. Numkey_10 is "00" and Numkey_11 is ".",
// and Opkey_0 is "="; the key helpers above rely on these captions.
void CalculatorTest::opensWithStartSettings()
{
    TestApp app(false);
    cal1* w = openCalculator(app);
    QCOMPARE(w->windowTitle(), QStringLiteral("電卓"));
    QCOMPARE(display(w), QStringLiteral("0"));
    QCOMPARE(w->findChild<QLineEdit*>("ShousuText")->text(), QStringLiteral("0"));
    QVERIFY(w->findChild<QRadioButton*>("Option1_0")->isChecked());
    QCOMPARE(w->findChild<QRadioButton*>("Option1_0")->text(), QStringLiteral("四捨五入"));
    QCOMPARE(w->findChild<QRadioButton*>("Option1_1")->text(), QStringLiteral("切上"));
    QCOMPARE(w->findChild<QRadioButton*>("Option1_2")->text(), QStringLiteral("切捨"));
    const QStringList captions = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "00", "."};
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("Numkey_%1").arg(i))->text(),
                 captions[i]);
    const QStringList ops = {"=", "+", "-", "*", "/", "√", "sin", "cos", "tan"};
    for (int i = 0; i < ops.size(); ++i)
        QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("Opkey_%1").arg(i))->text(), ops[i]);
    QCOMPARE(w->findChild<QPushButton*>("Mkey_1")->text(), QStringLiteral("RM"));
    QCOMPARE(w->findChild<QPushButton*>("CLRkey_1")->text(), QStringLiteral("C"));
    // the display does not take typed text
    QVERIFY(w->findChild<QLineEdit*>("DispText")->isReadOnly());
}

// Each row gives the keys pressed, the decimals set first, the rounding mode (0 keeps the start
// setting) and the text the display must show.
void CalculatorTest::keys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown");

    QTest::newRow("12 + 3") << "1 2 + 3 =" << 0 << 0 << "15";
    QTest::newRow("7 * 2") << "7 * 2 =" << 0 << 0 << "14";
    // Operators apply in the order pressed, with no precedence: 2 + 3 gives 5, then 5 * 4 gives
    // 20.
    QTest::newRow("left to right") << "2 + 3 * 4 =" << 0 << 0 << "20";
    QTest::newRow("2/3 whole") << "2 / 3 =" << 0 << 0 << "1";
    QTest::newRow("2/3 three decimals") << "2 / 3 =" << 3 << 0 << "0.667";
    QTest::newRow("2/3 truncated") << "2 / 3 =" << 3 << 2 << "0.666";
    QTest::newRow("2/3 rounded up") << "2 / 3 =" << 2 << 1 << "0.67";
    QTest::newRow("1/3 rounded up whole") << "1 / 3 =" << 0 << 1 << "1";
    // 0 - 2.5 is -2.5; the start mode rounds the half away from zero, to -3 rather than -2.
    QTest::newRow("negative half away from zero") << "0 - 2 . 5 =" << 0 << 0 << "-3";
    QTest::newRow("square root") << "9 √" << 0 << 0 << "3";
    // The angle is read in degrees: sin 30 is 0.5, which rounds to 1 at 0 decimals and shows 0.5
    // at 3.
    QTest::newRow("sin 30 whole") << "3 0 sin" << 0 << 0 << "1";
    QTest::newRow("sin 30 three decimals") << "3 0 sin" << 3 << 0 << "0.5";
    QTest::newRow("cos 60") << "6 0 cos" << 3 << 0 << "0.5";
    QTest::newRow("tan 45") << "4 5 tan" << 3 << 0 << "1";
    // √ acts on the entry 9 alone and discards the pending 2 +, so the following = shows 3 instead
    // of 5.
    QTest::newRow("function drops the pending addition") << "2 + 9 √ =" << 0 << 0 << "3";
    QTest::newRow("point on a whole number") << "3 ." << 0 << 0 << "3.";
    QTest::newRow("point twice") << "3 . ." << 0 << 0 << "3..";
    QTest::newRow("point on a fraction") << "3 . 5 ." << 0 << 0 << "3.5";
    QTest::newRow("double zero on zero") << "00" << 0 << 0 << "0";
    QTest::newRow("double zero after 5") << "5 00" << 0 << 0 << "500";
    QTest::newRow("digit after an operator") << "1 2 + 3" << 0 << 0 << "3";
    QTest::newRow("C clears the entry only") << "5 + 3 C 4 =" << 0 << 0 << "9";
    QTest::newRow("CLR clears the running result") << "5 + CLR 3 =" << 0 << 0 << "3";
    QTest::newRow("zero plus five") << "0 + 5 =" << 0 << 0 << "5";
    QTest::newRow("five minus five minus two") << "5 - 5 - 2 =" << 0 << 0 << "-2";
    QTest::newRow("zero times") << "0 * 7 =" << 0 << 0 << "0";
    // 2 / 3 shows 1 at 0 decimals, and the * takes that shown 1, so the result is 3 rather than 2.
    QTest::newRow("next key reads the rounded display") << "2 / 3 = * 3 =" << 0 << 0 << "3";
    QTest::newRow("second = copies the display") << "2 + 3 = =" << 0 << 0 << "5";
    QTest::newRow("single precision") << "0 . 1 + 0 . 2 =" << 3 << 0 << "0.3";
    // Twenty nines make 1E+20, the value shown in exponent form without rounding.
    QTest::newRow("large value shown unrounded")
        << "9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 =" << 0 << 0 << "1E+20";
    // M stores 5; RM puts 5 on the display, and the next digit extends it to 53, while after an
    // operator (next row) the digit starts a new number.
    QTest::newRow("RM then digit appends") << "5 M CLR RM 3" << 0 << 0 << "53";
    QTest::newRow("RM after operator, digit starts anew") << "5 M 2 + RM 3" << 0 << 0 << "3";
    QTest::newRow("RM recalls into the chain") << "4 M CLR 2 + RM =" << 0 << 0 << "6";
}

void CalculatorTest::keys()
{
    QFETCH(QString, keys);
    QFETCH(int, decimals);
    QFETCH(int, mode);
    QFETCH(QString, shown);
    TestApp app(false);
    cal1* w = openCalculator(app);
    setDecimals(w, decimals);
    // Mode 0 is already selected on a fresh window, so only other modes are clicked.
    if (mode)
        setMode(w, mode);
    press(w, keys);
    QCOMPARE(display(w), shown);
    // No row may raise a message box; prompts are recorded by Prompt instead of shown.
    QCOMPARE(Prompt::asked().size(), 0);
}

void CalculatorTest::errorsKeepCalculatorUsable_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("division by zero") << "1 0 / 0 =";
    QTest::newRow("zero by zero") << "0 / 0 =";
    QTest::newRow("root of a negative number") << "0 - 4 = √";
    QTest::newRow("overflow") << "9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 * =";
    // Forty-five nines entered, then an operator or M, must end in the error text rather than a
    // number.
    QTest::newRow("entry too large") << QString("9 ").repeated(45) + "+";
    QTest::newRow("entry too large for the memory") << QString("9 ").repeated(45) + "M";
}

void CalculatorTest::errorsKeepCalculatorUsable()
{
    QFETCH(QString, keys);
    TestApp app(false);
    cal1* w = openCalculator(app);
    press(w, keys);
    // Every error row ends with the same text that cal1::errorText() returns.
    QCOMPARE(display(w), cal1::errorText());
    QCOMPARE(Prompt::asked().size(), 0);
    // a digit starts a new number and the chain starts afresh
    press(w, "2 + 3 =");
    QCOMPARE(display(w), QStringLiteral("5"));
    // After the error from 10 / 0, 7 * 6 = starts a fresh chain and gives 42.
    press(w, "1 0 / 0 = 7 * 6 =");
    QCOMPARE(display(w), QStringLiteral("42"));
    // changing the rounding after an error shows no stale result
    press(w, "1 / 0 =");
    setDecimals(w, 2);
    QCOMPARE(display(w), QStringLiteral("0"));
}

void CalculatorTest::keyboard()
{
    TestApp app(false);
    cal1* w = openCalculator(app);
    auto* disp = w->findChild<QLineEdit*>("DispText");
    disp->setFocus();
    QTest::keyClicks(disp, "12+3");
    QCOMPARE(display(w), QStringLiteral("3"));
    // The keyboard changes nothing here; only the click on the = key below finishes 12 + 3 as 15.
    QTest::keyClicks(disp, "="); // no key stands for "="
    QCOMPARE(display(w), QStringLiteral("3"));
    QTest::mouseClick(keyOf(w, "="), Qt::LeftButton);
    QCOMPARE(display(w), QStringLiteral("15"));

    // keys reach the calculator whichever key has the focus; each is pressed once
    QPushButton* seven = keyOf(w, "7");
    seven->setFocus();
    QTest::keyClicks(seven, "8*2/4.");
    QCOMPARE(display(w), QStringLiteral("4."));
    QTest::keyClicks(seven, "5-1");
    QCOMPARE(display(w), QStringLiteral("1"));
    QTest::mouseClick(keyOf(w, "="), Qt::LeftButton);
    // 8 * 2 / 4.5 keeps 3.555556 (the display shows 4); minus 1 gives 2.555556, shown 3
    QCOMPARE(display(w), QStringLiteral("3"));
}

// Five decimals typed into the box lie outside the accepted range, so the next result shows a
// warning and is left unrounded: 5 / 3 shows 1.666667.
void CalculatorTest::decimalsTypedOutOfRange()
{
    TestApp app(false);
    cal1* w = openCalculator(app);
    auto* shousu = w->findChild<QLineEdit*>("ShousuText");
    shousu->setFocus();
    shousu->selectAll();
    // the typed digit goes into the box and is pressed on the calculator as well
    QTest::keyClicks(shousu, "5");
    QCOMPARE(shousu->text(), QStringLiteral("5"));
    QCOMPARE(display(w), QStringLiteral("5"));
    press(w, "/ 3 =");
    const PromptRecord rec = Prompt::last();
    QCOMPARE(rec.text, QStringLiteral("正しい桁数の範囲で設定して下さい"));
    QCOMPARE(rec.title, QStringLiteral("桁エラー"));
    QCOMPARE(rec.style, int(msg::OkOnly));
    QCOMPARE(display(w), QStringLiteral("1.666667")); // left unrounded
    // a box that holds no number counts as 0 decimals
    shousu->setText(QStringLiteral("abc"));
    // Cleared so that the count below sees only messages raised by 7 / 2.
    Prompt::reset();
    press(w, "7 / 2 =");
    // With the box read as 0 decimals, 7 / 2 = 3.5 rounds half up to 4.
    QCOMPARE(display(w), QStringLiteral("4"));
    QCOMPARE(Prompt::asked().size(), 0);
}

// Changing the decimals or the mode re-rounds the shown result: 2/3 shows 1, then 0.667 at 3
// decimals, 0.666 truncated, 0.667 rounded up.
void CalculatorTest::roundingChangeStartsNewNumber()
{
    TestApp app(false);
    cal1* w = openCalculator(app);
    press(w, "2 / 3 =");
    QCOMPARE(display(w), QStringLiteral("1"));
    setDecimals(w, 3);
    QCOMPARE(display(w), QStringLiteral("0.667"));
    setMode(w, 2);
    QCOMPARE(display(w), QStringLiteral("0.666"));
    setMode(w, 1);
    QCOMPARE(display(w), QStringLiteral("0.667"));
    // the shown result is not extended by the next digit
    press(w, "4");
    QCOMPARE(display(w), QStringLiteral("4"));
}

void CalculatorTest::memorySurvivesReopening()
{
    {
        TestApp app(false);
        cal1* w = openCalculator(app);
        press(w, "MC 2 5 M 2 +");
        w->close();
        // Runs the deferred deletion from close(), so the registry no longer holds the window and
        // the next open builds a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::find<cal1>());

        w = openCalculator(app);
        QCOMPARE(display(w), QStringLiteral("0"));
        // the pending "+" of the closed window is forgotten
        press(w, "3 =");
        QCOMPARE(display(w), QStringLiteral("3"));
        press(w, "RM");
        // The 25 stored with M in the closed window is still recalled, so memory belongs to the
        // application context, not the window; MC then clears it to 0.
        QCOMPARE(display(w), QStringLiteral("25"));
        press(w, "MC RM");
        QCOMPARE(display(w), QStringLiteral("0"));
    }
}

// leadingNumber reads the longest number at the start of the text and ignores the rest: "3.."
// gives 3 and "7E" gives 7, text with no leading number gives 0, and 400 nines overflow to
// infinity.
void CalculatorTest::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("two points") << "3.." << 3.0;
    QTest::newRow("trailing letters") << "12abc" << 12.0;
    QTest::newRow("error text") << cal1::errorText() << 0.0;
    QTest::newRow("exponent") << "1.5E+20" << 1.5e20;
    QTest::newRow("exponent without digits") << "7E" << 7.0;
    QTest::newRow("negative") << "-0.25" << -0.25;
    QTest::newRow("beyond any number") << QString(400, u'9') << qInf();
}

void CalculatorTest::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(cal1::leadingNumber(text), value);
}

QTEST_MAIN(CalculatorTest)
#include "tst_calculator.moc"
