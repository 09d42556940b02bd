#pragma once
// The desktop calculator "電卓": digits, the four operators worked strictly from left to
// right, square root and sine/cosine/tangent in degrees, a one-value memory, two clear
// keys, and the shown result rounded to 0-3 decimals (四捨五入 / 切上 / 切捨). It works on
// single-precision values, like the original desk calculator of the program.
//
// Control names: DispText, ShousuText, VScroll1, Option1_0..2, Numkey_0..11 ("0".."9",
// "00", "."), Opkey_0..8 ("=", "+", "-", "*", "/", "√", "sin", "cos", "tan"),
// Mkey_0..2 ("M", "RM", "MC"), CLRkey_0..1 ("CLR", "C").
#include <QWidget>

class QLineEdit;
class QRadioButton;
namespace forms {
class StepBar;
}
class QPushButton;
struct AppContext;

class cal1 : public QWidget {
    Q_OBJECT
public:
    explicit cal1(AppContext& context, QWidget* parent = nullptr);

    // The keys, by their index (what a click on the key does).
    void Numkey_Click(int Index);
    void Opkey_Click(int Index);
    void Mkey_Click(int Index);
    void CLRkey_Click(int Index);
    void Option1_Click(int Index);
    void VScroll1_Change();

    // What the display shows when a calculation cannot give a number (division by zero,
    // a result too large for the calculator, the square root of a negative number).
    static QString errorText();

    // The number a text stands for: its longest leading part that forms a number, 0 when
    // there is none ("3.." -> 3, "12abc" -> 12, "" -> 0).
    static double leadingNumber(const QString& text);
    // A single-precision value as the display shows it (up to 7 significant digits).
    static QString singleText(float value);
    // Whether the shown result can be rounded to digits decimals (the rounding works on
    // values up to about ±9.2e14); a larger result is shown unrounded.
    static bool roundable(float value, int digits);

    float Accumulator() const { return m_accumulator; }
    int PendingKey() const { return m_pendingKey; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWindow();
    void Form_Load();
    // The window's key preview: presses the key's button; the key goes on to the control.
    void Form_KeyPress(const QString& text);
    void ShowRoundedResult();
    void showError();
    float displayValue() const;

    AppContext& m_ctx;
    QLineEdit* m_disp = nullptr;
    QLineEdit* m_shousu = nullptr;
    forms::StepBar* m_scroll = nullptr;
    QRadioButton* m_option[3] = {};

    float m_accumulator = 0;
    float m_operand = 0;
    int m_pendingKey = 0;
    int m_newEntry = 0; // -1: the next digit starts a new number
};
