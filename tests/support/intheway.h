#pragma once
// Something other than a plain file under a file's name, as a user's folder may hold one: a
// named pipe, a device node or a folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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
    if (kind == QLatin1String("pipe"))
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

// What stands where a link at path leads (or at path, where no link is): as kindAt.
inline QString kindBehind(const QString& path)
{
    const QString target = QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path;
    return kindAt(target);
}

} // namespace intheway
