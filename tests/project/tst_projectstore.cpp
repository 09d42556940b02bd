// The project load and the creators of a new project's rows, on a real kakunin in a
// temporary application folder.
#include "support/testapp.h"

#include "app/errorlog.h"
#include "platform/cp932.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "project/projectstore.h"
#include "project/recordbook.h"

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

QList<const db::Record*> allParts(const ProjectState& s)
{
    const ProjectRecord& r = s.record;
    QList<const db::Record*> parts{&r.GaiyouRecord, &r.ShikichiRecord, &r.KanryouRecord,
                                   &r.KoujiRecord,  &r.BoukaRecord,    &r.IninRecord,
                                   &r.GyoumuRecord};
    for (const db::Record& b : r.TatemonoBetuRecords)
        parts << &b;
    for (const QList<db::Record>& building : r.KaibetuRecords)
        for (const db::Record& f : building)
            parts << &f;
    for (const db::Record& item : r.KirokuboRecords)
        parts << &item;
    return parts;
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
    void createdProjectLoadsBack();
    void creatorsJoinTheCallersTransaction();
    void projectsNeverMix();
    void buildingCountFromTou1_data();
    void buildingCountFromTou1();
    void partlyMissingRowsLoadWhatExists();
    void rowsBeyondTheSlotsAreNotRead();
    void failedLoadLeavesNothing();
};

void ProjectStoreTest::createdProjectLoadsBack()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 key = createProject(ctx, 7, "PHOTOFLD2005123190507");
    QVERIFY(key > 0);
    const ProjectRecord created = ctx.project.record;

    QCOMPARE(LoadProjectRecord(ctx, key), 0);
    QVERIFY(Prompt::asked().isEmpty());
    const ProjectState& s = ctx.project;
    const ProjectRecord& r = s.record;
    QVERIFY(s.loaded());
    QVERIFY(s.MissingParts.isEmpty());
    QCOMPARE(s.CurrentProjectKey.ID, key);
    QCOMPARE(s.CurrentProjectKey.B_ID, key);
    QCOMPARE(s.LoadedPaneValues.text("Kouji"), QStringLiteral("<新規>"));
    QCOMPARE(s.LoadedPaneValues.text("Buken"), QString());
    QCOMPARE(s.BuildingCount, 1);

    QCOMPARE(r.GaiyouRecord.num("ID"), key);
    QCOMPARE(r.GaiyouRecord.num("B_ID"), key);
    QCOMPARE(r.GaiyouRecord.num("FLD"), 7);
    QCOMPARE(r.GaiyouRecord.text("Kouji"), QStringLiteral("<新規>"));
    QCOMPARE(r.GaiyouRecord.text("PHOTO_FLD"), QStringLiteral("PHOTOFLD2005123190507"));
    QCOMPARE(r.GaiyouRecord.text("Name2"), QString());

    QCOMPARE(r.ShikichiRecord.num("B_ID"), key);
    QCOMPARE(r.ShikichiRecord.text("Tou1"), QString());
    QCOMPARE(r.ShikichiRecord.text("Kubun12"), QStringLiteral("0"));
    QCOMPARE(r.ShikichiRecord.num("Shubetu1"), 0);
    for (const db::Record* one : {&r.KanryouRecord, &r.KoujiRecord, &r.BoukaRecord,
                                  &r.IninRecord, &r.GyoumuRecord})
        QCOMPARE(one->num("B_ID"), key);
    QCOMPARE(r.KoujiRecord.num("Ban4"), 0);
    QCOMPARE(r.IninRecord.num("Inin1"), 0);
    QCOMPARE(r.GyoumuRecord.text("Shu1"), QStringLiteral("0"));

    // three buildings in creation order, eighteen floor slots building by building
    QCOMPARE(r.TatemonoBetuRecords.size(), 3);
    for (int b = 0; b < 3; ++b) {
        QCOMPARE(r.TatemonoBetuRecords[b].num("B_ID"), key);
        if (b > 0)
            QVERIFY(r.TatemonoBetuRecords[b].num("ID") > r.TatemonoBetuRecords[b - 1].num("ID"));
    }
    QCOMPARE(r.KaibetuRecords.size(), 3);
    for (int b = 0; b < 3; ++b) {
        QCOMPARE(r.KaibetuRecords[b].size(), 6);
        for (int f = 0; f < 6; ++f) {
            const db::Record& floor = r.KaibetuRecords[b][f];
            QCOMPARE(floor.num("B_ID"), key);
            QCOMPARE(floor.num("T_KAI"), 6);
            QCOMPARE(floor.num("B_SU"), 0);
            QCOMPARE(floor.num("F_SU"), 6);
            QCOMPARE(floor.text("SU_NO"), QString::number(b + 1));
            QCOMPARE(floor.text("F1Ban60"), QString::number(f + 1));
            QCOMPARE(floor.text("F1Kai60"), QString::number(f + 1) + "F");
            QCOMPARE(floor.text("F1Mei60"), QString());
        }
    }
    // the tenth row
    QCOMPARE(r.KaibetuRecords[1][3].text("SU_NO"), QStringLiteral("2"));
    QCOMPARE(r.KaibetuRecords[1][3].text("F1Ban60"), QStringLiteral("4"));
    QCOMPARE(r.KaibetuRecords[1][3].text("F1Kai60"), QStringLiteral("4F"));

    // what the creators put into the record is what the load reads back
    auto same = [](const db::Record& a, const db::Record& b) {
        return a.differingColumns(b).isEmpty() ? QString() : a.def()->name + ": "
                + a.differingColumns(b).join(',');
    };
    for (const auto& [a, b] : QList<QPair<const db::Record*, const db::Record*>>{
             {&created.GaiyouRecord, &r.GaiyouRecord},
             {&created.ShikichiRecord, &r.ShikichiRecord},
             {&created.KanryouRecord, &r.KanryouRecord},
             {&created.KoujiRecord, &r.KoujiRecord},
             {&created.BoukaRecord, &r.BoukaRecord},
             {&created.IninRecord, &r.IninRecord},
             {&created.GyoumuRecord, &r.GyoumuRecord},
             {&created.TatemonoBetuRecords[2], &r.TatemonoBetuRecords[2]},
             {&created.KaibetuRecords[2][5], &r.KaibetuRecords[2][5]}})
        QCOMPARE(same(*a, *b), QString());

    // one row in each one-row table, 3 buildings, 18 floors
    db::Database kakunin("kakunin");
    const QList<QPair<QString, int>> counts{{"GAIYOU", 1}, {"SHIKICHI", 1}, {"TATEMONOBETU", 3},
                                            {"KAIBETU", 18}, {"KANRYOU", 1}, {"KOUJI", 1},
                                            {"BOUKA", 1}, {"ININ", 1}, {"GYOUMU", 1}};
    for (const auto& [table, n] : counts)
        QCOMPARE(kakunin.selectOne("SELECT count(*) AS n FROM " + table + " WHERE B_ID = ?", {key})
                     ->num("n"),
                 n);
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

    QCOMPARE(LoadProjectRecord(ctx, a), 0);
    QVERIFY(fieldsContaining(ctx.project, "AAA-").size() > 400);
    QCOMPARE(ctx.project.record.GyoumuRecord.text("Corp7"), QStringLiteral("AAA-Corp7"));

    QCOMPARE(LoadProjectRecord(ctx, b), 0);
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
    QCOMPARE(LoadProjectRecord(ctx, key), 0);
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

    QCOMPARE(LoadProjectRecord(ctx, key), 0);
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
    const QString told = Prompt::last().text;
    QVERIFY(told.indexOf("SHIKICHI") >= 0);
    QVERIFY(told.indexOf("SHIKICHI") < told.indexOf("TATEMONOBETU"));
    QVERIFY(told.indexOf("TATEMONOBETU") < told.indexOf(QStringLiteral("工事届")));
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

    QCOMPARE(LoadProjectRecord(ctx, key), 0);
    QVERIFY(Prompt::asked().isEmpty());
    QVERIFY(ctx.project.MissingParts.isEmpty());
    QCOMPARE(ctx.project.record.TatemonoBetuRecords.size(), 3);
    QCOMPARE(ctx.project.record.KaibetuRecords.size(), 3);
    QCOMPARE(fieldsContaining(ctx.project, "4th"), QStringList());
    QCOMPARE(fieldsContaining(ctx.project, "19th"), QStringList());
    QCOMPARE(ctx.project.record.KanryouRecord.text("Gou2"), QString()); // the first row counts
}

void ProjectStoreTest::failedLoadLeavesNothing()
{
    TestApp app;
    AppContext& ctx = app.ctx();
    const qint64 a = createProject(ctx);
    markProject(a, "AAA-");
    QCOMPARE(LoadProjectRecord(ctx, a), 0);
    QVERIFY(ctx.project.loaded());

    // a project that does not exist
    QCOMPARE(LoadProjectRecord(ctx, a + 1000), ProjectLoadError);
    QVERIFY(isEmptyState(ctx.project));
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    QCOMPARE(Prompt::last().text, QStringLiteral("選択された物件が見つかりません。"));

    // a database fault after the first parts were read: nothing of them stays
    QCOMPARE(LoadProjectRecord(ctx, a), 0);
    db::Database("kakunin").exec("DROP TABLE BOUKA");
    Prompt::reset();
    QCOMPARE(LoadProjectRecord(ctx, a), ProjectLoadError);
    QVERIFY(isEmptyState(ctx.project));
    QCOMPARE(fieldsContaining(ctx.project, "AAA-"), QStringList());
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("物件データを読み込めませんでした。"));
    QCOMPARE(Prompt::last().style, msg::OkOnly | msg::Critical);
    const QString log = cp932::decode(readFile(ErrorLogPath()));
    QVERIFY(log.contains("BOUKA"));

    // no project at all
    QCOMPARE(LoadProjectRecord(ctx, 0), ProjectLoadError);
    QVERIFY(!ctx.project.loaded());
}

QTEST_MAIN(ProjectStoreTest)
#include "tst_projectstore.moc"
