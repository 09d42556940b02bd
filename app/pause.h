#pragma once
// No handler waits for events, and no order or timing of the user's acts runs a handler in
// a freed or closed window. Decided once, for every window of the program, by one
// application-wide guard that the application object installs when it is made.
//
// 1. No handler lets events run. What a handler changes is repainted, and the steps that
//    follow it run, by the event loop once the handler has returned. The only loops left
//    inside handlers are the modal ones (a prompt, a dialog, a picker shown modally until
//    it closes: RunUntilClosed), where nothing but the modal window takes input.
// 2. A window whose close was accepted takes nothing further: a click, key, wheel turn,
//    shortcut, drop, typed text, a second close or an activation aimed at it (or at any
//    widget in it) is dropped. It is deleted once no handler can be under it: a deferred
//    delete delivered while a nested loop runs (a modal window's, a menu's, a drag's) is
//    held, and carried out from the main loop. The window registry no longer finds it.
//    A window busy with work whose end comes back later (WindowBusy) takes no input until
//    the end has come; the text the input method types meanwhile (what it shows converting
//    and what it commits: typing, not an act) waits and reaches its box, in order, once the
//    window is free (none of it where the window closed meanwhile).
// 3. Input that the user made before a handler changed what a window shows is dropped:
//    a handler that replaces a window's rows or record (a list read again, a row made or
//    deleted, another record shown by the program) calls DropWaitingInput(window). The
//    change counts as shown once the loop has turned after that handler (the change
//    painted) and the platform has drawn it (on X: the server has answered a request made
//    after the drawing). The clicks, keys and wheel turns that the platform hands to that
//    window are judged by the time the platform gives them (on X the server's): made before
//    the change was shown, they are dropped, however late the loop reads them, since they
//    were aimed at what the window showed before; made after it, they are taken, however
//    slow the loop is to go round, and so is everything handed over after them. But once
//    input made before the change was shown was dropped, what the user did after it within
//    a glance (GlanceMs) of the showing followed it blind (a click on row 3 dropped, then a
//    click into a box, a password typed and 適用 for row 3's record): it is dropped too. The
//    span is the change's own: a dropped input does not lengthen it, so input made a glance
//    after the window was shown is taken, whatever was dropped before it, and no run of keys
//    keeps a window deaf. The window tells the user, in a line over its foot that goes after
//    a while, that it took none of what it dropped. A double click on a button whose first
//    click changed what the window shows (新規作成) is one act: its second click is dropped.
//    Input that
//    carries no time (a drop) is dropped until the loop has gone round twice after the
//    handler. A second 新規作成 queued behind the first makes no second row; a click on
//    row 3 made while the list was read again selects nothing; text typed meanwhile goes
//    nowhere; a click on a row of the new list is taken.
//    A button released whose press was taken is never dropped (no button stays down).
//    Only what reaches the window through its platform window is judged: what the program
//    sends to a widget itself, and the tests' own clicks and keys, are not.

#include <QEvent>
#include <QPointer>

class QWidget;

// The least time a person takes to see what a window shows and to act on it: input made
// sooner after a change was drawn, once input made before it was dropped, followed the
// dropped input without its maker having seen the window as it is now; a window shown by
// the program itself is not turned to sooner.
constexpr qint64 GlanceMs = 200;

// The window of w has changed what it shows (see 3. above): input already waiting for it
// is dropped.
void DropWaitingInput(QWidget* w);

// A window the program showed by itself, in answer to no act of the user's (a notice raised
// late, platform/prompt.h): the input the platform hands to it that the user made before
// they can have seen it (a glance after it was drawn) was aimed at what lay beneath, and is
// dropped without a word (the user did nothing to it).
void ShownByItself(QWidget* w);

// A window busy with work of its own whose end comes back later (the keyring's answer, a
// mail's send): while a WindowBusy of it lives, the window takes no input of the user's
// (IsUserInput), as a closed one takes none; a button released whose press it took is let
// through, and the input method's text waits for the window's end of work (see 2. above). The callback that takes the answer holds it, so the window is free again once
// the answer has been handled, or once the callback is dropped unrun.
class WindowBusy {
public:
    explicit WindowBusy(QWidget* window);
    ~WindowBusy();
    WindowBusy(const WindowBusy&) = delete;
    WindowBusy& operator=(const WindowBusy&) = delete;

private:
    QPointer<QWidget> m_window;
};

// Whether a WindowBusy of the window lives.
bool WindowIsBusy(const QWidget* window);

// Whether input the user made on the window now would go with input dropped before it (see
// 3. above: the user cannot have seen that drop yet).
bool FollowsADrop(const QWidget* window);

// Whether the window's close was accepted and it goes (a registry must not hand it out
// again).
bool WindowGoes(const QWidget* window);

// Shows the window (already made application-modal by the caller) and waits until it has
// closed or is gone; the modal loop of a picker. The window is deleted afterwards, by the
// main loop, where it deletes on close.
void RunUntilClosed(QWidget* window);

// Runs the program's main event loop (the level at which closed windows are deleted).
int RunMainLoop();

// Deletes at once the closed windows still waiting for the main loop (a test's end).
void DeleteClosedWindows();

// Whether an event is the user's own input to a window: a click, key, wheel turn, context
// menu, typed text, shortcut, touch, drag over it or drop (what a closed window or one busy
// with its own work takes no more of).
bool IsUserInput(QEvent::Type type);
