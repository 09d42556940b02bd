#include "output/datasheetcells.h"

#include "platform/xlsx.h"

// The per-building outline (TATEMONOBETU).
void WriteBuildingCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    Q_UNUSED(record);
    Q_UNUSED(DataSheet);
}
