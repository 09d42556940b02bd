#include "output/celltables.h"
#include "output/datasheetcells.h"

namespace cellmap {

// The parties of the application and the owner's data (GAIYOU).
QList<Table> OutlineTables()
{
    // The owner's block also goes to J43-J47 and E557-E561, where the business record puts
    // the contracting party later.
    const QStringList owner{"Furi2", "Name7", "Post6", "Addr6", "Tel4"};
    Table gaiyou{Routine::Outline, Part::Gaiyou};
    gaiyou.entries << textsDown("C39", {"Kouji", "Buken", "Furi1"}) << textsDown("D43", owner)
                   << textsDown("J43", owner) << textsDown("E557", owner);
    gaiyou.entries << text("F48", "Shu1") << text("D416", "Shu1") << text("F50", "Shu2")
                   << text("E55", "Kin1");
    return {gaiyou};
}

} // namespace cellmap

void WriteOutlineCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Outline, record, DataSheet);
}
