#pragma once
// The tables of each routine of the cell map, in the files of their routines (cells_*.cpp).
// cellmap.cpp puts them together in the order the output writes them.

#include "output/cellmap.h"

namespace cellmap {

QList<Table> OutlineTables();
QList<Table> SiteTables();
QList<Table> BuildingTables();
QList<Table> FloorTables();
QList<Table> InspectionTables();
QList<Table> ConstructionNoticeTables();
QList<Table> FirePreventionTables();
QList<Table> AttorneyTables();
QList<Table> BusinessRecordTables();
QList<Table> RecordBookTables();

} // namespace cellmap
