#include "output/celltables.h"
#include "output/datasheetcells.h"

#include <algorithm>
#include <cmath>

namespace {

// ClearUnusedFloors reads a floor count rounded to the nearest whole number ("2.5" -> 3),
// limited to what a count can be.
int floorCount(const QString& text)
{
    const double rounded = std::round(FloorCountAsTyped(text)); // halves away from zero
    if (rounded > 32767)
        return 32767;
    if (rounded < -32768)
        return -32768;
    return int(rounded);
}

} // namespace

double FloorCountAsTyped(const QString& text)
{
    bool ok = false;
    const double value = text.normalized(QString::NormalizationForm_KC).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

void ClearUnusedFloors(ProjectRecord& record)
{
    constexpr int Buildings = 3;
    constexpr int Slots = 6;
    for (int b = 0; b < Buildings && b < record.TatemonoBetuRecords.size()
                    && b < record.KaibetuRecords.size();
         ++b) {
        const db::Record& building = record.TatemonoBetuRecords[b];
        if (!building.isValid())
            continue;
        const int floors = floorCount(building.text("Kai30")) + floorCount(building.text("Kai31"));
        QList<db::Record>& kaibetu = record.KaibetuRecords[b];
        // A negative count names no floor: every slot is blanked.
        for (int s = std::max(floors, 0); s < Slots && s < kaibetu.size(); ++s)
            if (kaibetu[s].isValid())
                kaibetu[s].set("F1Kai60", QString(""));
    }
}

ProjectRecord RecordForOutput(const ProjectRecord& shown)
{
    ProjectRecord copy = shown;
    ClearUnusedFloors(copy);
    return copy;
}

namespace cellmap {

// The per-floor outline (KAIBETU): the block of building 1's floor slot 0, repeated for the
// six floor slots of each of the three buildings, whatever the number of buildings. Every
// field goes as text, as held, also in the slots beyond a building's floors (the forms
// blank those by the floor-slot flags). Columns H, I and J of the use rows stay as they are.
QList<Table> FloorTables()
{
    Table floor{Routine::Floor, Part::Kaibetu, Layout::FloorSlots};
    floor.entries << text("C298", "F1Ban60") << text("C300", "F1Kai60") << text("D302", "F1Shoukei")
                  << text("D304", "F1Suityoku") << text("D306", "F1Takasa") << text("D308", "F1Tenjo");
    // the six use rows: code, category name, concrete use, floor area
    QStringList code, name, use, area;
    for (int n = 60; n <= 65; ++n) {
        code << QStringLiteral("F1Kubun%1").arg(n);
        name << QStringLiteral("F1Kubun%1Disp").arg(n);
        use << QStringLiteral("F1Mei%1").arg(n);
        area << QStringLiteral("F1Men%1").arg(n);
    }
    floor.entries << textsDown("E311", code) << textsDown("F311", name) << textsDown("G311", use)
                  << textsDown("K311", area);
    floor.entries << text("C319", "F1Bikou60") << text("C321", "F1Bikou61");
    return {floor};
}

} // namespace cellmap

void WriteFloorCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Floor, record, DataSheet);
}
