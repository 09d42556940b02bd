#include "output/datasheetcells.h"

#include "platform/xlsx.h"

// The business record (GYOUMU).
void WriteBusinessRecordCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    Q_UNUSED(record);
    Q_UNUSED(DataSheet);
}

// The 90 items of the business record book.
void WriteRecordBookCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    Q_UNUSED(record);
    Q_UNUSED(DataSheet);
}
