#include "output/celltables.h"
#include "output/datasheetcells.h"
#include "output/fixedlines.h"
#include "platform/xlsx.h"

#include <QRegularExpression>

#include <cmath>

namespace cellmap {

namespace {

// A use row in column C: the category code in its brackets, also when the code is empty.
QVariant useCode(const Fields& f)
{
    return fixedlines::BuildingUseCodeOpen + f.text(0) + fixedlines::BuildingUseCodeClose;
}

// The names of the ticked equipment boxes (Setu1-Setu5), then the other equipment
// (Setubi40), joined by "・". The other equipment alone makes no list: it has its own cells.
QVariant equipmentList(const Fields& f)
{
    QStringList items;
    for (int i = 0; i < fixedlines::BuildingEquipment.size(); ++i)
        if (f.num(i) == 1)
            items << fixedlines::BuildingEquipment[i];
    const QString other = f.text(int(fixedlines::BuildingEquipment.size()));
    if (!items.isEmpty() && !other.isEmpty())
        items << other;
    return items.join(fixedlines::BuildingEquipmentJoin);
}

// A building's fire-resistance line: "■" before each ticked box's label (Taika30-Taika36),
// "□" before the others.
QVariant fireResistance(const Fields& f)
{
    QString line;
    for (int i = 0; i < fixedlines::BuildingFireResistance.size(); ++i)
        line += (f.num(i) == 1 ? fixedlines::Chosen : fixedlines::NotChosen) + fixedlines::BuildingFireResistance[i];
    return line;
}

// The name the building gives the floor slot of the repetition: Kai40 for the first slot
// ... Kai45 for the sixth. The floor cells write the slot's own name over it later.
QVariant floorName(const Fields& f)
{
    return f.text(f.at().floor);
}

// The floor-slot flag: 0 for a slot within the building's floors above ground and below
// (Kai30 + Kai31, each rounded down), -1 for a slot beyond them. A count that is no
// number counts 0; a count of six or more leaves no slot beyond.
QVariant floorSlotFlag(const Fields& f)
{
    const double floors = std::floor(FloorCountAsTyped(f.text(0))) + std::floor(FloorCountAsTyped(f.text(1)));
    return f.at().floor < floors ? 0.0 : -1.0;
}

QStringList numbered(const QString& stem, int from, int to, int step = 1)
{
    QStringList out;
    for (int n = from; n <= to; n += step)
        out << stem + QString::number(n);
    return out;
}

} // namespace

// The per-building outline (TATEMONOBETU): building 1's rows 189-264, repeated for
// buildings 2 and 3 whatever the number of buildings; the use codes and names of buildings
// 2 and 3 in columns D and F; each building's fire-resistance line; and the head rows of each
// building's six floor blocks (floor name, floor-slot flag), read from the building's record.
QList<Table> BuildingTables()
{
    Table building{Routine::Building, Part::TatemonoBetu, Layout::Buildings};
    for (int row = 0; row < 5; ++row)
        building.entries << composed(QStringLiteral("C%1").arg(189 + row), {QStringLiteral("Kubun%1").arg(30 + row)}, useCode);
    building.entries << textsDown("E189", numbered("Youto", 30, 34));
    building.entries << text("C204", "Zou31") << text("G204", "Zou32");
    building.entries << textsDown("G215", numbered("Kai", 30, 33));
    building.entries << text("E220", "Takasa30") << text("E221", "Takasa31");
    for (int i = 0; i < 5; ++i)
        building.entries << flag(QStringLiteral("E%1").arg(224 + i), QStringLiteral("Setu%1").arg(i + 1));
    building.entries << composed("D224", numbered("Setu", 1, 5) << "Setubi40", equipmentList);
    building.entries << text("C224", "Setubi40") << text("E229", "Setubi40");
    building.entries << flag("K228", "Umu40");
    building.entries << text("I232", "Tokurei40") << text("I234", "Tokurei41") << text("I236", "Tokurei42");
    // the floor-area table: six floor rows and the totals row
    building.entries << textsDown("D239", numbered("Kai", 40, 45));
    building.entries << textsDown("G239", numbered("Men", 40, 58, 3)) << textsDown("I239", numbered("Men", 41, 59, 3))
                     << textsDown("K239", numbered("Men", 42, 60, 3));
    building.entries << text("C247", "Yane40") << text("C249", "Gai40") << text("C251", "Ura40")
                     << text("D253", "Yuka40") << text("C262", "Bikou40") << text("C264", "Bikou41");

    // Buildings 2 and 3 also carry the use codes as stored and the category names.
    Table laterBuildings{Routine::Building, Part::TatemonoBetu, Layout::Buildings};
    laterBuildings.entries << textsDown("D189", numbered("Kubun", 30, 34))
                           << textsDown("F189", numbered("KubunDisp", 30, 34));
    laterBuildings.first = 1;

    // D206, D984 and D1317: the 第四面 of every building shows its own line
    Table fire{Routine::Building, Part::TatemonoBetu, Layout::Buildings,
               {composed("D206", numbered("Taika", 30, 36), fireResistance)}};

    Table floorHeads{Routine::Building, Part::TatemonoBetu, Layout::FloorSlots,
                     {composed("C300", numbered("Kai", 40, 45), floorName),
                      composed("C301", {"Kai30", "Kai31"}, floorSlotFlag)}};

    return {building, laterBuildings, fire, floorHeads};
}

} // namespace cellmap

namespace {

// A cell read as a number the way a formula's VALUE reads it: a number as it is, a text
// only when it is a plain decimal number; empty or anything else is 0.
double numericValue(const xlsx::CellValue& v)
{
    static const QRegularExpression plain(QStringLiteral("^ *[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+) *$"));
    if (v.type == xlsx::CellValue::Number)
        return v.number;
    if (v.type == xlsx::CellValue::Text && plain.match(v.text).hasMatch())
        return v.text.trimmed().toDouble();
    return 0;
}

// The site's building count as the site cells wrote it into G136: a number, or a text
// that is a number (full-width digits count as digits); 0 for empty or any other text.
double siteBuildingCount(const xlsx::Sheet& sheet)
{
    const xlsx::CellValue v = sheet.cell(QStringLiteral("G136"));
    if (v.type == xlsx::CellValue::Number)
        return v.number;
    if (v.type != xlsx::CellValue::Text)
        return 0;
    bool ok = false;
    const double value = v.text.normalized(QString::NormalizationForm_KC).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// The floor counts (above ground, basement) of the buildings the site does not have are
// emptied: one building empties those of buildings 2 and 3, two buildings those of
// building 3. Any other count empties nothing.
void BlankFloorCountsBeyondTheSite(xlsx::Sheet& sheet)
{
    QStringList cells;
    const double count = siteBuildingCount(sheet);
    if (count == 1)
        cells = {"G993", "G994", "G1326", "G1327"};
    else if (count == 2)
        cells = {"G1326", "G1327"};
    for (const QString& cell : cells)
        sheet.setText(cell, QString(""));
}

// I215 (floors above ground) and I216 (basement floors) are raised to the greatest count
// of the buildings present. The template computes each building's count beside its G cell
// (I215/I216, I993/I994, I1326/I1327); the same values are computed here from what the G
// cells hold now. I215/I216 are written only when another building's count is greater:
// otherwise the template's own cell stays.
void RaiseGreatestFloorCounts(xlsx::Sheet& sheet, int BuildingCount)
{
    if (BuildingCount != 2 && BuildingCount != 3)
        return;
    for (int row : {215, 216}) {
        const auto count = [&](int shift) {
            return numericValue(sheet.cell(QStringLiteral("G%1").arg(row + shift)));
        };
        QList<double> counts{count(0), count(778)};
        if (BuildingCount == 3)
            counts << count(1111);
        double greatest = counts.first();
        for (double c : counts)
            if (greatest < c) // between equal counts the earlier building's stays
                greatest = c;
        if (greatest != counts.first())
            sheet.setNumber(QStringLiteral("I%1").arg(row), greatest);
    }
}

} // namespace

void WriteBuildingCells(const ProjectRecord& record, xlsx::Sheet& DataSheet, int BuildingCount)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Building, record, DataSheet);
    BlankFloorCountsBeyondTheSite(DataSheet);
    RaiseGreatestFloorCounts(DataSheet, BuildingCount);
}
