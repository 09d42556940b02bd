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

// --- WriteInspectionCells, WriteFirePreventionCells, WriteAttorneyCells -------------------

// --- WriteConstructionNoticeCells --------------------------------------------------------

// --- WriteBusinessRecordCells, WriteRecordBookCells ---------------------------------------

// The service types of the business record, in the order of its flags Shu1 to Shu5; each
// follows its mark, and all but the last end in two full-width blanks.
inline const QStringList ServiceTypeLabels{
    QStringLiteral("企画・調査　　"), QStringLiteral("基本設計　　"), QStringLiteral("実施設計　　"),
    QStringLiteral("工事監理　　"), QStringLiteral("その他")};

} // namespace fixedlines
