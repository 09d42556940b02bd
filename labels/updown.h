#pragma once
// A spin button without a buddy box: it keeps its own value between its bounds, which the
// window sets at run time. Its change signal comes for every change of the value, whether
// a click or the window's code made it (a value outside the bounds is clamped into them).
#include <QWidget>

class QToolButton;

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void setRange(int min, int max);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int value() const { return m_value; }
    void setValue(int value);
    // The arrows, as a click on them.
    void stepUp() { setValue(m_value + 1); }
    void stepDown() { setValue(m_value - 1); }

signals:
    void changed();

private:
    int m_min = 0;
    int m_max = 10;
    int m_value = 0;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};
