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
#include <QHash>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A symbolic link under the lock file's name is not followed: the file it names (a user's)
// would be cut to name the copy.
constexpr int OpenFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;

// The byte of the lock file the lock is taken on: far past what the file holds, so that a
// network file system whose locks bar reading what they cover (SMB) still lets the holder's
// name be read. The byte after it marks a copy that holds a share of the lock (below).
constexpr off_t LockedByte = off_t(1) << 30;

// A file system that takes no locks (some network and FUSE file systems), as tests make one.
bool g_locksUnsupportedForTests = false;
// The computer a test copy runs on, and the table of locks it reaches.
QString g_computerForTests;
QString g_lockTableForTests;

struct Computer {
    QByteArray host;
    QByteArray machine;
    QByteArray boot;
};

Computer thisComputer()
{
    if (!g_computerForTests.isEmpty())
        return {g_computerForTests.toUtf8(), "test-" + g_computerForTests.toUtf8().toHex(), "test-boot"};
    return {QSysInfo::machineHostName().toUtf8(), QSysInfo::machineUniqueId(), QSysInfo::bootUniqueId()};
}

// The byte that holds the lock (a table of locks of its own for a test's computer: bytes that
// no other table's copies lock).
off_t runningByte()
{
    if (g_lockTableForTests.isEmpty())
        return LockedByte;
    return LockedByte + off_t(2) * off_t(qHash(g_lockTableForTests, 0) % 100000 + 1);
}

off_t sharedByte()
{
    return runningByte() + 1;
}

struct flock lockedByte(short type, off_t byte)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return range;
}

// Takes a write lock (F_WRLCK) or a read lock (F_RDLCK) of the byte without waiting: 0, EAGAIN
// where another holds what bars it, or the system's error number. The lock belongs to the open
// file: the system lets it go when this descriptor is closed or the process ends, however it
// ends, and no other open of the file takes it meanwhile, in this process or another, on this
// computer or another. A system without such locks gives the process's lock.
int takeLock(int fd, short type, off_t byte)
{
    struct flock range = lockedByte(type, byte);
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0)
        return 0;
    if (errno == EINVAL) {
        range = lockedByte(type, byte);
        if (::fcntl(fd, F_SETLK, &range) == 0)
            return 0;
    }
    return errno == EACCES ? EAGAIN : errno;
}

// What another open of the file holds of the byte: F_WRLCK, F_RDLCK, or F_UNLCK nothing. (Asking
// needs no more than reading the file.)
short lockOfAnother(int fd, off_t byte)
{
    struct flock range = lockedByte(F_WRLCK, byte);
    if (::fcntl(fd, F_OFD_GETLK, &range) == 0)
        return range.l_type;
    range = lockedByte(F_WRLCK, byte);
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
// (SafeFile::shareWithFolderGroup): any member of the office may take the lock in turn; in a
// folder anyone may write (a world-writable one, sticky or not), by anyone, whatever group it
// has. Only the file's owner (or the administrator) may change these, which mends a file an
// earlier version made narrower; nothing else changes.
void shareWithFolder(int fd, const QByteArray& folder)
{
    SafeFile::shareWithFolderGroup(fd, QFile::decodeName(folder));
}

bool stickyFolder(const QByteArray& folder)
{
    struct stat dir {};
    return ::stat(folder.constData(), &dir) == 0 && (dir.st_mode & S_ISVTX);
}

// Who holds the lock, as the file tells it: the first lines as the older program wrote and
// reads them (process, program, computer, the computer's and its start's ids), then the user
// and since when. The text written.
QByteArray writeHolder(int fd)
{
    const QByteArray user = SafeFile::userName(::geteuid()).toLocal8Bit();
    const QString program = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
    const QDateTime now = QDateTime::currentDateTime();
    const Computer here = thisComputer();
    const QByteArray text = QByteArray::number(::getpid()) + '\n' + QFile::encodeName(program) + '\n' + here.host
        + '\n' + here.machine + '\n' + here.boot + '\n' + user + '\n'
        + now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toLatin1() + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)::pwrite(fd, text.constData(), size_t(text.size()), 0);
    return text;
}

QByteArray contentsOf(int fd)
{
    char buffer[4096];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    return got > 0 ? QByteArray(buffer, int(got)) : QByteArray();
}

// What the file under the name tells now, read through an open of its own (a network's or FUSE's
// file system may keep what it read through an open that stays for long; a new open reads it
// afresh); "" where it is gone.
QByteArray contentsAt(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | OpenFlags);
    if (fd < 0)
        return {};
    const QByteArray text = contentsOf(fd);
    ::close(fd);
    return text;
}

// What read() gives once it names a copy: a copy that has just taken the lock names itself at
// once (its file cut, then written), so a moment later the file tells.
template <typename Read>
QByteArray onceNamed(Read read)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const QByteArray text = read();
        if (text.count('\n') >= 3 || waited.elapsed() >= SingleInstance::OwnerNameWaitMs)
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The owner of the open lock file where this user may neither write it nor put a file of its own
// in its place (a colleague's file in a sticky folder, a folder the user may not write): what it
// names stays as it is whoever starts. Empty where the file may be replaced.
QString ownerOfFixedFile(int fd, const QByteArray& folder)
{
    struct stat file {};
    struct stat dir {};
    if (::fstat(fd, &file) != 0 || ::stat(folder.constData(), &dir) != 0)
        return {};
    const uid_t user = ::geteuid();
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0
        && (!(dir.st_mode & S_ISVTX) || file.st_uid == user || dir.st_uid == user))
        return {};
    return SafeFile::userName(file.st_uid);
}

SingleInstance::Holder holderIn(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    SingleInstance::Holder holder;
    holder.computer = QString::fromUtf8(lines.value(2)).trimmed();
    holder.user = QString::fromUtf8(lines.value(5)).trimmed();
    holder.since = QDateTime::fromString(QString::fromLatin1(lines.value(6)).trimmed(), Qt::ISODate).toLocalTime();
    return holder;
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

bool locksUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// When the process of this computer of that number started, in seconds since the epoch; -1
// where the system does not tell.
qint64 processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // after the program's name in brackets: the state, then the fields up to the start (22nd)
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    bool ticked = false;
    const qint64 ticks = fields.value(19).toLongLong(&ticked);
    for (const QByteArray& entry : system.readAll().split('\n'))
        if (entry.startsWith("btime ") && ticked && ::sysconf(_SC_CLK_TCK) > 0)
            return entry.mid(6).trimmed().toLongLong() + ticks / ::sysconf(_SC_CLK_TCK);
    return -1;
}

// Whether the process of this computer that a lock file names is the copy of the program that
// wrote it and still runs (not a process of another program, nor a later one, that has its
// number since).
bool copyRuns(qint64 pid, const QByteArray& program, const QDateTime& since)
{
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return true; // nothing tells otherwise
    // (an older program's file names the program "miltea"; the system keeps 15 bytes of its name)
    if (comm.readAll().trimmed() != (program.isEmpty() ? QByteArray("miltea") : program).left(15))
        return false;
    const qint64 started = processStart(pid);
    return !since.isValid() || started < 0 || started <= since.toSecsSinceEpoch() + 1;
}

enum class NamedCopy { None, OnAnotherComputer, RunningHere };

// The copy a lock file names that may still run: none where it names none (one that quit leaves
// the file empty), a copy of this computer that has ended or a process that has its number since;
// one on another computer that did not quit, whose lock may not reach here; or a running copy of
// this computer.
NamedCopy copyNamedIn(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    bool numbered = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&numbered);
    if (!numbered || pid <= 0)
        return NamedCopy::None;
    const Computer here = thisComputer();
    const QByteArray machine = lines.value(3).trimmed(), boot = lines.value(4).trimmed();
    // (an older program's file names the computer only)
    if (lines.value(2).trimmed() != here.host || (!machine.isEmpty() && machine != here.machine))
        return NamedCopy::OnAnotherComputer;
    if ((boot.isEmpty() || boot == here.boot) && copyRuns(pid, lines.value(1).trimmed(), holderIn(text).since))
        return NamedCopy::RunningHere;
    return NamedCopy::None;
}

} // namespace

void SingleInstance::setLocksUnsupportedForTests(bool unsupported)
{
    g_locksUnsupportedForTests = unsupported;
}

void SingleInstance::setComputerForTests(const QString& computer, const QString& lockTable)
{
    g_computerForTests = computer;
    g_lockTableForTests = lockTable;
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

namespace {

// The copy whose lock every write asks about (SingleInstance::guardWrites).
const SingleInstance* g_guardingWrites = nullptr;

} // namespace

void SingleInstance::guardWrites()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    struct stat lock {};
    struct stat held {};
    if (m_fd < 0 || ::fstat(m_fd, &lock) != 0 || ::stat(QFile::encodeName(folder).constData(), &held) != 0)
        return;
    const auto same = [](const QString& path, const struct stat& as) {
        struct stat now {};
        return ::stat(QFile::encodeName(path).constData(), &now) == 0 && now.st_dev == as.st_dev
            && now.st_ino == as.st_ino;
    };
    g_guardingWrites = this;
    db::Database::setWriteCheck([=, path = m_path] {
        if (same(path, lock))
            return QString();
        if (!same(folder, held))
            return QStringLiteral("フォルダ「%1」はシステムの起動後に移動されたか、置き換えられました。　"
                                  "保存できません。システムを終了してから起動し直してください。")
                .arg(QDir::toNativeSeparators(folder));
        return QStringLiteral("ロックファイル「%1」はシステムの起動後に削除されたか、置き換えられました。　"
                              "保存できません。システムを終了してから起動し直してください。")
            .arg(QDir::toNativeSeparators(path));
    });
}

void SingleInstance::release()
{
    if (g_guardingWrites == this) {
        g_guardingWrites = nullptr;
        db::Database::setWriteCheck({});
    }
    m_confirm = false;
    m_asked.clear();
    m_fixedFileOwner.clear();
    if (m_fd < 0)
        return;
    // This copy has quit: the file names no one, unless another has named itself in it meanwhile
    // (a copy on another computer told of this one, where locks do not reach it).
    if (!m_named.isEmpty() && contentsOf(m_fd) == m_named && standsAt(m_fd, QFile::encodeName(m_path)))
        (void)::ftruncate(m_fd, 0);
    ::close(m_fd);
    m_fd = -1;
    m_named.clear();
    m_shared = false;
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
        case Outcome::Confirm:
            m_confirm = true;
            return false;
        case Outcome::Again:
            break;
        }
        if (waited.elapsed() > SettleWaitMs) {
            if (m_error == 0)
                m_error = EAGAIN;
            return false;
        }
        // copies that gave way to each other try again each after its own while
        std::this_thread::sleep_for(std::chrono::microseconds(500 + QRandomGenerator::global()->bounded(8000)));
    }
}

bool SingleInstance::namesAnotherComputer() const
{
    return m_confirm && m_fd >= 0;
}

bool SingleInstance::takeOver()
{
    if (!namesAnotherComputer())
        return false;
    m_confirm = false;
    m_fixedFileOwner.clear();
    const QByteArray path = QFile::encodeName(m_path);
    const auto named = [&] { return onceNamed([&] { return contentsAt(path); }); };
    // Copies on other computers may have been told the same and answered sooner: the file is read
    // again, and where it now names another copy than the one asked about, that copy runs.
    const QByteArray asked = std::exchange(m_asked, {});
    const QByteArray now = named();
    if (now != asked && copyNamedIn(now) != NamedCopy::None)
        return refuseFor(now);
    if (!standsAt(m_fd, path))
        return acquire(); // a new file in place of the one asked about, naming no copy by now
    if (finish() != Outcome::Taken)
        return false;
    if (m_named.isEmpty())
        return true; // a share of a file this user may neither write nor replace: nothing written
    // Copies told the same that answered at the same moment have each read the file before the
    // others wrote, and each writes its name: the name written last stands, and only its copy runs.
    (void)::fdatasync(m_fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(TakeOverWaitMs));
    const QByteArray stands = named();
    return stands == m_named || refuseFor(stands);
}

bool SingleInstance::refuseFor(const QByteArray& named)
{
    release();
    m_holder = holderIn(named);
    m_heldElsewhere = true;
    return false;
}

QString SingleInstance::fixedFileOwner() const
{
    return namesAnotherComputer() ? m_fixedFileOwner : QString();
}

// Each copy holds the lock through the lock file it opens: a write lock of its byte where it may
// write the file, else a read lock of it, which it keeps only where it finds no other open of the
// file holding one (those that meet both give way and try again); such a copy marks that it holds
// the lock with a read lock of the next byte once it stays on the file as it is. Every copy's
// lock thus meets every other's, whoever may write the file.
SingleInstance::Outcome SingleInstance::tryOnce()
{
    m_error = 0;
    const QByteArray path = QFile::encodeName(m_path);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | OpenFlags, 0666);
    bool writable = true;
    if (fd < 0 && errno == EEXIST) {
        // (never O_CREAT on a file that is there: a sticky folder refuses it for another's file)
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
    const int taken = g_locksUnsupportedForTests ? ENOLCK : takeLock(fd, writable ? F_WRLCK : F_RDLCK, runningByte());
    if (locksUnsupported(taken) && writable) {
        // A folder whose file system takes no locks: the file alone tells, as it always did,
        // whether a copy runs (a copy that ended abruptly leaves a file naming a process that
        // is gone, which is taken over).
        return claim(file.handOn(), false);
    }
    if (taken == EAGAIN) {
        if (lockOfAnother(fd, runningByte()) == F_RDLCK) {
            // a copy holding a share: its file does not name it
            if (lockOfAnother(fd, sharedByte()) != F_UNLCK)
                return Outcome::Held;
            return Outcome::Again; // one that is putting a new file in place, or gives way
        }
        readHolder(fd);
        return Outcome::Held;
    }
    if (taken != 0) {
        m_error = taken;
        return Outcome::Failed;
    }
    if (!writable && lockOfAnother(fd, runningByte()) != F_UNLCK) {
        if (lockOfAnother(fd, sharedByte()) != F_UNLCK)
            return Outcome::Held;
        return Outcome::Again; // another share taken at the same moment: both give way
    }
    if (!standsAt(fd, path))
        return Outcome::Again;
    return claim(file.handOn(), !writable);
}

// This copy holds the lock: what the file tells decides whether it may name itself in it.
SingleInstance::Outcome SingleInstance::claim(int fd, bool shared)
{
    m_fd = fd;
    m_shared = shared;
    const QByteArray text = contentsOf(fd);
    switch (copyNamedIn(text)) {
    case NamedCopy::OnAnotherComputer:
        // Its lock may not reach here: told first. Meanwhile this copy holds the lock.
        m_holder = holderIn(text);
        m_asked = text;
        if (m_shared) {
            (void)takeLock(m_fd, F_RDLCK, sharedByte());
            m_fixedFileOwner = ownerOfFixedFile(m_fd, QFile::encodeName(QFileInfo(m_path).absolutePath()));
        }
        return Outcome::Confirm;
    case NamedCopy::RunningHere: // a copy of this computer whose lock is not seen here
        m_holder = holderIn(text);
        ::close(std::exchange(m_fd, -1));
        return Outcome::Held;
    case NamedCopy::None:
        break;
    }
    return finish();
}

SingleInstance::Outcome SingleInstance::finish()
{
    if (m_shared)
        return replace();
    shareWithFolder(m_fd, QFile::encodeName(QFileInfo(m_path).absolutePath()));
    m_named = writeHolder(m_fd);
    return Outcome::Taken;
}

// The lock file is one this user may not write; this copy holds the lock through a share of it.
// A new file of this copy's, locked and naming it, takes its place where the folder lets the
// user; the share is kept until it stands, so that no other copy takes the old file meanwhile.
// Where the folder does not (a sticky folder, where only a file's owner may replace it), the
// copy stays on the old file with its share, marked as holding the lock.
SingleInstance::Outcome SingleInstance::replace()
{
    const QByteArray path = QFile::encodeName(m_path);
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const QByteArray temporary
        = path + '-' + QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
    OpenFile file(::open(temporary.constData(), O_RDWR | O_CREAT | O_EXCL | OpenFlags, 0666));
    int failed = file.get() < 0 ? errno : 0;
    if (failed == 0) {
        shareWithFolder(file.get(), folder);
        failed = takeLock(file.get(), F_WRLCK, runningByte());
        if (failed == 0) {
            const QByteArray named = writeHolder(file.get());
            if (::rename(temporary.constData(), path.constData()) == 0) {
                ::close(m_fd);
                m_fd = file.handOn();
                m_shared = false;
                m_named = named;
                return Outcome::Taken;
            }
            failed = errno;
        }
        ::unlink(temporary.constData());
    }
    if ((failed == EPERM || failed == EACCES) && stickyFolder(folder)
        && takeLock(m_fd, F_RDLCK, sharedByte()) == 0)
        return Outcome::Taken;
    ::close(std::exchange(m_fd, -1));
    m_shared = false;
    m_error = failed;
    return Outcome::Failed;
}

void SingleInstance::readHolder(int fd)
{
    m_holder = holderIn(onceNamed([fd] { return contentsOf(fd); }));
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

// Where and since when the copy its lock file names runs, as the user reads it ("" where it
// names none).
QString whereItRuns(const SingleInstance::Holder& holder)
{
    if (holder.computer.isEmpty())
        return {};
    QString line = QStringLiteral("コンピューター「%1」で").arg(holder.computer);
    if (!holder.user.isEmpty())
        line += QStringLiteral("ユーザー「%1」が").arg(holder.user);
    if (holder.since.isValid())
        line += QStringLiteral(" %1 から").arg(holder.since.toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    return line;
}

// Where the running copy is, as its lock file tells it: a line for the refusal, or none.
QString runningCopyLines(const SingleInstance::Holder& holder)
{
    const QString where = whereItRuns(holder);
    if (where.isEmpty())
        return {};
    return QStringLiteral("\n%1使用しています。\nそのコンピューターでシステムを終了してから起動してください。").arg(where);
}

} // namespace

bool CheckSingleInstance(SingleInstance& guard)
{
    if (guard.acquire()) {
        guard.guardWrites();
        return true;
    }
    while (guard.namesAnotherComputer()) {
        // Where locks do not reach between computers that copy may run: the user decides.
        QString question = QStringLiteral("他のコンピューターでシステムが終了されていません。\n%1使用しています。\n"
                                          "そのコンピューターでシステムが動いていないときだけ起動してください。\n")
                               .arg(whereItRuns(guard.holder()));
        if (!guard.fixedFileOwner().isEmpty())
            question += QStringLiteral("ロックファイル「%1」はユーザー「%2」のもので、書き換えられません。　"
                                       "起動するたびにこの確認が表示されます。\n"
                                       "システムを終了してからこのファイルを削除すると、この確認は表示されなくなります。\n")
                            .arg(QDir::toNativeSeparators(guard.lockPath()), guard.fixedFileOwner());
        const int answer = Prompt::message(nullptr, question + QStringLiteral("起動しますか？"),
                                           msg::YesNo | msg::Exclamation | msg::DefaultButton2,
                                           QStringLiteral("確認画面"));
        if (answer != msg::Yes) {
            guard.release(); // the file as it was
            return false;
        }
        if (guard.takeOver()) {
            guard.guardWrites();
            return true;
        }
    }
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

// Why the folder takes no new file (one is made there and removed at once): the system's
// error number, 0 when it takes one.
int newFileRefusal(const QString& folder)
{
    QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral("write-test-XXXXXX")));
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(probe.constData());
    return 0;
}

// The files of an application folder that are its own and never the program's shipped ones:
// the databases it makes (not the shipped postcode data) with their journals, the error log.
bool folderOwnFile(const QString& relativePath)
{
    if (relativePath == QLatin1String("e-mail.log"))
        return true;
    for (const QString& name : db::Database::allNames()) {
        const QString file = name + QStringLiteral(".db");
        if (!readOnlyShippedData(file)
            && (relativePath == file || relativePath == file + QStringLiteral("-journal")
                || relativePath == file + QStringLiteral("-wal") || relativePath == file + QStringLiteral("-shm")))
            return true;
    }
    return false;
}

// When the databases the program made in the folder were last changed (the shipped postcode
// data aside): an invalid time where it holds none. A folder holding them is an application
// folder in use (an office's shared folder; a per-user folder worked in before).
QDateTime databasesChanged(const QString& folder)
{
    QDateTime latest;
    for (const QString& name : db::Database::allNames()) {
        const QString file = name + QStringLiteral(".db");
        const QFileInfo info(QDir(folder).filePath(file));
        if (!readOnlyShippedData(file) && info.exists()
            && (!latest.isValid() || info.lastModified() > latest))
            latest = info.lastModified();
    }
    return latest;
}

} // namespace

QString ChooseAppFolder(const QString& programFolder)
{
    const int refused = newFileRefusal(programFolder);
    if (refused == 0)
        return programFolder;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // A folder whose databases the office works on, which this user may not add files to:
    // the user is told so before anything is copied, and where they would work instead (its
    // databases are not copied there), and chooses whether to start. Databases already in
    // that folder (the user's work there before, or a copy of the office's an earlier version
    // made there without a word) are used as they are: the user is told they are there, and
    // when they were last changed, so that they are not taken for the office's.
    if (databasesChanged(programFolder).isValid() && QDir(programFolder).canonicalPath() != QDir(data).canonicalPath()) {
        const QDateTime earlier = databasesChanged(data);
        const QString where = earlier.isValid()
            ? QStringLiteral("このフォルダのデータベースは使わずに、ユーザーごとのフォルダ「%1」にある以前のデータベース"
                             "（最後の更新は %2）で作業します。　"
                             "このフォルダのデータベースとは別のもので、このフォルダで登録や変更をした内容は入っていません。")
                  .arg(QDir::toNativeSeparators(data), earlier.toString(QStringLiteral("yyyy/MM/dd HH:mm")))
            : QStringLiteral("このフォルダのデータベースは使わずに、ユーザーごとのフォルダ「%1」で作業します。")
                  .arg(QDir::toNativeSeparators(data));
        const int answer = Prompt::message(
            nullptr,
            QStringLiteral("フォルダ「%1」には新しいファイルを作れません。　%2\n%3　"
                           "そのフォルダで登録や変更をした内容は、ほかのユーザーには見えません。\n起動しますか？")
                .arg(QDir::toNativeSeparators(programFolder), SafeFile::reasonText(refused), where),
            msg::YesNo | msg::Exclamation | msg::DefaultButton2, QStringLiteral("確認画面"));
        if (answer != msg::Yes)
            return {};
    }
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
        const QString rel = QDir(programFolder).relativeFilePath(from);
        if (info.fileName() == exe || info.isExecutable() || info.fileName().contains(".so")
            || info.fileName() == QLatin1String(SingleInstance::LockFileName) || folderOwnFile(rel))
            continue;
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
    // A user who may not write the databases is told so now, not at the first save. (The
    // shipped data is only read.)
    QStringList refused;
    for (const QString& name : db::Database::allNames()) {
        const db::Database database(name);
        const int error = readOnlyShippedData(QFileInfo(database.path()).fileName()) ? 0 : database.writeRefusal();
        if (error == 0)
            continue;
        LogError(errcode::DatabaseOpen, database.path() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
        refused << QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(database.path()), SafeFile::reasonText(error));
    }
    if (!refused.isEmpty())
        Prompt::message(nullptr,
                        QStringLiteral("データベースファイルに書き込めません。　登録や変更は保存できません。\n%1")
                            .arg(refused.join(QLatin1Char('\n'))),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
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
    if (folder.isEmpty())
        return 0; // the user chose not to start in a folder of their own
    SetAppFolder(folder);
    SingleInstance guard(folder);
    if (!CheckSingleInstance(guard))
        return guard.error() == 0 ? 0 : 1; // another copy runs, or the user chose not to start
    CheckErrorLog();

    // 2. The application folder's files and databases.
    InstallShippedFiles(ProgramFolder(), folder);
    if (!PrepareDatabases())
        return 1;
    RemoveLeftovers(folder);
    keyring::RemoveLeftPasswords(); // of accounts deleted while the keyring gave no answer

    // 3. The main window; the program lives on in its handlers.
    AppContext context;
    auto* window = new MenuForm(context);
    window->show();
    const int rc = RunMainLoop();
    delete window;
    db::Database::closeAll();
    return rc;
}
