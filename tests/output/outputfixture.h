#pragma once
// A project ready for output: a temporary application folder with the shipped template and
// a project in ctx.project, and an opener that records what would be shown.

#include "support/testapp.h"

#include "output/outputapplication.h"
#include "platform/appfolder.h"
#include "platform/database.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace fixture {

// The GAIYOU columns the output reads, for when the project tables are not declared.
inline const db::TableDef& gaiyouTable()
{
    if (const db::TableDef* t = db::findTable("kakunin", "GAIYOU"))
        return *t;
    static const db::TableDef local{
        "kakunin", "GAIYOU",
        [] {
            QList<db::Column> cols{{"ID", db::Kind::AutoId}, {"B_ID", db::Kind::Long}};
            for (const char* c : {"Name1", "Kyu1", "Tiji1", "Gou1", "Post1", "Addr1", "Tel1", "Fax1",
                                  "Name2", "Kyu2", "Tiji2", "Gou2", "Name3", "Kyu3", "Tiji3", "Gou3",
                                  "Post3", "Addr3", "Name4", "Kyu4", "Tiji4", "Gou4", "Post4", "Addr4",
                                  "Tel2", "Name5", "Kyu5", "Tiji5", "Gou5", "Name6", "Kyu6", "Tiji6",
                                  "Gou6", "Post5", "Addr5", "Tel3", "Kouji", "Buken", "Furi1", "Furi2",
                                  "Name7", "Post6", "Addr6", "Tel4", "Shu1", "Shu2", "Kin1", "Name9",
                                  "Name10", "Kyoka1", "Toku1", "Gou7", "Post8", "Addr8", "Tel6",
                                  "Name11", "Name12", "Name13", "Post9", "Addr9", "Tel7", "Date1",
                                  "Iken", "Bikou"})
                cols << db::Column{c, db::Kind::Text};
            return cols;
        }(),
        false};
    return local;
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

    explicit OutputFixture(int buildings = 1, bool withTemplate = true)
    {
        if (withTemplate)
            QFile::copy(shippedTemplate(), app.path(QStringLiteral("確認申請.xlsx")));
        SetWorkbookOpener([this](const QString& path, QString*) {
            opened << path;
            return true;
        });
        ProjectState& p = app.ctx().project;
        p.CurrentProjectKey.B_ID = 7;
        p.CurrentProjectKey.ID = 7;
        p.BuildingCount = buildings;
        p.record.GaiyouRecord = db::Record(gaiyouTable());
        for (const auto& [column, value] : ownerValues())
            p.record.GaiyouRecord.set(column, value);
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
