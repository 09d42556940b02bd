#pragma once
// A small vertical scroll bar that steps a number between two bounds, its largest number at
// the top: the upper arrow, a click above the slider, the Up key and the wheel turned away
// raise the number (the spin bars of the old windows had their larger bound at the top).
// Read and set the number; the bar's own value is the number negated.

#include <QScrollBar>

namespace forms {

class StepBar : public QScrollBar {
    Q_OBJECT
public:
    explicit StepBar(QWidget* parent = nullptr);

    // The bounds, low at the bottom and high at the top; steps of one.
    void setNumberRange(int low, int high);
    int number() const { return -value(); }
    void setNumber(int number) { setValue(-number); }

signals:
    // Every change of the number, a click's or the code's.
    void numberChanged(int number);
};

} // namespace forms
