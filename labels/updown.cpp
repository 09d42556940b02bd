/*
 * Stacks an up arrow over a down arrow with no margin and no gap between them. Each click,
 * repeated while the button is held, steps the value by one through setValue. setValue clamps into
 * the bounds and emits changed only when the stored value actually moves.
 */
#include "labels/updown.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

UpDown::UpDown(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        b->setIconSize(QSize(6, 6));
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDown::stepDown);
}

void UpDown::setRange(int min, int max)
{
    m_min = min;
    // A reversed pair collapses to the single value min: setRange(5, 2) gives the bounds 5..5.
    m_max = std::max(min, max);
}

void UpDown::setValue(int value)
{
    value = std::clamp(value, m_min, m_max);
    // At a bound a step clamps back to the same value, so holding an arrow there emits nothing
    // more.
    if (value == m_value)
        return;
    m_value = value;
    emit changed();
}
