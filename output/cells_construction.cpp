#include "output/datasheetcells.h"

#include "platform/xlsx.h"

// The construction notice and its statistics (KOUJI).
void WriteConstructionNoticeCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    Q_UNUSED(record);
    Q_UNUSED(DataSheet);
}
