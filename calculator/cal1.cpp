/*
 * Builds the calculator window from a frame layout and runs its arithmetic. Each key click reaches
 * one handler by its index, and the operator keys fold the displayed number into an accumulator
 * using the operator pressed before. Every result is then rounded to the chosen decimals and
 * shown. After a result or an error, m_newEntry is -1, so the next digit replaces the display
 * instead of extending it. Form_Load must run after buildWindow, because it uses the widgets that
 * the builder's factory lambdas create.
 */
#include "calculator/cal1.h"

#include "app/appcontext.h"
#include "app/textroutines.h"
#include "forms/layouttable.h"
#include "forms/stepbar.h"

#include <QApplication>
#include <QLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <limits>

namespace {

// The memory and the last result outlive the window: a later opening starts with them.
struct RetainedValues {
    float MemoryValue = 0;
    float LastResult = 0;
};

// A function-local static, created on first use and shared by every window of the process;
// Form_Load never resets it.
RetainedValues& retained()
{
    static RetainedValues values;
    return values;
}

// The angle conversion of the trigonometric keys uses this value of pi.
constexpr double AnglePi = 3.14159;

// Colours of the window and the key groups.
const QColor WindowGrey(0x80, 0x80, 0x80);
const QColor OperatorGreen(0xC0, 0xFF, 0xC0);
const QColor MemoryCyan(0xC0, 0xFF, 0xFF);
const QColor ClearRed(0xFF, 0xC0, 0xC0);

// The decimals scroll bar runs from 3 at its top to 0 at its bottom: its upper arrow
// raises the number of decimals.
constexpr int MaxDecimals = 3;

// The display, the decimals with the rounding, and the keys: CLR and "/" cover two lines.
const QList<forms::Frame>& windowFrames()
{
    using namespace forms;
    // A key's object name carries its group and its index after the underscore; buildWindow reads
    // both back from that name to colour and connect the button.
    const auto key = [](const char* name, const char* caption) { return button(name, QString::fromUtf8(caption)); };
    // Built once per process; the slot names are filled by the factories that buildWindow
    // registers with the builder.
    static const QList<Frame> frames{
        Frame{{}, {}, 0, {{slot("DispText").shares()}}},
        Frame{{}, {}, 0,
              {{field("ShousuText", 28), slot("VScroll1"), slot("Option1_0"), slot("Option1_1"), slot("Option1_2"),
                stretch()}}},
        Frame{{}, {}, 0,
              {{key("CLRkey_0", "CLR").spansRows(2), key("Mkey_0", "M"), key("Mkey_1", "RM"), key("Mkey_2", "MC")},
               {gap(0), key("Opkey_5", "√"), key("Opkey_8", "tan"), key("Opkey_4", "/").spansRows(2)},
               {key("CLRkey_1", "C"), key("Opkey_6", "sin"), key("Opkey_7", "cos")},
               {key("Numkey_7", "7"), key("Numkey_8", "8"), key("Numkey_9", "9"), key("Opkey_3", "*")},
               {key("Numkey_4", "4"), key("Numkey_5", "5"), key("Numkey_6", "6"), key("Opkey_2", "-")},
               {key("Numkey_1", "1"), key("Numkey_2", "2"), key("Numkey_3", "3"), key("Opkey_1", "+")},
               {key("Numkey_0", "0"), key("Numkey_10", "00"), key("Numkey_11", "."), key("Opkey_0", "=")}}}
            .inColumns({0}), // the keys share the width alike
    };
    return frames;
}

forms::LayoutStyle windowStyle()
{
    forms::LayoutStyle style;
    style.lineHeight = 0;
    style.pageMargins = QMargins(8, 8, 8, 8);
    style.frameSpacing = 6;
    style.lineSpacing = 4;
    return style;
}

} // namespace

QString cal1::errorText()
{
    return QStringLiteral("エラー");
}

// Whitespace anywhere in the text is removed first, then an optional sign, ASCII digits, an
// optional point with digits and an exponent marked E, e, D or d are taken. Example: " 1 2.5e3x"
// becomes "12.5E3", which gives 12500.
double cal1::leadingNumber(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s += c;
    int i = 0;
    const int n = s.size();
    QString num;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        num += s[i++];
    bool digits = false;
    // isDigit alone also accepts digits of other scripts such as the full-width ones; the < 128
    // test keeps only 0-9.
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        num += s[i++];
        digits = true;
    }
    if (i < n && s[i] == u'.') {
        num += s[i++];
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            num += s[i++];
            digits = true;
        }
    }
    // A sign or point with no digit, such as "+." or the error text, gives 0.
    if (!digits)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < n && (s[i] == u'E' || s[i] == u'e' || s[i] == u'D' || s[i] == u'd')) {
        int j = i + 1;
        QString exp = QStringLiteral("E");
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            exp += s[j++];
        bool expDigits = false;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) {
            exp += s[j++];
            expDigits = true;
        }
        if (expDigits)
            num += exp;
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    if (ok)
        return v;
    // The callers compare the magnitude with the float maximum, so an infinite value ends in the
    // error display instead of reading as 0.
    return std::isinf(v) ? v : 0; // a number too large for any value stays too large
}

// Zero is tested first so that -0 also shows as "0". Otherwise %.7G gives seven significant digits
// and switches to exponent form: 1/3 shows 0.3333333, and 1e20 shows 1E+20.
QString cal1::singleText(float value)
{
    if (value == 0)
        return QStringLiteral("0");
    return QString::asprintf("%.7G", double(value));
}

// Example: 123.456 with 2 digits gives 12345.6 + 1, far under the limit. Infinities and NaN are
// refused before the product is formed.
bool cal1::roundable(float value, int digits)
{
    if (!std::isfinite(value))
        return false;
    // The rounding works on four-decimal fixed-point values up to about ±9.2e14.
    return std::fabs(double(value)) * std::pow(10.0, digits) + 1 < 9.0e14;
}

// WA_DeleteOnClose frees the window when it closes, while retained() keeps the memory and the last
// result for the next opening.
cal1::cal1(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("cal1");
    setWindowTitle(QStringLiteral("電卓"));
    buildWindow();
    Form_Load();
}

void cal1::buildWindow()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, WindowGrey);
    setPalette(pal);
    setAutoFillBackground(true);

    const QString modes[3] = {QStringLiteral("四捨五入"), QStringLiteral("切上"), QStringLiteral("切捨")};
    forms::LayoutBuilder builder({forms::line("ShousuText")}, windowStyle());
    builder.provide("DispText", [this] {
        m_disp = new QLineEdit(this);
        m_disp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_disp->setReadOnly(true); // typed keys never change the display
        QFont dispFont(QStringLiteral("ＭＳ Ｐゴシック"));
        dispFont.setPointSizeF(15.75);
        dispFont.setBold(true);
        m_disp->setFont(dispFont);
        return m_disp;
    });
    // The builder is captured by reference because build calls this factory, and the scroll bar
    // takes its height from the ShousuText widget that the builder already holds.
    builder.provide("VScroll1", [this, &builder] {
        m_scroll = new forms::StepBar(this);
        m_scroll->setNumberRange(0, MaxDecimals);
        m_scroll->setFixedSize(16, builder.widget("ShousuText")->sizeHint().height());
        return m_scroll;
    });
    for (int i = 0; i < 3; ++i)
        builder.provide(QStringLiteral("Option1_%1").arg(i), [this, i, modes] {
            m_option[i] = new QRadioButton(modes[i], this);
            QPalette op = m_option[i]->palette();
            op.setColor(QPalette::WindowText, Qt::white);
            m_option[i]->setPalette(op);
            return m_option[i];
        });
    builder.build(windowFrames(), {this});
    // The window keeps the size its keys ask for.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_shousu = builder.widgetAs<QLineEdit>("ShousuText");
    m_shousu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < 3; ++i)
        connect(m_option[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                Option1_Click(i);
        });
    connect(m_scroll, &forms::StepBar::numberChanged, this, [this] { VScroll1_Change(); });

    // The keys: digits, operators (green), memory (cyan) and clearing (red).
    for (QPushButton* b : findChildren<QPushButton*>()) {
        const QString name = b->objectName();
        const int index = name.section(u'_', 1).toInt();
        b->setMinimumSize(52, 30);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QColor colour;
        if (name.startsWith(QLatin1String("Numkey_"))) {
            connect(b, &QPushButton::clicked, this, [this, index] { Numkey_Click(index); });
        } else if (name.startsWith(QLatin1String("Opkey_"))) {
            colour = OperatorGreen;
            connect(b, &QPushButton::clicked, this, [this, index] { Opkey_Click(index); });
        } else if (name.startsWith(QLatin1String("Mkey_"))) {
            colour = MemoryCyan;
            connect(b, &QPushButton::clicked, this, [this, index] { Mkey_Click(index); });
        } else if (name.startsWith(QLatin1String("CLRkey_"))) {
            colour = ClearRed;
            connect(b, &QPushButton::clicked, this, [this, index] { CLRkey_Click(index); });
        }
        if (colour.isValid()) {
            QPalette bp = b->palette();
            bp.setColor(QPalette::Button, colour);
            b->setPalette(bp);
        }
    }

    m_shousu->installEventFilter(this);
}

// Option1_Click briefly shows the retained last result, rounded; CLRkey_Click(0) then shows 0 and
// empties the accumulator.
void cal1::Form_Load()
{
    m_newEntry = 0;
    // A new opening starts a new chain: no operator of an earlier opening is pending.
    m_pendingKey = 0;
    m_shousu->setText(QStringLiteral("0"));
    {
        // Without the blocker, numberChanged would reach VScroll1_Change and round before an
        // option is checked.
        const QSignalBlocker block(m_scroll);
        m_scroll->setNumber(0);
    }
    // setChecked(true) on an option that is already checked emits no toggled, so the click is made
    // directly in that case.
    if (m_option[0]->isChecked())
        Option1_Click(0);
    else
        m_option[0]->setChecked(true); // runs Option1_Click(0)
    CLRkey_Click(0);
    m_newEntry = 0;
}

float cal1::displayValue() const
{
    return float(leadingNumber(m_disp->text()));
}

// Index 0-9 appends a digit, 10 appends "00" and 11 appends a point. After a result, the key
// starts a new number instead. A lone "0" is replaced by a digit, and "00" on "0" changes nothing,
// so no leading zeros form.
void cal1::Numkey_Click(int Index)
{
    const QString shown = m_disp->text();
    if (Index >= 0 && Index <= 9) {
        const QString d = QString::number(Index);
        if (m_newEntry == -1) {
            m_disp->setText(d);
            m_newEntry = 0;
        } else if (shown == QLatin1String("0")) {
            m_disp->setText(d);
        } else {
            m_disp->setText(shown + d);
        }
    } else if (Index == 10) {
        if (m_newEntry == -1) {
            m_disp->setText(QStringLiteral("0"));
            m_newEntry = 0;
        } else if (shown != QLatin1String("0")) {
            m_disp->setText(shown + QStringLiteral("00"));
        }
    } else if (Index == 11) {
        if (m_newEntry == -1) {
            m_disp->setText(QStringLiteral("0."));
            m_newEntry = 0;
        } else {
            // The point is added only while the parsed value is a whole number, so "12.5" gets no
            // second point.
            const double v = leadingNumber(shown);
            if (v == std::trunc(v))
                m_disp->setText(shown + QStringLiteral("."));
        }
    }
}

// The error text parses as 0, and the last result is emptied, so a later rounding shows 0.
void cal1::showError()
{
    m_accumulator = 0;
    m_pendingKey = 0;
    retained().LastResult = 0;
    m_disp->setText(errorText());
    m_newEntry = -1;
}

// Index 0-4 (=, + , -, *, /) applies the pending operator to the accumulator and the display, then
// becomes pending itself. Index 5-8 (√, sin, cos, tan) applies at once to the display. Example: 2
// + 3 * 4 = gives 2, then 5, then 20, strictly from left to right.
void cal1::Opkey_Click(int Index)
{
    if (Index < 0 || Index > 8)
        return;
    const double operand = leadingNumber(m_disp->text());
    if (std::fabs(operand) > double(std::numeric_limits<float>::max())) {
        showError();
        return;
    }
    m_operand = float(operand);

    float result = m_accumulator;
    bool failed = false;
    // A function records itself as pending, so the next operator key keeps the function's result
    // through the default case below.
    if (Index >= 5) {
        m_pendingKey = Index;
        const double rad = double(m_operand) * AnglePi / 180.0;
        switch (Index) {
        case 5:
            if (m_operand < 0)
                failed = true;
            else
                result = float(std::sqrt(double(m_operand)));
            break;
        case 6: result = float(std::sin(rad)); break;
        case 7: result = float(std::cos(rad)); break;
        default: result = float(std::tan(rad)); break;
        }
    } else {
        switch (m_pendingKey) {
        // No operator is pending (at the start, after = or after an error), so the operand becomes
        // the accumulator.
        case 0: result = m_operand; break;
        case 1: result = m_accumulator + m_operand; break;
        case 2: result = m_accumulator - m_operand; break;
        case 3: result = m_accumulator * m_operand; break;
        case 4:
            if (m_operand == 0)
                failed = true;
            else
                result = m_accumulator / m_operand;
            break;
        default: break; // after a function its result stands
        }
        m_pendingKey = Index;
    }
    if (failed || !std::isfinite(result)) {
        showError();
        return;
    }
    m_accumulator = result;
    const QString shown = singleText(m_accumulator);
    // The last result is read back from its seven-digit text, so the rounding works on the value
    // as shown.
    retained().LastResult = float(leadingNumber(shown));
    m_disp->setText(shown);
    ShowRoundedResult();
    m_newEntry = -1;
}

void cal1::ShowRoundedResult()
{
    // Option 0 rounds half up, option 1 rounds up, and option 2 rounds down; mode 2 is also used
    // when no option is checked.
    int mode = 2;
    if (m_option[0]->isChecked())
        mode = 0;
    else if (m_option[1]->isChecked())
        mode = 1;
    // The decimals box accepts typing, so its text is parsed and floored: "2.7" gives 2, and "abc"
    // gives 0.
    const double digitsValue = std::floor(leadingNumber(m_shousu->text()));
    if (digitsValue < 0 || digitsValue > MaxDecimals) {
        // Tells the user that the decimals are out of range; the display stays.
        RoundCurrency(0, digitsValue < 0 ? -1 : MaxDecimals + 1, mode, this);
        return;
    }
    const int digits = int(digitsValue);
    const float last = retained().LastResult;
    if (!roundable(last, digits))
        return; // too large to round: the display keeps the unrounded value
    // The retained last result is rounded, not the display, so changing the mode or the decimals
    // after typing digits shows the last result again.
    m_disp->setText(singleText(float(RoundCurrency(double(last), digits, mode, this))));
}

void cal1::Mkey_Click(int Index)
{
    switch (Index) {
    case 0:
        if (std::fabs(leadingNumber(m_disp->text())) > double(std::numeric_limits<float>::max()))
            showError();
        else
            retained().MemoryValue = displayValue();
        break;
    // RM leaves m_newEntry as it was, so a digit typed next extends the recalled text unless a
    // result came before it.
    case 1: m_disp->setText(singleText(retained().MemoryValue)); break;
    case 2: retained().MemoryValue = 0; break;
    default: break;
    }
}

// Neither key resets the pending operator. After C, the accumulator is kept, so the chain goes on
// with the next number.
void cal1::CLRkey_Click(int Index)
{
    if (Index == 0)
        m_accumulator = 0;
    else if (Index == 1)
        m_newEntry = -1;
    m_disp->setText(QStringLiteral("0"));
}

void cal1::Option1_Click(int)
{
    ShowRoundedResult();
    // The display now shows a result: the next digit starts a new number.
    m_newEntry = -1;
}

void cal1::VScroll1_Change()
{
    m_shousu->setText(QString::number(m_scroll->number()));
    ShowRoundedResult();
    m_newEntry = -1;
}

// Only single characters map to keys; any other character is ignored.
void cal1::Form_KeyPress(const QString& text)
{
    if (text.size() != 1)
        return;
    const QChar c = text.at(0);
    if (c >= u'0' && c <= u'9')
        Numkey_Click(c.unicode() - u'0');
    else if (c == u'.')
        Numkey_Click(11);
    else if (c == u'+')
        Opkey_Click(1);
    else if (c == u'-')
        Opkey_Click(2);
    else if (c == u'*')
        Opkey_Click(3);
    else if (c == u'/')
        Opkey_Click(4);
}

bool cal1::eventFilter(QObject* watched, QEvent* event)
{
    // The decimals box takes the typed character as well: the key is pressed here, then
    // handed to the box, and goes no further.
    if (watched == m_shousu && event->type() == QEvent::KeyPress) {
        Form_KeyPress(static_cast<QKeyEvent*>(event)->text());
        // Calling event directly bypasses this filter, so the box inserts the character once.
        // Returning true stops the normal delivery, which would insert it a second time.
        static_cast<QObject*>(m_shousu)->event(event);
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void cal1::keyPressEvent(QKeyEvent* event)
{
    // Every other control (the display, the keys, the options, the scroll bar) passes
    // the calculator's characters on to the window.
    Form_KeyPress(event->text());
    QWidget::keyPressEvent(event);
}
