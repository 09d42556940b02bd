/*
 * Builds one INSERT for the table and columns, prepares it once on the database's connection, and
 * then binds each record's values by position and runs it for each row, throwing DbError with the
 * file and SQL on any failure.
 */
#include "platform/rowinserter.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

RowInserter::RowInserter(Database& database, const QString& table, const QStringList& columns)
    : m_file(database.path()), m_columns(columns)
{
    database.openForWriting();
    QStringList names;
    QStringList marks;
    for (const QString& c : columns) {
        QString quoted = c;
        // Doubling inner quotes keeps any name a single identifier: a"b becomes "a""b".
        names << '"' + quoted.replace('"', "\"\"") + '"';
        marks << QStringLiteral("?");
    }
    m_sql = "INSERT INTO \"" + QString(table).replace('"', "\"\"") + "\" (" + names.join(',') + ") VALUES ("
        + marks.join(',') + ')';
    m_query = std::make_unique<QSqlQuery>(QSqlDatabase::database(database.connectionName(), false));
    if (!m_query->prepare(m_sql))
        throw DbError(m_query->lastError(), m_file, m_sql);
}

RowInserter::~RowInserter() = default;

qint64 RowInserter::insert(const Record& record)
{
    // Index i binds the i-th "?" mark, so values follow m_columns order.
    for (int i = 0; i < m_columns.size(); ++i)
        m_query->bindValue(i, record.get(m_columns[i]));
    if (!m_query->exec())
        throw DbError(m_query->lastError(), m_file, m_sql);
    const QVariant id = m_query->lastInsertId();
    // A driver that reports no insert ID yields 0.
    return id.isValid() ? id.toLongLong() : 0;
}

} // namespace db
