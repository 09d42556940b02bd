// Figures for the safe writer: a small file written whole into a folder of many files, some
// of them named as temporary files are (each write looks through the folder for leftovers);
// the same written in place, as a colleague's file is; the walk that reaches the file's folder
// one step at a time below the application folder, alone and with the write.
#include "support/benchfigures.h"

#include "platform/appfolder.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SafeFileBench : public QObject {
    Q_OBJECT
private slots:
    void writeIntoAFullFolder_data();
    void writeIntoAFullFolder();
    void walkBelowTheApplicationFolder_data();
    void walkBelowTheApplicationFolder();
};

void SafeFileBench::writeIntoAFullFolder_data()
{
    bench::addSizeRows("files", {100, 10000}, {100000}, "files");
}

void SafeFileBench::writeIntoAFullFolder()
{
    QFETCH(int, files);
    QTemporaryDir dir;
    for (int i = 0; i < files; ++i) {
        // one in ten named as a user's copy of the writer's pattern
        QFile f(dir.filePath(i % 10 ? QStringLiteral("file%1.csv").arg(i) : QStringLiteral("file%1.csv.miltea-backup1").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString path = dir.filePath("export.csv");
    const QByteArray data(4096, 'x');
    constexpr int runs = 21;
    const double ms = bench::medianMs(runs, [&] { QVERIFY(SafeFile::writeWhole(path, data)); });
    bench::report("a 4 KB write through the safe writer into a folder", files, "files", ms, runs);
    // written in place, as a colleague's file is: a copy of it made and flushed first
    SafeFile::setFaultForTests(SafeFile::Fault::InPlace);
    const double inPlace = bench::medianMs(runs, [&] { QVERIFY(SafeFile::writeWhole(path, data)); });
    SafeFile::setFaultForTests(SafeFile::Fault::None);
    bench::report("a 4 KB write in place, kept by a copy meanwhile, into a folder", files, "files", inPlace, runs);
    // the look for leftovers alone, which every write makes
    const double looked = bench::medianMs(runs, [&] { SafeFile::removeLeftovers(dir.path()); });
    bench::report("the look for leftovers in a folder", files, "files", looked, runs);
    QCOMPARE(QDir(dir.path()).count(), uint(files + 3)); // nothing of the user's removed
}

void SafeFileBench::walkBelowTheApplicationFolder_data()
{
    bench::addSizeRows("depth", {1, 8}, {32}, "folders");
}

void SafeFileBench::walkBelowTheApplicationFolder()
{
    QFETCH(int, depth);
    QTemporaryDir app;
    SetAppFolder(app.path());
    QString folder = app.path();
    for (int i = 0; i < depth; ++i)
        folder += QStringLiteral("/写真%1").arg(i);
    QVERIFY(SafeFile::makeFolder(folder));
    const QString path = folder + QStringLiteral("/site.jpg");
    const QByteArray data(4096, 'x');
    constexpr int runs = 21;
    const double ms = bench::medianMs(runs, [&] { QVERIFY(SafeFile::writeWhole(path, data)); });
    bench::report("a 4 KB write through the safe writer below the application folder", depth, "folders", ms, runs);
    // a thousand walks to the file's place, as each write and each check makes one
    const double walks = bench::medianMs(runs, [&] {
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(SafeFile::refusedTarget(path), 0);
    });
    bench::report("a thousand walks to a file below the application folder", depth, "folders", walks, runs);
    SetAppFolder(QString());
}

QTEST_MAIN(SafeFileBench)
#include "tst_safefilebench.moc"
