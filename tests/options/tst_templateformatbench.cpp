// How long the template formatting takes: 7,000 font cells and 1,300 bottom edges spread
// over the fifteen sheets of the template, open to saved; and the whole run over the
// shipped template with the shipped cell lists (about 6,900 font cells and 1,300 edges).
// A benchmark, not a timed test: run it with "tst_templateformatbench -iterations 5".
#include "bookfixture.h"

#include "options/templateformat.h"
#include "output/outputapplication.h"
#include "platform/appfolder.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"

#include <QTest>

class TemplateFormatBenchmark : public QObject {
    Q_OBJECT
private slots:
    void cellsOverFifteenSheets();
    void wholeRun();
};

void TemplateFormatBenchmark::cellsOverFifteenSheets()
{
    TestApp app;
    const QString path = app.path("book.xlsx");
    QVERIFY(QFile::copy(QDir(ProgramFolder()).filePath(QStringLiteral("確認申請.xlsx")), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList sheets = xlsx::Workbook::open(path)->sheetNames();
    QCOMPARE(sheets.size(), 15);
    int fonts = 0, edges = 0;
    QBENCHMARK {
        auto book = xlsx::Workbook::open(path);
        fonts = edges = 0;
        for (int i = 0; i < 7000; ++i, ++fonts) {
            xlsx::Sheet& s = book->requireSheet(sheets[i % 15]);
            templateformat::SetCellFont(s, 1 + (i / 15) % 12, 1 + (i / 180) * 4 + i % 4, QStringLiteral("IPAゴシック"),
                                        i % 2 ? QStringLiteral("太字") : QStringLiteral("標準"), 9 + i % 3, 1 + i % 5);
        }
        for (int i = 0; i < 1300; ++i, ++edges)
            templateformat::SetCellBottomBorder(book->requireSheet(sheets[i % 15]), 1 + i % 8, 1 + i / 8, i % 6);
        book->save();
    }
    QCOMPARE(fonts, 7000);
    QCOMPARE(edges, 1300);
}

void TemplateFormatBenchmark::wholeRun()
{
    TestApp app;
    const QString tmpl = ApplicationTemplatePath();
    QVERIFY(QFile::copy(QDir(ProgramFolder()).filePath(QStringLiteral("確認申請.xlsx")), tmpl));
    QFile::setPermissions(tmpl, QFile::ReadOwner | QFile::WriteOwner);
    bool done = false;
    QBENCHMARK {
        done = templateformat::FormatApplicationTemplate(app.ctx(), nullptr);
    }
    QVERIFY2(done, qPrintable(Prompt::last().text));
}

QTEST_MAIN(TemplateFormatBenchmark)
#include "tst_templateformatbench.moc"
