#pragma once
// The routines that write the current project into the data sheet "データ入力１" of the
// application workbook, in the order the output runs them. Each writes whole values into
// fixed cells (A1 addresses): record texts as held, whole numbers as numbers; the cell's
// format stays as the template has it. A fault throws (xlsx::Error, db::DbError,
// std::logic_error) and ends the output.

#include "project/projectstate.h"

#include <QString>

namespace xlsx {
class Sheet;
}

// Blanks, in memory, the floor names of the floor slots beyond each building's floors.
void ClearUnusedFloors(ProjectRecord& record);

void WriteOutlineCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteSiteCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteBuildingCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteFloorCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteInspectionCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteConstructionNoticeCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteFirePreventionCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteAttorneyCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteBusinessRecordCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteRecordBookCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);

// A text column of a record as held. A record that holds no row (no project loaded) gives
// ""; a column the record does not have is a fault in the caller and throws.
QString FieldText(const db::Record& record, const QString& column);
