#include "sheets/construction/p_koujiform.h"

#include "address/postcode.h"
#include "app/appcontext.h"
#include "app/common.h"
#include "forms/layouttable.h"
#include "forms/recordbinder.h"
#include "platform/errorlog.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projecttables.h"
#include "sheets/construction/shuyoutoform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <stdexcept>
#include <tuple>

using namespace forms;

namespace {

// The main-use codes of a dwelling, listed in Youto0 and Youto72 as "code  name".
const db::TableRegistrar useCodes(db::TableDef{
    "masterdata",
    "ShuYouto2",
    {{"ID", db::Kind::AutoId}, {"S_ID", db::Kind::Text}, {"S_Name", db::Kind::Text, QString(""), true}},
    true});

constexpr int windowWidthTwips = 11070;
constexpr int windowHeightTwips = 7965;

const QStringList useCaptions{
    QStringLiteral("事務所等"),     QStringLiteral("物品販売業を\n営む店舗など"),
    QStringLiteral("工場、作業場"), QStringLiteral("倉庫"),
    QStringLiteral("学校"),         QStringLiteral("病院、診療所"),
    QStringLiteral("その他")};
const QStringList structureCaptions{
    QStringLiteral("木造"),   QStringLiteral("鉄骨鉄筋ｺﾝｸﾘｰﾄ造"), QStringLiteral("鉄筋ｺﾝｸﾘｰﾄ"),
    QStringLiteral("鉄骨造"), QStringLiteral("ｺﾝｸﾘｰﾄﾌﾞﾛｯｸ造"),     QStringLiteral("その他")};
// The kinds of main use, of the notified and of the removed building.
const QStringList mainUseKinds{QStringLiteral("(1)居住専用建築物"), QStringLiteral("(2)居住産業併用建築物"),
                               QStringLiteral("(3)産業専用建築物")};

// A check box whose control is named otherwise than its column.
Field shiftedCheck(const QString& control, const QString& column)
{
    Field f = check(column).enterPasses();
    f.control = control;
    return f;
}

// Fields of the first two tabs do nothing of their own on Enter.
Field passing(Field f)
{
    return f.enterPasses();
}

// The boxes of a table, captioned in order: a caption for each box.
FieldTable captioned(FieldTable boxes, const QStringList& captions)
{
    if (boxes.size() != captions.size())
        throw std::logic_error("field table: the boxes and their captions differ in number");
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i].caption = captions[i];
    return boxes;
}

// Every control keeps its own height, a page's frames stand in its margins; the frames'
// lines two pixels apart but where a frame keeps to measures of its own.
LayoutStyle measures(int lineSpacing)
{
    LayoutStyle s;
    s.lineHeight = 0;
    s.pageMargins = QMargins(4, 4, 4, 4);
    s.frameSpacing = 4;
    s.frameMargins = QMargins(6, 4, 6, 4);
    s.lineSpacing = lineSpacing;
    s.pieceSpacing = -1;
    s.columnSpacing = 6;
    return s;
}

// A grid whose pieces stand `apart` pixels from each other, its lines one pixel apart.
LayoutStyle within(int apart)
{
    LayoutStyle s = measures(1);
    s.pieceSpacing = apart;
    s.columnSpacing = apart;
    return s;
}

// The main use: a kind box, its code and the list (kind 1) or the search button.
QList<Line> mainUseLines(const QString& box, int firstCode, const QString& list, int firstButton)
{
    QList<Line> lines;
    for (int k = 1; k <= 3; ++k)
        lines << Line{field(box + QString::number(k)), field(QStringLiteral("Youto%1").arg(firstCode + k - 1), 80),
                      k == 1 ? field(list).spans(2)
                             : button(QStringLiteral("SrchBtn_%1").arg(firstButton + k - 2), QStringLiteral("検索"))
                                   .alignedInCell(Qt::AlignLeft)};
    return lines;
}

QList<Frame> frames()
{
    // 第二面: the owner, the main use, the three buildings with their uses and structures.
    QList<Line> second{{fixed(QStringLiteral("【１．建築主】")),
                        cell({fixed(QStringLiteral("種別")), slot(QStringLiteral("Shubetu1")), stretch()})
                            .spaced(4)
                            .spans(3)},
                       {fixed(QStringLiteral("【５．主要用途】")).spans(4)}};
    second << mainUseLines(QStringLiteral("ShuyouCHK"), 1, QStringLiteral("Youto0"), 0);
    second << Line{fixed(QStringLiteral("【６．一の建築物ごとの内容】")).spans(4)};
    // Each building a column: its number, then its boxes two to a line.
    const auto boxes = [](const QString& pattern, int count) {
        QList<Piece> columns;
        for (int d = 0; d < 3; ++d) {
            QList<Line> lines;
            for (int k = 1; k <= count; k += 2) {
                Line line{field(pattern.arg(d).arg(k))};
                if (k < count)
                    line.pieces << field(pattern.arg(d).arg(k + 1));
                lines << line;
            }
            columns << grid(lines, {0, 0}).measuredBy(within(5)); // a caption apart from the next box
        }
        return Line(columns);
    };
    QList<Piece> numbers;
    for (int d = 0; d < 3; ++d)
        numbers << field(QStringLiteral("Ban%1").arg(d + 1), 80).alignedInCell(Qt::AlignLeft);
    const QList<Line> buildings{{fixed(QStringLiteral("【イ．番号】")).spans(3)},
                                Line(numbers),
                                {fixed(QStringLiteral("【ロ．用途】")).spans(3)},
                                boxes(QStringLiteral("YoutoCHK%1%2"), 7),
                                {fixed(QStringLiteral("【ハ．工事部分の構造】")).spans(3)},
                                boxes(QStringLiteral("KouzoCHK%1%2"), 6)};
    second << Line{grid(buildings, {0, 0, 0}).measuredBy(within(4)).spans(4)};

    // 第三面: the dwelling part; a line without a heading leaves its column empty.
    const Piece none = gap(0);
    const auto row = [&none](const QString& heading, const QString& pattern, int from, int to) {
        Line line{heading.isEmpty() ? none : fixed(heading)};
        for (int k = from; k <= to; ++k)
            line.pieces << field(pattern.arg(k));
        return line;
    };
    QList<Line> third{{fixed(QStringLiteral("【イ．番号】")), field(QStringLiteral("Ban4"), 80)},
                      row(QStringLiteral("【ロ．新設とその他の別】"), QStringLiteral("Betu1%1"), 0, 3),
                      {none, field(QStringLiteral("Betu20")), none, field(QStringLiteral("Betu22")),
                       field(QStringLiteral("Betu23"))}};
    third << row(QStringLiteral("【ハ．資金】"), QStringLiteral("Kin%1"), 1, 5)
          << row(QStringLiteral("【ニ．建築工法】"), QStringLiteral("Kouhou%1"), 1, 3)
          << row(QStringLiteral("【ホ．種類】"), QStringLiteral("Shurui1%1"), 0, 3)
          << row({}, QStringLiteral("Shurui2%1"), 0, 3) << row({}, QStringLiteral("Shurui3%1"), 0, 3)
          << row(QStringLiteral("【ヘ．利用関係】"), QStringLiteral("RiyouKan%1"), 1, 4);
    for (const auto& [heading, pattern, unit] :
         {std::tuple{QStringLiteral("【ト．戸数】"), QStringLiteral("Ko%1"), QStringLiteral("戸）")},
          std::tuple{QStringLiteral("【チ．工事部分の床面積】"), QStringLiteral("Gou%1"), QStringLiteral("㎡）")}}) {
        Line line{fixed(heading)};
        for (int t = 1; t <= 4; ++t)
            line.pieces << cell({fixed(QStringLiteral("（")), field(pattern.arg(t), 70), fixed(unit), stretch()})
                               .spaced(2);
        third << line;
    }

    // 除去等: the removed building at the left, the contractor, place and date at the right,
    // the removal data none / present above them; the removed building's main use below.
    const Piece apart = gap(12);
    QList<Line> removal{{fixed(QStringLiteral("【除去建物の概要】")).spans(2), apart,
                         cell({stretch(), fixed(QStringLiteral("【除去データ】")), field(QStringLiteral("JokyoChk1")),
                               field(QStringLiteral("JokyoChk2"))})
                             .spaced(6)
                             .spans(3)}};
    const QList<std::pair<QString, Piece>> left{
        {QStringLiteral("除去原因"), field(QStringLiteral("Gen1"), 200)}, // the whole of the longest cause shows
        {QStringLiteral("構造種別"), field(QStringLiteral("Kouz1"), 200)},
        {QStringLiteral("建築物の数"), field(QStringLiteral("Ksu1"), 110)},
        {QStringLiteral("住宅の戸数"), field(QStringLiteral("Jsu1"), 110)},
        {QStringLiteral("住宅の利用関係"), field(QStringLiteral("Riyou2"), 200)},
        {QStringLiteral("建築物の床面積の合計"), field(QStringLiteral("Men1"), 110)},
        {QStringLiteral("建築物の評価額"), field(QStringLiteral("HyoukaGaku"), 110)}};
    const QList<QList<Piece>> right{
        {fixed(QStringLiteral("【除去工事施工者】")).spans(3)},
        {fixed(QStringLiteral("氏名（事業者名）")), field(QStringLiteral("Seko1")).spans(2)},
        {fixed(QStringLiteral("郵便番号")),
         cell({field(QStringLiteral("Seko2"), 90), button(QStringLiteral("PostBtn"), QStringLiteral("住所"), 48),
               button(QStringLiteral("AdrBtn"), QStringLiteral("〒"), 48), stretch()})
             .spaced(2)
             .spans(2)},
        {fixed(QStringLiteral("所在地")), field(QStringLiteral("Seko3")).spans(2)},
        {fixed(QStringLiteral("電話番号")), field(QStringLiteral("Seko4")).spans(2)},
        {fixed(QStringLiteral("【除去場所】")), field(QStringLiteral("Basho1")).spans(2)},
        {fixed(QStringLiteral("【除去予定年月日】")), field(QStringLiteral("Day1")).spans(2)}};
    for (int r = 0; r < left.size(); ++r)
        removal << Line(QList<Piece>{fixed(left[r].first), left[r].second, apart} + right[r]);

    return {Frame{QStringLiteral("Frame1"), QStringLiteral("内容"), 0, second}
                .inColumns({0, 0, 0, 1})
                .fillsPage(),
            Frame{QStringLiteral("Frame2"), QStringLiteral("【１．住宅部分の概要】"), 1, third}
                .inColumns({0, 0, 0, 0, 0, 0, 1})
                .fillsPage()
                .measuredBy(measures(4)),
            Frame{QStringLiteral("Frame3"), QStringLiteral("【除去建物の概要】"), 2, removal}
                .inColumns({0, 0, 0, 0, 0, 1})
                .measuredBy(measures(3)),
            Frame{QStringLiteral("Frame4"), QStringLiteral("【除去建物主要用途】"), 2,
                  mainUseLines(QStringLiteral("ShuyouCHK1"), 7, QStringLiteral("Youto72"), 2)}
                .inColumns({0, 0, 0, 1})};
}

} // namespace

const FieldTable& P_KoujiForm::fieldTable()
{
    static const FieldTable table = [] {
        FieldTable t;
        // Second page: the main use of the notified building. The kind boxes mark nothing by
        // themselves (their rules empty code fields, and those mark); Youto1..Youto3 take no key.
        t << check("ShuyouCHK1").captioned(mainUseKinds[0]).marks(on::None).enterPasses()
          << line("Youto1").imeOff().enterPasses()
          << combo("Youto0").marks(on::None).enterPasses()
          << check("ShuyouCHK2").captioned(mainUseKinds[1]).marks(on::None).enterPasses()
          << line("Youto2").imeOff().enterPasses()
          << check("ShuyouCHK3").captioned(mainUseKinds[2]).marks(on::None).enterPasses()
          << line("Youto3").imeOff().enterPasses();
        // The three buildings: number, seven uses, six structures.
        t << repeated(3, [](int d) {
            FieldTable b;
            b << line(QStringLiteral("Ban%1").arg(d + 1)).digits().imeOff().enterPasses()
                     .captioned(QStringLiteral("建築物%1の番号").arg(d + 1));
            b << captioned(numbered(passing(check({})), QStringLiteral("YoutoCHK%1%2").arg(d).arg("%1"), 1, 7),
                           useCaptions);
            b << captioned(numbered(passing(check({})), QStringLiteral("KouzoCHK%1%2").arg(d).arg("%1"), 1, 6),
                           structureCaptions);
            return b;
        });
        // Third page: the dwelling part. The second row of the new/other choice and the three
        // kind rows edit the columns numbered one higher than their controls.
        t << line("Ban4").digits().imeOff().enterPasses();
        t << captioned(numbered(passing(check({})), "Betu%1", 10, 13) << passing(check("Betu20"))
                           << shiftedCheck("Betu22", "Betu21") << shiftedCheck("Betu23", "Betu22"),
                       {QStringLiteral("新設　（"), QStringLiteral("新築"), QStringLiteral("増築"), QStringLiteral("改築 ）"),
                        QStringLiteral("その他 （"), QStringLiteral("増築"), QStringLiteral("改築 ）")});
        t << captioned(numbered(passing(check({})), "Kin%1", 1, 5),
                       {QStringLiteral("民間資金"), QStringLiteral("公営"), QStringLiteral("住宅金融公庫"),
                        QStringLiteral("都市基盤整備公団"), QStringLiteral("その他")});
        t << captioned(numbered(passing(check({})), "Kouhou%1", 1, 3),
                       {QStringLiteral("在来工法"), QStringLiteral("プレハブ工法"), QStringLiteral("枠組壁工法")});
        const QStringList kindRows{QStringLiteral("住宅専用　　　（"), QStringLiteral("併用住宅　　　（"),
                                   QStringLiteral("その他の住宅　（")};
        const QStringList kinds{QStringLiteral("一戸建住宅"), QStringLiteral("長屋建住宅"), QStringLiteral("共同住宅 ）")};
        for (int row = 1; row <= 3; ++row)
            for (int k = 0; k <= 3; ++k)
                t << shiftedCheck(QStringLiteral("Shurui%1%2").arg(row).arg(k),
                                  QStringLiteral("Shurui%1%2").arg(row).arg(k + 1))
                         .captioned(k == 0 ? kindRows[row - 1] : kinds[k - 1]);
        t << captioned(numbered(passing(check({})), "RiyouKan%1", 1, 4),
                       {QStringLiteral("持ち家"), QStringLiteral("貸家"), QStringLiteral("給与住宅"), QStringLiteral("分譲住宅")});
        // the counts and areas stand under the kinds of use above them: a warning names both
        const QStringList uses{QStringLiteral("持ち家"), QStringLiteral("貸家"), QStringLiteral("給与住宅"),
                               QStringLiteral("分譲住宅")};
        QStringList counts, areas;
        for (const QString& use : uses) {
            counts << use + QStringLiteral("の戸数");
            areas << use + QStringLiteral("の工事部分の床面積");
        }
        t << captioned(numbered(passing(number({}).digits().selectsAll()), "Ko%1", 1, 4), counts);
        // Two decimals on leaving, without a grouping comma: the field's own filter takes no
        // comma, and what is shown is what the save stores.
        t << captioned(numbered(passing(number({}).selectsAll().formatted("#0.00")), "Gou%1", 1, 4), areas);
        // Removal notice: one Enter chain from Gen1 to Day1. The lists mark the sheet only when
        // an entry is picked, typing into them marks nothing.
        t << combo("Gen1").enterGoesTo("Kouz1")
          << combo("Kouz1").enterGoesTo("Ksu1")
          << number("Ksu1").digits().selectsAll().enterGoesTo("Jsu1")
          << number("Jsu1").digits().selectsAll().enterGoesTo("Riyou2")
          << combo("Riyou2").enterGoesTo("Men1")
          << number("Men1").enterGoesTo("HyoukaGaku")
          << number("HyoukaGaku").digits().enterGoesTo("Seko1")
          << line("Seko1").imeOn().enterGoesTo("Seko2")
          // the postcode lookup runs first
          << line("Seko2").imeOff().enterGoesTo("Seko3").captioned(QStringLiteral("除去工事施工者の郵便番号"))
          << line("Seko3").imeOn().enterGoesTo("Seko4")
          << line("Seko4").imeOff().enterGoesTo("Basho1")
          << line("Basho1").imeOn().enterGoesTo("Day1")
          << line("Day1").imeOn().enterStays();
        // The removed building's main use (a warning names the choice by its frame).
        const QString removedUse = QStringLiteral("除去建物主要用途");
        t << option("removedUse", "ShuyouCHK11").captioned(mainUseKinds[0]).groupCaptioned(removedUse).enterPasses()
          << line("Youto7").digits().imeOff().enterPasses()
          << combo("Youto72").marks(on::Change).enterPasses()
          << option("removedUse", "ShuyouCHK12").captioned(mainUseKinds[1]).groupCaptioned(removedUse).enterPasses()
          << line("Youto8").digits().imeOff().enterPasses()
          << option("removedUse", "ShuyouCHK13").captioned(mainUseKinds[2]).groupCaptioned(removedUse).enterPasses()
          << line("Youto9").digits().imeOff().enterPasses();
        // Removal data none / present: set last, so that its rule has the last word.
        const QString removal = QStringLiteral("除去データ");
        t << option("removal", "JokyoChk1").captioned(QStringLiteral("無し")).groupCaptioned(removal).enterPasses()
          << option("removal", "JokyoChk2").captioned(QStringLiteral("有り")).groupCaptioned(removal).enterPasses();
        return t;
    }();
    return table;
}

P_KoujiForm::P_KoujiForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_KoujiForm"), QStringLiteral("工事届"), parent),
      m_loadedOwnerCategory(context.project.LoadedPaneValues.text(QStringLiteral("Shu1")))
{
    setFixedClientSize(windowWidthTwips, windowHeightTwips);
    setOuterMeasures(QMargins(6, 6, 6, 6));

    m_tabs = tabbedBody({QStringLiteral("第二面"), QStringLiteral("第三面"),
                         QStringLiteral("除去等（四面）／除去届（二面）")});
    LayoutBuilder(fieldTable(), measures(2))
        .provide(QStringLiteral("Shubetu1"),
                 [this] {
                     // the owner's category as the main window showed it at opening
                     m_ownerCategory = new QLabel;
                     m_ownerCategory->setFrameShape(QFrame::Panel);
                     m_ownerCategory->setFrameShadow(QFrame::Sunken);
                     m_ownerCategory->setMinimumWidth(200);
                     return m_ownerCategory;
                 })
        .build(frames(), m_tabs);

    RecordBinder* b = bindSheet(QStringLiteral("KOUJI"), fieldTable()); // loading from here
    for (const char* name : {"Youto1", "Youto2", "Youto3"})
        b->widgetAs<QLineEdit>(name)->setReadOnly(true); // filled from the list or the picker
    connect(b, &RecordBinder::fieldEvent, this, [this](const QString& column, int event) {
        // A building's boxes follow its number, the load's texts included.
        if (event != on::Change || !column.startsWith(QLatin1String("Ban")))
            return;
        const int building = column.mid(3).toInt();
        if (building >= 1 && building <= 3)
            EnableBuildingRow(building, !binder()->text(column).isEmpty());
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, &P_KoujiForm::tabChanged);
    setKeyboardOrder();
    connectDwellingRules(); // before the load: the rules run as the row is put in
    connectMainUseRules();
    connectLookups();

    // The load.
    fillFixedLists();
    for (int building = 1; building <= 3; ++building)
        EnableBuildingRow(building, false);
    beginOpening();
    FillUseCodeLists();
    const bool loaded = LoadConstructionNotice();
    endOpening();
    if (!loaded)
        return; // told; the sheet does not open
    ApplyLoadedState();
    m_tabs->setCurrentIndex(0);
    MainUseRuleActive = false;
    b->setChanged(false);
}

bool P_KoujiForm::SheetLoading() const
{
    return !binder() || binder()->loading();
}

// ---------------------------------------------------------------------------------------
// The keyboard order.

void P_KoujiForm::setKeyboardOrder()
{
    QStringList order{"ShuyouCHK1", "Youto1", "Youto0", "ShuyouCHK2", "Youto2", "ShuyouCHK3", "Youto3",
                      "Ban1", "Ban2", "Ban3", "Ban4", "Betu11", "Betu12", "Betu13", "Betu22", "Betu23"};
    for (int k = 1; k <= 5; ++k)
        order << QStringLiteral("Kin%1").arg(k);
    for (int k = 1; k <= 3; ++k)
        order << QStringLiteral("Kouhou%1").arg(k);
    for (int r = 1; r <= 3; ++r)
        for (int k = 1; k <= 3; ++k)
            order << QStringLiteral("Shurui%1%2").arg(r).arg(k);
    for (int t = 1; t <= 4; ++t)
        order << QStringLiteral("RiyouKan%1").arg(t) << QStringLiteral("Ko%1").arg(t)
              << QStringLiteral("Gou%1").arg(t);
    order << "Gen1" << "JokyoChk1" << "JokyoChk2" << "Kouz1" << "Ksu1" << "Jsu1" << "Riyou2" << "Men1"
          << "HyoukaGaku" << "Seko1" << "Seko2" << "Seko3" << "Seko4" << "Basho1" << "Day1" << "Youto7"
          << "Youto72" << "Youto8" << "Youto9";
    for (int k = 1; k <= 7; ++k)
        order << QStringLiteral("YoutoCHK0%1").arg(k);
    for (int k = 1; k <= 7; ++k)
        order << QStringLiteral("YoutoCHK1%1").arg(k) << QStringLiteral("YoutoCHK2%1").arg(k);
    for (int k = 1; k <= 6; ++k)
        order << QStringLiteral("KouzoCHK0%1").arg(k);
    for (int k = 1; k <= 6; ++k)
        order << QStringLiteral("KouzoCHK1%1").arg(k) << QStringLiteral("KouzoCHK2%1").arg(k);
    order << "Betu10" << "Betu20" << "Shurui10" << "Shurui20" << "Shurui30" << "ShuyouCHK13"
          << "ShuyouCHK12" << "ShuyouCHK11" << "OKBtn" << "EditBtn" << "SrchBtn_0" << "SrchBtn_1"
          << "SrchBtn_2" << "SrchBtn_3" << "PostBtn" << "AdrBtn";
    QWidget* previous = nullptr;
    for (const QString& name : order) {
        QWidget* w = findChild<QWidget*>(name);
        if (!w)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// ---------------------------------------------------------------------------------------
// The load.

void P_KoujiForm::fillFixedLists()
{
    const QList<QPair<QString, QStringList>> lists{
        {QStringLiteral("Gen1"), {QStringLiteral("老朽化して危険があるため"), QStringLiteral("その他")}},
        {QStringLiteral("Kouz1"), {QStringLiteral("木造"), QStringLiteral("その他")}},
        {QStringLiteral("Riyou2"), {QStringLiteral("持家"), QStringLiteral("貸家"), QStringLiteral("給与住宅")}}};
    for (const auto& [name, items] : lists) {
        auto* combo = binder()->widgetAs<QComboBox>(name);
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(-1); // nothing chosen, an empty text
    }
}

void P_KoujiForm::EnableBuildingRow(int building, bool enabled)
{
    const int d = building - 1;
    for (int k = 1; k <= 7; ++k)
        binder()->widget(QStringLiteral("YoutoCHK%1%2").arg(d).arg(k))->setEnabled(enabled);
    for (int k = 1; k <= 6; ++k)
        binder()->widget(QStringLiteral("KouzoCHK%1%2").arg(d).arg(k))->setEnabled(enabled);
}

void P_KoujiForm::FillUseCodeLists()
{
    auto* kind1 = binder()->widgetAs<QComboBox>(QStringLiteral("Youto0"));
    auto* removed = binder()->widgetAs<QComboBox>(QStringLiteral("Youto72"));
    UseCodeList.clear();
    QList<db::Row> rows;
    try {
        rows = db::Database(QStringLiteral("masterdata"))
                   .select(QStringLiteral("SELECT S_ID, S_Name FROM ShuYouto2 ORDER BY ID"));
    } catch (const db::DbError& e) {
        // The sheet still opens, with empty use lists.
        tellReadFailed(KoujiUseListError, QStringLiteral("用途の一覧を読み込めませんでした。"), e.message(), e.logText());
        return;
    }
    if (rows.isEmpty())
        return;
    kind1->clear();
    removed->clear();
    for (const db::Row& row : rows) {
        const QString code = row.text(QStringLiteral("S_ID"));
        UseCodeList << code;
        // a name left Null shows the code and the two blanks
        const QString item = code + QStringLiteral("  ") + row.text(QStringLiteral("S_Name"));
        kind1->addItem(item);
        removed->addItem(item);
    }
    UseCodeList << QString();
    kind1->setCurrentIndex(-1);
    removed->setCurrentIndex(-1);
}

bool P_KoujiForm::LoadConstructionNotice()
{
    bool rowFound = false;
    if (!loadSheet(&rowFound)) {
        openNothing(); // a sheet that shows nothing of the row is not opened at all
        return false;
    }
    if (rowFound)
        m_ownerCategory->setText(m_loadedOwnerCategory);
    binder()->setChanged(false);
    return true;
}

void P_KoujiForm::ApplyLoadedState()
{
    // The kind rules of the notified building do nothing while the row is put in: its main
    // use is rebuilt here; then the tenures.
    ApplyMainUseState();
    ApplyTenureState();
}

bool P_KoujiForm::SaveConstructionNotice()
{
    return apply();
}

// ---------------------------------------------------------------------------------------
// Main use and building rows. The notified building's three kinds are check boxes made
// exclusive by their rules (guarded by MainUseRuleActive, silent while loading); the
// removed building's are options whose rule runs when one becomes chosen. Each kind
// enables its own code field and empties and disables the others'; kinds 2 and 3 take
// their code from the picker behind their search button.

namespace {

// The code field of each kind: the notified building's, the removed building's.
QString notifiedCode(int kind)
{
    return QStringLiteral("Youto%1").arg(kind);
}

QString removedCode(int kind)
{
    return QStringLiteral("Youto%1").arg(6 + kind);
}

// The twenty fields of the removal block, in the order they are switched.
const QStringList removalFields{"Gen1",        "Kouz1",       "Ksu1",        "Jsu1",   "Riyou2",
                                "Men1",        "HyoukaGaku",  "Seko1",       "Seko2",  "Seko3",
                                "Seko4",       "Basho1",      "Day1",        "ShuyouCHK11",
                                "ShuyouCHK12", "ShuyouCHK13", "Youto7",      "Youto72", "Youto8",
                                "Youto9"};

} // namespace

QPushButton* P_KoujiForm::searchButton(int index) const
{
    return findChild<QPushButton*>(QStringLiteral("SrchBtn_%1").arg(index));
}

void P_KoujiForm::emptyCodeField(const QString& name)
{
    binder()->widgetAs<QLineEdit>(name)->clear(); // its change marks the sheet where it held text
}

void P_KoujiForm::emptyListText(const QString& name)
{
    auto* list = binder()->widgetAs<QComboBox>(name);
    list->setCurrentIndex(-1);
    list->setEditText(QString());
}

void P_KoujiForm::connectMainUseRules()
{
    for (int kind = 1; kind <= 3; ++kind) {
        connect(box(QStringLiteral("ShuyouCHK%1").arg(kind)), &QCheckBox::stateChanged, this,
                [this, kind] { mainUseKindRule(kind); }, Qt::DirectConnection);
        auto* option = binder()->widgetAs<QRadioButton>(QStringLiteral("ShuyouCHK1%1").arg(kind));
        connect(option, &QRadioButton::toggled, this, [this, kind](bool chosen) {
            if (chosen)
                removedUseKindRule(kind);
        }, Qt::DirectConnection);
    }

    // The use-code lists: only a pick from the list writes its code.
    connect(binder()->widgetAs<QComboBox>(QStringLiteral("Youto0")), &QComboBox::activated, this,
            [this](int index) {
                binder()->widgetAs<QLineEdit>(QStringLiteral("Youto1"))->setText(UseCodeList.value(index));
                markEdited();
            });
    connect(binder()->widgetAs<QComboBox>(QStringLiteral("Youto72")), &QComboBox::activated, this,
            [this](int index) {
                setUnsavedEdits(true);
                binder()->widgetAs<QLineEdit>(QStringLiteral("Youto7"))->setText(UseCodeList.value(index));
            });

    // At most one structure per building; the use boxes exclude nothing.
    for (int building = 1; building <= 3; ++building)
        for (int k = 1; k <= 6; ++k)
            connect(box(QStringLiteral("KouzoCHK%1%2").arg(building - 1).arg(k)), &QCheckBox::stateChanged,
                    this, [this, building, k](int state) { structureRule(building, k, state); },
                    Qt::DirectConnection);

    // Removal data none / present.
    connect(binder()->widgetAs<QRadioButton>(QStringLiteral("JokyoChk1")), &QRadioButton::toggled, this,
            [this](bool chosen) {
                if (chosen)
                    EnableRemovalFields(false);
            }, Qt::DirectConnection);
    connect(binder()->widgetAs<QRadioButton>(QStringLiteral("JokyoChk2")), &QRadioButton::toggled, this,
            [this](bool chosen) {
                if (chosen)
                    EnableRemovalFields(true);
            }, Qt::DirectConnection);
}

void P_KoujiForm::mainUseKindRule(int kind)
{
    if (SheetLoading() || MainUseRuleActive)
        return;
    MainUseRuleActive = true;
    applyMainUseKind(kind, box(QStringLiteral("ShuyouCHK%1").arg(kind))->checkState() == Qt::Checked);
    MainUseRuleActive = false;
}

void P_KoujiForm::applyMainUseKind(int kind, bool ticked)
{
    // Kind 2 searches with button 0, kind 3 with button 1; kind 1 picks from Youto0.
    for (int other = 2; other <= 3; ++other)
        if (QPushButton* b = searchButton(other - 2))
            b->setVisible(other == kind && ticked);
    for (int other = 1; other <= 3; ++other)
        if (other != kind)
            untick(QStringLiteral("ShuyouCHK%1").arg(other)); // its rule returns at once
    for (int other = 1; other <= 3; ++other) {
        if (other == kind)
            continue;
        emptyCodeField(notifiedCode(other));
        binder()->widget(notifiedCode(other))->setEnabled(false);
        if (other == 1) {
            emptyListText(QStringLiteral("Youto0"));
            binder()->widget(QStringLiteral("Youto0"))->setEnabled(false);
        }
    }
    binder()->widget(notifiedCode(kind))->setEnabled(true);
    if (kind == 1)
        binder()->widget(QStringLiteral("Youto0"))->setEnabled(true);
}

void P_KoujiForm::ApplyMainUseState()
{
    // A lower kind unticks the higher ones before they are tested: the lowest ticked wins.
    for (int kind = 1; kind <= 3; ++kind) {
        if (box(QStringLiteral("ShuyouCHK%1").arg(kind))->checkState() != Qt::Checked)
            continue;
        MainUseRuleActive = true;
        applyMainUseKind(kind, true);
        MainUseRuleActive = false;
    }
}

void P_KoujiForm::removedUseKindRule(int kind)
{
    for (int other = 1; other <= 3; ++other) {
        if (other == kind)
            continue;
        emptyCodeField(removedCode(other));
        binder()->widget(removedCode(other))->setEnabled(false);
        if (other == 1) {
            emptyListText(QStringLiteral("Youto72"));
            binder()->widget(QStringLiteral("Youto72"))->setEnabled(false);
        }
    }
    binder()->widget(removedCode(kind))->setEnabled(true);
    if (kind == 1)
        binder()->widget(QStringLiteral("Youto72"))->setEnabled(true);
    // Kind 2 searches with button 2, kind 3 with button 3.
    for (int other = 2; other <= 3; ++other)
        if (QPushButton* b = searchButton(other))
            b->setVisible(other == kind);
    markEdited();
}

void P_KoujiForm::structureRule(int building, int k, int state)
{
    if (state == Qt::Checked)
        for (int other = 1; other <= 6; ++other)
            if (other != k)
                untick(QStringLiteral("KouzoCHK%1%2").arg(building - 1).arg(other));
    // the box itself counts as an edit through the binder
}

void P_KoujiForm::EnableRemovalFields(bool enabled)
{
    for (const QString& name : removalFields)
        binder()->widget(name)->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------
// The main-use picker behind the search buttons, and the contractor's address lookups.

void P_KoujiForm::connectLookups()
{
    for (int index = 0; index <= 3; ++index)
        connect(searchButton(index), &QPushButton::clicked, this, [this, index] { SrchBtn_Click(index); });
    connect(findChild<QPushButton*>(QStringLiteral("PostBtn")), &QPushButton::clicked, this,
            [this] { lookupAddress(postcode::Button); });
    connect(findChild<QPushButton*>(QStringLiteral("AdrBtn")), &QPushButton::clicked, this,
            &P_KoujiForm::FindPostcodeByAddress);
    // Enter in the postcode: a single match is taken without asking; the caret goes to the
    // end of the address whatever the lookup did.
    binder()->onEnter(QStringLiteral("Seko2"), [this] {
        if (!binder()->text(QStringLiteral("Seko2")).isEmpty())
            lookupAddress(postcode::EnterKey);
        auto* address = binder()->widgetAs<QLineEdit>(QStringLiteral("Seko3"));
        address->setCursorPosition(int(address->text().size()));
    });
}

void P_KoujiForm::SrchBtn_Click(int index)
{
    static const char* const fields[] = {"Youto2", "Youto3", "Youto8", "Youto9"};
    if (index < 0 || index > 3)
        return;
    ShuYoutoForm picker(context(), this);
    if (WindowRegistry::runModal(&picker) != QDialog::Accepted)
        return; // closed by its close box: the field stays as it is
    // the field's change marks the sheet and, for the removed building, filters the code
    binder()->widgetAs<QLineEdit>(QString::fromLatin1(fields[index]))->setText(context().notice.PickedUseCode);
}

void P_KoujiForm::lookupAddress(int mode)
{
    auto* post = binder()->widgetAs<QLineEdit>(QStringLiteral("Seko2"));
    QString pref, rest;
    int result;
    {
        BusyPointer busy;
        result = LookupAddressByPostcode(context(), mode, post, pref, rest);
    }
    // nothing found, a cancel or an unreadable table leave the address as typed
    if (result == postcode::LookupTaken)
        binder()->widgetAs<QLineEdit>(QStringLiteral("Seko3"))->setText(pref + rest);
}

void P_KoujiForm::FindPostcodeByAddress()
{
    BusyPointer busy;
    postcode::AddressBoxes boxes;
    boxes.postBox = binder()->widgetAs<QLineEdit>(QStringLiteral("Seko2"));
    boxes.addressBox = binder()->widgetAs<QLineEdit>(QStringLiteral("Seko3"));
    postcode::FindOptions options;
    options.leavePickIndexAtZero = true;
    ::FindPostcodeByAddress(context(), postcode::Button, boxes, options);
}

// ---------------------------------------------------------------------------------------
// The dwelling part: funding and method are single choices; new/other and the kind of
// dwelling are each one choice over parents and their children; tenures enable their
// count and area. A box counts as ticked only in state 1; the tests on a parent or its
// children compare with 0, so a grey box counts as set there.

QCheckBox* P_KoujiForm::box(const QString& name) const
{
    return binder()->widgetAs<QCheckBox>(name);
}

void P_KoujiForm::untick(const QString& name)
{
    QCheckBox* b = box(name);
    if (b->checkState() != Qt::Unchecked)
        b->setCheckState(Qt::Unchecked); // its own rule runs to its end here
}

void P_KoujiForm::markEdited()
{
    if (!SheetLoading())
        setUnsavedEdits(true);
}

void P_KoujiForm::singleChoiceRule(const QStringList& group, const QString& name, int state)
{
    if (state == Qt::Checked)
        for (const QString& other : group)
            if (other != name)
                untick(other);
    markEdited();
}

namespace {

// Unticks every parent of the group but `keep`, each followed by its children.
template <class Untick>
void untickOtherParents(const QList<QPair<QString, QStringList>>& group, int keep, Untick untick)
{
    for (int p = 0; p < group.size(); ++p) {
        if (p == keep)
            continue;
        untick(group[p].first);
        for (const QString& child : group[p].second)
            untick(child);
    }
}

} // namespace

void P_KoujiForm::parentRule(const QList<QPair<QString, QStringList>>& group, int parent, int state)
{
    const QStringList& children = group[parent].second;
    auto off = [this](const QString& n) { untick(n); };
    if (state == Qt::Checked) {
        bool anySet = false;
        for (const QString& child : children)
            anySet = anySet || box(child)->checkState() != Qt::Unchecked;
        if (!anySet) {
            box(children.first())->setCheckState(Qt::Checked);
            for (int c = 1; c < children.size(); ++c)
                untick(children[c]);
            untickOtherParents(group, parent, off);
        }
    } else if (state == Qt::Unchecked) {
        for (const QString& child : children)
            untick(child);
    }
    markEdited();
}

void P_KoujiForm::childRule(const QList<QPair<QString, QStringList>>& group, int parent, int child, int state)
{
    if (state == Qt::Checked) {
        QCheckBox* p = box(group[parent].first);
        if (p->checkState() == Qt::Unchecked)
            p->setCheckState(Qt::Checked); // finds this child ticked and changes nothing
        const QStringList& siblings = group[parent].second;
        for (int c = 0; c < siblings.size(); ++c)
            if (c != child)
                untick(siblings[c]);
        untickOtherParents(group, parent, [this](const QString& n) { untick(n); });
    }
    markEdited();
}

void P_KoujiForm::connectDwellingRules()
{
    auto onState = [this](const QString& name, auto rule) {
        connect(box(name), &QCheckBox::stateChanged, this, rule, Qt::DirectConnection);
    };

    const QStringList funds{"Kin1", "Kin2", "Kin3", "Kin4", "Kin5"};
    const QStringList methods{"Kouhou1", "Kouhou2", "Kouhou3"};
    for (const QStringList& group : {funds, methods})
        for (const QString& name : group)
            onState(name, [this, group, name](int state) { singleChoiceRule(group, name, state); });

    using Group = QList<QPair<QString, QStringList>>;
    const Group newOrOther{{"Betu10", {"Betu11", "Betu12", "Betu13"}}, {"Betu20", {"Betu22", "Betu23"}}};
    Group kinds;
    for (int p = 1; p <= 3; ++p)
        kinds.append({QStringLiteral("Shurui%1").arg(p * 10),
                      {QStringLiteral("Shurui%1").arg(p * 10 + 1), QStringLiteral("Shurui%1").arg(p * 10 + 2),
                       QStringLiteral("Shurui%1").arg(p * 10 + 3)}});
    for (const Group& group : {newOrOther, kinds}) {
        for (int p = 0; p < group.size(); ++p) {
            onState(group[p].first, [this, group, p](int state) { parentRule(group, p, state); });
            for (int c = 0; c < group[p].second.size(); ++c)
                onState(group[p].second[c],
                        [this, group, p, c](int state) { childRule(group, p, c, state); });
        }
    }

    for (int t = 1; t <= 4; ++t)
        onState(QStringLiteral("RiyouKan%1").arg(t), [this] {
            if (SheetLoading())
                return;
            setUnsavedEdits(true);
            ApplyTenureState();
        });
}

void P_KoujiForm::ApplyTenureState()
{
    for (int t = 1; t <= 4; ++t) {
        const bool ticked = box(QStringLiteral("RiyouKan%1").arg(t))->checkState() == Qt::Checked;
        for (const QString& name : {QStringLiteral("Ko%1").arg(t), QStringLiteral("Gou%1").arg(t)}) {
            auto* field = binder()->widgetAs<QLineEdit>(name);
            if (!ticked)
                field->clear(); // its change marks the sheet where it held text
            field->setEnabled(ticked);
        }
    }
}

void P_KoujiForm::tabChanged(int index)
{
    if (SheetLoading())
        return;
    QWidget* target = nullptr;
    switch (index) {
    case 0:
        target = binder()->widget(QStringLiteral("Ban1"));
        break;
    case 1:
        target = binder()->widget(QStringLiteral("Ban4"));
        break;
    case 2:
        target = binder()->widget(QStringLiteral("Gen1"));
        if (target && !target->isEnabled())
            target = nullptr; // the removal fields are off: the focus stays
        break;
    default:
        break;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}
