// Start-up, message boxes, the short pause and the error log.
#include "support/testapp.h"

#include "app/common.h"
#include "platform/errorlog.h"
#include "app/startup.h"
#include "platform/cp932.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "support/intheway.h"
#include "support/otherwrite.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QSet>
#include <QtEndian>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QProcess>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A copy of this test program started with an application folder in its environment starts
// on it as the program does (as another user through setpriv, under the umask it is given, on
// the computer and with the table of locks it is given) and says on its output "runs", or what
// it was told (a question answered with its default button); one that runs keeps the folder
// until its input closes (then it quits as the program does) or it is killed. Given a starting
// signal (a file's name), it starts when the file is there, so that several copies start at the
// same moment. Asked to go on, a copy that runs prepares the databases, is told of the error log
// as the start tells it, adds a project and logs a fault, and says what it was told instead of
// "runs" where anything was (every message, on its lines); each line on its input then adds a
// project again on the connections it has, and it says "saved" or what it was told. Given an
// answer signal, it is asked on a box of its own as the user is, says "asked" while the question
// whether to start beside another computer's copy is on screen, and clicks はい once the file is
// let go (any other box: its default button). Told to be killed in a write, a copy that went on
// then begins a write larger than the database library keeps in memory (so that it reaches the
// file), says "writing" and waits inside it for its end.
constexpr char StartOnVariable[] = "MILTEA_TEST_START_ON";
constexpr char UmaskVariable[] = "MILTEA_TEST_UMASK";
constexpr char SignalVariable[] = "MILTEA_TEST_START_SIGNAL";
constexpr char ComputerVariable[] = "MILTEA_TEST_COMPUTER";
constexpr char LockTableVariable[] = "MILTEA_TEST_LOCK_TABLE";
constexpr char GoOnVariable[] = "MILTEA_TEST_GO_ON";
// What ends each thing a copy says (a message holds lines of its own).
constexpr char EndOfTold[] = "\n\x1e\n";
constexpr char AnswerYesOnVariable[] = "MILTEA_TEST_ANSWER_YES_ON";
constexpr char KilledInAWriteVariable[] = "MILTEA_TEST_KILLED_IN_A_WRITE";
// Given an answer (はい or いいえ), the folder a copy starts on is the program's: the start
// chooses the application folder as the program does (the per-user folder under
// XDG_DATA_HOME where the program's takes no new files), the question answered so (and said
// first, where it was asked), and puts the shipped files there.
constexpr char FromProgramFolderVariable[] = "MILTEA_TEST_FROM_PROGRAM_FOLDER";

// The copy's user at its boxes: the question about another computer's copy is answered はい once
// the file is let go, any other box with its default button.
void answerBoxesAsTheUser(const QString& yesOn)
{
    auto* user = new QTimer(QCoreApplication::instance());
    QObject::connect(user, &QTimer::timeout, [yesOn, saidAsked = false]() mutable {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        const bool question = box->text().startsWith(QStringLiteral("他のコンピューターでシステムが終了されていません。"));
        if (question && !std::exchange(saidAsked, true)) {
            std::fputs((QByteArray("asked") + EndOfTold).constData(), stdout);
            std::fflush(stdout);
        }
        if (question) { // the user's answer comes once the file is let go (see Answer)
            const int answer = ::open(QFile::encodeName(yesOn).constData(), O_RDONLY | O_CLOEXEC);
            (void)::flock(answer, LOCK_SH);
            ::close(answer);
        }
        const QString button = question ? Prompt::buttonText(msg::Yes) : box->defaultButton()->text();
        for (QPushButton* pressed : box->findChildren<QPushButton*>())
            if (pressed->text() == button)
                return QTest::mouseClick(pressed, Qt::LeftButton);
    });
    user->start(5);
}

[[maybe_unused]] const bool copyStarts = [] {
    QString folder = qEnvironmentVariable(StartOnVariable);
    if (folder.isEmpty())
        return false;
    bool octal = false;
    const uint mask = qEnvironmentVariable(UmaskVariable).toUInt(&octal, 8);
    if (octal)
        ::umask(mode_t(mask));
    const QByteArray signal = qgetenv(SignalVariable);
    while (!signal.isEmpty() && ::access(signal.constData(), F_OK) != 0)
        ::usleep(200);
    SetAppFolder(folder);
    static int argc = 1;
    static char name[] = "tst_startup";
    static char* argv[] = {name, nullptr};
    const QString yesOn = qEnvironmentVariable(AnswerYesOnVariable);
    std::unique_ptr<QCoreApplication> app;
    if (!yesOn.isEmpty()) {
        app = std::make_unique<QApplication>(argc, argv);
        answerBoxesAsTheUser(yesOn);
    }
    Prompt::setTestMode(yesOn.isEmpty());
    if (const QString answer = qEnvironmentVariable(FromProgramFolderVariable); !answer.isEmpty()) {
        if (!app)
            app = std::make_unique<QCoreApplication>(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("miltea"));
        if (answer == QStringLiteral("はい"))
            Prompt::queueAnswer(msg::Yes);
        const QString program = folder;
        folder = ChooseAppFolder(program);
        if (!Prompt::asked().isEmpty()) { // the question, whatever the answer
            std::fputs((Prompt::last().text.toUtf8() + EndOfTold).constData(), stdout);
            std::fflush(stdout);
        }
        if (folder.isEmpty())
            ::_exit(0);
        InstallShippedFiles(program, folder);
        SetAppFolder(folder);
    }
    SingleInstance::setComputerForTests(qEnvironmentVariable(ComputerVariable), qEnvironmentVariable(LockTableVariable));
    {
        SingleInstance guard(folder);
        const bool runs = CheckSingleInstance(guard);
        qsizetype toldAtStart = Prompt::asked().size();
        const bool goOn = runs && qEnvironmentVariableIsSet(GoOnVariable);
        const auto save = [] {
            try {
                db::Database("kakunin").insert("GAIYOU", {{"Kouji", QString::number(::geteuid())}});
            } catch (const db::DbError& e) {
                Prompt::message(nullptr, e.message(), msg::OkOnly, QString());
            }
        };
        if (goOn) {
            if (!app)
                app = std::make_unique<QCoreApplication>(argc, argv);
            if (PrepareDatabases()) {
                CheckErrorLog();
                save();
                LogError(errcode::DatabaseOpen, QString::number(::geteuid()));
            }
        }
        // what it was told, every message on its lines
        const auto tell = [&](const QByteArray& otherwise) {
            QStringList told;
            for (qsizetype i = toldAtStart; i < Prompt::asked().size(); ++i)
                told << Prompt::asked().at(i).text;
            toldAtStart = Prompt::asked().size();
            std::fputs(((told.isEmpty() ? otherwise : told.join(QLatin1Char('\n')).toUtf8()) + EndOfTold).constData(),
                       stdout);
            std::fflush(stdout);
        };
        tell(runs ? QByteArray("runs") : Prompt::last().text.toUtf8());
        char c = 0;
        if (goOn && qEnvironmentVariableIsSet(KilledInAWriteVariable))
            db::Database("kakunin").transaction([&] {
                db::Database("kakunin").insert("GAIYOU", {{"Kouji", QString(4 << 20, QLatin1Char('k'))}});
                tell("writing");
                while (::read(STDIN_FILENO, &c, 1) > 0) {
                }
            });
        // a line on its input: one that went on saves again, on the connections it has
        while (runs && ::read(STDIN_FILENO, &c, 1) > 0)
            if (goOn && c == '\n') {
                save();
                tell("saved");
            }
        db::Database::closeAll();
    } // quits: the lock goes as the program lets it go
    ::_exit(0);
}();

// A copy of the program started on an application folder (see above): as this test's user,
// or as the user of that number, a member of the office's group 5000; environment: more of
// the variables above, "NAME=value".
class Copy {
public:
    Copy(const QString& folder, uint user = 0, const QString& umask = {}, const QString& startSignal = {},
         const QStringList& environment = {}, bool goOn = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(StartOnVariable), folder);
        if (goOn)
            env.insert(QLatin1String(GoOnVariable), QStringLiteral("1"));
        if (!umask.isEmpty())
            env.insert(QLatin1String(UmaskVariable), umask);
        if (!startSignal.isEmpty())
            env.insert(QLatin1String(SignalVariable), startSignal);
        for (const QString& variable : environment)
            env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        if (env.contains(QLatin1String(AnswerYesOnVariable)))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        if (user == 0)
            m_process.start(QCoreApplication::applicationFilePath(), QStringList());
        else
            m_process.start(QStandardPaths::findExecutable("setpriv"),
                            {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                             QStringLiteral("--groups=5000"), QStringLiteral("--"),
                             QCoreApplication::applicationFilePath()});
    }
    ~Copy() { kill(); }
    // "runs" while the copy runs, or what it was told before it ended.
    QString told()
    {
        const auto said = [&] { return m_out.indexOf(EndOfTold); };
        if (!QTest::qWaitFor([&] {
                m_out += m_process.readAllStandardOutput();
                return said() >= 0 || m_process.state() == QProcess::NotRunning;
            }, 120000))
            return QStringLiteral("no answer");
        if (const qsizetype end = said(); end >= 0) {
            const QString text = QString::fromUtf8(m_out.left(end)).trimmed();
            m_out.remove(0, end + qsizetype(sizeof EndOfTold) - 1);
            return text;
        }
        m_process.waitForFinished(120000);
        m_out += m_process.readAllStandardOutput();
        const QString out = QString::fromUtf8(m_out).trimmed();
        return out.isEmpty() ? QString::fromLocal8Bit(m_process.readAllStandardError()) : out;
    }
    // Whether the copy, given an answer signal, is asked whether to start beside another
    // computer's copy (its question then waits on screen).
    bool asked()
    {
        return told() == QLatin1String("asked");
    }
    // Killed as a crash kills it: nothing of its own runs after.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(120000);
    }
    // A copy that went on saves again: "saved", or what it was told.
    QString savesAgain()
    {
        m_process.write("\n");
        return told();
    }
    // Ends as a user closes it.
    void end()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(120000);
    }

private:
    QProcess m_process;
    QByteArray m_out; // read, not yet told
};

// The refusal's line that names where the copy runs, as the user reads it.
QString holderLine(const QString& told)
{
    const QStringList lines = told.split(QLatin1Char('\n'));
    return lines.value(0) == QStringLiteral("既にシステムは起動されています。") ? lines.value(1) : QString();
}

QString userName()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void secondInstanceIsRefused();
    void lockLeftBehindIsTakenOver_data();
    void lockLeftBehindIsTakenOver();
    void folderWithoutLocksKeepsOneCopy();
    void lockThatCannotBeTakenStopsTheStart_data();
    void lockThatCannotBeTakenStopsTheStart();
    void runningCopyIsNamed();
    void copiesOfColleaguesOnOneFolder_data();
    void copiesOfColleaguesOnOneFolder();
    void filesMadeInTheOfficeFolderServeEveryMember_data();
    void filesMadeInTheOfficeFolderServeEveryMember();
    void databasesAMemberMayNotWriteAreToldAtTheStart_data();
    void databasesAMemberMayNotWriteAreToldAtTheStart();
    void journalOfAColleaguesKilledWriteShutsNoOneOut_data();
    void journalOfAColleaguesKilledWriteShutsNoOneOut();
    void folderReplacedUnderARunningCopy_data();
    void folderReplacedUnderARunningCopy();
    void aColleaguesLinkInTheOfficeFolderIsNotFollowed_data();
    void aColleaguesLinkInTheOfficeFolderIsNotFollowed();
    void anOfficeFolderTheUserMayNotWriteIsTold_data();
    void anOfficeFolderTheUserMayNotWriteIsTold();
    void anOfficeFolderOnAReadOnlyMountIsToldSo();
    void copiesStartedAtOnceMakeOneRun_data();
    void copiesStartedAtOnceMakeOneRun();
    void copiesOnComputersWhoseLocksDoNotMeet_data();
    void copiesOnComputersWhoseLocksDoNotMeet();
    void computersThatBothStartAnywayRunOneCopy_data();
    void computersThatBothStartAnywayRunOneCopy();
    void lockNamingAnotherComputerThatStaysAsItIs_data();
    void lockNamingAnotherComputerThatStaysAsItIs();
    void programFolderIsNotSteeredByTheEnvironment();
    void askYesNo_data();
    void askYesNo();
    void noticeAndWarningBoxes();
    void logLineInShiftJis();
    void logKeepsEarlierLinesAndSigns();
    void logLineOnAFullDiskIsWrittenWholeOrNotAtAll_data();
    void logLineOnAFullDiskIsWrittenWholeOrNotAtAll();
    void unwritableLogDoesNotThrow();
    void brokenDatabaseIsReported_data();
    void brokenDatabaseIsReported();
    void missingKeyColumnIsRefused_data();
    void missingKeyColumnIsRefused();
    void swappedDatabasesAreRefused_data();
    void swappedDatabasesAreRefused();
    void olderFilesTakeTheirOwnMark();
    void newDatabasesFollowTheUmask_data();
    void newDatabasesFollowTheUmask();
    void olderFileIsJudgedByTheProgramsTables_data();
    void olderFileIsJudgedByTheProgramsTables();
    void longApplicationFolderIsTold_data();
    void longApplicationFolderIsTold();
    void shippedFilesAreNotOverwritten();
    void somethingElseInPlaceOfAShippedFileStays_data();
    void somethingElseInPlaceOfAShippedFileStays();
    void leftoversAreRemoved();
    void errorLogThatCannotBeWrittenStopsNothing_data();
    void errorLogThatCannotBeWrittenStopsNothing();
    void cp932RoundTrip();
};

void StartupTest::secondInstanceIsRefused()
{
    TestApp app;
    SingleInstance first(app.folder());
    QVERIFY(CheckSingleInstance(first));
    QCOMPARE(Prompt::asked().size(), 0);
    // the lock lies in the data folder itself
    QVERIFY(QFileInfo::exists(app.path("miltea.lock")));

    // the same data reached through another path and with another temporary folder
    QTemporaryDir elsewhere;
    const QString alias = elsewhere.filePath("alias");
    QVERIFY(QFile::link(app.folder(), alias));
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", elsewhere.path().toLocal8Bit());
    SingleInstance second(alias);
    const bool secondRuns = CheckSingleInstance(second);
    qputenv("TMPDIR", tmpdir);
    QVERIFY(!secondRuns);
    const PromptRecord rec = Prompt::last();
    QVERIFY2(holderLine(rec.text).contains(QSysInfo::machineHostName()), qPrintable(rec.text));
    QCOMPARE(rec.title, QStringLiteral("警告"));
    QCOMPARE(rec.style, 0); // OK only, no icon
    // the first instance still holds the lock
    SingleInstance third(app.folder());
    QVERIFY(!third.acquire());

    // a copy on other data runs beside it
    QTemporaryDir other;
    SingleInstance fourth(other.path());
    QVERIFY(CheckSingleInstance(fourth));
    QCOMPARE(Prompt::asked().size(), 1);
}

void StartupTest::lockLeftBehindIsTakenOver_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<int>("answer"); // to the question whether to start anyway; 0: none asked
    QTest::newRow("a file naming no copy") << "nameless" << 0;
    QTest::newRow("left by a copy that died") << "dead" << 0;
    QTest::newRow("naming another program") << "other" << 0;
    // where locks do not reach between computers, that copy may run: the user is asked
    QTest::newRow("naming another computer, started anyway") << "another computer" << int(msg::Yes);
    QTest::newRow("naming another computer, not started") << "another computer" << int(msg::No);
    QTest::newRow("naming another computer, of the older program") << "another computer, older" << int(msg::Yes);
    // a copy of this computer whose lock is not seen here (a file system keeping each mount's locks)
    QTest::newRow("naming a running copy of this computer") << "running" << 0;
    // its number taken since by another copy of the program (of another application folder)
    QTest::newRow("naming a copy of this computer whose number a later copy has") << "a later process" << 0;
}

namespace {
// A running process, not of this program, whose executable cannot be read (another user's,
// as most processes are to a user); 0 when there is none.
qint64 runningProcessOfAnotherProgram()
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        if (!QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().isEmpty())
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
        if (!name.isEmpty() && name != "miltea")
            return pid;
    }
    return 0;
}

// The number of a process that has ended: it names no running copy.
qint64 endedProcess()
{
    QProcess gone;
    gone.start("sleep", {"60"});
    if (!gone.waitForStarted())
        return 0;
    const qint64 pid = gone.processId();
    gone.kill();
    gone.waitForFinished(-1);
    return pid;
}

// The lock file the older program left for a copy of this computer that has ended.
QByteArray olderLockOfEndedCopy(qint64 pid)
{
    return QByteArray::number(pid) + "\nmiltea\n" + QSysInfo::machineHostName().toUtf8() + "\n";
}

// The office's shared folder in dir: root's, of that group (the office's group 5000, or root's,
// which the office's users are not in), with that mode, in a folder anyone may pass through.
// "" where this test cannot start copies as the office's users (why tells).
QString officeFolder(const QTemporaryDir& dir, int mode, QString* why, int group = 5000)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("only the administrator may start the program as other users");
        return {};
    }
    if (QStandardPaths::findExecutable("setpriv").isEmpty()) {
        *why = QStringLiteral("setpriv is not installed");
        return {};
    }
    const QString office = dir.filePath(QStringLiteral("事務所"));
    const QByteArray name = QFile::encodeName(office);
    if (::chmod(QFile::encodeName(dir.path()).constData(), 0755) != 0 || !QDir().mkdir(office)
        || ::chown(name.constData(), 0, gid_t(group)) != 0 || ::chmod(name.constData(), mode_t(mode)) != 0) {
        *why = QStringLiteral("the office's folder cannot be made");
        return {};
    }
    return office;
}

// The projects the copies added in the office's folder: the users who added them, in order.
QStringList projectsIn(const QString& office)
{
    const auto restore = qScopeGuard([earlier = AppFolder()] { SetAppFolder(earlier); });
    SetAppFolder(office);
    QStringList projects;
    for (const db::Row& row : db::Database("kakunin").select("SELECT Kouji FROM GAIYOU ORDER BY Kouji"))
        projects << row.text("Kouji");
    db::Database::closeAll();
    return projects;
}

// A colleague's lock file that an older version left: "older" the older program's for a copy
// that died, under umask 022 (0644, the office's group); "earlier" an earlier version's for a
// copy that died, and "earlier, quit" one that quit, in a folder whose group the colleague is
// not in (0664, the colleague's own group).
bool leaveOlderLock(const QString& lock, uint colleague, const QString& left = QStringLiteral("older"))
{
    writeFile(lock, left == "earlier, quit" ? QByteArray() : olderLockOfEndedCopy(endedProcess()));
    const QByteArray name = QFile::encodeName(lock);
    const bool older = left == "older";
    return ::chown(name.constData(), colleague, older ? 5000 : colleague) == 0
        && ::chmod(name.constData(), older ? 0644 : 0664) == 0;
}
} // namespace

// A lock no running copy holds is taken: the start goes on without a word where its file names
// no copy, one of this computer that has ended or a process that has its number since, and a second
// start on the same data is refused. A file naming a copy on another computer that did not
// quit is told first, with the choice to start anyway; one naming a copy of this computer that
// runs refuses as a lock held does.
void StartupTest::lockLeftBehindIsTakenOver()
{
    QFETCH(QString, lock);
    QFETCH(int, answer);
    TestApp app(false);
    const QString path = app.path("miltea.lock");
    qint64 pid = endedProcess();
    if (lock == "other" && (pid = runningProcessOfAnotherProgram()) == 0)
        QSKIP("no process here whose program cannot be read");
    QByteArray named = olderLockOfEndedCopy(pid);
    if (lock == "nameless")
        named.clear();
    else if (lock == "another computer")
        named = "4711\nmiltea\n事務所-PC2\n\n\ntanaka\n2026-12-01T08:30:00+09:00\n";
    else if (lock == "another computer, older")
        named = "4711\nmiltea\n事務所-PC2\n";
    else if (lock == "running" || lock == "a later process") // this test's own, as a copy of this computer writes it
        named = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
            + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
            + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
            + QSysInfo::bootUniqueId() + "\nsuzuki\n"
            + (lock == "running" ? QDateTime::currentDateTime() : QDateTime::currentDateTime().addDays(-1))
                  .toOffsetFromUtc(9 * 3600)
                  .toString(Qt::ISODate)
                  .toLatin1()
            + '\n';
    writeFile(path, named);
    if (answer != 0)
        Prompt::queueAnswer(answer);
    const QString since = QDateTime::fromString(QStringLiteral("2026-12-01T08:30:00+09:00"), Qt::ISODate)
                              .toLocalTime()
                              .toString(QStringLiteral("yyyy/MM/dd HH:mm"));

    SingleInstance guard(app.folder());
    const bool runs = CheckSingleInstance(guard);
    QVERIFY(!cp932::decode(readFile(app.path("e-mail.log"))).contains(QStringLiteral("エラーコード：-303")));
    if (lock == "running") {
        QVERIFY(!runs);
        QCOMPARE(Prompt::last().text, QStringLiteral("既にシステムは起動されています。\nコンピューター「%1」でユーザー「suzuki」が "
                                                     "%2 から使用しています。\n"
                                                     "そのコンピューターでシステムを終了してから起動してください。")
                                          .arg(QSysInfo::machineHostName(),
                                               QDateTime::fromString(QString::fromLatin1(named.split('\n').value(6)), Qt::ISODate)
                                                   .toLocalTime()
                                                   .toString(QStringLiteral("yyyy/MM/dd HH:mm"))));
        QCOMPARE(readFile(path), named);
        return;
    }
    if (answer == 0) {
        QCOMPARE(Prompt::asked().size(), 0);
    } else {
        QCOMPARE(Prompt::asked().size(), 1);
        const PromptRecord asked = Prompt::last();
        const QString where = lock == "another computer" ? QStringLiteral("コンピューター「事務所-PC2」でユーザー「tanaka」が %1 から").arg(since)
                                                         : QStringLiteral("コンピューター「事務所-PC2」で");
        QCOMPARE(asked.text, QStringLiteral("他のコンピューターでシステムが終了されていません。\n%1使用しています。\n"
                                            "そのコンピューターでシステムが動いていないときだけ起動してください。\n起動しますか？")
                                 .arg(where));
        QCOMPARE(asked.title, QStringLiteral("確認画面"));
        QCOMPARE(asked.buttons, (QList<int>{msg::Yes, msg::No}));
        QCOMPARE(asked.defaultAnswer, int(msg::No));
    }
    if (answer == msg::No) { // the file as it was, for the next start to ask again
        QVERIFY(!runs);
        QVERIFY(!guard.heldElsewhere() && guard.error() == 0); // the program ends as a refused start does
        QCOMPARE(readFile(path), named);
        SingleInstance next(app.folder());
        QVERIFY(!next.acquire() && next.namesAnotherComputer());
        return;
    }
    QVERIFY(runs);
    QVERIFY2(readFile(path).contains(QSysInfo::machineHostName().toUtf8()), readFile(path).constData());
    SingleInstance second(app.folder());
    QVERIFY(!CheckSingleInstance(second));
    QCOMPARE(Prompt::last().text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("既にシステムは起動されています。"));
    QVERIFY2(holderLine(Prompt::last().text).contains(QStringLiteral("「%1」").arg(QSysInfo::machineHostName())),
             qPrintable(Prompt::last().text));
}

// On a file system that takes no locks the program starts as it always did, the lock file
// alone telling who runs: a second start is refused naming the running copy, a file left by a
// copy that ended is taken over, once the copy ends the next start goes on, and a file naming
// a copy on another computer is told before it is taken over.
void StartupTest::folderWithoutLocksKeepsOneCopy()
{
    TestApp app(false);
    SingleInstance::setLocksUnsupportedForTests(true);
    const auto restore = qScopeGuard([] { SingleInstance::setLocksUnsupportedForTests(false); });
    writeFile(app.path("miltea.lock"), olderLockOfEndedCopy(endedProcess()));
    {
        SingleInstance guard(app.folder());
        QVERIFY(CheckSingleInstance(guard));
        QCOMPARE(Prompt::asked().size(), 0);
        SingleInstance second(app.folder());
        QVERIFY(!CheckSingleInstance(second));
        QCOMPARE(Prompt::last().text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("既にシステムは起動されています。"));
        QVERIFY(Prompt::last().text.contains(QSysInfo::machineHostName()));
    }
    Prompt::reset();
    {
        SingleInstance after(app.folder());
        QVERIFY(CheckSingleInstance(after));
        QCOMPARE(Prompt::asked().size(), 0);
    }
    // a copy on another computer that did not quit may run there: told, and not started unless
    // the user says so
    const QByteArray another = "4711\nmiltea\n事務所-PC2\n";
    writeFile(app.path("miltea.lock"), another);
    SingleInstance asked(app.folder());
    QVERIFY(!CheckSingleInstance(asked));
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("確認画面"));
    QCOMPARE(readFile(app.path("miltea.lock")), another);
    Prompt::queueAnswer(msg::Yes);
    QVERIFY(CheckSingleInstance(asked));
    QVERIFY(readFile(app.path("miltea.lock")).contains(QSysInfo::machineHostName().toUtf8()));
}

void StartupTest::lockThatCannotBeTakenStopsTheStart_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("cause");
    QTest::newRow("a folder in its place") << "folder" << QStringLiteral("同じ名前のフォルダがあります。");
    QTest::newRow("a pipe in its place") << "pipe" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("left by a copy that died, immutable") << "immutable" << QStringLiteral("書き込む権限がありません。");
    QTest::newRow("a file naming no copy, immutable") << "nameless immutable" << QStringLiteral("書き込む権限がありません。");
    // the file it names, a user's, is neither written nor cut
    QTest::newRow("a link to a user's file in its place") << "link to a file" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("a link to nothing in its place") << "link to nothing" << QStringLiteral("通常のファイルではありません。");
}

// No copy may run without the lock: one that cannot take it does not start, and tells which
// file and why, as it tells a database it cannot open; the log keeps it.
void StartupTest::lockThatCannotBeTakenStopsTheStart()
{
    QFETCH(QString, lock);
    QFETCH(QString, cause);
    TestApp app(false);
    const QString path = app.path("miltea.lock");
    QString why;
    QTemporaryDir elsewhere;
    const QString linked = elsewhere.filePath(QStringLiteral("顧客.csv"));
    if (lock == "folder" || lock == "pipe") {
        if (!intheway::make(lock, path, &why))
            QSKIP(qPrintable(why));
    } else if (lock.startsWith(QLatin1String("link"))) {
        if (lock == "link to a file")
            writeFile(linked, "the user's rows\r\n");
        QVERIFY(QFile::link(linked, path));
    } else {
        writeFile(path, lock.startsWith("nameless") ? QByteArray() : olderLockOfEndedCopy(endedProcess()));
    }
    const bool immutable = lock.endsWith(QLatin1String("immutable"));
    if (immutable && QProcess::execute("chattr", {"+i", path}) != 0)
        QSKIP("files cannot be made immutable here");
    const auto mutableAgain = qScopeGuard([&] {
        if (immutable)
            QProcess::execute("chattr", {"-i", path});
    });
    const QString before = intheway::standingOf(path);

    SingleInstance guard(app.folder());
    QVERIFY(!CheckSingleInstance(guard));
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("ロックファイル「%1」を使えません。　処理を中断します。\n%2")
                                      .arg(QDir::toNativeSeparators(path), cause));
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    QCOMPARE(Prompt::last().style, msg::OkOnly | msg::Critical);
    QCOMPARE(intheway::standingOf(path), before);
    QCOMPARE(QDir(app.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"e-mail.log", "miltea.lock"}));
    if (lock.startsWith(QLatin1String("link"))) {
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 lock == "link to a file" ? QStringList{QStringLiteral("顧客.csv")} : QStringList());
        if (lock == "link to a file")
            QCOMPARE(readFile(linked), QByteArray("the user's rows\r\n"));
    }
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-303")) && log.contains("miltea.lock"), qPrintable(log));
}

// A copy that runs holds the lock however it was started; a second start is told on which
// computer, by whom and since when it runs. Killed, it holds nothing more.
void StartupTest::runningCopyIsNamed()
{
    TestApp app(false);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    Copy running(app.folder());
    QCOMPARE(running.told(), QStringLiteral("runs"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(60);

    SingleInstance second(app.folder());
    QVERIFY(!CheckSingleInstance(second));
    const PromptRecord rec = Prompt::last();
    QCOMPARE(rec.title, QStringLiteral("警告"));
    QCOMPARE(rec.style, 0); // OK only, no icon
    const QString line = holderLine(rec.text);
    QVERIFY2(line.contains(QStringLiteral("「%1」").arg(QSysInfo::machineHostName()))
                 && line.contains(QStringLiteral("「%1」").arg(userName())),
             qPrintable(rec.text));
    static const QRegularExpression time(QStringLiteral("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d"));
    const QDateTime since = QDateTime::fromString(time.match(line).captured(), QStringLiteral("yyyy/MM/dd HH:mm"));
    QVERIFY2(since >= before && since <= after, qPrintable(rec.text));

    running.kill();
    SingleInstance after_(app.folder());
    QVERIFY(CheckSingleInstance(after_));
    QCOMPARE(Prompt::asked().size(), 1);
}

void StartupTest::copiesOfColleaguesOnOneFolder_data()
{
    QTest::addColumn<QString>("umask");
    QTest::addColumn<int>("folderMode");  // the office's folder, root's
    QTest::addColumn<int>("folderGroup"); // the office's group 5000, or root's, which the users are not in
    // what the colleague left: a copy "killed" as a crash kills it, one that "quit", or a lock
    // file an older version left (see leaveOlderLock)
    QTest::addColumn<QString>("left");
    QTest::newRow("umask 022") << "022" << 02775 << 5000 << "killed";
    QTest::newRow("umask 002") << "002" << 02775 << 5000 << "killed";
    // the file is made in the user's own group, then given the folder's
    QTest::newRow("umask 022, a group folder without setgid") << "022" << 0775 << 5000 << "killed";
    QTest::newRow("umask 022, the older program's lock") << "022" << 02775 << 5000 << "older";
    // only a file's owner may replace or remove it in a sticky folder
    QTest::newRow("umask 022, a sticky group folder, killed") << "022" << 03775 << 5000 << "killed";
    QTest::newRow("umask 022, a sticky group folder, quit") << "022" << 03775 << 5000 << "quit";
    QTest::newRow("umask 022, the older program's lock, a sticky folder") << "022" << 03775 << 5000 << "older";
    QTest::newRow("umask 022, a world-writable sticky folder, killed") << "022" << 01777 << 0 << "killed";
    QTest::newRow("umask 022, a world-writable sticky folder, quit") << "022" << 01777 << 0 << "quit";
    QTest::newRow("umask 077, a world-writable sticky folder, quit") << "077" << 01777 << 0 << "quit";
    QTest::newRow("an earlier version's lock, a world-writable sticky folder, killed")
        << "022" << 01777 << 0 << "earlier";
    QTest::newRow("an earlier version's lock, a world-writable sticky folder, quit")
        << "022" << 01777 << 0 << "earlier, quit";
}

// Two users of one office start the program from its shared folder. Whatever a colleague's copy
// left (killed as a crash kills it, quit, a lock file an older version left), the other takes
// the lock, and nothing lets the colleague start beside the other's copy; once the other quits
// the colleague runs, and the file serves whoever may write the folder from then on.
void StartupTest::copiesOfColleaguesOnOneFolder()
{
    QFETCH(QString, umask);
    QFETCH(int, folderMode);
    QFETCH(int, folderGroup);
    QFETCH(QString, left);
    QTemporaryDir dir;
    QString why;
    const QString office = officeFolder(dir, folderMode, &why, folderGroup);
    if (office.isEmpty())
        QSKIP(qPrintable(why));
    const QString lock = office + QStringLiteral("/miltea.lock");
    constexpr uint colleague = 4343, other = 4242;

    if (left == "killed" || left == "quit") {
        Copy colleagues(office, colleague, umask);
        QCOMPARE(colleagues.told(), QStringLiteral("runs"));
        if (left == "killed")
            colleagues.kill();
        else
            colleagues.end();
    } else {
        QVERIFY(leaveOlderLock(lock, colleague, left));
    }

    Copy others(office, other, umask);
    QCOMPARE(others.told(), QStringLiteral("runs"));
    Copy again(office, colleague, umask);
    const QString refused = again.told();
    // a file the other may neither write nor replace names the colleague's older copy: the
    // refusal names no one
    const bool shared = (left == "older" || left.startsWith("earlier")) && (folderMode & S_ISVTX);
    if (shared)
        QCOMPARE(refused, QStringLiteral("既にシステムは起動されています。"));
    else
        QVERIFY2(holderLine(refused).contains(QStringLiteral("「%1」").arg(QSysInfo::machineHostName()))
                     && holderLine(refused).contains(QStringLiteral("「%1」").arg(other)),
                 qPrintable(refused));

    others.end();
    Copy afterwards(office, colleague, umask);
    QCOMPARE(afterwards.told(), QStringLiteral("runs"));
    // any member of the group may take it in turn, in a world-writable folder anyone
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(lock).constData(), &st), 0);
    if (folderGroup == 5000)
        QCOMPARE(st.st_gid, gid_t(5000));
    QCOMPARE(int(st.st_mode & 0777), (folderMode & S_IWOTH) ? 0666 : int(0660 | (st.st_mode & 0004)));
    afterwards.end();
    Copy last(office, other, umask);
    QCOMPARE(last.told(), QStringLiteral("runs"));
}

void StartupTest::filesMadeInTheOfficeFolderServeEveryMember_data()
{
    QTest::addColumn<QString>("umask");
    QTest::addColumn<int>("folderMode"); // the office's folder, root's
    QTest::addColumn<int>("folderGroup"); // the office's group 5000, or root's, which the users are not in
    QTest::newRow("umask 022, a group folder with setgid") << "022" << 02775 << 5000;
    QTest::newRow("umask 002, a group folder with setgid") << "002" << 02775 << 5000;
    QTest::newRow("umask 022, a group folder without setgid") << "022" << 0775 << 5000;
    QTest::newRow("umask 022, a world-writable sticky folder") << "022" << 01777 << 0;
    QTest::newRow("umask 077, a world-writable sticky folder") << "077" << 01777 << 0;
    QTest::newRow("umask 022, a world-writable folder") << "022" << 0777 << 0;
    QTest::newRow("umask 077, a world-writable folder") << "077" << 0777 << 0;
}

// The first member of the office to start makes the databases, the error log and the lock
// file in the shared folder under their own umask: each is the folder's group's and readable
// and writable by it, in a folder anyone may write anyone's, so the next member starts without
// a word, saves and has faults logged.
void StartupTest::filesMadeInTheOfficeFolderServeEveryMember()
{
    QFETCH(QString, umask);
    QFETCH(int, folderMode);
    QFETCH(int, folderGroup);
    QTemporaryDir dir;
    QString why;
    const QString office = officeFolder(dir, folderMode, &why, folderGroup);
    if (office.isEmpty())
        QSKIP(qPrintable(why));
    const bool everyone = folderMode & S_IWOTH;
    {
        Copy first(office, 4343, umask, {}, {}, true);
        QCOMPARE(first.told(), QStringLiteral("runs"));
        first.end();
    }
    QStringList made = QDir(office).entryList({"*.db"}, QDir::Files);
    QCOMPARE(made.size(), db::knownDatabases().size());
    made << "e-mail.log" << "miltea.lock";
    for (const QString& file : made) {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(office + '/' + file).constData(), &st), 0);
        // (in a world-writable folder of a group the member is not in, their own)
        QVERIFY2(st.st_uid == 4343 && st.st_gid == gid_t(everyone ? 4343 : 5000), qPrintable(file));
        QVERIFY2(int(st.st_mode & 07777) == (everyone ? 0666 : (0666 & ~int(umask.toUInt(nullptr, 8))) | 0660),
                 qPrintable(file));
    }

    Copy next(office, 4242, "022", {}, {}, true);
    QCOMPARE(next.told(), QStringLiteral("runs"));
    next.end();
    QCOMPARE(projectsIn(office), QStringList({"4242", "4343"}));
    const QString log = cp932::decode(readFile(office + "/e-mail.log"));
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-300 4343")) && log.contains(QStringLiteral("エラーコード：-300 4242")),
             qPrintable(log));
}

void StartupTest::databasesAMemberMayNotWriteAreToldAtTheStart_data()
{
    QTest::addColumn<QString>("changed"); // what the administrator changed after the first start
    QTest::newRow("kakunin.db made read-only (0644)") << "file";
    QTest::newRow("the folder made to take no new files (2755)") << "folder";
}

// A member who may not write the databases (an administrator's change) is told so as the
// program starts, with each file and the cause, not only at the first save; the program runs
// on. Once the files take writes again, the next save goes through on the databases opened at
// the start.
void StartupTest::databasesAMemberMayNotWriteAreToldAtTheStart()
{
    QFETCH(QString, changed);
    QTemporaryDir dir;
    QString why;
    const QString office = officeFolder(dir, 02775, &why);
    if (office.isEmpty())
        QSKIP(qPrintable(why));
    {
        Copy first(office, 4343, "022", {}, {}, true);
        QCOMPARE(first.told(), QStringLiteral("runs"));
        first.end();
    }
    const QByteArray kakunin = QFile::encodeName(office + QStringLiteral("/kakunin.db"));
    const QByteArray folder = QFile::encodeName(office);
    QStringList refused;
    if (changed == "file") {
        QCOMPARE(::chmod(kakunin.constData(), 0644), 0);
        refused << office + QStringLiteral("/kakunin.db");
    } else {
        QCOMPARE(::chmod(folder.constData(), 02755), 0);
        for (const QString& name : db::Database::allNames())
            if (name != QLatin1String("postdb")) // only read
                refused << office + '/' + name + QStringLiteral(".db");
    }

    Copy next(office, 4242, "022", {}, {}, true);
    QCOMPARE(next.told(), QStringLiteral("データベースファイルに書き込めません。　登録や変更は保存できません。\n")
                              + refused.join(QStringLiteral("\n書き込む権限がありません。\n"))
                              + QStringLiteral("\n書き込む権限がありません。\n書き込む権限がありません。"));
    QCOMPARE(::chmod(kakunin.constData(), 0664), 0);
    QCOMPARE(::chmod(folder.constData(), 02775), 0);
    QCOMPARE(next.savesAgain(), QStringLiteral("saved"));
    next.end();
    QCOMPARE(projectsIn(office), QStringList({"4242", "4343"}));
}

void StartupTest::journalOfAColleaguesKilledWriteShutsNoOneOut_data()
{
    QTest::addColumn<int>("mode");           // the office's folder
    QTest::addColumn<bool>("ownersAlone");   // the journal made the killed copy's user's alone (0644)
    QTest::newRow("a world-writable sticky folder") << 01777 << false;
    QTest::newRow("a sticky group folder") << 03775 << false;
    QTest::newRow("a journal only its owner may write") << 01777 << true;
}

// A colleague's copy killed inside a write leaves the database's journal, which only its owner
// may remove from a sticky folder. Every other user who may write the database starts on it (the
// killed write undone) and saves, again and again, before and after its owner comes back. Where
// the journal is its owner's alone, the others are told which file of which user stops them, not
// that the disk failed, until its owner's start ends it.
void StartupTest::journalOfAColleaguesKilledWriteShutsNoOneOut()
{
    QFETCH(int, mode);
    QFETCH(bool, ownersAlone);
    QTemporaryDir dir;
    QString why;
    const QString office = officeFolder(dir, mode, &why);
    if (office.isEmpty())
        QSKIP(qPrintable(why));
    const QString journal = office + QStringLiteral("/kakunin.db-journal");
    {
        Copy killed(office, 4242, "022", {}, {QStringLiteral("%1=1").arg(KilledInAWriteVariable)}, true);
        QCOMPARE(killed.told(), QStringLiteral("runs"));
        QCOMPARE(killed.told(), QStringLiteral("writing"));
        killed.kill();
    }
    QVERIFY(QFileInfo(journal).size() > 0);
    QCOMPARE(QFileInfo(journal).ownerId(), 4242u);
    if (ownersAlone) {
        QCOMPARE(::chmod(QFile::encodeName(journal).constData(), 0644), 0);
        Copy other(office, 4343, "022", {}, {}, true);
        QCOMPARE(other.told(), QStringLiteral("データベースファイル「%1/kakunin.db」を開けません。　処理を中断します。\n"
                                              "ジャーナルファイル「%2」はユーザー「4242」のもので、書き換えられません。　"
                                              "そのユーザーがシステムを起動すると使えるようになります。")
                                   .arg(office, journal));
    }
    QStringList saved = {"4242"};
    for (const uint user : ownersAlone ? QList<uint>{4242, 4343} : QList<uint>{4343, 4444, 4242, 4343}) {
        Copy next(office, user, "022", {}, {}, true);
        QCOMPARE(next.told(), QStringLiteral("runs"));
        QCOMPARE(next.savesAgain(), QStringLiteral("saved"));
        next.end();
        saved << QString::number(user) << QString::number(user);
    }
    saved.sort();
    QCOMPARE(projectsIn(office), saved);
}

void StartupTest::folderReplacedUnderARunningCopy_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("change"); // what is done to the folder while the first copy runs
    QTest::newRow("put back from a copy") << 02775 << "copied back";
    QTest::newRow("put back from a copy, a world-writable sticky folder") << 01777 << "copied back";
    QTest::newRow("moved away") << 02775 << "moved away";
    QTest::newRow("its lock file removed") << 02775 << "lock removed";
}

// The office's folder moved away and put back from a copy without the lock file (or the lock
// file removed) while a copy runs on it: a second copy may start there, and the first writes
// nothing more, neither there nor into the folder moved away; it tells why at each save.
void StartupTest::folderReplacedUnderARunningCopy()
{
    QFETCH(int, mode);
    QFETCH(QString, change);
    QTemporaryDir dir;
    QString why;
    const QString office = officeFolder(dir, mode, &why);
    if (office.isEmpty())
        QSKIP(qPrintable(why));
    const QString away = dir.filePath(QStringLiteral("事務所.old"));
    Copy first(office, 4242, "022", {}, {}, true);
    QCOMPARE(first.told(), QStringLiteral("runs"));
    if (change == "lock removed") {
        QVERIFY(QFile::remove(SingleInstance::lockPathFor(office)));
    } else {
        QVERIFY(QDir().rename(office, away));
        if (change == "copied back") {
            QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), away, office}), 0);
            QVERIFY(QFile::remove(SingleInstance::lockPathFor(office)));
        }
    }
    const QString refusal = change == "lock removed"
        ? QStringLiteral("ロックファイル「%1」はシステムの起動後に削除されたか、置き換えられました。　")
              .arg(SingleInstance::lockPathFor(office))
        : QStringLiteral("フォルダ「%1」はシステムの起動後に移動されたか、置き換えられました。　").arg(office);
    const QString told = refusal + QStringLiteral("保存できません。システムを終了してから起動し直してください。");
    QStringList saved = {"4242"};
    if (change != "moved away") {
        Copy second(office, 4343, "022", {}, {}, true);
        QCOMPARE(second.told(), QStringLiteral("runs"));
        QCOMPARE(first.savesAgain(), told);
        QCOMPARE(first.savesAgain(), told);
        QCOMPARE(second.savesAgain(), QStringLiteral("saved"));
        second.end();
        saved << "4343" << "4343";
    } else {
        QCOMPARE(first.savesAgain(), told);
    }
    first.end();
    if (QFileInfo::exists(office))
        QCOMPARE(projectsIn(office), saved);
    if (QFileInfo::exists(away))
        QCOMPARE(projectsIn(away), QStringList({"4242"}));
}

void StartupTest::aColleaguesLinkInTheOfficeFolderIsNotFollowed_data()
{
    QTest::addColumn<QString>("name");     // the file of the office's folder made a link
    QTest::addColumn<uint>("linkOwner");   // 4343 a colleague, 4242 the member who starts
    QTest::addColumn<bool>("there");       // the file it names is there (the member's, 0600)
    QTest::addColumn<QString>("told");     // what the member is told at the start ("runs": nothing)
    const QString log = QStringLiteral("エラーログに書き込めません。エラーは記録されません。\n%1/e-mail.log\n"
                                       "ほかのユーザーが置いたリンクです。");
    QTest::newRow("e-mail.log, a colleague's link to the member's file") << "e-mail.log" << 4343u << true << log;
    QTest::newRow("e-mail.log, a colleague's link to no file yet") << "e-mail.log" << 4343u << false << log;
    QTest::newRow("e-mail.log, the member's own link") << "e-mail.log" << 4242u << true << "runs";
    // the folder the program is started in is the user's choice, whoever's link leads there
    QTest::newRow("the office's folder reached through a colleague's link") << "" << 4343u << true << "runs";
    QTest::newRow("kakunin.db, a colleague's link to no file yet")
        << "kakunin.db" << 4343u << false
        << QStringLiteral("データベースファイル「%1/kakunin.db」を開けません。　処理を中断します。\n"
                          "ほかのユーザーが置いたリンクです。");
}

// A member of the office puts a link in the shared folder (2775) under the name of a file the
// program writes there, naming a colleague's private file (0600 in a 0700 folder) or a name
// there not yet taken: the colleague's start follows none of it, tells which file and why, and
// leaves the private folder as it was. A member's own link is followed.
void StartupTest::aColleaguesLinkInTheOfficeFolderIsNotFollowed()
{
    QFETCH(QString, name);
    QFETCH(uint, linkOwner);
    QFETCH(bool, there);
    QFETCH(QString, told);
    QTemporaryDir dir;
    QString why;
    const QString office = officeFolder(dir, 02775, &why);
    if (office.isEmpty())
        QSKIP(qPrintable(why));
    if (name.isEmpty()) {
        const QString entrance = office + QStringLiteral("/入口");
        QVERIFY(QFile::link(office, entrance));
        QCOMPARE(::lchown(QFile::encodeName(entrance).constData(), linkOwner, 5000), 0);
        Copy member(entrance, 4242, "022", {}, {}, true);
        QCOMPARE(member.told(), told);
        member.end();
        QCOMPARE(projectsIn(office), QStringList{"4242"});
        return;
    }
    const QString own = dir.filePath(QStringLiteral("private"));
    QVERIFY(QDir().mkdir(own) && ::chown(QFile::encodeName(own).constData(), 4242, 4242) == 0
            && ::chmod(QFile::encodeName(own).constData(), 0700) == 0);
    const QString named = own + '/' + name;
    if (there) {
        writeFile(named, "private\n");
        QVERIFY(::chown(QFile::encodeName(named).constData(), 4242, 4242) == 0
                && ::chmod(QFile::encodeName(named).constData(), 0600) == 0);
    }
    const QString link = office + '/' + name;
    QVERIFY(QFile::link(named, link));
    QCOMPARE(::lchown(QFile::encodeName(link).constData(), linkOwner, 5000), 0);

    Copy member(office, 4242, "022", {}, {}, true);
    QCOMPARE(member.told(), told.contains(QLatin1String("%1")) ? told.arg(office) : told);
    member.end();

    QCOMPARE(QFileInfo(link).symLinkTarget(), named);
    if (linkOwner == 4242) {
        QVERIFY2(readFile(named).startsWith("private\n") && cp932::decode(readFile(named)).contains(QStringLiteral("エラーコード：-300 4242")),
                 readFile(named).constData());
        return;
    }
    QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             there ? QStringList{name} : QStringList());
    if (there)
        QCOMPARE(readFile(named), QByteArray("private\n"));
}

void StartupTest::anOfficeFolderTheUserMayNotWriteIsTold_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("earlierCopy"); // the per-user folder holds the databases an earlier version copied there
    QTest::newRow("いいえ: the program ends") << QStringLiteral("いいえ") << false;
    QTest::newRow("はい: the user's own folder, without the office's data") << QStringLiteral("はい") << false;
    QTest::newRow("いいえ, an earlier copy in the user's folder: kept as it is") << QStringLiteral("いいえ") << true;
    QTest::newRow("はい, an earlier copy in the user's folder: told, worked on") << QStringLiteral("はい") << true;
}

// The office's folder that holds the program is 0755 of the member who unpacked it and first
// started it (umask 022): a colleague's start tells, before anything is copied, that the folder
// takes no new files and why, that its databases are not used and in which folder the
// colleague would work, and asks. いいえ ends with nothing made; はい starts in the colleague's
// per-user folder, with the shipped files and databases of its own (never a copy of the
// office's), and the office's folder stays as it was. Where that folder already holds
// databases (an earlier version copied the office's there without a word, and the office went
// on without them), the question says so, with the time of the latest change among them (the
// shipped postcode data aside), so that the colleague knows they are not the office's; nothing
// of them is removed, and はい works on them.
void StartupTest::anOfficeFolderTheUserMayNotWriteIsTold()
{
    QFETCH(QString, answer);
    QFETCH(bool, earlierCopy);
    QTemporaryDir dir;
    QString why;
    const QString office = officeFolder(dir, 0755, &why);
    if (office.isEmpty())
        QSKIP(qPrintable(why));
    QCOMPARE(::chown(QFile::encodeName(office).constData(), 4242, 4242), 0);
    writeFile(office + QStringLiteral("/MANUAL/main.html"), "shipped");
    const auto startAsTheOwner = [&] {
        Copy owner(office, 4242, "022", {}, {}, true);
        QCOMPARE(owner.told(), QStringLiteral("runs"));
        owner.end();
    };
    startAsTheOwner();
    const QString home = dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkdir(home) && ::chown(QFile::encodeName(home).constData(), 4343, 4343) == 0);
    const QString data = home + QStringLiteral("/miltea");
    QString question = QStringLiteral("フォルダ「%1」には新しいファイルを作れません。　書き込む権限がありません。\n"
                                      "このフォルダのデータベースは使わずに、ユーザーごとのフォルダ「%2」で作業します。　"
                                      "そのフォルダで登録や変更をした内容は、ほかのユーザーには見えません。\n起動しますか？")
                           .arg(office, data);
    QMap<QString, QByteArray> copied; // the per-user folder's files as the earlier version left them
    if (earlierCopy) {
        QVERIFY(QDir().mkdir(data) && ::chown(QFile::encodeName(data).constData(), 4343, 4343) == 0);
        const auto at = [](const QDateTime& when) {
            return timespec{time_t(when.toSecsSinceEpoch()), 0};
        };
        for (const QString& file : QDir(office).entryList({QStringLiteral("*.db")}, QDir::Files)) {
            const QString copy = data + u'/' + file;
            QVERIFY(QFile::copy(office + u'/' + file, copy));
            // changed last: optiondata.db; the shipped postcode data, newer, is no one's work
            const QDateTime changed = file == QLatin1String("optiondata.db") ? QDateTime(QDate(2026, 11, 20), QTime(9, 15))
                                      : file == QLatin1String("postdb.db")   ? QDateTime(QDate(2026, 12, 1), QTime(10, 0))
                                                                             : QDateTime(QDate(2026, 11, 2), QTime(8, 0));
            const timespec times[2] = {at(changed), at(changed)};
            QVERIFY(::chown(QFile::encodeName(copy).constData(), 4343, 4343) == 0
                    && ::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0) == 0);
            copied[file] = readFile(copy);
        }
        QVERIFY(copied.contains(QStringLiteral("kakunin.db")) && copied.contains(QStringLiteral("postdb.db")));
        startAsTheOwner(); // the office goes on
        question = QStringLiteral("フォルダ「%1」には新しいファイルを作れません。　書き込む権限がありません。\n"
                                  "このフォルダのデータベースは使わずに、ユーザーごとのフォルダ「%2」にある以前のデータベース"
                                  "（最後の更新は 2026/11/20 09:15）で作業します。　"
                                  "このフォルダのデータベースとは別のもので、このフォルダで登録や変更をした内容は入っていません。　"
                                  "そのフォルダで登録や変更をした内容は、ほかのユーザーには見えません。\n起動しますか？")
                       .arg(office, data);
    }
    const QStringList before = QDir(office).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    Copy colleague(office, 4343, "022", {}, {QLatin1String(FromProgramFolderVariable) + u'=' + answer, QStringLiteral("XDG_DATA_HOME=") + home}, true);
    QCOMPARE(colleague.told(), question);
    if (answer == QStringLiteral("いいえ")) {
        if (earlierCopy) {
            QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), copied.keys());
            for (auto file = copied.cbegin(); file != copied.cend(); ++file)
                QCOMPARE(readFile(data + u'/' + file.key()), file.value());
        } else {
            QVERIFY(!QFileInfo::exists(data));
        }
    } else {
        QCOMPARE(colleague.told(), QStringLiteral("runs"));
        colleague.end();
        QCOMPARE(readFile(data + QStringLiteral("/MANUAL/main.html")), QByteArray("shipped"));
        // its own kakunin.db, not the office's: the earlier copy where there was one
        QCOMPARE(projectsIn(data), earlierCopy ? QStringList({"4242", "4343"}) : QStringList{"4343"});
        for (const QString& file : copied.keys())
            QVERIFY2(QFileInfo::exists(data + u'/' + file), qPrintable(file));
    }
    QCOMPARE(projectsIn(office), earlierCopy ? QStringList({"4242", "4242"}) : QStringList{"4242"});
    QCOMPARE(QDir(office).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

// The office's folder on a read-only mount (here bound read-only over itself): a member's
// start tells that the folder takes no new files because its file system is read-only, not
// that a permission is missing, which the member would look for in vain.
void StartupTest::anOfficeFolderOnAReadOnlyMountIsToldSo()
{
    QTemporaryDir dir;
    QString why;
    const QString office = officeFolder(dir, 02775, &why);
    if (office.isEmpty())
        QSKIP(qPrintable(why));
    {
        Copy first(office, 4242, "022", {}, {}, true);
        QCOMPARE(first.told(), QStringLiteral("runs"));
        first.end();
    }
    const QString home = dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkdir(home) && ::chown(QFile::encodeName(home).constData(), 4242, 4242) == 0);
    intheway::ReadOnlyMount mount;
    if (!mount.mount(office, &why))
        QSKIP(qPrintable(why));

    Copy member(office, 4242, "022", {},
                {QLatin1String(FromProgramFolderVariable) + QStringLiteral("=いいえ"), QStringLiteral("XDG_DATA_HOME=") + home}, true);
    const QString told = member.told();
    QVERIFY2(told.startsWith(QStringLiteral("フォルダ「%1」には新しいファイルを作れません。　読み取り専用のファイルシステムです。\n")
                                 .arg(office)),
             qPrintable(told));
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/miltea")));
}

void StartupTest::copiesStartedAtOnceMakeOneRun_data()
{
    QTest::addColumn<QString>("left"); // "": no lock yet; else a colleague's (see leaveOlderLock)
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("folderGroup");
    QTest::newRow("no lock yet") << "" << 02775 << 5000;
    QTest::newRow("a colleague's lock of the older program") << "older" << 02775 << 5000;
    QTest::newRow("a colleague's lock of the older program, a sticky folder") << "older" << 03775 << 5000;
    QTest::newRow("no lock yet, a world-writable sticky folder") << "" << 01777 << 0;
    QTest::newRow("an earlier version's lock, a world-writable sticky folder") << "earlier" << 01777 << 0;
}

// Several users of the office start the program at the same moment (the lock file new, or one
// they must each put a new file in place of, or share): one copy runs, the others are told it
// does.
void StartupTest::copiesStartedAtOnceMakeOneRun()
{
    QFETCH(QString, left);
    QFETCH(int, folderMode);
    QFETCH(int, folderGroup);
    QTemporaryDir dir;
    QString why;
    const QString office = officeFolder(dir, folderMode, &why, folderGroup);
    if (office.isEmpty())
        QSKIP(qPrintable(why));
    if (!left.isEmpty())
        QVERIFY(leaveOlderLock(office + QStringLiteral("/miltea.lock"), 4343, left));

    const QString startSignal = dir.filePath("start");
    std::vector<std::unique_ptr<Copy>> copies;
    for (uint user : {4343u, 4242u, 4243u, 4244u, 4245u, 4246u, 4247u, 4248u}) // the lock's owner among them
        copies.push_back(std::make_unique<Copy>(office, user, QStringLiteral("022"), startSignal));
    writeFile(startSignal, {});
    QStringList told;
    for (const auto& copy : copies)
        told << copy->told();
    QCOMPARE(told.count(QStringLiteral("runs")), 1);
    // (one sharing the file of a colleague's older copy is named by no line)
    const bool shared = !left.isEmpty() && (folderMode & S_ISVTX);
    for (const QString& answer : told)
        QVERIFY2(answer == QStringLiteral("runs") || !holderLine(answer).isEmpty()
                     || (shared && answer == QStringLiteral("既にシステムは起動されています。")),
                 qPrintable(told.join("\n---\n")));
    QCOMPARE(QDir(office).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"miltea.lock"});
}

void StartupTest::copiesOnComputersWhoseLocksDoNotMeet_data()
{
    QTest::addColumn<QString>("first");  // the computer the first copy runs on ("": this one)
    QTest::addColumn<QString>("ended");  // how it ended before the second starts: "" it runs, "quit", "killed"
    QTest::addColumn<int>("answer");     // the second's answer to the question, 0: none asked
    QTest::newRow("another computer's copy runs, not started") << "PC1" << "" << int(msg::No);
    QTest::newRow("another computer's copy runs, started anyway") << "PC1" << "" << int(msg::Yes);
    QTest::newRow("another computer's copy quit") << "PC1" << "quit" << 0;
    QTest::newRow("another computer's copy killed, started anyway") << "PC1" << "killed" << int(msg::Yes);
    // a copy of this computer reached through another mount: refused as a lock held is
    QTest::newRow("this computer's copy runs") << "" << "" << 0;
}

// One folder reached from two computers through file systems that each keep their own locks
// (sshfs, NFS with local locks, many FUSE file systems): a copy on one never starts beside a
// copy on the other unawares. The lock file that names the first is read, and told with the
// choice to start anyway (a computer gone for good never shuts the office out); answered no, it
// is left as it is. One that the first left as it quit is taken without a word; one naming a
// copy of this computer that runs refuses.
void StartupTest::copiesOnComputersWhoseLocksDoNotMeet()
{
    QFETCH(QString, first);
    QFETCH(QString, ended);
    QFETCH(int, answer);
    TestApp app(false);
    const QString path = app.path("miltea.lock");
    Copy running(app.folder(), 0, {}, {},
                 {QStringLiteral("%1=%2").arg(ComputerVariable, first), QStringLiteral("%1=mount 1").arg(LockTableVariable)});
    QCOMPARE(running.told(), QStringLiteral("runs"));
    const QByteArray named = readFile(path);
    QVERIFY(named.contains(first.isEmpty() ? QSysInfo::machineHostName().toUtf8() : first.toUtf8()));
    if (ended == "quit")
        running.end();
    else if (ended == "killed")
        running.kill();
    if (ended != "quit")
        QCOMPARE(readFile(path), named);

    SingleInstance::setComputerForTests(QStringLiteral("PC2"), QStringLiteral("mount 2"));
    const auto restore = qScopeGuard([] { SingleInstance::setComputerForTests({}, {}); });
    if (first.isEmpty())
        SingleInstance::setComputerForTests({}, QStringLiteral("mount 2"));
    if (answer != 0)
        Prompt::queueAnswer(answer);
    SingleInstance second(app.folder());
    const bool runs = CheckSingleInstance(second);
    if (first.isEmpty()) {
        QVERIFY(!runs);
        QVERIFY2(holderLine(Prompt::last().text).contains(QStringLiteral("「%1」").arg(QSysInfo::machineHostName())),
                 qPrintable(Prompt::last().text));
        QCOMPARE(readFile(path), named);
        return;
    }
    if (answer == 0) {
        QCOMPARE(Prompt::asked().size(), 0);
        QVERIFY(runs);
        return;
    }
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY2(Prompt::last().text.contains(QStringLiteral("コンピューター「PC1」でユーザー「%1」が").arg(userName())),
             qPrintable(Prompt::last().text));
    if (answer == msg::No) {
        QVERIFY(!runs);
        QCOMPARE(readFile(path), named); // read, and left as it is
        return;
    }
    QVERIFY(runs);
    QVERIFY(readFile(path).contains("\nPC2\n"));
    // the first copy quits: the file still names the second, which a third start is told of
    running.end();
    QVERIFY(readFile(path).contains("\nPC2\n"));
    SingleInstance::setComputerForTests(QStringLiteral("PC3"), QStringLiteral("mount 3"));
    SingleInstance third(app.folder());
    QVERIFY(!CheckSingleInstance(third));
    QVERIFY2(Prompt::last().text.contains(QStringLiteral("コンピューター「PC2」")), qPrintable(Prompt::last().text));
}

namespace {
// The environment of a copy on a computer of that name whose locks are those of that mount.
QStringList onComputer(const QString& computer, const QString& mount)
{
    return {QStringLiteral("%1=%2").arg(ComputerVariable, computer), QStringLiteral("%1=%2").arg(LockTableVariable, mount)};
}

// The user's はい to the question whether to start beside another computer's copy: the copies
// given it (answeringYesOn) wait while it is held, and answer together the moment it is given.
class Answer {
public:
    explicit Answer(const QString& file, bool held = true)
        : m_file(file), m_fd(::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (held)
            (void)::flock(m_fd, LOCK_EX);
    }
    ~Answer() { give(); }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    void give()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }
    QString answeringYesOn() const { return QStringLiteral("%1=%2").arg(AnswerYesOnVariable, m_file); }

private:
    QString m_file;
    int m_fd;
};

// The name a copy of that user (0: this test's) names in the lock file.
QString userOf(uint user)
{
    return user == 0 ? userName() : QString::number(user);
}
} // namespace

void StartupTest::computersThatBothStartAnywayRunOneCopy_data()
{
    QTest::addColumn<bool>("atOnce");    // both answer はい at the same moment, or the second later
    QTest::addColumn<int>("folderMode"); // 0: a folder of this test's user, else the office's (root:5000)
    // what the third computer's copy left: a lock file of a copy "killed", or a colleague's of the
    // older program (0644) that each puts a file of its own in place of
    QTest::addColumn<QString>("left");
    QTest::newRow("one after the other") << false << 0 << "killed";
    QTest::newRow("at once") << true << 0 << "killed";
    QTest::newRow("office users, one after the other") << false << 02775 << "killed";
    QTest::newRow("office users, at once, a sticky group folder") << true << 03775 << "killed";
    QTest::newRow("office users, at once, the older program's lock replaced") << true << 02775 << "older";
}

// Two computers whose locks do not meet start while the lock file names a third computer's copy
// that did not quit, and both are asked whether to start anyway. Whether the second answers はい
// after the first runs or at the same moment, one copy runs, and the other is refused naming
// it; once it quits, the other starts without a word.
void StartupTest::computersThatBothStartAnywayRunOneCopy()
{
    QFETCH(bool, atOnce);
    QFETCH(int, folderMode);
    QFETCH(QString, left);
    QTemporaryDir dir;
    QString why;
    const QString folder = folderMode == 0 ? dir.filePath("data") : officeFolder(dir, folderMode, &why);
    if (folderMode == 0)
        QVERIFY(QDir().mkdir(folder));
    if (folder.isEmpty())
        QSKIP(qPrintable(why));
    const QString lock = folder + QStringLiteral("/miltea.lock");
    const bool office = folderMode != 0;
    if (left == "killed") {
        Copy third(folder, office ? 4343 : 0, "022", {}, onComputer("PC0", "mount 3"));
        QCOMPARE(third.told(), QStringLiteral("runs"));
        third.kill();
    } else {
        QVERIFY(leaveOlderLock(lock, 4343));
    }
    const QByteArray named = readFile(lock);

    const QStringList computers{"PC1", "PC2"};
    const QList<uint> users = office ? QList<uint>{4242, 4243} : QList<uint>{0, 0};
    Answer first(dir.filePath("yes 1")), second(dir.filePath("yes 2"));
    const Answer* yes[2] = {&first, atOnce ? &first : &second};
    std::unique_ptr<Copy> copies[2];
    for (int i : {0, 1}) {
        copies[i] = std::make_unique<Copy>(folder, users[i], "022", QString(),
                                           onComputer(computers[i], QStringLiteral("mount %1").arg(i + 1))
                                               << yes[i]->answeringYesOn());
        QVERIFY(copies[i]->asked());
    }
    QCOMPARE(readFile(lock), named);
    first.give();
    QStringList told{copies[0]->told()};
    if (!atOnce) {
        QCOMPARE(told[0], QStringLiteral("runs"));
        second.give();
    }
    told << copies[1]->told();
    QCOMPARE(told.count(QStringLiteral("runs")), 1);
    const int runs = told.indexOf(QStringLiteral("runs")), refused = 1 - runs;
    QVERIFY2(holderLine(told[refused])
                 .startsWith(QStringLiteral("コンピューター「%1」でユーザー「%2」が ").arg(computers[runs], userOf(users[runs]))),
             qPrintable(told[refused]));
    QVERIFY(readFile(lock).contains(QStringLiteral("\n%1\n").arg(computers[runs]).toUtf8()));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"miltea.lock"});

    copies[runs]->end();
    Copy again(folder, users[refused], "022", {}, onComputer(computers[refused], QStringLiteral("mount %1").arg(refused + 1)));
    QCOMPARE(again.told(), QStringLiteral("runs"));
}

void StartupTest::lockNamingAnotherComputerThatStaysAsItIs_data()
{
    QTest::addColumn<int>("folderMode"); // the office's folder, root:5000
    QTest::addColumn<uint>("owner");     // of the lock file an older version left, 0644
    QTest::addColumn<bool>("stays");     // whether the users may neither write nor replace it
    QTest::newRow("a colleague's, a sticky group folder") << 03775 << 4343u << true;
    QTest::newRow("the administrator's, a sticky group folder") << 03775 << 0u << true;
    QTest::newRow("a colleague's, a group folder") << 02775 << 4343u << false;
}

// A lock file an older version left naming a copy on another computer, which the office's users
// may not write: each start asks about that copy. Where they may not put a file of their own in
// its place either, the question names the file and its owner, and tells that removing it ends the
// question; started anyway, the copy runs as the only one, and the next start is asked again
// until the file is removed. Where they may, the start anyway names its copy in the new file.
void StartupTest::lockNamingAnotherComputerThatStaysAsItIs()
{
    QFETCH(int, folderMode);
    QFETCH(uint, owner);
    QFETCH(bool, stays);
    QTemporaryDir dir;
    QString why;
    const QString office = officeFolder(dir, folderMode, &why);
    if (office.isEmpty())
        QSKIP(qPrintable(why));
    const QString lock = office + QStringLiteral("/miltea.lock");
    const QByteArray named = "4711\nmiltea\n事務所-PC2\n";
    writeFile(lock, named);
    QVERIFY(::chown(QFile::encodeName(lock).constData(), owner, 5000) == 0 && ::chmod(QFile::encodeName(lock).constData(), 0644) == 0);
    const QString question =
        QStringLiteral("他のコンピューターでシステムが終了されていません。\nコンピューター「事務所-PC2」で使用しています。\n"
                       "そのコンピューターでシステムが動いていないときだけ起動してください。\n")
        + (stays ? QStringLiteral("ロックファイル「%1」はユーザー「%2」のもので、書き換えられません。　"
                                  "起動するたびにこの確認が表示されます。\n"
                                  "システムを終了してからこのファイルを削除すると、この確認は表示されなくなります。\n")
                       .arg(lock, owner == 0 ? QStringLiteral("root") : QString::number(owner))
                 : QString())
        + QStringLiteral("起動しますか？");

    Copy notStarted(office, 4242, "022"); // いいえ, the default
    QCOMPARE(notStarted.told(), question);
    QCOMPARE(readFile(lock), named);
    {
        const Answer yes(dir.filePath("yes"), false);
        Copy started(office, 4242, "022", {}, {yes.answeringYesOn()});
        QVERIFY(started.asked());
        QCOMPARE(started.told(), QStringLiteral("runs"));
        Copy beside(office, 4243, "022");
        QCOMPARE(beside.told().section(QLatin1Char('\n'), 0, 0), QStringLiteral("既にシステムは起動されています。"));
        started.end();
    }
    Copy next(office, 4243, "022");
    QCOMPARE(next.told(), stays ? question : QStringLiteral("runs"));
    next.end();
    if (stays) { // removed, as it tells
        QVERIFY(QFile::remove(lock));
        Copy afterwards(office, 4243, "022");
        QCOMPARE(afterwards.told(), QStringLiteral("runs"));
    }
}

void StartupTest::programFolderIsNotSteeredByTheEnvironment()
{
    const QString build = ProgramFolder();
    const QByteArray variable = qgetenv("MILTEA_BIN_DIR");
    SetProgramFolder({});
    qputenv("MILTEA_BIN_DIR", "/somewhere/else");
    const QString shipped = ProgramFolder();
    qputenv("MILTEA_BIN_DIR", variable);
    SetProgramFolder(build);
    QCOMPARE(shipped, QCoreApplication::applicationDirPath());
}

void StartupTest::askYesNo_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("yes") << int(msg::Yes) << 0;
    QTest::newRow("no") << int(msg::No) << 1;
    QTest::newRow("default button") << 0 << 1;
}

void StartupTest::askYesNo()
{
    TestApp app(false);
    QFETCH(int, answer);
    QFETCH(int, result);
    if (answer)
        Prompt::queueAnswer(answer);
    QCOMPARE(AskYesNo(QStringLiteral("削除しますか？")), result);
    const PromptRecord rec = Prompt::last();
    QCOMPARE(rec.title, QStringLiteral("確認画面"));
    QCOMPARE(rec.style, 276);
    QCOMPARE(rec.buttons, (QList<int>{msg::Yes, msg::No}));
    QCOMPARE(rec.defaultAnswer, int(msg::No));
}

void StartupTest::noticeAndWarningBoxes()
{
    TestApp app(false);
    Prompt::queueAnswer(msg::Cancel);
    ShowNotice(QStringLiteral("お知らせ"), QStringLiteral("題名"));
    ShowWarning(QStringLiteral("注意"));
    const auto asked = Prompt::asked();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].style, 278);
    QCOMPARE(asked[0].title, QStringLiteral("題名"));
    QCOMPARE(asked[0].buttons, (QList<int>{msg::Cancel, msg::TryAgain, msg::Continue}));
    QCOMPARE(asked[0].defaultAnswer, int(msg::TryAgain));
    QCOMPARE(asked[1].title, QStringLiteral("警告"));
    QCOMPARE(asked[1].text, QStringLiteral("注意"));
}

void StartupTest::logLineInShiftJis()
{
    TestApp app(false);
    const QDateTime when(QDate(2005, 10, 6), QTime(14, 3, 7));
    QCOMPARE(ErrorLogLine(when, -197), QStringLiteral("2005/10/06 14:03:07エラーコード：-197"));
    LogErrorCode(-197);
    const QByteArray bytes = readFile(app.path("e-mail.log"));
    QVERIFY(bytes.endsWith(QByteArray("\x83\x47\x83\x89\x81\x5b\x83\x52\x81\x5b\x83\x68\x81\x46-197\r\n")));
    QCOMPARE(bytes.size(), 19 + 14 + 4 + 2);
}

void StartupTest::logKeepsEarlierLinesAndSigns()
{
    TestApp app(false);
    LogErrorCode(-1);
    LogErrorCode(0);
    LogErrorCode(5);
    const QString text = cp932::decode(readFile(app.path("e-mail.log")));
    const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith(QStringLiteral("エラーコード：-1")));
    QVERIFY(lines[1].endsWith(QStringLiteral("エラーコード：0")));
    QVERIFY(lines[2].endsWith(QStringLiteral("エラーコード：5")));
}

void StartupTest::logLineOnAFullDiskIsWrittenWholeOrNotAtAll_data()
{
    QTest::addColumn<int>("room");      // bytes the disk has left for the line, which needs 44
    QTest::addColumn<bool>("reserved"); // the room is taken first, as where the file system can
    for (const bool reserved : {true, false}) {
        const char* how = reserved ? "" : ", the room not taken first";
        QTest::addRow("room for one byte%s", how) << 1 << reserved;
        QTest::addRow("room ending inside a two-byte character%s", how) << 20 << reserved; // after the time: half of エ
        QTest::addRow("room for all but the line end%s", how) << 42 << reserved;
    }
}

// A disk that fills up under the log: a fault line that does not fit leaves the file as it was
// (no cut line without its end, no half of a two-byte character), and the next line once there
// is room again is a whole line of its own.
void StartupTest::logLineOnAFullDiskIsWrittenWholeOrNotAtAll()
{
    QFETCH(int, room);
    QFETCH(bool, reserved);
    TestApp app(false);
    const QString disk = app.path(QStringLiteral("small"));
    QVERIFY(QDir().mkdir(disk));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=8k") != 0)
        QSKIP(qPrintable(QStringLiteral("no file system can be mounted here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    const auto cleanUp = qScopeGuard([&] {
        SetErrorLogRoomReservedForTests(true);
        SetAppFolder(app.folder());
        ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    });
    SetErrorLogRoomReservedForTests(reserved);
    SetAppFolder(disk);
    // two pages: the log's first, filled but for the room left, and another file's
    const QDateTime when(QDate(2026, 12, 1), QTime(10, 0));
    QByteArray earlier;
    while (earlier.size() < 4096 - room - 200)
        earlier += cp932::encode(ErrorLogLine(when, -300) + QStringLiteral(" 以前の障害\r\n"));
    earlier += QByteArray(4096 - room - earlier.size() - 2, 'x') + "\r\n";
    writeFile(ErrorLogPath(), earlier);
    writeFile(disk + QStringLiteral("/other"), QByteArray(4096, 'o'));
    struct statvfs fs {};
    QVERIFY(::statvfs(QFile::encodeName(disk).constData(), &fs) == 0 && fs.f_bavail == 0);

    LogError(-300, QStringLiteral("full"));
    QCOMPARE(readFile(ErrorLogPath()), earlier);

    QVERIFY(QFile::remove(disk + QStringLiteral("/other")));
    LogError(-301, QStringLiteral("room again"));
    const QByteArray bytes = readFile(ErrorLogPath());
    QVERIFY(bytes.startsWith(earlier));
    const QString line = cp932::decode(bytes.mid(earlier.size()));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\dエラーコード：-301 room again\r\n$"))
                 .match(line).hasMatch(),
             qPrintable(line));
}

void StartupTest::unwritableLogDoesNotThrow()
{
    TestApp app(false);
    // the log's name taken by a folder: the file cannot be opened
    QDir(app.folder()).mkdir("e-mail.log");
    LogErrorCode(-208);
    LogError(-208, "cause");
    QVERIFY(QFileInfo(app.path("e-mail.log")).isDir());
    SetAppFolder("/nonexistent/folder/for/log");
    LogErrorCode(-1);
    SetAppFolder(app.folder());
}

void StartupTest::brokenDatabaseIsReported_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("folder"); // a folder stands where the file should be
    QTest::newRow("not a database") << QStringLiteral("optiondata.db") << false;
    QTest::newRow("cannot be opened") << QStringLiteral("kakunin.db") << true;
    QTest::newRow("another program's") << QStringLiteral("kakunin.db") << false;
}

void StartupTest::brokenDatabaseIsReported()
{
    QFETCH(QString, file);
    QFETCH(bool, folder);
    TestApp app(false);
    QByteArray junk(4096, 'x');
    const bool foreign = QByteArray(QTest::currentDataTag()) == "another program's";
    if (foreign) {
        // a database of another program, with a table named as one of ours
        {
            db::Database other("kakunin");
            other.exec("CREATE TABLE invoices (id INTEGER PRIMARY KEY, customer TEXT, amount REAL)");
            other.exec("CREATE TABLE GAIYOU (id INTEGER PRIMARY KEY, memo TEXT)");
        }
        db::Database::closeAll();
        junk = readFile(app.path(file));
    } else if (folder) {
        writeFile(app.path(file + "/inside"), junk);
    } else {
        writeFile(app.path(file), junk);
    }
    QVERIFY(!PrepareDatabases());
    const PromptRecord rec = Prompt::last();
    QVERIFY2(rec.text.contains(QDir::toNativeSeparators(app.path(file))), qPrintable(rec.text));
    if (foreign)
        QCOMPARE(rec.text, QStringLiteral("データベースファイル「%1」を開けません。　処理を中断します。\n"
                                          "このプログラムのデータベースではありません。")
                               .arg(QDir::toNativeSeparators(app.path(file))));
    QCOMPARE(readFile(app.path(folder ? file + "/inside" : file)), junk);
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY(log.contains(QStringLiteral("エラーコード：-300")));
    QVERIFY(log.contains(file));
}

void StartupTest::missingKeyColumnIsRefused_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("missing");
    // the folders the projects' FLD and the customers' slots name by F_ID
    QTest::newRow("project folders without F_ID") << "saledata" << "KentikuNusiFlder" << "F_ID";
    QTest::newRow("customer folders without F_ID") << "saledata" << "UserFolder" << "F_ID";
    QTest::newRow("family without their customer") << "saledata" << "FamilyForm" << "U_ID";
    QTest::newRow("label in use without its layout") << "anotheroption" << "ACT_DM" << "DM_ID";
    // a customer's folder slots: filled in empty, the customers would leave their folders
    QTest::newRow("customers without their second folder slot") << "saledata" << "UserMaster" << "FLD2";
    // and every column the declarations make required
    for (const db::TableDef& def : db::declaredTables())
        for (const QString& column : db::requiredColumns(def))
            QTest::addRow("%s.%s without %s", qPrintable(def.database), qPrintable(def.name), qPrintable(column))
                << def.database << def.name << column;
}

// A file with the program's mark whose stored table lacks a column its rows are read by is
// refused at start, named with the file, the table and the column, before any file is
// written: the projects' file, checked first, stays as it was too. (An ordinary column that
// is missing is added.)
void StartupTest::missingKeyColumnIsRefused()
{
    QFETCH(QString, database);
    QFETCH(QString, table);
    QFETCH(QString, missing);
    TestApp app(false);
    const db::TableDef* def = db::findTable(database, table);
    QVERIFY(def);
    const auto store = [](const QString& name, const QString& tableName, const QStringList& columns,
                          const QStringList& values) {
        db::Database stored(name);
        stored.exec(QStringLiteral("PRAGMA application_id = %1").arg(db::ApplicationId));
        stored.exec("CREATE TABLE " + tableName + " (" + columns.join(", ") + ")");
        QStringList names;
        for (const QString& c : columns)
            names << c.section(' ', 0, 0);
        stored.exec("INSERT INTO " + tableName + " (" + names.join(", ") + ") VALUES ('"
                    + values.join("', '") + "')");
    };
    QStringList columns;
    for (const db::Column& c : def->columns)
        if (c.name != missing)
            columns << c.name + (c.isText() ? " TEXT" : " INTEGER");
    store(database, table, columns, QList<QString>(columns.size(), QStringLiteral("1")));
    // a project in folder 1, of an older version: its table lacks most columns
    if (table != QLatin1String("GAIYOU"))
        store("kakunin", "GAIYOU", {"ID INTEGER PRIMARY KEY AUTOINCREMENT", "B_ID INTEGER", "FLD INTEGER", "Kouji TEXT"},
              {"1", "1", "1", QStringLiteral("新築工事")});
    db::Database::closeAll();
    const QString file = app.path(database + ".db");
    QMap<QString, QByteArray> before;
    for (const QString& name : QDir(app.folder()).entryList({"*.db"}, QDir::Files))
        before[name] = readFile(app.path(name));

    QVERIFY(!PrepareDatabases());
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("データベースファイル「%1」を開けません。　処理を中断します。\n"
                                                 "テーブル %2 に必要な列 %3 がありません。")
                                      .arg(QDir::toNativeSeparators(file), table, missing));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(readFile(app.path(it.key())) == it.value(), qPrintable(it.key()));
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-300")) && log.contains(table) && log.contains(database + ".db"),
             qPrintable(log));
}

namespace {

// The bytes of every database file of the folder, by name.
QMap<QString, QByteArray> databaseFiles(const TestApp& app)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(app.folder()).entryList({"*.db"}, QDir::Files))
        files[name] = readFile(app.path(name));
    return files;
}

// The number SQLite keeps at bytes 60-63 of a database file's header (user_version).
qint32 userVersionOf(const QString& path)
{
    const QByteArray header = readFile(path).mid(60, 4);
    return header.size() == 4 ? qFromBigEndian<qint32>(header.constData()) : 0;
}

} // namespace

void StartupTest::swappedDatabasesAreRefused_data()
{
    QTest::addColumn<QString>("first");  // the one of the two checked first
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("copied");    // first copied under second's name, not swapped
    QTest::addColumn<int>("madeBy");     // 0 this version, 1 the version before (the general mark
                                         // only), 2 that version started once on the swapped files
    for (int madeBy : {0, 1}) {
        const char* by = madeBy == 0 ? "marked" : "older";
        QTest::addRow("kakunin and saledata swapped, %s", by) << "kakunin" << "saledata" << false << madeBy;
        QTest::addRow("masterdata and optiondata swapped, %s", by) << "masterdata" << "optiondata" << false << madeBy;
        QTest::addRow("a copy of kakunin as postdb, %s", by) << "kakunin" << "postdb" << true << madeBy;
    }
    QTest::newRow("kakunin and saledata swapped, each given the other's tables")
        << "kakunin" << "saledata" << false << 2;
}

// The program's own databases under each other's names: the start refuses the first one
// checked, naming what it is, and changes no byte of any file.
void StartupTest::swappedDatabasesAreRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, copied);
    QFETCH(int, madeBy);
    TestApp app;
    db::Database("kakunin").insert("GAIYOU", {{"Kouji", QStringLiteral("山田邸新築工事")}});
    db::Database("saledata").insert("UserMaster", {{"Name", QStringLiteral("山田太郎")}, {"U_No", 1}});
    if (madeBy > 0)
        for (const QString& name : db::knownDatabases())
            db::Database(name).exec(QStringLiteral("PRAGMA user_version = 0"));
    db::Database::closeAll();
    const QString a = app.path(first + ".db");
    const QString b = app.path(second + ".db");
    if (copied) {
        QVERIFY(QFile::remove(b));
        QVERIFY(QFile::copy(a, b));
    } else {
        QVERIFY(QFile::rename(a, a + ".swap") && QFile::rename(b, a) && QFile::rename(a + ".swap", b));
    }
    if (madeBy == 2) {
        // what the version before did at its start: each file took the other set of tables
        for (const db::TableDef& def : db::declaredTables())
            if (def.database == first || def.database == second)
                db::Database(def.database).exec("CREATE TABLE \"" + def.name + "\" (" + def.columnNames().join(", ") + ")");
        db::Database::closeAll();
    }
    const QString refused = copied ? b : a;
    const QString is = copied ? first : second;
    const QString meant = copied ? second : first;
    const QMap<QString, QByteArray> before = databaseFiles(app);

    QVERIFY(!PrepareDatabases());
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("データベースファイル「%1」を開けません。　処理を中断します。\n"
                                                 "このファイルはこのプログラムの %2.db で、%3.db ではありません。")
                                      .arg(QDir::toNativeSeparators(refused), is, meant));
    QCOMPARE(databaseFiles(app), before);
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-300")) && log.contains(meant + ".db"), qPrintable(log));
}

// Files made by the version before carry only the program's general mark: they open as they
// are, each then names itself, and a second start takes them again.
void StartupTest::olderFilesTakeTheirOwnMark()
{
    TestApp app;
    db::Database("kakunin").insert("GAIYOU", {{"Kouji", QStringLiteral("山田邸新築工事")}});
    for (const QString& name : db::knownDatabases())
        db::Database(name).exec(QStringLiteral("PRAGMA user_version = 0"));
    db::Database::closeAll();

    QVERIFY(PrepareDatabases());
    db::Database::closeAll();
    QSet<qint32> marks;
    for (const QString& name : db::knownDatabases()) {
        const QString path = app.path(name + ".db");
        QCOMPARE(readFile(path).mid(68, 4), QByteArray("MLTA"));
        QVERIFY2(userVersionOf(path) != 0, qPrintable(name));
        marks << userVersionOf(path);
    }
    QCOMPARE(marks.size(), db::knownDatabases().size());
    const QMap<QString, QByteArray> marked = databaseFiles(app);
    QVERIFY(PrepareDatabases());
    db::Database::closeAll();
    QCOMPARE(databaseFiles(app), marked);
    QCOMPARE(db::Database("kakunin").selectOne("SELECT Kouji FROM GAIYOU")->text("Kouji"), QStringLiteral("山田邸新築工事"));
    QVERIFY(Prompt::asked().isEmpty());
}

void StartupTest::newDatabasesFollowTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 002 (an office sharing its folder)") << 002;
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 077") << 077;
}

// The databases the start makes are made as any new file: 0666 less the umask (group-writable
// under 002, for their owner alone under 077); the permissions a database has are kept.
void StartupTest::newDatabasesFollowTheUmask()
{
    QFETCH(int, mask);
    TestApp app(false);
    {
        const intheway::Umask masked{mode_t(mask)};
        QVERIFY(PrepareDatabases());
        db::Database::closeAll();
    }
    const QStringList files = QDir(app.folder()).entryList({"*.db"}, QDir::Files);
    QCOMPARE(files.size(), db::knownDatabases().size());
    for (const QString& file : files)
        QVERIFY2(intheway::modeOf(app.path(file)) == intheway::Umask::newFileMode(mode_t(mask)), qPrintable(file));

    QCOMPARE(::chmod(QFile::encodeName(app.path("kakunin.db")).constData(), 0640), 0);
    {
        const intheway::Umask masked{mode_t(mask)};
        QVERIFY(PrepareDatabases());
        db::Database("kakunin").insert("GAIYOU", {{"Kouji", QStringLiteral("山田邸新築工事")}});
        db::Database::closeAll();
    }
    QCOMPARE(intheway::modeOf(app.path("kakunin.db")), 0640);
}

namespace {

// The statements that make every table a database declares, with its declared columns.
QStringList tablesOf(const QString& database)
{
    QStringList made;
    for (const db::TableDef& def : db::declaredTables())
        if (def.database == database)
            made << "CREATE TABLE \"" + def.name + "\" (" + def.columnNames().join(", ") + ")";
    return made;
}

} // namespace

void StartupTest::olderFileIsJudgedByTheProgramsTables_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<int>("madeBy");          // 0 no mark at all, 1 the program's mark only, 2 a file made anew
    QTest::addColumn<QStringList>("added");   // what the user (or another program) added
    QTest::addColumn<QString>("refusal");     // "": it opens
    const QStringList memo{"CREATE TABLE memo (id INTEGER PRIMARY KEY, note TEXT)",
                           QStringLiteral("INSERT INTO memo (note) VALUES ('地鎮祭の控え')")};
    QTest::newRow("kakunin without marks, a table of the user's") << "kakunin" << 0 << memo << "";
    QTest::newRow("kakunin with the program's mark only, a table of the user's") << "kakunin" << 1 << memo << "";
    QTest::newRow("kakunin without marks, a view and a trigger of the user's")
        << "kakunin" << 0
        << QStringList{"CREATE VIEW works AS SELECT Kouji FROM GAIYOU",
                       "CREATE TRIGGER noted AFTER UPDATE ON GAIYOU BEGIN SELECT 1; END"}
        << "";
    // a table under another file's name beside this file's own is the user's
    QTest::newRow("saledata without marks, a GAIYOU table of the user's")
        << "saledata" << 0 << tablesOf("kakunin").filter("\"GAIYOU\"") + QStringList{"INSERT INTO GAIYOU (Kouji) VALUES ('控え')"}
        << "";
    // a file whose tables are another file's, a table of the user's beside them
    QTest::newRow("kakunin without marks holding saledata's tables and one of the user's")
        << "kakunin" << 2 << tablesOf("saledata") + memo
        << QStringLiteral("このファイルはこのプログラムの saledata.db で、kakunin.db ではありません。");
    // none of the program's tables: not the program's file
    QTest::newRow("saledata without marks holding tables of another program only")
        << "saledata" << 2 << memo << QStringLiteral("このプログラムのデータベースではありません。");
    // a column the office added to one of the program's tables: the table is still the program's
    const QStringList inCharge{"ALTER TABLE GAIYOU ADD COLUMN Tantou TEXT",
                               QStringLiteral("UPDATE GAIYOU SET Tantou = '佐藤'")};
    QTest::newRow("kakunin without marks, a column the office added to GAIYOU") << "kakunin" << 0 << inCharge << "";
    QTest::newRow("kakunin with the program's mark only, a column the office added to GAIYOU")
        << "kakunin" << 1 << inCharge << "";
    QTest::newRow("saledata without marks, a column the office added to UserMaster")
        << "saledata" << 0
        << QStringList{"ALTER TABLE UserMaster ADD COLUMN Tantou TEXT",
                       QStringLiteral("INSERT INTO UserMaster (Tantou) VALUES ('佐藤')")}
        << "";
    // another program's file: its own tables and number, one table under one of the program's
    // names with only the program's columns, under each of the program's file names
    const QString notOurs = QStringLiteral("このプログラムのデータベースではありません。");
    const QStringList invoicing{"CREATE TABLE invoices (id INTEGER PRIMARY KEY, client INTEGER, amount REAL)",
                                "CREATE TABLE clients (id INTEGER PRIMARY KEY, name TEXT)",
                                "INSERT INTO clients (name) VALUES ('Acme')", "PRAGMA user_version = 12"};
    for (const QString& name : db::knownDatabases())
        QTest::addRow("another program's file as %s.db, one table of its", qPrintable(name))
            << name << 2 << invoicing + tablesOf(name).mid(0, 1) << notOurs;
    QTest::newRow("another program's file as saledata.db, one table of kakunin's")
        << "saledata" << 2 << invoicing + tablesOf("kakunin").filter("\"GAIYOU\"") << notOurs;
    // a table under this file's name whose columns are mostly another program's
    QTest::newRow("kakunin without marks, GAIYOU mostly of another program's columns")
        << "kakunin" << 0
        << QStringList{"ALTER TABLE GAIYOU RENAME TO GAIYOU_old",
                       "CREATE TABLE GAIYOU (ID INTEGER PRIMARY KEY, memo TEXT, note TEXT)"}
        << notOurs;
    // the file's own table lacking a column its rows are read by is told by that column
    QTest::newRow("kakunin without marks, GAIYOU without its folder column")
        << "kakunin" << 0 << QStringList{"DROP INDEX IX_GAIYOU_FLD", "ALTER TABLE GAIYOU DROP COLUMN FLD"}
        << QStringLiteral("テーブル GAIYOU に必要な列 FLD がありません。");
    // an office's old file with more tables of its own than of the program's
    const auto officeTables = [&](int count) {
        QStringList made = memo;
        for (int i = 2; i <= count; ++i)
            made << QStringLiteral("CREATE TABLE office%1 (id INTEGER PRIMARY KEY, entry TEXT)").arg(i)
                 << QStringLiteral("INSERT INTO office%1 (entry) VALUES ('控え%1')").arg(i);
        return made;
    };
    QTest::newRow("maildata without marks, 2 tables of the office's") << "maildata" << 0 << officeTables(2) << "";
    QTest::newRow("postdb without marks, 2 tables of the office's") << "postdb" << 0 << officeTables(2) << "";
    QTest::newRow("kakunin without marks, 11 tables of the office's beside its 10")
        << "kakunin" << 0 << officeTables(11) << "";
    QTest::newRow("optiondata without marks, 4 tables of the office's") << "optiondata" << 0 << officeTables(4) << "";
    // as many columns the office added to one of the program's tables as the program gave it
    QStringList asManyColumns{"ALTER TABLE UserFolder ADD COLUMN Tantou TEXT"};
    for (qsizetype i = 1; i < db::table("saledata", "UserFolder").columns.size(); ++i)
        asManyColumns << QStringLiteral("ALTER TABLE UserFolder ADD COLUMN Office%1 TEXT").arg(i);
    asManyColumns << QStringLiteral("UPDATE UserFolder SET Tantou = '佐藤', Office1 = '第一'");
    QTest::newRow("saledata without marks, as many columns of the office's in UserFolder as of its own")
        << "saledata" << 0 << asManyColumns << "";
    // a table of an older version, without the columns declared since, with more of the office's
    QTest::newRow("kakunin without marks, an older GAIYOU with more columns of the office's than of its own")
        << "kakunin" << 0
        << QStringList{"ALTER TABLE GAIYOU ADD COLUMN Tantou TEXT", QStringLiteral("UPDATE GAIYOU SET Tantou = '佐藤'"),
                       "ALTER TABLE GAIYOU RENAME TO GAIYOU_new",
                       "CREATE TABLE GAIYOU (ID INTEGER PRIMARY KEY AUTOINCREMENT, B_ID INTEGER, FLD INTEGER, Kouji TEXT, "
                       "Tantou TEXT, Office1 TEXT, Office2 TEXT, Office3 TEXT, Office4 TEXT)",
                       "INSERT INTO GAIYOU (ID, B_ID, FLD, Kouji, Tantou) SELECT ID, B_ID, FLD, Kouji, Tantou FROM GAIYOU_new",
                       "DROP TABLE GAIYOU_new"}
        << "";
    // another program's numbered file holding as many of its own tables as of the program's,
    // or fewer: refused by its number, untouched
    const QString invoices = "CREATE TABLE invoices (id INTEGER PRIMARY KEY, client INTEGER, amount REAL)";
    QTest::newRow("another program's file numbered 12 as saledata.db, one table of its and one of saledata's")
        << "saledata" << 2 << QStringList{invoices, "PRAGMA user_version = 12"} + tablesOf("saledata").mid(0, 1) << notOurs;
    QTest::newRow("another program's file numbered 12 as saledata.db, two tables of its and two of saledata's")
        << "saledata" << 2 << invoicing + tablesOf("saledata").mid(0, 2) << notOurs;
    // a number without the program's mark is another program's, even one the program gives a file
    QTest::newRow("another program's file numbered 5 as saledata.db, one table of its and one of saledata's")
        << "saledata" << 2 << QStringList{invoices, "PRAGMA user_version = 5"} + tablesOf("saledata").mid(0, 1) << notOurs;
}

namespace {

// What the office put into a database beside the program's: the rows of every table and view
// the program does not declare there, and the values of the columns it added to declared ones.
QMap<QString, QList<QVariantList>> officeData(const QString& database)
{
    db::Database file(database);
    QMap<QString, QList<QVariantList>> data;
    const QList<db::Row> objects = file.select(
        "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    for (const db::Row& object : objects) {
        const QString name = object.text("name");
        const db::TableDef* def = db::findTable(database, name);
        QStringList columns;
        for (const db::Row& column : file.select("PRAGMA table_info(\"" + name + "\")"))
            if (!def || !def->column(column.text("name")))
                columns << '"' + column.text("name") + '"';
        if (columns.isEmpty())
            continue;
        file.eachRow("SELECT " + columns.join(", ") + " FROM \"" + name + "\" ORDER BY 1", {},
                     [&](const QVariantList& values) {
                         data[name] << values;
                         return true;
                     });
    }
    return data;
}

} // namespace

// A file the program made before it marked its files is judged by the program's tables it
// holds: one of its own tables, beside any number of tables, views, triggers and columns of
// the user's, opens, takes its marks and keeps all the user added as it was; one holding
// another file's tables is refused as that file, one holding none of the program's as another
// program's, untouched. Another program's number is refused whatever tables the file holds.
void StartupTest::olderFileIsJudgedByTheProgramsTables()
{
    QFETCH(QString, database);
    QFETCH(int, madeBy);
    QFETCH(QStringList, added);
    QFETCH(QString, refusal);
    TestApp app;
    db::Database("kakunin").insert("GAIYOU", {{"Kouji", QStringLiteral("山田邸新築工事")}});
    const QString path = app.path(database + ".db");
    db::Database::closeAll();
    if (madeBy == 2) {
        QVERIFY(QFile::remove(path));
    } else {
        db::Database older(database);
        if (madeBy == 0)
            older.exec(QStringLiteral("PRAGMA application_id = 0"));
        older.exec(QStringLiteral("PRAGMA user_version = 0"));
    }
    {
        db::Database file(database);
        for (const QString& statement : added)
            file.exec(statement);
    }
    const QMap<QString, QList<QVariantList>> office = officeData(database);
    db::Database::closeAll();
    const QMap<QString, QByteArray> before = databaseFiles(app);
    const QDateTime modified = QFileInfo(path).lastModified();

    if (!refusal.isEmpty()) {
        QVERIFY(!PrepareDatabases());
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::last().text, QStringLiteral("データベースファイル「%1」を開けません。　処理を中断します。\n%2")
                                          .arg(QDir::toNativeSeparators(path), refusal));
        QCOMPARE(databaseFiles(app), before);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        return;
    }
    QVERIFY(PrepareDatabases());
    QVERIFY(Prompt::asked().isEmpty());
    db::Database::closeAll();
    QCOMPARE(readFile(path).mid(68, 4), QByteArray("MLTA"));
    QCOMPARE(userVersionOf(path), db::FileMark(database));
    db::Database file(database);
    if (added.first().contains("ADD COLUMN")) // the column and what it holds are kept
        QCOMPARE(file.selectOne("SELECT Tantou FROM " + added.first().section(' ', 2, 2))->text("Tantou"), QStringLiteral("佐藤"));
    else if (added.first().contains("memo"))
        QCOMPARE(file.selectOne("SELECT note FROM memo")->text("note"), QStringLiteral("地鎮祭の控え"));
    else if (database == "saledata")
        QCOMPARE(file.selectOne("SELECT Kouji FROM GAIYOU")->text("Kouji"), QStringLiteral("控え"));
    else
        QCOMPARE(file.selectOne("SELECT Kouji FROM works")->text("Kouji"), QStringLiteral("山田邸新築工事"));
    for (const QString& statement : added) // every table, view and trigger the user made is kept
        if (statement.startsWith("CREATE"))
            QVERIFY2(file.selectOne("SELECT name FROM sqlite_master WHERE name = ?", {statement.section(' ', 2, 2).remove('"')}),
                     qPrintable(statement));
    QCOMPARE(officeData(database), office); // and what it holds, as it was
    QCOMPARE(db::Database("kakunin").selectOne("SELECT Kouji FROM GAIYOU")->text("Kouji"), QStringLiteral("山田邸新築工事"));
}

void StartupTest::longApplicationFolderIsTold_data()
{
    // bytes of the longest database path, anotheroption.db's; 0: a folder of 600 bytes
    QTest::addColumn<int>("longest");
    QTest::addColumn<QString>("refused"); // "": the start goes on
    QTest::newRow("far too long") << 0 << "kakunin";
    QTest::newRow("one byte over") << db::MaxDatabasePathBytes + 1 << "anotheroption";
    QTest::newRow("at the limit") << db::MaxDatabasePathBytes << "";
}

// An application folder whose path is longer than the database library takes: the start
// says the path is too long, not only that the file cannot be opened. Japanese folder
// names: the limit counts bytes.
void StartupTest::longApplicationFolderIsTold()
{
    QFETCH(int, longest);
    QFETCH(QString, refused);
    TestApp app(false);
    const int bytes = longest == 0 ? 600 : longest - int(sizeof("/anotheroption.db") - 1);
    QString folder = QFileInfo(app.folder()).canonicalFilePath();
    const auto length = [&] { return int(QFile::encodeName(folder).size()); };
    while (bytes - length() - 1 > 250)
        folder += u'/' + QString(80, QChar(0x7533)); // 申 × 80: 240 bytes
    const int room = bytes - length() - 1;
    QVERIFY(room > 0);
    folder += u'/' + QString(room / 3, QChar(0x8acb)) + QString(room % 3, u'a');
    QCOMPARE(length(), bytes);
    QVERIFY(QDir().mkpath(folder));
    SetAppFolder(folder);

    if (refused.isEmpty()) {
        QVERIFY2(PrepareDatabases(), qPrintable(Prompt::last().text));
        QVERIFY(db::Database("anotheroption").tableExists("ACT_DM"));
        return;
    }
    QVERIFY(!PrepareDatabases());
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("データベースファイル「%1」を開けません。　処理を中断します。\n"
                                                 "パスが長すぎます（データベースのファイルのパスは %2 バイトまでです）。")
                                      .arg(QDir::toNativeSeparators(QDir(folder).filePath(refused + ".db")))
                                      .arg(db::MaxDatabasePathBytes));
}

void StartupTest::shippedFilesAreNotOverwritten()
{
    TestApp app(false);
    QTemporaryDir program;
    writeFile(program.filePath("MANUAL/main.html"), "shipped");
    writeFile(program.filePath("space.gif"), "gif");
    writeFile(app.path("MANUAL/main.html"), "user's own");
    writeFile(app.path("postdb.db"), "empty table of an earlier start");
    {
        QFile old(app.path("postdb.db"));
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                QFileDevice::FileModificationTime));
    }
    writeFile(program.filePath("postdb.db"), "national list");
    InstallShippedFiles(program.path(), app.folder());
    QCOMPARE(readFile(app.path("MANUAL/main.html")), QByteArray("user's own"));
    QCOMPARE(readFile(app.path("postdb.db")), QByteArray("national list"));
    QCOMPARE(readFile(app.path("space.gif")), QByteArray("gif"));
    QCOMPARE(ChooseAppFolder(app.folder()), app.folder());
    // a program folder that cannot be written: the per-user data folder, made when missing
    QStandardPaths::setTestModeEnabled(true);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QCOMPARE(ChooseAppFolder("/proc"), data);
    QVERIFY(QFileInfo(data).isDir());
}

void StartupTest::somethingElseInPlaceOfAShippedFileStays_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    // the postcode table follows a newer program's copy; anything else is put only where missing
    QTest::newRow("a pipe named postdb.db") << "pipe" << "postdb.db" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("a device named postdb.db") << "device" << "postdb.db" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("a folder named postdb.db") << "folder" << "postdb.db" << QStringLiteral("同じ名前のフォルダがあります。");
    QTest::newRow("a folder named as the manual's page")
        << "folder" << "MANUAL/main.html" << QStringLiteral("同じ名前のフォルダがあります。");
}

// A pipe, a device or a folder where the per-user data folder should hold a shipped file is
// neither replaced nor renamed: the start tells the cause, logs it, and copies the others.
void StartupTest::somethingElseInPlaceOfAShippedFileStays()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, cause);
    TestApp app(false);
    QTemporaryDir program;
    writeFile(program.filePath("postdb.db"), "national list");
    writeFile(program.filePath("MANUAL/main.html"), "shipped");
    writeFile(program.filePath("space.gif"), "gif");
    const QString placed = app.path(name);
    QVERIFY(QDir().mkpath(QFileInfo(placed).absolutePath()));
    QString why;
    if (!intheway::make(kind, placed, &why))
        QSKIP(qPrintable(why));
    // older than the program's copy, as an earlier installation's would be
    const struct timespec yesterday[2] = {{std::time(nullptr) - 86400, 0}, {std::time(nullptr) - 86400, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(placed).constData(), yesterday, AT_SYMLINK_NOFOLLOW), 0);

    InstallShippedFiles(program.path(), app.folder());

    QCOMPARE(intheway::kindAt(placed), kind);
    QCOMPARE(QDir(QFileInfo(placed).absolutePath()).entryList({QFileInfo(placed).fileName() + "*"},
                                                               QDir::AllEntries | QDir::System | QDir::Hidden),
             QStringList{QFileInfo(placed).fileName()});
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("プログラムのファイルを用意できませんでした。\n%1\n%2")
                                      .arg(QDir::toNativeSeparators(placed), cause));
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-301")) && log.contains(placed), qPrintable(log));
    // the other files are in place all the same
    QCOMPARE(readFile(app.path("space.gif")), QByteArray("gif"));
    for (const QString& other : {QStringLiteral("postdb.db"), QStringLiteral("MANUAL/main.html")})
        if (other != name)
            QVERIFY(!readFile(app.path(other)).isEmpty());
}

// The start removes the temporary files of writes killed mid-way (the workbook's, the
// record-book titles') and empty photo folders that no project names; the user's copies stay,
// whatever their names end in and whether another program holds them open.
void StartupTest::leftoversAreRemoved()
{
    TestApp app;
    db::Database("kakunin").insert("GAIYOU", {{"PHOTO_FLD", "PHOTOFLD2026121210102"}});
    QString why;
    {
        otherwrite::Writes killed;
        for (const QString& name : {QStringLiteral("確認申請書.xlsx"), QStringLiteral("確認申請書(2).xlsx"),
                                    QStringLiteral("kirokubo_tl.ini")})
            QVERIFY2(killed.start(app.path(name), &why), qPrintable(why));
    }
    const QStringList gone = QDir(app.folder()).entryList({"*.miltea-*"}, QDir::Files);
    QCOMPARE(gone.size(), 3);
    const QStringList kept{QStringLiteral("確認申請書.xlsx"), "notes.txt.abcdef", QStringLiteral("確認申請書.xlsx.old"),
                           QStringLiteral("確認申請.xlsx.backup"), QStringLiteral("確認申請書 山田邸 最終.xlsx.orig01"),
                           "kirokubo_tl.ini.save01", QStringLiteral("メモ.miltea-backup"),
                           QStringLiteral("確認申請書.xlsx.AbC123"), "kirokubo_tl.ini.Qw3rTy"};
    for (const QString& name : kept)
        writeFile(app.path(name), "x");
    otherwrite::Reading reader; // another program reading one of them
    QVERIFY(reader.open(app.path(QStringLiteral("メモ.miltea-backup"))));
    for (const char* name : {"PHOTOFLD2026121210101", "PHOTOFLD2026121210101_2", "PHOTOFLD2026121210102",
                             "PHOTOFLD2026121210103", "PHOTOFLD2026121210104", "MyPhotos"})
        QVERIFY(QDir(app.folder()).mkdir(name));
    writeFile(app.path("PHOTOFLD2026121210103/a.jpg"), "picture");
    writeFile(app.path("PHOTOFLD2026121210104/.hidden"), "");

    RemoveLeftovers(app.folder());

    for (const QString& name : gone)
        QVERIFY2(!QFileInfo::exists(app.path(name)), qPrintable(name));
    for (const QString& name : kept)
        QVERIFY2(readFile(app.path(name)) == "x", qPrintable(name));
    // empty and named by no project: gone; named by a project, holding a file or not of the
    // program's naming: kept
    QCOMPARE(QDir(app.folder()).entryList({"PHOTOFLD*", "MyPhotos"}, QDir::Dirs, QDir::Name),
             QStringList({"MyPhotos", "PHOTOFLD2026121210102", "PHOTOFLD2026121210103",
                          "PHOTOFLD2026121210104"}));
}

void StartupTest::errorLogThatCannotBeWrittenStopsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("a pipe nobody reads") << "pipe" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("a link to a pipe") << "link to a pipe" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("a device") << "device" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("a folder") << "folder" << QStringLiteral("同じ名前のフォルダがあります。");
    // refused as every writer refuses it, by the administrator too
    QTest::newRow("read-only (0444)") << "read-only file" << QStringLiteral("読み取り専用のファイルです。");
    QTest::newRow("read-only behind a link") << "link to a read-only file" << QStringLiteral("読み取り専用のファイルです。");
    QTest::newRow("mounted read-only") << "mounted" << QStringLiteral("読み取り専用のファイルシステムです。");
    QTest::newRow("links in a circle") << "circle" << QStringLiteral("リンクが循環しています。");
    QTest::newRow("a link into a folder that takes no file") << "closed folder" << QStringLiteral("書き込む権限がありません。");
}

// An error log that cannot be written: nothing waits on it (here a lock that cannot be taken is
// logged on the way), tells the user once with the cause, and leaves the log as it is; a
// fault logged later waits for nothing either.
void StartupTest::errorLogThatCannotBeWrittenStopsNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    TestApp app(false);
    const QString log = app.path("e-mail.log");
    intheway::ReadOnlyMount mount;
    QString why;
    if (kind == "circle") {
        QVERIFY(QFile::link(app.path("back.log"), log) && QFile::link(log, app.path("back.log")));
    } else if (kind == "closed folder") {
        if (::geteuid() == 0)
            QSKIP("the administrator writes into any folder");
        QVERIFY(QDir(app.folder()).mkdir("closed") && QFile::link(app.path("closed/e-mail.log"), log));
        QCOMPARE(::chmod(QFile::encodeName(app.path("closed")).constData(), 0555), 0);
    } else if (kind == "mounted") {
        writeFile(log, intheway::readOnlyContents());
        if (!mount.mount(log, &why))
            QSKIP(qPrintable(why));
    } else if (!intheway::make(kind, log, &why)) {
        QSKIP(qPrintable(why));
    }
    QVERIFY(QDir(app.folder()).mkdir("miltea.lock")); // the start logs that it cannot take the lock

    std::atomic<bool> started{false};
    std::thread start([&] {
        SingleInstance guard(app.folder());
        CheckSingleInstance(guard);
        LogError(-300, "a fault later on");
        started = true;
    });
    const bool ended = QTest::qWaitFor([&] { return started.load(); }, 120000);
    if (!ended) { // a reader lets the waiting write go, so that the test ends
        const int fd = ::open(QFile::encodeName(log).constData(), O_RDONLY | O_NONBLOCK);
        start.join();
        ::close(fd);
    } else {
        start.join();
    }
    QVERIFY2(ended, "the start waits on the error log");
    CheckErrorLog();
    QCOMPARE(Prompt::asked().size(), 2); // the lock the start could not take, then the log
    QVERIFY(Prompt::asked().first().text.startsWith(QStringLiteral("ロックファイル「")));
    QCOMPARE(Prompt::last().text, QStringLiteral("エラーログに書き込めません。エラーは記録されません。\n%1\n%2")
                                      .arg(QDir::toNativeSeparators(log), cause));
    QCOMPARE(Prompt::last().title, QStringLiteral("警告"));
    const bool linked = kind.startsWith("link") || kind == "circle" || kind == "closed folder";
    const bool readOnly = kind.contains("read-only") || kind == "mounted";
    QCOMPARE(intheway::kindAt(log), linked ? QStringLiteral("link") : readOnly ? QStringLiteral("file") : kind);
    if (readOnly)
        QCOMPARE(readFile(log), intheway::readOnlyContents()); // nothing appended
    if (kind == "closed folder")
        QVERIFY(!QFileInfo::exists(app.path("closed/e-mail.log")));

    // a plain log is told nothing of
    mount.unmount();
    if (kind == "closed folder")
        ::chmod(QFile::encodeName(app.path("closed")).constData(), 0755);
    if (kind == "circle")
        QVERIFY(QFile::remove(app.path("back.log")));
    QVERIFY(kind == "folder" ? QDir().rmdir(log) : QFile::remove(log));
    Prompt::reset();
    CheckErrorLog();
    LogErrorCode(-1);
    QCOMPARE(Prompt::asked().size(), 0);
    QVERIFY(readFile(log).endsWith("-1\r\n"));
}

void StartupTest::cp932RoundTrip()
{
    const QString text = QStringLiteral("髙橋ｱｲｳ〜テスト①");
    bool ok = false;
    const QByteArray bytes = cp932::encode(text, &ok);
    QVERIFY(ok);
    QCOMPARE(bytes.size(), 2 + 2 + 3 + 2 + 6 + 2);
    QCOMPARE(cp932::decode(bytes), QStringLiteral("髙橋ｱｲｳ～テスト①"));
    cp932::encode(QStringLiteral("😀"), &ok);
    QVERIFY(!ok);
    QCOMPARE(cp932::byteWidth(QStringLiteral("aｱ漢")), 4);
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
