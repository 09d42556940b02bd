#include "app/textroutines.h"
#include "output/celltables.h"
#include "output/datasheetcells.h"
#include "output/fixedlines.h"

namespace cellmap {

namespace {

// What the inspection is applied for: the first ticked of Shin1-Shin5, counted from 0; 5 when
// none is (a structure under article 88 (2), which is inspected at completion only; Shin6
// is not asked).
int inspectionKind(const Fields& f)
{
    for (int i = 0; i < 5; ++i)
        if (f.num(i) == 1) // a check box counts as ticked only when it holds 1
            return i;
    return 5;
}

const QStringList KindBoxes{"Shin1", "Shin2", "Shin3", "Shin4", "Shin5"};

QVariant buildingItems(const Fields& f)
{
    switch (inspectionKind(f)) {
    case 0: return fixedlines::InspectBuilding;
    case 1: return fixedlines::InspectLift;
    case 2: return fixedlines::InspectOtherEquipment;
    default: return fixedlines::InspectNoBuildingItem;
    }
}

QVariant structureItems(const Fields& f)
{
    switch (inspectionKind(f)) {
    case 3: return fixedlines::InspectStructureLift;
    case 4: return fixedlines::InspectStructureArticle1;
    case 5: return fixedlines::InspectStructureArticle2;
    default: return fixedlines::InspectNoStructureItem;
    }
}

QVariant kindNumber(const Fields& f)
{
    return double(inspectionKind(f));
}

QVariant certificateNumber(const Fields& f)
{
    return fixedlines::CertificateNumberBefore + f.text(0) + fixedlines::CertificateNumberAfter;
}

QVariant centredProgress(const Fields& f)
{
    return CenterInParens(f.text(0), fixedlines::InspectionProgressWidth);
}

// The power of attorney covers the option chosen on its sheet; a row with none chosen marks
// none, so that the document delegates nothing nobody chose.
QVariant attorneyScope(const Fields& f)
{
    if (f.num(0) != 0)
        return fixedlines::AttorneyConfirmation;
    if (f.num(1) != 0)
        return fixedlines::AttorneyInterim;
    if (f.num(2) != 0)
        return fixedlines::AttorneyCompletion;
    return fixedlines::AttorneyNone;
}

} // namespace

// The inspection application (KANRYOU): what is applied for, the outline of the work, the
// inspected floor area (G128, in place of the site's total floor area), the progress of the
// inspections and the remarks.
QList<Table> InspectionTables()
{
    Table kanryou{Routine::Inspection, Part::Kanryou};
    kanryou.entries << composed("E336", KindBoxes, buildingItems) << composed("E337", KindBoxes, structureItems)
                    << composed("E335", KindBoxes, kindNumber);
    kanryou.entries << text("H342", "Gou1") << text("F344", "Gou2") << text("E344", "Gou2")
                    << composed("G344", {"Gou2"}, certificateNumber);
    kanryou.entries << text("D346", "Day1") << text("D348", "Tan1") << text("D350", "Day2")
                    << text("D352", "Day3") << text("D354", "Kou1") << text("F355", "Day4");
    kanryou.entries << text("G128", "Men1");
    // Progress: rows 358-362 the inspections before this application, rows 364-366 those
    // after it. Column G's first line of each block as typed, its later lines centred in
    // parentheses; column J as typed.
    const auto centred = [](const QString& cell, const QString& column) {
        return composed(cell, {column}, centredProgress);
    };
    kanryou.entries << text("G358", "Kai1") << text("J358", "Kai2")
                    << centred("G359", "Kai3") << text("J359", "Kai4")
                    << centred("G360", "Kai5") << text("J360", "Kai6")
                    << centred("G361", "Kai7") << text("J361", "Kai8")
                    << centred("G362", "Kai9") << text("J362", "Kai10");
    kanryou.entries << text("G364", "Kai11") << text("J364", "Kai12")
                    << centred("G365", "Kai13") << text("J365", "Kai14")
                    << centred("G366", "Kai15") << text("J366", "Kai16");
    kanryou.entries << text("D368", "Bikou1") << text("E373", "Bikou2") << text("E374", "Bikou3")
                    << text("D376", "Day5") << text("D378", "Bikou4") << text("D380", "Gai1");
    return {kanryou};
}

// The fire-prevention object (BOUKA).
QList<Table> FirePreventionTables()
{
    Table bouka{Routine::FirePrevention, Part::Bouka};
    bouka.entries << text("D632", "Tel1") << text("D634", "Day1") << text("D636", "Nin1")
                  << text("D638", "Time1") << text("D640", "Gai1") << text("D641", "Gai2")
                  << text("D642", "Gai3") << text("D645", "Sonota1");
    return {bouka};
}

// The power of attorney (ININ).
QList<Table> AttorneyTables()
{
    return {Table{Routine::Attorney, Part::Inin, Layout::Once, {composed("D520", {"Inin1", "Inin2", "Inin3"}, attorneyScope)}}};
}

} // namespace cellmap

void WriteInspectionCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Inspection, record, DataSheet);
}

void WriteFirePreventionCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::FirePrevention, record, DataSheet);
}

void WriteAttorneyCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Attorney, record, DataSheet);
}
