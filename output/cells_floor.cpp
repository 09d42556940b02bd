#include "output/datasheetcells.h"

#include "platform/xlsx.h"

void ClearUnusedFloors(ProjectRecord& record)
{
    Q_UNUSED(record);
}

// The per-floor outline (KAIBETU), six floor slots of each of the three buildings.
void WriteFloorCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    Q_UNUSED(record);
    Q_UNUSED(DataSheet);
}
