// The rows of the printable sheets grow for the values they wrap: what a cell's formula
// shows, how many lines a text takes in a cell's width, and the output's rows raised for a
// long value, their texts set on the first line and the page's height given back by the
// rows with room to spare; no row raised for a part of a value that prints nothing.
#include "printedbook.h"

#include "app/words.h"
#include "output/cellmap.h"
#include "output/wrappedrows.h"
#include "output/wrappedrows_p.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <tuple>

using fixture::OutputFixture;

namespace {

const QString LongAddress =
    QStringLiteral("東京都渋谷区渋谷二丁目２４番１２号　渋谷クロスタワービルディング東館Ａ１２階１２０５号室内");

QFont mincho(double size)
{
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(size);
    return font;
}

// The scale a sheet prints at: its own, or the one that fits its columns across and its
// rows down to its paper.
double printScale(const xlsx::Sheet& sheet)
{
    const xlsx::Sheet::PageLayout page = sheet.pageLayout();
    if (!page.fitted)
        return page.scale;
    int lastColumn = 0;
    for (const QString& a1 : sheet.usedCells()) {
        const xlsx::CellRef at = xlsx::CellRef::fromA1(a1);
        lastColumn = qMax(lastColumn, sheet.mergedRange(at.row, at.column).last.column);
    }
    double width = 0, height = 0;
    for (int c = 1; c <= lastColumn; ++c)
        width += (sheet.columnWidth(c) * 8 + 5) * 0.75;
    for (int r = 1; r <= sheet.lastRow(); ++r)
        if (!sheet.isRowHidden(r))
            height += sheet.rowHeight(r);
    double scale = qMin(1.0, (page.paperWidth - page.left - page.right) * page.fitWidth / width);
    if (page.fitHeight > 0)
        scale = qMin(scale, (page.paperHeight - page.top - page.bottom) * page.fitHeight / height);
    return scale;
}

// The height a page of a sheet printed at its scale has for its rows (points).
double pageRoom(const xlsx::Sheet& sheet)
{
    const xlsx::Sheet::PageLayout page = sheet.pageLayout();
    return (page.paperHeight - page.top - page.bottom) / printScale(sheet);
}

// The pages of a sheet: each run of rows between page breaks.
QList<QPair<int, int>> pagesOf(const xlsx::Sheet& sheet)
{
    QList<int> starts{1};
    starts << sheet.pageBreakRows();
    QList<QPair<int, int>> out;
    for (qsizetype p = 0; p < starts.size(); ++p)
        out.append({starts[p], p + 1 < starts.size() ? starts[p + 1] - 1 : sheet.lastRow()});
    return out;
}

// A page of a sheet that goes on over pages under its repeated heading rows that ends
// before a row its room still holds (with the reader's margin the fitting keeps).
QStringList pagesLeftShort(const xlsx::Sheet& sheet, const QString& name)
{
    const auto [titleFirst, titleLast] = sheet.printTitleRows();
    QStringList found;
    if (titleLast <= 0)
        return found;
    double titles = 0;
    for (int r = titleFirst; r <= titleLast; ++r)
        if (!sheet.isRowHidden(r))
            titles += sheet.rowHeight(r);
    const QList<QPair<int, int>> pages = pagesOf(sheet);
    for (qsizetype p = 0; p + 1 < pages.size(); ++p) {
        double used = p > 0 ? titles : 0;
        for (int r = pages[p].first; r <= pages[p].second; ++r)
            if (!sheet.isRowHidden(r))
                used += sheet.rowHeight(r);
        const int next = pages[p + 1].first;
        if (used + sheet.rowHeight(next) <= pageRoom(sheet) * 0.99 - 0.1)
            found << QStringLiteral("%1 page %2 ends at row %3 with %4 pt of %5 used: row %6 (%7 pt) would fit")
                         .arg(name).arg(p + 1).arg(pages[p].second).arg(used).arg(pageRoom(sheet)).arg(next).arg(sheet.rowHeight(next));
    }
    return found;
}

// The last row of a page that prints something: the rows at a page's end that print nothing,
// neither a text nor a rule, may pass its foot where the sheet prints at its own scale
// (LibreOffice prints no page they alone fill).
int printingEnd(const xlsx::Sheet& sheet, int first, int last)
{
    if (sheet.pageLayout().fitted)
        return last;
    QSet<int> printing;
    int lastColumn = 0;
    for (const QString& a1 : sheet.usedCells()) {
        const xlsx::CellRef at = xlsx::CellRef::fromA1(a1);
        printing.insert(at.row);
        lastColumn = qMax(lastColumn, sheet.mergedRange(at.row, at.column).last.column);
    }
    const auto blank = [&](int r) {
        if (sheet.isRowHidden(r))
            return true;
        if (printing.contains(r))
            return false;
        for (int c = 1; c <= lastColumn; ++c)
            if (sheet.borderRecord(xlsx::CellRef{r, c}.toA1()).contains(QLatin1String("style=")))
                return false;
        return true;
    };
    while (last > first && blank(last))
        --last;
    return last;
}

// What keeps a printable sheet from printing each of its pages on its paper: a page whose
// rows are higher than its room, a sheet fitted to its paper printed smaller than the form,
// a row above the highest a file holds, a value printed below 7 pt or set larger than the
// template sets it, a page of a list left short.
QStringList pagesPastTheirPaper(xlsx::Workbook& book, xlsx::Workbook& shipped)
{
    QStringList found;
    for (const QString& name : book.sheetNames()) {
        if (name == cellmap::DataSheetName)
            continue;
        const xlsx::Sheet& sheet = book.requireSheet(name);
        const xlsx::Sheet& plain = shipped.requireSheet(name);
        const double scale = printScale(sheet);
        if (sheet.pageLayout().fitted && scale < printScale(plain) - 0.001)
            found << QStringLiteral("%1 prints at %2, the form at %3").arg(name).arg(scale).arg(printScale(plain));
        for (auto [first, last] : pagesOf(sheet)) {
            last = printingEnd(sheet, first, last);
            double height = 0;
            for (int r = first; r <= last; ++r) {
                if (sheet.isRowHidden(r))
                    continue;
                height += sheet.rowHeight(r);
                if (sheet.rowHeight(r) > 409)
                    found << QStringLiteral("%1 row %2 is %3 pt high").arg(name).arg(r).arg(sheet.rowHeight(r));
            }
            if (height > pageRoom(sheet) + 0.1)
                found << QStringLiteral("%1 rows %2-%3 take %4 pt of %5").arg(name).arg(first).arg(last).arg(height).arg(pageRoom(sheet));
        }
        found << pagesLeftShort(sheet, name);
        for (const QString& a1 : sheet.usedCells())
            if (sheet.wrapsText(a1) && sheet.font(a1).size * scale < 7 - 0.01)
                found << QStringLiteral("%1 %2 prints at %3 pt").arg(name, a1).arg(sheet.font(a1).size * scale);
        for (const QString& a1 : sheet.usedCells())
            if (sheet.font(a1).size > plain.font(a1).size + 1e-9)
                found << QStringLiteral("%1 %2 at %3 pt, the template's %4 pt").arg(name, a1).arg(sheet.font(a1).size).arg(plain.font(a1).size);
    }
    return found;
}

// LibreOffice's room in a value cell (its merged range, less its padding), and the cell's font
double readerRoom(const xlsx::Sheet& form, const QString& a1)
{
    const xlsx::CellRef at = xlsx::CellRef::fromA1(a1);
    const xlsx::Sheet::Range range = form.mergedRange(at.row, at.column);
    double room = -3;
    for (int c = range.first.column; c <= range.last.column; ++c)
        room += form.columnWidth(c) * 6.1;
    return room;
}

QFont cellFont(const xlsx::Sheet& form, const QString& a1)
{
    QFont font(form.font(a1).name);
    font.setPointSizeF(form.font(a1).size);
    return font;
}

// The part of a project a table's row is kept in (the first building's, its first floor's,
// the record book's sixth row)
db::Record& recordNamed(ProjectRecord& project, const QString& record)
{
    return record == "GYOUMU"         ? project.GyoumuRecord
           : record == "KANRYOU"      ? project.KanryouRecord
           : record == "GAIYOU"       ? project.GaiyouRecord
           : record == "TATEMONOBETU" ? project.TatemonoBetuRecords[0]
           : record == "KAIBETU"      ? project.KaibetuRecords[0][0]
                                      : project.KirokuboRecords[5];
}

// The workbook output of a project whose part of that table holds the value in that column
std::unique_ptr<xlsx::Workbook> outputWith(OutputFixture& f, const QString& record, const QString& column,
                                           const QString& value)
{
    recordNamed(f.ctx().project.record, record).set(column, value);
    Prompt::reset();
    return fixture::runOutput(f);
}

// A wrapping cell whose value prints an empty first line: as the output breaks it, or as
// LibreOffice lays it out at any room near its own, its brackets set closer or not.
QStringList emptyFirstLines(const xlsx::Sheet& form, const xlsx::Sheet& data, const QString& a1)
{
    const QString shown = ShownText(form.cell(a1).formula, data).value_or(QString());
    if (shown.trimmed().isEmpty())
        return {};
    if (shown.section(u'\n', 0, 0).trimmed().isEmpty())
        return {QStringLiteral("%1: 「%2」 as broken").arg(a1, shown)};
    const double room = readerRoom(form, a1);
    const QFont font = cellFont(form, a1);
    for (double r = room - 2; r <= room + 2; r += 0.5)
        for (const bool closer : {false, true})
            if (ReaderLines(shown, font, r, closer).value(0).trimmed().isEmpty())
                return {QStringLiteral("%1: 「%2」 in %3 pt at %4 pt").arg(a1, shown).arg(r).arg(font.pointSizeF())};
    return {};
}

} // namespace

class WrappedRowsTest : public QObject {
    Q_OBJECT
private slots:
    void shownText_data();
    void shownText();
    void wrappedLines_data();
    void wrappedLines();
    void readerLines_data();
    void readerLines();
    void readerBadBreaks_data();
    void readerBadBreaks();
    void ownLineStarts_data();
    void ownLineStarts();
    void lineFeedsKeepTheFormula();
    void blanksAtTheEndTakeNoLine_data();
    void blanksAtTheEndTakeNoLine();
    void leadingBlankIndentsTheFirstLine_data();
    void leadingBlankIndentsTheFirstLine();
    void leadingBlanksOnEverySheet_data();
    void leadingBlanksOnEverySheet();
    void longValueRaisesItsRow();
    void oneLineKeepsItsRow();
    void facesFitTheirPages_data();
    void facesFitTheirPages();
    void valueTooLongForARowShrinks();
    void cellThatCannotHoldItsValueWraps();
    void closingBracketNeverAlone_data();
    void closingBracketNeverAlone();
    void closingBracketNeverAloneInDrawnProjects();
    void modelNumberStaysWhole_data();
    void modelNumberStaysWhole();
    void ledgerAndRecordKeepWordsWhole_data();
    void ledgerAndRecordKeepWordsWhole();
    void contentsBreakAlikeWhateverTheirCharacters_data();
    void contentsBreakAlikeWhateverTheirCharacters();
    void smallerOnlyWhereItKeepsWords_data();
    void smallerOnlyWhereItKeepsWords();
    void valuesKeepWordsBesideOthers_data();
    void valuesKeepWordsBesideOthers();
    void recordYearKeepsToOneLine_data();
    void recordYearKeepsToOneLine();
    void recordPagesFillUp_data();
    void recordPagesFillUp();
    void recordRowsRaisedOnlyForTheirLines_data();
    void recordRowsRaisedOnlyForTheirLines();
    void rowTextsStandAtOneHeight_data();
    void rowTextsStandAtOneHeight();
    void rowsRaisedOnlyForLinesPrinted_data();
    void rowsRaisedOnlyForLinesPrinted();
    void noRowRaisedForAnEmptyPart_data();
    void noRowRaisedForAnEmptyPart();
};

void WrappedRowsTest::shownText_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("understood");
    QTest::addColumn<QString>("shown");
    // the data cells: D26 the office, D27 its registration, D28 empty, C301 a floor slot's
    // flag (-1), C302 a used slot's (0), E311 a use
    QTest::newRow("a cell as it is") << "'データ入力１'!D26&\"\"" << true << "山本設計";
    QTest::newRow("an empty cell") << "'データ入力１'!D28&\"\"" << true << "";
    QTest::newRow("an unused floor slot") << "IF('データ入力１'!C301<0,\"\",'データ入力１'!E311&\"\")" << true << "";
    QTest::newRow("a used floor slot") << "IF('データ入力１'!C302<0,\"\",'データ入力１'!E311&\"\")" << true << "共同住宅";
    // (an office over its registration: a line feed only between two parts that show something)
    const auto parts = [](const char* office, const char* registration) {
        return QStringLiteral("'データ入力１'!%1&IF(AND('データ入力１'!%1<>\"\",'データ入力１'!%2<>\"\"),CHAR(10),\"\")&'データ入力１'!%2")
            .arg(QLatin1String(office), QLatin1String(registration));
    };
    QTest::newRow("the registration on a line of its own") << parts("D26", "D27") << true << "山本設計\n第54321号";
    QTest::newRow("no registration, no line") << parts("D26", "D28") << true << "山本設計";
    QTest::newRow("no office, no line") << parts("D28", "D27") << true << "第54321号";
    QTest::newRow("neither") << parts("D28", "D28") << true << "";
    QTest::newRow("a line feed in a branch")
        << "'データ入力１'!D26&IF('データ入力１'!D27=\"\",\"\",CHAR(10)&'データ入力１'!D27)" << true
        << "山本設計\n第54321号";
    QTest::newRow("the first of two that holds a value")
        << "IF('データ入力１'!D28<>\"\",'データ入力１'!D28,'データ入力１'!D26)&\"\"" << true << "山本設計";
    QTest::newRow("both empty") << "IF(AND('データ入力１'!D28=\"\",'データ入力１'!D28=\"\"),\"\",\"x\")" << true << "";
    QTest::newRow("a substitution") << "SUBSTITUTE('データ入力１'!D26,\"設計\",CHAR(10)&\"設計\")" << true << "山本\n設計";
    QTest::newRow("a quote in a text") << "\"a\"\"b\"" << true << "a\"b";
    QTest::newRow("a function it does not know") << "SUM('データ入力１'!C301:C302)" << false << "";
    QTest::newRow("another sheet") << "'台帳'!A1&\"\"" << false << "";
}

void WrappedRowsTest::shownText()
{
    QFETCH(QString, formula);
    QFETCH(bool, understood);
    QFETCH(QString, shown);
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    data.setText("D26", QStringLiteral("山本設計"));
    data.setText("D27", QStringLiteral("第54321号"));
    data.setNumber("C301", -1);
    data.setNumber("C302", 0);
    data.setText("E311", QStringLiteral("共同住宅"));
    const std::optional<QString> text = ShownText(formula, data);
    QCOMPARE(text.has_value(), understood);
    if (understood)
        QCOMPARE(*text, shown);
}

void WrappedRowsTest::wrappedLines_data()
{
    // widths in points; a full-width character of 10 pt is 10 points wide, and a line keeps
    // a character's width free for the reader's own breaking
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("lines");
    QTest::newRow("ten characters in their width and the margin") << QStringLiteral("東京都渋谷区渋谷二丁") << 110.5 << 1;
    QTest::newRow("ten characters in their width alone") << QStringLiteral("東京都渋谷区渋谷二丁") << 100.5 << 2;
    QTest::newRow("a line end") << QStringLiteral("山本設計\n第54321号") << 300.0 << 2;
    QTest::newRow("a word of digits stays whole") << QStringLiteral("東京都渋谷1234567") << 85.0 << 2;
    QTest::newRow("a comma stays with the character before it") << QStringLiteral("一二三四五六七八九、") << 105.0 << 2;
    QTest::newRow("a closing bracket stays with the character before it")
        << QStringLiteral("一二三四五六七八（九）") << 110.5 << 2;
    QTest::newRow("an opening bracket goes with the character after it")
        << QStringLiteral("一二三四五六七八（九十） ") << 100.5 << 2;
    QTest::newRow("Latin words break at their blanks")
        << QStringLiteral("Kanto Denko Co., Ltd.") << 50.0 << 4;
    QTest::newRow("a word longer than a line breaks inside")
        << QStringLiteral("ABCDEFGHIJABCDEFGHIJABCDEFGHIJ") << 50.0 << 4;
    QTest::newRow("half-width kana and their marks")
        << QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾓﾄｹﾝｾﾂ") << 60.0 << 2;
    QTest::newRow("forty characters in ten's width")
        << QStringLiteral("東京都渋谷区渋谷二丁目東京都渋谷区渋谷二丁目東京都渋谷区渋谷二丁目東京都渋谷") << 110.5 << 4;
}

void WrappedRowsTest::wrappedLines()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(int, lines);
    QCOMPARE(WrappedLines(text, mincho(10), width), lines);
}

void WrappedRowsTest::readerLines_data()
{
    // the lines LibreOffice printed each text in, in a wrapped cell of ＭＳ 明朝 10 pt of the
    // width given (points; its room is about 3 points less)
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a closing bracket starts a line")
        << QStringLiteral("一二三四五六七八九）十一二三四五六七八九）十一二三") << 46.0
        << QStringList{"一二三四", "五六七八", "九）十一", "二三四五", "六七八九", "）十一二", "三"};
    QTest::newRow("an opening bracket ends a line")
        << QStringLiteral("一二三四五六七八（九十一二三四五六七八（九十一二三") << 58.0
        << QStringList{"一二三四五", "六七八（九", "十一二三四", "五六七八（", "九十一二三"};
    QTest::newRow("a long Latin run starts a line of its own and breaks between its letters")
        << QStringLiteral("山本ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij東京") << 40.0
        << QStringList{"山本", "ABCDEFG", "HIJKLMN", "OPQRSTU", "VWXYZab", "cdefghi", "j東京"};
    QTest::newRow("a mail-like token breaks after its hyphen")
        << QStringLiteral("担当yamamoto.taro@example-sekkei.co.jp宛て") << 40.0
        << QStringList{"担当", "yamamot", "o.taro@", "example", "-", "sekkei.", "co.jp宛", "て"};
    QTest::newRow("a number leaves its 第 and its 号")
        << QStringLiteral("第202600123456号と第2026号") << 52.0 << QStringList{"第", "202600123", "456号と第", "2026号"};
    QTest::newRow("a lot's number breaks after its hyphen")
        << QStringLiteral("東京都横浜市中区桜丘１丁目33-2　サンライズ") << 150.0
        << QStringList{"東京都横浜市中区桜丘１丁目33-", "2　サンライズ"};
    QTest::newRow("Latin words break at their blanks")
        << QStringLiteral("Michael J. Thompson様") << 46.0 << QStringList{"Michael ", "J. ", "Thompson", "様"};
    QTest::newRow("brackets around a Latin run")
        << QStringLiteral("山本（ABCDEFG）東京都（XYZW）大阪") << 46.0
        << QStringList{"山本", "（ABCDEF", "G）東京", "都", "（XYZW）", "大阪"};
    QTest::newRow("a long vowel mark and a middle dot start lines")
        << QStringLiteral("グリーンスケープ世田谷ノースゲート・ＭＤＦ室") << 64.0
        << QStringList{"グリーンスケ", "ープ世田谷ノ", "ースゲート・", "ＭＤＦ室"};
    QTest::newRow("half-width kana break anywhere, a blank hangs")
        << QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾓﾄｹﾝｾﾂ ﾀﾞｲﾋｮｳ") << 100.0 << QStringList{"ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾓﾄｹﾝｾﾂ ", "ﾀﾞｲﾋｮｳ"};
    QTest::newRow("full-width digits break anywhere")
        << QStringLiteral("１２３４５６７８９０１２３４５６７８９０") << 70.0
        << QStringList{"１２３４５６", "７８９０１２", "３４５６７８", "９０"};
    // where a character does not fit, LibreOffice breaks as the text before it breaks: Latin
    // text goes back to a place Latin text breaks at, Asian text breaks right there; blanks
    // and symbols (①) take the script of the text before them (a merged cell of 台帳's
    // narrow columns)
    QTest::newRow("a small kana after a Latin run goes with it")
        << QStringLiteral("一二三四五六七八九abcdeッ") << 119.0 << QStringList{"一二三四五六七八九", "abcdeッ"};
    QTest::newRow("a middle dot after a Latin run goes with it")
        << QStringLiteral("一二三四五六七八九十ab・") << 119.0 << QStringList{"一二三四五六七八九十", "ab・"};
    QTest::newRow("a comma after a Latin run and a blank goes with it")
        << QStringLiteral("一二三四五六七八九十ab 、") << 119.0 << QStringList{"一二三四五六七八九十", "ab 、"};
    QTest::newRow("an opening bracket after a Latin run goes with it")
        << QStringLiteral("一二三四五六七八九abcde（") << 119.0 << QStringList{"一二三四五六七八九", "abcde（"};
    QTest::newRow("commas after the first break between them")
        << QStringLiteral("一二三四五六七八ab、、、、") << 119.0 << QStringList{"一二三四五六七八ab、、", "、、"};
    QTest::newRow("figures after Japanese text stay whole")
        << QStringLiteral("一二三四五六七八九十12345") << 119.0 << QStringList{"一二三四五六七八九十", "12345"};
    QTest::newRow("circled figures after a Latin run go with it")
        << QStringLiteral("一二三四五六七八ab①①①①") << 119.0 << QStringList{"一二三四五六七八", "ab①①①①"};
    QTest::newRow("circled figures after Japanese text break between them")
        << QStringLiteral("一二三四五六七八九①①①①") << 119.0 << QStringList{"一二三四五六七八九①①", "①①"};
    QTest::newRow("a slash before figures")
        << QStringLiteral("一二三四五六七八ab/12345") << 119.0 << QStringList{"一二三四五六七八ab/", "12345"};
    QTest::newRow("a model number running into a middle dot and long vowel marks")
        << QStringLiteral("MDF-2000XR3-TK450-AB・ーーーー建設・建設") << 119.0
        << QStringList{"MDF-2000XR3-TK450-AB・", "ーーーー建設・建設"};
}

void WrappedRowsTest::readerLines()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QStringList, lines);
    QCOMPARE(ReaderLines(text, mincho(10), width - 3, false), lines);
}

void WrappedRowsTest::readerBadBreaks_data()
{
    // room in points at 10 pt; smallest: the smallest size's share of 10 pt
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("room");
    QTest::addColumn<double>("smallest");
    QTest::addColumn<bool>("bad");
    QTest::newRow("one line") << QStringLiteral("山本　太郎") << 100.0 << 0.7 << false;
    QTest::newRow("a closing mark would start a line") << QStringLiteral("一二三四五、六七八") << 50.0 << 0.7 << true;
    QTest::newRow("an opening mark would end a line") << QStringLiteral("一二三四（五六七八）") << 50.0 << 0.7 << true;
    QTest::newRow("a long vowel mark would start a line") << QStringLiteral("グリーンスケープ世田谷") << 60.0 << 0.7 << true;
    QTest::newRow("full-width digits would break") << QStringLiteral("第１２３４５６７８号") << 80.0 << 0.7 << true;
    QTest::newRow("a lot number would break") << QStringLiteral("世田谷区桜丘1234番5、1236番") << 85.0 << 0.7 << true;
    QTest::newRow("a number no line holds may break")
        << QStringLiteral("１２３４５６７８９０１２３４５６７８９０") << 60.0 << 0.7 << false;
    QTest::newRow("a name would break") << QStringLiteral("株式会社山本建物開発　山本　太郎") << 125.0 << 0.7 << true;
    QTest::newRow("a name on a line of its own") << QStringLiteral("株式会社山本建物開発　山本　太郎") << 112.0 << 0.7 << false;
    QTest::newRow("a Latin name would break") << QStringLiteral("Michael J. Thompson") << 90.0 << 0.7 << true;
    QTest::newRow("a character alone on the last line") << QStringLiteral("東日本エレベータ株式会社") << 115.0 << 0.7 << true;
    QTest::newRow("a number parted from its counter") << QStringLiteral("エレベーター2基設置") << 68.0 << 0.7 << true;
    QTest::newRow("a kanji numeral parted from its counter") << QStringLiteral("神田錦町三丁目十五") << 65.0 << 0.7 << true;
    QTest::newRow("a number broken between its 第 and its 号")
        << QStringLiteral("受領 第R08確認建築UHEC012345号") << 95.0 << 0.6 << true;
    QTest::newRow("a name inside a value would break")
        << QStringLiteral("一級建築士 山本 雅之（大臣登録番号）") << 95.0 << 0.7 << true;
    QTest::newRow("a word after a blank would break")
        << QStringLiteral("株式会社山本建物開発ホールディングス 東京本店建築部") << 200.0 << 0.7 << true;
    QTest::newRow("a word after a number and its counter would break")
        << QStringLiteral("東京都港区台場2番32号テレコムセンタービル") << 125.0 << 0.7 << true;
    QTest::newRow("a word that starts its line may break")
        << QStringLiteral("東京本店建築部第一設計室") << 75.0 << 0.7 << false;
    QTest::newRow("a word no line holds may break")
        << QStringLiteral("本店 東京本店建築部第一設計室第二課") << 100.0 << 0.7 << false;
    QTest::newRow("a word after 、 would break")
        << QStringLiteral("共同住宅、店舗、事務所、自動車車庫") << 133.0 << 0.7 << true;
    QTest::newRow("a word after ・ would break") << QStringLiteral("機械室・電気室") << 55.0 << 0.7 << true;
    QTest::newRow("a character alone before its closing bracket")
        << QStringLiteral("（食品スーパーマーケット）") << 115.0 << 0.7 << true;
    QTest::newRow("a half-width voiced mark would start a line")
        << QStringLiteral("山本 Residenceｻﾝﾗｲｽﾞ") << 84.0 << 0.7 << true;
    // the words a dictionary reads, cut where the same lines or a line a point smaller keep
    // them whole; not where keeping one whole takes another line
    QTest::newRow("a structure name") << QStringLiteral("鉄骨造及び鉄筋コンクリート造一部木造") << 125.0 << 0.7 << true;
    QTest::newRow("a compound of kanji")
        << QStringLiteral("2階の床及びこれを支持するはりの配筋工事の工程") << 185.0 << 0.7 << true;
    QTest::newRow("a compound of kanji at the end") << QStringLiteral("株式会社湾岸総合電気設備事業部") << 135.0 << 0.7 << true;
    QTest::newRow("a word neither the same lines nor lines a point smaller keep whole")
        << QStringLiteral("共同住宅エントランスホール") << 75.0 << 0.7 << false;
    QTest::newRow("a word lines a point smaller keep whole")
        << QStringLiteral("共同住宅エントランスホール") << 85.0 << 0.7 << true;
    // (a structure of several structure words is one: 「鉄骨 / 鉄筋コンクリート造」 reads as two)
    QTest::newRow("a structure broken between its structure words")
        << QStringLiteral("鉄筋コンクリート造及び鉄骨鉄筋コンクリート造") << 135.0 << 0.7 << true;
}

void WrappedRowsTest::readerBadBreaks()
{
    QFETCH(QString, text);
    QFETCH(double, room);
    QFETCH(double, smallest);
    QFETCH(bool, bad);
    QCOMPARE(ReaderBadBreaks(text, mincho(10), room, smallest) > 0, bad);
}

void WrappedRowsTest::ownLineStarts_data()
{
    // limits in points at 10 pt: a full-width character is 10 points, a half-width one 5
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("limit");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a comma stays with the character before it")
        << QStringLiteral("一二三四、五六七八") << 45.0 << QStringList{"一二", "三四、", "五六七八"};
    QTest::newRow("an opening bracket goes with the character after it")
        << QStringLiteral("一二三（四五六七") << 45.0 << QStringList{"一二三", "（四五", "六七"};
    QTest::newRow("a long vowel mark stays with the character before it")
        << QStringLiteral("グリーンスケープ") << 65.0 << QStringList{"グリーンス", "ケープ"};
    QTest::newRow("a number with its 第 and 号 goes whole to the next line")
        << QStringLiteral("東京第１２３号です") << 55.0 << QStringList{"東京", "第１２３号", "です"};
    QTest::newRow("a number longer than a line breaks inside")
        << QStringLiteral("１２３４５６７８") << 45.0 << QStringList{"１２３４", "５６７８"};
    QTest::newRow("a name goes whole to the next line, the blank before it hangs")
        << QStringLiteral("山本建物開発　山本　太郎") << 85.0 << QStringList{"山本建物開発　", "山本　太郎"};
    QTest::newRow("a Latin run is not broken")
        << QStringLiteral("東京都渋谷abcdefgh") << 70.0 << QStringList{"東京都渋谷", "abcdefgh"};
    QTest::newRow("a line end of the value's own")
        << QStringLiteral("一二\n三四五六七") << 45.0 << QStringList{"一二", "三四五", "六七"};
    // a model number with marks after it that no line holds with it: the marks start the
    // next line rather than the number is broken
    QTest::newRow("a model number kept whole before its marks")
        << QStringLiteral("MDF-2000XR3-TK450-AB・ーーーー建設・建設") << 111.0
        << QStringList{"MDF-2000XR3-TK450-AB・", "ーーーー建設・建設"};
    QTest::newRow("a model number after its bracket kept whole before its marks")
        << QStringLiteral("（株）MDF-2000XR3-TK450-AB・・・・建設建") << 111.0
        << QStringList{"（株）", "MDF-2000XR3-TK450-AB・", "・・・建設建"};
    QTest::newRow("a web-like word without figures breaks after a hyphen rather than inside a word or before its marks")
        << QStringLiteral("（株）www.k-and-m-denko-holー・・建設・") << 111.0
        << QStringList{"（株）www.k-and-m-", "denko-holー・・建設・"};
    QTest::newRow("a Latin word without figures longer than a line keeps its comma")
        << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVW、東京") << 60.0
        << QStringList{"ABCDEFGHIJKL", "MNOPQRSTUV", "W、東京"};
    QTest::newRow("no character alone on the last line")
        << QStringLiteral("東日本エレベータ株式会社") << 115.0 << QStringList{"東日本エレベータ", "株式会社"};
    QTest::newRow("a name inside a value goes whole to the next line")
        << QStringLiteral("一級建築士 山本 雅之（大臣登録第285731号）") << 95.0
        << QStringList{"一級建築士 ", "山本 雅之（大臣登録", "第285731号）"};
    QTest::newRow("a word after a blank goes whole to the next line")
        << QStringLiteral("株式会社山本建物開発ホールディングス 東京本店建築部") << 200.0
        << QStringList{"株式会社山本建物開発ホールディングス ", "東京本店建築部"};
    QTest::newRow("a number keeps its counter")
        << QStringLiteral("泉ガーデンタワー35階 3501号室") << 135.0 << QStringList{"泉ガーデンタワー35階 ", "3501号室"};
    QTest::newRow("a kanji numeral keeps its counter")
        << QStringLiteral("神田錦町１５番地一丁目") << 95.0 << QStringList{"神田錦町１５番地", "一丁目"};
    // the lines as few as they go, then every word a line holds whole kept whole, then each
    // line filled, ending where one kind of characters meets another
    QTest::newRow("a line filled before a break after a counter")
        << QStringLiteral("（2階の床及びこれを支持するはりの配筋工事の工程）") << 230.0
        << QStringList{"（2階の床及びこれを支持するはりの配筋工事の", "工程）"};
    QTest::newRow("the first line ends where the same lines keep the words after it whole")
        << QStringLiteral("有限会社グリーンスケープ世田谷 造園緑化事業部 外構植栽工事課") << 125.0
        << QStringList{"有限会社グリーンスケープ", "世田谷 造園緑化事業部 ", "外構植栽工事課"};
    QTest::newRow("a word after 、 goes whole to the next line")
        << QStringLiteral("共同住宅、店舗、事務所、自動車車庫") << 133.0
        << QStringList{"共同住宅、店舗、事務所、", "自動車車庫"};
    QTest::newRow("a word after ・ goes whole to the next line")
        << QStringLiteral("倉庫・機械室・エントランスホール") << 125.0 << QStringList{"倉庫・機械室・", "エントランスホール"};
    QTest::newRow("a registration in brackets breaks before its number")
        << QStringLiteral("遠藤 大和（宮城県知事登録第12045号）") << 125.0
        << QStringList{"遠藤 大和（宮城県知事登録", "第12045号）"};
    QTest::newRow("a word no line holds breaks where kinds of characters meet")
        << QStringLiteral("東京ガス（株）と引込み位置及び口径を協議する") << 105.0
        << QStringList{"東京ガス（株）と", "引込み位置及び口径を", "協議する"};
    QTest::newRow("a half-width voiced mark stays with its kana")
        << QStringLiteral("山本 Residenceｻﾝﾗｲｽﾞ") << 80.0 << QStringList{"山本 ", "Residenceｻﾝﾗｲｽﾞ"};
    // the words a dictionary reads kept whole where the same lines keep them
    QTest::newRow("a katakana word in brackets")
        << QStringLiteral("（食品スーパーマーケット）") << 105.0 << QStringList{"（食品", "スーパーマーケット）"};
    QTest::newRow("a structure name")
        << QStringLiteral("鉄骨造及び鉄骨鉄筋コンクリート造一部木造") << 125.0
        << QStringList{"鉄骨造及び鉄骨鉄筋", "コンクリート造一部木造"};
    QTest::newRow("a structure of several structure words")
        << QStringLiteral("鉄骨造一部鉄骨鉄筋コンクリート造") << 115.0 << QStringList{"鉄骨造一部", "鉄骨鉄筋コンクリート造"};
    QTest::newRow("a company's name in three lines")
        << QStringLiteral("有限会社グリーンスケープ世田谷造園緑化事業部") << 105.0
        << QStringList{"有限会社", "グリーンスケープ", "世田谷造園緑化事業部"};
    // a bracket and an item of a list kept whole where the same lines keep them, as a larger
    // size's lines are judged: a number with its counter stays in its brackets
    QTest::newRow("a list in brackets goes whole to the next line")
        << QStringLiteral("複合用途防火対象物（１６）項イ（共同住宅、保育所（定員６０名）、店舗）、自動車車庫") << 275.0
        << QStringList{"複合用途防火対象物（１６）項イ", "（共同住宅、保育所（定員６０名）、店舗）、自動車車庫"};
    QTest::newRow("a capacity in brackets goes whole to the next line")
        << QStringLiteral("消防署と協議 保育所部分（定員30名）の避難経路を確認") << 160.0
        << QStringList{"消防署と協議 保育所部分", "（定員30名）の避難経路を確認"};
    QTest::newRow("a capacity with its number in a bracket no line holds")
        << QStringLiteral("消防署と事前協議（定員30名の保育所を含む（１６）項イ）") << 160.0
        << QStringList{"消防署と事前協議（定員30名の", "保育所を含む（１６）項イ）"};
    // a line of nothing but a mark counts as a character alone
    QTest::newRow("a comma alone on the first line")
        << QStringLiteral("、ハイツﾋﾞﾙ設計ガーデン興業") << 125.0 << QStringList{"、ハイツﾋﾞﾙ設計ガーデン", "興業"};
}

void WrappedRowsTest::ownLineStarts()
{
    QFETCH(QString, text);
    QFETCH(double, limit);
    QFETCH(QStringList, lines);
    const QStringList own = WithLineFeeds(text, OwnLineStarts(text, mincho(10), limit)).split(u'\n');
    QVERIFY2(own == lines, qPrintable(own.join(u'/')));
}

void WrappedRowsTest::lineFeedsKeepTheFormula()
{
    // a formula broken by the program still reads the data sheet: the lines change with it
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    data.setText("D26", QStringLiteral("山本設計事務所"));
    const QString formula = QStringLiteral("IF('データ入力１'!D28=\"\",'データ入力１'!D26,\"x\")&\"様\"");
    const QString broken = FormulaWithLineFeeds(formula, QStringLiteral("山本設計事務所様"), {2, 4});
    QCOMPARE(ShownText(broken, data).value_or("?"), QStringLiteral("山本\n設計\n事務所様"));
    data.setText("D26", QStringLiteral("山本"));
    QCOMPARE(ShownText(broken, data).value_or("?"), QStringLiteral("山本\n様\n"));
    // only the first characters: a name without the blank typed after it
    data.setText("D26", QStringLiteral("山本設計事務所　"));
    QCOMPARE(ShownText(FormulaWithLineFeeds("'データ入力１'!D26&\"\"", QStringLiteral("山本設計事務所　"), {}, 7), data).value_or("?"), QStringLiteral("山本設計事務所"));
    QCOMPARE(ShownText(FormulaWithLineFeeds("'データ入力１'!D26&\"\"", QStringLiteral("山本設計事務所　"), {2}, 7), data).value_or("?"), QStringLiteral("山本\n設計事務所"));
    // and after the first ones: a name without the blanks typed before it
    data.setText("D26", QStringLiteral("　　山本設計事務所　"));
    QCOMPARE(ShownText(FormulaWithLineFeeds("'データ入力１'!D26&\"\"", QStringLiteral("山本設計事務所　"), {2}, 7, 2), data).value_or("?"), QStringLiteral("山本\n設計事務所"));
    QCOMPARE(ShownText(FormulaWithLineFeeds("'データ入力１'!D26&\"\"", QStringLiteral("山本設計事務所　"), {}, -1, 2), data).value_or("?"), QStringLiteral("山本設計事務所　"));
    // a character outside the basic plane: one character where LibreOffice counts, two where
    // Excel does, as this reading (LEN of such a character)
    data.setText("D26", QStringLiteral("𠮷野𤋮設計事務所"));
    const QString pairs = FormulaWithLineFeeds("'データ入力１'!D26&\"\"", QStringLiteral("𠮷野𤋮設計事務所"), {5, 7}, 10);
    QCOMPARE(ShownText(pairs, data).value_or("?"), QStringLiteral("𠮷野𤋮\n設計\n事務所"));
    QVERIFY2(pairs.startsWith(QStringLiteral("MID(('データ入力１'!D26&\"\"),1,1+LEN(\"𠮷𠮷\"))&CHAR(10)&MID(('データ入力１'!D26&\"\"),2+LEN(\"𠮷𠮷\"),2)")),
             qPrintable(pairs));
}

void WrappedRowsTest::blanksAtTheEndTakeNoLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    const QString company = QStringLiteral("ABC Nippon Co., Ltd.　代表取締役　田中");
    QTest::newRow("a full line, a blank after it") << company << company + QStringLiteral("　");
    QTest::newRow("blanks of both widths") << company << company + QStringLiteral("　 　");
    QTest::newRow("a short name") << QStringLiteral("山田　太郎") << QStringLiteral("山田　太郎　");
}

void WrappedRowsTest::blanksAtTheEndTakeNoLine()
{
    // a name typed with a blank after it (除去届's 施工者, 印 beside it): the reader carries a
    // full-width blank at a line's end to a line of its own, under which the seal would stand
    QFETCH(QString, name);
    QFETCH(QString, typed);
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    data.setText("D506", typed);
    FitWrappedRows(*book, data);
    const xlsx::Sheet& form = book->requireSheet(QStringLiteral("除去届"));
    QCOMPARE(ShownText(form.cell("E16").formula, data).value_or("?"), name);
}

void WrappedRowsTest::leadingBlankIndentsTheFirstLine_data()
{
    // (sheet, cell, value typed): the cell's data cell is the one its formula reads
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("typed");
    const QString company = QStringLiteral("東日本エレベータ株式会社");
    QTest::newRow("台帳: a party's name, a full-width blank") << "台帳" << "B84" << QStringLiteral("　") + company;
    QTest::newRow("台帳: a party's name, a half-width blank") << "台帳" << "B84" << QStringLiteral(" ") + company;
    QTest::newRow("台帳: a party's name of three lines")
        << "台帳" << "B84" << QStringLiteral("　株式会社山本建物開発ホールディングス 東京本店建築部");
    QTest::newRow("台帳: a Latin name") << "台帳" << "B84" << QStringLiteral("　ABC Construction Japan株式会社");
    QTest::newRow("台帳: a web address") << "台帳" << "B84" << QStringLiteral("　www.k-and-m-denko-holding.jp");
    QTest::newRow("台帳: blanks wider than the line") << "台帳" << "B84" << QString(16, QChar(0x3000)) + company;
    QTest::newRow("除去届: a name before its seal")
        << "除去届" << "E16" << QStringLiteral("　株式会社山本建物開発　代表取締役社長　山本　太郎右衛門");
    QTest::newRow("記録: a content") << "記録" << "H5" << QStringLiteral("　施主・施工者・設計者による定例打合せ（工程・品質・安全）");
    QTest::newRow("確認申請: the owner's address") << "確認申請" << "C52" << QStringLiteral("　") + LongAddress;
}

void WrappedRowsTest::leadingBlankIndentsTheFirstLine()
{
    // a value typed with a blank before it keeps the blank as an indent on its first line
    // (or leaves it out): its first line is never empty, neither as the output breaks it nor
    // as LibreOffice lays it out at any room near its own
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(QString, typed);
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    const QRegularExpression reads(QStringLiteral("'データ入力１'!([A-Z]+[0-9]+)"));
    const QRegularExpressionMatch m = reads.match(book->requireSheet(sheet).cell(cell).formula);
    QVERIFY(m.hasMatch());
    data.setText(m.captured(1), typed);
    FitWrappedRows(*book, data);
    const xlsx::Sheet& form = book->requireSheet(sheet);
    const QString shown = ShownText(form.cell(cell).formula, data).value_or(QString());
    QVERIFY2(QString(shown).remove(u'\n') == typed || QString(shown).remove(u'\n') == typed.trimmed(), qPrintable(shown));
    const QStringList found = emptyFirstLines(form, data, cell);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void WrappedRowsTest::leadingBlanksOnEverySheet_data()
{
    QTest::addColumn<QString>("blank");
    QTest::newRow("full-width") << QStringLiteral("　");
    QTest::newRow("half-width") << QStringLiteral(" ");
}

void WrappedRowsTest::leadingBlanksOnEverySheet()
{
    // every value of a project with the longest values typed with a blank before it: no
    // wrapping cell of any sheet prints an empty first line
    QFETCH(QString, blank);
    QList<printed::Value> values = printed::longestValues(1);
    for (printed::Value& v : values)
        if (v.value.typeId() == QMetaType::QString && !v.value.toString().isEmpty())
            v.value = blank + v.value.toString();
    OutputFixture f(1);
    QCOMPARE(printed::outputValues(f, 1, values), QString());
    auto book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
    const xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    QStringList found;
    for (const QString& name : book->sheetNames()) {
        if (name == cellmap::DataSheetName)
            continue;
        const xlsx::Sheet& form = book->requireSheet(name);
        for (const QString& a1 : form.usedCells())
            if (form.wrapsText(a1) && !form.cell(a1).formula.isEmpty() && !form.isRowHidden(xlsx::CellRef::fromA1(a1).row))
                for (const QString& one : emptyFirstLines(form, data, a1))
                    found << name + ' ' + one;
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void WrappedRowsTest::longValueRaisesItsRow()
{
    // the owner's address takes two lines on 確認申請 第二面 (C52): its row grows, its label
    // and value start on the first line, and the page keeps its height, the rows with room
    // to spare giving the growth back
    auto before = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& plain = before->requireSheet(QStringLiteral("確認申請"));
    double pageHeight = 0;
    for (int r = 46; r <= 90; ++r)
        pageHeight += plain.rowHeight(r);

    OutputFixture f(1);
    f.ctx().project.record.GaiyouRecord.set("Addr6", LongAddress);
    Prompt::reset();
    auto book = fixture::runOutput(f);
    QVERIFY(book);
    xlsx::Sheet& sheet = book->requireSheet(QStringLiteral("確認申請"));
    QVERIFY2(sheet.rowHeight(52) >= 2 * 11 + 3, qPrintable(QString::number(sheet.rowHeight(52))));
    QVERIFY(sheet.wrapsText("C52"));
    QVERIFY(sheet.isTopAligned("C52"));
    QVERIFY(sheet.isTopAligned("A52"));
    QVERIFY(!sheet.isTopAligned("A51"));
    double grownPage = 0;
    for (int r = 46; r <= printingEnd(sheet, 46, 90); ++r)
        grownPage += sheet.rowHeight(r);
    QVERIFY2(grownPage <= pageRoom(plain) + 0.1, qPrintable(QStringLiteral("%1 > %2").arg(grownPage).arg(pageRoom(plain))));
    // a page whose values take one line each keeps the template's rows
    xlsx::Sheet& attorney = book->requireSheet(QStringLiteral("委任状"));
    const xlsx::Sheet& shipped = before->requireSheet(QStringLiteral("委任状"));
    for (int r = 1; r <= 45; ++r)
        QCOMPARE(attorney.rowHeight(r), shipped.rowHeight(r));
}

void WrappedRowsTest::oneLineKeepsItsRow()
{
    // 確認申請 第三面 17: a stage that one line holds with a character's width to spare keeps
    // its row (D153:H153) at the template's height, its text on its rule
    auto shipped = xlsx::Workbook::open(fixture::shippedTemplate());
    const xlsx::Sheet& form = shipped->requireSheet(QStringLiteral("確認申請"));
    double room = -3; // LibreOffice's room in the cell
    for (int c = 4; c <= 8; ++c)
        room += form.columnWidth(c) * 6.1;
    QFont font(form.font("D153").name);
    font.setPointSizeF(form.font("D153").size);
    const linebreak::PointMetrics metrics(font);
    const QString stage = QStringLiteral("2階の床及びこれを支持するはりに鉄筋を配置する工事の工程及び屋根の小屋組の工事の工程");
    QString value;
    for (const QChar c : stage) {
        if (metrics.advance(value + c) > room - font.pointSizeF())
            break;
        value += c;
    }
    OutputFixture f(1);
    f.ctx().project.record.ShikichiRecord.set("Koutei1", value);
    Prompt::reset();
    auto book = fixture::runOutput(f);
    QVERIFY(book);
    const xlsx::Sheet& sheet = book->requireSheet(QStringLiteral("確認申請"));
    QVERIFY2(qAbs(sheet.rowHeight(153) - form.rowHeight(153)) < 0.01,
             qPrintable(QStringLiteral("%1: %2 pt").arg(value).arg(sheet.rowHeight(153))));
}

void WrappedRowsTest::facesFitTheirPages_data()
{
    // the longest values offices type, the cases they reported and projects drawn from seeds
    QTest::addColumn<int>("buildings");
    QTest::addColumn<QList<printed::Value>>("values");
    for (int buildings : {1, 3})
        QTest::addRow("longest values, %d buildings", buildings) << buildings << printed::longestValues(buildings);
    QTest::addRow("reported cases") << 2 << printed::reportedValues(2);
    QTest::addRow("long records at the top of 記録") << 1 << printed::recordsAtTheTopValues(1);
    QTest::addRow("30 records and a number of 20 digits in 記録") << 1 << printed::thirtyRecordsValues(1);
    for (quint32 seed = 1; seed <= 9; ++seed)
        QTest::addRow("seed %u", seed) << int(seed % 3) + 1 << printed::drawn::values(seed, int(seed % 3) + 1);
}

void WrappedRowsTest::facesFitTheirPages()
{
    QFETCH(int, buildings);
    QFETCH(QList<printed::Value>, values);
    OutputFixture f(buildings);
    const QString fault = printed::outputValues(f, buildings, values);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    auto book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
    auto shipped = xlsx::Workbook::open(fixture::shippedTemplate());
    const QStringList found = pagesPastTheirPaper(*book, *shipped);
    for (const QString& one : found)
        qWarning("%s", qPrintable(one));
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 found").arg(found.size())));
}

void WrappedRowsTest::valueTooLongForARowShrinks()
{
    // a remark longer than the highest row holds at its size shrinks to the smallest size
    // that prints at 7 pt, and its row stays within the highest
    OutputFixture f(1);
    QString remark;
    while (remark.size() < 1400)
        remark += QStringLiteral("既存建築物の除却後に着工する。");
    f.ctx().project.record.ShikichiRecord.set("Bikou10", remark);
    Prompt::reset();
    auto book = fixture::runOutput(f);
    QVERIFY(book);
    for (const QString& name : {QStringLiteral("確認申請"), QStringLiteral("概要書")}) {
        const xlsx::Sheet& sheet = book->requireSheet(name);
        QCOMPARE(sheet.font(name == u"確認申請" ? "B159" : "B114").size * sheet.pageLayout().scale, 7.0);
        for (int r = 1; r <= sheet.lastRow(); ++r)
            QVERIFY2(sheet.rowHeight(r) <= 409, qPrintable(QStringLiteral("%1 row %2: %3").arg(name).arg(r).arg(sheet.rowHeight(r))));
    }
}

void WrappedRowsTest::cellThatCannotHoldItsValueWraps()
{
    // a cell that shrinks its text to fit, or a plain one clipped by the cell beside it,
    // wraps a value it cannot hold on one line at 7 pt as printed, over the empty cells to
    // its right, its row raised; a value it holds keeps its cell as the form sets it
    OutputFixture f(3);
    ProjectRecord& record = f.ctx().project.record;
    for (int b = 0; b < 3; ++b)
        record.TatemonoBetuRecords[b].set("Zou32", printed::longest::Structure);
    record.ShikichiRecord.set("Zou2", printed::longest::Structure);
    record.ShikichiRecord.set("Dai1", "1");
    record.ShikichiRecord.set("Dai2", printed::longest::Digits);
    record.KirokuboRecords[35].set("F_STR02", printed::longest::Digits);
    record.KirokuboRecords[36].set("F_STR02", "2026");
    // 概要書's back road: its caption and width a little wider than the cell at 10 pt
    record.ShikichiRecord.set("Size4", "4.00");
    Prompt::reset();
    auto book = fixture::runOutput(f);
    QVERIFY(book);
    const auto wraps = [&](const QString& name, const QString& a1, const QString& range) {
        const xlsx::Sheet& sheet = book->requireSheet(name);
        const xlsx::CellRef at = xlsx::CellRef::fromA1(a1);
        const xlsx::Sheet::Range r = sheet.mergedRange(at.row, at.column);
        QVERIFY2(sheet.wrapsText(a1) && !sheet.shrinksToFit(a1), qPrintable(name + ' ' + a1));
        QCOMPARE(r.first.toA1() + ':' + r.last.toA1(), range);
        QVERIFY2(sheet.rowHeight(at.row) >= 2 * sheet.font(a1).size,
                 qPrintable(QStringLiteral("%1 %2: row %3 pt").arg(name, a1).arg(sheet.rowHeight(at.row))));
    };
    // 構造 一部 of the three buildings and of the site
    for (const char* a1 : {"G191", "G372", "G553", "G143"})
        wraps(QStringLiteral("確認申請"), QString::fromLatin1(a1), QString::fromLatin1(a1) + ":H" + QString::fromLatin1(a1).mid(1));
    wraps(QStringLiteral("概要書"), "G98", "G98:H98");
    // the record book's year takes the empty column beside it
    wraps(QStringLiteral("記録"), "E40", "E40:F40");
    // values the cells hold stay as the form sets them
    const xlsx::Sheet& application = book->requireSheet(QStringLiteral("確認申請"));
    for (const char* a1 : {"A153", "A154"})
        QVERIFY2(application.shrinksToFit(a1) && !application.wrapsText(a1), a1);
    const xlsx::Sheet& recordBook = book->requireSheet(QStringLiteral("記録"));
    QVERIFY(!recordBook.wrapsText("E41"));
    QCOMPARE(recordBook.mergedRange(41, 5).last.column, 5);
    // a plain value a smaller size holds on its line keeps it at that size, its row (and the
    // texts beside it) as the form sets them
    const xlsx::Sheet& outline = book->requireSheet(QStringLiteral("概要書"));
    QVERIFY(!outline.wrapsText("G58"));
    QVERIFY2(outline.font("G58").size < 10 && outline.font("G58").size * 0.8 >= 7 - 1e-9,
             qPrintable(QString::number(outline.font("G58").size)));
    QCOMPARE(outline.rowHeight(58), 13.3);
}

void WrappedRowsTest::closingBracketNeverAlone_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("cell");
    // 確認申請 第三面's main uses take two full lines of 28 characters and a closing bracket
    // at 9 pt
    QTest::newRow("main uses") << "Youto"
                               << QStringLiteral("共同住宅施設部分施設（寄宿舎を含む），診療所（患者の収容施設があるもの）施設用，"
                                                 "診療所（患者の収容施設があるもの）")
                               << "E116";
}

void WrappedRowsTest::closingBracketNeverAloneInDrawnProjects()
{
    // seed 96 draws an address of half- and full-width characters whose last closing bracket
    // is the one character its line has no room for once the face has shrunk it
    OutputFixture f(1);
    const QString fault = printed::outputValues(f, 1, printed::drawn::values(96, 1));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    auto book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
    // at 9 pt (as the face shrinks it) the bracket would stand alone
    const double size = book->requireSheet(QStringLiteral("確認申請")).font("C94").size;
    QVERIFY2(std::abs(size - 9) > 0.01 && size * 0.8 >= 7, qPrintable(QString::number(size)));
}

void WrappedRowsTest::closingBracketNeverAlone()
{
    // a reader that breaks before a closing bracket would print it alone on a line of its
    // own: the value takes another size, not below 7 pt printed, or the output breaks its
    // lines itself, none starting with a closing bracket
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, cell);
    OutputFixture f(1);
    f.ctx().project.record.ShikichiRecord.set(field, value);
    Prompt::reset();
    auto book = fixture::runOutput(f);
    QVERIFY(book);
    auto shipped = xlsx::Workbook::open(fixture::shippedTemplate());
    const xlsx::Sheet& sheet = book->requireSheet(QStringLiteral("確認申請"));
    const double size = sheet.font(cell).size;
    const double before = shipped->requireSheet(QStringLiteral("確認申請")).font(cell).size;
    const QString shown = ShownText(sheet.cell(cell).formula, book->requireSheet(cellmap::DataSheetName)).value_or("?");
    QVERIFY2((size != before || shown.contains(u'\n')) && size * 0.8 >= 7,
             qPrintable(QStringLiteral("%1 → %2").arg(before).arg(size)));
    for (const QString& line : shown.split(u'\n'))
        QVERIFY2(!line.startsWith(u'）'), qPrintable(shown));
}

void WrappedRowsTest::modelNumberStaysWhole_data()
{
    // 台帳's company names (seeds 8 and 25): a model number running into marks that no line
    // of the narrow cell holds with it at 7 pt or more
    QTest::addColumn<QString>("company");
    QTest::addColumn<bool>("marksWithIt"); // a line at the smallest size holds the number and its marks
    QTest::newRow("marks after the number") << QStringLiteral("MDF-2000XR3-TK450-AB・ーーーー建設・建設") << false;
    QTest::newRow("a bracket before, marks after") << QStringLiteral("（株）MDF-2000XR3-TK450-AB・・・・建設建") << false;
    // (seed 477: only the smallest size holds them, which is off the shrinking steps)
    QTest::newRow("two marks after the number") << QStringLiteral("東都MDF-2000XR3-TK450-ABCー・建設ー建設") << true;
}

void WrappedRowsTest::modelNumberStaysWhole()
{
    QFETCH(QString, company);
    QFETCH(bool, marksWithIt);
    OutputFixture f(1);
    f.ctx().project.record.GyoumuRecord.set("Corp1", company);
    Prompt::reset();
    auto book = fixture::runOutput(f);
    QVERIFY(book);
    const xlsx::Sheet& sheet = book->requireSheet(QStringLiteral("台帳"));
    const std::optional<QString> shown = ShownText(sheet.cell(QStringLiteral("B80")).formula, book->requireSheet(cellmap::DataSheetName));
    QVERIFY(shown);
    QVERIFY2(shown->contains(QStringLiteral("MDF-2000XR3-TK450-AB")), qPrintable(*shown));
    QVERIFY(sheet.font(QStringLiteral("B80")).size * sheet.pageLayout().scale >= 7 - 1e-9);
    if (marksWithIt)
        for (const QString& line : shown->split(u'\n'))
            QVERIFY2(!line.startsWith(u'ー') && !line.startsWith(u'・'), qPrintable(*shown));
}

void WrappedRowsTest::ledgerAndRecordKeepWordsWhole_data()
{
    // (record, column, value, sheet, cell, words a line keeps whole): 台帳's architects and
    // parties, 記録's items (item 5 prints in row 10)
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("台帳: an architect broken by the output")
        << "GYOUMU" << "Sekei1" << "一級建築士 山本 雅之（大臣登録第285731号）" << "台帳" << "F25"
        << QStringList{"山本 雅之", "第285731号"};
    QTest::newRow("台帳: an architect left to the reader")
        << "GYOUMU" << "Sekei2" << "一級建築士 中村 彩（大臣登録第312045号）" << "台帳" << "J25"
        << QStringList{"中村 彩", "大臣登録", "第312045号"};
    QTest::newRow("台帳: a party's office after a blank")
        << "GYOUMU" << "Corp1" << "株式会社山本建物開発ホールディングス 東京本店建築部" << "台帳" << "B80"
        << QStringList{"東京本店建築部"};
    QTest::newRow("台帳: a party's name that would leave a character alone")
        << "GYOUMU" << "Corp1" << "東日本エレベータ株式会社" << "台帳" << "B80" << QStringList{};
    QTest::newRow("台帳: a party's office whose words the same lines keep whole")
        << "GYOUMU" << "Corp1" << "有限会社グリーンスケープ世田谷 造園緑化事業部 外構植栽工事課" << "台帳" << "B80"
        << QStringList{"造園緑化事業部", "外構植栽工事課"};
    QTest::newRow("台帳: a registration in brackets")
        << "GYOUMU" << "Corp1" << "遠藤 大和（宮城県知事登録第12045号）" << "台帳" << "B80"
        << QStringList{"遠藤 大和", "第12045号", "宮城県知事登録"};
    QTest::newRow("台帳: a building's name after its number")
        << "GYOUMU" << "Addr1" << "東京都港区台場二丁目3番32号テレコムセンタービル" << "台帳" << "F80"
        << QStringList{"テレコムセンタービル"};
    QTest::newRow("記録: a certificate number")
        << "StrIntTable" << "F_STR01" << "確認済証受領 第R08確認建築UHEC012345号" << "記録" << "C10"
        << QStringList{"第R08確認建築UHEC012345号"};
    QTest::newRow("記録: a certificate number in brackets")
        << "StrIntTable" << "F_STR05" << "検査済証受領（第R10完了UHEC000345号）" << "記録" << "H10"
        << QStringList{"第R10完了UHEC000345号"};
    // 9ロ and 9ハ of 20 characters keep to one line with their brackets, as 9イ does
    QTest::newRow("中間申請: 9ロ of 20 characters")
        << "KANRYOU" << "Kai5" << "株式会社日本建築確認検査機構確認検査本部" << "中間申請" << "B112"
        << QStringList{"株式会社日本建築確認検査機構確認検査本部）"};
    QTest::newRow("完了申請: 9ロ of 20 characters")
        << "KANRYOU" << "Kai5" << "株式会社日本建築確認検査機構確認検査本部" << "完了申請" << "B108"
        << QStringList{"株式会社日本建築確認検査機構確認検査本部）"};
    QTest::newRow("完了申請: 9ハ of 20 characters")
        << "KANRYOU" << "Kai7" << "第Ｒ０８中間建築ＵＨＥＣ０１２３４５６号" << "完了申請" << "B109"
        << QStringList{"第Ｒ０８中間建築ＵＨＥＣ０１２３４５６号）"};
    // the words a reader takes for one: the building's name after the address's blank, a
    // structure of several structure words, the words of a run of katakana
    // (a building's name too long for the line after the address's blank: broken where two of
    // its words meet)
    QTest::newRow("防火対象物: an address whose building's name breaks between its words")
        << "GAIYOU" << "Addr6" << "東京都世田谷区桜丘三丁目12番5号　桜丘パークサイドマンション東棟1203号室（受付）Ａ棟"
        << "防火対象物" << "I6" << QStringList{"パーク", "サイド", "マンション", "1203号室"};
    QTest::newRow("確認申請 第四面: a structure after 一部")
        << "TATEMONOBETU" << "Zou31" << "鉄骨造一部鉄骨鉄筋コンクリート造" << "確認申請" << "C191"
        << QStringList{"鉄骨鉄筋コンクリート造"};
    QTest::newRow("確認申請 第四面: two structures")
        << "TATEMONOBETU" << "Zou31" << "鉄筋コンクリート造及び鉄骨鉄筋コンクリート造" << "確認申請" << "C191"
        << QStringList{"鉄筋コンクリート造及び", "鉄骨鉄筋コンクリート造"};
    QTest::newRow("確認申請 第四面: a part of katakana words after its structure")
        << "TATEMONOBETU" << "Zou32" << "鉄骨造（エントランスキャノピー部分）" << "確認申請" << "G191"
        << QStringList{"エントランス", "キャノピー部分）"};
    QTest::newRow("確認申請 第五面: a use of katakana words")
        << "KAIBETU" << "F1Mei61" << "事務所共用エントランスホール・管理人室" << "確認申請" << "E239"
        << QStringList{"エントランス", "ホール・管理人室"};
    for (const auto& [value, whole] :
         {std::pair{"株式会社九州ケアサービスホールディングス", QStringList{"ケアサービス", "ホールディングス"}},
          std::pair{"九州エンジニアリングサービス株式会社 福岡支店", QStringList{"エンジニアリング", "サービス"}},
          std::pair{"東北エンジニアリングサービス株式会社 仙台支店", QStringList{"エンジニアリング", "サービス"}},
          std::pair{"エアテック・ソリューションズ株式会社", QStringList{"ソリューションズ"}},
          std::pair{"株式会社博多エンジニアリングサービス", QStringList{"エンジニアリング", "サービス"}}})
        QTest::addRow("台帳: %s", value) << "GYOUMU" << "Corp1" << QString::fromUtf8(value) << "台帳" << "B80" << whole;
    // a number typed before a web address is a number of its own; the address breaks after a
    // hyphen or a dot rather than inside a word
    QTest::newRow("台帳: a number before a web address")
        << "GYOUMU" << "Corp1" << "Grand Tower-支店９５４１４３２７www.k-and-m-denko-holdings.co.jp" << "台帳" << "B80"
        << QStringList{"９５４１４３２７", "holdings"};
    QTest::newRow("台帳: a web address the output breaks")
        << "GYOUMU" << "Corp1" << "（株）Tower-支店９５４１４３２７www.k-and-m-denko" << "台帳" << "B80"
        << QStringList{"９５４１４３２７", "k-and-m-denko"};
    // (seeds 52 and 32: a structure a point smaller keeps whole with the mark after it; the size
    // within a point whose own breaks cut the fewest words where none breaks well)
    QTest::newRow("確認申請 第四面: a structure whole with its mark a point smaller")
        << "TATEMONOBETU" << "Zou31" << "鉄骨鉄筋コンクリート造・一部及び鉄骨造屋上塔屋" << "確認申請" << "C191"
        << QStringList{"鉄骨鉄筋コンクリート造・"};
    QTest::newRow("確認申請 第四面: structures and their parts in three lines")
        << "TATEMONOBETU" << "Zou31" << "木造（免震構造）屋上塔屋鉄骨造・及び屋上塔屋・一部及び一部・" << "確認申請" << "C191"
        << QStringList{"及び屋上塔屋"};
    // (seed 12: no size and no break of the output's own keeps 「第　…　号」 on one line of its
    // room; the number stays whole, its 号 goes alone to the next line)
    QTest::newRow("監理報告: a certificate number no line holds with its 第 and 号")
        << "KANRYOU" << "Gou2" << "ＡＢ２４４１０２５６９９８８６３０９１" << "監理報告" << "C19"
        << QStringList{"ＡＢ２４４１０２５６９９８８６３０９１"};
    // (seeds 11, 25, 37 and 40: 記録's contents of words in brackets, which the same lines, or
    // lines a point smaller, keep whole wherever they stand)
    QTest::newRow("記録: 工区 in brackets over three lines")
        << "StrIntTable" << "F_STR05" << "基礎の配筋工事及び及び（東工区Ａ棟）及び（西工区）の工程（東工区Ａ棟）（東工区Ａ棟）（西工区）"
        << "記録" << "H10" << QStringList{"工区", "工程", "工事"};
    QTest::newRow("記録: 工区 in brackets before B棟")
        << "StrIntTable" << "F_STR05" << "2F床版配筋の工程（西工区）（西工区）B棟の工程（東工区Ａ棟）及びB" << "記録" << "H10"
        << QStringList{"工区", "工程"};
    QTest::newRow("記録: 工程 before its brackets")
        << "StrIntTable" << "F_STR05"
        << "基礎の配筋工事B棟（西工区）の工程の工程（東工区Ａ棟）（西工区）（東工区Ａ棟）B棟の工程B棟B棟（西工区）（東工区Ａ棟）"
        << "記録" << "H10" << QStringList{"工区", "工程", "工事"};
    // (a capacity with its number, the bracket round it longer than a line: once 「…事前協議（定員 /
    // 30名の保育所を含む（１６）項イ）」)
    QTest::newRow("記録: a capacity with its number")
        << "StrIntTable" << "F_STR05" << "消防署と事前協議（定員30名の保育所を含む（１６）項イ）" << "記録" << "H10"
        << QStringList{"定員30名", "（１６）項イ"};
    QTest::newRow("記録: 工区 in brackets over four lines")
        << "StrIntTable" << "F_STR05"
        << "屋根の小屋組の工事及びB棟（東工区Ａ棟）の工程及び（東工区Ａ棟）（西工区）の工程（東工区Ａ棟）（西工区）（西工区）の工"
        << "記録" << "H10" << QStringList{"工区", "工程"};
}

void WrappedRowsTest::ledgerAndRecordKeepWordsWhole()
{
    // the lines a value prints in: the output's own, or LibreOffice's in its cell's room at
    // the size the output chose
    QFETCH(QString, record);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(QStringList, words);
    OutputFixture f(1);
    auto book = outputWith(f, record, column, value);
    QVERIFY(book);
    const xlsx::Sheet& form = book->requireSheet(sheet);
    const std::optional<QString> shown = ShownText(form.cell(cell).formula, book->requireSheet(cellmap::DataSheetName));
    QVERIFY2(shown.value_or("?").remove(u'\n').contains(value), qPrintable(shown.value_or("?")));
    QStringList lines = shown->split(u'\n');
    if (lines.size() == 1)
        lines = ReaderLines(*shown, cellFont(form, cell), readerRoom(form, cell), false);
    QVERIFY(form.font(cell).size * form.pageLayout().scale >= 7 - 1e-9);
    // (each time the value holds the word)
    for (const QString& word : words) {
        qsizetype whole = 0;
        for (const QString& line : lines)
            whole += line.count(word);
        QVERIFY2(whole == QString(lines.join(QString())).count(word),
                 qPrintable(QStringLiteral("%1 broken: %2").arg(word, lines.join(u'/'))));
    }
    if (sheet != u"監理報告")
        for (const QString& line : lines)
            QVERIFY2(line.trimmed().size() != 1, qPrintable(lines.join(u'/')));
}

void WrappedRowsTest::contentsBreakAlikeWhateverTheirCharacters_data()
{
    // a 記録 content holding characters outside the basic plane (each a surrogate pair, one
    // character of its font's width) breaks where the same content in characters of the
    // basic plane breaks: once left to LibreOffice, 「…打合せ（共同 / 住宅、…」, 「建 / 築主」, 「保育 / 所」
    QTest::addColumn<QString>("value");
    const QString content = QStringLiteral("不動産の髙﨑様と打合せ（共同住宅、保育所（定員30名））、議事録を作成し建築主へ送付");
    QTest::newRow("two, as reported") << QStringLiteral("𠮷野𤋮") + content;
    QTest::newRow("one") << QStringLiteral("𠮷野") + content;
    QTest::newRow("twelve") << QStringLiteral("𠮷𡈽𣘺𤋮𠀋𠂉𠂢𠂤𠆢𠈓𠌫𠍱") + content;
    QTest::newRow("in the words the lines keep")
        << QStringLiteral("𠮷野不動産の髙﨑様と打合せ（共同住宅、保育所𠮷（定員30名））、議事録を作成し建築主𤋮へ送付");
}

void WrappedRowsTest::contentsBreakAlikeWhateverTheirCharacters()
{
    QFETCH(QString, value);
    // (the same content with 吉, as wide, in the place of each character outside the plane)
    QString plain;
    for (const char32_t c : value.toUcs4())
        plain += c > 0xFFFF ? QStringLiteral("吉") : QString::fromUcs4(&c, 1);
    const auto linesOf = [](const QString& content) {
        OutputFixture f(1);
        auto book = outputWith(f, "StrIntTable", "F_STR05", content);
        if (!book)
            return QStringList{};
        const xlsx::Sheet& form = book->requireSheet(QStringLiteral("記録"));
        const QString shown =
            ShownText(form.cell(QStringLiteral("H10")).formula, book->requireSheet(cellmap::DataSheetName)).value_or(QString());
        QStringList lines = shown.split(u'\n');
        if (lines.size() == 1)
            lines = ReaderLines(shown, cellFont(form, QStringLiteral("H10")), readerRoom(form, QStringLiteral("H10")), false);
        return lines;
    };
    const QStringList lines = linesOf(value), plainLines = linesOf(plain);
    QVERIFY2(plainLines.size() >= 2 && plainLines.join(QString()) == plain, qPrintable(plainLines.join(u'/')));
    QVERIFY2(lines.join(QString()) == value, qPrintable(lines.join(u'/')));
    QStringList asPlain;
    for (const QString& line : lines) {
        QString one;
        for (const char32_t c : line.toUcs4())
            one += c > 0xFFFF ? QStringLiteral("吉") : QString::fromUcs4(&c, 1);
        asPlain << one;
    }
    QVERIFY2(asPlain == plainLines, qPrintable(lines.join(u'/') + QStringLiteral(" against ") + plainLines.join(u'/')));
}

void WrappedRowsTest::smallerOnlyWhereItKeepsWords_data()
{
    // (record, column, value, sheet, cell, words a line keeps whole, the size it prints at
    // at the least, as printed)
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<double>("least");
    // (the first size that breaks well still cuts the structure: three lines at the form's size)
    QTest::newRow("確認申請 第四面: 一部 of two structures and a part in brackets")
        << "TATEMONOBETU" << "Zou32" << "鉄骨造及び鉄骨鉄筋コンクリート造（バルコニー）" << "確認申請" << "G191"
        << QStringList{"鉄骨鉄筋コンクリート造", "（バルコニー）"} << 8.0;
    // (LibreOffice cuts ｻﾝﾗｲｽﾞ at the form's size and keeps it a point smaller; the output's own
    // two lines keep every word at the form's size)
    QTest::newRow("台帳: a company whose own two lines keep its words at its size")
        << "GYOUMU" << "Corp1" << "本店Partnersﾋﾞﾙ総合ｻﾝﾗｲｽﾞテラス） Co.,、" << "台帳" << "B80"
        << QStringList{"ｻﾝﾗｲｽﾞ", "テラス", "Partners"} << 8.0;
    // LibreOffice's breaks judged by the words the output's own breaks keep: its own break, or
    // the size that keeps them in the same lines
    QTest::newRow("確認申請 第五面: a use LibreOffice would break inside a katakana word")
        << "KAIBETU" << "F1Mei61" << "工場ガーデンソリューションズ・・診療所" << "確認申請" << "E239"
        << QStringList{"ガーデン", "ソリューションズ"} << 7.0;
    QTest::newRow("確認申請 第五面: a use whose own break keeps its words at its size")
        << "KAIBETU" << "F1Mei61" << "倉庫エンジニアリングサービス・・診療所" << "確認申請" << "E239"
        << QStringList{"エンジニアリング", "サービス"} << 8.0;
    QTest::newRow("確認申請 第五面: a use whose words a half point smaller keeps")
        << "KAIBETU" << "F1Mei61" << "工場マネジメントソリューションズ・診療所" << "確認申請" << "E239"
        << QStringList{"マネジメント", "ソリューションズ"} << 7.0;
    // a larger size in the output's own lines only where they part no more of the numbers,
    // words, brackets and items of a list than LibreOffice's lines at the smaller size (the
    // round before: 「…（(5)項ロ・ / (3)項ロ）」 at 7.43 pt)
    QTest::newRow("記録: items of a table in brackets kept whole")
        << "StrIntTable" << "F_STR05" << "世田谷消防署予防課と協議（(5)項ロ・(3)項ロ）" << "記録" << "H10"
        << QStringList{"(5)項ロ", "(3)項ロ"} << 7.4;
}

void WrappedRowsTest::smallerOnlyWhereItKeepsWords()
{
    // a value prints smaller than its size only where that keeps words whole that its size
    // cuts, and LibreOffice's lines keep every word whole at any room near its own
    QFETCH(QString, record);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(QStringList, words);
    QFETCH(double, least);
    OutputFixture f(1);
    auto book = outputWith(f, record, column, value);
    QVERIFY(book);
    const xlsx::Sheet& form = book->requireSheet(sheet);
    const std::optional<QString> shown = ShownText(form.cell(cell).formula, book->requireSheet(cellmap::DataSheetName));
    QVERIFY(shown);
    const xlsx::CellRef at = xlsx::CellRef::fromA1(cell);
    const double room = readerRoom(form, cell);
    const double size = form.font(cell).size, printed = size * form.pageLayout().scale;
    const QFont font = cellFont(form, cell);
    QList<QStringList> ways;
    for (double r = room - 1; r <= room + 1 + 1e-9; r += 0.5)
        for (const bool closer : {false, true})
            ways << ReaderLines(*shown, font, r, closer);
    const QString seen = QStringLiteral("%1 at %2 pt (%3 printed), row %4 pt: %5")
                             .arg(cell).arg(size).arg(printed).arg(form.rowHeight(at.row)).arg(ways.first().join(u'/'));
    QVERIFY2(printed >= least - 1e-9, qPrintable(seen));
    // (a word of a katakana run that the dictionary reads as part of a longer word is judged
    // as that word: where it reads the run whole, the run is no longer cut than it must be)
    const QList<std::pair<qsizetype, qsizetype>> read = words::wordsOf(value);
    for (const QString& word : QStringList(words)) {
        const qsizetype from = value.indexOf(word);
        if (word.contains(QRegularExpression(QStringLiteral("^[ァ-ヺー]+$"))) && !read.contains(std::pair{from, from + word.size()})) {
            qInfo().noquote() << "the dictionary reads" << word << "as part of a longer word";
            words.removeOne(word);
        }
    }
    for (const QStringList& lines : ways)
        for (const QString& word : words) {
            qsizetype whole = 0;
            for (const QString& line : lines)
                whole += line.count(word);
            QVERIFY2(whole == QString(lines.join(QString())).count(word),
                     qPrintable(QStringLiteral("%1 broken: %2 (%3)").arg(word, lines.join(u'/'), seen)));
        }
}

void WrappedRowsTest::valuesKeepWordsBesideOthers_data()
{
    // (values, sheet, cell, words its lines keep whole)
    QTest::addColumn<QList<printed::Value>>("values");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("words");
    // 概要書's main uses over four lines: the page's other values set larger in their own lines
    // give their room back before the uses shrink to three lines that cut 機械式
    QTest::addColumn<double>("least"); // the size it prints at at the least, as printed (0: any)
    QTest::newRow("概要書 main uses beside values in their own lines") << printed::drawn::values(36, 1) << "概要書" << "E72"
                                                                      << QStringList{"機械式"} << 0.0;
    // a stage at the form's size, as the round before printed it, where the uses beside it
    // give back the line they took more to keep their brackets whole (not both at 7 pt)
    QTest::newRow("概要書 a stage beside main uses in a line more") << printed::drawn::values(32, 1) << "概要書" << "D108"
                                                                   << QStringList{"工程"} << 8.0;
    // a larger size in the output's own lines only where they part no more of the numbers,
    // words, brackets and items of a list than LibreOffice's lines at the smaller size (the
    // round before: 「…（定員30名）、 / 駐輪場」 at 7.44 pt); where no size breaks well, a line more
    // at the form's size rather than a smaller size still cut (the round before: 「鉄骨造、鉄骨鉄筋
    // コンクリー / ト造…」 in four lines at the smallest)
    QTest::newRow("概要書 main uses broken at 、 rather than inside their brackets")
        << printed::bracketedListValues(1) << "概要書" << "E72" << QStringList{"（定員30名）、"} << 7.4;
    QList<printed::Value> uses = printed::realisticValues(1);
    printed::addValues(uses, "SHIKICHI", 0,
                       {{"Youto", "共同住宅、店舗、事務所、飲食店（Cafe & Bar）、自転車駐車場（タワー）、自動車車庫、集会所、学習塾、保育所"}});
    QTest::newRow("防火対象物 main uses broken at 、 rather than before an item's brackets")
        << uses << "防火対象物" << "D14" << QStringList{"（Cafe & Bar）、", "自転車駐車場（タワー）、"} << 9.3;
    for (const auto& [sheet, cell] : {std::pair{"確認申請", "G143"}, std::pair{"概要書", "G98"}})
        QTest::addRow("%s: a long structure list in a line more", sheet)
            << printed::longStructureValues(1) << QString::fromUtf8(sheet) << QString::fromUtf8(cell)
            << QStringList{"鉄骨鉄筋コンクリート造", "屋外避難階段", "エントランス", "キャノピー", "駐輪場上屋部分"} << 8.0;
    // a page short of room: the structure lists of three structures keep the line more that
    // keeps their words, their room taken from the empty rows, the larger sizes of others and
    // what the reader's page holds (once 「…造、補強 / コンクリートブロック造…」 and 「…エントラ /
    // ンスキャノピー…」 in a line fewer, 「…造（屋外 / 避難階段…」 at 7 pt)
    const auto structureIn = [](quint32 seed, const char* structure) {
        QList<printed::Value> v = printed::drawn::values(seed, 1);
        printed::addValues(v, "SHIKICHI", 0, {{"Zou2", QString::fromUtf8(structure)}});
        return v;
    };
    const char* const three = "鉄骨造、鉄骨鉄筋コンクリート造、補強コンクリートブロック造及び木造（屋外階段・駐輪場上屋）";
    const char* const threeLonger =
        "鉄骨造、鉄骨鉄筋コンクリート造、補強コンクリートブロック造及び木造（屋外避難階段・エントランスキャノピー・駐輪場上屋）";
    const char* const two = "鉄骨造及び鉄骨鉄筋コンクリート造（屋外避難階段・エントランス部分）";
    QTest::newRow("確認申請 第三面: three structures on a full page")
        << structureIn(6, three) << "確認申請" << "G143" << QStringList{"鉄骨鉄筋コンクリート造", "補強コンクリートブロック造", "屋外階段", "駐輪場上屋"}
        << 7.2;
    QTest::newRow("確認申請 第三面: three structures and three parts on a full page")
        << structureIn(1, threeLonger) << "確認申請" << "G143"
        << QStringList{"鉄骨鉄筋コンクリート造", "補強コンクリートブロック造", "屋外避難階段", "エントランスキャノピー", "駐輪場上屋"} << 7.2;
    QTest::newRow("概要書: two structures on a full page")
        << structureIn(6, two) << "概要書" << "G98" << QStringList{"鉄骨鉄筋コンクリート造", "屋外避難階段", "エントランス部分"} << 8.0;
    // a full page whose rows at its end print nothing (LibreOffice lets them pass its foot): a
    // list with 一部 in six whole lines, the uses in their own lines at the larger size (once at 7
    // pt 「…造、補強 / コンクリートブロック造…」 and 「…エントランス / キャノピー…」 in five lines, the
    // uses at 7.12 pt as 「…企業主導型保育所 / （定員30名）、駐輪場」)
    for (const auto& [sheet, structure, uses] :
         {std::tuple{"確認申請", "G143", "E116"}, std::tuple{"概要書", "G98", "E72"}}) {
        QTest::addRow("%s: a structure list with 一部 on a full page", sheet)
            << printed::fullPageListsValues() << QString::fromUtf8(sheet) << QString::fromUtf8(structure)
            << QStringList{"補強コンクリートブロック造", "エントランスキャノピー", "屋外避難階段"} << 7.0;
        QTest::addRow("%s: main uses of items in brackets on a full page", sheet)
            << printed::fullPageListsValues() << QString::fromUtf8(sheet) << QString::fromUtf8(uses)
            << QStringList{"企業主導型保育所（定員30名）、"} << 7.2;
    }
    // the program's own lines keep a number with its counter in its brackets (once 「…保育所
    // （定員 / ６０名）、店舗）…」)
    QList<printed::Value> mixedUse = printed::realisticValues(1);
    printed::addValues(mixedUse, "SHIKICHI", 0,
                       {{"Youto", "複合用途防火対象物（１６）項イ（共同住宅、保育所（定員６０名）、店舗）、自動車車庫"}});
    QTest::newRow("確認申請 第三面: main uses of a list in brackets")
        << mixedUse << "確認申請" << "E116" << QStringList{"（１６）項イ", "（定員６０名）"} << 7.2;
}

void WrappedRowsTest::valuesKeepWordsBesideOthers()
{
    // a value of a book keeps its words at its size beside the others: a page short of room
    // takes a value set larger in its own lines back to the size LibreOffice breaks well, and
    // a value in a line more than its fewest back to them, before it shrinks another value
    // into lines that cut a word or to a smaller size
    QFETCH(QList<printed::Value>, values);
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(QStringList, words);
    QFETCH(double, least);
    OutputFixture f(1);
    QCOMPARE(printed::outputValues(f, 1, values), QString());
    auto book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
    const xlsx::Sheet& form = book->requireSheet(sheet);
    const std::optional<QString> shown = ShownText(form.cell(cell).formula, book->requireSheet(cellmap::DataSheetName));
    QVERIFY(shown);
    QStringList lines = shown->split(u'\n');
    if (lines.size() == 1)
        lines = ReaderLines(*shown, cellFont(form, cell), readerRoom(form, cell), false);
    for (const QString& word : words) {
        qsizetype whole = 0;
        for (const QString& line : lines)
            whole += line.count(word);
        QVERIFY2(whole == QString(lines.join(QString())).count(word),
                 qPrintable(QStringLiteral("%1 broken at %2 pt: %3").arg(word).arg(form.font(cell).size).arg(lines.join(u'/'))));
    }
    const double printed = form.font(cell).size * form.pageLayout().scale;
    QVERIFY2(printed >= least - 1e-9, qPrintable(QStringLiteral("%1 pt: %2").arg(printed).arg(lines.join(u'/'))));
}

void WrappedRowsTest::recordYearKeepsToOneLine_data()
{
    // 設計図書管理 (item 36, row 40) holds a number of any length in the 10 mm year column;
    // the window shows no date or content for it
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("lastColumn");
    QTest::addColumn<int>("lines");
    QTest::newRow("8 digits: over the date column") << "20260418" << QString() << 7 << 1;
    QTest::newRow("16 digits: over the content column too") << "2026041812345678" << QString() << 8 << 1;
    QTest::newRow("20 digits: over the content column too") << printed::longest::Digits << QString() << 8 << 1;
    QTest::newRow("20 digits beside a content: two lines over the date column")
        << printed::longest::Digits << "図書保管" << 7 << 2;
}

void WrappedRowsTest::recordYearKeepsToOneLine()
{
    // a row of the record book is one record: a number its year column cannot hold runs on
    // over the record's empty columns beside it, across their rules, in a row of one line
    // (two where the content takes its column)
    QFETCH(QString, number);
    QFETCH(QString, content);
    QFETCH(int, lastColumn);
    QFETCH(int, lines);
    QList<printed::Value> v = printed::realisticValues(1);
    printed::addValues(v, "StrIntTable", 35, {{"F_STR01", "設計図書管理"}, {"F_STR02", number}, {"F_STR05", content}});
    OutputFixture f(1);
    QCOMPARE(printed::outputValues(f, 1, v), QString());
    auto book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
    const xlsx::Sheet& sheet = book->requireSheet(QStringLiteral("記録"));
    const xlsx::Sheet::Range range = sheet.mergedRange(40, 5);
    QCOMPARE(range.first.toA1() + ':' + range.last.toA1(), QStringLiteral("E40:%1").arg(xlsx::CellRef{40, lastColumn}.toA1()));
    QCOMPARE(sheet.wrapsText("E40"), lines > 1);
    QVERIFY2(sheet.font("E40").size * sheet.pageLayout().scale >= 7 - 1e-9, qPrintable(QString::number(sheet.font("E40").size)));
    const double line = linebreak::PointMetrics(mincho(sheet.font("E40").size)).lineSpacing();
    if (lines == 1)
        QCOMPARE(sheet.rowHeight(40), 12.0);
    else
        QVERIFY2(sheet.rowHeight(40) <= lines * line + 3 + 0.25, qPrintable(QString::number(sheet.rowHeight(40))));
    // the record of the other half on the same row keeps its columns
    QCOMPARE(sheet.mergedRange(40, 13).last.column, 13);
}

void WrappedRowsTest::recordPagesFillUp_data()
{
    // (values, whether they raise the book past one page)
    QTest::addColumn<QList<printed::Value>>("values");
    QTest::addColumn<bool>("flows");
    // long records only at the top (items 1-3 and 46-48 of 60 characters, the rest empty),
    // then with the last item too
    QTest::newRow("long records at the top") << printed::recordsAtTheTopValues(1) << false;
    QTest::newRow("long records at the top and the last item") << printed::recordsAtTheTopAndTheFootValues(1) << true;
    QTest::newRow("30 records and a number of 20 digits") << printed::thirtyRecordsValues(1) << false;
    QTest::newRow("a drawn book") << printed::drawn::values(5, 1) << false;
    QList<printed::Value> none = printed::recordsAtTheTopValues(1);
    none.removeIf([](const printed::Value& v) { return v.table == QLatin1String("StrIntTable"); });
    QTest::newRow("no record") << none << false;
}

void WrappedRowsTest::recordPagesFillUp()
{
    // the record book goes on to further pages where its records raise it past one, each
    // filled as far as it goes (the empty rows after the records do not carry one on), and
    // no page holds nothing but the form's empty rows: those past the last record's page are
    // not printed; a book without a record prints its first page
    QFETCH(QList<printed::Value>, values);
    QFETCH(bool, flows);
    OutputFixture f(1);
    QCOMPARE(printed::outputValues(f, 1, values), QString());
    auto book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
    const xlsx::Sheet& sheet = book->requireSheet(QStringLiteral("記録"));
    const xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    if (flows) {
        QVERIFY2(!sheet.pageBreakRows().isEmpty(), "the records raise the book past one page");
        QVERIFY2(sheet.pageBreakRows().first() > 7, qPrintable(QString::number(sheet.pageBreakRows().first())));
    }
    QStringList found = pagesLeftShort(sheet, QStringLiteral("記録"));
    const auto shows = [&](int row) {
        for (const char* column : {"C", "E", "G", "H", "K", "M", "O", "P"})
            if (!ShownText(sheet.cell(QStringLiteral("%1%2").arg(column).arg(row)).formula, data).value_or(QString()).trimmed().isEmpty())
                return true;
        return false;
    };
    const QList<QPair<int, int>> pages = pagesOf(sheet);
    for (qsizetype p = 1; p < pages.size(); ++p) {
        bool holds = false;
        for (int r = pages[p].first; r <= pages[p].second && !holds; ++r)
            holds = !sheet.isRowHidden(r) && shows(r);
        if (!holds)
            found << QStringLiteral("page %1 (rows %2-%3) holds no record").arg(p + 1).arg(pages[p].first).arg(pages[p].second);
    }
    // (the first page shows the form's rows, as many as it holds)
    for (int r = 1; r <= 30; ++r)
        if (sheet.isRowHidden(r))
            found << QStringLiteral("row %1 is hidden").arg(r);
    for (const QString& one : found)
        qWarning("%s", qPrintable(one));
    QVERIFY(found.isEmpty());
}

void WrappedRowsTest::recordRowsRaisedOnlyForTheirLines_data()
{
    // contents about as wide as the content column (60 mm, 10 pt), in item 1 (row 5)
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("lines");
    QTest::newRow("17 characters") << "施主・施工者・設計者による定例打合" << 1;
    QTest::newRow("Latin words at the end") << "指定確認検査機関ＡＢＣ Building Ce" << 1;
    QTest::newRow("one letter more") << "指定確認検査機関ＡＢＣ Building Cen" << 1;
    QTest::newRow("22 characters take two lines") << "施主・施工者・設計者による定例打合せ（工程・" << 2;
}

void WrappedRowsTest::recordRowsRaisedOnlyForTheirLines()
{
    // a content that a line holds at a size a little smaller keeps its row at the form's
    // height, rather than a row raised for a second line LibreOffice may not print
    QFETCH(QString, content);
    QFETCH(int, lines);
    QList<printed::Value> v = printed::realisticValues(1);
    printed::addValues(v, "StrIntTable", 0, {{"F_STR01", "定例打合せ"}, {"F_STR05", content}});
    OutputFixture f(1);
    QCOMPARE(printed::outputValues(f, 1, v), QString());
    auto book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
    const xlsx::Sheet& sheet = book->requireSheet(QStringLiteral("記録"));
    const double size = sheet.font("H5").size;
    QVERIFY2(size * sheet.pageLayout().scale >= 7 - 1e-9, qPrintable(QString::number(size)));
    const QString at = QStringLiteral("%1 pt, row %2 pt").arg(size).arg(sheet.rowHeight(5));
    if (lines == 1) {
        QVERIFY2(sheet.rowHeight(5) == 12, qPrintable(at));
        // LibreOffice lays it out in one line at every room near its own
        QCOMPARE(ReaderLineCount(content, mincho(size), sheet.columnWidth(8) * 6.1 - 3), 1);
    } else {
        QVERIFY2(sheet.rowHeight(5) >= 2 * linebreak::PointMetrics(mincho(size)).lineSpacing() + 3 - 0.01, qPrintable(at));
    }
}

// Projects whose rows were raised or whose texts stood apart: 第五面 use names a little long
// for one line, two zones of twelve characters, 9ロ of twenty characters in both columns of
// the inspection record; and one inspection of a stage of two lines, the second column empty.
QList<printed::Value> longishValues()
{
    QList<printed::Value> v = printed::realisticValues(1);
    printed::addValues(v, "KAIBETU", 0,
                       {{"F1Mei61", QStringLiteral("エントランスホール・守衛室")}, {"F1Men61", "250.00"}, {"F1Kubun62", "08010"},
                        {"F1Mei62", QStringLiteral("原材料倉庫（危険物を除く）")}, {"F1Men62", "250.00"}});
    printed::addValues(v, "SHIKICHI", 0,
                       {{"Size13", QStringLiteral("第一種中高層住居専用地域")}, {"Size14", QStringLiteral("第二種中高層住居専用地域")}});
    const QString body = QStringLiteral("一般財団法人日本建築センター確認検査本部"); // 20
    printed::addValues(v, "KANRYOU", 0, {{"Kai5", body}, {"Kai6", body}});
    return v;
}
QList<printed::Value> oneInspectionValues()
{
    QList<printed::Value> v = printed::realisticValues(1);
    printed::addValues(v, "KANRYOU", 0,
                       {{"Kai2", ""}, {"Kai4", ""}, {"Kai6", ""}, {"Kai8", ""}, {"Kai10", ""},
                        {"Kai3", QStringLiteral("（２階の床及びこれを支持するはりに鉄筋を配置する工事の工程）")}});
    return v;
}

void WrappedRowsTest::rowTextsStandAtOneHeight_data()
{
    // (values, sheet, row, the row's texts, whether the row keeps the template's height)
    QTest::addColumn<QList<printed::Value>>("values");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("keepsItsHeight");
    const QList<printed::Value> longish = longishValues();
    QTest::newRow("第五面 【ロ.】 a use name a little long") << longish << "確認申請" << 239
                                                  << QStringList{"B239", "C239", "E239", "G239", "H239"} << true;
    QTest::newRow("第五面 【ハ.】 a use name with brackets") << longish << "確認申請" << 240
                                                     << QStringList{"B240", "C240", "E240", "G240", "H240"} << true;
    QTest::newRow("第五面 a use name of two lines") << printed::realisticValues(1) << "確認申請" << 263
                                             << QStringList{"B263", "C263", "E263", "G263", "H263"} << false;
    QList<printed::Value> applicant = printed::realisticValues(1);
    printed::addValues(applicant, "GAIYOU", 0, {{"Name7", QStringLiteral("株式会社山本建物開発ホールディングス　代表　山本太郎")}});
    QTest::newRow("第一面 an applicant of 25 characters before 印") << applicant << "確認申請" << 11
                                                          << QStringList{"C11", "D11", "H11"} << true;
    QTest::newRow("第三面 two zones of twelve") << longish << "確認申請" << 106 << QStringList{"C106", "E106"} << true;
    QTest::newRow("概要書 two zones of twelve") << longish << "概要書" << 62 << QStringList{"C62", "E62"} << true;
    QTest::newRow("完了申請 9ロ of twenty in both columns") << longish << "完了申請" << 108 << QStringList{"B108", "G108"} << true;
    QTest::newRow("中間申請 9ロ of twenty in both columns") << longish << "中間申請" << 112 << QStringList{"B112", "F112"} << true;
    QTest::newRow("完了申請 9イ, one inspection") << oneInspectionValues() << "完了申請" << 107
                                             << QStringList{"B107", "G107", "J107"} << false;
}

void WrappedRowsTest::rowTextsStandAtOneHeight()
{
    // the texts of a row stand at one height (a number on its unit's line, the empty
    // （　　） on one line); a row whose values a size down to 7 pt as printed holds on one
    // line keeps its height; no value is set larger than the template sets it
    QFETCH(QList<printed::Value>, values);
    QFETCH(QString, sheet);
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    QFETCH(bool, keepsItsHeight);
    OutputFixture f(1);
    const QString fault = printed::outputValues(f, 1, values);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    auto book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
    auto shipped = xlsx::Workbook::open(fixture::shippedTemplate());
    const xlsx::Sheet& form = book->requireSheet(sheet);
    const xlsx::Sheet& plain = shipped->requireSheet(sheet);
    const auto setting = [&](const QString& a1) {
        return form.isMiddleAligned(a1) ? QStringLiteral("middle") : form.isTopAligned(a1) ? QStringLiteral("top") : QStringLiteral("foot");
    };
    QStringList settings;
    for (const QString& a1 : cells)
        settings << QStringLiteral("%1 %2 %3 pt").arg(a1, setting(a1)).arg(form.font(a1).size);
    for (const QString& a1 : cells)
        QVERIFY2(setting(a1) == setting(cells.first()), qPrintable(settings.join(", ")));
    if (keepsItsHeight)
        QVERIFY2(std::abs(form.rowHeight(row) - plain.rowHeight(row)) < 0.01,
                 qPrintable(QStringLiteral("row %1: %2 pt, the form's %3 pt (%4)")
                                .arg(row)
                                .arg(form.rowHeight(row))
                                .arg(plain.rowHeight(row))
                                .arg(settings.join(", "))));
    for (const QString& a1 : cells) {
        const double size = form.font(a1).size;
        QVERIFY2(size <= plain.font(a1).size + 1e-9 && size * form.pageLayout().scale >= 7 - 1e-9,
                 qPrintable(QStringLiteral("%1 at %2, the form's %3").arg(a1).arg(size).arg(plain.font(a1).size)));
    }
}

void WrappedRowsTest::rowsRaisedOnlyForLinesPrinted_data()
{
    // (values, sheet, the value's cell)
    QTest::addColumn<QList<printed::Value>>("values");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    // 台帳's 電気 party: a company LibreOffice sets in two lines at its own room, in three a
    // little narrower, whose output's own breaks at its size part ﾆｯ|ﾎﾟﾝ
    QTest::newRow("台帳 a company of two lines or three") << printed::drawn::values(3, 1) << "台帳" << "B81";
}

void WrappedRowsTest::rowsRaisedOnlyForLinesPrinted()
{
    // a value LibreOffice may set in fewer lines than its row would rise to prints in the
    // lines its row rises to, at any room near LibreOffice's own: no row taller than its
    // lines, no line cut, nothing below 7 pt as printed, no larger than the template's size
    QFETCH(QList<printed::Value>, values);
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    OutputFixture f(1);
    QCOMPARE(printed::outputValues(f, 1, values), QString());
    auto book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
    auto shipped = xlsx::Workbook::open(fixture::shippedTemplate());
    const xlsx::Sheet& form = book->requireSheet(sheet);
    const xlsx::CellRef at = xlsx::CellRef::fromA1(cell);
    const double room = readerRoom(form, cell);
    const std::optional<QString> shown = ShownText(form.cell(cell).formula, book->requireSheet(cellmap::DataSheetName));
    QVERIFY(shown);
    const double size = form.font(cell).size;
    int fewest = 0;
    const int most = ReaderLineCount(*shown, mincho(size), room, &fewest);
    const double line = linebreak::PointMetrics(linebreak::fontOf(form.font(cell))).lineSpacing();
    const QString seen = QStringLiteral("%1 at %2 pt in %3-%4 lines of %5 pt, row %6 pt: %7")
                             .arg(cell).arg(size).arg(fewest).arg(most).arg(line).arg(form.rowHeight(at.row))
                             .arg(ReaderLines(*shown, mincho(size), room, false).join(u'|'));
    QVERIFY2(fewest == most, qPrintable(seen));
    // (short of a line more: the page may leave a row some of its room)
    QVERIFY2(form.rowHeight(at.row) >= most * line + 3 - 0.01 && form.rowHeight(at.row) < (most + 1) * line + 3,
             qPrintable(seen));
    QVERIFY2(size <= shipped->requireSheet(sheet).font(cell).size + 1e-9 && size * form.pageLayout().scale >= 7 - 1e-9,
             qPrintable(seen));
}

void WrappedRowsTest::noRowRaisedForAnEmptyPart_data()
{
    // (sheet, the cell of the office over its registration, the registration's data cell):
    // the designer (2), the agent (3), the supervisor (5) and the contractor's branch over
    // its licence (6) on 第二面 and the faces that copy it
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("registration");
    const QStringList registrations{"D3", "D27", "D19", "D60"};
    for (const auto& [sheet, column, rows] :
         {std::tuple{"確認申請", "C", QList<int>{64, 57, 77, 83}}, std::tuple{"概要書", "C", QList<int>{20, 13, 33, 39}},
          std::tuple{"中間申請", "B", QList<int>{64, 57, 77, 83}}, std::tuple{"完了申請", "C", QList<int>{64, 57, 77, 83}}})
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString cell = QString::fromLatin1(column) + QString::number(rows[i]);
            QTest::addRow("%s %s", sheet, qPrintable(cell)) << QString::fromUtf8(sheet) << cell << registrations[i];
        }
}

void WrappedRowsTest::noRowRaisedForAnEmptyPart()
{
    // parties with no office named (nor the contractor's branch): each registration shows
    // alone, on the row's one line, and the row keeps the template's height
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(QString, registration);
    static const std::unique_ptr<xlsx::Workbook> book = [] {
        OutputFixture f(1);
        const QString fault = printed::outputValues(f, 1, printed::officelessValues(1));
        return fault.isEmpty() ? xlsx::Workbook::open(f.ctx().excel.OutputBookPath) : nullptr;
    }();
    QVERIFY(book);
    static const std::unique_ptr<xlsx::Workbook> shipped = xlsx::Workbook::open(fixture::shippedTemplate());
    const xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    const xlsx::Sheet& form = book->requireSheet(sheet);
    const QString expected = data.cell(registration).text;
    QVERIFY2(!expected.isEmpty(), qPrintable(registration));
    const int row = xlsx::CellRef::fromA1(cell).row;
    QCOMPARE(form.rowHeight(row), shipped->requireSheet(sheet).rowHeight(row));
    const std::optional<QString> shown = ShownText(form.cell(cell).formula, data);
    QVERIFY(shown);
    QCOMPARE(QString(*shown).replace(u'\n', QLatin1String("\\n")), expected);
}



QTEST_MAIN(WrappedRowsTest)
#include "tst_wrappedrows.moc"
