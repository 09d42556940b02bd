#include "output/datasheetcells.h"

#include "platform/xlsx.h"

// The inspection application (KANRYOU).
void WriteInspectionCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    Q_UNUSED(record);
    Q_UNUSED(DataSheet);
}

// The fire-prevention object (BOUKA).
void WriteFirePreventionCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    Q_UNUSED(record);
    Q_UNUSED(DataSheet);
}

// The power of attorney (ININ).
void WriteAttorneyCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    Q_UNUSED(record);
    Q_UNUSED(DataSheet);
}
