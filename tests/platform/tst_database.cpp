// The database layer: bound parameters, transactions, schema upkeep, shipped rows.
#include "support/testapp.h"

#include "platform/database.h"
#include "support/intheway.h"

#include <QCoreApplication>
#include <QDir>
#include <QtEndian>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>

using namespace db;

namespace {

const TableRegistrar sample(TableDef{
    "kakunin",
    "TestSample",
    {{"ID", Kind::AutoId},
     {"Name", Kind::Text},
     {"Count", Kind::Long},
     {"Flag", Kind::Boolean},
     {"Amount", Kind::Text, {}, true}},
    false});

// Started again with MILTEA_DECLARE_TWICE set, the program declares TestSample a second time
// while it starts, as a second subsystem claiming the same table would.
[[maybe_unused]] const bool declaredTwice =
    qEnvironmentVariableIsSet("MILTEA_DECLARE_TWICE")
    && (TableRegistrar(TableDef{"kakunin", "testsample", {{"ID", Kind::AutoId}}, false}), true);

// Makes a SQLite file with these statements, outside the program's own connections.
void makeFile(const QString& path, const QStringList& statements)
{
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        for (const QString& sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql));
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw");
}

// The mark in a SQLite file's header (the application id, at byte 68, big-endian).
QByteArray markOf(const QString& path)
{
    return readFile(path).mid(68, 4);
}

// The looks at a file's status that name a database's journal, counted while journalLooks is
// not negative: this program's own lstat stands before the system's, for the program and the
// database library alike.
std::atomic<int> journalLooks{-1};

int lookedAt(const char* path, struct stat* st, const char* system)
{
    using Lstat = int (*)(const char*, struct stat*);
    static const Lstat lstat = reinterpret_cast<Lstat>(::dlsym(RTLD_NEXT, "lstat"));
    static const Lstat lstat64 = reinterpret_cast<Lstat>(::dlsym(RTLD_NEXT, "lstat64"));
    if (path && journalLooks.load() >= 0 && QByteArrayView(path).endsWith("-journal"))
        ++journalLooks;
    return (qstrcmp(system, "lstat") == 0 ? lstat : lstat64)(path, st);
}

} // namespace

extern "C" int countedLstat(const char* path, struct stat* st) __asm__("lstat");
extern "C" int countedLstat(const char* path, struct stat* st)
{
    return lookedAt(path, st, "lstat");
}
extern "C" int countedLstat64(const char* path, struct stat* st) __asm__("lstat64");
extern "C" int countedLstat64(const char* path, struct stat* st)
{
    return lookedAt(path, st, "lstat64");
}

namespace {
} // namespace

class DatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void boundParametersKeepText();
    void nullReadsAsEmpty();
    void failedWriteInTransactionLeavesNothing();
    void missingColumnIsAddedKeepingRows();
    void shippedRowsSeededOnce();
    void notADatabaseIsReportedAndKept();
    void recordDiffersAndRoundTrips();
    void tableDeclaredTwiceFails();
    void onlyTheProgramsFilesAreTaken_data();
    void onlyTheProgramsFilesAreTaken();
    void failuresAreToldByCause_data();
    void failuresAreToldByCause();
    void fullDatabaseIsToldInJapanese();
    void aQuotedNameTheTableLacksIsTold();
    void aFileThatTakesWritesAgainTakesTheNextWrite_data();
    void aFileThatTakesWritesAgainTakesTheNextWrite();
    void aWriteLooksAtItsJournalOnlyWhereItsOpenIsRefused();
};

void DatabaseTest::boundParametersKeepText()
{
    TestApp app;
    Database kakunin("kakunin");
    const QString name = QStringLiteral("O'Neil 髙橋 \"; DROP TABLE TestSample; --");
    const qint64 id = kakunin.insert("TestSample", {{"Name", name}, {"Count", 3}});
    QVERIFY(id > 0);
    const auto row = kakunin.selectOne("SELECT * FROM TestSample WHERE Name = ?", {name});
    QVERIFY(row.has_value());
    QCOMPARE(row->text("Name"), name);
    QCOMPARE(row->num("ID"), id);
    // keys are never reused
    kakunin.exec("DELETE FROM TestSample WHERE ID = ?", {id});
    const qint64 next = kakunin.insert("TestSample", {{"Name", "x"}});
    QVERIFY(next > id);
}

void DatabaseTest::nullReadsAsEmpty()
{
    TestApp app;
    Database kakunin("kakunin");
    const qint64 id = kakunin.insert("TestSample", {{"Name", "a"}});
    const auto row = kakunin.selectOne("SELECT * FROM TestSample WHERE ID = ?", {id});
    QVERIFY(row);
    QVERIFY(row->isNull("Amount"));
    QCOMPARE(row->text("Amount"), QString());
    QCOMPARE(row->num("Amount"), 0);
    QCOMPARE(row->text("Count"), QStringLiteral("0")); // numbers default to 0, not Null
    const Record rec = Record::fromRow(table("kakunin", "TestSample"), *row);
    QVERIFY(!rec.get("Amount").isValid()); // a column that keeps Null keeps it
    QCOMPARE(rec.text("Name"), QStringLiteral("a"));
}

void DatabaseTest::failedWriteInTransactionLeavesNothing()
{
    TestApp app;
    Database kakunin("kakunin");
    bool thrown = false;
    try {
        kakunin.transaction([&] {
            kakunin.insert("TestSample", {{"Name", "first"}});
            kakunin.transaction([&] { kakunin.insert("TestSample", {{"Name", "nested"}}); });
            kakunin.exec("INSERT INTO NoSuchTable (x) VALUES (?)", {1});
        });
    } catch (const DbError& e) {
        thrown = true;
        QVERIFY(e.file().endsWith("kakunin.db"));
    }
    QVERIFY(thrown);
    QCOMPARE(kakunin.select("SELECT * FROM TestSample").size(), 0);
    // the connection is usable afterwards
    kakunin.transaction([&] { kakunin.insert("TestSample", {{"Name", "later"}}); });
    QCOMPARE(kakunin.select("SELECT * FROM TestSample").size(), 1);
}

void DatabaseTest::missingColumnIsAddedKeepingRows()
{
    TestApp app(false);
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(app.path("kakunin.db"));
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec("CREATE TABLE TestSample (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT)"));
        QVERIFY(q.exec("INSERT INTO TestSample (Name) VALUES ('kept')"));
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw");
    Database kakunin("kakunin");
    kakunin.ensureSchema();
    const auto rows = kakunin.select("SELECT * FROM TestSample");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].text("Name"), QStringLiteral("kept"));
    QVERIFY(rows[0].has("Count"));
    QCOMPARE(rows[0].num("Count"), 0);
    QVERIFY(rows[0].has("Amount"));
}

void DatabaseTest::shippedRowsSeededOnce()
{
    TestApp app;
    for (const QString& name : knownDatabases())
        QVERIFY2(QFile::exists(app.path(name + ".db")), qPrintable(name));
    Database master("masterdata");
    auto types = master.select("SELECT * FROM UserType ORDER BY ID");
    QCOMPARE(types.size(), 6);
    QCOMPARE(types[0].text("USER_TYPE"), QStringLiteral("国"));
    QCOMPARE(types[5].text("USER_TYPE"), QStringLiteral("個人"));
    QCOMPARE(master.select("SELECT * FROM JobType").size(), 15);
    master.exec("UPDATE UserType SET USER_TYPE = ? WHERE ID = 1", {QStringLiteral("変更")});
    Database::closeAll();
    Database::ensureAllSchemas();
    types = master.select("SELECT * FROM UserType ORDER BY ID");
    QCOMPARE(types.size(), 6);
    QCOMPARE(types[0].text("USER_TYPE"), QStringLiteral("変更"));
}

void DatabaseTest::notADatabaseIsReportedAndKept()
{
    TestApp app(false);
    const QByteArray junk = "this is not a database, but the user's file\n";
    writeFile(app.path("masterdata.db"), junk);
    Database master("masterdata");
    QVERIFY_THROWS_EXCEPTION(DbError, master.ensureSchema());
    Database::closeAll();
    QCOMPARE(readFile(app.path("masterdata.db")), junk);
}

void DatabaseTest::onlyTheProgramsFilesAreTaken_data()
{
    QTest::addColumn<QStringList>("statements"); // none: no file
    QTest::addColumn<bool>("taken");
    QTest::newRow("new") << QStringList() << true;
    QTest::newRow("empty file") << QStringList{"PRAGMA user_version = 0"} << true;
    QTest::newRow("made before the mark")
        << QStringList{"CREATE TABLE TestSample (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT)",
                       "INSERT INTO TestSample (Name) VALUES ('kept')"}
        << true;
    QTest::newRow("another program's tables")
        << QStringList{"CREATE TABLE invoices (id INTEGER PRIMARY KEY, customer TEXT, amount REAL)",
                       "CREATE TABLE GAIYOU (id INTEGER PRIMARY KEY, memo TEXT)",
                       "INSERT INTO GAIYOU (memo) VALUES ('theirs')"}
        << false;
    QTest::newRow("our table's name, their columns")
        << QStringList{"CREATE TABLE GAIYOU (id INTEGER PRIMARY KEY, memo TEXT)"} << false;
    QTest::newRow("another program's mark") << QStringList{"PRAGMA application_id = 1234"} << false;
    // the program's mark with a file number the program never gave (the files' numbers are
    // tried at start, tst_startup)
    QTest::newRow("our mark, no file's number")
        << QStringList{QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId), "PRAGMA user_version = 99"}
        << false;
}

void DatabaseTest::onlyTheProgramsFilesAreTaken()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, taken);
    TestApp app(false);
    const QString path = app.path("kakunin.db");
    if (QByteArray(QTest::currentDataTag()) == "empty file")
        writeFile(path, {});
    else if (!statements.isEmpty())
        makeFile(path, statements);
    const QByteArray before = readFile(path);
    Database kakunin("kakunin");
    if (!taken) {
        try {
            kakunin.ensureSchema();
            QFAIL("another program's file was taken");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("このプログラムのデータベースではありません。"));
            QCOMPARE(e.file(), path);
        }
        Database::closeAll();
        QCOMPARE(readFile(path), before); // not a table, not a column, not the mark added
        return;
    }
    kakunin.ensureSchema();
    QVERIFY(kakunin.tableExists("GAIYOU"));
    Database::closeAll();
    QCOMPARE(markOf(path), QByteArray("MLTA"));
    QCOMPARE(qFromBigEndian<qint32>(markOf(path).constData()), ApplicationId);
    if (QByteArray(QTest::currentDataTag()) == "made before the mark")
        QCOMPARE(kakunin.select("SELECT Name FROM TestSample")[0].text("Name"), QStringLiteral("kept"));
    // marked: taken again as it is
    kakunin.ensureSchema();
}

void DatabaseTest::failuresAreToldByCause_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("told");
    QTest::newRow("full") << 13 << "database or disk is full" << QStringLiteral("ディスクの空き容量が足りません。");
    QTest::newRow("read-only") << 8 << "attempt to write a readonly database"
                               << QStringLiteral("書き込む権限がありません。");
    QTest::newRow("busy") << 5 << "database is locked" << QStringLiteral("他のプログラムが使用中です。");
    QTest::newRow("extended busy") << (5 | (2 << 8)) << "database is locked"
                                   << QStringLiteral("他のプログラムが使用中です。");
    QTest::newRow("damaged") << 11 << "database disk image is malformed" << QStringLiteral("ファイルが壊れています。");
    QTest::newRow("disk") << 10 << "disk I/O error" << QStringLiteral("ディスクを読み書きできません。");
    QTest::newRow("no code, full") << 0 << "database or disk is full" << QStringLiteral("ディスクの空き容量が足りません。");
    // the database's own words are never told: they go to the error log
    QTest::newRow("a refusal") << 19 << "refused by a trigger" << QStringLiteral("データベースが書き込みを受け付けませんでした。");
    QTest::newRow("a column another version took away")
        << 1 << "no such column: Seko1" << QStringLiteral("データベースが別のバージョンのプログラムによって変更されています。");
    QTest::newRow("a table another version took away")
        << 1 << "no such table: KOUJI" << QStringLiteral("データベースが別のバージョンのプログラムによって変更されています。");
    QTest::newRow("any other failure") << 1 << "near \"x\": syntax error"
                                       << QStringLiteral("データベースの処理に失敗しました（エラー番号 1）。");
    QTest::newRow("no code") << 0 << "Unable to fetch row" << QStringLiteral("データベースの処理に失敗しました。");
}

void DatabaseTest::failuresAreToldByCause()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, told);
    QCOMPARE(FailureCause(code, text), told);
}

void DatabaseTest::fullDatabaseIsToldInJapanese()
{
    TestApp app;
    Database kakunin("kakunin");
    // the file may grow no further: a disk that is full
    const qint64 pages = kakunin.selectOne("PRAGMA page_count")->num("page_count");
    kakunin.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    const QString filler(2000, QLatin1Char('x'));
    try {
        for (int i = 0; i < 100000; ++i)
            kakunin.insert("TestSample", {{"Name", filler}});
        QFAIL("the file grew");
    } catch (const DbError& e) {
        QCOMPARE(e.message(), QStringLiteral("ディスクの空き容量が足りません。"));
        QVERIFY2(e.logText().contains("database or disk is full"), qPrintable(e.logText()));
        QVERIFY(e.logText().contains("INSERT INTO"));
    }
}

// A column another version of the program renamed, named in double quotes as the program
// names its columns: the read and the write fail and say so, rather than reading the name
// as a text (a list of 「Name」 lines) or finding no row.
void DatabaseTest::aQuotedNameTheTableLacksIsTold()
{
    TestApp app;
    Database kakunin("kakunin");
    kakunin.insert("TestSample", {{"Name", QStringLiteral("甲")}});
    kakunin.exec(QStringLiteral("ALTER TABLE TestSample RENAME COLUMN Name TO Name2"));
    const QStringList statements{QStringLiteral("SELECT \"Name\" FROM TestSample"),
                                 QStringLiteral("SELECT ID FROM TestSample WHERE \"Name\" = ?"),
                                 QStringLiteral("UPDATE TestSample SET Name2 = ? WHERE \"Name\" = ?")};
    for (const QString& sql : statements) {
        try {
            if (sql.startsWith(QLatin1String("SELECT")))
                kakunin.select(sql, sql.contains('?') ? QVariantList{QStringLiteral("甲")} : QVariantList{});
            else
                kakunin.exec(sql, {QStringLiteral("乙"), QStringLiteral("甲")});
            QFAIL(qPrintable(QStringLiteral("not told: ") + sql));
        } catch (const DbError& e) {
            QCOMPARE(e.message(), AnotherVersionText());
        }
    }
    QCOMPARE(kakunin.selectOne("SELECT Name2 FROM TestSample")->text("Name2"), QStringLiteral("甲"));
}

void DatabaseTest::aFileThatTakesWritesAgainTakesTheNextWrite_data()
{
    QTest::addColumn<QString>("how");        // how the file came to take no writes
    QTest::addColumn<bool>("refusedFirst");   // a write is refused before it takes writes again
    QTest::addColumn<bool>("inTransaction"); // the write: a transaction, or one statement
    QTest::newRow("read-only at the open, writable before the first write")
        << "read-only" << false << true;
    QTest::newRow("read-only at the open, a transaction refused, then writable")
        << "read-only" << true << true;
    QTest::newRow("read-only at the open, a statement refused, then writable")
        << "read-only" << true << false;
    QTest::newRow("put back from a copy while open") << "restored" << true << true;
}

// The library keeps a file it opened while it took no writes read-only for as long as it
// stays open: a database read-only when it was opened (an administrator's change, a file
// restored meanwhile) takes the next write once the file takes writes again, and a write
// refused meanwhile is told as such.
void DatabaseTest::aFileThatTakesWritesAgainTakesTheNextWrite()
{
    QFETCH(QString, how);
    QFETCH(bool, refusedFirst);
    QFETCH(bool, inTransaction);
    TestApp app;
    Database kakunin("kakunin");
    kakunin.insert("TestSample", {{"Name", "before"}});
    const auto write = [&](const QString& name) {
        if (inTransaction)
            kakunin.transaction([&] { kakunin.insert("TestSample", {{"Name", name}}); });
        else
            kakunin.exec("INSERT INTO TestSample (Name) VALUES (?)", {name});
    };
    intheway::ReadOnlyMount mount;
    if (how == "read-only") {
        Database::closeAll(); // opened again while the file takes no writes
        if (QString why; !mount.mount(kakunin.path(), &why))
            QSKIP(qPrintable(why));
        QCOMPARE(kakunin.select("SELECT Name FROM TestSample").size(), 1);
    } else {
        const QString copy = kakunin.path() + QStringLiteral(".copy");
        QVERIFY(QFile::copy(kakunin.path(), copy));
        QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(kakunin.path()).constData()), 0);
    }
    if (refusedFirst) {
        try {
            write(QStringLiteral("refused"));
            QFAIL("written into a file that takes no writes");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), how == "read-only" ? QStringLiteral("読み取り専用のファイルシステムです。")
                                                     : QStringLiteral("書き込む権限がありません。"));
        }
    }
    mount.unmount();

    write(QStringLiteral("taken"));
    QStringList names;
    for (const Row& row : kakunin.select("SELECT Name FROM TestSample ORDER BY ID"))
        names << row.text("Name");
    QCOMPARE(names, QStringList({"before", "taken"}));
}

void DatabaseTest::recordDiffersAndRoundTrips()
{
    TestApp app;
    Database kakunin("kakunin");
    const TableDef& def = table("kakunin", "TestSample");
    Record rec(def);
    rec.set("Name", QStringLiteral("01"));
    rec.set("Flag", true);
    rec.set("Count", "1,234"); // not a number: 0
    const qint64 id = kakunin.insertRecord(rec);
    const QList<Record> back = kakunin.records("TestSample", "ID = ?", {id});
    QCOMPARE(back.size(), 1);
    QCOMPARE(back[0].text("Name"), QStringLiteral("01")); // text stays as typed
    QCOMPARE(back[0].num("Flag"), -1);
    QCOMPARE(back[0].differingColumns(rec), QStringList{"ID"});
    // a null text is stored as the empty text, not as Null
    const qint64 blank = kakunin.insert("TestSample", {{"Name", QString()}});
    QCOMPARE(kakunin.update("TestSample", blank, {{"Name", QString()}}), 1);
    QVERIFY(!kakunin.selectOne("SELECT * FROM TestSample WHERE ID = ?", {blank})->isNull("Name"));
    Record edited = back[0];
    edited.set("Amount", "5");
    QCOMPARE(edited.differingColumns(back[0]), QStringList{"Amount"});
}

void DatabaseTest::tableDeclaredTwiceFails()
{
    // Declared again (the name in another case counts as the same table): refused, and the
    // first declaration stays.
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             declareTable(TableDef{"kakunin", "TESTSAMPLE", {{"ID", Kind::AutoId}}, false}));
    QCOMPARE(table("kakunin", "TestSample").columns.size(), 5);

    // Declared twice as the program starts: it stops at once, naming the table.
    QProcess twice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MILTEA_DECLARE_TWICE", "1");
    twice.setProcessEnvironment(env);
    twice.start(QCoreApplication::applicationFilePath(), {"boundParametersKeepText"});
    QVERIFY(twice.waitForFinished(-1));
    QVERIFY(twice.exitStatus() == QProcess::CrashExit || twice.exitCode() != 0);
    const QString told = QString::fromLocal8Bit(twice.readAllStandardError());
    QVERIFY2(told.contains("testsample of kakunin is declared twice"), qPrintable(told));
}

// Every write of the library opens the database's journal. A colleague's journal is looked at
// only where that open was refused: a write that goes through, in a folder the office shares
// as in one's own, costs no look at the journal besides the open.
void DatabaseTest::aWriteLooksAtItsJournalOnlyWhereItsOpenIsRefused()
{
    TestApp app;
    QCOMPARE(::chmod(QFile::encodeName(app.folder()).constData(), 02775), 0);
    Database kakunin("kakunin");
    kakunin.insert("TestSample", {{"Name", "first"}}); // opened
    journalLooks = 0;
    const auto counted = qScopeGuard([] { journalLooks = -1; });
    for (int i = 0; i < 5; ++i) {
        kakunin.insert("TestSample", {{"Name", QString::number(i)}});
        kakunin.transaction([&] { kakunin.exec("UPDATE TestSample SET Count = ?", {i}); });
    }
    QCOMPARE(journalLooks.load(), 0);
    QCOMPARE(kakunin.select("SELECT ID FROM TestSample").size(), 6);
}

QTEST_MAIN(DatabaseTest)
#include "tst_database.moc"
