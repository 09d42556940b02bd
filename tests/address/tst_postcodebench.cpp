// The lookups on the national postcode table that the set-up converted (build/bin/
// postdb.db): its contents, and how long a lookup takes (QBENCHMARK; nothing is timed
// against a limit). Skipped when the table was not made.

#include "app/appcontext.h"
#include "address/postcode.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/windowregistry.h"
#include "support/testapp.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace postcode;

class TestPostcodeBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tableContents();
    void kyotoAddresses();
    void benchPostcode();
    void benchAddress();

private:
    // Shared by every test function; initTestCase creates it and cleanupTestCase resets it.
    std::unique_ptr<TestApp> m_app;
};

void TestPostcodeBench::initTestCase()
{
    // The shipped table is copied into the app's folder, so the tests work on a copy.
    const QString shipped = QDir(ProgramFolder()).filePath("postdb.db");
    // A QSKIP in initTestCase skips every test function of the class.
    if (!QFile::exists(shipped))
        QSKIP("postdb.db was not made (run scripts/setup.sh)");
    m_app = std::make_unique<TestApp>(false);
    QVERIFY(QFile::copy(shipped, m_app->path("postdb.db")));
    db::Database::ensureAllSchemas();
    const auto n = db::Database("postdb").selectOne("SELECT COUNT(*) AS N FROM POST_DB");
    // A null result from a failed query and an empty table both skip.
    if (!n || n->num("N") == 0)
        QSKIP("postdb.db holds no rows (the postcode list could not be fetched)");
}

void TestPostcodeBench::cleanupTestCase()
{
    m_app.reset();
}

void TestPostcodeBench::tableContents()
{
    const auto n = db::Database("postdb").selectOne("SELECT COUNT(*) AS N FROM POST_DB");
    // Office codes such as 1008111 must not be in the table.
    QVERIFY(n->num("N") > 120000);
    const auto offices = db::Database("postdb").selectOne(
        "SELECT COUNT(*) AS N FROM POST_DB WHERE P_PST = ?", {"1008111"}); // an office code
    QCOMPARE(offices->num("N"), 0);

    QLineEdit box;
    box.setText("100-0001");
    QString pref;
    QString rest;
    QCOMPARE(LookupAddressByPostcode(m_app->ctx(), EnterKey, &box, pref, rest), LookupTaken);
    QCOMPARE(pref, QString("東京都"));
    QCOMPARE(rest, QString("千代田区千代田"));
}

void TestPostcodeBench::kyotoAddresses()
{
    QStringList seen;
    // Collects every line and rejects, so the lookup returns LookupCancelled with the full
    // candidate list seen.
    WindowRegistry::setModalHook([&](QDialog* d) {
        auto* list = d->findChild<QListWidget*>("List1");
        for (int i = 0; i < list->count(); ++i)
            seen << list->item(i)->text();
        d->reject();
    });
    QString addr = "京都府京都市中京区";
    QString post;
    QCOMPARE(LookupPostcodeByAddress(m_app->ctx(), Button, addr, post), LookupCancelled);
    QVERIFY(seen.size() > 100);
    // Every candidate's code starts with 60 and is followed by a space and the typed address.
    for (const QString& line : seen)
        QVERIFY2(line.startsWith("60") && line.contains(" 京都府京都市中京区"), qPrintable(line));

    addr = "京都府京都市中京区上大阪町";
    QCOMPARE(LookupPostcodeByAddress(m_app->ctx(), EnterKey, addr, post), LookupTaken);
    QCOMPARE(post, QString("604-8001"));
    // Cleared because the hook captures the local seen by reference.
    WindowRegistry::setModalHook({});
}

void TestPostcodeBench::benchPostcode()
{
    QLineEdit box;
    box.setText("604-8001");
    QString pref;
    QString rest;
    // QBENCHMARK repeats the body; pref and rest are checked after the last run.
    QBENCHMARK {
        LookupAddressByPostcode(m_app->ctx(), EnterKey, &box, pref, rest);
    }
    QCOMPARE(pref + rest, QString("京都府京都市中京区上大阪町"));
}

void TestPostcodeBench::benchAddress()
{
    // 北海道 holds the most rows of any prefecture.
    QString post;
    // addr is rebuilt on each run because a lookup may rewrite it.
    QBENCHMARK {
        QString addr = "北海道札幌市北区北二十九条西3丁目";
        LookupPostcodeByAddress(m_app->ctx(), EnterKey, addr, post);
    }
    QCOMPARE(post, QString("001-0029"));
}

QTEST_MAIN(TestPostcodeBench)
#include "tst_postcodebench.moc"
