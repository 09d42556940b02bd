// A workbook the output wrote but no program could show (the desktop's opener starts a
// spreadsheet program that stops with an error, as one without a window does, at once or
// after a while, or finds none) is told, with its path, once the opener's end is heard.
#include "outputfixture.h"

#include "app/textroutines.h"
#include "platform/browser.h"
#include "platform/cp932.h"
#include "platform/errorlog.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeProgram(const QString& path, const QByteArray& script)
{
    writeFile(path, "#!/bin/sh\n" + script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class OutputShownTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void notShownIsTold_data();
    void notShownIsTold();

private:
    QByteArray m_path = qgetenv("PATH");
};

void OutputShownTest::cleanup()
{
    qputenv("PATH", m_path);
    SetHeardWorkbookOpener({});
}

void OutputShownTest::notShownIsTold_data()
{
    QTest::addColumn<QByteArray>("xdgOpen"); // the desktop's opener: what it does
    QTest::addColumn<bool>("runsAWhile");    // it runs until the test lets it end
    // the opener starts the window-less spreadsheet program, which puts its lock beside the
    // book, as LibreOffice does, and stops with an error
    // (the PATH holds nothing but the opener: the script names what it runs by its place)
    const QByteArray locks("read -r lock < \"${0%/*}/lockpath\"\necho opening > \"$lock\" && : > \"${0%/*}/locked\"\n");
    const QByteArray fails("echo 'Unspecified Application Error' >&2\nexit 1\n");
    QTest::newRow("opener's program fails") << locks + fails << false;
    QTest::newRow("opener finds no program") << QByteArray("exit 3\n") << false;
    // on a busy machine the program takes its time before it gives up
    QTest::newRow("opener's program fails after a while")
        << locks + "while [ ! -e \"${0%/*}/go\" ]; do /bin/sleep 0.05; done\n" + fails << true;
}

void OutputShownTest::notShownIsTold()
{
    QFETCH(QByteArray, xdgOpen);
    QFETCH(bool, runsAWhile);
    fixture::OutputFixture f(1);
    // the desktop's opener on a PATH that holds no spreadsheet program of its own
    QTemporaryDir bin;
    writeProgram(bin.filePath("xdg-open"), "echo \"$1\" > \"${0%/*}/asked\"\n" + xdgOpen);
    qputenv("PATH", bin.path().toLocal8Bit());
    SetHeardWorkbookOpener([](const QString& path, QString* cause, const NotShownLater& notShownLater) {
        return OpenInSpreadsheetHeard(path, notShownLater, cause);
    });
    const QString out = f.app.path("確認申請書.xlsx");
    const QString lock = f.app.path(".~lock.確認申請書.xlsx#");
    writeFile(bin.filePath("lockpath"), QFile::encodeName(lock));
    const auto askedToShow = [&] {
        return QString::fromUtf8(readFile(bin.filePath("asked"))).trimmed()
               == QString::fromLatin1(QUrl::fromLocalFile(out).toEncoded());
    };

    OutputApplication(f.ctx(), 0);
    QVERIFY2(QFileInfo::exists(out), qPrintable(Prompt::last().text));
    QTRY_VERIFY(askedToShow());
    if (runsAWhile) {
        // nothing is told while the program runs
        QTRY_VERIFY(QFileInfo::exists(lock));
        QCoreApplication::processEvents();
        QVERIFY(Prompt::asked().isEmpty());
        writeFile(bin.filePath("go"), "");
    }
    QTRY_COMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, WorkbookNotShownText(out));
    QVERIFY(Prompt::last().text.contains(QDir::toNativeSeparators(out)));
    QCOMPARE(Prompt::last().title, QStringLiteral("EXCELエラー"));
    const QString log = cp932::decode(readFile(ErrorLogPath()));
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-800")) && log.contains(QStringLiteral("xdg-open")),
             qPrintable(log));
    // the workbook stays, complete
    QCOMPARE(xlsx::Workbook::open(out)->requireSheet("データ入力１").cell("C40").text, f.value("Buken"));
    // the failed program's lock goes: the book is not in use, and the next output writes it
    // again under its own name
    QCOMPARE(QFileInfo::exists(bin.filePath("locked")), xdgOpen.contains("lockpath"));
    QVERIFY(!QFileInfo::exists(lock));
    QFile::remove(bin.filePath("asked"));
    OutputApplication(f.ctx(), 0);
    QTRY_VERIFY(askedToShow());
    QTRY_COMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::last().text, WorkbookNotShownText(out));
    QVERIFY(!QFileInfo::exists(f.app.path("確認申請書(2).xlsx")));
}

QTEST_MAIN(OutputShownTest)
#include "tst_outputshown.moc"
