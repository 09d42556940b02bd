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

#include <sys/stat.h>

class SafeFileTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SafeFile::setFaultForTests(SafeFile::Fault::None); }
    void replacesWhole();
    void failureKeepsPrevious_data();
    void failureKeepsPrevious();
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

QTEST_MAIN(SafeFileTest)
#include "tst_safefile.moc"
