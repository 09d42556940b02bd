#pragma once
// The one check of the output's cell map: every column an entry names is declared, no
// cell is written twice but those written twice on purpose, and every cell of the data
// sheet that a formula of the template reads is written by an entry or filled by the
// template. It returns the problems found, one readable line each (empty: the map is sound).

#include "output/cellmap.h"
#include "platform/xlsx.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace mapcheck {

// Row-then-column order for readable problem lists.
inline bool cellBefore(const QString& a, const QString& b)
{
    const xlsx::CellRef x = xlsx::CellRef::fromA1(a), y = xlsx::CellRef::fromA1(b);
    return x.row != y.row ? x.row < y.row : x.column < y.column;
}

// Adds the cells of "C5" or "E595:E600" to out; false for a range too large to be meant.
inline bool addCells(QSet<QString>& out, const QString& from, const QString& to)
{
    const xlsx::CellRef a = xlsx::CellRef::fromA1(from);
    const xlsx::CellRef b = to.isEmpty() ? a : xlsx::CellRef::fromA1(to);
    if (!a.isValid() || !b.isValid())
        return true;
    const int r1 = std::min(a.row, b.row), r2 = std::max(a.row, b.row);
    const int c1 = std::min(a.column, b.column), c2 = std::max(a.column, b.column);
    if (qint64(r2 - r1 + 1) * (c2 - c1 + 1) > 10000)
        return false;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            out.insert(xlsx::CellRef{r, c}.toA1());
    return true;
}

// The data-sheet cells that one formula reads. Other sheets name the data sheet
// ('データ入力１'!C40); the data sheet's own formulas name its cells alone (G215).
inline QSet<QString> formulaReads(const QString& formula, bool onDataSheet, QStringList* problems)
{
    static const QRegularExpression strings(QStringLiteral("\"(?:[^\"]|\"\")*\""));
    static const QRegularExpression qualified(QStringLiteral(
        "(?:'((?:[^']|'')+)'|([^\\s'!(),;=+\\-*/&<>:^\"]+))!\\$?([A-Z]{1,3})\\$?([0-9]+)"
        "(?::\\$?([A-Z]{1,3})\\$?([0-9]+))?"));
    static const QRegularExpression plain(QStringLiteral(
        "(?<![A-Za-z0-9_.$!'])\\$?([A-Z]{1,3})\\$?([0-9]+)(?::\\$?([A-Z]{1,3})\\$?([0-9]+))?"
        "(?![A-Za-z0-9_(!])"));
    QString f = formula;
    f.replace(strings, QStringLiteral("\"\""));
    QSet<QString> out;
    QString rest = f;
    for (auto it = qualified.globalMatch(f); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString sheet = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1).replace("''", "'");
        rest.replace(m.captured(0), QStringLiteral(" "));
        if (sheet != cellmap::DataSheetName)
            continue;
        const QString to = m.captured(5).isEmpty() ? QString() : m.captured(5) + m.captured(6);
        if (!addCells(out, m.captured(3) + m.captured(4), to) && problems)
            *problems << QStringLiteral("the range %1 of a formula is too large to check").arg(m.captured(0));
    }
    if (onDataSheet)
        for (auto it = plain.globalMatch(rest); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString to = m.captured(3).isEmpty() ? QString() : m.captured(3) + m.captured(4);
            if (!addCells(out, m.captured(1) + m.captured(2), to) && problems)
                *problems << QStringLiteral("the range %1 of a formula is too large to check").arg(m.captured(0));
        }
    return out;
}

// Every data-sheet cell that a formula of the workbook reads, on any sheet.
inline QSet<QString> dataSheetReads(xlsx::Workbook& book, QStringList* problems = nullptr)
{
    QSet<QString> out;
    for (const QString& name : book.sheetNames()) {
        xlsx::Sheet* sheet = book.sheet(name);
        for (const QString& a1 : sheet->usedCells()) {
            const QString formula = sheet->cell(a1).formula;
            if (!formula.isEmpty())
                out.unite(formulaReads(formula, name == cellmap::DataSheetName, problems));
        }
    }
    return out;
}

inline QString describe(const cellmap::CellWrite& w)
{
    const QString what = w.entry->write == cellmap::Write::Composed
        ? QStringLiteral("a composed value")
        : w.entry->columns.value(0);
    return QStringLiteral("%1 (%2)").arg(cellmap::routineName(w.table->routine), what);
}

inline QStringList checkCellMap(const QList<cellmap::Table>& map, const QSet<QString>& templateReads,
                                const QList<cellmap::WrittenTwice>& twice = cellmap::CellsWrittenTwice(),
                                const QStringList& filledByTemplate = cellmap::CellsFilledByTemplate(),
                                const QList<cellmap::Awaiting>& awaiting = cellmap::CellsAwaitingTheirRoutine())
{
    using namespace cellmap;
    QStringList problems;

    // 1. Every entry names a cell and declared columns.
    for (const Table& table : map) {
        const db::TableDef* def = partTable(table.part);
        const QString routine = routineName(table.routine);
        for (const Entry& e : table.entries) {
            const QString where = routine + QLatin1Char(' ') + e.cell;
            if (xlsx::CellRef::fromA1(e.cell).toA1() != e.cell)
                problems << where + QStringLiteral(": not a cell address");
            if (!def) {
                problems << where + QStringLiteral(": the part's table is not declared");
                continue;
            }
            if (e.write == Write::Composed ? !e.compose : e.columns.size() != 1)
                problems << where + QStringLiteral(": a plain entry names one column, a composed one its function");
            bool declared = true;
            for (const QString& column : e.columns) {
                const db::Column* c = def->column(column);
                if (!c)
                    problems << where + QStringLiteral(": %1 has no column %2").arg(def->name, column);
                else if (e.write == Write::Flag && !c->isWhole())
                    problems << where + QStringLiteral(": %1.%2 is no check box or option").arg(def->name, column);
                declared = declared && c;
            }
            // A composed value must be made from an empty row in every repetition, reading
            // only the columns it names.
            if (e.write == Write::Composed && e.compose && declared) {
                const db::Record empty(*def);
                for (const Place& at : places(table)) {
                    try {
                        e.compose(Fields(empty, e.columns, at));
                    } catch (const std::exception& x) {
                        problems << where + QStringLiteral(": ") + QString::fromUtf8(x.what());
                        break;
                    }
                }
            }
        }
    }

    // 2. One write per cell, but for the cells written twice on purpose.
    const QList<CellWrite> writes = expand(map);
    QMap<QString, QList<CellWrite>> byCell;
    for (const CellWrite& w : writes)
        byCell[w.cell] << w;
    for (auto it = byCell.cbegin(); it != byCell.cend(); ++it) {
        const QList<CellWrite>& ws = it.value();
        if (ws.size() < 2)
            continue;
        const WrittenTwice* listed = nullptr;
        for (const WrittenTwice& t : twice)
            if (t.cells.contains(it.key()))
                listed = &t;
        if (listed && ws.size() == 2 && ws[0].table->routine == listed->first &&
            ws[1].table->routine == listed->later)
            continue;
        QStringList by;
        for (const CellWrite& w : ws)
            by << describe(w);
        QString line = QStringLiteral("%1 is written by %2").arg(it.key(), by.join(QStringLiteral(", then ")));
        if (listed)
            line += QStringLiteral("; it is listed as written by %1, then %2")
                        .arg(routineName(listed->first), routineName(listed->later));
        problems << line;
    }

    // 3. What the template reads is written or filled by the template; what the template
    // fills is left to it; a cell awaits its routine only while that routine does not
    // write it and a form reads it.
    QMap<QString, Routine> awaited;
    for (const Awaiting& a : awaiting)
        for (const QString& cell : a.cells)
            awaited.insert(cell, a.routine);
    QStringList unwritten;
    for (const QString& cell : templateReads)
        if (!byCell.contains(cell) && !filledByTemplate.contains(cell) && !awaited.contains(cell))
            unwritten << cell;
    std::sort(unwritten.begin(), unwritten.end(), cellBefore);
    for (const QString& cell : unwritten)
        problems << QStringLiteral("the template reads %1!%2, which no entry writes").arg(DataSheetName, cell);
    for (const QString& cell : filledByTemplate)
        if (byCell.contains(cell))
            problems << QStringLiteral("%1 is filled by the template but written by %2")
                            .arg(cell, describe(byCell.value(cell).first()));
    for (auto it = awaited.cbegin(); it != awaited.cend(); ++it) {
        if (byCell.contains(it.key()))
            problems << QStringLiteral("%1 is written by %2 now: take it off the cells awaiting their routine")
                            .arg(it.key(), describe(byCell.value(it.key()).first()));
        else if (!templateReads.contains(it.key()))
            problems << QStringLiteral("%1 awaits %2, but no form of the template reads it")
                            .arg(it.key(), routineName(it.value()));
    }
    return problems;
}

} // namespace mapcheck
