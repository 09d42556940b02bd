#pragma once
// A list shows its texts whole. The edit part of a list that lacks room for its text shows
// the text's beginning, not its end, after the text was set (a load), a pick from the list
// and when the focus leaves it; the opened list is as wide as its longest entry (and never
// narrower than the list itself), within the screen. The layout builder gives every list
// it makes this behaviour.
class QComboBox;

namespace forms {

void ShowTextsWhole(QComboBox* combo);

} // namespace forms
