// How long the customer CSV export and import take for 10,000 customers (QBENCHMARK; nothing
// is timed against a limit; the figure to reach is well under 2 s each), that a
// 100,000-line import completes, and how the export and the import through the customer
// master's menu grow with the file (medians told on the output: 1,000 and 10,000 lines
// always, 100,000 with MILTEA_BENCH_LARGE set).
#include "customers/customercsv.h"
#include "customers/m_usermasterform.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/safefile.h"
#include "platform/windowregistry.h"
#include "support/benchfigures.h"
#include "support/testapp.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>

#include <QElapsedTimer>
#include <QTest>

namespace {

void addCustomers(int n)
{
    db::Database sale("saledata");
    sale.exec("DELETE FROM UserMaster");
    sale.transaction([&] {
        for (int i = 0; i < n; ++i)
            sale.insert("UserMaster",
                        {{"U_No", 1}, {"Name1", QStringLiteral("顧客%1").arg(i)}, {"Name2", "太郎"},
                         {"Furi1", "こきゃく"}, {"ADR11", "東京都"}, {"ADR12", "千代田区千代田1-1, 2F"},
                         {"Tel1", "03-1234-5678"}, {"EMAIL1", QStringLiteral("c%1@example.jp").arg(i)}});
    });
}

QList<int> exportMap()
{
    QList<int> map;
    for (const QString& text : customers::CustomerCsvHeader())
        map << customers::MatchCsvHeader(text);
    return map;
}

qint64 customerCount()
{
    return db::Database("saledata").selectOne("SELECT COUNT(*) AS N FROM UserMaster")->num("N");
}

} // namespace

class CustomerCsvBench : public QObject {
    Q_OBJECT
private slots:
    void exportTenThousand();
    void exportOverAColleaguesFile();
    void importTenThousand();
    void importHundredThousandCompletes();
    void growthWithTheFile_data();
    void growthWithTheFile();
};

void CustomerCsvBench::exportTenThousand()
{
    TestApp app;
    addCustomers(10000);
    const QString path = app.path("export.csv");
    QBENCHMARK {
        QVERIFY(customers::ExportCustomersCsv(path).written);
    }
}

// The export of 1,000 customers written a third time over a file written in place, as a
// colleague's file is (the figure is the third write's).
void CustomerCsvBench::exportOverAColleaguesFile()
{
    TestApp app;
    addCustomers(1000);
    const QString path = app.path("export.csv");
    SafeFile::setFaultForTests(SafeFile::Fault::InPlace);
    QVERIFY(customers::ExportCustomersCsv(path).written);
    QVERIFY(customers::ExportCustomersCsv(path).written);
    QBENCHMARK_ONCE {
        QVERIFY(customers::ExportCustomersCsv(path).written);
    }
    SafeFile::setFaultForTests(SafeFile::Fault::None);
}

void CustomerCsvBench::importTenThousand()
{
    TestApp app;
    addCustomers(10000);
    const QString path = app.path("export.csv");
    QVERIFY(customers::ExportCustomersCsv(path).written);
    QBENCHMARK {
        db::Database("saledata").exec("DELETE FROM UserMaster");
        QCOMPARE(customers::ImportCustomersCsv(path, exportMap(), true, 1), 10000);
    }
}

void CustomerCsvBench::importHundredThousandCompletes()
{
    TestApp app;
    const QString path = app.path("large.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\"姓\",\"名\",\"電話番号\"\r\n");
    for (int i = 0; i < 100000; ++i)
        file.write(QStringLiteral("\"顧客%1\",\"名\",\"03-%1\"\r\n").arg(i).toUtf8());
    file.close();
    db::Database("saledata").exec("DELETE FROM UserMaster");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(customers::ImportCustomersCsv(path, {3, 4, 12}, true, 1), 100000);
    qInfo("100,000 lines imported in %lld ms", timer.elapsed());
    QCOMPARE(customerCount(), 100000);
}

void CustomerCsvBench::growthWithTheFile_data()
{
    bench::addSizeRows("lines", {1000, 10000}, {100000}, "lines");
}

// The export of the whole book, then its import through the menu into folder 1 while the
// customer master shows that folder (the import lists it again at the end).
void CustomerCsvBench::growthWithTheFile()
{
    QFETCH(int, lines);
    constexpr int runs = 3;
    TestApp app;
    addCustomers(lines);
    const QString path = app.path("export.csv");
    const double exported = bench::medianMs(runs, [&] { QVERIFY(customers::ExportCustomersCsv(path).written); });
    bench::report("CSV export", lines, "customers", exported, runs);

    QPointer<M_UserMasterForm> w = WindowRegistry::show<M_UserMasterForm>(app.ctx());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    WindowRegistry::setModalHook([](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("SaveBtn"), Qt::LeftButton);
    });
    db::Database sale("saledata");
    const double imported = bench::medianMs(
        runs,
        [&] {
            Prompt::queueFileName(path);
            Prompt::queueAnswer(msg::Ok);
            w->findChild<QAction*>("mnCSVRead")->trigger();
        },
        [&] {
            sale.exec("DELETE FROM UserMaster WHERE ID > ?", {lines});
            w->ListCustomersInFolder(1);
        });
    bench::report("CSV import through the menu", lines, "lines", imported, runs);
    WindowRegistry::setModalHook({});
    QCOMPARE(customerCount(), 2 * lines);
    QCOMPARE(w->userListRows().size(), 2 * lines);
    w->close();
}

QTEST_MAIN(CustomerCsvBench)
#include "tst_customercsvbench.moc"
