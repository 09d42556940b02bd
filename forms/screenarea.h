#pragma once
// A window opens inside the available area of its screen (the screen less the desktop's task
// bars), whatever place it was given: a stored place, the designed place, a place centred on
// another window. Where its frame (title bar and borders; before the desktop has framed the
// window, a common desktop's frame is counted, with wider borders round a window that can be
// resized) would reach past the area, it is moved in, only as far as needed; a window larger
// than the area stands at the area's top left. The place is kept inside while the window
// opens (a place set in its show event too), and once more when the desktop frames it later
// with another frame than the one counted; a place the user moves it to later is the user's. The layout builder gives every window it lays
// out this behaviour (given any widget of it: the rule applies to its window).
class QWidget;
class QRect;
class QMargins;

namespace forms {

void KeepInsideTheScreen(QWidget* widget);

// The frame counted round a window that the desktop has not framed yet: a fixed-size one's,
// and that window's (wider borders where it can be resized).
QMargins AssumedWindowFrame();
QMargins AssumedWindowFrame(const QWidget* window);

// The frame the desktop has drawn round the window: none before it has framed it.
QMargins RealWindowFrame(const QWidget* window);

// A window's frame (its outer rectangle) moved inside the area, only as far as needed.
QRect FrameInside(const QRect& frame, const QRect& area);

} // namespace forms
