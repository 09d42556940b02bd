#pragma once
// Message boxes that every window uses.
#include <QString>

#include <exception>

class QWidget;

// Yes/No question titled "確認画面", critical icon, No as default; 0 when the answer is
// Yes, 1 otherwise.
int AskYesNo(const QString& text, QWidget* parent = nullptr);
// The question whether to register edits not yet saved ("内容が変更されていますが、登録しま
// すか？", titled "登録確認", Yes/No); true when the answer is Yes.
bool AskToRegisterEdits(QWidget* parent);
// Notice box with the caller's title (critical icon; Cancel / Try again / Continue, the
// second the default). Whatever closes it, the caller goes on the same way.
void ShowNotice(const QString& text, const QString& title, QWidget* parent = nullptr);
// The same box titled "警告".
void ShowWarning(const QString& text, QWidget* parent = nullptr);
// What a message box says of a fault no handler foresaw: its cause in the user's words
// where there are some (no memory left, the database's or the workbook's cause), "" for
// any other (a library's or the program's own words, which go to the error log only).
QString FaultCauseText(const std::exception& e);
// The hourglass pointer for the life of the object; the pointer comes back whatever
// happens (a message box shown meanwhile has the normal pointer).
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
