#pragma once
// Every message box and standard dialog of the program goes through here. A message box
// is described the way the program's messages are documented: a style number made of
// buttons + icon + default button (e.g. 276 = Yes/No, critical icon, second button default)
// and a title; the answer is the classic result code (6 = Yes, 7 = No, ...).
//
// Tests switch the service to test mode: nothing is shown, queued answers are returned
// (or the default button when none is queued), and every request is recorded; a notice is
// recorded as told (late), its default button its answer, and takes no queued answer.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace msg {

// Buttons (style & 7)
constexpr int OkOnly = 0;
constexpr int OkCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int CancelTryContinue = 6;
// Icons (style & 0x70)
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
// Default button (style & 0x300)
constexpr int DefaultButton1 = 0;
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;

// Answers
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
constexpr int TryAgain = 10;
constexpr int Continue = 11;

} // namespace msg

struct PromptRecord {
    QString text;
    QString title;
    int style = 0;
    QList<int> buttons;  // answer codes of the buttons, left to right
    int defaultAnswer = 0;
    int answer = 0;
    bool late = false; // a notice (Prompt::notice): told, not asked
};

class Prompt {
public:
    // Shows a message box; returns the answer code of the button pressed (Esc gives
    // Cancel where the box has one, otherwise the box cannot be dismissed with Esc). Once
    // answered, the focus goes back to the window the box belongs to (the parent's, else the
    // one active when it was asked), never to a notice that came meanwhile.
    static int message(QWidget* parent, const QString& text, int style, const QString& title);

    // A message the program raises by itself, later than the act that caused it (a keyring's
    // late answer, a program that did not start, a send's end, any work whose end comes back
    // later): it never takes what the user does in the window they work in. It stands in the
    // lower corner of the screen without taking the focus and blocks no window; a key, click
    // or Enter made for another window goes on reaching it, and input the user made before
    // they can have seen the notice (a glance after it was drawn) is dropped where it falls
    // on it. It stays in sight, above the windows the user works in, until the user turns to
    // it and closes it (a click in another window never hides it); the focus then goes back
    // where the user left it. Several notices stand one above the other in the corner. The text says what it is about. Returns at once; about: the
    // window it concerns (its screen), or none. An answer the user's own act in its handler
    // asks for (a question, a refusal) goes through message().
    static void notice(QWidget* about, const QString& text, int style, const QString& title);

    // The buttons of a style, left to right, and the default one.
    static QList<int> buttonsOf(int style);
    static int defaultAnswerOf(int style);
    static QString buttonText(int answer);

    // Standard dialogs. An empty result means cancelled.
    static QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter);
    // Several existing files chosen at once, full paths in the dialog's order.
    static QStringList openFileNames(QWidget* parent, const QString& caption,
                                     const QString& dir, const QString& filter);
    // confirmOverwrite false: the dialog does not ask about an existing file (the caller
    // asks its own question).
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter, bool confirmOverwrite = true);
    static std::optional<QColor> color(QWidget* parent, const QColor& initial);
    static std::optional<QFont> font(QWidget* parent, const QFont& initial);
    // A one-line answer typed into a masked box (a password); nothing when cancelled. The
    // answer is never recorded. The box takes no input method (forms/inputmethod.h: typed
    // keys land as they are, never shown converting).
    static std::optional<QString> secretText(QWidget* parent, const QString& text,
                                             const QString& title);

    // The same question raised later than the act that caused it (a send's password, asked
    // once the keyring has answered): asked at once where the user still works in the window
    // that asked (they wait on it), else shown as a notice is, without the focus, until the
    // user turns to it. done gets the answer, now or when the user has answered.
    static void secretTextLater(QWidget* asking, const QString& text, const QString& title,
                                std::function<void(const std::optional<QString>& answer)> done);

    // Whether a question raised later for the window (secretTextLater) is shown and waits
    // for the user's answer.
    static bool questionWaits(const QWidget* asking);

    // --- test seam ---
    static void setTestMode(bool on);
    static bool testMode();
    static void queueAnswer(int answer);
    static void queueFileName(const QString& path); // "" answers cancel
    static void queueFileNames(const QStringList& paths); // none answers cancel
    static void queueColor(std::optional<QColor> color);
    static void queueFont(std::optional<QFont> font);
    static void queueSecretText(std::optional<QString> answer); // nothing answers Cancel
    static QList<PromptRecord> asked();      // every message box since the last reset
    static QStringList askedDialogs();       // captions of the standard dialogs asked
                                             // (a masked box: its title, a blank, its text)
    static PromptRecord last();
    static QFont askedFont();                // the font the last font dialog started on
    static int pendingAnswers();
    static void reset();
};
