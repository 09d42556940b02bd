#pragma once
// The business record book of a project: 90 items (title, year, month, day, content) in
// StrIntTable of anotheroption, F_INT01 = the project's key, item k = the k-th row in ID
// order. New books take their titles from kirokubo_tl.ini in the application folder
// (Shift-JIS, one title per line, CR LF) or, without that file, from the built-in titles.
// Used by the project load and by the record-book sheet.

#include "platform/database.h"
#include "platform/recordsave.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A title file that cannot be read or written; what() is the cause in the user's words
// (UTF-8), naming the file; logText() what the error log keeps (the system's words, where
// there are any).
struct TitleFileError : std::runtime_error {
    explicit TitleFileError(const QString& cause, const QString& logCause = {})
        : std::runtime_error(cause.toStdString()), m_logCause(logCause)
    {
    }
    QString cause() const { return QString::fromUtf8(what()); }
    QString logText() const { return m_logCause.isEmpty() ? cause() : m_logCause; }

private:
    QString m_logCause;
};

// AppFolder/kirokubo_tl.ini
QString KirokuboTitlesPath();

// The 90 built-in titles (40 of them non-empty, at their fixed items).
QStringList BuiltInKirokuboTitles();

// Fills titles, the titles held so far (made 90 entries long), from the title file: line
// k + 1 replaces entry k; entries after the file's last line keep what they held (an empty
// file changes nothing) and lines after the 90th are ignored. Without the file every entry
// takes its built-in title. A file that exists but cannot be read or is no Shift-JIS text
// throws TitleFileError and leaves titles as they were.
void LoadKirokuboTitles(QStringList& titles);

// Rewrites the title file with exactly 90 lines (CR LF, Shift-JIS) from F_STR01 of items
// 0..89 (a line break held in a title is written as a blank). The file is replaced only when the new one is complete. Throws TitleFileError (the
// old file then stays as it was) when the file is read-only or cannot be written, or when a
// title holds a character Shift-JIS cannot hold.
void SaveKirokuboTitles(const QList<db::Record>& items);

// The project's 90 items. A project without rows gets its 90 rows, created in one
// transaction with F_STR01 = titles[k] for every item; a book of fewer than 90 rows is
// completed the same way; rows after the 90th are not read. *created (if given) tells how
// many rows were added. Throws db::DbError.
QList<db::Record> LoadKirokuboRows(qint64 bId, const QStringList& titles, int* created = nullptr);

// Writes F_STR01..F_STR05 of items 0..89 into their rows, each matched by its ID and the
// project's key, all or nothing in one transaction: when a row is missing (or belongs to
// another project) nothing is written and the outcome is NoRow, naming the items; a
// database fault gives Failed with its cause. With loaded (the items as the window showed
// them) only what changed since is written, and an item another user changed meanwhile where
// it was changed here too keeps theirs: its number (from 0) is in *keptItems, and the
// outcome's keptValues give the values kept with the item's number as their request.
db::SaveOutcome SaveKirokuboRows(qint64 bId, const QList<db::Record>& items,
                                 const QList<db::Record>* loaded = nullptr, QList<int>* keptItems = nullptr);
