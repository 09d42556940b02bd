#include "platform/prompt.h"

#include "platform/filedialog.h"
#include "platform/fontdialog.h"

#include "forms/inputmethod.h"

#include "app/pause.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QCursor>
#include <QElapsedTimer>
#include <QWindow>
#include <QPointer>
#include <QQueue>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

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
    // the questions raised later shown now, each with the window that asked
    QList<QPair<QPointer<QWidget>, QPointer<QWidget>>> waiting;
};

State& state()
{
    static State s;
    return s;
}

void record(const PromptRecord& rec)
{
    State& s = state();
    s.asked.append(rec);
    if (!s.testMode && s.asked.size() > 200)
        s.asked.removeFirst();
}

// A message box with the style's icon and buttons; the buttons with their answers.
QList<QPair<QAbstractButton*, int>> fillBox(QMessageBox& box, const PromptRecord& rec)
{
    box.setWindowTitle(rec.title);
    box.setText(rec.text);
    switch (rec.style & 0x70) {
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
        QPushButton* b = box.addButton(Prompt::buttonText(answer), QMessageBox::ActionRole);
        map.append({b, answer});
        if (answer == rec.defaultAnswer)
            box.setDefaultButton(b);
        if (answer == msg::Cancel || (rec.buttons.size() == 1))
            box.setEscapeButton(b);
    }
    return map;
}

const char* const NoticeProperty = "lateNotice";

bool isNotice(const QWidget* w)
{
    return w && w->property(NoticeProperty).toBool();
}

// Whether the focus should go to the window: it stands elsewhere, and, where only a stray
// focus is taken back, on no window, a notice or a window that has gone (never on a window
// the program opened meanwhile).
bool focusElsewhere(const QPointer<QWidget>& back, bool onlyStray)
{
    if (!back || !back->isVisible())
        return false;
    QWidget* active = QApplication::activeWindow();
    if (active == back)
        return false;
    return !onlyStray || !active || isNotice(active) || !active->isVisible();
}

// Puts the focus on the window, now and once more after the desktop has handled what went
// before (a window closed: it may have chosen another).
void activateAgain(const QPointer<QWidget>& back, bool onlyStray = false)
{
    if (focusElsewhere(back, onlyStray))
        back->activateWindow();
    QTimer::singleShot(0, back, [back, onlyStray] {
        if (focusElsewhere(back, onlyStray))
            back->activateWindow();
    });
}

// A question of the user's own just answered (Prompt::message, Prompt::secretText): the window
// it belongs to and when it was answered. A desktop that puts the focus on a notice as the
// question goes (a notice that came while it was open stands next in the desktop's order)
// has it given back to that window: the user did not turn to the notice.
struct AnsweredQuestion {
    QPointer<QWidget> backTo;
    QElapsedTimer at;
};

AnsweredQuestion& answeredQuestion()
{
    static AnsweredQuestion answered;
    return answered;
}

// The window the user works in now: the active one, where it is no notice.
QWidget* userWindowNow()
{
    QWidget* active = QApplication::activeWindow();
    return active && !isNotice(active) ? active : nullptr;
}

// A modal question has been answered: the focus goes back to the window it belongs to (its
// parent's, else the one the user was in when it was asked), never to a notice.
void questionAnswered(QWidget* parent, const QPointer<QWidget>& askedFrom)
{
    AnsweredQuestion& answered = answeredQuestion();
    answered.backTo = parent ? parent->window() : askedFrom.data();
    // (under a window still shown modally the focus stays in that window)
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != answered.backTo)
        answered.backTo = modal;
    answered.at.start();
    activateAgain(answered.backTo, true);
}

// Keeps the window the user works in while a notice is shown (the last active window of the
// program that is no notice), and gives it the focus again when the user closes the notice
// they turned to: the desktop would give it to another window (the notice's group, the
// window below), where the keys typed next would land. A platform that activates the notice
// as it shows (one that does not hear that it is shown without activating), or as a question
// of the user's goes, is not the user turning to it: the focus goes back at once. The user
// turns to it with the pointer brought over it, or once they can have seen it (a glance
// after it showed, or after their question went: the keyboard).
class FocusReturn : public QObject {
public:
    explicit FocusReturn(QWidget* notice) : QObject(notice), m_notice(notice)
    {
        noteUserWindow();
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { noteUserWindow(); });
        notice->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_notice)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            m_shown.start();
            m_pointerAtShow = QCursor::pos();
            break;
        case QEvent::WindowActivate: {
            // (a pointer that rested where the notice came is no turn of the user's)
            const QPoint pointer = QCursor::pos();
            if (m_notice->frameGeometry().contains(pointer) && pointer != m_pointerAtShow)
                break; // the user turned to it with the mouse
            const AnsweredQuestion& answered = answeredQuestion();
            if (m_shown.isValid() && !m_shown.hasExpired(GlanceMs))
                giveBack(); // activated by the platform as it showed
            else if (answered.backTo && answered.at.isValid() && !answered.at.hasExpired(GlanceMs))
                activateAgain(answered.backTo, true); // by the desktop, as the user's question went
            break;
        }
        case QEvent::Hide:
            // closed by the user who had turned to it: the platform has put the focus on no
            // window of the program yet, or it still stands on the notice
            if (QWidget* active = QApplication::activeWindow(); !active || active == m_notice)
                giveBack();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void noteUserWindow()
    {
        QWidget* active = QApplication::activeWindow();
        if (active && !isNotice(active))
            m_userWindow = active;
    }

    void giveBack()
    {
        QPointer<QWidget> back = m_userWindow;
        if ((!back || !back->isVisible()) && answeredQuestion().backTo)
            back = answeredQuestion().backTo; // the user's question went meanwhile
        activateAgain(back);
    }

    QWidget* m_notice;
    QPointer<QWidget> m_userWindow;
    QElapsedTimer m_shown;
    QPoint m_pointerAtShow;
};

// The notices shown now, as the desktop frames them (one not framed yet with the frame
// allowed for).
QList<QRect> shownNotices(const QWidget* besides, int frame, int title)
{
    QList<QRect> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != besides && isNotice(top) && top->isVisible())
            shown << (top->frameGeometry() != top->geometry()
                          ? top->frameGeometry()
                          : top->geometry().adjusted(-frame, -title, frame, frame));
    return shown;
}

// Puts a notice in the lower right corner of the screen, over the others shown there: a
// column of them going up from the corner, the next column to the left of a full one, so
// that each stands in sight, never on another.
void placeInTheCorner(QWidget* box, QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const int frame = 8, title = 32; // the desktop's frame round it, allowed for
    const int margin = 8, gap = 6;
    const QList<QRect> shown = shownNotices(box, frame, title);
    const QSize outer = box->size() + QSize(2 * frame, title + frame);
    int columnRight = room.right() - margin;
    int columnLeft = columnRight - outer.width() + 1;
    QRect slot(QPoint(columnLeft, room.bottom() - margin - outer.height() + 1), outer);
    for (int tries = 0; tries <= shown.size() * 2; ++tries) {
        const auto hit = std::find_if(shown.begin(), shown.end(), [&](const QRect& r) {
            return r.adjusted(-gap, -gap, gap, gap).intersects(slot);
        });
        if (hit == shown.end())
            break;
        columnLeft = qMin(columnLeft, hit->left());
        slot.moveBottom(hit->top() - gap - 1);
        if (slot.top() >= room.top())
            continue;
        // the column is full: the next one to its left, from the foot again
        columnRight = columnLeft - gap - 1;
        columnLeft = columnRight - outer.width() + 1;
        slot.moveTopLeft(QPoint(columnLeft, room.bottom() - margin - outer.height() + 1));
        if (slot.left() < room.left()) {
            // no room left: over the others, each one further in from the corner
            const int step = 24 * int(shown.size() % 12 + 1);
            slot.moveBottomRight(QPoint(room.right() - margin - step, room.bottom() - margin - step));
            break;
        }
    }
    box->move(qMax(room.left(), slot.left() + frame), qMax(room.top(), slot.top() + title));
}

// A box the program shows by itself: placed once it has taken its size, as it shows (a
// message box sizes itself to its text only then).
template <class Box>
class LateBox : public Box {
public:
    explicit LateBox(QScreen* screen) : m_screen(screen) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        Box::showEvent(event);
        if (event->spontaneous() || m_placed)
            return;
        m_placed = true;
        placeInTheCorner(this, m_screen);
    }

private:
    QPointer<QScreen> m_screen;
    bool m_placed = false;
};

// The screen of the window a notice concerns, else the user's.
QScreen* noticeScreen(QWidget* about)
{
    QWidget* near = about ? about->window() : QApplication::activeWindow();
    return near && near->isVisible() ? near->screen() : QGuiApplication::primaryScreen();
}

// Shows a box the program raises by itself, later than the act that caused it: non-modal,
// without taking the focus as it shows, in the lower right corner of the screen of the window
// it concerns (else the user's) above the other notices there, kept above the windows the
// user works in until they close it (a click in another window, one filling the screen
// included, never hides it), the input the user made before they could see it dropped, and
// the focus given back where the user left it when they close it. It goes once closed.
void showAsNotice(QDialog* box)
{
    box->setObjectName(QStringLiteral("LateNotice"));
    box->setProperty(NoticeProperty, true);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    new FocusReturn(box);
    box->show();
    ShownByItself(box); // what the user made for what lay beneath before they could see it
}

// A masked box asking for a secret, its answer never converted.
void fillSecretBox(QInputDialog& box, const QString& text, const QString& title)
{
    box.setWindowTitle(title);
    box.setLabelText(text);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Password);
    // A secret is never shown in clear, nor converted: the box takes the keys directly, as
    // the fields marked input method off do, whatever the desktop's input method is set to.
    if (auto* answerBox = box.findChild<QLineEdit*>())
        forms::KeepInputMethodOff(answerBox);
    box.setOkButtonText(Prompt::buttonText(msg::Ok));
    box.setCancelButtonText(Prompt::buttonText(msg::Cancel));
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

// A message box described: its text, title, style, buttons and default answer.
static PromptRecord described(const QString& text, int style, const QString& title)
{
    PromptRecord rec;
    rec.text = text;
    rec.title = title;
    rec.style = style;
    rec.buttons = Prompt::buttonsOf(style);
    rec.defaultAnswer = Prompt::defaultAnswerOf(style);
    return rec;
}

int Prompt::message(QWidget* parent, const QString& text, int style, const QString& title)
{
    PromptRecord rec = described(text, style, title);

    State& s = state();
    if (s.testMode) {
        int answer = rec.defaultAnswer;
        if (!s.answers.isEmpty())
            answer = s.answers.dequeue();
        // An answer the box does not offer counts as its cancel / default.
        if (!rec.buttons.contains(answer))
            answer = rec.buttons.contains(msg::Cancel) ? msg::Cancel : rec.defaultAnswer;
        rec.answer = answer;
        record(rec);
        return answer;
    }

    QMessageBox box(parent);
    const QList<QPair<QAbstractButton*, int>> map = fillBox(box, rec);
    // The hourglass of a long step does not hang over a question.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const QPointer<QWidget> askedFrom = userWindowNow();
    box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    questionAnswered(parent, askedFrom);
    int answer = rec.buttons.contains(msg::Cancel) ? msg::Cancel : rec.defaultAnswer;
    for (const auto& [button, code] : map)
        if (box.clickedButton() == button)
            answer = code;
    rec.answer = answer;
    record(rec);
    return answer;
}

void Prompt::notice(QWidget* about, const QString& text, int style, const QString& title)
{
    PromptRecord rec = described(text, style, title);
    rec.answer = rec.defaultAnswer;
    rec.late = true;
    record(rec);
    if (state().testMode)
        return;

    // No parent: it outlives the window it concerns, and stands over no window's controls.
    auto* box = new LateBox<QMessageBox>(noticeScreen(about));
    fillBox(*box, rec);
    showAsNotice(box);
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
    fillSecretBox(box, text, title);
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const QPointer<QWidget> askedFrom = userWindowNow();
    const int rc = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    questionAnswered(parent, askedFrom);
    if (rc != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void Prompt::secretTextLater(QWidget* asking, const QString& text, const QString& title,
                             std::function<void(const std::optional<QString>&)> done)
{
    State& s = state();
    // the user waits in the window that asked: asked there and then
    if (s.testMode || (asking && asking->window()->isActiveWindow()))
        return done(secretText(asking, text, title));
    s.dialogs << title + QLatin1Char(' ') + text;
    auto* box = new LateBox<QInputDialog>(noticeScreen(asking));
    s.waiting.append({box, asking});
    fillSecretBox(*box, text, title);
    QObject::connect(box, &QDialog::finished, box, [box, done](int result) {
        done(result == QDialog::Accepted ? std::optional<QString>(box->textValue()) : std::nullopt);
    });
    showAsNotice(box);
}

bool Prompt::questionWaits(const QWidget* asking)
{
    State& s = state();
    s.waiting.removeIf([](const auto& shown) { return !shown.first || !shown.first->isVisible(); });
    return asking && std::any_of(s.waiting.cbegin(), s.waiting.cend(),
                                 [asking](const auto& shown) { return shown.second == asking; });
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
