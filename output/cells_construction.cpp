#include "output/celltables.h"
#include "output/datasheetcells.h"

namespace cellmap {

// The construction notice and its statistics (KOUJI).
QList<Table> ConstructionNoticeTables()
{
    return {Table{Routine::ConstructionNotice, Part::Kouji}};
}

} // namespace cellmap

void WriteConstructionNoticeCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::ConstructionNotice, record, DataSheet);
}
