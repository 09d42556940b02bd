// The application template against its source: the cells of the cell lists carry the
// styles the lists give them on every form, every input cell of a form has one statement,
// no formula carries a cached value or shows "" in place of an empty cell, the sheets
// stand in their tab order under their exact names, an output keeps the text box of
// 計画変更 and the array formulas of the data sheet, the output measures every wrapping
// cell's value, no value shows an empty line for a part that is empty, and the same source
// gives the same bytes.
#include "outputfixture.h"
#include "outputrun.h"
#include "workbookprobe.h"

#include "app/textroutines.h"
#include "output/templatelists.h"
#include "output/wrappedrows.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using fixture::listStyledSheets;
using fixture::sourceFile;
using templatelists::List;

namespace {

// Runs the builder; its error output when it refuses the source.
bool buildTemplate(const QString& source, const QString& output, QString* errors = nullptr)
{
    QProcess p;
    p.start(probe::python(), {sourceFile("tools/template/make_template.py"), source, output});
    if (!p.waitForFinished(-1))
        return false;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The shipped style groups 1-3 (input data, titles, item names): font, style, size, colour.
QList<xlsx::CellFont> shippedGroups()
{
    QFile f(sourceFile("data/lookups/optiondata.FontOption.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList head = lines.value(0).trimmed().split('\t');
    const QStringList row = lines.value(1).trimmed().split('\t');
    auto value = [&](const QString& column) { return row.value(head.indexOf(column)); };
    QList<xlsx::CellFont> groups;
    for (int g = 1; g <= 3; ++g)
        groups << xlsx::CellFont{value(QStringLiteral("FontName%1").arg(g)), value(QStringLiteral("FontStyle%1").arg(g)),
                                 value(QStringLiteral("FontSize%1").arg(g)).toDouble(),
                                 value(QStringLiteral("FontColor%1").arg(g)).toInt()};
    return groups;
}

} // namespace

class TemplateSourceTest : public QObject {
    Q_OBJECT
private slots:
    void listedCellsCarryTheirStyles();
    void everyInputCellHasOneStatement_data();
    void everyInputCellHasOneStatement();
    void formulasCarryNoValueAndNoEmptyText();
    void dataSheetNamesItsRowsAndLeavesTheirCellsEmpty();
    void sheetsStandInTabOrderUnderTheirNames();
    void outputKeepsTheTextBoxAndTheArrayFormulas();
    void sameSourceSameBytes();
    void wrappingValuesAreMeasured();
    void emptyPartsPrintNoLine();
    void inspectionRecordShowsWithoutItsBrackets_data();
    void inspectionRecordShowsWithoutItsBrackets();
};

void TemplateSourceTest::listedCellsCarryTheirStyles()
{
    TestApp app;
    const templatelists::CellLists lists = templatelists::read(templatelists::shippedPath());
    const QStringList styled = listStyledSheets();
    // every form of the cell lists is styled from them
    QCOMPARE(QSet<QString>(styled.begin(), styled.end()), QSet<QString>(lists.sheets.begin(), lists.sheets.end()));
    QCOMPARE(lists.sheets.size(), 14);
    const QList<xlsx::CellFont> groups = shippedGroups();
    QCOMPARE(groups.size(), 3);
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    for (const QString& name : styled) {
        QVERIFY2(lists.sheets.contains(name), qPrintable(name));
        const templatelists::SheetLists& sheetLists = lists.bySheet[name];
        xlsx::Sheet& sheet = book->requireSheet(name);
        QSet<QString> all;
        for (const List list : {List::Input, List::Border, List::Title, List::Item})
            all.unite(sheetLists.cells(list));
        for (const QString& a1 : all) {
            const QString where = name + QLatin1Char('!') + a1;
            // the later pass wins: input, then title, then item name
            const xlsx::CellFont* want = sheetLists.item.contains(a1)    ? &groups[2]
                                       : sheetLists.title.contains(a1) ? &groups[1]
                                       : sheetLists.input.contains(a1) ? &groups[0]
                                                                       : nullptr;
            if (want) {
                const xlsx::CellFont font = sheet.font(a1);
                const double size = want == &groups[2] && sheetLists.itemSize > 0 &&
                                            !sheetLists.itemSizeExceptions.contains(a1)
                                        ? sheetLists.itemSize
                                        : want->size;
                QVERIFY2(font.name == want->name && font.style == want->style && font.size == size &&
                             font.colorIndex == want->colorIndex,
                         qPrintable(where + ": " + font.name + ' ' + font.style + ' ' + QString::number(font.size)));
            }
            const bool underlined = sheetLists.border.contains(a1);
            QVERIFY2((sheet.bottomBorder(a1) == xlsx::LineStyle::Continuous) == underlined, qPrintable(where));
        }
    }
}

void TemplateSourceTest::everyInputCellHasOneStatement_data()
{
    // a form styled from the lists; B3 and C4 are its input cells
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("refused");
    QTest::newRow("a formula and an explicit nothing")
        << "B3 text ='データ入力１'!D44&\"\"\nC4 nosource\n" << "";
    QTest::newRow("a constant") << "B3 number 1\nC4:C4 nosource\n" << "";
    QTest::newRow("an input cell without a statement") << "B3 text ='データ入力１'!D44&\"\"\n"
                                                       << "input cells without a statement (a formula, a constant or nosource): C4";
    QTest::newRow("a cell given twice") << "B3 text ='データ入力１'!D44&\"\"\nB3:C4 nosource\n" << "cell B3 twice";
    QTest::newRow("a value inside a merge") << "merge B3:C3\nB3 text x\nC3 text y\nC4 nosource\n"
                                            << "C3 lies inside a merge and holds something";
}

void TemplateSourceTest::everyInputCellHasOneStatement()
{
    QFETCH(QString, cells);
    QFETCH(QString, refused);
    TestApp app;
    writeFile(app.path("lists.txt"), "[form]\ninput B 3\ninput C 4\nborder B,C 3-4\nitem A 1-2\nitemsize 8 except A1\n");
    writeFile(app.path("form.tmpl"), ("lists lists.txt\nfontoption " +
                                      sourceFile("data/lookups/optiondata.FontOption.tsv") +
                                      "\n[form]\nliststyles\n" + cells + "[データ入力１]\n")
                                         .toUtf8());
    QString errors;
    const bool built = buildTemplate(app.path("form.tmpl"), app.path("form.xlsx"), &errors);
    QCOMPARE(built, refused.isEmpty());
    QVERIFY2(errors.contains(refused), qPrintable(errors));
    if (built) {
        auto book = xlsx::Workbook::open(app.path("form.xlsx"));
        xlsx::Sheet& form = book->requireSheet("form");
        QCOMPARE(form.bottomBorder("C4"), xlsx::LineStyle::Continuous);
        QVERIFY(form.cell("C4").isEmpty() && form.cell("C4").formula.isEmpty());
        // the sheet's item names at their own size, but for A1
        QCOMPARE(form.font("A2").size, 8.0);
        QCOMPARE(form.font("A1").size, shippedGroups().value(2).size);
    }
}

void TemplateSourceTest::formulasCarryNoValueAndNoEmptyText()
{
    const QString tmpl = fixture::shippedTemplate();
    int formulas = 0;
    for (const probe::SheetEntry& e : probe::sheets(tmpl)) {
        const probe::RawSheet raw = probe::readSheet(tmpl, e.name);
        for (auto it = raw.cells.cbegin(); it != raw.cells.cend(); ++it) {
            if (it->formula.isEmpty())
                continue;
            ++formulas;
            const QString where = e.name + QLatin1Char('!') + it.key();
            QVERIFY2(it->value.isEmpty() && it->type.isEmpty(), qPrintable(where + " has a cached value"));
            // an empty cell is left empty: a formula showing "" stops the text to its left
            QVERIFY2(it->formula.trimmed() != QLatin1String("\"\""), qPrintable(where));
        }
    }
    QVERIFY(formulas > 0);
}

void TemplateSourceTest::dataSheetNamesItsRowsAndLeavesTheirCellsEmpty()
{
    TestApp app;
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    // the data sheet is the last tab
    QCOMPARE(book->sheetNames().last(), cellmap::DataSheetName);
    QSet<int> rows;
    for (const cellmap::CellWrite& w : cellmap::expand(cellmap::CellMap()))
        rows << xlsx::CellRef::fromA1(w.cell).row;
    for (const cellmap::Awaiting& a : cellmap::CellsAwaitingTheirRoutine())
        for (const QString& cell : a.cells)
            rows << xlsx::CellRef::fromA1(cell).row;
    for (const int r : rows)
        QVERIFY2(!data.cell(QStringLiteral("A%1").arg(r)).text.isEmpty(), qPrintable(QString::number(r)));
    // what the program writes is empty in the template, but for the template's own formulas
    for (const QString& a1 : data.usedCells()) {
        const xlsx::CellRef ref = xlsx::CellRef::fromA1(a1);
        if (ref.column < 3 || ref.column > 11)
            continue;
        const xlsx::CellValue v = data.cell(a1);
        // (the template's own cells: formulas, and the caption of the cost table's totals)
        QVERIFY2(cellmap::CellsFilledByTemplate().contains(a1) ? !v.formula.isEmpty() || !v.text.isEmpty()
                                                              : v.isEmpty() && v.formula.isEmpty(),
                 qPrintable(a1));
    }
}

void TemplateSourceTest::sheetsStandInTabOrderUnderTheirNames()
{
    // "中間申請四面 " ends with one blank: without it, or with two, it would be another sheet
    const QStringList names{"確認申請", "概要書",   "工事届", "委任状",     "計画変更", "中間申請",
                            "中間申請四面 ", "完了申請", "完了申請四面", "除去届", "防火対象物", "監理報告",
                            "台帳",     "記録",     "データ入力１"};
    QStringList found;
    for (const probe::SheetEntry& e : probe::sheets(fixture::shippedTemplate()))
        found << e.name;
    QCOMPARE(found, names);
}

// The drawing part of a sheet, through the sheet's relationships; empty when it has none.
static QByteArray drawingOf(const QString& book, const QString& sheet)
{
    const QString part = probe::sheetPart(book, sheet);
    const int slash = part.lastIndexOf('/');
    const QByteArray rels = probe::part(book, part.left(slash) + "/_rels/" + part.mid(slash + 1) + ".rels");
    static const QRegularExpression target(QStringLiteral("Target=\"\\.\\./drawings/([^\"]+)\""));
    const QRegularExpressionMatch m = target.match(QString::fromUtf8(rels));
    return m.hasMatch() ? probe::part(book, "xl/drawings/" + m.captured(1)) : QByteArray();
}

void TemplateSourceTest::outputKeepsTheTextBoxAndTheArrayFormulas()
{
    fixture::OutputFixture f(1);
    QVERIFY(fixture::output(f, 4)); // 計画変更
    const QString book = f.ctx().excel.OutputBookPath;
    // the text box Gou1 closing the certificate number, which the template formatting
    // restyles by its name
    const QString drawing = QString::fromUtf8(drawingOf(book, QStringLiteral("計画変更")));
    QVERIFY2(drawing.contains(QStringLiteral("name=\"Gou1\"")) && drawing.contains(QStringLiteral("txBox=\"1\"")),
             qPrintable(drawing.left(400)));
    QVERIFY(drawing.contains(QStringLiteral("<a:t>号</a:t>")));
    bool named = false;
    for (const probe::SheetEntry& e : probe::sheets(book))
        named |= e.name == QStringLiteral("中間申請四面 ");
    QVERIFY(named);
    // the column totals of the cost table stay array formulas beside the grand total the
    // output wrote into the same row
    const QString data = QString::fromUtf8(probe::part(book, probe::sheetPart(book, cellmap::DataSheetName)));
    for (const char* cell : {"E601", "G601", "I601"})
        QVERIFY2(data.contains(QStringLiteral("<f t=\"array\" ref=\"%1\">").arg(QLatin1String(cell))), cell);
}

void TemplateSourceTest::sameSourceSameBytes()
{
    TestApp app;
    const QString source = sourceFile("tools/template/application.tmpl");
    QVERIFY(buildTemplate(source, app.path("one.xlsx")));
    QVERIFY(buildTemplate(source, app.path("two.xlsx")));
    const QByteArray one = readFile(app.path("one.xlsx"));
    QVERIFY(!one.isEmpty());
    QCOMPARE(readFile(app.path("two.xlsx")), one);
    // the shipped template is the source's
    QCOMPARE(readFile(fixture::shippedTemplate()), one);
}

QTEST_MAIN(TemplateSourceTest)
void TemplateSourceTest::wrappingValuesAreMeasured()
{
    // the rows of a wrapping value are raised only for a formula the output reads
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    const xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    int wrapping = 0;
    for (const QString& name : book->sheetNames()) {
        if (name == cellmap::DataSheetName)
            continue;
        const xlsx::Sheet& sheet = book->requireSheet(name);
        for (const QString& a1 : sheet.usedCells()) {
            const QString formula = sheet.cell(a1).formula;
            if (formula.isEmpty() || !sheet.wrapsText(a1))
                continue;
            ++wrapping;
            QVERIFY2(ShownText(formula, data).has_value(), qPrintable(name + '!' + a1 + " =" + formula));
        }
    }
    QVERIFY(wrapping > 300);
}

void TemplateSourceTest::emptyPartsPrintNoLine()
{
    // a value of parts on lines of their own (an office's name over its registration) prints
    // a line only for a part that shows something: whichever of its data cells are empty, no
    // formula of a form shows an empty line at its start, at its end or between two lines
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    static const QRegularExpression reference(u'\'' + cellmap::DataSheetName + QStringLiteral("'!\\$?([A-Z]+)\\$?([0-9]+)"));
    int composed = 0;
    QStringList found;
    for (const QString& name : book->sheetNames()) {
        if (name == cellmap::DataSheetName)
            continue;
        const xlsx::Sheet& sheet = book->requireSheet(name);
        for (const QString& a1 : sheet.usedCells()) {
            const QString formula = sheet.cell(a1).formula;
            QStringList cells;
            for (const QRegularExpressionMatch& m : reference.globalMatch(formula))
                if (const QString cell = m.captured(1) + m.captured(2); !cells.contains(cell))
                    cells << cell;
            if (!formula.contains(QLatin1String("CHAR(10)")) || cells.isEmpty())
                continue;
            QVERIFY2(cells.size() <= 8, qPrintable(name + '!' + a1 + " reads too many cells to try"));
            ++composed;
            for (int filled = 0; filled < 1 << cells.size(); ++filled) {
                QStringList parts;
                for (qsizetype i = 0; i < cells.size(); ++i) {
                    if (filled & (1 << i)) {
                        data.setText(cells[i], QStringLiteral("X"));
                        parts << cells[i];
                    } else {
                        data.clear(cells[i]);
                    }
                }
                const std::optional<QString> shown = ShownText(formula, data);
                QVERIFY2(shown, qPrintable(name + '!' + a1 + " =" + formula));
                if (shown->startsWith(u'\n') || shown->endsWith(u'\n') || shown->contains(QLatin1String("\n\n")))
                    found << QStringLiteral("%1!%2 with %3 filled shows \"%4\"")
                                 .arg(name, a1, parts.isEmpty() ? QStringLiteral("none") : parts.join(u','),
                                      QString(*shown).replace(u'\n', QLatin1String("\\n")));
            }
            for (const QString& cell : cells)
                data.clear(cell);
        }
    }
    // the offices over their registrations and the contractor's branch over its licence on
    // 確認申請, 概要書, 中間申請 and 完了申請, and 工事届's kinds of work
    QVERIFY2(composed >= 17, qPrintable(QString::number(composed)));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void TemplateSourceTest::inspectionRecordShowsWithoutItsBrackets_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("a stage") << QStringLiteral("２階床配筋工事");
    QTest::newRow("a body's name") << QStringLiteral("株式会社東京建築確認検査機構");
    QTest::newRow("blanks of its own") << QStringLiteral("Kanto  Denko Co., Ltd.");
    QTest::newRow("no room for blanks") << QString(40, QChar(0x5DE5));
    QTest::newRow("nothing") << QString();
}

void TemplateSourceTest::inspectionRecordShowsWithoutItsBrackets()
{
    // the program centres the left column in brackets (G359), the right one comes as typed
    // (J359); the forms show each value in brackets of their own, the closing one right after
    // the value, so that it follows the value's last line; an empty value leaves the closing
    // bracket to the narrow cell beside it
    QFETCH(QString, value);
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    data.setText("G359", CenterInParens(value, 40));
    data.setText("J359", value);
    const auto shown = [&](const xlsx::Sheet& form, const char* cell) {
        return ShownText(form.cell(QString::fromLatin1(cell)).formula, data).value_or("?");
    };
    const QString bracket = value.isEmpty() ? QStringLiteral("）") : QString();
    for (const auto& [sheet, left, leftClosing, right, rightClosing] :
         {std::tuple{"中間申請", "B111", "E111", "F111", "H111"}, std::tuple{"完了申請", "B107", "F107", "G107", "J107"}}) {
        const xlsx::Sheet& form = book->requireSheet(QString::fromUtf8(sheet));
        QCOMPARE(shown(form, left), QStringLiteral("（") + value.simplified() + (value.isEmpty() ? "" : "）"));
        QCOMPARE(shown(form, leftClosing), bracket);
        QCOMPARE(shown(form, right), QStringLiteral("（") + value + (value.isEmpty() ? "" : "）"));
        QCOMPARE(shown(form, rightClosing), bracket);
    }
}

#include "tst_templatesource.moc"
