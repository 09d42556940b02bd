// Showing a finished workbook: the desktop's handler first, then a spreadsheet program found
// on the PATH, started with the file as one argument.

#include "platform/browser.h"

#include <QFileInfo>
#include <QUrl>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SpreadsheetOpenerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithTheFirstThatWorks_data();
    void opensWithTheFirstThatWorks();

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
    for (const QString& name : onPath) {
        QFile exe(bin.filePath(name));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write("#!/bin/sh\nexit 0\n");
        exe.close();
        exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", bin.path().toLocal8Bit());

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

QTEST_MAIN(SpreadsheetOpenerTest)
#include "tst_spreadsheetopener.moc"
