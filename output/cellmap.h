#pragma once
// The cell map of the data sheet "データ入力１": which value of the project goes into which
// cell. Each routine of the output (WriteOutlineCells ... WriteRecordBookCells) is one or
// more tables of entries; one writer writes every table.
//
// An entry names a cell, the column of the table's record part that goes there and how it
// is written (text as held, a whole number, a check-box or option state, an amount as
// held), or a composed value: a small named function that builds the cell's value from the
// columns the entry lists. Every column an entry reads is named in the entry, so that one
// check (tests/output/tst_cellmap.cpp) finds a column name typed wrong before a user does.
//
// A table is written once, or repeated over the buildings (rows +778 and +1111), over the
// 18 floor blocks or over the 90 record-book rows; its addresses are those of the first
// repetition (building 1, floor slot 0, item 1), and each repetition reads its own record.

#include "project/projectstate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace xlsx {
class Sheet;
}

namespace cellmap {

inline const QString DataSheetName = QStringLiteral("データ入力１");

// The routines of the output, in the order the output runs them.
enum class Routine {
    Outline,
    Site,
    Building,
    Floor,
    Inspection,
    ConstructionNotice,
    FirePrevention,
    Attorney,
    BusinessRecord,
    RecordBook,
};
QString routineName(Routine routine); // "WriteOutlineCells", ...

// The part of the project a table reads.
enum class Part { Gaiyou, Shikichi, TatemonoBetu, Kaibetu, Kanryou, Kouji, Bouka, Inin, Gyoumu, Kirokubo };
// The declaration of the part's table; nullptr when it is not declared.
const db::TableDef* partTable(Part part);

// How a table repeats.
enum class Layout {
    Once,            // building 1, floor slot 0, item 1 where the part has several
    Buildings,       // buildings 1-3: rows +0, +778, +1111
    FloorSlots,      // the 18 floor blocks, building by building, slot by slot
    RecordBookItems, // the 90 record-book items, one row each
};

// One repetition of a table: which building, floor slot and record-book item it reads, and
// how far below the table's addresses it writes.
struct Place {
    int building = 0; // 0..2
    int floor = 0;    // floor slot 0..5
    int item = 0;     // record-book item 0..89
    int rowShift = 0;
};

// The first row of the floor block of a building (0..2) and floor slot (0..5).
int floorBlockRow(int building, int floor);

enum class Write {
    Text,     // the column's text exactly as held
    Number,   // the column read as a whole number, written as a number (0: no number)
    Flag,     // a check-box or option column's state, written as the number held
    Held,     // an amount as held: a number as a number, a text as text, Null empties the cell
    Composed, // the value of the entry's compose function
};

// What a compose function reads: the values of the entry's columns, in the entry's order,
// from the record of one repetition. Reading past the columns the entry names throws.
class Fields {
public:
    Fields(const db::Record& record, const QStringList& columns, const Place& at)
        : m_record(record), m_columns(columns), m_at(at) {}
    QString text(int i) const;   // "" where the project has no row
    qint64 num(int i) const;     // 0 where the project has no row or no number
    QVariant value(int i) const; // the value as held; invalid for Null or no row
    int size() const { return int(m_columns.size()); }
    const Place& at() const { return m_at; }

private:
    const QString& column(int i) const; // throws std::logic_error past the entry's columns
    const db::Record& m_record;
    const QStringList& m_columns;
    const Place& m_at;
};

// A composed value: a QString is written as text, a number as a number, an invalid
// QVariant empties the cell.
using Compose = QVariant (*)(const Fields& fields);

struct Entry {
    QString cell;        // A1 address in the table's first repetition
    QStringList columns; // the column written; for a composed value, the columns it reads
    Write write = Write::Text;
    Compose compose = nullptr;
};

Entry text(const QString& cell, const QString& column);
Entry number(const QString& cell, const QString& column);
Entry flag(const QString& cell, const QString& column);
Entry held(const QString& cell, const QString& column);
Entry composed(const QString& cell, const QStringList& columns, Compose compose);
// Text entries down one column from firstCell: the i-th column in the i-th row.
QList<Entry> textsDown(const QString& firstCell, const QStringList& columns);

struct Table {
    Routine routine = Routine::Outline;
    Part part = Part::Gaiyou;
    Layout layout = Layout::Once;
    QList<Entry> entries;
    // The repetitions written, counted from 0 (Buildings from 1: buildings 2 and 3 only);
    // last -1 runs to the layout's last repetition.
    int first = 0;
    int last = -1;
};

// The whole map, routine by routine in the order the output writes them.
const QList<Table>& CellMap();

// The repetitions of a table, in the order written.
QList<Place> places(const Table& table);

// The record a repetition reads; an empty record where the project has none.
const db::Record& recordAt(const ProjectRecord& record, Part part, const Place& at);

// Writes every entry of a table, repetition by repetition. A column the record does not
// have throws std::logic_error; a workbook fault throws xlsx::Error.
void WriteTable(const Table& table, const ProjectRecord& record, xlsx::Sheet& sheet);
// Writes the tables of one routine, in map order.
void WriteRoutineTables(Routine routine, const ProjectRecord& record, xlsx::Sheet& sheet);

// One write of the map: an entry in one repetition, at its cell.
struct CellWrite {
    QString cell;
    const Table* table = nullptr;
    const Entry* entry = nullptr;
    Place at;
};
// Every write of a map in the order they happen (the later write to a cell stays).
QList<CellWrite> expand(const QList<Table>& map);

// ---------------------------------------------------------------------------------------
// What the data sheet holds besides the map's single writes.

// Cells that two routines write on purpose; the later routine's value stays.
struct WrittenTwice {
    QString name;
    QStringList cells;
    Routine first;
    Routine later;
};
const QList<WrittenTwice>& CellsWrittenTwice();

// Cells the template fills itself (formulas and captions of the data sheet); no entry
// writes them.
const QStringList& CellsFilledByTemplate();

// Cells that a form of the template reads and whose routine does not write them yet.
struct Awaiting {
    Routine routine;
    QStringList cells;
};
const QList<Awaiting>& CellsAwaitingTheirRoutine();

} // namespace cellmap
