// How long the customer master takes to list a folder of 10,000 customers (QBENCHMARK;
// nothing is timed against a limit).
#include "customers/m_usermasterform.h"
#include "platform/database.h"
#include "platform/windowregistry.h"
#include "support/testapp.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

class UserMasterBench : public QObject {
    Q_OBJECT
private slots:
    void listTenThousand();
};

void UserMasterBench::listTenThousand()
{
    TestApp app;
    db::Database sale("saledata");
    sale.transaction([&] {
        for (int i = 0; i < 10000; ++i)
            sale.insert("UserMaster",
                        {{"U_No", i % 2 ? 1 : -1}, {"FLD3", i % 2 ? -1 : 1},
                         {"Name", QStringLiteral("顧客%1").arg(i)},
                         {"ADR11", QStringLiteral("東京都")}, {"EMAIL1", QStringLiteral("c%1@example.jp").arg(i)}});
    });
    QPointer<M_UserMasterForm> w = WindowRegistry::show<M_UserMasterForm>(app.ctx());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->customerList()->topLevelItemCount(), 10000);
    QBENCHMARK {
        w->ListCustomersInFolder(1);
    }
    QCOMPARE(w->userListRows().size(), 10000);
    w->close();
}

QTEST_MAIN(UserMasterBench)
#include "tst_usermasterbench.moc"
