#include "forms/stepbar.h"

namespace forms {

StepBar::StepBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent)
{
    // A plain bar whose top is its minimum: with the value the number negated, everything
    // that moves the slider up raises the number.
    setSingleStep(1);
    setPageStep(1);
    connect(this, &QScrollBar::valueChanged, this, [this](int value) { emit numberChanged(-value); });
}

void StepBar::setNumberRange(int low, int high)
{
    setRange(-high, -low);
}

} // namespace forms
