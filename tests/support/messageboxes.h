#pragma once
// The message boxes the program shows for real (the prompt service out of its test mode):
// the ones shown now, a box shown modally closed once the test's acts are all made, and a
// notice shown beside the user's work closed by the user.

#include "platform/prompt.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTest>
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

// The prompt service out of its test mode while this lives: the messages and questions
// really show, and take what they take. Those still shown are closed at its end.
struct PromptsShown {
    PromptsShown() { Prompt::setTestMode(false); }
    ~PromptsShown()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if ((qobject_cast<QMessageBox*>(top) || qobject_cast<QInputDialog*>(top)) && top->isVisible())
                top->close();
        Prompt::setTestMode(true);
    }
    PromptsShown(const PromptsShown&) = delete;
    PromptsShown& operator=(const PromptsShown&) = delete;
};

// Closes, by its first button, a box shown modally (a question: cancelled) once the user's acts are all made (until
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
            // a question shown modally: cancelled
            if (auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                question->reject();
        });
        m_timer.start();
    }
    std::function<bool()> m_actsMade;
    QTimer m_timer;
};

// The one box shown is a notice beside the window the user works in: not modal, and that
// window still active. The user turns to it and closes it (closeAsTheUser, given the
// notice), and the window is active again, the focus on the control it was in.
inline void noticeClosedWhereTheUserWorks(QWidget* user, const std::function<void(QMessageBox*)>& closeAsTheUser)
{
    QTRY_COMPARE(shownBoxes().size(), 1);
    QMessageBox* notice = shownBoxes().first();
    QVERIFY(!notice->isModal());
    QTRY_COMPARE(QApplication::activeWindow(), user);
    QWidget* leftIn = QApplication::focusWidget();
    QVERIFY(leftIn && leftIn->window() == user);
    const QPointer<QMessageBox> seen = notice;
    closeAsTheUser(notice);
    QTRY_VERIFY(!seen || !seen->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), user);
    QTRY_COMPARE(QApplication::focusWidget(), leftIn);
}
