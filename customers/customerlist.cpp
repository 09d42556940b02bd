/*
 * Reads the customer folders and the customers filed in one folder from saledata, and turns each
 * UserMaster row into a list entry. ListCustomersInFolder runs the same column list once per
 * folder slot, in FolderSlotColumns order. Each row goes through entryOf, which reads the values
 * by their ListedColumn positions. FolderSlotColumns is also the slot order that the move code
 * reads and writes.
 */
#include "customers/customerlist.h"

namespace customers {

namespace {

// The listed columns, in the order entryOf reads them.
const QString listedColumns =
    QStringLiteral("ID, Name, Name1, Name2, ADR11, ADR21, EMAIL1");
// The enumerators must follow the order of listedColumns, because entryOf indexes the selected
// values by them.
enum ListedColumn { Id, Name, Name1, Name2, Adr11, Adr21, Email1 };

// A stored value as text: Null reads as "".
QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// The first of two texts that is not empty.
QString firstPresent(const QString& a, const QString& b)
{
    return a.isEmpty() ? b : a;
}

CustomerListEntry entryOf(const QVariantList& v)
{
    CustomerListEntry e;
    e.ID = v[Id].toLongLong();
    const QString name = textOf(v[Name]);
    const QString name1 = textOf(v[Name1]);
    e.Name1 = firstPresent(name1, name);
    e.Name2 = textOf(v[Name2]);
    e.Address = textOf(v[Adr11]);
    e.EMAIL1 = textOf(v[Email1]);
    // Example: Name "", Name1 "Yamada" and Name2 "Taro" give RowText "YamadaTaro"; a Name that is
    // not empty is used on its own.
    e.RowText = name.isEmpty() ? name1 + e.Name2 : name;
    e.Prefecture = firstPresent(e.Address, textOf(v[Adr21]));
    return e;
}

} // namespace

const QStringList& FolderSlotColumns()
{
    static const QStringList columns = {QStringLiteral("U_No"), QStringLiteral("FLD2"),
                                      QStringLiteral("FLD3"), QStringLiteral("FLD4"),
                                      QStringLiteral("FLD5")};
    return columns;
}

QList<FolderRow> LoadCustomerFolders()
{
    QList<FolderRow> folders;
    for (const db::Row& row :
         db::Database("saledata").select("SELECT ID, F_ID, Folder FROM UserFolder ORDER BY ID"))
        folders.append(FolderRow{row.num("ID"), row.num("F_ID"), row.text("Folder")});
    return folders;
}

QList<CustomerListEntry> ListCustomersInFolder(qint64 folder)
{
    db::Database saledata("saledata");
    QList<CustomerListEntry> entries;
    // Appends every row it is handed, whichever query handed it.
    const auto add = [&](const QVariantList& values) {
        entries.append(entryOf(values));
        return true;
    };
    // Folder -1 runs one query without a folder condition, so each customer appears exactly once.
    if (folder == -1) {
        saledata.eachRow("SELECT " + listedColumns + " FROM UserMaster ORDER BY ID", {}, add);
        return entries;
    }
    // One query per slot: a customer holding the folder in two slots is appended twice, and the
    // entries are grouped by slot rather than by ID.
    for (const QString& slot : FolderSlotColumns())
        saledata.eachRow("SELECT " + listedColumns + " FROM UserMaster WHERE " + slot + " = ? ORDER BY ID",
                         {folder}, add);
    return entries;
}

const forms::FieldTable& CustomerSearchBoxes()
{
    static const forms::FieldTable boxes{forms::line("NameText").imeOn(), forms::line("MailText").imeOff(),
                                         forms::line("TelText").imeOff()};
    return boxes;
}

} // namespace customers
