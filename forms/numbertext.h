#pragma once
// Numbers on the sheets live as text: in the boxes, in the records and in the tables. These
// routines are the one reading and writing of such texts that every sheet uses.
//
// Reading follows the sheets' rule: a text that reads as a number (digits, an optional
// leading "-", at most one ".", "," as thousands separator) counts as that number rounded to
// two decimals, halves away from zero, taken as written to 15 significant digits; an empty
// text counts 0; any other text counts by the number it starts with (sign, digits, first
// point: "1.2.3" is 1.2, "-" is 0).

#include <QString>

namespace forms {

// Whether the text reads as a number (and leaving a numeric box rewrites it).
bool ReadsAsNumber(const QString& text);

// The value of a text as the sheets compute with it ("#0.00", then the leading number).
double NumberValue(const QString& text);

// "#,###,##0.00": separators, at least one integer digit, two decimals ("-5.00", "0.50").
QString FormatAmount(double value);

// "#,###,##0": separators, whole number, halves away from zero.
QString FormatWholeAmount(double value);

// A number text in the pattern of a format, as a box is rewritten on leaving:
// "#,###,##0.00" gives "1,234.50" for "1234.5", "#0.00" gives "1234.50", "#,###,##0" gives
// "1,235". An empty text or one that does not read as a number stays as it is.
QString FormatNumberText(const QString& text, const QString& pattern);

// A computed sum as plain text: up to 15 significant digits, no separators, no trailing
// zeros ("0.3", "100", "0"), never in exponent form.
QString PlainNumberText(double value);

// A count: the leading decimal number, rounded half to even, held within -32768..32767
// ("3階" 3, "地下1" 0, "2.5" 2).
int CountValue(const QString& text);

// A whole number by "#0": halves away from zero ("2.6" 3, "2.5" 3), held within the
// 16-bit range; empty or no number gives 0.
int WholeValue(const QString& text);

} // namespace forms
