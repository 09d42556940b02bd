#pragma once
// The fixed lines and labels the output writes into the data sheet, each typed once with its
// exact characters: half-width blanks (U+0020) and full-width blanks (U+3000) are not
// interchangeable, brackets are full-width where the forms have them, and the marks are
// "●", "■" (U+25A0) and "□" (U+25A1). An editor or formatter that changes a width breaks a
// printed form: tests/output spell some of these lines out by code point.
//
// One section per routine of the cell map, in the order the output runs them.

#include <QString>
#include <QStringList>

namespace fixedlines {

inline const QString Chosen = QStringLiteral("■");    // U+25A0: an item chosen
inline const QString NotChosen = QStringLiteral("□"); // U+25A1: an item not chosen
inline const QString Marked = QStringLiteral("●");    // the chosen item of a half-width line

// --- WriteOutlineCells -------------------------------------------------------------------

// --- WriteSiteCells ----------------------------------------------------------------------

// --- WriteBuildingCells, WriteFloorCells -------------------------------------------------

// A use row of a building (column C): its category code between these two, "（区分" and two
// half-width blanks before it, three half-width blanks and "）" after it.
inline const QString BuildingUseCodeOpen = QStringLiteral("（区分  ");
inline const QString BuildingUseCodeClose = QStringLiteral("   ）");

// The building equipment list: the names of the ticked boxes Setu1-Setu5 in this order,
// then the other equipment, joined by "・".
inline const QStringList BuildingEquipment{QStringLiteral("電気"), QStringLiteral("給排水衛生"),
                                           QStringLiteral("空調換気"), QStringLiteral("排煙"),
                                           QStringLiteral("非常用照明")};
inline const QString BuildingEquipmentJoin = QStringLiteral("・");

// The fire-resistance line: each label follows the mark of its box Taika30-Taika36. The
// blanks are half-width (three after 耐火建築物, イ－１, イ－２, ロ－１; two after ロ－２）),
// the brackets and "－" full-width.
inline const QStringList BuildingFireResistance{
    QStringLiteral("耐火建築物   "), QStringLiteral("準耐火建築物（"), QStringLiteral("イ－１   "),
    QStringLiteral("イ－２   "),     QStringLiteral("ロ－１   "),       QStringLiteral("ロ－２）  "),
    QStringLiteral("その他")};

// --- WriteInspectionCells, WriteFirePreventionCells, WriteAttorneyCells -------------------

// --- WriteConstructionNoticeCells --------------------------------------------------------

// --- WriteBusinessRecordCells, WriteRecordBookCells ---------------------------------------

} // namespace fixedlines
