#include "output/cells_construction.h"

#include "output/celltables.h"
#include "output/datasheetcells.h"
#include "output/fixedlines.h"

#include <array>
#include <utility>

void AppendCenteredFigure(QString& text, const QString& value, int width, int isArea)
{
    const int d = width - int(value.toUcs4().size()); // every character counts one
    // d / 2 rounded half to even: of the two whole numbers next to an odd d's half, the even one
    const int below = (d - (d & 1)) / 2;
    const int h = (d & 1) && (below & 1) ? below + 1 : below;
    text += fixedlines::FigureOpen;
    if (d - h > 0)
        text += QString(d - h, QLatin1Char(' '));
    text += value;
    if (h > 0)
        text += QString(h, QLatin1Char(' '));
    text += isArea == 0 ? fixedlines::DwellingsClose : fixedlines::AreaClose;
}

namespace cellmap {

namespace {

// A check box counts as ticked only when it holds 1 (2 is a grey box).
bool ticked(const Fields& f, int i)
{
    return f.num(i) == 1;
}

// The first ticked box of the columns from..from+count-1, counted from 0; -1 when none is.
int firstTicked(const Fields& f, int from, int count)
{
    for (int i = 0; i < count; ++i)
        if (ticked(f, from + i))
            return i;
    return -1;
}

// --- main uses and building rows

QVariant mainUseCode(const Fields& f)
{
    const QString code = f.text(0);
    return fixedlines::MainUseBefore + (code.isEmpty() ? fixedlines::MainUseNoCode : code) +
        fixedlines::MainUseAfter;
}

// The seven use boxes of a building row: two or more ticked mark the row as of several uses.
QVariant multipleUses(const Fields& f)
{
    int uses = 0;
    for (int i = 0; i < f.size(); ++i)
        uses += ticked(f, i) ? 1 : 0;
    return uses > 1 ? fixedlines::MultipleUsesMarked : fixedlines::MultipleUses;
}

template <int Row>
QVariant useLine(const Fields& f)
{
    return ticked(f, 0) ? fixedlines::UseLinesMarked[Row] : fixedlines::UseLines[Row];
}

template <int Row>
QVariant structureLine(const Fields& f)
{
    return ticked(f, 0) ? fixedlines::StructureLinesMarked[Row] : fixedlines::StructureLines[Row];
}

template <std::size_t... Row>
constexpr std::array<Compose, sizeof...(Row)> useLines(std::index_sequence<Row...>)
{
    return {&useLine<int(Row)>...};
}

template <std::size_t... Row>
constexpr std::array<Compose, sizeof...(Row)> structureLines(std::index_sequence<Row...>)
{
    return {&structureLine<int(Row)>...};
}

// Building rows 1-3 write into the column pairs D/E, F/G and H/I: the number in row 429 and
// the box values in rows 431-437 of the right column, the use lines beside them in the left
// one, the several-uses line in row 430 and the structure lines in rows 439-444 on the right.
QList<Entry> buildingUseCells()
{
    static constexpr auto uses = useLines(std::make_index_sequence<7>());
    static constexpr auto structures = structureLines(std::make_index_sequence<6>());
    QList<Entry> out{composed("E424", {"Youto1"}, mainUseCode), composed("E425", {"Youto2"}, mainUseCode),
                     composed("E426", {"Youto3"}, mainUseCode)};
    const QString left[] = {"D", "F", "H"};
    const QString right[] = {"E", "G", "I"};
    for (int b = 0; b < 3; ++b) {
        QStringList useBoxes, structureBoxes;
        for (int i = 1; i <= 7; ++i)
            useBoxes << QStringLiteral("YoutoCHK%1%2").arg(b).arg(i);
        for (int i = 1; i <= 6; ++i)
            structureBoxes << QStringLiteral("KouzoCHK%1%2").arg(b).arg(i);
        for (int i = 0; i < 7; ++i)
            out << flag(right[b] + QString::number(431 + i), useBoxes[i]);
        out << composed(right[b] + QStringLiteral("430"), useBoxes, multipleUses);
        for (int i = 0; i < 7; ++i)
            out << composed(left[b] + QString::number(431 + i), {useBoxes[i]}, uses[i]);
        for (int i = 0; i < 6; ++i)
            out << composed(right[b] + QString::number(439 + i), {structureBoxes[i]}, structures[i]);
    }
    return out;
}

// --- the dwelling part: option lines

const QStringList KindOfWorkBoxes{"Betu10", "Betu11", "Betu12", "Betu13", "Betu21", "Betu22"};

// 新設 (Betu10) decides which line can be marked: its items 新築, 増築, 改築 while it is
// ticked, else the items 増築, 改築 of その他 (whose own box is not asked).
// 0-2: an item of 新設; 3, 4: an item of その他; -1: nothing marked.
int kindOfWork(const Fields& f)
{
    if (ticked(f, 0))
        return firstTicked(f, 1, 3);
    const int other = firstTicked(f, 4, 2);
    return other < 0 ? -1 : 3 + other;
}

QVariant newWorkLine(const Fields& f)
{
    const int k = kindOfWork(f);
    return k >= 0 && k <= 2 ? fixedlines::NewWorkMarked[k] : fixedlines::NewWork;
}

QVariant otherWorkLine(const Fields& f)
{
    const int k = kindOfWork(f);
    return k >= 3 ? fixedlines::OtherWorkMarked[k - 3] : fixedlines::OtherWork;
}

const QStringList FundingBoxes{"Kin1", "Kin2", "Kin3", "Kin4", "Kin5"};

QVariant fundingLine(const Fields& f)
{
    const int k = firstTicked(f, 0, 5);
    return k >= 0 && k <= 3 ? fixedlines::FundingMarked[k] : fixedlines::Funding;
}

QVariant otherFundingLine(const Fields& f)
{
    return firstTicked(f, 0, 5) == 4 ? fixedlines::OtherFundingMarked : fixedlines::OtherFunding;
}

QVariant methodLine(const Fields& f)
{
    const int k = firstTicked(f, 0, 3);
    return k >= 0 ? fixedlines::MethodMarked[k] : fixedlines::Method;
}

// The type's own box (Shurui11, Shurui21) chooses the type, その他の住宅 being the rest; then
// the type's first ticked form is marked, or nothing when none of its forms is.
const QStringList DwellingTypeBoxes{"Shurui11", "Shurui12", "Shurui13", "Shurui14", "Shurui21", "Shurui22",
                                    "Shurui23", "Shurui24", "Shurui32", "Shurui33", "Shurui34"};

template <int Type>
QVariant dwellingTypeLine(const Fields& f)
{
    const int type = ticked(f, 0) ? 0 : ticked(f, 4) ? 1 : 2;
    const int firstForm[] = {1, 5, 8};
    const int form = firstTicked(f, firstForm[type], 3);
    return type == Type && form >= 0 ? fixedlines::DwellingTypesMarked[Type][form]
                                     : fixedlines::DwellingTypes[Type];
}

QVariant tenureLine(const Fields& f)
{
    const int k = firstTicked(f, 0, 4);
    return k >= 0 ? fixedlines::TenureMarked[k] : fixedlines::Tenure;
}

QList<Entry> dwellingOptionCells()
{
    return {composed("G449", KindOfWorkBoxes, newWorkLine),
            composed("G450", KindOfWorkBoxes, otherWorkLine),
            composed("G457", FundingBoxes, fundingLine),
            composed("G458", FundingBoxes, otherFundingLine),
            composed("G465", {"Kouhou1", "Kouhou2", "Kouhou3"}, methodLine),
            composed("G470", DwellingTypeBoxes, dwellingTypeLine<0>),
            composed("G471", DwellingTypeBoxes, dwellingTypeLine<1>),
            composed("G472", DwellingTypeBoxes, dwellingTypeLine<2>),
            composed("G476", {"RiyouKan1", "RiyouKan2", "RiyouKan3", "RiyouKan4"}, tenureLine)};
}

// --- the dwelling part: counts and areas of the four tenures

QVariant figures(const Fields& f, int isArea)
{
    static const int widths[] = {9, 10, 9, 10};
    QString text;
    for (int i = 0; i < 4; ++i)
        AppendCenteredFigure(text, f.text(i), widths[i], isArea);
    return text;
}

QVariant dwellingCounts(const Fields& f)
{
    return figures(f, 0);
}

QVariant floorAreas(const Fields& f)
{
    return figures(f, 1);
}

QList<Entry> dwellingCountCells()
{
    return {composed("E478", {"Ko1", "Ko2", "Ko3", "Ko4"}, dwellingCounts),
            composed("E480", {"Gou1", "Gou2", "Gou3", "Gou4"}, floorAreas)};
}

// --- the removal notice

// The removal data while 有り (JokyoChk2) is chosen; with 無し the cells are emptied, whatever
// the row still holds.
QVariant removalValue(const Fields& f)
{
    return f.num(0) != 0 ? f.text(1) : QString("");
}

QList<Entry> removalCells()
{
    const QList<QPair<QString, QString>> cells{
        {"D484", "Gen1"},   {"D488", "Kouz1"},      {"D492", "Ksu1"},  {"D494", "Jsu1"},
        {"E496", "Riyou2"}, {"E501", "Men1"},       {"E503", "HyoukaGaku"}, {"D506", "Seko1"},
        {"D507", "Seko2"},  {"D508", "Seko3"},      {"D509", "Seko4"}, {"D511", "Basho1"},
        {"D514", "Day1"},   {"G516", "Youto7"},     {"G517", "Youto8"}, {"G518", "Youto9"}};
    QList<Entry> out;
    for (const auto& [cell, column] : cells)
        out << composed(cell, {"JokyoChk2", column}, removalValue);
    return out;
}

} // namespace

// The construction notice and its statistics (KOUJI): the building numbers, the main uses
// and building rows, the number of the dwelling part, its option lines, counts and areas,
// and the removal notice.
QList<Table> ConstructionNoticeTables()
{
    Table kouji{Routine::ConstructionNotice, Part::Kouji};
    kouji.entries << text("E429", "Ban1") << text("G429", "Ban2") << text("I429", "Ban3");
    kouji.entries << buildingUseCells();
    kouji.entries << number("D447", "Ban4"); // an emptied box is 0
    kouji.entries << dwellingOptionCells() << dwellingCountCells() << removalCells();
    return {kouji};
}

} // namespace cellmap

void WriteConstructionNoticeCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::ConstructionNotice, record, DataSheet);
}
