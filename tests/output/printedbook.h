#pragma once
// A realistic project printed as a user prints it: a project of 1, 2 or 3 buildings with the
// values an office types (a long office name, addresses with a building's name, nine-digit
// amounts, the usual wording of an inspection stage), output into the workbook and printed
// to PDF by LibreOffice, once per book. The book is read back page by page: each word with
// its box in points (pdftotext -bbox), each page's text, and which pages each printable
// sheet prints.

#include "outputfixture.h"
#include "output/wrappedrows.h"
#include "support/drawnvalues.h"

#include "platform/prompt.h"

#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <memory>

namespace printed {

// One value the project holds: a column of a table's row. row: the building (0-2) for
// TATEMONOBETU, the floor slot building * 6 + slot for KAIBETU, the item for StrIntTable,
// 0 otherwise.
struct Value {
    QString table;
    int row;
    QString column;
    QVariant value;
};

// Floors (above ground, basement) of the realistic buildings 1-3.
inline const QList<QPair<int, int>>& realisticFloors()
{
    static const QList<QPair<int, int>> floors{{3, 0}, {2, 0}, {4, 1}};
    return floors;
}

// The texts a reviewer looks for whole, named for the checks.
namespace texts {
inline const QString Office = QStringLiteral("山本建築設計事務所株式会社東京本社");
inline const QString OfficeRegistration = QStringLiteral("一級建築士事務所　東京都知事登録　第54321号");
inline const QString OwnerFurigana =
    QStringLiteral("カブシキガイシャヤマモトタテモノカイハツ　ダイヒョウトリシマリヤク　ヤマモトタロウ");
inline const QString Owner = QStringLiteral("株式会社山本建物開発　代表取締役　山本　太郎");
inline const QString OwnerAddress = QStringLiteral("東京都千代田区神田錦町三丁目１５番地　錦町トラッドスクエア８階");
inline const QString Stage = QStringLiteral("2階の床及びこれを支持するはりに鉄筋を配置する工事の工程");
inline const QString MainUses = QStringLiteral("共同住宅、店舗、事務所、自動車車庫");
inline const QString CommonParts = QStringLiteral("共用廊下・階段・エントランス");
inline const QString Certificate = QStringLiteral("ＲＯ８ＴＫ建築０１２３４");
inline const QString Contractor = QStringLiteral("東都建設工業株式会社　代表取締役　鈴木　一郎");
inline const QString Budget = QStringLiteral("320,000,000");
inline const QString GrandTotal = QStringLiteral("450,000,000");
inline const QString Supervisor = QStringLiteral("佐々木　美奈子");
inline const QString InspectedStage = QStringLiteral("２階床配筋工事");
} // namespace texts

// Adds a row's values (column, value) to a project's values.
inline void addValues(QList<Value>& v, const QString& table, int row, const QList<QPair<QString, QVariant>>& values)
{
    for (const auto& [column, value] : values)
        v << Value{table, row, column, value};
}

// The realistic project's values; every other text column is empty and every flag as a new
// project has it, but for the ones set here.
inline QList<Value> realisticValues(int buildings)
{
    using namespace texts;
    QList<Value> v;
    const auto add = [&](const QString& table, int row, const QList<QPair<QString, QVariant>>& values) {
        addValues(v, table, row, values);
    };
    const QString officeAddress = QStringLiteral("東京都新宿区西新宿三丁目２番１１号　新宿三井ビルディング１２階");
    add("GAIYOU", 0,
        {{"Kouji", "（仮称）神田錦町三丁目共同住宅新築工事"}, {"Buken", "（仮称）神田錦町レジデンス"},
         {"Furi1", "カンダニシキチョウレジデンス"}, {"Furi2", OwnerFurigana}, {"Name7", Owner},
         {"Post6", "101-0054"}, {"Addr6", OwnerAddress}, {"Tel4", "03-3291-4455"},
         {"Shu1", "会社"}, {"Shu2", "不動産業"}, {"Kin1", "50"},
         // the designer and the office
         {"Name1", Office}, {"Kyu1", "一級"}, {"Tiji1", "東京都"}, {"Gou1", "54321"},
         {"Post1", "160-0023"}, {"Addr1", officeAddress}, {"Tel1", "03-3345-6789"}, {"Fax1", "03-3345-6790"},
         {"Name2", "山本　健太郎"}, {"Kyu2", "一級"}, {"Tiji2", "大臣"}, {"Gou2", "312345"},
         // the supervisor and the supervisor's office
         {"Name3", Supervisor}, {"Kyu3", "一級"}, {"Tiji3", "大臣"}, {"Gou3", "298765"},
         {"Post3", "231-0023"}, {"Addr3", "神奈川県横浜市中区山下町２２３番地１　ナイス山下町ビル５階"},
         {"Name4", "佐々木建築設計事務所株式会社横浜支社"}, {"Kyu4", "一級"}, {"Tiji4", "神奈川県"},
         {"Gou4", "15678"}, {"Post4", "231-0023"},
         {"Addr4", "神奈川県横浜市中区山下町２２３番地１　ナイス山下町ビル５階"}, {"Tel2", "045-662-1234"},
         // the agent
         {"Name5", "田中　一郎"}, {"Kyu5", "二級"}, {"Tiji5", "東京都"}, {"Gou5", "24680"},
         {"Name6", Office}, {"Kyu6", "一級"}, {"Tiji6", "東京都"}, {"Gou6", "54321"},
         {"Post5", "160-0023"}, {"Addr5", officeAddress}, {"Tel3", "03-3345-6789"},
         // the contractor
         {"Name9", Contractor}, {"Name10", "東都建設工業株式会社　東京本店"}, {"Kyoka1", "国土交通大臣"},
         {"Toku1", "特-"}, {"Gou7", "012345"}, {"Post8", "104-0031"},
         {"Addr8", "東京都中央区京橋二丁目１４番１号　兼松ビルディング"}, {"Tel6", "03-3271-0001"},
         {"Name11", "鈴木　次郎"},
         // the consulted engineer
         {"Name12", "高橋　誠"}, {"Name13", "高橋設備設計事務所"}, {"Post9", "150-0002"},
         {"Addr9", "東京都渋谷区渋谷二丁目２１番１号　渋谷ヒカリエ２０階"}, {"Tel7", "03-5468-0101"},
         {"Date1", "令和7年4月10日"}, {"Iken", "給排水設備及び換気設備の計画について意見を聴取した。"},
         {"Bikou", "敷地内に既存の倉庫あり（除却予定）"}});
    add("SHIKICHI", 0,
        {{"Tiban", "東京都千代田区神田錦町三丁目１５番１、１５番２"},
         {"Jdisp", "東京都千代田区神田錦町三丁目１５番地"}, {"Tosi1", 1}, {"Bou1", 1},
         {"Sonota1", "第三種高度地区、駐車場整備地区"},
         {"Size1", "8.00"}, {"Size2", "6.00"}, {"Size3", "24.50"}, {"Size4", "4.00"},
         {"Size5", "1,234.56"}, {"Size9", "1,234.56"}, {"Size13", "商業地域"}, {"Size17", "1,234.56"},
         {"Par1", "600"}, {"Par5", "80"}, {"Par9", "600"}, {"Par10", "80"},
         {"Kubun", "08010"}, {"KubunDisp", "共同住宅"}, {"Youto", MainUses}, {"Shubetu1", 1},
         {"Men1", "987.65"}, {"Men3", "987.65"}, {"Par11", "80.00"}, {"Men4", "6,543.21"},
         {"Men6", "6,543.21"}, {"Men19", "6,543.21"}, {"Par12", "530.00"},
         {"Tou1", QString::number(buildings)}, {"Tou2", "0"}, {"Kin1", Budget},
         {"Taka1", "29.80"}, {"Taka2", "28.50"}, {"Kai1", "4"}, {"Kai3", "1"},
         {"Zou1", "鉄筋コンクリート造"}, {"Day1", "令和7年6月1日"}, {"Day2", "令和8年9月30日"},
         {"KoujiKikan", "16か月"}, {"Dai1", "1"}, {"Day3", "令和7年10月15日"}, {"Koutei1", Stage},
         {"Jikou10", "建築基準法第86条第1項の認定（一団地）"}, {"Bikou10", "既存建築物の除却を含む"}});
    const QStringList uses{"共同住宅", "店舗", "事務所"};
    for (int b = 0; b < 3; ++b) {
        const auto [above, below] = realisticFloors()[b];
        add("TATEMONOBETU", b,
            {{"Kubun30", "08010"}, {"KubunDisp30", "共同住宅"}, {"Youto30", MainUses},
             {"Kubun31", "08430"}, {"KubunDisp31", uses[b]}, {"Youto31", "物品販売業を営む店舗"},
             {"shubetu31", 1}, {"Zou31", "鉄筋コンクリート造"}, {"Zou32", "一部鉄骨造"},
             {"Kai30", QString::number(above)}, {"Kai31", below ? QString::number(below) : QString()},
             {"Kai32", "1"}, {"Takasa30", "29.80"}, {"Takasa31", "28.50"}, {"Setu2", 1}, {"Setu3", 1},
             {"Setubi40", "昇降機、機械式駐車装置"}, {"Men40", "1,234.56"}, {"Men58", "3,456.78"},
             {"Yane40", "アスファルト防水の上コンクリート押え"}, {"Gai40", "コンクリート打放しの上複層塗材仕上げ"},
             {"Ura40", "ケイ酸カルシウム板張りの上塗装"}, {"Yuka40", "0.45"},
             {"Bikou40", "1階の一部を店舗とする"}, {"Bikou41", "既存建築物の除却後に着工"}});
        for (int s = 0; s < above + below; ++s) {
            const int floor = s < below ? -(below - s) : s - below + 1;
            const QString name = floor < 0 ? QStringLiteral("地下%1階").arg(-floor) : QStringLiteral("%1階").arg(floor);
            add("KAIBETU", b * 6 + s,
                {{"F1Ban60", QString::number(b + 1)}, {"F1Kai60", name}, {"F1Shoukei", "600"},
                 {"F1Suityoku", "2,850"}, {"F1Takasa", "3.20"}, {"F1Tenjo", "2.50"},
                 {"F1Kubun60", "08010"}, {"F1Kubun60Disp", "共同住宅"}, {"F1Mei60", "住戸"}, {"F1Men60", "456.78"},
                 {"F1Kubun61", "08010"}, {"F1Kubun61Disp", "共同住宅"}, {"F1Mei61", CommonParts},
                 {"F1Men61", "123.45"}, {"F1Bikou60", "住戸８戸"}, {"F1Bikou61", "共用部分を含む"}});
        }
    }
    add("KANRYOU", 0,
        {{"Shin1", 1}, {"Gou1", "１"}, {"Gou2", Certificate}, {"Day1", "令和7年5月20日"},
         {"Tan1", "株式会社東京建築確認検査機構"}, {"Day2", "令和7年6月1日"}, {"Day3", "令和8年9月30日"},
         {"Kou1", Stage}, {"Day4", "令和7年10月15日"}, {"Men1", "6,543.21"},
         {"Kai1", "１"}, {"Kai2", "１"}, {"Kai3", InspectedStage}, {"Kai4", "２"},
         {"Kai13", InspectedStage},
         {"Bikou1", "特になし"}, {"Day5", "令和8年9月30日"}, {"Gai1", "２階の間仕切り壁の位置の変更"}});
    add("KOUJI", 0,
        {{"Ban1", "1"}, {"Ko1", "24"}, {"Gou1", "1,234.56"}, {"RiyouKan2", 1}});
    if (buildings == 3)
        add("KOUJI", 0,
            {{"JokyoChk2", 1}, {"Gen1", "老朽化"}, {"Kouz1", "木造"}, {"Ksu1", "1"}, {"Jsu1", "0"},
             {"Men1", "234.56"}, {"HyoukaGaku", "12,000"}, {"Seko1", "株式会社東都解体工業　代表取締役　田村　勝"},
             {"Seko2", "110-0005"}, {"Seko3", "東京都台東区上野七丁目１番１号　上野ビル３階"},
             {"Seko4", "03-3841-0001"}, {"Basho1", "東京都千代田区神田錦町三丁目１５番地"},
             {"Day1", "令和7年5月1日"}, {"Youto7", "倉庫"}, {"Riyou2", "持家"}});
    add("BOUKA", 0,
        {{"Tel1", "03-3291-4455"}, {"Day1", "令和8年10月1日"}, {"Nin1", "25"}, {"Time1", "9時から21時まで"},
         {"Gai1", "屋内消火栓設備　１号消火栓"}, {"Gai2", "加圧送水装置　ポンプ方式"}, {"Gai3", "なし"},
         {"Sonota1", "自動火災報知設備を設置"}});
    add("ININ", 0, {{"Inin1", 1}});
    add("GYOUMU", 0,
        {{"Name1", OwnerFurigana}, {"Name2", Owner}, {"Name3", "101-0054"}, {"Name4", OwnerAddress},
         {"Name5", "03-3291-4455"}, {"Day1", "令和7年3月1日"}, {"Shu1", 1}, {"Shu2", 1}, {"Shu3", 1},
         {"Kin1", "12,500,000"}, {"Kin2", "6,250,000"}, {"Day2", "令和8年10月31日"},
         {"Tori1", "構造設計及び設備設計"}, {"Tori2", "株式会社構造計画研究所東京"}, {"Tori3", OwnerAddress},
         {"Sekei1", "山本　健太郎"}, {"Sekei2", "田中　一郎"}, {"Sekei3", "中村　修"},
         {"Kanri1", Supervisor}, {"Kanri2", "田中　一郎"},
         {"Kou1", "建築工事"}, {"Yosan1", Budget}, {"Keiy1", Budget}, {"Ed1", "12,000,000"},
         {"Ttl1", "332,000,000"}, {"Kou2", "電気設備工事"}, {"Yosan2", "60,000,000"}, {"Keiy2", "58,000,000"},
         {"Ttl2", "58,000,000"}, {"Kou3", "給排水衛生設備工事"}, {"Yosan3", "60,000,000"},
         {"Keiy3", "60,000,000"}, {"Ttl3", "60,000,000"}, {"Ttl7", GrandTotal},
         {"Corp1", "東都建設工業株式会社　東京本店"}, {"Addr1", "東京都中央区京橋二丁目１４番１号　兼松ビルディング"},
         {"Tel1", "03-3271-0001"}, {"Tan1", "鈴木　次郎"}, {"Corp2", "株式会社関東電設"},
         {"Addr2", "東京都江東区豊洲三丁目３番３号　豊洲センタービル"}, {"Tel2", "03-3531-0002"},
         {"Tan2", "伊藤　三郎"}});
    const QStringList items{"事前相談", "確認申請書提出", "確認済証交付", "中間検査", "完了検査"};
    for (int i = 0; i < items.size(); ++i)
        add("StrIntTable", i,
            {{"F_STR01", items[i]}, {"F_STR02", "2025"}, {"F_STR03", QString::number(4 + i)},
             {"F_STR04", "15"}, {"F_STR05", "指定確認検査機関と事前協議"}});
    return v;
}

// The longest values offices type, as long as the forms must hold them whole (in full-width
// characters): persons' and companies' names 30, office names 30, addresses 45, certificate
// and registration numbers 20, five main uses 60, a floor's use 20, the site's lots 60,
// a stage of the work 40, every kind of work of the business record.
namespace longest {
inline const QString Person = QStringLiteral("株式会社山本建物開発ホールディングス　代表取締役　山本　太郎");
inline const QString Furigana = QStringLiteral("カブシキガイシャヤマモトタテモノカイハツホールディングス　ヤマモト");
inline const QString Office = QStringLiteral("山本・佐藤建築設計事務所株式会社東京本社第一設計部設計第二室");
inline const QString Address =
    QStringLiteral("東京都渋谷区渋谷二丁目２４番１２号　渋谷クロスタワービルディング東館Ａ１２階１２０５号室内");
inline const QString Certificate = QStringLiteral("ＲＯ８ＴＫ建築確認００１２３４５６７８９");
inline const QString Registration = QStringLiteral("１２３４５６７８９０１２３４５６７８９０");
inline const QString MainUses = QStringLiteral(
    "共同住宅（寄宿舎を含む）、物品販売業を営む店舗（百貨店を除く）、飲食店（喫茶店を含む）、事務所、自動車車庫（機械式駐車）");
inline const QString FloorUse = QStringLiteral("共用廊下・階段・エントランスホール・ＥＶ");
inline const QString Lots = QStringLiteral(
    "東京都世田谷区桜丘三丁目１２３４番５、１２３４番６、１２３４番７、１２３５番１、１２３５番２、１２３６番１、１２３６番");
inline const QString Stage = QStringLiteral("2階の床及びこれを支持するはりに鉄筋を配置する工事の工程（東工区Ａ棟及び西工区Ｂ）");
inline const QString Body = QStringLiteral("株式会社東京建築確認検査機構　多摩支店確認検査部第一課検査室");
inline const QString Structure = QStringLiteral("鉄筋コンクリート造（基礎・地下ピット及び屋上塔屋部分）一部鉄骨造");
// the part built otherwise (一部): 30 characters too
inline const QString PartStructure = QStringLiteral("鉄骨造（屋上塔屋・外部階段・エントランス庇及び駐輪場の屋根）");
// a number of 20 digits typed in a box that takes digits only
inline const QString Digits = QStringLiteral("20260418123456789012");
// an amount typed in full-width digits
inline const QString WideAmount = QStringLiteral("４８０");
} // namespace longest

// The realistic project with the longest values offices type in every name, office,
// address, number, use, lot and stage.
inline QList<Value> longestValues(int buildings)
{
    using namespace longest;
    QList<Value> v = realisticValues(buildings);
    const auto add = [&](const QString& table, int row, const QList<QPair<QString, QVariant>>& values) {
        addValues(v, table, row, values);
    };
    add("GAIYOU", 0,
        {{"Furi2", Furigana}, {"Name7", Person}, {"Addr6", Address},
         {"Name1", Office}, {"Gou1", Registration}, {"Addr1", Address}, {"Name2", Person},
         {"Gou2", Registration}, {"Name3", Person}, {"Gou3", Registration}, {"Addr3", Address},
         {"Name4", Office}, {"Gou4", Registration}, {"Addr4", Address}, {"Name5", Person},
         {"Gou5", Registration}, {"Name6", Office}, {"Gou6", Registration}, {"Addr5", Address},
         {"Name9", Person}, {"Name10", Office}, {"Gou7", Registration}, {"Addr8", Address},
         {"Name11", Person}, {"Name12", Person}, {"Name13", Office}, {"Addr9", Address}});
    // no back road: 概要書 prints neither its label nor its unit
    add("SHIKICHI", 0,
        {{"Size4", ""}, {"Tiban", Lots}, {"Jdisp", Address}, {"Youto", MainUses}, {"Koutei1", Stage}, {"shubetu2", 1},
         {"shubetu3", 1}, {"shubetu4", 1}, {"shubetu5", 1}, {"shubetu6", 1}, {"shubetu7", 1}});
    for (int b = 0; b < 3; ++b) {
        add("TATEMONOBETU", b, {{"Youto30", MainUses}});
        const auto [above, below] = realisticFloors()[b];
        for (int s = 0; s < above + below; ++s)
            add("KAIBETU", b * 6 + s, {{"F1Mei60", FloorUse}, {"F1Mei61", FloorUse}});
    }
    add("KANRYOU", 0, {{"Gou2", Certificate}, {"Tan1", Body}, {"Kou1", Stage}, {"Kai3", Stage}, {"Kai13", Stage}});
    // structures of 30 characters (the parts built otherwise, 一部, too), counts and years of
    // 20 digits in the boxes that take digits only, a capital typed full-width
    add("SHIKICHI", 0, {{"Zou1", Structure}, {"Zou2", PartStructure}, {"Dai1", Digits}, {"Dai2", Digits}, {"Dai3", Digits}});
    for (int b = 0; b < 3; ++b)
        add("TATEMONOBETU", b, {{"Zou31", Structure}, {"Zou32", PartStructure}});
    add("KANRYOU", 0, {{"Kai1", Digits}, {"Kai2", Digits}, {"Kai11", Digits}, {"Kai12", Digits}});
    add("StrIntTable", 35, {{"F_STR01", "設計図書管理"}, {"F_STR02", Digits}});
    add("GAIYOU", 0, {{"Kin1", WideAmount}});
    if (buildings == 3)
        add("KOUJI", 0, {{"Seko1", Person}, {"Seko3", Address}, {"Basho1", Lots}});
    add("GYOUMU", 0,
        {{"Name1", Furigana}, {"Name2", Person}, {"Name4", Address}, {"Shu4", 1}, {"Shu5", 1}, {"Tori2", Office}, {"Tori3", Address}, {"Corp1", Office}, {"Addr1", Address},
         {"Corp2", Office}, {"Addr2", Address}});
    return v;
}

namespace drawn {

using ::drawn::Draw;

// The realistic project's values with the long ones drawn by the seed: names and office
// names up to 30 characters, addresses 45, numbers 20, five uses of up to 20 each, a floor's
// use 20, the lots 60, the stages 40, the kinds of work at random (all seven at times) and a
// building cost over a billion yen.
inline QList<Value> values(quint32 seed, int buildings)
{
    Draw d(seed);
    QList<Value> v = realisticValues(buildings);
    const auto add = [&](const QString& table, int row, const QList<QPair<QString, QVariant>>& values) {
        addValues(v, table, row, values);
    };
    const QString furigana = d.fill("ｶﾌﾞｼｷｶﾞｲｼｬ ", d.length(30), [&] { return d.pick({"ﾔﾏﾓﾄ", "タテモノ", "ｶｲﾊﾂ", " "}); });
    add("GAIYOU", 0,
        {{"Furi2", furigana}, {"Name7", d.company(30)}, {"Addr6", d.address(45)},
         {"Name1", d.office(30)}, {"Gou1", d.number(20)}, {"Addr1", d.address(45)}, {"Name2", d.person()},
         {"Gou2", d.number(20)}, {"Name3", d.person()}, {"Gou3", d.number(20)}, {"Addr3", d.address(45)},
         {"Name4", d.office(30)}, {"Gou4", d.number(20)}, {"Addr4", d.address(45)}, {"Name5", d.person()},
         {"Gou5", d.number(20)}, {"Name6", d.office(30)}, {"Gou6", d.number(20)}, {"Addr5", d.address(45)},
         {"Name9", d.company(30)}, {"Name10", d.company(30)}, {"Gou7", d.number(20)}, {"Addr8", d.address(45)},
         {"Name11", d.person()}, {"Name12", d.person()}, {"Name13", d.office(30)}, {"Addr9", d.address(45)}});
    const bool allKinds = d.chance(30);
    add("SHIKICHI", 0,
        {{"Tiban", d.lots(60)}, {"Jdisp", d.address(45)}, {"Youto", d.uses(1 + d.below(5), 20)},
         {"Koutei1", d.stage(40)}, {"Koutei2", d.chance(50) ? d.stage(40) : QString()},
         {"Kin1", d.billions()}, {"Shubetu1", allKinds || d.chance(60) ? 1 : 0}});
    for (int k = 2; k <= 7; ++k)
        add("SHIKICHI", 0, {{QStringLiteral("shubetu%1").arg(k), allKinds || d.chance(30) ? 1 : 0}});
    for (int b = 0; b < 3; ++b) {
        add("TATEMONOBETU", b, {{"Youto30", d.uses(1 + d.below(5), 20)}, {"Youto31", d.use(20)}});
        const auto [above, below] = realisticFloors()[b];
        for (int s = 0; s < above + below; ++s)
            add("KAIBETU", b * 6 + s, {{"F1Mei60", d.use(20)}, {"F1Mei61", d.use(20)}});
    }
    add("KANRYOU", 0, {{"Gou2", d.number(20)}, {"Tan1", d.company(30)}, {"Kou1", d.stage(40)}});
    if (buildings == 3)
        add("KOUJI", 0, {{"Seko1", d.company(30)}, {"Seko3", d.address(45)}, {"Basho1", d.lots(60)}});
    const QString budget = d.billions();
    add("GYOUMU", 0,
        {{"Name1", furigana}, {"Name2", d.company(30)}, {"Name4", d.address(45)}, {"Tori2", d.office(30)},
         {"Tori3", d.address(45)}, {"Corp1", d.company(30)}, {"Addr1", d.address(45)}, {"Corp2", d.company(30)},
         {"Addr2", d.address(45)}, {"Yosan1", budget}, {"Keiy1", budget}, {"Ed1", d.amount()}});
    for (int k = 1; k <= 5; ++k)
        add("GYOUMU", 0, {{QStringLiteral("Shu%1").arg(k), allKinds || d.chance(40) ? 1 : 0}});
    // half the books harsher (drawn last, so that the values above stay as each seed drew
    // them): persons' whole names of up to 30 before their 印, numbers of 10-20 characters in
    // every number field, long half-width tokens, closing marks where lines break
    if (d.chance(50)) {
        add("GAIYOU", 0,
            {{"Name7", d.longPerson(30)}, {"Name2", d.longPerson(30)}, {"Name3", d.longPerson(30)},
             {"Gou1", d.code(20)}, {"Gou2", d.code(20)}, {"Gou3", d.code(20)}, {"Gou4", d.code(20)},
             {"Gou5", d.code(20)}, {"Gou6", d.code(20)}, {"Gou7", d.code(20)},
             {"Name9", d.fill(d.token(), d.length(30), [&] { return d.pick({"株式会社", "・", "（本店）"}); }).left(30)}});
        add("KANRYOU", 0,
            {{"Gou1", d.digits(20)}, {"Gou2", d.code(20)}, {"Kai1", "1"}, {"Kai2", "2"}, {"Kai7", d.code(20)},
             {"Kai8", d.code(20)}});
        for (int b = 0; b < 3; ++b) {
            const auto [above, below] = realisticFloors()[b];
            for (int s = 0; s < above + below; ++s)
                add("KAIBETU", b * 6 + s, {{"F1Mei60", d.marked(20)}});
        }
        add("GYOUMU", 0,
            {{"Name2", d.longPerson(30)},
             {"Corp1", d.fill(d.pick({"（株）", "", "東都"}) + d.token(), d.length(30), [&] { return d.pick({"建設", "・", "ー"}); }).left(30)},
             {"Corp2", d.marked(30)}});
    }
    // structures of up to 30 characters (the parts built otherwise, 一部, of up to 24), counts and
    // the record book's year of up to 20 digits in the boxes that take digits only (drawn
    // last, so that the values above stay as each seed drew them)
    add("SHIKICHI", 0,
        {{"Zou1", d.structure(30)}, {"Zou2", d.structure(24)}, {"Dai1", d.count(20)}, {"Dai2", d.count(20)}});
    for (int b = 0; b < 3; ++b)
        add("TATEMONOBETU", b, {{"Zou31", d.structure(30)}, {"Zou32", d.structure(24)}});
    add("KANRYOU", 0, {{"Kai1", d.count(20)}, {"Kai2", d.count(20)}, {"Kai11", d.count(20)}, {"Kai12", d.count(20)}});
    add("StrIntTable", 35, {{"F_STR01", "設計図書管理"}, {"F_STR02", d.chance(50) ? d.digits(20) : QStringLiteral("2026")}});
    // the record book's first items of each half, from none to all 45 (設計図書管理 aside),
    // titles of up to 20 characters and contents of up to 60, each with its date (drawn
    // last, as above)
    for (const int half : {0, 45}) {
        const int items = d.chance(20) ? 0 : d.below(46);
        for (int item = half; item < half + items; ++item)
            if (item != 35)
                add("StrIntTable", item,
                    {{"F_STR01", d.use(20)}, {"F_STR02", "26"}, {"F_STR03", QString::number(1 + d.below(12))},
                     {"F_STR04", QString::number(1 + d.below(28))}, {"F_STR05", d.stage(60)}});
    }
    return v;
}

} // namespace drawn

// The realistic project whose designer, agent and supervisor name no office and whose
// contractor names no branch, each with a registration (the licence) of its own.
inline QList<Value> officelessValues(int buildings)
{
    QList<Value> v = realisticValues(buildings);
    addValues(v, "GAIYOU", 0, {{"Name1", ""}, {"Name4", ""}, {"Name6", ""}, {"Gou6", "98765"}, {"Name10", ""}});
    return v;
}

// The cases offices reported, as one project: office values mixed as they are typed
// (half-width digits and hyphens in addresses, Latin company names, half-width kana), a
// certificate number of letters and full-width digits, a building cost over a billion and
// lots of 74 characters.
inline QList<Value> reportedValues(int buildings)
{
    QList<Value> v = realisticValues(buildings);
    const QString address = QStringLiteral("東京都世田谷区三軒茶屋二丁目11-22 サンライズビル5F");
    const QString lots = QStringLiteral(
        "東京都世田谷区三軒茶屋二丁目1234番5、1234番6、1234番7、1235番1、1235番2、1236番1、1236番2、1237番1、1238");
    addValues(v, "GAIYOU", 0,
              {{"Name7", "ABC Construction Japan株式会社"}, {"Furi2", "ｴｰﾋﾞｰｼｰ ｺﾝｽﾄﾗｸｼｮﾝ ｼﾞｬﾊﾟﾝ"},
               {"Addr6", address}, {"Addr1", address}, {"Name9", "Kanto Denko Co., Ltd."},
               {"Name10", "Kanto Denko Co., Ltd. 東京支店"}, {"Addr8", address}});
    addValues(v, "SHIKICHI", 0, {{"Tiban", lots}, {"Kin1", "1,031,200,000"}});
    addValues(v, "KANRYOU", 0, {{"Gou2", "第R08確認建築ＵＨＥＣ０１２３４５号"}});
    addValues(v, "GYOUMU", 0,
              {{"Corp1", "ABC Construction Japan株式会社"}, {"Addr1", address}, {"Corp2", "Kanto Denko Co., Ltd."},
               {"Yosan1", "1,031,200,000"}, {"Keiy1", "1,031,200,000"}, {"Ttl1", "1,031,200,000"},
               {"Ttl7", "1,413,430,000"}});
    // the next round's: names of up to 30 before their 印, a use name full of marks, a
    // company name that is a web address, numbers of 20 characters, marks where lines break
    addValues(v, "GAIYOU", 0,
              {{"Name2", "株式会社山本建物開発　代表取締役社長　山本　太郎右衛門"}, {"Name3", "Michael J. Thompson"},
               {"Name5", "山田　德太郎"}});
    addValues(v, "SHIKICHI", 0,
              {{"Sonota1", "第三種高度地区、駐車場整備地区、地区計画区域、防火地域"}, {"Koutei1", "屋根の小屋組の工事の工程（PH階を除く）"}});
    for (int b = 0; b < buildings; ++b)
        addValues(v, "KAIBETU", b * 6, {{"F1Mei60", "倉庫（機械式）・ＭＤＦ室・ゴミ置場"}});
    addValues(v, "KANRYOU", 0,
              {{"Gou1", "20260012345678901234"}, {"Kai1", "1"}, {"Kai2", "2"}, {"Kai7", "第R09中間建築ＵＨＥＣ００００１２号"},
               {"Kai8", "ＲＯ８ＴＫ中間検査第００１２３４５６７８"}, {"Kou1", "（Residence部分）（ABC部分）（Kanto部分）"}});
    addValues(v, "GYOUMU", 0,
              {{"Name2", "株式会社山本建物開発　山本　太郎右衛門"}, {"Corp2", "東都www.k-and-m-denko-holding.jp"},
               {"Tori2", "グリーンスケープ世田谷ノースゲート"}});
    // and the round after's: architects with their registration, parties whose names and
    // addresses have blanks to break at, certificate numbers in the record book, numbers
    // with their counters, words that would leave a character alone on a line
    addValues(v, "GYOUMU", 0,
              {{"Sekei1", "一級建築士 山本 雅之（大臣登録第285731号）"}, {"Sekei2", "一級建築士 中村 彩（大臣登録第312045号）"},
               {"Kanri1", "一級建築士 山本 雅之（大臣登録第285731号）"},
               {"Corp3", "株式会社山本建物開発ホールディングス 東京本店建築部"},
               {"Addr3", "東京都港区台場二丁目3番32号テレコムセンタービル"}, {"Tel3", "03-5500-0003"},
               {"Corp4", "東日本空調設備エンジニアリング 東京支社"}, {"Addr4", "東京都港区六本木一丁目6番1号 泉ガーデンタワー35階 3501号室"},
               {"Corp5", "東日本エレベータ株式会社"}, {"Addr5", "東京都千代田区神田錦町三丁目"}});
    addValues(v, "GAIYOU", 0,
              {{"Name13", "東日本エレベータ株式会社"}, {"Addr9", "東京都港区六本木一丁目6番1号 泉ガーデンタワー35階 3501号室"},
               {"Addr6", "東京都千代田区神田錦町三丁目１５番地一丁目"}, {"Addr3", "神奈川県横浜市中区山下町二丁目"},
               {"Iken", "北側の隣地について日影規制を確認"}});
    addValues(v, "SHIKICHI", 0,
              {{"Youto", "共同住宅、店舗、事務所、自動車車庫、集会所"}, {"Bikou10", "板状2棟、既存建築物の除却を含む"}});
    for (int b = 0; b < buildings; ++b) {
        addValues(v, "TATEMONOBETU", b, {{"Setubi40", "昇降機、エレベーター2基"}, {"Bikou40", "板状2棟"}});
        addValues(v, "KAIBETU", b * 6 + 1, {{"F1Mei60", "電気室"}, {"F1Mei61", "エントランスホール"}});
    }
    // and the next: 構造 一部 of 26 characters on every building and the site, a year of 16
    // digits for 設計図書管理, a capital typed full-width
    addValues(v, "SHIKICHI", 0, {{"Zou2", "鉄骨鉄筋コンクリート造（基礎・地下ピット・屋上塔屋）"}});
    for (int b = 0; b < 3; ++b)
        addValues(v, "TATEMONOBETU", b, {{"Zou32", "鉄骨鉄筋コンクリート造（基礎・地下ピット・屋上塔屋）"}});
    addValues(v, "StrIntTable", 35, {{"F_STR01", "設計図書管理"}, {"F_STR02", "2026041812345678"}});
    addValues(v, "GAIYOU", 0, {{"Kin1", "４８０"}});
    // and the round after that: 第五面 use names a little long for one line beside their areas,
    // two zones of twelve characters, 9ロ of twenty characters in both columns
    addValues(v, "KAIBETU", 0,
              {{"F1Mei61", "エントランスホール・守衛室"}, {"F1Men61", "250.00"}, {"F1Kubun62", "08010"},
               {"F1Mei62", "原材料倉庫（危険物を除く）"}, {"F1Men62", "250.00"}});
    addValues(v, "SHIKICHI", 0, {{"Size13", "近隣商業地域"}, {"Size14", "第一種中高層住居専用地域"}, {"Size15", "第二種中高層住居専用地域"}});
    addValues(v, "KANRYOU", 0, {{"Kai5", "一般財団法人日本建築センター確認検査本部"}, {"Kai6", "一般財団法人日本建築センター確認検査本部"}});
    // and the round after: a party's name typed with a blank before it, beside its address,
    // and a record's year too
    addValues(v, "GYOUMU", 0, {{"Corp6", "　東日本エレベータ株式会社"}, {"Addr6", "東京都千代田区神田錦町三丁目"}});
    addValues(v, "StrIntTable", 7, {{"F_STR01", "中間検査"}, {"F_STR02", "　2026"}, {"F_STR03", "10"}, {"F_STR04", "2"}, {"F_STR05", "指摘事項なし"}});
    for (const auto& [item, text] : {std::pair{5, "確認済証受領 第R08確認建築UHEC012345号"},
                                     std::pair{6, "検査済証受領（第R10完了UHEC000345号）"}})
        addValues(v, "StrIntTable", item,
                  {{"F_STR01", QString::fromUtf8(text)}, {"F_STR02", "2026"}, {"F_STR03", "9"}, {"F_STR04", "30"},
                   {"F_STR05", QString::fromUtf8(text)}});
    // and the words still cut: runs of several katakana words in 台帳's parties, structures
    // named in several structure words on 第四面, a use of katakana words on 第五面
    addValues(v, "GYOUMU", 0,
              {{"Corp6", "株式会社九州ケアサービスホールディングス"}, {"Corp7", "九州エンジニアリングサービス株式会社 福岡支店"}});
    addValues(v, "TATEMONOBETU", 0, {{"Zou31", "鉄筋コンクリート造及び鉄骨鉄筋コンクリート造"}});
    if (buildings >= 2)
        addValues(v, "TATEMONOBETU", 1, {{"Zou31", "鉄骨造一部鉄骨鉄筋コンクリート造"}});
    addValues(v, "KAIBETU", 1, {{"F1Kubun62", "08010"}, {"F1Mei62", "事務所共用エントランスホール・管理人室"}, {"F1Men62", "85.00"}});
    return v;
}

// Values whose words the form's size keeps whole in its own lines, where a smaller size would
// still cut one or gain nothing: 一部 of building 2 (two structures and a part in brackets,
// three lines at the form's size), a 台帳 company LibreOffice cuts inside a half-width word, a
// 第五面 use LibreOffice cuts inside a katakana word.
inline QList<Value> keptAtTheirSizeValues(int buildings)
{
    QList<Value> v = realisticValues(buildings);
    addValues(v, "TATEMONOBETU", buildings >= 2 ? 1 : 0, {{"Zou32", "鉄骨造及び鉄骨鉄筋コンクリート造（バルコニー）"}});
    addValues(v, "GYOUMU", 0, {{"Corp1", "本店Partnersﾋﾞﾙ総合ｻﾝﾗｲｽﾞテラス） Co.,、"}});
    addValues(v, "KAIBETU", 0, {{"F1Mei61", "工場ガーデンソリューションズ・・診療所"}, {"F1Men61", "120.00"}});
    addValues(v, "KAIBETU", 1, {{"F1Mei61", "倉庫エンジニアリングサービス・・診療所"}, {"F1Men61", "85.00"}});
    return v;
}

// Lists whose items hold brackets: main uses with a capacity in brackets and a record of two
// items of a table in brackets, which a larger size once broke inside their brackets.
inline QList<Value> bracketedListValues(int buildings)
{
    QList<Value> v = realisticValues(buildings);
    addValues(v, "SHIKICHI", 0, {{"Youto", "共同住宅、店舗、事務所、企業主導型保育所（定員30名）、駐輪場"}});
    addValues(v, "StrIntTable", 4, {{"F_STR05", "世田谷消防署予防課と協議（(5)項ロ・(3)項ロ）"}});
    addValues(v, "StrIntTable", 5, {{"F_STR05", "消防署と事前協議（定員30名の保育所を含む（１６）項イ）"}});
    return v;
}

// 構造 一部 of three structures and the parts in brackets (50 characters), which a smaller
// size once printed in four lines that cut its words.
inline QList<Value> longStructureValues(int buildings)
{
    QList<Value> v = realisticValues(buildings);
    addValues(v, "SHIKICHI", 0,
              {{"Zou2", "鉄骨造、鉄骨鉄筋コンクリート造及び木造（屋外避難階段・エントランスキャノピー・駐輪場上屋部分）"}});
    return v;
}

// A full 第三面 (a drawn project's long values) with 構造 一部 of three structures and three
// parts (59 characters), once printed in a line fewer that cut its words.
inline QList<Value> fullPageStructureValues()
{
    QList<Value> v = drawn::values(1, 1);
    addValues(v, "SHIKICHI", 0,
              {{"Zou2", "鉄骨造、鉄骨鉄筋コンクリート造、補強コンクリートブロック造及び木造（屋外避難階段・エントランスキャノピー・駐輪場上屋）"}});
    return v;
}

// A full 第三面 (a drawn project's long values) with 構造 一部 a list of four structures, 一部 among
// them, and three parts (59 characters) and 主要用途 a list of items in brackets: the structure
// once printed at 7 pt in a line fewer that cut its words, the uses at a smaller size in
// LibreOffice's lines that part an item from its brackets, both where the page had room.
inline QList<Value> fullPageListsValues()
{
    QList<Value> v = drawn::values(1, 1);
    addValues(v, "SHIKICHI", 0,
              {{"Zou2", "鉄筋コンクリート造、一部鉄骨造、補強コンクリートブロック造、木造（屋外避難階段・エントランスキャノピー・駐輪場上屋部）"},
               {"Youto", "工場（精密機械部品製造）、倉庫、事務所、企業主導型保育所（定員30名）、駐輪場"}});
    return v;
}

// The record book as offices reported it: long records only at its top (items 1-3 and
// 46-48, contents of 60 characters), every other item empty; with the owner's address whose
// building's name the line after its blank does not hold (防火対象物), and 台帳's parties of
// katakana words, a number before a web address.
inline QList<Value> recordsAtTheTopValues(int buildings)
{
    QList<Value> v = realisticValues(buildings);
    addValues(v, "GAIYOU", 0, {{"Addr6", "東京都世田谷区桜丘三丁目12番5号　桜丘パークサイドマンション東棟1203号室（受付）Ａ棟"}});
    addValues(v, "GYOUMU", 0,
              {{"Corp1", "Grand Tower-支店９５４１４３２７www.k-and-m-denko-holdings.co.jp"},
               {"Corp2", "（株）Tower-支店９５４１４３２７www.k-and-m-denko"},
               {"Corp3", "株式会社博多エンジニアリングサービス"}, {"Corp4", "東北エンジニアリングサービス株式会社 仙台支店"},
               {"Corp6", "エアテック・ソリューションズ株式会社"}});
    const QString content =
        QStringLiteral("施主・施工者・設計者による定例打合せ（工程・品質・安全）及び是正指示事項の確認並びに議事録の作成と関係者への送付及び保管");
    for (int item = 0; item < 5; ++item)
        addValues(v, "StrIntTable", item, {{"F_STR01", ""}, {"F_STR02", ""}, {"F_STR03", ""}, {"F_STR04", ""}, {"F_STR05", ""}});
    for (int item : {0, 1, 2, 45, 46, 47})
        addValues(v, "StrIntTable", item,
                  {{"F_STR01", "定例打合せ"}, {"F_STR02", "26"}, {"F_STR03", "4"}, {"F_STR04", "1"}, {"F_STR05", content}});
    return v;
}

// The same with the last item of the first half too: the book goes on to a second page for it.
inline QList<Value> recordsAtTheTopAndTheFootValues(int buildings)
{
    QList<Value> v = recordsAtTheTopValues(buildings);
    addValues(v, "StrIntTable", 44, {{"F_STR01", "完了検査"}, {"F_STR02", "27"}, {"F_STR03", "3"}, {"F_STR04", "31"}});
    return v;
}

// A record book of 30 items (15 in each half) with titles and contents of 8 to 40
// characters, and a number of 20 digits for 設計図書管理 (item 36).
inline QList<Value> thirtyRecordsValues(int buildings)
{
    QList<Value> v = realisticValues(buildings);
    const QStringList titles{"見積書提出", "設計契約", "現地調査", "役所調査", "基本設計打合せ", "実施設計打合せ",
                             "構造計算書作成", "設備設計打合せ", "確認申請書提出", "確認済証受領"};
    const QString text = QStringLiteral(
        "建築主と平面計画及び外部仕上げについて打合せ、変更点を図面に反映し議事録を作成して関係者へ送付した上で次回の日程を調整");
    int n = 0;
    for (int item : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}) {
        addValues(v, "StrIntTable", item,
                  {{"F_STR01", titles[n % titles.size()]}, {"F_STR02", "26"}, {"F_STR03", QString::number(1 + n % 12)},
                   {"F_STR04", QString::number(1 + n * 7 % 28)}, {"F_STR05", text.left(8 + n * 11 % 33)}});
        ++n;
    }
    addValues(v, "StrIntTable", 35, {{"F_STR01", "設計図書管理"}, {"F_STR02", longest::Digits}});
    return v;
}

// A word as printed: its text and its box in points, from the page's top left corner.
struct Word {
    QString text;
    QRectF box;
};

struct Page {
    QList<Word> words;
    QSizeF size;
    QImage image; // the page rendered in grey, InkDpi dots an inch
    QString text() const
    {
        QString out;
        for (const Word& w : words)
            out += w.text;
        return out;
    }
    // The printed lines from the top, each line's words from the left.
    QStringList lines() const
    {
        QList<Word> sorted = words;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Word& a, const Word& b) { return a.box.bottom() < b.box.bottom(); });
        QStringList out;
        for (qsizetype i = 0; i < sorted.size();) {
            qsizetype end = i + 1;
            while (end < sorted.size() && sorted[end].box.bottom() - sorted[end - 1].box.bottom() < 3)
                ++end;
            std::sort(sorted.begin() + i, sorted.begin() + end,
                      [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
            QString line;
            for (; i < end; ++i)
                line += sorted[i].text;
            out << line;
        }
        return out;
    }
    // The words line by line as printed, each line from the left: a value that takes two
    // lines reads on.
    QString linesText() const { return lines().join(QString()); }
};

// Whether the lines hold value whole: all of it in one line, or wrapped, its pieces each
// unbroken in a line and each piece in one of the next few lines after the one before (a
// cell beside it may print its own lines between).
inline bool holdsWrapped(const QStringList& lines, const QString& value, qsizetype from = 0, qsizetype to = -1)
{
    if (value.isEmpty())
        return true;
    const qsizetype last = to < 0 ? lines.size() : qMin(to, lines.size());
    for (qsizetype l = from; l < last; ++l) {
        const QString& line = lines[l];
        for (qsizetype at = line.indexOf(value.front()); at >= 0; at = line.indexOf(value.front(), at + 1)) {
            qsizetype n = 0;
            while (n < value.size() && at + n < line.size() && line[at + n] == value[n])
                ++n;
            if (n == value.size())
                return true;
            // the rest goes on in one of the next three lines
            if (holdsWrapped(lines, value.mid(n), l + 1, l + 4))
                return true;
        }
    }
    return false;
}

// Whether text holds every character of value in order, with no more than a few others
// between them (a label printed between the two lines of a wrapped value).
inline bool holdsWhole(const QString& text, const QString& value, int slack = 12)
{
    for (qsizetype start = text.indexOf(value.front()); start >= 0 && !value.isEmpty();
         start = text.indexOf(value.front(), start + 1)) {
        qsizetype at = start, skipped = 0, matched = 1;
        for (; matched < value.size() && ++at < text.size() && skipped <= slack;) {
            if (text[at] == value[matched])
                ++matched;
            else
                ++skipped;
        }
        if (matched == value.size())
            return true;
    }
    return false;
}

// The printable sheets in tab order, each with a text of its first page that no page before
// it of the same sheet carries.
inline const QList<QPair<QString, QString>>& sheetTitles()
{
    static const QList<QPair<QString, QString>> titles{
        {"確認申請", "確認申請書（建築物）"},  {"概要書", "建築計画概要書"},
        {"工事届", "建築工事届"},             {"委任状", "委任状"},
        {"計画変更", "計画変更確認申請書"},   {"中間申請", "中間検査申請書"},
        {"中間申請四面 ", "工事監理の状況"},  {"完了申請", "完了検査申請書"},
        {"完了申請四面", "工事監理の状況"},   {"除去届", "建築物除却届"},
        {"防火対象物", "防火対象物使用開始届出書"}, {"監理報告", "工事監理報告書"},
        {"台帳", "業務台帳"},                 {"記録", "業務記録簿"}};
    return titles;
}

// Text as the probes compare it: pdftotext sets blanks between runs as it measures them.
inline QString squeezed(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]+"));
    return text.remove(blanks);
}

// A formula cell of a printable sheet: what it shows and the columns it spans (from 1).
struct ShownCell {
    QString text;
    int firstColumn = 0, lastColumn = 0;
    bool ownBreaks = false; // broken into its lines by the output itself
};

// A sheet's print-area columns as LibreOffice lays them out (points, at 100 %), the scale it
// prints at (0: fitted to its paper) and where its print area ends on the paper.
struct PrintedColumns {
    QList<double> widths;
    double scale = 0;
    double end = 0;
    // the points a run of columns takes on the paper, 0 where the sheet is fitted
    double printed(int first, int last) const
    {
        double sum = 0;
        for (int c = first; c <= last && c <= widths.size(); ++c)
            sum += widths[c - 1];
        return sum * scale;
    }
};

// A cell of a printable sheet that shows a text, where it prints: its page of the book, its
// range on the page (points from the page's top left corner), the size the template sets its
// text at and its row's height as the template and the output set them, as printed.
struct PrintedCell {
    QString a1;
    int page = 0;
    int row = 0;
    QRectF box;
    double templateSize = 0;
    double rowHeight = 0, templateHeight = 0;
    bool middle = false; // its text set in the middle of its rows' height
    bool raised() const { return rowHeight > templateHeight + 0.4; }
};

// A printed book: its pages, which pages each sheet prints, and what went wrong on the way
// ("" when it printed).
struct Book {
    QString error;
    QList<Page> pages;
    QMap<QString, int> first; // sheet -> its first page (from 0)
    QMap<QString, int> count; // sheet -> its number of pages
    QMap<QString, QString> data; // data-sheet cell -> the text it holds
    QMap<QString, double> printEnds; // sheet -> where its print area ends on the paper
    QMap<QString, QStringList> shown; // sheet -> the values its shown cells take from the data sheet
    QMap<QString, QList<ShownCell>> cells; // sheet -> what each formula cell shows, and its columns
    QMap<QString, PrintedColumns> columns; // sheet -> its columns as LibreOffice lays them out
    QMap<QString, QStringList> heads; // sheet -> each page's first text of the form's own
    QMap<QString, QList<int>> pageStarts; // sheet -> each page's first row shown, as the workbook sets its pages
    // sheet -> each page's first row shown, as LibreOffice lays the sheet out for a print that
    // leaves no empty page out
    QMap<QString, QList<int>> laidOut;
    QMap<QString, QSet<QString>> own; // sheet -> the texts of the form's own (headings, items' numbers)
    QMap<QString, QStringList> sealed; // sheet -> the names its 印 follow, as the data sheet holds them
    QStringList highRows; // rows higher than a file may hold
    QStringList fonts; // the fonts the PDF embeds, by their PostScript names (no subset's tag)
    QStringList flowing; // sheets that go on over pages under their heading rows repeated
    // sheet -> its cells that show a text (the sheets printed at a fixed scale without print
    // titles: their rows lie where their heights put them)
    QMap<QString, QList<PrintedCell>> printedCells;

    // What every formula cell of the sheet shows: the values with the form's marks around
    // them, numbers with the form's 第 and 号 taken off.
    QStringList cellTexts(const QString& sheet) const
    {
        QStringList out;
        for (const ShownCell& cell : cells.value(sheet))
            out << cell.text;
        return out;
    }
    QList<int> pagesOf(const QString& sheet) const
    {
        QList<int> out;
        for (int i = 0; i < count.value(sheet); ++i)
            out << first.value(sheet) + i;
        return out;
    }
    // Every printed line of the sheet's pages, without blanks.
    QStringList sheetLines(const QString& sheet) const
    {
        QStringList out;
        for (int page : pagesOf(sheet))
            for (const QString& line : pages[page].lines())
                out << squeezed(line);
        return out;
    }
    // The page's text line by line without blanks, or "" for a page the sheet does not print.
    QString text(const QString& sheet, int page) const
    {
        return page >= 1 && page <= count.value(sheet) ? squeezed(pages[first[sheet] + page - 1].linesText())
                                                       : QString();
    }
};

inline QString office()
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    return program.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("soffice")) : program;
}

// A LibreOffice profile of its own, so that tests running side by side do not share one.
// The profile reads Asian text as Japanese, as an office's LibreOffice does: its lines neither
// start with 、 or ） nor end with （.
inline void makeProfile(const QString& profile)
{
    if (QDir().mkpath(profile + QStringLiteral("/user"))) {
        QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
        if (!settings.exists() && settings.open(QIODevice::WriteOnly))
            settings.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Linguistic/General"><prop oor:name="DefaultLocale_CJK" oor:op="fuse"><value>ja-JP</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/I18N/CJK"><prop oor:name="CJKFont" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)");
    }
}

// Converts a file with LibreOffice into outDir, in a profile of its own.
inline bool convert(const QString& profile, const QString& file, const QString& format, const QString& outDir)
{
    makeProfile(profile);
    QProcess run;
    run.start(office(), {"-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(), "--headless",
                         "--convert-to", format, "--outdir", outDir, file});
    if (!run.waitForFinished(-1))
        return false;
    const QString made = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + '.' + format);
    if (!QFile::exists(made))
        qWarning("%s", run.readAllStandardError().constData());
    return QFile::exists(made);
}

// Each sheet's pages as LibreOffice lays a workbook out for a print that leaves no empty page
// out (its print option 「空白ページを出力しない」 off), each page by the first row it shows: sheet ->
// pages. Its PDF export always leaves empty pages out, so its own renderer is asked for the
// pages, as its print dialog asks it, by a macro of a profile of its own. Empty when
// LibreOffice does not answer.
inline QMap<QString, QList<int>> pagesWithEmptyOnesPrinted(const QString& workbook, const QStringList& sheetNames)
{
    QTemporaryDir work;
    const QString profile = work.filePath(QStringLiteral("profile"));
    makeProfile(profile);
    const QString profileUrl = "-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString();
    // (the profile's first start makes its own macro library, over one put there before)
    QProcess start;
    start.start(office(), {profileUrl, "--headless", "--terminate_after_init"});
    if (!start.waitForFinished(-1))
        return {};
    const QString basic = profile + QStringLiteral("/user/basic");
    QDir().mkpath(basic + QStringLiteral("/Standard"));
    // (the files' XML quotes with ', as Qt's code generator, which reads this header, takes
    // each " in a raw string for a string's start or end)
    const QByteArray head = R"(<?xml version='1.0' encoding='UTF-8'?>
<!DOCTYPE library:libraries PUBLIC '-//OpenOffice.org//DTD OfficeDocument 1.0//EN' 'libraries.dtd'>
)";
    const QList<std::pair<QString, QByteArray>> files{
        {"script.xlc", head + R"(<library:libraries xmlns:library='http://openoffice.org/2000/library' xmlns:xlink='http://www.w3.org/1999/xlink'>
 <library:library library:name='Standard' xlink:href='$(USER)/basic/Standard/script.xlb/' xlink:type='simple' library:link='false'/>
</library:libraries>
)"},
        {"dialog.xlc", head + R"(<library:libraries xmlns:library='http://openoffice.org/2000/library' xmlns:xlink='http://www.w3.org/1999/xlink'>
 <library:library library:name='Standard' xlink:href='$(USER)/basic/Standard/dialog.xlb/' xlink:type='simple' library:link='false'/>
</library:libraries>
)"},
        {"Standard/script.xlb", R"(<?xml version='1.0' encoding='UTF-8'?>
<!DOCTYPE library:library PUBLIC '-//OpenOffice.org//DTD OfficeDocument 1.0//EN' 'library.dtd'>
<library:library xmlns:library='http://openoffice.org/2000/library' library:name='Standard' library:readonly='false' library:passwordprotected='false'>
 <library:element library:name='Pages'/>
</library:library>
)"},
        {"Standard/dialog.xlb", R"(<?xml version='1.0' encoding='UTF-8'?>
<!DOCTYPE library:library PUBLIC '-//OpenOffice.org//DTD OfficeDocument 1.0//EN' 'library.dtd'>
<library:library xmlns:library='http://openoffice.org/2000/library' library:name='Standard' library:readonly='false' library:passwordprotected='false'/>
)"},
        // each page: its sheet's index and the first row it shows (from 1)
        {"Standard/Pages.xba", R"(<?xml version='1.0' encoding='UTF-8'?>
<!DOCTYPE script:module PUBLIC '-//OpenOffice.org//DTD OfficeDocument 1.0//EN' 'module.dtd'>
<script:module xmlns:script='http://openoffice.org/2000/script' script:name='Pages' script:language='StarBasic'>
Sub List(sIn As String, sOut As String)
  Dim aLoad(0) As New com.sun.star.beans.PropertyValue
  aLoad(0).Name = &quot;Hidden&quot; : aLoad(0).Value = True
  oDoc = StarDesktop.loadComponentFromURL(ConvertToURL(sIn), &quot;_blank&quot;, 0, aLoad())
  Dim aOpt(0) As New com.sun.star.beans.PropertyValue
  aOpt(0).Name = &quot;IsSuppressEmptyPages&quot; : aOpt(0).Value = False
  n = oDoc.getRendererCount(oDoc, aOpt())
  iFile = FreeFile
  Open sOut For Output As #iFile
  For i = 0 To n - 1
    aPage = oDoc.getRenderer(i, oDoc, aOpt())
    For Each p In aPage
      If p.Name = &quot;SourceRange&quot; Then
        r = p.Value
        oRows = oDoc.Sheets.getByIndex(r.Sheet).getRows()
        k = r.StartRow
        Do While k &lt; r.EndRow And Not oRows.getByIndex(k).IsVisible
          k = k + 1
        Loop
        Print #iFile, r.Sheet &amp; &quot; &quot; &amp; (k + 1)
      End If
    Next
  Next
  Close #iFile
  oDoc.close(True)
End Sub
</script:module>
)"}};
    for (const auto& [name, text] : files) {
        QFile file(basic + u'/' + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
    }
    // (the workbook under a plain name: the macro's arguments are a text of the command)
    const QString copy = work.filePath(QStringLiteral("book.xlsx")), list = work.filePath(QStringLiteral("pages.txt"));
    if (!QFile::copy(workbook, copy))
        return {};
    QProcess run;
    run.start(office(), {profileUrl, "--headless", QStringLiteral("macro:///Standard.Pages.List(\"%1\",\"%2\")").arg(copy, list)});
    if (!run.waitForFinished(-1))
        return {};
    QFile pages(list);
    if (!pages.open(QIODevice::ReadOnly)) {
        qWarning("LibreOffice listed no pages: %s", run.readAllStandardError().constData());
        return {};
    }
    QMap<QString, QList<int>> out;
    for (const QByteArray& line : pages.readAll().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 2 && fields[0].toInt() < sheetNames.size())
            out[sheetNames[fields[0].toInt()]] << fields[1].toInt();
    }
    return out;
}

// A length of an OpenDocument file ("2.441in", "1.5cm", "12pt") in points.
inline double points(QStringView length)
{
    static const QList<std::pair<QString, double>> units{{"in", 72}, {"cm", 72 / 2.54}, {"mm", 72 / 25.4}, {"pt", 1}};
    for (const auto& [unit, factor] : units)
        if (length.endsWith(unit))
            return length.chopped(unit.size()).toDouble() * factor;
    return 0;
}

// Where each sheet's print area ends on the paper, in points from its left edge, as
// LibreOffice lays the workbook out: the left margin and the print area's columns at the
// sheet's scale (for a sheet fitted to the page, the right margin's edge). A value running
// past it is cut there. Read from the workbook saved as a flat OpenDocument file.
inline QMap<QString, PrintedColumns> printedColumns(const QString& workbook)
{
    QTemporaryDir work;
    if (!convert(work.filePath(QStringLiteral("profile")), workbook, QStringLiteral("fods"), work.path()))
        return {};
    QFile file(work.filePath(QFileInfo(workbook).completeBaseName() + QStringLiteral(".fods")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    struct Layout {
        double left = 0, width = 0, right = 0, scale = 0; // scale 0: fitted
    };
    QMap<QString, double> columnWidth;   // column style -> width
    QMap<QString, QString> pageStyle;    // table style -> master page
    QMap<QString, QString> layoutOf;     // master page -> page layout
    QMap<QString, Layout> layouts;
    struct Table {
        QString style;
        int lastColumn = 0;
        QList<double> columns;
    };
    QMap<QString, Table> tables;
    QString style, layout, table;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView name = xml.name();
        if (name == u"style") {
            style = a.value("style:name").toString();
            if (a.value("style:family") == u"table")
                pageStyle.insert(style, a.value("style:master-page-name").toString());
        } else if (name == u"table-column-properties") {
            columnWidth.insert(style, points(a.value("style:column-width")));
        } else if (name == u"master-page") {
            layoutOf.insert(a.value("style:name").toString(), a.value("style:page-layout-name").toString());
        } else if (name == u"page-layout") {
            layout = a.value("style:name").toString();
        } else if (name == u"page-layout-properties") {
            const QStringView scale = a.value("style:scale-to");
            layouts.insert(layout, Layout{points(a.value("fo:margin-left")), points(a.value("fo:page-width")),
                                          points(a.value("fo:margin-right")),
                                          scale.endsWith(u'%') ? scale.chopped(1).toDouble() / 100 : 0});
        } else if (name == u"table") {
            table = a.value("table:name").toString();
            // "確認申請.A1:確認申請.H723": the last column of the print area
            const QString range = a.value("table:print-ranges").toString();
            const QString last = range.mid(range.lastIndexOf(u'.') + 1);
            int column = 0;
            for (const QChar c : last) {
                if (!c.isLetter())
                    break;
                column = column * 26 + (c.unicode() - 'A' + 1);
            }
            tables.insert(table, Table{a.value("table:style-name").toString(), column, {}});
        } else if (name == u"table-column" && tables.contains(table)) {
            const int repeated = qMax(1, a.value("table:number-columns-repeated").toInt());
            for (int i = 0; i < repeated && tables[table].columns.size() < tables[table].lastColumn; ++i)
                tables[table].columns << columnWidth.value(a.value("table:style-name").toString());
        }
    }
    QMap<QString, PrintedColumns> out;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        const Layout page = layouts.value(layoutOf.value(pageStyle.value(it->style)));
        if (it->lastColumn == 0 || page.width == 0)
            continue;
        double width = 0;
        for (double w : it->columns)
            width += w;
        out.insert(it.key(), PrintedColumns{it->columns, page.scale,
                                            page.scale > 0 ? page.left + width * page.scale : page.width - page.right});
    }
    return out;
}

inline QMap<QString, double> printAreaEnds(const QMap<QString, PrintedColumns>& columns)
{
    QMap<QString, double> out;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        out.insert(it.key(), it->end);
    return out;
}

// The words of every page of a PDF (pdftotext -bbox).
inline QList<Page> readPages(const QString& pdf)
{
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Page> out;
    const QString html = pdfToText(pdf, {QStringLiteral("-bbox")});
    for (const QString& part : html.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch p = page.match(part);
        if (!p.hasMatch())
            continue;
        Page one;
        one.size = QSizeF(p.captured(1).toDouble(), p.captured(2).toDouble());
        for (auto it = word.globalMatch(part, p.capturedEnd()); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QString text = m.captured(5);
            text.replace(QLatin1String("&amp;"), QLatin1String("&"))
                .replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""));
            one.words << Word{text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
        }
        out << one;
    }
    return out;
}

// The PostScript names of the fonts a PDF embeds (pdffonts), without the tag of the subset
// ("ABCDEF+IPAMincho" is IPAMincho).
inline QStringList embeddedFonts(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdf});
    if (!p.waitForFinished(-1))
        return {};
    QStringList out;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    for (const QString& line : lines.mid(2)) {
        QString name = line.section(u' ', 0, 0);
        if (name.size() > 7 && name[6] == u'+')
            name = name.mid(7);
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

// A formula as the template holds it: the output shows a value it breaks itself in lines as
// MID((F),1,a)&CHAR(10)&MID((F),a+1,b)&…, and one without its blanks at the end as
// MID((F),1,n), F the template's formula (a count with LEN("𠮷…") for the characters
// outside the basic plane).
inline QString unbrokenFormula(const QString& formula)
{
    static const QRegularExpression broken(
        QStringLiteral("^MID\\(\\((.+?)\\),1,[0-9]+(?:\\+LEN\\(\"[^\"]*\"\\))?\\)(?:&CHAR\\(10\\)&MID\\(|$)"));
    const QRegularExpressionMatch m = broken.match(formula);
    return m.hasMatch() ? m.captured(1) : formula;
}

// The values each printable sheet shows from the data sheet, in the cells that show one data
// cell as it is (a floor section's cells when its floor-slot flag lets them), rows hidden
// by the output left out.
inline QMap<QString, QStringList> shownValues(xlsx::Workbook& workbook, const QMap<QString, QString>& data)
{
    static const QRegularExpression plain(QStringLiteral("^'データ入力１'!([A-Z]+[0-9]+)&\"\"$"));
    static const QRegularExpression flagged(
        QStringLiteral("^IF\\('データ入力１'!([A-Z]+[0-9]+)<0,\"\",'データ入力１'!([A-Z]+[0-9]+)&\"\"\\)$"));
    QMap<QString, QStringList> out;
    for (const auto& [name, title] : sheetTitles()) {
        const xlsx::Sheet& sheet = workbook.requireSheet(name);
        for (const QString& a1 : sheet.usedCells()) {
            if (sheet.isRowHidden(xlsx::CellRef::fromA1(a1).row))
                continue;
            const QString formula = unbrokenFormula(sheet.cell(a1).formula);
            QString value;
            if (const QRegularExpressionMatch m = plain.match(formula); m.hasMatch())
                value = data.value(m.captured(1));
            else if (const QRegularExpressionMatch f = flagged.match(formula);
                     f.hasMatch() && data.value(f.captured(1)).toDouble() >= 0)
                value = data.value(f.captured(2));
            if (!squeezed(value).isEmpty())
                out[name] << value;
        }
    }
    return out;
}

// What every formula cell of each printable sheet shows (before the output's own line
// breaks), with the columns it spans.
inline QMap<QString, QList<ShownCell>> shownCells(xlsx::Workbook& workbook)
{
    const xlsx::Sheet& data = workbook.requireSheet(cellmap::DataSheetName);
    QMap<QString, QList<ShownCell>> out;
    for (const auto& [name, title] : sheetTitles()) {
        const xlsx::Sheet& sheet = workbook.requireSheet(name);
        for (const QString& a1 : sheet.usedCells()) {
            const xlsx::CellRef at = xlsx::CellRef::fromA1(a1);
            const QString formula = unbrokenFormula(sheet.cell(a1).formula);
            if (formula.isEmpty() || sheet.isRowHidden(at.row))
                continue;
            if (const std::optional<QString> text = ShownText(formula, data); text && !squeezed(*text).isEmpty()) {
                const xlsx::Sheet::Range range = sheet.mergedRange(at.row, at.column);
                out[name] << ShownCell{*text, range.first.column, range.last.column,
                                       sheet.cell(a1).formula.startsWith(QLatin1String("MID((")) &&
                                           sheet.cell(a1).formula.contains(QLatin1String("&CHAR(10)&MID(("))};
            }
        }
    }
    return out;
}

// The names each printable sheet prints a seal (印) after: the value shown in the cell
// before the 印 of its row.
inline QMap<QString, QStringList> sealedNames(xlsx::Workbook& workbook, const QMap<QString, QString>& data)
{
    static const QRegularExpression plain(QStringLiteral("^'データ入力１'!([A-Z]+[0-9]+)&\"\"$"));
    QMap<QString, QStringList> out;
    for (const auto& [name, title] : sheetTitles()) {
        const xlsx::Sheet& sheet = workbook.requireSheet(name);
        const QStringList used = sheet.usedCells();
        for (const QString& a1 : used) {
            if (sheet.cell(a1).text.trimmed() != QStringLiteral("印") || sheet.isRowHidden(xlsx::CellRef::fromA1(a1).row))
                continue;
            const xlsx::CellRef seal = xlsx::CellRef::fromA1(a1);
            for (const QString& other : used) {
                const xlsx::CellRef at = xlsx::CellRef::fromA1(other);
                const QRegularExpressionMatch m = plain.match(unbrokenFormula(sheet.cell(other).formula));
                if (at.row == seal.row && sheet.mergedRange(at.row, at.column).last.column + 1 == seal.column && m.hasMatch() &&
                    !squeezed(data.value(m.captured(1))).isEmpty())
                    out[name] << data.value(m.captured(1));
            }
        }
    }
    return out;
}

// Dots an inch of the pages' pictures.
constexpr int InkDpi = 150;

// Renders every page of the PDF in grey (pdftoppm) into its page's image.
inline void renderPages(const QString& pdf, const QString& folder, QList<Page>& pages)
{
    QProcess run;
    run.start(QStringLiteral("pdftoppm"), {"-gray", "-r", QString::number(InkDpi), pdf, folder + "/page"});
    if (!run.waitForFinished(-1))
        return;
    const QStringList files = QDir(folder).entryList({QStringLiteral("page*.pgm")}, QDir::Files, QDir::Name);
    for (int i = 0; i < files.size() && i < pages.size(); ++i)
        pages[i].image = QImage(QDir(folder).filePath(files[i])).convertToFormat(QImage::Format_Grayscale8);
}

// The characters of a word printed without ink: each character's share of the word's box
// (a full-width character twice a half-width one's) holds no dark dot. A character cut off
// at its cell's edge is still in the PDF's text but leaves no mark. Blanks are skipped.
inline QString inklessCharacters(const Page& page, const Word& word)
{
    if (page.image.isNull())
        return word.text;
    const auto share = [](QChar c) { return c.unicode() >= 0x1100 && !(c.unicode() >= 0xFF61 && c.unicode() <= 0xFFDC) ? 2 : 1; };
    int total = 0;
    for (QChar c : word.text)
        total += share(c);
    const double scale = InkDpi / 72.0;
    QString out;
    double x = word.box.left();
    for (QChar c : word.text) {
        const double w = word.box.width() * share(c) / total;
        const double from = x;
        x += w;
        if (c.isSpace())
            continue;
        // the character's share of the box less a tenth at each side, above the underline
        const int left = int((from + w * 0.1) * scale), right = int((from + w * 0.9) * scale);
        const int top = int(word.box.top() * scale);
        const int bottom = int((word.box.top() + word.box.height() * 0.85) * scale);
        bool ink = false;
        for (int y = qMax(0, top); y <= bottom && y < page.image.height() && !ink; ++y) {
            const uchar* line = page.image.constScanLine(y);
            for (int px = qMax(0, left); px <= right && px < page.image.width() && !ink; ++px)
                ink = line[px] < 200; // a thin stroke prints grey
        }
        if (!ink)
            out += c;
    }
    return out;
}

// Each printable sheet's pages as the workbook sets them: a page for each run of rows
// between page breaks that shows a row, each named by the first text of a form's own (not a
// value) it shows; and the rows higher than a file may hold.
inline void readPageHeads(xlsx::Workbook& workbook, Book& book)
{
    for (const auto& [name, title] : sheetTitles()) {
        const xlsx::Sheet& sheet = workbook.requireSheet(name);
        if (sheet.printTitleRows().second > 0)
            book.flowing << name;
        QMap<int, QString> firstText; // row -> the first text of the form's own in it
        const QStringList used = sheet.usedCells();
        for (const QString& a1 : used) {
            const xlsx::CellValue cell = sheet.cell(a1);
            const int row = xlsx::CellRef::fromA1(a1).row;
            if (cell.formula.isEmpty() && !squeezed(cell.text).isEmpty())
                book.own[name].insert(squeezed(cell.text));
            if (cell.formula.isEmpty() && !squeezed(cell.text).isEmpty() && !firstText.contains(row))
                firstText.insert(row, squeezed(cell.text));
        }
        QList<int> starts{1};
        starts << sheet.pageBreakRows();
        const int lastRow = sheet.lastRow();
        for (qsizetype p = 0; p < starts.size(); ++p) {
            const int last = p + 1 < starts.size() ? starts[p + 1] - 1 : lastRow;
            QString head;
            bool shows = false;
            for (int r = starts[p]; r <= last; ++r) {
                if (sheet.isRowHidden(r))
                    continue;
                if (!shows)
                    book.pageStarts[name] << r;
                shows = true;
                if (head.isEmpty())
                    head = firstText.value(r);
                if (sheet.rowHeight(r) > 409)
                    book.highRows << QStringLiteral("%1 row %2: %3 pt").arg(name).arg(r).arg(sheet.rowHeight(r));
            }
            if (shows)
                book.heads[name] << head;
        }
    }
}

// Where each cell that shows a text prints, on the sheets printed at a fixed scale that repeat
// no rows on every page: each page's rows from its top margin down, at the sheet's scale, the
// columns as LibreOffice lays the template's out.
inline void readPrintedCells(xlsx::Workbook& workbook, xlsx::Workbook& shipped, Book& book)
{
    const xlsx::Sheet& data = workbook.requireSheet(cellmap::DataSheetName);
    for (const auto& [name, title] : sheetTitles()) {
        const xlsx::Sheet& sheet = workbook.requireSheet(name);
        const xlsx::Sheet& plain = shipped.requireSheet(name);
        const PrintedColumns columns = book.columns.value(name);
        const xlsx::Sheet::PageLayout layout = sheet.pageLayout();
        if (layout.fitted || columns.scale <= 0 || sheet.printTitleRows().second > 0 || !book.first.contains(name))
            continue;
        const double scale = columns.scale;
        const double left = columns.end - columns.printed(1, int(columns.widths.size()));
        QList<int> starts{1};
        starts << sheet.pageBreakRows();
        QHash<int, std::pair<int, double>> rowAt; // row -> its page and its top on the page
        int page = book.first.value(name);
        for (qsizetype p = 0; p < starts.size(); ++p) {
            const int last = p + 1 < starts.size() ? starts[p + 1] - 1 : sheet.lastRow();
            double y = layout.top;
            bool shows = false;
            for (int r = starts[p]; r <= last; ++r) {
                if (sheet.isRowHidden(r))
                    continue;
                shows = true;
                rowAt.insert(r, {page, y});
                y += sheet.rowHeight(r) * scale;
            }
            if (shows)
                ++page;
        }
        for (const QString& a1 : sheet.usedCells()) {
            const xlsx::CellRef at = xlsx::CellRef::fromA1(a1);
            if (!rowAt.contains(at.row))
                continue;
            const xlsx::CellValue cell = sheet.cell(a1);
            const QString text = cell.formula.isEmpty() ? cell.text : ShownText(unbrokenFormula(cell.formula), data).value_or(QString());
            if (squeezed(text).isEmpty())
                continue;
            const xlsx::Sheet::Range range = sheet.mergedRange(at.row, at.column);
            double height = 0;
            for (int r = range.first.row; r <= range.last.row; ++r)
                if (!sheet.isRowHidden(r))
                    height += sheet.rowHeight(r) * scale;
            const auto [onPage, top] = rowAt.value(at.row);
            PrintedCell one;
            one.a1 = a1;
            one.page = onPage;
            one.row = at.row;
            one.box = QRectF(left + columns.printed(1, range.first.column - 1), top, columns.printed(range.first.column, range.last.column), height);
            one.templateSize = plain.font(a1).size * scale;
            one.rowHeight = sheet.rowHeight(at.row) * scale;
            one.templateHeight = plain.rowHeight(at.row) * scale;
            one.middle = sheet.isMiddleAligned(a1);
            book.printedCells[name] << one;
        }
    }
}

// Outputs the realistic project of the given buildings (with the longest values, when asked)
// and prints the workbook.
inline Book printValues(int buildings, const QList<Value>& values, const QString& keepPdfAs = QString());
inline Book printBook(int buildings, const QString& keepPdfAs = QString(), bool longest = false)
{
    return printValues(buildings, longest ? longestValues(buildings) : realisticValues(buildings), keepPdfAs);
}

// Sets a project of the given buildings to the values given (every other text empty) and
// outputs its workbook; the fault, or "".
inline QString outputValues(fixture::OutputFixture& f, int buildings, const QList<Value>& values)
{
    ProjectRecord& record = f.ctx().project.record;
    for (const auto& [one, n] : fixture::allRecords(record))
        for (const db::Column& c : one->def()->columns)
            if (c.isText())
                one->set(c.name, QString());
    for (const Value& v : values) {
        db::Record* row = nullptr;
        if (v.table == QLatin1String("TATEMONOBETU"))
            row = &record.TatemonoBetuRecords[v.row];
        else if (v.table == QLatin1String("KAIBETU"))
            row = &record.KaibetuRecords[v.row / 6][v.row % 6];
        else if (v.table == QLatin1String("StrIntTable"))
            row = &record.KirokuboRecords[v.row];
        else
            for (const auto& [one, n] : fixture::allRecords(record))
                if (one->def()->name == v.table)
                    row = one;
        if (!row || !row->contains(v.column))
            return QStringLiteral("no column %1 of %2").arg(v.column, v.table);
        row->set(v.column, v.value);
    }
    f.ctx().project.BuildingCount = buildings;
    Prompt::reset();
    OutputApplication(f.ctx(), 0);
    if (!Prompt::asked().isEmpty())
        return QStringLiteral("the output asked: ") + Prompt::last().text;
    return QString();
}

// Outputs a project of the given buildings with the values given and prints the workbook.
inline Book printValues(int buildings, const QList<Value>& values, const QString& keepPdfAs)
{
    Book book;
    fixture::OutputFixture f(buildings);
    book.error = outputValues(f, buildings, values);
    if (!book.error.isEmpty())
        return book;
    const QString path = f.ctx().excel.OutputBookPath;
    {
        auto workbook = xlsx::Workbook::open(path);
        if (!workbook) {
            book.error = QStringLiteral("the output wrote no workbook");
            return book;
        }
        const xlsx::Sheet& data = workbook->requireSheet(cellmap::DataSheetName);
        for (const QString& a1 : data.usedCells())
            book.data.insert(a1, data.cell(a1).text);
        book.shown = shownValues(*workbook, book.data);
        book.cells = shownCells(*workbook);
        book.sealed = sealedNames(*workbook, book.data);
        readPageHeads(*workbook, book);
    }
    // the columns are the template's: measured once
    static const QMap<QString, PrintedColumns> columns = printedColumns(fixture::shippedTemplate());
    book.columns = columns;
    book.printEnds = printAreaEnds(columns);
    const auto readCells = [&] {
        auto workbook = xlsx::Workbook::open(path);
        auto shipped = xlsx::Workbook::open(fixture::shippedTemplate());
        if (workbook && shipped)
            readPrintedCells(*workbook, *shipped, book);
    };
    QTemporaryDir work;
    if (!convert(work.filePath(QStringLiteral("profile")), path, QStringLiteral("pdf"), work.path())) {
        book.error = QStringLiteral("LibreOffice printed nothing");
        return book;
    }
    const QString pdf = work.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".pdf"));
    if (!keepPdfAs.isEmpty()) {
        // the workbook beside its PDF
        const QString keptBook = keepPdfAs.chopped(4) + QStringLiteral(".xlsx");
        QFile::remove(keepPdfAs);
        QFile::copy(pdf, keepPdfAs);
        QFile::remove(keptBook);
        QFile::copy(path, keptBook);
    }
    book.laidOut = pagesWithEmptyOnesPrinted(path, xlsx::Workbook::open(path)->sheetNames());
    book.pages = readPages(pdf);
    renderPages(pdf, work.path(), book.pages);
    book.fonts = embeddedFonts(pdf);

    // Each sheet's first page is found by its title, the sheets printing in tab order.
    int from = 0;
    QString previous;
    for (const auto& [sheet, title] : sheetTitles()) {
        int at = from;
        while (at < book.pages.size() &&
               !(squeezed(book.pages[at].text()).contains(squeezed(title)) &&
                 (sheet != QStringLiteral("確認申請") || !book.pages[at].text().contains(QStringLiteral("計画変更")))))
            ++at;
        if (at >= book.pages.size()) {
            book.error = QStringLiteral("%1 does not print (no page with %2)").arg(sheet, title);
            return book;
        }
        book.first.insert(sheet, at);
        if (!previous.isEmpty())
            book.count.insert(previous, at - book.first[previous]);
        previous = sheet;
        from = at + 1;
    }
    book.count.insert(previous, int(book.pages.size()) - book.first[previous]);
    readCells();
    return book;
}

} // namespace printed
