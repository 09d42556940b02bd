/*
 * Text helpers for the program's forms and files: blank trimming and VB-style number reading, date
 * parsing in era, kanji and numeric forms, comma splitting, filling list widgets with lines,
 * narrowing full-width text, postcode formatting, cutting text by CP932 byte width, and rounding
 * through a 64-bit count of ten-thousandths. ParseDateText narrows its input with ToNarrow before
 * any pattern is tried, and NormalizeDate falls back to its own year/month reading when
 * ParseDateText fails. Several routines take a QString& and change the caller's string; the
 * postcode formatters have const overloads that work on a copy. The only dialog is RoundCurrency's
 * digit error, shown through Prompt.
 */
#include "app/textroutines.h"

#include "platform/cp932.h"
#include "platform/prompt.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include <array>
#include <cmath>
#include <limits>

namespace {

// VB's Trim: blanks (U+0020) only.
QString vbTrim(const QString& s)
{
    // b and e close in from both ends; only U+0020 is stripped, so tabs and line breaks stay.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// The quote stripping of a CSV field: trimmed, then one leading double quote removed and
// trimmed again, then one trailing double quote removed and trimmed again.
QString unquoteField(const QString& text)
{
    QString f = vbTrim(text);
    if (f.startsWith(QLatin1Char('"')))
        f = vbTrim(f.mid(1));
    // The emptiness check stops a field that was a lone quote from being chopped twice: it loses
    // its quote at the start and ends empty. Only one quote goes from each end, so doubled quotes
    // inside stay as written.
    if (!f.isEmpty() && f.endsWith(QLatin1Char('"')))
        f = vbTrim(f.chopped(1));
    return f;
}

// VB's Val for the whole numbers this module reads: blanks anywhere are skipped, an
// optional sign, then the leading digits. 0 when there are none.
bool vbValInt(const QString& s, qint64* out)
{
    qint64 v = 0;
    bool neg = false;
    bool any = false;
    bool signAllowed = true;
    // Blanks and tabs are skipped even between digits, so " 1 2 3" reads 123; a sign counts only
    // before the first digit, and any other character, or a sign after digits, ends the number.
    for (QChar c : s) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        if (signAllowed && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            neg = c == QLatin1Char('-');
            signAllowed = false;
            continue;
        }
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            signAllowed = false;
            any = true;
            // Digits after the value reaches 1e11 are read but not added, so the result stays
            // below 1e12 and the multiplication cannot overflow.
            if (v < 100000000000LL)
                v = v * 10 + (c.unicode() - '0');
            continue;
        }
        break;
    }
    *out = neg ? -v : v;
    // False when no digit was seen; *out is 0 then.
    return any;
}

// VB's DateSerial: month and day roll over; two-digit years are read 0-29 as 2000s and
// 30-99 as 1900s. Invalid QDate when the year is outside 100 to 9999.
QDate dateSerial(qint64 year, qint64 month, qint64 day)
{
    // Years 0 to 99 are shifted before the range check, so 5 becomes 2005 and 45 becomes 1945.
    if (year >= 0 && year <= 29)
        year += 2000;
    else if (year >= 30 && year <= 99)
        year += 1900;
    // The bounds keep month - 1 within int for addMonths and refuse absurd days before any date
    // arithmetic.
    if (year < 100 || year > 9999 || month < -200000 || month > 200000 || day < -4000000
        || day > 4000000)
        return {};
    const QDate first(int(year), 1, 1);
    // Month and day roll over from the first of January: dateSerial(2005, 13, 0) is 2006-01-01
    // minus one day, 2005-12-31.
    const QDate d = first.addMonths(int(month - 1)).addDays(day - 1);
    if (!d.isValid() || d.year() < 100 || d.year() > 9999)
        return {};
    return d;
}

int twoDigitYear(int y, int digits)
{
    // digits is the typed length of the year, so "05" becomes 2005 while "0005" stays 5 and is
    // then refused by validDate.
    if (digits <= 2) {
        if (y <= 29)
            return 2000 + y;
        return 1900 + y;
    }
    return y;
}

QDate validDate(int y, int m, int d)
{
    // A strict check with no rollover: February 29 passes only in a leap year, and years outside
    // 100 to 9999 give an invalid QDate.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m))
        return {};
    return QDate(y, m, d);
}

// Year n of an era is firstYear + n - 1, the sum ParseDateText makes.
struct Era {
    const char16_t* kanji;
    char16_t letter;
    int firstYear;
};
constexpr std::array<Era, 5> kEras{{
    {u"明治", u'M', 1868},
    {u"大正", u'T', 1912},
    {u"昭和", u'S', 1926},
    {u"平成", u'H', 1989},
    {u"令和", u'R', 2019},
}};

// Half-width forms of the katakana U+30A1 to U+30F6 ("" = none).
constexpr std::array<const char16_t*, 0x30F7 - 0x30A1> kNarrowKatakana{{
    u"ｧ", u"ｱ", u"ｨ", u"ｲ", u"ｩ", u"ｳ", u"ｪ", u"ｴ", u"ｫ", u"ｵ",                   // ァ-オ
    u"ｶ", u"ｶﾞ", u"ｷ", u"ｷﾞ", u"ｸ", u"ｸﾞ", u"ｹ", u"ｹﾞ", u"ｺ", u"ｺﾞ",           // カ-ゴ
    u"ｻ", u"ｻﾞ", u"ｼ", u"ｼﾞ", u"ｽ", u"ｽﾞ", u"ｾ", u"ｾﾞ", u"ｿ", u"ｿﾞ",           // サ-ゾ
    u"ﾀ", u"ﾀﾞ", u"ﾁ", u"ﾁﾞ", u"ｯ", u"ﾂ", u"ﾂﾞ", u"ﾃ", u"ﾃﾞ", u"ﾄ", u"ﾄﾞ",     // タ-ド
    u"ﾅ", u"ﾆ", u"ﾇ", u"ﾈ", u"ﾉ",                                                  // ナ-ノ
    u"ﾊ", u"ﾊﾞ", u"ﾊﾟ", u"ﾋ", u"ﾋﾞ", u"ﾋﾟ", u"ﾌ", u"ﾌﾞ", u"ﾌﾟ", u"ﾍ", u"ﾍﾞ",
    u"ﾍﾟ", u"ﾎ", u"ﾎﾞ", u"ﾎﾟ",                                                     // ハ-ポ
    u"ﾏ", u"ﾐ", u"ﾑ", u"ﾒ", u"ﾓ",                                                  // マ-モ
    u"ｬ", u"ﾔ", u"ｭ", u"ﾕ", u"ｮ", u"ﾖ",                                            // ャ-ヨ
    u"ﾗ", u"ﾘ", u"ﾙ", u"ﾚ", u"ﾛ",                                                  // ラ-ロ
    u"", u"ﾜ", u"", u"", u"ｦ", u"ﾝ", u"ｳﾞ", u"", u"",                              // ヮ-ヶ
}};

// Character count of s by code point (a surrogate pair is one character).
QList<QString> characters(const QString& s)
{
    QList<QString> out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A lone surrogate becomes an element of its own, so each element is one code point or one
        // unpaired UTF-16 unit.
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out.append(s.mid(i, 2));
            ++i;
        } else {
            out.append(QString(s.at(i)));
        }
    }
    return out;
}

// A surrogate pair has size 2 and so always counts 2, whatever cp932::byteWidth says of its first
// unit.
int charByteWidth(const QString& ch)
{
    // One code point; anything beyond the single-byte range of CP932 counts 2.
    return cp932::byteWidth(ch.at(0)) == 1 && ch.size() == 1 ? 1 : 2;
}

// --- the original's Currency: a 64-bit count of ten-thousandths ---

constexpr double kCyScale = 10000.0;

// Double to Currency, rounding half to even as the original's conversion does.
bool cyFromDouble(double d, qint64* out)
{
    const double x = d * kCyScale;
    // The limit is 2^63: anything below it converts to qint64 without overflow; infinities and NaN
    // are refused too.
    if (!std::isfinite(x) || x >= 9.2233720368547758e18 || x < -9.2233720368547758e18)
        return false;
    *out = qint64(std::nearbyint(x)); // the default rounding mode: half to even
    return true;
}

double cyToDouble(qint64 cy)
{
    return double(cy) / kCyScale;
}

// The text of a Currency value as the original writes it: no grouping, no trailing zeros.
QString cyText(qint64 cy)
{
    const bool neg = cy < 0;
    // Negating in unsigned arithmetic keeps the most negative qint64 representable.
    const quint64 a = neg ? quint64(0) - quint64(cy) : quint64(cy);
    QString text = QString::number(a / 10000);
    const quint64 frac = a % 10000;
    if (frac) {
        // The fraction is padded to four digits before trailing zeros go: 500 becomes "0500" then
        // "05", so 500 reads "0.05" and 15000 reads "1.5".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return neg ? QLatin1Char('-') + text : text;
}

// Returns 0, which RoundCurrency hands back as its result after the message.
double digitError(QWidget* parent)
{
    Prompt::message(parent, QStringLiteral("正しい桁数の範囲で設定して下さい"), msg::OkOnly,
                    QStringLiteral("桁エラー"));
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------

QString ExtractMailAddress(const QString& s)
{
    QString a = s;
    // Text between the first '<' and the next '>' is taken; with no closing '>', everything after
    // '<' is.
    const qsizetype lt = s.indexOf(QLatin1Char('<'));
    if (lt >= 0) {
        const qsizetype gt = s.indexOf(QLatin1Char('>'), lt + 1);
        a = gt < 0 ? s.mid(lt + 1) : s.mid(lt + 1, gt - lt - 1);
    }
    // Without '@' the result is empty, before any parenthesised part is looked at.
    if (!a.contains(QLatin1Char('@')))
        return QString();
    // Only the first parenthesised part is dropped; with no ')' everything from '(' on goes, and a
    // '(' at the very start then leaves nothing.
    const qsizetype c1 = a.indexOf(QLatin1Char('('));
    if (c1 >= 0) {
        const qsizetype c2 = a.indexOf(QLatin1Char(')'), c1 + 1);
        const QString after = c2 < 0 ? QString() : a.mid(c2 + 1);
        a = c1 == 0 ? after : a.left(c1) + after;
    }
    return vbTrim(a);
}

QString StripQuoteMark(const QString& s)
{
    // Only one leading '>' is removed, so a line quoted twice keeps one.
    return s.startsWith(QLatin1Char('>')) ? s.mid(1) : s;
}

int IsFileInUse(const QString& path)
{
    // 1 when an owner file that another program keeps beside an open document exists next to path;
    // 0 for an empty path, a missing path or a folder.
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return 0;
    const QString dir = info.absolutePath() + QLatin1Char('/');
    const QString name = info.fileName();
    if (QFileInfo::exists(dir + QStringLiteral(".~lock.") + name + QLatin1Char('#')))
        return 1;
    if (QFileInfo::exists(dir + QStringLiteral("~$") + name))
        return 1;
    // Excel's owner file of a longer name drops the name's first two characters.
    if (name.size() > 2 && QFileInfo::exists(dir + QStringLiteral("~$") + name.mid(2)))
        return 1;
    return 0;
}

bool IsPlainFolderName(const QString& name)
{
    // Refuses empty names, the two dot names, control characters and the nine characters reserved
    // in Windows file names.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            return false;
    return true;
}

int LastIndexOf(const QString& s, const QString& ch)
{
    // A 1-based position, 0 when absent: "a/b/c" with "/" gives 4. An empty ch gives 0.
    if (ch.isEmpty())
        return 0;
    return int(s.lastIndexOf(ch) + 1);
}

QString FileNameOf(const QString& path)
{
    // p is 1-based, so mid(p) starts just after the last '/'. A path without '/' gives an empty
    // name.
    const int p = LastIndexOf(path, QStringLiteral("/"));
    return p == 0 ? QString() : path.mid(p);
}

QString FolderOf(const QString& path)
{
    const int p = LastIndexOf(path, QStringLiteral("/"));
    // left(p) keeps the last '/': "a/b/c" gives "a/b/"; a path without '/' gives an empty folder.
    return p == 0 ? QString() : path.left(p);
}

QString WithTrailingBackslash(const QString& path)
{
    // Only '/' is appended, and only when the path does not already end in one; an empty path
    // becomes "/".
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// --- dates ---

int DaysInMonth(int year, int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        // Gregorian leap years: 1900 gives 28, 2000 and 2004 give 29.
        if (year % 4 != 0)
            return 28;
        if (year % 100 != 0)
            return 29;
        if (year % 400 != 0)
            return 28;
        return 29;
    default:
        // NormalizeDate passes this 0 to dateSerial, where day 0 rolls back one day.
        return 0;
    }
}

QDate ParseDateText(const QString& input)
{
    // Narrowing first lets full-width digits and separators match the patterns below, and turns
    // the ideographic space into a blank that vbTrim strips.
    QString s = vbTrim(ToNarrow(input));
    if (s.isEmpty())
        return {};

    // A time after the date is allowed and ignored.
    static const QRegularExpression timeTail(
        QStringLiteral("^(.*\\S)\\s+\\d{1,2}:\\d{1,2}(:\\d{1,2})?$"));
    // The time needs a blank before it; "2005/2/3 10:15" is read as "2005/2/3".
    if (const auto m = timeTail.match(s); m.hasMatch())
        s = m.captured(1);

    // Era forms: 平成17年2月3日, H17/2/3, H17.2.3, 平成元年…
    for (const Era& era : kEras) {
        const QString kanji = QString::fromUtf16(era.kanji);
        QString rest;
        // The letter form needs a digit or 元 right after the letter and matches either case, so
        // "h17/2/3" counts.
        if (s.startsWith(kanji))
            rest = s.mid(kanji.size());
        else if (!s.isEmpty() && s.at(0).toUpper() == QChar(era.letter) && s.size() > 1
                 && (s.at(1).isDigit() || s.at(1) == QChar(u'元')))
            rest = s.mid(1);
        else
            continue;
        static const QRegularExpression eraDate(QStringLiteral(
            "^\\s*(\\d{1,2}|元)\\s*(?:年|[/.\\-])\\s*(\\d{1,2})\\s*(?:月|[/.\\-])\\s*(\\d{1,2})\\s*日?$"));
        const auto m = eraDate.match(rest);
        // Once an era prefix has matched, a text the era pattern refuses is invalid; no other form
        // is tried.
        if (!m.hasMatch())
            return {};
        const int n = m.captured(1) == QStringLiteral("元") ? 1 : m.captured(1).toInt();
        if (n < 1)
            return {};
        // 平成17年2月3日: 1989 + 17 - 1 = 2005, giving 2005-02-03. A year past the era's end is not
        // refused.
        return validDate(era.firstYear + n - 1, m.captured(2).toInt(), m.captured(3).toInt());
    }

    // 2005年2月3日, 2005年2月, 2月3日
    static const QRegularExpression kanjiYmd(
        QStringLiteral("^(\\d{1,4})\\s*年\\s*(\\d{1,2})\\s*月\\s*(?:(\\d{1,2})\\s*日)?$"));
    // The day is optional and defaults to 1, so 2005年2月 gives 2005-02-01.
    if (const auto m = kanjiYmd.match(s); m.hasMatch()) {
        const int y = twoDigitYear(m.captured(1).toInt(), int(m.captured(1).size()));
        const int d = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
        return validDate(y, m.captured(2).toInt(), d);
    }
    static const QRegularExpression kanjiMd(
        QStringLiteral("^(\\d{1,2})\\s*月\\s*(\\d{1,2})\\s*日$"));
    if (const auto m = kanjiMd.match(s); m.hasMatch())
        return validDate(QDate::currentDate().year(), m.captured(1).toInt(),
                         m.captured(2).toInt());

    // Numbers separated by "/" or "-".
    static const QRegularExpression parts3(
        QStringLiteral("^(\\d{1,4})\\s*([/\\-])\\s*(\\d{1,4})\\s*\\2\\s*(\\d{1,4})$"));
    // The backreference requires the same separator twice, so "2005/2-3" does not match.
    if (const auto m = parts3.match(s); m.hasMatch()) {
        const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
        // A short first part with a long last one tries month first: "3/2/2005" is 2005-03-02,
        // while "13/2/2005" fails that and becomes 2005-02-13.
        if (a.size() <= 2 && c.size() >= 3) { // m/d/yyyy, else d/m/yyyy
            const int y = c.toInt();
            const QDate md = validDate(y, a.toInt(), b.toInt());
            return md.isValid() ? md : validDate(y, b.toInt(), a.toInt());
        }
        // Otherwise the first part is the year: "05/2/3" gives 2005-02-03, and a long middle or
        // last part makes the text invalid.
        if (b.size() > 2 || c.size() > 2)
            return {};
        return validDate(twoDigitYear(a.toInt(), int(a.size())), b.toInt(), c.toInt());
    }
    static const QRegularExpression parts2(
        QStringLiteral("^(\\d{1,4})\\s*[/\\-]\\s*(\\d{1,4})$"));
    if (const auto m = parts2.match(s); m.hasMatch()) {
        const QString a = m.captured(1), b = m.captured(2);
        if (a.size() >= 3 && b.size() <= 2) // yyyy/m: the first of the month
            return validDate(a.toInt(), b.toInt(), 1);
        if (a.size() <= 2 && b.size() >= 3) // m/yyyy
            return validDate(b.toInt(), a.toInt(), 1);
        // Two short parts are month and day of this year first: "2/3" is February 3, while "13/5"
        // fails that and becomes 2013-05-01.
        if (a.size() <= 2 && b.size() <= 2) { // m/d of this year, else yy/m
            const QDate md = validDate(QDate::currentDate().year(), a.toInt(), b.toInt());
            if (md.isValid())
                return md;
            return validDate(twoDigitYear(a.toInt(), 2), b.toInt(), 1);
        }
    }
    // Anything else, including two long parts, is invalid.
    return {};
}

bool IsDateText(const QString& s)
{
    return ParseDateText(s).isValid();
}

QString ShortDateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

QString NormalizeDate(const QString& s)
{
    // A date comes back in the short date form.
    const QDate parsed = ParseDateText(s);
    if (parsed.isValid())
        return ShortDateText(parsed);
    // Otherwise year/month/day with a day that does not exist: the last day of the month.
    const qsizetype last = s.lastIndexOf(QLatin1Char('/'));
    if (last < 0)
        return QString();
    const QString ym = s.left(last);
    const qsizetype sep = ym.lastIndexOf(QLatin1Char('/'));
    if (sep < 0)
        return QString(); // no "/" between year and month: the original fails here
    qint64 month = 0;
    qint64 year = 0;
    // The month comes from at most two characters after the second-to-last '/', the year from
    // everything before it; the day is ignored, so "2005/2/31" gives 2005/02/28.
    if (!vbValInt(ym.mid(sep + 1, 2), &month) || !vbValInt(ym.left(sep), &year))
        return QString(); // no number where year or month should be
    // A month outside 1 to 12 gets 0 days and rolls over in dateSerial: "2005/13/40" gives
    // 2005/12/31.
    const int days = DaysInMonth(int(year), int(month));
    const QDate d = dateSerial(year, month, days);
    return d.isValid() ? ShortDateText(d) : QString();
}

// --- comma splitting, digits ---

int SplitCsvLine(QString& line, QStringList& fields)
{
    // Quotes do not protect commas: every comma splits. line is consumed: on return it holds the
    // last field's raw text, or is empty or a lone comma.
    fields.clear();
    int count = 0;
    for (;;) {
        const qsizetype p = line.indexOf(QLatin1Char(','));
        if (p < 0) {
            if (line.isEmpty())
                break;
            ++count;
            fields.append(unquoteField(line));
            break;
        }
        // A comma left alone ends the split without a field, so "a," and "a,," each give one
        // field, while ",b" gives an empty field and "b".
        if (line == QLatin1String(","))
            break;
        ++count;
        if (p == 0) {
            fields.append(QString());
            line = line.mid(1);
        } else {
            fields.append(unquoteField(line.left(p)));
            line = line.mid(p + 1);
        }
    }
    return count;
}

QString DigitsOnly(const QString& s)
{
    QString out;
    out.reserve(s.size());
    // Only ASCII digits are kept; full-width digits are dropped.
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

// --- lines into a list ---

QStringList TextLines(const QString& text)
{
    QStringList lines;
    // Empty text gives no lines, while "a\n" gives "a" and an empty last line.
    if (text.isEmpty())
        return lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // CR, LF and CRLF each end one line; a CRLF pair is consumed as one break.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lines.append(StripQuoteMark(current));
            current.clear();
        } else {
            current.append(c);
        }
    }
    lines.append(StripQuoteMark(current)); // the last line, empty after a final break
    return lines;
}

void TextLinesToList(const QString& text, QListWidget* lb)
{
    // The list is cleared before the lines go in, and the first row is selected when there is any.
    if (!lb)
        return;
    lb->clear();
    const QStringList lines = TextLines(text);
    lb->addItems(lines);
    if (lb->count() > 0)
        lb->setCurrentRow(0);
}

void TextLinesToList(const QPlainTextEdit* tb, QListWidget* lb)
{
    // A null text widget clears the list, as empty text gives no lines.
    TextLinesToList(tb ? tb->toPlainText() : QString(), lb);
}

void TextLinesToList(const QTextEdit* tb, QListWidget* lb)
{
    TextLinesToList(tb ? tb->toPlainText() : QString(), lb);
}

void TextLinesToList(const QLineEdit* tb, QListWidget* lb)
{
    TextLinesToList(tb ? tb->text() : QString(), lb);
}

// --- postcodes and widths ---

QString ToNarrow(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // Full-width ASCII U+FF01 to U+FF5E maps by a fixed offset onto '!' to '~'.
        if (u >= 0xFF01 && u <= 0xFF5E) {
            out.append(QChar(char16_t(u - 0xFF01 + 0x21)));
        } else if (u >= 0x30A1 && u <= 0x30F6) {
            // Voiced katakana take two half-width characters, so the result can be longer than s;
            // an empty entry keeps the wide character. Hiragana is not changed.
            const char16_t* n = kNarrowKatakana[u - 0x30A1];
            if (n[0])
                out.append(QString::fromUtf16(n));
            else
                out.append(c);
        } else {
            switch (u) {
            case 0x3000: out.append(QLatin1Char(' ')); break;  // ideographic space
            case 0x3001: out.append(QChar(0xFF64)); break;      // 、
            case 0x3002: out.append(QChar(0xFF61)); break;      // 。
            case 0x300C: out.append(QChar(0xFF62)); break;      // 「
            case 0x300D: out.append(QChar(0xFF63)); break;      // 」
            case 0x30FB: out.append(QChar(0xFF65)); break;      // ・
            case 0x30FC: out.append(QChar(0xFF70)); break;      // ー
            case 0x309B: out.append(QChar(0xFF9E)); break;      // ゛
            case 0x309C: out.append(QChar(0xFF9F)); break;      // ゜
            case 0x2018: out.append(QLatin1Char('`')); break;   // ‘
            case 0x2019: out.append(QLatin1Char('\'')); break;  // ’
            case 0x201C: out.append(QLatin1Char('"')); break;   // “
            case 0x201D: out.append(QLatin1Char('"')); break;   // ”
            case 0x2212: out.append(QLatin1Char('-')); break;   // − (typed for －)
            case 0x301C: out.append(QLatin1Char('~')); break;   // 〜 (typed for ～)
            default: out.append(c); break;
            }
        }
    }
    return out;
}

QString FormatPostcode(QString& s)
{
    // s itself is narrowed, so the caller's string changes even when no hyphen is added.
    s = ToNarrow(s);
    // A hyphen goes after the third character when there is none and at least four characters:
    // "1000001" becomes "100-0001".
    if (!s.contains(QLatin1Char('-')) && s.size() >= 4)
        return s.left(3) + QLatin1Char('-') + s.mid(3);
    return s;
}

QString FormatPostcode(const QString& s)
{
    QString copy = s;
    return FormatPostcode(copy);
}

QString FormatPostcodeForLabel(QString& s)
{
    // Any 〒 in the text drops the first character; nothing is narrowed here.
    if (s.contains(QChar(u'〒')))
        s = s.mid(1);
    if (s.contains(QLatin1Char('-')))
        return s;
    if (s.size() >= 4)
        return s.left(3) + QLatin1Char('-') + s.mid(3);
    // Fewer than four characters and no hyphen: "100" becomes "100-0000".
    return s + QStringLiteral("-0000");
}

QString FormatPostcodeForLabel(const QString& s)
{
    QString copy = s;
    return FormatPostcodeForLabel(copy);
}

QString SplitByByteWidth(QString& s, long maxBytes, QString& rest)
{
    // A width below 1 empties s and returns nothing; rest is left unchanged.
    if (maxBytes < 1) {
        s.clear();
        return QString();
    }
    const QList<QString> chars = characters(s);
    long total = 0;
    for (const QString& ch : chars)
        total += charByteWidth(ch);
    // When everything fits, s comes back whole and rest keeps whatever the caller had in it.
    if (total <= maxBytes)
        return s;
    QString head;
    QString tail;
    long running = 0;
    // running only grows, so once one character overflows, every later one goes to tail: head is
    // the longest prefix that fits. "ｱｲあ" with 3 bytes gives "ｱｲ" and rest "あ".
    for (const QString& ch : chars) {
        running += charByteWidth(ch);
        if (running <= maxBytes)
            head += ch;
        else
            tail += ch;
    }
    rest = tail;
    return head;
}

// --- numbers ---

double RoundCurrency(double value, int digits, int mode, QWidget* parent)
{
    qint64 v = 0;
    if (!cyFromDouble(value, &v))
        return digitError(parent); // not a Currency at all
    // More than 17 characters in the value's text, sign and point included, or digits outside 0 to
    // 3, is a digit error.
    if (cyText(v).size() > 17 || digits < 0 || digits > 3)
        return digitError(parent);
    // The value is scaled up by 10^digits, rounded in whole units and scaled back, each step
    // stored again as ten-thousandths.
    const double scale = std::pow(10.0, digits);
    // The original computes in Double where Currency meets a Double and stores the result
    // back into its Currency variable (four decimals, half to even): so does this.
    if (digits != 0 && !cyFromDouble(cyToDouble(v) * scale, &v))
        return digitError(parent);
    // Mode 0 adds a half away from zero before truncation; mode 1 moves any fractional value one
    // unit away from zero; other modes only truncate. 1.2345 with 2 digits gives 1.23 in mode 0
    // and other modes, 1.24 in mode 1.
    if (mode == 0) {
        if (!cyFromDouble(cyToDouble(v) + (v >= 0 ? 0.5 : -0.5), &v))
            return digitError(parent);
    } else if (mode == 1) {
        if (v % 10000 != 0) {
            const qint64 one = v >= 0 ? 10000 : -10000;
            // The unit is added only where the sum stays within qint64.
            if ((one > 0 && v > std::numeric_limits<qint64>::max() - one)
                || (one < 0 && v < std::numeric_limits<qint64>::min() - one))
                return digitError(parent);
            v += one;
        }
    }
    v = v / 10000 * 10000; // Fix: toward zero
    if (digits != 0 && !cyFromDouble(cyToDouble(v) / scale, &v))
        return digitError(parent);
    return cyToDouble(v);
}

QString CenterInParens(const QString& s, long width)
{
    // Each side gets half the difference between width and the UTF-16 length, rounded half to
    // even: "ab" in width 7 gets 2 blanks a side, in width 9 gets 4; a negative half gives none.
    const double half = double(width - long(s.size())) / 2.0;
    const long n = long(std::nearbyint(half)); // half to even
    const QString pad = n > 0 ? QString(int(n), QLatin1Char(' ')) : QString();
    return QStringLiteral("（") + pad + s + pad + QStringLiteral("）");
}
