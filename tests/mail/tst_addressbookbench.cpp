// How long the mail address book takes to open over 10,000 customers, 500 architects'
// offices and 500 partners, and to answer a search (QBENCHMARK; nothing is timed against a
// limit).
#include "mail/addressbook.h"
#include "platform/database.h"
#include "support/testapp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// Each slot builds the address book over the same data filled once in initTestCase and compares no
// timing against a limit.
class AddressBookBench : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void openListed();
    void search();

private:
    std::unique_ptr<TestApp> m_app;
};

void AddressBookBench::initTestCase()
{
    m_app = std::make_unique<TestApp>();
    db::Database sale("saledata");
    sale.transaction([&] {
        // U_No cycles through 0, 1 and 2, and Tel1 is zero-padded to four digits, e.g. i = 7 gives
        // "03-0007" and i = 1234 gives "03-1234".
        for (int i = 0; i < 10000; ++i)
            sale.insert("UserMaster", {{"U_No", i % 3}, {"Name", QStringLiteral("顧客%1").arg(i)},
                                       {"Tel1", QStringLiteral("03-%1").arg(i, 4, 10, QLatin1Char('0'))},
                                       {"ADR11", QStringLiteral("東京都")},
                                       {"EMAIL1", QStringLiteral("c%1@example.jp").arg(i)}});
    });
    db::Database master("masterdata");
    master.transaction([&] {
        // 500 Architect and 500 ConnectCorp rows beside the 10,000 UserMaster rows make the 11,000
        // entries that openListed expects.
        for (int i = 0; i < 500; ++i) {
            master.insert("Architect", {{"C_NAME", QStringLiteral("設計%1").arg(i)}, {"C_ADDR1", QStringLiteral("東京都")}});
            master.insert("ConnectCorp", {{"Name", QStringLiteral("取引%1").arg(i)}, {"Addr1", QStringLiteral("埼玉県")}});
        }
    });
}

void AddressBookBench::cleanupTestCase()
{
    m_app.reset();
}

void AddressBookBench::openListed()
{
    // The form is built inside the loop, so each iteration times a full load of the list.
    QBENCHMARK {
        MailAddPopForm book(m_app->ctx(), 1);
        QCOMPARE(book.userList()->topLevelItemCount(), 11000);
    }
}

void AddressBookBench::search()
{
    // The form and its filter texts are set up outside the loop, so only SrchBtn_Click is timed;
    // the check afterwards asks for a non-empty result, not a count.
    MailAddPopForm book(m_app->ctx(), 1);
    book.findChild<QLineEdit*>("NameText")->setText(QStringLiteral("顧客1"));
    book.findChild<QLineEdit*>("TelText")->setText("03-1");
    QBENCHMARK {
        book.SrchBtn_Click();
    }
    QVERIFY(book.userList()->topLevelItemCount() > 0);
}

QTEST_MAIN(AddressBookBench)
#include "tst_addressbookbench.moc"
