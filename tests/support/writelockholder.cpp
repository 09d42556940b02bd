/*
 * A second thread opens a SQLite connection of its own, begins the transaction, reports through
 * m_taken, then waits on m_letGo for at most holdMs before rolling back.
 */
#include "support/writelockholder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

WriteLockHolder::WriteLockHolder(const QString& file, int holdMs, Hold hold)
{
    const QString begin = hold == Hold::Exclusive ? QStringLiteral("BEGIN EXCLUSIVE")
                                                  : QStringLiteral("BEGIN IMMEDIATE");
    m_thread.reset(QThread::create([this, file, holdMs, begin] {
        // The address of this object makes the connection name unique, so two holders can run at
        // once.
        const QString name = QStringLiteral("write-lock-holder-%1").arg(quintptr(this));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            m_held = db.open() && QSqlQuery(db).exec(begin);
            // This is released even on failure, so held() returns at once instead of waiting 30
            // seconds.
            m_taken.release();
            if (m_held) {
                m_letGo.tryAcquire(1, holdMs);
                m_lettingGo = true;
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }));
    m_thread->start();
}

WriteLockHolder::~WriteLockHolder()
{
    // The thread stops waiting before holdMs runs out.
    letGo();
    m_thread->wait();
}

bool WriteLockHolder::held()
{
    if (m_taken.tryAcquire(1, 30000))
        m_taken.release(); // asked again, it answers at once
    return m_held;
}
