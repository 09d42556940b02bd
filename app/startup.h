#pragma once
#include <QDateTime>
#include <QString>

// Start-up of the program: the application folder, one instance per application folder,
// the databases, then the main window.

// Holds the lock that marks a running copy on an application folder: a lock the system keeps
// on the file miltea.lock in the folder itself, beside the databases, so that every copy of
// the program that reaches the same data (through another path, from another computer over
// a network file system) finds it, and that ends with the process that holds it however it
// ends. The file tells who holds the lock (computer, user, process, since when), and nothing
// once its copy has quit; a lock that no running copy holds is taken, without a word where the
// file names no copy, a copy of this computer that has ended or another program's process.
// A file that names a copy on another computer that never quit is told first (takeOver()):
// where locks do not reach between computers (some FUSE and network file systems) that copy
// may run; of the computers told the same that start anyway, one runs. One that names a
// running copy of this computer whose lock cannot be seen refuses.
// In a folder its group may write, the file is made so that any member of the group may take
// the lock in turn, and in one anyone may write, so that anyone may. One that a user may not
// open for writing (an older program's, a colleague's of umask 022) is replaced where the
// folder lets the user; where it does not (a sticky folder, a colleague's file) the copy holds
// the lock on the file as it is, through a share of the lock that every other copy's lock
// meets. On a file system that locks no files, the file alone tells whether a copy runs, as it
// always did.
class SingleInstance {
public:
    explicit SingleInstance(const QString& appFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool acquire();
    // After a failed acquire(): true when another copy holds the lock, false when the lock
    // could not be taken at all (error() tells why) or awaits takeOver().
    bool heldElsewhere() const;
    // After a failed acquire(): the lock is this copy's, but its file names a copy on another
    // computer that did not quit (holder() tells which). takeOver() reads the file again and
    // names this copy in it and holds on, unless the file names another copy by then (one on
    // another computer told the same that answered sooner, or at the same moment and wrote its
    // name last): it then fails, held elsewhere by that copy. release() leaves the file as it is.
    bool namesAnotherComputer() const;
    bool takeOver();
    // Where the file names another computer: its owner, where this user may neither write it
    // nor put a file in its place (a colleague's in a sticky folder), so that every start is
    // told of that copy until the file is removed; empty where the start names this copy in it.
    QString fixedFileOwner() const;
    // Lets the lock go. The file is emptied (this copy has quit) where it names this copy.
    void release();
    // From now until release(), every write into the databases first looks whether the lock
    // file under the path is still the one this copy holds (a stat): a folder moved away or put
    // back from a copy meanwhile, or a lock file removed, may have let another copy start there,
    // so the write is refused, telling which. CheckSingleInstance() calls it once the lock is taken.
    void guardWrites();
    // After a failed acquire(): the system's error number of why the lock could not be taken.
    int error() const;
    // The copy that holds the lock, as its file tells it after a failed acquire() (empty
    // where the file tells nothing, or does not name the holder: one holding a share of the
    // lock on a file it may not write).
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
    // may not write, or that give way to each other.
    static constexpr int SettleWaitMs = 5000;
    // How long a copy that has named itself in a file that named another computer's copy waits
    // before it reads the file again: copies on other computers that took it over at the same
    // moment have written their names by then.
    static constexpr int TakeOverWaitMs = 1000;
    // Tests: the folder's file system takes no locks (the file alone then tells who runs).
    static void setLocksUnsupportedForTests(bool unsupported);
    // Tests: this copy runs on the computer of that name (its lock file names it so), and its
    // locks reach only the copies given the same table of locks (as copies on two computers
    // that reach one folder through file systems that each keep their own locks). Empty: this
    // computer, and its locks.
    static void setComputerForTests(const QString& computer, const QString& lockTable);

private:
    enum class Outcome { Taken, Held, Failed, Again, Confirm };
    Outcome tryOnce();
    Outcome claim(int fd, bool shared);
    Outcome finish();
    Outcome replace();
    void readHolder(int fd);
    bool refuseFor(const QByteArray& named);
    QString m_path;
    int m_fd = -1;
    bool m_shared = false;     // a share of the lock on a file this copy may not write
    QByteArray m_named;        // what this copy wrote in the file
    bool m_heldElsewhere = false;
    bool m_confirm = false;
    QByteArray m_asked;        // what the file told when it named another computer's copy
    QString m_fixedFileOwner;
    int m_error = 0;
    Holder m_holder;
};

// The executable's folder when it takes new files, otherwise the per-user data folder. Where
// the executable's folder holds the program's databases (an office's shared folder this user
// may not add files to), the user is first told that folder, why, and the folder they would
// work in (and, where that folder already holds databases, that those are used, and when they
// were last changed), and asked whether to start: "" when they answer いいえ.
QString ChooseAppFolder(const QString& programFolder);
// Copies the shipped files (manual pages, templates, pictures) that the application
// folder lacks from the program folder. Nothing that exists is overwritten; the databases
// the program makes, their journals and the error log are the folder's own and never copied.
void InstallShippedFiles(const QString& programFolder, const QString& appFolder);
// Creates the missing databases, tables, columns and shipped rows. On a file that cannot
// be opened or is not a database, tells the user which file, logs it and returns false;
// the file itself is left as it is. Databases the user may not write (all but the shipped
// postcode data, which is only read) are told with their causes, and the start goes on.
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
// the cause (noted in the error log), when the lock cannot be taken at all. A lock file that
// names a copy on another computer that never quit is told, and taken over only when the
// user says so. True when this one may go on.
bool CheckSingleInstance(SingleInstance& guard);

int Main(int argc, char** argv);
