#pragma once
// The texts the compose window hands over, read into addresses, and the MIME message
// (UTF-8, encoded headers, base64 parts) that goes to the server.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace mime {

struct MailAddress {
    QString name;    // display name; may be empty
    QString address; // bare address
};

struct Recipients {
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> bcc;
    // Every address of the three groups once (compared without case), To first.
    QStringList envelope() const;
    bool empty() const { return to.isEmpty() && cc.isEmpty() && bcc.isEmpty(); }
};

// The recipient text of the compose window: items separated by TAB, the whole wrapped in
// "<" and ">" when it held neither; an item "cc" or "bcc" starts that group; an item is
// "Name<addr>" or a bare address. Empty items are skipped.
Recipients ParseRecipients(const QString& text);

// The From text "Name<addr>": the address between "<" and ">", the name before "<"; a
// text without "<" is a bare address.
MailAddress ParseFrom(const QString& from);

// True when s holds CR, LF or NUL: such a text never goes into a header or a command.
bool HasLineBreakOrNul(const QString& s);

// RFC 2047 encoded words (UTF-8, base64) for a header text, folded between words.
QByteArray EncodedWords(const QString& text);

struct Attachment {
    QString fileName; // the name the receiver sees
    QByteArray content;
};

// The whole message with CRLF line ends. Bcc addresses are never named in it.
QByteArray BuildMessage(const MailAddress& from, const Recipients& recipients,
                        const QString& subject, const QString& body,
                        const QList<Attachment>& attachments, const QDateTime& now);

// "Sat, 12 Dec 2026 21:43:05 +0900" (English names whatever the locale).
QByteArray MailDate(const QDateTime& when);

} // namespace mime
