// The produced workbook opens in a real spreadsheet program: LibreOffice converts it to
// PDF, recalculating the printable sheets from the data sheet, and the selected form shows
// the project's name; the pages of the buildings the project lacks are not printed.
#include "outputfixture.h"

#include "platform/prompt.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using fixture::OutputFixture;

class OutputLibreOfficeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formShowsTheProject_data();
    void formShowsTheProject();

private:
    bool convert(const QTemporaryDir& work, const QString& file, const QString& format,
                 const QString& outDir);
    QString m_office;
    QString m_pdftotext;
};

void OutputLibreOfficeTest::initTestCase()
{
    m_office = QStandardPaths::findExecutable("libreoffice");
    if (m_office.isEmpty())
        m_office = QStandardPaths::findExecutable("soffice");
    if (m_office.isEmpty())
        QSKIP("LibreOffice is not installed here (the set-up installs libreoffice-calc-nogui)");
    m_pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (m_pdftotext.isEmpty())
        QSKIP("pdftotext is not installed here (the set-up installs poppler-utils)");
}

// Converts a file with LibreOffice; a profile of its own, so that tests running side by
// side do not share one.
bool OutputLibreOfficeTest::convert(const QTemporaryDir& work, const QString& file,
                                    const QString& format, const QString& outDir)
{
    QProcess office;
    office.start(m_office, {"-env:UserInstallation=" + QUrl::fromLocalFile(work.filePath("profile")).toString(),
                            "--headless", "--convert-to", format, "--outdir", outDir, file});
    if (!office.waitForFinished(180000))
        return false;
    const QString made = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + '.' + format);
    if (!QFile::exists(made))
        qWarning("%s", office.readAllStandardError().constData());
    return QFile::exists(made);
}

void OutputLibreOfficeTest::formShowsTheProject_data()
{
    QTest::addColumn<int>("buildings");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");
    QTest::addColumn<bool>("resaved");
    QTest::newRow("確認申請, 1 building") << 1 << 0 << "確認申請書（建築物）" << QStringList{}
                                          << QStringList{"（２棟目）", "（３棟目）"} << false;
    QTest::newRow("確認申請, 2 buildings") << 2 << 0 << "確認申請書（建築物）" << QStringList{"（２棟目）"}
                                           << QStringList{"（３棟目）"} << false;
    QTest::newRow("確認申請, 3 buildings") << 3 << 0 << "確認申請書（建築物）"
                                           << QStringList{"（２棟目）", "（３棟目）"} << QStringList{} << false;
    QTest::newRow("台帳") << 1 << 10 << "業務台帳" << QStringList{} << QStringList{} << false;
    QTest::newRow("記録") << 1 << 11 << "業務記録簿" << QStringList{} << QStringList{} << false;
    // an office that edits its template saves it from its spreadsheet program
    QTest::newRow("template saved by LibreOffice") << 2 << 0 << "確認申請書（建築物）"
                                                  << QStringList{"（２棟目）"} << QStringList{"（３棟目）"} << true;
}

void OutputLibreOfficeTest::formShowsTheProject()
{
    QFETCH(int, buildings);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);
    QFETCH(bool, resaved);
    OutputFixture f(buildings);
    QTemporaryDir work;
    if (resaved) {
        const QString tmpl = f.app.path("確認申請.xlsx");
        QVERIFY(convert(work, tmpl, "xlsx", work.filePath("resaved")));
        QFile::remove(tmpl);
        QVERIFY(QFile::copy(work.filePath("resaved/確認申請.xlsx"), tmpl));
    }
    OutputApplication(f.ctx(), kind);
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    const QString book = f.ctx().excel.OutputBookPath;
    QVERIFY(QFile::exists(book));

    QVERIFY(convert(work, book, "pdf", work.path()));
    const QString pdf = work.filePath(QFileInfo(book).completeBaseName() + ".pdf");

    QProcess text;
    text.start(m_pdftotext, {pdf, "-"});
    QVERIFY(text.waitForFinished(60000));
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    const QStringList pages = all.split(u'\f');

    const QString name = f.value("Buken");
    bool found = false;
    for (const QString& page : pages)
        if (page.contains(title) && !page.contains(QStringLiteral("計画変更")) && page.contains(name))
            found = true;
    QVERIFY2(found, qPrintable("no page with " + title + " and " + name + ":\n" + all.left(3000)));
    for (const QString& s : printed)
        QVERIFY2(all.contains(s), qPrintable(s));
    for (const QString& s : notPrinted)
        QVERIFY2(!all.contains(s), qPrintable(s));
}

QTEST_MAIN(OutputLibreOfficeTest)
#include "tst_outputlibreoffice.moc"
