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

} // namespace
