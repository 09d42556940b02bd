// How long a full output takes in the workbook layer: open the template, write about 2,000
// data-sheet cells (texts and numbers, spread over the sheet's rows like the cell map), hide
// the building pages, choose the sheet and save. A benchmark, not a timed test: run it with
// "tst_workbookbench -iterations 20" to see the time per output.
#include "platform/appfolder.h"
#include "platform/xlsx.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class WorkbookBenchmark : public QObject {
    Q_OBJECT
private slots:
    void fullOutput();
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

QTEST_MAIN(WorkbookBenchmark)
#include "tst_workbookbench.moc"
