// The stored label layouts (DMlabel) and the layout in use (ACT_DM) of anotheroption.
#include "labels/labelmodel.h"
#include "platform/database.h"

using db::Kind;

namespace {

db::TableDef labelTable()
{
    // Every column has a value: a new row and a row of an older file read as the design
    // layout (ＭＳ Ｐゴシック 9.75 point, the design item positions).
    db::TableDef def{"anotheroption", "DMlabel", {}, true};
    def.columns = {
        {"ID", Kind::AutoId},
        {"Name", Kind::Text},
        {"SORT_NUM", Kind::Long, 9999}, // the list order; the program never writes it
        {"SIDE", Kind::Integer, labels::DesignColumns},
        {"LENG", Kind::Integer, labels::DesignRows},
        {"NUM", Kind::Long}, // labels per sheet; read by nothing
    };
    const char* mm[] = {"MUp", "MDown", "MLeft", "MRight", "HBet", "WBet", "WLABEL", "HLABEL"};
    for (int i = 0; i < 8; ++i)
        def.columns.append({QString::fromLatin1(mm[i]), Kind::Double, labels::DesignMillimetres[i]});
    for (int k = 0; k < labels::ItemKinds; ++k) {
        const labels::ItemColumns c = labels::itemColumns(k);
        def.columns.append({c.x, Kind::Integer, labels::DesignCellX});
        def.columns.append({c.y, Kind::Integer, labels::designCellY(k)});
        def.columns.append({c.size, Kind::Double, labels::DesignFontSize});
        def.columns.append({c.name, Kind::Text, labels::designFontName()});
    }
    return def;
}

const db::TableRegistrar dmLabel(labelTable());

const db::TableRegistrar actDm(db::TableDef{"anotheroption",
                                            "ACT_DM",
                                            {{"ID", Kind::AutoId},
                                             {"DM_ID", Kind::Long},
                                             {"DM_NAME", Kind::Text}},
                                            true,
                                            {},
                                            {{"DM_ID", "anotheroption", "DMlabel", "ID"}}});

} // namespace
