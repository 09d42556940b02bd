#pragma once
// The business record book of a project: 90 items (title, year, month, day, content) in
// StrIntTable of anotheroption, F_INT01 = the project's key, item k = the k-th row in ID
// order. New books take their titles from kirokubo_tl.ini in the application folder
// (Shift-JIS, one title per line) or, without that file, from the built-in titles.
// Used by the project load and by the record-book sheet.

#include "platform/database.h"

#include <QList>
#include <QString>
#include <QStringList>

// AppFolder/kirokubo_tl.ini
QString KirokuboTitlesPath();

// The 90 built-in titles (40 of them non-empty, at their fixed items).
QStringList BuiltInKirokuboTitles();

// The 90 titles of new record books: the first 90 lines of the title file (lines it lacks
// are ""), or the built-in titles when the file does not exist. A file that exists but
// cannot be read throws std::runtime_error.
QStringList LoadKirokuboTitles();

// Rewrites the title file with 90 lines (CR LF, Shift-JIS) from F_STR01 of items 0..89.
// Throws std::runtime_error when the file cannot be written (the old file then stays).
void SaveKirokuboTitles(const QList<db::Record>& items);

// The project's 90 items. A project without rows gets its 90 rows, created in one
// transaction with F_STR01 = titles[k]; a book of fewer than 90 rows is completed the same
// way; rows after the 90th are not read. *created (if given) tells how many rows were
// added. Throws db::DbError.
QList<db::Record> LoadKirokuboRows(qint64 bId, const QStringList& titles, int* created = nullptr);

// Writes F_STR01..F_STR05 of items 0..89 into the project's rows, matched by position (in
// one transaction). Returns the number of rows written (0 when the project has none).
// Throws db::DbError.
int SaveKirokuboRows(qint64 bId, const QList<db::Record>& items);
