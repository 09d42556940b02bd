// The list of mail accounts read from a real masterdata.db in a temporary application
// folder, and the display name taken from an address.
#include "support/testapp.h"

#include "platform/errorlog.h"
#include "mail/mailaccounts.h"
#include "platform/database.h"

#include <QFile>
#include <QTest>

class MailAccountsTest : public QObject {
    Q_OBJECT
private slots:
    void loadsEveryAccountInIdOrder();
    void failedLoadKeepsTheList();
    void displayName_data();
    void displayName();
};

void MailAccountsTest::loadsEveryAccountInIdOrder()
{
    TestApp app(false);
    // A file carried over from the old program: its columns still allow Null.
    db::Database master("masterdata");
    // The table is created by hand with columns that allow NULL before ensureAllSchemas runs, so
    // the loader has to read a table it did not create.
    master.exec("CREATE TABLE MailAcountMaster (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                "MailADDR TEXT, Acount TEXT, Pass TEXT, SMPT TEXT, SMTP_PORT TEXT, Pop3 TEXT, "
                "POP3_PORT TEXT, APOP INTEGER, DelFlg INTEGER, SetFlg INTEGER)");
    db::Database::ensureAllSchemas();
    MailState& mail = app.ctx().mail;

    // An empty table loads as zero accounts, not as an error.
    LoadMailAccounts(mail);
    QCOMPARE(mail.MailAccountCount(), 0);

    const QString ins = "INSERT INTO MailAcountMaster (ID, Name, MailADDR, Acount, SMPT, SMTP_PORT, SetFlg) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)";
    master.exec(ins, {3, QStringLiteral("設計室"), "office@x.jp", "office", "smtp.x.jp", "587", 1});
    // ID 40000 is inserted before 7 but read last, so the load orders by ID and not by insert
    // order: 3, 7, 40000.
    master.exec(ins, {40000, QStringLiteral("営業"), "sales@x.jp", "", "mail.x.jp", "", 0});
    // A null QVariant binds SQL NULL to Acount, SMPT, SMTP_PORT and SetFlg.
    master.exec(ins, {7, QStringLiteral("個人"), "me@x.jp", QVariant(), QVariant(), QVariant(), QVariant()});
    LoadMailAccounts(mail);
    QCOMPARE(mail.MailAccountCount(), 3);
    QCOMPARE(mail.MailAccounts.size(), 3);
    QCOMPARE(mail.MailAccounts[0].ID, 3);
    QCOMPARE(mail.MailAccounts[1].ID, 7);
    QCOMPARE(mail.MailAccounts[2].ID, 40000);
    const MailAccount& first = mail.MailAccounts[0];
    QCOMPARE(first.Name, QStringLiteral("設計室"));
    QCOMPARE(first.MailADDR, QString("office@x.jp"));
    QCOMPARE(first.Acount, QString("office"));
    QCOMPARE(first.SMPT, QString("smtp.x.jp"));
    QCOMPARE(first.SMTP_PORT, QString("587"));
    QCOMPARE(first.SetFlg, 1);
    const MailAccount& nulls = mail.MailAccounts[1];
    QCOMPARE(nulls.MailADDR, QString("me@x.jp"));
    // NULL text columns come back as empty, non-null strings, and a NULL SetFlg comes back as 0.
    QVERIFY(!nulls.SMPT.isNull() && nulls.SMPT.isEmpty());
    QVERIFY(nulls.Acount.isEmpty() && nulls.SMTP_PORT.isEmpty());
    QCOMPARE(nulls.SetFlg, 0);
    QCOMPARE(mail.MailAccounts[2].SMPT, QString("mail.x.jp"));

    // After the delete, reloading gives 0, so each load replaces the list instead of adding to it.
    master.exec("DELETE FROM MailAcountMaster");
    LoadMailAccounts(mail);
    QCOMPARE(mail.MailAccountCount(), 0);
}

void MailAccountsTest::failedLoadKeepsTheList()
{
    TestApp app;
    db::Database master("masterdata");
    master.exec("INSERT INTO MailAcountMaster (Name, MailADDR) VALUES (?, ?)", {"A", "a@x.jp"});
    master.exec("INSERT INTO MailAcountMaster (Name, MailADDR) VALUES (?, ?)", {"B", "b@x.jp"});
    MailState& mail = app.ctx().mail;
    LoadMailAccounts(mail);
    QCOMPARE(mail.MailAccountCount(), 2);

    // With the table dropped, the load fails. The previous two accounts stay, and the error log
    // gets the code -4 and the table's name.
    master.exec("DROP TABLE MailAcountMaster");
    LoadMailAccounts(mail);
    QCOMPARE(mail.MailAccountCount(), 2);
    QCOMPARE(mail.MailAccounts[1].MailADDR, QString("b@x.jp"));
    QFile log(ErrorLogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("-4 "));
    QVERIFY(text.contains("MailAcountMaster"));
}

void MailAccountsTest::displayName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks around the local part") << " taro @x.jp" << "taro";
    QTest::newRow("begins with the at sign") << "@x.jp" << "";
    QTest::newRow("no at sign") << "taro" << "taro";
    QTest::newRow("no at sign, blanks") << "  taro  " << "taro";
    QTest::newRow("two at signs") << "a@b@x.jp" << "a";
    QTest::newRow("empty") << "" << "";
}

void MailAccountsTest::displayName()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(DisplayNameFromAddress(address), name);
}

QTEST_MAIN(MailAccountsTest)
#include "tst_mailaccounts.moc"
