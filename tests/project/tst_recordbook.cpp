// The record book (titles and the 90 rows) and the stored forms that the project load reads
// back: option buttons, check boxes, amounts that keep Null, the dwelling number.
#include "support/testapp.h"

#include "platform/cp932.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "project/projectstore.h"
#include "project/recordbook.h"

#include <QDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// Makes the project's kakunin rows into ctx.project.record with folder 1 and photo folder "P". No
// record book rows are made until the first load.
qint64 createProject(AppContext& ctx)
{
    db::Database kakunin("kakunin");
    return NewProjectRows(kakunin, ctx.project.record, 1, "P");
}

// The book rows of one project, with F_INT01 holding the project key. ID order is taken as book
// order: item k of a load is matched to row k here.
QList<db::Row> bookRows(qint64 key)
{
    return db::Database("anotheroption")
        .select("SELECT * FROM StrIntTable WHERE F_INT01 = ? ORDER BY ID", {key});
}

// Writes the lines CP932-encoded, each ended by CRLF, the last one included.
void writeTitles(const QString& path, const QStringList& lines)
{
    writeFile(path, cp932::encode(lines.join("\r\n") + "\r\n"));
}

} // namespace

class RecordBookTest : public QObject {
    Q_OBJECT
private slots:
    void firstLoadCreatesBookWithBuiltInTitles();
    void titleFile_data();
    void titleFile();
    void unreadableTitleFile_data();
    void unreadableTitleFile();
    void failedCreationLeavesNoPartialBook();
    void shortBookIsCompleted();
    void savedBookAndTitlesRoundTrip();
    void saveIsAllOrNothing();
    void storedFormsReadBack();
    void dwellingNumber_data();
    void dwellingNumber();
};

void RecordBookTest::firstLoadCreatesBookWithBuiltInTitles()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 key = createProject(ctx);
    QVERIFY(bookRows(key).isEmpty()); // creating a project adds no record book

    QCOMPARE(LoadProjectRecord(ctx.project, key), 0);
    const QList<db::Row> rows = bookRows(key);
    QCOMPARE(rows.size(), 90);
    const QList<db::Record>& items = ctx.project.record.KirokuboRecords;
    QCOMPARE(items.size(), 90);
    // Counts entries with a title. The built-in list has gaps (entries 5, 6 and 36 are empty), and
    // 40 of the 90 entries have one.
    int titled = 0;
    for (int k = 0; k < 90; ++k) {
        QCOMPARE(items[k].num("ID"), rows[k].num("ID"));
        QCOMPARE(items[k].num("F_INT01"), key);
        QCOMPARE(items[k].text("F_STR01"), rows[k].text("F_STR01"));
        QCOMPARE(items[k].text("F_STR01"), ctx.project.KirokuboTitles[k]);
        // The concatenation is empty only when both F_STR02 and F_STR05 are empty.
        QCOMPARE(rows[k].text("F_STR02") + rows[k].text("F_STR05"), QString());
        titled += items[k].text("F_STR01").isEmpty() ? 0 : 1;
    }
    QCOMPARE(titled, 40);
    QCOMPARE(items[0].text("F_STR01"), QStringLiteral("見積書提出"));
    QCOMPARE(items[1].text("F_STR01"), QStringLiteral("設計契約"));
    QCOMPARE(items[2].text("F_STR01"), QStringLiteral("建築主打合"));
    QCOMPARE(items[5].text("F_STR01"), QString());
    QCOMPARE(items[6].text("F_STR01"), QString());
    QCOMPARE(items[36].text("F_STR01"), QString());
    QCOMPARE(items[37].text("F_STR01"), QStringLiteral("許認可申請"));
    QCOMPARE(items[48].text("F_STR01"), QStringLiteral("入札（見積）"));
    QCOMPARE(items[89].text("F_STR01"), QStringLiteral("監理報告書"));

    // the second load reads the same rows and inserts nothing, whatever the titles say now
    db::Database("anotheroption").exec("UPDATE StrIntTable SET F_STR05 = '打合せ済' WHERE ID = ?",
                                       {rows[3].num("ID")});
    // The title file changes after the book exists. The loads below show the stored F_STR01 values
    // win and no row is added.
    writeTitles(KirokuboTitlesPath(), {"別", "の", "題"});
    QCOMPARE(LoadProjectRecord(ctx.project, key), 0);
    QCOMPARE(bookRows(key).size(), 90);
    QCOMPARE(ctx.project.record.KirokuboRecords[0].text("F_STR01"), QStringLiteral("見積書提出"));
    // A value the user stored in F_STR05 survives the second load.
    QCOMPARE(ctx.project.record.KirokuboRecords[3].text("F_STR05"), QStringLiteral("打合せ済"));
    QCOMPARE(ctx.project.record.KirokuboRecords[89].num("ID"), rows[89].num("ID"));
}

void RecordBookTest::titleFile_data()
{
    // "-" is a marker for "write no file"; an empty QByteArray means an empty file that does
    // exist.
    QTest::addColumn<QByteArray>("file"); // "-": no file
    QTest::addColumn<int>("fromFile");    // entries the file replaces
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("項目%1").arg(i);
    // The first n of the lines "項目0".."項目99", each ended by CRLF, encoded as CP932.
    const auto crlf = [&](int n) { return cp932::encode(lines.mid(0, n).join("\r\n") + "\r\n"); };
    QTest::newRow("no file: built-in titles") << QByteArray("-") << 0;
    // An empty file replaces no entry, so the held titles stay; this differs from having no file
    // at all.
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("30 lines") << crlf(30) << 30;
    // Only the first 90 of the 100 lines are used.
    QTest::newRow("100 lines") << crlf(100) << 90;
    QTest::newRow("LF ends, last line unended")
        << cp932::encode(lines.mid(0, 3).join("\n")) << 3;
}

// The file's lines replace the titles held so far; the entries it has no line for keep
// theirs; without a file the built-in titles hold. New books take what results.
void RecordBookTest::titleFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, fromFile);
    TestApp app;
    AppContext& ctx = app.ctx();
    // Titles "前0".."前89" held before the load, so held titles can be told apart from built-in ones
    // and from the file's.
    QStringList held;
    for (int k = 0; k < 90; ++k)
        held << QStringLiteral("前%1").arg(k);
    ctx.project.KirokuboTitles = held;
    if (file != "-")
        writeFile(KirokuboTitlesPath(), file);
    const qint64 key = createProject(ctx);
    QCOMPARE(LoadProjectRecord(ctx.project, key), 0);

    const QList<db::Row> rows = bookRows(key);
    QCOMPARE(rows.size(), 90);
    QCOMPARE(ctx.project.KirokuboTitles.size(), 90);
    for (int k = 0; k < 90; ++k) {
        // No file gives the built-in titles, even over the held ones. With a file, entries below
        // fromFile take the file's line and the rest keep their held title. For "30 lines": entry
        // 29 is "項目29" and entry 30 is "前30".
        const QString expected = file == "-" ? BuiltInKirokuboTitles()[k]
            : k < fromFile                   ? QStringLiteral("項目%1").arg(k)
                                             : held[k];
        QCOMPARE(ctx.project.KirokuboTitles[k], expected);
        QCOMPARE(rows[k].text("F_STR01"), expected);
    }
}

void RecordBookTest::unreadableTitleFile_data()
{
    QTest::addColumn<bool>("folder");
    // Two ways for the file to be unreadable: a directory at its path, or bytes that do not decode
    // as Shift-JIS.
    QTest::newRow("a folder in its place") << true;
    QTest::newRow("no Shift-JIS text") << false;
}

// The routine leaves the titles as they were; the project load logs the fault and gives new
// books the built-in titles.
void RecordBookTest::unreadableTitleFile()
{
    QFETCH(bool, folder);
    TestApp app;
    AppContext& ctx = app.ctx();
    if (folder)
        QVERIFY(QDir().mkpath(KirokuboTitlesPath()));
    else
        writeFile(KirokuboTitlesPath(), QByteArray("\x8d\x80\r\n\x82\xa0\xff\r\n"));
    QStringList titles{"a", "b"};
    // The routine throws TitleFileError and leaves the list it was given unchanged.
    QVERIFY_THROWS_EXCEPTION(TitleFileError, LoadKirokuboTitles(titles));
    QCOMPARE(titles, QStringList({"a", "b"}));

    const qint64 key = createProject(ctx);
    // The load itself still succeeds and asks nothing of the user. The fault only goes to the log
    // in the application folder.
    QCOMPARE(LoadProjectRecord(ctx.project, key), 0);
    QCOMPARE(ctx.project.KirokuboTitles, BuiltInKirokuboTitles());
    QCOMPARE(bookRows(key).size(), 90);
    QCOMPARE(bookRows(key)[0].text("F_STR01"), QStringLiteral("見積書提出"));
    QVERIFY(Prompt::asked().isEmpty());
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY(log.contains(QStringLiteral("エラーコード：-201")));
    if (folder) // the log keeps the system's words
        QVERIFY2(log.contains(QString::fromLocal8Bit(std::strerror(EISDIR))), qPrintable(log));
}

void RecordBookTest::failedCreationLeavesNoPartialBook()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 key = createProject(ctx);
    db::Database book("anotheroption");
    // the store refuses the 51st row of a book
    book.exec("CREATE TRIGGER refuse BEFORE INSERT ON StrIntTable WHEN (SELECT count(*) FROM "
              "StrIntTable WHERE F_INT01 = NEW.F_INT01) >= 50 BEGIN SELECT RAISE(ABORT, "
              "'full'); END");
    QCOMPARE(LoadProjectRecord(ctx.project, key), ProjectLoadError);
    // No rows remain from the 50 that were inserted before the abort, so book creation is undone
    // as a whole. The project is then not loaded, and an error is shown.
    QCOMPARE(bookRows(key).size(), 0);
    QVERIFY(!ctx.project.loaded());
    // The first held book entry has ID 0, meaning no stored row stands behind it.
    QCOMPARE(ctx.project.record.KirokuboRecords[0].num("ID"), 0);
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));

    book.exec("DROP TRIGGER refuse");
    // With the trigger gone, the same project loads and gets its full 90 rows.
    QCOMPARE(LoadProjectRecord(ctx.project, key), 0);
    QCOMPARE(bookRows(key).size(), 90);
}

void RecordBookTest::shortBookIsCompleted()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 key = createProject(ctx);
    db::Database book("anotheroption");
    // Ten rows, "旧0".."旧9", stand in for a book with fewer than 90 rows.
    for (int k = 0; k < 10; ++k)
        book.insert("StrIntTable", {{"F_INT01", key}, {"F_STR01", QStringLiteral("旧%1").arg(k)}});
    // another project's rows are not counted
    book.insert("StrIntTable", {{"F_INT01", key + 1}, {"F_STR01", "other"}});

    int created = -1;
    // created receives how many rows the call inserted: 90 − 10 = 80 here. The existing rows are
    // read, and the new ones take the title at their position, so entry 10 gets built-in title 10.
    const QList<db::Record> items = LoadKirokuboRows(key, BuiltInKirokuboTitles(), &created);
    QCOMPARE(created, 80);
    QCOMPARE(items.size(), 90);
    QCOMPARE(items[9].text("F_STR01"), QStringLiteral("旧9"));
    QCOMPARE(items[10].text("F_STR01"), QStringLiteral("水道"));
    QCOMPARE(items[89].text("F_STR01"), QStringLiteral("監理報告書"));
    QCOMPARE(bookRows(key).size(), 90);

    // rows past the 90th are not read
    book.insert("StrIntTable", {{"F_INT01", key}, {"F_STR01", "91st"}});
    QCOMPARE(LoadKirokuboRows(key, BuiltInKirokuboTitles(), &created).size(), 90);
    QCOMPARE(created, 0);
}

void RecordBookTest::savedBookAndTitlesRoundTrip()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 a = createProject(ctx);
    const qint64 b = createProject(ctx);
    // Both books are created on first read, one per project.
    QList<db::Record> bookA = LoadKirokuboRows(a, BuiltInKirokuboTitles());
    const QList<db::Record> bookB = LoadKirokuboRows(b, BuiltInKirokuboTitles());
    bookA[0].set("F_STR01", QStringLiteral("見積書提出（再）"));
    bookA[0].set("F_STR02", "17");
    bookA[35].set("F_STR02", "A-0012");
    bookA[89].set("F_STR05", QStringLiteral("報告済\n次回打合せ"));

    QCOMPARE(SaveKirokuboRows(a, bookA).status, db::SaveOutcome::Saved);
    // a book given another project's key writes nothing into that project
    QCOMPARE(SaveKirokuboRows(b, bookA).status, db::SaveOutcome::NoRow);
    QList<db::Record> again = LoadKirokuboRows(a, BuiltInKirokuboTitles());
    QCOMPARE(again[0].text("F_STR01"), QStringLiteral("見積書提出（再）"));
    QCOMPARE(again[35].text("F_STR02"), QStringLiteral("A-0012"));
    QCOMPARE(again[89].text("F_STR05"), QStringLiteral("報告済\n次回打合せ"));
    QCOMPARE(LoadKirokuboRows(b, BuiltInKirokuboTitles())[0].text("F_STR01"),
             bookB[0].text("F_STR01"));

    // a line break stored in a title does not shift the later titles
    again[4].set("F_STR01", QStringLiteral("法令\r\n調査"));
    SaveKirokuboTitles(again);
    again[4].set("F_STR01", QStringLiteral("法令 調査"));
    const QByteArray bytes = readFile(KirokuboTitlesPath());
    QCOMPARE(bytes.count("\r\n"), 90);
    QCOMPARE(bytes.count('\n'), 90);
    // The file opens with the changed title 0 and the built-in title 1, in CP932.
    QVERIFY(bytes.startsWith(cp932::encode(QStringLiteral("見積書提出（再）\r\n設計契約\r\n"))));
    QStringList titles;
    LoadKirokuboTitles(titles);
    for (int k = 0; k < 90; ++k)
        QCOMPARE(titles[k], again[k].text("F_STR01"));
}

// A book with a missing row writes no row; a title the file cannot hold writes no file.
void RecordBookTest::saveIsAllOrNothing()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 key = createProject(ctx);
    QList<db::Record> book = LoadKirokuboRows(key, BuiltInKirokuboTitles());
    // Deleting entry 50 removes the 51st row, which is what the cause names.
    db::Database("anotheroption").exec("DELETE FROM StrIntTable WHERE ID = ?", {book[50].num("ID")});
    book[0].set("F_STR05", QStringLiteral("見積済"));
    const db::SaveOutcome outcome = SaveKirokuboRows(key, book);
    QCOMPARE(outcome.status, db::SaveOutcome::NoRow);
    QVERIFY2(outcome.cause.endsWith("items 51"), qPrintable(outcome.cause));
    // The edit to entry 0 is not written, though its row still exists.
    QCOMPARE(bookRows(key)[0].text("F_STR05"), QString());

    writeFile(KirokuboTitlesPath(), "old\r\n");
    book[7].set("F_STR01", QStringLiteral("€建て契約"));
    QVERIFY_THROWS_EXCEPTION(TitleFileError, SaveKirokuboTitles(book));
    // The old file keeps its exact bytes when a title cannot be encoded.
    QCOMPARE(readFile(KirokuboTitlesPath()), QByteArray("old\r\n"));
}

void RecordBookTest::storedFormsReadBack()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 key = createProject(ctx);
    db::Database kakunin("kakunin");
    const ProjectRecord& created = ctx.project.record;
    // option buttons are stored as Booleans, check boxes as 0/1
    kakunin.update("ININ", created.IninRecord.num("ID"),
                   {{"Inin1", false}, {"Inin2", true}, {"Inin3", false}});
    kakunin.update("KOUJI", created.KoujiRecord.num("ID"),
                   {{"JokyoChk1", false}, {"JokyoChk2", true}, {"ShuyouCHK12", true}, {"Kin3", 1}});
    kakunin.update("KANRYOU", created.KanryouRecord.num("ID"), {{"Shin1", 1}, {"Day3", "R6.4.1"}});
    kakunin.update("BOUKA", created.BoukaRecord.num("ID"), {{"Nin1", "12"}, {"Sonota1", "消火器"}});
    const qint64 gyoumu = created.GyoumuRecord.num("ID");
    kakunin.update("GYOUMU", gyoumu,
                   {{"Shu1", 1}, {"Shu4", 1}, {"Yosan1", "1,234,000"}, {"Kou7", "合計"},
                    {"Corp7", QStringLiteral("丸山設備")}, {"Tan7", QStringLiteral("丸山")}});
    // Yosan3 and Ttl7 are Null-keeping columns, set to NULL directly so the load sees a stored
    // Null.
    kakunin.exec("UPDATE GYOUMU SET Yosan3 = NULL, Ttl7 = NULL WHERE ID = ?", {gyoumu});

    QCOMPARE(LoadProjectRecord(ctx.project, key), 0);
    const ProjectRecord& r = ctx.project.record;
    QCOMPARE(r.IninRecord.num("Inin1"), 0);
    // A Boolean stored as true reads back as -1, and false as 0. Whole-number check boxes such as
    // Kin3 and Shin1 read back as stored, 1 here.
    QCOMPARE(r.IninRecord.num("Inin2"), -1);
    QCOMPARE(r.IninRecord.num("Inin3"), 0);
    QCOMPARE(r.KoujiRecord.num("JokyoChk1"), 0);
    QCOMPARE(r.KoujiRecord.num("JokyoChk2"), -1);
    QCOMPARE(r.KoujiRecord.num("ShuyouCHK12"), -1);
    QCOMPARE(r.KoujiRecord.num("Kin3"), 1);
    QCOMPARE(r.KanryouRecord.num("Shin1"), 1);
    QCOMPARE(r.KanryouRecord.text("Day3"), QStringLiteral("R6.4.1"));
    QCOMPARE(r.BoukaRecord.text("Nin1"), QStringLiteral("12"));
    QCOMPARE(r.BoukaRecord.text("Sonota1"), QStringLiteral("消火器"));
    const QStringList shu{r.GyoumuRecord.text("Shu1"), r.GyoumuRecord.text("Shu2"),
                          r.GyoumuRecord.text("Shu3"), r.GyoumuRecord.text("Shu4"),
                          r.GyoumuRecord.text("Shu5")};
    // Shu1..Shu5 are whole numbers and read back as text "1" or "0"; only Shu1 and Shu4 were set.
    QCOMPARE(shu, QStringList({"1", "0", "0", "1", "0"}));
    QCOMPARE(r.GyoumuRecord.get("Yosan1").toString(), QStringLiteral("1,234,000"));
    // A stored Null stays Null after the load instead of becoming "".
    QVERIFY(r.GyoumuRecord.get("Yosan3").isNull());
    QVERIFY(r.GyoumuRecord.get("Ttl7").isNull());
    QVERIFY(!r.GyoumuRecord.get("Yosan2").isNull()); // stored "" stays ""
    QCOMPARE(r.GyoumuRecord.text("Corp7"), QStringLiteral("丸山設備"));
    QCOMPARE(r.GyoumuRecord.text("Tan7"), QStringLiteral("丸山"));
}

void RecordBookTest::dwellingNumber_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("number");
    // An empty or non-numeric Ban4 loads as 0, and its text then reads "0". Digits load as their
    // number.
    QTest::newRow("emptied box") << "" << 0;
    QTest::newRow("digits") << "12" << 12;
    QTest::newRow("not a number") << "abc" << 0;
}

void RecordBookTest::dwellingNumber()
{
    QFETCH(QString, stored);
    QFETCH(int, number);
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 key = createProject(ctx);
    // Seko1 is set in the same row, to show that turning Ban4 into a number does not cut the rest
    // of the load short.
    db::Database("kakunin").exec("UPDATE KOUJI SET Ban4 = ?, Seko1 = 'x' WHERE B_ID = ?",
                                 {stored, key});
    QCOMPARE(LoadProjectRecord(ctx.project, key), 0);
    QCOMPARE(ctx.project.record.KoujiRecord.num("Ban4"), number);
    QCOMPARE(ctx.project.record.KoujiRecord.text("Ban4"), QString::number(number));
    // the rest of the row and the parts after it are loaded
    QCOMPARE(ctx.project.record.KoujiRecord.text("Seko1"), QStringLiteral("x"));
    QCOMPARE(ctx.project.record.GyoumuRecord.num("B_ID"), key);
    // The last book entry carries the key, so the load ran through to the record book after KOUJI
    // and GYOUMU.
    QCOMPARE(ctx.project.record.KirokuboRecords[89].num("F_INT01"), key);
}

QTEST_MAIN(RecordBookTest)
#include "tst_recordbook.moc"
