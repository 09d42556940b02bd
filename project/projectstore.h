#pragma once
// The project record store: moves one project between the project tables and a
// ProjectState (the application context's current project, or a copy of one's own). What
// a project consists of is the list of parts in project/projecttables.h; every routine here
// works from that list.

#include "project/projectstate.h"
#include "project/projecttables.h"

#include <QDate>
#include <QtGlobal>

class QWidget;
namespace db {
class Database;
}

// Error code of a project load that failed (logged; the user is told).
constexpr int ProjectLoadError = -201;

// Loads the project with key bId into project. 0 on success. On failure the project held
// stays as it was (nothing of bId's parts mixes in), the fault is logged (-201) and told to
// the user with its cause where the database gives one ("他のプログラムが使用中です。", as a
// save tells it), and a negative code returns. A key of 0 or less empties the project.
// A project whose GAIYOU row exists but whose other rows are partly missing loads what
// exists (the rest stays empty), lists the tables in project.MissingParts, logs them and
// tells the user the parts' labels; it counts as loaded (0). The record-book rows are created when the
// project has none. parent: the window the messages belong to. told (if given): on failure,
// the text the user was told.
int LoadProjectRecord(ProjectState& project, qint64 bId, QWidget* parent = nullptr,
                      QString* told = nullptr);
// Empties every part of the in-memory project (no project loaded); the record-book titles stay.
void ClearProjectRecord(ProjectState& project);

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
// One part at a time.

// The project's rows of a part in ID order, at most the part's rows; *found (if given) is
// the number of rows the project has. A part that the load makes first gets the rows it
// lacks, all or none, in one transaction that counts them again under its write lock (rows
// another copy of the program made meanwhile count: none are made twice; *created, if
// given, tells how many were made). Throws db::DbError.
QList<db::Record> LoadPartRows(const db::Database& database, const project::ProjectPart& part,
                               const project::NewRowValues& values, int* found = nullptr,
                               int* created = nullptr);
// Puts rows into the part's member of record, each through the part's read rule; slots
// without a row are empty records. Nothing for a part that is not loaded.
void PlacePartRows(ProjectRecord& record, const project::ProjectPart& part,
                   const QList<db::Record>& rows);
// The part's slots in record, in row order (none for a part that is not loaded).
QList<const db::Record*> PartRecords(const ProjectRecord& record, const project::ProjectPart& part);

// ---------------------------------------------------------------------------------------
// A new project and its delete. Both write kakunin in one transaction, which joins the
// caller's db::Database::transaction when one is open. They throw db::DbError.

// The rows of every part made with a new project: the GAIYOU row (B_ID its own ID,
// FLD = folderId, Kouji "<新規>", PHOTO_FLD = the photo folder's name), one row each of
// the one-row tables, three buildings, eighteen floor slots (T_KAI 6, B_SU 0, F_SU 6,
// SU_NO "1".."3", F1Ban60 "1".."6", F1Kai60 "1F".."6F") and the first schedule line (the
// year and month of `today`). record's parts are set to the rows written. Returns the new
// project's key. The record book is made by the project's first load.
qint64 NewProjectRows(db::Database& kakunin, ProjectRecord& record, qint64 folderId,
                      const QString& photoFolder, const QDate& today = QDate::currentDate());

// Removes the project's rows from every part deleted with a project (the record book
// stays).
void DeleteProjectRows(db::Database& kakunin, qint64 key);
