#pragma once
// Mail leaves the program here: SMTP over libcurl. SendMail takes the six texts of the
// compose window (server, recipients, from, subject, body, attachments) and the settings
// of the account that sends, and returns "" exactly when the server accepted the message,
// else a text that says why. The result texts hold the phrases SendMailMessage looks for
// ("Cant connect Server", "TO field invalid", "BAD Server or TO field") and the server's
// own refusal as it answered; everything else in them is the cause in Japanese. The
// transport's own words (libcurl's message) go to the error log only (kSendFailureLogged).
//
// Security: port 465 speaks TLS from the start; other ports use STARTTLS when offered and
// require it when the account has a user name, so a login is only ever made inside TLS.
// Certificates are always verified (the system's store, or the CA file of SmtpOptions).
// The password never appears in a result text, nor in the log.

#include <QString>

#include <functional>
#include <optional>

struct MailAccount;

// The phrases of the result texts.
namespace smtptext {
inline const QString CantConnect = QStringLiteral("Cant connect Server");
inline const QString ToInvalid = QStringLiteral("TO field invalid");
inline const QString BadServerOrTo = QStringLiteral("BAD Server or TO field");
// The user cancelled the password question: nothing was sent.
inline const QString Cancelled = QStringLiteral("パスワードが入力されなかったため、送信していません。");
// The account logs in, and the server offers no encrypted connection: the password was not
// sent, nor the mail.
inline const QString NoEncryption = QStringLiteral("送信サーバーが暗号化した接続に対応していません");
// The server's certificate could not be verified (self-signed, of an unknown authority,
// expired, or for another name): nothing was sent. It stands after CantConnect and the
// server, so the code stays -4.
inline const QString CertificateNotVerified = QStringLiteral("送信サーバーの証明書を検証できません。");
// The server did not take the login, followed by its reply ("ログインできません: 535 ...").
inline const QString LoginFailed = QStringLiteral("ログインできません");
} // namespace smtptext

class QObject;
class QWidget;

// What the layer needs of the account that sends.
struct SmtpAccount {
    QString port; // SMTP_PORT as stored; empty means 25
    QString user; // login name; empty: the server is used without login
    // Asked once on the thread that sends, right before the connection, and only when user
    // is not empty. Nothing: the user declined to give one, and the send ends unsent.
    std::function<std::optional<QString>()> password;
};

// Where the program finds an account's password (the desktop keyring, or the user asked at
// send time), for a window (parent) that waits for it. The answer comes back through done,
// now or later; nothing: the user declined to give one. Without a source the password is
// empty.
using PasswordAnswer = std::function<void(const std::optional<QString>& password)>;
using MailPasswordSource = std::function<void(const MailAccount& account, QWidget* parent, PasswordAnswer done)>;
void SetMailPasswordSource(MailPasswordSource source);

// The settings of an account: its port, its login name and, where it logs in, its password
// from the source, which answers later. done runs once they are known, only while parent
// lives; nothing: the user declined to give a password, and nothing may be sent.
void AskSmtpAccount(const MailAccount& account, QWidget* parent,
                    std::function<void(const std::optional<SmtpAccount>& account)> done);

// Settings of the layer; tests give their own CA file and short timeouts.
struct SmtpOptions {
    QString caFile;                // a PEM file of trusted CAs; empty: the system's store
    int connectTimeoutMs = 20000;  // to reach the server
    int stallTimeoutMs = 60000;    // a transfer without progress (or a silent server) ends
};
void SetSmtpOptions(const SmtpOptions& options);
SmtpOptions CurrentSmtpOptions();

// Initialises libcurl once for the whole process; the start of the program calls it, and
// SendMail makes sure of it.
void InitMailTransport();

// Sends one message (one libcurl handle per send). It holds the calling thread until the
// server has answered: the user-interface thread starts a send with StartSendMailMessage.
QString SendMail(const QString& server, const QString& recipients, const QString& from,
                 const QString& subject, const QString& body, const QString& attachments,
                 const SmtpAccount& account = {});

constexpr int kSendCancelled = -5;
constexpr int kSendNoEncryption = -6;
// Error code of the log line that keeps the transport's own words for a send that failed.
constexpr int kSendFailureLogged = -215;

// The send wrapper of the compose window (note: subject second). 0 sent (errorText left
// as it was); otherwise errorText is the result text and the code tells its kind:
// -2 "TO field invalid", -3 "BAD Server or TO field", -4 "Cant connect Server",
// kSendCancelled the user cancelled the password question (nothing sent), kSendNoEncryption
// a login to a server without encryption (nothing sent, the password kept), -1 other.
int SendMailMessage(const QString& server, const QString& subject, const QString& from,
                    const QString& recipients, const QString& body, const QString& attachments,
                    QString& errorText, const SmtpAccount& account = {});
// The same send on a worker thread: the user-interface thread goes on at once, and done
// runs on the thread of context once the send has ended (only while context lives), with
// the code and the result text ("" when sent).
void StartSendMailMessage(const QString& server, const QString& subject, const QString& from,
                          const QString& recipients, const QString& body, const QString& attachments,
                          const SmtpAccount& account, QObject* context,
                          std::function<void(int result, const QString& errorText)> done);
// The same send returning the result text unchanged.
QString SendMailText(const QString& server, const QString& subject, const QString& from,
                     const QString& recipients, const QString& body,
                     const QString& attachments, const SmtpAccount& account = {});
// The code SendMailMessage gives for a result text.
int SendResultCode(const QString& resultText);
// Whether a result text says that the server's certificate could not be verified.
bool ServerCertificateNotVerified(const QString& resultText);
// Whether a result text says that the server refused the user name or password (not a
// failure it calls passing, a 4xx reply).
bool LoginRefused(const QString& resultText);
