#pragma once
// Shared helpers of the schedule tests: the SCHEDULE table, rows of a project, clicks on
// the page's list.

#include "platform/database.h"

#include <QAbstractItemView>
#include <QDate>
#include <QTest>
#include <QTreeWidget>

namespace schedtest {

// The SCHEDULE table is declared by the project record store; a build without it gets
// the same declaration here so that the page can be tested.
inline void ensureScheduleTable()
{
    if (db::findTable(QStringLiteral("kakunin"), QStringLiteral("SCHEDULE")))
        return;
    using db::Kind;
    QList<db::Column> cols = {{"ID", Kind::AutoId}, {"B_ID", Kind::Long}};
    for (const char* c : {"SCJ_YEAR", "SCJ_MONTH", "SCJ_DAY", "SCJ_HOUR", "SCJ_MINUT", "SCJ_KAMOKU",
                          "SCJ_SAIMOKU", "SCJ_TITLE", "SCJ_BODY"})
        cols.append({c, Kind::Text});
    for (int n = 1; n <= 10; ++n)
        cols.append({QStringLiteral("SCJ_SV_FLG%1").arg(n), Kind::Integer});
    db::declareTable(db::TableDef{"kakunin", "SCHEDULE", cols, false});
}

inline qint64 addRow(qint64 bId, const QVariantMap& values)
{
    QVariantMap v = values;
    v.insert(QStringLiteral("B_ID"), bId);
    return db::Database(QStringLiteral("kakunin")).insert(QStringLiteral("SCHEDULE"), v);
}

inline QList<db::Row> rowsOf(qint64 bId)
{
    return db::Database(QStringLiteral("kakunin"))
        .select(QStringLiteral("SELECT * FROM SCHEDULE WHERE B_ID = ? ORDER BY ID"), {bId});
}

inline void clickLine(QTreeWidget* list, int k)
{
    QTreeWidgetItem* item = list->topLevelItem(k - 1);
    QVERIFY(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Closes the compose windows a test opened (they refer to the test's context).
template <class Ctx>
inline void closeComposeWindows(Ctx& ctx)
{
    for (auto& w : ctx.mail.ComposeWindows)
        if (w)
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace schedtest
