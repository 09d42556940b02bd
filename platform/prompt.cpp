#include "platform/prompt.h"

#include "platform/filedialog.h"
#include "platform/fontdialog.h"

#include "forms/inputmethod.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

namespace {

struct State {
    bool testMode = false;
    QQueue<int> answers;
    QQueue<QString> fileNames;
    QQueue<QStringList> fileLists;
    QQueue<std::optional<QColor>> colors;
    QQueue<std::optional<QFont>> fonts;
    QFont fontAsked;
    QQueue<std::optional<QString>> secrets;
    QList<PromptRecord> asked;
    QStringList dialogs;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

QList<int> Prompt::buttonsOf(int style)
{
    switch (style & 7) {
    case msg::OkCancel:
        return {msg::Ok, msg::Cancel};
    case msg::AbortRetryIgnore:
        return {msg::Abort, msg::Retry, msg::Ignore};
    case msg::YesNoCancel:
        return {msg::Yes, msg::No, msg::Cancel};
    case msg::YesNo:
        return {msg::Yes, msg::No};
    case msg::RetryCancel:
        return {msg::Retry, msg::Cancel};
    case msg::CancelTryContinue:
        return {msg::Cancel, msg::TryAgain, msg::Continue};
    default:
        return {msg::Ok};
    }
}

int Prompt::defaultAnswerOf(int style)
{
    const QList<int> buttons = buttonsOf(style);
    int index = (style & 0x300) >> 8;
    if (index >= buttons.size())
        index = 0;
    return buttons[index];
}

QString Prompt::buttonText(int answer)
{
    switch (answer) {
    case msg::Ok:
        return "OK";
    case msg::Cancel:
        return "キャンセル";
    case msg::Abort:
        return "中止(&A)";
    case msg::Retry:
        return "再試行(&R)";
    case msg::Ignore:
        return "無視(&I)";
    case msg::Yes:
        return "はい(&Y)";
    case msg::No:
        return "いいえ(&N)";
    case msg::TryAgain:
        return "再実行(&T)";
    case msg::Continue:
        return "続行(&C)";
    }
    return QString();
}

int Prompt::message(QWidget* parent, const QString& text, int style, const QString& title)
{
    PromptRecord rec;
    rec.text = text;
    rec.title = title;
    rec.style = style;
    rec.buttons = buttonsOf(style);
    rec.defaultAnswer = defaultAnswerOf(style);

    State& s = state();
    if (s.testMode) {
        int answer = rec.defaultAnswer;
        if (!s.answers.isEmpty())
            answer = s.answers.dequeue();
        // An answer the box does not offer counts as its cancel / default.
        if (!rec.buttons.contains(answer))
            answer = rec.buttons.contains(msg::Cancel) ? msg::Cancel : rec.defaultAnswer;
        rec.answer = answer;
        s.asked.append(rec);
        return answer;
    }

    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (style & 0x70) {
    case msg::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case msg::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case msg::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case msg::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QList<QPair<QAbstractButton*, int>> map;
    for (int answer : rec.buttons) {
        // One role for all buttons keeps them in the documented order.
        QPushButton* b = box.addButton(buttonText(answer), QMessageBox::ActionRole);
        map.append({b, answer});
        if (answer == rec.defaultAnswer)
            box.setDefaultButton(b);
        if (answer == msg::Cancel || (rec.buttons.size() == 1))
            box.setEscapeButton(b);
    }
    // The hourglass of a long step does not hang over a question.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    int answer = rec.buttons.contains(msg::Cancel) ? msg::Cancel : rec.defaultAnswer;
    for (const auto& [button, code] : map)
        if (box.clickedButton() == button)
            answer = code;
    rec.answer = answer;
    s.asked.append(rec);
    if (s.asked.size() > 200)
        s.asked.removeFirst();
    return answer;
}

QString Prompt::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter)
{
    State& s = state();
    s.dialogs << caption;
    if (s.testMode)
        return s.fileNames.isEmpty() ? QString() : s.fileNames.dequeue();
    const auto dialog = MakeFileDialog(parent, caption, dir, filter, FileDialogKind::Open);
    return ChooseFiles(*dialog).value(0);
}

QStringList Prompt::openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter)
{
    State& s = state();
    s.dialogs << caption;
    if (s.testMode)
        return s.fileLists.isEmpty() ? QStringList() : s.fileLists.dequeue();
    const auto dialog = MakeFileDialog(parent, caption, dir, filter, FileDialogKind::OpenMany);
    return ChooseFiles(*dialog);
}

QString Prompt::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter, bool confirmOverwrite)
{
    State& s = state();
    s.dialogs << caption;
    if (s.testMode)
        return s.fileNames.isEmpty() ? QString() : s.fileNames.dequeue();
    const auto dialog = MakeFileDialog(parent, caption, dir, filter, FileDialogKind::Save, confirmOverwrite);
    return ChooseFiles(*dialog).value(0);
}

std::optional<QColor> Prompt::color(QWidget* parent, const QColor& initial)
{
    State& s = state();
    s.dialogs << "color";
    if (s.testMode)
        return s.colors.isEmpty() ? std::nullopt : s.colors.dequeue();
    // Qt's own dialog, as the file and font dialogs: a desktop's own speaks the desktop's
    // language
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

std::optional<QFont> Prompt::font(QWidget* parent, const QFont& initial)
{
    State& s = state();
    s.dialogs << "font";
    s.fontAsked = initial;
    if (s.testMode)
        return s.fonts.isEmpty() ? std::nullopt : s.fonts.dequeue();
    const auto dialog = MakeFontDialog(parent, initial);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    QFont f = dialog->selectedFont();
    // a family left as it was comes back by the names it was asked with
    if (f.family() == FontDialogStart(initial).family())
        f.setFamilies(initial.families());
    // and a size left as it was as asked (the dialog lists whole points)
    if (initial.pointSizeF() > 0 && f.pointSize() == qRound(initial.pointSizeF()))
        f.setPointSizeF(initial.pointSizeF());
    return f;
}

std::optional<QString> Prompt::secretText(QWidget* parent, const QString& text,
                                          const QString& title)
{
    State& s = state();
    s.dialogs << title + QLatin1Char(' ') + text;
    if (s.testMode)
        return s.secrets.isEmpty() ? std::nullopt : s.secrets.dequeue();
    QInputDialog box(parent);
    box.setWindowTitle(title);
    box.setLabelText(text);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Password);
    // A secret is never shown in clear, nor converted: the box takes the keys directly, as
    // the fields marked input method off do, whatever the desktop's input method is set to.
    if (auto* answerBox = box.findChild<QLineEdit*>())
        forms::KeepInputMethodOff(answerBox);
    box.setOkButtonText(buttonText(msg::Ok));
    box.setCancelButtonText(buttonText(msg::Cancel));
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int rc = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    if (rc != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void Prompt::setTestMode(bool on)
{
    state().testMode = on;
}

bool Prompt::testMode()
{
    return state().testMode;
}

void Prompt::queueAnswer(int answer)
{
    state().answers.enqueue(answer);
}

void Prompt::queueFileName(const QString& path)
{
    state().fileNames.enqueue(path);
}

void Prompt::queueFileNames(const QStringList& paths)
{
    state().fileLists.enqueue(paths);
}

void Prompt::queueColor(std::optional<QColor> color)
{
    state().colors.enqueue(color);
}

void Prompt::queueFont(std::optional<QFont> font)
{
    state().fonts.enqueue(font);
}

void Prompt::queueSecretText(std::optional<QString> answer)
{
    state().secrets.enqueue(answer);
}

QList<PromptRecord> Prompt::asked()
{
    return state().asked;
}

QStringList Prompt::askedDialogs()
{
    return state().dialogs;
}

QFont Prompt::askedFont()
{
    return state().fontAsked;
}

PromptRecord Prompt::last()
{
    return state().asked.isEmpty() ? PromptRecord() : state().asked.last();
}

int Prompt::pendingAnswers()
{
    return state().answers.size();
}

void Prompt::reset()
{
    State& s = state();
    s.answers.clear();
    s.fileNames.clear();
    s.fileLists.clear();
    s.colors.clear();
    s.fonts.clear();
    s.secrets.clear();
    s.asked.clear();
    s.dialogs.clear();
    s.fontAsked = QFont();
}
