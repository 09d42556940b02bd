/*
 * Sends Enter along a fixed order of fields for one window. add() records each field's step in a
 * hash keyed by the field, installs this object as its event filter, and drops the entry when the
 * field is destroyed. On Return or Enter, eventFilter() looks up the watched field, runs its
 * action, then moves the focus.
 */
#include "forms/enterorder.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

void EnterOrder::add(const Step& step)
{
    if (!step.field)
        return;
    // Adding the same field again replaces its entry, so the last step given for it wins.
    m_steps.insert(step.field, Entry{step.next, step.action, step.swallow});
    step.field->installEventFilter(this);
    connect(step.field, &QObject::destroyed, this, [this](QObject* o) { m_steps.remove(o); });
}

void EnterOrder::focusAtEnd(QWidget* field)
{
    if (!field)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setCursorPosition(edit->text().length());
    field->setFocus(Qt::OtherFocusReason);
}

bool EnterOrder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    const auto it = m_steps.constFind(watched);
    if (it == m_steps.constEnd())
        return QObject::eventFilter(watched, event);
    const Entry entry = it.value(); // the action may change the table or the window
    if (entry.action)
        entry.action();
    if (entry.next)
        focusAtEnd(entry.next);
    // A false value lets the field still handle the key after the action and the focus move have
    // run.
    return entry.swallow;
}
