// How long a full output takes in the workbook layer: open the template, write about 2,000
// data-sheet cells (texts and numbers, spread over the sheet's rows like the cell map), hide
// the building pages, choose the sheet and save; and the program's own output of a full
// project of three buildings, every routine of the cell map; and that output as a whole
// process beside openpyxl filling the same data cells into the same template (when the
// Python library is there). A benchmark, not a timed test: it reports its figures and
// asserts no time. Run it with "tst_workbookbench -iterations 20" to see the time per
// output.
#include "outputfixture.h"

#include "platform/appfolder.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class WorkbookBenchmark : public QObject {
    Q_OBJECT
private slots:
    void fullOutput();
    void projectOutput();
    void wholeProcess();
    // What wholeProcess runs in a process of its own: the start and end of a process.
    void nothing() {}
};

namespace {

// The best of a few runs of a program, in seconds; -1 when it fails.
double bestRun(const QString& program, const QStringList& arguments, int runs = 5)
{
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QElapsedTimer timer;
        timer.start();
        p.start(program, arguments);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
            return -1;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        best = best < 0 ? seconds : qMin(best, seconds);
    }
    return best;
}

// A Python that has openpyxl, or "".
QString pythonWithOpenpyxl()
{
    for (const QString& python : {QStandardPaths::findExecutable(QStringLiteral("python3")), QStringLiteral("/usr/bin/python3")}) {
        if (python.isEmpty() || !QFile::exists(python))
            continue;
        QProcess p;
        p.start(python, {"-c", "import openpyxl"});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return {};
}

} // namespace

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

void WorkbookBenchmark::wholeProcess()
{
    // the output as a process of its own: a process's start and end, and the best of a few
    // outputs of a full project
    const double process = bestRun(QCoreApplication::applicationFilePath(), {QStringLiteral("nothing")});
    QVERIFY(process > 0);
    fixture::OutputFixture f(3);
    double output = -1;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        OutputApplication(f.ctx(), 0);
        output = output < 0 ? timer.nsecsElapsed() / 1e9 : qMin(output, timer.nsecsElapsed() / 1e9);
    }
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    const double ours = process + output;
    qInfo("a process's start and end %.3f s, the output %.3f s: %.3f s as a whole process", process, output, ours);

    const QString python = pythonWithOpenpyxl();
    if (python.isEmpty())
        QSKIP("openpyxl is not installed here (python3-openpyxl), nothing to compare with");
    // the data cells our output writes, filled by openpyxl into the same template
    auto book = xlsx::Workbook::open(f.app.path(QStringLiteral("確認申請書.xlsx")));
    const xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    QTemporaryDir dir;
    QFile cells(dir.filePath(QStringLiteral("cells.tsv")));
    QVERIFY(cells.open(QIODevice::WriteOnly));
    int written = 0;
    for (const QString& a1 : data.usedCells()) {
        const xlsx::CellValue v = data.cell(a1);
        if (!v.formula.isEmpty())
            continue;
        QString text = v.toString();
        cells.write((a1 + u'\t' + (v.type == xlsx::CellValue::Number ? u'n' : u't') + u'\t' +
                     text.replace(u'\n', QStringLiteral("\\n")) + u'\n').toUtf8());
        ++written;
    }
    cells.close();
    QFile script(dir.filePath(QStringLiteral("fill.py")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(R"(import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
data = book[sys.argv[4]]
for line in open(sys.argv[2], encoding="utf-8"):
    cell, kind, text = line.rstrip("\n").split("\t", 2)
    data[cell] = float(text) if kind == "n" else text.replace("\\n", "\n")
book.save(sys.argv[3])
)");
    script.close();
    const double theirs = bestRun(python, {script.fileName(), fixture::shippedTemplate(), cells.fileName(),
                                           dir.filePath(QStringLiteral("out.xlsx")), cellmap::DataSheetName});
    QVERIFY(theirs > 0);
    qInfo("openpyxl filling the same %d cells: %.3f s; the output takes %.0f %% of its time", written, theirs,
          100 * ours / theirs);
}

QTEST_MAIN(WorkbookBenchmark)
#include "tst_workbookbench.moc"
