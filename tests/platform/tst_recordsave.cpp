// The one save of a window's record: only the differing columns, compared by kind; the
// main window's rule for another user's edits; a missing row; a failing write.
#include "support/testapp.h"
#include "support/writelockholder.h"

#include "platform/database.h"
#include "platform/recordsave.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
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

// A choice among options that each hold their own column, and a total of two parts.
const db::TableRegistrar pickedTable(db::TableDef{
    "formstest",
    "PICKED",
    {{"ID", db::Kind::AutoId},
     {"B_ID", db::Kind::Long},
     {"O1", db::Kind::Boolean},
     {"O2", db::Kind::Boolean},
     {"O3", db::Kind::Boolean},
     {"Part1", db::Kind::Text},
     {"Part2", db::Kind::Text},
     {"Total", db::Kind::Text},
     {"Note", db::Kind::Text}},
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
    void rowBelongingWithAMissingRowIsNotWritten();
    void failingWriteLeavesTheRowsAsTheyWere_data();
    void failingWriteLeavesTheRowsAsTheyWere();
    void saveWaitsForAnotherProgramsWrite_data();
    void saveWaitsForAnotherProgramsWrite();
    void theRowEndsWholeAndConsistent_data();
    void theRowEndsWholeAndConsistent();
    void tableChangedByAnotherCopy_data();
    void tableChangedByAnotherCopy();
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

// A row that names another (a choice of it) is written with it only: where the other is
// missing, nothing of it is written; where it is there, follow sees it as its save leaves it.
void RecordSaveTest::rowBelongingWithAMissingRowIsNotWritten()
{
    TestApp app;
    Rows rows;
    db::Record named = rows.record(7);
    named.set("Txt", "mine");
    db::Record naming = rows.record(8);
    naming.set("Other", "names 7");
    db::SaveRequest choice = request(naming, {}, 8);
    choice.withRowOf = 0;
    QString seen;
    choice.follow = [&seen](db::Record& values, const db::Record& that) {
        seen = that.text("Txt");
        values.set("Txt", that.text("Other"));
    };
    // another copy changed what the first row keeps
    rows.db.exec("UPDATE SAVED SET Other = 'theirs' WHERE B_ID = 7");
    db::SaveOutcome out = db::saveRows(rows.db, {request(named, {"Txt"}), choice});
    QCOMPARE(out.status, db::SaveOutcome::Saved);
    QCOMPARE(seen, QStringLiteral("mine"));
    QCOMPARE(rows.row(8)->text("Other"), QStringLiteral("names 7"));
    QCOMPARE(rows.row(8)->text("Txt"), QStringLiteral("theirs"));

    rows.db.exec("DELETE FROM SAVED WHERE B_ID = 7");
    naming.set("Other", "names a gone row");
    choice.values = naming;
    out = db::saveRows(rows.db, {request(named, {"Txt"}), choice});
    QCOMPARE(out.status, db::SaveOutcome::NoRow);
    QCOMPARE(out.missing, (QList<int>{0, 1}));
    QVERIFY(out.written.isEmpty());
    QCOMPARE(rows.row(8)->text("Other"), QStringLiteral("names 7"));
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
    // told in Japanese; the database's own words are for the log
    QCOMPARE(out.cause, QStringLiteral("データベースが書き込みを受け付けませんでした。"));
    QVERIFY2(out.logCause.contains("held by the test"), qPrintable(out.logCause));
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

void RecordSaveTest::theRowEndsWholeAndConsistent_data()
{
    // The row as the window read it: O1 chosen, parts 1 and 2, total 3, note "a". What the
    // user changes, what another copy stored meanwhile, and how the row ends.
    QTest::addColumn<QVariantMap>("user");
    QTest::addColumn<QVariantMap>("theirs");
    QTest::addColumn<QVariantMap>("after");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("shownAsStored"); // untold: every other column ending otherwise
                                                    // than read, shown as stored
    QTest::newRow("both pick another option: theirs stays whole")
        << QVariantMap{{"O1", 0}, {"O3", -1}} << QVariantMap{{"O1", 0}, {"O2", -1}}
        << QVariantMap{{"O1", 0}, {"O2", -1}, {"O3", 0}} << QStringList{"O3"} << QStringList{"O1", "O2"};
    QTest::newRow("both pick the same option")
        << QVariantMap{{"O1", 0}, {"O2", -1}} << QVariantMap{{"O1", 0}, {"O2", -1}}
        << QVariantMap{{"O1", 0}, {"O2", -1}, {"O3", 0}} << QStringList() << QStringList{"O1", "O2"};
    QTest::newRow("a part each: the total adds the stored parts")
        << QVariantMap{{"Part1", "10"}} << QVariantMap{{"Part2", "20"}, {"Total", "21"}}
        << QVariantMap{{"Part1", "10"}, {"Part2", "20"}, {"Total", "30"}} << QStringList()
        << QStringList{"Part2", "Total"};
    QTest::newRow("the same part: theirs and its total stay")
        << QVariantMap{{"Part1", "10"}, {"Note", "b"}} << QVariantMap{{"Part1", "7"}, {"Total", "9"}}
        << QVariantMap{{"Part1", "7"}, {"Part2", "2"}, {"Total", "9"}, {"Note", "b"}} << QStringList{"Part1"}
        << QStringList{"Total"};
    QTest::newRow("another field changed elsewhere is shown")
        << QVariantMap{{"Part1", "5"}} << QVariantMap{{"Note", "c"}}
        << QVariantMap{{"Part1", "5"}, {"Total", "7"}, {"Note", "c"}} << QStringList()
        << QStringList{"Total", "Note"};
}

// The window's pick among options each held in a column of its own ends with one chosen, a
// total is composed from the row as it ends up, and the outcome lists every column that ends
// otherwise than the window read it, so that the window shows the whole stored row.
void RecordSaveTest::theRowEndsWholeAndConsistent()
{
    QFETCH(QVariantMap, user);
    QFETCH(QVariantMap, theirs);
    QFETCH(QVariantMap, after);
    QFETCH(QStringList, told);
    QFETCH(QStringList, shownAsStored);
    TestApp app;
    db::Database db("formstest");
    db.insert("PICKED", {{"B_ID", 7}, {"O1", -1}, {"Part1", "1"}, {"Part2", "2"}, {"Total", "3"}, {"Note", "a"}});
    const db::TableDef& def = db::table("formstest", "PICKED");
    const db::Record asRead = db::Record::fromRow(def, *db.selectOne("SELECT * FROM PICKED WHERE B_ID = 7"));
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) // another copy's save
        db.exec("UPDATE PICKED SET " + it.key() + " = ? WHERE B_ID = 7", {it.value()});

    db::Record values = asRead;
    for (auto it = user.cbegin(); it != user.cend(); ++it)
        values.set(it.key(), it.value());
    db::SaveRequest r = request(values, {"O1", "O2", "O3", "Part1", "Part2", "Note"});
    r.table = "PICKED";
    r.loaded = &asRead;
    r.together = {{"O1", "O2", "O3"}};
    r.compose = [](db::Record& row, const QStringList&) {
        row.set("Total", QString::number(row.text("Part1").toLongLong() + row.text("Part2").toLongLong()));
    };
    const db::SaveOutcome out = db::saveRow(db, r);
    QVERIFY2(out.ok(), qPrintable(out.cause));

    const db::Record stored = db::Record::fromRow(def, *db.selectOne("SELECT * FROM PICKED WHERE B_ID = 7"));
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QVERIFY2(db::sameStoredValue(*def.column(it.key()), stored.get(it.key()), it.value()), qPrintable(it.key()));
    QCOMPARE(stored.num("O1") + stored.num("O2") + stored.num("O3"), -1); // one option chosen
    QCOMPARE(stored.text("Total").toLongLong(), stored.text("Part1").toLongLong() + stored.text("Part2").toLongLong());
    QCOMPARE(out.kept, told);
    QStringList untold;
    for (const db::SaveOutcome::Kept& k : out.keptValues) {
        QVERIFY2(db::sameStoredValue(*def.column(k.column), k.stored, stored.get(k.column)), qPrintable(k.column));
        QCOMPARE(k.told, told.contains(k.column));
        if (!k.told)
            untold << k.column;
    }
    // every column that ends otherwise than read and than the user's own value is listed
    for (const db::Column& c : def.columns)
        if (c.kind != db::Kind::AutoId && !db::sameStoredValue(c, stored.get(c.name), asRead.get(c.name))
            && !db::sameStoredValue(c, stored.get(c.name), values.get(c.name)))
            QVERIFY2(told.contains(c.name) || untold.contains(c.name), qPrintable(c.name));
    untold.sort();
    shownAsStored.sort();
    QCOMPARE(untold, shownAsStored);
}

void RecordSaveTest::tableChangedByAnotherCopy_data()
{
    QTest::addColumn<QString>("change"); // "added": 40 columns added; "dropped": Other taken away
    QTest::addColumn<QString>("typed");  // the column the user changed
    QTest::addColumn<bool>("saved");
    QTest::newRow("columns added") << "added" << "Txt" << true;
    QTest::newRow("a column left alone taken away") << "dropped" << "Txt" << true;
    QTest::newRow("the user's column taken away") << "dropped" << "Other" << false;
}

// Another copy of the program changes the table between the window's load and its save (a
// newer version's start adds columns, an older one rebuilds the table without one): the save
// reads the table as it is now and writes the user's change into the columns there are;
// a change to a column that is gone is told in Japanese and nothing is written.
void RecordSaveTest::tableChangedByAnotherCopy()
{
    QFETCH(QString, change);
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    TestApp app;
    Rows rows;
    const db::Record asRead = rows.record(7);
    QCOMPARE(rows.db.select("SELECT * FROM SAVED").size(), 2); // the layout read by this connection
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("another copy"));
        other.setDatabaseName(rows.db.path());
        QVERIFY(other.open());
        QSqlQuery q(other);
        if (change == QLatin1String("added")) {
            for (int i = 0; i < 40; ++i)
                QVERIFY(q.exec(QStringLiteral("ALTER TABLE SAVED ADD COLUMN Newer%1 TEXT NOT NULL DEFAULT 'n'").arg(i)));
        } else {
            QVERIFY(q.exec(QStringLiteral("ALTER TABLE SAVED DROP COLUMN Other")));
        }
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("another copy"));

    db::Record values = asRead;
    values.set(typed, QStringLiteral("typed"));
    db::SaveRequest r = request(values, {"Txt", "Other", "Chk"});
    r.loaded = &asRead;
    const db::SaveOutcome out = db::saveRow(rows.db, r);
    if (saved) {
        QVERIFY2(out.ok(), qPrintable(out.cause));
        QCOMPARE(out.written, QStringList{typed});
        QVERIFY(out.kept.isEmpty());
        QCOMPARE(rows.row(7)->text(typed), QStringLiteral("typed"));
    } else {
        QCOMPARE(out.status, db::SaveOutcome::Failed);
        QCOMPARE(out.cause, db::AnotherVersionText("SAVED", "Other"));
        QVERIFY(out.cause.startsWith(QStringLiteral("データベースが別のバージョンのプログラムによって変更されています。")));
    }
    // a read of the whole row gives the table as it is now
    const db::Row now = *rows.row(7);
    QCOMPARE(now.has("Newer39"), change == QLatin1String("added"));
    QCOMPARE(now.has("Other"), change != QLatin1String("dropped"));
    QCOMPARE(now.text("Txt"), saved && typed == QLatin1String("Txt") ? QStringLiteral("typed") : QStringLiteral("abc"));
}

QTEST_MAIN(RecordSaveTest)
#include "tst_recordsave.moc"
