// A master of 5,000 entries: how long it takes to open, and to reload after 適用 (the best of
// three runs). Figures only; the entries and the position after 適用 are checked.
#include "masters/masterfixture.h"
#include "support/benchfigures.h"

#include <QElapsedTimer>

using namespace fixture;

// Lets fixture::Master serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(fixture::Master)

class MasterBench : public QObject {
    Q_OBJECT
private slots:
    void fiveThousandEntries_data();
    void fiveThousandEntries();
};

void MasterBench::fiveThousandEntries_data()
{
    QTest::addColumn<Master>("master");
    QTest::newRow("architect") << Master::Architect;
    QTest::newRow("partner") << Master::Partner;
}

void MasterBench::fiveThousandEntries()
{
    QFETCH(Master, master);
    TestApp app;
    db::Database masterdata("masterdata");
    masterdata.transaction([&] {
        for (int i = 0; i < 5000; ++i)
            addEntry(master, QStringLiteral("取引先%1").arg(i),
                     {{master == Master::Architect ? "U_ADDR2" : "Addr2", QStringLiteral("府中市宮町%1").arg(i)}});
    });
    // The start value is 1 << 30 ms, about 1.07 billion, so the first run's times always replace
    // it.
    qint64 bestOpen = 1 << 30, bestApply = 1 << 30;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        QPointer<masters::MasterWindow> w = open(app.ctx(), master);
        bestOpen = qMin(bestOpen, t.elapsed());
        QCOMPARE(w->list()->topLevelItemCount(), 5000);
        clickLine(w, 4000);
        typeInto(w, nameBox(master), QStringLiteral("様"));
        t.restart();
        QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
        bestApply = qMin(bestApply, t.elapsed());
        QCOMPARE(w->currentPosition(), 4000);
        // Each run appends one more 様 to the same stored entry. After run 0 the name is 取引先3999様,
        // and after run 2 it is 取引先3999様様様.
        QCOMPARE(edit(w, nameBox(master))->text(), QStringLiteral("取引先3999") + QString(run + 1, QChar(u'様')));
        w->close();
        // The window must be gone or hidden before the next run opens and times it again.
        QVERIFY(isClosed(w));
    }
    qInfo("bench: %s master of 5000 entries: open %lld ms, apply and reload %lld ms (best of 3)",
          QTest::currentDataTag(), bestOpen, bestApply);
}

QTEST_MAIN(MasterBench)
#include "tst_masterbench.moc"
