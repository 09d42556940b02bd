// The parties, the owner and the building on the data sheet: the composed registration
// lines with and without their fields, the owner's kind and industry as option lines
// (exact matches only, one mark at most), texts written exactly as held, and the fixed
// lines kept to their characters.
#include "outputrun.h"
#include "workbookprobe.h"

#include "output/fixedlines.h"

#include <QTest>

using fixture::OutputFixture;

namespace {

using CellTexts = QMap<QString, QString>;

// The unmarked lines of G416 and G417-G420.
const QString kOwnerKinds = QStringLiteral(" (1)国    (2)都道府県    (3)市町村    (4)会社    (5)会社でない団体    (6)個人");
// The four industry option cells in line order; entry i pairs with kIndustryLines[i], so a test
// can compare every cell with its unmarked line except the one expected to carry the mark.
const QStringList kIndustryCells{"G417", "G418", "G419", "G420"};
// The unmarked industry lines hold 4, 5, 3 and 3 items, 15 in all, the count
// fixedLinesKeepTheirCharacters checks against fixedlines::Industries.
const QStringList kIndustryLines{
    QStringLiteral(" (1)農林水産業   (2)鉱業、建設業   (3)製造業     (4)電気・ガス・熱供給・水道業"),
    QStringLiteral(" (5)情報通信業   (6)運輸業     (7)卸売・小売業   (8)金融・保険業   (9)不動産業"),
    QStringLiteral(" (10)飲食店、宿泊業     (11)医療、福祉       (12)教育、学習支援業"),
    QStringLiteral(" (13)その他サービス業   (14)国家公務、地方公務       (15)他に分類されないもの")};

} // namespace

// Lets QTest::addColumn and QFETCH carry a QMap<QString, QString> of expected cell texts as one
// data column.
Q_DECLARE_METATYPE(CellTexts)

class OutlineCellsTest : public QObject {
    Q_OBJECT
private slots:
    void composedLinesKeepTheirFixedParts_data();
    void composedLinesKeepTheirFixedParts();
    void ownerKindMarksAnExactMatch_data();
    void ownerKindMarksAnExactMatch();
    void industryMarksOneLine_data();
    void industryMarksOneLine();
    void textsAreWrittenAsHeld();
    void fixedLinesKeepTheirCharacters();
};

// Two rows: every registration field empty, and every field filled with values that would show any
// trimming or rewriting, such as blanks at either end, full-width digits, and a number that
// already starts with 第 (it gives 第第678号).
void OutlineCellsTest::composedLinesKeepTheirFixedParts_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<CellTexts>("cells");
    QVariantMap empty;
    // Each of the 21 columns is written as an empty string rather than left out, so that no value
    // the fixture stored stays in the row.
    for (const char* c : {"Kyu1", "Tiji1", "Gou1", "Kyu2", "Tiji2", "Gou2", "Kyu3", "Tiji3", "Gou3", "Kyu4",
                          "Tiji4", "Gou4", "Kyu5", "Tiji5", "Gou5", "Kyu6", "Tiji6", "Gou6", "Kyoka1",
                          "Toku1", "Gou7"})
        empty.insert(c, QString(""));
    // the fixed parts alone, run together; every blank in them is full-width
    QTest::newRow("every field empty")
        << empty
        << CellTexts{{"D3", QStringLiteral("建築士事務所\u3000知事登録\u3000第号")},
                     {"D10", QStringLiteral("建築士\u3000登録\u3000第号")},
                     {"D15", QStringLiteral("建築士\u3000登録\u3000第号")},
                     {"D19", QStringLiteral("建築士事務所\u3000知事登録\u3000第号")},
                     {"D25", QStringLiteral("建築士\u3000登録\u3000第号")},
                     {"D27", QStringLiteral("建築士事務所\u3000知事登録\u3000第号")},
                     {"D60", QStringLiteral("建設業の許可\u3000\u3000第\u3000号")},
                     {"F3", ""}, {"G60", ""}};
    // The F, G and H cells of rows 3, 15 and 60 also receive the fields singly, so a filled row is
    // checked both composed and apart.
    QVariantMap filled{{"Kyu1", "一級"},  {"Tiji1", "東京都"},   {"Gou1", "12345"},
                       {"Kyu2", "二級"},  {"Tiji2", "大臣"},     {"Gou2", "第678"},
                       {"Kyu3", " 木造"}, {"Tiji3", "神奈川県 "}, {"Gou3", "１２"},
                       {"Kyu4", "一級"},  {"Tiji4", "埼玉県"},   {"Gou4", "(い)3"},
                       {"Kyu5", "一級"},  {"Tiji5", "大臣"},     {"Gou5", "5"},
                       {"Kyu6", "二級"},  {"Tiji6", "千葉県"},   {"Gou6", "6"},
                       {"Kyoka1", "東京都知事"}, {"Toku1", "般-"}, {"Gou7", "1234"}};
    // the fields between the fixed parts exactly as held, blanks and widths included
    QTest::newRow("every field filled")
        << filled
        << CellTexts{{"D3", QStringLiteral("一級建築士事務所\u3000東京都知事登録\u3000第12345号")},
                     {"D10", QStringLiteral("二級建築士\u3000大臣登録\u3000第第678号")},
                     {"D15", QStringLiteral(" 木造建築士\u3000神奈川県 登録\u3000第１２号")},
                     {"D19", QStringLiteral("一級建築士事務所\u3000埼玉県知事登録\u3000第(い)3号")},
                     {"D25", QStringLiteral("一級建築士\u3000大臣登録\u3000第5号")},
                     {"D27", QStringLiteral("二級建築士事務所\u3000千葉県知事登録\u3000第6号")},
                     {"D60", QStringLiteral("建設業の許可\u3000東京都知事\u3000第\u3000般-1234号")},
                     {"F3", "一級"}, {"G3", "東京都"}, {"H3", "12345"},
                     {"F15", " 木造"}, {"G15", "神奈川県 "}, {"H15", "１２"},
                     {"F60", "東京都知事"}, {"G60", "般-"}, {"H60", "1234"}};
}

// Stores one GAIYOU row, outputs the project and compares each expected cell; the failure message
// shows the text actually found.
void OutlineCellsTest::composedLinesKeepTheirFixedParts()
{
    QFETCH(QVariantMap, values);
    QFETCH(CellTexts, cells);
    OutputFixture f;
    QVERIFY(fixture::store(f, "GAIYOU", values));
    const auto book = fixture::output(f);
    QVERIFY(book);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        QVERIFY2(fixture::textIn(*book, it.key()) == it.value(),
                 qPrintable(it.key() + ": " + fixture::textIn(*book, it.key())));
    // the designer's postcode and address are the office's
    QCOMPARE(fixture::textIn(*book, "D11"), fixture::textIn(*book, "D4"));
    // The designer's postcode and address cells repeat the office's.
    QCOMPARE(fixture::textIn(*book, "D12"), fixture::textIn(*book, "D5"));
    // Without this check, the two equalities would also pass if D4 and D5 were both empty.
    QVERIFY(!fixture::textIn(*book, "D4").isEmpty() && !fixture::textIn(*book, "D5").isEmpty());
}

// The owner's kind marks a line only when it equals one of the six kinds exactly. The mark takes
// the place of the last two of the four blanks before the kind's number, or of the single leading
// blank for (1); for example, 都道府県 turns "国    (2)" into "国  ●(2)".
void OutlineCellsTest::ownerKindMarksAnExactMatch_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("国") << "国" << "●(1)国    (2)都道府県    (3)市町村    (4)会社    (5)会社でない団体    (6)個人";
    QTest::newRow("都道府県") << "都道府県"
                           << " (1)国  ●(2)都道府県    (3)市町村    (4)会社    (5)会社でない団体    (6)個人";
    QTest::newRow("市町村") << "市町村"
                         << " (1)国    (2)都道府県  ●(3)市町村    (4)会社    (5)会社でない団体    (6)個人";
    QTest::newRow("会社") << "会社" << " (1)国    (2)都道府県    (3)市町村  ●(4)会社    (5)会社でない団体    (6)個人";
    QTest::newRow("会社でない団体") << "会社でない団体"
                                 << " (1)国    (2)都道府県    (3)市町村    (4)会社  ●(5)会社でない団体    (6)個人";
    QTest::newRow("個人") << "個人" << " (1)国    (2)都道府県    (3)市町村    (4)会社    (5)会社でない団体  ●(6)個人";
    // no exact match: the unmarked line
    QTest::newRow("trailing blank") << "会社 " << kOwnerKinds;
    QTest::newRow("full-width blank") << QStringLiteral("\u3000個人") << kOwnerKinds;
    QTest::newRow("a kind's beginning") << "会社でない" << kOwnerKinds;
    QTest::newRow("another text") << "法人" << kOwnerKinds;
    QTest::newRow("empty") << "" << kOwnerKinds;
}

// Besides the option line, the kind is written unchanged to F48 and D416, whether or not it
// matched.
void OutlineCellsTest::ownerKindMarksAnExactMatch()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    OutputFixture f;
    QVERIFY(fixture::store(f, "GAIYOU", {{"Shu1", kind}}));
    const auto book = fixture::output(f);
    QVERIFY(book);
    QCOMPARE(fixture::textIn(*book, "G416"), line);
    QCOMPARE(fixture::textIn(*book, "F48"), kind);
    QCOMPARE(fixture::textIn(*book, "D416"), kind);
}

// Each of the 15 industries marks its own item in one of G417-G420, by the same blank-for-mark
// rule as the owner's kinds. The near-miss rows expect no marked cell, which is why cell and line
// are empty.
void OutlineCellsTest::industryMarksOneLine_data()
{
    QTest::addColumn<QString>("industry");
    QTest::addColumn<QString>("cell"); // "" when no line is marked
    QTest::addColumn<QString>("line");
    const QList<std::tuple<const char*, const char*, const char*>> marked{
        {"農林水産業", "G417", "●(1)農林水産業   (2)鉱業、建設業   (3)製造業     (4)電気・ガス・熱供給・水道業"},
        {"鉱業、建設業", "G417", " (1)農林水産業 ●(2)鉱業、建設業   (3)製造業     (4)電気・ガス・熱供給・水道業"},
        {"製造業", "G417", " (1)農林水産業   (2)鉱業、建設業 ●(3)製造業     (4)電気・ガス・熱供給・水道業"},
        {"電気・ガス・熱供給・水道業", "G417",
         " (1)農林水産業   (2)鉱業、建設業   (3)製造業   ●(4)電気・ガス・熱供給・水道業"},
        {"情報通信業", "G418", "●(5)情報通信業   (6)運輸業     (7)卸売・小売業   (8)金融・保険業   (9)不動産業"},
        {"運輸業", "G418", " (5)情報通信業 ●(6)運輸業     (7)卸売・小売業   (8)金融・保険業   (9)不動産業"},
        {"卸売・小売業", "G418", " (5)情報通信業   (6)運輸業   ●(7)卸売・小売業   (8)金融・保険業   (9)不動産業"},
        {"金融・保険業", "G418", " (5)情報通信業   (6)運輸業     (7)卸売・小売業 ●(8)金融・保険業   (9)不動産業"},
        {"不動産業", "G418", " (5)情報通信業   (6)運輸業     (7)卸売・小売業   (8)金融・保険業 ●(9)不動産業"},
        {"飲食店、宿泊業", "G419", "●(10)飲食店、宿泊業     (11)医療、福祉       (12)教育、学習支援業"},
        {"医療、福祉", "G419", " (10)飲食店、宿泊業   ●(11)医療、福祉       (12)教育、学習支援業"},
        {"教育、学習支援業", "G419", " (10)飲食店、宿泊業     (11)医療、福祉     ●(12)教育、学習支援業"},
        {"その他サービス業", "G420", "●(13)その他サービス業   (14)国家公務、地方公務       (15)他に分類されないもの"},
        {"国家公務、地方公務", "G420", " (13)その他サービス業 ●(14)国家公務、地方公務       (15)他に分類されないもの"},
        {"他に分類されないもの", "G420", " (13)その他サービス業   (14)国家公務、地方公務     ●(15)他に分類されないもの"},
    };
    // The industry text doubles as the row's tag.
    for (const auto& [industry, cell, line] : marked)
        QTest::newRow(industry) << QString::fromUtf8(industry) << QString::fromUtf8(cell) << QString::fromUtf8(line);
    QTest::newRow("trailing blank") << "不動産業 " << "" << "";
    QTest::newRow("half-width comma") << "医療,福祉" << "" << "";
    QTest::newRow("an industry's beginning") << "情報通信" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void OutlineCellsTest::industryMarksOneLine()
{
    QFETCH(QString, industry);
    QFETCH(QString, cell);
    QFETCH(QString, line);
    OutputFixture f;
    QVERIFY(fixture::store(f, "GAIYOU", {{"Shu2", industry}}));
    const auto book = fixture::output(f);
    QVERIFY(book);
    // Counts ● over all four cells, so a second marked line would fail even if the expected cell
    // is right.
    int marks = 0;
    for (int i = 0; i < 4; ++i) {
        const QString held = fixture::textIn(*book, kIndustryCells[i]);
        QCOMPARE(held, kIndustryCells[i] == cell ? line : kIndustryLines[i]);
        // QString::count returns qsizetype, hence the cast.
        marks += int(held.count(u'●'));
    }
    // Exactly one mark for a listed industry, none for a near miss.
    QCOMPARE(marks, cell.isEmpty() ? 0 : 1);
    QCOMPARE(fixture::textIn(*book, "F50"), industry);
}

// Each value would change under some common conversion: full-width and half-width blanks at the
// ends, a leading "=", a leading zero, a thousands separator, a date, 1600 characters of text, a
// newline with a tab, and a leading "+".
void OutlineCellsTest::textsAreWrittenAsHeld()
{
    // nothing is trimmed, padded, converted to a number or taken for a formula, by the
    // workbook layer or by a reader of the file
    const QString longText = QStringLiteral("長い意見の本文。").repeated(200);
    const QList<QPair<QString, QString>> values{
        {"Name1", QStringLiteral("\u3000山田設計事務所 ")}, {"Name2", "=1+2"},       {"Buken", "0123"},
        {"Kin1", "1,200"},                     {"Date1", "2024/04/01"}, {"Iken", longText},
        {"Bikou", "一行目\n二行目\t"},          {"Tel4", "+81 3 1234"}};
    // The data-sheet cell each GAIYOU column is written to.
    const QMap<QString, QString> cells{{"Name1", "D2"}, {"Name2", "D9"}, {"Buken", "C40"}, {"Kin1", "E55"},
                                       {"Date1", "D72"}, {"Iken", "I72"}, {"Bikou", "C73"}, {"Tel4", "D47"}};
    OutputFixture f;
    QVariantMap stored;
    for (const auto& [column, value] : values)
        stored.insert(column, value);
    QVERIFY(fixture::store(f, "GAIYOU", stored));
    const auto book = fixture::output(f);
    QVERIFY(book);
    const QString path = f.ctx().excel.OutputBookPath;
    // The saved file is read again through the probe, apart from the workbook layer, so a
    // conversion made on saving would show up.
    const probe::RawSheet raw = probe::readSheet(path, cellmap::DataSheetName);
    for (const auto& [column, value] : values) {
        const QString a1 = cells.value(column);
        QCOMPARE(fixture::textIn(*book, a1), value);
        // A cell typed "n" would be a stored number; either a number or a formula means the text
        // was not kept as text.
        QVERIFY2(raw.cells.value(a1).formula.isEmpty() && raw.cells.value(a1).type != "n", qPrintable(a1));
        QCOMPARE(probe::cellText(path, raw, a1), value);
    }
}

// Compares the fixed lines with escapes, blank by blank, so that the width of each blank is fixed
// in the test.
void OutlineCellsTest::fixedLinesKeepTheirCharacters()
{
    // spelt by code point, so that an editor that turns a blank's width cannot change
    // both the lines and their test
    QCOMPARE(fixedlines::OwnerKindLine,
             QStringLiteral("\u0020(1)国\u0020\u0020\u0020\u0020(2)都道府県\u0020\u0020\u0020\u0020(3)市町村"
                            "\u0020\u0020\u0020\u0020(4)会社\u0020\u0020\u0020\u0020(5)会社でない団体"
                            "\u0020\u0020\u0020\u0020(6)個人"));
    QCOMPARE(fixedlines::IndustryLines.value(2),
             QStringLiteral("\u0020(10)飲食店\u3001宿泊業\u0020\u0020\u0020\u0020\u0020(11)医療\u3001福祉"
                            "\u0020\u0020\u0020\u0020\u0020\u0020\u0020(12)教育\u3001学習支援業"));
    // With every field empty, the office's registration parts join to the text expected in D3 in
    // the first row of composedLinesKeepTheirFixedParts.
    QCOMPARE(fixedlines::OfficeRegistered + fixedlines::GovernorRegisteredNo + fixedlines::RegistrationEnd,
             QStringLiteral("建築士事務所\u3000知事登録\u3000第号"));
    // The permit parts end with 第 and a full-width blank; the composed D60 line adds the fields
    // and 号 after them.
    QCOMPARE(fixedlines::ContractorPermit + fixedlines::PermitNo, QStringLiteral("建設業の許可\u3000\u3000第\u3000"));
    QCOMPARE(fixedlines::Marked, QStringLiteral("\u25cf"));
    // The counts match the 15 industry rows and the 6 owner-kind rows of the data functions above.
    QCOMPARE(fixedlines::Industries.size(), 15);
    QCOMPARE(fixedlines::OwnerKinds.size(), 6);
}

// QTEST_MAIN generates main, which runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(OutlineCellsTest)
#include "tst_outlinecells.moc"
