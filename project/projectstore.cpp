#include "project/projectstore.h"

#include "app/appcontext.h"
#include "app/errorlog.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "project/recordbook.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <stdexcept>

using project::BuildingSlots;
using project::FloorSlots;
using project::ProjectDatabase;
using project::RecordBookItems;

namespace {

db::Record emptyRecord(const QString& database, const QString& table)
{
    return db::Record(db::table(database, table));
}

db::Record emptyRecord(const QString& table)
{
    return emptyRecord(ProjectDatabase, table);
}

// A project has one row in these tables.
const QStringList& singleRowTables()
{
    static const QStringList names{"SHIKICHI", "KANRYOU", "KOUJI", "BOUKA", "ININ", "GYOUMU"};
    return names;
}

db::Record& singleRowPart(ProjectRecord& record, const QString& table)
{
    if (table == "GAIYOU")
        return record.GaiyouRecord;
    if (table == "SHIKICHI")
        return record.ShikichiRecord;
    if (table == "KANRYOU")
        return record.KanryouRecord;
    if (table == "KOUJI")
        return record.KoujiRecord;
    if (table == "BOUKA")
        return record.BoukaRecord;
    if (table == "ININ")
        return record.IninRecord;
    return record.GyoumuRecord;
}

// The project's rows of a table, first row first.
QList<db::Record> projectRows(const db::Database& kakunin, const QString& table, qint64 bId)
{
    return kakunin.records(table, "B_ID = ?", {bId});
}

// Names the users know the parts by, for the message about missing rows.
QString partLabel(const QString& table)
{
    static const QHash<QString, QString> labels{
        {"SHIKICHI", QStringLiteral("敷地")},         {"TATEMONOBETU", QStringLiteral("棟別概要")},
        {"KAIBETU", QStringLiteral("階別概要")},      {"KANRYOU", QStringLiteral("中間・完了検査")},
        {"KOUJI", QStringLiteral("工事届")},          {"BOUKA", QStringLiteral("防火対象物")},
        {"ININ", QStringLiteral("委任状")},           {"GYOUMU", QStringLiteral("業務内容")},
    };
    return labels.value(table, table) + "（" + table + "）";
}

void tellLoadFailed(QWidget* parent, const QString& text)
{
    Prompt::message(parent, text, msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
}

struct LoadFailure : std::runtime_error {
    LoadFailure(const QString& user, const QString& cause)
        : std::runtime_error(cause.toStdString()), userText(user)
    {
    }
    QString userText;
};

// Reads every part of project bId into a fresh state; throws on failure.
ProjectState readProject(qint64 bId)
{
    ProjectState state;
    ProjectRecord& record = state.record;
    const db::Database kakunin(ProjectDatabase);

    // The project itself: its GAIYOU row, the key and the main window's eleven fields.
    const QList<db::Record> gaiyou = projectRows(kakunin, "GAIYOU", bId);
    if (gaiyou.isEmpty())
        throw LoadFailure(QStringLiteral("選択された物件が見つかりません。"),
                          "GAIYOU: no row with B_ID " + QString::number(bId));
    record.GaiyouRecord = gaiyou.first();
    state.CurrentProjectKey.ID = record.GaiyouRecord.num("ID");
    state.CurrentProjectKey.B_ID = record.GaiyouRecord.num("B_ID");
    if (state.CurrentProjectKey.B_ID == 0)
        state.CurrentProjectKey.B_ID = bId;
    state.LoadedPaneValues = record.GaiyouRecord;

    // One-row tables; a further row of the same project is ignored. The buildings and
    // their floors come right after the site.
    for (const QString& table : singleRowTables()) {
        const QList<db::Record> rows = projectRows(kakunin, table, bId);
        if (rows.isEmpty())
            state.MissingParts << table;
        else
            singleRowPart(record, table) = rows.first();
        if (table != "SHIKICHI")
            continue;
        state.BuildingCount = BuildingCountFromTou1(record.ShikichiRecord.text("Tou1"));
        int found = 0;
        record.TatemonoBetuRecords = LoadTatemonoBetuRecords(kakunin, bId, &found);
        if (found < BuildingSlots)
            state.MissingParts << "TATEMONOBETU";
        record.KaibetuRecords = LoadKaibetuRecords(kakunin, bId, &found);
        if (found < BuildingSlots * FloorSlots)
            state.MissingParts << "KAIBETU";
    }

    // The dwelling number is kept as typed; the record holds it as a number (0 when the
    // box was emptied or holds no number).
    record.KoujiRecord.set("Ban4", QString::number(record.KoujiRecord.num("Ban4")));

    // The record book: titles for new books, then the project's 90 items.
    // A title file that cannot be read does not keep the project from loading: new books
    // then take the built-in titles, and the fault is logged.
    try {
        state.KirokuboTitles = LoadKirokuboTitles();
    } catch (const std::exception& e) {
        LogError(ProjectLoadError, QString::fromUtf8(e.what()));
        state.KirokuboTitles = BuiltInKirokuboTitles();
    }
    record.KirokuboRecords = LoadKirokuboRows(bId, state.KirokuboTitles);
    return state;
}

} // namespace

ProjectRecord::ProjectRecord()
    : GaiyouRecord(emptyRecord("GAIYOU")),
      ShikichiRecord(emptyRecord("SHIKICHI")),
      KanryouRecord(emptyRecord("KANRYOU")),
      KoujiRecord(emptyRecord("KOUJI")),
      BoukaRecord(emptyRecord("BOUKA")),
      IninRecord(emptyRecord("ININ")),
      GyoumuRecord(emptyRecord("GYOUMU"))
{
    const db::Record building = emptyRecord("TATEMONOBETU");
    const db::Record floor = emptyRecord("KAIBETU");
    for (int b = 0; b < BuildingSlots; ++b) {
        TatemonoBetuRecords << building;
        KaibetuRecords << QList<db::Record>(FloorSlots, floor);
    }
    const db::Record item = emptyRecord(project::RecordBookDatabase, project::RecordBookTable);
    KirokuboRecords = QList<db::Record>(RecordBookItems, item);
}

int BuildingCountFromTou1(const QString& tou1)
{
    // Full-width digits count like the ASCII ones.
    const QString text = tou1.normalized(QString::NormalizationForm_KC).trimmed();
    if (text.isEmpty())
        return 1;
    bool ok = false;
    double value = text.toDouble(&ok);
    if (!ok) {
        static const QRegularExpression leading("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)");
        const QRegularExpressionMatch m = leading.match(text);
        value = m.hasMatch() ? m.captured(0).toDouble() : 0.0;
    }
    if (!std::isfinite(value))
        return value > 0 ? BuildingSlots : 1;
    const double rounded = std::round(value);
    if (rounded < 1)
        return 1;
    if (rounded > BuildingSlots)
        return BuildingSlots;
    return int(rounded);
}

QList<db::Record> LoadTatemonoBetuRecords(const db::Database& kakunin, qint64 bId, int* found)
{
    QList<db::Record> buildings(BuildingSlots, emptyRecord("TATEMONOBETU"));
    const QList<db::Record> rows = projectRows(kakunin, "TATEMONOBETU", bId);
    if (found)
        *found = int(rows.size());
    for (int i = 0; i < rows.size() && i < BuildingSlots; ++i)
        buildings[i] = rows[i];
    return buildings;
}

QList<QList<db::Record>> LoadKaibetuRecords(const db::Database& kakunin, qint64 bId, int* found)
{
    QList<QList<db::Record>> floors(BuildingSlots,
                                    QList<db::Record>(FloorSlots, emptyRecord("KAIBETU")));
    const QList<db::Record> rows = projectRows(kakunin, "KAIBETU", bId);
    if (found)
        *found = int(rows.size());
    for (int r = 0; r < rows.size() && r < BuildingSlots * FloorSlots; ++r)
        floors[r / FloorSlots][r % FloorSlots] = rows[r];
    return floors;
}

int LoadProjectRecord(AppContext& ctx, qint64 bId, QWidget* parent)
{
    // Nothing of the previous project survives a load, whatever its outcome.
    ClearProjectRecord(ctx);
    if (bId <= 0)
        return ProjectLoadError;
    QString userText = QStringLiteral("物件データを読み込めませんでした。");
    QString cause;
    try {
        ProjectState state = readProject(bId);
        ctx.project = std::move(state);
    } catch (const LoadFailure& e) {
        userText = e.userText;
        cause = QString::fromUtf8(e.what());
    } catch (const db::DbError& e) {
        cause = e.file() + ": " + e.message();
    } catch (const std::exception& e) {
        cause = QString::fromUtf8(e.what());
    }
    if (!cause.isEmpty()) {
        LogError(ProjectLoadError, cause);
        qWarning("project load failed: %s", qPrintable(cause));
        tellLoadFailed(parent, userText);
        return ProjectLoadError;
    }
    if (!ctx.project.MissingParts.isEmpty()) {
        QStringList labels;
        for (const QString& table : ctx.project.MissingParts)
            labels << partLabel(table);
        LogError(ProjectLoadError, "B_ID " + QString::number(bId) + " missing rows: "
                                       + ctx.project.MissingParts.join(", "));
        Prompt::message(parent,
                        QStringLiteral("物件データの一部が見つかりません。\n")
                            + labels.join(QStringLiteral("、"))
                            + QStringLiteral("\n見つかった部分だけを読み込みました。"),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
    }
    return 0;
}

void ClearProjectRecord(AppContext& ctx)
{
    ctx.project = ProjectState();
}

// ---------------------------------------------------------------------------------------
// Creators

namespace {

// Adds one row with the given columns and returns it as stored.
db::Record addRow(db::Database& kakunin, const QString& table, const QVariantMap& values)
{
    const qint64 id = kakunin.insert(table, values);
    const QList<db::Record> rows = kakunin.records(table, "ID = ?", {id});
    if (rows.isEmpty())
        throw db::DbError(table + ": the new row cannot be read back", kakunin.path());
    return rows.first();
}

void newSingleRow(db::Database& kakunin, ProjectRecord& record, const QString& table,
                  qint64 projectKey)
{
    db::Record row;
    kakunin.transaction([&] { row = addRow(kakunin, table, {{"B_ID", projectKey}}); });
    singleRowPart(record, table) = row;
}

} // namespace

qint64 NewGaiyouRow(db::Database& kakunin, ProjectRecord& record, qint64 folderId,
                    const QString& photoFolder)
{
    db::Record row;
    kakunin.transaction([&] {
        const qint64 id = kakunin.insert(
            "GAIYOU",
            {{"FLD", folderId}, {"Kouji", QStringLiteral("<新規>")}, {"PHOTO_FLD", photoFolder.isNull() ? QStringLiteral("") : photoFolder}});
        kakunin.update("GAIYOU", id, {{"B_ID", id}});
        const QList<db::Record> rows = kakunin.records("GAIYOU", "ID = ?", {id});
        if (rows.isEmpty())
            throw db::DbError("GAIYOU: the new row cannot be read back", kakunin.path());
        row = rows.first();
    });
    record.GaiyouRecord = row;
    return row.num("ID");
}

void NewShikichiRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey)
{
    newSingleRow(kakunin, record, "SHIKICHI", projectKey);
}

void NewKanryouRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey)
{
    newSingleRow(kakunin, record, "KANRYOU", projectKey);
}

void NewKoujiRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey)
{
    newSingleRow(kakunin, record, "KOUJI", projectKey);
    record.KoujiRecord.set("Ban4", QString::number(record.KoujiRecord.num("Ban4")));
}

void NewBoukaRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey)
{
    newSingleRow(kakunin, record, "BOUKA", projectKey);
}

void NewIninRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey)
{
    newSingleRow(kakunin, record, "ININ", projectKey);
}

void NewGyoumuRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey)
{
    newSingleRow(kakunin, record, "GYOUMU", projectKey);
}

void NewTatemonoBetuRows(db::Database& kakunin, ProjectRecord& record, qint64 projectKey)
{
    QList<db::Record> buildings;
    kakunin.transaction([&] {
        for (int b = 0; b < BuildingSlots; ++b)
            buildings << addRow(kakunin, "TATEMONOBETU", {{"B_ID", projectKey}});
    });
    record.TatemonoBetuRecords = buildings;
}

void NewKaibetuRows(db::Database& kakunin, ProjectRecord& record, qint64 projectKey)
{
    QList<QList<db::Record>> floors;
    kakunin.transaction([&] {
        for (int b = 0; b < BuildingSlots; ++b) {
            QList<db::Record> slotRows;
            for (int f = 0; f < FloorSlots; ++f) {
                slotRows << addRow(kakunin, "KAIBETU",
                                {{"B_ID", projectKey},
                                 {"T_KAI", 6},
                                 {"B_SU", 0},
                                 {"F_SU", 6},
                                 {"SU_NO", QString::number(b + 1)},
                                 {"F1Ban60", QString::number(f + 1)},
                                 {"F1Kai60", QString::number(f + 1) + "F"}});
            }
            floors << slotRows;
        }
    });
    record.KaibetuRecords = floors;
}

qint64 NewProjectRows(db::Database& kakunin, ProjectRecord& record, qint64 folderId,
                      const QString& photoFolder)
{
    ProjectRecord created = record;
    qint64 key = 0;
    kakunin.transaction([&] {
        key = NewGaiyouRow(kakunin, created, folderId, photoFolder);
        NewBoukaRow(kakunin, created, key);
        NewGyoumuRow(kakunin, created, key);
        NewIninRow(kakunin, created, key);
        NewKaibetuRows(kakunin, created, key);
        NewKanryouRow(kakunin, created, key);
        NewKoujiRow(kakunin, created, key);
        NewShikichiRow(kakunin, created, key);
        NewTatemonoBetuRows(kakunin, created, key);
    });
    record = created;
    return key;
}
