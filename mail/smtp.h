#pragma once
// Mail leaves the program here: SMTP over libcurl. SendMail takes the six texts of the
// compose window (server, recipients, from, subject, body, attachments) and the settings
// of the account that sends, and returns "" exactly when the server accepted the message,
// else a text that says why. The result texts hold the phrases SendMailMessage looks for.
//
// Security: port 465 speaks TLS from the start; other ports use STARTTLS when offered and
// require it when the account has a user name, so a login is only ever made inside TLS.
// Certificates are always verified (the system's store, or the CA file of SmtpOptions).
// The password never appears in a result text.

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
inline const QString Cancelled = QStringLiteral("Send cancelled: no password was given");
// The account logs in, and the server offers no encrypted connection: the password was not
// sent, nor the mail.
inline const QString NoEncryption = QStringLiteral("No encrypted connection offered, the password was not sent");
// The server's certificate could not be verified (self-signed, of an unknown authority,
// expired, or for another name): nothing was sent. It stands after CantConnect, so the
// code stays -4.
inline const QString CertificateNotVerified = QStringLiteral("Server certificate not verified");
} // namespace smtptext

// What the layer needs of the account that sends.
struct SmtpAccount {
    QString port; // SMTP_PORT as stored; empty means 25
    QString user; // login name; empty: the server is used without login
    // Asked once on the calling thread, right before the connection, and only when user
    // is not empty. Nothing: the user declined to give one, and the send ends unsent.
    std::function<std::optional<QString>()> password;
};

// Where the program finds an account's password (the desktop keyring, or the user asked at
// send time). Without a source the password is empty; nothing from the source ends the
// send unsent with smtptext::Cancelled.
using MailPasswordSource = std::function<std::optional<QString>(const MailAccount& account)>;
void SetMailPasswordSource(MailPasswordSource source);

// The settings of an account: its port, its login name and its password from the source.
SmtpAccount SmtpAccountOf(const MailAccount& account);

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

// Sends one message. Runs the dialogue on a worker thread (one libcurl handle per send);
// meanwhile the calling thread keeps processing events other than user input, so windows
// repaint.
QString SendMail(const QString& server, const QString& recipients, const QString& from,
                 const QString& subject, const QString& body, const QString& attachments,
                 const SmtpAccount& account = {});

constexpr int kSendCancelled = -5;
constexpr int kSendNoEncryption = -6;

// The send wrapper of the compose window (note: subject second). 0 sent (errorText left
// as it was); otherwise errorText is the result text and the code tells its kind:
// -2 "TO field invalid", -3 "BAD Server or TO field", -4 "Cant connect Server",
// kSendCancelled the user cancelled the password question (nothing sent), kSendNoEncryption
// a login to a server without encryption (nothing sent, the password kept), -1 other.
int SendMailMessage(const QString& server, const QString& subject, const QString& from,
                    const QString& recipients, const QString& body, const QString& attachments,
                    QString& errorText, const SmtpAccount& account = {});
// The same send returning the result text unchanged.
QString SendMailText(const QString& server, const QString& subject, const QString& from,
                     const QString& recipients, const QString& body,
                     const QString& attachments, const SmtpAccount& account = {});
// The code SendMailMessage gives for a result text.
int SendResultCode(const QString& resultText);
// Whether a result text says that the server's certificate could not be verified.
bool ServerCertificateNotVerified(const QString& resultText);
