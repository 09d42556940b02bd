// The single-row options table of optiondata.
#include "platform/database.h"

using db::Kind;

namespace {

const db::TableRegistrar optionMaster(db::TableDef{
    "optiondata",
    "OptionMaster",
    {
        {"ID", Kind::AutoId},
        // the main window's (and customer master's) position and project-list widths
        {"USR_TOP", Kind::Single, {}, true},
        {"USR_LEFT", Kind::Single, {}, true},
        {"U_C1", Kind::Integer, {}, true},
        {"U_C2", Kind::Integer, {}, true},
        {"U_C3", Kind::Integer, {}, true},
        // the partner master's position
        {"CNCT_TOP", Kind::Single, {}, true},
        {"CNCT_LEFT", Kind::Single, {}, true},
        // option values
        {"STUP", Kind::Integer},
        {"TIMflg", Kind::Integer},
        {"TIMERdt", Kind::Integer},
        {"BOLD_CNT", Kind::Integer},
        {"BLODflg", Kind::Integer},
    },
    false});

} // namespace
