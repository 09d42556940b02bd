// Files the program keeps are replaced only by a complete new file: a write or a flush that
// fails (a full disk) leaves the previous file byte for byte and no temporary file behind.
#include "support/testapp.h"

#include "app/startup.h"
#include "customers/customercsv.h"
#include "platform/appfolder.h"
#include "platform/cp932.h"
#include "platform/database.h"
#include "platform/printer.h"
#include "platform/prompt.h"
#include "platform/safefile.h"
#include "platform/xlsx.h"
#include "project/projecttables.h"
#include "project/recordbook.h"
#include "support/folderswap.h"
#include "support/intheway.h"
#include "support/otherwrite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

class SafeFileTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SafeFile::setFaultForTests(SafeFile::Fault::None); }
    void replacesWhole();
    void failureKeepsPrevious_data();
    void failureKeepsPrevious();
    void readFailuresTellTheCause_data();
    void readFailuresTellTheCause();
    void onlyAPlainFileIsReplaced_data();
    void onlyAPlainFileIsReplaced();
    void writesThroughALink_data();
    void writesThroughALink();
    void readOnlyFileStays_data();
    void readOnlyFileStays();
    void newFilesFollowTheUmask_data();
    void newFilesFollowTheUmask();
    void replacedFileKeepsOwnerGroupAndAcl_data();
    void replacedFileKeepsOwnerGroupAndAcl();
    void officeMembersWriteSharedFiles_data();
    void officeMembersWriteSharedFiles();
    void aMembersNewFilesServeTheGroup_data();
    void aMembersNewFilesServeTheGroup();
    void aColleaguesLinkIsNotFollowed_data();
    void aColleaguesLinkIsNotFollowed();
    void aFolderSwappedForALinkNeverLeadsTheWriteAway_data();
    void aFolderSwappedForALinkNeverLeadsTheWriteAway();
    void colleaguesFileOnAFullDiskStays_data();
    void colleaguesFileOnAFullDiskStays();
    void anUnfinishedWriteInPlaceLeavesAWholeFileAndACopy_data();
    void anUnfinishedWriteInPlaceLeavesAWholeFileAndACopy();
    void copiesPiledUpByAnOlderVersionAreToldOldestFirst();
    void aColleaguesCopyIsNoWiderThanTheirFile_data();
    void aColleaguesCopyIsNoWiderThanTheirFile();
    void longNamesAreWritten_data();
    void longNamesAreWritten();
    void makesFoldersOrTellsTheCause();
    void writesAtOnceInOneFolderKeepEachOthersFiles();
    void writesInPlaceOfOneFileAtOnceLeaveOneWhole();
};

namespace {

using folderswap::give;

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A copy of this test program started with a file in its environment writes it through the
// safe writer and says how it went on its output ("written", or the error number and the
// cause): so a test run by the administrator writes as another user (setpriv). Given a step
// of the in-place write, it is killed there. Given a umask, it writes under it, making the
// file's folder first as the program makes its folders. Given an application folder, it
// writes as the program started there does.
constexpr char WriteAsVariable[] = "MILTEA_TEST_WRITE_AS_ANOTHER";

[[maybe_unused]] const bool copyWritesAsAnother = [] {
    const QString target = qEnvironmentVariable(WriteAsVariable);
    if (target.isEmpty())
        return false;
    if (const int step = qEnvironmentVariableIntValue("MILTEA_TEST_KILLED_AT"))
        SafeFile::setFaultForTests(SafeFile::Fault(step), true);
    QString cause;
    int error = 0;
    if (const QString folder = qEnvironmentVariable("MILTEA_TEST_APP_FOLDER"); !folder.isEmpty())
        SetAppFolder(folder);
    bool octal = false;
    const uint mask = qEnvironmentVariable("MILTEA_TEST_UMASK").toUInt(&octal, 8);
    if (octal) {
        ::umask(mode_t(mask));
        SafeFile::makeFolder(QFileInfo(target).absolutePath());
    }
    if (const int times = qEnvironmentVariableIntValue("MILTEA_TEST_WRITE_TIMES")) {
        // Written times over ("write <number>"), through the one writer or as the customers'
        // CSV export: how many were written, then each cause of a refusal once.
        const bool csv = qEnvironmentVariableIsSet("MILTEA_TEST_WRITE_CSV");
        static int argc = 1;
        static char name[] = "tst_safefile";
        static char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        int written = 0;
        QStringList refused;
        for (int i = 0; i < times; ++i) {
            QString told;
            if (csv) {
                try {
                    customers::ExportCustomersCsv(target);
                } catch (const customers::CsvError& e) {
                    told = e.cause();
                }
            } else if (!SafeFile::writeWhole(target, "write " + QByteArray::number(i) + '\n', &cause, &error)) {
                told = QString::number(error) + ' ' + cause;
            }
            told.replace('\n', ' ');
            if (told.isEmpty())
                ++written;
            else if (!refused.contains(told))
                refused << told;
        }
        std::fputs((QString::number(written) + '\n' + refused.join('\n') + '\n').toUtf8().constData(), stdout);
        std::fflush(stdout);
        ::_exit(0);
    }
    const bool written = SafeFile::writeWhole(target, qgetenv("MILTEA_TEST_WRITTEN"), &cause, &error);
    std::fputs(written ? "written\n" : (QString::number(error) + ' ' + cause + '\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    ::_exit(0);
}();

} // namespace

void SafeFileTest::replacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("記録.ini"));
    writeFile(path, "old contents that are longer than the new ones");
    ::chmod(QFile::encodeName(path).constData(), 0600);
    QString cause;
    QVERIFY(SafeFile::writeWhole(path, "new", &cause));
    QCOMPARE(readFile(path), QByteArray("new"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("記録.ini")});
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600); // the replacement keeps the file's permissions
}

void SafeFileTest::failureKeepsPrevious_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("fault");
    for (const char* what : {"file", "workbook", "titles"}) {
        QTest::addRow("%s, write fails", what) << what << int(SafeFile::Fault::Write);
        QTest::addRow("%s, flush fails", what) << what << int(SafeFile::Fault::Flush);
    }
    // written in place (a colleague's file), on a disk that takes no reservation beforehand
    for (const char* what : {"csv", "workbook"}) {
        QTest::addRow("%s in place, its copy fails", what) << what << int(SafeFile::Fault::CopyInPlace);
        QTest::addRow("%s in place, the write fails half-way", what) << what << int(SafeFile::Fault::WriteInPlace);
        QTest::addRow("%s in place, the cut fails", what) << what << int(SafeFile::Fault::CutInPlace);
        QTest::addRow("%s in place, the flush fails", what) << what << int(SafeFile::Fault::FlushInPlace);
    }
}

namespace {

// One of the writers that put their file in place through SafeFile, writing `path` of the
// application folder: a plain file, the application workbook, the record-book titles, the
// customers' CSV export, a PDF of the printer layer, the postcode table copied at the start.
// Returns the cause of a failure ("" when none).
std::function<QString()> writerOf(const QString& what, TestApp& app, QString* path)
{
    if (what == "csv") {
        *path = app.path(QStringLiteral("顧客.csv"));
        db::Database("saledata").insert("UserMaster", {{"Name", QStringLiteral("山田太郎")}, {"U_No", 1}});
        return [p = *path] {
            try {
                customers::ExportCustomersCsv(p);
            } catch (const customers::CsvError& e) {
                return e.cause() + QLatin1Char('\n') + e.logCause();
            }
            return QString();
        };
    }
    if (what == "pdf") {
        *path = app.path(QStringLiteral("宛名.pdf"));
        return [p = *path, log = app.path("e-mail.log")] {
            SetPrintTarget({false, p});
            Prompt::reset();
            PrintText(QStringLiteral("山田太郎様"), MailPointSize);
            // the cause is told, the system's words logged
            return Prompt::asked().isEmpty()
                ? QString()
                : Prompt::last().text + QLatin1Char('\n') + cp932::decode(readFile(log));
        };
    }
    if (what == "postal") { // the program's postcode table, copied at the start when newer
        *path = app.path("postdb.db");
        db::Database::closeAll();
        QFile::remove(*path); // made with the fresh databases: the start copies it
        auto program = std::make_shared<QTemporaryDir>();
        return [program, log = app.path("e-mail.log"), folder = app.folder()] {
            const QString shipped = program->filePath("postdb.db");
            writeFile(shipped, QByteArray(4096, 'p'));
            QFile file(shipped);
            if (!file.open(QIODevice::ReadWrite)
                || !file.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime))
                return QStringLiteral("the shipped table cannot be dated");
            file.close();
            Prompt::reset();
            InstallShippedFiles(program->path(), folder);
            return Prompt::asked().isEmpty()
                ? QString()
                : Prompt::last().text + QLatin1Char('\n') + cp932::decode(readFile(log));
        };
    }
    if (what == "file") {
        *path = app.path("plain.bin");
        return [p = *path] {
            QString cause;
            int error = 0;
            return SafeFile::writeWhole(p, QByteArray(100, 'x'), &cause, &error)
                ? QString()
                : SafeFile::reasonText(error) + QLatin1Char('\n') + cause;
        };
    }
    if (what == "workbook") {
        *path = app.path(QStringLiteral("確認申請書.xlsx"));
        const QString tmpl = qEnvironmentVariable("MILTEA_BIN_DIR") + QStringLiteral("/確認申請.xlsx");
        return [p = *path, tmpl] {
            try {
                xlsx::Workbook::open(tmpl)->save(p);
            } catch (const xlsx::Error& e) {
                // told in the user's words, logged in the system's
                return e.cause() + QLatin1Char('\n') + e.message();
            }
            return QString();
        };
    }
    *path = KirokuboTitlesPath();
    return [] {
        QList<db::Record> items(project::RecordBookItems,
                                db::Record(db::table(project::RecordBookDatabase, project::RecordBookTable)));
        items[0].set("F_STR01", QStringLiteral("新しい題"));
        try {
            SaveKirokuboTitles(items);
        } catch (const TitleFileError& e) {
            // told in the user's words, logged in the system's
            return e.cause() + QLatin1Char('\n') + e.logText();
        }
        return QString();
    };
}

} // namespace

void SafeFileTest::failureKeepsPrevious()
{
    QFETCH(QString, what);
    QFETCH(int, fault);
    TestApp app;
    QString path;
    const std::function<QString()> save = writerOf(what, app, &path);
    QByteArray previous;
    for (int i = 0; i < 20000; ++i) // larger than any write buffer
        previous += QByteArray::number(i) + '\n';
    writeFile(path, previous);
    const QStringList before = filesIn(QFileInfo(path).absolutePath());

    SafeFile::setFaultForTests(SafeFile::Fault(fault));
    const QString cause = save();
    QVERIFY2(cause.contains(QStringLiteral("No space left on device")), qPrintable(cause));
    QCOMPARE(readFile(path), previous);
    QCOMPARE(filesIn(QFileInfo(path).absolutePath()), before);

    SafeFile::setFaultForTests(SafeFile::Fault::None);
    QCOMPARE(save(), QString());
    QVERIFY(readFile(path) != previous);
}

void SafeFileTest::readFailuresTellTheCause_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing") << "missing" << ENOENT << QStringLiteral("ファイルがありません。");
    QTest::newRow("a folder in its place") << "folder" << EISDIR << QStringLiteral("同じ名前のフォルダがあります。");
    QTest::newRow("no permission to read") << "unreadable" << EACCES << QStringLiteral("読み込む権限がありません。");
    QTest::newRow("a pipe in its place") << "pipe" << ENODEV << QStringLiteral("通常のファイルではありません。");
    // the system's memory file fails on its first read as a failing disk does
    QTest::newRow("a read that fails") << "/proc/self/mem" << EIO << QStringLiteral("ディスクを読み書きできません。");
}

// A file that cannot be read is told by its cause in Japanese, worded for reading; the
// error log text keeps the system's words. The same for a workbook.
void SafeFileTest::readFailuresTellTheCause()
{
    QFETCH(QString, fault);
    QFETCH(int, error);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("確認申請.xlsx"));
    if (fault == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (fault == "unreadable") {
        writeFile(path, "contents");
        if (!takeReadPermission(path))
            QSKIP("a file without read permission is read all the same here (as root)");
    } else if (fault == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); // would wait for a writer
    } else if (fault.startsWith('/')) {
        path = fault;
    }
    QCOMPARE(SafeFile::reasonText(error, SafeFile::Access::Read), cause);

    QByteArray data("untouched");
    QString why;
    int number = 0;
    QVERIFY(!SafeFile::readWhole(path, &data, &why, &number));
    QCOMPARE(number, error);
    QCOMPARE(data, QByteArray("untouched"));
    const QString systemWords = QString::fromLocal8Bit(std::strerror(error));
    QCOMPARE(why, QDir::toNativeSeparators(path) + QStringLiteral(" を読み込めません: ") + systemWords);

    QFile file(path);
    const bool opened = SafeFile::openForReading(file, path, &why, &number);
    QCOMPARE(opened, error == EIO); // the failing read opens
    QCOMPARE(file.isOpen(), opened);
    QCOMPARE(number, opened ? 0 : error);

    try {
        xlsx::Workbook::open(path);
        QFAIL("the workbook opened");
    } catch (const xlsx::Error& e) {
        QCOMPARE(e.cause(), cause);
        QVERIFY2(e.message().endsWith(systemWords), qPrintable(e.message()));
    }
}

void SafeFileTest::onlyAPlainFileIsReplaced_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("inPlace");
    QTest::addColumn<QString>("cause");
    for (const char* what : {"file", "workbook", "titles"}) {
        QTest::addRow("%s, a pipe in its place", what) << what << "pipe" << QStringLiteral("通常のファイルではありません。");
        QTest::addRow("%s, a folder in its place", what) << what << "folder" << QStringLiteral("同じ名前のフォルダがあります。");
    }
}

// A writer puts its file only in the place of a plain file: a pipe or a folder under the
// file's name stays as it is, and the failure is told by its cause, with the system's words
// for the log.
void SafeFileTest::onlyAPlainFileIsReplaced()
{
    QFETCH(QString, what);
    QFETCH(QString, inPlace);
    QFETCH(QString, cause);
    TestApp app;
    QString path;
    const std::function<QString()> save = writerOf(what, app, &path);
    const QByteArray name = QFile::encodeName(path);
    if (inPlace == "pipe")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(path + "/inside"));
    const QStringList before = filesIn(QFileInfo(path).absolutePath());

    const QString why = save();
    const int error = inPlace == "pipe" ? ENODEV : EISDIR;
    QCOMPARE(SafeFile::reasonText(error), cause);
    QVERIFY2(why.contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(why));
    if (what == "titles")
        QVERIFY2(why.contains(cause), qPrintable(why));
    struct stat st {};
    QCOMPARE(::lstat(name.constData(), &st), 0);
    QVERIFY(inPlace == "pipe" ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
    QCOMPARE(filesIn(QFileInfo(path).absolutePath()), before); // no temporary file left

    SafeFile file(path);
    QVERIFY(!file.open());
    QCOMPARE(file.error(), error);
    QCOMPARE(file.reason(), cause);
}

void SafeFileTest::writesThroughALink_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("error");
    for (const char* what : {"file", "workbook", "titles"}) {
        QTest::addRow("%s, a link to a file in another folder", what) << what << "file" << 0;
        QTest::addRow("%s, a link to a pipe", what) << what << "link to a pipe" << ENODEV;
    }
    QTest::newRow("file, links to links") << "file" << "chain" << 0;
    QTest::newRow("file, a link to no file yet") << "file" << "nothing" << 0;
    QTest::newRow("file, a link to a device") << "file" << "link to a device" << ENODEV;
    QTest::newRow("file, a link to a folder") << "file" << "link to a folder" << EISDIR;
    QTest::newRow("file, links in a circle") << "file" << "circle" << int(ELOOP);
}

// A symbolic link in a written file's place stays a link: the file it names (also through
// further links, relative or not, and one not there yet) is replaced beside itself, keeping
// its permissions; a link to a pipe, a device or a folder is refused as they are, and so are
// links in a circle, with the cause. Nothing is left behind either way.
void SafeFileTest::writesThroughALink()
{
    QFETCH(QString, what);
    QFETCH(QString, link);
    QFETCH(int, error);
    TestApp app;
    QString path;
    const std::function<QString()> save = writerOf(what, app, &path);
    const QByteArray name = QFile::encodeName(path);
    const QString elsewhere = app.path("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString target = elsewhere + "/real";
    if (link == "file" || link == "chain") {
        writeFile(target, "old");
        ::chmod(QFile::encodeName(target).constData(), 0640);
    }
    if (link == "file" || link == "nothing") {
        QCOMPARE(::symlink("elsewhere/real", name.constData()), 0); // relative to the link's folder
    } else if (link == "chain") {
        QCOMPARE(::symlink("../elsewhere/real", QFile::encodeName(elsewhere + "/step").constData()), 0);
        QCOMPARE(::symlink(QFile::encodeName(elsewhere + "/step").constData(), name.constData()), 0);
    } else if (link == "circle") {
        QCOMPARE(::symlink(name.constData(), QFile::encodeName(elsewhere + "/back").constData()), 0);
        QCOMPARE(::symlink(QFile::encodeName(elsewhere + "/back").constData(), name.constData()), 0);
    } else {
        QString why;
        if (!intheway::make(link, path, &why))
            QSKIP(qPrintable(why));
    }
    const QString linkText = QFileInfo(path).symLinkTarget();
    const QString behind = intheway::kindBehind(path);
    const auto entries = [&] { // links to nothing too
        QStringList names;
        for (const QString& folder : {QFileInfo(path).absolutePath(), elsewhere})
            names += QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    const QStringList before = entries();

    const QString why = save();
    QCOMPARE(intheway::kindAt(path), QStringLiteral("link"));
    QCOMPARE(QFileInfo(path).symLinkTarget(), linkText);
    if (error == 0) {
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(intheway::kindAt(target), QStringLiteral("file"));
        QVERIFY(readFile(target) != "old");
        QCOMPARE(readFile(path), readFile(target));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), link == "nothing" ? intheway::Umask::newFileMode(intheway::Umask::current()) : 0640);
        QStringList after = before;
        if (link == "nothing")
            after << "real";
        after.sort();
        QCOMPARE(entries(), after);
        return;
    }
    QVERIFY2(why.contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(why));
    QCOMPARE(intheway::kindBehind(path), behind);
    QCOMPARE(entries(), before);
    SafeFile file(path);
    QVERIFY(!file.open());
    QCOMPARE(file.error(), error);
    QVERIFY2(!file.reason().contains(QStringLiteral("エラー番号")), qPrintable(file.reason()));
}

namespace {

const char* const everyWriter[] = {"file", "workbook", "titles", "csv", "pdf", "postal"};

} // namespace

void SafeFileTest::readOnlyFileStays_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("linked"); // the file named by a link in the written file's place
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("mounted"); // the file itself mounted read-only over itself
    QTest::addColumn<bool>("refused");
    for (const char* what : everyWriter) {
        QTest::addRow("%s, read-only (0444)", what) << what << false << 0444 << false << true;
        QTest::addRow("%s, read-only behind a link", what) << what << true << 0444 << false << true;
        // the rename meets only "busy" there
        QTest::addRow("%s, the file mounted read-only", what) << what << false << 0644 << true << true;
    }
    QTest::newRow("file, mounted read-only behind a link") << "file" << true << 0666 << true << true;
    QTest::newRow("file, only its owner may read it (0400)") << "file" << false << 0400 << false << true;
    QTest::newRow("file, no permission at all (0000)") << "file" << false << 0000 << false << true;
    QTest::newRow("file, no one may write it, all may run it (0555)") << "file" << false << 0555 << false << true;
    // a write permission for the user who writes: replaced, keeping its permissions
    QTest::newRow("file, only its owner may write it (0200)") << "file" << false << 0200 << false << false;
    QTest::newRow("file, writable (0644)") << "file" << true << 0644 << false << false;
    // the group's permission only: the administrator, who may write any file, writes it; the
    // file's owner, whom it gives none, may not
    QTest::newRow("file, only its group may write it (0020)") << "file" << false << 0020 << false << (::geteuid() != 0);
}

// A file that gives the user who writes no write permission is not replaced by any writer,
// straight or behind a link: the write is refused as a read-only file (one on a read-only
// mount as a read-only file system), in the user's words and the log's, and the file keeps
// its contents and permissions, nothing left beside it.
void SafeFileTest::readOnlyFileStays()
{
    QFETCH(QString, what);
    QFETCH(bool, linked);
    QFETCH(int, mode);
    QFETCH(bool, mounted);
    QFETCH(bool, refused);
    TestApp app;
    QString path;
    const std::function<QString()> save = writerOf(what, app, &path);
    const QString elsewhere = app.path("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString target = linked ? elsewhere + "/real" : path;
    const QByteArray previous = "the earlier file\r\n";
    writeFile(target, previous);
    if (linked)
        QVERIFY(QFile::link(target, path));
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
    intheway::ReadOnlyMount mount; // gone before the folder
    if (QString why; mounted && !mount.mount(target, &why))
        QSKIP(qPrintable(why));
    const auto entries = [&] {
        QStringList names;
        for (const QString& folder : {QFileInfo(path).absolutePath(), elsewhere})
            names += QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll("e-mail.log"); // the error log a failure is written to
        names.sort();
        return names;
    };
    const QStringList before = entries();

    const QString why = save();
    QCOMPARE(intheway::modeOf(target), mode);
    QCOMPARE(intheway::kindAt(path), linked ? QStringLiteral("link") : QStringLiteral("file"));
    QCOMPARE(entries(), before);
    ::chmod(QFile::encodeName(target).constData(), 0600); // to be read by any user
    if (!refused) {
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(readFile(target) != previous);
        return;
    }
    // a read-only mount is told as such: no permission of the file's helps there
    const QString told = mounted ? QStringLiteral("読み取り専用のファイルシステムです。") : QStringLiteral("読み取り専用のファイルです。");
    const int error = mounted ? EROFS : SafeFile::ReadOnlyFile;
    QVERIFY2(why.contains(told), qPrintable(why));
    QVERIFY2(why.contains(mounted ? QStringLiteral("Read-only file system") : QStringLiteral("Read-only file")),
             qPrintable(why)); // the log's words
    QCOMPARE(readFile(target), previous);

    ::chmod(QFile::encodeName(target).constData(), mode_t(mode));
    QCOMPARE(SafeFile::refusedTarget(path), error);
    SafeFile file(path);
    QVERIFY(!file.open());
    QCOMPARE(file.error(), error);
    QCOMPARE(file.reason(), told);
}

void SafeFileTest::newFilesFollowTheUmask_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("earlier"); // the permissions of the file replaced; -1: a new file
    QTest::addColumn<int>("folderMode"); // of the folder made root:5000; -1: the user's own folder
    for (const char* what : everyWriter)
        for (const int mask : {077, 002}) {
            QTest::addRow("%s, new, umask %03o", what, mask) << what << mask << -1 << -1;
            QTest::addRow("%s, replacing a 0640 file, umask %03o", what, mask) << what << mask << 0640 << -1;
        }
    QTest::newRow("file, new, umask 022") << "file" << 022 << -1 << -1;
    QTest::newRow("file, new, umask 000") << "file" << 000 << -1 << -1;
    // the application folder an office's group may write (root:5000): every new file is the
    // group's to read and write, whatever the umask; a file replaced keeps its own
    for (const char* what : everyWriter)
        for (const int folder : {02775, 0775}) {
            QTest::addRow("%s, new, umask 022, a group folder %04o", what, folder) << what << 022 << -1 << folder;
            QTest::addRow("%s, replacing a 0640 file, a group folder %04o", what, folder) << what << 022 << 0640 << folder;
        }
    QTest::newRow("file, new, umask 077, a group folder 2770") << "file" << 077 << -1 << 02770;
    QTest::newRow("file, new, umask 022, a folder only its owner writes (2755)") << "file" << 022 << -1 << 02755;
}

// Every writer makes a new file as the system makes any: 0666 less the umask (customers'
// addresses under 077 for their owner alone, group-writable under 002). In a folder its group
// may write, the new file takes the folder's group and is readable and writable by it,
// whatever the umask. A file replaced keeps its own permissions whatever the umask.
void SafeFileTest::newFilesFollowTheUmask()
{
    QFETCH(QString, what);
    QFETCH(int, mask);
    QFETCH(int, earlier);
    QFETCH(int, folderMode);
    TestApp app;
    QString path;
    const std::function<QString()> save = writerOf(what, app, &path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (folderMode >= 0) {
        if (::geteuid() != 0)
            QSKIP("only the administrator may give the folder to the office's group");
        QCOMPARE(::chown(folder.constData(), 0, 5000), 0);
        QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
    }
    const bool shared = folderMode >= 0 && (folderMode & S_IWGRP);
    if (earlier >= 0) {
        writeFile(path, "the earlier file");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(earlier)), 0);
    }
    struct stat was {};
    ::stat(QFile::encodeName(path).constData(), &was);
    QString why;
    {
        const intheway::Umask masked{mode_t(mask)};
        why = save();
    }
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(intheway::kindAt(path), QStringLiteral("file"));
    const int made = intheway::Umask::newFileMode(mode_t(mask));
    QCOMPARE(intheway::modeOf(path), earlier >= 0 ? earlier : shared ? made | 0660 : made);
    QVERIFY(readFile(path) != "the earlier file");
    struct stat now {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
    QCOMPARE(now.st_gid, earlier >= 0 ? was.st_gid : folderMode >= 0 ? gid_t(5000) : ::getegid());
}

void SafeFileTest::replacedFileKeepsOwnerGroupAndAcl_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("othersFile"); // another user's file of the office group
    QTest::addColumn<bool>("acl");        // an ACL entry user:4242:rw- and a user attribute
    for (const char* what : everyWriter) {
        QTest::addRow("%s, another user's file of the office group (0664, 4343:5000)", what) << what << true << false;
        QTest::addRow("%s, an ACL entry user:4242:rw-", what) << what << false << true;
    }
    QTest::newRow("file, another user's file with an ACL entry") << "file" << true << true;
}

// A file replaced by a writer keeps its owner, group, permissions, ACL and other extended
// attributes: after one save colleagues keep the access they had (written by the
// administrator, another user's file stays that user's).
void SafeFileTest::replacedFileKeepsOwnerGroupAndAcl()
{
    QFETCH(QString, what);
    QFETCH(bool, othersFile);
    QFETCH(bool, acl);
    if (othersFile && ::geteuid() != 0)
        QSKIP("only the administrator may give a file to another user");
    TestApp app;
    QString path;
    const std::function<QString()> save = writerOf(what, app, &path);
    writeFile(path, "the earlier file");
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chmod(name.constData(), 0664), 0);
    if (othersFile)
        QCOMPARE(::chown(name.constData(), 4343, 5000), 0);
    if (QString why; acl && !intheway::addAclEntry(path, 4242, &why))
        QSKIP(qPrintable(why));
    const QString before = intheway::standingOf(path);
    const QStringList entries = filesIn(app.folder());

    const QString why = save();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(readFile(path) != "the earlier file");
    QCOMPARE(intheway::standingOf(path), before);
    QCOMPARE(filesIn(app.folder()), entries);
}

namespace {

// Writes data into the file at path through the safe writer as the user of that number, a
// member of groups (numbers, with commas), in a copy of this program (without setpriv: as the
// user who runs the test): "written", or the error number and the cause, "killed" when the
// copy was killed at the step killedAt of the in-place write ("" when the copy did not tell);
// with appFolder, the program's application folder is that one.
QString writtenAs(const QString& setpriv, uint user, const QString& groups, const QString& path, const QByteArray& data,
                  SafeFile::Fault killedAt = SafeFile::Fault::None, const QString& umask = {},
                  const QString& appFolder = {})
{
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(WriteAsVariable), path);
    env.insert(QStringLiteral("MILTEA_TEST_WRITTEN"), QString::fromLatin1(data));
    env.insert(QStringLiteral("MILTEA_TEST_KILLED_AT"), QString::number(int(killedAt)));
    if (!umask.isEmpty())
        env.insert(QStringLiteral("MILTEA_TEST_UMASK"), umask);
    if (!appFolder.isEmpty())
        env.insert(QStringLiteral("MILTEA_TEST_APP_FOLDER"), appFolder);
    copy.setProcessEnvironment(env);
    if (setpriv.isEmpty())
        copy.start(QCoreApplication::applicationFilePath(), {});
    else
        copy.start(setpriv, {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                             groups.isEmpty() ? QStringLiteral("--clear-groups") : QStringLiteral("--groups=") + groups,
                             QStringLiteral("--"), QCoreApplication::applicationFilePath()});
    if (!copy.waitForFinished(120000))
        return {};
    if (copy.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("killed");
    if (copy.exitCode() != 0) {
        qWarning("%s", copy.readAllStandardError().constData());
        return {};
    }
    return QString::fromLocal8Bit(copy.readAllStandardOutput()).trimmed();
}

// The setpriv that writes as other users, or "" with why not: only the administrator may.
QString setprivForOthers(QString* why)
{
    *why = QStringLiteral("only the administrator may write as other users");
    if (::geteuid() != 0)
        return {};
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        *why = QStringLiteral("setpriv is not installed");
    return setpriv;
}

// The file name in the office's folder "事務所" in dir (opened for everyone to reach; the
// folder root:5000 of the permissions folderMode), holding contents, of owner:group and the
// permissions fileMode; "" when it cannot be made so.
QString officeFile(const QTemporaryDir& dir, int folderMode, const QString& name, const QByteArray& contents,
                   uint owner, uint group, int fileMode)
{
    const QString office = dir.filePath(QStringLiteral("事務所"));
    const QByteArray folder = QFile::encodeName(office);
    const QString path = office + '/' + name;
    const QByteArray file = QFile::encodeName(path);
    if (::chmod(QFile::encodeName(dir.path()).constData(), 0755) != 0 || !QDir().mkdir(office)
        || ::chown(folder.constData(), 0, 5000) != 0 || ::chmod(folder.constData(), mode_t(folderMode)) != 0)
        return {};
    writeFile(path, contents);
    return ::chown(file.constData(), owner, group) == 0 && ::chmod(file.constData(), mode_t(fileMode)) == 0 ? path
                                                                                                         : QString();
}

} // namespace

void SafeFileTest::officeMembersWriteSharedFiles_data()
{
    QTest::addColumn<uint>("user");      // who writes, a member of the groups below
    QTest::addColumn<QString>("groups"); // "5000": the office group
    QTest::addColumn<int>("folderMode"); // the office's folder, root:5000
    QTest::addColumn<uint>("owner");     // the file's, of the group below
    QTest::addColumn<uint>("group");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("acl"); // with an entry user:4242:rw-
    QTest::addColumn<int>("refused"); // the error number the write fails with; 0: written
    QTest::newRow("the owner, a group folder with setgid") << 4343u << "5000" << 02775 << 4343u << 5000u << 0664 << false << 0;
    QTest::newRow("the owner, a group folder without setgid") << 4343u << "5000" << 0775 << 4343u << 5000u << 0664 << false << 0;
    QTest::newRow("the owner, a group they left") << 4343u << "5000" << 0775 << 4343u << 6000u << 0664 << false << 0;
    QTest::newRow("the owner, an ACL entry user:4242:rw-") << 4343u << "5000" << 0775 << 4343u << 5000u << 0644 << true << 0;
    QTest::newRow("a colleague, the owner's 0666 file") << 4242u << "5000" << 02775 << 4343u << 5000u << 0666 << false << 0;
    QTest::newRow("a colleague, through the group (0664)") << 4242u << "5000" << 0775 << 4343u << 5000u << 0664 << false << 0;
    // not of the group: the ACL lets them write this file, but the folder takes no copy of it
    // to keep while it is written
    QTest::newRow("a colleague, through an ACL entry user:4242:rw-") << 4242u << "" << 0775 << 4343u << 5000u << 0644 << true << EACCES;
    QTest::newRow("a colleague, the owner's 0644 file") << 4242u << "5000" << 02775 << 4343u << 5000u << 0644 << false << SafeFile::ReadOnlyFile;
}

// Office staff share files in a group folder: whoever of them writes a file, it keeps its
// owner, group, permissions and ACL, so that the others keep their access. A writer who may
// not give the new file all of these (a colleague's file, a group the writer left) writes
// the file where it stands, keeping a copy of it in the folder meanwhile; a file the writer
// may not write, or not keep a copy of, stays as it is. Nothing is left in the folder.
void SafeFileTest::officeMembersWriteSharedFiles()
{
    QFETCH(uint, user);
    QFETCH(QString, groups);
    QFETCH(int, folderMode);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(int, fileMode);
    QFETCH(bool, acl);
    QFETCH(int, refused);
    QString why;
    const QString setpriv = setprivForOthers(&why);
    if (setpriv.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    const QString path = officeFile(dir, folderMode, QStringLiteral("確認申請書.xlsx"),
                                    "the earlier file, longer than the new one", owner, group, fileMode);
    QVERIFY(!path.isEmpty());
    const QString office = QFileInfo(path).path();
    if (acl && !intheway::addAclEntry(path, 4242, &why))
        QSKIP(qPrintable(why));
    const QString before = intheway::standingOf(path);

    const QString told = writtenAs(setpriv, user, groups, path, "new");
    QVERIFY(!told.isEmpty());

    QCOMPARE(intheway::standingOf(path), before);
    QCOMPARE(filesIn(office), QStringList{QStringLiteral("確認申請書.xlsx")});
    if (!refused) {
        QCOMPARE(told, QStringLiteral("written"));
        QCOMPARE(readFile(path), QByteArray("new"));
    } else {
        QVERIFY2(told.startsWith(QString::number(refused) + ' '), qPrintable(told));
        QCOMPARE(readFile(path), QByteArray("the earlier file, longer than the new one"));
    }
}

void SafeFileTest::aMembersNewFilesServeTheGroup_data()
{
    QTest::addColumn<QString>("umask");  // the member's
    QTest::addColumn<int>("folderMode"); // the office's folder, root:5000; 0: the member's own folder (0755)
    QTest::newRow("umask 022, a group folder with setgid") << "022" << 02775;
    QTest::newRow("umask 002, a group folder with setgid") << "002" << 02775;
    QTest::newRow("umask 022, a group folder without setgid") << "022" << 0775;
    QTest::newRow("umask 077, a group folder with setgid") << "077" << 02770;
    QTest::newRow("umask 022, the member's own folder") << "022" << 0;
    QTest::newRow("umask 077, a world-writable sticky folder") << "077" << 01777;
    QTest::newRow("umask 022, a world-writable folder") << "022" << 0777;
}

// A member of the office makes a folder and a file in the office's shared folder under their
// own umask: both are the folder's group's and the group's to read and write (a colleague
// writes the file and adds files to the folder), as the lock is; in a folder anyone may write,
// anyone's. In the member's own folder the umask holds.
void SafeFileTest::aMembersNewFilesServeTheGroup()
{
    QFETCH(QString, umask);
    QFETCH(int, folderMode);
    QString why;
    const QString setpriv = setprivForOthers(&why);
    if (setpriv.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    const QString office = dir.filePath(QStringLiteral("事務所"));
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QVERIFY(QDir().mkdir(office));
    const QByteArray folder = QFile::encodeName(office);
    if (folderMode)
        QVERIFY(::chown(folder.constData(), 0, 5000) == 0 && ::chmod(folder.constData(), mode_t(folderMode)) == 0);
    else
        QVERIFY(::chown(folder.constData(), 4343, 4343) == 0 && ::chmod(folder.constData(), 0755) == 0);
    const QString made = office + QStringLiteral("/20261215_物件");
    const QString path = made + QStringLiteral("/顧客.csv");

    QCOMPARE(writtenAs(setpriv, 4343, "5000", path, "1,Yamada Taro\n", SafeFile::Fault::None, umask), QStringLiteral("written"));
    const int newFile = 0666 & ~int(umask.toUInt(nullptr, 8));
    const int everyone = folderMode & S_IWOTH ? 0007 : 0;
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
    QCOMPARE(st.st_gid, gid_t(folderMode ? 5000 : 4343));
    QCOMPARE(int(st.st_mode & 07777) & ~02000, folderMode ? 0777 & ~int(umask.toUInt(nullptr, 8)) | 0770 | everyone : 0755);
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_gid, gid_t(folderMode ? 5000 : 4343));
    QCOMPARE(int(st.st_mode & 07777), folderMode ? newFile | 0660 | (everyone & 0006) : newFile);
    if (!folderMode)
        return;

    // a colleague writes the file and adds one to the folder (in a folder anyone may write, one
    // of no group of the office's)
    const QString colleagues = everyone ? QString() : QStringLiteral("5000");
    QCOMPARE(writtenAs(setpriv, 4242, colleagues, path, "2,Suzuki Hanako\n", SafeFile::Fault::None, "022"), QStringLiteral("written"));
    QCOMPARE(readFile(path), QByteArray("2,Suzuki Hanako\n"));
    QCOMPARE(writtenAs(setpriv, 4242, colleagues, made + QStringLiteral("/写真.jpg"), "jpeg"), QStringLiteral("written"));
    QCOMPARE(filesIn(made), QStringList({QStringLiteral("写真.jpg"), QStringLiteral("顧客.csv")}));
}

void SafeFileTest::aColleaguesLinkIsNotFollowed_data()
{
    QTest::addColumn<int>("folderMode"); // the office's folder, root:5000
    QTest::addColumn<int>("subfolder");  // 0, or the colleague's folder in it that holds the link (4343:5000)
    QTest::addColumn<uint>("linkOwner"); // 4343 a colleague, 4242 the writer, 0 the office folder's owner
    QTest::addColumn<QString>("where");  // "file": the written file is the link; "folder": a folder on the way
    QTest::addColumn<bool>("there");     // the file the link names is there (the writer's, 0600)
    QTest::addColumn<uint>("writer");    // 4242, or 0 the administrator
    QTest::addColumn<bool>("followed");
    // a folder others may write, outside the application folder: its owner's links are trusted
    for (const int mode : {02775, 01777, 0777}) {
        QTest::addRow("%o, a colleague's link to the writer's file", mode) << mode << 0 << 4343u << "file" << true << 4242u << false;
        QTest::addRow("%o, a colleague's link to no file yet", mode) << mode << 0 << 4343u << "file" << false << 4242u << false;
        QTest::addRow("%o, the writer's own link", mode) << mode << 0 << 4242u << "file" << true << 4242u << true;
    }
    QTest::newRow("2775, the folder owner's link") << 02775 << 0 << 0u << "file" << true << 4242u << true;
    QTest::newRow("2775, a colleague's link in place of a folder on the way") << 02775 << 0 << 4343u << "folder" << false << 4242u << false;
    QTest::newRow("2775, a colleague's link, written by the administrator") << 02775 << 0 << 4343u << "file" << true << 0u << false;
    // the office's folder the application folder, the link in a folder the colleague made in it:
    // only the office folder's owner's links are trusted there, whatever the folder
    for (const int mode : {02775, 01777, 0777})
        QTest::addRow("%o office, a colleague's 0755 folder, his link to the writer's file", mode)
            << mode << 0755 << 4343u << "file" << true << 4242u << false;
    for (const int sub : {0755, 02775})
        QTest::addRow("2775 office, a colleague's %04o folder, his link to no file yet", sub)
            << 02775 << sub << 4343u << "file" << false << 4242u << false;
    QTest::newRow("2775 office, a colleague's 2775 folder, his link to the writer's file")
        << 02775 << 02775 << 4343u << "file" << true << 4242u << false;
    QTest::newRow("2775 office, a colleague's 0755 folder, his link to a folder of the writer's")
        << 02775 << 0755 << 4343u << "folder" << false << 4242u << false;
    QTest::newRow("2775 office, a colleague's 0755 folder, written by the administrator")
        << 02775 << 0755 << 4343u << "file" << true << 0u << false;
    QTest::newRow("2775 office, a colleague's 0755 folder, the writer's own link")
        << 02775 << 0755 << 4242u << "file" << true << 4242u << true;
    QTest::newRow("2775 office, a colleague's 0755 folder, the office folder owner's link")
        << 02775 << 0755 << 0u << "file" << true << 4242u << true;
}

// A member of the office who may write the shared folder puts a symbolic link under the name of
// a file a colleague writes there (or of a folder on the way to it), naming a private file of
// that colleague's (0600 in a 0700 folder), or none yet: the colleague's write is refused with
// the cause, the private file and its folder stay as they were, and so does the link. The
// writer's own link, and the folder owner's, are followed as every link is. In the office's
// folder the program works in, the same holds of a link in a folder a member made there (a
// project's photo folder), which only that member may write: its links are not the office's.
void SafeFileTest::aColleaguesLinkIsNotFollowed()
{
    QFETCH(int, folderMode);
    QFETCH(int, subfolder);
    QFETCH(uint, linkOwner);
    QFETCH(QString, where);
    QFETCH(bool, there);
    QFETCH(uint, writer);
    QFETCH(bool, followed);
    QString why;
    const QString setpriv = setprivForOthers(&why);
    if (setpriv.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    const QString office = dir.filePath(QStringLiteral("事務所"));
    const QString own = dir.filePath(QStringLiteral("private"));
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QVERIFY(QDir().mkdir(office) && QDir().mkdir(own));
    QVERIFY(::chown(QFile::encodeName(office).constData(), 0, 5000) == 0
            && ::chmod(QFile::encodeName(office).constData(), mode_t(folderMode)) == 0);
    QVERIFY(::chown(QFile::encodeName(own).constData(), writer, writer) == 0
            && ::chmod(QFile::encodeName(own).constData(), 0700) == 0);
    const QString holder = subfolder ? office + QStringLiteral("/PHOTOFLD2026121510104") : office;
    if (subfolder)
        QVERIFY(QDir().mkdir(holder) && ::chown(QFile::encodeName(holder).constData(), 4343, 5000) == 0
                && ::chmod(QFile::encodeName(holder).constData(), mode_t(subfolder)) == 0);
    const QString named = own + QStringLiteral("/確認申請書.xlsx");
    if (there) {
        writeFile(named, "private");
        QVERIFY(::chown(QFile::encodeName(named).constData(), writer, writer) == 0
                && ::chmod(QFile::encodeName(named).constData(), 0600) == 0);
    }
    const QString link = holder + (where == "file" ? QStringLiteral("/確認申請書.xlsx") : QStringLiteral("/写真"));
    const QString path = holder + (where == "file" ? QStringLiteral("/確認申請書.xlsx") : QStringLiteral("/写真/確認申請書.xlsx"));
    QVERIFY(QFile::link(where == "file" ? named : own, link));
    QCOMPARE(::lchown(QFile::encodeName(link).constData(), linkOwner, 5000), 0);
    const QStringList before = QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const QString told = writtenAs(writer ? setpriv : QString(), writer, "5000", path, "workbook", SafeFile::Fault::None,
                                   {}, subfolder ? office : QString());

    QCOMPARE(QFileInfo(link).symLinkTarget(), where == "file" ? named : own);
    if (followed) {
        QCOMPARE(told, QStringLiteral("written"));
        QCOMPARE(readFile(named), QByteArray("workbook"));
        return;
    }
    QVERIFY2(told.startsWith(QString::number(SafeFile::ForeignLink) + ' ') && told.contains(QDir::toNativeSeparators(path)),
             qPrintable(told));
    QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    if (there)
        QCOMPARE(readFile(named), QByteArray("private"));
    QCOMPARE(SafeFile::reasonText(SafeFile::ForeignLink), QStringLiteral("ほかのユーザーが置いたリンクです。"));
}

void SafeFileTest::aFolderSwappedForALinkNeverLeadsTheWriteAway_data()
{
    QTest::addColumn<QString>("what");   // "file": the one writer; "csv": the customers' export
    QTest::addColumn<uint>("fileOwner"); // the file in his folder: the writer's (4242) or his (4343, written where it stands)
    QTest::addColumn<int>("times");
    QTest::newRow("the one writer, her file replaced") << "file" << 4242u << 1000;
    QTest::newRow("the one writer, his file written where it stands") << "file" << 4343u << 1000;
    QTest::newRow("the customers' CSV export") << "csv" << 4242u << 300;
}

// A member of the office (4343) owns a project's photo folder in the office's folder and
// swaps it, over and over, with his link to a colleague's private folder (4242, 0700) while
// she writes a file into the photo folder many times: every write is refused as following
// another user's link, with the path, or goes into the folder it checked (whichever name it
// has meanwhile); her private folder stays byte for byte, and nothing is left beside the file.
void SafeFileTest::aFolderSwappedForALinkNeverLeadsTheWriteAway()
{
    QFETCH(QString, what);
    QFETCH(uint, fileOwner);
    QFETCH(int, times);
    QString why;
    const QString setpriv = setprivForOthers(&why);
    if (setpriv.isEmpty())
        QSKIP(qPrintable(why));
    TestApp app; // the office's folder, with its databases
    const QString office = app.folder();
    if (what == "csv")
        db::Database("saledata").insert("UserMaster", {{"Name", QStringLiteral("山田太郎")}, {"U_No", 1}});
    db::Database::closeAll();
    QVERIFY(give(office, 0, 5000, 02775));
    for (const QString& name : filesIn(office))
        QVERIFY(give(office + '/' + name, 0, 5000, 0664));
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("private"));
    QVERIFY(QDir().mkdir(own) && give(dir.path(), 0, 0, 0755) && give(own, 4242, 4242, 0700));
    const QString name = what == "csv" ? QStringLiteral("顧客.csv") : QStringLiteral("site.jpg");
    writeFile(own + '/' + name, "private");
    QVERIFY(give(own + '/' + name, 4242, 4242, 0600));
    const QString photos = office + QStringLiteral("/PHOTOFLD2026121510104");
    const QString link = office + QStringLiteral("/写真");
    QVERIFY(QDir().mkdir(photos) && give(photos, 4343, 5000, 02775));
    const QString path = photos + '/' + name;
    writeFile(path, "before");
    QVERIFY(give(path, fileOwner, 5000, 0664));
    QVERIFY(QFile::link(own, link));
    QCOMPARE(::lchown(QFile::encodeName(link).constData(), 4343, 5000), 0);
    const QMap<QString, QString> before = folderswap::snapshotOf(own);

    folderswap::Swapper colleague;
    QVERIFY2(colleague.start(setpriv, 4343, photos, link, &why), qPrintable(why));
    QProcess member;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(WriteAsVariable), path);
    env.insert(QStringLiteral("MILTEA_TEST_APP_FOLDER"), office);
    env.insert(QStringLiteral("MILTEA_TEST_WRITE_TIMES"), QString::number(times));
    if (what == "csv")
        env.insert(QStringLiteral("MILTEA_TEST_WRITE_CSV"), QStringLiteral("1"));
    member.setProcessEnvironment(env);
    member.start(setpriv, {QStringLiteral("--reuid=4242"), QStringLiteral("--regid=4242"), QStringLiteral("--groups=5000"),
                           QStringLiteral("--"), QCoreApplication::applicationFilePath()});
    QVERIFY(member.waitForFinished(600000));
    const long swaps = colleague.stop();
    QVERIFY2(member.exitStatus() == QProcess::NormalExit && member.exitCode() == 0, member.readAllStandardError().constData());
    QVERIFY(swaps > 0);
    const QStringList told = QString::fromUtf8(member.readAllStandardOutput()).trimmed().split('\n');

    QCOMPARE(folderswap::snapshotOf(own), before);
    const QString foreign = SafeFile::reasonText(SafeFile::ForeignLink);
    for (const QString& refused : told.mid(1))
        QVERIFY2((what == "csv" ? refused.startsWith(foreign) : refused.startsWith(QString::number(SafeFile::ForeignLink) + ' '))
                     && refused.contains(QDir::toNativeSeparators(path)),
                 qPrintable(refused));
    // the folder the writes went into, under either name now, holds the file alone
    const QString folder = QFileInfo(photos).isSymLink() ? link : photos;
    QVERIFY(QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink());
    QCOMPARE(filesIn(folder), QStringList{name});
    if (told.first().toInt() > 0)
        QVERIFY(readFile(folder + '/' + name) != "before");
    qInfo("%s of %d written, %ld swaps", qPrintable(told.first()), times, swaps);
}

void SafeFileTest::colleaguesFileOnAFullDiskStays_data()
{
    QTest::addColumn<QString>("disk");
    QTest::newRow("a disk that reserves room beforehand (tmpfs)") << "tmpfs";
    // as many network and FUSE file systems: a full disk is met while the file is written
    QTest::newRow("a disk without fallocate (ext2)") << "ext2";
}

namespace {

// A small disk of the kind given mounted at the folder at, as long as the object lives. Only
// the administrator may mount: elsewhere mount() says why not.
class SmallDisk {
public:
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_at.constData(), MNT_DETACH); // the loop device goes with it
    }
    bool mount(const QString& kind, const QString& at, const QString& image, QString* why)
    {
        m_at = QFile::encodeName(at);
        if (kind == "tmpfs") {
            m_mounted = ::mount("tmpfs", m_at.constData(), "tmpfs", 0, "size=64k,mode=0777") == 0;
        } else {
            const QString mkfs = QStandardPaths::findExecutable("mkfs.ext2", {"/usr/sbin", "/sbin"});
            if (mkfs.isEmpty()) {
                *why = QStringLiteral("mkfs.ext2 is not installed");
                return false;
            }
            QFile file(image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(256 * 1024))
                return false;
            file.close();
            // no blocks kept for the administrator: the disk is full for everyone alike
            m_mounted = QProcess::execute(mkfs, {"-q", "-F", "-m", "0", image}) == 0
                && QProcess::execute("mount", {"-o", "loop", image, at}) == 0
                && ::chmod(m_at.constData(), 0777) == 0;
        }
        if (!m_mounted)
            *why = QStringLiteral("no %1 disk can be mounted here").arg(kind);
        return m_mounted;
    }

private:
    QByteArray m_at;
    bool m_mounted = false;
};

// Fills the disk holding folder up to about room bytes left (a file "others").
bool leaveRoom(const QString& folder, qint64 room)
{
    struct statvfs vfs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &vfs) != 0)
        return false;
    const qint64 free = qint64(vfs.f_bavail) * qint64(vfs.f_bsize);
    writeFile(folder + "/others", QByteArray(qMax<qint64>(0, free - room), 'o'));
    return QFileInfo(folder + "/others").size() == qMax<qint64>(0, free - room);
}

} // namespace

// A colleague's file is written where it stands: on a disk too full for the new contents
// and a copy of the old ones the write fails before the file changes, and tells why, also
// where the disk is found full only as the file is written.
void SafeFileTest::colleaguesFileOnAFullDiskStays()
{
    QFETCH(QString, disk);
    QString why; // only the administrator may also mount a small disk
    const QString setpriv = setprivForOthers(&why);
    if (setpriv.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QVERIFY(QDir().mkdir(dir.filePath("disk")));
    SmallDisk small;
    if (!small.mount(disk, dir.filePath("disk"), dir.filePath("disk.img"), &why))
        QSKIP(qPrintable(why));
    const QString path = dir.filePath("disk/共有.csv");
    QByteArray previous;
    for (int i = 0; previous.size() < 20000; ++i)
        previous += QByteArray::number(i) + ",山田太郎,東京都千代田区\n";
    writeFile(path, previous);
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 4343, 5000), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    QVERIFY(leaveRoom(dir.filePath("disk"), 12 * 1024));
    const QString before = intheway::standingOf(path);
    const QStringList files = filesIn(dir.filePath("disk"));

    // too large for the room; then one that fits the room but not with a copy of the old one
    for (const int size : {60000, 25000}) {
        const QString told = writtenAs(setpriv, 4242, "5000", path, QByteArray(size, 'b'));
        QVERIFY2(told.startsWith(QString::number(ENOSPC) + ' '), qPrintable(told));
        QCOMPARE(readFile(path), previous);
        QCOMPARE(intheway::standingOf(path), before);
        QCOMPARE(filesIn(dir.filePath("disk")), files);
    }

    // with room for the copy too, it is written
    QVERIFY(QFile::remove(dir.filePath("disk/others")));
    QCOMPARE(writtenAs(setpriv, 4242, "5000", path, QByteArray(25000, 'c')), QStringLiteral("written"));
    QCOMPARE(readFile(path), QByteArray(25000, 'c'));
    QCOMPARE(intheway::standingOf(path), before);
    QCOMPARE(filesIn(dir.filePath("disk")), QStringList{QStringLiteral("共有.csv")});
}

void SafeFileTest::anUnfinishedWriteInPlaceLeavesAWholeFileAndACopy_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("killed"); // or the step fails and so does the put-back of the old contents
    QTest::addColumn<bool>("copyLeft");
    QTest::addColumn<bool>("whole"); // the file itself is the old one or the new one
    QTest::newRow("killed while its copy is made") << int(SafeFile::Fault::CopyInPlace) << true << false << true;
    QTest::newRow("killed half-way through") << int(SafeFile::Fault::WriteInPlace) << true << true << false;
    QTest::newRow("killed at the cut") << int(SafeFile::Fault::CutInPlace) << true << true << false;
    QTest::newRow("killed at the flush") << int(SafeFile::Fault::FlushInPlace) << true << true << true;
    QTest::newRow("killed once written") << int(SafeFile::Fault::DoneInPlace) << true << true << true;
    QTest::newRow("the old contents cannot be put back") << int(SafeFile::Fault::PutBackInPlace) << false << true << false;
}

// A file written in place (a colleague's) is never lost: a write killed at any step leaves
// the old file or the new one whole, or, once the file may have changed, a whole copy of the
// old one beside it (a kill half-way through leaves the file part-written); the copy is
// told, with the file, by the next write of the file and by the start for the application
// folder, and never removed. A write whose old contents cannot be put back tells its copy at
// once.
void SafeFileTest::anUnfinishedWriteInPlaceLeavesAWholeFileAndACopy()
{
    QFETCH(int, step);
    QFETCH(bool, killed);
    QFETCH(bool, copyLeft);
    QFETCH(bool, whole);
    TestApp app;
    const QString name = QStringLiteral("顧客.csv");
    const QString path = app.path(name);
    QByteArray previous;
    QByteArray next;
    for (int i = 0; i < 2000; ++i) // the colleague's rows; fewer new ones
        previous += QByteArray::number(i) + ",Yamada Taro,Chiyoda-ku Tokyo\r\n";
    for (int i = 0; i < 101; ++i)
        next += QByteArray::number(i) + ",Suzuki Hanako,Kita-ku Osaka\r\n";
    writeFile(path, previous);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    Prompt::reset();

    if (killed) {
        QCOMPARE(writtenAs(QString(), 0, QString(), path, next, SafeFile::Fault(step)), QStringLiteral("killed"));
        QVERIFY(Prompt::asked().isEmpty());
    } else {
        SafeFile::setFaultForTests(SafeFile::Fault(step));
        QString cause;
        QVERIFY(!SafeFile::writeWhole(path, next, &cause));
        QVERIFY2(cause.contains(QStringLiteral("No space left on device")), qPrintable(cause));
        SafeFile::setFaultForTests(SafeFile::Fault::None);
    }
    const QByteArray now = readFile(path);
    if (whole)
        QVERIFY2(now == previous || now == next, qPrintable(QString::number(now.size())));
    const QStringList copies = QDir(app.folder()).entryList({name + QStringLiteral(".miltea-copy-*")}, QDir::Files);
    QCOMPARE(copies.size(), copyLeft ? 1 : 0);
    const QString copy = copyLeft ? app.path(copies.first()) : QString();
    if (copyLeft) {
        QCOMPARE(readFile(copy), previous);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777) & ~0640, 0); // no wider than the file's
    }
    // which file, which copy and what it holds, and how to put it back or be done with it
    const auto toldOfCopy = [&] {
        const QString text = Prompt::asked().isEmpty() ? QString() : Prompt::last().text;
        return text.startsWith(QStringLiteral(
                   "書き込みが途中で終わったファイルがあります。書き込む前の内容の写しが残っています。"
                   "ファイルの内容を確かめてください（写しは削除されません）。"
                   "書き込む前の内容に戻すには、写しの名前をファイルの名前に変えて、ファイルと置き換えてください。"
                   "ファイルの内容が正しければ、写しは削除してかまいません。"))
            && text.contains(QDir::toNativeSeparators(path) + QStringLiteral("\n写し: ") + QDir::toNativeSeparators(copy)
                             + QStringLiteral("（%1 に途中で終わった書き込みの前の内容）")
                                   .arg(QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy/MM/dd hh:mm"))));
    };
    if (!killed) { // told at once
        QVERIFY2(toldOfCopy(), qPrintable(Prompt::last().text));
        QVERIFY(cp932::decode(readFile(app.path("e-mail.log"))).contains(QDir::toNativeSeparators(copy)));
    }

    // a second write that ends as the first did keeps that copy as the one of the contents
    // before the first, and makes none of what the first left
    const QByteArray left = readFile(path);
    Prompt::reset();
    if (killed) {
        QCOMPARE(writtenAs(QString(), 0, QString(), path, "written again\r\n", SafeFile::Fault(step)),
                 QStringLiteral("killed"));
    } else {
        SafeFile::setFaultForTests(SafeFile::Fault(step));
        QString cause;
        QVERIFY(!SafeFile::writeWhole(path, "written again\r\n", &cause));
        QVERIFY2(cause.contains(QDir::toNativeSeparators(copy)), qPrintable(cause));
        QVERIFY2(toldOfCopy(), qPrintable(Prompt::last().text));
        SafeFile::setFaultForTests(SafeFile::Fault::None);
    }
    QCOMPARE(QDir(app.folder()).entryList({name + QStringLiteral(".miltea-copy-*")}, QDir::Files), copies);
    if (copyLeft)
        QCOMPARE(readFile(copy), previous);
    else if (whole)
        QVERIFY(readFile(path) == left || readFile(path) == "written again\r\n");

    // the next write of the file tells the copy, and leaves it, whether it replaces the file or
    // writes it in place (keeping a copy of its own meanwhile)
    for (const auto fault : {SafeFile::Fault::None, SafeFile::Fault::InPlace}) {
        Prompt::reset();
        QFile::remove(app.path("e-mail.log"));
        SafeFile::setFaultForTests(fault);
        QString cause;
        QVERIFY2(SafeFile::writeWhole(path, "written again\r\n", &cause), qPrintable(cause));
        SafeFile::setFaultForTests(SafeFile::Fault::None);
        QCOMPARE(readFile(path), QByteArray("written again\r\n"));
        QCOMPARE(QDir(app.folder()).entryList({name + QStringLiteral("*")}, QDir::Files),
                 copyLeft ? QStringList({name, copies.first()}) : QStringList{name});
        if (copyLeft) {
            QVERIFY2(toldOfCopy(), qPrintable(Prompt::last().text));
            QCOMPARE(Prompt::last().title, QStringLiteral("警告"));
            QVERIFY(cp932::decode(readFile(app.path("e-mail.log"))).contains(QDir::toNativeSeparators(copy)));
            QCOMPARE(readFile(copy), previous);
        } else {
            QVERIFY(Prompt::asked().isEmpty());
        }
    }

    // and so does the start
    Prompt::reset();
    RemoveLeftovers(app.folder());
    if (copyLeft) {
        QVERIFY2(toldOfCopy(), qPrintable(Prompt::last().text));
        QCOMPARE(readFile(copy), previous);
    } else {
        QVERIFY(Prompt::asked().isEmpty());
    }
}

// Copies an older version piled up beside one file (one for each unfinished write) are told
// with the file, the oldest first as the one of the contents before the first unfinished
// write, each later one as made of what an earlier write left; none is removed.
void SafeFileTest::copiesPiledUpByAnOlderVersionAreToldOldestFirst()
{
    TestApp app;
    const QString name = QStringLiteral("顧客.csv");
    const QString path = app.path(name);
    const QByteArray previous = QByteArray(20000, 'a') + '\n';
    writeFile(path, previous);
    const auto copiesNow = [&] {
        return QDir(app.folder()).entryList({name + QStringLiteral(".miltea-copy-*")}, QDir::Files);
    };
    // the first unfinished write's copy, an hour older, kept out of sight while the second
    // write makes one as the older version did
    QCOMPARE(writtenAs(QString(), 0, QString(), path, "b\n", SafeFile::Fault::WriteInPlace), QStringLiteral("killed"));
    QCOMPARE(copiesNow().size(), 1);
    const QString first = app.path(copiesNow().first());
    const struct timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(first).constData(), hourAgo, 0), 0);
    QVERIFY(QFile::rename(first, path + ".aside"));
    const QByteArray left = readFile(path);
    QCOMPARE(writtenAs(QString(), 0, QString(), path, "c\n", SafeFile::Fault::WriteInPlace), QStringLiteral("killed"));
    QCOMPARE(copiesNow().size(), 1);
    const QString second = app.path(copiesNow().first());
    QVERIFY(QFile::rename(path + ".aside", first));

    Prompt::reset();
    RemoveLeftovers(app.folder());
    const auto at = [](const QString& copy) {
        return QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy/MM/dd hh:mm"));
    };
    const QString told = Prompt::asked().isEmpty() ? QString() : Prompt::last().text;
    QVERIFY2(told.endsWith(QStringLiteral("\n\n%1\n写し: %2（%3 に途中で終わった書き込みの前の内容）"
                                          "\n写し: %4（%5 に途中で終わった書き込みの前の内容。"
                                          "それより前の書き込みが途中で終わったあとのもので、壊れていることがあります）")
                               .arg(path, first, at(first), second, at(second))),
             qPrintable(told));
    QCOMPARE(readFile(first), previous);
    QCOMPARE(readFile(second), left);
}

void SafeFileTest::aColleaguesCopyIsNoWiderThanTheirFile_data()
{
    QTest::addColumn<QString>("groups"); // the colleague's, who writes
    QTest::addColumn<int>("folderMode"); // the office's folder, root:5000
    QTest::addColumn<bool>("folderAcl"); // a default ACL giving user 4444 everything
    QTest::addColumn<uint>("fileGroup"); // the owner's file, 4343:<fileGroup>
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QString>("fileAcl"); // "user": an entry user:4242:rw-; "group": group:5000:rw-
    QTest::newRow("the group's file, a default ACL for another") << "5000" << 02775 << true << 5000u << 0660 << "";
    QTest::newRow("a file shared through an ACL entry") << "5000" << 02775 << false << 5000u << 0640 << "user";
    QTest::newRow("a file open to all, a writer of no group") << "" << 0777 << false << 5000u << 0666 << "";
    // the file reaches the writer only through its ACL
    QTest::newRow("the owner's 0600 file, an ACL entry user:4242:rw-") << "5000" << 02775 << false << 5000u << 0600 << "user";
    QTest::newRow("the owner's 0600 file, an ACL entry user:4242:rw-, a writer of no group") << "" << 0777 << false << 5000u << 0600 << "user";
    QTest::newRow("the owner's 0600 file of a group the writer is not in, group:5000:rw-") << "5000" << 02775 << false << 6000u << 0600 << "group";
    QTest::newRow("the same, a default ACL for another") << "5000" << 02775 << true << 6000u << 0600 << "group";
}

namespace {

// Whether the user of that number, a member of groups, may read ("-r") or write ("-w") the
// file at path, as the system judges it (permissions and ACL).
bool mayAs(const QString& setpriv, uint user, const QString& groups, const char* how, const QString& path)
{
    return QProcess::execute(setpriv, {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                                       groups.isEmpty() ? QStringLiteral("--clear-groups") : QStringLiteral("--groups=") + groups,
                                       QStringLiteral("--"), QStringLiteral("test"), QLatin1String(how), path})
        == 0;
}

} // namespace

// The copy a colleague's write in place keeps of the owner's file holds the owner's data: it
// gives no one more than the file does (the folder's default ACL none, another group
// nothing), and the owner what the file gives them, however the file reaches its writer
// (through the group, its ACL, or to all); it stays for the owner to see.
void SafeFileTest::aColleaguesCopyIsNoWiderThanTheirFile()
{
    QFETCH(QString, groups);
    QFETCH(int, folderMode);
    QFETCH(bool, folderAcl);
    QFETCH(uint, fileGroup);
    QFETCH(int, fileMode);
    QFETCH(QString, fileAcl);
    QString why;
    const QString setpriv = setprivForOthers(&why);
    if (setpriv.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    const QByteArray previous = QByteArray(30000, 'a') + '\n';
    const QString path = officeFile(dir, folderMode, QStringLiteral("顧客.csv"), previous, 4343, fileGroup, fileMode);
    QVERIFY(!path.isEmpty());
    const QString office = QFileInfo(path).path();
    const QByteArray name = QFile::encodeName(path);
    if (fileAcl == "user" && !intheway::addAclEntry(path, 4242, &why))
        QSKIP(qPrintable(why));
    if (fileAcl == "group") {
        const QByteArray acl = intheway::aclOf(intheway::aclEntry(0x01, 6) + intheway::aclEntry(0x04, 0)
                                               + intheway::aclEntry(0x08, 6, 5000) + intheway::aclEntry(0x10, 6)
                                               + intheway::aclEntry(0x20, 0));
        if (::setxattr(name.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
            QSKIP("no ACL is kept here");
    }
    if (folderAcl && !intheway::addDefaultAclEntry(office, 4444, &why)) // given to new files, not to this one
        QSKIP(qPrintable(why));
    struct stat file {};
    QCOMPARE(::stat(name.constData(), &file), 0);

    QCOMPARE(writtenAs(setpriv, 4242, groups, path, "new\n", SafeFile::Fault::CutInPlace), QStringLiteral("killed"));
    const QStringList copies = QDir(office).entryList({QStringLiteral("顧客.csv.miltea-copy-*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QString copy = office + '/' + copies.first();
    QCOMPARE(readFile(copy), previous);
    struct stat kept {};
    QCOMPARE(::stat(QFile::encodeName(copy).constData(), &kept), 0);
    QCOMPARE(kept.st_uid, uid_t(4242));
    QCOMPARE(int(kept.st_mode & 07777) & ~int(file.st_mode & 07777), 0);
    // the owner reads it, in no group at all; no one else may do more with it than with the file
    QVERIFY(mayAs(setpriv, 4343, QString(), "-r", copy));
    for (const auto& [user, of] : {std::pair<uint, QString>{4444, ""}, {4545, "5000"}, {4646, "6000"}, {4747, "5000,6000"}})
        for (const char* how : {"-r", "-w"})
            if (mayAs(setpriv, user, of, how, copy))
                QVERIFY2(mayAs(setpriv, user, of, how, path), qPrintable(QStringLiteral("%1 %2").arg(user).arg(how)));

    // the colleague's next write is killed too: the copy stays the one, of the file before
    QCOMPARE(writtenAs(setpriv, 4242, groups, path, "newer\n", SafeFile::Fault::WriteInPlace), QStringLiteral("killed"));
    QCOMPARE(QDir(office).entryList({QStringLiteral("顧客.csv.miltea-copy-*")}, QDir::Files), copies);
    QCOMPARE(readFile(copy), previous);

    // the owner writes the file again; the copy stays
    QCOMPARE(writtenAs(setpriv, 4343, "5000", path, "the owner's\n"), QStringLiteral("written"));
    QCOMPARE(readFile(path), QByteArray("the owner's\n"));
    QCOMPARE(readFile(copy), previous);
}

void SafeFileTest::longNamesAreWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("241 bytes") << QString(237, 'a') + ".csv";
    QTest::newRow("242 bytes") << QString(238, 'a') + ".csv";
    QTest::newRow("255 bytes") << QString(251, 'a') + ".csv";
    // three bytes a character: the temporary file's name is cut between characters
    QTest::newRow("255 bytes of Japanese") << QString(82, QChar(0x9867)) + QStringLiteral("様xy.csv");
    QTest::newRow("254 bytes of Japanese") << QString(83, QChar(0x9867)) + QStringLiteral("x.csv");
}

// A name the file system takes is written, however little room it leaves for the temporary
// file's mark (or the mark of the copy a write in place keeps); a killed write of it is still
// cleared as the writer's own.
void SafeFileTest::longNamesAreWritten()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(QFile::encodeName(name).size() <= 255);
    writeFile(path, "old"); // the system takes the name
    QString cause;
    QVERIFY2(SafeFile::writeWhole(path, "new", &cause), qPrintable(cause));
    QCOMPARE(readFile(path), QByteArray("new"));
    QCOMPARE(filesIn(dir.path()), QStringList{name});

    {
        otherwrite::Writes killed;
        QString why;
        QVERIFY2(killed.start(path, &why), qPrintable(why));
    }
    QCOMPARE(filesIn(dir.path()).size(), 2);
    QVERIFY2(SafeFile::writeWhole(path, "again", &cause), qPrintable(cause));
    QCOMPARE(filesIn(dir.path()), QStringList{name});

    // written in place, with a copy of it kept meanwhile
    SafeFile::setFaultForTests(SafeFile::Fault::InPlace);
    QVERIFY2(SafeFile::writeWhole(path, "in place", &cause), qPrintable(cause));
    QCOMPARE(readFile(path), QByteArray("in place"));
    QCOMPARE(filesIn(dir.path()), QStringList{name});
}

// A folder is made with the folders above it; one already there is kept; a file under its
// name or above it is told by its cause.
void SafeFileTest::makesFoldersOrTellsTheCause()
{
    QTemporaryDir dir;
    const QString nested = dir.filePath(QStringLiteral("写真/2026/12"));
    QVERIFY(SafeFile::makeFolder(nested));
    QVERIFY(QFileInfo(nested).isDir());
    writeFile(nested + QStringLiteral("/kept.jpg"), "picture");
    int number = -1;
    QVERIFY(SafeFile::makeFolder(nested, nullptr, &number));
    QCOMPARE(number, 0);
    QVERIFY(QFile::exists(nested + QStringLiteral("/kept.jpg")));

    const QString taken = dir.filePath(QStringLiteral("PHOTOFLD9"));
    writeFile(taken, "file");
    QString why;
    QVERIFY(!SafeFile::makeFolder(taken, &why, &number));
    QCOMPARE(number, EEXIST);
    QCOMPARE(SafeFile::reasonText(number), QStringLiteral("同じ名前のファイルがあります。"));
    QCOMPARE(why, QDir::toNativeSeparators(taken) + QStringLiteral(" を作成できません: ")
                      + QString::fromLocal8Bit(std::strerror(EEXIST)));
    QVERIFY(!SafeFile::makeFolder(taken + QStringLiteral("/below"), &why, &number));
    QCOMPARE(number, EEXIST); // the file above stands where a folder must
    QCOMPARE(readFile(taken), QByteArray("file"));

    // below an application folder not made yet: made with it
    const QString app = dir.filePath(QStringLiteral("事務所"));
    SetAppFolder(app);
    const auto unset = qScopeGuard([] { SetAppFolder(QString()); });
    QVERIFY(SafeFile::makeFolder(app + QStringLiteral("/出力"), &why, &number));
    QVERIFY(QFileInfo(app + QStringLiteral("/出力")).isDir());
}

// Every write clears the unlocked temporary files of its folder: writes going on at once in
// one folder, in threads of this program, never take each other's file away, at any step
// (before its lock, while it is written, between its close and its rename).
void SafeFileTest::writesAtOnceInOneFolderKeepEachOthersFiles()
{
    QTemporaryDir dir;
    constexpr int writers = 4;
    constexpr int rounds = 60;
    std::array<QString, writers> failed;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            const QString path = dir.filePath(QStringLiteral("file%1.txt").arg(w));
            for (int r = 0; r < rounds && failed[size_t(w)].isEmpty(); ++r) {
                QString cause;
                if (!SafeFile::writeWhole(path, QByteArray::number(r), &cause))
                    failed[size_t(w)] = cause;
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const QString& cause : failed)
        QVERIFY2(cause.isEmpty(), qPrintable(cause));
    QCOMPARE(filesIn(dir.path()), QStringList({"file0.txt", "file1.txt", "file2.txt", "file3.txt"}));
    for (int w = 0; w < writers; ++w)
        QCOMPARE(readFile(dir.filePath(QStringLiteral("file%1.txt").arg(w))), QByteArray::number(rounds - 1));
}

// Colleagues writing one shared file where it stands at the same moment (two exports to one
// file): each write is whole or fails with the file as it was; the file ends as one of them
// wrote it, never a mix of two, and no copy is left behind.
void SafeFileTest::writesInPlaceOfOneFileAtOnceLeaveOneWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("顧客.csv"));
    constexpr int writers = 4;
    constexpr int rounds = 15;
    // of lengths apart, so that a longer write cut by a shorter one shows
    const auto contents = [](int w, int r) {
        return QByteArray(2000 + ((w * rounds + r) % 7) * 3000, char('a' + w)) + QByteArray::number(r) + '\n';
    };
    writeFile(path, contents(0, 0));
    SafeFile::setFaultForTests(SafeFile::Fault::InPlace);
    std::array<QString, writers> failed;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int r = 0; r < rounds && failed[size_t(w)].isEmpty(); ++r) {
                QString cause;
                if (!SafeFile::writeWhole(path, contents(w, r), &cause))
                    failed[size_t(w)] = cause;
            }
        });
    for (std::thread& t : threads)
        t.join();
    SafeFile::setFaultForTests(SafeFile::Fault::None);
    for (const QString& cause : failed)
        QVERIFY2(cause.isEmpty(), qPrintable(cause));
    const QByteArray now = readFile(path);
    bool written = false;
    for (int w = 0; w < writers; ++w)
        for (int r = 0; r < rounds; ++r)
            written = written || now == contents(w, r);
    QVERIFY2(written, qPrintable(QString::number(now.size()) + ' ' + QString::fromLatin1(now.left(1) + now.right(3))));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("顧客.csv")});
}

QTEST_MAIN(SafeFileTest)
#include "tst_safefile.moc"
