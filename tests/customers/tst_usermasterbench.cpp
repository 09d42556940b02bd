// How the customer master's costs grow with the address book (figures, not limits: the
// median of several runs is told on the output). 1,000 and 10,000 customers are measured
// always, 100,000 with MILTEA_BENCH_LARGE set. Half of the customers are filed in folder 1
// by U_No and the other half by FLD3, so that folder 1 lists them all.
#include "customers/m_usermasterform.h"
#include "customers/usersrchform.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "support/benchfigures.h"
#include "support/testapp.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

constexpr int Runs = 9;

void addCustomers(int n)
{
    db::Database sale("saledata");
    sale.transaction([&] {
        for (int i = 0; i < n; ++i)
            sale.insert("UserMaster",
                        {{"U_No", i % 2 ? 1 : -1}, {"FLD3", i % 2 ? -1 : 1},
                         {"Name", QStringLiteral("顧客%1").arg(i)}, {"Tel1", QStringLiteral("03-%1").arg(i)},
                         {"ADR11", QStringLiteral("東京都")}, {"EMAIL1", QStringLiteral("c%1@example.jp").arg(i)}});
    });
}

} // namespace

class UserMasterBench : public QObject {
    Q_OBJECT
private slots:
    void masterActions_data();
    void masterActions();
};

void UserMasterBench::masterActions_data()
{
    bench::addSizeRows("customers", {1000, 10000}, {100000}, "customers");
}

void UserMasterBench::masterActions()
{
    QFETCH(int, customers);
    TestApp app;
    addCustomers(customers);

    QPointer<M_UserMasterForm> w;
    const double open = bench::medianMs(
        Runs,
        [&] {
            w = WindowRegistry::show<M_UserMasterForm>(app.ctx());
            QVERIFY(QTest::qWaitForWindowExposed(w));
        },
        [&] {
            if (w) {
                w->close();
                QTRY_VERIFY(!w);
            }
        });
    bench::report("opening the customer master", customers, "customers", open, Runs);
    QCOMPARE(w->userListRows().size(), customers);

    const double folder = bench::medianMs(Runs, [&] { w->ListCustomersInFolder(1); });
    bench::report("customer folder list", customers, "customers", folder, Runs);
    QCOMPARE(w->userListRows().size(), customers);

    // The name search window: one customer's name typed, its line listed.
    const QString wanted = QStringLiteral("顧客%1").arg(customers - 1);
    QStringList found;
    const double search = bench::medianMs(Runs, [&] {
        UserSrchForm form(app.ctx(), w);
        form.show();
        form.findChild<QLineEdit*>("NameText")->setText(wanted);
        QTest::mouseClick(form.findChild<QPushButton*>("SrchBtn"), Qt::LeftButton);
        auto* list = form.findChild<QTreeWidget*>();
        found.clear();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            found << list->topLevelItem(i)->text(0);
    });
    bench::report("customer name search", customers, "customers", search, Runs);
    QCOMPARE(found, QStringList{wanted});
    w->close();
}

QTEST_MAIN(UserMasterBench)
#include "tst_usermasterbench.moc"
