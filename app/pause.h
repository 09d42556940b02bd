#pragma once
// Letting the window events run inside a handler that goes on afterwards (ShortPause, a
// list scrolled step by step), without letting anything run under the handler that would
// end its window or start a second action of it.
//
// While such a pause runs:
// - repaints, moves, activations, timers and the program's own posted calls run as ever;
// - the user's clicks, keys, wheel turns and typed text stay in the platform's queue and
//   are handled in their order once the handler has returned; one that reaches a window
//   all the same (posted by the program) is kept and handed on then, in its place;
// - a window's close (its close box, or close() from a timer or a posted call) is kept
//   and carried out once, when the handler has returned: the window stays whole for the
//   handler, and is asked its closing question, saves and goes only afterwards.
// "The handler has returned" is when no pause runs any more and the program's events are
// handled by the event loop that ran the handler (not by a modal one it opened since).
//
// Why a filter and not only QEventLoop::ExcludeUserInputEvents: that flag holds back the
// user's input from the window system, but not what is posted, nor a close that the
// platform hands on as no input (a close box), nor a close() run by a timer. A close
// accepted during a pause deletes its window with deleteLater(), and Qt (6.4) delivers that
// deferred delete in the pause's very next processEvents (it was posted one handler deeper
// than the pause), while the handler that paused still runs for the window: the close
// itself must wait. A deferred delete cannot be held once posted (a second deleteLater()
// after a swallowed one is dropped, and the window would never go).

#include <QEvent>

// Lets the events waiting run, holding back as above: for the given time (at least one
// round), or once when ms is 0.
void LetEventsRun(int ms = 0);

// Whether an event is the user's own input to a window: a click, key, wheel turn, context
// menu or typed text (what a pause holds back).
bool IsUserInput(QEvent::Type type);
