#include "platform/errorlog.h"

#include "platform/appfolder.h"
#include "platform/cp932.h"
#include "platform/safefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ErrorLogPath()
{
    return AppPath("e-mail.log");
}

QString ErrorLogLine(const QDateTime& when, int code)
{
    return when.toString("yyyy/MM/dd hh:mm:ss") + QStringLiteral("エラーコード：")
        + QString::number(code);
}

void LogError(int code, const QString& cause)
{
    try {
        QString line = ErrorLogLine(QDateTime::currentDateTime(), code);
        if (!cause.isEmpty())
            line += ' ' + QString(cause).replace('\n', ' ').replace('\r', ' ');
        line += "\r\n";
        // Only a plain file is written, as every writer writes one: nothing but a plain file,
        // no read-only file (for the administrator too), no links in a circle, no link another
        // user put in a shared folder. It is opened so that nothing can make the open wait (a
        // pipe put there meanwhile fails at once or is found by its kind and left), and
        // without following a link: the file the checked links led to (one put in its place
        // meanwhile is not followed; a link of the user's that names nothing makes the file it
        // names).
        QByteArray path;
        if (SafeFile::refusedTarget(ErrorLogPath(), &path) != 0)
            return;
        // A log made here is shared as every file the program makes (the members of an
        // office sharing the folder log into it in turn).
        constexpr int Flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
        int fd = ::open(path.constData(), Flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0)
            SafeFile::shareWithFolderGroup(fd, QFileInfo(QFile::decodeName(path)).absolutePath());
        else if (errno == EEXIST)
            fd = ::open(path.constData(), Flags); // another's log as it is: a sticky folder refuses
                                                  // a create on another's file that may be written
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            const QByteArray bytes = cp932::encode(line);
            const char* p = bytes.constData();
            qsizetype left = bytes.size();
            while (left > 0) {
                const ssize_t n = ::write(fd, p, size_t(left));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                p += n;
                left -= n;
            }
        }
        ::close(fd);
    } catch (...) {
        // the log never raises into the handler that called it
    }
}

void LogErrorCode(int code)
{
    LogError(code, QString());
}

int ErrorLogRefused()
{
    return SafeFile::unwritable(ErrorLogPath());
}
