#pragma once
// The fixed lines and labels the output writes into the data sheet, each typed once with its
// exact characters: half-width blanks (U+0020) and full-width blanks (U+3000) are not
// interchangeable, brackets are full-width where the forms have them, and the marks are
// "●", "■" (U+25A0) and "□" (U+25A1). An editor or formatter that changes a width breaks a
// printed form: tests/output spell some of these lines out by code point.
//
// One section per routine of the cell map, in the order the output runs them.

#include <QString>
#include <QStringList>

namespace fixedlines {

inline const QString Chosen = QStringLiteral("■");    // U+25A0: an item chosen
inline const QString NotChosen = QStringLiteral("□"); // U+25A1: an item not chosen
inline const QString Marked = QStringLiteral("●");    // the chosen item of a half-width line

// --- WriteOutlineCells -------------------------------------------------------------------
// Full-width blanks are spelt \u3000 so that no editor can turn them into half-width ones.

// The registration of an architect's office: class & OfficeRegistered & authority &
// GovernorRegisteredNo & number & RegistrationEnd.
inline const QString OfficeRegistered = QStringLiteral("建築士事務所\u3000");
inline const QString GovernorRegisteredNo = QStringLiteral("知事登録\u3000第");
// The qualification of an architect: class & ArchitectQualified & authority & RegisteredNo &
// number & RegistrationEnd.
inline const QString ArchitectQualified = QStringLiteral("建築士\u3000");
inline const QString RegisteredNo = QStringLiteral("登録\u3000第");
inline const QString RegistrationEnd = QStringLiteral("号");
// The contractor's permit: ContractorPermit & authority & PermitNo & class & number &
// RegistrationEnd.
inline const QString ContractorPermit = QStringLiteral("建設業の許可\u3000");
inline const QString PermitNo = QStringLiteral("\u3000第\u3000");

// The owner's kind (G416): one half-width blank before item 1, four between the items.
inline const QString OwnerKindLine =
    QStringLiteral(" (1)国    (2)都道府県    (3)市町村    (4)会社    (5)会社でない団体    (6)個人");
// The kinds in item order, (1) to (6).
inline const QStringList OwnerKinds{QStringLiteral("国"),       QStringLiteral("都道府県"),
                                    QStringLiteral("市町村"),   QStringLiteral("会社"),
                                    QStringLiteral("会社でない団体"), QStringLiteral("個人")};

// The owner's industry (G417 to G420): four lines holding the items (1)-(4), (5)-(9),
// (10)-(12) and (13)-(15).
inline const QStringList IndustryLines{
    QStringLiteral(" (1)農林水産業   (2)鉱業、建設業   (3)製造業     (4)電気・ガス・熱供給・水道業"),
    QStringLiteral(" (5)情報通信業   (6)運輸業     (7)卸売・小売業   (8)金融・保険業   (9)不動産業"),
    QStringLiteral(" (10)飲食店、宿泊業     (11)医療、福祉       (12)教育、学習支援業"),
    QStringLiteral(" (13)その他サービス業   (14)国家公務、地方公務       (15)他に分類されないもの"),
};
// The industries in item order, (1) to (15).
inline const QStringList Industries{
    QStringLiteral("農林水産業"),       QStringLiteral("鉱業、建設業"),     QStringLiteral("製造業"),
    QStringLiteral("電気・ガス・熱供給・水道業"), QStringLiteral("情報通信業"), QStringLiteral("運輸業"),
    QStringLiteral("卸売・小売業"),     QStringLiteral("金融・保険業"),     QStringLiteral("不動産業"),
    QStringLiteral("飲食店、宿泊業"),   QStringLiteral("医療、福祉"),       QStringLiteral("教育、学習支援業"),
    QStringLiteral("その他サービス業"), QStringLiteral("国家公務、地方公務"), QStringLiteral("他に分類されないもの"),
};

// --- WriteSiteCells ----------------------------------------------------------------------
// Labels of the box lines ("■" or "□" before each label, see output/marklines.h); a
// label's trailing blanks belong to it. Full-width blanks are spelt \u3000.

// C113: the kinds of work, each followed by two half-width blanks.
inline const QStringList WorkKindLabels{
    QStringLiteral("新築  "),     QStringLiteral("増築  "),         QStringLiteral("改築  "),
    QStringLiteral("移転  "),     QStringLiteral("用途変更  "),     QStringLiteral("大規模の修繕  "),
    QStringLiteral("大規模の模様替")};
// C195, C973, C1306: the kinds of work of one building, each followed by three.
inline const QStringList BuildingWorkKindLabels{
    QStringLiteral("新築   "),    QStringLiteral("増築   "),        QStringLiteral("改築   "),
    QStringLiteral("移転   "),    QStringLiteral("用途変更   "),    QStringLiteral("大規模の修繕   "),
    QStringLiteral("大規模の模様替")};
// C80: the planning area, with its full-width bracket.
inline const QStringList PlanningAreaLabels{
    QStringLiteral("都市計画区域内 （ "), QStringLiteral("市街化区域\u3000  "),
    QStringLiteral("市街化調整区域\u3000  "), QStringLiteral("区域区分非設定）")};
// C81: outside the planning area.
inline const QStringList OutsidePlanningAreaLabels{
    QStringLiteral("準都市計画区域\u3000  "), QStringLiteral("都市計画区域及び準都市計画区域外")};
// C88: the fire zone.
inline const QStringList FireZoneLabels{QStringLiteral("防火地域\u3000\u3000\u3000"),
                                        QStringLiteral("準防火地域\u3000\u3000\u3000"),
                                        QStringLiteral("指定なし")};
// I155, and J228, J1006, J1339 for each building: present or not.
inline const QStringList PresentLabels{QStringLiteral("有\u3000\u3000"), QStringLiteral("無")};
// C255, C1033, C1366: the toilet of each building.
inline const QStringList ToiletLabels{
    QStringLiteral("水洗\u3000（"), QStringLiteral("公共下水道\u3000\u3000"),
    QStringLiteral("浄化槽）\u3000\u3000"), QStringLiteral("くみ取り\u3000\u3000"),
    QStringLiteral("くみ取り（改良）")};
// D160: the height limits that do not apply.
inline const QStringList HeightLimitLabels{QStringLiteral("道路高さ制限不適用\u3000     "),
                                           QStringLiteral("隣地高さ制限不適用\u3000     "),
                                           QStringLiteral("北側高さ制限不適用")};
// C110: the code of the main use between these.
inline const QString UseCodeOpen = QStringLiteral("（区分  ");
inline const QString UseCodeClose = QStringLiteral("   ）");
// C172 to C174: the number of the specified stage's inspection between these.
inline const QString StageOpen = QStringLiteral("（第  ");
inline const QString StageClose = QStringLiteral("  回）");

// --- WriteBuildingCells, WriteFloorCells -------------------------------------------------

// A use row of a building (column C): its category code between these two, "（区分" and two
// half-width blanks before it, three half-width blanks and "）" after it.
inline const QString BuildingUseCodeOpen = QStringLiteral("（区分  ");
inline const QString BuildingUseCodeClose = QStringLiteral("   ）");

// The building equipment list: the names of the ticked boxes Setu1-Setu5 in this order,
// then the other equipment, joined by "・".
inline const QStringList BuildingEquipment{QStringLiteral("電気"), QStringLiteral("給排水衛生"),
                                           QStringLiteral("空調換気"), QStringLiteral("排煙"),
                                           QStringLiteral("非常用照明")};
inline const QString BuildingEquipmentJoin = QStringLiteral("・");

// The fire-resistance line: each label follows the mark of its box Taika30-Taika36. The
// blanks are half-width (three after 耐火建築物, イ－１, イ－２, ロ－１; two after ロ－２）),
// the brackets and "－" full-width.
inline const QStringList BuildingFireResistance{
    QStringLiteral("耐火建築物   "), QStringLiteral("準耐火建築物（"), QStringLiteral("イ－１   "),
    QStringLiteral("イ－２   "),     QStringLiteral("ロ－１   "),       QStringLiteral("ロ－２）  "),
    QStringLiteral("その他")};

// --- WriteInspectionCells, WriteFirePreventionCells, WriteAttorneyCells -------------------

// What the inspection is applied for, E336 (the building and its equipment) and E337 (the
// structures): one item marked ■, the others □. The blanks are full-width, but for the one
// half-width blank before the third item of each line.
inline const QString InspectBuilding = QStringLiteral(
    "\u3000■建築物\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000□建築設備（昇降機）\u3000\u3000\u3000\u3000 □建築設備（昇降機以外）");
inline const QString InspectLift = QStringLiteral(
    "\u3000□建築物\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000■建築設備（昇降機）\u3000\u3000\u3000\u3000 □建築設備（昇降機以外）");
inline const QString InspectOtherEquipment = QStringLiteral(
    "\u3000□建築物\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000□建築設備（昇降機）\u3000\u3000\u3000\u3000 ■建築設備（昇降機以外）");
inline const QString InspectNoBuildingItem = QStringLiteral(
    "\u3000□建築物\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000□建築設備（昇降機）\u3000\u3000\u3000\u3000 □建築設備（昇降機以外）");
inline const QString InspectStructureLift = QStringLiteral(
    "\u3000■工作物（昇降機）\u3000\u3000\u3000\u3000□工作物（法第88条第１項）\u3000 □工作物（法第88条第２項）");
inline const QString InspectStructureArticle1 = QStringLiteral(
    "\u3000□工作物（昇降機）\u3000\u3000\u3000\u3000■工作物（法第88条第１項）\u3000 □工作物（法第88条第２項）");
inline const QString InspectStructureArticle2 = QStringLiteral(
    "\u3000□工作物（昇降機）\u3000\u3000\u3000\u3000□工作物（法第88条第１項）\u3000 ■工作物（法第88条第２項）");
inline const QString InspectNoStructureItem = QStringLiteral(
    "\u3000□工作物（昇降機）\u3000\u3000\u3000\u3000□工作物（法第88条第１項）\u3000 □工作物（法第88条第２項）");

// The certificate number, G344: Before & number & After.
inline const QString CertificateNumberBefore = QStringLiteral("第\u3000");
inline const QString CertificateNumberAfter = QStringLiteral("\u3000号");
// The width the progress lines of the inspections are centred in.
inline constexpr int InspectionProgressWidth = 40;

// The scope of the power of attorney, D520.
inline const QString AttorneyConfirmation = QStringLiteral(
    "■\u3000建築確認\u3000\u3000\u3000□\u3000中間検査\u3000\u3000\u3000\u3000□\u3000完了検査");
inline const QString AttorneyInterim = QStringLiteral(
    "□\u3000建築確認\u3000\u3000\u3000■\u3000中間検査\u3000\u3000\u3000\u3000□\u3000完了検査");
inline const QString AttorneyCompletion = QStringLiteral(
    "□\u3000建築確認\u3000\u3000\u3000□\u3000中間検査\u3000\u3000\u3000\u3000■\u3000完了検査");
// No option chosen: the power of attorney names no delegation.
inline const QString AttorneyNone = QStringLiteral(
    "□\u3000建築確認\u3000\u3000\u3000□\u3000中間検査\u3000\u3000\u3000\u3000□\u3000完了検査");

// --- WriteConstructionNoticeCells --------------------------------------------------------
// Option lines spaced with half-width blanks: "●" takes the place of one or two blanks
// before the chosen item. Full-width blanks are written \u3000 here, as in the section above.

// A main-use code, E424-E426: Before & code & After; two half-width blanks stand in for an
// empty code.
inline const QString MainUseBefore = QStringLiteral("（\u3000\u3000");
inline const QString MainUseAfter = QStringLiteral("\u3000\u3000）");
inline const QString MainUseNoCode = QStringLiteral("  ");

// A building row with two or more uses, row 430.
inline const QString MultipleUses = QStringLiteral("（     多用途     ）");
inline const QString MultipleUsesMarked = QStringLiteral("（   ●多用途     ）");

// The seven uses of a building row, rows 431-437.
inline const QStringList UseLines{
    QStringLiteral(" (1) 事務所等"),   QStringLiteral(" (2) 物品販売業を"), QStringLiteral(" (3) 工場、作業場"),
    QStringLiteral(" (4) 倉庫"),       QStringLiteral(" (5) 学校"),         QStringLiteral(" (6) 病院、診療所"),
    QStringLiteral(" (9) その他")};
inline const QStringList UseLinesMarked{
    QStringLiteral("●(1) 事務所等"),   QStringLiteral("●(2) 物品販売業を"), QStringLiteral("●(3) 工場、作業場"),
    QStringLiteral("●(4) 倉庫"),       QStringLiteral("●(5) 学校"),         QStringLiteral("●(6) 病院、診療所"),
    QStringLiteral("●(9) その他")};

// The six structures of a building row, rows 439-444; the names in half-width katakana.
inline const QStringList StructureLines{
    QStringLiteral(" (1)木造"),         QStringLiteral(" (2)鉄骨鉄筋ｺﾝｸﾘｰﾄ造"), QStringLiteral(" (3)鉄筋ｺﾝｸﾘｰﾄ造"),
    QStringLiteral(" (4)鉄骨造"),       QStringLiteral(" (5)ｺﾝｸﾘｰﾄﾌﾞﾛｯｸ造"),    QStringLiteral(" (6)その他")};
inline const QStringList StructureLinesMarked{
    QStringLiteral("●(1)木造"),         QStringLiteral("●(2)鉄骨鉄筋ｺﾝｸﾘｰﾄ造"), QStringLiteral("●(3)鉄筋ｺﾝｸﾘｰﾄ造"),
    QStringLiteral("●(4)鉄骨造"),       QStringLiteral("●(5)ｺﾝｸﾘｰﾄﾌﾞﾛｯｸ造"),    QStringLiteral("●(6)その他")};

// New construction or other work, G449 (新設) and G450 (その他): unmarked, then marked at
// each item.
inline const QString NewWork = QStringLiteral("新設     （ (1) 新築     (2) 増設     (3) 改築）");
inline const QStringList NewWorkMarked{
    QStringLiteral("新設     （●(1) 新築     (2) 増設     (3) 改築）"),
    QStringLiteral("新設     （ (1) 新築   ●(2) 増設     (3) 改築）"),
    QStringLiteral("新設     （ (1) 新築     (2) 増設   ●(3) 改築）")};
inline const QString OtherWork = QStringLiteral("その他   （              (2) 増設     (3) 改築）");
inline const QStringList OtherWorkMarked{ // items (2) and (3)
    QStringLiteral("その他   （            ●(2) 増設     (3) 改築）"),
    QStringLiteral("その他   （              (2) 増設   ●(3) 改築）")};

// Funding, G457 (items 1-4) and G458 (item 5).
inline const QString Funding = QStringLiteral(
    " (1) 民間資金    (2) 公営     (3) 住宅金融公庫    (4) 都市基盤整備公団");
inline const QStringList FundingMarked{
    QStringLiteral("●(1) 民間資金    (2) 公営     (3) 住宅金融公庫    (4) 都市基盤整備公団"),
    QStringLiteral(" (1) 民間資金  ●(2) 公営     (3) 住宅金融公庫    (4) 都市基盤整備公団"),
    QStringLiteral(" (1) 民間資金    (2) 公営   ●(3) 住宅金融公庫    (4) 都市基盤整備公団"),
    QStringLiteral(" (1) 民間資金    (2) 公営     (3) 住宅金融公庫  ●(4) 都市基盤整備公団")};
inline const QString OtherFunding = QStringLiteral(" (5) その他");
inline const QString OtherFundingMarked = QStringLiteral("●(5) その他");

// Building method, G465.
inline const QString Method = QStringLiteral(" (1) 在来工法    (2) プレハブ工法     (3) 枠組壁工法");
inline const QStringList MethodMarked{
    QStringLiteral("●(1) 在来工法    (2) プレハブ工法     (3) 枠組壁工法"),
    QStringLiteral(" (1) 在来工法  ●(2) プレハブ工法     (3) 枠組壁工法"),
    QStringLiteral(" (1) 在来工法    (2) プレハブ工法   ●(3) 枠組壁工法")};

// Dwelling type and form, G470 (専用住宅), G471 (併用住宅), G472 (その他の住宅): per type
// the unmarked line, then the line marked at each form.
inline const QStringList DwellingTypes{
    QStringLiteral(" (1) 専用住宅      （ (1) 一戸建住宅    (2) 長屋建住宅    (3) 共同住宅）"),
    QStringLiteral(" (2) 併用住宅      （ (1) 一戸建住宅    (2) 長屋建住宅    (3) 共同住宅）"),
    QStringLiteral(" (3) その他の住宅  （ (1) 一戸建住宅    (2) 長屋建住宅    (3) 共同住宅）")};
inline const QList<QStringList> DwellingTypesMarked{
    {QStringLiteral(" (1) 専用住宅      （●(1) 一戸建住宅    (2) 長屋建住宅    (3) 共同住宅）"),
     QStringLiteral(" (1) 専用住宅      （ (1) 一戸建住宅  ●(2) 長屋建住宅    (3) 共同住宅）"),
     QStringLiteral(" (1) 専用住宅      （ (1) 一戸建住宅    (2) 長屋建住宅  ●(3) 共同住宅）")},
    {QStringLiteral(" (2) 併用住宅      （●(1) 一戸建住宅    (2) 長屋建住宅    (3) 共同住宅）"),
     QStringLiteral(" (2) 併用住宅      （ (1) 一戸建住宅  ●(2) 長屋建住宅    (3) 共同住宅）"),
     QStringLiteral(" (2) 併用住宅      （ (1) 一戸建住宅    (2) 長屋建住宅  ●(3) 共同住宅）")},
    {QStringLiteral(" (3) その他の住宅  （●(1) 一戸建住宅    (2) 長屋建住宅    (3) 共同住宅）"),
     QStringLiteral(" (3) その他の住宅  （ (1) 一戸建住宅  ●(2) 長屋建住宅    (3) 共同住宅）"),
     QStringLiteral(" (3) その他の住宅  （ (1) 一戸建住宅    (2) 長屋建住宅  ●(3) 共同住宅）")}};

// Tenure, G476; the blank runs before the first two closing brackets end in a full-width
// blank.
inline const QString Tenure = QStringLiteral(
    "（ (1) 持家 \u3000）  （ (2) 貸家  \u3000）  （ (3) 給与住宅）   （ (4) 分譲住宅）");
inline const QStringList TenureMarked{
    QStringLiteral("（●(1) 持家 \u3000）  （ (2) 貸家  \u3000）  （ (3) 給与住宅）   （ (4) 分譲住宅）"),
    QStringLiteral("（ (1) 持家 \u3000）  （●(2) 貸家  \u3000）  （ (3) 給与住宅）   （ (4) 分譲住宅）"),
    QStringLiteral("（ (1) 持家 \u3000）  （ (2) 貸家  \u3000）  （●(3) 給与住宅）   （ (4) 分譲住宅）"),
    QStringLiteral("（ (1) 持家 \u3000）  （ (2) 貸家  \u3000）  （ (3) 給与住宅）   （●(4) 分譲住宅）")};

// A figure of the dwelling counts (E478) and areas (E480): "（ ", the figure centred in
// half-width blanks, then the unit and "）".
inline const QString FigureOpen = QStringLiteral("（ ");
inline const QString DwellingsClose = QStringLiteral("戸）");
inline const QString AreaClose = QStringLiteral("㎡）");

// --- WriteBusinessRecordCells, WriteRecordBookCells ---------------------------------------

// The service types of the business record, in the order of its flags Shu1 to Shu5; each
// follows its mark, and all but the last end in two full-width blanks.
inline const QStringList ServiceTypeLabels{
    QStringLiteral("企画・調査　　"), QStringLiteral("基本設計　　"), QStringLiteral("実施設計　　"),
    QStringLiteral("工事監理　　"), QStringLiteral("その他")};

} // namespace fixedlines
