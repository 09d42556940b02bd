// The architect and partner master tables of masterdata.
#include "platform/database.h"

using db::Kind;

namespace {

// Defines the Architect table: an auto ID, then five integer flag columns, then the text columns
// in the order listed, so the column order follows these loops.
db::TableDef architect()
{
    QList<db::Column> columns{{"ID", Kind::AutoId}};
    for (const char* flag : {"A_FLG", "S_FLG", "K_FLG", "D_FLG", "M_FLG"})
        columns << db::Column{flag, Kind::Integer};
    for (const char* text : {"U_NAME", "U_POST1", "U_ADDR1", "U_ADDR2", "U_ADDR3", "U_CLASS1", "U_CLASS2",
                             "U_CLASS3", "U_TEL", "U_FAX", "U_E_MAIL", "U_URL", "C_NAME", "C_POST1",
                             "C_ADDR1", "C_ADDR2", "C_ADDR3", "C_CLASS1", "C_CLASS2", "C_CLASS3", "C_TEL",
                             "C_FAX", "C_E_MAIL", "C_URL"})
        columns << db::Column{text, Kind::Text};
    return {"masterdata", "Architect", columns, false};
}

// Defines the ConnectCorp table: an auto ID, four integer flags, six text columns, the long
// Adr_ID, then eight more text columns, in that order.
db::TableDef connectCorp()
{
    QList<db::Column> columns{{"ID", Kind::AutoId}};
    for (const char* flag : {"E_FLG", "K_FLG", "A_FLG", "S_FLG"})
        columns << db::Column{flag, Kind::Integer};
    for (const char* text : {"Name", "FURI", "POST_AREA", "STATUS_POS", "FLACK_NAME", "POST"})
        columns << db::Column{text, Kind::Text};
    columns << db::Column{"Adr_ID", Kind::Long}; // Zonemaster ID of the prefecture
    for (const char* text : {"Addr1", "Addr2", "Addr3", "Tel", "Fax", "E_MAIL", "URL", "ANOTHER"})
        columns << db::Column{text, Kind::Text};
    return {"masterdata", "ConnectCorp", columns, false};
}

// Both registrars are namespace-scope constants, built during static initialization, so the two
// definitions are handed to db::TableRegistrar before main runs.
const db::TableRegistrar architectTable(architect());
const db::TableRegistrar connectCorpTable(connectCorp());

} // namespace
