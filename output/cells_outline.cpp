#include "output/celltables.h"
#include "output/datasheetcells.h"
#include "output/fixedlines.h"
#include "output/marklines.h"
#include "platform/xlsx.h"

namespace cellmap {

namespace {

using namespace fixedlines;

// Text entries along one row from firstCell: the i-th column in the i-th cell.
QList<Entry> textsAcross(const QString& firstCell, const QStringList& columns)
{
    QList<Entry> out;
    xlsx::CellRef ref = xlsx::CellRef::fromA1(firstCell);
    for (const QString& column : columns) {
        out << text(ref.toA1(), column);
        ++ref.column;
    }
    return out;
}

// class, authority, number -> "一級建築士事務所　東京都知事登録　第12345号"; the fixed parts
// stand even when the fields are empty.
QVariant officeRegistration(const Fields& f)
{
    return f.text(0) + OfficeRegistered + f.text(1) + GovernorRegisteredNo + f.text(2) + RegistrationEnd;
}

// class, authority, number -> "一級建築士　大臣登録　第12345号"
QVariant architectQualification(const Fields& f)
{
    return f.text(0) + ArchitectQualified + f.text(1) + RegisteredNo + f.text(2) + RegistrationEnd;
}

// authority, permit class, number -> "建設業の許可　東京都知事　第　般-1234号"
QVariant contractorPermit(const Fields& f)
{
    return ContractorPermit + f.text(0) + PermitNo + f.text(1) + f.text(2) + RegistrationEnd;
}

// The owner's kind line, its item marked when the kind is one of the six exactly.
QVariant ownerKindLine(const Fields& f)
{
    const qsizetype item = OwnerKinds.indexOf(f.text(0));
    return item < 0 ? OwnerKindLine : marks::markItem(OwnerKindLine, int(item) + 1);
}

// One of the four industry lines: marked when it holds the item the industry names
// exactly, unmarked otherwise.
QString industryLine(const QString& industry, int line)
{
    const qsizetype item = Industries.indexOf(industry);
    return item < 0 ? IndustryLines[line] : marks::markItem(IndustryLines[line], int(item) + 1);
}

} // namespace

// The parties of the application, the owner with the building's name, and the owner's kind
// and industry (GAIYOU).
QList<Table> OutlineTables()
{
    Table gaiyou{Routine::Outline, Part::Gaiyou};
    QList<Entry>& e = gaiyou.entries;

    // The designer; the designer's postcode and address are the office's.
    e << text("D2", "Name1") << composed("D3", {"Kyu1", "Tiji1", "Gou1"}, officeRegistration)
      << textsAcross("F3", {"Kyu1", "Tiji1", "Gou1"}) << textsDown("D4", {"Post1", "Addr1", "Tel1", "Fax1"});
    e << text("D9", "Name2") << composed("D10", {"Kyu2", "Tiji2", "Gou2"}, architectQualification)
      << textsAcross("F10", {"Kyu2", "Tiji2", "Gou2"}) << textsDown("D11", {"Post1", "Addr1"});

    // The supervisor and the supervisor's office.
    e << text("D14", "Name3") << composed("D15", {"Kyu3", "Tiji3", "Gou3"}, architectQualification)
      << textsAcross("F15", {"Kyu3", "Tiji3", "Gou3"}) << textsDown("D16", {"Post3", "Addr3", "Name4"});
    e << composed("D19", {"Kyu4", "Tiji4", "Gou4"}, officeRegistration)
      << textsAcross("F19", {"Kyu4", "Tiji4", "Gou4"}) << textsDown("D20", {"Post4", "Addr4", "Tel2"});

    // The agent and the agent's office.
    e << text("D24", "Name5") << composed("D25", {"Kyu5", "Tiji5", "Gou5"}, architectQualification)
      << textsAcross("F25", {"Kyu5", "Tiji5", "Gou5"}) << text("D26", "Name6");
    e << composed("D27", {"Kyu6", "Tiji6", "Gou6"}, officeRegistration)
      << textsAcross("F27", {"Kyu6", "Tiji6", "Gou6"}) << textsDown("D28", {"Post5", "Addr5", "Tel3"});

    // The owner and the building. The owner's block also goes to J43-J47 and E557-E561,
    // where the business record puts the contracting party later.
    const QStringList owner{"Furi2", "Name7", "Post6", "Addr6", "Tel4"};
    e << textsDown("C39", {"Kouji", "Buken", "Furi1"}) << textsDown("D43", owner) << textsDown("J43", owner)
      << textsDown("E557", owner);
    e << text("F48", "Shu1") << text("D416", "Shu1") << text("F50", "Shu2") << text("E55", "Kin1");

    // The contractor and the person consulted on the building equipment.
    e << textsDown("D58", {"Name9", "Name10"})
      << composed("D60", {"Kyoka1", "Toku1", "Gou7"}, contractorPermit)
      << textsAcross("F60", {"Kyoka1", "Toku1", "Gou7"})
      << textsDown("D61", {"Post8", "Addr8", "Tel6", "Name11"});
    e << textsDown("D67", {"Name12", "Name13", "Post9", "Addr9", "Tel7", "Date1"}) << text("I72", "Iken")
      << text("C73", "Bikou");

    // The owner's kind and industry as option lines: one mark at most, on an exact match.
    e << composed("G416", {"Shu1"}, ownerKindLine);
    e << composed("G417", {"Shu2"}, [](const Fields& f) -> QVariant { return industryLine(f.text(0), 0); })
      << composed("G418", {"Shu2"}, [](const Fields& f) -> QVariant { return industryLine(f.text(0), 1); })
      << composed("G419", {"Shu2"}, [](const Fields& f) -> QVariant { return industryLine(f.text(0), 2); })
      << composed("G420", {"Shu2"}, [](const Fields& f) -> QVariant { return industryLine(f.text(0), 3); });
    return {gaiyou};
}

} // namespace cellmap

void WriteOutlineCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    cellmap::WriteRoutineTables(cellmap::Routine::Outline, record, DataSheet);
}
