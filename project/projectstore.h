#pragma once
// The project record store: moves one project between the project tables of kakunin and
// the ProjectState of the application context.

#include "project/projectstate.h"
#include "project/projecttables.h"

#include <QtGlobal>

struct AppContext;
class QWidget;
namespace db {
class Database;
}

// Error code of a project load that failed (logged; the user is told).
constexpr int ProjectLoadError = -201;

// Loads the project with key bId into ctx.project. 0 on success; on failure every part is
// left empty, the fault is logged (-201) and told to the user, and a negative code returns.
// A project whose GAIYOU row exists but whose other rows are partly missing loads what
// exists (the rest stays empty), lists the tables in ctx.project.MissingParts, logs them
// and tells the user; it counts as loaded (0). The record-book rows are created when the
// project has none. parent: the window the messages belong to.
int LoadProjectRecord(AppContext& ctx, qint64 bId, QWidget* parent = nullptr);
// Empties every part of the in-memory project (no project loaded).
void ClearProjectRecord(AppContext& ctx);

// The building count of a SHIKICHI.Tou1 text: empty -> 1; a number is rounded ("2.6" -> 3);
// other text counts by its leading number ("2棟" -> 2, "abc" -> 0); the result is kept
// within 1..3.
int BuildingCountFromTou1(const QString& tou1);

// Part loaders, for the sheets that reload their part when they open: the project's
// TATEMONOBETU rows as buildings 0..2 and its KAIBETU rows as [building][floor slot]
// (row r is building r / 6, slot r % 6), in ID order; slots without a row are empty records,
// rows beyond the slots are not read. *found (if given) is the number of rows the project
// has. Throw db::DbError.
QList<db::Record> LoadTatemonoBetuRecords(const db::Database& kakunin, qint64 bId,
                                          int* found = nullptr);
QList<QList<db::Record>> LoadKaibetuRecords(const db::Database& kakunin, qint64 bId,
                                            int* found = nullptr);

// ---------------------------------------------------------------------------------------
// Creators of a new project's rows. Each writes its rows through kakunin inside a
// transaction (which joins the caller's db::Database::transaction when one is open, so a
// new project is created all or nothing) and sets its part of record to the rows written.
// They throw db::DbError.

// The GAIYOU row: B_ID = its own ID, FLD = folderId, Kouji "<新規>", PHOTO_FLD = the photo
// folder's name. Returns the new project's key.
qint64 NewGaiyouRow(db::Database& kakunin, ProjectRecord& record, qint64 folderId,
                    const QString& photoFolder);
// One row with only B_ID set.
void NewShikichiRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey);
void NewKanryouRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey);
void NewKoujiRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey);
void NewBoukaRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey);
void NewIninRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey);
void NewGyoumuRow(db::Database& kakunin, ProjectRecord& record, qint64 projectKey);
// Three rows, one per building, with only B_ID set.
void NewTatemonoBetuRows(db::Database& kakunin, ProjectRecord& record, qint64 projectKey);
// Eighteen rows, building by building and slot by slot: T_KAI 6, B_SU 0, F_SU 6,
// SU_NO "1".."3", F1Ban60 "1".."6", F1Kai60 "1F".."6F".
void NewKaibetuRows(db::Database& kakunin, ProjectRecord& record, qint64 projectKey);

// The nine creators above in their order (GAIYOU, BOUKA, GYOUMU, ININ, KAIBETU, KANRYOU,
// KOUJI, SHIKICHI, TATEMONOBETU) in one transaction; returns the new project's key. The
// first schedule line is the main window's to add, inside the same outer transaction.
qint64 NewProjectRows(db::Database& kakunin, ProjectRecord& record, qint64 folderId,
                      const QString& photoFolder);
