// The output's cell map: the one check of the map (declared columns, cells written twice,
// cells the template reads), shown sound for the program's map and template and shown to
// fail on small fixture maps and templates; where the repetitions of a table land; and
// what the writer puts into each cell.
#include "cellmapcheck.h"
#include "outputfixture.h"
#include "workbookprobe.h"

#include <QProcess>
#include <QTest>

using namespace cellmap;
using probe::makeTemplate;

// Registers the map type with Qt's meta-type system so that QTest::addColumn<QList<Table>> and
// QFETCH can carry whole cell maps through the data rows of checkFindsEachFault.
Q_DECLARE_METATYPE(QList<cellmap::Table>)

namespace {

// Appends 棟 to the text of the first named column: "造1" becomes "造1棟", and a building with no row
// gives plain "棟" because its text is empty.
QVariant buildingName(const Fields& f)
{
    return f.text(0) + QStringLiteral("棟");
}

// The floor name a building gives the slot of the repetition: Kai40 ... Kai45.
QVariant floorNameOfSlot(const Fields& f)
{
    // Reads the named column whose index is the floor slot of the current repetition, so with
    // Kai40…Kai45 the sixth slot of building 1 (C930) gets Kai45. If fewer columns are named than
    // there are slots, the map check reports the read past the end.
    return f.text(f.at().floor);
}

QVariant twiceTheNumber(const Fields& f)
{
    // Returns a double so the writer stores a Number cell; Ban4 holding "12" gives 24 at D448.
    return double(2 * f.num(0));
}

QVariant nothing(const Fields&)
{
    // Returns an invalid QVariant; the writer test expects this to leave K601 Empty even though it
    // was seeded with "stale".
    return {};
}

QStringList sorted(QSet<QString> cells)
{
    // A QSet has no defined order, so the cells are sorted with the checker's own cellBefore
    // before QCOMPARE meets a fixed list, e.g. E595, E596, E597 for a range.
    QStringList out(cells.begin(), cells.end());
    std::sort(out.begin(), out.end(), mapcheck::cellBefore);
    return out;
}

} // namespace

// Tests the map checker, the template formula reader, where each layout places its repetitions,
// and what WriteTable puts into each cell.
class CellMapTest : public QObject {
    Q_OBJECT
private slots:
    void mapAndTemplateAreSound();
    void checkFindsEachFault_data();
    void checkFindsEachFault();
    void formulaReads_data();
    void formulaReads();
    void templateReadingAnUnwrittenCellFails();
    void repetitionsLandWhereThePartsSay_data();
    void repetitionsLandWhereThePartsSay();
    void writerWritesEachRepetitionFromItsRecord();
};

void CellMapTest::mapAndTemplateAreSound()
{
    TestApp app; // the table declarations are the program's
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    QStringList problems;
    // The reader may add its own problems through the pointer, and they are joined with the map
    // check's, so one failure message shows both.
    const QSet<QString> reads = mapcheck::dataSheetReads(*book, &problems);
    // Guards against an empty read set, which would let the template-read checks pass without
    // testing anything.
    QVERIFY(reads.contains("C40"));
    problems << mapcheck::checkCellMap(CellMap(), reads);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void CellMapTest::checkFindsEachFault_data()
{
    QTest::addColumn<QList<Table>>("map");
    QTest::addColumn<QStringList>("reads");
    // Cells listed as awaiting the Outline routine; they are read by the template but not yet
    // written.
    QTest::addColumn<QStringList>("awaitingOutline");
    QTest::addColumn<QStringList>("problems");

    // Reused as the sound baseline in several rows: it writes C40, which the reads list in those
    // rows.
    const Table buken{Routine::Outline, Part::Gaiyou, Layout::Once, {text("C40", "Buken")}};
    QTest::newRow("sound") << QList<Table>{buken} << QStringList{"C40"} << QStringList{} << QStringList{};
    // Bukken is not a GAIYOU column (Buken is), so the declared-column check fails.
    QTest::newRow("column typed wrong")
        << QList<Table>{{Routine::Outline, Part::Gaiyou, Layout::Once, {text("C40", "Bukken")}}}
        << QStringList{} << QStringList{}
        << QStringList{"WriteOutlineCells C40: GAIYOU has no column Bukken"};
    // Each column a composed value names is checked, not only the first; Tiji fails even between
    // two valid columns.
    QTest::newRow("composed value reads a column typed wrong")
        << QList<Table>{{Routine::Outline, Part::Gaiyou, Layout::Once,
                         {composed("D3", {"Kyu1", "Tiji", "Gou1"}, buildingName)}}}
        << QStringList{} << QStringList{}
        << QStringList{"WriteOutlineCells D3: GAIYOU has no column Tiji"};
    // floorNameOfSlot reads by slot index, and FloorSlots has more slots than the three columns
    // named, so the check reports column 4 (counting from 1).
    QTest::newRow("composed value reads past its columns")
        << QList<Table>{{Routine::Building, Part::TatemonoBetu, Layout::FloorSlots,
                         {composed("C300", {"Kai40", "Kai41", "Kai42"}, floorNameOfSlot)}}}
        << QStringList{} << QStringList{}
        << QStringList{"WriteBuildingCells C300: the composed value reads column 4 of the 3 it names"};
    // Kai40 belongs to TATEMONOBETU; a Kaibetu table cannot name it.
    QTest::newRow("column of another part")
        << QList<Table>{{Routine::Floor, Part::Kaibetu, Layout::FloorSlots, {text("C300", "Kai40")}}}
        << QStringList{} << QStringList{}
        << QStringList{"WriteFloorCells C300: KAIBETU has no column Kai40"};
    // flag entries need a check-box or option column; a plain column is refused.
    QTest::newRow("a flag that is a text")
        << QList<Table>{{Routine::Building, Part::TatemonoBetu, Layout::Buildings, {flag("E224", "Setubi40")}}}
        << QStringList{} << QStringList{}
        << QStringList{"WriteBuildingCells E224: TATEMONOBETU.Setubi40 is no check box or option"};
    // Lower-case c40 is not taken as a cell address.
    QTest::newRow("no cell address")
        << QList<Table>{{Routine::Outline, Part::Gaiyou, Layout::Once, {text("c40", "Buken")}}}
        << QStringList{} << QStringList{} << QStringList{"WriteOutlineCells c40: not a cell address"};
    // A cell written twice within one routine is reported in declaration order.
    QTest::newRow("two entries of one routine")
        << QList<Table>{{Routine::Outline, Part::Gaiyou, Layout::Once, {text("C40", "Buken"), text("C40", "Furi1")}}}
        << QStringList{"C40"} << QStringList{}
        << QStringList{"C40 is written by WriteOutlineCells (Buken), then WriteOutlineCells (Furi1)"};
    // Buildings places C195 at C195, C973 and C1306, so building 2's copy collides with the Once
    // write at C973.
    QTest::newRow("a repetition onto another table's cell")
        << QList<Table>{{Routine::Site, Part::TatemonoBetu, Layout::Buildings, {text("C195", "Zou31")}},
                        {Routine::Building, Part::TatemonoBetu, Layout::Once, {text("C973", "Zou32")}}}
        << QStringList{} << QStringList{}
        << QStringList{"C973 is written by WriteSiteCells (Zou31), then WriteBuildingCells (Zou32)"};
    // the cells written twice on purpose pass only with their two routines, in their order
    QTest::newRow("G128 by the site, then the inspection")
        << QList<Table>{{Routine::Site, Part::Shikichi, Layout::Once, {text("G128", "Men4")}},
                        {Routine::Inspection, Part::Kanryou, Layout::Once, {text("G128", "Men1")}}}
        << QStringList{"G128"} << QStringList{} << QStringList{};
    // G128 may be written twice only by the listed pair in the listed order; an outline write
    // breaks that pair, and the message names both orders.
    QTest::newRow("G128 by the outline")
        << QList<Table>{{Routine::Outline, Part::Gaiyou, Layout::Once, {text("G128", "Kouji")}},
                        {Routine::Inspection, Part::Kanryou, Layout::Once, {text("G128", "Men1")}}}
        << QStringList{} << QStringList{}
        << QStringList{"G128 is written by WriteOutlineCells (Kouji), then WriteInspectionCells (Men1); "
                       "it is listed as written by WriteSiteCells, then WriteInspectionCells"};
    // Both tables use FloorSlots, so every slot's C300 copy is written by the building and then
    // the floor, matching the listed order.
    QTest::newRow("every floor name by the building, then the floor")
        << QList<Table>{{Routine::Building, Part::TatemonoBetu, Layout::FloorSlots,
                         {composed("C300", {"Kai40", "Kai41", "Kai42", "Kai43", "Kai44", "Kai45"}, floorNameOfSlot)}},
                        {Routine::Floor, Part::Kaibetu, Layout::FloorSlots, {text("C300", "F1Kai60")}}}
        << QStringList{} << QStringList{} << QStringList{};
    // The same cell in the reverse routine order is reported even with the right pair.
    QTest::newRow("the floor name by the floor, then the building")
        << QList<Table>{{Routine::Floor, Part::Kaibetu, Layout::Once, {text("C300", "F1Kai60")}},
                        {Routine::Building, Part::TatemonoBetu, Layout::Once, {text("C300", "Kai40")}}}
        << QStringList{} << QStringList{}
        << QStringList{"C300 is written by WriteFloorCells (F1Kai60), then WriteBuildingCells (Kai40); "
                       "it is listed as written by WriteBuildingCells, then WriteFloorCells"};
    // Each unwritten read is reported separately; here, as in the later template test, the lower
    // row comes first.
    QTest::newRow("the template reads a cell nothing writes")
        << QList<Table>{buken} << QStringList{"C40", "D9", "C1630"} << QStringList{}
        << QStringList{"the template reads データ入力１!D9, which no entry writes",
                       "the template reads データ入力１!C1630, which no entry writes"};
    // I215 counts as template-filled through CellsFilledByTemplate(), so a map entry writing it is
    // a fault.
    QTest::newRow("a cell the template fills is written")
        << QList<Table>{{Routine::Building, Part::TatemonoBetu, Layout::Once, {text("I215", "Kai30")}}}
        << QStringList{"I215"} << QStringList{}
        << QStringList{"I215 is filled by the template but written by WriteBuildingCells (Kai30)"};
    // D2 is read and unwritten, but because it awaits Outline no problem is reported.
    QTest::newRow("a cell awaiting its routine")
        << QList<Table>{buken} << QStringList{"C40", "D2"} << QStringList{"D2"} << QStringList{};
    // Once the awaited cell is written, the awaiting entry must be removed.
    QTest::newRow("a cell awaiting its routine is written")
        << QList<Table>{buken, {Routine::Outline, Part::Gaiyou, Layout::Once, {text("D2", "Name1")}}}
        << QStringList{"C40", "D2"} << QStringList{"D2"}
        << QStringList{"D2 is written by WriteOutlineCells (Name1) now: take it off the cells awaiting their routine"};
    // An awaiting entry that no form reads is reported as well.
    QTest::newRow("a cell awaiting its routine is read by no form")
        << QList<Table>{buken} << QStringList{"C40"} << QStringList{"D2"}
        << QStringList{"D2 awaits WriteOutlineCells, but no form of the template reads it"};
}

void CellMapTest::checkFindsEachFault()
{
    QFETCH(QList<Table>, map);
    QFETCH(QStringList, reads);
    QFETCH(QStringList, awaitingOutline);
    QFETCH(QStringList, problems);
    // The column checks use the program's table declarations, which TestApp provides, as in the
    // sound test.
    TestApp app;
    // Only the Outline routine has awaiting cells in these rows.
    const QList<Awaiting> awaiting{{Routine::Outline, awaitingOutline}};
    // The program's own twice-written and template-filled lists are passed, so the G128 and I215
    // rows exercise those real lists.
    const QStringList found = mapcheck::checkCellMap(map, QSet<QString>(reads.begin(), reads.end()),
                                                     CellsWrittenTwice(), CellsFilledByTemplate(), awaiting);
    QCOMPARE(found, problems);
}

void CellMapTest::formulaReads_data()
{
    QTest::addColumn<QString>("formula");
    // False means only references qualified with the data sheet's name count; true means the
    // formula sits on the data sheet, so its unqualified references count and other sheets'
    // references do not.
    QTest::addColumn<bool>("onDataSheet");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("a text") << "'データ入力１'!C40&\"\"" << false << QStringList{"C40"};
    // The $ signs are dropped and the two references to F128 merge into one, since the result is a
    // set.
    QTest::newRow("fixed, twice") << "IF('データ入力１'!$F$128=0,\"\",'データ入力１'!F128)" << false
                                  << QStringList{"F128"};
    QTest::newRow("a range") << "SUM('データ入力１'!E595:E597)" << false << QStringList{"E595", "E596", "E597"};
    QTest::newRow("unquoted name; a reference inside a text")
        << "データ入力１!D9&\"'データ入力１'!Z9\"" << false << QStringList{"D9"};
    // References to other sheets are ignored; only D2 remains.
    QTest::newRow("another sheet") << "'確認申請'!C5&'データ入力１'!D2" << false << QStringList{"D2"};
    QTest::newRow("a form's own cells") << "C5+1" << false << QStringList{};
    // IF, IFERROR and VALUE are not taken as cells; G215 and G216 are.
    QTest::newRow("the data sheet's own cells")
        << "IF(G215=\"\",0,IFERROR(VALUE($G$216),0))" << true << QStringList{"G215", "G216"};
    // LOG10 has the shape of a cell address (column LOG, row 10) but is followed by "(", so it is
    // a function; B2 belongs to another sheet.
    QTest::newRow("the data sheet: a function name, another sheet")
        << "LOG10(A1)+'確認申請'!B2" << true << QStringList{"A1"};
}

void CellMapTest::formulaReads()
{
    QFETCH(QString, formula);
    QFETCH(bool, onDataSheet);
    QFETCH(QStringList, cells);
    // A null problems pointer means nothing is collected about malformed formulas.
    QCOMPARE(sorted(mapcheck::formulaReads(formula, onDataSheet, nullptr)), cells);
}

void CellMapTest::templateReadingAnUnwrittenCellFails()
{
    // a form reads D99 and the data sheet's own formula G5, which no entry writes; the
    // template fills I5 itself
    TestApp app;
    const QString book = makeTemplate(app.folder(), QStringLiteral("[データ入力１]\n"
                                                                    "I5 plain =IF(G5=\"\",0,VALUE(G5))\n"
                                                                    "[確認申請]\n"
                                                                    "C5 data ='データ入力１'!C40&\"\"\n"
                                                                    "C6 data ='データ入力１'!D99&\"\"\n"
                                                                    "C7 data ='データ入力１'!I5\n"));
    auto workbook = xlsx::Workbook::open(book);
    const QSet<QString> reads = mapcheck::dataSheetReads(*workbook);
    const QList<Table> map{{Routine::Outline, Part::Gaiyou, Layout::Once, {text("C40", "Buken")}}};
    // The empty twice-written list, I5 as template-filled, and no awaiting cells: C7's read of I5
    // is excused and C40 is written. G5, read by the data sheet's own formula, and D99 are
    // reported.
    QCOMPARE(mapcheck::checkCellMap(map, reads, {}, {"I5"}, {}),
             (QStringList{"the template reads データ入力１!G5, which no entry writes",
                          "the template reads データ入力１!D99, which no entry writes"}));
}

void CellMapTest::repetitionsLandWhereThePartsSay_data()
{
    // The layout is carried as an int and cast back in the test function.
    QTest::addColumn<int>("layout");
    // The index of the first repetition expanded; 1 skips building 1.
    QTest::addColumn<int>("first");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("once") << int(Layout::Once) << 0 << "D520" << QStringList{"D520"};
    QTest::newRow("fire-resistance lines") << int(Layout::Buildings) << 0 << "D206"
                                           << QStringList{"D206", "D984", "D1317"};
    // Buildings 2 and 3 sit 778 and 1111 rows below building 1: J228 gives J1006 and J1339, and
    // D206 gives D984 and D1317 the same way.
    QTest::newRow("buildings") << int(Layout::Buildings) << 0 << "J228" << QStringList{"J228", "J1006", "J1339"};
    // With first set to 1, D189 gives only D967 (+778) and D1300 (+1111).
    QTest::newRow("buildings 2 and 3") << int(Layout::Buildings) << 1 << "D189" << QStringList{"D967", "D1300"};
    // the head rows of the floor blocks, building by building
    QTest::newRow("floor names") << int(Layout::FloorSlots) << 0 << "C300"
                                 << QStringList{"C300",  "C782",  "C819",  "C856",  "C893",  "C930",
                                                "C1078", "C1115", "C1152", "C1189", "C1226", "C1263",
                                                "C1411", "C1448", "C1485", "C1522", "C1559", "C1596"};
    QTest::newRow("floor blocks' first rows")
        << int(Layout::FloorSlots) << 0 << "C298"
        << QStringList{"C298",  "C780",  "C817",  "C854",  "C891",  "C928",  "C1076", "C1113", "C1150",
                       "C1187", "C1224", "C1261", "C1409", "C1446", "C1483", "C1520", "C1557", "C1594"};
    QStringList book;
    for (int r = 1630; r <= 1719; ++r)
        book << QStringLiteral("G%1").arg(r);
    // Ninety items, one row each, G1630 through G1719.
    QTest::newRow("record book") << int(Layout::RecordBookItems) << 0 << "G1630" << book;
}

void CellMapTest::repetitionsLandWhereThePartsSay()
{
    QFETCH(int, layout);
    QFETCH(int, first);
    QFETCH(QString, cell);
    QFETCH(QStringList, cells);
    // Only the layout, first and cell decide where the cells land here.
    Table table{Routine::Building, Part::TatemonoBetu, Layout(layout), {text(cell, "Zou31")}};
    table.first = first;
    QStringList landed;
    for (const CellWrite& w : expand({table}))
        landed << w.cell;
    QCOMPARE(landed, cells);
}

void CellMapTest::writerWritesEachRepetitionFromItsRecord()
{
    TestApp app;
    ProjectRecord record;
    for (int b = 0; b < 3; ++b) {
        // Each building's record gets distinct values, so a copy written from the wrong record
        // shows.
        record.TatemonoBetuRecords[b].set("Zou31", QStringLiteral("造%1").arg(b + 1));
        record.TatemonoBetuRecords[b].set("Setu1", b);
        for (int k = 0; k < 6; ++k)
            record.TatemonoBetuRecords[b].set(QStringLiteral("Kai%1").arg(40 + k), QStringLiteral("%1-%2階").arg(b + 1).arg(k + 1));
        for (int s = 0; s < 6; ++s)
            record.KaibetuRecords[b][s].set("F1Bikou61", QStringLiteral("備考 %1/%2 ").arg(b + 1).arg(s));
    }
    // Building 3's Setu1 of 2 goes with the row, so E1335 must read 0. Its Kaibetu records stay,
    // which is why C1617 is still filled.
    record.TatemonoBetuRecords.removeLast(); // building 3 has no row: empty texts, 0
    for (int i = 0; i < 90; ++i)
        record.KirokuboRecords[i].set("F_STR05", QStringLiteral("内容%1").arg(i + 1));
    record.KoujiRecord.set("Ban4", QStringLiteral("12"));
    record.GyoumuRecord.set("Yosan1", QStringLiteral("1,200,000"));
    record.GyoumuRecord.set("Keiy1", QVariant()); // an amount that keeps Null

    const QList<Table> map{
        {Routine::Site, Part::TatemonoBetu, Layout::Buildings,
         {text("C204", "Zou31"), flag("E224", "Setu1"), composed("C195", {"Zou31"}, buildingName)}},
        {Routine::Building, Part::TatemonoBetu, Layout::FloorSlots,
         {composed("C300", {"Kai40", "Kai41", "Kai42", "Kai43", "Kai44", "Kai45"}, floorNameOfSlot)}},
        {Routine::Floor, Part::Kaibetu, Layout::FloorSlots, {text("C321", "F1Bikou61")}},
        {Routine::ConstructionNotice, Part::Kouji, Layout::Once,
         {number("D447", "Ban4"), composed("D448", {"Ban4"}, twiceTheNumber)}},
        {Routine::BusinessRecord, Part::Gyoumu, Layout::Once,
         {held("E595", "Yosan1"), held("G595", "Keiy1"), composed("K601", {}, nothing)}},
        {Routine::RecordBook, Part::Kirokubo, Layout::RecordBookItems, {text("G1630", "F_STR05")}},
    };
    // Seeding G595 and K601 with "stale" proves that Null and invalid values overwrite the cell,
    // not just leave it untouched.
    auto book = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& sheet = book->requireSheet(DataSheetName);
    for (const QString& a1 : {"G595", "K601"})
        sheet.setText(a1, "stale");
    // Tables are written in map order; the same order is what the map check assumes for cells
    // written twice.
    for (const Table& t : map)
        WriteTable(t, record, sheet);

    auto isText = [&](const QString& a1, const QString& text) {
        const xlsx::CellValue v = sheet.cell(a1);
        // An expected "" requires an Empty cell; an empty Text cell would not pass.
        return v.type == (text.isEmpty() ? xlsx::CellValue::Empty : xlsx::CellValue::Text) && v.text == text;
    };
    auto isNumber = [&](const QString& a1, double n) {
        return sheet.cell(a1).type == xlsx::CellValue::Number && sheet.cell(a1).number == n;
    };
    // each building from its own record; a building without a row writes "" and 0
    QVERIFY(isText("C204", "造1") && isText("C982", "造2") && isText("C1315", ""));
    QVERIFY(isNumber("E224", 0) && isNumber("E1002", 1) && isNumber("E1335", 0));
    QVERIFY(isText("C195", "造1棟") && isText("C973", "造2棟") && isText("C1306", "棟"));
    // each floor slot: the building's name for it, and the slot's own record
    QVERIFY(isText("C300", "1-1階") && isText("C930", "1-6階") && isText("C1189", "2-4階"));
    QVERIFY(isText("C1596", ""));
    // C321 is 21 rows below its slot's head row: 300+21, 1189+21 (building 2, slot 3), 1596+21
    // (building 3, slot 5).
    QVERIFY(isText("C321", "備考 1/0 ") && isText("C1210", "備考 2/3 ") && isText("C1617", "備考 3/5 "));
    // numbers, amounts as held, an empty value
    QVERIFY(isNumber("D447", 12) && isNumber("D448", 24));
    // held() keeps "1,200,000" as text unchanged; the Null amount and the invalid composed value
    // both leave empty cells.
    QVERIFY(isText("E595", "1,200,000") && isText("G595", "") && isText("K601", ""));
    QVERIFY(isText("G1630", "内容1") && isText("G1719", "内容90"));

    // a column the record lacks ends the write
    const Table wrong{Routine::Outline, Part::Gaiyou, Layout::Once, {text("C40", "Bukken")}};
    // The Gaiyou record has no Bukken column, so WriteTable throws std::logic_error.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, WriteTable(wrong, record, sheet));
}

QTEST_MAIN(CellMapTest)
#include "tst_cellmap.moc"
