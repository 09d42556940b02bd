#include "output/celltables.h"
#include "output/datasheetcells.h"

#include <algorithm>
#include <cmath>

namespace {

// A floor count as typed on the per-building sheet, as a whole number: a number is
// rounded ("2.5" -> 3, full-width digits too), empty or other text counts 0.
int floorCount(const QString& text)
{
    bool ok = false;
    const double value = text.normalized(QString::NormalizationForm_KC).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double rounded = std::round(value); // halves away from zero
    if (rounded > 32767)
        return 32767;
    if (rounded < -32768)
        return -32768;
    return int(rounded);
}

} // namespace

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
// six floor slots of each of the three buildings.
QList<Table> FloorTables()
{
    return {Table{Routine::Floor, Part::Kaibetu, Layout::FloorSlots}};
}

} // namespace cellmap

void WriteFloorCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Floor, record, DataSheet);
}
