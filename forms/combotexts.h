#pragma once
// A list shows its texts whole. The edit part of a list that lacks room for its text shows
// the text's beginning, not its end, after the text was set (a load), a pick from the list
// and when the focus leaves it; the opened list is as wide as its longest entry (and never
// narrower than the list itself), within the screen, and stands by its box: its left edge at
// the box's, moved left only as far as it must to end at the screen's right edge (a list
// whose longest entry is wider than the screen reaches from its box to that edge); the box itself is at least as wide as
// its longest entry where its width was given (a fixed width, or a place within its frame,
// up to the frame's edge). The layout builder gives every list it makes this behaviour.
//
// A one-line box does the same with a text that code puts into it while the box has no focus
// (a load, a pick, a copy): it shows the text's beginning. Where the caret stands once the
// box takes the focus is for the focus (select-all, the window's own placing) to say, and
// typing scrolls the text as it always does. The binder and the layout builder give every
// one-line box they make or bind this behaviour.
class QComboBox;
class QLineEdit;

namespace forms {

void ShowTextsWhole(QComboBox* combo);
void ShowSetTextsFromStart(QLineEdit* edit);

// The pixels a list's box has for its text, as it stands now, and the width the box would
// need to show a text of the given width whole.
int ComboTextRoom(const QComboBox* combo);
int ComboWidthForText(const QComboBox* combo, int textWidth);

} // namespace forms
