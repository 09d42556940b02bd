#include "output/celltables.h"
#include "output/datasheetcells.h"

namespace cellmap {

// The business record (GYOUMU).
QList<Table> BusinessRecordTables()
{
    return {Table{Routine::BusinessRecord, Part::Gyoumu}};
}

// The business record book: item 1's row, repeated for the 90 items.
QList<Table> RecordBookTables()
{
    return {Table{Routine::RecordBook, Part::Kirokubo, Layout::RecordBookItems}};
}

} // namespace cellmap

void WriteBusinessRecordCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::BusinessRecord, record, DataSheet);
}

void WriteRecordBookCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::RecordBook, record, DataSheet);
}
