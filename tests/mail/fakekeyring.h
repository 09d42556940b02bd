#pragma once
// A keyring for the tests, put behind the program's keyring seam: it answers from its own
// entries, or refuses everything as a machine without a keyring does, and records what it
// was asked ("read 3", "write 3", "remove 3"; never the secret).
#include "mail/keyring.h"

#include <QHash>
#include <QStringList>

#include <memory>

class FakeKeyring : public keyring::Backend {
public:
    bool available = true;
    QHash<QString, QString> entries;
    QStringList calls;

    keyring::ReadResult read(const QString& key) override
    {
        calls << "read " + key;
        if (!available)
            return {keyring::Status::Unavailable, {}};
        if (!entries.contains(key))
            return {keyring::Status::NotFound, {}};
        return {keyring::Status::Ok, entries.value(key)};
    }
    keyring::Status write(const QString& key, const QString& secret, QString* error) override
    {
        calls << "write " + key;
        if (!available) {
            if (error)
                *error = QStringLiteral("no secret service");
            return keyring::Status::Unavailable;
        }
        entries.insert(key, secret);
        return keyring::Status::Ok;
    }
    keyring::Status remove(const QString& key, QString* error) override
    {
        calls << "remove " + key;
        if (!available) {
            if (error)
                *error = QStringLiteral("no secret service");
            return keyring::Status::Unavailable;
        }
        return entries.remove(key) ? keyring::Status::Ok : keyring::Status::NotFound;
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
