// The rollback journal of a database in a folder several users write, whoever made it.
//
// A write of the database library keeps the pages it changes in a journal beside the file
// (kakunin.db-journal), which it removes to end the write; a journal left by a write that was
// killed is played back by the next connection to open the file, and removed. In a sticky
// folder (1777, 3775) only its owner may remove a file, and the system may refuse a connection
// that would make a file there that is already another user's (fs.protected_regular): the
// journal of a colleague's killed write would then stop every other user until its owner
// started again, although its pages were already played back. So the library reaches the
// system here through a layer over its own that, for a journal only:
// - opens a journal that is there already, another user's, without asking to make it, where
//   the library's own open (which asks to make it) was refused (the journal is then used as it
//   is, as the owner's would be); an open that goes through is never looked at more;
// - empties a journal it may not remove: an empty journal is no journal to play back, as the
//   library itself ends a write in its mode that keeps the file (TRUNCATE). The file stays, the
//   next write of any user takes it as above, and its owner's next write removes it.
// A journal this user may not write at all stays as it was and the write fails; the database
// layer then names it and its owner (db::DbError).

#include <sqlite3.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

sqlite3_vfs* g_system = nullptr; // the library's own layer
sqlite3_vfs g_shared;

bool isJournal(const char* name)
{
    static constexpr char suffix[] = "-journal";
    const std::size_t length = name ? std::strlen(name) : 0;
    return length > sizeof suffix - 1 && std::strcmp(name + length - (sizeof suffix - 1), suffix) == 0;
}

// Whether the journal at name is there already as another user's file: looked at only where
// the ordinary open was refused, so that a write that goes through costs no more.
bool anothersJournal(const char* name)
{
    struct stat there {};
    return ::lstat(name, &there) == 0 && S_ISREG(there.st_mode) && there.st_uid != ::geteuid();
}

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    const bool journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) && (flags & SQLITE_OPEN_CREATE) && name;
    int opened = 0;
    int rc = g_system->xOpen(g_system, name, file, flags, &opened);
    // (the library falls back to reading a file it may not write; a journal must be written)
    const bool refused = rc != SQLITE_OK || (opened & SQLITE_OPEN_READONLY);
    if (!journal || !refused || !anothersJournal(name)) {
        if (outFlags)
            *outFlags = opened;
        return rc;
    }
    if (rc == SQLITE_OK && file->pMethods) {
        file->pMethods->xClose(file);
        file->pMethods = nullptr;
    }
    opened = 0;
    rc = g_system->xOpen(g_system, name, file, flags & ~SQLITE_OPEN_CREATE, &opened);
    if (rc == SQLITE_OK && (opened & SQLITE_OPEN_READONLY)) {
        file->pMethods->xClose(file);
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    if (outFlags)
        *outFlags = opened;
    return rc;
}

int deleteFile(sqlite3_vfs*, const char* name, int syncFolder)
{
    const int rc = g_system->xDelete(g_system, name, syncFolder);
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_DELETE_NOENT || !isJournal(name))
        return rc;
    const int fd = ::open(name, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return rc;
    const bool emptied = ::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return emptied ? SQLITE_OK : rc;
}

} // namespace

// Makes the layer above the library's default for every connection opened after it.
void shareJournals()
{
    if (g_system)
        return;
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    if (!system)
        return;
    g_shared = *system;
    g_shared.zName = "miltea-shared-journal";
    g_shared.pNext = nullptr;
    g_shared.xOpen = openFile;
    g_shared.xDelete = deleteFile;
    g_system = system;
    if (sqlite3_vfs_register(&g_shared, 1) != SQLITE_OK)
        g_system = nullptr;
}

} // namespace db
