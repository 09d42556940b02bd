// The declared project tables against their documented column lists, and the schema that
// a fresh kakunin / anotheroption gets from them.
#include "support/testapp.h"

#include "platform/database.h"
#include "project/projecttables.h"

#include <QRegularExpression>
#include <QTest>

using db::Kind;

namespace {

// "Name:K" items, K = A AutoNumber, L whole number, B Boolean, I 16-bit integer, T text,
// N text keeping Null. "Pre1-6Suf:K" stands for Pre1Suf .. Pre6Suf.
QStringList expand(const QString& items)
{
    QStringList out;
    // The pattern splits a range item into a shortest prefix, the first and last number, a suffix
    // without digits, and the kind letter. For example, "F1Kubun60-65Disp:T" gives "F1Kubun", 60,
    // 65, "Disp" and "T", and expands to F1Kubun60Disp:T through F1Kubun65Disp:T. Items with no
    // "n-m" part, such as "ID:A" or "Name7:T", don't match and pass through unchanged.
    static const QRegularExpression range("^(.*?)(\\d+)-(\\d+)(\\D*):(\\w)$");
    for (const QString& item : items.split(' ', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = range.match(item);
        // An item that is not a range is kept as written, kind letter included.
        if (!m.hasMatch()) {
            out << item;
            continue;
        }
        // The width comes from the first number only, and rightJustified pads but never cuts. So
        // "YoutoCHK01-07" gives YoutoCHK01..YoutoCHK07, while "Kai1-16" gives Kai1..Kai9 and then
        // Kai10..Kai16 with no padding.
        const int width = int(m.captured(2).size()); // "01-07" keeps its leading zero
        // Both ends are included, so "Tosi1-6" gives six names. A range whose first number is
        // above its last gives no names at all.
        for (int n = m.captured(2).toInt(); n <= m.captured(3).toInt(); ++n)
            out << m.captured(1) + QString::number(n).rightJustified(width, '0') + m.captured(4)
                    + ':' + m.captured(5);
    }
    return out;
}

// Maps a declared column back to the letter the lists use, so kinds can be compared as text. A
// Text column that keeps Null shows as N, and any other text column as T.
QString kindLetter(const db::Column& c)
{
    switch (c.kind) {
    case Kind::AutoId: return "A";
    case Kind::Long: return "L";
    case Kind::Boolean: return "B";
    case Kind::Integer: return "I";
    case Kind::Text: return c.keepsNull ? "N" : "T";
    // "?" matches no letter in the lists, so a column of any other kind fails the comparison.
    default: return "?";
    }
}

} // namespace

class ProjectTablesTest : public QObject {
    Q_OBJECT
private slots:
    void columnsAsDocumented_data();
    void columnsAsDocumented();
    void newRowsHoldNoNull();
    void projectTableList();
};

// Each row gives a database, a table, its columns in the compact "Name:K" form, and the count
// after expansion. The count checks that the list was typed and expanded as meant before it is
// compared with the declaration.
void ProjectTablesTest::columnsAsDocumented_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<int>("count");

    QTest::newRow("GAIYOU") << "kakunin" << "GAIYOU"
        << "ID:A B_ID:L FLD:L Kouji:T Buken:T Furi1:T Furi2:T Name7:T Post6:T Addr6:T Tel4:T "
           "Shu1:T Shu2:T Kin1:T Name2:T Kyu2:T Tiji2:T Gou2:T Name1:T Kyu1:T Tiji1:T Gou1:T "
           "Post1:T Addr1:T Tel1:T Fax1:T Name3:T Kyu3:T Tiji3:T Gou3:T Post4:T Addr4:T Name4:T "
           "Tel2:T Kyu4:T Tiji4:T Gou4:T Post3:T Addr3:T Name5:T Kyu5:T Tiji5:T Gou5:T Name6:T "
           "Kyu6:T Tiji6:T Gou6:T Post5:T Addr5:T Tel3:T Name9:T Name10:T Kyoka1:T Toku1:T "
           "Gou7:T Post8:T Addr8:T Tel6:T Name11:T Name12:T Name13:T Post9:T Addr9:T Tel7:T "
           "Date1:T Iken:T Bikou:T PHOTO_FLD:T"
        << 68;
    QTest::newRow("SHIKICHI") << "kakunin" << "SHIKICHI"
        << "ID:A B_ID:L Tiban:T Jdisp:T Tosi1-6:L Bou1-3:L Sonota1:T Size1-16:T Par1-8:T "
           "Size17:T Size18:T Par9:T Par10:T Kubun:T KubunDisp:T Youto:T shubetu1-7:L Men1:T "
           "Men2:T Men3:T Par11:T Men4-19:T Par12:T Tou1:T Tou2:T Kin1:T Taka1:T Taka2:T "
           "Kai1-4:T Zou1:T Zou2:T Umu1:L Umu2:L Kubun10:L Kubun11:L Kubun12:L Kyoka10:T Day1:T "
           "Day2:T KoujiKikan:T Dai1:T Day3:T Koutei1:T Dai2:T Day4:T Koutei2:T Dai3:T Day5:T "
           "Koutei3:T Jikou10:T Bikou10:T"
        << 104;
    QTest::newRow("TATEMONOBETU") << "kakunin" << "TATEMONOBETU"
        << "ID:A B_ID:L Kubun30:T KubunDisp30:T Youto30:T Kubun31:T KubunDisp31:T Youto31:T "
           "Kubun32:T KubunDisp32:T Youto32:T Kubun33:T KubunDisp33:T Youto33:T Kubun34:T "
           "KubunDisp34:T Youto34:T shubetu31-37:L Zou31:T Zou32:T Taika30-36:L Kai30-33:T "
           "Takasa30:T Takasa31:T Setu1-5:L Setubi40:T Umu40:L Umu41:L Tokurei40-42:T "
           "Kai40-45:T Men40-60:T Yane40:T Gai40:T Ura40:T Yuka40:T Ben40-44:L Bikou40:T "
           "Bikou41:T"
        << 88;
    QTest::newRow("KAIBETU") << "kakunin" << "KAIBETU"
        << "ID:A B_ID:L T_KAI:L B_SU:L F_SU:L SU_NO:T F1Ban60:T F1Kai60:T F1Shoukei:T "
           "F1Suityoku:T F1Takasa:T F1Tenjo:T F1Kubun60-65:T F1Kubun60-65Disp:T F1Mei60-65:T "
           "F1Men60-65:T F1Bikou60:T F1Bikou61:T"
        << 38;
    // Shin1-6 are whole numbers and Kai1-16 expands to 16 text columns: 2 + 6 + 8 + 16 + 7 = 39.
    QTest::newRow("KANRYOU") << "kakunin" << "KANRYOU"
        << "ID:A B_ID:L Shin1-6:L Gou1:T Gou2:T Day1:T Tan1:T Day2:T Day3:T Kou1:T Day4:T "
           "Men1:T Kai1-16:T Bikou1:T Bikou2:T Bikou3:T Day5:T Bikou4:T Gai1:T"
        << 39;
    QTest::newRow("KOUJI") << "kakunin" << "KOUJI"
        << "ID:A B_ID:L Shubetu1:T ShuyouCHK1:L Youto1:T Youto0:T ShuyouCHK2:L Youto2:T "
           "Youto01:T ShuyouCHK3:L Youto3:T Youto02:T Ban1:T YoutoCHK01-07:L KouzoCHK01-06:L "
           "Ban2:T YoutoCHK11-17:L KouzoCHK11-16:L Ban3:T YoutoCHK21-27:L KouzoCHK21-26:L "
           "Ban4:T Betu10-13:L Betu20-22:L Kin1-5:L Kouhou1-3:L Shurui11-14:L Shurui21-24:L "
           "Shurui31-34:L RiyouKan1-4:L Ko1-4:T Gou1-4:T Gen1:T JokyoChk1:B JokyoChk2:B Kouz1:T "
           "Ksu1:T Jsu1:T Riyou2:T Men1:T HyoukaGaku:T Seko1-4:T Basho1:T Day1:T ShuyouCHK11:B "
           "Youto7:T Youto72:T ShuyouCHK12:B Youto8:T Youto82:T ShuyouCHK13:B Youto9:T "
           "Youto92:T"
        << 118;
    QTest::newRow("BOUKA") << "kakunin" << "BOUKA"
        << "ID:A B_ID:L Tel1:T Day1:T Nin1:T Time1:T Gai1:T Gai2:T Gai3:T Sonota1:T" << 10;
    QTest::newRow("ININ") << "kakunin" << "ININ" << "ID:A B_ID:L Inin1:B Inin2:B Inin3:B" << 5;
    QTest::newRow("GYOUMU") << "kakunin" << "GYOUMU"
        << "ID:A B_ID:L Name1-5:T Day1:T Shu1-5:L Kin1:T Kin2:T Day2:T Tori1-3:T Sekei1-6:T "
           "Kanri1-6:T Kou1-7:T Yosan1-7:N Keiy1-7:N Ed1-7:N Ttl1-7:N Corp1-7:T Addr1-7:T "
           "Tel1-7:T Tan1-7:T"
        << 94;
    QTest::newRow("SCHEDULE") << "kakunin" << "SCHEDULE"
        << "ID:A B_ID:L SCJ_YEAR:T SCJ_MONTH:T SCJ_DAY:T SCJ_HOUR:T SCJ_MINUT:T SCJ_KAMOKU:T "
           "SCJ_SAIMOKU:T SCJ_TITLE:T SCJ_BODY:T SCJ_SV_FLG1-10:I"
        << 21;
    // The record book table lives in anotheroption, not kakunin, and is keyed by F_INT01 instead
    // of B_ID.
    QTest::newRow("StrIntTable") << "anotheroption" << "StrIntTable"
        << "ID:A F_INT01:L F_STR01-05:T" << 7;
}

void ProjectTablesTest::columnsAsDocumented()
{
    QFETCH(QString, database);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QFETCH(int, count);

    const db::TableDef* def = db::findTable(database, table);
    QVERIFY(def);
    QStringList declared;
    for (const db::Column& c : def->columns)
        declared << c.name.toLower() + ':' + kindLetter(c);
    QStringList expected;
    // section(':', 0, 0) is the name and section(':', 1) is the kind letter.
    for (const QString& item : expand(columns))
        expected << item.section(':', 0, 0).toLower() + ':' + item.section(':', 1);
    QCOMPARE(expected.size(), count);
    // Both lists are sorted, so the declared column order is not checked here; only the set of
    // name:kind pairs is.
    declared.sort();
    expected.sort();
    QCOMPARE(declared, expected);

    // The file gets exactly these columns.
    TestApp app;
    QStringList created;
    for (const db::Row& r : db::Database(database).select("PRAGMA table_info(" + table + ")"))
        created << r.text("name").toLower();
    // The equal count, together with the per-name check below, means the file has no extra and no
    // missing columns. Only names are checked against the file, not kinds.
    QCOMPARE(created.size(), count);
    for (const QString& item : expected)
        QVERIFY2(created.contains(item.section(':', 0, 0)), qPrintable(item));
}

void ProjectTablesTest::newRowsHoldNoNull()
{
    TestApp app;
    db::Database kakunin(project::ProjectDatabase);
    for (const QString& table : project::ProjectTableNames()) {
        // Only B_ID is given, so every other column must get its value from the declared default.
        const qint64 id = kakunin.insert(table, {{"B_ID", 1}});
        const db::Row row = *kakunin.selectOne("SELECT * FROM " + table + " WHERE ID = ?", {id});
        for (const db::Column& c : db::table("kakunin", table).columns)
            QVERIFY2(!row.isNull(c.name), qPrintable(table + "." + c.name));
        // GYOUMU mixes N text columns (Yosan1 among them) with whole-number columns (Shu1). Even
        // the Null-keeping ones start as "" and 0, not Null.
        if (table == "GYOUMU") {
            QCOMPARE(row.value("Yosan1").toString(), QString(""));
            QCOMPARE(row.value("Shu1").toLongLong(), 0);
            // an amount keeps a Null it is given
            kakunin.exec("UPDATE GYOUMU SET Yosan3 = NULL WHERE ID = ?", {id});
            QVERIFY(kakunin.selectOne("SELECT Yosan3 FROM GYOUMU WHERE ID = ?", {id})
                        ->isNull("Yosan3"));
        }
    }
}

void ProjectTablesTest::projectTableList()
{
    // The list holds the ten kakunin tables in this order. StrIntTable, in anotheroption, is not
    // among them.
    QCOMPARE(project::ProjectTableNames(),
             QStringList({"GAIYOU", "SHIKICHI", "TATEMONOBETU", "KAIBETU", "KANRYOU", "KOUJI",
                          "BOUKA", "ININ", "GYOUMU", "SCHEDULE"}));
    for (const QString& table : project::ProjectTableNames())
        QVERIFY(db::table("kakunin", table).column("B_ID"));
}

QTEST_MAIN(ProjectTablesTest)
#include "tst_projecttables.moc"
