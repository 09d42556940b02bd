/*
 * Paints a text field white on black while it has the focus and black on white otherwise, through
 * one event filter shared by every attached field. Dynamic properties on each field record whether
 * it is attached, held and shown focused; attach() paints once by the current focus, and the
 * filter repaints at each focus change unless the field is held.
 */
#include "forms/focuscolors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace {

const char* const attachedProperty = "focusColorsAttached";
const char* const focusedProperty = "focusColorsFocused";
const char* const heldProperty = "focusColorsHeld";

// Only the Active and Inactive groups change, so the Disabled colours stay the palette's own.
void paint(QWidget* w, bool focused)
{
    QPalette p = w->palette();
    const QColor back = focused ? QColor(Qt::black) : QColor(Qt::white);
    const QColor fore = focused ? QColor(Qt::white) : QColor(Qt::black);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, back);
        p.setColor(g, QPalette::Text, fore);
    }
    w->setPalette(p);
    w->setProperty(focusedProperty, focused);
}

} // namespace

FocusColors* FocusColors::instance()
{
    static FocusColors* filter = new FocusColors(QCoreApplication::instance());
    return filter;
}

void FocusColors::attach(QWidget* field)
{
    // The attached property makes a second attach return early, so the filter is installed once.
    if (!field || field->property(attachedProperty).toBool())
        return;
    field->setProperty(attachedProperty, true);
    field->installEventFilter(instance());
    paint(field, field->hasFocus());
}

void FocusColors::hold(QWidget* field, bool held)
{
    if (!field || isHeld(field) == held)
        return;
    field->setProperty(heldProperty, held);
    // Holding leaves the palette as it is but clears the flag, so showsFocused() answers false.
    if (held)
        field->setProperty(focusedProperty, false);
    else if (field->property(attachedProperty).toBool())
        paint(field, field->hasFocus());
}

bool FocusColors::isHeld(const QWidget* field)
{
    return field && field->property(heldProperty).toBool();
}

bool FocusColors::showsFocused(const QWidget* field)
{
    return field && field->property(focusedProperty).toBool();
}

bool FocusColors::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // A held field ignores focus changes.
        if (auto* w = qobject_cast<QWidget*>(watched); w && !isHeld(w))
            paint(w, event->type() == QEvent::FocusIn);
    }
    return QObject::eventFilter(watched, event);
}
