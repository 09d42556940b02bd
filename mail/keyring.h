#pragma once
// Mail account passwords live in the desktop's keyring (the secret service, KWallet ...),
// never in a table, the log or the sent-mail store. Each account's password is one entry
// under the program's service name and the account's ID.
//
// Where no keyring answers (no secret service, as on a bare machine), a password cannot be
// kept: the first send of the run asks for it (masked) and keeps the answer in memory until
// the program ends.
//
// A keyring answers later: every call hands its answer to a callback, on the user-interface
// thread, once the keyring has answered (or at once, where it is known). No call waits for
// it. The calls go to the keyring one at a time, in the order they were made (a read after
// a write reads what was written). What cannot go on without the answer waits for it: the
// compose window's send (app/pause.h: WindowBusy), アカウント設定's password box alone.
// A call the keyring has not answered within 15 seconds of being given it ends as NoAnswer
// (that call alone: the next is given to the keyring then); a keyring slow to answer each
// call is never taken for none. A machine without any keyring counts as none for the run.
//
// Tests put a fake keyring behind the seam (SetKeyringBackend).

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;
struct MailAccount;

namespace keyring {

// The service name the entries are kept under.
QString ServiceName();

enum class Status {
    Ok,          // done (read: the entry was found)
    NotFound,    // read or remove: the keyring holds no entry for the account
    Unavailable, // no keyring on this machine, or it refused (locked, denied, failed)
    NoAnswer,    // the keyring gave no answer in time (what it does later is put aside)
};

struct ReadResult {
    Status status = Status::Unavailable;
    QString secret; // Ok only
};

using ReadDone = std::function<void(const ReadResult& result)>;
// error: the keyring's own words when it refused (never holds the secret).
using WriteDone = std::function<void(Status status, const QString& error)>;

// What the program asks of a keyring. Keys are the accounts' IDs in decimal. Each call
// runs done once, on the user-interface thread, now or later, in the order of the calls.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void read(const QString& key, ReadDone done) = 0;
    virtual void write(const QString& key, const QString& secret, WriteDone done) = 0;
    virtual void remove(const QString& key, WriteDone done) = 0;
};

// The keyring in use: the desktop's unless a test has set its own. nullptr restores the
// desktop's.
void SetKeyringBackend(std::shared_ptr<Backend> backend);
Backend& CurrentBackend();

// How long the keyring may take to answer a call once it is given it (tests shorten it;
// 0 restores the 15 seconds).
void SetAnswerTimeLimit(int ms);
int AnswerTimeLimit();

// An account's entry. done runs only while context lives (none: always).
QString KeyOf(qint64 accountId);
void ReadPassword(qint64 accountId, QObject* context, ReadDone done);
void StorePassword(qint64 accountId, const QString& password, QObject* context, WriteDone done);
void RemovePassword(qint64 accountId, QObject* context, WriteDone done);

// A deleted account's password: removed like RemovePassword; where the keyring gives no
// answer, it is noted (in masterdata, for this computer's user) and asked again each time the
// keyring has answered another call, and at the next start, until the keyring has removed it.
void RemoveDeletedAccountPassword(qint64 accountId, WriteDone done);
// Asks again for the removals this computer's user's keyring left (the start of the program).
void RemoveLeftPasswords();

// Passwords given at a send while no keyring kept them: in memory for this run only.
std::optional<QString> SessionPassword(qint64 accountId);
void RememberSessionPassword(qint64 accountId, const QString& password);
// (also whether one was refused: a password set anew is tried again)
void ForgetSessionPassword(qint64 accountId);
void ForgetSessionPasswords();

// The server refused the login with this password: the one given at a send is forgotten,
// and the keyring's, where it is the same as any refused in this run, is not used again in
// this run; the next send asks.
void PasswordRefused(qint64 accountId, const QString& password);

// The password of an account at send time: the one given earlier in this run, else the
// keyring's (unless the server refused it in this run), else the user is asked in a masked box naming the account's address (and the
// answer kept for the run). Nothing when the user cancels the question. done runs only
// while parent lives.
void PasswordForSend(const MailAccount& account, QWidget* parent,
                     std::function<void(const std::optional<QString>& password)> done);

// Makes PasswordForSend the password source of the mail layer (the start of the program).
void InstallMailPasswordSource();

} // namespace keyring
