#pragma once
// Input filters of the module `common` for numeric text boxes.
//
// A filter looks for the first character the box may not hold; when there is one it
// removes that one character, beeps, puts the caret at the end of the text, gives the box
// the focus (when the box is shown) and returns true. Setting the text emits textChanged
// again, so a filter called from the box's textChanged handler (as the original calls it
// from Change) is entered again and removes the next bad character, one beep each, until
// the text is clean. Characters are compared by code: full-width digits are not digits.
//
// Use either way:
//   - call FilterNumericText(box) / FilterDigitText(box) first in your own textChanged
//     handler, as the documents describe; or
//   - AttachNumericFilter(box) / AttachDigitFilter(box) once, before you connect your own
//     textChanged handlers, so that they see the text already filtered.

#include <QString>

#include <functional>

class QLineEdit;

// Position (0-based) of the first character FilterNumericText rejects, -1 when none.
// Accepted: "0"-"9", "." anywhere, "-" as the first character only, control characters
// (below U+0020). Rejected: " " to ",", "/", a later "-", everything above "9".
int NumericRejectAt(const QString& text);
// The same as NumericRejectAt, the grouping comma accepted as well ("1,234.50").
int NumericGroupedRejectAt(const QString& text);
// Position (0-based) of the first character other than "0"-"9", -1 when none.
int DigitRejectAt(const QString& text);

// The filter for numbers with sign and decimals; true when a character was removed.
bool FilterNumericText(QLineEdit* tb);
// The filter for digit strings; true when a character was removed.
bool FilterDigitText(QLineEdit* tb);
// The same filter step with any rule (a rejectAt like the two above), for boxes whose
// Parts document a variant of the rule.
bool FilterTextBox(QLineEdit* tb, const std::function<int(const QString&)>& rejectAt);

// Runs the filter on every change of the box's text (typing, pasting and text set by code).
void AttachNumericFilter(QLineEdit* tb);
void AttachDigitFilter(QLineEdit* tb);

// One-line text boxes hold no line break and no control character. Whatever enters the
// box (typed, pasted by key or menu, dropped, committed by an input method, or put in by
// code: a lookup, a pick, a copy) is cut at its first line break (CR, LF, NEL U+0085, the
// line and paragraph separators U+2028 and U+2029) and loses its other control characters
// (C0, DEL and C1) and any half of a surrogate pair before anyone is told of the change;
// the text around it stays. Only a stored value shown again (StoredText) enters as it is,
// even one an older program stored with a line break, and stays so until the user edits
// that part of it.
QString OneLineText(const QString& inserted);
void AttachOneLineGuard(QLineEdit* tb);
// The most characters a one-line box holds (0: no limit), counted as a reader counts them:
// a character outside the basic plane (a pair of surrogates) is one character, and what
// enters is cut before a character, never inside one. The guard holds the limit (the box's
// own maxLength, which counts UTF-16 units and cuts a pair in half, is left alone). A
// stored value shown longer than the limit is shown whole; an edit of it may not make it
// longer.
void LimitOneLineText(QLineEdit* tb, int characters);
int OneLineTextLimit(const QLineEdit* tb);

// While it lives, text that code puts into the box passes its one-line guard as it is
// (a stored value shown again). Nothing happens for a box without a guard.
class StoredText {
public:
    explicit StoredText(QLineEdit* tb);
    ~StoredText();
    StoredText(const StoredText&) = delete;
    StoredText& operator=(const StoredText&) = delete;

private:
    QLineEdit* m_box;
};

// The system beep of the filters. Tests replace it (e.g. with a counter); an empty
// function restores the real beep.
void FilterBeep();
void SetFilterBeepHook(std::function<void()> hook);
