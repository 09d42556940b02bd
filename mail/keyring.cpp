#include "mail/keyring.h"

#include "platform/errorlog.h"
#include "mail/mailaccounts.h"
#include "mail/smtp.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <deque>
#include <utility>

namespace keyring {

namespace {

// How long the keyring may take to answer a request given to it.
constexpr int kAnswerTimeLimitMs = 15000;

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

    // Starts the job; handled runs once it has answered. A machine without any keyring (none
    // installed) is not asked again in this run, so that each account shown does not wait
    // for it.
    void run(QKeychain::Job* job, Handled handled)
    {
        job->setAutoDelete(false);
        job->setInsecureFallback(false); // never a plain file in place of the keyring
        QObject::connect(job, &QKeychain::Job::finished, job, [job, absent = m_absent, handled] {
            if (job->error() == QKeychain::NoBackendAvailable)
                *absent = true;
            handled(job);
            job->deleteLater();
        });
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

// What a request calls with its outcome once the keyring has answered.
using Answered = std::function<void(const std::function<void()>& outcome)>;

// The program's requests to the keyring, handed to it one at a time in the order made: the
// next goes once the one before has answered or has had its time. A request's time counts
// from when the keyring is given it, so that a keyring slow to answer each one is never
// taken for none while the requests behind it wait their turn. A request that gets no answer
// in its time ends as NoAnswer; its answer coming later is put aside.
class Requests : public std::enable_shared_from_this<Requests> {
public:
    // Asks the keyring: ask gives the request to it and calls answered with the outcome once
    // it has answered; noAnswer ends the request at its time-out.
    void add(std::function<void(Backend&, const Answered&)> ask, std::function<void()> noAnswer)
    {
        m_waiting.push_back({std::move(ask), std::move(noAnswer)});
        if (!m_asking)
            next();
    }

    void setBackend(std::shared_ptr<Backend> backend) { m_backend = std::move(backend); }
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    Backend& backend()
    {
        if (!m_backend)
            m_backend = std::make_shared<DesktopKeyring>();
        return *m_backend;
    }

private:
    struct Request {
        std::function<void(Backend&, const Answered&)> ask;
        std::function<void()> noAnswer;
    };

    void next()
    {
        while (!m_asking && !m_waiting.empty()) {
            Request r = std::move(m_waiting.front());
            m_waiting.pop_front();
            const quint64 turn = ++m_turn;
            m_asking = true;
            const QPointer<QTimer> timer = new QTimer(qApp);
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            // the request's end, by its answer or by its time; what comes second is put aside
            auto end = [self = weak_from_this(), turn, timer](const std::function<void()>& outcome) {
                if (timer) {
                    timer->stop();
                    timer->deleteLater();
                }
                const auto requests = self.lock();
                if (!requests || requests->m_turn != turn || !requests->m_asking)
                    return;
                requests->m_asking = false;
                outcome();
                requests->next();
            };
            QObject::connect(timer, &QTimer::timeout, qApp, [end, noAnswer = r.noAnswer] { end(noAnswer); });
            timer->start(m_timeLimitMs);
            r.ask(backend(), end);
        }
    }

    std::shared_ptr<Backend> m_backend;
    std::deque<Request> m_waiting;
    int m_timeLimitMs = kAnswerTimeLimitMs;
    bool m_asking = false;
    quint64 m_turn = 0;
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
    std::shared_ptr<Requests> requests = std::make_shared<Requests>();
    int timeLimitMs = kAnswerTimeLimitMs;
    QHash<qint64, QString> session;
    QHash<qint64, QByteArray> refused; // the digest of a password the server refused
};

State& state()
{
    static State s;
    return s;
}

std::shared_ptr<Requests> requests()
{
    QMutexLocker lock(&state().mutex);
    return state().requests;
}

WriteDone writeAnswered(const Answered& answered, const WriteDone& done)
{
    return [answered, done](Status status, const QString& error) { answered([done, status, error] { done(status, error); }); };
}

std::function<void()> noWriteAnswer(const WriteDone& done)
{
    return [done] {
        done(Status::NoAnswer,
             QStringLiteral("the keyring did not answer within %1 s").arg(AnswerTimeLimit() / 1000.0));
    };
}

QByteArray digest(const QString& password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

QString ServiceName()
{
    return QStringLiteral("miltea");
}

void SetKeyringBackend(std::shared_ptr<Backend> backend)
{
    QMutexLocker lock(&state().mutex);
    // the requests of the keyring put aside are never answered
    state().requests = std::make_shared<Requests>();
    state().requests->setBackend(std::move(backend));
    state().requests->setTimeLimit(state().timeLimitMs);
}

void SetAnswerTimeLimit(int ms)
{
    QMutexLocker lock(&state().mutex);
    state().timeLimitMs = ms > 0 ? ms : kAnswerTimeLimitMs;
    state().requests->setTimeLimit(state().timeLimitMs);
}

int AnswerTimeLimit()
{
    QMutexLocker lock(&state().mutex);
    return state().timeLimitMs;
}

Backend& CurrentBackend()
{
    QMutexLocker lock(&state().mutex);
    return state().requests->backend();
}

QString KeyOf(qint64 accountId)
{
    return QString::number(accountId);
}

void ReadPassword(qint64 accountId, QObject* context, ReadDone done)
{
    done = whileAlive(context, std::move(done));
    requests()->add(
        [key = KeyOf(accountId), done](Backend& keyring, const Answered& answered) {
            keyring.read(key, [answered, done](const ReadResult& result) { answered([done, result] { done(result); }); });
        },
        [done] { done({Status::NoAnswer, {}}); });
}

void StorePassword(qint64 accountId, const QString& password, QObject* context, WriteDone done)
{
    done = whileAlive(context, std::move(done));
    requests()->add(
        [key = KeyOf(accountId), password, done](Backend& keyring, const Answered& answered) {
            keyring.write(key, password, writeAnswered(answered, done));
        },
        noWriteAnswer(done));
}

void RemovePassword(qint64 accountId, QObject* context, WriteDone done)
{
    done = whileAlive(context, std::move(done));
    requests()->add(
        [key = KeyOf(accountId), done](Backend& keyring, const Answered& answered) {
            keyring.remove(key, writeAnswered(answered, done));
        },
        noWriteAnswer(done));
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
    state().refused.remove(accountId);
}

void ForgetSessionPasswords()
{
    QMutexLocker lock(&state().mutex);
    state().session.clear();
    state().refused.clear();
}

void PasswordRefused(qint64 accountId, const QString& password)
{
    QMutexLocker lock(&state().mutex);
    const auto given = state().session.constFind(accountId);
    if (given != state().session.constEnd() && *given == password)
        state().session.remove(accountId);
    state().refused.insert(accountId, digest(password));
}

namespace {

bool wasRefused(qint64 accountId, const QString& password)
{
    QMutexLocker lock(&state().mutex);
    const auto it = state().refused.constFind(accountId);
    return it != state().refused.constEnd() && *it == digest(password);
}

} // namespace

void PasswordForSend(const MailAccount& account, QWidget* parent,
                     std::function<void(const std::optional<QString>& password)> done)
{
    if (const auto given = SessionPassword(account.ID))
        return done(given);
    const QPointer<QWidget> window = parent;
    const bool forWindow = parent != nullptr;
    ReadPassword(account.ID, parent, [account, window, forWindow, done](const ReadResult& stored) {
        // (not one the server has refused in this run: the user is asked instead)
        if (stored.status == Status::Ok && !stored.secret.isEmpty() && !wasRefused(account.ID, stored.secret))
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
