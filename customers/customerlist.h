#pragma once
// The customer lists: the customer folders, and the customers filed in one folder, as the
// customer master lists them (and the windows that list customers the same way).

#include "forms/fieldtable.h"
#include "platform/database.h"

#include <QList>
#include <QString>

namespace customers {

// One row of the folder list.
struct FolderRow {
    qint64 ID = 0;
    qint64 F_ID = 0;
    QString Folder; // "" for a Null name
};

// One customer row of a list, and what the list keeps for it.
struct CustomerListEntry {
    qint64 ID = 0;      // UserMaster ID
    QString Name1;      // Name1, else Name, else ""
    QString Name2;      // Name2, else ""
    QString Address;    // ADR11, else ""
    QString EMAIL1;     // "" for Null
    QString RowText;    // the list's text: Name, else Name1 followed by Name2
    QString Prefecture; // column "都道府県": ADR11, else ADR21, else ""
};

// The five folder slots of a customer, in listing order.
const QStringList& FolderSlotColumns();

// The customer folders in table order (ORDER BY ID). Throws db::DbError.
QList<FolderRow> LoadCustomerFolders();

// The customers filed in a folder: those whose U_No holds it, then those whose FLD2 holds
// it, and so on to FLD5, each group in table order; a customer filed twice in the folder is
// listed twice. Folder -1 (a customer filed nowhere, found by a search) lists every
// customer once. Throws db::DbError.
QList<CustomerListEntry> ListCustomersInFolder(qint64 folder);

// The boxes of the windows that search the customers by name, mail address and telephone
// number (NameText, MailText, TelText); no table stands behind them.
const forms::FieldTable& CustomerSearchBoxes();

} // namespace customers
