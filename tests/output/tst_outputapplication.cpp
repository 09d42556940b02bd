// The application workbook output: the copy of the template filled from the project, the
// building pages hidden by the number of buildings and the floor sections by each
// building's floors, the sheet of the kind chosen, a workbook still open left alone, and
// the failures (nothing half written, the message, the log); the data sheet holds no line
// feed the output composed itself.
#include "outputfixture.h"
#include "workbookprobe.h"

#include "platform/errorlog.h"
#include "app/startup.h"
#include "app/textroutines.h"
#include "platform/cp932.h"
#include "platform/prompt.h"
#include "platform/safefile.h"
#include "platform/xlsx.h"
#include "support/intheway.h"

#include <algorithm>
#include <QTest>

#include <sys/stat.h>

using fixture::OutputFixture;

namespace {

const QString kFailure = QStringLiteral("Excelがインストールされていません。　処理を中断します。");

QString readLog()
{
    return cp932::decode(readFile(ErrorLogPath()));
}

// Rewrites one part of a workbook copy (for templates with a fault).
bool rewritePart(const QString& path, const QString& part, const QByteArray& from, const QByteArray& to)
{
    QProcess p;
    p.start(probe::python(), {"-c",
                              "import sys, zipfile, shutil\n"
                              "src, part, a, b = sys.argv[1:5]\n"
                              "zin = zipfile.ZipFile(src)\n"
                              "zout = zipfile.ZipFile(src + '.new', 'w', zipfile.ZIP_DEFLATED)\n"
                              "for i in zin.infolist():\n"
                              "    d = zin.read(i.filename)\n"
                              "    if i.filename == part:\n"
                              "        d = d.replace(a.encode(), b.encode())\n"
                              "    zout.writestr(i, d)\n"
                              "zout.close()\n"
                              "shutil.move(src + '.new', src)\n",
                              path, part, QString::fromUtf8(from), QString::fromUtf8(to)});
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

} // namespace

class OutputApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void fillsHidesAndSelects_data();
    void fillsHidesAndSelects();
    void templateMissing();
    void failureWritesNothing_data();
    void failureWritesNothing();
    void openWorkbookIsLeftAlone_data();
    void openWorkbookIsLeftAlone();
    void noProjectLoadedStillOutputs();
    void templateInstalledWithoutOverwriting();
    void floorsBeyondTheCountsLoseTheirNames_data();
    void floorsBeyondTheCountsLoseTheirNames();
    void dataSheetHoldsNoLineFeedOfItsOwn_data();
    void dataSheetHoldsNoLineFeedOfItsOwn();
};

void OutputApplicationTest::fillsHidesAndSelects_data()
{
    QTest::addColumn<int>("buildings");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("1 building, 確認申請") << 1 << 0 << "確認申請";
    QTest::newRow("2 buildings, 台帳") << 2 << 10 << "台帳";
    QTest::newRow("3 buildings, 記録") << 3 << 11 << "記録";
    QTest::newRow("2 buildings, 中間申請") << 2 << 5 << "中間申請";
    // not a count: the rows stay as the template has them; not a kind: no sheet chosen, the
    // template's first sheet stays active
    QTest::newRow("count 0, kind 12") << 0 << 12 << "確認申請";
}

void OutputApplicationTest::fillsHidesAndSelects()
{
    QFETCH(int, buildings);
    QFETCH(int, kind);
    QFETCH(QString, sheet);
    OutputFixture f(buildings);
    if (buildings >= 1 && buildings <= 3)
        QCOMPARE(f.loadedBuildingCount, buildings);
    const QString tmpl = f.app.path("確認申請.xlsx");
    const QByteArray templateBytes = readFile(tmpl);

    OutputApplication(f.ctx(), kind);

    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    const QString out = f.app.path("確認申請書.xlsx");
    QCOMPARE(f.opened, QStringList{out});
    QCOMPARE(f.ctx().excel.OutputBookPath, out);
    QCOMPARE(f.outputFiles(), QStringList{"確認申請書.xlsx"});
    QCOMPARE(readFile(tmpl), templateBytes); // the template itself never changes

    // hidden rows of the building pages
    QSet<int> hidden;
    const auto hide = [&](int first, int last) {
        for (int r = first; r <= last; ++r)
            hidden << r;
    };
    hide(29, 43); // the template's own: 第一面's rows without an item of the form
    if (buildings == 1 || buildings == 2)
        hide(543, 723);
    if (buildings == 1)
        hide(362, 542);
    // and of the 第五面 floor sections beyond each building's floors, whatever the count:
    // three pages of two sections (first row, second section's first row, last row)
    const int floorPages[3][3] = {{228, 254, 271}, {272, 299, 316}, {317, 344, 361}};
    for (int b = 0; b < 3; ++b) {
        const int floors = fixture::floorCounts()[b].first.toInt() + fixture::floorCounts()[b].second.toInt();
        for (int p = 0; p < 3; ++p) {
            const int shift = 181 * b;
            if (2 * p >= floors)
                hide(floorPages[p][0] + shift, floorPages[p][2] + shift);
            else if (2 * p + 1 >= floors)
                hide(floorPages[p][1] + shift, floorPages[p][2] + shift);
        }
    }
    auto book = xlsx::Workbook::open(out);
    xlsx::Sheet& app = book->requireSheet("確認申請");
    // and the rows at a page's end that print nothing (no text, no rule), where the page's
    // values leave them no room: each hidden down to its page's end
    QList<int> pageEnds;
    for (const int start : app.pageBreakRows())
        pageEnds << start - 1;
    pageEnds << app.lastRow();
    QSet<int> hiddenAtEnds;
    for (int r = 1; r <= 730; ++r) {
        if (!app.isRowHidden(r) || hidden.contains(r))
            continue;
        const int end = *std::lower_bound(pageEnds.cbegin(), pageEnds.cend(), r);
        bool toTheEnd = !app.rowHasBorderEdges(r, 1, 8);
        for (int below = r; below <= end && toTheEnd; ++below)
            toTheEnd = app.isRowHidden(below);
        for (const QString& a1 : app.usedCells())
            toTheEnd = toTheEnd && xlsx::CellRef::fromA1(a1).row != r;
        QVERIFY2(toTheEnd, qPrintable(QStringLiteral("row %1 hidden").arg(r)));
        hiddenAtEnds << r;
    }
    for (int r = 1; r <= 730; ++r)
        QVERIFY2(app.isRowHidden(r) == (hidden.contains(r) || hiddenAtEnds.contains(r)), qPrintable(QString::number(r)));
    QCOMPARE(probe::readSheet(out, "確認申請").hiddenRows, hidden + hiddenAtEnds);

    // the sheet of the kind is the active and only selected one
    QCOMPARE(book->activeSheet(), sheet);
    const QList<probe::SheetEntry> sheets = probe::sheets(out);
    QCOMPARE(sheets.value(probe::activeTab(out)).name, sheet);
    for (const probe::SheetEntry& e : sheets)
        QCOMPARE(probe::readSheet(out, e.name).tabSelected, e.name == sheet);
    QVERIFY(book->recalculateOnOpen());

    // the data sheet: every cell of the cell map carries the project as the output's copy
    // holds it, every other cell is as it was
    const QMap<QString, std::optional<fixture::Expected>> written =
        fixture::mappedCells(RecordForOutput(f.ctx().project.record));
    QVERIFY(written.contains("C40"));
    xlsx::Sheet& data = book->requireSheet("データ入力１");
    auto before = xlsx::Workbook::open(tmpl);
    xlsx::Sheet& original = before->requireSheet("データ入力１");
    const probe::RawSheet rawBefore = probe::readSheet(tmpl, "データ入力１");
    const probe::RawSheet rawAfter = probe::readSheet(out, "データ入力１");
    for (auto it = written.begin(); it != written.end(); ++it) {
        if (!it.value())
            continue;
        const fixture::Expected& e = *it.value();
        const xlsx::CellValue v = data.cell(it.key());
        QVERIFY2(v.type == e.type && v.text == e.text && v.number == e.number, qPrintable(it.key()));
        // and as another reader of the file sees it
        const probe::RawCell raw = rawAfter.cells.value(it.key());
        if (e.type == xlsx::CellValue::Number)
            QVERIFY2((raw.type.isEmpty() || raw.type == "n") && raw.value.toDouble() == e.number,
                     qPrintable(it.key()));
        else
            QVERIFY2(probe::cellText(out, rawAfter, it.key()) == e.text, qPrintable(it.key()));
    }
    QCOMPARE(data.cell("C40").text, f.value("Buken"));
    const QStringList usedAfter = data.usedCells();
    QSet<QString> all(usedAfter.begin(), usedAfter.end());
    const QStringList used = original.usedCells();
    all.unite(QSet<QString>(used.begin(), used.end()));
    for (const QString& a1 : all) {
        if (written.contains(a1))
            continue;
        const xlsx::CellValue a = original.cell(a1), b = data.cell(a1);
        QVERIFY2(a.type == b.type && a.text == b.text && a.number == b.number && a.formula == b.formula,
                 qPrintable(a1));
    }
    QSet<QString> rawAll(rawBefore.cells.keyBegin(), rawBefore.cells.keyEnd());
    rawAll.unite(QSet<QString>(rawAfter.cells.keyBegin(), rawAfter.cells.keyEnd()));
    for (const QString& a1 : rawAll)
        if (!written.contains(a1))
            QVERIFY2(rawBefore.cells.value(a1) == rawAfter.cells.value(a1), qPrintable(a1));
    // the printable sheets keep their formulas
    QCOMPARE(book->requireSheet("確認申請").cell("D11").formula, QStringLiteral("'データ入力１'!D44&\"\""));
}

void OutputApplicationTest::templateMissing()
{
    OutputFixture f(1, false);
    OutputApplication(f.ctx(), 0);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("必要とするシステムファイルが存在しません。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("警告"));
    QVERIFY(f.outputFiles().isEmpty());
    QVERIFY(f.opened.isEmpty());
    QVERIFY(f.ctx().excel.OutputBookPath.isEmpty());
}

void OutputApplicationTest::failureWritesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("output place taken by a folder") << "folder" << 0 << "確認申請書.xlsx";
    QTest::newRow("template is no workbook") << "junk" << 0 << "確認申請.xlsx";
    QTest::newRow("data sheet missing") << "nodata" << 0 << "データ入力１";
    QTest::newRow("sheet of the kind missing") << "nokind" << 11 << "記録";
    QTest::newRow("no program shows it") << "opener" << 0 << "開けません";
    QTest::newRow("disk full") << "full" << 0 << "No space left on device";
    QTest::newRow("template cannot be read") << "unreadable" << 0 << "Permission denied";
    // the system's memory file fails on its first read as a failing disk does
    QTest::newRow("template read fails") << "failingRead" << 0 << "Input/output error";
    // something that is not a file in the template's place: not told as missing
    QTest::newRow("a pipe in the template's place") << "templatePipe" << 0 << "No such device";
    QTest::newRow("a folder in the template's place") << "templateFolder" << 0 << "Is a directory";
    QTest::newRow("links in a circle in the template's place") << "templateCircle" << 0
                                                                << "Too many levels of symbolic links";
    // an earlier output made read-only, or the file a link in its place names: it stays
    QTest::newRow("a read-only output") << "readOnly" << 0 << "Read-only file";
    QTest::newRow("a link to a read-only output") << "linkToReadOnly" << 0 << "Read-only file";
    // a link that a member of the office put in the shared folder is not followed
    QTest::newRow("a colleague's link in the shared folder") << "colleaguesLink" << 0
                                                             << "Symbolic link of another user";
}

void OutputApplicationTest::failureWritesNothing()
{
    QFETCH(QString, fault);
    QFETCH(int, kind);
    QFETCH(QString, cause);
    OutputFixture f(2);
    const QString tmpl = f.app.path("確認申請.xlsx");
    const QString out = f.app.path("確認申請書.xlsx");
    if (fault == "folder")
        QVERIFY(QDir().mkpath(out));
    else if (fault == "junk")
        writeFile(tmpl, "PK but not really");
    else if (fault == "nodata")
        QVERIFY(rewritePart(tmpl, "xl/workbook.xml", "name=\"データ入力１\"", "name=\"データ入力\""));
    else if (fault == "nokind")
        QVERIFY(rewritePart(tmpl, "xl/workbook.xml", "name=\"記録\"", "name=\"記録簿\""));
    else if (fault == "unreadable" && !takeReadPermission(tmpl))
        QSKIP("a file without read permission is read all the same here (as root)");
    else if (fault == "failingRead")
        QVERIFY(QFile::remove(tmpl) && QFile::link("/proc/self/mem", tmpl));
    else if (fault == "templatePipe")
        QVERIFY(QFile::remove(tmpl) && ::mkfifo(QFile::encodeName(tmpl).constData(), 0600) == 0);
    else if (fault == "templateFolder")
        QVERIFY(QFile::remove(tmpl) && QDir().mkpath(tmpl + "/inside"));
    else if (fault == "templateCircle")
        QVERIFY(QFile::remove(tmpl) && QFile::link(f.app.path("back.xlsx"), tmpl) && QFile::link(tmpl, f.app.path("back.xlsx")));
    else if (fault == "opener")
        SetWorkbookOpener([](const QString& path, QString* why) {
            *why = "表計算ソフトで開けません: " + path;
            return false;
        });
    const QByteArray earlier = "an earlier output, larger than any write buffer" + QByteArray(40000, 'x');
    if (fault == "full") {
        writeFile(out, earlier);
        SafeFile::setFaultForTests(SafeFile::Fault::Flush);
    }
    const bool readOnly = fault == "readOnly" || fault == "linkToReadOnly";
    const bool linked = fault == "linkToReadOnly" || fault == "colleaguesLink";
    const QString named = linked ? f.app.path("shared/確認申請書.xlsx") : out;
    if (readOnly || linked) {
        QVERIFY(QDir().mkpath(QFileInfo(named).absolutePath()));
        writeFile(named, earlier);
        if (readOnly)
            QCOMPARE(::chmod(QFile::encodeName(named).constData(), 0444), 0);
        if (named != out)
            QVERIFY(QFile::link(named, out));
    }
    if (fault == "colleaguesLink") {
        if (::lchown(QFile::encodeName(out).constData(), 4343, gid_t(-1)) != 0)
            QSKIP("only the administrator may give a link to another user");
        QCOMPARE(::chmod(QFile::encodeName(f.app.folder()).constData(), 02775), 0);
    }
    OutputApplication(f.ctx(), kind);
    SafeFile::setFaultForTests(SafeFile::Fault::None);

    QCOMPARE(Prompt::asked().size(), 1);
    // Each failure is told by its cause: a workbook written but not shown is named, one that
    // could not be written says why and where; a template that cannot be filled keeps the
    // documented message.
    QString expected = kFailure;
    if (fault == "opener")
        expected = WorkbookNotShownText(out);
    else if (fault == "folder")
        expected = WorkbookNotWrittenText(out, EISDIR);
    else if (fault == "full")
        expected = WorkbookNotWrittenText(out, ENOSPC);
    else if (fault == "unreadable")
        expected = WorkbookNotReadText(tmpl, EACCES);
    else if (fault == "failingRead")
        expected = WorkbookNotReadText(tmpl, EIO);
    else if (fault == "templatePipe")
        expected = WorkbookNotReadText(tmpl, ENODEV);
    else if (fault == "templateFolder")
        expected = WorkbookNotReadText(tmpl, EISDIR);
    else if (fault == "templateCircle")
        expected = WorkbookNotReadText(tmpl, ELOOP);
    else if (readOnly)
        expected = WorkbookNotWrittenText(out, SafeFile::ReadOnlyFile);
    else if (fault == "colleaguesLink")
        expected = WorkbookNotWrittenText(out, SafeFile::ForeignLink);
    QCOMPARE(Prompt::last().text, expected);
    if (fault == "templatePipe")
        QVERIFY(expected.contains(QStringLiteral("通常のファイルではありません。")));
    if (fault == "failingRead")
        QVERIFY(expected.contains(QStringLiteral("ディスクを読み書きできません。")));
    if (fault == "full")
        QVERIFY(expected.contains(QStringLiteral("ディスクの空き容量が足りません。")));
    if (fault == "templateCircle")
        QVERIFY(expected.contains(QStringLiteral("リンクが循環しています。")));
    if (readOnly)
        QVERIFY(expected.contains(QStringLiteral("読み取り専用のファイルです。")));
    if (fault == "colleaguesLink")
        QVERIFY(expected.contains(QStringLiteral("ほかのユーザーが置いたリンクです。")) && expected.contains(out));
    QCOMPARE(Prompt::last().title, QStringLiteral("EXCELエラー"));
    QCOMPARE(Prompt::last().buttons, QList<int>{msg::Ok});
    const QString log = readLog();
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-800")), qPrintable(log));
    QVERIFY2(log.contains(cause), qPrintable(log));
    if (fault == "full" || readOnly || linked) {
        // the earlier output stays byte for byte
        QVERIFY(f.opened.isEmpty());
        QCOMPARE(f.outputFiles(), QStringList{"確認申請書.xlsx"});
        QCOMPARE(readFile(out), earlier);
        if (readOnly || linked) {
            if (readOnly)
                QCOMPARE(intheway::modeOf(named), 0444);
            QCOMPARE(intheway::kindAt(out), named == out ? QStringLiteral("file") : QStringLiteral("link"));
            QCOMPARE(QDir(QFileInfo(named).absolutePath()).entryList({"確認申請書*"}, QDir::Files | QDir::Hidden),
                     QStringList{"確認申請書.xlsx"});
        }
    } else if (fault == "opener") {
        // the workbook was complete; only showing it failed
        QCOMPARE(f.outputFiles(), QStringList{"確認申請書.xlsx"});
        QCOMPARE(xlsx::Workbook::open(out)->requireSheet("データ入力１").cell("C40").text,
                 f.value("Buken"));
    } else {
        QVERIFY(f.opened.isEmpty());
        QVERIFY2(f.outputFiles().isEmpty(), qPrintable(f.outputFiles().join(',')));
        if (fault == "folder")
            QVERIFY(QFileInfo(out).isDir());
    }
}

void OutputApplicationTest::openWorkbookIsLeftAlone_data()
{
    QTest::addColumn<QStringList>("locks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing open: overwritten") << QStringList{} << "確認申請書.xlsx";
    QTest::newRow("open in LibreOffice") << QStringList{".~lock.確認申請書.xlsx#"} << "確認申請書(2).xlsx";
    QTest::newRow("open in Excel") << QStringList{"~$確認申請書.xlsx"} << "確認申請書(2).xlsx";
    QTest::newRow("open in Excel, long-name owner file") << QStringList{"~$申請書.xlsx"} << "確認申請書(2).xlsx";
    QTest::newRow("two open") << QStringList{".~lock.確認申請書.xlsx#", "~$確認申請書(2).xlsx"}
                              << "確認申請書(3).xlsx";
}

void OutputApplicationTest::openWorkbookIsLeftAlone()
{
    QFETCH(QStringList, locks);
    QFETCH(QString, expected);
    OutputFixture f(1);
    const QByteArray userWork = "the user's edited workbook";
    writeFile(f.app.path("確認申請書.xlsx"), userWork);
    writeFile(f.app.path("確認申請書(2).xlsx"), userWork);
    for (const QString& lock : locks)
        writeFile(f.app.path(lock), "lock");

    OutputApplication(f.ctx(), 3);

    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    const QString out = f.app.path(expected);
    QCOMPARE(f.opened, QStringList{out});
    QCOMPARE(f.ctx().excel.OutputBookPath, out);
    auto book = xlsx::Workbook::open(out);
    QCOMPARE(book->activeSheet(), QStringLiteral("委任状"));
    QCOMPARE(book->requireSheet("データ入力１").cell("C40").text, f.value("Buken"));
    // what is open stays as it was
    for (const QString& name : {"確認申請書.xlsx", "確認申請書(2).xlsx"}) {
        const QString path = f.app.path(name);
        if (path != out && IsFileInUse(path))
            QCOMPARE(readFile(path), userWork);
    }
    for (const QString& lock : locks)
        QCOMPARE(readFile(f.app.path(lock)), QByteArray("lock"));
}

void OutputApplicationTest::noProjectLoadedStillOutputs()
{
    // with no project loaded the records hold no row: the form comes out empty
    OutputFixture f(1);
    f.ctx().project = ProjectState();
    OutputApplication(f.ctx(), 0);
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    auto book = xlsx::Workbook::open(f.app.path("確認申請書.xlsx"));
    QVERIFY(book->requireSheet("データ入力１").cell("C40").isEmpty());
    QVERIFY(book->requireSheet("確認申請").isRowHidden(400));
}

void OutputApplicationTest::templateInstalledWithoutOverwriting()
{
    // the program's folder carries the built template; an application folder elsewhere
    // gets a copy, and one it already has (formatted by the user) is kept
    TestApp fresh;
    InstallShippedFiles(ProgramFolder(), fresh.folder());
    QCOMPARE(readFile(fresh.path("確認申請.xlsx")), readFile(fixture::shippedTemplate()));

    TestApp kept;
    writeFile(kept.path("確認申請.xlsx"), "the office's own template");
    InstallShippedFiles(ProgramFolder(), kept.folder());
    QCOMPARE(readFile(kept.path("確認申請.xlsx")), QByteArray("the office's own template"));
}

void OutputApplicationTest::floorsBeyondTheCountsLoseTheirNames_data()
{
    // floor counts (above ground / basement) of buildings 1, 2 and 3 -> named slots of each
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<QList<int>>("named");
    QTest::newRow("no counts") << QStringList{"/", "/", "/"} << QList<int>{0, 0, 0};
    QTest::newRow("2 and 1 basement") << QStringList{"2/1", "4/", "/2"} << QList<int>{3, 4, 2};
    QTest::newRow("more than six") << QStringList{"5/2", "6/", "12/0"} << QList<int>{6, 6, 6};
    QTest::newRow("rounded, full-width, text")
        << QStringList{"2.5/", QStringLiteral("３/１"), QStringLiteral("2階/1")} << QList<int>{3, 4, 1};
    QTest::newRow("negative") << QStringList{"-3/", "1/-1", "/"} << QList<int>{0, 0, 0};
}

void OutputApplicationTest::floorsBeyondTheCountsLoseTheirNames()
{
    QFETCH(QStringList, counts);
    QFETCH(QList<int>, named);
    // the project as a sheet shows it: every floor slot named, unused ones included
    OutputFixture f(1); // every building is handled, whatever the building count
    ProjectRecord& shown = f.ctx().project.record;
    for (int b = 0; b < 3; ++b) {
        shown.TatemonoBetuRecords[b].set("Kai30", counts[b].section('/', 0, 0));
        shown.TatemonoBetuRecords[b].set("Kai31", counts[b].section('/', 1, 1));
        for (int s = 0; s < 6; ++s)
            shown.KaibetuRecords[b][s].set("F1Kai60", QStringLiteral("%1F").arg(s + 1));
    }
    const ProjectRecord before = shown;

    OutputApplication(f.ctx(), 0);
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));

    // the output's own copy loses the names beyond the counts, and only them
    const ProjectRecord copy = RecordForOutput(shown);
    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < 6; ++s) {
            const QString where = QStringLiteral("building %1 slot %2").arg(b + 1).arg(s);
            const db::Record& slot = copy.KaibetuRecords[b][s];
            QVERIFY2(slot.text("F1Kai60") == (s < named[b] ? QStringLiteral("%1F").arg(s + 1) : QString()),
                     qPrintable(where));
            QVERIFY2(slot.differingColumns(before.KaibetuRecords[b][s]).size()
                         == (s < named[b] ? 0 : 1), qPrintable(where));
            // the record the sheets show keeps every name
            QVERIFY2(shown.KaibetuRecords[b][s].differingColumns(before.KaibetuRecords[b][s]).isEmpty(),
                     qPrintable(where));
        }
    // the stored names stay
    QCOMPARE(db::Database("kakunin")
                 .selectOne("SELECT count(*) AS n FROM KAIBETU WHERE F1Kai60 = ''")
                 ->num("n"),
             0);
}

void OutputApplicationTest::dataSheetHoldsNoLineFeedOfItsOwn_data()
{
    QTest::addColumn<bool>("filled");
    QTest::newRow("every text filled") << true;
    QTest::newRow("every text empty") << false;
}

void OutputApplicationTest::dataSheetHoldsNoLineFeedOfItsOwn()
{
    // the values the output composes (registrations, lines of choices, fixed lines with the
    // project's parts) hold no line feed, whichever of their parts are empty: a form's lines
    // are its formulas' and the output's own breaks
    QFETCH(bool, filled);
    OutputFixture f(3);
    if (!filled)
        for (const auto& [record, n] : fixture::allRecords(f.ctx().project.record))
            for (const db::Column& c : record->def()->columns)
                if (c.isText())
                    record->set(c.name, QString());
    Prompt::reset();
    const auto book = fixture::runOutput(f);
    QVERIFY(book);
    const xlsx::Sheet& data = book->requireSheet(cellmap::DataSheetName);
    QStringList found;
    for (const QString& a1 : data.usedCells())
        if (const QString text = data.cell(a1).text; text.contains(u'\n') || text.contains(u'\r'))
            found << a1 + QStringLiteral(": ") + QString(text).replace(u'\n', QLatin1String("\\n"));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_MAIN(OutputApplicationTest)
#include "tst_outputapplication.moc"
