#pragma once
#include <QLockFile>
#include <QString>

#include <memory>

// Start-up of the program: the application folder, one instance per application folder,
// the databases, then the main window.

// Holds the lock that marks a running instance on an application folder: a lock file in the
// folder itself, beside the databases, so that every copy of the program that reaches the
// same data (through another path, with another temporary folder) finds it. acquire() is
// false while another live process holds it; a lock left by a process that died is taken
// over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& appFolder);
    bool acquire();
    // After a failed acquire(): true when another copy holds the lock, false when the lock
    // could not be made at all (no permission, a folder under its name, a file naming no
    // copy, or one left by a copy that died that cannot be replaced), which keeps no copy
    // from starting.
    bool heldElsewhere() const;
    QString lockPath() const;
    static QString lockPathFor(const QString& appFolder);
    static constexpr const char* LockFileName = "miltea.lock";
    // How long a lock file that names no copy is given to be named by a copy starting now.
    static constexpr int OwnerNameWaitMs = 300;

private:
    static bool ownerRuns(qint64 pid, const QString& host, const QString& app);
    std::unique_ptr<QLockFile> m_lock;
    bool m_heldElsewhere = false;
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
// anything in it, never a file the program cannot tell for its own.
void RemoveLeftovers(const QString& appFolder);

// Tells the user, once at the start, that faults will not be logged because the error log
// cannot be written (something other than a plain file under its name, a read-only file,
// links in a circle, a folder that takes no new file), with the cause; the program goes on
// and leaves it as it is.
void CheckErrorLog();

// Refuses a second instance with the documented message; true when this one may go on,
// also when the lock cannot be made at all (noted in the error log).
bool CheckSingleInstance(SingleInstance& guard);

int Main(int argc, char** argv);
