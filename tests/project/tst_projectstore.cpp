// The project load and the creators of a new project's rows, on a real kakunin in a
// temporary application folder.
#include "support/testapp.h"

#include "platform/errorlog.h"
#include "platform/cp932.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "project/projectstore.h"
#include "project/recordbook.h"
#include "support/writelockholder.h"

#include <QTest>

namespace {

qint64 createProject(AppContext& ctx, qint64 folder = 5, const QString& photo = "PHOTOFLD1")
{
    db::Database kakunin("kakunin");
    return NewProjectRows(kakunin, ctx.project.record, folder, photo);
}

// Writes marker + column name into every text column of every row of the project.
void markProject(qint64 key, const QString& marker)
{
    db::Database kakunin("kakunin");
    for (const QString& table : project::ProjectTableNames()) {
        QVariantMap values;
        for (const db::Column& c : db::table("kakunin", table).columns)
            if (c.isText())
                values.insert(c.name, marker + c.name);
        for (const db::Row& r : kakunin.select("SELECT ID FROM " + table + " WHERE B_ID = ?", {key}))
            kakunin.update(table, r.num("ID"), values);
    }
}

// Every record of every part the load fills.
QList<const db::Record*> allParts(const ProjectState& s)
{
    QList<const db::Record*> records;
    for (const project::ProjectPart& part : project::ProjectParts())
        records << PartRecords(s.record, part);
    return records;
}

qint64 rowCount(const project::ProjectPart& part, qint64 key)
{
    return db::Database(part.database)
        .selectOne("SELECT count(*) AS n FROM " + part.table + " WHERE " + part.keyColumn + " = ?",
                   {key})
        ->num("n");
}

// Columns of any part whose text contains marker ("GAIYOU.Name2", ...).
QStringList fieldsContaining(const ProjectState& s, const QString& marker)
{
    QStringList found;
    for (const db::Record* rec : allParts(s))
        for (const db::Column& c : rec->def()->columns)
            if (rec->text(c.name).contains(marker))
                found << rec->def()->name + "." + c.name;
    for (const db::Column& c : s.LoadedPaneValues.def()->columns)
        if (s.LoadedPaneValues.text(c.name).contains(marker))
            found << "LoadedPaneValues." + c.name;
    return found;
}

bool isEmptyState(const ProjectState& s)
{
    if (s.loaded() || s.CurrentProjectKey.ID != 0 || s.BuildingCount != 1)
        return false;
    for (const db::Record* rec : allParts(s))
        for (const db::Column& c : rec->def()->columns)
            if (!rec->text(c.name).isEmpty() && rec->text(c.name) != "0")
                return false;
    return s.LoadedPaneValues.text("Kouji").isEmpty();
}

} // namespace

class ProjectStoreTest : public QObject {
    Q_OBJECT
private slots:
    void createLoadAndDeleteAProject();
    void unknownPartIsAnError();
    void creatorsJoinTheCallersTransaction();
    void projectsNeverMix();
    void buildingCountFromTou1_data();
    void buildingCountFromTou1();
    void partlyMissingRowsLoadWhatExists();
    void rowsBeyondTheSlotsAreNotRead();
    void failedLoadKeepsTheProjectHeld();
};

// A project made, loaded and deleted through its parts: every part gets its rows with the
// values a new project starts with, the load fills every part, and the delete leaves none
// of the project's rows but its record book, and nothing of another project.
void ProjectStoreTest::createLoadAndDeleteAProject()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    db::Database kakunin("kakunin");
    const qint64 other = createProject(ctx);
    ProjectRecord created;
    const qint64 key = NewProjectRows(kakunin, created, 7, "PHOTOFLD2005123190507",
                                      QDate(2005, 12, 31));
    QVERIFY(key > other);

    // The rows as made: the values a new project starts with (row, column, value); every
    // other column holds its empty value.
    struct Start {
        QString table;
        int row;
        QString column;
        QVariant value;
    };
    QList<Start> starts{
        {"GAIYOU", 0, "B_ID", key},
        {"GAIYOU", 0, "FLD", 7},
        {"GAIYOU", 0, "Kouji", QStringLiteral("<新規>")},
        {"GAIYOU", 0, "PHOTO_FLD", "PHOTOFLD2005123190507"},
        {"SCHEDULE", 0, "SCJ_YEAR", "2005"},
        {"SCHEDULE", 0, "SCJ_MONTH", "12"},
    };
    // eighteen floor slots, building by building: six floors each, 1F to 6F
    for (int r = 0; r < 18; ++r) {
        const QString floor = QString::number(r % 6 + 1);
        starts << Start{"KAIBETU", r, "T_KAI", 6} << Start{"KAIBETU", r, "F_SU", 6}
               << Start{"KAIBETU", r, "SU_NO", QString::number(r / 6 + 1)}
               << Start{"KAIBETU", r, "F1Ban60", floor} << Start{"KAIBETU", r, "F1Kai60", floor + "F"};
    }
    // rows made: the record book is made by the project's first load
    const QHash<QString, int> counts{{"GAIYOU", 1}, {"SHIKICHI", 1}, {"TATEMONOBETU", 3},
                                     {"KAIBETU", 18}, {"KANRYOU", 1},  {"KOUJI", 1},
                                     {"BOUKA", 1},   {"ININ", 1},      {"GYOUMU", 1},
                                     {"SCHEDULE", 1}, {"StrIntTable", 0}};
    QCOMPARE(project::ProjectParts().size(), counts.size());
    for (const project::ProjectPart& part : project::ProjectParts()) {
        QVERIFY2(counts.contains(part.table), qPrintable(part.table));
        QCOMPARE(rowCount(part, key), counts[part.table]);
        if (counts[part.table] == 0)
            continue;
        const QList<db::Record> rows = kakunin.records(part.table, "B_ID = ?", {key});
        for (int r = 0; r < rows.size(); ++r) {
            for (const db::Column& c : db::table(part.database, part.table).columns) {
                if (c.kind == db::Kind::AutoId)
                    continue;
                QVariant expected = c.name == part.keyColumn ? QVariant(key) : c.emptyValue();
                for (const Start& s : starts)
                    if (part.table == s.table && r == s.row && c.name == s.column)
                        expected = s.value;
                const QString at = QStringLiteral("%1 row %2 %3").arg(part.table).arg(r).arg(c.name);
                QVERIFY2(rows[r].get(c.name).toString() == expected.toString(), qPrintable(at));
            }
        }
    }
    // The record's floor slots follow their buildings.
    QCOMPARE(created.KaibetuRecords[1][3].text("SU_NO"), QStringLiteral("2"));
    QCOMPARE(created.KaibetuRecords[1][3].text("F1Kai60"), QStringLiteral("4F"));
    QCOMPARE(created.KaibetuRecords[2][5].text("F1Kai60"), QStringLiteral("6F"));

    // The load fills every part; what the new project's record held is what it reads back.
    QCOMPARE(LoadProjectRecord(ctx.project, key), 0);
    QVERIFY(Prompt::asked().isEmpty());
    const ProjectState& s = ctx.project;
    QVERIFY(s.loaded());
    QVERIFY(s.MissingParts.isEmpty());
    QCOMPARE(s.CurrentProjectKey.ID, key);
    QCOMPARE(s.CurrentProjectKey.B_ID, key);
    QCOMPARE(s.LoadedPaneValues.text("Kouji"), QStringLiteral("<新規>"));
    QCOMPARE(s.BuildingCount, 1);
    QCOMPARE(s.record.KoujiRecord.text("Ban4"), QStringLiteral("0"));
    for (const project::ProjectPart& part : project::ProjectParts()) {
        const QList<const db::Record*> loaded = PartRecords(s.record, part);
        const QList<const db::Record*> made = PartRecords(created, part);
        if (std::holds_alternative<std::monostate>(part.member)) {
            QVERIFY(loaded.isEmpty()); // the schedule lines: read by the main window's schedule
            continue;
        }
        QCOMPARE(loaded.size(), part.rows);
        for (int r = 0; r < part.rows; ++r) {
            QCOMPARE(loaded[r]->num(part.keyColumn), key);
            if (r > 0)
                QVERIFY(loaded[r]->num("ID") > loaded[r - 1]->num("ID")); // in row order
            if (part.made == project::ProjectPart::Made::WithProject)
                QCOMPARE(made[r]->differingColumns(*loaded[r]), QStringList());
        }
    }

    // The delete: nothing of the project is left in the parts deleted with it, the record
    // book stays, the other project keeps every row.
    QHash<QString, qint64> otherRows;
    for (const project::ProjectPart& part : project::ProjectParts())
        otherRows[part.table] = rowCount(part, other);
    DeleteProjectRows(kakunin, key);
    for (const project::ProjectPart& part : project::ProjectParts()) {
        const bool book = part.table == project::RecordBookTable;
        QCOMPARE(rowCount(part, key), book ? 90 : 0);
        QCOMPARE(rowCount(part, other), otherRows[part.table]);
    }
    QCOMPARE(LoadProjectRecord(ctx.project, key), ProjectLoadError);
}

// A table that is no part of a project is refused, not taken for some part.
void ProjectStoreTest::unknownPartIsAnError()
{
    QCOMPARE(project::ProjectPartOf("kaibetu").table, QStringLiteral("KAIBETU"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, project::ProjectPartOf("FOLDER"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, project::ProjectPartOf(QString()));
}

void ProjectStoreTest::creatorsJoinTheCallersTransaction()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    db::Database kakunin("kakunin");
    bool thrown = false;
    try {
        kakunin.transaction([&] {
            NewProjectRows(kakunin, ctx.project.record, 1, "P");
            kakunin.insert("SCHEDULE", {{"B_ID", 1}});
            throw db::DbError("later step failed", kakunin.path());
        });
    } catch (const db::DbError&) {
        thrown = true;
    }
    QVERIFY(thrown);
    for (const QString& table : project::ProjectTableNames())
        QCOMPARE(kakunin.selectOne("SELECT count(*) AS n FROM " + table)->num("n"), 0);
}

void ProjectStoreTest::projectsNeverMix()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 a = createProject(ctx);
    const qint64 b = createProject(ctx);
    markProject(a, "AAA-");
    // B lacks some rows: what it lacks must not show A's values either
    db::Database kakunin("kakunin");
    kakunin.exec("DELETE FROM SHIKICHI WHERE B_ID = ?", {b});
    kakunin.exec("DELETE FROM GYOUMU WHERE B_ID = ?", {b});
    kakunin.exec("DELETE FROM KAIBETU WHERE B_ID = ? AND SU_NO = '3'", {b});

    QCOMPARE(LoadProjectRecord(ctx.project, a), 0);
    QVERIFY(fieldsContaining(ctx.project, "AAA-").size() > 400);
    QCOMPARE(ctx.project.record.GyoumuRecord.text("Corp7"), QStringLiteral("AAA-Corp7"));

    QCOMPARE(LoadProjectRecord(ctx.project, b), 0);
    QCOMPARE(fieldsContaining(ctx.project, "AAA-"), QStringList());
    QCOMPARE(ctx.project.CurrentProjectKey.B_ID, b);
    QCOMPARE(ctx.project.record.ShikichiRecord.num("ID"), 0);
    QCOMPARE(ctx.project.record.KaibetuRecords[2][0].num("ID"), 0);
    QCOMPARE(ctx.project.record.KaibetuRecords[1][5].text("F1Kai60"), QStringLiteral("6F"));
}

void ProjectStoreTest::buildingCountFromTou1_data()
{
    QTest::addColumn<QString>("tou1");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("2.6 rounds") << "2.6" << 3;
    QTest::newRow("7 clamps") << "7" << 3;
    QTest::newRow("text") << "abc" << 1;
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("negative") << "-2" << 1;
    QTest::newRow("full-width") << QStringLiteral("２") << 2;
    QTest::newRow("with unit") << QStringLiteral("2棟") << 2;
}

void ProjectStoreTest::buildingCountFromTou1()
{
    QFETCH(QString, tou1);
    QFETCH(int, count);
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 key = createProject(ctx);
    db::Database("kakunin").exec("UPDATE SHIKICHI SET Tou1 = ? WHERE B_ID = ?", {tou1, key});
    QCOMPARE(LoadProjectRecord(ctx.project, key), 0);
    QCOMPARE(ctx.project.BuildingCount, count);
    QCOMPARE(ctx.project.record.ShikichiRecord.text("Tou1"), tou1);
    // the load goes on past the site to the last part
    QCOMPARE(ctx.project.record.GyoumuRecord.num("B_ID"), key);
}

void ProjectStoreTest::partlyMissingRowsLoadWhatExists()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 key = createProject(ctx);
    db::Database kakunin("kakunin");
    kakunin.exec("UPDATE SHIKICHI SET Tou1 = '3' WHERE B_ID = ?", {key});
    kakunin.exec("UPDATE KANRYOU SET Gou2 = '第123号' WHERE B_ID = ?", {key});
    kakunin.exec("DELETE FROM SHIKICHI WHERE B_ID = ?", {key});
    kakunin.exec("DELETE FROM KOUJI WHERE B_ID = ?", {key});
    kakunin.exec("DELETE FROM TATEMONOBETU WHERE ID = ?",
                 {ctx.project.record.TatemonoBetuRecords[2].num("ID")});

    QCOMPARE(LoadProjectRecord(ctx.project, key), 0);
    const ProjectState& s = ctx.project;
    QVERIFY(s.loaded());
    // listed in the order the parts are loaded
    QCOMPARE(s.MissingParts, QStringList({"SHIKICHI", "TATEMONOBETU", "KOUJI"}));
    QCOMPARE(s.BuildingCount, 1);
    QCOMPARE(s.record.ShikichiRecord.num("ID"), 0);
    QCOMPARE(s.record.KoujiRecord.num("ID"), 0);
    QCOMPARE(s.record.TatemonoBetuRecords[1].num("B_ID"), key);
    QCOMPARE(s.record.TatemonoBetuRecords[2].num("ID"), 0);
    QCOMPARE(s.record.KanryouRecord.text("Gou2"), QStringLiteral("第123号"));
    QCOMPARE(s.record.GyoumuRecord.num("B_ID"), key);
    QCOMPARE(s.record.KaibetuRecords[2][5].text("F1Kai60"), QStringLiteral("6F"));

    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("警告"));
    // the parts by the names users know them by, in the order they are loaded
    QCOMPARE(Prompt::last().text, QStringLiteral("物件データの一部が見つかりません。\n敷地、棟別概要、工事届\n"
                                                 "見つかった部分だけを読み込みました。"));
    QVERIFY(cp932::decode(readFile(ErrorLogPath())).contains(QStringLiteral("エラーコード：-201")));
}

void ProjectStoreTest::rowsBeyondTheSlotsAreNotRead()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 key = createProject(ctx);
    db::Database kakunin("kakunin");
    kakunin.insert("TATEMONOBETU", {{"B_ID", key}, {"Bikou41", "4th"}});
    kakunin.insert("KAIBETU", {{"B_ID", key}, {"F1Kai60", "19th"}});
    kakunin.insert("KANRYOU", {{"B_ID", key}, {"Gou2", "second row"}});

    QCOMPARE(LoadProjectRecord(ctx.project, key), 0);
    QVERIFY(Prompt::asked().isEmpty());
    QVERIFY(ctx.project.MissingParts.isEmpty());
    QCOMPARE(ctx.project.record.TatemonoBetuRecords.size(), 3);
    QCOMPARE(ctx.project.record.KaibetuRecords.size(), 3);
    QCOMPARE(fieldsContaining(ctx.project, "4th"), QStringList());
    QCOMPARE(fieldsContaining(ctx.project, "19th"), QStringList());
    QCOMPARE(ctx.project.record.KanryouRecord.text("Gou2"), QString()); // the first row counts
}

// A load that fails leaves the project held whole: nothing of the project asked for mixes in.
void ProjectStoreTest::failedLoadKeepsTheProjectHeld()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 a = createProject(ctx);
    const qint64 b = createProject(ctx);
    markProject(a, "AAA-");
    markProject(b, "BBB-");
    QCOMPARE(LoadProjectRecord(ctx.project, a), 0);
    QVERIFY(ctx.project.loaded());
    const int marked = int(fieldsContaining(ctx.project, "AAA-").size());
    QVERIFY(marked > 400);
    const auto keptA = [&] {
        return ctx.project.CurrentProjectKey.B_ID == a
            && fieldsContaining(ctx.project, "AAA-").size() == marked
            && fieldsContaining(ctx.project, "BBB-").isEmpty()
            && ctx.project.LoadedPaneValues.text("Kouji") == QStringLiteral("AAA-Kouji");
    };

    // a project that does not exist
    QCOMPARE(LoadProjectRecord(ctx.project, b + 1000), ProjectLoadError);
    QVERIFY(keptA());
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    QCOMPARE(Prompt::last().text, QStringLiteral("選択された物件が見つかりません。"));

    // another program holds the database for longer than the read waits: the cause is
    // told as a save tells it
    {
        WriteLockHolder other(db::Database("kakunin").path(), 600000, WriteLockHolder::Hold::Exclusive);
        QVERIFY(other.held());
        Prompt::reset();
        QCOMPARE(LoadProjectRecord(ctx.project, b), ProjectLoadError);
    }
    QVERIFY(keptA());
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("物件データを読み込めませんでした。\n他のプログラムが使用中です。"));
    QCOMPARE(Prompt::last().style, msg::OkOnly | msg::Critical);

    // a database fault after the first parts of the other project were read
    db::Database("kakunin").exec("DROP TABLE BOUKA");
    Prompt::reset();
    QCOMPARE(LoadProjectRecord(ctx.project, b), ProjectLoadError);
    QVERIFY(keptA());
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY2(Prompt::last().text.startsWith(QStringLiteral("物件データを読み込めませんでした。\n")),
             qPrintable(Prompt::last().text));
    const QString log = cp932::decode(readFile(ErrorLogPath()));
    QVERIFY(log.contains("BOUKA"));
    QVERIFY(log.contains("database is locked"));

    // no project at all
    QCOMPARE(LoadProjectRecord(ctx.project, 0), ProjectLoadError);
    QVERIFY(isEmptyState(ctx.project));
}

QTEST_MAIN(ProjectStoreTest)
#include "tst_projectstore.moc"
