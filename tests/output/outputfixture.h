#pragma once
// A project ready for output: a temporary application folder with the shipped template and
// a project in ctx.project, and an opener that records what would be shown.

#include "support/testapp.h"

#include "output/outputapplication.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "project/projectstore.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace fixture {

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

// The data-sheet cells the output writes for the owner and building, cell -> column.
inline QMap<QString, QString> ownerCells()
{
    QMap<QString, QString> m{{"C39", "Kouji"}, {"C40", "Buken"}, {"C41", "Furi1"},
                             {"F48", "Shu1"},  {"D416", "Shu1"}, {"F50", "Shu2"},
                             {"E55", "Kin1"}};
    const QStringList owner{"Furi2", "Name7", "Post6", "Addr6", "Tel4"};
    for (int i = 0; i < owner.size(); ++i) {
        m.insert(QStringLiteral("D%1").arg(43 + i), owner[i]);
        m.insert(QStringLiteral("J%1").arg(43 + i), owner[i]);
        m.insert(QStringLiteral("E%1").arg(557 + i), owner[i]);
    }
    return m;
}

inline QString shippedTemplate()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("確認申請.xlsx"));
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
        // A project made and loaded the way the main window does before an output.
        db::Database kakunin("kakunin");
        ProjectRecord rows;
        const qint64 key = NewProjectRows(kakunin, rows, 1, QString());
        QVariantMap owner;
        for (const auto& [column, value] : ownerValues())
            owner.insert(column, value);
        kakunin.update("GAIYOU", key, owner);
        kakunin.update("SHIKICHI", rows.ShikichiRecord.num("ID"),
                       {{"Tou1", QString::number(buildings)}});
        if (LoadProjectRecord(app.ctx(), key) != 0)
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

} // namespace fixture
