// A workbook the output wrote but no program could show (the desktop's opener starts a
// spreadsheet program that stops with an error, as one without a window does, or finds
// none) is told, with its path, once the opener's end is heard.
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
    // the opener starts the window-less spreadsheet program, which stops with an error
    QTest::newRow("opener's program fails") << QByteArray("echo 'Unspecified Application Error' >&2\nexit 4\n");
    QTest::newRow("opener finds no program") << QByteArray("exit 3\n");
}

void OutputShownTest::notShownIsTold()
{
    QFETCH(QByteArray, xdgOpen);
    fixture::OutputFixture f(1);
    // the desktop's opener on a PATH that holds no spreadsheet program of its own
    QTemporaryDir bin;
    writeProgram(bin.filePath("xdg-open"), "echo \"$1\" > \"${0%/*}/asked\"\n" + xdgOpen);
    qputenv("PATH", bin.path().toLocal8Bit());
    SetHeardWorkbookOpener([](const QString& path, QString* cause, const NotShownLater& notShownLater) {
        return OpenInSpreadsheetHeard(path, notShownLater, cause);
    });

    OutputApplication(f.ctx(), 0);
    const QString out = f.app.path("確認申請書.xlsx");
    QVERIFY2(QFileInfo::exists(out), qPrintable(Prompt::last().text));
    QTRY_VERIFY(QFileInfo::exists(bin.filePath("asked")));
    QCOMPARE(QString::fromUtf8(readFile(bin.filePath("asked"))).trimmed(),
             QString::fromLatin1(QUrl::fromLocalFile(out).toEncoded()));
    QTRY_COMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, WorkbookNotShownText(out));
    QVERIFY(Prompt::last().text.contains(QDir::toNativeSeparators(out)));
    QCOMPARE(Prompt::last().title, QStringLiteral("EXCELエラー"));
    const QString log = cp932::decode(readFile(ErrorLogPath()));
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-800")) && log.contains(QStringLiteral("xdg-open")),
             qPrintable(log));
    // the workbook stays, complete
    QCOMPARE(xlsx::Workbook::open(out)->requireSheet("データ入力１").cell("C40").text, f.value("Buken"));
}

QTEST_MAIN(OutputShownTest)
#include "tst_outputshown.moc"
