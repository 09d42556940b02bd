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

#include <memory>

class FakeKeyring : public keyring::Backend {
public:
    bool available = true;
    // Answers on a later turn of the loop, as the desktop's keyring does, rather than at once.
    bool answersLater = false;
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

private:
    // in the order asked
    void answer(std::function<void()> reply)
    {
        auto counted = [this, reply] {
            ++answered;
            reply();
        };
        if (answersLater)
            QTimer::singleShot(0, qApp, counted);
        else
            counted();
    }
};

// Puts a fresh fake keyring in place for one test and forgets the run's passwords.
inline std::shared_ptr<FakeKeyring> installFakeKeyring()
{
    auto fake = std::make_shared<FakeKeyring>();
    keyring::SetKeyringBackend(fake);
    keyring::ForgetSessionPasswords();
    keyring::InstallMailPasswordSource();
    return fake;
}
