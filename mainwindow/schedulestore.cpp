/*
 * Holds one project's SCHEDULE rows in memory and writes the edits made to them back to the table.
 * load fills m_entries and keeps an untouched copy of each row, by ID, in m_loaded. deleteLine
 * negates an ID instead of removing the entry, so a deleted line's row ID stays known until the
 * save. save compares each entry with its loaded copy and with the row as the table holds it now,
 * writes only the columns changed here that nobody else changed, and afterwards makes memory
 * follow the table. addLine writes its row at once and appends it to both containers.
 */
#include "mainwindow/schedulestore.h"

#include "platform/database.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

// Its order must match the pointer array in textField: index i names the same column in both.
// writtenValues, sameWrittenColumns, fromRow and writtenColumns all depend on this.
const char* const kTextColumns[] = {"SCJ_YEAR",  "SCJ_MONTH",   "SCJ_DAY",   "SCJ_HOUR", "SCJ_MINUT",
                                    "SCJ_KAMOKU", "SCJ_SAIMOKU", "SCJ_TITLE", "SCJ_BODY"};
// Flags 6..10 are read, but are written only when a line whose row has gone is inserted again.
constexpr int kWrittenFlags = 5; // SCJ_SV_FLG1 .. SCJ_SV_FLG5 are shown and written

QString* textField(ScheduleEntry& e, int i)
{
    QString* fields[] = {&e.SCJ_YEAR,   &e.SCJ_MONTH,   &e.SCJ_DAY,   &e.SCJ_HOUR, &e.SCJ_MINUT,
                         &e.SCJ_KAMOKU, &e.SCJ_SAIMOKU, &e.SCJ_TITLE, &e.SCJ_BODY};
    // i must lie in 0..8; no check is made.
    return fields[i];
}

const QString& textField(const ScheduleEntry& e, int i)
{
    // Reuses the table of the non-const overload; the reference it returns is only read.
    return *textField(const_cast<ScheduleEntry&>(e), i);
}

QString flagColumn(int n)
{
    return QStringLiteral("SCJ_SV_FLG%1").arg(n);
}

// The written columns of an entry, ready for an UPDATE or INSERT.
QVariantMap writtenValues(const ScheduleEntry& e)
{
    // The keys are column names, so the map holds 14 values: 9 texts and flags 1..5. QVariantMap
    // orders them by name, not by table order.
    QVariantMap values;
    for (int i = 0; i < 9; ++i)
        values.insert(kTextColumns[i], textField(e, i));
    for (int n = 1; n <= kWrittenFlags; ++n)
        values.insert(flagColumn(n), e.flag(n));
    return values;
}

} // namespace

QString ScheduleEntry::dateText() const
{
    return SCJ_YEAR + '/' + SCJ_MONTH + '/' + SCJ_DAY + ' ' + SCJ_HOUR + ':' + SCJ_MINUT;
}

bool ScheduleEntry::sameWrittenColumns(const ScheduleEntry& other) const
{
    // Neither ID, B_ID nor flags 6..10 are compared; only the columns that the save writes are.
    for (int i = 0; i < 9; ++i)
        if (textField(*this, i) != textField(other, i))
            return false;
    for (int n = 1; n <= kWrittenFlags; ++n)
        if (flag(n) != other.flag(n))
            return false;
    return true;
}

ScheduleEntry ScheduleEntry::fromRow(const db::Row& row)
{
    ScheduleEntry e;
    e.ID = row.num("ID");
    for (int i = 0; i < 9; ++i)
        *textField(e, i) = row.text(kTextColumns[i]);
    // All ten flags are read, so an entry carries flags 6..10 through to a re-insertion.
    for (int n = 1; n <= 10; ++n)
        e.setFlag(n, int(row.num(flagColumn(n))));
    return e;
}

const QStringList& ScheduleStore::writtenColumns()
{
    // Built once, on the first call: the 9 text columns, then SCJ_SV_FLG1 .. SCJ_SV_FLG5.
    static const QStringList columns = [] {
        QStringList list;
        for (const char* c : kTextColumns)
            list << QString::fromLatin1(c);
        for (int n = 1; n <= kWrittenFlags; ++n)
            list << flagColumn(n);
        return list;
    }();
    return columns;
}

void ScheduleStore::clear()
{
    m_entries.clear();
    m_loaded.clear();
    m_key = 0;
}

void ScheduleStore::load(qint64 bId)
{
    // Clearing first means that a throwing select leaves the key at 0 and nothing held.
    clear();
    if (bId == 0)
        return;
    const db::Database kakunin(QStringLiteral("kakunin"));
    const QList<db::Row> rows =
        kakunin.select(QStringLiteral("SELECT * FROM SCHEDULE WHERE B_ID = ? ORDER BY ID"), {bId});
    // Set only after the select has returned.
    m_key = bId;
    for (const db::Row& row : rows) {
        const ScheduleEntry e = ScheduleEntry::fromRow(row);
        m_entries.append(e);
        // m_loaded keeps its own copy of each entry, so later edits to m_entries leave it as read,
        // and save compares against it.
        m_loaded.insert(e.ID, e);
    }
}

int ScheduleStore::lineCount() const
{
    int n = 0;
    for (const ScheduleEntry& e : m_entries)
        if (e.ID > 0)
            ++n;
    return n;
}

ScheduleEntry* ScheduleStore::lineEntry(int k)
{
    if (k < 1)
        return nullptr;
    // Negated entries are skipped: with IDs 4, -7, 9, lineEntry(2) returns the entry whose ID is
    // 9.
    for (ScheduleEntry& e : m_entries)
        if (e.ID > 0 && --k == 0)
            return &e;
    return nullptr;
}

const ScheduleEntry* ScheduleStore::lineEntry(int k) const
{
    return const_cast<ScheduleStore*>(this)->lineEntry(k);
}

void ScheduleStore::addLine(const QDate& today)
{
    if (m_key == 0)
        return;
    db::Database kakunin(QStringLiteral("kakunin"));
    // Only the key, the date and the title are given; every other column takes whatever the table
    // fills in.
    const qint64 id = kakunin.insert(QStringLiteral("SCHEDULE"),
                                     {{"B_ID", m_key},
                                      {"SCJ_YEAR", QString::number(today.year())},
                                      {"SCJ_MONTH", QString::number(today.month())},
                                      {"SCJ_DAY", QString::number(today.day())},
                                      {"SCJ_TITLE", QStringLiteral("<新規>")}});
    // Reread by its new ID so that the entry holds every column as the table stored it.
    const auto row = kakunin.selectOne(QStringLiteral("SELECT * FROM SCHEDULE WHERE ID = ?"), {id});
    if (!row)
        throw db::DbError(db::NewRowMissingText(), kakunin.path(),
                          QStringLiteral("SELECT * FROM SCHEDULE WHERE ID = %1").arg(id));
    const ScheduleEntry e = ScheduleEntry::fromRow(*row);
    m_entries.append(e);
    // Also recorded in m_loaded, so a later save writes this line only if it is edited first.
    m_loaded.insert(e.ID, e);
}

bool ScheduleStore::deleteLine(int k)
{
    ScheduleEntry* e = lineEntry(k);
    if (!e)
        return false;
    // The negated ID stays in the entry, which keeps the row's ID for the DELETE in save;
    // lineEntry skips the entry from now on.
    e->ID = -e->ID;
    return true;
}

void ScheduleStore::save()
{
    // Cleared on every call, also when there is no project or nothing to save.
    m_kept.clear();
    m_keptHeld.clear();
    if (m_key == 0)
        return;
    db::Database kakunin(QStringLiteral("kakunin"));
    const qint64 key = m_key;
    // Only the lines edited or deleted here are visited: a line left alone writes nothing,
    // whatever another copy of the program did to its row meanwhile.
    QList<int> edited;
    for (int i = 0; i < m_entries.size(); ++i) {
        const ScheduleEntry& e = m_entries[i];
        if (e.ID < 0) {
            edited << i;
        } else if (e.ID > 0) {
            const auto loaded = m_loaded.constFind(e.ID);
            // An entry with no loaded copy counts as edited.
            if (loaded == m_loaded.constEnd() || !loaded->sameWrittenColumns(e))
                edited << i;
        }
    }
    if (edited.isEmpty())
        return;
    // What the table holds after the save, line by line: applied to memory only once the
    // transaction is committed.
    QHash<int, ScheduleEntry> written;
    QList<int> removed;
    QStringList keptLines;
    QList<QStringList> keptHeld;
    // If a statement throws, the exception leaves save before the memory update below, so
    // m_entries, m_loaded and the kept lists stay as they were.
    kakunin.transaction([&] {
        // Unknown until a row is found missing; the project lookup then runs at most once per
        // save.
        std::optional<bool> projectExists;
        for (const int i : std::as_const(edited)) {
            const ScheduleEntry& e = m_entries[i];
            if (e.ID < 0) {
                kakunin.exec(QStringLiteral("DELETE FROM SCHEDULE WHERE ID = ? AND B_ID = ?"),
                             {-e.ID, key});
                // The entry is dropped from memory even when no row matched the DELETE.
                removed << i;
                continue;
            }
            const auto row = kakunin.selectOne(
                QStringLiteral("SELECT * FROM SCHEDULE WHERE ID = ? AND B_ID = ?"), {e.ID, key});
            const auto loaded = m_loaded.constFind(e.ID);
            if (row) {
                // Only what was edited here is written: a column that another copy of the
                // program changed meanwhile, and that was left alone here, keeps its value.
                ScheduleEntry stored = ScheduleEntry::fromRow(*row);
                const QVariantMap now = writtenValues(e);
                const QVariantMap storedValues = writtenValues(stored);
                const QVariantMap before =
                    loaded != m_loaded.constEnd() ? writtenValues(*loaded) : QVariantMap();
                QVariantMap changed;
                bool kept = false;
                QStringList held; // the texts kept, as stored
                for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
                    // A column counts as edited when it differs from its loaded value. If it
                    // already equals the table's value it is skipped. Loaded title "A", edited
                    // here to "B": if the table still holds "A", "B" is written; if it holds "C",
                    // "C" stays and goes into held.
                    const bool editedHere = !before.contains(it.key()) || before.value(it.key()) != it.value();
                    if (!editedHere || storedValues.value(it.key()) == it.value())
                        continue;
                    if (before.contains(it.key()) && storedValues.value(it.key()) != before.value(it.key())) {
                        kept = true; // another user changed it meanwhile: theirs stays
                        // Only text columns are listed; a flag that was kept adds nothing, so held
                        // can be empty.
                        if (storedValues.value(it.key()).typeId() == QMetaType::QString)
                            held << storedValues.value(it.key()).toString();
                        continue;
                    }
                    changed.insert(it.key(), it.value());
                }
                if (kept) {
                    // The line is named by its trimmed title, or by its date when the title is
                    // blank.
                    keptLines << (e.SCJ_TITLE.trimmed().isEmpty()
                                      ? QStringLiteral("%1/%2/%3の予定").arg(e.SCJ_YEAR, e.SCJ_MONTH, e.SCJ_DAY)
                                      : QStringLiteral("予定「%1」").arg(e.SCJ_TITLE.trimmed()));
                    keptHeld << held;
                }
                if (!changed.isEmpty())
                    kakunin.update(QStringLiteral("SCHEDULE"), e.ID, changed);
                // stored takes from the entry only the columns written here, so the line
                // afterwards holds exactly what its row holds.
                for (int c = 0; c < 9; ++c)
                    if (changed.contains(kTextColumns[c]))
                        *textField(stored, c) = textField(e, c);
                for (int n = 1; n <= kWrittenFlags; ++n)
                    if (changed.contains(flagColumn(n)))
                        stored.setFlag(n, e.flag(n));
                written.insert(i, stored);
                continue;
            }
            // The row went away meanwhile (removed elsewhere). An edit made here is not
            // dropped: the line is written as a new row, unless the project itself has
            // been deleted meanwhile.
            if (!projectExists)
                projectExists = kakunin.selectOne(QStringLiteral("SELECT ID FROM GAIYOU WHERE B_ID = ?"), {key})
                                    .has_value();
            if (!*projectExists) {
                // The project is gone, so the line is dropped from memory and nothing is written.
                removed << i;
                continue;
            }
            QVariantMap values = writtenValues(e);
            values.insert(QStringLiteral("B_ID"), key);
            // All ten flags go into the new row, so flags 6..10 survive the re-insertion.
            for (int n = kWrittenFlags + 1; n <= 10; ++n)
                values.insert(flagColumn(n), e.flag(n));
            ScheduleEntry added = e;
            added.ID = kakunin.insert(QStringLiteral("SCHEDULE"), values);
            written.insert(i, added);
        }
    });
    // Assigned only after the transaction has returned, so a failed save leaves the results of the
    // previous save.
    m_kept = keptLines;
    m_keptHeld = keptHeld;
    // Memory follows the table: saved lines hold what is stored now, lines whose rows are
    // gone are dropped; the lines left alone stay as loaded.
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        const qint64 oldId = m_entries[it.key()].ID;
        // A re-inserted line has a new ID, so its old key is removed from m_loaded.
        if (oldId != it->ID)
            m_loaded.remove(oldId);
        m_entries[it.key()] = *it;
        m_loaded.insert(it->ID, *it);
    }
    // Removal goes from the highest index down, so that earlier removals do not shift the indexes
    // still waiting: for {2, 5}, index 5 goes first, then 2.
    std::sort(removed.begin(), removed.end(), std::greater<int>());
    for (const int i : std::as_const(removed)) {
        // abs covers deleted entries, whose IDs are negated, as well as lines of a deleted
        // project, whose IDs are still positive.
        m_loaded.remove(std::abs(m_entries[i].ID));
        m_entries.removeAt(i);
    }
}
