// Folders of saledata: one row per folder, F_ID the number that projects (GAIYOU.FLD) and
// customers (UserMaster's folder slots) refer to. A new installation starts with one folder
// of each kind, so that a first project and a first customer have a place.
#include "platform/database.h"

using db::Kind;

namespace {

db::TableDef folderTable(const QString& name)
{
    return db::TableDef{"saledata",
                        name,
                        {
                            {"ID", Kind::AutoId},
                            {"F_ID", Kind::Long},
                            {"Folder", Kind::Text, {}, true},
                        },
                        true};
}

const db::TableRegistrar projectFolders(folderTable("KentikuNusiFlder"));
const db::TableRegistrar customerFolders(folderTable("UserFolder"));

} // namespace
