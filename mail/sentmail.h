#pragma once
// The send of a composed mail and the sent-mail record.
//
// The texts the compose window hands to the SMTP layer are built here from what the user
// typed (recipients, attachments, the From text), and every attempted send is kept as one
// row of MailData in maildata.db, sent or not. Nothing in the program reads MailData
// back: it is the office's record of what went out. No password ever goes into it.

#include <QDateTime>
#include <QString>
#include <QStringList>

// Error code logged when a send fails inside the program (not at the server): the record
// cannot be written, say.
constexpr int kComposeSendError = -210;

// The recipient text of the SMTP layer: the To fields, then the item "cc" and the CC
// fields, then "bcc" and the BCC fields, all joined by TAB; each box is split at commas
// (SplitCsvLine) and each field trimmed. The whole is wrapped in "<" and ">" unless it
// already holds both characters somewhere.
QString ComposeRecipientText(const QString& to, const QString& cc, const QString& bcc);

// The full attachment paths joined by TAB ("" without attachments).
QString ComposeAttachmentText(const QStringList& paths);

// One attempted send, as the record keeps it.
struct SentMail {
    QString toTyped;       // the To box as typed
    QString senderAddress; // the bare sender address
    QString subject;
    QString fromText;      // "Name<address>" as sent
    QString recipientText; // as sent (ComposeRecipientText)
    QString ccTyped;
    QString bccTyped;
    QString body;
    QStringList attachments; // full paths, as sent
};

// Writes one MailData row for the attempt (one transaction; D_ID is the row's own ID;
// dateStr is `when` as "yyyy/MM/dd hh:mm:ss", 24-hour clock). Returns the row's ID.
// Throws db::DbError when the row cannot be written.
qint64 StoreSentMail(const SentMail& mail, const QDateTime& when = QDateTime::currentDateTime());
