#pragma once
// The input method in every window with fields, held in one place.
//
// 1. A conversion shown but not yet committed (the input method's pre-edit text, underlined
//    in the box) is committed, once, before anything reads the fields without taking the
//    focus: a click on a toolbar button, a menu, a list or any button that takes no focus
//    (送信, 印刷, 出力, 適用 ...), a shortcut, the close box, FieldWindow::apply(). Where the
//    focus moves (a click into another box, another window shown) the same commit runs, as
//    Qt asks the platform's input method for it there. The platform's input method is asked
//    first, as it is asked to commit (some send the conversion as committed text then) and
//    then as it is reset (fcitx5 sends it only then; others forget it); where it sent nothing
//    (no platform input method, as offscreen, or one that forgot it), the frame commits the
//    pre-edit text it saw last in the box itself. Either way the text is typed once. A
//    pre-edit text the box no longer shows (the box filled again since) is never committed.
//    Where the platform committed it and a key that commits it too (Enter) was made before
//    the click but is still on its way to the input method (fcitx5 takes keys over its own
//    connection, so a click read with them is handled first), the input method's answer,
//    the same text again, is dropped wherever the focus is by then: it is the input
//    method's next text, with no key made since.
// 2. A field its table marks input method off (Ime::Off) takes the keys directly,
//    half-width, whatever state the desktop's input method is in: it answers the input
//    method that it takes none (Qt's own boxes say they take it whatever their attribute
//    says), and keeps Qt::WA_InputMethodEnabled off and the hints of Latin input through
//    every change of its state (read-only and writable again, disabled and enabled, shown,
//    focused), telling the platform again where it has the focus. A box of Qt's own dialogs
//    takes its hints from the dialog: they are set there (the prompt service's masked
//    question keeps its input method off so).
// 3. A box that takes no typing in its state (read-only: a locked title, a box only shown, a
//    box filled from a list or by its arrows; a list or spin box whose edit part is so) takes
//    no text from the input method either: it answers the platform that it takes none, so
//    that the desktop's input method is off there while it is so and on again once it takes
//    typing, and whatever text the input method sends it, committed or shown converting, is
//    dropped (nor does 1. commit a conversion into it). Pastes and drops it refuses as Qt's
//    read-only boxes do. This holds for every box of the program, wherever it was made.
// The application-wide parts are installed when the application object is made.

class QWidget;

namespace forms {

// Commits the conversion the input method shows in the focused box, if any (see 1.).
void CommitPendingInput();

// Keeps the input method off in w (see 2.); a combo's edit part with it.
void KeepInputMethodOff(QWidget* w);
bool InputMethodKeptOff(const QWidget* w);

} // namespace forms
