#include "output/celltables.h"
#include "output/datasheetcells.h"
#include "output/fixedlines.h"
#include "output/marklines.h"

namespace cellmap {

namespace {

using namespace fixedlines;

QList<Entry> texts(const QList<QPair<QString, QString>>& cellsAndColumns)
{
    QList<Entry> out;
    for (const auto& [cell, column] : cellsAndColumns)
        out << text(cell, column);
    return out;
}

// A column held as the text of a check box's number: ticked when it reads as the number 1;
// an empty or other text is not ticked.
bool textTicked(const QString& held)
{
    bool ok = false;
    const double value = held.trimmed().toDouble(&ok);
    return ok && value == 1;
}

// The height limits that do not apply: two check boxes and the third held as text.
QVariant heightLimitLine(const Fields& f)
{
    return marks::boxLine({f.num(0), f.num(1), textTicked(f.text(2)) ? 1 : 0}, HeightLimitLabels);
}

QVariant useCode(const Fields& f)
{
    return UseCodeOpen + f.text(0) + UseCodeClose;
}

QVariant stageNumber(const Fields& f)
{
    return StageOpen + f.text(0) + StageClose;
}

} // namespace

// The site and the building-and-site items (SHIKICHI), and three lines of each building
// (TATEMONOBETU) at building 1's rows, repeated for buildings 2 and 3 whatever the
// building count; a building without a row gets its lines with nothing ticked. The
// tables follow the order in which the cells are written.
QList<Table> SiteTables()
{
    Table site{Routine::Site, Part::Shikichi};
    QList<Entry>& e = site.entries;
    e << text("D76", "Tiban") << text("D77", "Jdisp");
    e << composed("C113", {"Shubetu1", "shubetu2", "shubetu3", "shubetu4", "shubetu5", "shubetu6", "shubetu7"},
                  [](const Fields& f) -> QVariant { return marks::boxLine(f, WorkKindLabels); });
    e << composed("C80", {"Tosi1", "Tosi2", "Tosi3", "Tosi4"},
                  [](const Fields& f) -> QVariant { return marks::boxLine(f, PlanningAreaLabels); })
      << composed("C81", {"Tosi5", "Tosi6"},
                  [](const Fields& f) -> QVariant { return marks::boxLine(f, OutsidePlanningAreaLabels); })
      << composed("C88", {"Bou1", "Bou2", "Bou3"},
                  [](const Fields& f) -> QVariant { return marks::boxLine(f, FireZoneLabels); });
    e << text("E93", "Sonota1");
    // the road, the site areas and the ratios
    e << texts({{"G95", "Size1"}, {"K95", "Size2"}, {"G96", "Size3"}, {"K96", "Size4"},
                {"E98", "Size5"}, {"G98", "Size6"}, {"I98", "Size7"},
                {"E99", "Size9"}, {"G99", "Size10"}, {"I99", "Size11"},
                {"E100", "Size13"}, {"G100", "Size14"}, {"I100", "Size15"},
                {"E105", "Size17"}, {"E106", "Size18"},
                {"E102", "Par1"}, {"G102", "Par2"}, {"I102", "Par3"},
                {"E104", "Par5"}, {"G104", "Par6"}, {"I104", "Par7"},
                {"I107", "Par9"}, {"I108", "Par10"}});
    // the main use
    e << composed("C110", {"Kubun"}, useCode) << text("D110", "KubunDisp") << text("D111", "Youto");
    // the building area and the total floor area. G128 is replaced later by the inspected
    // floor area; F128 keeps the total floor area for the forms that show it.
    e << texts({{"G124", "Men1"}, {"I124", "Men2"}, {"K124", "Men3"},
                {"G128", "Men4"}, {"F128", "Men4"}, {"I128", "Men5"}, {"K128", "Men6"},
                {"G129", "Men7"}, {"I129", "Men8"}, {"K129", "Men9"},
                {"G130", "Men10"}, {"I130", "Men11"}, {"K130", "Men12"},
                {"G131", "Men13"}, {"I131", "Men14"}, {"K131", "Men15"},
                {"G132", "Men16"}, {"I132", "Men17"}, {"K132", "Men18"},
                {"G133", "Men19"}, {"G125", "Par11"}, {"G134", "Par12"}});
    // the buildings (G136 is read back by the building cells), the budget, the heights
    e << texts({{"G136", "Tou1"}, {"G137", "Tou2"}, {"C139", "Kin1"},
                {"E151", "Taka1"}, {"I151", "Taka2"},
                {"E152", "Kai1"}, {"E153", "Kai3"}, {"I152", "Kai2"}, {"I153", "Kai4"},
                {"E154", "Zou1"}, {"I154", "Zou2"}});
    e << composed("I155", {"Umu1", "Umu2"},
                  [](const Fields& f) -> QVariant { return marks::boxLine(f, PresentLabels); });

    Table present{Routine::Site, Part::TatemonoBetu, Layout::Buildings};
    present.entries << composed("J228", {"Umu40", "Umu41"},
                                [](const Fields& f) -> QVariant { return marks::boxLine(f, PresentLabels); });
    Table toilet{Routine::Site, Part::TatemonoBetu, Layout::Buildings};
    toilet.entries << composed("C255", {"Ben40", "Ben41", "Ben42", "Ben43", "Ben44"},
                               [](const Fields& f) -> QVariant { return marks::boxLine(f, ToiletLabels); });

    Table rest{Routine::Site, Part::Shikichi};
    rest.entries << composed("D160", {"Kubun10", "Kubun11", "Kubun12"}, heightLimitLine);
    // permits, dates and period, the three specified stages, other items and remarks
    rest.entries << texts({{"D165", "Kyoka10"}, {"D167", "Day1"}, {"D169", "Day2"}, {"I169", "KoujiKikan"}})
                 << composed("C172", {"Dai1"}, stageNumber) << composed("C173", {"Dai2"}, stageNumber)
                 << composed("C174", {"Dai3"}, stageNumber)
                 << texts({{"D172", "Day3"}, {"D173", "Day4"}, {"D174", "Day5"},
                           {"G172", "Koutei1"}, {"G173", "Koutei2"}, {"G174", "Koutei3"},
                           {"C177", "Jikou10"}, {"C179", "Bikou10"}});

    Table workKind{Routine::Site, Part::TatemonoBetu, Layout::Buildings};
    workKind.entries << composed(
        "C195", {"shubetu31", "shubetu32", "shubetu33", "shubetu34", "shubetu35", "shubetu36", "shubetu37"},
        [](const Fields& f) -> QVariant { return marks::boxLine(f, BuildingWorkKindLabels); });

    return {site, present, toilet, rest, workKind};
}

} // namespace cellmap

void WriteSiteCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Site, record, DataSheet);
}
