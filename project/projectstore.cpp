#include "project/projectstore.h"

#include "platform/errorlog.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "project/recordbook.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

using project::BuildingSlots;
using project::FloorSlots;
using project::NewRowValues;
using project::ProjectPart;
using project::ProjectParts;

namespace {

bool isLoaded(const ProjectPart& part)
{
    return !std::holds_alternative<std::monostate>(part.member);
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

// The titles of new record-book items, read over the titles held so far. A title file that
// cannot be read does not keep the project from loading: new books then take the built-in
// titles, and the fault is logged.
QStringList recordBookTitles(QStringList titles)
{
    try {
        LoadKirokuboTitles(titles);
        return titles;
    } catch (const TitleFileError& e) {
        LogError(ProjectLoadError, e.logText());
        return BuiltInKirokuboTitles();
    } catch (const std::exception& e) {
        LogError(ProjectLoadError, QString::fromUtf8(e.what()));
        return BuiltInKirokuboTitles();
    }
}

// Reads every part of project bId into a fresh state, in the parts' order; throws on
// failure. A part that the load makes gets its missing rows; any other part with fewer
// rows than a project has is listed in MissingParts.
ProjectState readProject(qint64 bId, const QStringList& heldTitles)
{
    ProjectState state;
    ProjectRecord& record = state.record;
    NewRowValues values;
    values.key = bId;
    bool titlesRead = false;
    for (const ProjectPart& part : ProjectParts()) {
        if (!isLoaded(part))
            continue; // read by its own window
        if (part.made == ProjectPart::Made::ByLoad && !titlesRead) {
            state.KirokuboTitles = recordBookTitles(heldTitles);
            values.titles = state.KirokuboTitles;
            titlesRead = true;
        }
        const db::Database database(part.database);
        int found = 0;
        const QList<db::Record> rows = LoadPartRows(database, part, values, &found);
        if (part.keyIsOwnId) {
            // the project itself
            if (rows.isEmpty())
                throw LoadFailure(QStringLiteral("選択された物件が見つかりません。"),
                                  part.table + ": no row with " + part.keyColumn + " "
                                      + QString::number(bId));
            state.CurrentProjectKey.ID = rows.first().num("ID");
            state.CurrentProjectKey.B_ID = rows.first().num(part.keyColumn);
            if (state.CurrentProjectKey.B_ID == 0)
                state.CurrentProjectKey.B_ID = bId;
        } else if (part.made == ProjectPart::Made::WithProject && found < part.rows) {
            state.MissingParts << part.table;
        }
        PlacePartRows(record, part, rows);
    }

    // The project's row as loaded: the main window's pane fields are compared with it.
    state.LoadedPaneValues = record.GaiyouRecord;
    state.BuildingCount = BuildingCountFromTou1(record.ShikichiRecord.text("Tou1"));
    return state;
}

} // namespace

ProjectRecord::ProjectRecord()
{
    for (const ProjectPart& part : ProjectParts())
        PlacePartRows(*this, part, {});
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

// ---------------------------------------------------------------------------------------
// One part at a time

namespace {

// Makes rows from..part.rows - 1 of the project values.key (the project itself: its one row,
// whose ID becomes values.key).
void makePartRows(db::Database& database, const ProjectPart& part, NewRowValues& values,
                  int from = 0)
{
    database.transaction([&] {
        for (int row = from; row < part.rows; ++row) {
            QVariantMap columns = part.newRow(row, values);
            if (!part.keyIsOwnId)
                columns.insert(part.keyColumn, values.key);
            const qint64 id = database.insert(part.table, columns);
            if (part.keyIsOwnId) {
                database.update(part.table, id, {{part.keyColumn, id}});
                values.key = id;
            }
        }
    });
}

QList<db::Record> projectRows(const db::Database& database, const ProjectPart& part, qint64 key)
{
    return database.records(part.table, part.keyColumn + " = ?", {key});
}

} // namespace

QList<db::Record> LoadPartRows(const db::Database& database, const ProjectPart& part,
                               const NewRowValues& values, int* found, int* created)
{
    QList<db::Record> rows = projectRows(database, part, values.key);
    int had = int(rows.size());
    int added = 0;
    if (part.made == ProjectPart::Made::ByLoad && had < part.rows) {
        // Missing rows are added in row order, all or none. They are counted again under
        // the write lock: another copy of the program opening the same project may have
        // made them since, and then none are added (the project keeps one set of rows).
        db::Database writable(database.name());
        writable.transaction([&] {
            had = int(projectRows(writable, part, values.key).size());
            if (had >= part.rows)
                return;
            NewRowValues forKey = values;
            makePartRows(writable, part, forKey, had);
            added = part.rows - had;
        });
        rows = projectRows(database, part, values.key);
    }
    if (found)
        *found = had;
    if (created)
        *created = added;
    return rows.mid(0, part.rows);
}

void PlacePartRows(ProjectRecord& record, const ProjectPart& part, const QList<db::Record>& rows)
{
    if (!isLoaded(part))
        return;
    QList<db::Record> places = rows.mid(0, part.rows);
    const db::Record empty(db::table(part.database, part.table));
    while (places.size() < part.rows)
        places << empty;
    if (part.onRead)
        for (db::Record& place : places)
            part.onRead(place);

    if (const auto* one = std::get_if<project::OneRowMember>(&part.member)) {
        record.*(*one) = places.first();
    } else if (const auto* list = std::get_if<project::RowListMember>(&part.member)) {
        record.*(*list) = places;
    } else if (const auto* grid = std::get_if<project::BuildingRowsMember>(&part.member)) {
        const int perBuilding = part.rows / BuildingSlots;
        QList<QList<db::Record>> buildings;
        for (int b = 0; b < BuildingSlots; ++b)
            buildings << places.mid(b * perBuilding, perBuilding);
        record.*(*grid) = buildings;
    }
}

QList<const db::Record*> PartRecords(const ProjectRecord& record, const ProjectPart& part)
{
    QList<const db::Record*> places;
    if (const auto* one = std::get_if<project::OneRowMember>(&part.member)) {
        places << &(record.*(*one));
    } else if (const auto* list = std::get_if<project::RowListMember>(&part.member)) {
        for (const db::Record& r : record.*(*list))
            places << &r;
    } else if (const auto* grid = std::get_if<project::BuildingRowsMember>(&part.member)) {
        for (const QList<db::Record>& building : record.*(*grid))
            for (const db::Record& r : building)
                places << &r;
    }
    return places;
}

QList<db::Record> LoadTatemonoBetuRecords(const db::Database& kakunin, qint64 bId, int* found)
{
    ProjectRecord record;
    const ProjectPart& part = project::ProjectPartOf("TATEMONOBETU");
    PlacePartRows(record, part, LoadPartRows(kakunin, part, NewRowValues{bId}, found));
    return record.TatemonoBetuRecords;
}

QList<QList<db::Record>> LoadKaibetuRecords(const db::Database& kakunin, qint64 bId, int* found)
{
    ProjectRecord record;
    const ProjectPart& part = project::ProjectPartOf("KAIBETU");
    PlacePartRows(record, part, LoadPartRows(kakunin, part, NewRowValues{bId}, found));
    return record.KaibetuRecords;
}

// ---------------------------------------------------------------------------------------
// The whole project

int LoadProjectRecord(ProjectState& project, qint64 bId, QWidget* parent, QString* told)
{
    if (bId <= 0) {
        ClearProjectRecord(project);
        return ProjectLoadError;
    }
    // The project is read whole into a state of its own and takes the place of the one held
    // only then: a read that fails leaves the project held as it was, nothing of the other
    // mixed in.
    QString userText = QStringLiteral("物件データを読み込めませんでした。");
    QString cause;
    QString logText;
    bool failed = true;
    try {
        ProjectState state = readProject(bId, project.KirokuboTitles);
        project = std::move(state);
        failed = false;
    } catch (const LoadFailure& e) {
        userText = e.userText;
        logText = QString::fromUtf8(e.what());
    } catch (const db::DbError& e) {
        // told as a save tells it: the database's cause in the user's words
        cause = e.message();
        logText = e.logText();
    } catch (const std::exception& e) {
        logText = QString::fromUtf8(e.what());
    }
    if (failed) {
        LogError(ProjectLoadError, logText);
        qWarning("project load failed: %s", qPrintable(logText));
        const QString text = cause.isEmpty() ? userText : userText + QLatin1Char('\n') + cause;
        tellLoadFailed(parent, text);
        if (told)
            *told = text;
        return ProjectLoadError;
    }
    if (!project.MissingParts.isEmpty()) {
        QStringList captions;
        for (const QString& table : project.MissingParts)
            captions << project::ProjectPartOf(table).label;
        LogError(ProjectLoadError, "B_ID " + QString::number(bId) + " missing rows: "
                                       + project.MissingParts.join(", "));
        Prompt::message(parent,
                        QStringLiteral("物件データの一部が見つかりません。\n")
                            + captions.join(QStringLiteral("、"))
                            + QStringLiteral("\n見つかった部分だけを読み込みました。"),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
    }
    return 0;
}

void ClearProjectRecord(ProjectState& project)
{
    // The record-book titles are the program's, not the project's: they stay.
    const QStringList titles = project.KirokuboTitles;
    project = ProjectState();
    project.KirokuboTitles = titles;
}

qint64 NewProjectRows(db::Database& kakunin, ProjectRecord& record, qint64 folderId,
                      const QString& photoFolder, const QDate& today)
{
    ProjectRecord created = record;
    NewRowValues values;
    values.folderId = folderId;
    values.photoFolder = photoFolder;
    values.today = today;
    kakunin.transaction([&] {
        for (const ProjectPart& part : ProjectParts()) {
            if (part.made != ProjectPart::Made::WithProject)
                continue;
            makePartRows(kakunin, part, values);
            if (isLoaded(part))
                PlacePartRows(created, part, LoadPartRows(kakunin, part, values));
        }
    });
    record = created;
    return values.key;
}

void DeleteProjectRows(db::Database& kakunin, qint64 key)
{
    kakunin.transaction([&] {
        for (const ProjectPart& part : ProjectParts())
            if (part.deletedWithProject)
                kakunin.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(part.table, part.keyColumn),
                             {key});
    });
}
