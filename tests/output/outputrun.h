#pragma once
// Runs the output on the fixture project after storing values into its rows, the way a
// user gets there: the values are saved in the project's SQLite file, the project is
// loaded again (as the main window does before every output), the output writes the
// workbook, and the test reads the data sheet back with the workbook layer.

#include "outputfixture.h"

#include "platform/prompt.h"
#include "project/projectstore.h"

#include <memory>

namespace fixture {

// The project's row of GAIYOU, SHIKICHI, KANRYOU, or building b's row of TATEMONOBETU.
inline const db::Record& rowOf(const ProjectRecord& r, const QString& table, int building = 0)
{
    if (table == QLatin1String("GAIYOU"))
        return r.GaiyouRecord;
    if (table == QLatin1String("SHIKICHI"))
        return r.ShikichiRecord;
    if (table == QLatin1String("KANRYOU"))
        return r.KanryouRecord;
    if (table == QLatin1String("TATEMONOBETU"))
        return r.TatemonoBetuRecords.at(building);
    qFatal("no row of %s in the fixture", qPrintable(table));
}

// Stores the values into the row and loads the project again; false when either fails.
inline bool store(OutputFixture& f, const QString& table, const QVariantMap& values, int building = 0)
{
    const db::Record& row = rowOf(f.ctx().project.record, table, building);
    if (db::Database("kakunin").update(table, row.num("ID"), values) != 1)
        return false;
    const int buildings = f.ctx().project.BuildingCount;
    const bool loaded = LoadProjectRecord(f.ctx().project, f.ctx().project.CurrentProjectKey.B_ID) == 0;
    f.ctx().project.BuildingCount = buildings;
    return loaded;
}

// Runs the output of the form 確認申請 and opens the workbook it wrote; nullptr when the
// output asked anything (it failed).
inline std::unique_ptr<xlsx::Workbook> output(OutputFixture& f, int kind = 0)
{
    Prompt::reset();
    OutputApplication(f.ctx(), kind);
    if (!Prompt::asked().isEmpty()) {
        qWarning("the output asked: %s", qPrintable(Prompt::last().text));
        return nullptr;
    }
    return xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
}

// What a data-sheet cell holds as text ("" for an empty cell); a number reads as "#number".
inline QString textIn(xlsx::Workbook& book, const QString& a1)
{
    const xlsx::CellValue v = book.requireSheet(cellmap::DataSheetName).cell(a1);
    switch (v.type) {
    case xlsx::CellValue::Empty: return QString("");
    case xlsx::CellValue::Text: return v.text;
    default: return QStringLiteral("#") + QString::number(v.number);
    }
}

} // namespace fixture
