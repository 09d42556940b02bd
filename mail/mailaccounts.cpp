/*
 * Reads the office's mail accounts from MailAcountMaster in masterdata into the shared MailState
 * list, and derives a display name from an address. accountFrom maps one record to a MailAccount,
 * and LoadMailAccounts gathers every row into a local list before handing it over.
 */
#include "mail/mailaccounts.h"

#include "platform/errorlog.h"
#include "mail/mailstate.h"
#include "platform/database.h"

namespace {

using db::Column;
using db::Kind;

// Pass stays in the table for old files; nothing writes it.
const db::TableRegistrar mailAccountTable(db::TableDef{
    "masterdata",
    "MailAcountMaster",
    {
        Column{"ID", Kind::AutoId},
        Column{"Name", Kind::Text},
        Column{"MailADDR", Kind::Text},
        Column{"Acount", Kind::Text},
        Column{"Pass", Kind::Text},
        Column{"SMPT", Kind::Text},
        Column{"SMTP_PORT", Kind::Text},
        Column{"Pop3", Kind::Text},
        Column{"POP3_PORT", Kind::Text},
        Column{"APOP", Kind::Integer},
        Column{"DelFlg", Kind::Integer},
        Column{"SetFlg", Kind::Integer},
    },
});

// The Pass column is never read, so each MailAccount built here leaves its password empty.
MailAccount accountFrom(const db::Record& r)
{
    MailAccount a;
    a.ID = r.num("ID");
    a.Name = r.text("Name");
    a.Acount = r.text("Acount");
    a.MailADDR = r.text("MailADDR");
    a.SMPT = r.text("SMPT");
    a.Pop3 = r.text("Pop3");
    a.APOP = int(r.num("APOP"));
    a.SetFlg = int(r.num("SetFlg"));
    a.DelFlg = int(r.num("DelFlg"));
    a.SMTP_PORT = r.text("SMTP_PORT");
    a.POP3_PORT = r.text("POP3_PORT");
    return a;
}

} // namespace

void LoadMailAccounts(MailState& mail)
{
    try {
        QList<MailAccount> accounts;
        for (const db::Record& r : db::Database("masterdata").records("MailAcountMaster"))
            accounts << accountFrom(r);
        // The list is moved in only after the loop ends, so a throw on any row leaves the former
        // list in place.
        mail.MailAccounts = std::move(accounts);
    } catch (const db::DbError& e) {
        LogError(kLoadMailAccountsError, e.logText());
    } catch (const std::exception& e) {
        LogError(kLoadMailAccountsError, QString::fromLocal8Bit(e.what()));
    }
}

QString DisplayNameFromAddress(const QString& address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    return (at < 0 ? address : address.left(at)).trimmed();
}
