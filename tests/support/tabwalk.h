#pragma once
// The Tab key as a user presses it, told by the names of the controls the focus reaches.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QTest>

// The name of the control with the focus: a box inside a control (an editable list's edit
// part, a spin box's) stands for the control.
inline QString focusedControlName()
{
    QWidget* w = QApplication::focusWidget();
    if (w && (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
        w = w->parentWidget();
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// Presses Tab so many times and gives the control reached after each press.
inline QStringList pressTab(int presses)
{
    QStringList reached;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << focusedControlName();
    }
    return reached;
}
