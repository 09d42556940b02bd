#pragma once
// A real SMTP server for the mail tests: tests/mail/smtpserver.py run with /usr/bin/python3
// on 127.0.0.1 at a free port, started and stopped by the test. What it received is read
// back from its JSON lines. TestCertificates makes a CA, a server certificate signed by
// it and an untrusted self-signed one, with the openssl command, at test time.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class SmtpTestServer {
public:
    ~SmtpTestServer() { stop(); }

    // Starts the server with the script's options (--starttls, --refuse, --silent,
    // --login, --hold ...); false when it ended without coming up.
    bool start(const QStringList& options = {})
    {
        m_out = m_dir.filePath(QStringLiteral("received-%1.jsonl").arg(++m_runs));
        QStringList args{script(), QStringLiteral("--out"), m_out};
        args += options;
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_proc.waitForStarted(-1))
            return false;
        for (;;) { // as long as a busy machine takes to start it
            if (m_proc.canReadLine() || m_proc.waitForReadyRead(200)) {
                const QByteArray line = m_proc.readLine().trimmed();
                if (line.startsWith("PORT ")) {
                    m_port = line.mid(5).toInt();
                    m_portTaken = m_port == 0;
                    return m_port > 0;
                }
            }
            if (m_proc.state() == QProcess::NotRunning)
                break;
        }
        qWarning("smtp server did not start: %s", m_proc.readAllStandardError().constData());
        return false;
    }

    void stop()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.terminate();
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }

    int port() const { return m_port; }
    // The port asked for with --port could not be bound (taken, or a privileged port).
    bool portTaken() const { return m_portTaken; }
    QString portText() const { return QString::number(m_port); }

    // Records of one kind ("message" or "session") received so far.
    QList<QJsonObject> records(const QString& kind) const
    {
        QList<QJsonObject> out;
        QFile f(m_out);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("kind").toString() == kind)
                out << o;
        }
        return out;
    }

    // Waits (bounded) until at least n records of the kind are there.
    QList<QJsonObject> waitFor(const QString& kind, int n, int ms = 5000) const
    {
        QElapsedTimer t;
        t.start();
        QList<QJsonObject> r = records(kind);
        while (r.size() < n && t.elapsed() < ms) {
            QThread::msleep(20);
            r = records(kind);
        }
        return r;
    }

    static QString script()
    {
        const QString source = qEnvironmentVariable("MILTEA_SOURCE_DIR");
        if (!source.isEmpty())
            return QDir(source).filePath(QStringLiteral("tests/mail/smtpserver.py"));
        return QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("smtpserver.py"));
    }

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
    QString m_out;
    int m_port = 0;
    int m_runs = 0;
    bool m_portTaken = false;
};

class TestCertificates {
public:
    // ca.pem signs server.pem (127.0.0.1 and localhost); rogue.pem is self-signed.
    bool make()
    {
        const QString ext = path("server.ext");
        QFile f(ext);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n"
                "extendedKeyUsage=serverAuth\n");
        f.close();
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        return run(QStringList{"req", "-x509"} + ec
                   + QStringList{"-keyout", path("ca.key"), "-out", path("ca.pem"), "-days", "2",
                                 "-subj", "/CN=Mail Test CA", "-addext",
                                 "basicConstraints=critical,CA:TRUE", "-addext",
                                 "keyUsage=critical,keyCertSign,cRLSign"})
            && run(QStringList{"req"} + ec
                   + QStringList{"-keyout", path("server.key"), "-out", path("server.csr"),
                                 "-subj", "/CN=127.0.0.1"})
            && run({"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey",
                    path("ca.key"), "-CAcreateserial", "-out", path("server.pem"), "-days", "2",
                    "-extfile", ext})
            && run(QStringList{"req", "-x509"} + ec
                   + QStringList{"-keyout", path("rogue.key"), "-out", path("rogue.pem"), "-days",
                                 "2", "-subj", "/CN=127.0.0.1", "-addext",
                                 "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString caFile() const { return path("ca.pem"); }
    QStringList trustedServer() const { return {path("server.pem"), path("server.key")}; }
    QStringList untrustedServer() const { return {path("rogue.pem"), path("rogue.key")}; }

private:
    bool run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            qWarning("openssl %s: %s", qPrintable(args.join(' ')),
                     p.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
};
