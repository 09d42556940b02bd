// The business record and the record book on the data sheet, through a real output of a
// project stored in a real database: every value at the cell its item has, the
// contracting party over the owner's block, the amounts as the GYOUMU columns hold them,
// the kinds of service and the fees as the business record sheet shows them, and the 90
// record-book rows.
#include "outputfixture.h"

#include "app/textroutines.h"
#include "platform/prompt.h"
#include "project/projecttables.h"

#include <QTest>

using fixture::OutputFixture;

namespace {

QStringList numbered(const QString& prefix, int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << prefix + QString::number(n);
    return out;
}

// Stores values into the project's GYOUMU row and loads the project again, as the main
// window does before an output.
void storeGyoumu(OutputFixture& f, const QVariantMap& values)
{
    db::Database("kakunin").update("GYOUMU", f.ctx().project.record.GyoumuRecord.num("ID"), values);
    QCOMPARE(LoadProjectRecord(f.ctx().project, f.ctx().project.CurrentProjectKey.B_ID), 0);
}

// Writes values into the data sheet of the application folder's template, as an office's
// own template may carry them.
void putIntoTemplate(OutputFixture& f, const QMap<QString, QString>& cells)
{
    auto book = xlsx::Workbook::open(f.app.path("確認申請.xlsx"));
    xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    for (auto it = cells.begin(); it != cells.end(); ++it)
        data.setText(it.key(), it.value());
    book->save();
}

// Runs the output and reads back its data sheet.
std::unique_ptr<xlsx::Workbook> output(OutputFixture& f)
{
    OutputApplication(f.ctx(), 10);
    if (!Prompt::asked().isEmpty())
        qWarning("%s", qPrintable(Prompt::last().text));
    return xlsx::Workbook::open(f.app.path("確認申請書.xlsx"));
}

bool holdsText(const xlsx::Sheet& sheet, const QString& a1, const QString& text)
{
    const xlsx::CellValue v = sheet.cell(a1);
    return text.isEmpty() ? v.isEmpty() : v.type == xlsx::CellValue::Text && v.text == text;
}

// The service-type line for five ticks, spelled by code point: ■ U+25A0, □ U+25A1, the
// labels' two full-width blanks U+3000.
QString serviceLine(const QList<bool>& ticked)
{
    const QStringList labels{QStringLiteral("企画・調査"), QStringLiteral("基本設計"),
                             QStringLiteral("実施設計"), QStringLiteral("工事監理"), QStringLiteral("その他")};
    QString line;
    for (int i = 0; i < 5; ++i) {
        line += QChar(ticked[i] ? 0x25A0 : 0x25A1) + labels[i];
        if (i < 4)
            line += QString(2, QChar(0x3000));
    }
    return line;
}

} // namespace

class BusinessRecordTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Prompt::reset(); }
    void everyItemAtItsCell();
    void emptyContractingPartyEmptiesTheOwnerBlock();
    void amountsAsHeld();
    void serviceTypeLine_data();
    void serviceTypeLine();
    void recordBookRows();
};

void BusinessRecordTest::everyItemAtItsCell()
{
    // The business record's items, as runs of cells down one column from a first cell.
    const QList<QPair<QString, QStringList>> runs{
        {"E557", numbered("Name", 1, 5)},  {"D563", {"Day1"}},
        {"J43", numbered("Name", 1, 5)},   {"F565", numbered("Shu", 1, 5)},
        {"D572", {"Kin1", "Kin2"}},        {"D575", {"Day2"}},
        {"F577", numbered("Tori", 1, 3)},  {"F581", numbered("Sekei", 1, 6)},
        {"F587", numbered("Kanri", 1, 6)}, {"C595", numbered("Kou", 1, 6)},
        {"E595", numbered("Yosan", 1, 6)}, {"G595", numbered("Keiy", 1, 6)},
        {"I595", numbered("Ed", 1, 6)},    {"K595", numbered("Ttl", 1, 7)},
        {"C604", numbered("Corp", 1, 7)},  {"E604", numbered("Addr", 1, 7)},
        {"I604", numbered("Tel", 1, 7)},   {"K604", numbered("Tan", 1, 7)},
    };
    OutputFixture f(1); // every text column of GYOUMU holds a value of its own
    storeGyoumu(f, {{"Shu1", 1}, {"Shu3", 1}});
    // the template's own totals row
    const QMap<QString, QString> totals{{"C601", "合計"}, {"E601", "予算計"}, {"G601", "契約計"}, {"I601", "変更計"}};
    putIntoTemplate(f, totals);

    auto book = output(f);
    QVERIFY(Prompt::asked().isEmpty());
    const xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    const db::Record& gyoumu = f.ctx().project.record.GyoumuRecord;
    QSet<QString> expectedCells{"D565"};
    for (const auto& [first, columns] : runs) {
        xlsx::CellRef ref = xlsx::CellRef::fromA1(first);
        for (const QString& column : columns) {
            const QString a1 = ref.toA1();
            expectedCells << a1;
            const QString value = gyoumu.text(column);
            QVERIFY2(!value.isEmpty() || column.startsWith("Shu"), qPrintable(column));
            QVERIFY2(holdsText(data, a1, value), qPrintable(a1 + " " + column + " " + data.cell(a1).text));
            ++ref.row;
        }
    }
    QVERIFY(holdsText(data, "F565", "1") && holdsText(data, "F566", "0") && holdsText(data, "F567", "1"));
    QVERIFY(holdsText(data, "K601", QStringLiteral("GYOUMU・Ttl7・1")));
    for (auto it = totals.begin(); it != totals.end(); ++it)
        QVERIFY2(holdsText(data, it.key(), it.value()), qPrintable(it.key()));
    QCOMPARE(data.cell("D565").text, serviceLine({true, false, true, false, false}));

    // the routine writes these cells and no others: 94 of them
    QSet<QString> written;
    for (const cellmap::CellWrite& w : cellmap::expand(cellmap::CellMap()))
        if (w.table->routine == cellmap::Routine::BusinessRecord)
            written << w.cell;
    QCOMPARE(written.size(), 94);
    QCOMPARE(written, expectedCells);
}

void BusinessRecordTest::emptyContractingPartyEmptiesTheOwnerBlock()
{
    OutputFixture f(1);
    QVariantMap empty;
    for (const QString& column : numbered("Name", 1, 5))
        empty.insert(column, QString(""));
    storeGyoumu(f, empty);
    auto book = output(f);
    const xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    // the outline wrote the owner there first; the business record's empty party stays
    for (int i = 0; i < 5; ++i) {
        QVERIFY(data.cell(QStringLiteral("J%1").arg(43 + i)).isEmpty());
        QVERIFY(data.cell(QStringLiteral("E%1").arg(557 + i)).isEmpty());
    }
    // the owner's own cells keep the owner
    QCOMPARE(data.cell("D44").text, f.value("Name7"));
}

void BusinessRecordTest::amountsAsHeld()
{
    // column, stored value, cell, what the cell holds ("" empty)
    struct Case {
        QString column;
        QVariant stored;
        QString cell;
        QString shown;
    };
    const QList<Case> cases{
        {"Yosan1", QVariant(), "E595", ""},
        {"Keiy1", QStringLiteral("1,200,000"), "G595", "1,200,000"},
        {"Ed1", QStringLiteral("１２０，０００"), "I595", "１２０，０００"},
        {"Yosan6", QStringLiteral(" 5000 "), "E600", " 5000 "},
        {"Ttl7", QVariant(), "K601", ""},
        {"Ttl1", QString(""), "K595", ""},
    };
    OutputFixture f(1);
    QVariantMap values;
    for (const Case& c : cases)
        values.insert(c.column, c.stored);
    storeGyoumu(f, values);
    QVERIFY(f.ctx().project.record.GyoumuRecord.get("Yosan1").isNull()); // the Null is kept
    auto book = output(f);
    QVERIFY(Prompt::asked().isEmpty());
    const xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    for (const Case& c : cases)
        QVERIFY2(holdsText(data, c.cell, c.shown), qPrintable(c.cell + ": " + data.cell(c.cell).toString()));
}

void BusinessRecordTest::serviceTypeLine_data()
{
    // the five flags as stored (SQL literals), the ticks read from them
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QList<bool>>("ticked");
    QTest::newRow("none") << QStringList{"0", "0", "0", "0", "0"} << QList<bool>{false, false, false, false, false};
    QTest::newRow("all") << QStringList{"1", "1", "1", "1", "1"} << QList<bool>{true, true, true, true, true};
    QTest::newRow("first and fourth") << QStringList{"1", "0", "0", "1", "0"}
                                      << QList<bool>{true, false, false, true, false};
    // ticked as the business record sheet shows it: by any number but 0
    QTest::newRow("-1 and 2") << QStringList{"-1", "0", "2", "0", "1"} << QList<bool>{true, false, true, false, true};
    // a flag that holds no number is not ticked, and the output goes on
    QTest::newRow("no numbers") << QStringList{"'abc'", "''", "1", "'x1'", "2"}
                                << QList<bool>{false, false, true, false, true};
}

void BusinessRecordTest::serviceTypeLine()
{
    QFETCH(QStringList, stored);
    QFETCH(QList<bool>, ticked);
    OutputFixture f(1);
    QString set;
    for (int i = 0; i < 5; ++i)
        set += QStringLiteral("%1Shu%2 = %3").arg(i ? ", " : "").arg(i + 1).arg(stored[i]);
    db::Database("kakunin").exec("UPDATE GYOUMU SET " + set + " WHERE B_ID = ?",
                                 {f.ctx().project.CurrentProjectKey.B_ID});
    QCOMPARE(LoadProjectRecord(f.ctx().project, f.ctx().project.CurrentProjectKey.B_ID), 0);

    auto book = output(f);
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    const xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    const QString line = data.cell("D565").text;
    QCOMPARE(line, serviceLine(ticked));
    QCOMPARE(line.count(QChar(0x3000)), 8);
    // the output went on to its end: the parties and the record book are written
    QVERIFY(holdsText(data, "K610", QStringLiteral("GYOUMU・Tan7・1")));
    QVERIFY(!data.cell("G1719").isEmpty());
}

void BusinessRecordTest::recordBookRows()
{
    OutputFixture f(1);
    // a template whose record-book rows carry something: every row must be written over
    QMap<QString, QString> stale;
    for (int r = 1630; r <= 1719; ++r)
        for (const char* c : {"C", "D", "E", "F", "G"})
            stale.insert(QStringLiteral("%1%2").arg(c).arg(r), QStringLiteral("前の値"));
    putIntoTemplate(f, stale);
    // items 1 and 90 filled, every other item empty
    const qint64 key = f.ctx().project.CurrentProjectKey.B_ID;
    db::Database book(project::RecordBookDatabase);
    book.exec(QStringLiteral("UPDATE %1 SET F_STR01 = '', F_STR02 = '', F_STR03 = '', F_STR04 = '', "
                             "F_STR05 = '' WHERE F_INT01 = ?").arg(project::RecordBookTable),
              {key});
    const QList<db::Record> items = book.records(project::RecordBookTable, "F_INT01 = ?", {key});
    QCOMPARE(items.size(), 90);
    const QStringList first{"見積書提出", "2024", "4", "1", "初回打合せ　概算見積"};
    const QStringList last{"監理報告書", "令和7", "12", "25", " 提出済 "};
    for (const auto& [row, values] : {qMakePair(items.first(), first), qMakePair(items.last(), last)}) {
        QVariantMap m;
        for (int k = 0; k < 5; ++k)
            m.insert(QStringLiteral("F_STR0%1").arg(k + 1), values[k]);
        book.update(project::RecordBookTable, row.num("ID"), m);
    }
    QCOMPARE(LoadProjectRecord(f.ctx().project, key), 0);

    auto out = output(f);
    const xlsx::Sheet& data = out->requireSheet(cellmap::DataSheetName);
    const QStringList columns{"C", "D", "E", "F", "G"};
    for (int r = 1630; r <= 1719; ++r)
        for (int k = 0; k < 5; ++k) {
            const QString a1 = columns[k] + QString::number(r);
            const QString expected = r == 1630 ? first[k] : r == 1719 ? last[k] : QString();
            QVERIFY2(holdsText(data, a1, expected), qPrintable(a1 + ": " + data.cell(a1).toString()));
        }
    QVERIFY(data.cell("C1720").isEmpty());
}

QTEST_MAIN(BusinessRecordTest)
#include "tst_businessrecord.moc"
