#pragma once
// The office's mail accounts (table MailAcountMaster of masterdata.db) and the shared
// list that the compose window offers as From addresses.

#include <QList>
#include <QString>

struct MailState;

// One row of MailAcountMaster. Null columns read as "" or 0.
struct MailAccount {
    qint64 ID = 0;
    QString Name;     // the sender's display name
    QString Acount;   // login name at the provider; empty: the server is used without login
    QString Pass;     // never filled: passwords live in the desktop keyring
    QString MailADDR; // the account's address
    QString SMPT;     // SMTP server name
    QString Pop3;
    int APOP = 0;
    int SetFlg = 0;
    int DelFlg = 0;
    QString SMTP_PORT; // empty means 25
    QString POP3_PORT;
};

// Error code logged when the accounts cannot be read.
constexpr int kLoadMailAccountsError = -4;

// Reads every account ORDER BY ID into mail.MailAccounts. The list is replaced only by a
// complete read; a failure keeps the former list and is logged with code -4 and its cause.
void LoadMailAccounts(MailState& mail);

// The part of an address before the first "@", without blanks around it; a text without
// "@" gives itself, trimmed.
QString DisplayNameFromAddress(const QString& address);
