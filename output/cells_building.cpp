#include "output/celltables.h"
#include "output/datasheetcells.h"

namespace cellmap {

// The per-building outline (TATEMONOBETU): building 1's rows, repeated for buildings 2
// and 3; and the head rows of each building's six floor blocks (floor name, floor-slot
// flag), read from the building's record.
QList<Table> BuildingTables()
{
    return {Table{Routine::Building, Part::TatemonoBetu, Layout::Buildings},
            Table{Routine::Building, Part::TatemonoBetu, Layout::FloorSlots}};
}

} // namespace cellmap

void WriteBuildingCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Building, record, DataSheet);
}
