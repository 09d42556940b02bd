// Which template cells take which style: the passes made from the shipped cell lists, and
// the shipped template against them. The lists are read through the program's own data
// (output/templatelists.h, options/templateformat.h); the tests hold no copy of them.
#include "bookfixture.h"

#include "../output/outputfixture.h"

#include "options/templateformat.h"
#include "output/outputapplication.h"
#include "output/templatelists.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"

#include <QStandardPaths>
#include <QTest>
#include <QUrl>

using fixture::listStyledSheets;
using fixture::sourceFile;
using namespace templateformat;

namespace {

// The shipped template in the application folder.
QString templateIn(TestApp&)
{
    // Returns the template path in the application folder, or an empty string when no template was
    // there and the shipped one could not be copied; an existing template is kept, so a copy the
    // fixture already placed is reused.
    const QString tmpl = ApplicationTemplatePath();
    if (!QFile::exists(tmpl) && !QFile::copy(fixture::shippedTemplate(), tmpl))
        return {};
    // The copy is made owner-writable so that the formatting can save over it.
    QFile::setPermissions(tmpl, QFile::ReadOwner | QFile::WriteOwner);
    return tmpl;
}

// Every cell of a sheet that holds something or that a pass names, with its style records.
QMap<QString, QString> styleRecords(xlsx::Sheet& sheet, const QSet<QString>& also)
{
    // Records are taken for the used cells and for every cell a pass names, so a named cell that
    // is empty before formatting still shows up in both the before and after maps; font and border
    // records are joined, so a change to either counts.
    QMap<QString, QString> out;
    QSet<QString> cells(also);
    for (const QString& a1 : sheet.usedCells())
        cells << a1;
    for (const QString& a1 : cells)
        out[a1] = sheet.fontRecord(a1) + sheet.borderRecord(a1);
    return out;
}

// sheet -> the cells the passes name
QMap<QString, QSet<QString>> passCells(const QList<Pass>& passes)
{
    // Cells from the font, fixed-size and edge lists of every step are gathered per sheet; repeats
    // collapse in the set, and a step without a sheet files its cells under the empty name.
    QMap<QString, QSet<QString>> out;
    for (const Pass& pass : passes)
        for (const Step& step : pass.steps)
            for (const QList<xlsx::CellRef>* list : {&step.fontCells, &step.fixedSizeCells, &step.edgeCells})
                for (const xlsx::CellRef& c : *list)
                    out[step.sheet] << c.toA1();
    return out;
}

// Counts distinct A1 addresses over one or two lists: fontCells {A1, B2} with fixedSizeCells {A1,
// B3} gives 3, since A1 counts once.
int distinct(const QList<xlsx::CellRef>& a, const QList<xlsx::CellRef>& b = {})
{
    QSet<QString> cells;
    for (const auto* list : {&a, &b})
        for (const xlsx::CellRef& c : *list)
            cells << c.toA1();
    return cells.size();
}

void setGroups(AppContext& ctx)
{
    // Gives the three font groups of the lowest-ID FontOption row values that differ from one
    // another, and the building count is set to 1 so the tests can check that all three building
    // blocks are still styled.
    db::Database options("optiondata");
    const qint64 id = options.selectOne("SELECT ID FROM FontOption ORDER BY ID")->num("ID");
    options.update("FontOption", id,
                   {{"FontName1", QStringLiteral("IPAゴシック")}, {"FontStyle1", QStringLiteral("斜体")},
                    {"FontSize1", "12"}, {"FontColor1", 5}, {"LineInt1", 4},
                    {"FontName2", QStringLiteral("IPA P明朝")}, {"FontStyle2", QStringLiteral("太字 斜体")},
                    {"FontSize2", "18"}, {"FontColor2", 3},
                    {"FontName3", QStringLiteral("IPA Pゴシック")}, {"FontStyle3", QStringLiteral("太字")},
                    {"FontSize3", "10"}, {"FontColor3", 10}});
    ctx.project.BuildingCount = 1;
}

} // namespace

class TemplatePassesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cellsPerStep_data();
    void cellsPerStep();
    void listsAndTemplateAgree();
    void shippedStylesChangeNothing();
    void threeGroupsRestyleExactlyTheListedCells();
    void outputCarriesTheNewStyles();
    void printedTextsStayTheSame();
};

void TemplatePassesTest::initTestCase()
{
    // Set once before any formatting, so the later checks of Prompt::asked() and Prompt::last()
    // see what the code asked.
    Prompt::setTestMode(true);
}

void TemplatePassesTest::cellsPerStep_data()
{
    // the counts of the cell tables: pass, step (from 1), sheet, font cells, bottom edges
    QTest::addColumn<int>("pass");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("fonts");
    QTest::addColumn<int>("edges");
    // The seventh input step has no sheet and no cells; cellsPerStep expects its group to be 0.
    const QList<std::tuple<QString, int, int>> input{
        {"確認申請", 808, 643}, {"概要書", 143, 205}, {"工事届", 119, 12}, {"委任状", 4, 0},
        {"計画変更", 9, 33},    {"中間申請", 74, 211}, {"", 0, 0},        {"完了申請", 69, 222},
        {"完了申請四面", 586, 0}, {"除去届", 16, 0},  {"防火対象物", 164, 0}, {"監理報告", 21, 0},
        {"台帳", 175, 0},       {"記録", 360, 0}};
    // Steps are numbered from 1 in table order; cellsPerStep reads steps[step - 1].
    for (int i = 0; i < input.size(); ++i)
        QTest::addRow("input %d %s", i + 1, qPrintable(std::get<0>(input[i])))
            << 0 << i + 1 << std::get<0>(input[i]) << std::get<1>(input[i]) << std::get<2>(input[i]);
    const QList<std::tuple<QString, int>> titles{
        {"確認申請", 3}, {"概要書", 3}, {"計画変更", 1}, {"完了申請", 1}, {"工事届", 1}, {"委任状", 1},
        {"中間申請", 1}, {"除去届", 1}, {"防火対象物", 1}, {"監理報告", 1}, {"台帳", 1}, {"記録", 1}};
    for (int i = 0; i < titles.size(); ++i)
        QTest::addRow("title %d %s", i + 1, qPrintable(std::get<0>(titles[i])))
            << 1 << i + 1 << std::get<0>(titles[i]) << std::get<1>(titles[i]) << 0;
    // The trailing space in "中間申請四面 " is part of the sheet name and is matched exactly.
    const QList<std::tuple<QString, int>> items{
        {"確認申請", 1316}, {"概要書", 212}, {"計画変更", 31}, {"完了申請", 113}, {"完了申請四面", 829},
        {"工事届", 143}, {"委任状", 13}, {"中間申請", 128}, {"中間申請四面 ", 829}, {"除去届", 31},
        {"防火対象物", 158}, {"監理報告", 143}, {"台帳", 189}, {"記録", 192}};
    for (int i = 0; i < items.size(); ++i)
        QTest::addRow("item %d %s", i + 1, qPrintable(std::get<0>(items[i])))
            << 2 << i + 1 << std::get<0>(items[i]) << std::get<1>(items[i]) << 0;
}

void TemplatePassesTest::cellsPerStep()
{
    QFETCH(int, pass);
    QFETCH(int, step);
    QFETCH(QString, sheet);
    QFETCH(int, fonts);
    QFETCH(int, edges);
    TestApp app;
    const QList<Pass> passes = ShippedPasses();
    QCOMPARE(passes.size(), 3);
    // The title pass has 12 steps, the input and item passes 14 each, as in the three tables.
    QCOMPARE(passes[pass].steps.size(), pass == 1 ? 12 : 14);
    const Step& s = passes[pass].steps[step - 1];
    QCOMPARE(s.sheet, sheet);
    // Groups run 1 to 3 with the pass index, except the sheetless step, which has group 0.
    QCOMPARE(s.group, sheet.isEmpty() ? 0 : pass + 1);
    // The font count takes font and fixed-size cells together, each distinct cell once.
    QCOMPARE(distinct(s.fontCells, s.fixedSizeCells), fonts);
    QCOMPARE(distinct(s.edgeCells), edges);
    // the object ends 計画変更's item step, and only that one
    QCOMPARE(s.object, pass == 2 && sheet == QStringLiteral("計画変更") ? QStringLiteral("Gou1") : QString());
    // On the four-sided sheets only two cells keep the group's size, so of 829 font cells 827 are
    // fixed at 8 pt.
    if (pass == 2 && sheet.contains(QStringLiteral("四面"))) {
        // A1 and B2 at the group's size, the rest at 8
        QCOMPARE(distinct(s.fontCells), 2);
        QCOMPARE(s.fixedSize, 8);
    }
}

void TemplatePassesTest::listsAndTemplateAgree()
{
    TestApp app;
    const templatelists::CellLists lists = templatelists::read(templatelists::shippedPath());
    // Passes are built from the lists directly rather than through ShippedPasses, so that altered
    // copies of the lists can be fed in below.
    const QList<Pass> passes = PassesFromLists(lists);
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    // every sheet of the passes is in the template by its exact name, and every sheet of
    // the lists in the passes
    QSet<QString> passSheets;
    for (const Pass& pass : passes)
        for (const Step& step : pass.steps)
            if (!step.sheet.isEmpty())
                passSheets << step.sheet;
    for (const QString& sheet : passSheets)
        QVERIFY2(book->sheet(sheet), qPrintable(sheet));
    // The sets are compared whole: a list sheet without a step, or a step sheet without a list,
    // fails.
    QCOMPARE(QSet<QString>(lists.sheets.cbegin(), lists.sheets.cend()), passSheets);
    // the object, and every sheet of the passes styled from the lists by the build
    QVERIFY(book->requireSheet("計画変更").objectNames().contains("Gou1"));
    for (const QString& sheet : passSheets)
        QVERIFY2(listStyledSheets().contains(sheet), qPrintable(sheet));
    // a list that no pass takes is refused
    templatelists::CellLists extra = lists;
    extra.bySheet[QStringLiteral("中間申請四面 ")].input.insert(QStringLiteral("C5"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, PassesFromLists(extra));
    // Removing 台帳 from both the map and the sheet order still leaves the passes expecting it,
    // which must throw.
    templatelists::CellLists missing = lists;
    missing.bySheet.remove(QStringLiteral("台帳"));
    missing.sheets.removeAll(QStringLiteral("台帳"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, PassesFromLists(missing));
}

void TemplatePassesTest::shippedStylesChangeNothing()
{
    TestApp app;
    const QString tmpl = templateIn(app);
    QVERIFY(!tmpl.isEmpty());
    const QStringList styled = listStyledSheets();
    QCOMPARE(styled.size(), 14);
    const QMap<QString, QSet<QString>> named = passCells(ShippedPasses());
    QMap<QString, QMap<QString, QString>> before;
    {
        auto book = xlsx::Workbook::open(tmpl);
        for (const QString& sheet : styled)
            before[sheet] = styleRecords(book->requireSheet(sheet), named.value(sheet));
    }
    QVERIFY(FormatApplicationTemplate(app.ctx(), nullptr));
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    auto book = xlsx::Workbook::open(tmpl);
    for (const QString& sheet : styled) {
        const QMap<QString, QString> after = styleRecords(book->requireSheet(sheet), named.value(sheet));
        // A cell present only after formatting compares against an empty record and so fails.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QVERIFY2(before[sheet].value(it.key()) == it.value(), qPrintable(sheet + '!' + it.key()));
    }
}

void TemplatePassesTest::threeGroupsRestyleExactlyTheListedCells()
{
    TestApp app;
    const QString tmpl = templateIn(app);
    setGroups(app.ctx());
    const QMap<QString, QSet<QString>> named = passCells(ShippedPasses());
    QMap<QString, QMap<QString, QString>> before;
    QStringList sheets;
    {
        auto book = xlsx::Workbook::open(tmpl);
        // Every sheet of the workbook is compared, not only the list-styled ones, so a change on
        // an unlisted sheet fails too.
        sheets = book->sheetNames();
        for (const QString& sheet : sheets)
            before[sheet] = styleRecords(book->requireSheet(sheet), named.value(sheet));
    }
    QVERIFY(FormatApplicationTemplate(app.ctx(), nullptr));
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    auto book = xlsx::Workbook::open(tmpl);
    for (const QString& sheet : sheets) {
        const QMap<QString, QString> after = styleRecords(book->requireSheet(sheet), named.value(sheet));
        QSet<QString> changed;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (before[sheet].value(it.key()) != it.value())
                changed << it.key();
        // Each named cell must change and no other cell may, in either direction.
        QCOMPARE(changed, named.value(sheet));
    }
    // group 1 12 pt, group 2 18 pt, group 3 10 pt
    const auto size = [&](const char* sheet, const char* a1) { return book->requireSheet(sheet).font(a1).size; };
    const auto name = [&](const char* sheet, const char* a1) { return book->requireSheet(sheet).font(a1).name; };
    const QString g1 = QStringLiteral("IPAゴシック"), g2 = QStringLiteral("IPA P明朝"), g3 = QStringLiteral("IPA Pゴシック");
    // titles that are item names end as item names
    QCOMPARE(name("確認申請", "A1"), g2);
    QCOMPARE(name("確認申請", "A46"), g3);
    QCOMPARE(name("確認申請", "A136"), g3);
    for (const char* a1 : {"A1", "A46", "A136"})
        QCOMPARE(name("概要書", a1), g2);
    QCOMPARE(book->requireSheet("概要書").font("A1").style, QStringLiteral("太字 斜体"));
    for (const char* a1 : {"A23", "A24"})
        QCOMPARE(name("完了申請", a1), g3);
    for (const char* a1 : {"C134", "C135", "C136"})
        QCOMPARE(name("工事届", a1), g3);
    // the four-sided sheets: 8 pt but for A1 and B2
    for (const char* sheet : {"完了申請四面", "中間申請四面 "}) {
        // 10 pt is group 3's size, kept for A1 and B2; the other cells are fixed at 8 pt.
        QCOMPARE(size(sheet, "A1"), 10.0);
        QCOMPARE(size(sheet, "B2"), 10.0);
        for (const char* a1 : {"B3", "C7", "E8", "T120"}) {
            QCOMPARE(size(sheet, a1), 8.0);
            QCOMPARE(name(sheet, a1), g3);
        }
    }
    QCOMPARE(name("完了申請四面", "D56"), g1);
    // the building blocks, all three although the project has one building
    xlsx::Sheet& app1 = book->requireSheet("確認申請");
    // The three building blocks lie 181 rows apart (184, 365, 546) and are all styled, though the
    // project has one building.
    for (const char* a1 : {"E184", "E365", "E546"}) {
        QCOMPARE(app1.font(a1).name, g1);
        QCOMPARE(app1.bottomBorder(a1), xlsx::LineStyle::Dot);
    }
    for (const char* a1 : {"B372", "E375"})
        QCOMPARE(app1.font(a1).name, g1);
    for (const char* a1 : {"B191", "E194", "B553", "E556"})
        QVERIFY2(app1.font(a1).name != g1, a1);
    // The drawing object Gou1 on 計画変更 takes group 3's name and size.
    const xlsx::ObjectFont gou = book->requireSheet("計画変更").objectFont("Gou1");
    QCOMPARE(gou.name, g3);
    QCOMPARE(gou.size, 10.0);
}

void TemplatePassesTest::outputCarriesTheNewStyles()
{
    fixture::OutputFixture f(1);
    // The fixture has already copied the template, so this only makes it writable.
    templateIn(f.app);
    setGroups(f.ctx());
    QVERIFY(FormatApplicationTemplate(f.ctx(), nullptr));
    OutputApplication(f.ctx(), 0);
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    auto book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
    QVERIFY(f.ctx().excel.OutputBookPath.endsWith(QStringLiteral("確認申請書.xlsx")));
    xlsx::Sheet& s = book->requireSheet("確認申請");
    // C30 carries every group 1 value set by setGroups through to the output book: name, style,
    // size and colour.
    QCOMPARE(s.font("C30").name, QStringLiteral("IPAゴシック"));
    QCOMPARE(s.font("C30").style, QStringLiteral("斜体"));
    QCOMPARE(s.font("C30").size, 12.0);
    QCOMPARE(s.font("C30").colorIndex, 5);
    QCOMPARE(s.bottomBorder("C30"), xlsx::LineStyle::Dot);
    QCOMPARE(s.font("A2").name, QStringLiteral("IPA Pゴシック"));
    // 18 pt is group 2's size.
    QCOMPARE(book->requireSheet("概要書").font("A1").size, 18.0);
}

void TemplatePassesTest::printedTextsStayTheSame()
{
    // LibreOffice may be installed under either executable name.
    QString office = QStandardPaths::findExecutable("libreoffice");
    if (office.isEmpty())
        office = QStandardPaths::findExecutable("soffice");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (office.isEmpty() || pdftotext.isEmpty())
        QSKIP("LibreOffice or pdftotext is not installed here (the set-up installs both)");
    TestApp app;
    const QString tmpl = templateIn(app);
    // Copies the template under a new name (removing any old copy first), converts it to PDF with
    // a profile kept inside the test folder, and extracts the text; splitting on form feeds gives
    // pages, and removing all whitespace makes a font of another width give the same text.
    const auto printed = [&](const QString& name) {
        const QString copy = app.path(name + ".xlsx");
        QFile::remove(copy);
        QFile::copy(tmpl, copy);
        QProcess p;
        p.start(office, {"-env:UserInstallation=" + QUrl::fromLocalFile(app.path("profile")).toString(),
                         "--headless", "--convert-to", "pdf", "--outdir", app.path("pdf"), copy});
        p.waitForFinished(-1);
        QProcess text;
        text.start(pdftotext, {"-layout", app.path("pdf/" + name + ".pdf"), "-"});
        text.waitForFinished(-1);
        // the texts page by page, whatever the spacing a font of another width gives them
        QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
        for (QString& page : pages)
            page.remove(QRegularExpression("\\s+"));
        return pages;
    };
    const QStringList before = printed("before");
    // More than 1000 characters shows the conversion produced text, so an empty result cannot pass
    // the comparison.
    QVERIFY(before.join(QString()).size() > 1000);
    setGroups(app.ctx());
    QVERIFY(FormatApplicationTemplate(app.ctx(), nullptr));
    const QStringList after = printed("after");
    // Finds the first differing page for the failure message; value() gives an empty string when
    // one side has fewer pages.
    int at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    QVERIFY2(after == before, qPrintable(QStringLiteral("page %1: %2 | %3").arg(at + 1)
                                             .arg(before.value(at).left(80), after.value(at).left(80))));
}

QTEST_MAIN(TemplatePassesTest)
#include "tst_templatepasses.moc"
