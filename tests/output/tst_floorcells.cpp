// The floor cells of the data sheet: every floor block of every building carries its
// slot's texts, the floor name written there last (the building's name for the floor is
// replaced, a slot beyond the floors has none), and a project with missing floor or
// building rows still gives a complete workbook with empty blocks.
#include "outputfixture.h"

#include "platform/prompt.h"

#include <QTest>

using fixture::OutputFixture;

namespace {

bool isText(const xlsx::CellValue& v, const QString& text)
{
    return v.type == (text.isEmpty() ? xlsx::CellValue::Empty : xlsx::CellValue::Text) && v.text == text;
}

bool sameCell(const xlsx::CellValue& a, const xlsx::CellValue& b)
{
    return a.type == b.type && a.text == b.text && a.number == b.number && a.formula == b.formula;
}

QString cellAt(const char* column, int row)
{
    return QString::fromLatin1(column) + QString::number(row);
}

// The first rows of the floor blocks: buildings 1-3, floor slots 0-5.
const int kBlockRows[3][6] = {{298, 780, 817, 854, 891, 928},
                              {1076, 1113, 1150, 1187, 1224, 1261},
                              {1409, 1446, 1483, 1520, 1557, 1594}};

void reload(OutputFixture& f)
{
    const int count = f.ctx().project.BuildingCount;
    if (LoadProjectRecord(f.ctx().project, f.ctx().project.CurrentProjectKey.B_ID) != 0)
        qFatal("the test project does not load");
    f.ctx().project.BuildingCount = count;
}

} // namespace

class FloorCellsTest : public QObject {
    Q_OBJECT
private slots:
    void floorBlocksAfterTheOutput();
    void missingRowsGiveEmptyBlocks();
};

void FloorCellsTest::floorBlocksAfterTheOutput()
{
    // floor counts 2+1, 4, none (the fixture's); every slot named by its building and by
    // itself; the project has one building, but every building's blocks are written
    OutputFixture f(1);
    db::Database kakunin("kakunin");
    const ProjectRecord& loaded = f.ctx().project.record;
    for (int b = 0; b < 3; ++b) {
        QVariantMap names;
        for (int k = 0; k < 6; ++k)
            names.insert(QStringLiteral("Kai%1").arg(40 + k), QStringLiteral("建物%1の%2階").arg(b + 1).arg(k + 1));
        kakunin.update("TATEMONOBETU", loaded.TatemonoBetuRecords[b].num("ID"), names);
        for (int s = 0; s < 6; ++s)
            kakunin.update("KAIBETU", loaded.KaibetuRecords[b][s].num("ID"),
                           {{"F1Kai60", QStringLiteral("%1F ").arg(s + 1)}});
    }
    reload(f);
    auto book = runOutput(f);
    QVERIFY(book);
    xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    auto tmpl = xlsx::Workbook::open(fixture::shippedTemplate());
    xlsx::Sheet& original = tmpl->requireSheet(cellmap::DataSheetName);
    const ProjectRecord& r = f.ctx().project.record;

    const int named[3] = {3, 4, 0};
    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < 6; ++s) {
            const int base = kBlockRows[b][s];
            const db::Record& slot = r.KaibetuRecords[b][s];
            // the floor's own name, none beyond the floors; the building's name for it stays
            // in the floor-area table
            const QString head = cellAt("C", base + 2);
            QVERIFY2(isText(data.cell(head), s < named[b] ? QStringLiteral("%1F ").arg(s + 1) : QString()),
                     qPrintable(head));
            // the other texts as held, also beyond the floors
            QVERIFY2(isText(data.cell(cellAt("C", base)), slot.text("F1Ban60")), qPrintable(cellAt("C", base)));
            QVERIFY(isText(data.cell(cellAt("C", base + 23)), slot.text("F1Bikou61")));
        }
    QCOMPARE(data.cell("D239").text, QStringLiteral("建物1の1階"));
    QCOMPARE(data.cell("D1022").text, QStringLiteral("建物2の6階"));

    // building 2's slot 3: the block from row 1187
    const db::Record& slot = r.KaibetuRecords[1][3];
    QVERIFY(isText(data.cell("C1187"), slot.text("F1Ban60")));
    QVERIFY(isText(data.cell("D1191"), slot.text("F1Shoukei")));
    QVERIFY(isText(data.cell("D1197"), slot.text("F1Tenjo")));
    for (int u = 0; u < 6; ++u) {
        const int row = 1200 + u;
        QVERIFY(isText(data.cell(cellAt("E", row)), slot.text(QStringLiteral("F1Kubun%1").arg(60 + u))));
        QVERIFY(isText(data.cell(cellAt("F", row)), slot.text(QStringLiteral("F1Kubun%1Disp").arg(60 + u))));
        QVERIFY(isText(data.cell(cellAt("G", row)), slot.text(QStringLiteral("F1Mei%1").arg(60 + u))));
        QVERIFY(isText(data.cell(cellAt("K", row)), slot.text(QStringLiteral("F1Men%1").arg(60 + u))));
        for (const char* column : {"H", "I", "J"}) // the use rows' H, I and J are the template's
            QVERIFY2(sameCell(data.cell(cellAt(column, row)), original.cell(cellAt(column, row))),
                     qPrintable(cellAt(column, row)));
    }
    QVERIFY(isText(data.cell("C1208"), slot.text("F1Bikou60")));
    QVERIFY(isText(data.cell("C1210"), slot.text("F1Bikou61")));
}

void FloorCellsTest::missingRowsGiveEmptyBlocks()
{
    // the last eight floor rows and building 3's row are gone
    OutputFixture f(3);
    db::Database kakunin("kakunin");
    const ProjectRecord& loaded = f.ctx().project.record;
    for (int n = 10; n < 18; ++n)
        kakunin.exec("DELETE FROM KAIBETU WHERE ID = ?", {loaded.KaibetuRecords[n / 6][n % 6].num("ID")});
    kakunin.exec("DELETE FROM TATEMONOBETU WHERE ID = ?", {loaded.TatemonoBetuRecords[2].num("ID")});
    reload(f);
    QVERIFY(f.ctx().project.MissingParts.contains("KAIBETU"));
    QCOMPARE(Prompt::asked().size(), 1); // the load told what it did not find
    Prompt::reset();

    auto book = runOutput(f);
    QVERIFY(book);
    xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    const ProjectRecord& r = f.ctx().project.record;
    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < 6; ++s) {
            const int base = kBlockRows[b][s];
            const bool stored = b * 6 + s < 10;
            QStringList cells{cellAt("C", base), cellAt("D", base + 4), cellAt("D", base + 10),
                              cellAt("E", base + 13), cellAt("F", base + 18), cellAt("G", base + 15),
                              cellAt("K", base + 18), cellAt("C", base + 21), cellAt("C", base + 23)};
            for (const QString& a1 : cells) {
                const bool empty = data.cell(a1).isEmpty();
                QVERIFY2(empty == !stored, qPrintable(a1));
            }
            if (stored)
                QCOMPARE(data.cell(cellAt("C", base)).text, r.KaibetuRecords[b][s].text("F1Ban60"));
        }
    // the building without a row: empty texts, 0 marks, every floor slot beyond its floors
    QVERIFY(data.cell("C1315").isEmpty() && data.cell("G1326").isEmpty());
    QVERIFY(data.cell("E1335").type == xlsx::CellValue::Number && data.cell("E1335").number == 0);
    QVERIFY(data.cell("D1335").isEmpty());
    QCOMPARE(data.cell("C1300").text, QString::fromUtf16(u"\uFF08\u533A\u5206\u0020\u0020\u0020\u0020\u0020\uFF09"));
    for (int s = 0; s < 6; ++s) {
        const xlsx::CellValue flag = data.cell(cellAt("C", kBlockRows[2][s] + 3));
        QVERIFY(flag.type == xlsx::CellValue::Number && flag.number == -1);
    }
}

QTEST_MAIN(FloorCellsTest)
#include "tst_floorcells.moc"
