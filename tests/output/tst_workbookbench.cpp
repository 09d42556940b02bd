// How long a full output takes in the workbook layer: open the template, write about 2,000
// data-sheet cells (texts and numbers, spread over the sheet's rows like the cell map), hide
// the building pages, choose the sheet and save; and the program's own output of a full
// project of three buildings, every routine of the cell map. A benchmark, not a timed test:
// run it with "tst_workbookbench -iterations 20" to see the time per output.
#include "outputfixture.h"

#include "platform/appfolder.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class WorkbookBenchmark : public QObject {
    Q_OBJECT
private slots:
    void fullOutput();
    void projectOutput();
};

void WorkbookBenchmark::fullOutput()
{
    const QString tmpl = QDir(ProgramFolder()).filePath(QStringLiteral("確認申請.xlsx"));
    QVERIFY(QFile::exists(tmpl));
    QTemporaryDir dir;
    const QString out = dir.filePath("out.xlsx");
    int written = 0;
    QBENCHMARK {
        auto book = xlsx::Workbook::open(tmpl);
        xlsx::Sheet& data = book->requireSheet(QStringLiteral("データ入力１"));
        written = 0;
        for (int row = 2; row <= 1719; row += 1) {
            // about 2,000 cells over the sheet's rows, columns C to K
            const int cells = row % 5 == 0 ? 2 : 1;
            for (int k = 0; k < cells; ++k, ++written) {
                const int col = 3 + (row + k) % 9;
                if ((row + k) % 4 == 0)
                    data.setNumber(row, col, row * 1.5);
                else
                    data.setText(row, col, QStringLiteral("項目%1の値　テキスト").arg(row));
            }
        }
        xlsx::Sheet& app = book->requireSheet(QStringLiteral("確認申請"));
        app.setRowsHidden(QStringLiteral("A362:A542"), true);
        app.setRowsHidden(QStringLiteral("A543:A723"), true);
        book->setActiveSheet(QStringLiteral("台帳"));
        book->setRecalculateOnOpen(true);
        book->save(out);
    }
    QVERIFY(written >= 2000);
    QCOMPARE(xlsx::Workbook::open(out)->requireSheet(QStringLiteral("データ入力１")).usedCells().size() > 2000, true);
}

void WorkbookBenchmark::projectOutput()
{
    // every text column of the project holds a value; three buildings, floors in use
    fixture::OutputFixture f(3);
    const QString out = f.app.path(QStringLiteral("確認申請書.xlsx"));
    QBENCHMARK {
        OutputApplication(f.ctx(), 0);
    }
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    QVERIFY(!f.opened.isEmpty() && f.opened.last() == out);
    auto book = xlsx::Workbook::open(out);
    xlsx::Sheet& data = book->requireSheet(QStringLiteral("データ入力１"));
    QCOMPARE(data.cell(QStringLiteral("C40")).text, f.value(QStringLiteral("Buken")));
    QVERIFY(!data.cell(QStringLiteral("G1719")).isEmpty());
}

QTEST_MAIN(WorkbookBenchmark)
#include "tst_workbookbench.moc"
