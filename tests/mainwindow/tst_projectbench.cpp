// How the project actions cost as the office's store grows (QBENCHMARK-free figures: the
// median of several runs is told on the output; nothing is timed against a limit). The
// store holds copies of one full three-building project, spread over ten folders; 100 and
// 1,000 projects are measured always, 10,000 with MILTEA_BENCH_LARGE set. The schedule save
// is measured with 1,000 lines, and 3,000 and 10,000 with MILTEA_BENCH_LARGE.
#include "mainwindowfixture.h"
#include "output/outputrun.h"
#include "schedulefixture.h"
#include "support/benchfigures.h"

#include "mainwindow/menucommands.h"
#include "mainwindow/schedulepage.h"
#include "project/projecttables.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int Runs = 9;
constexpr int Folders = 10;

// Copies project `key` (whose B_ID is its GAIYOU ID) until the store holds n projects with
// the keys key .. key + n - 1, doubling at each pass. The copies keep every column; the
// project rows keep B_ID equal to their own ID.
void growStore(qint64 key, int n)
{
    int have = 1;
    while (have < n) {
        const int copies = std::min(have, n - have);
        for (const project::ProjectPart& part : project::ProjectParts()) {
            db::Database database(part.database);
            QStringList columns = db::table(part.database, part.table).columnNames();
            columns.removeAll(QStringLiteral("ID"));
            columns.removeAll(part.keyColumn);
            QString into = part.keyColumn + ", " + columns.join(", ");
            QString from = part.keyColumn + " + ?, " + columns.join(", ");
            if (part.keyIsOwnId) {
                into = "ID, " + into;
                from = "ID + ?, " + from;
            }
            const QVariantList params = part.keyIsOwnId ? QVariantList{have, have, key, key + copies - 1}
                                                        : QVariantList{have, key, key + copies - 1};
            database.exec("INSERT INTO " + part.table + " (" + into + ") SELECT " + from + " FROM "
                              + part.table + " WHERE " + part.keyColumn + " BETWEEN ? AND ? ORDER BY ID",
                          params);
        }
        have += copies;
    }
}

// Folders 2 .. 10 beside the shipped folder 1; project key + i is filed in folder 1 + i % 10.
void spreadOverFolders(qint64 key)
{
    db::Database sale("saledata");
    for (int f = 2; f <= Folders; ++f)
        sale.insert("KentikuNusiFlder", {{"F_ID", f}, {"Folder", QStringLiteral("フォルダ%1").arg(f)}});
    db::Database("kakunin").exec("UPDATE GAIYOU SET FLD = 1 + ((B_ID - ?) % ?)", {key, Folders});
}

void clickFolderLine(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

} // namespace

class ProjectBench : public QObject {
    Q_OBJECT
private slots:
    void projectActions_data();
    void projectActions();
    void scheduleSave_data();
    void scheduleSave();
};

void ProjectBench::projectActions_data()
{
    bench::addSizeRows("projects", {100, 1000}, {10000}, "projects");
}

void ProjectBench::projectActions()
{
    QFETCH(int, projects);
    fixture::OutputFixture f(3);
    const qint64 key = f.ctx().project.CurrentProjectKey.B_ID;
    growStore(key, projects);
    spreadOverFolders(key);
    // The last project alone has its own telephone number: the search reads every project.
    const qint64 last = key + projects - 1;
    db::Database("kakunin").exec("UPDATE GAIYOU SET Tel4 = ? WHERE B_ID = ?", {"06-9999-0000", last});
    QCOMPARE(db::Database("kakunin").selectOne("SELECT COUNT(*) AS n FROM GAIYOU")->num("n"), projects);

    const double load = bench::medianMs(Runs, [&] {
        QCOMPARE(LoadProjectRecord(f.ctx().project, key), 0);
    });
    bench::report("LoadProjectRecord", projects, "projects", load, Runs);

    MenuForm form(f.ctx());
    fixture::showActive(form);
    QTreeWidget* folders = form.folderList();
    QTreeWidget* list = form.projectList();
    QCOMPARE(folders->topLevelItemCount(), Folders);
    int folderRow = 0;
    const double folderClick = bench::medianMs(Runs, [&] {
        folderRow = folderRow == 1 ? 2 : 1;
        clickFolderLine(folders, folderRow);
    });
    bench::report("folder click", projects, "projects", folderClick, Runs);
    QVERIFY(list->topLevelItemCount() > 1);
    int projectRow = 0;
    const double projectClick = bench::medianMs(Runs, [&] {
        projectRow = projectRow == 0 ? 1 : 0;
        clickFolderLine(list, projectRow);
    });
    bench::report("project click", projects, "projects", projectClick, Runs);
    QCOMPARE(form.loadedProjectKey(), form.userListRows()[projectRow].B_ID);
    // The toolbar's output: the shown project loaded again, then the workbook written.
    const double output = bench::medianMs(Runs, [&] {
        Prompt::reset();
        form.commands()->OutputApplicationWorkbook(0);
        QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    });
    bench::report("workbook output (toolbar)", projects, "projects", output, Runs);

    auto* tel = form.findChild<QLineEdit*>("TelText");
    auto* search = form.findChild<QPushButton*>("SrchBtn2");
    const double phone = bench::medianMs(
        Runs, [&] { QTest::mouseClick(search, Qt::LeftButton); },
        [&] {
            clickFolderLine(folders, 0); // away from the found project's folder
            tel->setText("0699990000");
        });
    bench::report("phone search", projects, "projects", phone, Runs);
    QCOMPARE(form.loadedProjectKey(), last);
    form.close();
}

void ProjectBench::scheduleSave_data()
{
    bench::addSizeRows("lines", {1000}, {3000, 10000}, "lines");
}

void ProjectBench::scheduleSave()
{
    QFETCH(int, lines);
    TestApp app;
    const qint64 key = fixture::addProject(1, QStringLiteral("工程の多い物件"));
    db::Database kakunin("kakunin");
    kakunin.transaction([&] {
        for (int i = 1; i < lines; ++i)
            schedtest::addRow(key, {{"SCJ_YEAR", "2024"}, {"SCJ_MONTH", "4"}, {"SCJ_DAY", QString::number(1 + i % 28)},
                                    {"SCJ_TITLE", QStringLiteral("工程%1").arg(i)}, {"SCJ_BODY", QStringLiteral("内容")}});
    });
    SchedulePage page(app.ctx());
    page.resize(900, 420);
    page.show();
    page.loadProject(key);
    auto* title = page.findChild<QLineEdit*>("TitleText");
    auto* listView = page.findChild<QTreeWidget*>("ListView2");
    QCOMPARE(listView->topLevelItemCount(), lines);
    int n = 0;
    const double save = bench::medianMs(
        Runs, [&] { QVERIFY(page.saveSchedule()); },
        [&] {
            schedtest::clickLine(listView, 1);
            title->selectAll();
            typeText(title, QStringLiteral("打合せ%1").arg(++n));
            QVERIFY(page.hasUnsavedChanges());
        });
    bench::report("one-line schedule save", lines, "lines", save, Runs);
    QCOMPARE(schedtest::rowsOf(key).first().text("SCJ_TITLE"), QStringLiteral("打合せ%1").arg(n));
}

QTEST_MAIN(ProjectBench)
#include "tst_projectbench.moc"
