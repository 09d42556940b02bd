#include "platform/safefile.h"

#include "platform/appfolder.h"
#include "platform/errorlog.h"
#include "platform/prompt.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <climits>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

SafeFile::Fault g_fault = SafeFile::Fault::None;
bool g_kill = false;

// Whether a test makes the write fail at step: false, or the process is killed there.
bool faultAt(SafeFile::Fault step)
{
    if (g_fault != step)
        return false;
    if (g_kill)
        ::raise(SIGKILL);
    return true;
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString systemText(int error)
{
    if (error == SafeFile::ReadOnlyFile)
        return QStringLiteral("Read-only file");
    if (error == SafeFile::ForeignLink)
        return QStringLiteral("Symbolic link of another user in a shared folder");
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads what is left of the open file fd into *data; the system's error number, 0 when whole.
int readRest(int fd, QByteArray* data)
{
    QByteArray bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(qsizetype(st.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        bytes.append(chunk, qsizetype(n));
    }
    *data = std::move(bytes);
    return 0;
}

// The outcome of a read of the file at path that failed with the system's error number
// failure (0: none), given as the readers give it.
bool readOutcome(const QString& path, int failure, QString* cause, int* error)
{
    if (error)
        *error = failure;
    if (failure && cause)
        *cause = nativePath(QFileInfo(path).absoluteFilePath()) + QStringLiteral(" を読み込めません: ")
            + systemText(failure);
    return failure == 0;
}

// A descriptor open for reading on the file at path, or -1 with errno set. Only a plain
// file is read: a folder fails as EISDIR (the system would open it), a pipe or a device as
// ENODEV (opening a pipe would wait for a writer, a device may never end).
int openReadable(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    int refused = 0;
    if (::fstat(fd, &st) != 0)
        refused = errno;
    else if (S_ISDIR(st.st_mode))
        refused = EISDIR;
    else if (!S_ISREG(st.st_mode))
        refused = ENODEV;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refused = errno;
    if (refused) {
        ::close(fd);
        errno = refused;
        return -1;
    }
    return fd;
}

// A descriptor, closed with the object.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// The path by which the system finds what the descriptor fd has open (also one open only as a
// place, O_PATH), for the calls that take only a path (extended attributes).
QByteArray pathOf(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// Why the file name in the folder open as folder cannot be replaced by a written one: a folder
// in its place (EISDIR), a pipe, a device or a socket (ENODEV); 0 for a plain file or no file.
// A rename would put the written file in the place of whatever stands there. *mode gets the
// type and permissions of the plain file there (st_mode; 0 where there is none). With
// AT_SYMLINK_NOFOLLOW in flags a link there is not followed: a walk found none there, so one
// put there since is another's (SafeFile::ForeignLink), or the writer's own, which makes the
// place busy (EBUSY).
int notAPlainFile(int folder, const char* name, int flags, mode_t* mode = nullptr)
{
    struct stat st {};
    if (mode)
        *mode = 0;
    if (::fstatat(folder, name, &st, flags) != 0)
        return 0; // nothing there (or nothing the system shows): the write itself tells
    if (S_ISLNK(st.st_mode))
        return st.st_uid == ::geteuid() ? EBUSY : SafeFile::ForeignLink;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return ENODEV;
    if (mode)
        *mode = st.st_mode;
    return 0;
}

// Whether the plain file name in folder, of the permissions mode, is read-only for the user
// who writes: its permissions give that user no write permission. The administrator may write
// any file, so for them only a file that gives no one the write permission is.
bool isReadOnly(int folder, const char* name, mode_t mode)
{
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::faccessat(folder, name, W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// Whether the file open as fd stands on a mount that takes no writes: a file system mounted
// read-only, or the file itself mounted so (a bind mount of the file, whose rename would only
// meet "busy").
bool onReadOnlyMount(int fd)
{
    struct statvfs vfs {};
    return ::fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

bool onReadOnlyMount(const QByteArray& path)
{
    struct statvfs vfs {};
    return ::statvfs(path.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

// Why the write into the file name in the folder open as folder (the place a walk reached) is
// refused before anything is written: notAPlainFile's causes, or a read-only file. *mode as
// notAPlainFile gives it.
int refusal(int folder, const QByteArray& name, mode_t* mode = nullptr)
{
    mode_t kept = 0;
    if (const int refused = notAPlainFile(folder, name.constData(), AT_SYMLINK_NOFOLLOW, &kept))
        return refused;
    if (mode)
        *mode = kept;
    if (kept == 0)
        return 0;
    // (a read-only mount first: no permission given to the file helps there)
    const Descriptor file(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() >= 0 && onReadOnlyMount(file.get()))
        return EROFS;
    return isReadOnly(folder, name.constData(), kept & 07777) ? SafeFile::ReadOnlyFile : 0;
}

// The names of the extended attributes of the file at path (fd < 0) or of the open file fd,
// each ending in a zero byte; false when they cannot be read. A file system without them
// has none.
bool attributeNames(const QByteArray& path, int fd, QByteArray* names)
{
    for (int tries = 0; tries < 10; ++tries) {
        const ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path.constData(), nullptr, 0);
        if (size < 0) {
            names->clear();
            return errno == ENOTSUP || errno == ENOSYS;
        }
        names->resize(qsizetype(size));
        const ssize_t got = size == 0 ? 0
            : fd >= 0 ? ::flistxattr(fd, names->data(), size_t(size))
                      : ::listxattr(path.constData(), names->data(), size_t(size));
        if (got >= 0) {
            names->truncate(qsizetype(got));
            return true;
        }
        if (errno != ERANGE) // grown meanwhile: asked again
            return false;
    }
    return false;
}

// The value of the extended attribute name of the file at path (fd < 0) or of fd; false when
// it cannot be read (*missing: it is not there).
bool attributeValue(const QByteArray& path, int fd, const char* name, QByteArray* value, bool* missing = nullptr)
{
    if (missing)
        *missing = false;
    for (int tries = 0; tries < 10; ++tries) {
        const ssize_t size = fd >= 0 ? ::fgetxattr(fd, name, nullptr, 0) : ::getxattr(path.constData(), name, nullptr, 0);
        if (size < 0) {
            if (missing)
                *missing = errno == ENODATA;
            return false;
        }
        value->resize(qsizetype(size));
        const ssize_t got = size == 0 ? 0
            : fd >= 0 ? ::fgetxattr(fd, name, value->data(), size_t(size))
                      : ::getxattr(path.constData(), name, value->data(), size_t(size));
        if (got >= 0) {
            value->truncate(qsizetype(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

QList<QByteArray> splitNames(const QByteArray& names)
{
    QList<QByteArray> list = names.split('\0');
    list.removeAll(QByteArray());
    return list;
}

// Gives the new file fd the extended attributes of the file at path, its ACL among them
// (system.posix_acl_access), and no others (none a default ACL of the folder gave it);
// false where one cannot be read or set.
bool copyAttributes(const QByteArray& path, int fd)
{
    QByteArray names;
    QByteArray own;
    if (!attributeNames(path, -1, &names) || !attributeNames(QByteArray(), fd, &own))
        return false;
    const QList<QByteArray> wanted = splitNames(names);
    for (const QByteArray& name : splitNames(own))
        if (!wanted.contains(name) && ::fremovexattr(fd, name.constData()) != 0 && errno != ENODATA)
            return false;
    for (const QByteArray& name : wanted) {
        QByteArray value;
        bool missing = false;
        if (!attributeValue(path, -1, name.constData(), &value, &missing)) {
            if (missing)
                continue; // removed meanwhile
            return false;
        }
        QByteArray present;
        if (attributeValue(QByteArray(), fd, name.constData(), &present) && present == value)
            continue; // as the folder or the system gave it already
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    return true;
}

// Makes the new file fd what the file it replaces (of the status was, at path) is besides its
// contents: its owner and group, its extended attributes (an ACL among them) and its
// permissions, in this order (a change of owner clears some of the rest). False where the
// writer may not give it one of them.
bool takeOverFrom(const QByteArray& path, const struct stat& was, int fd)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != was.st_uid || now.st_gid != was.st_gid)
        && ::fchown(fd, now.st_uid != was.st_uid ? was.st_uid : uid_t(-1),
                    now.st_gid != was.st_gid ? was.st_gid : gid_t(-1))
            != 0)
        return false;
    if (!copyAttributes(path, fd))
        return false;
    return ::fchmod(fd, was.st_mode & 07777) == 0;
}

// The writer names two kinds of file beside the one it writes: its temporary files,
// "<stem>.miltea-" + eight random hex digits + twelve hex digits of a check computed from the
// stem and the random digits, and the copies it keeps of a file it writes in place,
// "<stem>.miltea-copy-" and the same digits, their check computed apart. The stem is the
// file's name, cut where the whole name would be longer than the folder takes. Only a name
// whose check holds is taken for one of them: a user's file named "….miltea-backup",
// "….miltea-2024q1" or "….miltea-copy" is never one.
struct Naming {
    const char* mark;
    const char* salt;
};
constexpr Naming Temporary{".miltea-", "miltea temporary file\n"};
constexpr Naming KeptCopy{".miltea-copy-", "miltea copy of a file written in place\n"};
constexpr qsizetype RandomDigits = 8;
constexpr qsizetype CheckDigits = 12;

qsizetype markLength(const Naming& kind)
{
    return qsizetype(qstrlen(kind.mark)) + RandomDigits + CheckDigits;
}

QByteArray checkOf(const Naming& kind, const QByteArray& stem, const QByteArray& random)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(kind.salt));
    hash.addData(stem);
    hash.addData(QByteArrayView("\n"));
    hash.addData(random);
    return hash.result().toHex().left(CheckDigits);
}

QByteArray markedName(const QByteArray& stem, const Naming& kind)
{
    const QByteArray random = QByteArray::number(QRandomGenerator::system()->generate(), 16)
                                  .rightJustified(RandomDigits, '0');
    return stem + kind.mark + random + checkOf(kind, stem, random);
}

// Whether name is one the writer gives of this kind; *stem gets the stem it was given for.
bool hasMark(const QByteArray& name, const Naming& kind, QByteArray* stem = nullptr)
{
    if (name.size() < markLength(kind))
        return false;
    const qsizetype at = name.size() - markLength(kind);
    const qsizetype digits = at + qsizetype(qstrlen(kind.mark));
    if (name.mid(at, digits - at) != kind.mark
        || name.mid(digits + RandomDigits) != checkOf(kind, name.left(at), name.mid(digits, RandomDigits)))
        return false;
    if (stem)
        *stem = name.left(at);
    return true;
}

// The stem of a file of this kind beside name in the folder open as folder: the name itself, or
// as much of it as
// leaves room for the mark within the longest name the folder takes, cut at a character's
// end (a name of 242 to 255 bytes still gets its temporary file).
QByteArray stemFor(int folder, const QByteArray& name, const Naming& kind)
{
    long longest = ::fpathconf(folder, _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    qsizetype keep = qMax<qsizetype>(0, qsizetype(longest) - markLength(kind));
    if (name.size() <= keep)
        return name;
    while (keep > 0 && (uchar(name.at(keep)) & 0xC0) == 0x80) // inside a UTF-8 character
        --keep;
    return name.left(keep);
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The application folder as the program names it and as the system finds it (its links
// followed), for the thread that asks: set once at the start, found again only where it was
// set anew (tests set one per case).
struct AppFolderNames {
    QByteArray named;
    QByteArray real;
};

const AppFolderNames& appFolderNames()
{
    thread_local AppFolderNames names;
    thread_local QString from;
    const QString folder = AppFolder();
    if (folder != from) {
        from = folder;
        names.named = QFile::encodeName(folder);
        names.real.clear();
        if (!folder.isEmpty())
            if (char* real = ::realpath(names.named.constData(), nullptr)) {
                names.real = real;
                std::free(real);
            }
    }
    return names;
}

// Whether path names something below the folder (the folder itself is not below it).
bool isBelow(const QByteArray& path, const QByteArray& folder)
{
    return !folder.isEmpty() && path.size() > folder.size() + 1 && path.startsWith(folder)
        && (folder.endsWith('/') || path.at(folder.size()) == '/');
}

// Whether the folder is the application folder or one of the folders above it.
bool isAppFolderOrAbove(const QByteArray& folder)
{
    const AppFolderNames& app = appFolderNames();
    for (const QByteArray* started : {&app.named, &app.real})
        if (!started->isEmpty() && (*started == folder || isBelow(*started, folder)))
            return true;
    return false;
}

// Whether the symbolic link of the status link, at path in the folder open as holder, is one no
// write follows: it belongs neither to the user who writes nor to the user whose links are
// trusted where it stands. Below the application folder that is the application folder's owner
// (of the status app), whoever owns the folder that holds the link and whatever that folder lets
// others do: a member who made a project's folder there (and may put anything in it) could
// otherwise lead a colleague's write into a file of that colleague's (or, for the administrator,
// into any file of the system). Elsewhere a link is foreign only in a folder others may write
// (its group or anyone), where it is not the folder owner's: a folder only its owner writes
// holds only the links its owner chose. The application folder and the folders above it are the
// ones the program was started in (where it lies, or the user's own): their links are followed.
bool foreignLink(const struct stat& link, const QByteArray& path, int holder, const struct stat* app)
{
    if (link.st_uid == ::geteuid() || isAppFolderOrAbove(path))
        return false;
    const AppFolderNames& names = appFolderNames();
    if (isBelow(path, names.named) || isBelow(path, names.real)) {
        struct stat folder {};
        if (!app && ::stat(names.named.constData(), &folder) != 0)
            return true;
        return link.st_uid != (app ? app->st_uid : folder.st_uid);
    }
    struct stat folder {};
    return ::fstat(holder, &folder) == 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0
        && link.st_uid != folder.st_uid;
}

// What the walk to a path reaches: the file's place (the folder holding it, open, and its name
// there), the place of the last name as it stands (a link there not followed), or the folder
// the path names, the missing folders on the way made.
enum class Reach { File, Entry, MadeFolder };

// Where a walk to path begins: at the application folder where path lies below it (opened as
// the program names it, its links followed: it and the folders above it are the ones the
// program was started in), else (or while it is not made yet) at the root. *at gets the folder's path, *names the names left
// to walk, *app the application folder's status where the walk begins there.
int walkStart(const QByteArray& path, Descriptor* folder, QByteArray* at, QList<QByteArray>* names,
              std::optional<struct stat>* app)
{
    app->reset();
    const AppFolderNames& started = appFolderNames();
    QByteArray from;
    for (const QByteArray* start : {&started.named, &started.real})
        if (from.isEmpty() && !start->isEmpty() && start->size() > 1 && isBelow(path, *start))
            from = *start;
    folder->reset(::open(from.isEmpty() ? "/" : from.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder->get() < 0 && !from.isEmpty()) { // (an application folder not made yet: from the root)
        from.clear();
        folder->reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (folder->get() < 0)
        return errno;
    *at = from;
    *names = path.mid(from.size()).split('/');
    names->removeAll(QByteArray());
    if (!from.isEmpty()) {
        struct stat st {};
        if (::fstat(folder->get(), &st) != 0)
            return errno;
        *app = st;
    }
    return 0;
}

// Makes the folder name in the folder open as folder and shares it as every folder the program
// makes; 0, or the system's error number (EEXIST for anything there already).
int makeFolderIn(int folder, const QByteArray& name)
{
    if (::mkdirat(folder, name.constData(), 0777) != 0)
        return errno;
    // (opened without following a link: one swapped in meanwhile is met by the walk)
    const Descriptor made(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (made.get() >= 0)
        SafeFile::shareWithFolderGroup(made.get(), folder);
    return 0;
}

// The one way to what a write acts on: path walked one folder at a time from where walkStart
// begins, each step opened without following a link (O_PATH | O_NOFOLLOW) and asked what it
// is through its descriptor. A link on the way, or in the file's place, is followed only where
// foreignLink allows it, by walking what it names the same way (a link that names nothing
// yet leads to the place of the file it names). With Reach::File the walk ends at the file's
// place: the folder holding it (open) in *folder and its name in *name (whatever stands there,
// or nothing yet); with Reach::Entry at the last name's place, whatever stands there; with
// Reach::MadeFolder at the folder path names (open in *folder), the missing folders on the
// way made (shared as every folder the program makes). *reached gets the path walked (the
// links followed). Whatever a colleague swaps meanwhile, what the caller does through the
// descriptor acts on the folders checked. 0, or ELOOP for links that lead round in a circle
// or too far, SafeFile::ForeignLink for another user's link, ENOTDIR (EEXIST making folders)
// for something else in a folder's place, or the system's error number of a step that cannot
// be opened (ENOENT for a missing folder, EACCES).
int walk(const QByteArray& path, Reach reach, Descriptor* folder, QByteArray* name, QByteArray* reached = nullptr)
{
    QByteArray at;
    QList<QByteArray> names;
    std::optional<struct stat> app;
    if (const int failed = walkStart(path, folder, &at, &names, &app))
        return failed;
    int links = 0;
    int remade = 0; // folders made here that were gone again before they could be entered
    while (!names.isEmpty()) {
        const QByteArray step = names.takeFirst();
        const bool last = names.isEmpty();
        if (step == ".")
            continue;
        if (step == "..") {
            Descriptor up(::openat(folder->get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (up.get() < 0)
                return errno;
            *folder = std::move(up);
            at = at.left(qMax<qsizetype>(0, at.lastIndexOf('/')));
            continue;
        }
        const QByteArray stepPath = at + '/' + step;
        if (last && reach == Reach::Entry) {
            *name = step;
            if (reached)
                *reached = stepPath;
            return 0;
        }
        Descriptor opened(::openat(folder->get(), step.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (opened.get() < 0) {
            const int failed = errno;
            if (failed == ENOENT && last && reach == Reach::File) {
                *name = step;
                if (reached)
                    *reached = stepPath;
                return 0;
            }
            if (failed == ENOENT && reach == Reach::MadeFolder) {
                if (const int made = makeFolderIn(folder->get(), step); made && made != EEXIST)
                    return made;
                if (++remade > 40) // removed as often as it is made: not to be had
                    return ENOENT;
                names.prepend(step); // entered as any folder there
                continue;
            }
            return failed;
        }
        struct stat st {};
        if (::fstat(opened.get(), &st) != 0)
            return errno;
        if (S_ISLNK(st.st_mode)) {
            if (foreignLink(st, stepPath, folder->get(), app ? &*app : nullptr))
                return SafeFile::ForeignLink;
            if (++links > 40)
                return ELOOP;
            // (read through the link's own descriptor: the link asked about is the one followed)
            QByteArray target(qMax<qsizetype>(qsizetype(st.st_size), PATH_MAX) + 1, '\0');
            const ssize_t n = ::readlinkat(opened.get(), "", target.data(), size_t(target.size()));
            if (n < 0)
                return errno;
            target.truncate(qsizetype(n));
            if (target.startsWith('/')) {
                const QByteArray rest = names.join('/');
                if (const int failed = walkStart(target + (rest.isEmpty() ? QByteArray() : '/' + rest), folder, &at,
                                                 &names, &app))
                    return failed;
                continue;
            }
            QList<QByteArray> named = target.split('/');
            named.removeAll(QByteArray());
            names = named + names;
            continue;
        }
        if (last && reach == Reach::File) {
            *name = step;
            if (reached)
                *reached = stepPath;
            return 0;
        }
        if (!S_ISDIR(st.st_mode))
            return reach == Reach::MadeFolder ? EEXIST : ENOTDIR;
        *folder = std::move(opened);
        at = stepPath;
    }
    if (reach == Reach::File || reach == Reach::Entry)
        return EISDIR; // a path that names a folder
    if (reached)
        *reached = at.isEmpty() ? QByteArray("/") : at;
    return 0;
}

// Goes through the folder open as folder (at: its path) by name (nothing of a file is looked at
// before its name shows it to be the writer's): removes the temporary files of writes that
// never ended (their process was killed: no write holds them locked), and gives the paths of
// the copies that writes in place which never ended kept (no write holds them locked; one
// whose lock cannot be asked, on a file system without locks or for lack of permission to open
// it, is given too) in *copies, only those of the stem *copiesOf where that is given. A copy is
// never removed.
void clearFolder(int folder, const QByteArray& at, const QByteArray* copiesOf, QList<QByteArray>* copies)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const bool temporary = hasMark(name, Temporary);
        QByteArray stem;
        if (!temporary && !(hasMark(name, KeptCopy, &stem) && (!copiesOf || stem == *copiesOf)))
            continue; // not a name this writer gives
        const QByteArray path = at + '/' + name;
        // Opened without following a link: only a plain file of this name is taken.
        const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (!temporary && errno != ENOENT && errno != ELOOP)
                copies->append(path);
            continue;
        }
        struct stat held {};
        struct stat named {};
        // A write in progress holds its lock until it ends; a killed one holds none. The lock
        // is kept while the name goes, so that no write can take it up meanwhile.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)) {
            const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (!temporary && (unlocked || errno != EWOULDBLOCK)) // told also where no lock is kept
                copies->append(path);
            else if (temporary && unlocked && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
                     && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
                ::unlinkat(folder, name.constData(), 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

// Tells the user of copies kept by writes in place that never ended, each beside the file
// it was made of (as paths), and notes them in the error log: shown where the program has
// windows and this is their thread, logged where it has an application folder.
void tellKeptCopies(const QList<QByteArray>& copies)
{
    // Each file once, with its copies from the oldest: while one is there no write makes
    // another, so a second one is an older version's, made of what the first unfinished write
    // left.
    QStringList files;
    QHash<QString, QList<std::pair<qint64, QString>>> keptOf;
    for (const QByteArray& copy : copies) {
        const qsizetype nameAt = copy.lastIndexOf('/') + 1;
        QByteArray stem;
        hasMark(copy.mid(nameAt), KeptCopy, &stem);
        const QString file = nativePath(QFile::decodeName(copy.left(nameAt) + stem));
        const QString kept = nativePath(QFile::decodeName(copy));
        struct stat st {};
        const qint64 made = ::stat(copy.constData(), &st) == 0 ? qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000
                                                              : std::numeric_limits<qint64>::max();
        if (!keptOf.contains(file))
            files << file;
        keptOf[file].append({made, kept});
        if (!AppFolder().isEmpty())
            LogError(errcode::KeptCopy, QStringLiteral("%1 の書き込む前の写し %2 が残っています").arg(file, kept));
    }
    QStringList told;
    for (const QString& file : files) {
        QList<std::pair<qint64, QString>>& kept = keptOf[file];
        std::sort(kept.begin(), kept.end());
        QString text = file;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const QString when = kept[i].first == std::numeric_limits<qint64>::max()
                ? QString()
                : QDateTime::fromMSecsSinceEpoch(kept[i].first).toString(QStringLiteral("yyyy/MM/dd hh:mm")) + QStringLiteral(" に");
            text += QStringLiteral("\n写し: ") + kept[i].second
                + (i == 0 ? QStringLiteral("（%1途中で終わった書き込みの前の内容）")
                          : QStringLiteral("（%1途中で終わった書き込みの前の内容。それより前の書き込みが途中で終わったあとのもので、"
                                           "壊れていることがあります）"))
                      .arg(when);
        }
        told << text;
    }
    const QCoreApplication* app = QCoreApplication::instance();
    if (told.isEmpty() || !app || !app->inherits("QApplication") || QThread::currentThread() != app->thread())
        return;
    Prompt::message(nullptr,
                    QStringLiteral("書き込みが途中で終わったファイルがあります。書き込む前の内容の写しが残っています。"
                                   "ファイルの内容を確かめてください（写しは削除されません）。"
                                   "書き込む前の内容に戻すには、写しの名前をファイルの名前に変えて、ファイルと置き換えてください。"
                                   "ファイルの内容が正しければ、写しは削除してかまいません。\n\n")
                        + told.join(QStringLiteral("\n\n")),
                    msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
}

// Makes a new temporary file beside the file name in the folder open as folder, named for it,
// locked while it is written: its descriptor, or -1 with the system's error number in *error.
// *temp gets its name.
int makeTemporary(int folder, const QByteArray& name, mode_t mode, QByteArray* temp, int* error)
{
    const QByteArray stem = stemFor(folder, name, Temporary);
    for (int tries = 0;;) {
        *temp = markedName(stem, Temporary);
        const int fd = ::openat(folder, temp->constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            *error = errno;
            temp->clear();
            if (*error == EEXIST && ++tries < 100)
                continue;
            return -1;
        }
        // Locked while it is written, so that another write into the folder leaves it be. (A
        // file system without locks writes unlocked; the others then cannot lock it either.)
        ::flock(fd, LOCK_EX);
        // Another write's clearing may have taken the new file before it was locked.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_nlink > 0)
            return fd;
        ::close(fd);
        temp->clear();
    }
}

// Writes all of data into fd where it is; the system's error number, 0 when written.
int writeAll(int fd, const char* p, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        left -= n;
    }
    return 0;
}

// The system's ACL attribute (system.posix_acl_access): a version, then entries of a tag,
// permissions and the user or group named, little-endian, in the order of their tags and ids.
constexpr quint32 AclVersion = 2;
constexpr quint16 AclUserObj = 0x01, AclUser = 0x02, AclGroupObj = 0x04, AclGroup = 0x08, AclMask = 0x10,
                  AclOther = 0x20;
struct AclEntry {
    quint16 tag;
    quint16 perm;
    quint32 id;
};

// Lets the owner of the file (of the status was) read and write its copy fd, another user's
// (its writer's), as the file lets them, where the copy's permissions for others do not: an
// ACL entry for the owner, every other entry giving no more than it gave (the mask is widened
// for the owner's entry alone). Where the file system keeps no ACL the copy stays as it is.
void letOwnerIn(int fd, const struct stat& was)
{
    struct stat now {};
    const quint16 owner = quint16((was.st_mode >> 6) & 06);
    if (::fstat(fd, &now) != 0 || now.st_uid == was.st_uid || owner == 0 || (now.st_mode & owner) == owner)
        return;
    QList<AclEntry> entries;
    QByteArray acl;
    if (attributeValue(QByteArray(), fd, "system.posix_acl_access", &acl) && acl.size() >= 4 && (acl.size() - 4) % 8 == 0
        && qFromLittleEndian<quint32>(acl.constData()) == AclVersion) {
        for (qsizetype at = 4; at < acl.size(); at += 8)
            entries.append({qFromLittleEndian<quint16>(acl.constData() + at),
                            qFromLittleEndian<quint16>(acl.constData() + at + 2),
                            qFromLittleEndian<quint32>(acl.constData() + at + 4)});
    } else { // the ACL the copy's permissions make
        entries = {{AclUserObj, quint16((now.st_mode >> 6) & 7), quint32(-1)},
                   {AclGroupObj, quint16((now.st_mode >> 3) & 7), quint32(-1)},
                   {AclOther, quint16(now.st_mode & 7), quint32(-1)}};
    }
    quint16 mask = 7;
    for (const AclEntry& entry : entries)
        if (entry.tag == AclMask)
            mask = entry.perm;
    entries.removeIf([&](const AclEntry& entry) {
        return entry.tag == AclMask || (entry.tag == AclUser && entry.id == quint32(was.st_uid));
    });
    quint16 widest = owner;
    for (AclEntry& entry : entries)
        if (entry.tag == AclUser || entry.tag == AclGroupObj || entry.tag == AclGroup) {
            entry.perm &= mask; // what it gave
            widest |= entry.perm;
        }
    entries.append({AclUser, owner, quint32(was.st_uid)});
    entries.append({AclMask, widest, quint32(-1)});
    std::sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) {
        return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });
    QByteArray made(4 + 8 * entries.size(), '\0');
    qToLittleEndian(AclVersion, made.data());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        qToLittleEndian(entries[i].tag, made.data() + 4 + 8 * i);
        qToLittleEndian(entries[i].perm, made.data() + 6 + 8 * i);
        qToLittleEndian(entries[i].id, made.data() + 8 + 8 * i);
    }
    ::fsetxattr(fd, "system.posix_acl_access", made.constData(), size_t(made.size()), 0);
}

// Gives the copy fd of the file at path (of the status was) no wider access than the file
// has: its group where the writer may give it, its ACL and attributes, its permissions (none
// for the group where it has another). Where the ACL cannot be given the copy stays its
// writer's alone, as it was made (0600: a default ACL of the folder masked to nothing). The
// file's owner gets what the file gives them (letOwnerIn).
void narrowAccess(const QByteArray& path, const struct stat& was, int fd)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return;
    if (now.st_gid != was.st_gid && ::fchown(fd, uid_t(-1), was.st_gid) == 0)
        now.st_gid = was.st_gid;
    if (copyAttributes(path, fd))
        ::fchmod(fd, (was.st_mode & 0666) & (now.st_gid == was.st_gid ? 0666 : 0606));
    letOwnerIn(fd, was);
}

// Gives the file from in the folder open as folder the new name to there, replacing nothing;
// the system's error number.
int nameAnew(int folder, const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system that cannot be asked so: the name, new by its random digits, is looked at.
    struct stat st {};
    if (::fstatat(folder, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(folder, from.constData(), folder, to.constData()) == 0 ? 0 : errno;
}

// Takes the lock that writes of one file where it stands hold from its copy to its end, on
// the file open for writing as fd, so that they go one after the other: a write reads the old
// contents another has not finished with, or cuts what another has written, otherwise. The
// lock is the system's on one byte far past anything the file holds (a network file system
// whose locks bar reading what they cover still lets the file be read and copied), belongs to
// the open file and ends when it is closed or its process ends, however it ends. A write that
// finds it held waits for it; one held longer fails the write as busy before anything of the
// file changes. 0, or EBUSY; a file system without such locks writes unlocked.
int lockForWritingInPlace(int fd)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = off_t(1) << 40;
        range.l_len = 1;
        if (::fcntl(fd, F_OFD_SETLK, &range) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES)
            return 0;
        if (waited.elapsed() > SafeFile::InPlaceWaitMs)
            return EBUSY;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Flushes the names of the folder open as folder to disk; the system's error number (0 also
// where the file system or the folder's permissions allow no flush of a folder).
int flushFolder(int folder)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? 0 : errno;
    const int error = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

int SafeFile::notPlainFile(const QString& path)
{
    return notAPlainFile(AT_FDCWD, QFile::encodeName(path).constData(), 0);
}

bool SafeFile::isMissing(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

int SafeFile::refusedTarget(const QString& path)
{
    Descriptor folder;
    QByteArray name;
    if (const int failed = walk(QFile::encodeName(QFileInfo(path).absoluteFilePath()), Reach::File, &folder, &name))
        return failed == SafeFile::ForeignLink || failed == ELOOP ? failed : 0; // (a missing folder: the write tells)
    return refusal(folder.get(), name);
}

int SafeFile::linkRefusal(const QString& path)
{
    Descriptor folder;
    QByteArray name;
    const int failed = walk(QFile::encodeName(QFileInfo(path).absoluteFilePath()), Reach::File, &folder, &name);
    return failed == SafeFile::ForeignLink || failed == ELOOP ? failed : 0;
}

bool SafeFile::onReadOnlyMount(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty()
        && (::onReadOnlyMount(QFile::encodeName(info.absoluteFilePath()))
            || (!info.exists() && ::onReadOnlyMount(QFile::encodeName(info.absolutePath()))));
}

int SafeFile::unwritable(const QString& path)
{
    Descriptor folder;
    QByteArray name;
    if (const int failed = walk(QFile::encodeName(QFileInfo(path).absoluteFilePath()), Reach::File, &folder, &name))
        return failed;
    if (const int refused = refusal(folder.get(), name))
        return refused;
    struct stat st {};
    if (::fstatat(folder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    return ::faccessat(folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int SafeFile::openForAppending(const QString& path, int* error)
{
    Descriptor folder;
    QByteArray name;
    int failed = walk(QFile::encodeName(QFileInfo(path).absoluteFilePath()), Reach::File, &folder, &name);
    if (!failed)
        failed = refusal(folder.get(), name);
    int fd = -1;
    if (!failed) {
        constexpr int Flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
        fd = ::openat(folder.get(), name.constData(), Flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0)
            shareWithFolderGroup(fd, folder.get());
        else if (errno == EEXIST) // another's file as it is: a sticky folder refuses a create on it
            fd = ::openat(folder.get(), name.constData(), Flags);
        failed = fd < 0 ? errno : 0;
    }
    if (error)
        *error = failed;
    return fd;
}

bool SafeFile::removeFile(const QString& path, int* error)
{
    Descriptor folder;
    QByteArray name;
    int failed = walk(QFile::encodeName(QFileInfo(path).absoluteFilePath()), Reach::Entry, &folder, &name);
    if (!failed && ::unlinkat(folder.get(), name.constData(), 0) != 0)
        failed = errno;
    if (error)
        *error = failed;
    return failed == 0;
}

void SafeFile::removeLeftovers(const QString& folder)
{
    // (the application folder, as the program was started in it)
    const QByteArray at = QFile::encodeName(folder);
    const Descriptor opened(::open(at.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (opened.get() < 0)
        return;
    QList<QByteArray> copies;
    clearFolder(opened.get(), at, nullptr, &copies);
    tellKeptCopies(copies);
}

void SafeFile::shareWithFolderGroup(int fd, const QString& folder)
{
    const Descriptor opened(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (opened.get() >= 0)
        shareWithFolderGroup(fd, opened.get());
}

void SafeFile::shareWithFolderGroup(int fd, int folder)
{
    struct stat dir {};
    struct stat made {};
    const bool byGroup = ::fstat(folder, &dir) == 0 && (dir.st_mode & S_IWGRP);
    const bool byAnyone = (dir.st_mode & S_IWOTH) != 0;
    if ((!byGroup && !byAnyone) || ::fstat(fd, &made) != 0)
        return;
    // In a folder anyone may write, whoever writes it is served whatever group the new one
    // has; in a group's folder only through the folder's group.
    const bool grouped = made.st_gid == dir.st_gid || ::fchown(fd, uid_t(-1), dir.st_gid) == 0;
    if (!grouped && !byAnyone)
        return;
    // A folder that gives its new files an ACL of its own has said what they give.
    if (QByteArray acl; attributeValue(pathOf(folder), -1, "system.posix_acl_default", &acl))
        return;
    const bool folderMade = S_ISDIR(made.st_mode);
    mode_t shared = folderMade ? S_IRWXG : S_IRGRP | S_IWGRP;
    if (byAnyone)
        shared |= folderMade ? S_IRWXO : S_IROTH | S_IWOTH;
    if ((made.st_mode & shared) != shared)
        (void)::fchmod(fd, (made.st_mode & 07777) | shared);
}

void SafeFile::setFaultForTests(Fault fault, bool kill)
{
    g_fault = fault;
    g_kill = kill;
}

SafeFile::SafeFile(const QString& path) : m_path(QFileInfo(path).absoluteFilePath()) {}

SafeFile::~SafeFile()
{
    cancel();
}

bool SafeFile::fail(const QString& what, int error)
{
    m_error = what + QStringLiteral(": ") + systemText(error);
    m_errno = error;
    cancel();
    return false;
}

bool SafeFile::open()
{
    cancel();
    m_error.clear();
    m_errno = 0;
    // The folder written into is reached one step at a time and kept open: everything the
    // write does acts on it, whatever is swapped under its name meanwhile.
    Descriptor folder;
    if (const int broken = walk(QFile::encodeName(m_path), Reach::File, &folder, &m_name, &m_target))
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), broken);
    m_folder = folder.release();
    // The type and permissions of the file replaced (0: a new file).
    mode_t kept = 0;
    if (const int refused = refusal(m_folder, m_name, &kept))
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), refused);
    struct stat was {};
    if (kept && ::fstatat(m_folder, m_name.constData(), &was, AT_SYMLINK_NOFOLLOW) != 0)
        kept = 0; // gone meanwhile: a new file
    // The folder's leftovers are cleared; copies of this file that writes in place kept are
    // told.
    const QByteArray copiesOf = stemFor(m_folder, m_name, KeptCopy);
    QList<QByteArray> copies;
    clearFolder(m_folder, folderOf(m_target), &copiesOf, &copies);
    tellKeptCopies(copies);
    // Another user's file can be given its owner only by the administrator: any other writer
    // writes it where it stands.
    if (kept && ((was.st_uid != ::geteuid() && ::geteuid() != 0) || g_fault >= Fault::CopyInPlace))
        return openInPlace(was);
    // A new file is made as the system makes any (0666 less the umask, or the folder's
    // default permissions), and shared with the group of a folder the group may write; one
    // that replaces a file is made for its owner alone until it takes the replaced file's
    // permissions.
    int error = 0;
    m_fd = makeTemporary(m_folder, m_name, kept ? 0600 : 0666, &m_temp, &error);
    if (m_fd < 0)
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), error);
    if (!kept)
        shareWithFolderGroup(m_fd, m_folder);
    // The new file keeps the owner, group, ACL and permissions of the one it replaces (the
    // file as it stands in the folder, asked through a descriptor of its own); where the
    // writer may not give it one of them, the file is written where it stands instead.
    if (kept) {
        const Descriptor replaced(::openat(m_folder, m_name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (replaced.get() < 0 || ::fstat(replaced.get(), &st) != 0 || st.st_dev != was.st_dev || st.st_ino != was.st_ino
            || !takeOverFrom(pathOf(replaced.get()), was, m_fd)) {
            dropTemporary();
            return openInPlace(was);
        }
    }
    return true;
}

void SafeFile::setModified(const QDateTime& when)
{
    m_modified = when;
}

void SafeFile::applyModified()
{
    // (only a file's owner may date it: a colleague's file written where it stands keeps the
    // time it was written)
    if (!m_modified.isValid())
        return;
    const qint64 ms = m_modified.toMSecsSinceEpoch();
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
    (void)::futimens(m_fd, times);
}

void SafeFile::dropTemporary()
{
    // The name goes while the file is still locked: no other write's clearing meets it.
    if (!m_temp.isEmpty()) {
        ::unlinkat(m_folder, m_temp.constData(), 0);
        m_temp.clear();
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SafeFile::openInPlace(const struct stat& was)
{
    // Opened so that nothing can make the open wait; the file must still be the one judged.
    // (The file the walk led to: a link put in its place meanwhile is not followed.)
    m_fd = ::openat(m_folder, m_name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (m_fd < 0)
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), errno);
    struct stat st {};
    int refused = 0;
    if (::fstat(m_fd, &st) != 0)
        refused = errno;
    else if (!S_ISREG(st.st_mode))
        refused = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    else if (st.st_dev != was.st_dev || st.st_ino != was.st_ino)
        refused = EBUSY; // replaced by another program meanwhile
    else if (::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refused = errno;
    if (refused)
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), refused);
    m_inPlace = true;
    m_was = st;
    m_data.clear();
    return true;
}

bool SafeFile::write(const QByteArray& data)
{
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(nativePath(m_path) + QStringLiteral(" は開かれていません"), EBADF)
                                 : false;
    if (g_fault == Fault::Write)
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), ENOSPC);
    if (m_inPlace) { // kept until the whole is known
        m_data += data;
        return true;
    }
    if (const int error = writeAll(m_fd, data.constData(), data.size()))
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), error);
    return true;
}

bool SafeFile::commit()
{
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(nativePath(m_path) + QStringLiteral(" は開かれていません"), EBADF)
                                 : false;
    if (g_fault == Fault::Flush)
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), ENOSPC);
    if (m_inPlace)
        return commitInPlace();
    applyModified(); // (through the file itself)
    if (::fsync(m_fd) != 0)
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), errno);
    const int fd = m_fd;
    m_fd = -1;
    // The lock stays held through a second descriptor until the file has its name.
    const Descriptor held(::dup(fd));
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlinkat(m_folder, m_temp.constData(), 0);
        m_temp.clear();
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), error);
    }
    // Named in the folder it was made in, the one checked.
    if (const int refused = refusal(m_folder, m_name);
        refused || ::renameat(m_folder, m_temp.constData(), m_folder, m_name.constData()) != 0) {
        const int error = refused ? refused : errno;
        ::unlinkat(m_folder, m_temp.constData(), 0);
        m_temp.clear();
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), error);
    }
    m_temp.clear();
    cancel();
    return true;
}

int SafeFile::keepCopy()
{
    // The file is read through a descriptor of its own (the write's may not read); it must
    // still be the file written.
    m_readFd = ::openat(m_folder, m_name.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (m_readFd < 0)
        return errno;
    struct stat read {};
    struct stat written {};
    if (::fstat(m_readFd, &read) != 0 || ::fstat(m_fd, &written) != 0)
        return errno;
    if (read.st_dev != written.st_dev || read.st_ino != written.st_ino)
        return EBUSY; // replaced by another program meanwhile
    if (const int error = readRest(m_readFd, &m_old))
        return error;
    // A copy that a write of this file which never ended kept holds what the file held before
    // that write; the file may be part-written since. It stays the copy: none is made of what
    // the file holds now. (Writes of the file in place go one after the other: this one holds
    // the lock, so no copy here is one that another write is making.)
    const QByteArray copiesOf = stemFor(m_folder, m_name, KeptCopy);
    m_earlier.clear();
    clearFolder(m_folder, folderOf(m_target), &copiesOf, &m_earlier);
    if (!m_earlier.isEmpty())
        return 0;
    // Written under a temporary name first: a write killed before the copy is whole leaves a
    // temporary file, which the next write clears, and only a whole copy gets the copy's name.
    int error = 0;
    int fd = makeTemporary(m_folder, m_name, 0600, &m_temp, &error);
    if (fd < 0)
        return error;
    m_copyFd = fd;
    if (g_fault == Fault::CopyInPlace) {
        writeAll(fd, m_old.constData(), m_old.size() / 2);
        if (faultAt(Fault::CopyInPlace))
            return ENOSPC;
    }
    if (const int failed = writeAll(fd, m_old.constData(), m_old.size()))
        return failed;
    narrowAccess(pathOf(m_readFd), m_was, fd);
    if (::fsync(fd) != 0)
        return errno;
    const QByteArray& stem = copiesOf;
    for (int tries = 0;; ++tries) {
        const QByteArray copy = markedName(stem, KeptCopy);
        const int named = nameAnew(m_folder, m_temp, copy);
        if (named == 0) {
            m_copy = copy;
            m_temp.clear();
            break;
        }
        if (named != EEXIST || tries >= 100)
            return named;
    }
    if (const int failed = flushFolder(m_folder)) {
        dropCopy();
        return failed;
    }
    return 0;
}

int SafeFile::writeOver(const QByteArray& contents, bool first)
{
    const off_t size = off_t(contents.size());
    const char* p = contents.constData();
    off_t at = 0;
    while (at < size) {
        if (first && at > 0 && (faultAt(Fault::WriteInPlace) || g_fault == Fault::PutBackInPlace))
            return ENOSPC;
        const bool half = first && at == 0 && (g_fault == Fault::WriteInPlace || g_fault == Fault::PutBackInPlace);
        const ssize_t n = ::pwrite(m_fd, p + at, size_t(half ? qMax<off_t>(1, size / 2) : size - at), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        at += n;
    }
    if (!first && g_fault == Fault::PutBackInPlace)
        return ENOSPC;
    if (first && faultAt(Fault::CutInPlace))
        return ENOSPC;
    if (::ftruncate(m_fd, size) != 0)
        return errno;
    if (first && faultAt(Fault::FlushInPlace))
        return ENOSPC;
    if (::fsync(m_fd) != 0)
        return errno;
    // Whole only when it reads back so.
    QByteArray back;
    if (::lseek(m_readFd, 0, SEEK_SET) != 0)
        return errno;
    if (const int error = readRest(m_readFd, &back))
        return error;
    return back == contents ? 0 : EIO;
}

void SafeFile::dropCopy()
{
    // Only the copy itself goes, while it is still held locked.
    struct stat held {};
    struct stat named {};
    if (!m_copy.isEmpty() && ::fstat(m_copyFd, &held) == 0
        && ::fstatat(m_folder, m_copy.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev
        && named.st_ino == held.st_ino)
        ::unlinkat(m_folder, m_copy.constData(), 0);
    m_copy.clear();
}

bool SafeFile::commitInPlace()
{
    const QString what = nativePath(m_path) + QStringLiteral(" に書き込めません");
    if (const int refused = refusal(m_folder, m_name))
        return fail(what, refused);
    if (const int busy = lockForWritingInPlace(m_fd))
        return fail(what, busy);
    // A whole copy of the file is kept beside it, flushed with its name, before anything of
    // the file changes; a copy that cannot be made fails the write as it is.
    if (const int error = keepCopy())
        return fail(what, error);
    // The room the new contents need is taken first where the system can, so that a full
    // disk fails before anything of the file is changed; elsewhere the copy stands for it.
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        const int error = errno;
        dropCopy();
        return fail(what, error);
    }
    const off_t size = off_t(m_data.size());
    if (size > st.st_size && ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP
        && errno != ENOSYS) {
        const int error = errno;
        dropCopy();
        return fail(what, error);
    }
    if (const int error = writeOver(m_data, true)) {
        // The old contents go back; the copy stays where they cannot, and is told at once.
        if (writeOver(m_old, false) == 0) {
            dropCopy();
            return fail(what, error);
        }
        // (a copy an earlier write kept holds what the file held before that write)
        const QList<QByteArray> copies = m_copy.isEmpty() ? m_earlier : QList<QByteArray>{folderOf(m_target) + '/' + m_copy};
        m_copy.clear();
        fail(what, error);
        QStringList kept;
        for (const QByteArray& copy : copies)
            kept << nativePath(QFile::decodeName(copy));
        m_error += QStringLiteral("（書き込む前の内容は %1 にあります）").arg(kept.join(QStringLiteral("、")));
        tellKeptCopies(copies);
        return false;
    }
    applyModified(); // (through the file itself)
    faultAt(Fault::DoneInPlace);
    dropCopy();
    const int fd = m_fd;
    m_fd = -1;
    cancel();
    if (::close(fd) != 0)
        return fail(what, errno);
    return true;
}

void SafeFile::cancel()
{
    m_inPlace = false;
    m_data.clear();
    m_old.clear();
    dropTemporary();
    // A copy of a file written in place that still has its name is kept (the file may not be
    // whole): the next write of the file tells it.
    m_copy.clear();
    m_earlier.clear();
    for (int* fd : {&m_copyFd, &m_readFd, &m_folder}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool SafeFile::writeWhole(const QString& path, const QByteArray& data, QString* cause, int* error)
{
    SafeFile file(path);
    const bool ok = file.open() && file.write(data) && file.commit();
    if (!ok && cause)
        *cause = file.errorString();
    if (error)
        *error = ok ? 0 : file.error();
    return ok;
}

bool SafeFile::openForReading(QFile& file, const QString& path, QString* cause, int* error)
{
    const int fd = openReadable(path);
    int failure = fd < 0 ? errno : 0;
    if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd); // not expected: the descriptor is open
        failure = EIO;
    }
    return readOutcome(path, failure, cause, error);
}

bool SafeFile::readWhole(const QString& path, QByteArray* data, QString* cause, int* error)
{
    int failure = 0;
    const int fd = openReadable(path);
    if (fd < 0) {
        failure = errno;
    } else {
        QByteArray bytes;
        failure = readRest(fd, &bytes);
        ::close(fd);
        if (!failure && data)
            *data = std::move(bytes);
    }
    return readOutcome(path, failure, cause, error);
}

bool SafeFile::makeFolder(const QString& path, QString* cause, int* error)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // (each folder made in the one above it as the walk opened it)
    Descriptor folder;
    QByteArray name;
    const int failure = walk(QFile::encodeName(absolute), Reach::MadeFolder, &folder, &name);
    if (error)
        *error = failure;
    if (failure && cause)
        *cause = nativePath(absolute) + QStringLiteral(" を作成できません: ") + systemText(failure);
    return failure == 0;
}

QString SafeFile::userName(unsigned uid)
{
    const passwd* account = ::getpwuid(uid_t(uid));
    return account ? QString::fromLocal8Bit(account->pw_name) : QString::number(uid);
}

QString SafeFile::reasonText(int error, Access access)
{
    const bool reading = access == Access::Read;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクの空き容量が足りません。");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです。");
    case EACCES:
    case EPERM:
        return reading ? QStringLiteral("読み込む権限がありません。") : QStringLiteral("書き込む権限がありません。");
    case ENOENT:
    case ENOTDIR:
        return reading ? QStringLiteral("ファイルがありません。") : QStringLiteral("保存先のフォルダがありません。");
    case EISDIR:
        return QStringLiteral("同じ名前のフォルダがあります。");
    case EEXIST:
        return QStringLiteral("同じ名前のファイルがあります。");
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: // a lock another program holds on the file
        return QStringLiteral("他のプログラムが使用中です。");
    case EIO:
        return QStringLiteral("ディスクを読み書きできません。");
    case ENAMETOOLONG:
        return QStringLiteral("ファイルの名前が長すぎます。");
    case EINVAL:
    case EILSEQ:
        return reading ? QStringLiteral("この名前のファイルは開けません。") : QStringLiteral("この名前のファイルは作れません。");
    case EFBIG:
    case EOVERFLOW:
        return QStringLiteral("ファイルが大きすぎます。");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("通常のファイルではありません。");
    case ELOOP:
        return QStringLiteral("リンクが循環しています。");
    case ReadOnlyFile:
        return QStringLiteral("読み取り専用のファイルです。");
    case ForeignLink:
        return QStringLiteral("ほかのユーザーが置いたリンクです。");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます。");
    // a shared folder whose computer or network went away
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ENETRESET:
    case ENOLINK:
    case ECOMM:
    case EPIPE:
        return QStringLiteral("共有フォルダとの接続が切れました。");
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNREFUSED:
    case ETIMEDOUT:
        return QStringLiteral("共有フォルダのあるコンピューターに接続できません。");
    case ESTALE:
        return QStringLiteral("共有フォルダのファイルが削除されたか、置き換えられました。");
    case EREMOTEIO:
        return QStringLiteral("共有フォルダのあるコンピューターで読み書きできませんでした。");
    case ENOMEDIUM:
        return QStringLiteral("ディスクが入っていません。");
    default:
        return (reading ? QStringLiteral("ファイルを読み込めません（エラー番号 %1）。")
                        : QStringLiteral("ファイルを読み書きできません（エラー番号 %1）。"))
            .arg(error);
    }
}
