#include "sheets/building/p_tatemonobetuform.h"
#include "sheets/building/floorareatotals.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "platform/errorlog.h"
#include "forms/layouttable.h"
#include "forms/numbertext.h"
#include "forms/recordbinder.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "project/projectstore.h"

#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>

using namespace forms;

namespace {

constexpr int ClientWidthTwips = 12000;
constexpr int ClientHeightTwips = 9900;
constexpr int FloorSlots = 6;

const QString AmountPattern = QStringLiteral("#,###,##0.00");

// Free text: the focus colours, the caret at the end (nothing selected) on entry.
Field text(const QString& column)
{
    return line(column).imeOn().keepsCaret();
}
// A combo whose text may be typed or picked; both are edits.
Field shown(const QString& column)
{
    return combo(column).marks(on::Change | on::Click).imeOn();
}
// A count: digits only, the whole text selected on entry.
Field count(const QString& column)
{
    return number(column).digits().selectsAll();
}
// A decimal number (heights, areas): the whole text selected on entry, shown with
// separators and two decimals once left.
Field decimal(const QString& column)
{
    return number(column).numeric().selectsAll().formatted(AmountPattern);
}
// A check box with its caption: no Enter of its own.
Field box(const QString& column, const char* caption)
{
    return check(column).enterPasses().captioned(QString::fromUtf8(caption));
}

FieldTable onPage(FieldTable fields, int page)
{
    for (Field& f : fields)
        f.page = page;
    return fields;
}

// The two Enter chains; the last field of each keeps Enter to itself.
const QStringList& firstChain()
{
    static const QStringList chain{
        "Kubun30", "KubunDisp30", "Youto30", "Kubun31", "KubunDisp31", "Youto31",
        "Kubun32", "KubunDisp32", "Youto32", "Kubun33", "KubunDisp33", "Youto33",
        "Kubun34", "KubunDisp34", "Youto34", "Zou31", "Zou32", "Kai30", "Kai31",
        "Kai32", "Kai33", "Takasa30", "Takasa31", "Setubi40"};
    return chain;
}
const QStringList& secondChain()
{
    static const QStringList chain{
        "Tokurei40", "Tokurei41", "Tokurei42", "Kai40", "Kai41", "Kai42", "Kai43", "Kai44",
        "Kai45", "Men40", "Men43", "Men46", "Men49", "Men52", "Men55", "Men41", "Men44",
        "Men47", "Men50", "Men53", "Men56", "Yane40", "Gai40", "Ura40", "Yuka40",
        "Bikou40", "Bikou41"};
    return chain;
}

// The floor-area table: the twelve cells by column, the six row totals, the three totals.
const QList<int> applied{40, 43, 46, 49, 52, 55};
const QList<int> others{41, 44, 47, 50, 53, 56};
const QList<int> rowTotals{42, 45, 48, 51, 54, 57};

QString men(int n)
{
    return QStringLiteral("Men%1").arg(n);
}
// The names a warning gives the boxes that stand beside no label of their own: the label of
// their line or column, with the line where several lines share it, as the user finds them
// on the window.
void nameInWarnings(FieldTable& table)
{
    QHash<QString, QString> names;
    for (int n = 30; n <= 34; ++n) {
        const QString line = QStringLiteral("（%1行目）").arg(n - 29);
        names.insert(QStringLiteral("Kubun%1").arg(n), QStringLiteral("主要用途の区分") + line);
        names.insert(QStringLiteral("KubunDisp%1").arg(n), QStringLiteral("主要用途の区分") + line);
        names.insert(QStringLiteral("Youto%1").arg(n), QStringLiteral("具体用途") + line);
    }
    names.insert(QStringLiteral("Zou31"), QStringLiteral("構造"));
    names.insert(QStringLiteral("Zou32"), QStringLiteral("構造の一部"));
    names.insert(QStringLiteral("Tokurei40"), QStringLiteral("建築物の区分"));
    names.insert(QStringLiteral("Tokurei41"), QStringLiteral("認定型式の認定番号"));
    names.insert(QStringLiteral("Tokurei42"), QStringLiteral("認証型式部材等の認定番号"));
    for (int k = 0; k < FloorSlots; ++k) {
        const QString line = QStringLiteral("床面積（%1行目）の").arg(k + 1);
        names.insert(QStringLiteral("Kai%1").arg(40 + k), line + QStringLiteral("階"));
        names.insert(men(applied[k]), line + QStringLiteral("申請部分"));
        names.insert(men(others[k]), line + QStringLiteral("申請以外の部分"));
        names.insert(men(rowTotals[k]), line + QStringLiteral("合計"));
    }
    names.insert(men(58), QStringLiteral("床面積の合計の申請部分"));
    names.insert(men(59), QStringLiteral("床面積の合計の申請以外の部分"));
    names.insert(men(60), QStringLiteral("床面積の合計"));
    nameUncaptioned(table, names);
}

FieldTable makeFields()
{
    FieldTable first;
    for (int n = 30; n <= 34; ++n)
        first << line(QStringLiteral("Kubun%1").arg(n)).imeOff().keepsCaret()
              << shown(QStringLiteral("KubunDisp%1").arg(n))
              << shown(QStringLiteral("Youto%1").arg(n)).list(QStringLiteral("GutaiYouto.G_NAME"));
    first << box("shubetu31", "新築") << box("shubetu32", "増築") << box("shubetu33", "改築")
          << box("shubetu34", "移転") << box("shubetu35", "用途変更")
          << box("shubetu36", "大規模の修繕") << box("shubetu37", "大規模の模様替え");
    first << shown("Zou31").list(QStringLiteral("Kouzou.KOUZOU"))
          << shown("Zou32").list(QStringLiteral("Kouzou.KOUZOU"));
    first << box("Taika30", "耐火建築物") << box("Taika31", "準耐火建築物 （")
          << box("Taika32", "イ－１") << box("Taika33", "イ－２") << box("Taika34", "ロ－１")
          << box("Taika35", "ロ－２　）") << box("Taika36", "その他");
    first << count("Kai30") << count("Kai31") << count("Kai32") << count("Kai33")
          << decimal("Takasa30") << decimal("Takasa31");
    first << box("Setu1", "電気") << box("Setu2", "給排水衛生") << box("Setu3", "空調換気")
          << box("Setu4", "排煙") << box("Setu5", "非常用照明");
    first << text("Setubi40").enterPasses();

    FieldTable second{box("Umu40", "有"), box("Umu41", "無"), text("Tokurei40"),
                      text("Tokurei41"), text("Tokurei42")};
    for (int n = 40; n <= 45; ++n)
        second << text(QStringLiteral("Kai%1").arg(n));
    for (int n : applied + others)
        second << decimal(men(n));
    for (int n : rowTotals + QList<int>{58, 59, 60})
        second << label(men(n)).result();
    second << shown("Yane40").list(QStringLiteral("YaneData.YANE"))
           << shown("Gai40").list(QStringLiteral("GaihekiData.GAIHEKI"))
           << shown("Ura40").list(QStringLiteral("NokiuraData.NOKIURA")) << decimal("Yuka40");
    second << box("Ben40", "水洗　（") << box("Ben41", "公共下水道") << box("Ben42", "浄化槽　）")
           << box("Ben43", "くみ取り") << box("Ben44", "くみ取り（改良）");
    second << text("Bikou40") << text("Bikou41").enterPasses();

    FieldTable all = onPage(first, 0) + onPage(second, 1);
    nameInWarnings(all);
    for (const QStringList* chain : {&firstChain(), &secondChain()})
        for (int i = 0; i + 1 < chain->size(); ++i)
            for (Field& f : all)
                if (f.column == chain->at(i))
                    f.enterGoesTo(chain->at(i + 1));
    return all;
}

// ---------------------------------------------------------------------------------------
// The check-box rules: when a box takes a value, its effects run in order, each box they
// change running its own rules at once. An entry with a condition runs only when every
// box it names is clear at that moment.

enum class Act { On, Off, Enable, Disable };
struct Effect {
    QString box;
    Act act;
};
struct Rule {
    QString box;
    int value; // 1 ticked, 0 cleared
    QStringList onlyIfAllClear;
    QList<Effect> effects;
};

QStringList boxes(const char* pattern, std::initializer_list<int> numbers)
{
    QStringList out;
    for (int n : numbers)
        out << QString::fromLatin1(pattern).arg(n);
    return out;
}
QList<Effect> all(Act act, const QStringList& names)
{
    QList<Effect> out;
    for (const QString& name : names)
        out << Effect{name, act};
    return out;
}

const QList<Rule>& rules()
{
    static const QList<Rule> table = [] {
        QList<Rule> t;
        // Work type: a new building is none of the other kinds.
        const QStringList otherWork = boxes("shubetu%1", {32, 33, 34, 35, 36, 37});
        t << Rule{"shubetu31", 1, {}, all(Act::Off, otherWork) + all(Act::Disable, otherWork)};
        t << Rule{"shubetu31", 0, {}, all(Act::Enable, otherWork)};

        // Fire resistance: one kind; a sub-kind belongs to 準耐火, which defaults to イ－１.
        const QStringList subKinds = boxes("Taika%1", {32, 33, 34, 35});
        t << Rule{"Taika30", 1, {}, all(Act::Off, boxes("Taika%1", {31, 32, 33, 34, 35, 36}))};
        t << Rule{"Taika31", 1, {}, {{"Taika30", Act::Off}}};
        t << Rule{"Taika31", 1, subKinds,
                  QList<Effect>{{"Taika32", Act::On}}
                      + all(Act::Off, boxes("Taika%1", {33, 34, 35, 36}))};
        t << Rule{"Taika31", 0, {}, all(Act::Off, subKinds)};
        for (int n : {32, 33, 34, 35}) {
            QStringList sisters = subKinds;
            sisters.removeAll(QStringLiteral("Taika%1").arg(n));
            t << Rule{QStringLiteral("Taika%1").arg(n), 1, {},
                      QList<Effect>{{"Taika30", Act::Off}, {"Taika31", Act::On}}
                          + all(Act::Off, sisters) + QList<Effect>{{"Taika36", Act::Off}}};
        }
        t << Rule{"Taika36", 1, {}, all(Act::Off, boxes("Taika%1", {30, 31, 32, 33, 34, 35}))};

        // Toilet: flush (to the sewer or a septic tank) or one of the pit kinds.
        t << Rule{"Ben40", 1, boxes("Ben%1", {41, 42}),
                  QList<Effect>{{"Ben41", Act::On}} + all(Act::Off, boxes("Ben%1", {42, 43, 44}))};
        t << Rule{"Ben40", 0, {}, all(Act::Off, boxes("Ben%1", {41, 42}))};
        t << Rule{"Ben41", 1, {},
                  QList<Effect>{{"Ben40", Act::On}} + all(Act::Off, boxes("Ben%1", {42, 43, 44}))};
        t << Rule{"Ben42", 1, {},
                  QList<Effect>{{"Ben40", Act::On}} + all(Act::Off, boxes("Ben%1", {41, 43, 44}))};
        t << Rule{"Ben43", 1, {}, all(Act::Off, boxes("Ben%1", {40, 41, 42, 44}))};
        t << Rule{"Ben44", 1, {}, all(Act::Off, boxes("Ben%1", {40, 41, 42, 43}))};

        // Exemption: applies or not; neither may be ticked.
        t << Rule{"Umu40", 1, {}, {{"Umu41", Act::Off}}};
        t << Rule{"Umu41", 1, {}, {{"Umu40", Act::Off}}};
        return t;
    }();
    return table;
}

bool hasRules(const QString& box)
{
    for (const Rule& r : rules())
        if (r.box == box)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Layout: the building's number above the tab control, 3 pixels apart, its controls at
// their own heights; on the pages each frame a grid of columns, a piece covering one
// column or more.

QList<Frame> bodyFrames()
{
    return {P_TatemonoBetuForm::buildingNumberFrame(3),
            Frame{{}, {}, 0, {{slot(QStringLiteral("SSTab1")).takesRest()}}}.takesRoom()};
}

LayoutStyle bodyStyle()
{
    LayoutStyle style;
    style.lineHeight = 0;
    style.pageMargins = QMargins();
    style.frameSpacing = 3;
    return style;
}

const QList<Frame>& frames()
{
    static const QList<Frame> all{
        Frame{"", "【２．主要用途】", 0,
              {{fixed("区分").spans(2), fixed("具体用途")},
               {field("Kubun30", 60), field("KubunDisp30"), field("Youto30")},
               {field("Kubun31", 60), field("KubunDisp31"), field("Youto31")},
               {field("Kubun32", 60), field("KubunDisp32"), field("Youto32")},
               {field("Kubun33", 60), field("KubunDisp33"), field("Youto33")},
               {field("Kubun34", 60), field("KubunDisp34"), field("Youto34")}}}.inColumns({0, 1, 1}),
        Frame{"", "【３．工事種別】", 0,
              {{field("shubetu31"), field("shubetu32"), field("shubetu33"), field("shubetu34"), field("shubetu35"),
                field("shubetu36"), field("shubetu37")}}}.inColumns(),
        Frame{"", "【４．構造】", 0,
              {{fixed("構造"), field("Zou31"), fixed("　一部"), field("Zou32")}}}.inColumns({0, 1, 0, 1}),
        Frame{"", "【５．耐火建築物】", 0,
              {{field("Taika30"), field("Taika31"), field("Taika32"), field("Taika33"), field("Taika34"), field("Taika35"),
                field("Taika36")}}}.inColumns(),
        Frame{"", "【６．階数】", 0,
              {{fixed("【イ．地下を除く階数】"), field("Kai30", 60), fixed("階")},
               {fixed("【ロ．地下の階数】"), field("Kai31", 60), fixed("階")},
               {fixed("【ハ．昇降機塔等の階の数】"), field("Kai32", 60), fixed("階")},
               {fixed("【ニ．地下の倉庫等の階の数】"), field("Kai33", 60), fixed("階")}}}.inColumns(),
        Frame{"", "【７．高さ】", 0,
              {{fixed("【イ．最高の高さ】"), field("Takasa30", 100), fixed("ｍ")},
               {fixed("【ロ．最高の軒の高さ】"), field("Takasa31", 100), fixed("ｍ")}}}.inColumns().besidePrevious(),
        Frame{"", "【８．建築設備の種類】", 0,
              {{field("Setu1"), field("Setu2"), field("Setu3"), field("Setu4"), field("Setu5")},
               {fixed("一覧に無いもの"), field("Setubi40").spans(4)}}}.inColumns(),
        Frame{"", "【９．建築物の高さ等】", 1,
              {{fixed("【イ．建築基準法第６条の３第１項の規定による確認の特例の適用の有無】").spans(4), field("Umu40"), field("Umu41")},
               {fixed("【ロ．適用があるときは、建築基準法施工令第１３条の２各号に掲げる建築物の区分】　").spans(6)},
               {fixed(""), fixed("第"), field("Tokurei40").spans(3), fixed("号")},
               {fixed("【ハ．建築基準法施工令第１３条の２第１号又は第２号に掲げる建築物に該当するときは、当該認定型式の認定番号】").spans(6)},
               {fixed(""), fixed("第"), field("Tokurei41").spans(3), fixed("号")},
               {fixed("【ニ．建築基準法第６８条の２０第１項に掲げる認証型式部材等に該当するときは、当該認定番号 】").spans(6)},
               {fixed(""), fixed("第"), field("Tokurei42").spans(3), fixed("号")}}}.inColumns(),
        Frame{"", "【１０．床面積】", 1,
              {{fixed("地上階数"), fixed("地下階数"), fixed(""), fixed(""), fixed("申請部分"), fixed(""), fixed("申請以外の部分"), fixed(""),
                fixed("合計"), fixed("")},
               {display("ChijouLabel"), display("ChikaLabel"), field("Kai40", 48), fixed("階"), field("Men40", 86), fixed("m2"),
                field("Men41", 86), fixed("m2"), field("Men42", 86), fixed("m2")},
               {fixed(""), fixed(""), field("Kai41", 48), fixed("階"), field("Men43", 86), fixed("m2"), field("Men44", 86), fixed("m2"),
                field("Men45", 86), fixed("m2")},
               {fixed(""), fixed(""), field("Kai42", 48), fixed("階"), field("Men46", 86), fixed("m2"), field("Men47", 86), fixed("m2"),
                field("Men48", 86), fixed("m2")},
               {fixed(""), fixed(""), field("Kai43", 48), fixed("階"), field("Men49", 86), fixed("m2"), field("Men50", 86), fixed("m2"),
                field("Men51", 86), fixed("m2")},
               {fixed(""), fixed(""), field("Kai44", 48), fixed("階"), field("Men52", 86), fixed("m2"), field("Men53", 86), fixed("m2"),
                field("Men54", 86), fixed("m2")},
               {fixed(""), fixed(""), field("Kai45", 48), fixed("階"), field("Men55", 86), fixed("m2"), field("Men56", 86), fixed("m2"),
                field("Men57", 86), fixed("m2")},
               {fixed(""), fixed(""), fixed(""), fixed(""), field("Men58", 86), fixed("m2"), field("Men59", 86), fixed("m2"),
                field("Men60", 86), fixed("m2")}}}.inColumns(),
        Frame{"", "【屋根・外壁・軒裏】", 1,
              {{fixed("【１１．屋根】").spans(2)}, {field("Yane40").spans(2)},
               {fixed("【１２．外壁】").spans(2)}, {field("Gai40").spans(2)},
               {fixed("【１３．軒裏】").spans(2)}, {field("Ura40").spans(2)},
               {fixed("【１４．居室の床の高さ】").spans(2)}, {field("Yuka40", 100), fixed("m")}}}.inColumns().besidePrevious(),
        Frame{"", "【１５．便所の種類】", 1,
              {{field("Ben40"), field("Ben41"), field("Ben42"), field("Ben43"), field("Ben44")}}}.inColumns(),
        Frame{"", "その他", 1,
              {{fixed("【１６．その他必要な事項】"), field("Bikou40")}, {fixed("【１７．備考】"), field("Bikou41")}}}.inColumns(),
    };
    return all;
}

} // namespace

// ---------------------------------------------------------------------------------------

const FieldTable& P_TatemonoBetuForm::fields()
{
    static const FieldTable table = makeFields();
    return table;
}

std::array<QString, 6> P_TatemonoBetuForm::FloorNames(const QString& basement,
                                                      const QString& aboveGround)
{
    std::array<QString, 6> names; // null: no floor falls there
    int next = 0;
    if (!basement.isEmpty()) {
        const int deepest = CountValue(basement);
        for (int slot = 0; slot < deepest && slot < FloorSlots; ++slot)
            names[slot] = QStringLiteral("B%1").arg(deepest - slot);
        next = qMax(deepest, 0);
    }
    if (aboveGround.isEmpty())
        return names;
    const int floors = CountValue(aboveGround);
    for (int n = 1; n <= floors && next + n - 1 < FloorSlots; ++n)
        names[next + n - 1] = QStringLiteral("%1F").arg(n);
    return names;
}

P_TatemonoBetuForm::P_TatemonoBetuForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_TatemonoBetuForm"), QStringLiteral("建築物別概要"), parent)
{
    setFixedClientSize(ClientWidthTwips, ClientHeightTwips);
    buildWindow();
    // The binder shows one building at a time; its edits go where onFieldEvent says.
    bindFields(db::table(project::ProjectDatabase, QStringLiteral("TATEMONOBETU")), fields());
    setSaveErrorCode(BuildingSaveError);
    connect(binder(), &RecordBinder::fieldEvent, this, &P_TatemonoBetuForm::onFieldEvent);
    connect(binder(), &RecordBinder::fieldLeft, this, &P_TatemonoBetuForm::onFieldLeft);
    binder()->onEnter(QStringLiteral("Yane40"), [this] {
        addFinish(QStringLiteral("Yane40"), QStringLiteral("YaneData"), QStringLiteral("YANE"),
                  QStringLiteral("Gai40"));
    });
    binder()->onEnter(QStringLiteral("Gai40"), [this] {
        addFinish(QStringLiteral("Gai40"), QStringLiteral("GaihekiData"),
                  QStringLiteral("GAIHEKI"), QStringLiteral("Ura40"));
    });
    binder()->onEnter(QStringLiteral("Ura40"), [this] {
        addFinish(QStringLiteral("Ura40"), QStringLiteral("NokiuraData"),
                  QStringLiteral("NOKIURA"), QStringLiteral("Yuka40"));
    });
    // The opening. Nothing counts as an edit until the window is first activated.
    binder()->setLoading(true);
    const int buildings = qBound(1, context.project.BuildingCount, 3);
    {
        const QSignalBlocker quiet(m_selector);
        m_selector->setRange(1, buildings);
        m_selector->setValue(1);
    }
    m_numText->setText(QStringLiteral("1"));
    m_current = 0;
    beginOpening();
    FillBuildingSheetLists();
    LoadBuildingSheets();
    endOpening();
    m_tabs->setCurrentIndex(0);
    connect(m_tabs, &QTabWidget::currentChanged, this, &P_TatemonoBetuForm::onPageChanged);
    setUnsavedEdits(false);
    ShowBuildingRecord();

    // A building without a stored row would be edited in vain: the user hears it now.
    if (body()->isEnabled() && m_found < buildings) {
        QStringList missing;
        for (int b = m_found + 1; b <= buildings; ++b)
            missing << QString::number(b);
        Prompt::message(this,
                        missing.join(QStringLiteral("・"))
                            + QStringLiteral("棟目の建築物別概要のデータがありません。　この建物の内容は登録できません。"),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("建築物別概要"));
    }
}

P_TatemonoBetuForm::~P_TatemonoBetuForm()
{
    // The controls go before the binder: a field that loses the focus as it goes must not
    // reach this window's handlers any more.
    for (RecordBinder* b : binders())
        b->disconnect(this);
}

void P_TatemonoBetuForm::buildWindow()
{
    LayoutBuilder outer(fields(), bodyStyle());
    provideBuildingNumber(outer, m_numText, m_selector);
    outer.provide(QStringLiteral("SSTab1"), [this] {
        m_tabs = new QTabWidget;
        for (const char* title : {"第四面（１）", "第四面（２）"})
            m_tabs->addTab(new QWidget, QString::fromUtf8(title));
        return m_tabs;
    });
    outer.build(bodyFrames(), {body()});
    m_numText->setFocusPolicy(Qt::NoFocus);
    // Only the arrows and the arrow keys move it; the number shows in NumText.
    connect(m_selector, &QSpinBox::valueChanged, this, &P_TatemonoBetuForm::UpDown1_Change);

    LayoutStyle style = LayoutStyle::compact();
    style.comboChars = 8; // as wide as the frame gives, whatever the longest entry
    LayoutBuilder builder(fields(), style);
    builder.build(frames(), m_tabs);
    m_chijou = builder.widgetAs<QLabel>(QStringLiteral("ChijouLabel"));
    m_chika = builder.widgetAs<QLabel>(QStringLiteral("ChikaLabel"));

    setButtonSize();
}

void P_TatemonoBetuForm::FillBuildingSheetLists()
{
    QString failure;
    auto attempt = [&failure](const std::function<void()>& load) {
        try {
            load();
        } catch (const db::DbError& e) {
            LogError(BuildingListError, e.logText());
            if (failure.isEmpty())
                failure = e.message();
        }
    };
    m_useCategories = {};
    attempt([&] { m_useCategories = UseCategoryList::load(); });
    for (int n = 30; n <= 34; ++n) {
        auto* c = binder()->widgetAs<QComboBox>(QStringLiteral("KubunDisp%1").arg(n));
        const QSignalBlocker quiet(c);
        m_useCategories.fill(c);
    }
    for (const Field& field : fields()) {
        if (field.lookup.isEmpty())
            continue;
        auto* c = binder()->widgetAs<QComboBox>(field.objectName());
        const QSignalBlocker quiet(c);
        attempt([&] { RecordBinder::fillLookupList(c, field.lookup); });
    }
    if (!failure.isEmpty())
        tellReadFailed(BuildingListError, QStringLiteral("一覧を読み込めませんでした。"), failure);
}

bool P_TatemonoBetuForm::showsOwnProject() const
{
    return context().project.CurrentProjectKey.B_ID == projectKey();
}

void P_TatemonoBetuForm::LoadBuildingSheets()
{
    const int buildings = m_selector->maximum();
    const ProjectState& project = context().project;
    const db::Record empty(db::table(project::ProjectDatabase, QStringLiteral("TATEMONOBETU")));
    // What the project load holds stands in for a building without a row.
    for (int b = 0; b < buildings; ++b) {
        const bool held = showsOwnProject() && b < project.record.TatemonoBetuRecords.size()
                       && project.record.TatemonoBetuRecords[b].isValid();
        m_buildings << (held ? project.record.TatemonoBetuRecords[b] : empty);
    }
    try {
        const db::Database kakunin(project::ProjectDatabase);
        const QList<db::Record> rows = LoadTatemonoBetuRecords(kakunin, projectKey(), &m_found);
        for (int b = 0; b < buildings && b < m_found && b < rows.size(); ++b)
            m_buildings[b] = rows[b];
    } catch (const db::DbError& e) {
        m_found = 0;
        body()->setEnabled(false);
        tellReadFailed(SheetLoadError, QStringLiteral("データを読み込めませんでした。"), e.message(), e.logText());
        return;
    }
    m_found = qMin(m_found, buildings);
    m_asRead = m_buildings;
    // The rows read replace the project's buildings while it is the one shown.
    ProjectState& shown = context().project;
    if (showsOwnProject())
        for (int b = 0; b < m_found && b < shown.record.TatemonoBetuRecords.size(); ++b)
            shown.record.TatemonoBetuRecords[b] = m_buildings[b];
}

void P_TatemonoBetuForm::ShowBuildingRecord()
{
    if (m_current < 0 || m_current >= m_buildings.size())
        return;
    // Field by field in record order, each read from the record as it stands then: a
    // check-box rule run by an earlier field may have changed a later one. After the
    // opening a value that differs from the control's counts as an edit.
    for (const Field& field : fields()) {
        binder()->setValue(field.column, m_buildings[m_current].get(field.column));
        if (field.column == QLatin1String("Kai30"))
            m_chijou->setText(binder()->text(field.column));
        else if (field.column == QLatin1String("Kai31"))
            m_chika->setText(binder()->text(field.column));
    }
}

QVariantMap P_TatemonoBetuForm::showKept(const db::SaveOutcome& outcome)
{
    // Each kept value by its building (the request's index): the building shown shows it,
    // and the building held and the project's building take what the fields make of it.
    QVariantMap held;
    for (const db::SaveOutcome::Kept& k : outcome.keptValues) {
        if (k.request < 0 || k.request >= m_buildings.size() || !m_buildings[k.request].contains(k.column))
            continue;
        QVariant now = k.stored;
        if (k.request == m_current) {
            now = binder()->showKept(k.column, k.stored);
            if (k.column == QLatin1String("Kai30"))
                m_chijou->setText(now.toString());
            else if (k.column == QLatin1String("Kai31"))
                m_chika->setText(now.toString());
        }
        m_buildings[k.request].set(k.column, now);
        if (showsOwnProject()) {
            QList<db::Record>& records = context().project.record.TatemonoBetuRecords;
            if (k.request < records.size() && records[k.request].isValid())
                records[k.request].set(k.column, now);
        }
        if (!held.contains(k.column))
            held.insert(k.column, now);
    }
    return held;
}

void P_TatemonoBetuForm::UpDown1_Change(int value)
{
    m_numText->setText(QString::number(value));
    if (binder()->loading())
        return;
    m_current = value - 1;
    ShowBuildingRecord();
}

void P_TatemonoBetuForm::store(const QString& column, const QVariant& value)
{
    if (m_current < 0 || m_current >= m_buildings.size())
        return;
    m_buildings[m_current].set(column, value);
    if (!showsOwnProject())
        return;
    QList<db::Record>& records = context().project.record.TatemonoBetuRecords;
    if (m_current < records.size() && records[m_current].isValid())
        records[m_current].set(column, value);
}

void P_TatemonoBetuForm::onFieldEvent(const QString& column, int event)
{
    const Field* field = findField(fields(), column);
    if (!field)
        return;
    // The totals are taken always; boxes with rules apply them and take their value also
    // while the sheet opens; everything else only once the user edits.
    if (field->kind == Kind::Label) {
        store(column, binder()->value(column));
        return;
    }
    if (field->kind == Kind::Check && hasRules(column)) {
        runRules(column, int(binder()->value(column).toLongLong()));
        store(column, binder()->value(column));
        return;
    }
    if (binder()->loading())
        return;
    if (event == on::Click && column.startsWith(QLatin1String("KubunDisp")))
        pickUseCategory(column);
    store(column, binder()->value(column));
}

void P_TatemonoBetuForm::runRules(const QString& box, int value)
{
    for (const Rule& rule : rules()) {
        if (rule.box != box || rule.value != value)
            continue;
        bool applies = true;
        for (const QString& other : rule.onlyIfAllClear)
            if (binder()->value(other).toLongLong() != 0)
                applies = false;
        if (!applies)
            continue;
        for (const Effect& effect : rule.effects) {
            switch (effect.act) {
            case Act::On:
            case Act::Off:
                // a box that changes runs its own handling (and rules) here
                binder()->setValue(effect.box, qint64(effect.act == Act::On ? 1 : 0));
                break;
            case Act::Enable:
            case Act::Disable:
                binder()->widget(effect.box)->setEnabled(effect.act == Act::Enable);
                break;
            }
        }
    }
}

void P_TatemonoBetuForm::pickUseCategory(const QString& column)
{
    // The picked category brings its code: the code box's own handling takes it.
    auto* combo = binder()->widgetAs<QComboBox>(column);
    const QString code = m_useCategories.code(combo->currentIndex());
    binder()->setValue(QStringLiteral("Kubun") + column.mid(int(qstrlen("KubunDisp"))), code);
}

void P_TatemonoBetuForm::onFieldLeft(const QString& column)
{
    if (column == QLatin1String("Kai30") || column == QLatin1String("Kai31")) {
        RebuildFloorRowNames();
        ShowBuildingRecord(); // the rows and the counts beside the table follow
    } else if (building::IsFloorAreaCell(column)) {
        RecalcFloorAreaTotals();
    }
}

void P_TatemonoBetuForm::onPageChanged(int page)
{
    if (binder()->loading())
        return;
    binder()->widget(page == 0 ? QStringLiteral("Kubun30") : QStringLiteral("Tokurei40"))
        ->setFocus(Qt::OtherFocusReason);
}

void P_TatemonoBetuForm::RebuildFloorRowNames()
{
    if (m_current < 0 || m_current >= m_buildings.size())
        return;
    const db::Record& r = m_buildings[m_current];
    const std::array<QString, 6> names = FloorNames(r.text(QStringLiteral("Kai31")),
                                                    r.text(QStringLiteral("Kai30")));
    for (int i = 0; i < FloorSlots; ++i)
        store(QStringLiteral("Kai%1").arg(40 + i),
              names[i].isNull() ? QStringLiteral("") : names[i]);
}

void P_TatemonoBetuForm::RecalcFloorAreaTotals()
{
    const QList<QPair<QString, QString>> totals =
        building::FloorAreaTotals([this](const QString& column) { return binder()->text(column); });
    for (const auto& [column, text] : totals) {
        binder()->setValue(column, text); // the label takes its caption
        store(column, binder()->text(column));
    }
}

void P_TatemonoBetuForm::activateSheet()
{
    if (KaisuChkFlg != 0) {
        const int building = qBound(m_selector->minimum(), KaisuChkFlg, m_selector->maximum());
        {
            const QSignalBlocker quiet(m_selector);
            m_selector->setValue(building);
        }
        m_numText->setText(QString::number(building));
        m_current = building - 1;
        // the building shown again, or in place of the one the user chose, is no edit
        showAsLoaded([this] { ShowBuildingRecord(); });
        m_tabs->setCurrentIndex(0);
        binder()->widget(QStringLiteral("Kai30"))->setFocus(Qt::OtherFocusReason);
    }
    binder()->setLoading(false);
}

bool P_TatemonoBetuForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        activateSheet();
    return SheetWindow::event(e);
}

void P_TatemonoBetuForm::reloadFinishList(const QString& column, const QString& table,
                                          const QString& textColumn)
{
    auto* c = binder()->widgetAs<QComboBox>(column);
    const QSignalBlocker quiet(c);
    RecordBinder::fillLookupList(c, table + QLatin1Char('.') + textColumn);
}

void P_TatemonoBetuForm::addFinish(const QString& column, const QString& table,
                                   const QString& textColumn, const QString& next)
{
    auto* c = binder()->widgetAs<QComboBox>(column);
    const QString typed = c->currentText();
    try {
        db::Database masterdata(QStringLiteral("masterdata"));
        // An empty text is no finish; any other that no entry equals exactly is added.
        if (!typed.isEmpty()
            && masterdata.records(table, "\"" + textColumn + "\" = ?", {typed}).isEmpty())
            masterdata.insert(table, {{textColumn, typed}});
        reloadFinishList(column, table, textColumn);
    } catch (const db::DbError& e) {
        LogError(BuildingListError, e.logText());
        Prompt::message(this, QStringLiteral("一覧に登録できませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
    }
    // The box shows the text again: a change like the user's.
    {
        const QSignalBlocker quiet(c);
        c->setEditText(QString());
    }
    c->setEditText(typed);
    binder()->widget(next)->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------
// The save: every building's changed columns, then the floor names of the project's
// KAIBETU rows, all in one transaction.

bool P_TatemonoBetuForm::saveFields()
{
    return SaveBuildingSheets();
}

bool P_TatemonoBetuForm::SaveBuildingSheets()
{
    const bool ownShown = showsOwnProject();
    ProjectState& project = context().project;
    // The buildings the main window counts now, of those the sheet holds.
    int visits = int(m_buildings.size());
    if (ownShown)
        visits = qBound(0, project.BuildingCount, visits);

    // The floor names held in memory: the project's while it is shown (the per-floor sheet
    // edits them there), otherwise those stored (read below).
    QList<QList<QString>> names(3, QList<QString>(FloorSlots));
    if (ownShown)
        for (int b = 0; b < names.size() && b < project.record.KaibetuRecords.size(); ++b)
            for (int s = 0; s < FloorSlots && s < project.record.KaibetuRecords[b].size(); ++s)
                names[b][s] = project.record.KaibetuRecords[b][s].text(QStringLiteral("F1Kai60"));

    const QStringList columns = columnsOf(fields());
    bool countChanged = false;
    db::SaveOutcome kept; // what each building's save wrote and kept, by its building (its request)
    QStringList missing;
    try {
        db::Database kakunin(project::ProjectDatabase);
        kakunin.transaction([&] {
            const QList<db::Row> floors = kakunin.select(
                QStringLiteral("SELECT ID, F1Kai60 FROM KAIBETU WHERE B_ID = ? ORDER BY ID"),
                {projectKey()});
            if (!ownShown)
                for (int r = 0; r < floors.size() && r / FloorSlots < names.size(); ++r)
                    names[r / FloorSlots][r % FloorSlots] = floors[r].text(QStringLiteral("F1Kai60"));

            for (int b = 0; b < visits; ++b) {
                const db::Record& building = m_buildings[b];
                db::SaveOutcome outcome;
                outcome.status = db::SaveOutcome::NoRow;
                if (b < m_found) {
                    db::SaveRequest r;
                    r.table = QStringLiteral("TATEMONOBETU");
                    r.keyColumn = QStringLiteral("ID");
                    r.key = building.get(QStringLiteral("ID")).toLongLong();
                    r.scopeColumn = QStringLiteral("B_ID");
                    r.scopeKey = projectKey();
                    r.values = building;
                    r.columns = columns;
                    // another copy's change to another field stays
                    if (b < m_asRead.size())
                        r.loaded = &m_asRead[b];
                    // The totals are never the user's: composed on the row as it ends up
                    // (another user's cells included) wherever the save writes a cell or
                    // the sheet recomputed them since the load.
                    r.derived = building::FloorAreaTotalColumns();
                    r.compose = [](db::Record& row, const QStringList& written) {
                        if (std::any_of(written.cbegin(), written.cend(), [](const QString& column) {
                                return building::IsFloorAreaCell(column)
                                    || building::FloorAreaTotalColumns().contains(column);
                            }))
                            building::ComposeFloorAreaTotals(row);
                    };
                    outcome = db::writeRow(kakunin, r);
                    kept.add(outcome, b);
                }
                if (outcome.status == db::SaveOutcome::NoRow) {
                    missing << QString::number(b + 1);
                    continue;
                }
                if (outcome.written.contains(QStringLiteral("Kai30"))
                    || outcome.written.contains(QStringLiteral("Kai31")))
                    countChanged = true;
                // The floors of the building follow its counts as stored (another user's
                // kept); a slot without a name of its own keeps the one it has.
                db::Record counted = building;
                for (const db::SaveOutcome::Kept& k : outcome.keptValues)
                    counted.set(k.column, k.stored);
                const std::array<QString, 6> named = FloorNames(
                    counted.text(QStringLiteral("Kai31")), counted.text(QStringLiteral("Kai30")));
                for (int s = 0; s < FloorSlots; ++s)
                    if (!named[s].isNull() && b < names.size())
                        names[b][s] = named[s];
            }

            // Every floor of the project takes the name held for its slot; rows beyond
            // the three buildings' slots are left as they are.
            for (int r = 0; r < floors.size() && r / FloorSlots < names.size(); ++r) {
                const QString name = names[r / FloorSlots][r % FloorSlots];
                kakunin.exec(QStringLiteral("UPDATE KAIBETU SET F1Kai60 = ? WHERE ID = ?"),
                             {name.isNull() ? QStringLiteral("") : name,
                              floors[r].num(QStringLiteral("ID"))});
            }
        });
    } catch (const db::DbError& e) {
        LogError(BuildingSaveError, e.logText());
        Prompt::message(this, QStringLiteral("登録できませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return false;
    }

    // Written: the project's floors in memory take the names too.
    if (ownShown)
        for (int b = 0; b < names.size() && b < project.record.KaibetuRecords.size(); ++b)
            for (int s = 0; s < FloorSlots && s < project.record.KaibetuRecords[b].size(); ++s)
                project.record.KaibetuRecords[b][s].set(QStringLiteral("F1Kai60"), names[b][s]);

    kept.kept.removeDuplicates();
    tellChangedMeanwhile(kept);
    m_asRead = m_buildings;
    for (const db::SaveOutcome::Kept& k : kept.keptValues)
        if (k.request < m_asRead.size())
            m_asRead[k.request].set(k.column, k.stored); // read as stored now
    if (countChanged)
        Prompt::message(this,
                        QStringLiteral("【６．階数】の階数が変更されました。「建築物の階別概要」の階名が変更されている場合、再度変更してください。"),
                        msg::OkOnly, QStringLiteral("変更確認警告"));
    if (!missing.isEmpty()) {
        LogError(BuildingSaveError, "no TATEMONOBETU row for building " + missing.join(", "));
        Prompt::message(this,
                        missing.join(QStringLiteral("・"))
                            + QStringLiteral("棟目の建築物別概要のデータがありません。　この建物の内容は登録できませんでした。"),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("建築物別概要"));
        return false;
    }
    return true;
}
