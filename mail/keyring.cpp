#include "mail/keyring.h"

#include "platform/errorlog.h"
#include "mail/mailaccounts.h"
#include "mail/smtp.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <utility>

namespace keyring {

namespace {

// How long a keyring may take to answer before it counts as absent.
constexpr int kAnswerTimeoutMs = 15000;

class DesktopKeyring : public Backend {
public:
    void read(const QString& key, ReadDone done) override
    {
        if (*m_absent) {
            done({Status::Unavailable, {}});
            return;
        }
        auto* job = new QKeychain::ReadPasswordJob(ServiceName(), qApp);
        job->setKey(key);
        run(job, [done](QKeychain::Job* answered) {
            if (!answered)
                return done({Status::Unavailable, {}});
            if (answered->error() == QKeychain::NoError)
                return done({Status::Ok, static_cast<QKeychain::ReadPasswordJob*>(answered)->textData()});
            if (answered->error() == QKeychain::EntryNotFound)
                return done({Status::NotFound, {}});
            done({Status::Unavailable, {}});
        });
    }

    void write(const QString& key, const QString& secret, WriteDone done) override
    {
        if (absent(done))
            return;
        auto* job = new QKeychain::WritePasswordJob(ServiceName(), qApp);
        job->setKey(key);
        job->setTextData(secret);
        run(job, outcome(std::move(done)));
    }

    void remove(const QString& key, WriteDone done) override
    {
        if (absent(done))
            return;
        auto* job = new QKeychain::DeletePasswordJob(ServiceName(), qApp);
        job->setKey(key);
        run(job, outcome(std::move(done)));
    }

private:
    using Handled = std::function<void(QKeychain::Job* answered)>;

    // Starts the job (the keyring runs its jobs one after another, in order); handled runs
    // once, with the job when it answered, with nullptr when it gave no answer in time. A
    // machine without any keyring (none installed, or none answering) is not asked again in
    // this run, so that each account shown does not wait for it.
    void run(QKeychain::Job* job, Handled handled)
    {
        job->setAutoDelete(false);
        job->setInsecureFallback(false); // never a plain file in place of the keyring
        auto pending = std::make_shared<Handled>(std::move(handled));
        auto answer = [absent = m_absent, pending](QKeychain::Job* answered) {
            if (!*pending)
                return;
            if (!answered || answered->error() == QKeychain::NoBackendAvailable)
                *absent = true;
            const Handled h = std::exchange(*pending, {}); // what it holds goes once it has run
            h(answered);
        };
        auto* timeout = new QTimer(job);
        timeout->setSingleShot(true);
        QObject::connect(timeout, &QTimer::timeout, job, [answer] { answer(nullptr); });
        QObject::connect(job, &QKeychain::Job::finished, job, [job, timeout, answer] {
            timeout->stop();
            answer(job);
            job->deleteLater();
        });
        timeout->start(kAnswerTimeoutMs);
        job->start();
    }

    bool absent(const WriteDone& done)
    {
        if (!*m_absent)
            return false;
        done(Status::Unavailable, QStringLiteral("no keyring on this machine"));
        return true;
    }

    static Handled outcome(WriteDone done)
    {
        return [done](QKeychain::Job* answered) {
            if (!answered)
                return done(Status::Unavailable, QStringLiteral("the keyring did not answer"));
            if (answered->error() == QKeychain::NoError)
                return done(Status::Ok, {});
            if (answered->error() == QKeychain::EntryNotFound)
                return done(Status::NotFound, {});
            done(Status::Unavailable, answered->errorString());
        };
    }

    // (shared with the jobs still running, which may outlive the keyring put aside by a test)
    std::shared_ptr<std::atomic<bool>> m_absent = std::make_shared<std::atomic<bool>>(false);
};

// done, run only while context lives (without a context: always).
template <typename... Args>
std::function<void(Args...)> whileAlive(QObject* context, std::function<void(Args...)> done)
{
    if (!context)
        return done;
    return [alive = QPointer<QObject>(context), done](Args... args) {
        if (alive)
            done(args...);
    };
}

struct State {
    QMutex mutex;
    std::shared_ptr<Backend> backend;
    QHash<qint64, QString> session;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

QString ServiceName()
{
    return QStringLiteral("miltea");
}

void SetKeyringBackend(std::shared_ptr<Backend> backend)
{
    QMutexLocker lock(&state().mutex);
    state().backend = std::move(backend);
}

Backend& CurrentBackend()
{
    QMutexLocker lock(&state().mutex);
    if (!state().backend)
        state().backend = std::make_shared<DesktopKeyring>();
    return *state().backend;
}

QString KeyOf(qint64 accountId)
{
    return QString::number(accountId);
}

void ReadPassword(qint64 accountId, QObject* context, ReadDone done)
{
    CurrentBackend().read(KeyOf(accountId), whileAlive(context, std::move(done)));
}

void StorePassword(qint64 accountId, const QString& password, QObject* context, WriteDone done)
{
    CurrentBackend().write(KeyOf(accountId), password, whileAlive(context, std::move(done)));
}

void RemovePassword(qint64 accountId, QObject* context, WriteDone done)
{
    CurrentBackend().remove(KeyOf(accountId), whileAlive(context, std::move(done)));
}

std::optional<QString> SessionPassword(qint64 accountId)
{
    QMutexLocker lock(&state().mutex);
    const auto it = state().session.constFind(accountId);
    if (it == state().session.constEnd())
        return std::nullopt;
    return *it;
}

void RememberSessionPassword(qint64 accountId, const QString& password)
{
    QMutexLocker lock(&state().mutex);
    state().session.insert(accountId, password);
}

void ForgetSessionPassword(qint64 accountId)
{
    QMutexLocker lock(&state().mutex);
    state().session.remove(accountId);
}

void ForgetSessionPasswords()
{
    QMutexLocker lock(&state().mutex);
    state().session.clear();
}

void PasswordForSend(const MailAccount& account, QWidget* parent,
                     std::function<void(const std::optional<QString>& password)> done)
{
    if (const auto given = SessionPassword(account.ID))
        return done(given);
    const QPointer<QWidget> window = parent;
    const bool forWindow = parent != nullptr;
    ReadPassword(account.ID, parent, [account, window, forWindow, done](const ReadResult& stored) {
        if (stored.status == Status::Ok && !stored.secret.isEmpty())
            return done(stored.secret);
        const auto answer = Prompt::secretText(
            window ? window.data() : QApplication::activeWindow(),
            QStringLiteral("%1 のパスワードを入力してください。\n（パスワードはこのプログラムを終了するまで記憶されます。）")
                .arg(account.MailADDR),
            QStringLiteral("パスワード入力"));
        if (answer && !answer->isEmpty())
            RememberSessionPassword(account.ID, *answer);
        if (forWindow && !window)
            return; // the window went meanwhile
        done(answer);
    });
}

void InstallMailPasswordSource()
{
    SetMailPasswordSource(
        [](const MailAccount& account, QWidget* parent, std::function<void(const std::optional<QString>&)> done) {
            PasswordForSend(account, parent, std::move(done));
        });
}

} // namespace keyring
