// Text, date and path routines.
#include "support/testapp.h"

#include "app/textroutines.h"
#include "platform/prompt.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

// Checks a set of free text, date, path, list, postcode and rounding routines against fixed
// inputs, one private slot per routine or related pair. Most checks are data-driven: a slot ending
// in _data declares named columns and adds rows, and Qt Test then runs the matching slot once per
// row, pulling each column with QFETCH. Several routines change their argument in place, so their
// rows carry a column for the argument's expected value after the call. The file, prompt and
// rounding checks build a TestApp first, which gives them a scratch folder or the record of
// prompts they inspect.
class TextRoutinesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs each name with the same name plus _data by convention; a slot with no _data
    // partner, such as isFileInUse, runs once.
    void extractMailAddress_data();
    void extractMailAddress();
    void stripQuoteMark_data();
    void stripQuoteMark();
    void isFileInUse();
    void normalizeDate_data();
    void normalizeDate();
    void dateTexts_data();
    void dateTexts();
    void daysInMonth_data();
    void daysInMonth();
    void splitCsvLine_data();
    void splitCsvLine();
    void digitsOnly_data();
    void digitsOnly();
    void lastIndexOf_data();
    void lastIndexOf();
    void pathSplit_data();
    void pathSplit();
    void withTrailingBackslash_data();
    void withTrailingBackslash();
    void textLines_data();
    void textLines();
    void textLinesToList();
    void toNarrow_data();
    void toNarrow();
    void formatPostcode_data();
    void formatPostcode();
    void formatPostcodeForLabel_data();
    void formatPostcodeForLabel();
    void splitByByteWidth_data();
    void splitByByteWidth();
    void roundCurrency_data();
    void roundCurrency();
    void roundCurrencyDigitError_data();
    void roundCurrencyDigitError();
    void centerInParens_data();
    void centerInParens();
};

// --- mail addresses ---

void TextRoutinesTest::extractMailAddress_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    // Text inside angle brackets is taken as the address, while a parenthesised comment on either
    // side is dropped and surrounding blanks are trimmed.
    QTest::newRow("name and angle brackets") << "山田 太郎 <taro@example.jp>" << "taro@example.jp";
    QTest::newRow("address and comment") << "taro@example.jp (山田)" << "taro@example.jp";
    QTest::newRow("comment first") << "(山田) taro@example.jp" << "taro@example.jp";
    QTest::newRow("bare address, blanks") << "  taro@example.jp  " << "taro@example.jp";
    QTest::newRow("no at sign") << "山田 太郎" << "";
    // The bracketed part decides: "nobody" has no '@', so the result is empty even though the text
    // outside the brackets holds an '@'.
    QTest::newRow("no at sign in brackets") << "taro@x <nobody>" << "";
    QTest::newRow("empty") << "" << "";
    // An unclosed '<' or '(' still yields the address instead of an empty result.
    QTest::newRow("'<' without '>'") << "Taro <taro@example.jp" << "taro@example.jp";
    QTest::newRow("'(' without ')'") << "taro@example.jp (comment" << "taro@example.jp";
}

void TextRoutinesTest::extractMailAddress()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(ExtractMailAddress(s), expected);
}

void TextRoutinesTest::stripQuoteMark_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one mark") << ">abc" << "abc";
    // Only one leading '>' is removed per call, so ">>abc" keeps a mark.
    QTest::newRow("two marks lose one") << ">>abc" << ">abc";
    QTest::newRow("no mark") << "abc" << "abc";
    // The mark counts only at position 0; a leading blank makes it plain text.
    QTest::newRow("mark not first") << " >abc" << " >abc";
    QTest::newRow("empty") << "" << "";
}

void TextRoutinesTest::stripQuoteMark()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(StripQuoteMark(s), expected);
}

// --- files ---

void TextRoutinesTest::isFileInUse()
{
    TestApp app(false);
    const QString book = app.path("確認申請書.xlsx");
    // The result is a count-like int where 0 means free; an empty path, a missing file and a
    // folder all give 0.
    QCOMPARE(IsFileInUse(QString()), 0);
    QCOMPARE(IsFileInUse(book), 0); // missing
    writeFile(book, "x");
    QCOMPARE(IsFileInUse(book), 0); // nobody holds it
    QCOMPARE(IsFileInUse(app.folder()), 0); // a folder is not a file

    // The first lock form is the book's full name wrapped as ".~lock.<name>#"; its contents are
    // not what makes it count.
    const QString lo = app.path(".~lock.確認申請書.xlsx#");
    writeFile(lo, "user,host,...");
    QCOMPARE(IsFileInUse(book), 1);
    QFile::remove(lo);
    QCOMPARE(IsFileInUse(book), 0);

    const QString excel = app.path("~$確認申請書.xlsx");
    writeFile(excel, "owner");
    QCOMPARE(IsFileInUse(book), 1);
    // Removing the full-name "~$" file before writing the shorter one makes the next check rely on
    // the short form alone, whose name drops the first two characters of the book's name.
    QFile::remove(excel);
    writeFile(app.path("~$申請書.xlsx"), "owner of a long name");
    QCOMPARE(IsFileInUse(book), 1);
    // a lock file of a file that is gone says nothing
    QFile::remove(book);
    // The short-form lock file is still on disk here, so this shows the book itself must exist for
    // any lock file to count.
    QCOMPARE(IsFileInUse(book), 0);
}

// --- dates ---

void TextRoutinesTest::normalizeDate_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("valid date") << "2005/08/20" << "2005/08/20";
    QTest::newRow("short parts") << "2005/8/2" << "2005/08/02";
    // An impossible day is clamped to the month's last day rather than rejected: February 2005 has
    // 28 days, so day 30 becomes 28.
    QTest::newRow("day beyond February") << "2005/02/30" << "2005/02/28";
    QTest::newRow("day beyond leap February") << "2004/02/31" << "2004/02/29";
    // 1900 is divisible by 100 but not 400, so it is not a leap year and day 29 is clamped to 28.
    QTest::newRow("February 1900") << "1900/02/29" << "1900/02/28";
    QTest::newRow("day 31 of April") << "2005/04/31" << "2005/04/30";
    QTest::newRow("hyphens") << "2005-08-20" << "2005/08/20";
    // Full-width digits and separators, kanji year/month/day markers and era forms all come out as
    // the same zero-padded "yyyy/MM/dd".
    QTest::newRow("full-width") << "２００５／０８／２０" << "2005/08/20";
    QTest::newRow("kanji") << "2005年8月20日" << "2005/08/20";
    QTest::newRow("era") << "H17/8/20" << "2005/08/20";
    QTest::newRow("era kanji") << "平成17年8月20日" << "2005/08/20";
    QTest::newRow("not a date, no slash") << "abc" << "";
    QTest::newRow("empty") << "" << "";
    // Input that cannot be read as a full date gives an empty string, not a partial date.
    QTest::newRow("no year part") << "08/40" << "";
    QTest::newRow("no numbers") << "a/b/c" << "";
}

void TextRoutinesTest::normalizeDate()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(NormalizeDate(s), expected);
}

void TextRoutinesTest::dateTexts_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QDate>("expected");
    // The year is read when the rows are built, so the "m/d" row expects whatever the current year
    // is at that moment.
    const int year = QDate::currentDate().year();
    QTest::newRow("y/m/d") << "2005/02/03" << QDate(2005, 2, 3);
    // Two-digit years split by the century: 05 becomes 2005 and 98 becomes 1998.
    QTest::newRow("two-digit year") << "05/02/03" << QDate(2005, 2, 3);
    QTest::newRow("two-digit year 1900s") << "98/2/3" << QDate(1998, 2, 3);
    QTest::newRow("m/d this year") << "2/3" << QDate(year, 2, 3);
    // A year and month alone resolve to day 1 of that month.
    QTest::newRow("y/m") << "2005/2" << QDate(2005, 2, 1);
    QTest::newRow("m/d/yyyy") << "12/31/2005" << QDate(2005, 12, 31);
    QTest::newRow("with a time") << "2005/02/03 10:20:30" << QDate(2005, 2, 3);
    QTest::newRow("Reiwa first year") << "令和元年5月1日" << QDate(2019, 5, 1);
    QTest::newRow("Showa") << "S64.1.7" << QDate(1989, 1, 7);
    // Unlike NormalizeDate, an impossible day is not clamped here; the result is an invalid QDate.
    QTest::newRow("February 30") << "2005/02/30" << QDate();
    QTest::newRow("month 13") << "2005/13/01" << QDate();
    QTest::newRow("number") << "12.5" << QDate();
    QTest::newRow("text") << "あいう" << QDate();
}

void TextRoutinesTest::dateTexts()
{
    QFETCH(QString, s);
    QFETCH(QDate, expected);
    QCOMPARE(ParseDateText(s), expected);
    // IsDateText must agree with ParseDateText on every row: true exactly when the parsed date is
    // valid.
    QCOMPARE(IsDateText(s), expected.isValid());
}

void TextRoutinesTest::daysInMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("expected");
    // Leap years follow the century rule: 1900 has 28 days in February, 2000 and 2004 have 29.
    QTest::newRow("February 1900") << 1900 << 2 << 28;
    QTest::newRow("February 2000") << 2000 << 2 << 29;
    QTest::newRow("February 2004") << 2004 << 2 << 29;
    QTest::newRow("February 2005") << 2005 << 2 << 28;
    QTest::newRow("January") << 2005 << 1 << 31;
    QTest::newRow("April") << 2005 << 4 << 30;
    QTest::newRow("July") << 2005 << 7 << 31;
    QTest::newRow("August") << 2005 << 8 << 31;
    QTest::newRow("November") << 2005 << 11 << 30;
    QTest::newRow("December") << 2005 << 12 << 31;
    // A month outside 1..12 gives 0 instead of an error.
    QTest::newRow("month 13") << 2005 << 13 << 0;
    QTest::newRow("month 0") << 2005 << 0 << 0;
}

void TextRoutinesTest::daysInMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, expected);
    QCOMPARE(DaysInMonth(year, month), expected);
}

// --- CSV ---

void TextRoutinesTest::splitCsvLine_data()
{
    QTest::addColumn<QString>("line");
    // "fields" is the list the routine fills and "left" is what the line argument holds after the
    // call, since the routine consumes it in place.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("left");
    QTest::newRow("empty line") << "" << QStringList{} << "";
    QTest::newRow("a,") << "a," << QStringList{"a"} << "";
    // A leading comma yields an empty first field; the line is left holding only the last field,
    // here "a".
    QTest::newRow(",a") << ",a" << QStringList{"", "a"} << "a";
    QTest::newRow("a,,b") << "a,,b" << QStringList{"a", "", "b"} << "b";
    QTest::newRow("a, (comma and blank)") << "a, " << QStringList{"a", ""} << " ";
    // Quotes around a field are removed from the field but stay in the text left in the line.
    QTest::newRow("quoted texts") << "\"x\",\"y\"" << QStringList{"x", "y"} << "\"y\"";
    QTest::newRow("blanks trimmed") << "  a  , b " << QStringList{"a", "b"} << " b ";
    QTest::newRow("blanks inside quotes trimmed") << "\" a \",b" << QStringList{"a", "b"} << "b";
    // Quotes do not group text, so a quoted "1,234" splits into two fields.
    QTest::newRow("quotes do not protect a comma")
        << "\"1,234\",x" << QStringList{"1", "234", "x"} << "x";
    // A lone comma gives no fields and two commas give one empty field, so a trailing empty field
    // is not counted.
    QTest::newRow("one comma") << "," << QStringList{} << ",";
    QTest::newRow("two commas") << ",," << QStringList{""} << ",";
    QTest::newRow("single field") << "abc" << QStringList{"abc"} << "abc";
    QTest::newRow("lone quote") << "\"" << QStringList{""} << "\"";
    // Only blanks are trimmed; tab characters stay in the field.
    QTest::newRow("tab kept") << "\ta\t" << QStringList{"\ta\t"} << "\ta\t";
}

void TextRoutinesTest::splitCsvLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QFETCH(QString, left);
    // The list starts non-empty so the check proves the routine replaces its contents instead of
    // appending to them.
    QStringList got{"old", "contents"};
    // The return value must equal the number of fields stored.
    const int n = SplitCsvLine(line, got);
    QCOMPARE(n, int(fields.size()));
    QCOMPARE(got, fields);
    QCOMPARE(line, left);
}

void TextRoutinesTest::digitsOnly_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("phone") << "03-1234-5678" << "0312345678";
    // Only ASCII digits are kept; full-width digits are dropped like any other character.
    QTest::newRow("full-width digits go") << "０３(1234)５" << "1234";
    QTest::newRow("none") << "abc" << "";
    QTest::newRow("empty") << "" << "";
}

void TextRoutinesTest::digitsOnly()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(DigitsOnly(s), expected);
}

// --- paths ---

void TextRoutinesTest::lastIndexOf_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("ch");
    QTest::addColumn<int>("expected");
    // The position is 1-based with 0 for "not found": the last '/' in "/a/b.txt" is at index 2
    // from zero, so 3 is expected.
    QTest::newRow("last slash") << "/a/b.txt" << "/" << 3;
    QTest::newRow("first character") << "/ab" << "/" << 1;
    QTest::newRow("none") << "ab" << "/" << 0;
    QTest::newRow("empty text") << "" << "/" << 0;
    // An empty search text finds nothing and gives 0.
    QTest::newRow("empty character") << "ab" << "" << 0;
}

void TextRoutinesTest::lastIndexOf()
{
    QFETCH(QString, s);
    QFETCH(QString, ch);
    QFETCH(int, expected);
    QCOMPARE(LastIndexOf(s, ch), expected);
}

void TextRoutinesTest::pathSplit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("file in folder") << "/a/b.txt" << "b.txt" << "/a/";
    QTest::newRow("relative") << "a/b.txt" << "b.txt" << "a/";
    // A bare name with no '/' gives an empty file name as well as an empty folder.
    QTest::newRow("bare file name") << "b.txt" << "" << "";
    // A path ending in '/' is all folder, and the folder keeps its trailing slash.
    QTest::newRow("folder with slash") << "/a/b/" << "" << "/a/b/";
    QTest::newRow("empty") << "" << "" << "";
}

void TextRoutinesTest::pathSplit()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QCOMPARE(FileNameOf(path), name);
    QCOMPARE(FolderOf(path), folder);
}

void TextRoutinesTest::withTrailingBackslash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("added") << "/a/b" << "/a/b/";
    QTest::newRow("kept") << "/a/b/" << "/a/b/";
    // Even an empty path gets the separator, giving "/".
    QTest::newRow("empty") << "" << "/";
}

void TextRoutinesTest::withTrailingBackslash()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(WithTrailingBackslash(path), expected);
}

// --- lines into a list ---

void TextRoutinesTest::textLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line") << "abc" << QStringList{"abc"};
    // Lines are split on CRLF, a bare LF or a lone CR, and the last line keeps its text when no
    // break follows it.
    QTest::newRow("last line keeps its text") << "ab\r\ncd" << QStringList{"ab", "cd"};
    QTest::newRow("one-character last line") << "ab\r\nc" << QStringList{"ab", "c"};
    // A break at the very end produces a trailing empty line, so "\r\n" alone gives two empty
    // lines.
    QTest::newRow("break at the end") << "ab\r\ncd\r\n" << QStringList{"ab", "cd", ""};
    // Each line loses one leading '>', the same rule as StripQuoteMark, so ">>cd" becomes ">cd".
    QTest::newRow("marks, last line too") << ">ab\r\n>>cd\r\n>ef"
                                          << QStringList{"ab", ">cd", "ef"};
    QTest::newRow("only a break") << "\r\n" << QStringList{"", ""};
    QTest::newRow("Qt line feeds") << "ab\ncd\n" << QStringList{"ab", "cd", ""};
    QTest::newRow("lone CR") << "ab\rcd" << QStringList{"ab", "cd"};
    QTest::newRow("empty lines") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
}

void TextRoutinesTest::textLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(TextLines(text), lines);
}

void TextRoutinesTest::textLinesToList()
{
    QListWidget lb;
    // The existing item must be gone afterwards, showing the list is cleared before the lines are
    // added.
    lb.addItem("old");
    QPlainTextEdit body;
    // The trailing "\n" makes a third, empty item, and the first line's '>' is stripped.
    body.setPlainText(">Re: 件名\n本文\n");
    TextLinesToList(&body, &lb);
    QCOMPARE(lb.count(), 3);
    QCOMPARE(lb.item(0)->text(), QStringLiteral("Re: 件名"));
    QCOMPARE(lb.item(1)->text(), QStringLiteral("本文"));
    QCOMPARE(lb.item(2)->text(), QString());
    // After filling, row 0 is both current and selected.
    QCOMPARE(lb.currentRow(), 0);
    QVERIFY(lb.item(0)->isSelected());

    body.clear();
    TextLinesToList(&body, &lb);
    QCOMPARE(lb.count(), 0);
    // With no text the list ends empty and no row is current.
    QCOMPARE(lb.currentRow(), -1);

    QLineEdit line;
    line.setText(">one");
    // A single-line QLineEdit is accepted as a source as well as a QPlainTextEdit.
    TextLinesToList(&line, &lb);
    QCOMPARE(lb.count(), 1);
    QCOMPARE(lb.item(0)->text(), QStringLiteral("one"));
}

// --- postcodes and widths ---

void TextRoutinesTest::toNarrow_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii") << "ＡＢＣ１２３－＠" << "ABC123-@";
    QTest::newRow("space") << "a　b" << "a b";
    QTest::newRow("katakana") << "カタカナ" << "ｶﾀｶﾅ";
    // Each voiced or semi-voiced katakana becomes a base character plus a separate mark, so four
    // characters come out as eight.
    QTest::newRow("voiced") << "ガギパヴ" << "ｶﾞｷﾞﾊﾟｳﾞ";
    QTest::newRow("long mark and dot") << "ソーダ・コーラ" << "ｿｰﾀﾞ･ｺｰﾗ";
    QTest::newRow("punctuation") << "「あ」、。" << "｢あ｣､｡";
    // Hiragana and kanji have no narrow form and pass through unchanged.
    QTest::newRow("hiragana and kanji stay") << "ひらがな漢字" << "ひらがな漢字";
    // Katakana without a half-width counterpart are left as they are.
    QTest::newRow("no half-width form") << "ヶヵヰヱヮ" << "ヶヵヰヱヮ";
    QTest::newRow("already narrow") << "abc-123" << "abc-123";
}

void TextRoutinesTest::toNarrow()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(ToNarrow(s), expected);
}

void TextRoutinesTest::formatPostcode_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    // "sAfter" is the argument's value after the call, since the routine narrows its argument in
    // place.
    QTest::addColumn<QString>("sAfter");
    // When there is no hyphen, one is inserted after the third character: "1234567" becomes
    // "123-4567".
    QTest::newRow("seven digits") << "1234567" << "123-4567" << "1234567";
    QTest::newRow("full-width") << "１２３４５６７" << "123-4567" << "1234567";
    QTest::newRow("with hyphen") << "123-4567" << "123-4567" << "123-4567";
    QTest::newRow("full-width hyphen") << "１２３－４５６７" << "123-4567" << "123-4567";
    // Four characters still get the hyphen after the third, giving "123-4", while three or fewer
    // get none.
    QTest::newRow("four characters") << "1234" << "123-4" << "1234";
    QTest::newRow("three characters") << "123" << "123" << "123";
    QTest::newRow("empty") << "" << "" << "";
}

void TextRoutinesTest::formatPostcode()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QFETCH(QString, sAfter);
    QCOMPARE(FormatPostcode(s), expected);
    QCOMPARE(s, sAfter); // narrowed in place
}

void TextRoutinesTest::formatPostcodeForLabel_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("sAfter");
    // The leading postal mark is removed from the argument itself and does not appear in the
    // result.
    QTest::newRow("〒 and seven digits") << "〒1234567" << "123-4567" << "1234567";
    // A missing second part is filled with "0000", so even an empty input gives "-0000".
    QTest::newRow("three digits") << "123" << "123-0000" << "123";
    QTest::newRow("with hyphen") << "123-4567" << "123-4567" << "123-4567";
    QTest::newRow("〒 with hyphen") << "〒123-4567" << "123-4567" << "123-4567";
    QTest::newRow("empty") << "" << "-0000" << "";
    // The mark is recognised only in first position; here the first character is removed instead
    // and the mark stays.
    QTest::newRow("〒 not first drops the first character")
        << "1〒234567" << "〒23-4567" << "〒234567";
}

void TextRoutinesTest::formatPostcodeForLabel()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QFETCH(QString, sAfter);
    QCOMPARE(FormatPostcodeForLabel(s), expected);
    QCOMPARE(s, sAfter);
    // An already formatted postcode does not change again.
    if (!expected.contains(QChar(u'〒')))
        QCOMPARE(FormatPostcodeForLabel(std::as_const(expected)), expected);
}

void TextRoutinesTest::splitByByteWidth_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("sAfter");
    // Double-byte characters count 2 bytes: 東京 takes 4, and adding 都 would make 6, more than 5, so
    // the head stops after two characters.
    QTest::newRow("five double-byte, 5 bytes") << "東京都港区" << 5 << "東京" << "都港区" << "東京都港区";
    QTest::newRow("five double-byte, 6 bytes") << "東京都港区" << 6 << "東京都" << "港区" << "東京都港区";
    // When the whole text fits, "rest" is not written at all and keeps its sentinel value.
    QTest::newRow("fits") << "東京都" << 6 << "東京都" << "(untouched)" << "東京都";
    QTest::newRow("mixed") << "A東B" << 2 << "A" << "東B" << "A東B";
    // Half-width katakana count 1 byte each, like ASCII.
    QTest::newRow("half-width katakana count 1") << "ｱｲｳｴｵ" << 3 << "ｱｲｳ" << "ｴｵ" << "ｱｲｳｴｵ";
    // Splitting stops at the first character that does not fit, so a later single-byte character
    // is not pulled forward.
    QTest::newRow("a later single byte does not slip in") << "東A" << 1 << "" << "東A" << "東A";
    // A zero or negative limit returns an empty head, leaves "rest" alone and empties the
    // argument.
    QTest::newRow("zero bytes") << "東京" << 0 << "" << "(untouched)" << "";
    QTest::newRow("negative") << "abc" << -1 << "" << "(untouched)" << "";
}

void TextRoutinesTest::splitByByteWidth()
{
    QFETCH(QString, s);
    QFETCH(int, maxBytes);
    QFETCH(QString, head);
    QFETCH(QString, rest);
    QFETCH(QString, sAfter);
    // The sentinel shows whether the routine wrote "rest"; rows where the text fits expect it back
    // unchanged.
    QString got = QStringLiteral("(untouched)");
    QCOMPARE(SplitByByteWidth(s, maxBytes, got), head);
    QCOMPARE(got, rest);
    QCOMPARE(s, sAfter);
}

// --- numbers ---

void TextRoutinesTest::roundCurrency_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    // Mode 0 rounds half away from zero, 1 rounds away from zero whenever any fraction remains, 2
    // truncates toward zero, and any other value truncates.
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("expected");
    QTest::newRow("2.345 half away") << 2.345 << 2 << 0 << 2.35;
    QTest::newRow("2.345 up") << 2.345 << 2 << 1 << 2.35;
    QTest::newRow("2.345 truncate") << 2.345 << 2 << 2 << 2.34;
    QTest::newRow("-2.345 half away") << -2.345 << 2 << 0 << -2.35;
    QTest::newRow("-2.345 up") << -2.345 << 2 << 1 << -2.35;
    QTest::newRow("-2.345 truncate") << -2.345 << 2 << 2 << -2.34;
    QTest::newRow("2.341 up") << 2.341 << 2 << 1 << 2.35;
    QTest::newRow("2.340 up stays") << 2.34 << 2 << 1 << 2.34;
    // 1.005 is stored as a double slightly below 1.005, so plain scaling by 100 and rounding would
    // give 1.00; 1.01 is required here.
    QTest::newRow("1.005 half away") << 1.005 << 2 << 0 << 1.01;
    QTest::newRow("0.5 to whole") << 0.5 << 0 << 0 << 1.0;
    QTest::newRow("-0.5 to whole") << -0.5 << 0 << 0 << -1.0;
    QTest::newRow("1.4999 to whole") << 1.4999 << 0 << 0 << 1.0;
    QTest::newRow("12345.6785 3 digits") << 12345.6785 << 3 << 0 << 12345.679;
    QTest::newRow("other mode truncates") << 9.9999 << 1 << 7 << 9.9;
    // As the row name says, the value is first rounded half to even at four decimals, turning
    // 0.00005 into 0 before the truncation to three digits.
    QTest::newRow("four decimals first (half to even)") << 0.00005 << 3 << 2 << 0.0;
    // This row and the "18 characters" error row sit on either side of the length limit named in
    // their row names.
    QTest::newRow("17 characters pass") << 1234567890123.125 << 2 << 0 << 1234567890123.13;
}

void TextRoutinesTest::roundCurrency()
{
    TestApp app(false);
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(int, mode);
    QFETCH(double, expected);
    // QCOMPARE on doubles compares with a relative tolerance, so values like 2.35 need not match
    // bit for bit.
    QCOMPARE(RoundCurrency(value, digits, mode), expected);
    // A valid request must not show any prompt.
    QCOMPARE(Prompt::asked().size(), 0);
}

void TextRoutinesTest::roundCurrencyDigitError_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    // Digit counts outside 0..3 are refused, as are values too large for the routine.
    QTest::newRow("digits 4") << 2.345 << 4;
    QTest::newRow("digits -1") << 2.345 << -1;
    QTest::newRow("18 characters") << 12345678901234.125 << 2;
    QTest::newRow("beyond Currency") << 1e16 << 0;
    QTest::newRow("overflow when scaled") << 922337203685477.0 << 3;
}

void TextRoutinesTest::roundCurrencyDigitError()
{
    TestApp app(false);
    QFETCH(double, value);
    QFETCH(int, digits);
    // On every refusal the result is 0.0 and exactly one prompt is shown with a fixed text, title
    // and style 0.
    QCOMPARE(RoundCurrency(value, digits, 0), 0.0);
    QCOMPARE(Prompt::asked().size(), 1);
    const PromptRecord rec = Prompt::last();
    QCOMPARE(rec.text, QStringLiteral("正しい桁数の範囲で設定して下さい"));
    QCOMPARE(rec.title, QStringLiteral("桁エラー"));
    QCOMPARE(rec.style, 0); // OK only, no icon
}

void TextRoutinesTest::centerInParens_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // Padding on each side is the width minus the text length, halved and rounded half to even,
    // inside full-width parentheses: (6 - 2) / 2 gives 2 blanks each side.
    QTest::newRow("two characters, width 6") << "ab" << 6 << "（  ab  ）";
    QTest::newRow("two characters, width 2") << "ab" << 2 << "（ab）";
    // When the text is wider than the width no padding is added and the text is not cut.
    QTest::newRow("narrower than the text") << "abcd" << 2 << "（abcd）";
    // (40 - 3) / 2 is 18.5, which rounds down to the even 18.
    QTest::newRow("18.5 rounds to 18") << "abc" << 40
                                       << "（" + QString(18, ' ') + "abc" + QString(18, ' ') + "）";
    // (40 - 5) / 2 is 17.5, which rounds up to the even 18, so a longer text can get the same
    // padding.
    QTest::newRow("17.5 rounds to 18") << "abcde" << 40
                                       << "（" + QString(18, ' ') + "abcde" + QString(18, ' ') + "）";
    QTest::newRow("empty, width 40") << "" << 40
                                     << "（" + QString(20, ' ') + QString(20, ' ') + "）";
    // (2 - 1) / 2 is 0.5, which rounds to the even 0, so no blanks are added.
    QTest::newRow("0.5 rounds to 0") << "a" << 2 << "（a）";
    QTest::newRow("1.5 rounds to 2") << "a" << 4 << "（  a  ）";
}

void TextRoutinesTest::centerInParens()
{
    QFETCH(QString, s);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(CenterInParens(s, width), expected);
}

// Builds a main that creates an application object and runs every private slot of the class.
QTEST_MAIN(TextRoutinesTest)
#include "tst_textroutines.moc"
