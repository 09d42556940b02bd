#include "platform/errorlog.h"

#include "platform/appfolder.h"
#include "platform/cp932.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the log at path is not written: EISDIR for a folder in its place, ENODEV for a pipe, a
// device or a socket (writing into a pipe nobody reads would wait for ever); 0 for a plain
// file or none. A link is followed.
int notAPlainLog(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return 0;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : ENODEV;
}

} // namespace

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
        // Only a plain file is written, opened so that nothing can make the open wait (a
        // pipe put there meanwhile fails at once or is found by its kind and left).
        const QByteArray path = QFile::encodeName(ErrorLogPath());
        if (notAPlainLog(path) != 0)
            return;
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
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
    return notAPlainLog(QFile::encodeName(ErrorLogPath()));
}
