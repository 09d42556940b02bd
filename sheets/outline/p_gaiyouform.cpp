#include "sheets/outline/p_gaiyouform.h"

#include "address/postcode.h"
#include "app/common.h"
#include "platform/errorlog.h"
#include "forms/layouttable.h"
#include "forms/recordbinder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/printer.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <iterator>
#include <tuple>

using namespace forms;

namespace {

constexpr int ClientWidthTwips = 8250;
constexpr int ClientHeightTwips = 7740;
constexpr int TabsWidthTwips = 8175;
constexpr int TabsHeightTwips = 7185;
constexpr int ListsLoadError = -322; // the party lists of masterdata could not be read
constexpr int PickLoadError = -323;  // a picked person's row could not be read

// A combo of a party: a person, a class or a registrar, from its list or typed.
Field party(const char* column)
{
    return combo(column).imeOn().marks(on::Click | on::Typed);
}

// The names a warning gives the boxes of a registration line, which stand beside pieces of
// its text (「建築士」, 「登録　第」): the line's label with the box's part of it.
void nameInWarnings(FieldTable& table)
{
    const QList<std::tuple<int, QString, bool>> lines{
        {2, QStringLiteral("設計者資格"), true},           {1, QStringLiteral("事務所登録"), false},
        {3, QStringLiteral("監理者資格"), true},           {4, QStringLiteral("監理者の所属事務所登録"), false},
        {5, QStringLiteral("代理者資格"), true},           {6, QStringLiteral("代理者の所属事務所登録"), false}};
    QHash<QString, QString> names;
    for (const auto& [n, line, qualification] : lines) {
        names.insert(QStringLiteral("Tiji%1").arg(n), line + (qualification ? QStringLiteral("の登録") : QStringLiteral("の知事")));
        names.insert(QStringLiteral("Gou%1").arg(n), line + QStringLiteral("の番号"));
    }
    nameUncaptioned(table, names);
}

FieldTable makeFields()
{
    FieldTable t{
        // 2面（１）: the designer, then the supervisor
        party("Name2"), party("Kyu2"), party("Tiji2"), line("Gou2").imeOff(), line("Name1"),
        party("Kyu1"), party("Tiji1"),
        line("Gou1").imeOff().marks(on::Change | on::Click), // a click into it counts too
        line("Post1").imeOff(), line("Addr1").imeOn(), line("Tel1").imeOff(), line("Fax1").imeOff(),
        party("Name3"), party("Kyu3"), party("Tiji3"), line("Gou3").imeOff(), line("Post4").imeOff(),
        line("Addr4"), line("Name4"), line("Tel2").imeOff(), party("Kyu4"), party("Tiji4"),
        line("Gou4").imeOff(), line("Post3").imeOff(), line("Addr3").imeOn(),
        // 2面（2）: the agent, then the contractor
        party("Name5").onPage(1), party("Kyu5").onPage(1), party("Tiji5").onPage(1),
        line("Gou5").imeOff().onPage(1), line("Name6").onPage(1), party("Kyu6").onPage(1),
        party("Tiji6").onPage(1), line("Gou6").imeOff().onPage(1), line("Post5").imeOff().onPage(1),
        line("Addr5").imeOn().onPage(1), line("Tel3").imeOff().onPage(1), party("Name9").onPage(1),
        line("Name10").imeOn().onPage(1), party("Kyoka1").onPage(1), party("Toku1").onPage(1).captioned("建設業の許可の種別"),
        line("Gou7").imeOff().onPage(1).captioned("建設業の許可の番号"), line("Post8").imeOff().onPage(1),
        line("Addr8").imeOn().onPage(1), line("Tel6").imeOff().onPage(1),
        line("Name11").imeOff().onPage(1),
        // 2面（意見を聴いた者）: the person consulted on the building equipment
        line("Name12").imeOn().onPage(2), line("Name13").imeOn().onPage(2),
        line("Post9").imeOff().onPage(2), line("Addr9").imeOn().onPage(2),
        line("Tel7").imeOff().onPage(2), line("Date1").imeOn().onPage(2), // the date is free text
        line("Iken").imeOn().onPage(2), line("Bikou").imeOn().onPage(2),
    };
    nameInWarnings(t);
    return t;
}

// ---------------------------------------------------------------------------------------
// Layout: each frame a list of items, one line each: the caption at the left, then the
// boxes, the fixed texts between them and the buttons.

constexpr int NameWidth = 200;
constexpr int ClassWidth = 52;
constexpr int RegistrarWidth = 100; // "国土交通大臣"
constexpr int PrefectureWidth = 64;
// The contractor's licence line shares the frame's fixed width: the licensing authority
// ("国土交通大臣") and a six-digit number whole, the licence kind ("般-30") between them.
constexpr int LicenceWidth = RegistrarWidth + 4; // clear of the list's arrow
constexpr int LicenceKindWidth = 68;
constexpr int LicenceNumberWidth = 56;
constexpr int NumberWidth = 60;
constexpr int OfficeNumberWidth = 46; // beside a prefecture or an authority, which take the room they need
constexpr int PostWidth = 80;
constexpr int TelWidth = 120;
constexpr int LookupWidth = 40;

QList<Piece> qualification(const char* kyu, const char* tiji, const char* gou)
{
    return {field(kyu, ClassWidth), fixed("建築士"), field(tiji, RegistrarWidth), fixed("登録　第"),
            field(gou, NumberWidth), fixed("号")};
}

QList<Piece> officeRegistration(const char* kyu, const char* tiji, const char* gou)
{
    return {field(kyu, ClassWidth), fixed("建築士事務所"), field(tiji, PrefectureWidth),
            fixed("知事登録　第"), field(gou, OfficeNumberWidth), fixed("号")};
}

QList<Piece> postcode(const char* post, const char* postButton, const char* addressButton)
{
    return {field(post, PostWidth), button(postButton, "住所", LookupWidth),
            button(addressButton, "〒", LookupWidth)};
}

const QList<Frame>& frames()
{
    static const QList<Frame> all{
        {"Frame1", "【設計者】", 0,
         {{"【イ．設計者（管理建築士）名】", {field("Name2", NameWidth)}},
          {"【ロ．設計者資格】", qualification("Kyu2", "Tiji2", "Gou2")},
          {"【ハ．建築士事務所名】", {field("Name1")}},
          {"【ニ．事務所登録】", officeRegistration("Kyu1", "Tiji1", "Gou1")},
          {"【ホ．郵便番号】", postcode("Post1", "PostBtn1", "AdrBtn1")},
          {"【ヘ．住所】", {field("Addr1")}},
          {"【ト．電話番号】", {field("Tel1", TelWidth)}},
          {"【チ．FAX番号】", {field("Fax1", TelWidth)}}}},
        {"Frame2", "【工事監理者】", 0,
         {{"【イ．監理者名】",
           {field("Name3", NameWidth), stretch(), button("KekkeiShaCopy", "設計者のコピー", 110)}},
          {"【ロ．監理者資格】", qualification("Kyu3", "Tiji3", "Gou3")},
          {"【ハ．郵便番号】", postcode("Post4", "PostBtn2", "AdrBtn2")},
          {"【ニ．所属事務所住所】", {field("Addr4")}},
          {"【ホ．所属事務所名】", {field("Name4")}},
          {"【へ．電話番号】", {field("Tel2", TelWidth)}},
          {"【ト．所属事務所登録】", officeRegistration("Kyu4", "Tiji4", "Gou4")},
          {"【チ．個人郵便番号】", postcode("Post3", "PostBtn6", "AdrBtn6")},
          {"【リ．監理者個人住所】", {field("Addr3")}}}},
        {"Frame3", "【代理者】", 1,
         {{"【イ．代理者名】",
           {field("Name5", NameWidth), stretch(), button("KekkeiShaCopy2", "設計者のコピー", 110)}},
          {"【ロ．代理者資格】", qualification("Kyu5", "Tiji5", "Gou5")},
          {"【ハ．所属事務所名】", {field("Name6")}},
          {"【ニ．所属事務所・登録】", officeRegistration("Kyu6", "Tiji6", "Gou6")},
          {"【ホ．郵便番号】", postcode("Post5", "PostBtn3", "AdrBtn3")},
          {"【ヘ．住所】", {field("Addr5")}},
          {"【ト．電話番号】", {field("Tel3", TelWidth)}}}},
        {"Frame4", "【工事施工者】", 1,
         {{"【イ．代表者名】", {field("Name9", NameWidth)}},
          {"【ロ．営業所名】", {field("Name10")}},
          {"【ハ．建設業の許可】",
           {fixed("建設業の許可"), field("Kyoka1", LicenceWidth), fixed("第"),
            field("Toku1", LicenceKindWidth), field("Gou7", LicenceNumberWidth), fixed("号")}},
          {"【ニ．郵便番号】", postcode("Post8", "PostBtn4", "AdrBtn4")},
          {"【ホ．住所】", {field("Addr8")}},
          {"【ヘ．電話番号】", {field("Tel6", TelWidth)}},
          {"【ト．現場担当者名】", {field("Name11", NameWidth)}}}},
        {"Frame5", "【建築設備に関し意見を聴いた者】", 2,
         {{"【イ．氏名】", {field("Name12", NameWidth)}},
          {"【ロ．勤務先】", {field("Name13")}},
          {"【ハ．郵便番号】", postcode("Post9", "PostBtn5", "AdrBtn5")},
          {"【ニ．住所】", {field("Addr9")}},
          {"【ホ．電話番号】", {field("Tel7", TelWidth)}},
          {"【ヘ．意見を聞いた日】", {field("Date1", TelWidth)}},
          {"【ト．意見の概要】", {field("Iken")}},
          {"【備考】", {field("Bikou")}}}},
    };
    return all;
}

} // namespace

// ---------------------------------------------------------------------------------------

const FieldTable& P_GaiyouForm::fields()
{
    static const FieldTable table = makeFields();
    return table;
}

const QList<P_GaiyouForm::AddressPair>& P_GaiyouForm::addressPairs()
{
    // The buttons' numbers do not follow the boxes'; the supervisor's own postcode is
    // looked up by its buttons only.
    static const QList<AddressPair> pairs{
        {"Post1", "Addr1", "PostBtn1", "AdrBtn1", true},
        {"Post4", "Addr4", "PostBtn2", "AdrBtn2", true},
        {"Post3", "Addr3", "PostBtn6", "AdrBtn6", false},
        {"Post5", "Addr5", "PostBtn3", "AdrBtn3", true},
        {"Post8", "Addr8", "PostBtn4", "AdrBtn4", true},
        {"Post9", "Addr9", "PostBtn5", "AdrBtn5", true},
    };
    return pairs;
}

const QList<P_GaiyouForm::PersonList>& P_GaiyouForm::personLists()
{
    const QStringList office{"C_ADDR1", "C_ADDR2", "C_ADDR3"};
    const QStringList own{"U_ADDR1", "U_ADDR2", "U_ADDR3"};
    static const QList<PersonList> lists{
        {"Name2", "A_FLG = 1 OR S_FLG = 1",
         {{{"U_CLASS1"}, "Kyu2"}, {{"U_CLASS2"}, "Tiji2"}, {{"U_CLASS3"}, "Gou2"},
          {{"C_NAME"}, "Name1"}, {{"C_CLASS1"}, "Kyu1"}, {{"C_CLASS2"}, "Tiji1"},
          {{"C_CLASS3"}, "Gou1"}, {{"C_POST1"}, "Post1"}, {office, "Addr1"}, {{"C_TEL"}, "Tel1"},
          {{"C_FAX"}, "Fax1"}}},
        {"Name3", "K_FLG = 1",
         {{{"U_CLASS1"}, "Kyu3"}, {{"U_CLASS2"}, "Tiji3"}, {{"U_CLASS3"}, "Gou3"},
          {{"C_NAME"}, "Name4"}, {{"C_CLASS1"}, "Kyu4"}, {{"C_CLASS2"}, "Tiji4"},
          {{"C_CLASS3"}, "Gou4"}, {{"C_POST1"}, "Post4"}, {office, "Addr4"}, {{"C_TEL"}, "Tel2"},
          {{"U_POST1"}, "Post3"}, {own, "Addr3"}}},
        {"Name5", "D_FLG = 1",
         {{{"U_CLASS1"}, "Kyu5"}, {{"U_CLASS2"}, "Tiji5"}, {{"U_CLASS3"}, "Gou5"},
          {{"C_NAME"}, "Name6"}, {{"C_CLASS1"}, "Kyu6"}, {{"C_CLASS2"}, "Tiji6"},
          {{"C_CLASS3"}, "Gou6"}, {{"C_POST1"}, "Post5"}, {office, "Addr5"}, {{"C_TEL"}, "Tel3"}}},
        // The contractor: the person's own columns, but the business office's name.
        {"Name9", "M_FLG = 1",
         {{{"U_CLASS1"}, "Kyoka1"}, {{"U_CLASS2"}, "Toku1"}, {{"U_CLASS3"}, "Gou7"},
          {{"C_NAME"}, "Name10"}, {{"U_POST1"}, "Post8"}, {own, "Addr8"}, {{"U_TEL"}, "Tel6"}}},
    };
    return lists;
}

P_GaiyouForm::P_GaiyouForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_GaiyouForm"), QStringLiteral("建築主等の概要"), parent)
{
    setFixedClientSize(ClientWidthTwips, ClientHeightTwips);
    setFont(JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    buildWindow();
    // From here until the window is first activated nothing counts as an edit.
    bindSheet(QStringLiteral("GAIYOU"), fields());
    chainTabOrder();
    connectLookups();
    connect(m_tabs, &QTabWidget::currentChanged, this, &P_GaiyouForm::pageChosen);

    // The opening: the first page (no focus moves while loading), the lists, the row.
    m_tabs->setCurrentIndex(0);
    beginOpening();
    LoadOutlineLists();
    loadSheet();
    endOpening();
}

void P_GaiyouForm::buildWindow()
{
    setOuterMeasures(QMargins(2, 2, 2, 4), 4);
    m_tabs = tabbedBody({QStringLiteral("2面（１）"), QStringLiteral("2面（2）"),
                         QStringLiteral("2面（意見を聴いた者）")},
                        Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Page"));
    m_tabs->setFixedSize(twips::toPixels(TabsWidthTwips), twips::toPixels(TabsHeightTwips));
    LayoutBuilder(fields()).build(frames(), m_tabs);
    // The window is laid out on its last page; every opening shows the first.
    m_tabs->setCurrentIndex(2);

    setButtonSize();
}

void P_GaiyouForm::chainTabOrder()
{
    // The fields in table order, then OK, 適用, the copy buttons and the lookup buttons.
    QList<QWidget*> chain = binder()->widgets();
    chain << okButton() << applyButton();
    for (const char* name : {"KekkeiShaCopy", "KekkeiShaCopy2"})
        chain << findChild<QPushButton*>(QString::fromLatin1(name));
    for (const AddressPair& pair : addressPairs())
        chain << findChild<QPushButton*>(QString::fromLatin1(pair.postButton))
              << findChild<QPushButton*>(QString::fromLatin1(pair.addressButton));
    chain << m_tabs->tabBar();
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void P_GaiyouForm::LoadOutlineLists()
{
    // Read once per opening; what changes in the masters later is seen at the next opening.
    try {
        const db::Database master(QStringLiteral("masterdata"));
        loadClassLists(master);
        for (const PersonList& list : personLists())
            loadPersonList(master, list);
    } catch (const db::DbError& e) {
        // The sheet still opens: its stored texts show and every combo takes typed text.
        tellReadFailed(ListsLoadError, QStringLiteral("設計者・資格の一覧（masterdata.db）を読み込めませんでした。"),
                       e.message(), e.logText());
    }
}

void P_GaiyouForm::loadClassLists(const db::Database& master)
{
    // Mind the names: the table of the person's class fills Kyu2, the office's fills Kyu1.
    struct ClassList {
        const char* table;
        const char* column;
        QList<const char*> combos;
    };
    static const QList<ClassList> lists{
        {"Kyu1", "Kyu1", {"Kyu2", "Kyu3", "Kyu5", "Kyoka1"}},
        {"Kyu2", "Kyu2", {"Kyu1", "Kyu4", "Kyu6"}},
        {"Tiki1", "TIKI1", {"Tiji2", "Tiji3", "Tiji5", "Toku1"}},
        {"Tiki2", "TIKI2", {"Tiji1", "Tiji4", "Tiji6"}},
    };
    for (const ClassList& list : lists) {
        const QString column = QString::fromLatin1(list.column);
        const QList<db::Row> rows = master.select(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(column, QString::fromLatin1(list.table)));
        QStringList entries;
        for (const db::Row& row : rows)
            entries << row.text(column); // Null: an empty entry
        for (const char* name : list.combos) {
            auto* combo = binder()->widgetAs<QComboBox>(QString::fromLatin1(name));
            combo->clear();
            combo->addItems(entries);
            combo->setCurrentIndex(-1);
        }
    }
}

void P_GaiyouForm::loadPersonList(const db::Database& master, const PersonList& list)
{
    const QString name = QString::fromLatin1(list.combo);
    auto* combo = binder()->widgetAs<QComboBox>(name);
    QList<qint32>& ids = m_personIds[name];
    ids.clear();
    combo->clear();
    const QList<db::Row> rows = master.select(
        QStringLiteral("SELECT ID, U_NAME FROM Architect WHERE %1 ORDER BY ID")
            .arg(QString::fromLatin1(list.condition)));
    for (const db::Row& row : rows) {
        combo->addItem(row.text(QStringLiteral("U_NAME"))); // the same name twice: two entries
        ids << qint32(row.num(QStringLiteral("ID")));
    }
    combo->setCurrentIndex(-1);
}

void P_GaiyouForm::pickPerson(const PersonList& list, int index)
{
    const QList<qint32> ids = m_personIds.value(QString::fromLatin1(list.combo));
    if (index >= 0 && index < ids.size()) {
        try {
            // The row must still meet the list's condition: a person whose role was cleared
            // since the list was read copies nothing.
            const std::optional<db::Row> row = db::Database(QStringLiteral("masterdata")).selectOne(
                QStringLiteral("SELECT * FROM Architect WHERE ID = ? AND (%1)")
                    .arg(QString::fromLatin1(list.condition)),
                {ids.at(index)});
            if (row) {
                for (const PartyCopy& copy : list.copies) {
                    QString text;
                    for (const QString& column : copy.columns)
                        text += row->text(column); // Null: empty
                    binder()->setValue(QString::fromLatin1(copy.field), text);
                }
            }
        } catch (const db::DbError& e) {
            LogError(PickLoadError, e.logText());
            Prompt::message(this,
                            QStringLiteral("選んだ方のデータ（masterdata.db）を読み込めませんでした。\n%1")
                                .arg(e.message()),
                            msg::OkOnly | msg::Exclamation, QStringLiteral("建築主等の概要"));
        }
    }
    // The picked name is the party's own text: it has changed, copied or not.
    if (!binder()->loading())
        binder()->setChanged(true);
}

void P_GaiyouForm::copyDesigner(bool toAgent)
{
    struct Pair {
        const char* from;
        const char* supervisor;
        const char* agent;
    };
    // Fax1 has no counterpart; the supervisor's own Post3 and Addr3 stay as they are.
    static const Pair pairs[] = {
        {"Name2", "Name3", "Name5"}, {"Kyu2", "Kyu3", "Kyu5"},   {"Tiji2", "Tiji3", "Tiji5"},
        {"Gou2", "Gou3", "Gou5"},    {"Post1", "Post4", "Post5"}, {"Name1", "Name4", "Name6"},
        {"Addr1", "Addr4", "Addr5"}, {"Tel1", "Tel2", "Tel3"},    {"Kyu1", "Kyu4", "Kyu6"},
        {"Tiji1", "Tiji4", "Tiji6"}, {"Gou1", "Gou4", "Gou6"},
    };
    for (const Pair& p : pairs)
        binder()->setValue(QString::fromLatin1(toAgent ? p.agent : p.supervisor),
                           binder()->text(QString::fromLatin1(p.from)));
}

void P_GaiyouForm::connectLookups()
{
    for (const PersonList& list : personLists()) {
        auto* combo = binder()->widgetAs<QComboBox>(QString::fromLatin1(list.combo));
        connect(combo, &QComboBox::activated, this, [this, &list](int index) { pickPerson(list, index); });
    }
    connect(findChild<QPushButton*>(QStringLiteral("KekkeiShaCopy")), &QPushButton::clicked, this,
            [this] { copyDesigner(false); });
    connect(findChild<QPushButton*>(QStringLiteral("KekkeiShaCopy2")), &QPushButton::clicked, this,
            [this] { copyDesigner(true); });

    for (const AddressPair& pair : addressPairs()) {
        connect(findChild<QPushButton*>(QString::fromLatin1(pair.postButton)), &QPushButton::clicked,
                this, [this, &pair] {
                    BusyPointer busy;
                    lookupAddress(pair, postcode::Button);
                });
        connect(findChild<QPushButton*>(QString::fromLatin1(pair.addressButton)), &QPushButton::clicked,
                this, [this, &pair] { lookupPostcode(pair); });
        // Enter moves on to the address box afterwards, the caret at its end, also after a
        // cancelled picker.
        if (pair.lookupOnEnter)
            binder()->onEnter(QString::fromLatin1(pair.post),
                              [this, &pair] { lookupAddress(pair, postcode::EnterKey); });
    }
}

void P_GaiyouForm::lookupAddress(const AddressPair& pair, int mode)
{
    auto* postBox = binder()->widgetAs<QLineEdit>(QString::fromLatin1(pair.post));
    QString pref;
    QString rest;
    // Nothing found leaves the address box as typed.
    if (LookupAddressByPostcode(context(), mode, postBox, pref, rest) == postcode::LookupTaken)
        binder()->setValue(QString::fromLatin1(pair.addr), pref + rest);
}

void P_GaiyouForm::lookupPostcode(const AddressPair& pair)
{
    BusyPointer busy;
    postcode::AddressBoxes boxes;
    boxes.postBox = binder()->widgetAs<QLineEdit>(QString::fromLatin1(pair.post));
    boxes.addressBox = binder()->widgetAs<QLineEdit>(QString::fromLatin1(pair.addr));
    // One box: the prefecture is the one of the 47 names the address begins with.
    FindPostcodeByAddress(context(), postcode::Button, boxes);
}

void P_GaiyouForm::pageChosen(int page)
{
    if (binder()->loading())
        return;
    static const char* const firstFields[] = {"Name2", "Name5", "Name12"};
    if (page < 0 || page >= int(std::size(firstFields)))
        return;
    if (QWidget* w = binder()->widget(QString::fromLatin1(firstFields[page])))
        w->setFocus(Qt::OtherFocusReason);
}
