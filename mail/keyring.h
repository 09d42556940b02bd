#pragma once
// Mail account passwords live in the desktop's keyring (the secret service, KWallet ...),
// never in a table, the log or the sent-mail store. Each account's password is one entry
// under the program's service name and the account's ID.
//
// Where no keyring answers (no secret service, as on a bare machine), a password cannot be
// kept: the first send of the run asks for it (masked) and keeps the answer in memory until
// the program ends.
//
// Tests put a fake keyring behind the seam (SetKeyringBackend).

#include <QString>

#include <memory>
#include <optional>

class QWidget;
struct MailAccount;

namespace keyring {

// The service name the entries are kept under.
QString ServiceName();

enum class Status {
    Ok,          // done (read: the entry was found)
    NotFound,    // read or remove: the keyring holds no entry for the account
    Unavailable, // no keyring answered, or it refused (locked, denied, failed)
};

struct ReadResult {
    Status status = Status::Unavailable;
    QString secret; // Ok only
};

// What the program asks of a keyring. Keys are the accounts' IDs in decimal.
class Backend {
public:
    virtual ~Backend() = default;
    virtual ReadResult read(const QString& key) = 0;
    // error: the keyring's own words when it refused (never holds the secret).
    virtual Status write(const QString& key, const QString& secret, QString* error) = 0;
    virtual Status remove(const QString& key, QString* error) = 0;
};

// The keyring in use: the desktop's unless a test has set its own. nullptr restores the
// desktop's.
void SetKeyringBackend(std::shared_ptr<Backend> backend);
Backend& CurrentBackend();

// An account's entry.
QString KeyOf(qint64 accountId);
ReadResult ReadPassword(qint64 accountId);
Status StorePassword(qint64 accountId, const QString& password, QString* error = nullptr);
Status RemovePassword(qint64 accountId, QString* error = nullptr);

// Passwords given at a send while no keyring kept them: in memory for this run only.
std::optional<QString> SessionPassword(qint64 accountId);
void RememberSessionPassword(qint64 accountId, const QString& password);
void ForgetSessionPassword(qint64 accountId);
void ForgetSessionPasswords();

// The password of an account at send time: the one given earlier in this run, else the
// keyring's, else the user is asked in a masked box naming the account's address (and the
// answer kept for the run). Nothing when the user cancels the question.
std::optional<QString> PasswordForSend(const MailAccount& account, QWidget* parent = nullptr);

// Makes PasswordForSend the password source of the mail layer (the start of the program).
void InstallMailPasswordSource();

} // namespace keyring
