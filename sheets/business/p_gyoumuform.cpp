#include "sheets/business/p_gyoumuform.h"

#include "address/postcode.h"
#include "app/common.h"
#include "app/appcontext.h"
#include "app/textroutines.h"
#include "forms/layouttable.h"
#include "forms/recordbinder.h"
#include "masters/contactpick.h"
#include "platform/printer.h"
#include "platform/recordsave.h"
#include "sheets/business/businessvalues.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

using namespace forms;

namespace {

constexpr int InitialWidth = 780;  // pixels; the window is sizable
constexpr int InitialHeight = 590;
constexpr int LineHeight = 21;
constexpr int AmountWidth = 130;

// An amount or fee: right-aligned text with the input method off, typed freely.
Field amount(const QString& column)
{
    Field f = number(column);
    f.filter = Filter::None;
    f.formatted(business::AmountFormat());
    return f;
}

const char* const PartyHeads[] = {"会社名", "所在地", "電話番号", "担当者名"};
const char* const Trades[] = {"【建築】", "【電気】", "【給排】", "【空調】", "【その他】", "【その他】", "【その他】"};

FieldTable makeFields()
{
    FieldTable t;
    // Page 業務内容.
    t << line("Name1").imeOn() << line("Name2").imeOn() << line("Name3").imeOff()
      << line("Name4").imeOn() << line("Name5").imeOff();
    t << line("Day1").imeOn().enterGoesTo("Kin1"); // past the kinds of service
    const char* const services[] = {"企画・調査", "基本設計", "実施設計", "工事監理", "その他"};
    for (int k = 0; k < 5; ++k)
        t << check(QStringLiteral("Shu%1").arg(k + 1)).captioned(QString::fromUtf8(services[k])).enterPasses();
    t << amount("Kin1") << amount("Kin2") << line("Day2").imeOn();
    t << numbered(line({}).imeOn(), "Tori%1", 1, 3);
    t << numbered(line({}).imeOn(), "Sekei%1", 1, 6);
    t << numbered(line({}).imeOn(), "Kanri%1", 1, 5) << line("Kanri6").imeOn().enterPasses();
    // Page 工事関係: the cost table row by row, then its totals row, then the parties.
    // A warning names a box of the tables by its column's head and its line.
    FieldTable costs = repeated(6, [](int r) {
        const QString n = QString::number(r + 1);
        const QString line = QStringLiteral("（%1行目）").arg(n);
        FieldTable row;
        row << combo("Kou" + n).imeOn().marks(on::Click | on::Typed).captioned(QStringLiteral("工事費の項目") + line)
            << amount("Yosan" + n).captioned(QStringLiteral("工事費の予算") + line)
            << amount("Keiy" + n).captioned(QStringLiteral("工事費の契約") + line)
            << amount("Ed" + n).captioned(QStringLiteral("工事費の追加・変更") + line)
            << label("Ttl" + n).result().captioned(QStringLiteral("工事費の計") + line);
        return row;
    });
    costs << label("Yosan7").result().captioned(QStringLiteral("工事費の予算の合計"))
          << label("Keiy7").result().captioned(QStringLiteral("工事費の契約の合計"))
          << label("Ed7").result().captioned(QStringLiteral("工事費の追加・変更の合計"))
          << label("Ttl7").result().captioned(QStringLiteral("工事費の合計"));
    FieldTable parties = repeated(7, [](int r) {
        const QString n = QString::number(r + 1);
        // the trade of the line (【建築】 ...), the three lines of その他 with their place
        QString trade = QString::fromUtf8(Trades[r]).mid(1);
        trade.chop(1);
        if (r >= 4)
            trade += QStringLiteral("（%1行目）").arg(n);
        trade += QStringLiteral("の");
        FieldTable row;
        row << line("Corp" + n).imeOn().captioned(trade + QString::fromUtf8(PartyHeads[0]))
            << line("Addr" + n).imeOn().captioned(trade + QString::fromUtf8(PartyHeads[1]))
            << line("Tel" + n).imeOff().captioned(trade + QString::fromUtf8(PartyHeads[2]))
            << line("Tan" + n).imeOn().captioned(trade + QString::fromUtf8(PartyHeads[3]));
        return row;
    });
    parties.last().enterPasses(); // Tan7
    for (Field& f : costs + parties)
        t << f.onPage(1);
    return t;
}

const char* const PartyLabels[] = {"【フリガナ】", "【氏名】", "【郵便番号】", "【住所】", "【電話番号】"};
const char* const OutsourcingLabels[] = {"【委託業務概要】", "【委託先名】", "【委託先住所】"};
const char* const Disciplines[] = {"【総括】", "【意匠】", "【構造】", "【電気】", "【給排水】", "【空調】"};
const char* const CostHeads[] = {"項目", "予算", "契約", "追加・変更", "計"};

// The captions are arrays of labels: Label1_0, Label1_1, ...
Piece text(const char* array, int index, const char* caption)
{
    return fixed(QString::fromUtf8(caption)).named(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(index));
}

// The heading of a table's column, over its middle.
Piece head(const char* array, int index, const char* caption)
{
    return text(array, index, caption).alignedInCell(Qt::AlignHCenter).keepsHeight();
}

QList<Frame> frames()
{
    constexpr int NameWidth = 260;
    constexpr int DateWidth = 160;
    constexpr int OutsourcingWidth = 360;
    constexpr int LookupWidth = 48;
    constexpr int ButtonHeight = LineHeight + 2;

    // Page 業務内容: group captions, item captions, then the boxes.
    auto party = [](int k, QList<Piece> boxes) {
        return Line{k == 0 ? text("Label1", 0, "【契約の相手方】") : gap(0), text("Label2", k, PartyLabels[k]),
                    cell(boxes)};
    };
    QList<Piece> services;
    for (int k = 1; k <= 5; ++k)
        services << field(QStringLiteral("Shu%1").arg(k)).keepsHeight();
    QList<Line> contract{
        party(0, {field("Name1", NameWidth)}),
        party(1, {field("Name2", NameWidth)}),
        party(2, {field("Name3", 90), button("PostBtn", "住所", LookupWidth).tall(ButtonHeight),
                  button("AdrBtn", "〒", LookupWidth).tall(ButtonHeight).pointing()}),
        {gap(0), text("Label2", 3, PartyLabels[3]), field("Name4")}, // across the frame
        party(4, {field("Name5", NameWidth)}),
        {text("Label1", 1, "【契約年月日】"), cell({field("Day1", DateWidth)}).spans(2)},
        {text("Label1", 2, "【受託業務の種類】").keepsHeight(), cell(services).spans(2)},
        {text("Label1", 3, "【契約報酬額】"), cell({field("Kin1", AmountWidth)}).spans(2)},
        {text("Label1", 4, "【受領報酬額】"), cell({field("Kin2", AmountWidth)}).spans(2)},
        {text("Label1", 5, "【業務終了年月日】"), cell({field("Day2", DateWidth)}).spans(2)},
        {text("Label1", 6, "【業務委託先】"), text("Label3", 0, OutsourcingLabels[0]),
         cell({field("Tori1", OutsourcingWidth)})},
        {gap(0), text("Label3", 1, OutsourcingLabels[1]), cell({field("Tori2", OutsourcingWidth)})},
        {gap(0), text("Label3", 2, OutsourcingLabels[2]), field("Tori3")}, // the widest
        {gap(6)},
    };
    // The architects in charge: design on the left, supervision on the right.
    QList<Line> architects{{text("Label1", 7, "【設計業務担当建築士】").spans(2).keepsHeight(), gap(16),
                            text("Label1", 8, "【監理業務担当建築士】").spans(2).keepsHeight()}};
    for (int k = 0; k < 6; ++k)
        architects << Line{text("Label4", k, Disciplines[k]), field(QStringLiteral("Sekei%1").arg(k + 1)), gap(16),
                           text("Label4", k + 6, Disciplines[k]), field(QStringLiteral("Kanri%1").arg(k + 1))};
    contract << Line{grid(architects, {0, 1, 0, 0, 1}).spans(3)};

    // Page 工事関係: the cost table, its totals in the last line, and the parties behind
    // their trade buttons.
    QList<Piece> costHeads;
    for (int c = 0; c < 5; ++c)
        costHeads << head("Label5", c, CostHeads[c]);
    QList<Line> costs{costHeads};
    for (int r = 1; r <= 7; ++r) {
        const QString n = QString::number(r);
        Line row{r <= 6 ? field("Kou" + n, AmountWidth) : gap(0)};
        for (const QString& column : {"Yosan" + n, "Keiy" + n, "Ed" + n, "Ttl" + n})
            row.pieces << field(column, AmountWidth);
        costs << row;
    }
    QList<Piece> partyHeads{gap(0)};
    for (int c = 0; c < 4; ++c)
        partyHeads << head("Label6", c, PartyHeads[c]);
    QList<Line> parties{partyHeads};
    for (int r = 1; r <= 7; ++r) {
        const QString n = QString::number(r);
        parties << Line{button(QStringLiteral("CorpPop_%1").arg(r - 1), QString::fromUtf8(Trades[r - 1]))
                                 .tall(ButtonHeight)
                                 .pointing(),
                        field("Corp" + n), field("Addr" + n), field("Tel" + n), field("Tan" + n)};
    }

    return {
        Frame{"Frame1", {}, 0, contract}.inColumns({0, 0, 1}).fillsPage(),
        Frame{"Frame2", "【工事費】", 1, costs}.inColumns({0, 0, 0, 0, 0, 1}),
        Frame{"Frame3", "【工事関係者】", 1, parties}.inColumns({0, 3, 4, 2, 2}),
    };
}

LayoutStyle layoutStyle()
{
    LayoutStyle s;
    s.lineHeight = LineHeight;
    s.pageMargins = QMargins(4, 4, 4, 4);
    s.frameSpacing = 6;
    s.frameMargins = QMargins(8, 6, 8, 6);
    s.lineSpacing = 3;
    s.columnSpacing = 6;
    s.checkGap = 8; // 12 pixels between the kinds of service
    return s;
}

} // namespace

const FieldTable& P_GyoumuForm::fieldTable()
{
    static const FieldTable table = makeFields();
    return table;
}

const QStringList& P_GyoumuForm::costItems()
{
    static const QStringList items{QStringLiteral("建築主体"), QStringLiteral("電気設備"),
                                   QStringLiteral("機械設備"), QStringLiteral("諸経費")};
    return items;
}

P_GyoumuForm::P_GyoumuForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_GyoumuForm"), QStringLiteral("業務内容"), parent)
{
    // sizable, with minimise and maximise boxes
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    resize(InitialWidth, InitialHeight);
    setOuterMeasures(QMargins(6, 6, 6, 6), 6);
    applyButton()->setText(QStringLiteral("摘要"));
    for (QPushButton* b : {okButton(), applyButton()}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
    }

    m_tabs = tabbedBody({QStringLiteral("業務内容"), QStringLiteral("工事関係")});
    LayoutBuilder(fieldTable(), layoutStyle()).build(frames(), m_tabs);

    // The load: page 0, the loading flag, the item lists, the row, 摘要 off.
    m_tabs->setCurrentIndex(0);
    bindSheet(QStringLiteral("GYOUMU"), fieldTable(), &ProjectRecord::GyoumuRecord); // loading until the first activation
    for (int n = 1; n <= 6; ++n) {
        auto* kou = binder()->widgetAs<QComboBox>(QStringLiteral("Kou%1").arg(n));
        kou->clear();
        kou->addItems(costItems());
        kou->setCurrentIndex(-1);
        kou->setEditText(QString());
    }
    setKeyboardOrder();
    connectLookups();
    connect(binder(), &RecordBinder::fieldLeft, this, [this](const QString& column) {
        if (business::IsCostAmount(column))
            ComputeCostTotals();
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, &P_GyoumuForm::tabChanged);
    LoadBusinessRecord();
    binder()->setChanged(false);
    binder()->widget(QStringLiteral("Name1"))->setFocus(Qt::OtherFocusReason);
}

bool P_GyoumuForm::SheetLoading() const
{
    return !binder() || binder()->loading();
}

void P_GyoumuForm::setKeyboardOrder()
{
    // The fields in table order but the cost table's labels, then the tab strip, the
    // buttons below the tabs, the lookup buttons and the trade buttons.
    QList<QWidget*> chain;
    for (const Field& f : fieldTable())
        if (f.kind != Kind::Label)
            chain << binder()->widget(f.objectName());
    chain << m_tabs->findChild<QTabBar*>() << okButton() << applyButton()
          << findChild<QPushButton*>(QStringLiteral("PostBtn"));
    for (int r = 0; r < 7; ++r)
        chain << findChild<QPushButton*>(QStringLiteral("CorpPop_%1").arg(r));
    chain << findChild<QPushButton*>(QStringLiteral("AdrBtn"));
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// ---------------------------------------------------------------------------------------
// Loading and saving.

void P_GyoumuForm::LoadBusinessRecord()
{
    // A missing row leaves the fields empty without a word; a row that cannot be read has
    // been told and the fields stay closed.
    loadSheet();
}

db::Record P_GyoumuForm::shownRow(const db::Record& stored) const
{
    // The fees with separators, a kind of service ticked by any value but 0: as 台帳 prints
    // them.
    return business::ShownRow(stored);
}

QList<db::SaveRequest> P_GyoumuForm::saveRequests() const
{
    QList<db::SaveRequest> requests = SheetWindow::saveRequests();
    if (requests.isEmpty())
        return requests;
    db::SaveRequest& r = requests.first();
    // The totals are never the user's: they are composed on the row as it ends up (another
    // user's amounts included) wherever the save writes an amount or the sheet recomputed
    // them since the load, so that the stored totals add up the stored amounts. A row whose
    // totals nobody recomputed keeps them as stored.
    r.derived = business::CostTotalColumns();
    r.compose = [](db::Record& row, const QStringList& written) {
        if (std::any_of(written.cbegin(), written.cend(), [](const QString& column) {
                return business::IsCostAmount(column) || business::CostTotalColumns().contains(column);
            }))
            business::ComposeCostTotals(row);
    };
    return requests;
}

bool P_GyoumuForm::saveFields()
{
    // The field being edited is left first (the frame's apply has done so already; a save
    // started elsewhere does it here), so that what leaving it does is saved too.
    binder()->leaveFocused();
    return SheetWindow::saveFields();
}

void P_GyoumuForm::tabChanged(int index)
{
    if (SheetLoading())
        return;
    if (index == 0)
        binder()->widget(QStringLiteral("Name1"))->setFocus(Qt::TabFocusReason);
    else if (index == 1)
        binder()->widget(QStringLiteral("Kou1"))->setFocus(Qt::TabFocusReason);
}

// ---------------------------------------------------------------------------------------
// The cost totals.

void P_GyoumuForm::ComputeCostTotals()
{
    // From the texts as typed; the mirror takes each into the project record while the
    // sheet's project is current.
    const QList<QPair<QString, QString>> totals =
        business::CostTotals([this](const QString& column) { return binder()->text(column); });
    for (const auto& [column, text] : totals)
        binder()->setValue(column, text);
}

// ---------------------------------------------------------------------------------------
// Lookups and picks.

void P_GyoumuForm::connectLookups()
{
    auto edit = [this](const char* name) {
        return binder()->widgetAs<QLineEdit>(QString::fromLatin1(name));
    };
    auto caretAtEnd = [](QLineEdit* e) {
        e->setSelection(int(e->text().size()), 0);
        e->setCursorPosition(int(e->text().size()));
    };
    // Enter in the postcode: a single match is taken without asking; the focus goes on to
    // the address whatever the lookup did.
    binder()->onEnter(QStringLiteral("Name3"), [this, edit, caretAtEnd] {
        if (!edit("Name3")->text().isEmpty())
            LookupAddress(postcode::EnterKey);
        caretAtEnd(edit("Name4"));
    });
    binder()->onEnter(QStringLiteral("Name4"), [edit, caretAtEnd] { caretAtEnd(edit("Name5")); });
    if (auto* b = findChild<QPushButton*>(QStringLiteral("PostBtn")))
        connect(b, &QPushButton::clicked, this, [this] { LookupAddress(postcode::Button); });
    if (auto* b = findChild<QPushButton*>(QStringLiteral("AdrBtn")))
        connect(b, &QPushButton::clicked, this, &P_GyoumuForm::LookupPostcode);
    for (int k = 0; k < 7; ++k)
        if (auto* b = findChild<QPushButton*>(QStringLiteral("CorpPop_%1").arg(k)))
            connect(b, &QPushButton::clicked, this, [this, k] { PickParty(k); });
}

void P_GyoumuForm::LookupAddress(int mode)
{
    auto* post = binder()->widgetAs<QLineEdit>(QStringLiteral("Name3"));
    QString pref, rest;
    int result;
    {
        BusyPointer busy;
        result = LookupAddressByPostcode(context(), mode, post, pref, rest);
    }
    // nothing found leaves the typed address
    if (result == postcode::LookupTaken)
        binder()->widgetAs<QLineEdit>(QStringLiteral("Name4"))->setText(pref + rest);
}

void P_GyoumuForm::LookupPostcode()
{
    auto* address = binder()->widgetAs<QLineEdit>(QStringLiteral("Name4"));
    if (address->text().isEmpty())
        return;
    BusyPointer busy;
    postcode::AddressBoxes boxes;
    boxes.postBox = binder()->widgetAs<QLineEdit>(QStringLiteral("Name3"));
    boxes.addressBox = address;
    postcode::FindOptions options;
    options.leavePickIndexAtZero = true;
    FindPostcodeByAddress(context(), postcode::Button, boxes, options);
}

void P_GyoumuForm::PickParty(int k)
{
    const std::optional<masters::PartyRow> row = masters::PickConstructionParty(context(), k, this);
    if (!row)
        return;
    const QString n = QString::number(k + 1);
    binder()->widgetAs<QLineEdit>("Corp" + n)->setText(row->company);
    binder()->widgetAs<QLineEdit>("Addr" + n)->setText(row->address);
    binder()->widgetAs<QLineEdit>("Tel" + n)->setText(row->phone);
    binder()->widgetAs<QLineEdit>("Tan" + n)->setText(row->person);
}
