/*
 * Writes project values into the data sheet from a declarative map of tables. Each Table names a
 * routine, the project part it reads, a layout of repetitions and its entries. places expands the
 * layout into row shifts, recordAt picks each repetition's record, and valueOf turns an entry into
 * a QVariant that put writes. WriteRoutineTables filters the static CellMap by routine. expand
 * lists the same writes without a sheet, and the remaining functions list cells written twice,
 * filled by the template or still awaiting a routine.
 */
#include "output/cellmap.h"

#include "output/celltables.h"
#include "platform/xlsx.h"
#include "project/projecttables.h"

#include <stdexcept>

namespace cellmap {

namespace {

// Building 2's and building 3's rows lie this far below building 1's.
constexpr int kBuildingRowShift[project::BuildingSlots] = {0, 778, 1111};

// The message names both the column and the table, so a typed-wrong column name shows where it was
// looked for.
[[noreturn]] void noColumn(const db::Record& record, const QString& column)
{
    throw std::logic_error(("no column " + column + " in table " + record.def()->name).toStdString());
}

// The value of a column as held; invalid for Null and where the project has no row.
QVariant heldValue(const db::Record& record, const QString& column)
{
    // An invalid QVariant here makes put write an empty string.
    if (!record.isValid())
        return {};
    if (!record.contains(column))
        noColumn(record, column);
    const QVariant v = record.get(column);
    if (!v.isValid() || v.isNull())
        return {};
    // Text columns keep their string; every other column, and any column without a declaration,
    // becomes a double.
    const db::Column* c = record.def()->column(column);
    if (c && c->isText())
        return v.toString();
    return v.toDouble();
}

QString textValue(const db::Record& record, const QString& column)
{
    // With no record the result is an empty string and a whole number is 0, matching the Fields
    // accessors.
    if (!record.isValid())
        return QString("");
    if (!record.contains(column))
        noColumn(record, column);
    return record.text(column);
}

qint64 wholeValue(const db::Record& record, const QString& column)
{
    if (!record.isValid())
        return 0;
    if (!record.contains(column))
        noColumn(record, column);
    return record.num(column);
}

QVariant valueOf(const Entry& entry, const db::Record& record, const Place& at)
{
    // Each non-composed write reads only the entry's first column.
    switch (entry.write) {
    case Write::Text:
        return textValue(record, entry.columns.value(0));
    case Write::Number:
    case Write::Flag:
        // Flag is written exactly like Number: the whole number held, as a double.
        return double(wholeValue(record, entry.columns.value(0)));
    case Write::Held:
        return heldValue(record, entry.columns.value(0));
    // Composed leaves the switch and is evaluated below; a composed entry without a function
    // throws instead of writing.
    case Write::Composed:
        break;
    }
    if (!entry.compose)
        throw std::logic_error(("no value for cell " + entry.cell).toStdString());
    return entry.compose(Fields(record, entry.columns, at));
}

void put(xlsx::Sheet& sheet, const xlsx::CellRef& ref, const QVariant& value)
{
    // Null, invalid and missing values are all written as empty text, not skipped.
    if (!value.isValid() || value.isNull())
        sheet.setText(ref.row, ref.column, QString(""));
    else if (value.typeId() == QMetaType::QString)
        sheet.setText(ref.row, ref.column, value.toString());
    else
        sheet.setNumber(ref.row, ref.column, value.toDouble());
}

// An unparseable address throws here, whereas expand keeps it unshifted.
xlsx::CellRef shifted(const QString& cell, int rowShift)
{
    xlsx::CellRef ref = xlsx::CellRef::fromA1(cell);
    if (!ref.isValid())
        throw std::logic_error(("not a cell address: " + cell).toStdString());
    ref.row += rowShift;
    return ref;
}

} // namespace

// Returns the routine's name, or an empty string for a value outside the enum.
QString routineName(Routine routine)
{
    switch (routine) {
    case Routine::Outline: return QStringLiteral("WriteOutlineCells");
    case Routine::Site: return QStringLiteral("WriteSiteCells");
    case Routine::Building: return QStringLiteral("WriteBuildingCells");
    case Routine::Floor: return QStringLiteral("WriteFloorCells");
    case Routine::Inspection: return QStringLiteral("WriteInspectionCells");
    case Routine::ConstructionNotice: return QStringLiteral("WriteConstructionNoticeCells");
    case Routine::FirePrevention: return QStringLiteral("WriteFirePreventionCells");
    case Routine::Attorney: return QStringLiteral("WriteAttorneyCells");
    case Routine::BusinessRecord: return QStringLiteral("WriteBusinessRecordCells");
    case Routine::RecordBook: return QStringLiteral("WriteRecordBookCells");
    }
    return {};
}

const db::TableDef* partTable(Part part)
{
    // Every part but Kirokubo is looked up in the project database by table name; the record book
    // has its own database and table.
    const QString kakunin = project::ProjectDatabase;
    switch (part) {
    case Part::Gaiyou: return db::findTable(kakunin, "GAIYOU");
    case Part::Shikichi: return db::findTable(kakunin, "SHIKICHI");
    case Part::TatemonoBetu: return db::findTable(kakunin, "TATEMONOBETU");
    case Part::Kaibetu: return db::findTable(kakunin, "KAIBETU");
    case Part::Kanryou: return db::findTable(kakunin, "KANRYOU");
    case Part::Kouji: return db::findTable(kakunin, "KOUJI");
    case Part::Bouka: return db::findTable(kakunin, "BOUKA");
    case Part::Inin: return db::findTable(kakunin, "ININ");
    case Part::Gyoumu: return db::findTable(kakunin, "GYOUMU");
    case Part::Kirokubo: return db::findTable(project::RecordBookDatabase, project::RecordBookTable);
    }
    return nullptr;
}

// Example: building 0 floor 0 gives 298 and floor 1 gives 780; building 1 floor 0 gives 1076 and
// building 2 floor 0 gives 1409. These are 298 + 778 and 298 + 1111, matching kBuildingRowShift.
int floorBlockRow(int building, int floor)
{
    // Building 1's first block stands apart from its other five; the others are 37 rows apart.
    switch (building) {
    case 0: return floor == 0 ? 298 : 780 + 37 * (floor - 1);
    case 1: return 1076 + 37 * floor;
    default: return 1409 + 37 * floor;
    }
}

// ---------------------------------------------------------------------------------------

const QString& Fields::column(int i) const
{
    // The message counts from 1, so i = 2 with two columns reads "column 3 of the 2".
    if (i < 0 || i >= m_columns.size())
        throw std::logic_error(QStringLiteral("the composed value reads column %1 of the %2 it names")
                                   .arg(i + 1)
                                   .arg(m_columns.size())
                                   .toStdString());
    return m_columns[i];
}

QString Fields::text(int i) const
{
    return textValue(m_record, column(i));
}

qint64 Fields::num(int i) const
{
    return wholeValue(m_record, column(i));
}

QVariant Fields::value(int i) const
{
    return heldValue(m_record, column(i));
}

// These builders fill the entry in the order cell, columns, write kind, compose function; only
// composed sets a function.
Entry text(const QString& cell, const QString& column)
{
    return {cell, {column}, Write::Text, nullptr};
}

Entry number(const QString& cell, const QString& column)
{
    return {cell, {column}, Write::Number, nullptr};
}

Entry flag(const QString& cell, const QString& column)
{
    return {cell, {column}, Write::Flag, nullptr};
}

Entry held(const QString& cell, const QString& column)
{
    return {cell, {column}, Write::Held, nullptr};
}

Entry composed(const QString& cell, const QStringList& columns, Compose compose)
{
    return {cell, columns, Write::Composed, compose};
}

// Example: firstCell C10 with three columns gives C10, C11 and C12.
QList<Entry> textsDown(const QString& firstCell, const QStringList& columns)
{
    QList<Entry> out;
    xlsx::CellRef ref = xlsx::CellRef::fromA1(firstCell);
    for (const QString& column : columns) {
        out << text(ref.toA1(), column);
        ++ref.row;
    }
    return out;
}

// ---------------------------------------------------------------------------------------

const QList<Table>& CellMap()
{
    // The map is built once, on first use, by concatenating each routine's tables. Its order fixes
    // which write to a shared cell wins.
    static const QList<Table> map = [] {
        QList<Table> all;
        all << OutlineTables() << SiteTables() << BuildingTables() << FloorTables()
            << InspectionTables() << ConstructionNoticeTables() << FirePreventionTables()
            << AttorneyTables() << BusinessRecordTables() << RecordBookTables();
        return all;
    }();
    return map;
}

QList<Place> places(const Table& table)
{
    QList<Place> all;
    switch (table.layout) {
    case Layout::Once:
        all << Place{};
        break;
    case Layout::Buildings:
        for (int b = 0; b < project::BuildingSlots; ++b)
            all << Place{b, 0, 0, kBuildingRowShift[b]};
        break;
    case Layout::FloorSlots:
        for (int b = 0; b < project::BuildingSlots; ++b)
            for (int s = 0; s < project::FloorSlots; ++s)
                all << Place{b, s, 0, floorBlockRow(b, s) - floorBlockRow(0, 0)};
        break;
    case Layout::RecordBookItems:
        for (int i = 0; i < project::RecordBookItems; ++i)
            all << Place{0, 0, i, i};
        break;
    }
    // A last of -1 or one past the end is clamped to the final repetition, a negative first
    // becomes 0, and first beyond last yields no repetitions. Example: Buildings with first 1
    // writes only buildings 2 and 3.
    const int last = table.last < 0 ? int(all.size()) - 1 : std::min(table.last, int(all.size()) - 1);
    const int first = std::max(table.first, 0);
    return first <= last ? all.mid(first, last - first + 1) : QList<Place>{};
}

const db::Record& recordAt(const ProjectRecord& record, Part part, const Place& at)
{
    // A shared default record is returned where a repetition has no record, so the returned
    // reference stays valid after the call.
    static const db::Record none;
    switch (part) {
    case Part::Gaiyou: return record.GaiyouRecord;
    case Part::Shikichi: return record.ShikichiRecord;
    case Part::TatemonoBetu:
        return at.building < record.TatemonoBetuRecords.size() ? record.TatemonoBetuRecords[at.building]
                                                               : none;
    case Part::Kaibetu:
        // Both the building and floor indices are checked before indexing the nested lists.
        if (at.building < record.KaibetuRecords.size() && at.floor < record.KaibetuRecords[at.building].size())
            return record.KaibetuRecords[at.building][at.floor];
        return none;
    case Part::Kanryou: return record.KanryouRecord;
    case Part::Kouji: return record.KoujiRecord;
    case Part::Bouka: return record.BoukaRecord;
    case Part::Inin: return record.IninRecord;
    case Part::Gyoumu: return record.GyoumuRecord;
    case Part::Kirokubo:
        return at.item < record.KirokuboRecords.size() ? record.KirokuboRecords[at.item] : none;
    }
    return none;
}

void WriteTable(const Table& table, const ProjectRecord& record, xlsx::Sheet& sheet)
{
    // Writes proceed repetition by repetition; an exception stops the table partway, with earlier
    // cells already written.
    for (const Place& at : places(table)) {
        const db::Record& source = recordAt(record, table.part, at);
        for (const Entry& entry : table.entries)
            put(sheet, shifted(entry.cell, at.rowShift), valueOf(entry, source, at));
    }
}

void WriteRoutineTables(Routine routine, const ProjectRecord& record, xlsx::Sheet& sheet)
{
    // The whole map is scanned and only tables whose routine matches are written, in map order.
    for (const Table& table : CellMap())
        if (table.routine == routine)
            WriteTable(table, record, sheet);
}

QList<CellWrite> expand(const QList<Table>& map)
{
    QList<CellWrite> all;
    for (const Table& table : map)
        for (const Place& at : places(table))
            for (const Entry& entry : table.entries) {
                xlsx::CellRef ref = xlsx::CellRef::fromA1(entry.cell);
                // Pointers to the table and entry refer into map, so the result is only usable
                // while that list is alive and unchanged.
                QString cell = entry.cell; // an address that is none stays as written
                if (ref.isValid()) {
                    ref.row += at.rowShift;
                    cell = ref.toA1();
                }
                all << CellWrite{cell, &table, &entry, at};
            }
    return all;
}

// ---------------------------------------------------------------------------------------

const QList<WrittenTwice>& CellsWrittenTwice()
{
    static const QList<WrittenTwice> list = [] {
        // Each floor block's name cell is two rows below its first row. Example: building 0 slot 0
        // gives C300.
        QStringList floorNames;
        for (int b = 0; b < project::BuildingSlots; ++b)
            for (int s = 0; s < project::FloorSlots; ++s)
                floorNames << QStringLiteral("C%1").arg(floorBlockRow(b, s) + 2);
        return QList<WrittenTwice>{
            {QStringLiteral("the owner's block, replaced by the contracting party"),
             {"J43", "J44", "J45", "J46", "J47"}, Routine::Outline, Routine::BusinessRecord},
            {QStringLiteral("the owner's block on the business record, replaced by the contracting party"),
             {"E557", "E558", "E559", "E560", "E561"}, Routine::Outline, Routine::BusinessRecord},
            {QStringLiteral("the site's total floor area, replaced by the inspected floor area "
                            "(the site's value stays in F128)"),
             {"G128"}, Routine::Site, Routine::Inspection},
            {QStringLiteral("the floor name at the head of every floor block: the building's name "
                            "for the floor first, the floor's own name last"),
             floorNames, Routine::Building, Routine::Floor},
        };
    }();
    return list;
}

const QStringList& CellsFilledByTemplate()
{
    // I215 ... I1327: the numeric floor counts of buildings 1-3 (the building cells raise
    // I215 and I216 to the greatest of them); row 601: the column totals of the cost table
    // and their caption.
    static const QStringList cells{"I215", "I216", "I993", "I994", "I1326", "I1327",
                                   "C601", "E601", "G601", "I601"};
    return cells;
}

const QList<Awaiting>& CellsAwaitingTheirRoutine()
{
    // No cells await a routine; the list is empty.
    static const QList<Awaiting> list{};
    return list;
}

} // namespace cellmap
