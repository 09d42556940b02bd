#pragma once
// A keyring for the tests, put behind the program's keyring seam: it answers from its own
// entries, or refuses everything as a machine without a keyring does, and records what it
// was asked ("read 3", "write 3", "remove 3"; never the secret).
#include "mail/keyring.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

#include <memory>

class FakeKeyring : public keyring::Backend {
public:
    bool available = true;
    // Answers on a later turn of the loop, as the desktop's keyring does, rather than at once.
    bool answersLater = false;
    // Answers only when the test says (answerHeld), as a keyring that is slow to answer or
    // never does (a secret service that takes the call and says nothing): the desktop's
    // keyring then answers at its time-out as no keyring (answerHeld(false)).
    bool holdsAnswers = false;
    // Answers each call this long after it was given (the n-th call the n-th time, the last
    // one for every call after), as a keyring slow to answer (locked, or a busy machine);
    // -1: that call is never answered.
    QList<int> answersAfterMs;
    // The calls ("write 3") held as holdsAnswers holds every call, the others answered.
    QStringList heldCalls;
    QHash<QString, QString> entries;
    QStringList calls;
    int answered = 0;

    void read(const QString& key, keyring::ReadDone done) override
    {
        calls << "read " + key;
        answer([this, key, done] {
            if (!available)
                return done({keyring::Status::Unavailable, {}});
            if (!entries.contains(key))
                return done({keyring::Status::NotFound, {}});
            done({keyring::Status::Ok, entries.value(key)});
        });
    }
    void write(const QString& key, const QString& secret, keyring::WriteDone done) override
    {
        calls << "write " + key;
        answer([this, key, secret, done] {
            if (!available)
                return done(keyring::Status::Unavailable, QStringLiteral("no secret service"));
            entries.insert(key, secret);
            done(keyring::Status::Ok, {});
        });
    }
    void remove(const QString& key, keyring::WriteDone done) override
    {
        calls << "remove " + key;
        answer([this, key, done] {
            if (!available)
                return done(keyring::Status::Unavailable, QStringLiteral("no secret service"));
            done(entries.remove(key) ? keyring::Status::Ok : keyring::Status::NotFound, {});
        });
    }

    int held() const { return int(m_held.size()); }

    // Answers the calls held so far, in the order asked, and the later ones as they come;
    // as no keyring where it does not answer (its time-out): from then on it is none.
    void answerHeld(bool answers = true)
    {
        if (!answers)
            available = false;
        holdsAnswers = false;
        const QList<std::function<void()>> held = std::exchange(m_held, {});
        for (const auto& reply : held)
            reply();
    }

private:
    QList<std::function<void()>> m_held;
    int m_given = 0;
    QObject m_context; // the answers still to come go with the keyring

    // in the order asked
    void answer(std::function<void()> reply)
    {
        auto counted = [this, reply] {
            ++answered;
            reply();
        };
        const int given = m_given++;
        if (holdsAnswers || heldCalls.contains(calls.value(calls.size() - 1)))
            m_held << counted;
        else if (!answersAfterMs.isEmpty()) {
            const int after = answersAfterMs.value(given, answersAfterMs.last());
            if (after >= 0)
                QTimer::singleShot(after, Qt::PreciseTimer, &m_context, counted);
        }
        else if (answersLater)
            QTimer::singleShot(0, &m_context, counted);
        else
            counted();
    }
};

// Puts a fresh fake keyring in place for one test and forgets the run's passwords.
inline std::shared_ptr<FakeKeyring> installFakeKeyring()
{
    auto fake = std::make_shared<FakeKeyring>();
    keyring::SetKeyringBackend(fake);
    keyring::SetAnswerTimeLimit(0); // the program's own
    keyring::ForgetSessionPasswords();
    keyring::InstallMailPasswordSource();
    return fake;
}
