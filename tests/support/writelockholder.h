#pragma once
// Another program's write on a database: a connection of its own that holds the write lock
// (BEGIN IMMEDIATE) and lets it go after a time it keeps itself, so that a write of the
// program meanwhile can be seen to wait for it. Held Exclusive (BEGIN EXCLUSIVE, as a tool
// or a backup holds the file), reads of the program wait for it too.

#include <QSemaphore>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

class WriteLockHolder {
public:
    enum class Hold { Write, Exclusive };
    // Takes the lock on the file at once, and holds it holdMs at the most.
    WriteLockHolder(const QString& file, int holdMs, Hold hold = Hold::Write);
    ~WriteLockHolder(); // lets go and ends

    // Waits until the lock is taken; false when it could not be.
    bool held();
    // Whether the holder has come to let go (set before the lock goes: a write that got
    // through after held() finds it true).
    bool lettingGo() const { return m_lettingGo; }
    void letGo() { m_letGo.release(); }

private:
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_taken;
    QSemaphore m_letGo;
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_lettingGo{false};
};
