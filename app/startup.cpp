#include "app/startup.h"

#include "app/pause.h"

#include "app/appcontext.h"
#include "app/application.h"
#include "platform/errorlog.h"
#include "mail/keyring.h"
#include "mail/mailpickers.h"
#include "mail/smtp.h"
#include "mainwindow/menuform.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/safefile.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A symbolic link under the lock file's name is not followed: the file it names (a user's)
// would be cut to name the copy.
constexpr int OpenFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;

// The byte of the lock file the lock is taken on: far past what the file holds, so that a
// network file system whose locks bar reading what they cover (SMB) still lets the holder's
// name be read.
constexpr off_t LockedByte = off_t(1) << 30;

struct flock lockedByte(short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = LockedByte;
    range.l_len = 1;
    return range;
}

// Takes the lock (F_WRLCK), or a share of it (F_RDLCK) that bars anyone from taking it, without
// waiting: 0, EAGAIN where another holds what bars it, or the system's error number. The lock
// belongs to the open file: the system lets it go when this descriptor is closed or the
// process ends, however it ends, and no other open of the file takes it meanwhile, in this
// process or another, on this computer or another. A system without such locks gives the
// process's lock.
int takeLock(int fd, short type)
{
    struct flock range = lockedByte(type);
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0)
        return 0;
    if (errno == EINVAL) {
        range = lockedByte(type);
        if (::fcntl(fd, F_SETLK, &range) == 0)
            return 0;
    }
    return errno == EACCES ? EAGAIN : errno;
}

// What another holds that bars the lock: F_WRLCK the lock, F_RDLCK a share, F_UNLCK nothing.
short lockOfAnother(int fd)
{
    struct flock range = lockedByte(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &range) == 0)
        return range.l_type;
    range = lockedByte(F_WRLCK);
    if (::fcntl(fd, F_GETLK, &range) == 0)
        return range.l_type;
    return F_WRLCK;
}

// The open file is the one under the name, not one that another copy has put a new file in
// place of meanwhile.
bool standsAt(int fd, const QByteArray& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

// In a folder its group may write, the lock file is the folder's group's, and readable and
// writable by the group whatever the umask, as every file the program makes there
// (SafeFile::shareWithFolderGroup): any member of the office may take the lock in turn.
void shareWithFolderGroup(int fd, const QByteArray& folder)
{
    SafeFile::shareWithFolderGroup(fd, QFile::decodeName(folder));
}

// Who holds the lock, as the file tells it: the first lines as the older program wrote and
// reads them (process, program, computer, the computer's and its start's ids), then the user
// and since when.
void writeHolder(int fd)
{
    const passwd* account = ::getpwuid(::geteuid());
    const QByteArray user = account ? QByteArray(account->pw_name) : QByteArray::number(::geteuid());
    const QString program = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray text = QByteArray::number(::getpid()) + '\n' + QFile::encodeName(program) + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
        + QSysInfo::bootUniqueId() + '\n' + user + '\n'
        + now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toLatin1() + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)::pwrite(fd, text.constData(), size_t(text.size()), 0);
}

// Closes the descriptor it is given when it goes, unless it was handed on.
class OpenFile {
public:
    explicit OpenFile(int fd) : m_fd(fd) {}
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return m_fd; }
    int handOn() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// A file system that takes no locks (some network and FUSE file systems), as tests make one.
bool g_locksUnsupportedForTests = false;

bool locksUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// Whether the copy the lock file names runs, where no lock can tell it: a copy on another
// computer is taken to run (nothing here can tell); on this one, since its start, the process
// must live. A file that names no copy names none that runs.
bool namedCopyRuns(int fd)
{
    char buffer[4096];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    const QList<QByteArray> lines = (got > 0 ? QByteArray(buffer, int(got)) : QByteArray()).split('\n');
    bool numbered = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&numbered);
    if (!numbered || pid <= 0)
        return false;
    // (an older program's file names the computer only)
    const QByteArray machine = lines.value(3).trimmed(), boot = lines.value(4).trimmed();
    if (lines.value(2).trimmed() != QSysInfo::machineHostName().toUtf8()
        || (!machine.isEmpty() && machine != QSysInfo::machineUniqueId()))
        return true;
    if (!boot.isEmpty() && boot != QSysInfo::bootUniqueId())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

void SingleInstance::setLocksUnsupportedForTests(bool unsupported)
{
    g_locksUnsupportedForTests = unsupported;
}

SingleInstance::SingleInstance(const QString& appFolder)
    : m_path(lockPathFor(appFolder))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::lockPathFor(const QString& appFolder)
{
    return QDir(appFolder).filePath(QLatin1String(LockFileName));
}

QString SingleInstance::lockPath() const
{
    return m_path;
}

void SingleInstance::release()
{
    if (m_fd < 0)
        return;
    (void)::ftruncate(m_fd, 0); // names no one any more
    ::close(m_fd);
    m_fd = -1;
}

bool SingleInstance::acquire()
{
    release();
    m_heldElsewhere = false;
    m_error = 0;
    m_holder = {};
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        switch (tryOnce()) {
        case Outcome::Taken:
            return true;
        case Outcome::Held:
            m_heldElsewhere = true;
            return false;
        case Outcome::Failed:
            return false;
        case Outcome::Again:
            break;
        }
        if (waited.elapsed() > SettleWaitMs) {
            if (m_error == 0)
                m_error = EAGAIN;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

SingleInstance::Outcome SingleInstance::tryOnce()
{
    m_error = 0;
    const QByteArray path = QFile::encodeName(m_path);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | OpenFlags, 0666);
    bool writable = true;
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(path.constData(), O_RDWR | OpenFlags);
        if (fd < 0 && (errno == EACCES || errno == EPERM)) {
            writable = false; // a colleague's file, an older program's: read it
            fd = ::open(path.constData(), O_RDONLY | OpenFlags);
        }
        if (fd < 0 && errno == ENOENT) {
            m_error = ENOENT;
            return Outcome::Again; // gone between the tries
        }
    }
    if (fd < 0) {
        m_error = errno == ELOOP ? ENXIO : errno; // a link in its place: not a plain file
        return Outcome::Failed;
    }
    OpenFile file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_error = st.st_mode == 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : ENXIO; // a pipe, a device
        return Outcome::Failed;
    }
    const int taken = g_locksUnsupportedForTests ? ENOLCK : takeLock(fd, writable ? F_WRLCK : F_RDLCK);
    if (locksUnsupported(taken) && writable) {
        // A folder whose file system takes no locks: the file alone tells, as it always did,
        // whether a copy runs (a copy that ended abruptly leaves a file naming a process that
        // is gone, which is taken over).
        if (namedCopyRuns(fd)) {
            readHolder(fd);
            return Outcome::Held;
        }
        writeHolder(fd);
        m_fd = file.handOn();
        return Outcome::Taken;
    }
    if (taken != 0) {
        if (taken != EAGAIN) {
            m_error = taken;
            return Outcome::Failed;
        }
        if (lockOfAnother(fd) == F_RDLCK)
            return Outcome::Again; // another copy is putting a new file in its place
        readHolder(fd);
        return Outcome::Held;
    }
    if (!standsAt(fd, path))
        return Outcome::Again;
    if (!writable)
        return replace(file.handOn());
    shareWithFolderGroup(fd, QFile::encodeName(QFileInfo(m_path).absolutePath()));
    writeHolder(fd);
    m_fd = file.handOn();
    return Outcome::Taken;
}

// The lock file is one this user may not write and no copy holds; this copy holds a share of
// its lock, which bars any copy from taking it meanwhile. A new file of this copy's, locked
// and naming it, takes its place where the folder lets the user. Copies that do so at once each
// put theirs in place, all holding a share of the same old file's lock until they are done: the
// one whose file stands under the name once no other holds a share takes the lock; the others
// start over and find it held.
SingleInstance::Outcome SingleInstance::replace(int leftFd)
{
    OpenFile left(leftFd);
    const QByteArray path = QFile::encodeName(m_path);
    const QByteArray temporary
        = path + '-' + QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
    OpenFile file(::open(temporary.constData(), O_RDWR | O_CREAT | O_EXCL | OpenFlags, 0666));
    if (file.get() < 0) {
        m_error = errno;
        return Outcome::Failed;
    }
    shareWithFolderGroup(file.get(), QFile::encodeName(QFileInfo(m_path).absolutePath()));
    int failed = takeLock(file.get(), F_WRLCK);
    if (failed == 0) {
        writeHolder(file.get());
        if (::rename(temporary.constData(), path.constData()) == 0) {
            QElapsedTimer waited;
            waited.start();
            while (standsAt(file.get(), path) && lockOfAnother(left.get()) == F_RDLCK
                   && waited.elapsed() < SettleWaitMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const bool alone = lockOfAnother(left.get()) != F_RDLCK;
            if (!alone || !standsAt(file.get(), path))
                return Outcome::Again;
            m_fd = file.handOn();
            return Outcome::Taken;
        }
        failed = errno;
    }
    ::unlink(temporary.constData());
    m_error = failed;
    return Outcome::Failed;
}

void SingleInstance::readHolder(int fd)
{
    // A copy that has just taken the lock names itself at once: a moment later the file tells.
    QElapsedTimer waited;
    waited.start();
    QByteArray text;
    for (;;) {
        char buffer[4096];
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
        text = got > 0 ? QByteArray(buffer, int(got)) : QByteArray();
        if (text.count('\n') >= 3 || waited.elapsed() >= OwnerNameWaitMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const QList<QByteArray> lines = text.split('\n');
    m_holder.computer = QString::fromUtf8(lines.value(2)).trimmed();
    m_holder.user = QString::fromUtf8(lines.value(5)).trimmed();
    m_holder.since = QDateTime::fromString(QString::fromLatin1(lines.value(6)).trimmed(), Qt::ISODate).toLocalTime();
}

bool SingleInstance::heldElsewhere() const
{
    return m_heldElsewhere;
}

int SingleInstance::error() const
{
    return m_error;
}

const SingleInstance::Holder& SingleInstance::holder() const
{
    return m_holder;
}

void CheckErrorLog()
{
    const int refused = ErrorLogRefused();
    if (refused == 0)
        return;
    Prompt::message(nullptr,
                    QStringLiteral("エラーログに書き込めません。エラーは記録されません。\n%1\n%2")
                        .arg(QDir::toNativeSeparators(ErrorLogPath()), SafeFile::reasonText(refused)),
                    msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
}

namespace {

// Why the lock cannot be taken, as the user is told it.
QString lockReason(int error)
{
    if (locksUnsupported(error))
        return QStringLiteral("このフォルダではファイルをロックできません。");
    return SafeFile::reasonText(error);
}

// Where the running copy is, as its lock file tells it: a line for the refusal, or none.
QString runningCopyLines(const SingleInstance::Holder& holder)
{
    if (holder.computer.isEmpty())
        return {};
    QString line = QStringLiteral("コンピューター「%1」で").arg(holder.computer);
    if (!holder.user.isEmpty())
        line += QStringLiteral("ユーザー「%1」が").arg(holder.user);
    if (holder.since.isValid())
        line += QStringLiteral(" %1 から").arg(holder.since.toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    return QStringLiteral("\n%1使用しています。\nそのコンピューターでシステムを終了してから起動してください。").arg(line);
}

} // namespace

bool CheckSingleInstance(SingleInstance& guard)
{
    if (guard.acquire())
        return true;
    if (!guard.heldElsewhere()) {
        // No copy may run without the lock: this one does not start, and tells why.
        const QString path = QDir::toNativeSeparators(guard.lockPath());
        LogError(errcode::InstanceLock, QStringLiteral("%1 をロックできません: %2")
                                            .arg(path, QString::fromLocal8Bit(std::strerror(guard.error()))));
        Prompt::message(nullptr,
                        QStringLiteral("ロックファイル「%1」を使えません。　処理を中断します。\n%2")
                            .arg(path, lockReason(guard.error())),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return false;
    }
    Prompt::message(nullptr, QStringLiteral("既にシステムは起動されています。") + runningCopyLines(guard.holder()),
                    msg::OkOnly, QStringLiteral("警告"));
    return false;
}

namespace {

bool readOnlyShippedData(const QString& relativePath)
{
    return relativePath == QStringLiteral("postdb.db");
}

// Puts the copy of a shipped file at `to` through the safe writer: whole or not at all, and
// only in place of a plain file. False with what failed in the system's words, the system's
// error number and which way the failing file was used.
bool copyShippedFile(const QString& from, const QString& to, QString* cause, int* error, SafeFile::Access* access)
{
    QFile source;
    *access = SafeFile::Access::Read;
    if (!SafeFile::openForReading(source, from, cause, error))
        return false;
    *access = SafeFile::Access::Write;
    if (!SafeFile::makeFolder(QFileInfo(to).absolutePath(), cause, error))
        return false;
    *access = SafeFile::Access::Read;
    SafeFile target(to);
    bool ok = target.open();
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            *cause = QDir::toNativeSeparators(from) + QStringLiteral(" を読み込めません: ") + source.errorString();
            *error = EIO;
            return false;
        }
        ok = target.write(chunk);
    }
    if (ok && target.commit())
        return true;
    *access = SafeFile::Access::Write;
    *cause = target.errorString();
    *error = target.error();
    return false;
}

bool folderWritable(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath("write-test-XXXXXX"));
    return probe.open();
}

} // namespace

QString ChooseAppFolder(const QString& programFolder)
{
    if (folderWritable(programFolder))
        return programFolder;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(data);
    return data;
}

void InstallShippedFiles(const QString& programFolder, const QString& appFolder)
{
    if (QDir(programFolder).canonicalPath() == QDir(appFolder).canonicalPath())
        return;
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QDirIterator it(programFolder, QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList refused; // what the user is told, one line per file
    while (it.hasNext()) {
        const QString from = it.next();
        const QFileInfo info(from);
        if (info.fileName() == exe || info.isExecutable() || info.fileName().contains(".so")
            || info.fileName() == QLatin1String(SingleInstance::LockFileName))
            continue;
        const QString rel = QDir(programFolder).relativeFilePath(from);
        const QString to = QDir(appFolder).filePath(rel);
        QString cause;
        SafeFile::Access access = SafeFile::Access::Write;
        int error = SafeFile::notPlainFile(to);
        if (error != 0) {
            // A folder, a pipe or a device under the file's name stays as it is.
            cause = QDir::toNativeSeparators(to) + QStringLiteral(" に置けません: ") + QString::fromLocal8Bit(std::strerror(error));
        } else if (QFileInfo::exists(to)) {
            // Read-only shipped data (the postcode table) follows the program's copy.
            if (!readOnlyShippedData(rel) || QFileInfo(to).lastModified() >= info.lastModified())
                continue;
            if (copyShippedFile(from, to, &cause, &error, &access))
                continue;
        } else if (copyShippedFile(from, to, &cause, &error, &access)) {
            continue;
        }
        LogError(errcode::ShippedFiles, cause);
        refused << QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(access == SafeFile::Access::Read ? from : to),
                                                  SafeFile::reasonText(error, access));
    }
    if (!refused.isEmpty())
        Prompt::message(nullptr,
                        QStringLiteral("プログラムのファイルを用意できませんでした。\n%1").arg(refused.join(QLatin1Char('\n'))),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
}

bool PrepareDatabases()
{
    QString failing;
    try {
        db::Database::ensureAllSchemas(&failing);
    } catch (const db::DbError& e) {
        LogError(errcode::DatabaseOpen, e.logText());
        Prompt::message(nullptr,
                        QStringLiteral("データベースファイル「%1」を開けません。　処理を中断します。\n%2")
                            .arg(QDir::toNativeSeparators(failing), e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        db::Database::closeAll();
        return false;
    }
    return true;
}

void RemoveLeftovers(const QString& appFolder)
{
    // Only temporary files that the safe writer's mark shows to be its own: the older names
    // ("<name>.XXXXXX") cannot be told from a user's copies and stay.
    SafeFile::removeLeftovers(appFolder);
    const QDir dir(appFolder);

    // A photo folder made by a new project that was never written.
    static const QRegularExpression photoFolder(QStringLiteral("^PHOTOFLD\\d+(_\\d+)?$"));
    const QStringList candidates = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList unused;
    for (const QString& name : candidates)
        if (photoFolder.match(name).hasMatch()
            && QDir(dir.filePath(name)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            unused << name;
    if (unused.isEmpty())
        return;
    try {
        for (const db::Row& row : db::Database("kakunin").select("SELECT PHOTO_FLD FROM GAIYOU"))
            unused.removeAll(row.text("PHOTO_FLD"));
    } catch (const db::DbError& e) {
        LogError(errcode::DatabaseOpen, e.logText());
        return; // which folders the projects name is unknown: nothing is removed
    }
    for (const QString& name : unused)
        dir.rmdir(name);
}

int Main(int argc, char** argv)
{
    MilteaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("miltea"));
    QApplication::setApplicationDisplayName(QString());
    InstallJapaneseDesktop();
    InitMailTransport(); // once, before any thread sends mail
    keyring::InstallMailPasswordSource();
    InstallMailPickers();

    // 1. The application folder, and one instance on it.
    const QString folder = ChooseAppFolder(ProgramFolder());
    SetAppFolder(folder);
    SingleInstance guard(folder);
    if (!CheckSingleInstance(guard))
        return guard.heldElsewhere() ? 0 : 1;
    CheckErrorLog();

    // 2. The application folder's files and databases.
    InstallShippedFiles(ProgramFolder(), folder);
    if (!PrepareDatabases())
        return 1;
    RemoveLeftovers(folder);

    // 3. The main window; the program lives on in its handlers.
    AppContext context;
    auto* window = new MenuForm(context);
    window->show();
    const int rc = RunMainLoop();
    delete window;
    db::Database::closeAll();
    return rc;
}
