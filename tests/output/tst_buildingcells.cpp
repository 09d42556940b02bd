// The building cells of the data sheet: the use rows of each building, the floor-slot flags
// from the floor counts (counts that are no number do not stop the output), the floor
// counts of buildings the site does not have emptied, the greatest floor counts, and the
// composed equipment and fire-resistance lines, character for character. Plain cells are
// checked through the cell map by tst_outputapplication.
#include "outputfixture.h"
#include "workbookprobe.h"

#include "platform/prompt.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using fixture::OutputFixture;

namespace {

// The floor-slot flag rows of buildings 1-3, floor slots 1-6.
const int kFlagRows[3][6] = {{301, 783, 820, 857, 894, 931},
                             {1079, 1116, 1153, 1190, 1227, 1264},
                             {1412, 1449, 1486, 1523, 1560, 1597}};
const int kShift[3] = {0, 778, 1111};

bool isText(const xlsx::CellValue& v, const QString& text)
{
    return v.type == (text.isEmpty() ? xlsx::CellValue::Empty : xlsx::CellValue::Text) && v.text == text;
}

bool isNumber(const xlsx::CellValue& v, double n)
{
    return v.type == xlsx::CellValue::Number && v.number == n;
}

bool sameCell(const xlsx::CellValue& a, const xlsx::CellValue& b)
{
    return a.type == b.type && a.text == b.text && a.number == b.number && a.formula == b.formula;
}

QString cellAt(const char* column, int row)
{
    return QString::fromLatin1(column) + QString::number(row);
}

// Stores values into building b's row and reloads the project, as the main window does
// before an output; the building count the fixture set stays.
void storeBuilding(OutputFixture& f, int b, const QVariantMap& values)
{
    db::Database("kakunin").update("TATEMONOBETU", f.ctx().project.record.TatemonoBetuRecords[b].num("ID"), values);
    const int count = f.ctx().project.BuildingCount;
    if (LoadProjectRecord(f.ctx().project, f.ctx().project.CurrentProjectKey.B_ID) != 0)
        qFatal("the test project does not load");
    f.ctx().project.BuildingCount = count;
}

xlsx::Sheet& dataSheet(xlsx::Workbook& book)
{
    return book.requireSheet(cellmap::DataSheetName);
}

// The formula the template gives a building's numeric floor count beside its G cell.
QString countFormula(const QString& g)
{
    return QStringLiteral("IF(%1=\"\",0,IFERROR(VALUE(%1),0))").arg(g);
}

// "（区分  " code "   ）", spelt by code point: full-width brackets, half-width blanks.
QString useCodeLine(const QString& code)
{
    return QString::fromUtf16(u"\uFF08\u533A\u5206\u0020\u0020") + code + QString::fromUtf16(u"\u0020\u0020\u0020\uFF09");
}

} // namespace

class BuildingCellsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void useRowsOfEachBuilding();
    void floorSlotFlags_data();
    void floorSlotFlags();
    void siteCountEmptiesAndGreatestCountsRaise_data();
    void siteCountEmptiesAndGreatestCountsRaise();
    void greatestFloorCountThroughTheOutput();
    void siteCountThroughTheOutput_data();
    void siteCountThroughTheOutput();
    void equipmentList_data();
    void equipmentList();
    void fireResistanceLine_data();
    void fireResistanceLine();

private:
    QTemporaryDir m_dir;
    QString m_countTemplate; // a data sheet with the template's numeric floor counts
};

void BuildingCellsTest::initTestCase()
{
    QString source = QStringLiteral("[データ入力１]\n");
    for (int row : {215, 216, 993, 994, 1326, 1327})
        source += QStringLiteral("I%1 plain =%2\n").arg(row).arg(countFormula(QStringLiteral("G%1").arg(row)));
    const QString src = m_dir.filePath("counts.tmpl");
    m_countTemplate = m_dir.filePath("counts.xlsx");
    writeFile(src, source.toUtf8());
    QProcess make;
    make.start(probe::python(),
               {QDir(qEnvironmentVariable("MILTEA_SOURCE_DIR")).filePath("tools/template/make_template.py"), src,
                m_countTemplate});
    QVERIFY(make.waitForFinished(-1));
    QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
}

void BuildingCellsTest::useRowsOfEachBuilding()
{
    OutputFixture f(3);
    // codes as typed, a leading blank and an empty code among them
    for (int b = 0; b < 3; ++b) {
        QVariantMap codes;
        for (int r = 0; r < 5; ++r)
            codes.insert(QStringLiteral("Kubun%1").arg(30 + r), QStringLiteral(" 08%1%2").arg(b + 1).arg(r));
        if (b == 1)
            codes.insert("Kubun32", QString(""));
        storeBuilding(f, b, codes);
    }
    auto book = runOutput(f);
    QVERIFY(book);
    xlsx::Sheet& data = dataSheet(*book);
    auto tmpl = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& original = dataSheet(*tmpl);
    const ProjectRecord& r = f.ctx().project.record;
    for (int b = 0; b < 3; ++b)
        for (int row = 189; row <= 193; ++row) {
            const db::Record& building = r.TatemonoBetuRecords[b];
            const QString code = building.text(QStringLiteral("Kubun%1").arg(30 + row - 189));
            const QString name = building.text(QStringLiteral("KubunDisp%1").arg(30 + row - 189));
            const int at = row + kShift[b];
            QVERIFY2(isText(data.cell(cellAt("C", at)), useCodeLine(code)), qPrintable(cellAt("C", at)));
            if (b == 0) { // building 1 has no code or category name cells of its own
                QVERIFY(sameCell(data.cell(cellAt("D", at)), original.cell(cellAt("D", at))));
                QVERIFY(sameCell(data.cell(cellAt("F", at)), original.cell(cellAt("F", at))));
            } else {
                QVERIFY2(isText(data.cell(cellAt("D", at)), code), qPrintable(cellAt("D", at)));
                QVERIFY2(isText(data.cell(cellAt("F", at)), name), qPrintable(cellAt("F", at)));
            }
        }
    QCOMPARE(data.cell("C969").text, useCodeLine(QString()));
    QCOMPARE(data.cell("D1300").text, QStringLiteral(" 0830"));
}

void BuildingCellsTest::floorSlotFlags_data()
{
    // floor counts above ground and below -> slots within the floors (flag 0)
    QTest::addColumn<QString>("above");
    QTest::addColumn<QString>("below");
    QTest::addColumn<int>("within");
    QTest::newRow("2 and 1") << "2" << "1" << 3;
    QTest::newRow("3, no basement") << "3" << "" << 3;
    QTest::newRow("4 and 3: more than six") << "4" << "3" << 6;
    QTest::newRow("5 and 2") << "5" << "2" << 6;
    QTest::newRow("both empty") << "" << "" << 0;
    QTest::newRow("each rounded down") << "2.9" << "0.5" << 2;
    QTest::newRow("full-width digits") << QStringLiteral("３") << QStringLiteral("１") << 4;
    QTest::newRow("no number") << "abc" << "" << 0;
    QTest::newRow("no number, a basement") << "abc" << "2" << 2;
    QTest::newRow("a unit typed") << QStringLiteral("2階") << "" << 0;
    QTest::newRow("negative") << "-1" << "3" << 2;
    QTest::newRow("sum beyond a 16-bit count") << "30000" << "30000" << 6;
    QTest::newRow("count beyond a 16-bit count, negative") << "-40000" << "5" << 0;
}

void BuildingCellsTest::floorSlotFlags()
{
    QFETCH(QString, above);
    QFETCH(QString, below);
    QFETCH(int, within);
    OutputFixture f(1); // every building has its flags, whatever the building count
    for (int b = 0; b < 3; ++b)
        storeBuilding(f, b, {{"Kai30", above}, {"Kai31", below}});
    auto book = runOutput(f); // the output completes, whatever the counts hold
    QVERIFY(book);
    xlsx::Sheet& data = dataSheet(*book);
    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < 6; ++s) {
            const QString a1 = cellAt("C", kFlagRows[b][s]);
            QVERIFY2(isNumber(data.cell(a1), s < within ? 0 : -1), qPrintable(a1));
        }
    // as another reader sees them: numbers, not texts
    const QString path = f.ctx().excel.OutputBookPath;
    const probe::RawSheet raw = probe::readSheet(path, cellmap::DataSheetName);
    for (const int row : kFlagRows[0]) {
        const probe::RawCell cell = raw.cells.value(cellAt("C", row));
        QVERIFY2(cell.type.isEmpty() || cell.type == "n", qPrintable(cellAt("C", row)));
    }
}

void BuildingCellsTest::siteCountEmptiesAndGreatestCountsRaise_data()
{
    // What the site cells wrote into G136, the project's building count, the floor counts
    // (above/below) of buildings 1-3 -> the floor-count cells emptied, I215 and I216 (an
    // invalid value: the template's cell stays)
    QTest::addColumn<QVariant>("g136");
    QTest::addColumn<int>("buildingCount");
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<QStringList>("emptied");
    QTest::addColumn<QVariant>("i215");
    QTest::addColumn<QVariant>("i216");
    const QStringList buildings2and3{"G993", "G994", "G1326", "G1327"};
    const QStringList building3{"G1326", "G1327"};
    const QStringList counts{"3/1", "5/", "4/2"};
    const QVariant kept;
    QTest::newRow("one building") << QVariant("1") << 1 << counts << buildings2and3 << kept << kept;
    QTest::newRow("one building, as a number") << QVariant(1.0) << 1 << counts << buildings2and3 << kept << kept;
    QTest::newRow("one building, full-width") << QVariant(QStringLiteral("１")) << 1 << counts << buildings2and3 << kept
                                              << kept;
    QTest::newRow("two buildings") << QVariant("2") << 2 << counts << building3 << QVariant(5.0) << kept;
    QTest::newRow("three buildings") << QVariant("3") << 3 << counts << QStringList{} << QVariant(5.0)
                                     << QVariant(2.0);
    // the site's count and the project's disagree: each does its own part
    QTest::newRow("site one, three buildings") << QVariant("1") << 3 << counts << buildings2and3 << kept << kept;
    QTest::newRow("site two, three buildings") << QVariant("2") << 3 << QStringList{"3/", "5/", "9/4"} << building3
                                               << QVariant(5.0) << kept;
    // no count on the site: nothing emptied, the building count alone merges
    QTest::newRow("site empty") << QVariant("") << 3 << counts << QStringList{} << QVariant(5.0) << QVariant(2.0);
    QTest::newRow("site a text") << QVariant(QStringLiteral("二棟")) << 2 << counts << QStringList{} << QVariant(5.0)
                                 << kept;
    QTest::newRow("site four") << QVariant("4") << 3 << counts << QStringList{} << QVariant(5.0) << QVariant(2.0);
    QTest::newRow("building 3 greatest") << QVariant("3") << 3 << QStringList{"2/", "3/1", "4/"} << QStringList{}
                                         << QVariant(4.0) << QVariant(1.0);
    QTest::newRow("building 3 not counted for two") << QVariant("") << 2 << QStringList{"2/", "3/", "9/9"}
                                                    << QStringList{} << QVariant(3.0) << kept;
    QTest::newRow("equal counts keep building 1's") << QVariant("3") << 3 << QStringList{"5/2", "5/2", "5/2"}
                                                    << QStringList{} << kept << kept;
    QTest::newRow("one building merges nothing") << QVariant("") << 1 << counts << QStringList{} << kept << kept;
    // a count that is not a plain number counts 0; a fraction counts as it is
    QTest::newRow("counts that are no plain number")
        << QVariant("3") << 3 << QStringList{QStringLiteral("2/"), QStringLiteral("3階/"), QStringLiteral("2.5/x")}
        << QStringList{} << QVariant(2.5) << kept;
}

void BuildingCellsTest::siteCountEmptiesAndGreatestCountsRaise()
{
    QFETCH(QVariant, g136);
    QFETCH(int, buildingCount);
    QFETCH(QStringList, counts);
    QFETCH(QStringList, emptied);
    QFETCH(QVariant, i215);
    QFETCH(QVariant, i216);
    TestApp app;
    ProjectRecord record;
    for (int b = 0; b < 3; ++b) {
        db::Record& building = record.TatemonoBetuRecords[b];
        building.set("Kai30", counts[b].section('/', 0, 0));
        building.set("Kai31", counts[b].section('/', 1, 1));
        building.set("Kai32", QStringLiteral("塔屋%1").arg(b + 1));
        building.set("Kai33", QStringLiteral("倉庫%1").arg(b + 1));
    }
    auto book = xlsx::Workbook::open(m_countTemplate);
    xlsx::Sheet& data = dataSheet(*book);
    // the building count the site cells have just written
    if (g136.typeId() == QMetaType::Double)
        data.setNumber("G136", g136.toDouble());
    else
        data.setText("G136", g136.toString());

    WriteBuildingCells(record, data, buildingCount);

    for (int b = 0; b < 3; ++b) {
        const db::Record& building = record.TatemonoBetuRecords[b];
        int row = 215 + kShift[b];
        for (const char* column : {"Kai30", "Kai31", "Kai32", "Kai33"}) {
            const QString a1 = cellAt("G", row++);
            const QString expected = emptied.contains(a1) ? QString() : building.text(column);
            QVERIFY2(isText(data.cell(a1), expected), qPrintable(a1));
        }
    }
    // raised to a number, or the template's formula, which the reader computes on open
    const QList<QPair<QString, QVariant>> greatest{{"I215", i215}, {"I216", i216}};
    for (const auto& [a1, value] : greatest) {
        if (value.isValid())
            QVERIFY2(isNumber(data.cell(a1), value.toDouble()), qPrintable(a1 + " " + data.cell(a1).toString()));
        else
            QVERIFY2(data.cell(a1).formula == countFormula("G" + a1.mid(1)), qPrintable(a1));
    }
    for (const char* a1 : {"I993", "I994", "I1326", "I1327"}) // the other buildings' stay
        QCOMPARE(data.cell(a1).formula, countFormula(QStringLiteral("G") + QString::fromLatin1(a1 + 1)));
}

void BuildingCellsTest::greatestFloorCountThroughTheOutput()
{
    OutputFixture f(3);
    const QStringList above{"3", "5", "4"};
    for (int b = 0; b < 3; ++b)
        storeBuilding(f, b, {{"Kai30", above[b]}, {"Kai31", ""}});
    auto book = runOutput(f);
    QVERIFY(book);
    xlsx::Sheet& data = dataSheet(*book);
    QVERIFY(isNumber(data.cell("I215"), 5));
    QVERIFY(data.cell("I215").formula.isEmpty());
    QVERIFY(isText(data.cell("G215"), "3") && isText(data.cell("G993"), "5") && isText(data.cell("G1326"), "4"));
    auto tmpl = xlsx::Workbook::open(fixture::shippedTemplate());
    QVERIFY(sameCell(data.cell("I216"), dataSheet(*tmpl).cell("I216"))); // no basements: not written
}

void BuildingCellsTest::siteCountThroughTheOutput_data()
{
    // the site's building count (Tou1, written by the site cells into G136) -> the floor
    // counts of buildings 2 and 3 emptied
    QTest::addColumn<int>("buildings");
    QTest::addColumn<QStringList>("emptied");
    QTest::newRow("1") << 1 << QStringList{"G993", "G994", "G1326", "G1327"};
    QTest::newRow("2") << 2 << QStringList{"G1326", "G1327"};
    QTest::newRow("3") << 3 << QStringList{};
}

void BuildingCellsTest::siteCountThroughTheOutput()
{
    QFETCH(int, buildings);
    QFETCH(QStringList, emptied);
    OutputFixture f(buildings);
    for (int b = 0; b < 3; ++b)
        storeBuilding(f, b, {{"Kai30", QStringLiteral("%1").arg(b + 2)}, {"Kai31", QStringLiteral("%1").arg(b + 1)}});
    auto book = runOutput(f);
    QVERIFY(book);
    xlsx::Sheet& data = dataSheet(*book);
    QCOMPARE(data.cell("G136").text, QString::number(buildings));
    const ProjectRecord& r = f.ctx().project.record;
    for (int b = 0; b < 3; ++b) {
        int row = 215 + kShift[b];
        for (const char* column : {"Kai30", "Kai31", "Kai32", "Kai33"}) {
            const QString a1 = cellAt("G", row++);
            const QString expected = emptied.contains(a1) ? QString() : r.TatemonoBetuRecords[b].text(column);
            QVERIFY2(isText(data.cell(a1), expected), qPrintable(a1));
        }
    }
}

void BuildingCellsTest::equipmentList_data()
{
    // the boxes Setu1-Setu5 ticked ('1' ticked), the other equipment -> the list
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("list");
    const QString dot = QString::fromUtf16(u"\u30FB");
    QTest::newRow("none") << "00000" << "" << "";
    QTest::newRow("other alone makes no list") << "00000" << QStringLiteral("昇降機") << "";
    QTest::newRow("electric and smoke, other")
        << "10010" << QStringLiteral("昇降機")
        << QStringLiteral("電気") + dot + QStringLiteral("排煙") + dot + QStringLiteral("昇降機");
    QTest::newRow("all five") << "11111" << ""
                              << QStringLiteral("電気") + dot + QStringLiteral("給排水衛生") + dot +
                                     QStringLiteral("空調換気") + dot + QStringLiteral("排煙") + dot +
                                     QStringLiteral("非常用照明");
    QTest::newRow("the last alone, other with blanks")
        << "00001" << QStringLiteral(" 昇降機 ")
        << QStringLiteral("非常用照明") + dot + QStringLiteral(" 昇降機 ");
    // only a tick (1) counts; a grey box (2) or -1 does not
    QTest::newRow("not 1") << "2-000" << QStringLiteral("昇降機") << "";
}

void BuildingCellsTest::equipmentList()
{
    QFETCH(QString, ticked);
    QFETCH(QString, other);
    QFETCH(QString, list);
    OutputFixture f(3);
    for (int b = 0; b < 3; ++b) {
        QVariantMap values{{"Setubi40", other}};
        for (int i = 0; i < 5; ++i)
            values.insert(QStringLiteral("Setu%1").arg(i + 1), ticked[i] == '-' ? -1 : ticked[i].digitValue());
        storeBuilding(f, b, values);
    }
    auto book = runOutput(f);
    QVERIFY(book);
    xlsx::Sheet& data = dataSheet(*book);
    for (int b = 0; b < 3; ++b) {
        QVERIFY2(isText(data.cell(cellAt("D", 224 + kShift[b])), list), qPrintable(data.cell(cellAt("D", 224 + kShift[b])).text));
        // the other equipment has its own cells, whatever the list
        QVERIFY(isText(data.cell(cellAt("C", 224 + kShift[b])), other));
        QVERIFY(isText(data.cell(cellAt("E", 229 + kShift[b])), other));
        for (int i = 0; i < 5; ++i) // each box as the number held
            QVERIFY(isNumber(data.cell(cellAt("E", 224 + i + kShift[b])), ticked[i] == '-' ? -1 : ticked[i].digitValue()));
    }
}

void BuildingCellsTest::fireResistanceLine_data()
{
    // each building's boxes Taika30-Taika36 -> D206, D984, D1317, spelt by code point
    QTest::addColumn<QStringList>("ticked"); // buildings 1, 2, 3
    QTest::newRow("none") << QStringList{"0000000", "0000000", "0000000"};
    QTest::newRow("fire-resistant, then quasi ロ－２") << QStringList{"1000000", "0100010", "0000001"};
    QTest::newRow("all, none, fire-resistant") << QStringList{"1111111", "0000000", "1000000"};
    QTest::newRow("grey box, -1") << QStringList{"2-00001", "-000000", "0000002"};
}

void BuildingCellsTest::fireResistanceLine()
{
    QFETCH(QStringList, ticked);
    const auto line = [](const QString& marks) {
        static const char16_t* labels[7] = {
            u"\u8010\u706B\u5EFA\u7BC9\u7269\u0020\u0020\u0020",             // 耐火建築物 + 3 blanks
            u"\u6E96\u8010\u706B\u5EFA\u7BC9\u7269\uFF08",                   // 準耐火建築物（
            u"\u30A4\uFF0D\uFF11\u0020\u0020\u0020",                         // イ－１ + 3 blanks
            u"\u30A4\uFF0D\uFF12\u0020\u0020\u0020",                         // イ－２ + 3 blanks
            u"\u30ED\uFF0D\uFF11\u0020\u0020\u0020",                         // ロ－１ + 3 blanks
            u"\u30ED\uFF0D\uFF12\uFF09\u0020\u0020",                         // ロ－２） + 2 blanks
            u"\u305D\u306E\u4ED6"};                                           // その他
        QString out;
        for (int i = 0; i < 7; ++i) // only a box holding 1 counts as ticked
            out += QChar(marks[i] == '1' ? 0x25A0 : 0x25A1) + QString::fromUtf16(labels[i]);
        return out;
    };
    OutputFixture f(3);
    for (int b = 0; b < 3; ++b) {
        QVariantMap boxes;
        for (int i = 0; i < 7; ++i)
            boxes.insert(QStringLiteral("Taika%1").arg(30 + i), ticked[b][i] == '-' ? -1 : ticked[b][i].digitValue());
        storeBuilding(f, b, boxes);
    }
    auto book = runOutput(f);
    QVERIFY(book);
    xlsx::Sheet& data = dataSheet(*book);
    for (int b = 0; b < 3; ++b)
        QCOMPARE(data.cell(cellAt("D", 206 + kShift[b])).text, line(ticked[b]));
}

QTEST_MAIN(BuildingCellsTest)
#include "tst_buildingcells.moc"
