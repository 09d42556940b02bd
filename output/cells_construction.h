#pragma once
// The figures of the dwelling part of the construction notice.

#include <QString>

// Appends one bracketed figure to text: "（ ", the value centred in half-width blanks in a
// slot of width characters, then "戸）" (isArea 0, a count of dwellings) or "㎡）" (an
// area). With d = width − the value's characters, d − h blanks stand before the value and h
// after it, h being d / 2 rounded half to even; a value as wide as its slot or wider gets no
// blanks. The value is appended as held.
void AppendCenteredFigure(QString& text, const QString& value, int width, int isArea);
