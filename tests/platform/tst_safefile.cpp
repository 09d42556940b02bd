// Files the program keeps are replaced only by a complete new file: a write or a flush that
// fails (a full disk) leaves the previous file byte for byte and no temporary file behind.
#include "support/testapp.h"

#include "platform/database.h"
#include "platform/safefile.h"
#include "platform/xlsx.h"
#include "project/projecttables.h"
#include "project/recordbook.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

class SafeFileTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SafeFile::setFaultForTests(SafeFile::Fault::None); }
    void replacesWhole();
    void failureKeepsPrevious_data();
    void failureKeepsPrevious();
    void readFailuresTellTheCause_data();
    void readFailuresTellTheCause();
    void makesFoldersOrTellsTheCause();
};

namespace {

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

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
}

void SafeFileTest::failureKeepsPrevious()
{
    QFETCH(QString, what);
    QFETCH(int, fault);
    TestApp app;
    QString path;
    std::function<QString()> save; // returns the cause of the failure ("" when none)
    if (what == "file") {
        path = app.path("plain.bin");
        save = [&] {
            QString cause;
            return SafeFile::writeWhole(path, QByteArray(100, 'x'), &cause) ? QString() : cause;
        };
    } else if (what == "workbook") {
        path = app.path(QStringLiteral("確認申請書.xlsx"));
        const QString tmpl = qEnvironmentVariable("MILTEA_BIN_DIR") + QStringLiteral("/確認申請.xlsx");
        save = [&, tmpl] {
            try {
                xlsx::Workbook::open(tmpl)->save(path);
            } catch (const xlsx::Error& e) {
                return e.message();
            }
            return QString();
        };
    } else {
        path = KirokuboTitlesPath();
        save = [&] {
            QList<db::Record> items(project::RecordBookItems,
                                    db::Record(db::table(project::RecordBookDatabase,
                                                         project::RecordBookTable)));
            items[0].set("F_STR01", QStringLiteral("新しい題"));
            try {
                SaveKirokuboTitles(items);
            } catch (const TitleFileError& e) {
                // told in the user's words, logged in the system's
                return e.cause().contains(QStringLiteral("ディスクの空き容量が足りません。")) ? e.logText()
                                                                                              : e.cause();
            }
            return QString();
        };
    }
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
}

QTEST_MAIN(SafeFileTest)
#include "tst_safefile.moc"
