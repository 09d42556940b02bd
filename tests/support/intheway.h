#pragma once
// Something other than a plain file under a file's name, as a user's folder may hold one: a
// named pipe, a device node or a folder; or a file made read-only, also by a mount. And what
// a file is besides its contents (owner, group, permissions, ACL and other attributes).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/xattr.h>

namespace intheway {

// The kinds, as the tests name them.
inline const QStringList& kinds()
{
    static const QStringList k{"pipe", "device", "folder"};
    return k;
}

// The kinds behind a symbolic link, as the tests name them: "link to a pipe", ….
inline const QStringList& linkedKinds()
{
    static const QStringList k{"link to a pipe", "link to a device", "link to a folder"};
    return k;
}

// A read-only file, and one behind a symbolic link, as the tests name them.
inline const QStringList& readOnlyKinds()
{
    static const QStringList k{"read-only file", "link to a read-only file"};
    return k;
}

// What a read-only file that make() puts in the way holds.
inline QByteArray readOnlyContents()
{
    return QByteArrayLiteral("kept as it was\r\n");
}

// Makes a thing of the kind at path; false with why where the system refuses (a device node
// needs the right to make one, which a container or an ordinary user may lack). The device is
// the one that reads nothing and takes everything, as /dev/null. "link to a <kind>" makes the
// thing in the folder "linked" beside path, under path's name, and a symbolic link to it at
// path.
inline bool make(const QString& kind, const QString& path, QString* why)
{
    if (kind.startsWith(QLatin1String("link to a "))) {
        const QFileInfo info(path);
        const QString behind = info.absolutePath() + QStringLiteral("/linked/") + info.fileName();
        if (!QDir().mkpath(info.absolutePath() + QStringLiteral("/linked"))
            || !make(kind.mid(10), behind, why))
            return false;
        if (!QFile::link(behind, path)) {
            if (why)
                *why = QStringLiteral("no link can be made here");
            return false;
        }
        return true;
    }
    const QByteArray name = QFile::encodeName(path);
    int made = 0;
    if (kind == QLatin1String("read-only file")) {
        // no write permission for anyone (0444), as a file manager makes a file read-only
        QFile file(path);
        made = file.open(QIODevice::WriteOnly) && file.write(readOnlyContents()) == readOnlyContents().size() ? 0 : -1;
        file.close();
        if (made == 0)
            made = ::chmod(name.constData(), 0444);
    } else if (kind == QLatin1String("pipe"))
        made = ::mkfifo(name.constData(), 0600);
    else if (kind == QLatin1String("device"))
        made = ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3));
    else
        made = QDir().mkpath(path) ? 0 : -1;
    if (made != 0 && why)
        *why = QStringLiteral("a %1 cannot be made here: %2").arg(kind, QString::fromLocal8Bit(std::strerror(errno)));
    return made == 0;
}

// What stands at path (a link not followed): "pipe", "device", "folder", "file", "link" or "".
inline QString kindAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("pipe");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("device");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link");
    return QStringLiteral("file");
}

// The permissions of what stands at path (links followed); -1 where nothing is.
inline int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The umask for a test's while: set as made, the one before put back as it ends.
class Umask {
public:
    explicit Umask(mode_t mask) : m_before(::umask(mask)) {}
    ~Umask() { ::umask(m_before); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    // What the system gives a new file under mask: 0666 less it.
    static int newFileMode(mode_t mask) { return int(0666 & ~mask); }
    // The umask in force (read by setting it and putting it back).
    static mode_t current()
    {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mask;
    }

private:
    mode_t m_before;
};

// A file mounted read-only over itself (a bind mount of the file), as long as the object
// lives. Only the administrator may mount: elsewhere mount() says why not.
class ReadOnlyMount {
public:
    ReadOnlyMount() = default;
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    ~ReadOnlyMount() { unmount(); }
    void unmount()
    {
        if (!m_at.isEmpty())
            ::umount2(m_at.constData(), MNT_DETACH);
        m_at.clear();
    }
    bool mount(const QString& path, QString* why)
    {
        const QByteArray at = QFile::encodeName(path);
        if (::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr) != 0) {
            *why = QStringLiteral("no file can be mounted here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        m_at = at;
        if (::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            *why = QStringLiteral("a mount cannot be made read-only here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        return true;
    }

private:
    QByteArray m_at;
};

// What stands where a link at path leads (or at path, where no link is): as kindAt.
inline QString kindBehind(const QString& path)
{
    const QString target = QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path;
    return kindAt(target);
}

// The extended attributes of the file at path, its ACL among them, by name.
inline QMap<QByteArray, QByteArray> attributesOf(const QString& path)
{
    const QByteArray at = QFile::encodeName(path);
    QMap<QByteArray, QByteArray> attributes;
    QByteArray names(65536, '\0');
    const ssize_t size = ::listxattr(at.constData(), names.data(), size_t(names.size()));
    for (const QByteArray& name : names.left(qMax<qsizetype>(0, size)).split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(65536, '\0');
        const ssize_t got = ::getxattr(at.constData(), name.constData(), value.data(), size_t(value.size()));
        attributes.insert(name, value.left(qMax<qsizetype>(0, got)));
    }
    return attributes;
}

// One entry of the system's ACL attribute: its tag, permissions and the user or group it
// names.
inline QByteArray aclEntry(quint16 tag, quint16 perm, quint32 id = 0xffffffff)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(tag, bytes.data());
    qToLittleEndian(perm, bytes.data() + 2);
    qToLittleEndian(id, bytes.data() + 4);
    return bytes;
}

// The system's ACL attribute of the entries given.
inline QByteArray aclOf(const QByteArray& entries)
{
    QByteArray acl(4, '\0');
    qToLittleEndian(quint32(2), acl.data()); // the version of the system's ACL attribute
    return acl + entries;
}

// Gives the file at path the ACL its permissions make, with an entry user:<uid>:rw- (as
// `setfacl -m u:<uid>:rw-` does), and a user attribute; false with why where the file
// system keeps no ACL.
inline bool addAclEntry(const QString& path, uint uid, QString* why)
{
    const QByteArray at = QFile::encodeName(path);
    struct stat st {};
    ::stat(at.constData(), &st);
    const QByteArray acl = aclOf(aclEntry(0x01, quint16((st.st_mode >> 6) & 7)) // the owner
                                 + aclEntry(0x02, 6, quint32(uid))               // the user named, rw-
                                 + aclEntry(0x04, quint16((st.st_mode >> 3) & 7)) // the group
                                 + aclEntry(0x10, quint16(((st.st_mode >> 3) & 7) | 6)) // the mask
                                 + aclEntry(0x20, quint16(st.st_mode & 7)));      // others
    if (::setxattr(at.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0
        || ::setxattr(at.constData(), "user.office", "shared", 6, 0) != 0) {
        *why = QStringLiteral("no ACL is kept here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

// Gives the folder at path a default ACL (what new files in it get): everything for its owner,
// its group and user <uid>, r-x for others; false with why where the file system keeps none.
inline bool addDefaultAclEntry(const QString& path, uint uid, QString* why)
{
    const QByteArray acl = aclOf(aclEntry(0x01, 7) + aclEntry(0x02, 7, quint32(uid)) + aclEntry(0x04, 7)
                                 + aclEntry(0x10, 7) + aclEntry(0x20, 5));
    if (::setxattr(QFile::encodeName(path).constData(), "system.posix_acl_default", acl.constData(),
                   size_t(acl.size()), 0)
        != 0) {
        *why = QStringLiteral("no ACL is kept here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

// Owner, group, permissions and extended attributes of the file at path, as one text.
inline QString standingOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("nothing");
    QString text = QStringLiteral("%1:%2 %3").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 4, 8, QChar('0'));
    const QMap<QByteArray, QByteArray> attributes = attributesOf(path);
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        text += QStringLiteral(" %1=%2").arg(QString::fromLatin1(it.key()), QString::fromLatin1(it.value().toHex()));
    return text;
}

} // namespace intheway
