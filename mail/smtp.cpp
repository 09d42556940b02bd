/*
 * Sends one mail over SMTP with libcurl and turns any failure into a one-line result text.
 * SendMail first has prepare check the server, port, sender, recipients and attachments without
 * touching the network. It then asks for the password only when the account has a user name, and
 * hands the filled Job to perform, which builds the MIME message and runs one libcurl handle.
 * describe words a failure from the libcurl code and the last server refusal that onTrace
 * recorded; SendResultCode and the other predicates later read those texts back by their phrases.
 * The SMTP options and the password source are process-wide and shared under one mutex, and
 * StartSendMailMessage runs the same send on the global thread pool.
 */
#include "mail/smtp.h"

#include "mail/mailaccounts.h"
#include "mail/mimemessage.h"
#include "platform/errorlog.h"
#include "platform/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>

#include <memory>
#include <mutex>
#include <utility>
#include <optional>

namespace {

// Guards both options() and passwordSource(); every function here that reads or writes either of
// them holds this lock.
QMutex& settingsMutex()
{
    static QMutex m;
    return m;
}

SmtpOptions& options()
{
    static SmtpOptions o;
    return o;
}

MailPasswordSource& passwordSource()
{
    static MailPasswordSource s;
    return s;
}

// Everything the worker needs; built on the calling thread.
struct Job {
    QByteArray url;
    bool implicitTls = false;
    QString host;
    int port = 25;
    mime::MailAddress from;
    mime::Recipients recipients;
    QString subject;
    QString body;
    QStringList attachmentPaths;
    QString user;
    QString password;
    SmtpOptions options;
};

QString fail(const QString& phrase, const QString& cause)
{
    // Joins as "phrase: cause", e.g. fail(CantConnect, "x") gives "Cant connect Server: x", so
    // SendResultCode can find the phrase; an empty phrase gives the cause alone.
    return phrase.isEmpty() ? cause : phrase + QStringLiteral(": ") + cause;
}

// The host as it goes into the URL ("[::1]" for IPv6, punycode for a Japanese name);
// nothing when it is not a host name.
std::optional<QByteArray> urlHost(const QString& host)
{
    // A colon means an IPv6 literal: only hex digits, colons and dots pass, and the brackets keep
    // the URL's ":port" apart, so a typed "mail:25" is refused rather than read as a port.
    if (host.contains(QLatin1Char(':'))) {
        static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
        if (ipv6.match(host).hasMatch())
            return '[' + host.toLatin1() + ']';
        return std::nullopt;
    }
    // An empty ACE result is refused. The pattern admits only letters, digits, '_', '.' and '-',
    // not at the start and with no trailing '-' or '.', so nothing typed can add a path, user or
    // port to the URL.
    const QByteArray ace = QUrl::toAce(host);
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_](?:[A-Za-z0-9_.-]*[A-Za-z0-9_.])?$"));
    if (ace.isEmpty() || !valid.match(QString::fromLatin1(ace)).hasMatch())
        return std::nullopt;
    return ace;
}

// A text the user typed, as a result text names it: its line breaks and NULs taken out.
QString named(const QString& typed)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x00]"));
    // Result texts are single lines; the typed value is echoed inside them.
    return QString(typed).remove(breaks);
}

// An attachment that cannot be read, with why in the user's words.
QString attachmentRefused(const QString& path, int error)
{
    return QStringLiteral("添付ファイル「%1」を読み込めません。%2")
        .arg(QDir::toNativeSeparators(path), SafeFile::reasonText(error, SafeFile::Access::Read));
}

// Checks the texts and settings; nothing here touches the network. Returns the reason
// when the send cannot go ahead.
std::optional<QString> prepare(Job& job, const QString& server, const QString& recipients,
                               const QString& from, const QString& attachments,
                               const SmtpAccount& account)
{
    job.host = server.trimmed();
    // The trimmed host is kept in the job because describe and the log name it.
    if (job.host.isEmpty())
        return fail(smtptext::CantConnect, QStringLiteral("送信サーバーが設定されていません。"));
    // Line breaks and NULs are refused before urlHost ever sees the text.
    const auto host = mime::HasLineBreakOrNul(job.host) ? std::nullopt : urlHost(job.host);
    if (!host)
        return fail(smtptext::CantConnect,
                    QStringLiteral("送信サーバー名「%1」が正しくありません。").arg(named(job.host)));

    const QString portText = account.port.trimmed();
    // An empty port keeps Job's default 25; a non-number or a value outside 1..65535 is refused,
    // and that text carries no phrase, so its code is -1.
    if (!portText.isEmpty()) {
        bool ok = false;
        job.port = portText.toInt(&ok);
        if (!ok || job.port < 1 || job.port > 65535)
            return QStringLiteral("送信サーバーのポート番号「%1」が正しくありません。").arg(named(portText));
    }
    job.implicitTls = job.port == 465;
    job.url = (job.implicitTls ? QByteArray("smtps://") : QByteArray("smtp://")) + *host + ':'
        + QByteArray::number(job.port);

    // Sender refusals carry no phrase and therefore map to -1, unlike recipient refusals, which
    // carry ToInvalid and map to -2.
    if (mime::HasLineBreakOrNul(from))
        return QStringLiteral("送信者のアドレスに改行が含まれています。");
    job.from = mime::ParseFrom(from);
    if (job.from.address.isEmpty())
        return QStringLiteral("送信者のアドレスがありません。");

    if (mime::HasLineBreakOrNul(recipients))
        return fail(smtptext::ToInvalid, QStringLiteral("宛先に改行が含まれています。"));
    job.recipients = mime::ParseRecipients(recipients);
    if (job.recipients.empty())
        return fail(smtptext::ToInvalid, QStringLiteral("宛先のアドレスがありません。"));

    // Paths are tab-separated, and empty entries from doubled or trailing tabs are skipped. The
    // checks run in this order: missing, not a regular file, not readable. Each picks an errno so
    // that SafeFile::reasonText supplies the wording. perform opens every file again and can still
    // fail there.
    for (const QString& raw : attachments.split(QLatin1Char('\t'))) {
        const QString path = raw.trimmed();
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (!info.exists())
            return attachmentRefused(path, ENOENT);
        if (!info.isFile())
            return attachmentRefused(path, ENODEV); // a folder, a pipe, a device
        if (!info.isReadable())
            return attachmentRefused(path, EACCES);
        job.attachmentPaths << path;
    }
    // An empty user means no login, and SendMail then never asks for a password.
    job.user = account.user.trimmed();
    return std::nullopt;
}

bool isErrorReply(const QByteArray& reply)
{
    // Only a 4xx (temporary) or 5xx (permanent) reply counts; at least three characters are
    // needed, so a lone digit is not taken for one.
    return reply.size() >= 3 && (reply[0] == '4' || reply[0] == '5');
}

// The server's last refusal and the command it answered; fed by libcurl's trace. Lines
// the client sends are reduced to their command word: a login's contents are never kept.
struct Trace {
    // The first word of the client's latest recognised command line; other outgoing lines, such as
    // the continuation lines of a login exchange, leave it unchanged.
    QByteArray lastCommand;
    // Reply lines gathered until the final line of a multi-line reply arrives.
    QByteArray pendingReply;
    QByteArray errorCommand;
    QByteArray errorReply;
    // Set by the first non-empty server line, so describe can tell a server that never answered
    // from one that refused.
    bool greeted = false;
};

// libcurl calls this only because perform sets CURLOPT_VERBOSE; it must return 0. Continuation
// lines ("250-...") lose their code and are joined with spaces, and the final line keeps its code.
// Example: "550 5.1.1 No such user" after RCPT sets errorReply to that line and errorCommand to
// "RCPT". A later success does not clear the kept refusal.
int onTrace(CURL*, curl_infotype type, char* data, size_t size, void* userp)
{
    auto* t = static_cast<Trace*>(userp);
    const QByteArray text(data, qsizetype(size));
    if (type == CURLINFO_HEADER_OUT) {
        static const QList<QByteArray> verbs{"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL",
                                             "RCPT", "DATA", "QUIT", "RSET", "NOOP"};
        // Only the verb is kept, so the argument after AUTH never leaves this callback.
        const QByteArray verb = text.trimmed().split(' ').value(0).toUpper();
        if (verbs.contains(verb))
            t->lastCommand = verb;
    } else if (type == CURLINFO_HEADER_IN) {
        for (QByteArray line : text.split('\n')) {
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            t->greeted = true;
            if (!t->pendingReply.isEmpty())
                t->pendingReply += ' ';
            t->pendingReply += line.size() > 4 && line[3] == '-' ? line.mid(4) : line;
            if (line.size() < 4 || line[3] != '-') {
                if (isErrorReply(t->pendingReply)) {
                    t->errorReply = t->pendingReply;
                    t->errorCommand = t->lastCommand;
                }
                t->pendingReply.clear();
            }
        }
    }
    return 0;
}

struct Upload {
    // Points at perform's message, which outlives curl_easy_perform.
    const QByteArray* data;
    qsizetype pos = 0;
};

size_t onRead(char* buffer, size_t size, size_t count, void* userp)
{
    auto* u = static_cast<Upload*>(userp);
    // Hands out at most the buffer's size; at the end it returns 0, which libcurl takes as the end
    // of the upload.
    const qsizetype n = qMin<qsizetype>(qsizetype(size * count), u->data->size() - u->pos);
    memcpy(buffer, u->data->constData() + u->pos, size_t(n));
    u->pos += n;
    return size_t(n);
}

// Why the transport failed, in the user's words.
QString transportCause(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("送信サーバーが見つかりません。");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("プロキシサーバーが見つかりません。");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("送信サーバーに接続できません。");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("送信サーバーから応答がありません。");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("送信サーバーと暗号化した接続を始められません。");
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("証明書のファイルを読み込めません。");
    case CURLE_USE_SSL_FAILED:
        return smtptext::NoEncryption + QStringLiteral("。");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("送信サーバーとの接続が切れました。");
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("送信サーバーの応答を読み取れません。");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("送信サーバーがログインを受け付けませんでした。");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("メモリが足りません。");
    default:
        // Any code not listed is shown only by its number, e.g. "（エラー番号 56）".
        return QStringLiteral("メールを送信できませんでした（エラー番号 %1）。").arg(int(rc));
    }
}

// The result text of a failed transfer; *logged gets the transport's own words for the log.
QString describe(CURLcode rc, const char* errorBuffer, const Trace& trace, const Job& job, QString* logged)
{
    // libcurl's detailed buffer is preferred; it is empty unless libcurl wrote into it, and then
    // the generic text for the code is used.
    const QString curlText = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                            : QString::fromUtf8(curl_easy_strerror(rc));
    const QString reply = QString::fromUtf8(trace.errorReply);
    *logged = QStringLiteral("%1 port %2: %3").arg(job.host).arg(job.port).arg(curlText)
        + (reply.isEmpty() ? QString() : QStringLiteral(" [") + reply + QLatin1Char(']'));
    // E.g. "host（ポート 587）"; ServerCertificateNotVerified's pattern depends on exactly this shape.
    const QString where = QStringLiteral("%1（ポート %2）").arg(job.host).arg(job.port);
    // A login goes only inside encryption: a server that offers none got no password.
    if (rc == CURLE_USE_SSL_FAILED && !job.user.isEmpty() && !job.implicitTls)
        return fail(smtptext::NoEncryption, where);
    switch (rc) {
    // the server's certificate: untrusted, expired, for another name
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        // Produces "Cant connect Server: host（ポート 465）: " followed by the certificate phrase, the
        // only form ServerCertificateNotVerified accepts; the code stays -4.
        return fail(smtptext::CantConnect, where + QStringLiteral(": ") + smtptext::CertificateNotVerified);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_USE_SSL_FAILED:
        return fail(smtptext::CantConnect, where + QStringLiteral(": ") + transportCause(rc));
    default:
        break;
    }
    // No server line ever arrived, so the failure happened while connecting and is reported as
    // CantConnect (-4).
    if (!trace.greeted)
        return fail(smtptext::CantConnect, where + QStringLiteral(": ") + transportCause(rc));
    // the server's own refusal, as it answered
    const bool transaction = trace.errorCommand == "MAIL" || trace.errorCommand == "RCPT"
        || trace.errorCommand == "DATA";
    // A refusal of MAIL, RCPT or DATA gives e.g. "BAD Server or TO field: 550 5.1.1 No such user",
    // code -3.
    if (transaction && !reply.isEmpty())
        return fail(smtptext::BadServerOrTo, reply);
    if (rc == CURLE_LOGIN_DENIED)
        return smtptext::LoginFailed + QStringLiteral(": ") + (reply.isEmpty() ? transportCause(rc) : reply);
    if (!reply.isEmpty())
        return reply;
    return transportCause(rc);
}

QString scrubbed(QString text, const QString& password)
{
    // An empty password is left alone; otherwise every occurrence becomes "****".
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("****"));
    return text;
}

// Returns "" on success. Every failure path logs the detail under kSendFailureLogged and returns
// only the user-facing text.
QString perform(const Job& job)
{
    QList<mime::Attachment> attachments;
    for (const QString& path : job.attachmentPaths) {
        QFile f;
        QString why;
        int error = 0;
        if (!SafeFile::openForReading(f, path, &why, &error)) {
            LogError(kSendFailureLogged, why);
            return attachmentRefused(path, error);
        }
        // Each attachment is read whole into memory; a read error shows up in f.error() after
        // readAll and is worded as EIO.
        attachments.append({QFileInfo(path).fileName(), f.readAll()});
        if (f.error() != QFileDevice::NoError) {
            LogError(kSendFailureLogged, QDir::toNativeSeparators(path) + QStringLiteral(": ") + f.errorString());
            return attachmentRefused(path, EIO);
        }
    }
    const QByteArray message = mime::BuildMessage(job.from, job.recipients, job.subject, job.body,
                                                  attachments, QDateTime::currentDateTime());
    // The message now holds the encoded contents, so the raw file data can be released before the
    // upload.
    attachments.clear();

    // The guard runs curl_easy_cleanup on every return below, as rcptGuard does for the recipient
    // list.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        LogError(kSendFailureLogged, QStringLiteral("curl_easy_init failed"));
        return QStringLiteral("メールを送信する準備ができませんでした。");
    }
    CURL* h = curl.get();

    // Zeroed so that describe can see whether libcurl wrote a message into it.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Trace trace;
    Upload upload{&message};
    const QByteArray from = '<' + job.from.address.toUtf8() + '>';
    curl_slist* rcpt = nullptr;
    for (const QString& a : job.recipients.envelope())
        rcpt = curl_slist_append(rcpt, ('<' + a.toUtf8() + '>').constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptGuard(rcpt, curl_slist_free_all);
    const QByteArray user = job.user.toUtf8();
    const QByteArray password = job.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(job.options.caFile);
    // Milliseconds rounded up to whole seconds, at least 1: 60000 gives 60, 1500 gives 2, 0 gives
    // 1.
    const long stallSeconds = qMax(1L, long((job.options.stallTimeoutMs + 999) / 1000));

    curl_easy_setopt(h, CURLOPT_URL, job.url.constData());
    // Only SMTP schemes are accepted for this URL.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl's timeouts from using signals, which matters because the send runs on a worker
    // thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // TLS: from the start on 465; elsewhere STARTTLS when offered, and required before
    // any login. Peers are always verified.
    const long tls = job.implicitTls || !job.user.isEmpty() ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY);
    // With a user name or on 465, a server without TLS fails with CURLE_USE_SSL_FAILED before AUTH
    // is sent; otherwise the mail goes in plain text when STARTTLS is not offered.
    curl_easy_setopt(h, CURLOPT_USE_SSL, tls);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // Value 2 makes libcurl check that the certificate names the host.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    if (!job.user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(job.options.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds);
    // Less than 1 byte per second for stallSeconds aborts the transfer, as does a server that
    // stays silent that long.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    // Without VERBOSE libcurl never calls onTrace, and describe would lose the server's reply.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, onTrace);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &trace);

    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK)
        return QString();
    QString logged;
    const QString result = describe(rc, errorBuffer, trace, job, &logged);
    // The log line is scrubbed too, in case the server's reply echoed the password.
    LogError(kSendFailureLogged, scrubbed(logged, job.password));
    return result;
}

} // namespace

void SetMailPasswordSource(MailPasswordSource source)
{
    QMutexLocker lock(&settingsMutex());
    passwordSource() = std::move(source);
}

void AskSmtpAccount(const MailAccount& account, QWidget* parent,
                    std::function<void(const std::optional<SmtpAccount>& account)> done)
{
    SmtpAccount a;
    a.port = account.SMTP_PORT;
    a.user = account.Acount;
    MailPasswordSource source;
    {
        QMutexLocker lock(&settingsMutex());
        // The source is copied under the lock and called outside it, since it may answer only much
        // later.
        source = passwordSource();
    }
    // With no user name or no source, done runs at once with a password function that yields an
    // empty string.
    if (a.user.trimmed().isEmpty() || !source) {
        a.password = [] { return std::optional<QString>(QString()); };
        return done(a);
    }
    const QPointer<QWidget> window = parent;
    const bool forWindow = parent != nullptr;
    source(account, parent, [a, window, forWindow, done](const std::optional<QString>& password) mutable {
        // When a parent was given and has since been destroyed, done is never called; a null
        // parent always gets its answer.
        if (forWindow && !window)
            return;
        if (!password)
            return done(std::nullopt);
        // The answer is captured by value; SendMail calls this function later, on the sending
        // thread.
        a.password = [password] { return password; };
        done(a);
    });
}

void SetSmtpOptions(const SmtpOptions& o)
{
    QMutexLocker lock(&settingsMutex());
    options() = o;
}

SmtpOptions CurrentSmtpOptions()
{
    QMutexLocker lock(&settingsMutex());
    return options();
}

void InitMailTransport()
{
    static std::once_flag once;
    // call_once makes concurrent first sends initialise libcurl only once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString SendMail(const QString& server, const QString& recipients, const QString& from,
                 const QString& subject, const QString& body, const QString& attachments,
                 const SmtpAccount& account)
{
    InitMailTransport();
    Job job;
    // Bad input is refused before the password question, so the user is never asked for nothing.
    if (const auto refused = prepare(job, server, recipients, from, attachments, account))
        return *refused;
    job.subject = subject;
    job.body = body;
    job.options = CurrentSmtpOptions();
    if (!job.user.isEmpty() && account.password) {
        // A declined question (nothing returned) ends the send as Cancelled, code kSendCancelled.
        const std::optional<QString> password = account.password();
        if (!password)
            return smtptext::Cancelled;
        job.password = *password;
    }
    // Scrubbed again because a server reply that echoed the password can reach the result text.
    return scrubbed(perform(job), job.password);
}

int SendResultCode(const QString& text)
{
    // The order decides ties: exact Cancelled, then NoEncryption as a prefix, then the phrases
    // ToInvalid, BadServerOrTo and CantConnect anywhere in the text. Login and certificate texts
    // thus give -1 and -4.
    if (text.isEmpty())
        return 0;
    if (text == smtptext::Cancelled)
        return kSendCancelled;
    if (text.startsWith(smtptext::NoEncryption))
        return kSendNoEncryption;
    if (text.contains(smtptext::ToInvalid))
        return -2;
    if (text.contains(smtptext::BadServerOrTo))
        return -3;
    if (text.contains(smtptext::CantConnect))
        return -4;
    return -1;
}

bool ServerCertificateNotVerified(const QString& text)
{
    // as describe() words it: the phrase right after the server and its port, never a
    // server's own answer that happens to hold it
    static const QRegularExpression said(QStringLiteral("^%1: \\S+（ポート \\d+）: %2$")
                                             .arg(QRegularExpression::escape(smtptext::CantConnect),
                                                  QRegularExpression::escape(smtptext::CertificateNotVerified)));
    // Example match: "Cant connect Server: mail.example（ポート 465）: " followed by the certificate
    // phrase; the server's own reply, placed elsewhere, cannot match.
    return said.match(text).hasMatch();
}

bool LoginRefused(const QString& text)
{
    const QString lead = smtptext::LoginFailed + QStringLiteral(": ");
    // "ログインできません: 535 ..." is a refusal; "ログインできません: 454 ..." is a temporary failure and gives
    // false.
    return text.startsWith(lead) && !text.mid(lead.size()).startsWith(u'4');
}

int SendMailMessage(const QString& server, const QString& subject, const QString& from,
                    const QString& recipients, const QString& body, const QString& attachments,
                    QString& errorText, const SmtpAccount& account)
{
    const QString result = SendMail(server, recipients, from, subject, body, attachments, account);
    // On success errorText is left untouched.
    if (result.isEmpty())
        return 0;
    errorText = result;
    return SendResultCode(result);
}

void StartSendMailMessage(const QString& server, const QString& subject, const QString& from,
                          const QString& recipients, const QString& body, const QString& attachments,
                          const SmtpAccount& account, QObject* context,
                          std::function<void(int result, const QString& errorText)> done)
{
    // The end comes back through an object of this thread that nothing else deletes; what
    // done holds is let go on this thread too.
    struct End {
        // Created here without a parent, so the queued call below runs on this thread, and only
        // that call deletes it.
        QObject* relay;
        // Tracks context; when context is destroyed before the send ends, done is dropped without
        // being called.
        QPointer<QObject> alive;
        std::function<void(int, const QString&)> done;
    };
    auto end = std::make_shared<End>(End{new QObject, context, std::move(done)});
    // [=] copies every argument into the task, so the caller's strings may go away at once.
    QThreadPool::globalInstance()->start([=] {
        QString errorText;
        const int result = SendMailMessage(server, subject, from, recipients, body, attachments, errorText, account);
        QMetaObject::invokeMethod(
            end->relay,
            [end, result, errorText] {
                end->relay->deleteLater();
                // Taking done out means it, and whatever it captured, is destroyed on this thread
                // rather than on the worker that may hold the last shared_ptr.
                const auto done = std::exchange(end->done, {});
                if (end->alive)
                    done(result, errorText);
            },
            Qt::QueuedConnection);
    });
}

QString SendMailText(const QString& server, const QString& subject, const QString& from,
                     const QString& recipients, const QString& body, const QString& attachments,
                     const SmtpAccount& account)
{
    // The arguments are reordered to SendMail's order, with recipients before subject.
    return SendMail(server, recipients, from, subject, body, attachments, account);
}
