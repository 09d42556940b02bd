#pragma once
// Shared helpers of the schedule tests: the SCHEDULE table, rows of a project, clicks on
// the page's list.

#include "platform/database.h"

#include <QAbstractItemView>
#include <QDate>
#include <QTest>
#include <QTreeWidget>

namespace schedtest {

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
