#include "output/celltables.h"
#include "output/datasheetcells.h"

namespace cellmap {

// The inspection application (KANRYOU).
QList<Table> InspectionTables()
{
    return {Table{Routine::Inspection, Part::Kanryou}};
}

// The fire-prevention object (BOUKA).
QList<Table> FirePreventionTables()
{
    return {Table{Routine::FirePrevention, Part::Bouka}};
}

// The power of attorney (ININ).
QList<Table> AttorneyTables()
{
    return {Table{Routine::Attorney, Part::Inin}};
}

} // namespace cellmap

void WriteInspectionCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Inspection, record, DataSheet);
}

void WriteFirePreventionCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::FirePrevention, record, DataSheet);
}

void WriteAttorneyCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Attorney, record, DataSheet);
}
