#include "platform/safefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

SafeFile::Fault g_fault = SafeFile::Fault::None;

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString systemText(int error)
{
    if (error == SafeFile::ReadOnlyFile)
        return QStringLiteral("Read-only file");
    return QString::fromLocal8Bit(std::strerror(error));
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

// Why the file at path cannot be replaced by a written one: a folder in its place (EISDIR),
// a pipe, a device or a socket (ENODEV); 0 for a plain file or no file. A rename would put
// the written file in the place of whatever stands there. *mode gets the type and permissions
// of the plain file there (st_mode; 0 where there is none).
int notAPlainFile(const QByteArray& path, mode_t* mode = nullptr)
{
    struct stat st {};
    if (mode)
        *mode = 0;
    if (::stat(path.constData(), &st) != 0)
        return 0; // nothing there (or nothing the system shows): the write itself tells
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return ENODEV;
    if (mode)
        *mode = st.st_mode;
    return 0;
}

// Whether the plain file at path, of the permissions mode, is read-only for the user who
// writes: its permissions give that user no write permission. The administrator may write
// any file, so for them only a file that gives no one the write permission is.
bool isReadOnly(const QByteArray& path, mode_t mode)
{
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// Whether the file at path stands on a mount that takes no writes: a file system mounted
// read-only, or the file itself mounted so (a bind mount of the file, whose rename would only
// meet "busy").
bool onReadOnlyMount(const QByteArray& path)
{
    struct statvfs vfs {};
    return ::statvfs(path.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

// Why the write into the file at path (links followed) is refused before anything is
// written: notAPlainFile's causes, or a read-only file. *mode as notAPlainFile gives it.
int refusal(const QByteArray& path, mode_t* mode = nullptr)
{
    mode_t kept = 0;
    if (const int refused = notAPlainFile(path, &kept))
        return refused;
    if (mode)
        *mode = kept;
    return kept != 0 && (isReadOnly(path, kept & 07777) || onReadOnlyMount(path)) ? SafeFile::ReadOnlyFile : 0;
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

// A temporary file of the writer is named "<stem>.miltea-" + eight random hex digits + twelve
// hex digits of a check computed from the stem and the random digits. The stem is the
// target's name, cut where the whole name would be longer than the folder takes. Only a
// name whose check holds is taken for a temporary file: a user's file named
// "….miltea-backup" or "….miltea-2024q1" is never one.
constexpr char TemporaryMark[] = ".miltea-";
constexpr qsizetype RandomDigits = 8;
constexpr qsizetype CheckDigits = 12;
constexpr qsizetype MarkLength = qsizetype(sizeof TemporaryMark - 1) + RandomDigits + CheckDigits;

QByteArray checkOf(const QByteArray& stem, const QByteArray& random)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("miltea temporary file\n"));
    hash.addData(stem);
    hash.addData(QByteArrayView("\n"));
    hash.addData(random);
    return hash.result().toHex().left(CheckDigits);
}

QByteArray temporaryName(const QByteArray& stem)
{
    const QByteArray random = QByteArray::number(QRandomGenerator::system()->generate(), 16)
                                  .rightJustified(RandomDigits, '0');
    return stem + TemporaryMark + random + checkOf(stem, random);
}

bool isTemporaryName(const QByteArray& name)
{
    if (name.size() < MarkLength)
        return false;
    const qsizetype at = name.size() - MarkLength;
    const qsizetype digits = at + qsizetype(sizeof TemporaryMark - 1);
    return name.mid(at, digits - at) == TemporaryMark
        && name.mid(digits + RandomDigits) == checkOf(name.left(at), name.mid(digits, RandomDigits));
}

// The stem of a temporary file beside name in folder: the name itself, or as much of it as
// leaves room for the mark within the longest name the folder takes, cut at a character's
// end (a name of 242 to 255 bytes still gets its temporary file).
QByteArray temporaryStem(const QByteArray& folder, const QByteArray& name)
{
    long longest = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    qsizetype keep = qMax<qsizetype>(0, qsizetype(longest) - MarkLength);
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

// The file a write at path goes to: a symbolic link in its place is followed to the file it
// names (which need not exist yet), so that the link stays a link and the file it names is
// the one replaced. 0, or ELOOP for links that lead round in a circle or too far, or the
// error of a link that cannot be read.
int followLinks(QByteArray* path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path->constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return 0;
        QByteArray target(qMax<qsizetype>(qsizetype(st.st_size), PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(path->constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return errno;
        target.truncate(qsizetype(n));
        *path = target.startsWith('/') ? target : folderOf(*path) + '/' + target;
    }
    return ELOOP;
}

} // namespace

int SafeFile::notPlainFile(const QString& path)
{
    return notAPlainFile(QFile::encodeName(path));
}

bool SafeFile::isMissing(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

int SafeFile::refusedTarget(const QString& path)
{
    QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (const int broken = followLinks(&target))
        return broken;
    return refusal(target);
}

int SafeFile::unwritable(const QString& path)
{
    QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (const int broken = followLinks(&target))
        return broken;
    if (const int refused = refusal(target))
        return refused;
    struct stat st {};
    if (::stat(target.constData(), &st) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    return ::faccessat(AT_FDCWD, folderOf(target).constData(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

void SafeFile::removeLeftovers(const QString& folder)
{
    // The folder is read by name only: nothing of a file is looked at before its name shows
    // it to be a temporary file of this writer.
    const QByteArray at = QFile::encodeName(folder);
    DIR* dir = ::opendir(at.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryName(name))
            continue; // not a name this writer gives
        const QByteArray path = at + '/' + name;
        // Opened without following a link: only a plain file of this name is taken.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // A write in progress holds its lock until it ends; a killed one holds none. The lock
        // is kept while the name goes, so that no write can take it up meanwhile.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::lstat(path.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

void SafeFile::setFaultForTests(Fault fault)
{
    g_fault = fault;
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
    m_target = QFile::encodeName(m_path);
    if (const int broken = followLinks(&m_target))
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), broken);
    // The type and permissions of the file replaced (0: a new file).
    mode_t kept = 0;
    if (const int refused = refusal(m_target, &kept))
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), refused);
    struct stat was {};
    if (kept && ::stat(m_target.constData(), &was) != 0)
        kept = 0; // gone meanwhile: a new file
    const QByteArray folder = folderOf(m_target);
    removeLeftovers(QFile::decodeName(folder));
    // Another user's file can be given its owner only by the administrator: any other writer
    // writes it where it stands.
    if (kept && was.st_uid != ::geteuid() && ::geteuid() != 0)
        return openInPlace(was);
    const qsizetype nameAt = m_target.lastIndexOf('/') + 1;
    const QByteArray stem = temporaryStem(folder, m_target.mid(nameAt));
    for (int tries = 0;;) {
        m_temp = m_target.left(nameAt) + temporaryName(stem);
        // A new file is made as the system makes any (0666 less the umask, or the folder's
        // default permissions); one that replaces a file is made for its owner alone until it
        // takes the replaced file's permissions.
        m_fd = ::open(m_temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kept ? 0600 : 0666);
        if (m_fd < 0) {
            const int error = errno;
            m_temp.clear();
            if (error == EEXIST && ++tries < 100)
                continue;
            return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), error);
        }
        // Locked while it is written, so that another write into the folder leaves it be. (A
        // file system without locks writes unlocked; the others then cannot lock it either.)
        ::flock(m_fd, LOCK_EX);
        // Another write's clearing may have taken the new file before it was locked.
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || st.st_nlink > 0)
            break;
        ::close(m_fd);
        m_fd = -1;
        m_temp.clear();
    }
    // The new file keeps the owner, group, ACL and permissions of the one it replaces; where
    // the writer may not give it one of them, the file is written where it stands instead.
    if (kept && !takeOverFrom(m_target, was, m_fd)) {
        cancel();
        return openInPlace(was);
    }
    return true;
}

bool SafeFile::openInPlace(const struct stat& was)
{
    // Opened so that nothing can make the open wait; the file must still be the one judged.
    m_fd = ::open(m_target.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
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
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), errno);
        }
        p += n;
        left -= n;
    }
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
    if (::fsync(m_fd) != 0)
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), errno);
    const int fd = m_fd;
    m_fd = -1;
    // The lock stays held through a second descriptor until the file has its name.
    const int held = ::dup(fd);
    const auto release = [held] {
        if (held >= 0)
            ::close(held);
    };
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(m_temp.constData());
        m_temp.clear();
        release();
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), error);
    }
    if (const int refused = refusal(m_target); refused || ::rename(m_temp.constData(), m_target.constData()) != 0) {
        const int error = refused ? refused : errno;
        ::unlink(m_temp.constData());
        m_temp.clear();
        release();
        return fail(nativePath(m_path) + QStringLiteral(" に書き込めません"), error);
    }
    m_temp.clear();
    release();
    return true;
}

bool SafeFile::commitInPlace()
{
    const QString what = nativePath(m_path) + QStringLiteral(" に書き込めません");
    if (const int refused = refusal(m_target))
        return fail(what, refused);
    // The room the new contents need is taken first where the system can, so that a full
    // disk fails before anything of the file is changed.
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return fail(what, errno);
    const off_t size = off_t(m_data.size());
    if (size > st.st_size && ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP
        && errno != ENOSYS)
        return fail(what, errno);
    const char* p = m_data.constData();
    off_t at = 0;
    while (at < size) {
        const ssize_t n = ::pwrite(m_fd, p + at, size_t(size - at), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(what, n < 0 ? errno : EIO);
        at += n;
    }
    if (::ftruncate(m_fd, size) != 0 || ::fsync(m_fd) != 0)
        return fail(what, errno);
    const int fd = m_fd;
    m_fd = -1;
    m_inPlace = false;
    m_data.clear();
    if (::close(fd) != 0)
        return fail(what, errno);
    return true;
}

void SafeFile::cancel()
{
    m_inPlace = false;
    m_data.clear();
    // The name goes while the file is still locked: no other write's clearing meets it.
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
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
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0)
            bytes.reserve(qsizetype(st.st_size));
        char chunk[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failure = errno;
            if (n <= 0)
                break;
            bytes.append(chunk, qsizetype(n));
        }
        ::close(fd);
        if (!failure && data)
            *data = std::move(bytes);
    }
    return readOutcome(path, failure, cause, error);
}

bool SafeFile::makeFolder(const QString& path, QString* cause, int* error)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    int failure = 0;
    QString at;
    for (const QString& part : absolute.split(u'/', Qt::SkipEmptyParts)) {
        at += u'/' + part;
        const QByteArray name = QFile::encodeName(at);
        if (::mkdir(name.constData(), 0777) == 0)
            continue;
        const int made = errno;
        struct stat st {};
        if (made == EEXIST && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        // links in a circle under the name are told as such, not as a file
        failure = made == EEXIST && ::stat(name.constData(), &st) != 0 && errno == ELOOP ? ELOOP : made;
        break;
    }
    if (error)
        *error = failure;
    if (failure && cause)
        *cause = nativePath(absolute) + QStringLiteral(" を作成できません: ") + systemText(failure);
    return failure == 0;
}

QString SafeFile::reasonText(int error, Access access)
{
    const bool reading = access == Access::Read;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクの空き容量が足りません。");
    case EACCES:
    case EPERM:
    case EROFS:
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
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます。");
    default:
        return (reading ? QStringLiteral("ファイルを読み込めません（エラー番号 %1）。")
                        : QStringLiteral("ファイルを読み書きできません（エラー番号 %1）。"))
            .arg(error);
    }
}
