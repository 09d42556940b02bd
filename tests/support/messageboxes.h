#pragma once
// The message boxes the program shows for real (the prompt service out of its test mode):
// the ones shown now, and a box shown modally closed once the test's acts are all made.

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

// The message boxes shown now (the program's own windows).
inline QList<QMessageBox*> shownBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
            boxes << box;
    return boxes;
}

// Closes, by its first button, a box shown modally once the user's acts are all made (until
// then it takes them, as it does from the user): the test goes on under no modal loop.
struct ModalBoxCloser : QObject {
    explicit ModalBoxCloser(std::function<bool()> actsMade) : m_actsMade(std::move(actsMade))
    {
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (!m_actsMade())
                return;
            for (QMessageBox* box : shownBoxes())
                if (box->isModal() && !box->buttons().isEmpty())
                    box->buttons().first()->click();
        });
        m_timer.start();
    }
    std::function<bool()> m_actsMade;
    QTimer m_timer;
};
