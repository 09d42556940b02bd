#pragma once
// RowInserter adds many rows to one table through one prepared
// statement, as an import of thousands of lines does: each row then costs its own values,
// not the preparing of a statement. Use it inside Database::transaction; a fault is thrown
// as db::DbError like any other write (reading many rows: Database::eachRow).

#include "platform/database.h"

#include <QStringList>

#include <memory>

class QSqlQuery;

namespace db {

class RowInserter {
public:
    // The columns every row gives (ID is never given: it is the new row's key).
    RowInserter(Database& database, const QString& table, const QStringList& columns);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // Adds a row holding the record's values of the columns; returns its ID.
    qint64 insert(const Record& record);

private:
    QString m_file;
    QString m_sql;
    QStringList m_columns;
    std::unique_ptr<QSqlQuery> m_query;
};

} // namespace db
