#include "output/datasheetcells.h"

#include "platform/xlsx.h"

// The site and its zoning (SHIKICHI), with three lines per building.
void WriteSiteCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    Q_UNUSED(record);
    Q_UNUSED(DataSheet);
}
