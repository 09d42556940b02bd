// The workbook layer: reading, writing, hiding rows, choosing the active sheet, keeping
// the parts it does not change, and saving in one piece. Checked against the shipped
// template and read back both through the layer and independently (workbookprobe.h).
#include "support/testapp.h"
#include "workbookprobe.h"

#include "platform/appfolder.h"
#include "platform/xlsx.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace xlsx;

namespace {

QString shippedTemplate()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("確認申請.xlsx"));
}

} // namespace

class WorkbookLayerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void readsTheTemplate();
    void textAndNumbersRoundTrip_data();
    void textAndNumbersRoundTrip();
    void writingKeepsStyleAndReplacesFormula();
    void formulaReplacedKeepsStyle();
    void newRowsAndCellsStayInOrder();
    void rowsHideAndShow();
    void rowHeightsMergesAndAlignment();
    void printTitlesAndPageBreaks();
    void mergedRangesLookedUp_data();
    void mergedRangesLookedUp();
    void activeSheetIsTheOnlySelected();
    void recalculateOnOpen();
    void untouchedPartsKeptAndCalcChainDropped();
    void fontAndBottomBorder();
    void borderEdgesAsTheRecordsName();
    void faultsAreReported();
    void failedSaveLeavesTargetAsItWas();

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_book;
    QString path(const QString& name) const { return m_tmp->filePath(name); }
};

void WorkbookLayerTest::init()
{
    QVERIFY2(QFile::exists(shippedTemplate()), "the build makes the template");
    m_tmp = std::make_unique<QTemporaryDir>();
    m_book = path("book.xlsx");
    QVERIFY(QFile::copy(shippedTemplate(), m_book));
    QFile::setPermissions(m_book, QFile::ReadOwner | QFile::WriteOwner);
}

void WorkbookLayerTest::readsTheTemplate()
{
    auto book = Workbook::open(m_book);
    const QStringList names = book->sheetNames();
    for (const QString& name : {"データ入力１", "確認申請", "概要書", "工事届", "委任状", "計画変更",
                                "中間申請", "中間申請四面 ", "完了申請", "完了申請四面", "除去届",
                                "防火対象物", "監理報告", "台帳", "記録"})
        QVERIFY2(names.contains(name), qPrintable(name));
    // exact names: the trailing blank belongs to the name
    QVERIFY(book->sheet("中間申請四面 "));
    QVERIFY(!book->sheet("中間申請四面"));
    QVERIFY(!book->sheet("データ入力1")); // half-width digit is another name

    Sheet& data = book->requireSheet("データ入力１");
    const CellValue label = data.cell("A40");
    QCOMPARE(label.type, CellValue::Text); // a shared string
    QCOMPARE(label.text, QStringLiteral("建築物の名称"));
    QVERIFY(data.cell("C40").isEmpty());
    QVERIFY(data.cell("ZZ9999").isEmpty());

    const CellValue formula = book->requireSheet("確認申請").cell("D11");
    QCOMPARE(formula.formula, QStringLiteral("'データ入力１'!D44&\"\""));

    // every printable sheet has its title and reads the data sheet
    for (const QString& name : names) {
        if (name == QStringLiteral("データ入力１"))
            continue;
        Sheet& s = book->requireSheet(name);
        // the title stands in the first rows (a letter of attorney has room above it)
        const bool titled = !s.cell("A1").text.isEmpty() || !s.cell("A2").text.isEmpty() ||
                            !s.cell("A3").text.isEmpty();
        QVERIFY2(titled, qPrintable(name));
        bool reads = false;
        for (const QString& a1 : s.usedCells())
            reads |= s.cell(a1).formula.startsWith(QStringLiteral("'データ入力１'!"));
        // but for the fourth faces of the inspections, which are filled in by hand
        QVERIFY2(reads != name.contains(QStringLiteral("四面")), qPrintable(name));
    }
}

void WorkbookLayerTest::textAndNumbersRoundTrip_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("japanese") << "C40" << QVariant(QStringLiteral("テスト邸　新築工事"));
    QTest::newRow("blanks kept") << "G416" << QVariant(QStringLiteral(" (1)国    (2)都道府県  "));
    QTest::newRow("only blanks") << "G417" << QVariant(QStringLiteral("  "));
    QTest::newRow("line breaks") << "C73" << QVariant(QStringLiteral("一行目\r\n二行目\n三行目"));
    QTest::newRow("control char") << "D2" << QVariant(QStringLiteral("a\x01" "b\tc"));
    QTest::newRow("escape look-alike") << "D3" << QVariant(QStringLiteral("_x0041_ & <b>"));
    QTest::newRow("digits stay text") << "D4" << QVariant(QStringLiteral("001-0001"));
    QTest::newRow("whole number") << "E55" << QVariant(12.0);
    QTest::newRow("fraction") << "I1630" << QVariant(-0.25);
    QTest::newRow("large") << "K2000" << QVariant(123456789012.0);
}

void WorkbookLayerTest::textAndNumbersRoundTrip()
{
    QFETCH(QString, cell);
    QFETCH(QVariant, value);
    {
        auto book = Workbook::open(m_book);
        Sheet& data = book->requireSheet("データ入力１");
        if (value.typeId() == QMetaType::QString)
            data.setText(cell, value.toString());
        else
            data.setNumber(cell, value.toDouble());
        book->save();
    }
    auto book = Workbook::open(m_book);
    const CellValue read = book->requireSheet("データ入力１").cell(cell);
    const probe::RawSheet raw = probe::readSheet(m_book, "データ入力１");
    if (value.typeId() == QMetaType::QString) {
        QCOMPARE(read.type, CellValue::Text);
        QCOMPARE(read.text, value.toString());
        // an independent reader sees the same text once the escapes are undone
        QString independent = probe::cellText(m_book, raw, cell);
        independent.replace("_x000D_", "\r").replace("_x0001_", QString(QChar(1)))
            .replace("_x005F_", "_");
        QCOMPARE(independent, value.toString());
    } else {
        QCOMPARE(read.type, CellValue::Number);
        QCOMPARE(read.number, value.toDouble());
        QCOMPARE(raw.cells.value(cell).value.toDouble(), value.toDouble());
        QVERIFY(raw.cells.value(cell).type.isEmpty());
    }
}

void WorkbookLayerTest::writingKeepsStyleAndReplacesFormula()
{
    const probe::RawSheet before = probe::readSheet(m_book, "確認申請");
    const QString style = before.cells.value("D11").style;
    QVERIFY(!style.isEmpty());
    QVERIFY(!before.cells.value("D11").formula.isEmpty());
    {
        auto book = Workbook::open(m_book);
        Sheet& s = book->requireSheet("確認申請");
        s.setText("D11", "手で書いた氏名");
        s.setText("A3", ""); // "" empties a label
        book->save();
    }
    const probe::RawSheet after = probe::readSheet(m_book, "確認申請");
    QCOMPARE(after.cells.value("D11").style, style);
    QVERIFY(after.cells.value("D11").formula.isEmpty());
    QCOMPARE(after.cells.value("D11").inlineText, QStringLiteral("手で書いた氏名"));
    QVERIFY(after.cells.contains("A3"));
    QCOMPARE(after.cells.value("A3").style, before.cells.value("A3").style);
    QVERIFY(after.cells.value("A3").value.isEmpty());
    QVERIFY(after.cells.value("A3").type.isEmpty());
    auto book = Workbook::open(m_book);
    QVERIFY(book->requireSheet("確認申請").cell("A3").isEmpty());
    // the other formulas stay
    QVERIFY(!book->requireSheet("確認申請").cell("D16").formula.isEmpty());
}

void WorkbookLayerTest::formulaReplacedKeepsStyle()
{
    // a printable cell's formula rewritten: its style stays, its old value goes (the reader
    // calculates it); a formula shared with other cells is left as it is
    const probe::RawSheet before = probe::readSheet(m_book, "確認申請");
    {
        auto book = Workbook::open(m_book);
        Sheet& s = book->requireSheet("確認申請");
        QVERIFY(s.setFormula("D11", "MID(('データ入力１'!D44&\"\"),1,2)&CHAR(10)"));
        book->save();
    }
    const probe::RawSheet after = probe::readSheet(m_book, "確認申請");
    QCOMPARE(after.cells.value("D11").style, before.cells.value("D11").style);
    QCOMPARE(after.cells.value("D11").formula, QStringLiteral("MID(('データ入力１'!D44&\"\"),1,2)&CHAR(10)"));
    QVERIFY(after.cells.value("D11").value.isEmpty());
    auto book = Workbook::open(m_book);
    QCOMPARE(book->requireSheet("確認申請").cell("D11").formula, QStringLiteral("MID(('データ入力１'!D44&\"\"),1,2)&CHAR(10)"));
}

void WorkbookLayerTest::newRowsAndCellsStayInOrder()
{
    {
        auto book = Workbook::open(m_book);
        Sheet& s = book->requireSheet("データ入力１");
        s.setText("Z40", "z");
        s.setText("B40", "b"); // between the caption in A40 and the new M40
        s.setText("M40", "m");
        s.setNumber(8, 3, 8);     // a row between existing rows
        s.setNumber(1800, 11, 1); // after the last row
        s.setText("AA3", "aa");
        book->save();
    }
    const probe::RawSheet raw = probe::readSheet(m_book, "データ入力１");
    QList<int> sorted = raw.rowOrder;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(raw.rowOrder, sorted);
    QCOMPARE(QSet<int>(raw.rowOrder.begin(), raw.rowOrder.end()).size(), raw.rowOrder.size());
    for (auto it = raw.cellOrder.begin(); it != raw.cellOrder.end(); ++it) {
        QList<int> cols;
        for (const QString& a1 : it.value())
            cols << CellRef::fromA1(a1).column;
        QList<int> s = cols;
        std::sort(s.begin(), s.end());
        QCOMPARE(cols, s);
    }
    QCOMPARE(raw.cellOrder.value(40), QStringList({"A40", "B40", "M40", "Z40"}));
    auto book = Workbook::open(m_book);
    Sheet& s = book->requireSheet("データ入力１");
    QCOMPARE(s.cell("C8").number, 8.0);
    QCOMPARE(s.cell("K1800").number, 1.0);
    QCOMPARE(s.cell("A40").text, QStringLiteral("建築物の名称"));
}

void WorkbookLayerTest::rowsHideAndShow()
{
    {
        auto book = Workbook::open(m_book);
        Sheet& s = book->requireSheet("確認申請");
        s.setRowsHidden("A360:A365", true); // rows of the template
        s.setRowsHidden("A362:A363", false);
        book->save();
    }
    auto book = Workbook::open(m_book);
    Sheet& s = book->requireSheet("確認申請");
    const probe::RawSheet raw = probe::readSheet(m_book, "確認申請");
    for (int r = 358; r <= 367; ++r) {
        const bool hidden = (r >= 360 && r <= 361) || (r >= 364 && r <= 365);
        QCOMPARE(s.isRowHidden(r), hidden);
        QCOMPARE(raw.hiddenRows.contains(r), hidden);
    }
    QCOMPARE(s.cell("C365").formula, QStringLiteral("'データ入力１'!C967&\"\""));
}

void WorkbookLayerTest::rowHeightsMergesAndAlignment()
{
    // the template's layout read back, a row's new height and a cell's top alignment kept
    // through a save; the cell keeps its font and wrapping
    {
        auto book = Workbook::open(m_book);
        Sheet& s = book->requireSheet("確認申請");
        QCOMPARE(s.rowHeight(52), 20.5);
        QCOMPARE(s.columnWidth(1), 28.67);
        QCOMPARE(s.pageBreakRows().mid(0, 3), (QList<int>{46, 91, 181}));
        QCOMPARE(s.lastRow() >= 723, true);
        const Sheet::Range merged = s.mergedRange(49, 5);
        QCOMPARE(merged.first.toA1() + ':' + merged.last.toA1(), QStringLiteral("C49:H49"));
        const Sheet::Range alone = s.mergedRange(52, 1);
        QCOMPARE(alone.first.toA1() + ':' + alone.last.toA1(), QStringLiteral("A52:A52"));
        QVERIFY(s.wrapsText("C49"));
        QVERIFY(!s.isTopAligned("C49"));
        s.setRowHeight(52, 31.25);
        s.setTopAligned(49, 3);
        book->save();
    }
    auto book = Workbook::open(m_book);
    Sheet& s = book->requireSheet("確認申請");
    QCOMPARE(s.rowHeight(52), 31.25);
    QCOMPARE(s.rowHeight(53), 20.5);
    QVERIFY(s.isTopAligned("C49"));
    QVERIFY(s.wrapsText("C49"));
    QCOMPARE(s.font("C49").name, QStringLiteral("ＭＳ 明朝"));
    QVERIFY(!s.isTopAligned("C50"));
}

void WorkbookLayerTest::printTitlesAndPageBreaks()
{
    // the rows a sheet repeats on every page are its own (not another sheet's); page breaks
    // set replace the ones before, kept through a save, with the table's rule of a row's top
    {
        auto book = Workbook::open(m_book);
        Sheet& record = book->requireSheet("記録");
        QCOMPARE(record.printTitleRows(), std::make_pair(1, 4));
        QCOMPARE(book->requireSheet("台帳").printTitleRows(), std::make_pair(0, 0));
        QCOMPARE(record.pageBreakRows(), QList<int>());
        QCOMPARE(record.topBorder("C50"), LineStyle::Continuous);
        QCOMPARE(record.topBorder("C1"), LineStyle::None);
        record.setPageBreakRows({30, 12, 30});
        Sheet& ledger = book->requireSheet("台帳");
        QCOMPARE(ledger.pageBreakRows(), QList<int>{51});
        ledger.setPageBreakRows({});
        // a sheet fitted to its paper set to a scale of its own
        Sheet& fitted = book->requireSheet("防火対象物");
        QVERIFY(fitted.pageLayout().fitted);
        fitted.setPrintScale(0.784);
        book->save();
    }
    auto book = Workbook::open(m_book);
    QCOMPARE(book->requireSheet("記録").pageBreakRows(), (QList<int>{12, 30}));
    QCOMPARE(book->requireSheet("台帳").pageBreakRows(), QList<int>());
    const Sheet::PageLayout page = book->requireSheet("防火対象物").pageLayout();
    QVERIFY(!page.fitted);
    QCOMPARE(page.scale, 0.78);
}

void WorkbookLayerTest::mergedRangesLookedUp_data()
{
    // (sheet, cell, the range that holds it): any cell of a range finds it, on any sheet,
    // before and after a write to the sheet
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("range");
    QTest::newRow("the first cell") << "確認申請" << "C49" << "C49:H49";
    QTest::newRow("the last cell") << "確認申請" << "H49" << "C49:H49";
    QTest::newRow("a cell inside") << "中間申請" << "F100" << "E100:G100";
    QTest::newRow("a row's last range") << "台帳" << "P62" << "N62:P62";
    QTest::newRow("across the page") << "記録" << "J1" << "A1:P1";
    QTest::newRow("a cell of no range") << "台帳" << "A61" << "A61:A61";
    QTest::newRow("beside a range") << "確認申請" << "B49" << "B49:B49";
}

void WorkbookLayerTest::mergedRangesLookedUp()
{
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(QString, range);
    auto book = Workbook::open(m_book);
    Sheet& s = book->requireSheet(sheet);
    const CellRef at = CellRef::fromA1(cell);
    for (int pass = 0; pass < 2; ++pass) {
        const Sheet::Range found = s.mergedRange(at.row, at.column);
        QCOMPARE(found.first.toA1() + ':' + found.last.toA1(), range);
        s.setText(at.row, 30, QStringLiteral("x"));
    }
}

void WorkbookLayerTest::activeSheetIsTheOnlySelected()
{
    {
        auto book = Workbook::open(m_book);
        book->setActiveSheet("中間申請四面 ");
        book->save();
    }
    auto book = Workbook::open(m_book);
    QCOMPARE(book->activeSheet(), QStringLiteral("中間申請四面 "));
    const QList<probe::SheetEntry> sheets = probe::sheets(m_book);
    QCOMPARE(sheets.value(probe::activeTab(m_book)).name, QStringLiteral("中間申請四面 "));
    for (const probe::SheetEntry& e : sheets)
        QCOMPARE(probe::readSheet(m_book, e.name).tabSelected, e.name == QStringLiteral("中間申請四面 "));
    QVERIFY_THROWS_EXCEPTION(Error, book->setActiveSheet("中間申請四面"));
}

void WorkbookLayerTest::recalculateOnOpen()
{
    {
        auto book = Workbook::open(m_book);
        book->setRecalculateOnOpen(false);
        book->save();
    }
    QVERIFY(!Workbook::open(m_book)->recalculateOnOpen());
    QVERIFY(!probe::part(m_book, "xl/workbook.xml").contains("fullCalcOnLoad"));
    {
        auto book = Workbook::open(m_book);
        book->setRecalculateOnOpen(true);
        book->save();
    }
    QVERIFY(Workbook::open(m_book)->recalculateOnOpen());
    QVERIFY(probe::part(m_book, "xl/workbook.xml").contains("fullCalcOnLoad=\"1\""));
}

void WorkbookLayerTest::untouchedPartsKeptAndCalcChainDropped()
{
    QVERIFY(probe::addForeignParts(m_book));
    const QByteArray custom = probe::part(m_book, "customXml/item1.xml");
    const QByteArray styles = probe::part(m_book, "xl/styles.xml");
    const QByteArray shared = probe::part(m_book, "xl/sharedStrings.xml");
    const QString otherSheet = probe::sheetPart(m_book, "台帳");
    const QByteArray other = probe::part(m_book, otherSheet);
    QVERIFY(!custom.isEmpty());
    {
        auto book = Workbook::open(m_book);
        book->requireSheet("データ入力１").setText("C40", "名称");
        book->save(path("out.xlsx"));
    }
    const QString out = path("out.xlsx");
    QCOMPARE(probe::part(out, "customXml/item1.xml"), custom);
    QCOMPARE(probe::part(out, "xl/styles.xml"), styles);
    QCOMPARE(probe::part(out, "xl/sharedStrings.xml"), shared);
    QCOMPARE(probe::part(out, otherSheet), other);
    // the chain named cells whose formulas may be gone: dropped with its references
    QVERIFY(!probe::partNames(out).contains("xl/calcChain.xml"));
    QVERIFY(!probe::part(out, "xl/_rels/workbook.xml.rels").contains("calcChain"));
    QVERIFY(!probe::part(out, "[Content_Types].xml").contains("calcChain"));
    QVERIFY(probe::partNames(out).contains("customXml/item1.xml"));
    // the source file was not touched by saving elsewhere
    QVERIFY(probe::partNames(m_book).contains("xl/calcChain.xml"));
}

void WorkbookLayerTest::fontAndBottomBorder()
{
    const int templateBorders = QString::fromUtf8(probe::part(m_book, "xl/styles.xml")).count(QStringLiteral("<border>"));
    {
        auto book = Workbook::open(m_book);
        Sheet& s = book->requireSheet("確認申請");
        s.setFont("C49", CellFont{"ＭＳ 明朝", "太字", 9, 3});
        s.setBottomBorder("C49", LineStyle::Dot);
        s.setBottomBorder("C50", LineStyle::None);
        book->save();
    }
    auto book = Workbook::open(m_book);
    Sheet& s = book->requireSheet("確認申請");
    const CellFont f = s.font("C49");
    QCOMPARE(f.name, QStringLiteral("ＭＳ 明朝"));
    QCOMPARE(f.style, QStringLiteral("太字"));
    QCOMPARE(f.size, 9.0);
    QCOMPARE(f.colorIndex, 3);
    QCOMPARE(s.bottomBorder("C49"), LineStyle::Dot);
    QCOMPARE(s.bottomBorder("C50"), LineStyle::None);
    // C51 shared C49's style before: it keeps its font and underline
    QCOMPARE(s.bottomBorder("C51"), LineStyle::Continuous);
    QCOMPARE(s.font("C51").size, 10.0);
    QCOMPARE(s.font("C51").style, QStringLiteral("標準"));
    // formulas stay
    QVERIFY(!s.cell("C49").formula.isEmpty());

    // every border keeps its edges in the order the file format prescribes
    const QStringList order{"start", "end", "left", "right", "top", "bottom", "diagonal", "vertical", "horizontal"};
    QXmlStreamReader x(probe::part(m_book, "xl/styles.xml"));
    int depth = 0, borderDepth = -1, last = -1, borders = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            if (x.name() == QLatin1String("border")) {
                borderDepth = depth;
                last = -1;
                ++borders;
            } else if (depth == borderDepth + 1) {
                const int at = order.indexOf(x.name().toString());
                QVERIFY2(at > last, qPrintable(x.name().toString()));
                last = at;
            }
        } else if (x.isEndElement()) {
            if (depth == borderDepth)
                borderDepth = -1;
            --depth;
        }
    }
    // the template's and the dotted one made here; C50's edges are those of a border the
    // template already has, which is used rather than added again
    QCOMPARE(borders, templateBorders + 1);
}

void WorkbookLayerTest::faultsAreReported()
{
    const QString junk = path("junk.xlsx");
    writeFile(junk, "not a zip");
    // the user is told in Japanese what the file is; the library's own words are for the log
    try {
        Workbook::open(junk);
        QFAIL("a file that is no workbook opened");
    } catch (const Error& e) {
        QCOMPARE(e.cause(), junk + QStringLiteral(" はブックではないか、壊れています。"));
        QVERIFY2(e.message().startsWith(e.cause()) && e.message().contains("Not a zip archive"),
                 qPrintable(e.message()));
    }
    QVERIFY_THROWS_EXCEPTION(Error, Workbook::open(path("missing.xlsx")));
    auto book = Workbook::open(m_book);
    QVERIFY_THROWS_EXCEPTION(Error, book->requireSheet("データ"));
    Sheet& s = book->requireSheet("データ入力１");
    for (const QString& bad : {"", "40", "C", "C0", "1C", "C4x", "ＡＢ1"})
        QVERIFY_THROWS_EXCEPTION(Error, s.setText(bad, "x"));
    QVERIFY_THROWS_EXCEPTION(Error, s.setNumber("C1", qQNaN()));
}

void WorkbookLayerTest::failedSaveLeavesTargetAsItWas()
{
    // the target's place is taken by a folder: nothing is written, nothing left behind
    const QString target = path("blocked.xlsx");
    QVERIFY(QDir().mkpath(target));
    auto book = Workbook::open(m_book);
    book->requireSheet("データ入力１").setText("C40", "x");
    QVERIFY_THROWS_EXCEPTION(Error, book->save(target));
    QVERIFY(QFileInfo(target).isDir());
    QVERIFY_THROWS_EXCEPTION(Error, book->save(path("no/such/folder/book.xlsx")));
    const QStringList left = QDir(m_tmp->path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList({"book.xlsx"}));
}

void WorkbookLayerTest::borderEdgesAsTheRecordsName()
{
    // the edges a cell's border styles, and whether a row's cells style any, as the border
    // records written name them: every cell of the forms' first pages (rules of tables, boxes
    // and underlines, cells without a record of their own)
    auto book = xlsx::Workbook::open(m_book);
    static const QList<std::pair<xlsx::Sheet::BorderEdge, QRegularExpression>> edges{
        {xlsx::Sheet::LeftEdge, QRegularExpression(QStringLiteral("<left[^>]*style="))},
        {xlsx::Sheet::RightEdge, QRegularExpression(QStringLiteral("<right[^>]*style="))},
        {xlsx::Sheet::TopEdge, QRegularExpression(QStringLiteral("<top[^>]*style="))},
        {xlsx::Sheet::BottomEdge, QRegularExpression(QStringLiteral("<bottom[^>]*style="))}};
    int ruled = 0;
    for (const QString& name : {QStringLiteral("確認申請"), QStringLiteral("台帳"), QStringLiteral("防火対象物")}) {
        const xlsx::Sheet& sheet = book->requireSheet(name);
        for (int row = 1; row <= 60; ++row) {
            bool any = false;
            for (int column = 1; column <= 34; ++column) {
                const QString record = sheet.borderRecord(xlsx::CellRef{row, column}.toA1());
                const int flags = sheet.borderEdges(row, column);
                QCOMPARE(flags != 0, record.contains(QStringLiteral("style=")));
                for (const auto& [edge, named] : edges)
                    QCOMPARE(bool(flags & edge), record.contains(named));
                any = any || flags != 0;
                QCOMPARE(sheet.rowHasBorderEdges(row, 1, column), any);
                QCOMPARE(sheet.rowHasBorderEdges(row, column, column), flags != 0);
            }
            ruled += any ? 1 : 0;
        }
    }
    QVERIFY(ruled > 20);
}

QTEST_MAIN(WorkbookLayerTest)
#include "tst_xlsx.moc"
