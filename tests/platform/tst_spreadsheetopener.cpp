// Showing a finished workbook: the desktop's handler first, then a spreadsheet program found
// on the PATH, started with the file as one argument.

#include "platform/browser.h"
#include "support/testapp.h"

#include <QFileInfo>
#include <QUrl>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Programs in `bin`, which becomes the whole PATH: each a shell script of the lines `script`
// gives for its name.
void putOnPath(const QTemporaryDir& bin, const QStringList& names, const std::function<QByteArray(const QString&)>& script)
{
    for (const QString& name : names) {
        writeFile(bin.filePath(name), "#!/bin/sh\n" + script(name));
        QFile::setPermissions(bin.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", bin.path().toLocal8Bit());
}

} // namespace

class SpreadsheetOpenerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithTheFirstThatWorks_data();
    void opensWithTheFirstThatWorks();
    void hearsWhatEndsInFailure_data();
    void hearsWhatEndsInFailure();
    void nothingToStart();

private:
    QByteArray m_path;
};

void SpreadsheetOpenerTest::init()
{
    m_path = qgetenv("PATH");
}

void SpreadsheetOpenerTest::cleanup()
{
    qputenv("PATH", m_path);
    SetDesktopOpener({});
    SetProgramStarter({});
}

void SpreadsheetOpenerTest::opensWithTheFirstThatWorks_data()
{
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QStringList>("onPath");     // programs the PATH holds
    QTest::addColumn<QStringList>("wontStart");  // programs that fail to start
    QTest::addColumn<QString>("started");        // "" when none; else "program arguments…"
    QTest::newRow("desktop handler") << true << QStringList{"soffice", "localc"} << QStringList{} << "";
    QTest::newRow("no handler: soffice") << false << QStringList{"soffice", "localc"} << QStringList{}
                                         << "soffice --calc FILE";
    QTest::newRow("no handler, no soffice: localc") << false << QStringList{"localc"} << QStringList{}
                                                    << "localc FILE";
    QTest::newRow("soffice will not start: localc") << false << QStringList{"soffice", "localc"}
                                                    << QStringList{"soffice"} << "localc FILE";
    QTest::newRow("nothing at all") << false << QStringList{} << QStringList{} << "";
    QTest::newRow("nothing starts") << false << QStringList{"soffice", "localc"}
                                    << QStringList{"soffice", "localc"} << "";
}

void SpreadsheetOpenerTest::opensWithTheFirstThatWorks()
{
    QFETCH(bool, desktopOpens);
    QFETCH(QStringList, onPath);
    QFETCH(QStringList, wontStart);
    QFETCH(QString, started);

    QTemporaryDir bin;
    putOnPath(bin, onPath, [](const QString&) { return QByteArray("exit 0\n"); });

    QTemporaryDir work;
    // a name with blanks and Japanese stays one argument
    const QString file = work.filePath(QStringLiteral("確認 申請書.xlsx"));
    QFile(file).open(QIODevice::WriteOnly);

    QList<QUrl> handed;
    SetDesktopOpener([&](const QUrl& url) {
        handed << url;
        return desktopOpens;
    });
    QStringList starts;
    QStringList folders;
    SetProgramStarter([&](const QString& program, const QStringList& arguments) -> bool {
        const QString name = QFileInfo(program).fileName();
        folders << QFileInfo(program).absolutePath();
        if (wontStart.contains(name))
            return false;
        starts << (QStringList{name} + arguments).join(' ').replace(file, "FILE");
        return true;
    });

    QString cause;
    const bool ok = OpenInSpreadsheet(file, &cause);

    QCOMPARE(handed, QList<QUrl>{QUrl::fromLocalFile(file)});
    QCOMPARE(starts, started.isEmpty() ? QStringList{} : QStringList{started});
    QCOMPARE(ok, desktopOpens || !started.isEmpty());
    for (const QString& folder : folders)
        QCOMPARE(folder, bin.path()); // the program found on the PATH, by its full path
    if (!ok) {
        QVERIFY2(cause.contains(file), qPrintable(cause));
    }
}

// The desktop's opener and the spreadsheet programs run as they are, and their end is heard:
// each that ends in failure hands over to the next, and the failure of all is told later.
void SpreadsheetOpenerTest::hearsWhatEndsInFailure_data()
{
    QTest::addColumn<QStringList>("onPath"); // programs the PATH holds, each ending in failure
    QTest::addColumn<QStringList>("tried");  // in the cause, in order
    QTest::addColumn<bool>("lockedBefore");  // the book was open in a spreadsheet program already
    // the window-less spreadsheet program the opener and the fallback start
    QTest::newRow("opener and soffice fail") << QStringList{"xdg-open", "soffice"}
                                             << QStringList{"localc (not found)", "xdg-open (ended 4)", "soffice (ended 1)"}
                                             << false;
    QTest::newRow("no opener: soffice and localc fail")
        << QStringList{"soffice", "localc"} << QStringList{"desktop handler", "soffice (ended 1)", "localc (ended 1)"}
        << false;
    QTest::newRow("the book open already") << QStringList{"soffice"} << QStringList{"soffice (ended 1)"} << true;
}

void SpreadsheetOpenerTest::hearsWhatEndsInFailure()
{
    QFETCH(QStringList, onPath);
    QFETCH(QStringList, tried);
    QFETCH(bool, lockedBefore);
    QTemporaryDir bin;
    // a spreadsheet program that fails leaves its lock beside the book, as LibreOffice does
    putOnPath(bin, onPath, [](const QString& name) {
        return "echo \"$0 $*\" >> \"${0%/*}/started\"\n"
               + QByteArray(name == "xdg-open" ? "exit 4\n"
                                               : "f=\"$2\"; [ -n \"$f\" ] || f=\"$1\"\n"
                                                 "echo failed > \"${f%/*}/.~lock.${f##*/}#\"\n"
                                                 "echo 'Unspecified Application Error' >&2\nexit 1\n");
    });
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("確認 申請書.xlsx"));
    QFile(file).open(QIODevice::WriteOnly);
    const QString lock = work.filePath(QStringLiteral(".~lock.確認 申請書.xlsx#"));
    if (lockedBefore)
        writeFile(lock, "the program that shows it");

    QStringList told;
    QString cause;
    QVERIFY(OpenInSpreadsheetHeard(file, [&told](const QString& why) { told << why; }, &cause));
    QVERIFY(told.isEmpty()); // heard later
    QTRY_COMPARE(told.size(), 1);
    QVERIFY2(told[0].contains(file), qPrintable(told[0]));
    int at = -1;
    for (const QString& t : tried) {
        const int found = told[0].indexOf(QRegularExpression(QStringLiteral("(^|[ /\\[])") + QRegularExpression::escape(t)));
        QVERIFY2(found > at, qPrintable(t + " in " + told[0]));
        at = found;
    }
    // each was started, a spreadsheet program with the file as one argument
    const QStringList started = QString::fromUtf8(readFile(bin.filePath("started"))).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(started.size(), onPath.size());
    for (const QString& line : started)
        if (!line.contains("xdg-open"))
            QVERIFY2(line.endsWith(file), qPrintable(line));
    // the failed programs' lock goes; one that stood before stays
    QCOMPARE(QFile::exists(lock), lockedBefore);
}

// Nothing to start at all: told at once, nothing later.
void SpreadsheetOpenerTest::nothingToStart()
{
    QTemporaryDir bin;
    qputenv("PATH", bin.path().toLocal8Bit());
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("確認申請書.xlsx"));
    QFile(file).open(QIODevice::WriteOnly);
    SetDesktopOpener({});
    bool told = false;
    QString cause;
    QVERIFY(!OpenInSpreadsheetHeard(file, [&told](const QString&) { told = true; }, &cause));
    QVERIFY2(cause.contains(file), qPrintable(cause));
    QVERIFY(!told);
}

QTEST_MAIN(SpreadsheetOpenerTest)
#include "tst_spreadsheetopener.moc"
