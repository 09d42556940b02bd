#pragma once
// A window showing one row of the office's data, and where that row is stored: the cases
// of two copies of the program on one row, opened by each test in its own way.

#include "support/activewindow.h"

#include "forms/fieldwindow.h"
#include "platform/database.h"

#include <QPointer>
#include <QString>

namespace shownrow {

struct Shown {
    QPointer<forms::FieldWindow> window;
    QString database;
    QString table;
    qint64 id = 0;
};

// The window W opened and active, as a field window.
template <class W>
QPointer<forms::FieldWindow> opened(AppContext& ctx)
{
    return QPointer<forms::FieldWindow>(openActive<W>(ctx, "the window").data());
}

// The first row of table (by ID) whose column where holds key.
inline qint64 firstId(const QString& database, const QString& table, const QString& where, qint64 key)
{
    return db::Database(database)
        .selectOne("SELECT ID FROM " + table + " WHERE " + where + " = ? ORDER BY ID", {key})
        ->num("ID");
}

} // namespace shownrow
