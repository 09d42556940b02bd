// Shipped lookup lists of masterdata: created with their rows when missing.
#include "platform/database.h"

using db::Column;
using db::Kind;
using db::TableDef;
using db::TableRegistrar;

namespace {

TableDef list(const QString& name, const QString& column)
{
    TableDef def{"masterdata", name, {{"ID", Kind::AutoId}, {column, Kind::Text}}, true};
    return def;
}

const TableRegistrar userType(list("UserType", "USER_TYPE"));
const TableRegistrar jobType(list("JobType", "JOB_TYPE"));
// Zonemaster (the prefectures) is declared with the customer tables.
// Classes of architects and offices; the authorities registering offices and architects.
const TableRegistrar classList(list("Class", "Class"));
const TableRegistrar capacity1(list("Capacity1", "ADR_NAME"));
const TableRegistrar capacity2(list("Capacity2", "ADR_NAME"));
// The same classes and registrars as the outline sheet's party combos offer them.
const TableRegistrar kyu1(list("Kyu1", "Kyu1"));
const TableRegistrar kyu2(list("Kyu2", "Kyu2"));
const TableRegistrar tiki1(list("Tiki1", "TIKI1"));
const TableRegistrar tiki2(list("Tiki2", "TIKI2"));

// The site sheet's lists (zoning districts, concrete uses, structures) and the use
// categories with their codes, which the building and floor sheets share.
const TableRegistrar zoning(list("YoutoTiiki", "Y_NAME"));
const TableRegistrar concreteUse(list("GutaiYouto", "G_NAME"));
const TableRegistrar structure(list("Kouzou", "KOUZOU"));
// The roof, exterior-wall and soffit finishes; they grow with the entries users add.
const TableRegistrar roof(list("YaneData", "YANE"));
const TableRegistrar wall(list("GaihekiData", "GAIHEKI"));
const TableRegistrar soffit(list("NokiuraData", "NOKIURA"));
const TableRegistrar useCategory(TableDef{
    "masterdata", "ShuYouto",
    {{"ID", Kind::AutoId}, {"S_ID", Kind::Text}, {"S_Name", Kind::Text}}, true});

} // namespace
