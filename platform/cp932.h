#pragma once
// Shift-JIS (code page 932) text, as every text file of the program is written and read.
// Backed by the C library's iconv "CP932" converter.

#include <QByteArray>
#include <QString>

namespace cp932 {

// Encodes text; a character CP932 cannot hold becomes "?" and *ok is set false.
QByteArray encode(const QString& text, bool* ok = nullptr);
// Position (in UTF-16 units) of the first character that CP932 cannot hold, -1 when every
// one can: what a box whose text goes into a Shift-JIS file refuses.
int unmappableAt(const QString& text);
// Decodes bytes; an invalid byte sequence becomes U+FFFD and *ok is set false.
QString decode(const QByteArray& bytes, bool* ok = nullptr);
// Bytes one character takes in CP932: 1 for ASCII and half-width katakana, 2 otherwise.
int byteWidth(QChar c);
int byteWidth(const QString& text);

// The character code of a name's first character, as the customer table keeps it: the text
// is trimmed of half- and full-width blanks, and its first character's CP932 code is read
// as a signed 16-bit number (あ, 82A0, gives -32096; A gives 65; half-width ｱ gives 177).
// 0 for a text that is empty or blank; a character CP932 cannot hold counts as "?" (63).
qint16 leadCharCode(const QString& name);

} // namespace cp932
