#pragma once
// A project ready for output: a temporary application folder with the shipped template and
// a project in ctx.project whose every text column holds a value of its own, and an opener
// that records what would be shown. The values the data sheet must hold are read through
// the output's own cell map (output/cellmap.h), not through a copy of it.

#include "support/testapp.h"

#include "output/cellmap.h"
#include "output/datasheetcells.h"
#include "output/outputapplication.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/xlsx.h"
#include "project/projectstore.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <optional>

namespace fixture {

// A file of the source tree.
inline QString sourceFile(const QString& relative)
{
    return QDir(qEnvironmentVariable("MILTEA_SOURCE_DIR")).filePath(relative);
}

// The sheets of the template source that take their styles from the cell lists.
inline QStringList listStyledSheets()
{
    QFile f(sourceFile("tools/template/application.tmpl"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    QString sheet;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line.startsWith('[') && line.trimmed().endsWith(']'))
            sheet = line.mid(1, line.lastIndexOf(']') - 1);
        else if (line.trimmed() == QLatin1String("liststyles"))
            out << sheet;
    }
    return out;
}

// The owner-and-building values of the test project, column -> text.
inline QList<QPair<QString, QString>> ownerValues()
{
    return {{"Kouji", "山田邸新築工事"},
            {"Buken", "山田ハイツ"},
            {"Furi1", "ヤマダテイ"},
            {"Furi2", "ヤマダ　タロウ"},
            {"Name7", "山田　太郎"},
            {"Post6", "100-0001"},
            {"Addr6", "東京都千代田区千代田１－１"},
            {"Tel4", "03-1234-5678"},
            {"Shu1", "個人"},
            {"Shu2", " 不動産業 "},
            {"Kin1", "12"}};
}

// Floor counts (above ground, basement) of buildings 1-3: building 1 uses three of its
// six floor slots, building 2 four, building 3 none.
inline const QList<QPair<QString, QString>>& floorCounts()
{
    static const QList<QPair<QString, QString>> counts{{"2", "1"}, {"4", ""}, {"", ""}};
    return counts;
}

inline QString shippedTemplate()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("確認申請.xlsx"));
}

// Every record of a project, with the number of the row within its table (1, 2, ...).
inline QList<QPair<db::Record*, int>> allRecords(ProjectRecord& r)
{
    QList<QPair<db::Record*, int>> out;
    for (db::Record* one : {&r.GaiyouRecord, &r.ShikichiRecord, &r.KanryouRecord, &r.KoujiRecord,
                            &r.BoukaRecord, &r.IninRecord, &r.GyoumuRecord})
        out << qMakePair(one, 1);
    for (int b = 0; b < r.TatemonoBetuRecords.size(); ++b)
        out << qMakePair(&r.TatemonoBetuRecords[b], b + 1);
    for (int b = 0; b < r.KaibetuRecords.size(); ++b)
        for (int s = 0; s < r.KaibetuRecords[b].size(); ++s)
            out << qMakePair(&r.KaibetuRecords[b][s], b * 6 + s + 1);
    for (int i = 0; i < r.KirokuboRecords.size(); ++i)
        out << qMakePair(&r.KirokuboRecords[i], i + 1);
    return out;
}

// What one cell of the data sheet must hold.
struct Expected {
    xlsx::CellValue::Type type = xlsx::CellValue::Empty;
    QString text;
    double number = 0;
};

// Every cell the cell map writes, with the value its last write puts there when that is
// a plain entry (a column as held); a composed value is checked by its routine's tests.
inline QMap<QString, std::optional<Expected>> mappedCells(const ProjectRecord& record)
{
    using namespace cellmap;
    QMap<QString, std::optional<Expected>> out;
    for (const CellWrite& w : expand(CellMap())) {
        const db::Record& source = recordAt(record, w.table->part, w.at);
        const QString column = w.entry->columns.value(0);
        std::optional<Expected> e;
        if (!source.isValid() && w.entry->write != Write::Composed) {
            // no row: texts "" and numbers 0
            e = w.entry->write == Write::Number || w.entry->write == Write::Flag
                ? Expected{xlsx::CellValue::Number} : Expected{};
            out.insert(w.cell, e);
            continue;
        }
        switch (w.entry->write) {
        case Write::Text:
            e = Expected{xlsx::CellValue::Text, source.text(column)};
            break;
        case Write::Number:
        case Write::Flag:
            e = Expected{xlsx::CellValue::Number, {}, double(source.num(column))};
            break;
        case Write::Held: {
            const QVariant v = source.get(column);
            if (v.isNull() || !v.isValid())
                e = Expected{};
            else if (source.def()->column(column)->isText())
                e = Expected{xlsx::CellValue::Text, v.toString()};
            else
                e = Expected{xlsx::CellValue::Number, {}, v.toDouble()};
            break;
        }
        case Write::Composed:
            break;
        }
        if (e && e->type == xlsx::CellValue::Text && e->text.isEmpty())
            e->type = xlsx::CellValue::Empty; // "" leaves the cell empty
        out.insert(w.cell, e);
    }
    // The building cells empty the floor counts of the buildings the site does not have and
    // raise I215/I216 to the greatest count: their own tests check these cells.
    for (const char* cell : {"G993", "G994", "G1326", "G1327", "I215", "I216"})
        out.insert(QString::fromLatin1(cell), std::nullopt);
    return out;
}

struct OutputFixture {
    TestApp app;
    QStringList opened;
    int loadedBuildingCount = 0; // as the load read it from SHIKICHI.Tou1

    explicit OutputFixture(int buildings = 1, bool withTemplate = true)
    {
        if (withTemplate)
            QFile::copy(shippedTemplate(), app.path(QStringLiteral("確認申請.xlsx")));
        SetWorkbookOpener([this](const QString& path, QString*) {
            opened << path;
            return true;
        });
        // A project made and loaded the way the main window does before an output; the
        // first load makes its record book.
        db::Database kakunin("kakunin");
        ProjectRecord rows;
        const qint64 key = NewProjectRows(kakunin, rows, 1, QString());
        if (LoadProjectRecord(app.ctx().project, key) != 0)
            qFatal("the test project does not load");
        // Every text column of every row holds a value of its own ...
        for (const auto& [record, n] : allRecords(app.ctx().project.record)) {
            QVariantMap values;
            for (const db::Column& c : record->def()->columns)
                if (c.isText())
                    values.insert(c.name, QStringLiteral("%1・%2・%3").arg(record->def()->name, c.name).arg(n));
            if (!values.isEmpty())
                db::Database(record->def()->database).update(record->def()->name, record->num("ID"), values);
        }
        // ... but for the owner's, the building count and the floor counts.
        QVariantMap owner;
        for (const auto& [column, value] : ownerValues())
            owner.insert(column, value);
        kakunin.update("GAIYOU", key, owner);
        const ProjectRecord& loaded = app.ctx().project.record;
        kakunin.update("SHIKICHI", loaded.ShikichiRecord.num("ID"), {{"Tou1", QString::number(buildings)}});
        for (int b = 0; b < 3; ++b)
            kakunin.update("TATEMONOBETU", loaded.TatemonoBetuRecords[b].num("ID"),
                           {{"Kai30", floorCounts()[b].first}, {"Kai31", floorCounts()[b].second}});
        if (LoadProjectRecord(app.ctx().project, key) != 0)
            qFatal("the test project does not load");
        loadedBuildingCount = app.ctx().project.BuildingCount;
        // a count the main window cannot store is set directly
        app.ctx().project.BuildingCount = buildings;
    }
    ~OutputFixture() { SetWorkbookOpener({}); }

    AppContext& ctx() { return app.ctx(); }
    QString value(const QString& column) const
    {
        for (const auto& [c, v] : ownerValues())
            if (c == column)
                return v;
        return {};
    }
    // The output workbooks and stray files in the application folder.
    QStringList outputFiles() const
    {
        QStringList out;
        for (const QString& f : QDir(app.folder()).entryList(QDir::Files | QDir::Hidden))
            if (f != QStringLiteral("確認申請.xlsx") && !f.contains(QLatin1String(".db")) &&
                f != QLatin1String("e-mail.log"))
                out << f;
        return out;
    }
};

// Runs the output; the workbook written, or nullptr when the output asked anything (its
// words are warned) or wrote nothing.
inline std::unique_ptr<xlsx::Workbook> runOutput(OutputFixture& f)
{
    OutputApplication(f.ctx(), 0);
    if (!Prompt::asked().isEmpty()) {
        qWarning("%s", qPrintable(Prompt::last().text));
        return nullptr;
    }
    return xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
}

} // namespace fixture
