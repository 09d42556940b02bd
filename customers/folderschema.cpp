// Project folders of saledata: one row per folder; GAIYOU.FLD holds a folder's F_ID.
// A new installation starts with one folder so that a first project has a place.
#include "platform/database.h"

using db::Kind;

namespace {

const db::TableRegistrar projectFolders(db::TableDef{
    "saledata",
    "KentikuNusiFlder",
    {
        {"ID", Kind::AutoId},
        {"F_ID", Kind::Long},
        {"Folder", Kind::Text, {}, true},
    },
    true});

} // namespace
