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

namespace {

bool roomReserved = true;

// Appends the line at the file's end (`end`, as fstat told it before) whole or not at all, so
// that the log never keeps a cut line, nor half of a two-byte character, for the next line to
// be glued to: the room the line needs is taken first where the file system can (a full disk
// then refuses it before a byte is written); elsewhere a write that ends part-way is cut back
// off, where nothing was appended after it.
void appendWhole(int fd, off_t end, const QByteArray& bytes)
{
    if (roomReserved && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, end, off_t(bytes.size())) != 0
        && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        return;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    if (written == 0 || written == bytes.size())
        return;
    // Appending leaves the file's offset at the end of what this write put there.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    struct stat st {};
    if (at >= off_t(written) && ::fstat(fd, &st) == 0 && st.st_size == at)
        (void)::ftruncate(fd, at - off_t(written));
}

} // namespace

void SetErrorLogRoomReservedForTests(bool reserved)
{
    roomReserved = reserved;
}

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
        // user put in a shared folder. It is reached as every write reaches its file, the
        // folder holding it opened one step at a time, and opened in that folder so that
        // nothing can make the open wait (a pipe put there meanwhile fails at once or is found
        // by its kind and left), without following a link (one put in its place meanwhile is
        // not followed; a link of the user's that names nothing makes the file it names). A
        // log made here is shared as every file the program makes (the members of an office
        // sharing the folder log into it in turn).
        const int fd = SafeFile::openForAppending(ErrorLogPath());
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            appendWhole(fd, st.st_size, cp932::encode(line));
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
