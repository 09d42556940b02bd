// Many messages one after another to the local SMTP server: each with a Japanese subject
// and body and a 100 KB attachment. Prints the time taken; the memory of the process must
// not grow with the count. The bench command runs a short series; MILTEA_MAIL_BENCH_COUNT=200
// runs the full one.
#include "mail/smtp.h"

#include "smtptestserver.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Resident memory of this process in KB.
qint64 residentKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace

class SmtpBench : public QObject {
    Q_OBJECT
private slots:
    void manyMessagesOneAfterAnother();
};

void SmtpBench::manyMessagesOneAfterAnother()
{
    const int count = qEnvironmentVariableIsSet("MILTEA_MAIL_BENCH_COUNT")
        ? qEnvironmentVariableIntValue("MILTEA_MAIL_BENCH_COUNT")
        : 30;
    QVERIFY(count >= 10);
    SmtpTestServer server;
    QVERIFY(server.start());
    SetSmtpOptions(SmtpOptions{QString(), 5000, 10000});
    SmtpAccount account;
    account.port = server.portText();

    QTemporaryDir dir;
    const QString attachment = dir.filePath(QStringLiteral("図面一式.dat"));
    {
        QByteArray bytes(100 * 1024, Qt::Uninitialized);
        QRandomGenerator gen(7);
        gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile f(attachment);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString body = QStringLiteral("お世話になっております。\n図面一式をお送りします。\nご確認ください。\n").repeated(20);

    const int warmUp = count / 4;
    qint64 memoryAfterWarmUp = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        if (i == warmUp)
            memoryAfterWarmUp = residentKb();
        const QString result = SendMail("127.0.0.1", QStringLiteral("山田 太郎<taro@example.jp>"),
                                        QStringLiteral("設計室<office@example.jp>"),
                                        QStringLiteral("図面送付の件 その%1").arg(i + 1), body, attachment,
                                        account);
        QVERIFY2(result.isEmpty(), qPrintable(result));
    }
    const qint64 ms = t.elapsed();
    const qint64 growthKb = residentKb() - memoryAfterWarmUp;
    qInfo("bench: %d messages in %lld ms (%.1f ms each); resident memory grew %lld KB after the first %d",
          count, ms, double(ms) / count, growthKb, warmUp);

    QCOMPARE(server.waitFor("message", count, 20000).size(), count);
    QVERIFY2(growthKb < 8 * 1024, qPrintable(QString::number(growthKb)));
}

QTEST_GUILESS_MAIN(SmtpBench)
#include "tst_smtpbench.moc"
