/*
 * Builds the default OptionMaster row and writes it, mirroring those values into memory.
 */
#include "options/optionmaster.h"

#include "options/optionstate.h"
#include "platform/database.h"

QVariantMap DefaultOptionRow()
{
    return {{"STUP", 0}, {"TIMflg", 0}, {"TIMERdt", 1}, {"BLODflg", 0}};
}

void AddDefaultOptionRow(db::Database& options, OptionMasterValues& values)
{
    // Inserted first: if it throws, the in-memory values stay unchanged.
    options.insert("OptionMaster", DefaultOptionRow());
    values.STUP = 0;
    values.TIMflg = 0;
    values.TIMERdt = 1;
    values.BLODflg = 0;
}
