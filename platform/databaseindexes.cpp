// The indexes a table declares over the columns its rows are looked up by. They are created
// at start where missing, beside the missing tables and columns, so that a store made before
// a lookup was declared gains its index at its next start; a lookup then reads the rows it
// wants instead of the whole table, whatever the number of projects or customers.
#include "platform/database.h"

#include <stdexcept>

namespace db {

namespace {

QString quotedName(const QString& identifier)
{
    QString s = identifier;
    s.replace('"', "\"\"");
    return '"' + s + '"';
}

} // namespace

QString lookupIndexName(const QString& table, const QStringList& columns)
{
    return "IX_" + table + '_' + columns.join('_');
}

// A lookup over a column the table does not declare is a mistake of the declaration.
void checkLookups(const TableDef& def)
{
    for (const QStringList& lookup : def.lookups) {
        if (lookup.isEmpty())
            throw std::logic_error(
                QStringLiteral("table %1 declares a lookup without columns").arg(def.name).toStdString());
        for (const QString& c : lookup)
            if (!def.column(c))
                throw std::logic_error(QStringLiteral("table %1 is looked up by %2, which it does not declare")
                                           .arg(def.name, c)
                                           .toStdString());
    }
}

void Database::ensureIndexes(const TableDef& def)
{
    if (def.lookups.isEmpty())
        return;
    QStringList existing;
    for (const QString& name : indexNames(def.name))
        existing << name.toLower();
    for (const QStringList& lookup : def.lookups) {
        const QString name = lookupIndexName(def.name, lookup);
        if (existing.contains(name.toLower()))
            continue;
        QStringList cols;
        for (const QString& c : lookup)
            cols << quotedName(def.column(c)->name);
        exec("CREATE INDEX " + quotedName(name) + " ON " + quotedName(def.name) + " ("
             + cols.join(", ") + ")");
    }
}

QStringList Database::indexNames(const QString& table) const
{
    QStringList names;
    for (const Row& r : select("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? "
                               "COLLATE NOCASE AND sql IS NOT NULL ORDER BY name",
                               {table}))
        names << r.text("name");
    return names;
}

QStringList Database::queryPlan(const QString& sql, const QVariantList& params) const
{
    QStringList steps;
    for (const Row& r : select("EXPLAIN QUERY PLAN " + sql, params))
        steps << r.text("detail");
    return steps;
}

} // namespace db
