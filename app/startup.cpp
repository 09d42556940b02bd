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
#include <QRegularExpression>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <cstring>

SingleInstance::SingleInstance(const QString& appFolder)
    : m_lock(std::make_unique<QLockFile>(lockPathFor(appFolder)))
{
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale
}

QString SingleInstance::lockPathFor(const QString& appFolder)
{
    return QDir(appFolder).filePath(QLatin1String(LockFileName));
}

QString SingleInstance::lockPath() const
{
    return m_lock->fileName();
}

bool SingleInstance::acquire()
{
    m_heldElsewhere = false;
    if (m_lock->tryLock(0))
        return true;
    if (m_lock->error() != QLockFile::LockFailedError)
        return false; // no permission or another fault: the lock cannot be made
    qint64 pid = 0;
    QString host;
    QString app;
    if (!m_lock->getLockInfo(&pid, &host, &app)) {
        // Something stands under the lock's name that names no copy. A copy that has just
        // made its lock names itself at once: a moment later the name tells.
        if (m_lock->tryLock(OwnerNameWaitMs))
            return true;
        if (m_lock->error() != QLockFile::LockFailedError || !m_lock->getLockInfo(&pid, &host, &app))
            return false;
    }
    m_heldElsewhere = ownerRuns(pid, host, app);
    return false;
}

// The copy a lock names runs: a copy on another computer is taken to run (nothing here can
// tell); on this one the process must live and be the program the lock names. (A lock of
// a copy that died is taken over by the lock itself where its file can be replaced.)
bool SingleInstance::ownerRuns(qint64 pid, const QString& host, const QString& app)
{
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    if (app.isEmpty())
        return true;
    const QString name = QFileInfo(app).fileName();
    QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!running.isEmpty()) {
        running.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
        return QFileInfo(running).fileName() == name;
    }
    // Another user's process: its program cannot be read, its name (cut to 15 bytes by the
    // system) can.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return true; // the process lives; which program it is cannot be told
    const QByteArray runningName = comm.readAll().trimmed();
    return runningName.isEmpty() || runningName == QFile::encodeName(name).left(15);
}

bool SingleInstance::heldElsewhere() const
{
    return m_heldElsewhere;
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

bool CheckSingleInstance(SingleInstance& guard)
{
    if (guard.acquire())
        return true;
    if (!guard.heldElsewhere()) {
        // The lock cannot be made (a folder under its name, a file that cannot be replaced):
        // no other copy is known to run, so this one starts; the log keeps why it holds no
        // lock.
        LogError(errcode::InstanceLock,
                 QStringLiteral("%1 をロックファイルとして作れません。").arg(QDir::toNativeSeparators(guard.lockPath())));
        return true;
    }
    Prompt::message(nullptr, QStringLiteral("既にシステムは起動されています。"), msg::OkOnly,
                    QStringLiteral("警告"));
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
        return 0;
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
