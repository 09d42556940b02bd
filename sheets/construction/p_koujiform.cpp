#include "sheets/construction/p_koujiform.h"

#include "address/postcode.h"
#include "app/appcontext.h"
#include "app/common.h"
#include "platform/errorlog.h"
#include "forms/recordbinder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projecttables.h"
#include "sheets/construction/shuyoutoform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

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

QLabel* heading(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

QGridLayout* tightGrid(QWidget* host)
{
    auto* g = new QGridLayout(host);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    return g;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Makes the controls of the table's fields, each with the caption given (none by default).
auto fieldMaker(FieldTable table)
{
    return [table = std::move(table)](const QString& name, QWidget* parent, const QString& caption = {}) {
        Field f = *findField(table, name);
        f.caption = caption;
        return RecordBinder::createWidget(f, parent);
    };
}

// The frame of a page, named and titled, in a column that fills the page.
QGroupBox* pageFrame(QWidget* page, const QString& title, const QString& name)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    auto* frame = new QGroupBox(title, page);
    frame->setObjectName(name);
    column->addWidget(frame);
    return frame;
}

} // namespace

FieldTable P_KoujiForm::fieldTable()
{
    FieldTable t;
    // Second page: the main use of the notified building. The kind boxes mark nothing by
    // themselves (their rules empty code fields, and those mark); Youto1..Youto3 take no key.
    t << check("ShuyouCHK1").marks(on::None).enterPasses()
      << line("Youto1").imeOff().enterPasses()
      << combo("Youto0").marks(on::None).enterPasses()
      << check("ShuyouCHK2").marks(on::None).enterPasses()
      << line("Youto2").imeOff().enterPasses()
      << check("ShuyouCHK3").marks(on::None).enterPasses()
      << line("Youto3").imeOff().enterPasses();
    // The three buildings: number, seven uses, six structures.
    t << repeated(3, [](int d) {
        FieldTable b;
        b << line(QStringLiteral("Ban%1").arg(d + 1)).digits().imeOff().enterPasses();
        b << numbered(passing(check({})), QStringLiteral("YoutoCHK%1%2").arg(d).arg("%1"), 1, 7);
        b << numbered(passing(check({})), QStringLiteral("KouzoCHK%1%2").arg(d).arg("%1"), 1, 6);
        return b;
    });
    // Third page: the dwelling part. The second row of the new/other choice and the three
    // kind rows edit the columns numbered one higher than their controls.
    t << line("Ban4").digits().imeOff().enterPasses();
    t << numbered(passing(check({})), "Betu%1", 10, 13) << passing(check("Betu20"))
      << shiftedCheck("Betu22", "Betu21") << shiftedCheck("Betu23", "Betu22");
    t << numbered(passing(check({})), "Kin%1", 1, 5) << numbered(passing(check({})), "Kouhou%1", 1, 3);
    for (int row = 1; row <= 3; ++row)
        for (int k = 0; k <= 3; ++k)
            t << shiftedCheck(QStringLiteral("Shurui%1%2").arg(row).arg(k),
                              QStringLiteral("Shurui%1%2").arg(row).arg(k + 1));
    t << numbered(passing(check({})), "RiyouKan%1", 1, 4);
    t << numbered(passing(number({}).digits().selectsAll()), "Ko%1", 1, 4);
    // Two decimals on leaving, without a grouping comma: the field's own filter takes no
    // comma, and what is shown is what the save stores.
    t << numbered(passing(number({}).selectsAll().formatted("#0.00")), "Gou%1", 1, 4);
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
      << line("Seko2").imeOff().enterGoesTo("Seko3") // the postcode lookup runs first
      << line("Seko3").imeOn().enterGoesTo("Seko4")
      << line("Seko4").imeOff().enterGoesTo("Basho1")
      << line("Basho1").imeOn().enterGoesTo("Day1")
      << line("Day1").imeOn().enterStays();
    // The removed building's main use.
    t << option("removedUse", "ShuyouCHK11").enterPasses()
      << line("Youto7").digits().imeOff().enterPasses()
      << combo("Youto72").marks(on::Change).enterPasses()
      << option("removedUse", "ShuyouCHK12").enterPasses()
      << line("Youto8").digits().imeOff().enterPasses()
      << option("removedUse", "ShuyouCHK13").enterPasses()
      << line("Youto9").digits().imeOff().enterPasses();
    // Removal data none / present: set last, so that its rule has the last word.
    t << option("removal", "JokyoChk1").enterPasses() << option("removal", "JokyoChk2").enterPasses();
    return t;
}

P_KoujiForm::P_KoujiForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_KoujiForm"), QStringLiteral("工事届"), parent),
      m_loadedOwnerCategory(context.project.LoadedPaneValues.text(QStringLiteral("Shu1")))
{
    setFixedClientSize(windowWidthTwips, windowHeightTwips);
    if (layout())
        layout()->setContentsMargins(6, 6, 6, 6);

    m_tabs = tabbedBody({QStringLiteral("第二面"), QStringLiteral("第三面"),
                         QStringLiteral("除去等（四面）／除去届（二面）")});
    buildSecondPage(m_tabs->widget(0));
    buildThirdPage(m_tabs->widget(1));
    buildRemovalPage(m_tabs->widget(2));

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
    FillUseCodeLists();
    if (!LoadConstructionNotice())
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
// Layout.

void P_KoujiForm::buildSecondPage(QWidget* page)
{
    const auto make = fieldMaker(fieldTable());
    QGroupBox* frame = pageFrame(page, QStringLiteral("内容"), QStringLiteral("Frame1"));
    auto* g = tightGrid(frame);

    int row = 0;
    g->addWidget(heading(QStringLiteral("【１．建築主】"), frame), row, 0);
    auto* owner = new QHBoxLayout;
    owner->addWidget(new QLabel(QStringLiteral("種別"), frame));
    m_ownerCategory = new QLabel(frame);
    m_ownerCategory->setObjectName(QStringLiteral("Shubetu1"));
    m_ownerCategory->setFrameShape(QFrame::Panel);
    m_ownerCategory->setFrameShadow(QFrame::Sunken);
    m_ownerCategory->setMinimumWidth(200);
    owner->addWidget(m_ownerCategory);
    owner->addStretch(1);
    g->addLayout(owner, row++, 1, 1, 3);

    g->addWidget(heading(QStringLiteral("【５．主要用途】"), frame), row++, 0, 1, 4);
    const QStringList kinds{QStringLiteral("(1)居住専用建築物"), QStringLiteral("(2)居住産業併用建築物"),
                            QStringLiteral("(3)産業専用建築物")};
    for (int k = 1; k <= 3; ++k) {
        g->addWidget(make(QStringLiteral("ShuyouCHK%1").arg(k), frame, kinds[k - 1]), row, 0);
        QWidget* code = make(QStringLiteral("Youto%1").arg(k), frame);
        code->setFixedWidth(80);
        g->addWidget(code, row, 1);
        if (k == 1) {
            QWidget* list = make(QStringLiteral("Youto0"), frame);
            g->addWidget(list, row, 2, 1, 2);
        } else {
            g->addWidget(button(QStringLiteral("SrchBtn_%1").arg(k - 2), QStringLiteral("検索"), frame),
                         row, 2, Qt::AlignLeft);
        }
        ++row;
    }

    g->addWidget(heading(QStringLiteral("【６．一の建築物ごとの内容】"), frame), row++, 0, 1, 4);
    auto* buildings = new QGridLayout;
    buildings->setHorizontalSpacing(10);
    buildings->setVerticalSpacing(1);
    buildings->addWidget(heading(QStringLiteral("【イ．番号】"), frame), 0, 0, 1, 3);
    buildings->addWidget(heading(QStringLiteral("【ロ．用途】"), frame), 2, 0, 1, 3);
    buildings->addWidget(heading(QStringLiteral("【ハ．工事部分の構造】"), frame), 4, 0, 1, 3);
    for (int d = 0; d < 3; ++d) {
        QWidget* number = make(QStringLiteral("Ban%1").arg(d + 1), frame);
        number->setFixedWidth(80);
        buildings->addWidget(number, 1, d, Qt::AlignLeft);
        auto* uses = new QGridLayout;
        uses->setSpacing(1);
        for (int k = 1; k <= 7; ++k)
            uses->addWidget(make(QStringLiteral("YoutoCHK%1%2").arg(d).arg(k), frame, useCaptions[k - 1]),
                            (k - 1) / 2, (k - 1) % 2);
        buildings->addLayout(uses, 3, d);
        auto* structures = new QGridLayout;
        structures->setSpacing(1);
        for (int k = 1; k <= 6; ++k)
            structures->addWidget(
                make(QStringLiteral("KouzoCHK%1%2").arg(d).arg(k), frame, structureCaptions[k - 1]),
                (k - 1) / 2, (k - 1) % 2);
        buildings->addLayout(structures, 5, d);
    }
    g->addLayout(buildings, row++, 0, 1, 4);
    g->setRowStretch(row, 1);
    g->setColumnStretch(3, 1);
}

void P_KoujiForm::buildThirdPage(QWidget* page)
{
    const auto make = fieldMaker(fieldTable());
    QGroupBox* frame = pageFrame(page, QStringLiteral("【１．住宅部分の概要】"), QStringLiteral("Frame2"));
    auto* g = tightGrid(frame);
    g->setVerticalSpacing(4);

    int row = 0;
    g->addWidget(heading(QStringLiteral("【イ．番号】"), frame), row, 0);
    QWidget* number = make(QStringLiteral("Ban4"), frame);
    number->setFixedWidth(80);
    g->addWidget(number, row++, 1);

    g->addWidget(heading(QStringLiteral("【ロ．新設とその他の別】"), frame), row, 0);
    const QStringList newRow{QStringLiteral("新設　（"), QStringLiteral("新築"), QStringLiteral("増築"),
                             QStringLiteral("改築 ）")};
    for (int k = 0; k < 4; ++k)
        g->addWidget(make(QStringLiteral("Betu1%1").arg(k), frame, newRow[k]), row, 1 + k);
    ++row;
    g->addWidget(make(QStringLiteral("Betu20"), frame, QStringLiteral("その他 （")), row, 1);
    g->addWidget(make(QStringLiteral("Betu22"), frame, QStringLiteral("増築")), row, 3);
    g->addWidget(make(QStringLiteral("Betu23"), frame, QStringLiteral("改築 ）")), row, 4);
    ++row;

    g->addWidget(heading(QStringLiteral("【ハ．資金】"), frame), row, 0);
    const QStringList funds{QStringLiteral("民間資金"), QStringLiteral("公営"), QStringLiteral("住宅金融公庫"),
                            QStringLiteral("都市基盤整備公団"), QStringLiteral("その他")};
    for (int k = 1; k <= 5; ++k)
        g->addWidget(make(QStringLiteral("Kin%1").arg(k), frame, funds[k - 1]), row, k);
    ++row;

    g->addWidget(heading(QStringLiteral("【ニ．建築工法】"), frame), row, 0);
    const QStringList methods{QStringLiteral("在来工法"), QStringLiteral("プレハブ工法"),
                              QStringLiteral("枠組壁工法")};
    for (int k = 1; k <= 3; ++k)
        g->addWidget(make(QStringLiteral("Kouhou%1").arg(k), frame, methods[k - 1]), row, k);
    ++row;

    g->addWidget(heading(QStringLiteral("【ホ．種類】"), frame), row, 0);
    const QStringList kindRows{QStringLiteral("住宅専用　　　（"), QStringLiteral("併用住宅　　　（"),
                               QStringLiteral("その他の住宅　（")};
    const QStringList kinds{QStringLiteral("一戸建住宅"), QStringLiteral("長屋建住宅"),
                            QStringLiteral("共同住宅 ）")};
    for (int r = 1; r <= 3; ++r) {
        g->addWidget(make(QStringLiteral("Shurui%1").arg(r * 10), frame, kindRows[r - 1]), row, 1);
        for (int k = 1; k <= 3; ++k)
            g->addWidget(make(QStringLiteral("Shurui%1%2").arg(r).arg(k), frame, kinds[k - 1]), row, 1 + k);
        ++row;
    }

    g->addWidget(heading(QStringLiteral("【ヘ．利用関係】"), frame), row, 0);
    g->addWidget(heading(QStringLiteral("【ト．戸数】"), frame), row + 1, 0);
    g->addWidget(heading(QStringLiteral("【チ．工事部分の床面積】"), frame), row + 2, 0);
    const QStringList tenures{QStringLiteral("持ち家"), QStringLiteral("貸家"), QStringLiteral("給与住宅"),
                              QStringLiteral("分譲住宅")};
    for (int t = 1; t <= 4; ++t) {
        g->addWidget(make(QStringLiteral("RiyouKan%1").arg(t), frame, tenures[t - 1]), row, t);
        auto boxed = [&](const QString& name, const QString& unit) {
            auto* h = new QHBoxLayout;
            h->setSpacing(2);
            h->addWidget(new QLabel(QStringLiteral("（"), frame));
            QWidget* field = make(name, frame);
            field->setFixedWidth(70);
            h->addWidget(field);
            h->addWidget(new QLabel(unit, frame));
            h->addStretch(1);
            return h;
        };
        g->addLayout(boxed(QStringLiteral("Ko%1").arg(t), QStringLiteral("戸）")), row + 1, t);
        g->addLayout(boxed(QStringLiteral("Gou%1").arg(t), QStringLiteral("㎡）")), row + 2, t);
    }
    row += 3;
    g->setRowStretch(row, 1);
    g->setColumnStretch(6, 1);
}

void P_KoujiForm::buildRemovalPage(QWidget* page)
{
    const auto make = fieldMaker(fieldTable());
    QGroupBox* frame = pageFrame(page, QStringLiteral("【除去建物の概要】"), QStringLiteral("Frame3"));
    auto* pageLayout = static_cast<QVBoxLayout*>(page->layout());
    pageLayout->setSpacing(4);
    auto* g = tightGrid(frame);
    g->setVerticalSpacing(3);

    // Left: the removed building. Right: the contractor, place and date; top right the
    // removal data none / present.
    g->addWidget(heading(QStringLiteral("【除去建物の概要】"), frame), 0, 0, 1, 2);
    const QList<QPair<QString, QString>> left{
        {QStringLiteral("除去原因"), QStringLiteral("Gen1")},
        {QStringLiteral("構造種別"), QStringLiteral("Kouz1")},
        {QStringLiteral("建築物の数"), QStringLiteral("Ksu1")},
        {QStringLiteral("住宅の戸数"), QStringLiteral("Jsu1")},
        {QStringLiteral("住宅の利用関係"), QStringLiteral("Riyou2")},
        {QStringLiteral("建築物の床面積の合計"), QStringLiteral("Men1")},
        {QStringLiteral("建築物の評価額"), QStringLiteral("HyoukaGaku")}};
    int row = 1;
    for (const auto& [caption, name] : left) {
        g->addWidget(new QLabel(caption, frame), row, 0);
        QWidget* w = make(name, frame);
        if (qobject_cast<QLineEdit*>(w))
            w->setFixedWidth(110);
        else
            w->setMinimumWidth(200); // the whole of the longest cause shows
        g->addWidget(w, row, 1);
        ++row;
    }

    auto* data = new QHBoxLayout;
    data->addStretch(1);
    data->addWidget(heading(QStringLiteral("【除去データ】"), frame));
    data->addWidget(make(QStringLiteral("JokyoChk1"), frame, QStringLiteral("無し")));
    data->addWidget(make(QStringLiteral("JokyoChk2"), frame, QStringLiteral("有り")));
    g->addLayout(data, 0, 3, 1, 3);

    g->addWidget(heading(QStringLiteral("【除去工事施工者】"), frame), 1, 3, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("氏名（事業者名）"), frame), 2, 3);
    g->addWidget(make(QStringLiteral("Seko1"), frame), 2, 4, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("郵便番号"), frame), 3, 3);
    auto* post = new QHBoxLayout;
    post->setSpacing(2);
    QWidget* postcode = make(QStringLiteral("Seko2"), frame);
    postcode->setFixedWidth(90);
    post->addWidget(postcode);
    for (QPushButton* b : {button(QStringLiteral("PostBtn"), QStringLiteral("住所"), frame),
                           button(QStringLiteral("AdrBtn"), QStringLiteral("〒"), frame)}) {
        b->setFixedWidth(48);
        post->addWidget(b);
    }
    post->addStretch(1);
    g->addLayout(post, 3, 4, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("所在地"), frame), 4, 3);
    g->addWidget(make(QStringLiteral("Seko3"), frame), 4, 4, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("電話番号"), frame), 5, 3);
    g->addWidget(make(QStringLiteral("Seko4"), frame), 5, 4, 1, 2);
    g->addWidget(heading(QStringLiteral("【除去場所】"), frame), 6, 3);
    g->addWidget(make(QStringLiteral("Basho1"), frame), 6, 4, 1, 2);
    g->addWidget(heading(QStringLiteral("【除去予定年月日】"), frame), 7, 3);
    g->addWidget(make(QStringLiteral("Day1"), frame), 7, 4, 1, 2);
    g->setColumnMinimumWidth(2, 12);
    g->setColumnStretch(5, 1);

    auto* uses = new QGroupBox(QStringLiteral("【除去建物主要用途】"), page);
    uses->setObjectName(QStringLiteral("Frame4"));
    pageLayout->addWidget(uses);
    auto* u = tightGrid(uses);
    const QStringList kinds{QStringLiteral("(1)居住専用建築物"), QStringLiteral("(2)居住産業併用建築物"),
                            QStringLiteral("(3)産業専用建築物")};
    for (int k = 1; k <= 3; ++k) {
        u->addWidget(make(QStringLiteral("ShuyouCHK1%1").arg(k), uses, kinds[k - 1]), k - 1, 0);
        QWidget* code = make(QStringLiteral("Youto%1").arg(6 + k), uses);
        code->setFixedWidth(80);
        u->addWidget(code, k - 1, 1);
        if (k == 1)
            u->addWidget(make(QStringLiteral("Youto72"), uses), k - 1, 2, 1, 2);
        else
            u->addWidget(button(QStringLiteral("SrchBtn_%1").arg(k), QStringLiteral("検索"), uses),
                         k - 1, 2, Qt::AlignLeft);
    }
    u->setColumnStretch(3, 1);
    pageLayout->addStretch(1);
}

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
        LogError(KoujiUseListError, e.logText());
        Prompt::message(this, QStringLiteral("用途の一覧を読み込めませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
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
