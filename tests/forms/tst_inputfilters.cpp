// Input filters.
#include "support/testapp.h"

#include "forms/inputfilters.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Chooses which filter pair a box uses: the Numeric rule (FilterNumericText, AttachNumericFilter)
// or the Digit rule; data rows store it as an int and the tests cast it back with Kind(kind).
enum Kind { Numeric, Digit };

// A shown window with one box whose textChanged handler calls the filter first, the way
// the documents' Change handlers do; it records every text the handler saw after the
// filter.
struct FilteredBox {
    QWidget window;
    // Holds the focus before each test starts, so caretAndFocus can see whether filtering moves
    // the focus to box.
    QLineEdit* other = nullptr;
    QLineEdit* box = nullptr;
    // Every text the box's handler saw after filtering, in order; pasted() checks that the last
    // entry is the clean result.
    QStringList seen;
    // Counts the handler runs in which the filter reported a removal; only the unattached path
    // counts, so attached() leaves it at zero.
    int removedCalls = 0;

    // With attach false, the filter runs inside the box's own textChanged handler, the way
    // document handlers call it; with attach true, the filter is installed first and a recorder is
    // connected after it, so attached() can check what a later handler sees.
    explicit FilteredBox(Kind kind, bool attach = false)
    {
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        box = new QLineEdit(&window);
        box->setObjectName("box");
        layout->addWidget(other);
        layout->addWidget(box);
        if (attach) {
            if (kind == Numeric)
                AttachNumericFilter(box);
            else
                AttachDigitFilter(box);
            // Connected after the filter is attached; attached() relies on this handler seeing
            // only text the filter has already accepted.
            QObject::connect(box, &QLineEdit::textChanged, box,
                             [this] { seen << box->text(); });
        } else {
            QObject::connect(box, &QLineEdit::textChanged, box, [this, kind] {
                // Removing a character changes the text again and re-enters this handler, so a
                // paste with two rejected characters runs it three times: two runs report a
                // removal and the last sees clean text.
                const bool removed = kind == Numeric ? FilterNumericText(box) : FilterDigitText(box);
                if (removed)
                    ++removedCalls;
                seen << box->text();
            });
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // Focus starts in other, not box, so a test that needs box focused must set it.
        other->setFocus();
    }
};

} // namespace

class InputFiltersTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rules_data();
    void rules();
    void typed_data();
    void typed();
    void pasted_data();
    void pasted();
    void attached_data();
    void attached();
    void caretAndFocus();
    void emptyBoxDoesNotBeep();
    void cleanTextIsLeftAlone();
    void hiddenBoxIsCleanedWithoutFocus();
    void oneLineBoxes_data();
    void oneLineBoxes();
    void limitCountsWholeCharacters_data();
    void limitCountsWholeCharacters();
    void limitNeverSplitsACharacter();

private:
    // Beeps counted through the filter hook; init resets it so each data row starts at zero.
    int m_beeps = 0;
};

void InputFiltersTest::init()
{
    m_beeps = 0;
    // Replaces the real beep with a counter; cleanup installs an empty function so no later filter
    // call touches this test object.
    SetFilterBeepHook([this] { ++m_beeps; });
}

void InputFiltersTest::cleanup()
{
    SetFilterBeepHook({});
}

void InputFiltersTest::rules_data()
{
    QTest::addColumn<QString>("text");
    // Index of the first character the numeric rule rejects, or -1 when every character passes.
    QTest::addColumn<int>("numericAt");
    QTest::addColumn<int>("digitAt");
    // The numeric rule accepts a minus only at index 0 ("1-2" and "--1" fail at 1) and does not
    // limit dots ("1..2" passes); the digit rule rejects the minus at 0.
    QTest::newRow("-12.5") << "-12.5" << -1 << 0;
    QTest::newRow("1-2") << "1-2" << 1 << 1;
    QTest::newRow("1..2") << "1..2" << -1 << 1;
    QTest::newRow("1,234") << "1,234" << 1 << 1;
    QTest::newRow("12a3b") << "12a3b" << 2 << 2;
    QTest::newRow("full-width one") << "１" << 0 << 0;
    QTest::newRow("blank") << "1 2" << 1 << 1;
    QTest::newRow("plus") << "+1" << 0 << 0;
    QTest::newRow("slash") << "1/2" << 1 << 1;
    QTest::newRow("colon") << "1:2" << 1 << 1;
    // Numeric passes a tab but digit rejects it at 1; full-width digits and the full-width minus
    // fail both rules at 0.
    QTest::newRow("control character") << "1\t2" << -1 << 1;
    QTest::newRow("double minus") << "--1" << 1 << 0;
    QTest::newRow("full-width minus") << "－1" << 0 << 0;
    QTest::newRow("empty") << "" << -1 << -1;
    QTest::newRow("digits") << "0123456789" << -1 << -1;
}

void InputFiltersTest::rules()
{
    QFETCH(QString, text);
    QFETCH(int, numericAt);
    QFETCH(int, digitAt);
    QCOMPARE(NumericRejectAt(text), numericAt);
    QCOMPARE(DigitRejectAt(text), digitAt);
}

void InputFiltersTest::typed_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("beeps");
    QTest::newRow("numeric -12.5") << int(Numeric) << "-12.5" << "-12.5" << 0;
    // Each rejected keystroke beeps once: typing "1-2" leaves "12" with one beep.
    QTest::newRow("numeric 1-2") << int(Numeric) << "1-2" << "12" << 1;
    QTest::newRow("numeric 1..2") << int(Numeric) << "1..2" << "1..2" << 0;
    QTest::newRow("numeric full-width one") << int(Numeric) << "１" << "" << 1;
    QTest::newRow("digit full-width one") << int(Digit) << "１" << "" << 1;
    QTest::newRow("digit 12a3b") << int(Digit) << "12a3b" << "123" << 2;
    QTest::newRow("digit -1") << int(Digit) << "-1" << "1" << 1;
    QTest::newRow("numeric Japanese") << int(Numeric) << "1あ2" << "12" << 1;
}

void InputFiltersTest::typed()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(int, beeps);
    FilteredBox f{Kind(kind)};
    f.box->setFocus();
    typeText(f.box, typed);
    QCOMPARE(f.box->text(), result);
    QCOMPARE(m_beeps, beeps);
    // After the last keystroke the caret sits at the end of the kept text.
    QCOMPARE(f.box->cursorPosition(), int(result.size()));
}

void InputFiltersTest::pasted_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("beeps");
    QTest::newRow("numeric 1,234") << int(Numeric) << "1,234" << "1234" << 1;
    QTest::newRow("digit 1,234") << int(Digit) << "1,234" << "1234" << 1;
    QTest::newRow("digit 12a3b") << int(Digit) << "12a3b" << "123" << 2;
    QTest::newRow("numeric 1-2") << int(Numeric) << "1-2" << "12" << 1;
    QTest::newRow("numeric -12.5") << int(Numeric) << "-12.5" << "-12.5" << 0;
    // Two commas are removed one per filter run, giving two beeps and "1234567.5".
    QTest::newRow("numeric 1,234,567.5") << int(Numeric) << "1,234,567.5" << "1234567.5" << 2;
    QTest::newRow("digit full-width") << int(Digit) << "１２３" << "" << 3;
    // a character outside the basic plane goes whole, with one beep
    QTest::newRow("digit 1𠮷2") << int(Digit) << QStringLiteral("1𠮷2") << "12" << 1;
}

void InputFiltersTest::pasted()
{
    QFETCH(int, kind);
    QFETCH(QString, pasted);
    QFETCH(QString, result);
    QFETCH(int, beeps);
    FilteredBox f{Kind(kind)};
    f.box->setFocus();
    QApplication::clipboard()->setText(pasted);
    f.box->paste();
    QCOMPARE(f.box->text(), result);
    QCOMPARE(m_beeps, beeps);
    QCOMPARE(f.box->cursorPosition(), int(result.size()));
    // One character goes per filter run: the handler ran once per removed character
    // (plus the first change) and ends on the clean text.
    QCOMPARE(f.removedCalls, beeps);
    QCOMPARE(f.seen.last(), result);
}

void InputFiltersTest::attached_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("beeps");
    // Typed "1-2" loses the minus and the pasted ",5" loses the comma, so "125" with two beeps;
    // the digit row gets 2 beeps from "12a3b" and 1 from "1,234", total 3.
    QTest::newRow("numeric") << int(Numeric) << "1-2" << ",5" << "125" << 2;
    QTest::newRow("digit") << int(Digit) << "12a3b" << "1,234" << "1231234" << 3;
}

void InputFiltersTest::attached()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, result);
    QFETCH(int, beeps);
    FilteredBox f{Kind(kind), true};
    f.box->setFocus();
    typeText(f.box, typed);
    QApplication::clipboard()->setText(pasted);
    f.box->paste();
    QCOMPARE(f.box->text(), result);
    QCOMPARE(m_beeps, beeps);
    // A handler connected after the filter never sees a rejected character.
    for (const QString& t : std::as_const(f.seen))
        QCOMPARE(kind == Numeric ? NumericRejectAt(t) : DigitRejectAt(t), -1);
    // Text set by code passes through the filter too.
    f.box->setText("9x9");
    QCOMPARE(f.box->text(), QStringLiteral("99"));
    // "9x9" becomes "99", one beep more than the typing and paste made.
    QCOMPARE(m_beeps, beeps + 1);
}

void InputFiltersTest::caretAndFocus()
{
    FilteredBox f(Numeric);
    QVERIFY(f.other->hasFocus());
    // Text set by code while another box has the focus: the filter takes the focus.
    f.box->setText("1-2");
    QCOMPARE(f.box->text(), QStringLiteral("12"));
    QCOMPARE(f.box->cursorPosition(), 2);
    // QTRY_VERIFY polls the event loop, so the check still passes if the focus change is delivered
    // through the event loop rather than at once.
    QTRY_VERIFY(f.box->hasFocus());
    QCOMPARE(m_beeps, 1);

    // Inserting in the middle: the caret still goes to the end.
    f.box->setText("1234");
    f.box->setCursorPosition(1);
    // The typed 'a' is rejected at caret 1: the text stays "1234", the caret goes to 4 and one
    // more beep sounds.
    typeText(f.box, "a");
    QCOMPARE(f.box->text(), QStringLiteral("1234"));
    QCOMPARE(f.box->cursorPosition(), 4);
    QCOMPARE(m_beeps, 2);
}

void InputFiltersTest::emptyBoxDoesNotBeep()
{
    QLineEdit box;
    // An empty box has nothing to remove, so both filters return false without a beep; a null box
    // also returns false.
    QCOMPARE(FilterNumericText(&box), false);
    QCOMPARE(FilterDigitText(&box), false);
    QCOMPARE(m_beeps, 0);
    QCOMPARE(FilterNumericText(nullptr), false);
}

void InputFiltersTest::cleanTextIsLeftAlone()
{
    QLineEdit box;
    box.setText("-1.5");
    box.setCursorPosition(1);
    int changes = 0;
    // Counts textChanged to show that clean text is not rewritten: no change signal fires and the
    // caret stays at 1.
    connect(&box, &QLineEdit::textChanged, &box, [&] { ++changes; });
    QCOMPARE(FilterNumericText(&box), false);
    QCOMPARE(box.text(), QStringLiteral("-1.5"));
    QCOMPARE(box.cursorPosition(), 1);
    QCOMPARE(changes, 0);
    QCOMPARE(m_beeps, 0);
}

void InputFiltersTest::hiddenBoxIsCleanedWithoutFocus()
{
    // A stored value set while the window is still loading (not shown).
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* box = new QLineEdit(&window);
    // A layout created with the window as parent installs itself as window.layout().
    new QVBoxLayout(&window);
    window.layout()->addWidget(other);
    window.layout()->addWidget(box);
    other->setFocus();
    AttachDigitFilter(box);
    // The box is not shown yet, so the filter cleans the text and beeps but leaves the focus in
    // other, unlike the shown box in caretAndFocus.
    box->setText("1a2");
    QCOMPARE(box->text(), QStringLiteral("12"));
    QCOMPARE(m_beeps, 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!box->hasFocus());
}

void InputFiltersTest::oneLineBoxes_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    // Pasted at caret 3 of "abcdef": a line break (LF, CR, CR LF, NEL, U+2028, U+2029) ends the
    // pasted text there, so "X\nY" inserts only "X", and "\nX" inserts nothing.
    QTest::newRow("LF") << "X\nY" << "abcXdef";
    QTest::newRow("CR LF") << "X\r\nY" << "abcXdef";
    QTest::newRow("CR") << "X\rY" << "abcXdef";
    // Other control characters, C1 controls and a lone half of a surrogate pair are dropped while
    // the rest is kept, so "X\tY" inserts "XY".
    QTest::newRow("tab") << "X\tY" << "abcXYdef";
    QTest::newRow("0x01 and 0x0B") << QStringLiteral("X\x01Y\x0bZ") << "abcXYZdef";
    QTest::newRow("line break first") << "\nX" << "abcdef";
    QTest::newRow("NEL") << QStringLiteral("X\u0085Y") << "abcXdef";
    QTest::newRow("line separator") << QStringLiteral("X\u2028Y") << "abcXdef";
    QTest::newRow("paragraph separator") << QStringLiteral("X\u2029Y") << "abcXdef";
    QTest::newRow("C1 control") << QStringLiteral("X\u0090Y") << "abcXYdef";
    QTest::newRow("half of a pair") << QStringLiteral("X\xd842Y") << "abcXYdef";
    QTest::newRow("clean Japanese") << QStringLiteral("建築物") << QStringLiteral("abc建築物def");
}

void InputFiltersTest::oneLineBoxes()
{
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QLineEdit box;
    AttachOneLineGuard(&box);
    box.setText("abcdef");
    box.setCursorPosition(3);
    QStringList seen;
    connect(&box, &QLineEdit::textChanged, &box, [&](const QString& t) { seen << t; });
    QApplication::clipboard()->setText(pasted);
    box.paste();
    // Lets any correction queued by the guard run before the text is checked.
    QCoreApplication::processEvents();
    QCOMPARE(box.text(), expected);
    QCOMPARE(seen.last(), expected); // a handler connected later ends with the clean text
    // typing goes on where the paste ended
    QTest::keyClicks(&box, "q");
    // For "abcXdef", left(size - 3) is "abcX", so typing 'q' gives "abcXqdef": the caret stays
    // right after the pasted part.
    QCOMPARE(box.text(), expected.left(expected.size() - 3) + "qdef");

    // text that code puts in (a lookup, a pick) passes the guard too
    box.setText("line1\nline2");
    // Text set by code is cut at its first line break.
    QCOMPARE(box.text(), QStringLiteral("line1"));
    // a stored value shown again (as an older program stored it) stays until the user
    // edits that part of it
    {
        // While asStored lives, setText keeps the line break; the text stays after the scope ends,
        // and typing at the end appends to it.
        StoredText asStored(&box);
        box.setText("line1\nline2");
    }
    QCOMPARE(box.text(), QStringLiteral("line1\nline2"));
    box.end(false);
    QTest::keyClicks(&box, "z");
    QCOMPARE(box.text(), QStringLiteral("line1\nline2z"));
}

void InputFiltersTest::limitCountsWholeCharacters_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("kept");
    const QString yoshi = QStringLiteral("𠮷");
    const QString smile = QStringLiteral("😀");
    // a limit of 8 characters
    QTest::newRow("typed as the 8th") << "typed" << "1234567" << 7 << smile << "1234567" + smile;
    QTest::newRow("typed as the 9th") << "typed" << "1234567" + smile << 9 << yoshi << "1234567" + smile;
    QTest::newRow("typed in the middle, full") << "typed" << "12345678" << 4 << yoshi << "12345678";
    // Only "a" and the pair fit the two free places; "b" would be the 9th character and is
    // dropped.
    QTest::newRow("pasted across the limit") << "pasted" << "123456" << 6 << "a" + yoshi + "b" << "123456a" + yoshi;
    QTest::newRow("pasted pairs, one fits") << "pasted" << "1234567" << 7 << smile + smile << "1234567" + smile;
    QTest::newRow("pasted in the middle") << "pasted" << "123456" << 3 << yoshi + yoshi + yoshi << "123" + yoshi + yoshi + "456";
    // Nine pairs pasted into an empty box keep eight, which is 16 UTF-16 units.
    QTest::newRow("eight pairs pasted") << "pasted" << "" << 0 << QString(yoshi).repeated(9) << QString(yoshi).repeated(8);
    QTest::newRow("set by code") << "code" << "" << 0 << "1234567" + smile + "9" << "1234567" + smile;
    QTest::newRow("set by code, pair at 8") << "code" << "" << 0 << "123456" + yoshi + yoshi << "123456" + yoshi + yoshi;
}

void InputFiltersTest::limitCountsWholeCharacters()
{
    QFETCH(QString, how);
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, entered);
    QFETCH(QString, kept);
    QWidget window;
    auto* box = new QLineEdit(&window);
    // Sets the limit to 8 characters; OneLineTextLimit reads back the same value.
    LimitOneLineText(box, 8);
    QCOMPARE(OneLineTextLimit(box), 8);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setText(before);
    box->setFocus();
    box->setCursorPosition(caret);
    QStringList seen;
    connect(box, &QLineEdit::textChanged, box, [&](const QString& t) { seen << t; });
    if (how == QLatin1String("typed")) {
        typeText(box, entered);
    } else if (how == QLatin1String("pasted")) {
        QApplication::clipboard()->setText(entered);
        // Ctrl+V is sent as a key press, so the keyboard path is tested rather than a paste()
        // call.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else {
        box->setText(entered);
    }
    QCOMPARE(box->text(), kept);
    for (const QString& t : std::as_const(seen))
        QCOMPARE(OneLineText(t), t); // no handler saw half a character
}

// Boxes of random limits take random texts of characters in and outside the basic plane,
// typed, pasted or set: the box never holds more characters than its limit, nor half of one.
void InputFiltersTest::limitNeverSplitsACharacter()
{
    // A fixed seed makes every run take the same 300 rounds, so a failure can be repeated.
    QRandomGenerator random(86);
    // Mixes characters of the basic plane (ASCII, kana, kanji, half-width kana) with characters
    // outside it, which take two UTF-16 units each in a QString.
    const QList<char32_t> alphabet{U'a', U'1', U'あ', U'設', U'ｱ', U'𠮷', U'😀', U'🏠', U'𩸽'};
    auto randomText = [&](int most) {
        QString t;
        // Length is drawn from 0 to most inclusive, so empty texts occur as well.
        for (int n = int(random.bounded(most + 1)); n > 0; --n)
            t += QString::fromUcs4(&alphabet[random.bounded(int(alphabet.size()))], 1);
        return t;
    };
    QWidget window;
    auto* box = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setFocus();
    for (int round = 0; round < 300; ++round) {
        // Limit from 1 to 12; the starting text fits the limit, and the entered text may be up to
        // twice the limit, so many rounds overflow.
        const int limit = 1 + int(random.bounded(12));
        LimitOneLineText(box, limit);
        box->setText(randomText(limit));
        box->setCursorPosition(int(random.bounded(box->text().size() + 1)));
        const QString entered = randomText(2 * limit);
        // Each round takes one of three entry paths at random: key presses, a clipboard paste, or
        // insert() called by code.
        switch (random.bounded(3)) {
        case 0: typeText(box, entered); break;
        case 1:
            QApplication::clipboard()->setText(entered);
            box->paste();
            break;
        default: box->insert(entered); break;
        }
        const QString text = box->text();
        // Counts code points, so a pair counts as one character toward the limit.
        const QList<uint> characters = text.toUcs4();
        QVERIFY2(characters.size() <= limit, qPrintable(QStringLiteral("%1 > %2: %3").arg(characters.size()).arg(limit).arg(text)));
        QVERIFY2(OneLineText(text) == text, qPrintable(text));
        for (uint c : characters)
            QVERIFY2(!QChar::isSurrogate(c), qPrintable(text));
    }
}

// Builds the application object and runs each private slot as a test; the moc include supplies the
// meta-object code for a class declared in a .cpp file.
QTEST_MAIN(InputFiltersTest)
#include "tst_inputfilters.moc"
