#pragma once
// The one row of OptionMaster: what a new installation starts with.

#include <QVariantMap>

struct OptionMasterValues;
namespace db {
class Database;
}

// The columns of the row written when OptionMaster is empty (STUP 0, TIMflg 0, TIMERdt 1,
// BLODflg 0).
QVariantMap DefaultOptionRow();
// Writes that row and sets the values held in memory to it. Throws db::DbError.
void AddDefaultOptionRow(db::Database& options, OptionMasterValues& values);
