#include "customers/customerlist.h"

namespace customers {

namespace {

const QString listedColumns =
    QStringLiteral("ID, Name, Name1, Name2, ADR11, ADR21, EMAIL1");

QString firstPresent(const db::Row& row, std::initializer_list<const char*> columns)
{
    for (const char* c : columns) {
        const QString text = row.text(QLatin1String(c));
        if (!text.isEmpty())
            return text;
    }
    return {};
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

CustomerListEntry customerListEntry(const db::Row& row)
{
    CustomerListEntry e;
    e.ID = row.num("ID");
    e.Name1 = firstPresent(row, {"Name1", "Name"});
    e.Name2 = row.text("Name2");
    e.Address = row.text("ADR11");
    e.EMAIL1 = row.text("EMAIL1");
    e.RowText = row.text("Name");
    if (e.RowText.isEmpty())
        e.RowText = row.text("Name1") + row.text("Name2");
    e.Prefecture = firstPresent(row, {"ADR11", "ADR21"});
    return e;
}

QList<CustomerListEntry> ListCustomersInFolder(qint64 folder)
{
    db::Database saledata("saledata");
    QList<CustomerListEntry> entries;
    if (folder == -1) {
        for (const db::Row& row :
             saledata.select("SELECT " + listedColumns + " FROM UserMaster ORDER BY ID"))
            entries.append(customerListEntry(row));
        return entries;
    }
    for (const QString& slot : FolderSlotColumns()) {
        const QList<db::Row> rows = saledata.select(
            "SELECT " + listedColumns + " FROM UserMaster WHERE " + slot + " = ? ORDER BY ID",
            {folder});
        entries.reserve(entries.size() + rows.size());
        for (const db::Row& row : rows)
            entries.append(customerListEntry(row));
    }
    return entries;
}

} // namespace customers
