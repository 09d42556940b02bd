#include "mail/keyring.h"

#include "platform/errorlog.h"
#include "mail/mailaccounts.h"
#include "mail/smtp.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <atomic>

namespace keyring {

namespace {

// How long a keyring may take to answer before it counts as absent.
constexpr int kAnswerTimeoutMs = 15000;

// Runs a keychain job to its end; false when it gave no answer in time.
bool runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a plain file in place of the keyring
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kAnswerTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

class DesktopKeyring : public Backend {
public:
    ReadResult read(const QString& key) override
    {
        if (m_absent)
            return {Status::Unavailable, {}};
        QKeychain::ReadPasswordJob job(ServiceName());
        job.setKey(key);
        if (!finished(job))
            return {Status::Unavailable, {}};
        if (job.error() == QKeychain::NoError)
            return {Status::Ok, job.textData()};
        if (job.error() == QKeychain::EntryNotFound)
            return {Status::NotFound, {}};
        return {Status::Unavailable, {}};
    }

    Status write(const QString& key, const QString& secret, QString* error) override
    {
        QKeychain::WritePasswordJob job(ServiceName());
        job.setKey(key);
        job.setTextData(secret);
        return outcome(job, error);
    }

    Status remove(const QString& key, QString* error) override
    {
        QKeychain::DeletePasswordJob job(ServiceName());
        job.setKey(key);
        return outcome(job, error);
    }

private:
    // Runs the job; a machine without any keyring (none installed, or none answering) is
    // not asked again in this run, so that each account shown does not wait for it.
    bool finished(QKeychain::Job& job)
    {
        const bool answered = runJob(job);
        if (!answered || job.error() == QKeychain::NoBackendAvailable)
            m_absent = true;
        return answered;
    }

    Status outcome(QKeychain::Job& job, QString* error)
    {
        if (m_absent) {
            if (error)
                *error = QStringLiteral("no keyring on this machine");
            return Status::Unavailable;
        }
        if (!finished(job)) {
            if (error)
                *error = QStringLiteral("the keyring did not answer");
            return Status::Unavailable;
        }
        if (job.error() == QKeychain::NoError)
            return Status::Ok;
        if (job.error() == QKeychain::EntryNotFound)
            return Status::NotFound;
        if (error)
            *error = job.errorString();
        return Status::Unavailable;
    }

    std::atomic<bool> m_absent = false;
};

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

ReadResult ReadPassword(qint64 accountId)
{
    return CurrentBackend().read(KeyOf(accountId));
}

Status StorePassword(qint64 accountId, const QString& password, QString* error)
{
    return CurrentBackend().write(KeyOf(accountId), password, error);
}

Status RemovePassword(qint64 accountId, QString* error)
{
    return CurrentBackend().remove(KeyOf(accountId), error);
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

std::optional<QString> PasswordForSend(const MailAccount& account, QWidget* parent)
{
    if (const auto given = SessionPassword(account.ID))
        return given;
    const ReadResult stored = ReadPassword(account.ID);
    if (stored.status == Status::Ok && !stored.secret.isEmpty())
        return stored.secret;
    if (!parent)
        parent = QApplication::activeWindow();
    const auto answer = Prompt::secretText(
        parent,
        QStringLiteral("%1 のパスワードを入力してください。\n（パスワードはこのプログラムを終了するまで記憶されます。）")
            .arg(account.MailADDR),
        QStringLiteral("パスワード入力"));
    if (!answer)
        return std::nullopt;
    if (!answer->isEmpty())
        RememberSessionPassword(account.ID, *answer);
    return answer;
}

void InstallMailPasswordSource()
{
    SetMailPasswordSource([](const MailAccount& account) { return PasswordForSend(account); });
}

} // namespace keyring
