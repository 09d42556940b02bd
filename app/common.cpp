/*
 * Wraps Prompt::message in the program's standard questions and notices, maps an exception to the
 * cause a message box may show, and sets and restores BusyPointer's wait cursor.
 */
#include "app/common.h"

#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"

#include <QApplication>

#include <new>

int AskYesNo(const QString& text, QWidget* parent)
{
    const int answer = Prompt::message(parent, text, msg::YesNo | msg::Critical | msg::DefaultButton2,
                                       QStringLiteral("確認画面"));
    // Any answer but Yes, a closed box included, gives 1.
    return answer == msg::Yes ? 0 : 1;
}

void ShowNotice(const QString& text, const QString& title, QWidget* parent)
{
    // The answer is discarded, so every button leads on the same way.
    Prompt::message(parent, text, msg::CancelTryContinue | msg::Critical | msg::DefaultButton2,
                    title);
}

bool AskToRegisterEdits(QWidget* parent)
{
    return Prompt::message(parent, QStringLiteral("内容が変更されていますが、登録しますか？"),
                           msg::YesNo | msg::Exclamation, QStringLiteral("登録確認"))
        == msg::Yes;
}

void ShowWarning(const QString& text, QWidget* parent)
{
    ShowNotice(text, QStringLiteral("警告"), parent);
}

QString FaultCauseText(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("メモリが足りません。");
    if (const auto* database = dynamic_cast<const db::DbError*>(&e))
        return database->message();
    if (const auto* book = dynamic_cast<const xlsx::Error*>(&e))
        return book->cause();
    // Other exceptions give "", so ReportEscapedFault shows only its fixed first line.
    return {};
}

BusyPointer::BusyPointer()
{
    // Override cursors stack in Qt, so nested BusyPointers each undo only their own.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer()
{
    QApplication::restoreOverrideCursor();
}
