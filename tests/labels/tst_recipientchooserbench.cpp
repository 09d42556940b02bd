// How long the recipient chooser takes with a large address book: 10,000 customers listed
// under "全表示", and all of them selected and added with ">>" (the check for recipients
// already chosen must not compare every pair). A benchmark, not a timed test.
#include "support/testapp.h"

#include "labels/recipientchooser.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

class RecipientChooserBenchmark : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listEveryone();
    void addEveryone();

private:
    std::unique_ptr<TestApp> m_app;
};

void RecipientChooserBenchmark::initTestCase()
{
    Prompt::setTestMode(true);
    m_app = std::make_unique<TestApp>();
    db::Database saledata("saledata");
    saledata.transaction([&] {
        for (int i = 0; i < 10000; ++i)
            saledata.insert("UserMaster", {{"Name", QStringLiteral("顧客%1").arg(i)}, {"U_No", 1},
                                           {"Post1", QStringLiteral("1000001")},
                                           {"ADR11", QStringLiteral("東京都")}, {"ADR12", QStringLiteral("千代田区１－%1").arg(i)},
                                           {"EMAIL1", QStringLiteral("c%1@example.jp").arg(i)}});
    });
}

void RecipientChooserBenchmark::listEveryone()
{
    DMUserForm w(m_app->ctx(), {});
    QTreeWidget* candidates = w.findChild<QTreeWidget*>("UserListView");
    QBENCHMARK {
        w.ListCustomersInFolder(-1);
    }
    QCOMPARE(candidates->topLevelItemCount(), 10000);
}

void RecipientChooserBenchmark::addEveryone()
{
    DMUserForm w(m_app->ctx(), {});
    w.ListCustomersInFolder(-1);
    QBENCHMARK {
        w.AllPop_Click();
        w.Command1_Click();
    }
    QCOMPARE(w.lists().DmChosenCount(), 10000);
}

QTEST_MAIN(RecipientChooserBenchmark)
#include "tst_recipientchooserbench.moc"
