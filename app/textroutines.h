#pragma once
// Text, date and path routines of the module `common`: pure
// routines that keep no state and touch no database. Positions are 1-based where a routine
// returns one, as documented. Where an argument is documented "by reference" and changed,
// it is a non-const reference here.
//
// Paths use "/" as the separator (the documented "\" of the original).

#include <QDate>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// --- mail addresses and quote marks ---

// The bare address out of "Name <addr>", "addr (comment)" or "(comment) addr"; "" when the
// text holds no "@". A "<" without a later ">" (or "(" without ")") cuts to the end.
QString ExtractMailAddress(const QString& s);
// s without its first character when that is ">", else s unchanged.
QString StripQuoteMark(const QString& s);

// --- files and paths ---

// 1 when the file exists and another program holds it open, else 0; never fails. On this
// platform "held open" means the lock file that LibreOffice (".~lock.NAME#") or Excel
// ("~$NAME", or "~$" and the name without its first two characters) keeps beside the file.
int IsFileInUse(const QString& path);
// Position (1-based) of the last occurrence of ch in s; 0 when none or ch is empty.
int LastIndexOf(const QString& s, const QString& ch);
// True for a plain folder name inside another folder that every computer of the office can
// use: not empty, not "." or "..", no separator, none of the characters a shared folder's
// names may not hold (: * ? " < > |, control characters). A photo folder name read from the
// database is used only when it is one.
bool IsPlainFolderName(const QString& name);
// The text after the last "/"; "" when there is none ("a/b.txt" -> "b.txt").
QString FileNameOf(const QString& path);
// The text up to and including the last "/"; "" when there is none ("a/b.txt" -> "a/").
QString FolderOf(const QString& path);
// path & "/" unless it already ends with "/" (an empty path gives "/").
QString WithTrailingBackslash(const QString& path);

// --- dates ---

// Repairs a date text: a date comes back as "yyyy/MM/dd" (the short date form); a
// "year/month/day" text whose day does not exist gives the last day of that month
// ("2005/02/30" -> "2005/02/28"); anything else gives "".
QString NormalizeDate(const QString& s);
// Days of a month of a year (Gregorian leap rule); 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);
// The date a text stands for, read the way the original platform's date conversion reads
// a Japanese-locale date (y/m/d, y-m-d, y年m月d日, era forms such as H17/2/3 or 平成17年2月3日,
// m/d of this year, full-width digits); an invalid QDate when it is not a date.
QDate ParseDateText(const QString& s);
// True when ParseDateText recognises s (the original's IsDate).
bool IsDateText(const QString& s);
// A date in the short date form "yyyy/MM/dd".
QString ShortDateText(const QDate& d);

// --- comma splitting, digits ---

// Splits line at commas into fields (each trimmed of blanks and of one leading and one
// trailing double quote; quotes do not protect a comma; a trailing comma makes no empty
// last field). Returns the number of fields; fields is replaced by exactly that many texts.
// line is consumed: on return it holds the last field as it stood before trimming, a lone
// trailing comma, or nothing.
int SplitCsvLine(QString& line, QStringList& fields);
// s with every character outside "0" to "9" removed (full-width digits too).
QString DigitsOnly(const QString& s);

// --- lines of a text box into a list box ---

// The lines of a text (CR LF, a lone LF or a lone CR each end a line), every line without
// one leading ">"; a text ending with a line break gives a last empty line; "" gives none.
QStringList TextLines(const QString& text);
// Clears lb and adds TextLines(text); selects the first item when one was added.
void TextLinesToList(const QString& text, QListWidget* lb);
// The same with the text of a text box.
void TextLinesToList(const QPlainTextEdit* tb, QListWidget* lb);
void TextLinesToList(const QTextEdit* tb, QListWidget* lb);
void TextLinesToList(const QLineEdit* tb, QListWidget* lb);

// --- postcodes and widths ---

// The original's conversion to half-width characters (StrConv vbNarrow): full-width ASCII,
// the ideographic space, full-width katakana (voiced ones as two half-width characters)
// and the Japanese punctuation that has a half-width form; hiragana and kanji stay.
QString ToNarrow(const QString& s);
// Narrows s in place; then "1234567" -> "123-4567" (no "-" and 4 characters or more),
// otherwise the narrowed s.
QString FormatPostcode(QString& s);
QString FormatPostcode(const QString& s);
// When s holds "〒" its first character is dropped in place; then without "-": 4 or more
// characters -> first 3 & "-" & rest, fewer -> s & "-0000"; with "-": s.
QString FormatPostcodeForLabel(QString& s);
QString FormatPostcodeForLabel(const QString& s);
// The head of s that fits maxBytes code page 932 bytes (half-width 1, double-byte 2); the
// remainder goes to rest. maxBytes below 1: s becomes "" and "" is returned. A text that
// fits is returned whole and rest is left alone.
QString SplitByByteWidth(QString& s, long maxBytes, QString& rest);

// --- numbers ---

// Rounds value (taken as the original's Currency: four decimals) to digits (0 to 3)
// decimals: mode 0 half away from zero, mode 1 up away from zero, other modes truncate.
// digits outside 0-3, a value whose text is longer than 17 characters, or a result beyond
// Currency's range: the box "正しい桁数の範囲で設定して下さい" (title "桁エラー", OK only)
// and 0. RoundCurrency(2.345, 2, 0/1/2) = 2.35 / 2.35 / 2.34.
double RoundCurrency(double value, int digits, int mode, QWidget* parent = nullptr);
// "（" & n blanks & s & n blanks & "）", n = (width − length of s) / 2 rounded half to
// even; no blanks when n is 0 or below.
QString CenterInParens(const QString& s, long width);
