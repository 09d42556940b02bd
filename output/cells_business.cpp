#include "output/celltables.h"
#include "output/datasheetcells.h"
#include "output/fixedlines.h"
#include "platform/xlsx.h"
#include "sheets/business/businessvalues.h"

namespace cellmap {

namespace {

QStringList numbered(const QString& prefix, int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << prefix + QString::number(n);
    return out;
}

// Amounts as held, down one column from firstCell.
QList<Entry> heldDown(const QString& firstCell, const QStringList& columns)
{
    QList<Entry> out;
    xlsx::CellRef ref = xlsx::CellRef::fromA1(firstCell);
    for (const QString& column : columns) {
        out << held(ref.toA1(), column);
        ++ref.row;
    }
    return out;
}

// A kind of service as the business record sheet shows it: ticked by any value but 0.
bool ticked(const Fields& f, int i)
{
    return business::ShownService(f.value(i)).toLongLong() == 1;
}

// The service-type line: each label after its mark, ■ for a box the sheet shows ticked, □
// otherwise (a flag that holds no number is not ticked).
QVariant serviceTypeLine(const Fields& f)
{
    const QStringList& labels = fixedlines::ServiceTypeLabels;
    QString line;
    for (int i = 0; i < labels.size(); ++i)
        line += (ticked(f, i) ? fixedlines::Chosen : fixedlines::NotChosen) + labels[i];
    return line;
}

// One kind of service as the sheet shows it: "1" ticked, "0" not.
QVariant serviceFlag(const Fields& f)
{
    return ticked(f, 0) ? QStringLiteral("1") : QStringLiteral("0");
}

// A fee as the sheet shows it: with separators (a text that is no number as it is); Null
// empties the cell.
QVariant shownFee(const Fields& f)
{
    return business::ShownFee(f.value(0));
}

// Composed entries down one column from firstCell, one column each.
QList<Entry> composedDown(const QString& firstCell, const QStringList& columns, Compose compose)
{
    QList<Entry> out;
    xlsx::CellRef ref = xlsx::CellRef::fromA1(firstCell);
    for (const QString& column : columns) {
        out << composed(ref.toA1(), {column}, compose);
        ++ref.row;
    }
    return out;
}

} // namespace

// The business record (GYOUMU), each value as the business record sheet shows it: the contracting party (also over the owner's block that
// the outline cells wrote into J43-J47 and E557-E561), contract, services, fees,
// outsourcing, architects in charge, the cost table and the seven construction parties.
// Row 601 of the cost table gets only the grand total: its column totals are the
// template's own.
QList<Table> BusinessRecordTables()
{
    const QStringList party = numbered("Name", 1, 5);
    const QStringList services = numbered("Shu", 1, 5);
    Table gyoumu{Routine::BusinessRecord, Part::Gyoumu};
    gyoumu.entries << textsDown("E557", party) << text("D563", "Day1") << textsDown("J43", party)
                   << composed("D565", services, serviceTypeLine)
                   // the five flags and the fees as the sheet shows them ("0", "1"; 18,500,000)
                   << composedDown("F565", services, serviceFlag) << composedDown("D572", {"Kin1", "Kin2"}, shownFee)
                   << text("D575", "Day2") << textsDown("F577", numbered("Tori", 1, 3))
                   << textsDown("F581", numbered("Sekei", 1, 6) + numbered("Kanri", 1, 6))
                   << textsDown("C595", numbered("Kou", 1, 6)) << heldDown("E595", numbered("Yosan", 1, 6))
                   << heldDown("G595", numbered("Keiy", 1, 6)) << heldDown("I595", numbered("Ed", 1, 6))
                   << heldDown("K595", numbered("Ttl", 1, 7)) << textsDown("C604", numbered("Corp", 1, 7))
                   << textsDown("E604", numbered("Addr", 1, 7)) << textsDown("I604", numbered("Tel", 1, 7))
                   << textsDown("K604", numbered("Tan", 1, 7));
    return {gyoumu};
}

// The business record book: item 1's row, repeated for the 90 items (rows 1630-1719).
// Every row is written, an item without text as "".
QList<Table> RecordBookTables()
{
    return {Table{Routine::RecordBook, Part::Kirokubo, Layout::RecordBookItems,
                  {text("C1630", "F_STR01"), text("D1630", "F_STR02"), text("E1630", "F_STR03"),
                   text("F1630", "F_STR04"), text("G1630", "F_STR05")}}};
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
