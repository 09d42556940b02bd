#include "mail/keyring.h"

#include "platform/errorlog.h"
#include "mail/mailaccounts.h"
#include "mail/smtp.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/safefile.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSysInfo>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <deque>
#include <utility>

#include <unistd.h>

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
    // it has answered; noAnswer ends the request at its time-out. Once a request that is no
    // removal asked again has been answered, onAnswer runs (the keyring answers again).
    void add(std::function<void(Backend&, const Answered&)> ask, std::function<void()> noAnswer,
             bool askedAgain = false)
    {
        m_waiting.push_back({std::move(ask), std::move(noAnswer), askedAgain});
        if (!m_asking)
            next();
    }

    void setOnAnswer(std::function<void()> onAnswer) { m_onAnswer = std::move(onAnswer); }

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
        bool askedAgain = false;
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
            auto end = [self = weak_from_this(), turn, timer, askedAgain = r.askedAgain](
                           const std::function<void()>& outcome, bool answered) {
                if (timer) {
                    timer->stop();
                    timer->deleteLater();
                }
                const auto requests = self.lock();
                if (!requests || requests->m_turn != turn || !requests->m_asking)
                    return;
                requests->m_asking = false;
                outcome();
                if (answered && !askedAgain && requests->m_onAnswer)
                    requests->m_onAnswer();
                requests->next();
            };
            QObject::connect(timer, &QTimer::timeout, qApp, [end, noAnswer = r.noAnswer] { end(noAnswer, false); });
            timer->start(m_timeLimitMs);
            r.ask(backend(), [end](const std::function<void()>& outcome) { end(outcome, true); });
        }
    }

    std::shared_ptr<Backend> m_backend;
    std::function<void()> m_onAnswer;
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

void askLeftRemovalsAgain();

// A queue of requests for a keyring: once the keyring answers one, what it left undone is
// asked again.
std::shared_ptr<Requests> newRequests()
{
    auto requests = std::make_shared<Requests>();
    requests->setOnAnswer(askLeftRemovalsAgain);
    return requests;
}

struct State {
    QMutex mutex;
    std::shared_ptr<Requests> requests = newRequests();
    int timeLimitMs = kAnswerTimeLimitMs;
    QHash<qint64, QString> session;
    QMultiHash<qint64, QByteArray> refused; // the digests of the passwords the server refused
    QSet<qint64> left;     // deleted accounts whose password the keyring has not removed
    QSet<qint64> removing; // of them, those asked again now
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
    // the requests of the keyring put aside are never answered, and what it left is its own
    state().requests = newRequests();
    state().left.clear();
    state().removing.clear();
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

namespace {

void removeFromKeyring(qint64 accountId, WriteDone done, bool askedAgain)
{
    requests()->add(
        [key = KeyOf(accountId), done](Backend& keyring, const Answered& answered) {
            keyring.remove(key, writeAnswered(answered, done));
        },
        noWriteAnswer(done), askedAgain);
}

// The passwords of deleted accounts that the keyring did not remove (it gave no answer when
// asked) are noted in masterdata with the keyring they are in, this computer's user's: a
// copy of the program on another computer or under another user has a keyring of its own.
const db::TableRegistrar leftPasswordTable(db::TableDef{
    "masterdata",
    "MailPassLeft",
    {
        db::Column{"ID", db::Kind::AutoId},
        db::Column{"AccountID", db::Kind::Long},
        db::Column{"Computer", db::Kind::Text},
        db::Column{"UserName", db::Kind::Text},
    },
});

// (the code of the account window's 削除, whose removal this finishes)
constexpr int LeftPasswordCode = -128;

QVariantList keyringOwner()
{
    return {QSysInfo::machineHostName(), SafeFile::userName(::geteuid())};
}

// Notes (noted: true) or forgets that the keyring still keeps a deleted account's password.
void noteLeft(qint64 accountId, bool noted)
{
    {
        QMutexLocker lock(&state().mutex);
        state().removing.remove(accountId);
        if (noted ? state().left.contains(accountId) : !state().left.remove(accountId))
            return;
        if (noted)
            state().left.insert(accountId);
    }
    try {
        db::Database masterdata("masterdata");
        const QVariantList owner = keyringOwner();
        if (noted)
            masterdata.insert("MailPassLeft",
                              {{"AccountID", accountId}, {"Computer", owner[0]}, {"UserName", owner[1]}});
        else
            masterdata.exec("DELETE FROM MailPassLeft WHERE AccountID = ? AND Computer = ? AND UserName = ?",
                            QVariantList{accountId} + owner);
    } catch (const db::DbError& e) {
        LogError(LeftPasswordCode, e.logText()); // asked again in this run all the same
    }
}

// Asks the keyring again to remove a deleted account's password: noted until it has.
void removeLeft(qint64 accountId, bool askedAgain, WriteDone done)
{
    removeFromKeyring(
        accountId,
        [accountId, done](Status status, const QString& error) {
            if (status == Status::Ok || status == Status::NotFound) {
                noteLeft(accountId, false);
            } else if (status == Status::NoAnswer) {
                noteLeft(accountId, true);
            } else {
                // refused, or no keyring: as it stood (asked again at the next start)
                QMutexLocker lock(&state().mutex);
                state().removing.remove(accountId);
            }
            if (done)
                done(status, error);
        },
        askedAgain);
}

// The keyring has answered a call: the removals it left are asked again, behind what waits.
void askLeftRemovalsAgain()
{
    QList<qint64> again;
    {
        QMutexLocker lock(&state().mutex);
        for (const qint64 id : std::as_const(state().left))
            if (!state().removing.contains(id))
                again << id;
        for (const qint64 id : std::as_const(again))
            state().removing.insert(id);
    }
    for (const qint64 id : std::as_const(again))
        removeLeft(id, true, {});
}

} // namespace

void RemovePassword(qint64 accountId, QObject* context, WriteDone done)
{
    removeFromKeyring(accountId, whileAlive(context, std::move(done)), false);
}

void RemoveDeletedAccountPassword(qint64 accountId, WriteDone done)
{
    {
        QMutexLocker lock(&state().mutex);
        state().removing.insert(accountId);
    }
    removeLeft(accountId, false, std::move(done));
}

void RemoveLeftPasswords()
{
    QSet<qint64> left;
    try {
        for (const db::Row& row :
             db::Database("masterdata")
                 .select("SELECT AccountID FROM MailPassLeft WHERE Computer = ? AND UserName = ?", keyringOwner()))
            left.insert(row.num("AccountID"));
    } catch (const db::DbError& e) {
        LogError(LeftPasswordCode, e.logText());
        return;
    }
    {
        QMutexLocker lock(&state().mutex);
        state().left.unite(left);
    }
    askLeftRemovalsAgain();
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
    const QByteArray refused = digest(password);
    if (!state().refused.contains(accountId, refused))
        state().refused.insert(accountId, refused);
}

namespace {

bool wasRefused(qint64 accountId, const QString& password)
{
    QMutexLocker lock(&state().mutex);
    return state().refused.contains(accountId, digest(password));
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
        // (the keyring answers later: asked without taking what the user does elsewhere)
        Prompt::secretTextLater(
            window.data(),
            QStringLiteral("%1 のパスワードを入力してください。\n（パスワードはこのプログラムを終了するまで記憶されます。）")
                .arg(account.MailADDR),
            QStringLiteral("パスワード入力"), [account, window, forWindow, done](const std::optional<QString>& answer) {
                if (answer && !answer->isEmpty())
                    RememberSessionPassword(account.ID, *answer);
                if (forWindow && !window)
                    return; // the window went meanwhile
                done(answer);
            });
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
