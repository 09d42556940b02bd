// The indexes the table declarations ask for: made on a new store, added to a store made
// before them, and used by the lookups the windows and loads run, so that their cost does
// not grow with the number of projects or customers.
#include "support/testapp.h"

#include "customers/customerlist.h"
#include "platform/database.h"
#include "project/projecttables.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace db;

namespace {

// A store as an older version left it: the tables with their key columns, no index.
void makeOldStore(TestApp& app)
{
    const QList<QPair<QString, QString>> tables = {
        {"kakunin", "CREATE TABLE GAIYOU (ID INTEGER PRIMARY KEY AUTOINCREMENT, B_ID INTEGER, FLD INTEGER, Kouji TEXT)"},
        {"kakunin", "CREATE TABLE KAIBETU (ID INTEGER PRIMARY KEY AUTOINCREMENT, B_ID INTEGER)"},
        {"saledata", "CREATE TABLE UserMaster (ID INTEGER PRIMARY KEY AUTOINCREMENT, U_No INTEGER, FLD2 INTEGER, FLD3 INTEGER, "
                     "FLD4 INTEGER, FLD5 INTEGER, Name TEXT)"},
    };
    for (const auto& [database, ddl] : tables) {
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
            raw.setDatabaseName(app.path(database + ".db"));
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            QVERIFY(q.exec(ddl));
            raw.close();
        }
        QSqlDatabase::removeDatabase("raw");
    }
    Database("kakunin").exec("INSERT INTO GAIYOU (B_ID, FLD, Kouji) VALUES (7, 1, ?)", {QStringLiteral("古い物件")});
}

// A plan that reads the rows it wants through an index, not the whole table.
bool searchesByIndex(const QStringList& plan, const QString& table)
{
    bool searched = false;
    for (const QString& step : plan) {
        if (step.startsWith("SCAN " + table))
            return false;
        searched = searched || (step.startsWith("SEARCH " + table) && step.contains("INDEX"));
    }
    return searched;
}

} // namespace

class LookupIndexesTest : public QObject {
    Q_OBJECT
private slots:
    void oldStoreGainsTheIndexes();
    void lookupOfAnUndeclaredColumnIsRefused();
    void projectPartsAreReadByIndex();
    void lookupsUseTheirIndexes_data();
    void lookupsUseTheirIndexes();
};

void LookupIndexesTest::oldStoreGainsTheIndexes()
{
    TestApp app(false);
    makeOldStore(app);
    Database::ensureAllSchemas();
    Database kakunin("kakunin");
    QCOMPARE(kakunin.indexNames("GAIYOU"), (QStringList{"IX_GAIYOU_B_ID", "IX_GAIYOU_FLD"}));
    QCOMPARE(kakunin.indexNames("KAIBETU"), QStringList{"IX_KAIBETU_B_ID"});
    QCOMPARE(Database("saledata").indexNames("UserMaster"),
             (QStringList{"IX_UserMaster_FLD2", "IX_UserMaster_FLD3", "IX_UserMaster_FLD4",
                          "IX_UserMaster_FLD5", "IX_UserMaster_U_No"}));
    // the stored rows stay, and a second start changes nothing
    QCOMPARE(kakunin.selectOne("SELECT Kouji FROM GAIYOU WHERE B_ID = ?", {7})->text("Kouji"),
             QStringLiteral("古い物件"));
    Database::closeAll();
    Database::ensureAllSchemas();
    QCOMPARE(kakunin.indexNames("GAIYOU"), (QStringList{"IX_GAIYOU_B_ID", "IX_GAIYOU_FLD"}));
}

void LookupIndexesTest::lookupOfAnUndeclaredColumnIsRefused()
{
    QVERIFY_THROWS_EXCEPTION(
        std::logic_error,
        declareTable(TableDef{"kakunin", "LookupTypo", {{"ID", Kind::AutoId}, {"B_ID", Kind::Long}}, false, {{"BID"}}}));
    QVERIFY(!findTable("kakunin", "LookupTypo"));
}

// Every part of a project is read, saved and deleted by its key column.
void LookupIndexesTest::projectPartsAreReadByIndex()
{
    TestApp app;
    for (const project::ProjectPart& part : project::ProjectParts()) {
        const QStringList plan = Database(part.database).queryPlan(
            "SELECT * FROM " + part.table + " WHERE " + part.keyColumn + " = ? ORDER BY ID", {1});
        QVERIFY2(searchesByIndex(plan, part.table), qPrintable(part.table + ": " + plan.join(" / ")));
        QVERIFY2(!plan.join(' ').contains("TEMP B-TREE"), qPrintable(part.table + ": " + plan.join(" / ")));
    }
}

void LookupIndexesTest::lookupsUseTheirIndexes_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("statement");
    QTest::newRow("a folder's projects") << "kakunin" << "GAIYOU"
                                         << "SELECT ID, B_ID, Kouji, Buken FROM GAIYOU WHERE FLD = ? ORDER BY ID";
    QTest::newRow("a project's schedule") << "kakunin" << "SCHEDULE"
                                          << "SELECT * FROM SCHEDULE WHERE B_ID = ? ORDER BY ID";
    QTest::newRow("a project's floors") << "kakunin" << "KAIBETU"
                                        << "SELECT ID, F1Kai60 FROM KAIBETU WHERE B_ID = ? ORDER BY ID";
    for (const QString& slot : customers::FolderSlotColumns())
        QTest::addRow("customers filed by %s", qPrintable(slot))
            << "saledata" << "UserMaster"
            << "SELECT ID, Name FROM UserMaster WHERE " + slot + " = ? ORDER BY ID";
    QTest::newRow("a customer's family") << "saledata" << "FamilyForm" << "DELETE FROM FamilyForm WHERE U_ID = ?";
}

void LookupIndexesTest::lookupsUseTheirIndexes()
{
    QFETCH(QString, database);
    QFETCH(QString, table);
    QFETCH(QString, statement);
    TestApp app;
    const QStringList plan = Database(database).queryPlan(statement, {1});
    QVERIFY2(searchesByIndex(plan, table), qPrintable(plan.join(" / ")));
}

QTEST_MAIN(LookupIndexesTest)
#include "tst_lookupindexes.moc"
