#pragma once
// The schedule lines of one project: the SCHEDULE rows of its key, in ID order, held in
// memory while the project is shown in the main window. Edits and deletions live in
// memory until save() brings the table in line with them in one transaction; a line added
// with addLine() is written at once.
//
// Every database fault is thrown as db::DbError; the page that uses the store logs and
// tells it.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <array>

namespace db {
class Row;
} // namespace db

struct ScheduleEntry {
    // SCHEDULE ID. Positive: a shown line; negated: a line deleted in the window whose row
    // is still in the table.
    qint64 ID = 0;
    qint64 B_ID = 0; // not read by the load; nothing depends on it
    QString SCJ_YEAR, SCJ_MONTH, SCJ_DAY, SCJ_HOUR, SCJ_MINUT;
    QString SCJ_KAMOKU, SCJ_SAIMOKU; // kept and written back unchanged
    QString SCJ_TITLE, SCJ_BODY;
    std::array<int, 10> SCJ_SV_FLG{}; // SCJ_SV_FLG1 .. SCJ_SV_FLG10 at 0 .. 9

    int flag(int n) const { return SCJ_SV_FLG[size_t(n - 1)]; } // n = 1 .. 10
    void setFlag(int n, int value) { SCJ_SV_FLG[size_t(n - 1)] = value; }

    // The list's "Date" text: year/month/day hour:minute as stored ("2005/10/12 9:5").
    QString dateText() const;
    // True when the columns the save writes hold the same values.
    bool sameWrittenColumns(const ScheduleEntry& other) const;

    static ScheduleEntry fromRow(const db::Row& row);
};

namespace schedule_err {
constexpr int Load = -211; // reading a project's schedule lines
constexpr int Save = -212; // writing them back
constexpr int Add = -213;  // adding a line
} // namespace schedule_err

class ScheduleStore {
public:
    // The key of the project whose lines are held (0: none).
    qint64 projectKey() const { return m_key; }

    // The lines in ID order, deleted ones included (their ID negated).
    const QList<ScheduleEntry>& ScheduleEntries() const { return m_entries; }

    // Reads the lines of the project with key bId (0: none). On a fault nothing is held.
    void load(qint64 bId);
    // Forgets every line (no project).
    void clear();

    // Number of shown lines (entries with a positive ID).
    int lineCount() const;
    // The entry that list line k (1-based) stands for: the k-th entry with a positive ID.
    ScheduleEntry* lineEntry(int k);
    const ScheduleEntry* lineEntry(int k) const;

    // Writes a new row for the project dated `today` and titled "<新規>" and appends its line
    // last; the other lines and their unsaved edits stay as they are.
    void addLine(const QDate& today);
    // Marks line k deleted (its row goes at the next save). False when there is no line k.
    bool deleteLine(int k);

    // Brings the table in line with the entries in one transaction: what was edited here is
    // written (of the 14 written columns, those changed since the load), deleted lines
    // removed. Lines are matched to rows by ID; rows and columns that only other users
    // changed are left alone, and lines not edited here are not visited, so that a save
    // costs what was edited. A column another user changed meanwhile keeps theirs also
    // where it was edited here: keptMeanwhile() then names the line. The saved lines then
    // hold what their rows hold; deleted lines (and lines of a project deleted meanwhile)
    // are dropped.
    void save();
    // The lines of the last save where another user had changed a column edited here: each
    // line's title, else its date, once.
    const QStringList& keptMeanwhile() const { return m_kept; }
    // For each of those lines, the texts of it that another user's change kept, as stored
    // now (none where only check boxes were kept).
    const QList<QStringList>& keptTexts() const { return m_keptHeld; }

    // The SCHEDULE columns the save writes, in their order.
    static const QStringList& writtenColumns();

private:
    QHash<qint64, ScheduleEntry> m_loaded; // the entries as read, by ID
    QList<ScheduleEntry> m_entries;
    qint64 m_key = 0;
    QStringList m_kept;
    QList<QStringList> m_keptHeld;
};
