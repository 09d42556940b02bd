// The one save of a window's record: only the differing columns, compared by kind; the
// main window's rule for another user's edits; a missing row; a failing write.
#include "support/testapp.h"
#include "support/writelockholder.h"

#include "platform/database.h"
#include "platform/recordsave.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

const db::TableRegistrar savedTable(db::TableDef{
    "formstest",
    "SAVED",
    {{"ID", db::Kind::AutoId},
     {"B_ID", db::Kind::Long},
     {"Chk", db::Kind::Long},        // check box 0/1
     {"Opt", db::Kind::Boolean},     // option -1/0
     {"Amount", db::Kind::Double},
     {"Txt", db::Kind::Text},
     {"Other", db::Kind::Text},
     {"NullTxt", db::Kind::Text, QVariant(), true},
     {"NullNum", db::Kind::Long, QVariant(), true}},
});

struct Rows {
    db::Database db{"formstest"};
    qint64 first = 0, second = 0;

    Rows()
    {
        first = db.insert("SAVED", {{"B_ID", 7}, {"Chk", 1}, {"Opt", -1}, {"Amount", 5.0},
                                    {"Txt", "abc"}, {"Other", "keep"}});
        second = db.insert("SAVED", {{"B_ID", 8}, {"Txt", "second"}});
    }
    std::optional<db::Row> row(qint64 bId) const
    {
        return db.selectOne("SELECT * FROM SAVED WHERE B_ID = ?", {bId});
    }
    db::Record record(qint64 bId) const
    {
        return db::Record::fromRow(db::table("formstest", "SAVED"), *row(bId));
    }
};

db::SaveRequest request(const db::Record& values, const QStringList& columns = {},
                        qint64 key = 7)
{
    db::SaveRequest r;
    r.table = "SAVED";
    r.key = key;
    r.values = values;
    r.columns = columns;
    return r;
}

} // namespace

class RecordSaveTest : public QObject {
    Q_OBJECT
private slots:
    void onlyDifferingColumnsAreWritten_data();
    void onlyDifferingColumnsAreWritten();
    void anotherUsersChangeIsKept_data();
    void anotherUsersChangeIsKept();
    void wholeRowWritesEveryColumn();
    void missingRowIsReported();
    void failingWriteLeavesTheRowsAsTheyWere_data();
    void failingWriteLeavesTheRowsAsTheyWere();
    void saveWaitsForAnotherProgramsWrite_data();
    void saveWaitsForAnotherProgramsWrite();
};

void RecordSaveTest::onlyDifferingColumnsAreWritten_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<bool>("written");
    QTest::newRow("check as stored") << "Chk" << QVariant(1) << QVariant(1) << false;
    QTest::newRow("check cleared") << "Chk" << QVariant(1) << QVariant(0) << true;
    QTest::newRow("option as stored") << "Opt" << QVariant(-1) << QVariant(-1) << false;
    QTest::newRow("option cleared") << "Opt" << QVariant(-1) << QVariant(0) << true;
    QTest::newRow("number written another way") << "Amount" << QVariant(5.0) << QVariant("5") << false;
    QTest::newRow("number changed") << "Amount" << QVariant(5.0) << QVariant(6.5) << true;
    QTest::newRow("text as stored") << "Txt" << QVariant("abc") << QVariant("abc") << false;
    QTest::newRow("text with a trailing blank") << "Txt" << QVariant("abc") << QVariant("abc ") << true;
    QTest::newRow("text in full width") << "Txt" << QVariant("ABC") << QVariant("ＡＢＣ") << true;
    QTest::newRow("text in another case") << "Txt" << QVariant("abc") << QVariant("Abc") << true;
    QTest::newRow("stored Null, shown empty") << "NullTxt" << QVariant() << QVariant("") << false;
    QTest::newRow("stored Null, typed") << "NullTxt" << QVariant() << QVariant("x") << true;
    QTest::newRow("stored Null, shown 0") << "NullNum" << QVariant() << QVariant(0) << false;
    QTest::newRow("stored Null, shown 1") << "NullNum" << QVariant() << QVariant(1) << true;
}

void RecordSaveTest::onlyDifferingColumnsAreWritten()
{
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, shown);
    QFETCH(bool, written);
    TestApp app;
    Rows rows;
    rows.db.exec("UPDATE SAVED SET " + column + " = ? WHERE B_ID = 7", {stored});
    db::Record values = rows.record(7);
    values.set(column, shown);
    values.set("Other", "not edited by this window"); // not among the window's columns

    const db::SaveOutcome out = db::saveRow(rows.db, request(values, {column, "Chk"}));
    QCOMPARE(out.status, db::SaveOutcome::Saved);
    QCOMPARE(out.written, written ? QStringList{column} : QStringList());
    const db::Row after = *rows.row(7);
    if (written)
        QVERIFY(db::sameStoredValue(*values.def()->column(column), after.value(column), shown));
    else
        QCOMPARE(after.isNull(column), !stored.isValid()); // a Null stays Null
    QCOMPARE(after.text("Other"), QStringLiteral("keep"));
    QCOMPARE(rows.row(8)->text("Txt"), QStringLiteral("second"));
}

void RecordSaveTest::anotherUsersChangeIsKept_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("storedNow");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("kept");
    QTest::newRow("edited here only") << "a" << "a" << "b" << "b" << false;
    QTest::newRow("changed elsewhere only") << "a" << "c" << "a" << "c" << false;
    QTest::newRow("changed in both") << "a" << "c" << "b" << "c" << true;
    QTest::newRow("both to the same text: no conflict") << "a" << "b" << "b" << "b" << false;
}

void RecordSaveTest::anotherUsersChangeIsKept()
{
    QFETCH(QString, loaded);
    QFETCH(QString, storedNow);
    QFETCH(QString, shown);
    QFETCH(QString, after);
    QFETCH(bool, kept);
    TestApp app;
    Rows rows;
    rows.db.exec("UPDATE SAVED SET Txt = ? WHERE B_ID = 7", {loaded});
    const db::Record asLoaded = rows.record(7);
    rows.db.exec("UPDATE SAVED SET Txt = ? WHERE B_ID = 7", {storedNow}); // another user
    db::Record values = asLoaded;
    values.set("Txt", shown);
    values.set("Chk", 0); // a second field edited here: written whatever happens to Txt

    db::SaveRequest r = request(values, {"Txt", "Chk"});
    r.loaded = &asLoaded;
    const db::SaveOutcome out = db::saveRow(rows.db, r);
    QCOMPARE(out.status, db::SaveOutcome::Saved);
    QCOMPARE(out.kept, kept ? QStringList{"Txt"} : QStringList());
    QCOMPARE(rows.row(7)->text("Txt"), after);
    QCOMPARE(rows.row(7)->num("Chk"), 0);
}

void RecordSaveTest::wholeRowWritesEveryColumn()
{
    TestApp app;
    Rows rows;
    db::Record values = rows.record(7);
    values.set("NullTxt", QVariant()); // Null is never written: it goes in as ""
    db::SaveRequest r = request(values);
    r.wholeRow = true;
    const db::SaveOutcome out = db::saveRow(rows.db, r);
    QCOMPARE(out.status, db::SaveOutcome::Saved);
    QCOMPARE(out.written, (QStringList{"Chk", "Opt", "Amount", "Txt", "Other", "NullTxt", "NullNum"}));
    QVERIFY(!rows.row(7)->isNull("NullTxt"));
    QCOMPARE(rows.row(7)->text("Txt"), QStringLiteral("abc"));
}

void RecordSaveTest::missingRowIsReported()
{
    TestApp app;
    Rows rows;
    db::Record values = rows.record(7);
    values.set("Txt", "new");
    rows.db.exec("DELETE FROM SAVED WHERE B_ID = 7");
    const db::SaveOutcome out = db::saveRow(rows.db, request(values));
    QCOMPARE(out.status, db::SaveOutcome::NoRow);
    QVERIFY(out.cause.contains("SAVED"));
    QVERIFY(out.written.isEmpty());
    QCOMPARE(rows.row(8)->text("Txt"), QStringLiteral("second"));
    // a row addressed by its own key
    db::SaveRequest byId = request(values, {}, rows.first);
    byId.keyColumn = "ID";
    QCOMPARE(db::saveRow(rows.db, byId).status, db::SaveOutcome::NoRow);
    // a row of another project counts as missing too
    db::SaveRequest other = request(rows.record(8), {}, rows.second);
    other.keyColumn = "ID";
    other.values.set("Txt", "not mine");
    other.scopeColumn = "B_ID";
    other.scopeKey = 7;
    QCOMPARE(db::saveRow(rows.db, other).status, db::SaveOutcome::NoRow);
    QCOMPARE(rows.row(8)->text("Txt"), QStringLiteral("second"));
    other.scopeKey = 8;
    QCOMPARE(db::saveRow(rows.db, other).status, db::SaveOutcome::Saved);
    QCOMPARE(rows.row(8)->text("Txt"), QStringLiteral("not mine"));
}

void RecordSaveTest::failingWriteLeavesTheRowsAsTheyWere_data()
{
    QTest::addColumn<qint64>("failingKey");
    QTest::newRow("the first row fails") << qint64(7);
    QTest::newRow("the second row fails after the first was written") << qint64(8);
}

void RecordSaveTest::failingWriteLeavesTheRowsAsTheyWere()
{
    QFETCH(qint64, failingKey);
    TestApp app;
    Rows rows;
    rows.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON SAVED WHEN OLD.B_ID = %1 "
                                "BEGIN SELECT RAISE(ABORT, 'held by the test'); END")
                     .arg(failingKey));
    db::Record first = rows.record(7);
    first.set("Txt", "first edited");
    db::Record second = rows.record(8);
    second.set("Txt", "second edited");
    const db::SaveOutcome out =
        db::saveRows(rows.db, {request(first), request(second, {}, 8)});
    QCOMPARE(out.status, db::SaveOutcome::Failed);
    QVERIFY2(out.cause.contains("held by the test"), qPrintable(out.cause));
    QCOMPARE(rows.row(7)->text("Txt"), QStringLiteral("abc"));
    QCOMPARE(rows.row(8)->text("Txt"), QStringLiteral("second"));
    // once the fault is gone the same save goes through
    rows.db.exec("DROP TRIGGER refuse");
    QCOMPARE(db::saveRows(rows.db, {request(first), request(second, {}, 8)}).status,
             db::SaveOutcome::Saved);
    QCOMPARE(rows.row(7)->text("Txt"), QStringLiteral("first edited"));
}

void RecordSaveTest::saveWaitsForAnotherProgramsWrite_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("saved");
    QTest::newRow("let go within the wait") << 1000 << true;
    QTest::newRow("held beyond the wait") << 60000 << false;
}

// Another program writes the database: the save, which reads the row before it writes,
// waits for the write lock as long as the program waits for a busy database (5 s), and
// tells the cause in Japanese when the lock stays.
void RecordSaveTest::saveWaitsForAnotherProgramsWrite()
{
    QFETCH(int, holdMs);
    QFETCH(bool, saved);
    TestApp app;
    Rows rows;
    db::Record values = rows.record(7);
    values.set("Txt", "typed");
    WriteLockHolder other(rows.db.path(), holdMs);
    QVERIFY(other.held());
    QElapsedTimer waited;
    waited.start();
    const db::SaveOutcome outcome = db::saveRow(rows.db, request(values, {"Txt"}));
    const qint64 elapsed = waited.elapsed();
    other.letGo();
    if (saved) {
        QVERIFY2(outcome.ok(), qPrintable(outcome.cause));
        QVERIFY(other.lettingGo());
        QCOMPARE(rows.row(7)->text("Txt"), QStringLiteral("typed"));
        return;
    }
    QCOMPARE(outcome.status, db::SaveOutcome::Failed);
    QCOMPARE(outcome.cause, QStringLiteral("他のプログラムが使用中です。"));
    QVERIFY2(elapsed >= 4900, qPrintable(QString::number(elapsed)));
    QCOMPARE(rows.row(7)->text("Txt"), QStringLiteral("abc"));
}

QTEST_MAIN(RecordSaveTest)
#include "tst_recordsave.moc"
