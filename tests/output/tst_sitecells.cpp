// The site on the data sheet: the box lines of the site and of each of the three buildings
// follow their check boxes (only 1 is ticked), the third height limit held as text, a
// building without a row, the composed use code and stage lines, the total floor area in
// F128, and the lines as a spreadsheet program reads them.
#include "outputrun.h"

#include "output/fixedlines.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using fixture::OutputFixture;

namespace {

using CellTexts = QMap<QString, QString>;

// The labels of each box line, spelt with their blanks: U+0020 as typed, U+3000 escaped.
const QMap<QString, QStringList>& boxLabels()
{
    static const QStringList present{QStringLiteral("有\u3000\u3000"), QStringLiteral("無")};
    static const QStringList toilet{QStringLiteral("水洗\u3000\uff08"), QStringLiteral("公共下水道\u3000\u3000"),
                                    QStringLiteral("浄化槽\uff09\u3000\u3000"), QStringLiteral("くみ取り\u3000\u3000"),
                                    QStringLiteral("くみ取り\uff08改良\uff09")};
    static const QStringList work{QStringLiteral("新築   "), QStringLiteral("増築   "), QStringLiteral("改築   "),
                                  QStringLiteral("移転   "), QStringLiteral("用途変更   "),
                                  QStringLiteral("大規模の修繕   "), QStringLiteral("大規模の模様替")};
    static const QMap<QString, QStringList> labels{
        {"C113",
         {QStringLiteral("新築  "), QStringLiteral("増築  "), QStringLiteral("改築  "), QStringLiteral("移転  "),
          QStringLiteral("用途変更  "), QStringLiteral("大規模の修繕  "), QStringLiteral("大規模の模様替")}},
        {"C80",
         {QStringLiteral("都市計画区域内 \uff08 "), QStringLiteral("市街化区域\u3000  "),
          QStringLiteral("市街化調整区域\u3000  "), QStringLiteral("区域区分非設定\uff09")}},
        {"C81", {QStringLiteral("準都市計画区域\u3000  "), QStringLiteral("都市計画区域及び準都市計画区域外")}},
        {"C88",
         {QStringLiteral("防火地域\u3000\u3000\u3000"), QStringLiteral("準防火地域\u3000\u3000\u3000"),
          QStringLiteral("指定なし")}},
        {"I155", present},
        {"D160",
         {QStringLiteral("道路高さ制限不適用\u3000     "), QStringLiteral("隣地高さ制限不適用\u3000     "),
          QStringLiteral("北側高さ制限不適用")}},
        {"J228", present}, {"J1006", present}, {"J1339", present},
        {"C255", toilet},  {"C1033", toilet},  {"C1366", toilet},
        {"C195", work},    {"C973", work},     {"C1306", work},
    };
    return labels;
}

// The line of a box-line cell with the marks given ("■□■": ■ ticked, □ not).
QString boxLine(const QString& cell, const QString& marks)
{
    // An unknown cell gives an empty list and so an empty line; marks must be at least as long as
    // the cell's labels, since each label is preceded by marks.at(i).
    const QStringList& labels = boxLabels()[cell];
    QString line;
    // Each label gets its mark in front, so C88 with "□□■" gives □ and the first label, □ and the
    // second, then ■ and the third, with every label's trailing blanks kept.
    for (int i = 0; i < labels.size(); ++i)
        line += marks.at(i) + labels[i];
    return line;
}

// Every box-line cell with the same mark.
CellTexts allMarked(QChar mark)
{
    // Each cell gets as many marks as it has labels; C113 has seven labels, so allMarked(u'□')
    // maps it to seven □.
    CellTexts out;
    for (auto it = boxLabels().cbegin(); it != boxLabels().cend(); ++it)
        out.insert(it.key(), QString(it.value().size(), mark));
    return out;
}

// The SHIKICHI columns behind the site's box lines; the "some ticked" row below shows Shubetu1 and
// shubetu2-7 driving C113, Tosi1-4 C80, Tosi6 C81's second box, Bou3 C88's third, Umu2 I155's
// second and Kubun11 D160's second.
const QStringList kSiteFlags{"Tosi1",    "Tosi2",    "Tosi3",    "Tosi4",    "Tosi5",   "Tosi6",
                             "Bou1",     "Bou2",     "Bou3",     "Shubetu1", "shubetu2", "shubetu3",
                             "shubetu4", "shubetu5", "shubetu6", "shubetu7", "Umu1",    "Umu2",
                             "Kubun10",  "Kubun11",  "Kubun12"};
// The columns of one TATEMONOBETU row; for the first building shubetu31-37 drive C195, Umu40-41
// J228 and Ben40-44 C255, as the "some ticked" row shows.
const QStringList kBuildingFlags{"shubetu31", "shubetu32", "shubetu33", "shubetu34", "shubetu35", "shubetu36",
                                 "shubetu37", "Umu40",     "Umu41",     "Ben40",     "Ben41",     "Ben42",
                                 "Ben43",     "Ben44"};

// Every flag of the list at value, or at the values in turn.
QVariantMap flags(const QStringList& columns, const QList<int>& values)
{
    QVariantMap out;
    // Values repeat in turn through the columns: with {2, -1}, even positions get 2 and odd ones
    // -1.
    for (int i = 0; i < columns.size(); ++i)
        out.insert(columns[i], values[i % values.size()]);
    return out;
}

// An empty site map stores no SHIKICHI row at all; building b goes to TATEMONOBETU at index b, and
// the first store that fails ends the run with false.
bool storeFlags(OutputFixture& f, const QVariantMap& site, const QList<QVariantMap>& buildings)
{
    if (!site.isEmpty() && !fixture::store(f, "SHIKICHI", site))
        return false;
    for (int b = 0; b < buildings.size(); ++b)
        if (!fixture::store(f, "TATEMONOBETU", buildings[b], b))
            return false;
    return true;
}

} // namespace

// Registers the alias so QTest columns can hold it; the alias also keeps the comma of
// QMap<QString, QString> out of the macro's arguments.
Q_DECLARE_METATYPE(CellTexts)

class SiteCellsTest : public QObject {
    Q_OBJECT
private slots:
    // QTest runs each _data slot first to fill the rows that the slot of the same name then
    // fetches.
    void boxLinesFollowTheirFlags_data();
    void boxLinesFollowTheirFlags();
    void thirdHeightLimitHeldAsText_data();
    void thirdHeightLimitHeldAsText();
    void buildingsWithoutRowsAreUnticked_data();
    void buildingsWithoutRowsAreUnticked();
    void composedLinesKeepTheirFixedParts_data();
    void composedLinesKeepTheirFixedParts();
    void totalFloorAreaStaysInF128();
    void spreadsheetReadsTheLinesAsWritten();
};

void SiteCellsTest::boxLinesFollowTheirFlags_data()
{
    QTest::addColumn<QVariantMap>("site");
    QTest::addColumn<QList<QVariantMap>>("buildings");
    QTest::addColumn<CellTexts>("marks");

    // A building whose flags are all 0, copied into all three building rows.
    const QVariantMap none = flags(kBuildingFlags, {0});
    QTest::newRow("nothing ticked") << flags(kSiteFlags, {0}) << QList<QVariantMap>{none, none, none}
                                    << allMarked(u'□');
    const QVariantMap all = flags(kBuildingFlags, {1});
    QTest::newRow("everything ticked") << flags(kSiteFlags, {1}) << QList<QVariantMap>{all, all, all}
                                       << allMarked(u'■');
    // a grey box (2) and an option's value (-1) are not ticked
    QTest::newRow("grey and option values") << flags(kSiteFlags, {2, -1})
                                            << QList<QVariantMap>{flags(kBuildingFlags, {2, -1}),
                                                                  flags(kBuildingFlags, {-1}),
                                                                  flags(kBuildingFlags, {2})}
                                            << allMarked(u'□');

    QVariantMap site = flags(kSiteFlags, {0});
    // Each column here sets one ■ in the expected lines below; everything else stays 0.
    for (const char* c : {"Shubetu1", "shubetu4", "shubetu7", "Tosi2", "Tosi6", "Bou3", "Umu2", "Kubun11"})
        site.insert(c, 1);
    // A grey value on the first Tosi flag leaves C80's first box unticked.
    site.insert("Tosi1", 2);
    QVariantMap first = none, second = none, third = none;
    for (const char* c : {"shubetu31", "Umu40", "Ben40", "Ben42"})
        first.insert(c, 1);
    for (const char* c : {"shubetu37", "Ben44"})
        second.insert(c, 1);
    // Umu41 at 2 is grey, so J1006 stays "□□" although the building has ticked flags.
    second.insert("Umu41", 2);
    // The third building's option value (-1) on shubetu35 is not ticked; only shubetu32 ticks,
    // giving C1306 "□■□□□□□".
    third.insert("shubetu35", -1);
    third.insert("shubetu32", 1);
    // Traced from the flags above: Shubetu1, shubetu4 and shubetu7 give C113 ■ at places 1, 4 and
    // 7, and Ben40 and Ben42 give C255 ■ at places 1 and 3.
    CellTexts marks{{"C113", "■□□■□□■"}, {"C80", "□■□□"},   {"C81", "□■"},     {"C88", "□□■"},
                    {"I155", "□■"},      {"D160", "□■□"},   {"J228", "■□"},    {"J1006", "□□"},
                    {"J1339", "□□"},     {"C255", "■□■□□"}, {"C1033", "□□□□■"}, {"C1366", "□□□□□"},
                    {"C195", "■□□□□□□"}, {"C973", "□□□□□□■"}, {"C1306", "□■□□□□□"}};
    QTest::newRow("some ticked, each building its own")
        << site << QList<QVariantMap>{first, second, third} << marks;
}

void SiteCellsTest::boxLinesFollowTheirFlags()
{
    QFETCH(QVariantMap, site);
    QFETCH(QList<QVariantMap>, buildings);
    QFETCH(CellTexts, marks);
    OutputFixture f(1); // the lines of all three buildings are written whatever the count
    QVERIFY(storeFlags(f, site, buildings));
    const auto book = fixture::output(f);
    QVERIFY(book);
    // Both are QMaps, so their keys come sorted; equal lists mean the row names every box-line
    // cell and none is left unchecked.
    QCOMPARE(marks.keys(), boxLabels().keys());
    // The message shows the cell's actual text, so a failure names the line that differs.
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        QVERIFY2(fixture::textIn(*book, it.key()) == boxLine(it.key(), it.value()),
                 qPrintable(it.key() + ": " + fixture::textIn(*book, it.key())));
}

void SiteCellsTest::thirdHeightLimitHeldAsText_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("marks");
    // Kubun12 drives D160's third box; an integer 1, the text "1" and the text "1.0" all tick it.
    QTest::newRow("1") << QVariant(1) << "□□■";
    QTest::newRow("1 as text") << QVariant("1") << "□□■";
    QTest::newRow("1.0") << QVariant("1.0") << "□□■";
    QTest::newRow("0") << QVariant(0) << "□□□";
    QTest::newRow("2") << QVariant(2) << "□□□";
    QTest::newRow("-1") << QVariant(-1) << "□□□";
    // not a number: not ticked, and the output goes on
    QTest::newRow("empty text") << QVariant("") << "□□□";
    QTest::newRow("a letter") << QVariant("x") << "□□□";
}

void SiteCellsTest::thirdHeightLimitHeldAsText()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, marks);
    OutputFixture f;
    // stored as it is, the way a database from elsewhere may hold it
    const qint64 id = f.ctx().project.record.ShikichiRecord.num("ID");
    // Writing through SQL keeps the QVariant's own type in the column; Kubun10 and Kubun11 are
    // zeroed so that only the third mark varies, and exactly one row must change.
    QCOMPARE(db::Database("kakunin").exec("UPDATE SHIKICHI SET Kubun10 = 0, Kubun11 = 0, Kubun12 = ? WHERE ID = ?",
                                          {stored, id}),
             1);
    // A separate field whose cell, D76, shows that the output carried on past a Kubun12 that is
    // not a number.
    QVERIFY(fixture::store(f, "SHIKICHI", {{"Tiban", "1-2-3"}}));
    const auto book = fixture::output(f);
    QVERIFY(book);
    QCOMPARE(fixture::textIn(*book, "D160"), boxLine("D160", marks));
    QCOMPARE(fixture::textIn(*book, "D76"), QStringLiteral("1-2-3")); // the rest is written
}

void SiteCellsTest::buildingsWithoutRowsAreUnticked_data()
{
    QTest::addColumn<int>("rows"); // building rows left in memory
    QTest::newRow("building 1 only") << 1;
    QTest::newRow("none") << 0;
}

void SiteCellsTest::buildingsWithoutRowsAreUnticked()
{
    QFETCH(int, rows);
    // Three buildings are stored with every flag at 1; the resize then drops the in-memory rows,
    // while the stored rows stay untouched.
    OutputFixture f(3);
    QVERIFY(storeFlags(f, {}, {flags(kBuildingFlags, {1}), flags(kBuildingFlags, {1}), flags(kBuildingFlags, {1})}));
    f.ctx().project.record.TatemonoBetuRecords.resize(rows);
    const auto book = fixture::output(f);
    QVERIFY(book);
    // Per building, in order: its present line, its toilet line and its work line.
    const QList<QStringList> lines{{"J228", "C255", "C195"}, {"J1006", "C1033", "C973"}, {"J1339", "C1366", "C1306"}};
    for (int b = 0; b < 3; ++b)
        for (const QString& cell : lines[b]) {
            // With rows = 1, building 0's lines are all ■ and buildings 1 and 2 are all □; with
            // rows = 0, every line is □.
            const QChar mark = b < rows ? u'■' : u'□';
            QVERIFY2(fixture::textIn(*book, cell) == boxLine(cell, QString(boxLabels()[cell].size(), mark)),
                     qPrintable(cell + ": " + fixture::textIn(*book, cell)));
        }
}

void SiteCellsTest::composedLinesKeepTheirFixedParts_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<CellTexts>("cells");
    // Empty values leave only the fixed parts, with the half-width blanks that would surround the
    // value.
    QTest::newRow("empty") << QVariantMap{{"Kubun", ""}, {"Dai1", ""}, {"Dai2", ""}, {"Dai3", ""}}
                           << CellTexts{{"C110", QStringLiteral("\uff08区分\u0020\u0020\u0020\u0020\u0020\uff09")},
                                        {"C172", QStringLiteral("\uff08第\u0020\u0020\u0020\u0020回\uff09")},
                                        {"C173", QStringLiteral("\uff08第\u0020\u0020\u0020\u0020回\uff09")},
                                        {"C174", QStringLiteral("\uff08第\u0020\u0020\u0020\u0020回\uff09")}};
    // Values go in as held: the leading blank of Dai2 shows up as one more blank before it in
    // C173.
    QTest::newRow("filled, as held")
        << QVariantMap{{"Kubun", "08010"}, {"Dai1", "1"}, {"Dai2", QStringLiteral(" ２")}, {"Dai3", "最終"}}
        << CellTexts{{"C110", QStringLiteral("（区分  08010   ）")},
                     {"C172", QStringLiteral("（第  1  回）")},
                     {"C173", QStringLiteral("（第   ２  回）")},
                     {"C174", QStringLiteral("（第  最終  回）")}};
}

void SiteCellsTest::composedLinesKeepTheirFixedParts()
{
    QFETCH(QVariantMap, values);
    QFETCH(CellTexts, cells);
    OutputFixture f;
    QVERIFY(fixture::store(f, "SHIKICHI", values));
    const auto book = fixture::output(f);
    QVERIFY(book);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        QCOMPARE(fixture::textIn(*book, it.key()), it.value());
}

void SiteCellsTest::totalFloorAreaStaysInF128()
{
    OutputFixture f;
    // Men4 of the site is the source of F128; Men1 of KANRYOU may later replace G128.
    QVERIFY(fixture::store(f, "SHIKICHI", {{"Men4", "120.50"}}));
    QVERIFY(fixture::store(f, "KANRYOU", {{"Men1", "98.00"}}));
    const auto book = fixture::output(f);
    QVERIFY(book);
    // the forms of the confirmation read the building's total floor area from F128
    QCOMPARE(fixture::textIn(*book, "F128"), QStringLiteral("120.50"));
    // G128 ends as the inspected floor area once the inspection cells write it
    bool inspectionWritesG128 = false;
    // Scans the expanded cell map for a write to G128 by the Inspection routine, so the expected
    // G128 follows whichever routine writes it last.
    for (const cellmap::CellWrite& w : cellmap::expand(cellmap::CellMap()))
        inspectionWritesG128 = inspectionWritesG128
            || (w.cell == "G128" && w.table->routine == cellmap::Routine::Inspection);
    QCOMPARE(fixture::textIn(*book, "G128"), inspectionWritesG128 ? QStringLiteral("98.00") : QStringLiteral("120.50"));
}

void SiteCellsTest::spreadsheetReadsTheLinesAsWritten()
{
    // The lines' blanks, half-width and full-width, leading and trailing, are what a
    // spreadsheet program reads from the file: LibreOffice exports the data sheet to CSV.
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed here (the set-up installs libreoffice-calc-nogui)");
    OutputFixture f;
    // Tosi1 and Tosi3 tick C80's first and third boxes and Kubun12 ticks D160's third, matching
    // the expectations below; the empty Kubun leaves C110's fixed parts alone.
    QVariantMap site = flags(kSiteFlags, {0});
    site.insert("Tosi1", 1);
    site.insert("Tosi3", 1);
    site.insert("Kubun12", 1);
    site.insert("Kubun", "");
    QVERIFY(storeFlags(f, site, {}));
    // Shu1 and Shu2 are each to be marked with ● in G416 and G418; the empty Kyu1, Tiji1 and Gou1
    // leave D3 with only its fixed text.
    QVERIFY(fixture::store(f, "GAIYOU", {{"Shu1", "国"}, {"Shu2", "運輸業"}, {"Kyu1", ""}, {"Tiji1", ""}, {"Gou1", ""}}));
    QVERIFY(fixture::output(f));

    // Holds LibreOffice's user profile and the CSV, so both are removed when the directory goes.
    QTemporaryDir work;
    // the data sheet by its place among the tabs (counted from 1)
    const int position = int(xlsx::Workbook::open(f.ctx().excel.OutputBookPath)->sheetNames().indexOf(cellmap::DataSheetName)) + 1;
    QProcess p;
    // 44 and 34 are the codes of the comma and the quote the parser below splits on, 76 selects
    // UTF-8 to match fromUtf8, and the last token, the tab position, exports that sheet alone.
    p.start(office, {"-env:UserInstallation=" + QUrl::fromLocalFile(work.filePath("profile")).toString(), "--headless",
                     "--convert-to", QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,%1").arg(position),
                     "--outdir", work.path(), f.ctx().excel.OutputBookPath});
    // -1 waits without a time limit.
    QVERIFY(p.waitForFinished(-1));
    // a sheet exported alone is written as NAME-SHEET.csv
    QFile csv(work.filePath(QFileInfo(f.ctx().excel.OutputBookPath).completeBaseName() + "-" + cellmap::DataSheetName
                            + ".csv"));
    // If the CSV is missing, LibreOffice's error output becomes the failure message.
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(p.readAllStandardError()));
    // rows of fields; a quoted field may hold commas, quotes and line breaks
    QList<QStringList> rows{{}};
    QString field;
    bool quoted = false;
    const QString text = QString::fromUtf8(csv.readAll());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            rows.last() << field, field.clear();
        } else if (c == u'\n') {
            rows.last() << field, field.clear(), rows << QStringList{};
        } else if (c != u'\r') {
            field += c;
        }
    }
    // A1 references count from 1 and the rows from 0; value() returns an empty string for anything
    // past the data.
    auto at = [&](const QString& a1) {
        const xlsx::CellRef ref = xlsx::CellRef::fromA1(a1);
        return rows.value(ref.row - 1).value(ref.column - 1);
    };
    // G416 marks only Shu1's entry with ●, and G418 only Shu2's; G417 holds no chosen entry.
    QCOMPARE(at("G416"), QStringLiteral("\u25cf(1)国\u0020\u0020\u0020\u0020(2)都道府県\u0020\u0020\u0020\u0020(3)市町村"
                                        "\u0020\u0020\u0020\u0020(4)会社\u0020\u0020\u0020\u0020(5)会社でない団体"
                                        "\u0020\u0020\u0020\u0020(6)個人"));
    QCOMPARE(at("G418"), QStringLiteral("\u0020(5)情報通信業\u0020\u25cf(6)運輸業\u0020\u0020\u0020\u0020\u0020(7)卸売・小売業"
                                        "\u0020\u0020\u0020(8)金融・保険業\u0020\u0020\u0020(9)不動産業"));
    QCOMPARE(at("G417"), QStringLiteral("\u0020(1)農林水産業\u0020\u0020\u0020(2)鉱業、建設業\u0020\u0020\u0020(3)製造業"
                                        "\u0020\u0020\u0020\u0020\u0020(4)電気・ガス・熱供給・水道業"));
    // The fixed parts of D3 stay in place, with nothing between them, when all three of its values
    // are empty.
    QCOMPARE(at("D3"), QStringLiteral("建築士事務所\u3000知事登録\u3000第号"));
    QCOMPARE(at("C80"), QStringLiteral("\u25a0都市計画区域内\u0020\uff08\u0020\u25a1市街化区域\u3000\u0020\u0020"
                                       "\u25a0市街化調整区域\u3000\u0020\u0020\u25a1区域区分非設定\uff09"));
    QCOMPARE(at("D160"), QStringLiteral("\u25a1道路高さ制限不適用\u3000\u0020\u0020\u0020\u0020\u0020"
                                        "\u25a1隣地高さ制限不適用\u3000\u0020\u0020\u0020\u0020\u0020\u25a0北側高さ制限不適用"));
    QCOMPARE(at("C110"), QStringLiteral("\uff08区分\u0020\u0020\u0020\u0020\u0020\uff09"));
    // No building rows were stored, so the third building's work line is all □, with its three
    // blanks after each label.
    QCOMPARE(at("C1306"), QStringLiteral("\u25a1新築\u0020\u0020\u0020\u25a1増築\u0020\u0020\u0020\u25a1改築\u0020\u0020\u0020"
                                         "\u25a1移転\u0020\u0020\u0020\u25a1用途変更\u0020\u0020\u0020"
                                         "\u25a1大規模の修繕\u0020\u0020\u0020\u25a1大規模の模様替"));
}

// QTEST_MAIN supplies main(), and the .moc include builds the meta-object of a class declared in
// this .cpp.
QTEST_MAIN(SiteCellsTest)
#include "tst_sitecells.moc"
