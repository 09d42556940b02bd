// The construction notice, the inspection application and the power of attorney on the data
// sheet: option lines chosen by their chains, composed values and the removal block. Each
// case stores its values in the project's rows of a real database in a temporary
// application folder, loads the project as the main window does before an output, runs the
// output and reads the workbook back.
#include "outputfixture.h"

#include "output/cells_construction.h"
#include "output/fixedlines.h"
#include "platform/prompt.h"
#include "project/projectstore.h"

#include <QTest>

namespace fl = fixedlines;

namespace {

// A test project, output with values of its own stored first.
struct NoticeOutput {
    fixture::OutputFixture f;
    std::unique_ptr<xlsx::Workbook> book;

    // Stores values into the project's row of each table named, loads the project again,
    // outputs it and returns the data sheet written.
    xlsx::Sheet& run(const QMap<QString, QVariantMap>& rows)
    {
        db::Database kakunin("kakunin");
        for (auto it = rows.begin(); it != rows.end(); ++it)
            for (const auto& [record, n] : fixture::allRecords(f.ctx().project.record))
                if (record->def()->name == it.key() && !it.value().isEmpty())
                    kakunin.update(it.key(), record->num("ID"), it.value());
        if (LoadProjectRecord(f.ctx().project, f.ctx().project.CurrentProjectKey.B_ID) != 0)
            qFatal("the test project does not load");
        OutputApplication(f.ctx(), 0);
        if (!Prompt::asked().isEmpty())
            qFatal("the output asked: %s", qPrintable(Prompt::last().text));
        book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
        return book->requireSheet(cellmap::DataSheetName);
    }
};

// A cell's value as a QVariant: a QString for text ("" for an empty cell), a double for a number.
QVariant valueOf(const xlsx::Sheet& sheet, const QString& a1)
{
    const xlsx::CellValue v = sheet.cell(a1);
    if (v.type == xlsx::CellValue::Number)
        return v.number;
    return v.type == xlsx::CellValue::Empty ? QString("") : v.text;
}

// Compares the cells expected with the sheet, naming every cell that differs.
QStringList differences(const xlsx::Sheet& sheet, const QVariantMap& expected)
{
    QStringList out;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QVariant got = valueOf(sheet, it.key());
        if (got.typeId() != it.value().typeId() || got != it.value())
            out << QStringLiteral("%1: %2 %3, expected %4 %5")
                       .arg(it.key(), got.typeName(), got.toString(), it.value().typeName(), it.value().toString());
    }
    return out;
}

// The code points of a text, for messages that show blanks and widths.
QString codePoints(const QString& s)
{
    QStringList out;
    for (const char32_t c : s.toUcs4())
        out << QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return out.join(' ');
}

// Every option line of the construction notice unmarked and every use box 0: a KOUJI row
// with nothing ticked.
QVariantMap nothingTicked()
{
    QVariantMap out;
    const QString left[] = {"D", "F", "H"}, right[] = {"E", "G", "I"};
    for (int b = 0; b < 3; ++b) {
        out.insert(right[b] + "430", fl::MultipleUses);
        for (int i = 0; i < 7; ++i) {
            out.insert(left[b] + QString::number(431 + i), fl::UseLines[i]);
            out.insert(right[b] + QString::number(431 + i), 0.0);
        }
        for (int i = 0; i < 6; ++i)
            out.insert(right[b] + QString::number(439 + i), fl::StructureLines[i]);
    }
    out.insert("G449", fl::NewWork);
    out.insert("G450", fl::OtherWork);
    out.insert("G457", fl::Funding);
    out.insert("G458", fl::OtherFunding);
    out.insert("G465", fl::Method);
    for (int t = 0; t < 3; ++t)
        out.insert(QStringLiteral("G%1").arg(470 + t), fl::DwellingTypes[t]);
    out.insert("G476", fl::Tenure);
    return out;
}

QVariantMap ticks(std::initializer_list<std::pair<const char*, int>> values)
{
    QVariantMap out;
    for (const auto& [column, value] : values)
        out.insert(QString::fromLatin1(column), value);
    return out;
}

QVariantMap cells(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantMap out;
    for (const auto& [cell, value] : values)
        out.insert(QString::fromLatin1(cell), value);
    return out;
}

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

const QStringList RemovalCells{"D484", "D488", "D492", "D494", "E496", "E501", "E503", "D506",
                               "D507", "D508", "D509", "D511", "D514", "G516", "G517", "G518"};
const QStringList RemovalColumns{"Gen1",  "Kouz1", "Ksu1",  "Jsu1",  "Riyou2", "Men1",   "HyoukaGaku", "Seko1",
                                 "Seko2", "Seko3", "Seko4", "Basho1", "Day1",  "Youto7", "Youto8",     "Youto9"};

} // namespace

class NoticeCellsTest : public QObject {
    Q_OBJECT
private slots:
    void noticeOptionLines_data();
    void noticeOptionLines();
    void mainUsesAndFigures();
    void centredFigure_data();
    void centredFigure();
    void removalBlock_data();
    void removalBlock();
    void inspectionKind_data();
    void inspectionKind();
    void inspectionOutline();
    void attorneyScope_data();
    void attorneyScope();
    void fixedLinesKeepTheirCharacters();
};

void NoticeCellsTest::noticeOptionLines_data()
{
    // ticked columns of the KOUJI row -> the cells that differ from the row with nothing ticked
    QTest::addColumn<QVariantMap>("ticked");
    QTest::addColumn<QVariantMap>("changed");
    // an emptied number of the dwelling part is the number 0
    QTest::newRow("nothing ticked, Ban4 emptied") << QVariantMap{{"Ban4", ""}} << cells({{"D447", 0.0}});
    QTest::newRow("one use of building 1")
        << ticks({{"YoutoCHK03", 1}}) << cells({{"D433", fl::UseLinesMarked[2]}, {"E433", 1.0}});
    QTest::newRow("two uses of building 2: several uses")
        << ticks({{"YoutoCHK11", 1}, {"YoutoCHK17", 1}})
        << cells({{"F431", fl::UseLinesMarked[0]}, {"F437", fl::UseLinesMarked[6]}, {"G431", 1.0},
                  {"G437", 1.0}, {"G430", fl::MultipleUsesMarked}});
    // a grey box (2) and a stray -1 are written as held but mark nothing, and do not make
    // a row of several uses
    QTest::newRow("building 3: 2 and -1 are not ticked")
        << ticks({{"YoutoCHK21", 2}, {"YoutoCHK22", -1}, {"YoutoCHK23", 1}, {"KouzoCHK21", 2}, {"KouzoCHK22", -1}})
        << cells({{"H433", fl::UseLinesMarked[2]}, {"I431", 2.0}, {"I432", -1.0}, {"I433", 1.0}});
    QTest::newRow("structures: each line by its own box")
        << ticks({{"KouzoCHK01", 1}, {"KouzoCHK06", 1}, {"KouzoCHK14", 1}, {"KouzoCHK25", 1}})
        << cells({{"E439", fl::StructureLinesMarked[0]}, {"E444", fl::StructureLinesMarked[5]},
                  {"G442", fl::StructureLinesMarked[3]}, {"I443", fl::StructureLinesMarked[4]}});
    QTest::newRow("Kin1 with Kin5") << ticks({{"Kin1", 1}, {"Kin5", 1}}) << cells({{"G457", fl::FundingMarked[0]}});
    QTest::newRow("Kin5 alone") << ticks({{"Kin5", 1}}) << cells({{"G458", fl::OtherFundingMarked}});
    QTest::newRow("Kin2 with Kin3; Kin1 grey")
        << ticks({{"Kin1", 2}, {"Kin2", 1}, {"Kin3", 1}}) << cells({{"G457", fl::FundingMarked[1]}});
    QTest::newRow("Kin4") << ticks({{"Kin4", 1}}) << cells({{"G457", fl::FundingMarked[3]}});
    QTest::newRow("Betu10 with Betu12 and Betu21")
        << ticks({{"Betu10", 1}, {"Betu12", 1}, {"Betu21", 1}}) << cells({{"G449", fl::NewWorkMarked[1]}});
    QTest::newRow("Betu10 with Betu11 and Betu13")
        << ticks({{"Betu10", 1}, {"Betu11", 1}, {"Betu13", 1}}) << cells({{"G449", fl::NewWorkMarked[0]}});
    QTest::newRow("Betu10 with Betu21 only: nothing") << ticks({{"Betu10", 1}, {"Betu21", 1}}) << QVariantMap{};
    QTest::newRow("Betu22 without Betu10") << ticks({{"Betu22", 1}}) << cells({{"G450", fl::OtherWorkMarked[1]}});
    QTest::newRow("Betu21, Betu22; Betu20 not asked")
        << ticks({{"Betu20", 0}, {"Betu21", 1}, {"Betu22", 1}}) << cells({{"G450", fl::OtherWorkMarked[0]}});
    QTest::newRow("Betu13 without Betu10: nothing") << ticks({{"Betu13", 1}}) << QVariantMap{};
    QTest::newRow("Betu10 grey with Betu13 and Betu22")
        << ticks({{"Betu10", 2}, {"Betu13", 1}, {"Betu22", 1}}) << cells({{"G450", fl::OtherWorkMarked[1]}});
    QTest::newRow("Kouhou2 with Kouhou3") << ticks({{"Kouhou2", 1}, {"Kouhou3", 1}}) << cells({{"G465", fl::MethodMarked[1]}});
    QTest::newRow("Kouhou1 -1, Kouhou3") << ticks({{"Kouhou1", -1}, {"Kouhou3", 1}}) << cells({{"G465", fl::MethodMarked[2]}});
    QTest::newRow("Shurui11 and Shurui21 with Shurui23: nothing")
        << ticks({{"Shurui11", 1}, {"Shurui21", 1}, {"Shurui23", 1}}) << QVariantMap{};
    QTest::newRow("Shurui11 with Shurui12 and Shurui32")
        << ticks({{"Shurui11", 1}, {"Shurui12", 1}, {"Shurui32", 1}}) << cells({{"G470", fl::DwellingTypesMarked[0][0]}});
    QTest::newRow("Shurui21 with Shurui24") << ticks({{"Shurui21", 1}, {"Shurui24", 1}})
                                            << cells({{"G471", fl::DwellingTypesMarked[1][2]}});
    QTest::newRow("その他の住宅, 長屋建住宅") << ticks({{"Shurui33", 1}})
                                              << cells({{"G472", fl::DwellingTypesMarked[2][1]}});
    QTest::newRow("その他の住宅 with its own box, 共同住宅") << ticks({{"Shurui31", 1}, {"Shurui34", 1}})
                                                             << cells({{"G472", fl::DwellingTypesMarked[2][2]}});
    QTest::newRow("Shurui11 grey: その他の住宅") << ticks({{"Shurui11", 2}, {"Shurui13", 1}, {"Shurui32", 1}})
                                                 << cells({{"G472", fl::DwellingTypesMarked[2][0]}});
    QTest::newRow("RiyouKan3 with RiyouKan4") << ticks({{"RiyouKan3", 1}, {"RiyouKan4", 1}})
                                              << cells({{"G476", fl::TenureMarked[2]}});
    QTest::newRow("RiyouKan1") << ticks({{"RiyouKan1", 1}}) << cells({{"G476", fl::TenureMarked[0]}});
}

void NoticeCellsTest::noticeOptionLines()
{
    QFETCH(QVariantMap, ticked);
    QFETCH(QVariantMap, changed);
    NoticeOutput out;
    const xlsx::Sheet& sheet = out.run({{"KOUJI", ticked}});
    QVariantMap expected = nothingTicked();
    expected.insert(changed);
    const QStringList wrong = differences(sheet, expected);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
}

void NoticeCellsTest::mainUsesAndFigures()
{
    NoticeOutput out;
    const xlsx::Sheet& sheet = out.run(
        {{"KOUJI", {{"Youto1", "08010"}, {"Youto2", ""}, {"Youto3", "１２"}, {"Ban4", "12"},
                    {"Ko1", "3"}, {"Ko2", "12"}, {"Ko3", ""}, {"Ko4", "1,000"},
                    {"Gou1", "123.45"}, {"Gou2", "12345678901"}, {"Gou3", "12"}, {"Gou4", "８０．５"}}}});

    // the code between full-width brackets and two full-width blanks each side; two
    // half-width blanks in place of an empty code
    const QString open = QString::fromUcs4(U"\uFF08\u3000\u3000"), close = QString::fromUcs4(U"\u3000\u3000\uFF09");
    for (const auto& [cell, code] : {std::pair{"E424", QStringLiteral("08010")},
                                     std::pair{"E425", QStringLiteral("\u0020\u0020")},
                                     std::pair{"E426", QStringLiteral("１２")}}) {
        const QString got = sheet.cell(cell).text;
        QVERIFY2(got == open + code + close, qPrintable(QStringLiteral("%1: %2").arg(cell, codePoints(got))));
    }
    QCOMPARE(sheet.cell("D447").type, xlsx::CellValue::Number);
    QCOMPARE(sheet.cell("D447").number, 12.0);

    // the counts in slots of 9, 10, 9 and 10 characters: "3" and "12" with four blanks each
    // side, the empty figure as nine blanks, "1,000" with three before and two after
    const QString d = QStringLiteral("戸）"), a = QStringLiteral("㎡）"), o = QStringLiteral("（ ");
    QCOMPARE(sheet.cell("E478").text, o + blanks(4) + "3" + blanks(4) + d + o + blanks(4) + "12" + blanks(4) + d + o +
                                          blanks(9) + d + o + blanks(3) + "1,000" + blanks(2) + d);
    // areas: 123.45 (d 3), a figure wider than its slot, 12 (d 7), four full-width characters
    QCOMPARE(sheet.cell("E480").text, o + blanks(1) + "123.45" + blanks(2) + a + o + "12345678901" + a + o + blanks(3) +
                                          "12" + blanks(4) + a + o + blanks(3) + QStringLiteral("８０．５") + blanks(3) + a);
    QCOMPARE(codePoints(sheet.cell("E480").text.right(2)), QStringLiteral("33A1 FF09"));

}

void NoticeCellsTest::centredFigure_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // d = width - characters; after = d / 2 rounded half to even, before = d - after
    QTest::newRow("d 5") << "1,000" << 10 << 3 << 2;
    QTest::newRow("d 7") << "12" << 9 << 3 << 4;
    QTest::newRow("d 1") << "123456789" << 10 << 1 << 0;
    QTest::newRow("d 0") << "123456789" << 9 << 0 << 0;
    QTest::newRow("d -1") << "1234567890" << 9 << 0 << 0;
    QTest::newRow("d -3") << "123456789012" << 9 << 0 << 0;
    QTest::newRow("full-width characters count one") << "８０" << 10 << 4 << 4;
}

void NoticeCellsTest::centredFigure()
{
    QFETCH(QString, value);
    QFETCH(int, width);
    QFETCH(int, before);
    QFETCH(int, after);
    QString text = QStringLiteral("（ 1 戸）");
    AppendCenteredFigure(text, value, width, 0);
    QCOMPARE(text, "（ 1 戸）（ " + blanks(before) + value + blanks(after) + "戸）");
    QString area;
    AppendCenteredFigure(area, value, width, 2);
    QCOMPARE(area, "（ " + blanks(before) + value + blanks(after) + "㎡）");
}

void NoticeCellsTest::removalBlock_data()
{
    QTest::addColumn<int>("jokyoChk2");
    QTest::addColumn<bool>("written");
    QTest::newRow("無し: emptied") << 0 << false;
    QTest::newRow("有り") << -1 << true;
    QTest::newRow("有り stored as 1") << 1 << true;
}

void NoticeCellsTest::removalBlock()
{
    QFETCH(int, jokyoChk2);
    QFETCH(bool, written);
    NoticeOutput out;
    // the template as an office may have filled it: the removal cells hold old values
    {
        auto tmpl = xlsx::Workbook::open(out.f.app.path("確認申請.xlsx"));
        for (const QString& cell : RemovalCells)
            tmpl->requireSheet(cellmap::DataSheetName).setText(cell, "前の値");
        tmpl->save();
    }
    // the row keeps its removal data whichever option is chosen
    const xlsx::Sheet& sheet = out.run({{"KOUJI", {{"JokyoChk1", jokyoChk2 == 0 ? -1 : 0}, {"JokyoChk2", jokyoChk2}}}});
    const db::Record& row = out.f.ctx().project.record.KoujiRecord;
    for (int i = 0; i < RemovalCells.size(); ++i) {
        QVERIFY(!row.text(RemovalColumns[i]).isEmpty());
        const QString expected = written ? row.text(RemovalColumns[i]) : QString();
        QVERIFY2(sheet.cell(RemovalCells[i]).text == expected, qPrintable(RemovalCells[i]));
        QCOMPARE(sheet.cell(RemovalCells[i]).isEmpty(), !written);
    }
    QCOMPARE(db::Database("kakunin").selectOne("SELECT Gen1 FROM KOUJI")->text("Gen1"), row.text("Gen1"));
}

void NoticeCellsTest::inspectionKind_data()
{
    QTest::addColumn<QVariantMap>("shin");
    QTest::addColumn<QString>("e336");
    QTest::addColumn<QString>("e337");
    QTest::addColumn<double>("e335");
    QTest::newRow("none ticked") << QVariantMap{} << fl::InspectNoBuildingItem << fl::InspectStructureArticle2 << 5.0;
    QTest::newRow("Shin1") << ticks({{"Shin1", 1}}) << fl::InspectBuilding << fl::InspectNoStructureItem << 0.0;
    QTest::newRow("Shin2") << ticks({{"Shin2", 1}}) << fl::InspectLift << fl::InspectNoStructureItem << 1.0;
    QTest::newRow("Shin3") << ticks({{"Shin3", 1}}) << fl::InspectOtherEquipment << fl::InspectNoStructureItem << 2.0;
    QTest::newRow("Shin4") << ticks({{"Shin4", 1}}) << fl::InspectNoBuildingItem << fl::InspectStructureLift << 3.0;
    QTest::newRow("Shin5") << ticks({{"Shin5", 1}}) << fl::InspectNoBuildingItem << fl::InspectStructureArticle1 << 4.0;
    QTest::newRow("Shin1 with Shin4") << ticks({{"Shin1", 1}, {"Shin4", 1}}) << fl::InspectBuilding
                                      << fl::InspectNoStructureItem << 0.0;
    QTest::newRow("Shin6 is not asked") << ticks({{"Shin6", 1}}) << fl::InspectNoBuildingItem
                                        << fl::InspectStructureArticle2 << 5.0;
    QTest::newRow("-1 and 2 are not ticked") << ticks({{"Shin1", -1}, {"Shin2", 2}, {"Shin3", 1}})
                                             << fl::InspectOtherEquipment << fl::InspectNoStructureItem << 2.0;
}

void NoticeCellsTest::inspectionKind()
{
    QFETCH(QVariantMap, shin);
    QFETCH(QString, e336);
    QFETCH(QString, e337);
    QFETCH(double, e335);
    NoticeOutput out;
    const xlsx::Sheet& sheet = out.run({{"KANRYOU", shin}});
    const QStringList wrong = differences(sheet, {{"E336", e336}, {"E337", e337}, {"E335", e335}});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
}

void NoticeCellsTest::inspectionOutline()
{
    NoticeOutput out;
    const QString long41 = QString(41, QChar(0x5EFA)); // 41 × 建
    const xlsx::Sheet& sheet = out.run({{"KANRYOU",
                                         {{"Gou2", "H18確認建築000123"}, {"Kai3", ""}, {"Kai5", "abc"}, {"Kai7", "abcde"},
                                          {"Kai9", long41}, {"Kai13", "基礎配筋"}, {"Kai15", QString(40, 'x')}}}});
    const QString gou2 = QStringLiteral("H18確認建築000123");
    const QStringList wrong = differences(
        sheet, {{"E344", gou2},
                {"F344", gou2},
                {"G344", QString::fromUcs4(U"\u7B2C\u3000") + gou2 + QString::fromUcs4(U"\u3000\u53F7")},
                // centred in 40: an empty field 20 blanks each side, 37 / 2 and 35 / 2 both
                // round to 18, a field wider than 40 gets none
                {"G359", "（" + blanks(40) + "）"},
                {"G360", "（" + blanks(18) + "abc" + blanks(18) + "）"},
                {"G361", "（" + blanks(18) + "abcde" + blanks(18) + "）"},
                {"G362", "（" + long41 + "）"},
                {"G365", "（" + blanks(18) + QStringLiteral("基礎配筋") + blanks(18) + "）"},
                {"G366", "（" + QString(40, 'x') + "）"},
                // the inspected floor area in place of the site's total floor area
                {"G128", QStringLiteral("KANRYOU・Men1・1")}});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    QCOMPARE(out.f.ctx().project.record.ShikichiRecord.text("Men4"), QStringLiteral("SHIKICHI・Men4・1"));
}

void NoticeCellsTest::attorneyScope_data()
{
    QTest::addColumn<QVariantMap>("inin");
    QTest::addColumn<QString>("d520");
    // nothing chosen delegates nothing: every box stays empty
    QTest::newRow("nothing chosen") << QVariantMap{} << fl::AttorneyNone;
    QTest::newRow("Inin1") << ticks({{"Inin1", -1}}) << fl::AttorneyConfirmation;
    QTest::newRow("Inin2") << ticks({{"Inin2", -1}}) << fl::AttorneyInterim;
    QTest::newRow("Inin3") << ticks({{"Inin3", -1}}) << fl::AttorneyCompletion;
    QTest::newRow("Inin1 with Inin2") << ticks({{"Inin1", -1}, {"Inin2", -1}}) << fl::AttorneyConfirmation;
    QTest::newRow("Inin2 stored as 1") << ticks({{"Inin2", 1}}) << fl::AttorneyInterim;
    QTest::newRow("Inin3 stored as 1") << ticks({{"Inin3", 1}}) << fl::AttorneyCompletion;
}

void NoticeCellsTest::attorneyScope()
{
    QFETCH(QVariantMap, inin);
    QFETCH(QString, d520);
    NoticeOutput out;
    const xlsx::Sheet& sheet = out.run({{"ININ", inin}});
    QVERIFY2(sheet.cell("D520").text == d520, qPrintable(codePoints(sheet.cell("D520").text)));
}

void NoticeCellsTest::fixedLinesKeepTheirCharacters()
{
    // the option lines are compared with the fixed lines above; here a few of those lines,
    // spelled by code point, show that no edit changed a blank's width, a mark or a bracket
    QCOMPARE(codePoints(fl::TenureMarked[1].left(14)),
             codePoints(QString::fromUcs4(U"\uFF08 (1) \u6301\u5BB6 \u3000\uFF09  \uFF08")));
    QCOMPARE(codePoints(fl::TenureMarked[1].mid(14, 12)),
             codePoints(QString::fromUcs4(U"\u25CF(2) \u8CB8\u5BB6  \u3000\uFF09 ")));
    QCOMPARE(codePoints(fl::StructureLinesMarked[4]),
             codePoints(QString::fromUcs4(U"\u25CF(5)\uFF7A\uFF9D\uFF78\uFF98\uFF70\uFF84\uFF8C\uFF9E\uFF9B\uFF6F\uFF78\u9020")));
    QCOMPARE(codePoints(fl::MultipleUsesMarked), codePoints(QString::fromUcs4(U"\uFF08   \u25CF\u591A\u7528\u9014     \uFF09")));
    QCOMPARE(codePoints(fl::NewWorkMarked[1].mid(13, 9)), codePoints(QStringLiteral("\u65B0\u7BC9   \u25CF(2)")));
    // the inspection lines: full-width blanks but one half-width blank before the third item
    QCOMPARE(codePoints(fl::InspectLift.mid(24, 5)), codePoints(QString::fromUcs4(U"\u3000\u3000\u3000\u3000 ")));
    QCOMPARE(codePoints(fl::InspectLift.left(12)),
             codePoints(QString::fromUcs4(U"\u3000\u25A1\u5EFA\u7BC9\u7269\u3000\u3000\u3000\u3000\u3000\u3000\u3000")));
    QCOMPARE(codePoints(fl::AttorneyCompletion),
             codePoints(QString::fromUcs4(U"\u25A1\u3000\u5EFA\u7BC9\u78BA\u8A8D\u3000\u3000\u3000\u25A1\u3000\u4E2D\u9593"
                                          U"\u691C\u67FB\u3000\u3000\u3000\u3000\u25A0\u3000\u5B8C\u4E86\u691C\u67FB")));
}

QTEST_MAIN(NoticeCellsTest)
#include "tst_noticecells.moc"
