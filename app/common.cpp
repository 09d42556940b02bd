#include "app/common.h"

#include "platform/prompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

int AskYesNo(const QString& text, QWidget* parent)
{
    const int answer = Prompt::message(parent, text, msg::YesNo | msg::Critical | msg::DefaultButton2,
                                       QStringLiteral("確認画面"));
    return answer == msg::Yes ? 0 : 1;
}

void ShowNotice(const QString& text, const QString& title, QWidget* parent)
{
    Prompt::message(parent, text, msg::CancelTryContinue | msg::Critical | msg::DefaultButton2,
                    title);
}

void ShowWarning(const QString& text, QWidget* parent)
{
    ShowNotice(text, QStringLiteral("警告"), parent);
}

BusyPointer::BusyPointer()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer()
{
    QApplication::restoreOverrideCursor();
}

int ShortPauseMilliseconds()
{
    return QApplication::doubleClickInterval() / 30;
}

void ShortPause()
{
    // A monotonic clock, so the wait also ends when it spans midnight.
    QElapsedTimer timer;
    timer.start();
    const int ms = ShortPauseMilliseconds();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, qMax(1, ms));
    } while (timer.elapsed() < ms);
}
