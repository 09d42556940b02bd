// The customer tables of saledata, and the prefecture list of masterdata that the customer
// master and the partner master fill their prefecture boxes from.
#include "platform/database.h"

using db::Kind;

namespace {

// One row per customer. The order of the columns is the stored table's; the columns nothing
// reads or writes are declared so that it stays. A folder slot holds a UserFolder F_ID or
// -1 for an empty slot (Null reads as empty too).
const db::TableRegistrar userMaster(db::TableDef{
    "saledata",
    "UserMaster",
    {
        {"ID", Kind::AutoId},
        {"U_No", Kind::Long, -1, true},
        {"FACT_FLG", Kind::Integer},
        {"U_ID", Kind::Long},
        {"FURI", Kind::Text},
        {"Furi1", Kind::Text},
        {"Furi2", Kind::Text},
        {"Name", Kind::Text},
        {"Name1", Kind::Text},
        {"Name2", Kind::Text},
        {"SEX", Kind::Integer},
        {"BTHDAY", Kind::Text},
        {"Corp1", Kind::Text},
        {"POSITION1", Kind::Text},
        {"Post1", Kind::Text},
        {"MARY", Kind::Integer},
        {"Adr1_ID", Kind::Long, {}, true},
        {"ADR11", Kind::Text},
        {"ADR12", Kind::Text},
        {"ADR13", Kind::Text},
        {"Tel1", Kind::Text},
        {"Fax1", Kind::Text},
        {"HDYTEL1", Kind::Text},
        {"EMAIL1", Kind::Text},
        {"URL1", Kind::Text},
        {"CPFURI", Kind::Text},
        {"CORP", Kind::Text},
        {"POSITION", Kind::Text},
        {"POST2", Kind::Text},
        {"Adr2_ID", Kind::Long, {}, true},
        {"ADR21", Kind::Text},
        {"ADR22", Kind::Text},
        {"ADR23", Kind::Text},
        {"TEL2", Kind::Text},
        {"FAX2", Kind::Text},
        {"HDYTEL2", Kind::Text},
        {"EMAIL2", Kind::Text},
        {"URL2", Kind::Text},
        {"FACT", Kind::Text},
        {"FLD2", Kind::Long, -1, true},
        {"FLD3", Kind::Long, -1, true},
        {"FLD4", Kind::Long, -1, true},
        {"FLD5", Kind::Long, -1, true},
        {"DMY_INT1", Kind::Long},
    },
    false,
    // A folder lists the customers filed in any of the five slots.
    {{"U_No"}, {"FLD2"}, {"FLD3"}, {"FLD4"}, {"FLD5"}},
    {{"U_No", "saledata", "UserFolder", "F_ID"},
     {"FLD2", "saledata", "UserFolder", "F_ID"},
     {"FLD3", "saledata", "UserFolder", "F_ID"},
     {"FLD4", "saledata", "UserFolder", "F_ID"},
     {"FLD5", "saledata", "UserFolder", "F_ID"}}});

// Family members of a customer (U_ID: the customer's ID). Only the customer delete touches it.
const db::TableRegistrar familyForm(db::TableDef{"saledata",
                                                 "FamilyForm",
                                                 {
                                                     {"ID", Kind::AutoId},
                                                     {"U_ID", Kind::Long},
                                                     {"FURI", Kind::Text},
                                                     {"NAME", Kind::Text},
                                                     {"BTHDAY", Kind::Text},
                                                     {"RELATION", Kind::Text},
                                                 },
                                                 false,
                                                 {{"U_ID"}}, // deleted with their customer
                                                 {{"U_ID", "saledata", "UserMaster", "ID"}}});

// The 47 prefectures; ID is the prefecture code and comes with the shipped rows.
const db::TableRegistrar zoneMaster(db::TableDef{"masterdata",
                                                 "Zonemaster",
                                                 {{"ID", Kind::AutoId}, {"ADR_NAME", Kind::Text}},
                                                 true});

} // namespace
