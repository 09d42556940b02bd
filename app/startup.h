#pragma once
#include <QDateTime>
#include <QString>

// Start-up of the program: the application folder, one instance per application folder,
// the databases, then the main window.

// Holds the lock that marks a running copy on an application folder: a lock the system keeps
// on the file miltea.lock in the folder itself, beside the databases, so that every copy of
// the program that reaches the same data (through another path, from another computer over
// a network file system) finds it, and that ends with the process that holds it however it
// ends. The file only tells who holds the lock (computer, user, process, since when); a lock
// that no running copy holds is taken whatever the file says. In a folder its group may write,
// the file is made so that any member of the group may take the lock in turn; one that a
// user may not open for writing (an older program's, a colleague's of umask 022) is replaced
// where the folder lets the user. On a file system that locks no files, the file alone tells
// whether a copy runs, as it always did.
class SingleInstance {
public:
    explicit SingleInstance(const QString& appFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool acquire();
    // After a failed acquire(): true when another copy holds the lock, false when the lock
    // could not be taken at all (error() tells why).
    bool heldElsewhere() const;
    // After a failed acquire(): the system's error number of why the lock could not be taken.
    int error() const;
    // The copy that holds the lock, as its file tells it after a failed acquire() (empty
    // where the file tells nothing).
    struct Holder {
        QString computer;
        QString user;
        QDateTime since;
    };
    const Holder& holder() const;
    QString lockPath() const;
    static QString lockPathFor(const QString& appFolder);
    static constexpr const char* LockFileName = "miltea.lock";
    // How long a held lock's file that names no copy is given to be named by a copy that has
    // just taken it.
    static constexpr int OwnerNameWaitMs = 300;
    // How long a start waits on copies that are putting a new lock file in place of one they
    // may not write.
    static constexpr int SettleWaitMs = 3000;
    // Tests: the folder's file system takes no locks (the file alone then tells who runs).
    static void setLocksUnsupportedForTests(bool unsupported);

private:
    enum class Outcome { Taken, Held, Failed, Again };
    Outcome tryOnce();
    Outcome replace(int leftFd);
    void readHolder(int fd);
    void release();
    QString m_path;
    int m_fd = -1;
    bool m_heldElsewhere = false;
    int m_error = 0;
    Holder m_holder;
};

// The executable's folder when it is writable, otherwise the per-user data folder.
QString ChooseAppFolder(const QString& programFolder);
// Copies the shipped files (manual pages, templates, pictures) that the application
// folder lacks from the program folder. Nothing that exists is overwritten.
void InstallShippedFiles(const QString& programFolder, const QString& appFolder);
// Creates the missing databases, tables, columns and shipped rows. On a file that cannot
// be opened or is not a database, tells the user which file, logs it and returns false;
// the file itself is left as it is.
bool PrepareDatabases();

// Removes what a run that ended abruptly left in the application folder: temporary files
// of an unfinished write that carry the safe writer's mark (SafeFile::removeLeftovers), and
// empty photo folders of the program's naming that no project names. Never a folder with
// anything in it, never a file the program cannot tell for its own. A copy of a file that a
// write in place kept and never finished with is not removed: the user is told which file
// it belongs to and where it is.
void RemoveLeftovers(const QString& appFolder);

// Tells the user, once at the start, that faults will not be logged because the error log
// cannot be written (something other than a plain file under its name, a read-only file,
// links in a circle, a folder that takes no new file), with the cause; the program goes on
// and leaves it as it is.
void CheckErrorLog();

// Refuses a second instance with the documented message and a line naming the computer, the
// user and since when the running copy holds the lock; refuses too, with the lock file and
// the cause (noted in the error log), when the lock cannot be taken at all. True when this
// one may go on.
bool CheckSingleInstance(SingleInstance& guard);

int Main(int argc, char** argv);
