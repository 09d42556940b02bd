#pragma once
// The one save of a window's record into its row.
//
// The row is the first row (in ID order) whose key column holds the key: a sheet's part by
// B_ID, a master's entry or a building's row by ID. The save compares each column with the
// value stored now, by the column's kind: texts exactly (case, character width and
// trailing blanks count), whole numbers (check boxes 0/1, options -1/0) and amounts as
// numbers; a stored Null reads as a load reads it (Record::fromRow: the value the column
// declares for a row without one, else "" or 0), so it never hides an edit and is the same
// as what the window shows for it, and Null is never written. Only the columns that differ are written, in one UPDATE.
//
// With the values as loaded (the rule of every window that saves a row it read earlier:
// another copy of the program on the same office folder may have written it meanwhile), a
// column is written only when the user changed it since the load (the value now differs
// from the one shown then), the stored value is still the one read then and differs from the
// user's; a column that another user changed meanwhile to another value keeps the stored
// value and is reported in `kept`, while one they set to the user's own value is no
// conflict. A column the user did not change is never written, also where the window shows
// it in a form of its own (a number with separators, a Null as 1, a count held to its
// range); the user's choice in a group of columns that hold one value together is a change
// of each of them, and where another user chose otherwise meanwhile their choice stays
// whole. After the save the outcome lists every column of the row that stands otherwise than
// the window read it, so that the window shows the row as stored. Columns the save sets at every save whatever is stored (`always`) are written
// wherever the stored value is not theirs (a Null included), never kept. Columns the save derives from others (a
// whole name from its parts) are composed on the row as it ends up, the other user's values
// included, and written where they differ from what is stored.
//
// The whole-row mode writes every column the window edits, whatever is stored (a row that
// no window shows, written whole by its one writer, or one the save itself has just added).
//
// The row is read with the table's columns as they are now: a column another version of the
// program took away is left out where the user did not change it; a change to it is refused
// with AnotherVersionText and nothing is written.

#include "platform/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace db {

struct SaveRequest {
    QString table;
    QString keyColumn = QStringLiteral("B_ID"); // "ID" for a row addressed by its own key
    qint64 key = 0;
    // A row addressed by its own ID may also have to belong to a project: scopeColumn
    // (e.g. "B_ID") must then hold scopeKey, or the row counts as missing.
    QString scopeColumn;
    qint64 scopeKey = 0;
    Record values;            // the window's values (a record of the table)
    QStringList columns;      // the columns the window edits; empty: every column of the
                              // record but ID and the key column
    // Columns every save sets to their value in values, whatever was loaded or is stored
    // now (a flag the save resets): written wherever the stored value is not that value.
    QStringList always;
    // With loaded: columns that hold one value together (the options of a group, each its
    // own column): where the user changed one of them, each counts as changed by the user.
    QList<QStringList> together;
    const Record* loaded = nullptr; // the values as the window showed them at the load
    // With loaded: the row as read at the load, where the window shows some columns other
    // than stored (a whole reading shown in a part's box); nullptr: loaded is the row read.
    const Record* read = nullptr;
    // Sets the columns the save derives from others on row, the row as it will stand
    // (stored values, the columns written by this save put in); written lists those columns,
    // and the derived ones the window composed again since the load. A derived column is
    // written where it then differs from what is stored.
    std::function<void(Record& row, const QStringList& written)> compose;
    // The columns compose sets (totals, ratios): never the user's, never told; after the
    // save one that ends otherwise than the window shows it is listed to be shown as stored.
    QStringList derived;
    // With loaded: a column another user set meanwhile to the user's own value is kept and
    // reported all the same (a window whose rule warns of every field both users changed).
    bool alikeIsChange = false;
    bool wholeRow = false;    // write every column, compared or not
    // With saveRows: an earlier request (its index) whose row this one belongs with (the
    // record naming that row): where that row is missing, this one writes nothing and is
    // missing too. follow, where set, then sets this request's values from that row as its
    // save leaves it (another user's values that were kept included).
    int withRowOf = -1;
    std::function<void(Record& values, const Record& thatRow)> follow;
};

struct SaveOutcome {
    enum Status { Saved, NoRow, Failed };
    // A column that stands otherwise than the window read it once the save is done, with the
    // value stored now: another user's change to a field the user changed too (told), or,
    // untold, another user's change to a field the user left alone, a column the save
    // composed, an option of a group whose choice another user's stays.
    struct Kept {
        QString column;
        QVariant stored;
        int request = 0; // saveRows: the index of the request whose row it is
        bool told = true; // a conflict, named in kept
    };
    Status status = Saved;
    QStringList written; // the columns written
    QStringList kept;    // with loaded: columns another user changed meanwhile, theirs kept
    // With loaded: the same columns with their stored values, and every other column of the
    // row that ends otherwise than it was read (told false), row by row: what the window
    // shows as stored after the save, so that it shows the whole row as it stands.
    QList<Kept> keptValues;
    QList<int> missing;  // saveRows: the requests whose row was missing (NoRow)
    QString cause;       // Failed: the database's own words; NoRow: the row looked for
    QString logCause;    // Failed: the cause with the failing statement, for the error log

    bool ok() const { return status == Saved; }
    // Takes in what the save of one of several rows wrote and kept, its kept values marked
    // with the row's request.
    void add(const SaveOutcome& one, int request);
};

// Whether two values of a column are the same for the save (Null as the column's empty
// value: its declared default, else "" or 0).
bool sameStoredValue(const Column& column, const QVariant& a, const QVariant& b);

// The save inside the caller's transaction: throws DbError on a fault (the caller's
// transaction then writes nothing). A missing row gives NoRow and writes nothing.
SaveOutcome writeRow(Database& db, const SaveRequest& request);

// The save in its own transaction: a database fault gives Failed with its cause, and
// nothing of the request is written. Do not call it inside another transaction whose
// work must fail with it: use writeRow there.
SaveOutcome saveRow(Database& db, const SaveRequest& request);

// Several rows all or nothing: the first fault gives Failed and nothing is written; rows
// that are missing give NoRow (the others are written, but those that belong with a missing
// row), their requests listed in missing and their causes joined.
SaveOutcome saveRows(Database& db, const QList<SaveRequest>& requests);

} // namespace db
