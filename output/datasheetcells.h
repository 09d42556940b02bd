#pragma once
// The routines that write the current project into the data sheet "データ入力１" of the
// application workbook, in the order the output runs them. Each writes the tables of its
// routine in the cell map (output/cellmap.h): record texts as held, whole numbers as
// numbers; the cell's format stays as the template has it. A fault throws (xlsx::Error,
// std::logic_error) and ends the output.

#include "project/projectstate.h"

namespace xlsx {
class Sheet;
}

// The project as the output writes it: a copy of the record the windows show, with the
// floor names of the floor slots beyond each building's floors blanked. The record given
// is never changed.
ProjectRecord RecordForOutput(const ProjectRecord& shown);

// Blanks the floor names of the floor slots beyond each building's floors.
void ClearUnusedFloors(ProjectRecord& record);

// A floor count as typed on the per-building sheet (Kai30, Kai31), as a number: full-width
// digits count as digits; empty or not a number gives 0. Each routine rounds it its own way.
double FloorCountAsTyped(const QString& text);

void WriteOutlineCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteSiteCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
// BuildingCount: the project's number of buildings (1 to 3), as the main window holds it.
void WriteBuildingCells(const ProjectRecord& record, xlsx::Sheet& DataSheet, int BuildingCount);
void WriteFloorCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteInspectionCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteConstructionNoticeCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteFirePreventionCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteAttorneyCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteBusinessRecordCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
void WriteRecordBookCells(const ProjectRecord& record, xlsx::Sheet& DataSheet);
