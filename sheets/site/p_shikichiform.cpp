#include "sheets/site/p_shikichiform.h"

#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "forms/layouttable.h"
#include "forms/recordbinder.h"
#include "platform/printer.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "sheets/site/constructionperiod.h"
#include "sheets/site/sitevalues.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

using namespace forms;

namespace {

constexpr int ClientWidthTwips = 9855;
constexpr int ClientHeightTwips = 9060;
constexpr int TabsWidthTwips = 9735;
constexpr int TabsHeightTwips = 8415;

const QString Hint = QStringLiteral("（必要に応じて書き込んでください）");

int findIndex(const FieldTable& table, const char* column)
{
    for (int i = 0; i < table.size(); ++i)
        if (table[i].column == QLatin1String(column))
            return i;
    Q_ASSERT(false);
    return -1;
}

const QString AmountPattern = QStringLiteral("#,###,##0.00");

// A number: the numeric filter on typing, the whole text selected on entry, written as
// "#,###,##0.00" when left.
Field amount(const QString& column)
{
    return number(column).formatted(AmountPattern).selectsAll();
}

// A count of floors: digits only, the whole text selected on entry.
Field count(const QString& column)
{
    return number(column).digits().selectsAll();
}

// Free text with the Japanese input method on; entry selects nothing.
Field text(const QString& column)
{
    return line(column).imeOn().keepsCaret();
}

// A drop-down combo whose text may also be typed: every change of its text (typed, picked
// or loaded) is handled, and a pick is a click too.
Field shown(const QString& column)
{
    return combo(column).marks(on::Change | on::Click);
}

Field list(const QString& column, const QString& lookup)
{
    return shown(column).list(lookup);
}

// A check box: outside the Enter chains.
Field box(const QString& column, const char* caption)
{
    return check(column).captioned(QString::fromUtf8(caption)).enterPasses();
}

// The ordinal of a specified process: half-width digits only, centred.
Field ordinal(const QString& column)
{
    return line(column).imeOff().digits().centred().keepsCaret().onPage(2);
}

FieldTable onPage(FieldTable fields, int page)
{
    for (Field& f : fields)
        f.page = page;
    return fields;
}

// The names a warning gives the boxes that stand beside no label of their own: the label of
// their line or column with the place among the boxes that share it (the zones of the site,
// the applied building and the others), as the user finds them on the window.
void nameInWarnings(FieldTable& table)
{
    QHash<QString, QString> names;
    for (int zone = 1; zone <= 4; ++zone) {
        const QString place = QStringLiteral("の区域%1").arg(zone);
        names.insert(QStringLiteral("Size%1").arg(4 + zone), QStringLiteral("敷地面積（１）") + place);
        names.insert(QStringLiteral("Size%1").arg(8 + zone), QStringLiteral("敷地面積（２）") + place);
        names.insert(QStringLiteral("Size%1").arg(12 + zone), QStringLiteral("用途地域等") + place);
        names.insert(QStringLiteral("Par%1").arg(zone), QStringLiteral("容積率") + place);
        names.insert(QStringLiteral("Par%1").arg(4 + zone), QStringLiteral("建蔽率") + place);
    }
    names.insert(QStringLiteral("Size1"), QStringLiteral("前面道路の幅員"));
    names.insert(QStringLiteral("Size2"), QStringLiteral("側面道路の幅員"));
    names.insert(QStringLiteral("Size4"), QStringLiteral("背面道路の幅員"));
    names.insert(QStringLiteral("Size3"), QStringLiteral("敷地と接している部分の長さ"));
    names.insert(QStringLiteral("Size17"), QStringLiteral("敷地面積の合計（１）"));
    names.insert(QStringLiteral("Size18"), QStringLiteral("敷地面積の合計（２）"));
    names.insert(QStringLiteral("Men1"), QStringLiteral("建築面積の申請部分"));
    names.insert(QStringLiteral("Men2"), QStringLiteral("建築面積の申請以外の部分"));
    names.insert(QStringLiteral("Men3"), QStringLiteral("建築面積の合計"));
    const char* const floors[] = {"建築物全体", "地階の住宅の部分", "共同住宅の共有の廊下等の部分",
                                  "自動車車庫等の部分", "住宅の部分"};
    for (int k = 0; k < 5; ++k) {
        const QString part = QString::fromUtf8(floors[k]);
        names.insert(QStringLiteral("Men%1").arg(4 + 3 * k), part + QStringLiteral("の申請部分"));
        names.insert(QStringLiteral("Men%1").arg(5 + 3 * k), part + QStringLiteral("の申請以外の部分"));
        names.insert(QStringLiteral("Men%1").arg(6 + 3 * k), part + QStringLiteral("の合計"));
    }
    names.insert(QStringLiteral("Taka1"), QStringLiteral("申請に係る建築物の最高の高さ"));
    names.insert(QStringLiteral("Taka2"), QStringLiteral("他の建築物の最高の高さ"));
    names.insert(QStringLiteral("Kai1"), QStringLiteral("申請に係る建築物の地上の階数"));
    names.insert(QStringLiteral("Kai2"), QStringLiteral("他の建築物の地上の階数"));
    names.insert(QStringLiteral("Kai3"), QStringLiteral("申請に係る建築物の地下の階数"));
    names.insert(QStringLiteral("Kai4"), QStringLiteral("他の建築物の地下の階数"));
    names.insert(QStringLiteral("Zou1"), QStringLiteral("構造"));
    names.insert(QStringLiteral("Zou2"), QStringLiteral("構造の一部"));
    for (int n = 1; n <= 3; ++n) {
        const QString process = QStringLiteral("特定工程%1の").arg(n);
        names.insert(QStringLiteral("Dai%1").arg(n), process + QStringLiteral("回"));
        names.insert(QStringLiteral("Day%1").arg(n + 2), process + QStringLiteral("工事終了予定年月日"));
        names.insert(QStringLiteral("Koutei%1").arg(n), process + QStringLiteral("工程"));
    }
    nameUncaptioned(table, names);
}

FieldTable makeFields()
{
    const QString zoning = QStringLiteral("YoutoTiiki.Y_NAME");
    FieldTable site{
        text("Tiban"), text("Jdisp").enterGoesTo(QStringLiteral("Sonota1")),
        box("Tosi1", "都市計画区域内 （"), box("Tosi2", "市街化区域"), box("Tosi3", "市街化調整区域"),
        box("Tosi4", "区域区分非設定　）"), box("Tosi5", "準都市計画区域"),
        box("Tosi6", "都市計画区域及び準都市計画区域外"),
        box("Bou1", "防火地域"), box("Bou2", "準防火地域"), box("Bou3", "指定なし"),
        text("Sonota1"),
    };
    site << numbered(amount({}), QStringLiteral("Size%1"), 1, 12);
    // the road widths front, side, back, then the frontage
    site[findIndex(site, "Size2")].enterGoesTo(QStringLiteral("Size4"));
    site[findIndex(site, "Size4")].enterGoesTo(QStringLiteral("Size3"));
    site[findIndex(site, "Size3")].enterGoesTo(QStringLiteral("Size5"));
    for (int n = 13; n <= 16; ++n)
        site << list(QStringLiteral("Size%1").arg(n), zoning).imeOn();
    site << numbered(amount({}), QStringLiteral("Par%1"), 1, 8);
    // the site totals: a change of either marks the sheet like an input
    const auto total = [](const QString& column) {
        Field f = label(column);
        f.countsAsEdit = true;
        return f;
    };
    site << total("Size17") << total("Size18") << amount("Par9") << amount("Par10").enterPasses();

    FieldTable building{
        line("Kubun").imeOff().keepsCaret(),
        shown("KubunDisp").imeOn(), // the use-category list
        list("Youto", QStringLiteral("GutaiYouto.G_NAME")).imeOn().enterGoesTo(QStringLiteral("Men1")),
        box("Shubetu1", "新築").named(QStringLiteral("shubetu1")), box("shubetu2", "増築"),
        box("shubetu3", "改築"), box("shubetu4", "移転"), box("shubetu5", "用途変更"),
        box("shubetu6", "大規模の修繕"), box("shubetu7", "大規模の模様替え"),
        amount("Men1"), amount("Men2"), label("Men3").result(), label("Par11").result(),
    };
    for (int n = 4; n <= 16; n += 3)
        building << amount(QStringLiteral("Men%1").arg(n)) << amount(QStringLiteral("Men%1").arg(n + 1))
                 << label(QStringLiteral("Men%1").arg(n + 2)).result();
    // the building counts take any text
    const auto freeCount = [](const QString& column) {
        Field f = number(column).keepsCaret();
        f.filter = Filter::None;
        return f;
    };
    building << label("Men19").result() << label("Par12").result() << freeCount("Tou1")
             << freeCount("Tou2") << line("Kin1").imeOff().right().selectsAll().enterPasses();

    // the Enter order runs down the applied building's column first
    const QString structure = QStringLiteral("Kouzou.KOUZOU");
    FieldTable heights{
        amount("Taka1").enterGoesTo(QStringLiteral("Kai1")),
        amount("Taka2").enterGoesTo(QStringLiteral("Kai2")),
        count("Kai1").enterGoesTo(QStringLiteral("Kai3")), count("Kai2").enterGoesTo(QStringLiteral("Kai4")),
        count("Kai3").enterGoesTo(QStringLiteral("Zou1")), count("Kai4").enterGoesTo(QStringLiteral("Zou2")),
        list("Zou1", structure).enterGoesTo(QStringLiteral("Taka2")),
        list("Zou2", structure).enterGoesTo(QStringLiteral("Kyoka10")),
        box("Umu1", "有"), box("Umu2", "無"), box("Kubun10", "道路高さ制限不適用"),
        box("Kubun11", "隣地高さ制限不適用"), box("Kubun12", "北側高さ制限不適用"),
        text("Kyoka10"), text("Day1"), text("Day2"), text("KoujiKikan"),
        ordinal("Dai1"), text("Day3"), text("Koutei1"),
        ordinal("Dai2"), text("Day4"), text("Koutei2"),
        ordinal("Dai3"), text("Day5"), text("Koutei3"),
        text("Jikou10"),
        text("Bikou10").enterPasses(), // the end of the Enter order
    };
    FieldTable all = onPage(site, 0) + onPage(building, 1) + onPage(heights, 2);
    nameInWarnings(all);
    return all;
}

// ---------------------------------------------------------------------------------------
// Layout: each frame a list of lines, each line a row of pieces from left to right.

constexpr int ZoneCaption = 120; // the captions left of the four zone columns
constexpr int Zone = 90;         // a zone's box
constexpr int Unit = 20;         // "m2", "％"

QList<Piece> zones(const char* caption, const char* first, const char* unit)
{
    // first names the zone-1 column ("Size5"); the others follow it
    const QString name = QString::fromLatin1(first);
    int at = 0;
    while (at < name.size() && !name[at].isDigit())
        ++at;
    const int n = name.mid(at).toInt();
    QList<Piece> pieces{fixed(caption, ZoneCaption)};
    for (int i = 0; i < 4; ++i)
        pieces << field(name.left(at) + QString::number(n + i), Zone) << fixed(unit, Unit);
    pieces << stretch();
    return pieces;
}

QList<Piece> floorArea(const char* caption, const char* applied, const char* other, const char* total)
{
    return {fixed(caption, 200), field(applied, 88), fixed("m2", Unit), field(other, 88), fixed("m2", Unit),
            field(total, 88), fixed("m2", Unit), stretch()};
}

const QList<Frame>& frames()
{
    static const QList<Frame> all{
        // 敷地
        {"Frame1", "【建設地】", 0,
         {{fixed("【１．地名地番】", 120), field("Tiban")}, {fixed("【２．住居表示】", 120), field("Jdisp")}}},
        {"Frame2", "【３．都市計画区域及び準都市計画区域の内外の別等】", 0,
         {{field("Tosi1"), field("Tosi2"), field("Tosi3"), field("Tosi4"), stretch()},
          {field("Tosi5"), field("Tosi6"), stretch()}}},
        {"Frame3", "【４．防火地域】", 0, {{field("Bou1"), field("Bou2"), field("Bou3"), stretch()}}},
        {"Frame4", "【※５．その他の区域、地域、地区、街区】", 0,
         {{field("Sonota1"), fixed(Hint)}}},
        {"Frame5", "【６．道路】", 0,
         {{fixed("【イ．幅員】", 230), fixed("前面"), field("Size1", 72), fixed("ｍ"), fixed("側面"), field("Size2", 72),
           fixed("ｍ"), fixed("背面"), field("Size4", 72), fixed("ｍ"), stretch()},
          {fixed("【ロ．敷地と接している部分の長さ】", 230), field("Size3", 72), fixed("ｍ"), stretch()}}},
        {"Frame6", "【７．敷地面積】", 0,
         {{fixed("【イ．敷地面積】"), stretch()},
          zones("（１）", "Size5", "m2"),
          zones("（２）", "Size9", "m2"),
          {fixed("【ロ．用途地域等】", ZoneCaption), field("Size13", Zone + Unit), field("Size14", Zone + Unit),
           field("Size15", Zone + Unit), field("Size16", Zone + Unit), stretch()},
          {fixed("【ハ．建築基準法第52条第1項及び2項の規定による建築物の容積率】"), stretch()},
          zones("", "Par1", "％"),
          {fixed("【ニ．建築基準法第53条第1項の規定による建築物の建蔽率】"), stretch()},
          zones("", "Par5", "％"),
          {fixed("【ホ．敷地面積の合計】", 200), fixed("（１）"), field("Size17", 100), fixed("m2"), fixed("（２）"),
           field("Size18", 100), fixed("m2"), stretch()},
          {fixed("【ヘ．敷地に建築可能な延べ面積を敷地面積で除した数値】"), field("Par9", Zone), fixed("％"), stretch()},
          {fixed("【ト．敷地に建築可能な建築面積を敷地面積で除した数値】"), field("Par10", Zone), fixed("％"), stretch()}}},
        // 建築物
        {"Frame7", "【８．主要用途】", 1,
         {{fixed("区分", 70), field("Kubun", 60), field("KubunDisp")}, {fixed("具体的用途", 70), field("Youto")}}},
        {"Frame8", "【９．工事種別】", 1,
         {{field("shubetu1"), field("shubetu2"), field("shubetu3"), field("shubetu4"), stretch()},
          {field("shubetu5"), field("shubetu6"), field("shubetu7"), stretch()}}},
        {"Frame9", "【１０．建築面積】", 1,
         {{fixed("【イ．建築面積】", 110), fixed("申請部分"), field("Men1", 80), fixed("m2"), fixed("申請以外の部分"),
           field("Men2", 80), fixed("m2"), fixed("合計"), field("Men3", 80), fixed("m2"), stretch()},
          {fixed("【ロ．建ぺい率】", 110), field("Par11", 80), fixed("％"), stretch()},
          {note("この設定画面の 「敷地」 パネルの 【イ．敷地面積】 の敷地面積データが先に入力されていないと"
                "【ﾛ．建ぺい率】 は ”０”になります。　その場合は、「敷地」 パネルの【イ．敷地面積】の"
                "データを入力してください。")}}},
        {"Frame10", "【１１．延べ面積】", 1,
         {{fixed("", 200), fixed("申請部分", 112), fixed("申請以外の部分", 112), fixed("合計", 112), stretch()},
          floorArea("【イ．建築物全体】", "Men4", "Men5", "Men6"),
          floorArea("【ロ．地階の住宅の部分】", "Men7", "Men8", "Men9"),
          floorArea("【ハ．共同住宅の共有の廊下等の部分】", "Men10", "Men11", "Men12"),
          floorArea("【ニ．自動車車庫等の部分】", "Men13", "Men14", "Men15"),
          floorArea("【ホ．住宅の部分】", "Men16", "Men17", "Men18"),
          {fixed("【ヘ．延べ面積】", 200), field("Men19", 88), fixed("m2", Unit), fixed("【ト．容積率】"),
           field("Par12", 88), fixed("％"), stretch()}}},
        {"Frame11", "【１２．建築物の数】", 1,
         {{fixed("【イ．申請に係る建築物の数】", 230), field("Tou1", 60), fixed("棟"), stretch()},
          {fixed("【ロ．同一敷地内の他の建築物の数】", 230), field("Tou2", 60), fixed("棟"), stretch()}}},
        {"Frame12", "【工事予算額】", 1, {{field("Kin1", 120), fixed("万円"), stretch()}}},
        // 高さ等
        {"Frame13", "【１３．建築物の高さ等】", 2,
         {{fixed("", 150), fixed("申請に係る建築物", 130), fixed("他の建築物", 130), stretch()},
          {fixed("【イ．最高の高さ】", 150), field("Taka1", 100), fixed("ｍ", 26), field("Taka2", 100), fixed("ｍ", 26), stretch()},
          {fixed("【ロ．階数】　", 100), fixed("地上", 46), field("Kai1", 100), fixed("階", 26), field("Kai2", 100),
           fixed("階", 26), stretch()},
          {fixed("", 100), fixed("地下", 46), field("Kai3", 100), fixed("階", 26), field("Kai4", 100), fixed("階", 26), stretch()},
          {fixed("【ハ．構造】", 150), field("Zou1", 160), fixed("　一部"), field("Zou2", 160), stretch()},
          {fixed("【建築基準法第56条第7項の規定による特例の適用の有無】"), field("Umu1"), field("Umu2"), stretch()},
          {fixed("【適用ががあるときは、特例の区分】"), stretch()},
          {fixed("", 20), field("Kubun10"), field("Kubun11"), field("Kubun12"), stretch()}}},
        {"Frame14", "【１４．許可・認定等】", 2,
         {{field("Kyoka10"), fixed(Hint)}}},
        {"Frame15", "【１５．工事着手予定年月日】", 2,
         {{field("Day1", 160), fixed("（着手予定の年月日を記入してください）"), stretch()}}},
        {"Frame16", "【１６．工事完了予定年月日】", 2,
         {{field("Day2", 160), fixed("（完了予定の年月日を記入してください）"), stretch()},
          {fixed("工事期間："), field("KoujiKikan", 160), button("KeisanBtn", "自動計算", 80), stretch()}}},
        {"Frame17", "【１７．指定特定工程工事終了予定年月日】", 2,
         {{fixed("", 330), fixed("特定工程"), stretch()},
          {fixed("（第", 24), field("Dai1", 36), fixed("回）", 26), field("Day3", 140), fixed("（年月日）", 64), fixed("（ ", 16),
           field("Koutei1"), fixed("）")},
          {fixed("（第", 24), field("Dai2", 36), fixed("回）", 26), field("Day4", 140), fixed("（年月日）", 64), fixed("（ ", 16),
           field("Koutei2"), fixed("）")},
          {fixed("（第", 24), field("Dai3", 36), fixed("回）", 26), field("Day5", 140), fixed("（年月日）", 64), fixed("（ ", 16),
           field("Koutei3"), fixed("）")}}},
        {"Frame18", "【１８．その他必要な事項】", 2,
         {{field("Jikou10"), fixed(Hint)}}},
        {"Frame19", "【１９．備考】", 2, {{field("Bikou10"), fixed(Hint)}}},
    };
    return all;
}

} // namespace

// ---------------------------------------------------------------------------------------

const FieldTable& P_ShikichiForm::fields()
{
    static const FieldTable table = makeFields();
    return table;
}

P_ShikichiForm::P_ShikichiForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_ShikichiForm"), QStringLiteral("建築物及びその敷地に関する事項"), parent)
{
    setFixedClientSize(ClientWidthTwips, ClientHeightTwips);
    setFont(JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    buildWindow();
    // From here until the window is first activated nothing counts as an edit; the values
    // the opening puts in are copied into the project record all the same.
    bindSheet(QStringLiteral("SHIKICHI"), fields(), &ProjectRecord::ShikichiRecord, true);
    chainTabOrder();
    connect(binder(), &RecordBinder::fieldEvent, this, &P_ShikichiForm::onFieldEvent);
    connect(binder(), &RecordBinder::fieldLeft, this, &P_ShikichiForm::onFieldLeft);
    connect(m_tabs, &QTabWidget::currentChanged, this, &P_ShikichiForm::tabChanged);
    connect(findChild<QPushButton*>(QStringLiteral("KeisanBtn")), &QPushButton::clicked, this,
            &P_ShikichiForm::KeisanBtn_Click);

    // The opening: the lists, the row as stored, the first page.
    beginOpening();
    LoadSiteLists();
    loadSheet();
    endOpening();
    m_tabs->setCurrentIndex(0);
}

void P_ShikichiForm::buildWindow()
{
    setOuterMeasures(QMargins(3, 3, 3, 4), 3);
    m_tabs = tabbedBody({QStringLiteral("敷地"), QStringLiteral("建築物"), QStringLiteral("高さ等")},
                        Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Page"));
    m_tabs->setFixedSize(twips::toPixels(TabsWidthTwips), twips::toPixels(TabsHeightTwips));
    LayoutStyle style = LayoutStyle::compact();
    style.checkGap = 16;
    style.titleColour = QColor(0, 0, 255);
    style.comboListWidth = 220; // the long zoning names
    LayoutBuilder builder(fields(), style);
    builder.build(frames(), m_tabs);
    // Laid out on the last page; every opening shows the first.
    m_tabs->setCurrentIndex(2);

    setButtonSize();
}

void P_ShikichiForm::chainTabOrder()
{
    // The fields in table order, except that the rear road width comes before the frontage
    // and that the heights frame takes the applied building's column first; result boxes
    // take no focus. Then 適用, OK and the period button.
    QStringList order;
    for (const Field& f : fields())
        if (f.kind != Kind::Label)
            order << f.objectName();
    order.move(order.indexOf("Size4"), order.indexOf("Size3"));
    const QStringList heights{"Taka1", "Kai1", "Kai3", "Zou1", "Taka2", "Kai2", "Kai4", "Zou2"};
    const int first = order.indexOf("Taka1");
    for (int i = 0; i < heights.size(); ++i)
        order.move(order.indexOf(heights[i]), first + i);

    QList<QWidget*> chain;
    for (const QString& name : order)
        chain << binder()->widget(name);
    chain << applyButton() << okButton() << findChild<QPushButton*>(QStringLiteral("KeisanBtn"))
          << m_tabs->tabBar();
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void P_ShikichiForm::LoadSiteLists()
{
    QString failure;
    auto attempt = [&failure](const std::function<void()>& load) {
        try {
            load();
        } catch (const db::DbError& e) {
            LogError(SiteListError, e.logText());
            if (failure.isEmpty())
                failure = e.message();
        }
    };

    // The zoning, concrete-use and structure lists: each read once, in table order, into
    // every combo that shows it.
    QStringList lookups;
    for (const Field& f : fields())
        if (!f.lookup.isEmpty() && !lookups.contains(f.lookup))
            lookups << f.lookup;
    for (const QString& lookup : lookups) {
        QList<QComboBox*> combos;
        for (const Field& f : fields())
            if (f.lookup == lookup)
                combos << binder()->widgetAs<QComboBox>(f.objectName());
        // emptying and filling a list changes nothing the combo shows
        QList<std::shared_ptr<QSignalBlocker>> quiet;
        for (QComboBox* c : combos) {
            quiet << std::make_shared<QSignalBlocker>(c);
            c->clear();
        }
        attempt([&] {
            RecordBinder::fillLookupList(combos.first(), lookup);
            QStringList entries;
            for (int i = 0; i < combos.first()->count(); ++i)
                entries << combos.first()->itemText(i);
            for (QComboBox* c : combos.mid(1)) {
                c->addItems(entries);
                c->setCurrentIndex(-1);
            }
        });
    }

    // The use categories: names into KubunDisp, each paired with its code.
    m_useCategories = {};
    auto* kubunDisp = binder()->widgetAs<QComboBox>(QStringLiteral("KubunDisp"));
    const QSignalBlocker quiet(kubunDisp);
    kubunDisp->clear();
    attempt([&] {
        m_useCategories = UseCategoryList::load();
        m_useCategories.fill(kubunDisp);
    });

    if (!failure.isEmpty())
        tellReadFailed(SiteListError, QStringLiteral("一覧を読み込めませんでした。"), failure);
}

// ---------------------------------------------------------------------------------------
// Rules of the check boxes and the use category.

void P_ShikichiForm::onFieldEvent(const QString& column, int event)
{
    if (event != on::Click)
        return;
    auto isTicked = [this](const QString& name) { return binder()->value(name).toInt() == 1; };
    if (column.startsWith(QLatin1String("Tosi")))
        PlanningAreaRule(column.mid(4).toInt(), isTicked(column));
    else if (column == QLatin1String("Umu1") || column == QLatin1String("Umu2"))
        ExemptionRule(column.mid(3).toInt(), isTicked(column));
    else if (column == QLatin1String("Shubetu1"))
        WorkTypeRule(isTicked(column));
    else if (column == QLatin1String("KubunDisp")) {
        // a name picked from the list puts its code into Kubun (a typed code selects nothing)
        const int picked = binder()->widgetAs<QComboBox>(column)->currentIndex();
        if (picked >= 0)
            binder()->setValue(QStringLiteral("Kubun"), m_useCategories.code(picked));
    }
}

void P_ShikichiForm::tick(const QString& column, bool on)
{
    binder()->setValue(column, on ? 1 : 0); // the box's own handler and rule run at once
}

void P_ShikichiForm::PlanningAreaRule(int box, bool ticked)
{
    auto tosi = [](int n) { return QStringLiteral("Tosi%1").arg(n); };
    auto isTicked = [&](int n) { return binder()->value(tosi(n)).toInt() == 1; };
    auto clear = [&](std::initializer_list<int> boxes) {
        for (int n : boxes)
            tick(tosi(n), false);
    };
    switch (box) {
    case 1:
        if (ticked) {
            if (!isTicked(2) && !isTicked(3) && !isTicked(4)) {
                tick(tosi(2), true);
                clear({3, 4, 5, 6});
            }
        } else {
            clear({2, 3, 4});
        }
        break;
    case 2:
    case 3:
    case 4:
        if (ticked) {
            if (!isTicked(1))
                tick(tosi(1), true);
            for (int n = 2; n <= 6; ++n)
                if (n != box)
                    tick(tosi(n), false);
        }
        break;
    case 5:
    case 6:
        if (ticked)
            for (int n = 1; n <= 6; ++n)
                if (n != box)
                    tick(tosi(n), false);
        break;
    default:
        break;
    }
}

void P_ShikichiForm::ExemptionRule(int box, bool ticked)
{
    if (!ticked)
        return;
    const QStringList exemptions{QStringLiteral("Kubun10"), QStringLiteral("Kubun11"), QStringLiteral("Kubun12")};
    if (box == 1) {
        tick(QStringLiteral("Umu2"), false);
        for (const QString& k : exemptions)
            binder()->widget(k)->setEnabled(true);
    } else {
        tick(QStringLiteral("Umu1"), false);
        for (const QString& k : exemptions)
            tick(k, false);
        for (const QString& k : exemptions)
            binder()->widget(k)->setEnabled(false);
    }
}

void P_ShikichiForm::WorkTypeRule(bool ticked)
{
    QStringList others;
    for (int n = 2; n <= 7; ++n)
        others << QStringLiteral("shubetu%1").arg(n);
    if (ticked) {
        for (const QString& k : others)
            tick(k, false);
        for (const QString& k : others)
            binder()->widget(k)->setEnabled(false);
    } else {
        for (const QString& k : others)
            binder()->widget(k)->setEnabled(true);
    }
}

void P_ShikichiForm::tabChanged(int index)
{
    if (binder()->loading())
        return;
    static const char* const first[] = {"Tiban", "Kubun", "Taka1"};
    if (index >= 0 && index < 3)
        binder()->widget(QString::fromLatin1(first[index]))->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------
// Totals and ratios.

void P_ShikichiForm::onFieldLeft(const QString& column)
{
    site::Group group;
    if (site::GroupOfInput(column, &group))
        ComputeResults(group);
}

void P_ShikichiForm::showResult(const QString& column, const QString& caption, const QString& kept)
{
    binder()->setValue(column, caption); // the label's own handler copies a changed caption
    if (db::Record* record = binder()->mirrorTarget())
        record->set(column, kept);
}

void P_ShikichiForm::ComputeResults(site::Group group)
{
    // From the texts as the user left them; Size17 as its caption shows it now.
    const QList<site::Result> results = site::Compute(group, [this](const QString& c) { return binder()->text(c); });
    for (const site::Result& r : results)
        showResult(r.column, r.caption, r.kept);
}

QList<db::SaveRequest> P_ShikichiForm::saveRequests() const
{
    QList<db::SaveRequest> requests = SheetWindow::saveRequests();
    if (requests.isEmpty())
        return requests;
    db::SaveRequest& r = requests.first();
    // The totals and ratios are never the user's: a group is composed on the row as it ends
    // up (another user's parts included) wherever the save writes one of its inputs or the
    // sheet recomputed it since the load, so that the stored results agree with the stored
    // parts. A group nobody recomputed keeps its results as stored.
    r.derived = site::ResultColumns();
    r.compose = [](db::Record& row, const QStringList& written) {
        QList<site::Group> groups;
        for (const site::Group group : site::Groups())
            for (const QString& column : site::InputsOf(group) + site::ResultsOf(group))
                if (written.contains(column) && !groups.contains(group))
                    groups << group;
        site::Compose(row, groups);
    };
    return requests;
}

bool P_ShikichiForm::saveFields()
{
    if (!SheetWindow::saveFields())
        return false;
    // The project record holds the results as stored (while the user types it holds them as
    // the labels keep them, separators included).
    if (db::Record* record = binder()->mirrorTarget())
        for (const QString& column : site::ResultColumns())
            if (record->contains(column))
                record->set(column, binder()->value(column));
    return true;
}

// ---------------------------------------------------------------------------------------
// The construction period.

void P_ShikichiForm::KeisanBtn_Click()
{
    // The dates typed stay as typed; only KoujiKikan receives the period.
    enum Blame { Nobody, Start, End };
    QDate start, end;
    bool success = false;
    Blame blame = Nobody;
    const QString day1 = binder()->text(QStringLiteral("Day1"));
    const QString day2 = binder()->text(QStringLiteral("Day2"));
    if (!day1.isEmpty()) {
        if (IsDateText(day1)) {
            success = true;
            start = ParseDateText(day1);
        } else {
            blame = Start;
        }
    }
    if (!day2.isEmpty()) {
        if (IsDateText(day2)) {
            success = true;
            end = ParseDateText(day2);
        } else {
            blame = End;
        }
    }
    // a start later than the end, or a start with no end, is the start's fault; the two
    // are compared as dates
    if (start.isValid() && (!end.isValid() || start > end)) {
        success = false;
        blame = Start;
    }
    if (success && start.isValid() && end.isValid()) {
        binder()->setValue(QStringLiteral("KoujiKikan"), ConstructionPeriodText(start, end));
        return;
    }
    Prompt::message(this, QStringLiteral("日付が正確に入力されてません。　確認してください。"), msg::OkOnly,
                    QStringLiteral("警告"));
    if (blame != Nobody) {
        QWidget* field = binder()->widget(blame == Start ? QStringLiteral("Day1") : QStringLiteral("Day2"));
        field->setFocus(Qt::OtherFocusReason);
    }
}
