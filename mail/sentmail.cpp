/*
 * Builds the TAB-joined texts the compose window hands to the SMTP layer and records each
 * attempted send as one MailData row. ComposeRecipientText splits each box at commas through
 * appendFields and inserts the "cc" and "bcc" marker items, the form ParseRecipients reads back.
 * StoreSentMail inserts the row and then sets its D_ID to the new ID, both within one transaction.
 */
#include "mail/sentmail.h"

#include "app/textroutines.h"
#include "platform/database.h"

namespace {

using db::Column;
using db::Kind;

// The sent-mail store. S_FLG, dmy_str02, dmy_str03 and dmy_int01 .. dmy_int03 are kept for
// files of older versions; the send leaves them at their defaults.
const db::TableRegistrar mailDataTable(db::TableDef{
    "maildata",
    "MailData",
    {
        Column{"ID", Kind::AutoId},
        Column{"D_ID", Kind::Long},
        Column{"header", Kind::Text},
        Column{"subject_dt", Kind::Text},
        Column{"dateStr", Kind::Text},
        Column{"from_dt", Kind::Text},
        Column{"to_dt", Kind::Text},
        Column{"cc_dt", Kind::Text},
        Column{"bcc_dt", Kind::Text},
        Column{"body", Kind::Text},
        Column{"Attach_name", Kind::Text},
        Column{"Folder", Kind::Integer},
        Column{"readflg", Kind::Integer},
        Column{"S_FLG", Kind::Integer},
        Column{"Attach_flg", Kind::Integer},
        Column{"dmy_str01", Kind::Text},
        Column{"dmy_str02", Kind::Text},
        Column{"dmy_str03", Kind::Text},
        Column{"dmy_int01", Kind::Integer},
        Column{"dmy_int02", Kind::Integer},
        Column{"dmy_int03", Kind::Integer},
    },
});

// The folder every sent mail is filed in.
constexpr int kSentFolder = 2;

void appendFields(QString& r, QString box)
{
    // Every field SplitCsvLine returns is appended trimmed, an empty one too; the first goes
    // without a leading TAB.
    QStringList fields;
    SplitCsvLine(box, fields);
    for (const QString& f : fields) {
        const QString field = f.trimmed();
        r = r.isEmpty() ? field : r + QLatin1Char('\t') + field;
    }
}

} // namespace

QString ComposeRecipientText(const QString& to, const QString& cc, const QString& bcc)
{
    QString r;
    if (!to.isEmpty())
        appendFields(r, to);
    if (!cc.isEmpty()) {
        // The marker is added whenever the box is non-empty, even when it yields no address.
        r = r.isEmpty() ? QStringLiteral("cc") : r + QStringLiteral("\tcc");
        appendFields(r, cc);
    }
    if (!bcc.isEmpty()) {
        r = r.isEmpty() ? QStringLiteral("bcc") : r + QStringLiteral("\tbcc");
        appendFields(r, bcc);
    }
    // "a@x\tcc\tb@y" becomes "<a@x\tcc\tb@y>"; a text holding both "<" and ">", such as
    // "Sales<s@x>", stays as it is.
    if (!r.contains(QLatin1Char('>')) || !r.contains(QLatin1Char('<')))
        r = QLatin1Char('<') + r + QLatin1Char('>');
    return r;
}

QString ComposeAttachmentText(const QStringList& paths)
{
    return paths.join(QLatin1Char('\t'));
}

qint64 StoreSentMail(const SentMail& mail, const QDateTime& when)
{
    db::Database data(QStringLiteral("maildata"));
    qint64 id = 0;
    data.transaction([&] {
        // The header column joins the typed To box and the sender with CR only, no LF.
        id = data.insert(QStringLiteral("MailData"),
                         {
                             {"header", QStringLiteral("To:") + mail.toTyped + QLatin1Char('\r')
                                            + QStringLiteral("From:") + mail.senderAddress
                                            + QLatin1Char('\r')},
                             {"subject_dt", mail.subject},
                             {"dateStr", when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))},
                             {"from_dt", mail.fromText},
                             {"to_dt", mail.recipientText},
                             {"cc_dt", mail.ccTyped},
                             {"bcc_dt", mail.bccTyped},
                             {"body", mail.body},
                             {"Folder", kSentFolder},
                             {"Attach_name", QString()},
                             {"readflg", 0},
                             {"Attach_flg", mail.attachments.isEmpty() ? 0 : 1},
                             {"dmy_str01", ComposeAttachmentText(mail.attachments)},
                         });
        // D_ID is set to the row's own ID; when the update does not touch exactly one row, DbError
        // is thrown, naming the statement.
        if (data.update(QStringLiteral("MailData"), id, {{"D_ID", id}}) != 1)
            throw db::DbError(db::NewRowMissingText(), data.path(),
                              QStringLiteral("UPDATE MailData SET D_ID = %1 WHERE ID = %1").arg(id));
    });
    return id;
}
