// The template formatting: cell fonts, bottom edges and the text box "Gou1" set in the
// workbook layer without touching anything else; the run from the options window that
// saves the template whole or not at all; what stops it.
#include "bookfixture.h"

#include "options/optionset.h"
#include "options/templateformat.h"
#include "output/outputapplication.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/safefile.h"
#include "platform/cp932.h"
#include "platform/windowregistry.h"
#include "platform/xlsx.h"
#include "support/intheway.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

using namespace templateformat;

namespace {

const QString kWarning = QStringLiteral("警告");
const QString kDone = QStringLiteral("書式設定が終了しました。");

QString shippedTemplate()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("確認申請.xlsx"));
}

// Every part of a workbook but those named.
QMap<QString, QByteArray> partsBut(const QString& xlsx, const QStringList& skip)
{
    QMap<QString, QByteArray> out = probe::unpacked(xlsx);
    for (const QString& s : skip)
        out.remove(s);
    return out;
}

// A sheet's XML with the cells' style numbers taken out.
QString withoutStyles(const QString& xlsx, const QString& part)
{
    const QString xml = QString::fromUtf8(probe::part(xlsx, part));
    // Cutting at "<worksheet" drops the XML declaration, and stripping every s="N" attribute lets
    // a formatted sheet compare equal to its original when only style numbers changed; for example
    // <c r="B3" s="4"> becomes <c r="B3">.
    return xml.mid(xml.indexOf(QStringLiteral("<worksheet"))).remove(QRegularExpression(QStringLiteral(" s=\"[0-9]+\"")));
}

// A cell format record without the font or border it names.
QString formatBut(const QString& record, const char* attribute)
{
    // The attribute is pasted into the pattern as an alternation, so passing "fontId|borderId"
    // strips both ids together with applyFont and applyBorder; two records that differ only in
    // fontId="2" against fontId="7" then compare equal.
    return QString(record).remove(QRegularExpression(QStringLiteral(" (%1|applyFont|applyBorder)=\"[0-9]+\"").arg(QLatin1String(attribute))));
}

void setFontOption(const QVariantMap& values)
{
    db::Database options("optiondata");
    // The row with the lowest ID is updated with the given column values; other rows and the
    // columns not named keep what they held.
    const qint64 id = options.selectOne("SELECT ID FROM FontOption ORDER BY ID")->num("ID");
    options.update("FontOption", id, values);
}

} // namespace

// Each test slot builds its own TestApp and works on files under its path; m_office is filled once
// in initTestCase and stays empty when neither office program is found.
class TemplateFormatTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cellsKeepEverythingElse();
    void lineIndexes_data();
    void lineIndexes();
    void objectFont_data();
    void objectFont();
    void secondRunAddsNothing();
    void runFromTheOptionsWindow();
    void stopsAndLeavesTheTemplate_data();
    void stopsAndLeavesTheTemplate();
    void groupFourAndColourZeroChangeNothing();
    void valuesTheTableLacksReadAsShipped();
    void missingTemplate();
    void fileFaultsAreToldInJapanese_data();
    void fileFaultsAreToldInJapanese();
    void templateBehindALinkIsFormatted();
    void libreOfficeReadsTheFormatting();

private:
    QString m_office;
};

void TemplateFormatTest::initTestCase()
{
    // Prompts are put in test mode before any test runs, so later checks can read them back
    // through Prompt::asked() and Prompt::last(), and queued answers can reply to them.
    Prompt::setTestMode(true);
    // Either program name serves for the headless conversion; an empty m_office makes
    // libreOfficeReadsTheFormatting skip.
    m_office = QStandardPaths::findExecutable("libreoffice");
    if (m_office.isEmpty())
        m_office = QStandardPaths::findExecutable("soffice");
}

void TemplateFormatTest::cellsKeepEverythingElse()
{
    TestApp app;
    const QString path = app.path("small.xlsx");
    QVERIFY(bookfixture::writeSmallBook(path));
    const QString before = app.path("before.xlsx");
    // The untouched copy is the reference for every comparison of parts and sheet XML below.
    QVERIFY(QFile::copy(path, before));
    // SetCellFont and SetCellBottomBorder take column then row: (2, 4) is B4, (3, 3) is C3 and (5,
    // 9) is E9.
    const QStringList cells{"A1", "B3", "C3", "B4", "C4", "D4", "E9", "B6"};
    QMap<QString, QString> formats, borders, fonts;
    {
        auto book = xlsx::Workbook::open(path);
        xlsx::Sheet& s = book->requireSheet("様式");
        // B5 and D9 are recorded too but never styled, so the checks can show that cells outside
        // the list keep their format, font and border records.
        for (const QString& a1 : cells + QStringList{"B5", "D9"}) {
            formats[a1] = s.formatRecord(a1);
            borders[a1] = s.borderRecord(a1);
            fonts[a1] = s.fontRecord(a1);
        }
        for (const QString& a1 : cells) {
            const xlsx::CellRef c = xlsx::CellRef::fromA1(a1);
            SetCellFont(s, c.column, c.row, QStringLiteral("IPAゴシック"), QStringLiteral("太字 斜体"), 12, 5);
        }
        SetCellBottomBorder(s, 2, 4, 4); // B4: dotted, its box's other edges stay
        SetCellBottomBorder(s, 3, 3, 5); // C3: double
        SetCellBottomBorder(s, 5, 9, 1); // E9: a cell the sheet did not hold
        // Saving inside the block and reopening below means every check reads what was written to
        // disk, not the book still held in memory.
        book->save();
    }
    auto book = xlsx::Workbook::open(path);
    xlsx::Sheet& s = book->requireSheet("様式");
    for (const QString& a1 : cells) {
        const xlsx::CellFont f = s.font(a1);
        QCOMPARE(f.name, QStringLiteral("IPAゴシック"));
        QCOMPARE(f.style, QStringLiteral("太字 斜体"));
        QCOMPARE(f.size, 12.0);
        QCOMPARE(f.colorIndex, 5);
        // Apart from the font and border ids and their apply flags, each styled cell's format
        // record must equal the original, so nothing else in it may change.
        QCOMPARE(formatBut(s.formatRecord(a1), "fontId|borderId"), formatBut(formats[a1], "fontId|borderId"));
    }
    QCOMPARE(s.bottomBorder("B4"), xlsx::LineStyle::Dot);
    QCOMPARE(s.bottomBorder("C3"), xlsx::LineStyle::Double);
    // Index 1 gives Dash, the same mapping lineIndexes checks on its own.
    QCOMPARE(s.bottomBorder("E9"), xlsx::LineStyle::Dash);
    // the box keeps its other edges, their styles and colours
    QCOMPARE(QString(s.borderRecord("B4")).remove(QRegularExpression("<bottom.*</bottom>")),
             QString(borders["B4"]).remove(QRegularExpression("<bottom.*</bottom>")));
    // The top edge keeps both its medium style and its indexed colour, so replacing the bottom
    // edge does not reset the others.
    QVERIFY(s.borderRecord("B4").contains("<top style=\"medium\"><color indexed=\"10\"/></top>"));
    // the underlined, struck font keeps its underline, strike and family
    QVERIFY2(s.fontRecord("C4").contains("<strike/>") && s.fontRecord("C4").contains("<u val=\"double\"/>") &&
                 s.fontRecord("C4").contains("<family val=\"3\"/>"),
             qPrintable(s.fontRecord("C4")));
    // unlisted cells and the other sheet keep their styles
    for (const QString& a1 : {"B5", "D9"}) {
        QCOMPARE(s.formatRecord(a1), formats[a1]);
        QCOMPARE(s.fontRecord(a1), fonts[a1]);
    }
    // The second sheet's A1 keeps its font: only the sheet passed in is touched.
    QCOMPARE(book->requireSheet("データ").font("A1").name, QStringLiteral("ＭＳ 明朝"));
    // values, formulas, the hidden row, the merge, page setup: the sheet as it was but
    // for the style numbers of the styled cells
    QCOMPARE(s.cell("B3").number, 1234.5);
    QCOMPARE(s.cell("C3").formula, QStringLiteral("B3*2"));
    QVERIFY(s.isRowHidden(6));
    const QString was = withoutStyles(before, "xl/worksheets/sheet1.xml");
    QString now = withoutStyles(path, "xl/worksheets/sheet1.xml");
    // E9 and B6 had no cell element before, so formatting adds empty cells and a row 9 for them;
    // removing those leaves the XML that must equal the original.
    now.remove(QRegularExpression("<c r=\"(E9|B6)\"/>")).remove(QRegularExpression("<row r=\"9\">(<c r=\"E9\"/>)*</row>"));
    // The merge and the page setup must survive the rewrite of the sheet part unchanged.
    QVERIFY(now.contains("<mergeCell ref=\"A1:D1\"/>") && now.contains("<pageSetup paperSize=\"9\" orientation=\"landscape\" scale=\"80\"/>"));
    QCOMPARE(now.remove("<row r=\"9\"></row>"), was);
    // every part the layer did not edit, byte for byte
    QCOMPARE(partsBut(path, {"xl/styles.xml", "xl/worksheets/sheet1.xml"}),
             partsBut(before, {"xl/styles.xml", "xl/worksheets/sheet1.xml"}));
}

void TemplateFormatTest::lineIndexes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("line");
    QTest::newRow("0 continuous") << 0 << int(xlsx::LineStyle::Continuous);
    QTest::newRow("1 dash") << 1 << int(xlsx::LineStyle::Dash);
    QTest::newRow("2 dash-dot") << 2 << int(xlsx::LineStyle::DashDot);
    QTest::newRow("3 dash-dot-dot") << 3 << int(xlsx::LineStyle::DashDotDot);
    QTest::newRow("4 dot") << 4 << int(xlsx::LineStyle::Dot);
    QTest::newRow("5 double") << 5 << int(xlsx::LineStyle::Double);
    QTest::newRow("6 none") << 6 << int(xlsx::LineStyle::None);
    // Indexes outside 0 to 6 leave the edge as it was: B5 already has a continuous bottom edge in
    // the fixture, so -1 and 7 expect Continuous.
    QTest::newRow("-1 no style chosen: as it was") << -1 << int(xlsx::LineStyle::Continuous);
    QTest::newRow("7: as it was") << 7 << int(xlsx::LineStyle::Continuous);
}

void TemplateFormatTest::lineIndexes()
{
    QFETCH(int, index);
    QFETCH(int, line);
    TestApp app;
    const QString path = app.path("small.xlsx");
    QVERIFY(bookfixture::writeSmallBook(path));
    {
        auto book = xlsx::Workbook::open(path);
        SetCellBottomBorder(book->requireSheet("様式"), 2, 5, index); // B5: a thin underline
        book->save();
    }
    // The style is read from a freshly opened copy, so only what the save wrote counts.
    QCOMPARE(int(xlsx::Workbook::open(path)->requireSheet("様式").bottomBorder("B5")), line);
}

void TemplateFormatTest::objectFont_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QColor>("colour");
    // Each row pairs a style name and colour code with the italic flag and colour the test expects
    // on the text box; codes 2 and 0 expect the colour the box had before.
    QTest::newRow("太字, code 9") << "太字" << 9 << true << QColor(152, 0, 0);
    QTest::newRow("標準: upright") << "標準" << 9 << false << QColor(152, 0, 0);
    QTest::newRow("斜体, code 15") << "斜体" << 15 << true << QColor(200, 204, 200);
    QTest::newRow("code 2: colour unchanged") << "太字" << 2 << true << QColor(0, 0, 0);
    QTest::newRow("code 0: colour unchanged") << "標準" << 0 << false << QColor(0, 0, 0);
}

void TemplateFormatTest::objectFont()
{
    QFETCH(QString, style);
    QFETCH(int, code);
    QFETCH(bool, italic);
    QFETCH(QColor, colour);
    TestApp app;
    const QString path = app.path("small.xlsx");
    QVERIFY(bookfixture::writeSmallBook(path));
    {
        auto book = xlsx::Workbook::open(path);
        xlsx::Sheet& s = book->requireSheet("様式");
        // The fixture sheet holds exactly one named object, so the font change cannot land on
        // another shape.
        QCOMPARE(s.objectNames(), QStringList{"Gou1"});
        SetObjectFont(s, "Gou1", QStringLiteral("IPA明朝"), style, 9, code);
        book->save();
    }
    auto book = xlsx::Workbook::open(path);
    const xlsx::ObjectFont f = book->requireSheet("様式").objectFont("Gou1");
    QCOMPARE(f.name, QStringLiteral("IPA明朝"));
    QCOMPARE(f.eastAsianName, QStringLiteral("IPA明朝"));
    // Size 9 is passed, yet 10 is expected back.
    QCOMPARE(f.size, 10.0); // whatever size is passed
    QCOMPARE(f.italic, italic);
    // The colour must be present before the next line dereferences it.
    QVERIFY(f.color);
    QCOMPARE(*f.color, colour);
    // a sheet without the object: an error that names it
    try {
        // The data sheet lacks the object, so the call must throw an xlsx::Error naming both the
        // object and the sheet; returning normally reaches QFAIL.
        SetObjectFont(book->requireSheet("データ"), "Gou1", QStringLiteral("IPA明朝"), style, 9, code);
        QFAIL("no error for a missing object");
    } catch (const xlsx::Error& e) {
        QVERIFY2(e.message().contains("Gou1") && e.message().contains("データ"), qPrintable(e.message()));
    }
}

void TemplateFormatTest::secondRunAddsNothing()
{
    TestApp app;
    const QString path = app.path("small.xlsx");
    QVERIFY(bookfixture::writeSmallBook(path));
    // For g = 1, 2 and 3 the group gets size "9", "10" and "11"; group 2 alone gets the other
    // style name.
    TemplateStyles styles;
    for (int g = 1; g <= 3; ++g)
        styles.group(g) = {QStringLiteral("IPA P明朝"), g == 2 ? QStringLiteral("太字") : QStringLiteral("標準"),
                           QString::number(8 + g), {}, 3, 10 + g};
    // Cell pairs are row then column: {4, 3} is C4 and {3, 2} is B3, as the size checks below bear
    // out.
    Step input{"様式", 1, {{3, 2}, {4, 3}, {9, 5}}, {}, 0, {{3, 2}, {4, 3}, {5, 2}}, {}};
    Step title{"様式", 2, {{1, 1}}, {}, 0, {}, {}};
    // B3 is in both the input and the item step; the check below expects the item pass's group 3
    // size, 11.
    Step item{"様式", 3, {{4, 2}, {3, 2}}, {{5, 2}}, 8, {}, "Gou1"};
    const QList<Pass> passes{{"input", 1, {input}}, {"title", 2, {title}}, {"item", 3, {item}}};
    // The lambda opens, formats and saves afresh each time, so the second call starts from the
    // saved result of the first.
    const auto run = [&] {
        auto book = xlsx::Workbook::open(path);
        const Outcome outcome = ApplyTemplateStyles(*book, styles, passes);
        QVERIFY2(outcome.ok, qPrintable(outcome.cause));
        book->save();
    };
    run();
    // The styles part after the first run is kept for a byte comparison after the second.
    const QByteArray stylesPart = probe::part(path, "xl/styles.xml");
    QMap<QString, int> indexes;
    {
        auto book = xlsx::Workbook::open(path);
        xlsx::Sheet& s = book->requireSheet("様式");
        for (const QString& a1 : {"A1", "B3", "B4", "B5", "C4", "E9"})
            indexes[a1] = s.styleIndex(a1);
        // a cell in two passes ends with the later one's style
        QCOMPARE(s.font("B3").size, 11.0);
        // B5 ends at 8, the number given beside it in the item step, not a group's size.
        QCOMPARE(s.font("B5").size, 8.0);
        // C4 is only in the input step, so it gets group 1's size "9".
        QCOMPARE(s.font("C4").size, 9.0);
    }
    run();
    // A byte-identical styles part after the second run shows that matching font, border and
    // format records are reused, not appended; the unchanged style indexes below say the same cell
    // by cell.
    QCOMPARE(probe::part(path, "xl/styles.xml"), stylesPart);
    auto book = xlsx::Workbook::open(path);
    for (auto it = indexes.cbegin(); it != indexes.cend(); ++it)
        QCOMPARE(book->requireSheet("様式").styleIndex(it.key()), it.value());
}

void TemplateFormatTest::runFromTheOptionsWindow()
{
    TestApp app;
    // The run reads and writes the template at this path; the copy is made owner read-write so the
    // run can replace it.
    const QString tmpl = ApplicationTemplatePath();
    QVERIFY(QFile::copy(shippedTemplate(), tmpl));
    QFile::setPermissions(tmpl, QFile::ReadOwner | QFile::WriteOwner);
    app.ctx().excel.OutputBookPath = app.path("確認申請書.xlsx");
    // an output workbook open in the spreadsheet program stays as it is
    writeFile(app.path("確認申請書.xlsx"), "the user's workbook");
    // The lock file marks the output workbook as open in another program; after the run both files
    // must be as they were.
    writeFile(app.path(".~lock.確認申請書.xlsx#"), "lock");
    // Group 3's options are the ones checked below, on the plan sheet's A2 and on the text box.
    setFontOption({{"FontName3", QStringLiteral("IPAゴシック")}, {"FontSize3", "10"}, {"FontColor3", 9},
                   {"FontStyle3", QStringLiteral("斜体")}});

    auto* w = WindowRegistry::show<OptionSet>(app.ctx());
    // The guard becomes null if the window is deleted first, so the final delete then does
    // nothing.
    QPointer<OptionSet> guard(w);
    w->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
    // A Yes is queued before the click so the prompt raised during the run has an answer waiting.
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(w->findChild<QPushButton*>("ShoshikiBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::last().text, kDone);
    // After a finished run the output path points at the template itself, while the earlier output
    // workbook keeps its bytes and its lock.
    QCOMPARE(app.ctx().excel.OutputBookPath, tmpl);
    QCOMPARE(readFile(app.path("確認申請書.xlsx")), QByteArray("the user's workbook"));
    QVERIFY(QFile::exists(app.path(".~lock.確認申請書.xlsx#")));

    auto book = xlsx::Workbook::open(tmpl);
    xlsx::Sheet& plan = book->requireSheet("計画変更");
    QCOMPARE(plan.font("A2").name, QStringLiteral("IPAゴシック"));
    QCOMPARE(plan.font("A2").style, QStringLiteral("斜体"));
    QCOMPARE(plan.font("A2").colorIndex, 9);
    const xlsx::ObjectFont gou = plan.objectFont("Gou1");
    QCOMPARE(gou.name, QStringLiteral("IPAゴシック"));
    QCOMPARE(gou.size, 10.0);
    QVERIFY(gou.italic);
    // Colour code 9 gives the same colour as in objectFont's first row.
    QCOMPARE(*gou.color, QColor(152, 0, 0));
    delete guard;
}

void TemplateFormatTest::stopsAndLeavesTheTemplate_data()
{
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QStringList>("edit"); // in the template's parts named so: text -> text
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("named");    // what the warning names
    // Each row spoils one thing, a renamed sheet or shape inside the zip, a bad size in the
    // options table, or a lock file, and gives the text the single warning must contain.
    QTest::newRow("a sheet name without its trailing blank")
        << QVariantMap{} << QStringList{"xl/workbook.xml", "name=\"中間申請四面 \"", "name=\"中間申請四面\""} << false
        << QStringLiteral("中間申請四面 ");
    QTest::newRow("no text box Gou1") << QVariantMap{} << QStringList{"xl/drawings/", "name=\"Gou1\"", "name=\"Gou\""}
                                      << false << QStringLiteral("Gou1");
    QTest::newRow("empty size of group 1") << QVariantMap{{"FontSize1", ""}} << QStringList{} << false
                                           << QStringLiteral("入力データの書式設定");
    QTest::newRow("a size that is no number") << QVariantMap{{"FontSize3", "abc"}} << QStringList{} << false
                                              << QStringLiteral("項目名の書式設定");
    QTest::newRow("a size with a fraction") << QVariantMap{{"FontSize2", "15.5"}} << QStringList{} << false
                                            << QStringLiteral("タイトル名の書式設定");
    QTest::newRow("the template open in another program") << QVariantMap{} << QStringList{} << true
                                                          << QStringLiteral("確認申請.xlsx");
}

void TemplateFormatTest::stopsAndLeavesTheTemplate()
{
    QFETCH(QVariantMap, options);
    QFETCH(QStringList, edit);
    QFETCH(bool, locked);
    QFETCH(QString, named);
    TestApp app;
    const QString tmpl = ApplicationTemplatePath();
    QVERIFY(QFile::copy(shippedTemplate(), tmpl));
    QFile::setPermissions(tmpl, QFile::ReadOwner | QFile::WriteOwner);
    if (!edit.isEmpty()) {
        QProcess p;
        // The script rewrites every part whose name starts with edit[0] and contains edit[1],
        // putting edit[2] in its place, and exits 1 when nothing matched, so a row whose text is
        // absent from the template fails here rather than passing for another reason.
        p.start(probe::python(), {"-c",
                                  "import sys,zipfile\n"
                                  "z=zipfile.ZipFile(sys.argv[1]); parts={n:z.read(n) for n in z.namelist()}; z.close()\n"
                                  "hit=0\n"
                                  "for n in parts:\n"
                                  "    if n.startswith(sys.argv[2]) and sys.argv[3].encode() in parts[n]:\n"
                                  "        parts[n]=parts[n].replace(sys.argv[3].encode(),sys.argv[4].encode()); hit+=1\n"
                                  "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
                                  "    [z.writestr(k,v) for k,v in parts.items()]\n"
                                  "sys.exit(0 if hit else 1)\n",
                                  tmpl, edit[0], edit[1], edit[2]});
        // waitForFinished(-1) waits with no time limit.
        QVERIFY(p.waitForFinished(-1) && p.exitCode() == 0);
    }
    if (locked)
        writeFile(app.path(".~lock.確認申請.xlsx#"), "lock");
    if (!options.isEmpty())
        setFontOption(options);
    // The template's bytes before the run; a stopped run must leave them exactly.
    const QByteArray before = readFile(tmpl);
    app.ctx().excel.OutputBookPath = app.path("確認申請書.xlsx");

    QCOMPARE(FormatApplicationTemplate(app.ctx(), nullptr), false);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, kWarning);
    QVERIFY2(Prompt::last().text.contains(named), qPrintable(Prompt::last().text));
    QCOMPARE(readFile(tmpl), before);
    // A stopped run must not move the output path to the template as a finished run does.
    QCOMPARE(app.ctx().excel.OutputBookPath, app.path("確認申請書.xlsx"));
    // With hidden files counted, any temporary workbook left in the folder would raise the count
    // above one.
    QCOMPARE(QDir(app.folder()).entryList({"*.xlsx"}, QDir::Files | QDir::Hidden).size(), 1);
}

void TemplateFormatTest::groupFourAndColourZeroChangeNothing()
{
    TestApp app;
    const QString tmpl = ApplicationTemplatePath();
    QVERIFY(QFile::copy(shippedTemplate(), tmpl));
    QFile::setPermissions(tmpl, QFile::ReadOwner | QFile::WriteOwner);
    // group 4 is read by no pass: not even a size that is no number stops the run; a
    // colour code 0 keeps the cells' colours; a font this machine lacks is written as
    // chosen; a size above the window's range is brought to its end (12 for group 1)
    setFontOption({{"FontSize4", "abc"}, {"FontName4", "x"}, {"WakuFlg", 1}, {"FontColor1", 0},
                   {"FontName1", QStringLiteral("存在しない書体")}, {"FontSize1", "30"}});
    QVERIFY(FormatApplicationTemplate(app.ctx(), nullptr));
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    auto book = xlsx::Workbook::open(tmpl);
    const xlsx::CellFont f = book->requireSheet("確認申請").font("C30");
    QCOMPARE(f.name, QStringLiteral("存在しない書体"));
    QCOMPARE(f.size, 12.0);
    QCOMPARE(f.colorIndex, 1); // the template's colour
    // The loaded options still hold "abc" for group 4: the run neither corrects nor rejects it.
    QCOMPARE(app.ctx().options.TemplateStyle.group(4).FontSize, QStringLiteral("abc"));
}

void TemplateFormatTest::valuesTheTableLacksReadAsShipped()
{
    TestApp app;
    // a table of an older program: most columns missing, a size left Null
    db::Database options("optiondata");
    options.exec("DROP TABLE FontOption");
    // The rebuilt table has only three value columns, so every other setting must fall back to its
    // shipped value.
    options.exec("CREATE TABLE FontOption (ID INTEGER PRIMARY KEY, FontName2 TEXT, FontSize2 TEXT, LineInt1 INTEGER)");
    options.exec("INSERT INTO FontOption (FontName2, FontSize2, LineInt1) VALUES (?, NULL, 5)", {QStringLiteral("IPA明朝")});
    QString problem;
    // The reason is printed only if loading fails.
    QVERIFY2(LoadTemplateStyles(app.ctx(), &problem), qPrintable(problem));
    const TemplateStyles& styles = app.ctx().options.TemplateStyle;
    QCOMPARE(styles.group(2).FontName, QStringLiteral("IPA明朝"));
    // FontSize2 is NULL in the row, so the shipped "16" is used while FontName2 comes from the
    // table.
    QCOMPARE(styles.group(2).FontSize, QStringLiteral("16"));
    QCOMPARE(styles.group(2).FontStyle, QStringLiteral("太字"));
    // LineInt1 is read from the row even though most columns are absent.
    QCOMPARE(styles.group(1).LineInt, 5);
    QCOMPARE(styles.group(3).FontSize, QStringLiteral("9"));
    QCOMPARE(styles.group(3).FontColor, 1);
    // no row at all: the shipped styles
    options.exec("DELETE FROM FontOption");
    // Here the reason is not printed; a failing load shows only as a failed QVERIFY.
    QVERIFY(LoadTemplateStyles(app.ctx(), &problem));
    QCOMPARE(app.ctx().options.TemplateStyle.group(2).FontName, QStringLiteral("ＭＳ 明朝"));
    // With no row the shipped index 0 is used, not the 5 read above.
    QCOMPARE(app.ctx().options.TemplateStyle.group(1).LineInt, 0);
}

void TemplateFormatTest::missingTemplate()
{
    TestApp app;
    // Nothing is copied, so the template path must not exist yet.
    QVERIFY(!QFile::exists(ApplicationTemplatePath()));
    QCOMPARE(FormatApplicationTemplate(app.ctx(), nullptr), false);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("必要とするシステムファイルが存在しません。"));
    QCOMPARE(Prompt::last().title, kWarning);
    // A stopped run must not create the template either.
    QVERIFY(!QFile::exists(ApplicationTemplatePath()));
}

void TemplateFormatTest::fileFaultsAreToldInJapanese_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("logged");
    // Each row gives the fault to build, the cause that ends the prompt text and the system text
    // the log must contain.
    QTest::newRow("the disk is full") << "full" << QStringLiteral("ディスクの空き容量が足りません。")
                                      << "No space left on device";
    QTest::newRow("no permission to read") << "unreadable" << QStringLiteral("読み込む権限がありません。")
                                           << "Permission denied";
    // the system's memory file fails on its first read as a failing disk does
    QTest::newRow("a read that fails") << "failing" << QStringLiteral("ディスクを読み書きできません。")
                                       << "Input/output error";
    // something else under the template's name: told by its cause, logged, left as it is
    QTest::newRow("a pipe") << "pipe" << QStringLiteral("通常のファイルではありません。") << "No such device";
    QTest::newRow("a device") << "device" << QStringLiteral("通常のファイルではありません。") << "No such device";
    QTest::newRow("a folder") << "folder" << QStringLiteral("同じ名前のフォルダがあります。") << "Is a directory";
    // a link to one of them: the same
    QTest::newRow("a link to a pipe") << "link to a pipe" << QStringLiteral("通常のファイルではありません。") << "No such device";
    QTest::newRow("a link to a device") << "link to a device" << QStringLiteral("通常のファイルではありません。") << "No such device";
    // a read-only template, or the one a link names, is formatted but not replaced
    QTest::newRow("read-only") << "read-only file" << QStringLiteral("読み取り専用のファイルです。") << "Read-only file";
    QTest::newRow("a link to a read-only template") << "link to a read-only file"
                                                    << QStringLiteral("読み取り専用のファイルです。") << "Read-only file";
    // links in a circle: told as such, not as a missing file
    QTest::newRow("links in a circle") << "circle" << QStringLiteral("リンクが循環しています。")
                                       << "Too many levels of symbolic links";
    QTest::newRow("a link to itself") << "itself" << QStringLiteral("リンクが循環しています。")
                                      << "Too many levels of symbolic links";
}

// The template cannot be read or written: the cause in the user's words, the system's in
// the log.
void TemplateFormatTest::fileFaultsAreToldInJapanese()
{
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    QFETCH(QString, logged);
    TestApp app;
    const QString tmpl = ApplicationTemplatePath();
    // The three lists from intheway sort the fault kinds; what none of them holds is set up as a
    // plain copy of the template, as for "full" and "unreadable".
    const bool inTheWay = intheway::kinds().contains(fault) || intheway::linkedKinds().contains(fault);
    const bool readOnly = intheway::readOnlyKinds().contains(fault);
    const bool circle = fault == "circle" || fault == "itself";
    // the template itself, or the one a link names
    const QString named = fault.startsWith("link") ? QFileInfo(tmpl).absolutePath() + "/linked/" + QFileInfo(tmpl).fileName() : tmpl;
    if (inTheWay) {
        QString why;
        if (!intheway::make(fault, tmpl, &why))
            QSKIP(qPrintable(why));
    } else if (readOnly) {
        QVERIFY(QDir().mkpath(QFileInfo(named).absolutePath()));
        QVERIFY(QFile::copy(shippedTemplate(), named));
        // chmod 0444 leaves read permission only, for owner, group and others.
        QVERIFY(::chmod(QFile::encodeName(named).constData(), 0444) == 0);
        // When the real file is elsewhere, the template path becomes a link to it.
        if (named != tmpl)
            QVERIFY(QFile::link(named, tmpl));
    } else if (circle) {
        const QString back = app.path("back.xlsx");
        // For "circle" the template links to back.xlsx and back.xlsx links back; for "itself" the
        // template links to its own path.
        QVERIFY(QFile::link(fault == "circle" ? back : tmpl, tmpl));
        if (fault == "circle")
            QVERIFY(QFile::link(tmpl, back));
    } else if (fault == "failing") {
        QVERIFY(QFile::link("/proc/self/mem", tmpl));
    } else {
        QVERIFY(QFile::copy(shippedTemplate(), tmpl));
        QFile::setPermissions(tmpl, QFile::ReadOwner | QFile::WriteOwner);
    }
    // No bytes are read where the path is no readable regular file; those cases are checked by the
    // kind of node left behind instead.
    const QByteArray before = fault == "failing" || inTheWay || circle ? QByteArray() : readFile(tmpl);
    // The link text is taken before the run so the circle cases can check afterwards that it was
    // not rewritten.
    const QString linkText = QFileInfo(tmpl).symLinkTarget();
    if (fault == "unreadable" && !takeReadPermission(tmpl))
        QSKIP("a file without read permission is read all the same here (as root)");
    // The flush fault is set only for "full" and cleared straight after the call, before any check
    // that could end the test early and leave it set for later tests.
    SafeFile::setFaultForTests(fault == "full" ? SafeFile::Fault::Flush : SafeFile::Fault::None);
    const bool formatted = FormatApplicationTemplate(app.ctx(), nullptr);
    SafeFile::setFaultForTests(SafeFile::Fault::None);
    QVERIFY(!formatted);
    QCOMPARE(Prompt::asked().size(), 1);
    // The prompt is a fixed first line, the template's file name, then the row's cause.
    QCOMPARE(Prompt::last().text, QStringLiteral("書式設定ができませんでした。テンプレートは変更していません。\n"
                                                 "確認申請.xlsx\n") + cause);
    if (inTheWay) {
        // kindAt sees the node at the path itself and kindBehind what it leads to: for "link to a
        // pipe", fault.mid(10) drops "link to a " and leaves "pipe".
        QCOMPARE(intheway::kindAt(tmpl), fault.startsWith("link") ? QStringLiteral("link") : fault);
        QCOMPARE(intheway::kindBehind(tmpl), fault.startsWith("link") ? fault.mid(10) : fault);
    } else if (fault == "failing") {
        QCOMPARE(QFileInfo(tmpl).symLinkTarget(), QStringLiteral("/proc/self/mem"));
    } else if (circle) {
        QCOMPARE(intheway::kindAt(tmpl), QStringLiteral("link"));
        QCOMPARE(QFileInfo(tmpl).symLinkTarget(), linkText);
    } else if (readOnly) {
        // The read-only file keeps mode 0444 and its bytes, and no file starting with its name is
        // left beside it.
        QCOMPARE(intheway::kindAt(tmpl), named == tmpl ? QStringLiteral("file") : QStringLiteral("link"));
        QCOMPARE(intheway::modeOf(named), 0444);
        QCOMPARE(readFile(named), before);
        QCOMPARE(QDir(QFileInfo(named).absolutePath()).entryList({QFileInfo(named).fileName() + "*"}, QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(named).fileName()}); // nothing left beside it
    } else {
        // Read permission is restored first so the "unreadable" template can be read back for the
        // comparison.
        QFile::setPermissions(tmpl, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(readFile(tmpl), before);
    }
    // The log is decoded from CP932 before its text is searched for the system's message.
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY2(log.contains(logged), qPrintable(log));
}

// A link in the template's place stays a link: the template it names is formatted in its
// own folder.
void TemplateFormatTest::templateBehindALinkIsFormatted()
{
    TestApp app;
    QVERIFY(QDir().mkpath(app.path("shared")));
    // The target sits in a folder of its own so any file the run left beside it would show in the
    // final listing.
    const QString target = app.path(QStringLiteral("shared/確認申請.xlsx"));
    QVERIFY(QFile::copy(shippedTemplate(), target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    const QString tmpl = ApplicationTemplatePath();
    QVERIFY(QFile::link(target, tmpl));
    setFontOption({{"FontName3", QStringLiteral("IPAゴシック")}});
    QVERIFY(FormatApplicationTemplate(app.ctx(), nullptr));
    QCOMPARE(Prompt::asked().size(), 0);
    QCOMPARE(intheway::kindAt(tmpl), QStringLiteral("link"));
    // The link still names the same target, so the run wrote through it rather than putting a file
    // in its place.
    QCOMPARE(QFileInfo(tmpl).symLinkTarget(), target);
    QCOMPARE(xlsx::Workbook::open(target)->requireSheet("計画変更").font("A2").name, QStringLiteral("IPAゴシック"));
    // Only the template itself remains in the shared folder.
    QCOMPARE(QDir(app.path("shared")).entryList(QDir::Files), QStringList{QStringLiteral("確認申請.xlsx")});
}

void TemplateFormatTest::libreOfficeReadsTheFormatting()
{
    if (m_office.isEmpty())
        QSKIP("LibreOffice is not installed here (the set-up installs libreoffice-calc-nogui)");
    TestApp app;
    const QString path = app.path("small.xlsx");
    QVERIFY(bookfixture::writeSmallBook(path));
    {
        auto book = xlsx::Workbook::open(path);
        xlsx::Sheet& s = book->requireSheet("様式");
        // Column then row: (2, 4) is B4 and (3, 4) is C4; B5 gets index 5 and B4 index 6.
        SetCellFont(s, 2, 4, QStringLiteral("IPAゴシック"), QStringLiteral("太字"), 14, 3);
        SetCellFont(s, 3, 4, QStringLiteral("IPA明朝"), QStringLiteral("斜体"), 9, 1);
        SetCellBottomBorder(s, 2, 5, 5);
        SetCellBottomBorder(s, 2, 4, 6);
        SetObjectFont(s, "Gou1", QStringLiteral("IPA明朝"), QStringLiteral("太字"), 9, 9);
        book->save();
    }
    const auto convert = [&](const QString& format, const QString& out) {
        QProcess office;
        // The conversion runs with a profile inside the test folder rather than the user's own.
        office.start(m_office, {"-env:UserInstallation=" + QUrl::fromLocalFile(app.path("profile")).toString(),
                                "--headless", "--convert-to", format, "--outdir", out, path});
        // Success needs both a finished process and an output file named after the input with the
        // new extension.
        return office.waitForFinished(-1) && QFile::exists(QDir(out).filePath("small." + format));
    };
    // The PDF only has to be produced; the xlsx round trip is what the checks below read.
    QVERIFY(convert("pdf", app.path("pdf")));
    QVERIFY(convert("xlsx", app.path("round")));
    auto book = xlsx::Workbook::open(app.path("round/small.xlsx"));
    xlsx::Sheet& s = book->requireSheet("様式");
    QCOMPARE(s.font("B4").name, QStringLiteral("IPAゴシック"));
    QCOMPARE(s.font("B4").style, QStringLiteral("太字"));
    QCOMPARE(s.font("B4").size, 14.0);
    QCOMPARE(s.font("C4").name, QStringLiteral("IPA明朝"));
    QCOMPARE(s.font("C4").style, QStringLiteral("斜体"));
    QCOMPARE(s.font("C4").size, 9.0);
    // After the office program rewrites the workbook, index 5 still reads as Double and index 6 as
    // None, so the written records are read the same way outside this library.
    QCOMPARE(s.bottomBorder("B5"), xlsx::LineStyle::Double);
    QCOMPARE(s.bottomBorder("B4"), xlsx::LineStyle::None);
}

QTEST_MAIN(TemplateFormatTest)
#include "tst_templateformat.moc"
