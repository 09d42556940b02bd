// Column declarations of the project tables (kakunin) and of the record-book table
// (anotheroption). Text columns default to "" and whole numbers to 0, so that a new
// project's rows hold no Null; the amounts of GYOUMU keep a Null they are given.
//
// Kinds: a check box is a whole number 0/1 (Long), an option button a Boolean stored -1/0,
// everything typed (numbers, dates and amounts included) is text kept as typed.
#include "project/projecttables.h"

#include "platform/database.h"

#include <initializer_list>
#include <stdexcept>

using db::Column;
using db::Kind;
using db::TableDef;
using db::TableRegistrar;

namespace {

class Columns {
public:
    // ID (AutoNumber) and B_ID, the project's key.
    Columns& keys()
    {
        m_list << Column{"ID", Kind::AutoId} << Column{"B_ID", Kind::Long};
        return *this;
    }
    Columns& text(std::initializer_list<const char*> names) { return add(names, Kind::Text); }
    Columns& whole(std::initializer_list<const char*> names) { return add(names, Kind::Long); }
    Columns& option(std::initializer_list<const char*> names) { return add(names, Kind::Boolean); }
    // prefix + n + suffix for n = from..to
    Columns& text(const QString& prefix, int from, int to, const QString& suffix = {})
    {
        return range(prefix, from, to, suffix, Kind::Text);
    }
    Columns& whole(const QString& prefix, int from, int to, const QString& suffix = {})
    {
        return range(prefix, from, to, suffix, Kind::Long);
    }
    Columns& integer(const QString& prefix, int from, int to)
    {
        return range(prefix, from, to, {}, Kind::Integer);
    }
    // A text column that keeps a stored Null (new rows still get "").
    Columns& nullableText(const QString& name)
    {
        m_list << Column{name, Kind::Text, QString(""), true};
        return *this;
    }
    QList<Column> list() const { return m_list; }

private:
    Columns& add(std::initializer_list<const char*> names, Kind kind)
    {
        for (const char* n : names)
            m_list << Column{QString::fromLatin1(n), kind};
        return *this;
    }
    Columns& range(const QString& prefix, int from, int to, const QString& suffix, Kind kind)
    {
        for (int n = from; n <= to; ++n)
            m_list << Column{prefix + QString::number(n) + suffix, kind};
        return *this;
    }
    QList<Column> m_list;
};

// The project's key in GAIYOU, which every part and the record book name their project by.
db::Reference projectKey(const QString& column)
{
    return {column, project::ProjectDatabase, "GAIYOU", "B_ID"};
}

// Every part of a project is read, saved and deleted by the project's key.
TableDef kakunin(const QString& name, const Columns& columns)
{
    TableDef def{project::ProjectDatabase, name, columns.list(), false, {{"B_ID"}}};
    if (name != QLatin1String("GAIYOU"))
        def.references << projectKey("B_ID");
    return def;
}

// The project itself: keys, folder, the main window's eleven owner fields, the parties of
// the outline sheet and the photo folder.
TableDef gaiyou()
{
    Columns c;
    c.keys().whole({"FLD"});
    c.text({"Kouji", "Buken", "Furi1", "Furi2", "Name7", "Post6", "Addr6", "Tel4", "Shu1", "Shu2",
            "Kin1"});
    c.text({"Name2", "Kyu2", "Tiji2", "Gou2", "Name1", "Kyu1", "Tiji1", "Gou1", "Post1", "Addr1",
            "Tel1", "Fax1", "Name3", "Kyu3", "Tiji3", "Gou3", "Post4", "Addr4", "Name4", "Tel2",
            "Kyu4", "Tiji4", "Gou4", "Post3", "Addr3", "Name5", "Kyu5", "Tiji5", "Gou5", "Name6",
            "Kyu6", "Tiji6", "Gou6", "Post5", "Addr5", "Tel3", "Name9", "Name10", "Kyoka1", "Toku1",
            "Gou7", "Post8", "Addr8", "Tel6", "Name11", "Name12", "Name13", "Post9", "Addr9",
            "Tel7", "Date1", "Iken", "Bikou"});
    c.text({"PHOTO_FLD"});
    TableDef def = kakunin("GAIYOU", c);
    def.lookups << QStringList{"FLD"}; // a folder lists its projects
    def.references << db::Reference{"FLD", "saledata", "KentikuNusiFlder", "F_ID"};
    return def;
}

// The site and its zoning, areas, uses, work kinds, heights, dates and period.
TableDef shikichi()
{
    Columns c;
    c.keys().text({"Tiban", "Jdisp"}).whole("Tosi", 1, 6).whole("Bou", 1, 3).text({"Sonota1"});
    c.text("Size", 1, 16).text("Par", 1, 8).text({"Size17", "Size18", "Par9", "Par10"});
    c.text({"Kubun", "KubunDisp", "Youto"});
    c.whole({"Shubetu1"}).whole("shubetu", 2, 7);
    c.text({"Men1", "Men2", "Men3", "Par11"}).text("Men", 4, 19).text({"Par12"});
    c.text({"Tou1", "Tou2", "Kin1", "Taka1", "Taka2"}).text("Kai", 1, 4).text({"Zou1", "Zou2"});
    c.whole({"Umu1", "Umu2", "Kubun10", "Kubun11", "Kubun12"});
    c.text({"Kyoka10", "Day1", "Day2", "KoujiKikan", "Dai1", "Day3", "Koutei1", "Dai2", "Day4",
            "Koutei2", "Dai3", "Day5", "Koutei3", "Jikou10", "Bikou10"});
    return kakunin("SHIKICHI", c);
}

// One row per possible building (three per project).
TableDef tatemonoBetu()
{
    Columns c;
    c.keys();
    for (int n = 30; n <= 34; ++n) // main-use lines: code, category name, concrete use
        c.text("Kubun", n, n).text("KubunDisp", n, n).text("Youto", n, n);
    c.whole("shubetu", 31, 37).text({"Zou31", "Zou32"}).whole("Taika", 30, 36);
    c.text("Kai", 30, 33).text({"Takasa30", "Takasa31"}).whole("Setu", 1, 5).text({"Setubi40"});
    c.whole({"Umu40", "Umu41"}).text("Tokurei", 40, 42).text("Kai", 40, 45);
    // floor-area table, column by column: applied part, other part, line total
    for (int first : {40, 41, 42})
        for (int line = 0; line < 6; ++line)
            c.text("Men", first + 3 * line, first + 3 * line);
    c.text({"Men58", "Men59", "Men60", "Yane40", "Gai40", "Ura40", "Yuka40"});
    c.whole("Ben", 40, 44).text({"Bikou40", "Bikou41"});
    return kakunin("TATEMONOBETU", c);
}

// One row per floor slot (six per building, eighteen per project).
TableDef kaibetu()
{
    Columns c;
    c.keys().whole({"T_KAI", "B_SU", "F_SU"});
    c.text({"SU_NO", "F1Ban60", "F1Kai60", "F1Shoukei", "F1Suityoku", "F1Takasa", "F1Tenjo"});
    for (int n = 60; n <= 65; ++n) // use lines: code, category name, concrete use, area
        c.text("F1Kubun", n, n).text("F1Kubun", n, n, "Disp").text("F1Mei", n, n).text("F1Men", n, n);
    c.text({"F1Bikou60", "F1Bikou61"});
    return kakunin("KAIBETU", c);
}

// Intermediate and completion inspection.
TableDef kanryou()
{
    Columns c;
    c.keys().whole("Shin", 1, 6);
    c.text({"Gou1", "Gou2", "Day1", "Tan1", "Day2", "Day3", "Kou1", "Day4", "Men1"});
    c.text("Kai", 1, 16).text({"Bikou1", "Bikou2", "Bikou3", "Day5", "Bikou4", "Gai1"});
    return kakunin("KANRYOU", c);
}

// Construction notice and removal notice. Ban4 is the number of the dwelling part: its
// box may be emptied, so it is stored as typed and read as a number where one is needed.
TableDef kouji()
{
    Columns c;
    c.keys().text({"Shubetu1"});
    c.whole({"ShuyouCHK1"}).text({"Youto1", "Youto0"});
    c.whole({"ShuyouCHK2"}).text({"Youto2", "Youto01"});
    c.whole({"ShuyouCHK3"}).text({"Youto3", "Youto02"});
    for (int b = 0; b < 3; ++b) {
        c.text("Ban", b + 1, b + 1);
        c.whole(QString("YoutoCHK%1").arg(b), 1, 7).whole(QString("KouzoCHK%1").arg(b), 1, 6);
    }
    c.text({"Ban4"});
    c.whole("Betu", 10, 13).whole("Betu", 20, 22).whole("Kin", 1, 5).whole("Kouhou", 1, 3);
    c.whole("Shurui", 11, 14).whole("Shurui", 21, 24).whole("Shurui", 31, 34);
    c.whole("RiyouKan", 1, 4).text("Ko", 1, 4).text("Gou", 1, 4);
    c.text({"Gen1"}).option({"JokyoChk1", "JokyoChk2"});
    c.text({"Kouz1", "Ksu1", "Jsu1", "Riyou2", "Men1", "HyoukaGaku"}).text("Seko", 1, 4);
    c.text({"Basho1", "Day1"});
    c.option({"ShuyouCHK11"}).text({"Youto7", "Youto72"});
    c.option({"ShuyouCHK12"}).text({"Youto8", "Youto82"});
    c.option({"ShuyouCHK13"}).text({"Youto9", "Youto92"});
    return kakunin("KOUJI", c);
}

// Fire-prevention object.
TableDef bouka()
{
    Columns c;
    c.keys().text({"Tel1", "Day1", "Nin1", "Time1", "Gai1", "Gai2", "Gai3", "Sonota1"});
    return kakunin("BOUKA", c);
}

// Power of attorney: three option buttons of one group.
TableDef inin()
{
    Columns c;
    c.keys().option({"Inin1", "Inin2", "Inin3"});
    return kakunin("ININ", c);
}

// Business record, in the table's own order. The amounts (budget, contract, change and
// totals) keep a stored Null; Shu1 to Shu5 are check boxes.
TableDef gyoumu()
{
    Columns c;
    c.keys().text("Name", 1, 5).text({"Day1"}).whole("Shu", 1, 5).text({"Kin1", "Kin2", "Day2"});
    c.text("Tori", 1, 3).text("Sekei", 1, 6).text("Kanri", 1, 6);
    for (int n = 1; n <= 7; ++n) {
        const QString k = QString::number(n);
        c.text("Kou", n, n);
        c.nullableText("Yosan" + k).nullableText("Keiy" + k).nullableText("Ed" + k);
    }
    for (int n = 1; n <= 7; ++n)
        c.text("Corp", n, n).text("Addr", n, n).text("Tel", n, n).text("Tan", n, n);
    for (int n = 1; n <= 7; ++n)
        c.nullableText("Ttl" + QString::number(n));
    return kakunin("GYOUMU", c);
}

// The main window's schedule lines.
TableDef schedule()
{
    Columns c;
    c.keys().text({"SCJ_YEAR", "SCJ_MONTH", "SCJ_DAY", "SCJ_HOUR", "SCJ_MINUT", "SCJ_KAMOKU",
                   "SCJ_SAIMOKU", "SCJ_TITLE", "SCJ_BODY"});
    c.integer("SCJ_SV_FLG", 1, 10);
    return kakunin("SCHEDULE", c);
}

// Record-book items: 90 rows per project, keyed by F_INT01.
TableDef strIntTable()
{
    Columns c;
    QList<Column> cols{{"ID", Kind::AutoId}, {"F_INT01", Kind::Long}};
    c.text("F_STR0", 1, 5);
    cols << c.list();
    return TableDef{project::RecordBookDatabase, project::RecordBookTable, cols, false, {{"F_INT01"}},
                    {projectKey("F_INT01")}};
}

const TableRegistrar gaiyouTable(gaiyou());
const TableRegistrar shikichiTable(shikichi());
const TableRegistrar tatemonoBetuTable(tatemonoBetu());
const TableRegistrar kaibetuTable(kaibetu());
const TableRegistrar kanryouTable(kanryou());
const TableRegistrar koujiTable(kouji());
const TableRegistrar boukaTable(bouka());
const TableRegistrar ininTable(inin());
const TableRegistrar gyoumuTable(gyoumu());
const TableRegistrar scheduleTable(schedule());
const TableRegistrar strIntTableTable(strIntTable());

} // namespace

// ---------------------------------------------------------------------------------------
// The parts of a project

namespace {

using project::NewRowValues;

QVariantMap noColumns(int, const NewRowValues&)
{
    return {};
}

// The project itself, filed in its folder, titled "<新規>" until the user names it.
QVariantMap newGaiyouRow(int, const NewRowValues& v)
{
    return {{"FLD", v.folderId},
            {"Kouji", QStringLiteral("<新規>")},
            {"PHOTO_FLD", v.photoFolder.isNull() ? QStringLiteral("") : v.photoFolder}};
}

// Building by building and slot by slot: six floors each, numbered 1F to 6F.
QVariantMap newKaibetuRow(int row, const NewRowValues&)
{
    const int building = row / project::FloorSlots;
    const int slot = row % project::FloorSlots;
    return {{"T_KAI", 6},
            {"B_SU", 0},
            {"F_SU", 6},
            {"SU_NO", QString::number(building + 1)},
            {"F1Ban60", QString::number(slot + 1)},
            {"F1Kai60", QString::number(slot + 1) + "F"}};
}

// The first schedule line: only the year and the month (no day, time or title).
QVariantMap newScheduleRow(int, const NewRowValues& v)
{
    return {{"SCJ_YEAR", QString::number(v.today.year())},
            {"SCJ_MONTH", QString::number(v.today.month())}};
}

// A new record-book item takes the title of its place.
QVariantMap newRecordBookRow(int row, const NewRowValues& v)
{
    const QString title = v.titles.value(row);
    return {{"F_STR01", title.isNull() ? QStringLiteral("") : title}};
}

// The dwelling number is kept as typed; the record holds it as a number (0 when the box
// was emptied or holds no number).
void readKouji(db::Record& row)
{
    row.set("Ban4", QString::number(row.num("Ban4")));
}

QList<project::ProjectPart> declaredParts()
{
    using project::ProjectPart;
    using Made = ProjectPart::Made;
    const QString kakunin = project::ProjectDatabase;
    auto part = [&](const char* table, int rows, const QString& label, project::PartMember member,
                    QVariantMap (*newRow)(int, const NewRowValues&) = noColumns) {
        ProjectPart p;
        p.database = kakunin;
        p.table = QString::fromLatin1(table);
        p.keyColumn = QStringLiteral("B_ID");
        p.rows = rows;
        p.label = label;
        p.member = member;
        p.newRow = newRow;
        return p;
    };
    using project::BuildingSlots;
    using project::FloorSlots;

    QList<ProjectPart> parts;
    parts << part("GAIYOU", 1, QStringLiteral("建築主等の概要"), &ProjectRecord::GaiyouRecord,
                  newGaiyouRow);
    parts.last().keyIsOwnId = true;
    parts << part("SHIKICHI", 1, QStringLiteral("敷地"), &ProjectRecord::ShikichiRecord);
    parts << part("TATEMONOBETU", BuildingSlots, QStringLiteral("棟別概要"),
                  &ProjectRecord::TatemonoBetuRecords);
    parts << part("KAIBETU", BuildingSlots * FloorSlots, QStringLiteral("階別概要"),
                  &ProjectRecord::KaibetuRecords, newKaibetuRow);
    parts << part("KANRYOU", 1, QStringLiteral("中間・完了検査"), &ProjectRecord::KanryouRecord);
    parts << part("KOUJI", 1, QStringLiteral("工事届"), &ProjectRecord::KoujiRecord);
    parts.last().onRead = readKouji;
    parts << part("BOUKA", 1, QStringLiteral("防火対象物"), &ProjectRecord::BoukaRecord);
    parts << part("ININ", 1, QStringLiteral("委任状"), &ProjectRecord::IninRecord);
    parts << part("GYOUMU", 1, QStringLiteral("業務内容"), &ProjectRecord::GyoumuRecord);
    parts << part("SCHEDULE", 1, QStringLiteral("スケジュール"), std::monostate{}, newScheduleRow);

    // The record book: made by the first load (with the titles of that time) and kept when
    // the project is deleted.
    ProjectPart book = part("", project::RecordBookItems, QStringLiteral("業務記録簿"),
                            &ProjectRecord::KirokuboRecords, newRecordBookRow);
    book.database = project::RecordBookDatabase;
    book.table = project::RecordBookTable;
    book.keyColumn = QStringLiteral("F_INT01");
    book.made = Made::ByLoad;
    book.deletedWithProject = false;
    parts << book;
    return parts;
}

[[noreturn]] void partError(const project::ProjectPart& part, const char* what)
{
    throw std::logic_error(
        QStringLiteral("project part %1.%2: %3").arg(part.database, part.table, what).toStdString());
}

// A list that does not hold together is a fault of the program, found at its first use.
void checkParts(const QList<project::ProjectPart>& parts)
{
    using project::ProjectPart;
    QStringList seen;
    for (const ProjectPart& p : parts) {
        const db::TableDef* def = db::findTable(p.database, p.table);
        if (!def)
            partError(p, "the table is not declared");
        if (!def->column(p.keyColumn))
            partError(p, "the table has no key column");
        if (seen.contains(p.database + '.' + p.table, Qt::CaseInsensitive))
            partError(p, "listed twice");
        seen << p.database + '.' + p.table;
        if (p.rows < 1 || !p.newRow)
            partError(p, "no rows to make");
        if (p.keyIsOwnId && (p.rows != 1 || &p != &parts.first()))
            partError(p, "the project itself is one row, the first part");
        if (std::holds_alternative<project::OneRowMember>(p.member) && p.rows != 1)
            partError(p, "one record holds one row");
        if (std::holds_alternative<project::BuildingRowsMember>(p.member)
            && p.rows % project::BuildingSlots != 0)
            partError(p, "the rows do not divide among the buildings");
        if (p.made == ProjectPart::Made::ByLoad && std::holds_alternative<std::monostate>(p.member))
            partError(p, "made by the load but not loaded");
        // A new project and a delete each write one database in one transaction.
        if ((p.made == ProjectPart::Made::WithProject || p.deletedWithProject)
            && p.database != project::ProjectDatabase)
            partError(p, "made or deleted with the project outside the project database");
    }
    if (parts.isEmpty() || !parts.first().keyIsOwnId)
        throw std::logic_error("project parts: the project itself comes first");
}

} // namespace

namespace project {

const QList<ProjectPart>& ProjectParts()
{
    static const QList<ProjectPart> parts = [] {
        QList<ProjectPart> list = declaredParts();
        checkParts(list);
        return list;
    }();
    return parts;
}

const ProjectPart& ProjectPartOf(const QString& table)
{
    for (const ProjectPart& p : ProjectParts())
        if (p.table.compare(table, Qt::CaseInsensitive) == 0)
            return p;
    throw std::logic_error(("not a part of a project: " + table).toStdString());
}

const QStringList& ProjectTableNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const ProjectPart& p : ProjectParts())
            if (p.database == ProjectDatabase)
                list << p.table;
        return list;
    }();
    return names;
}

} // namespace project
