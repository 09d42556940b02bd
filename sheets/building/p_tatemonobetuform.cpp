#include "sheets/building/p_tatemonobetuform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/errorlog.h"
#include "forms/recordbinder.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "project/projectstore.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace forms;

namespace {

constexpr int ClientWidthTwips = 10800;
constexpr int ClientHeightTwips = 9600;
constexpr int ButtonWidthTwips = 975;
constexpr int ButtonHeightTwips = 375;
constexpr int LineHeight = 19;

const QString Database = QStringLiteral("kakunin");

Field text(const QString& column)
{
    return line(column).imeOn();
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
// A decimal number (heights, areas): the whole text selected on entry.
Field decimal(const QString& column)
{
    return number(column).numeric().selectsAll();
}
// A check box: no Enter of its own.
Field box(const QString& column)
{
    return check(column).enterPasses();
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

FieldTable makeFields()
{
    FieldTable first;
    for (int n = 30; n <= 34; ++n)
        first << line(QStringLiteral("Kubun%1").arg(n)).imeOff()
              << shown(QStringLiteral("KubunDisp%1").arg(n))
              << shown(QStringLiteral("Youto%1").arg(n)).list(QStringLiteral("GutaiYouto.G_NAME"));
    for (int n = 31; n <= 37; ++n)
        first << box(QStringLiteral("shubetu%1").arg(n));
    first << shown("Zou31").list(QStringLiteral("Kouzou.KOUZOU"))
          << shown("Zou32").list(QStringLiteral("Kouzou.KOUZOU"));
    for (int n = 30; n <= 36; ++n)
        first << box(QStringLiteral("Taika%1").arg(n));
    first << count("Kai30") << count("Kai31") << count("Kai32") << count("Kai33")
          << decimal("Takasa30") << decimal("Takasa31");
    for (int n = 1; n <= 5; ++n)
        first << box(QStringLiteral("Setu%1").arg(n));
    first << text("Setubi40").enterPasses();

    FieldTable second{box("Umu40"), box("Umu41"), text("Tokurei40"), text("Tokurei41"),
                      text("Tokurei42")};
    for (int n = 40; n <= 45; ++n)
        second << text(QStringLiteral("Kai%1").arg(n));
    for (int n : {40, 43, 46, 49, 52, 55, 41, 44, 47, 50, 53, 56})
        second << decimal(QStringLiteral("Men%1").arg(n));
    for (int n : {42, 45, 48, 51, 54, 57, 58, 59, 60})
        second << label(QStringLiteral("Men%1").arg(n)).result();
    second << shown("Yane40").list(QStringLiteral("YaneData.YANE"))
           << shown("Gai40").list(QStringLiteral("GaihekiData.GAIHEKI"))
           << shown("Ura40").list(QStringLiteral("NokiuraData.NOKIURA")) << decimal("Yuka40");
    for (int n = 40; n <= 44; ++n)
        second << box(QStringLiteral("Ben%1").arg(n));
    second << text("Bikou40") << text("Bikou41").enterPasses();

    FieldTable all = onPage(first, 0) + onPage(second, 1);
    for (const QStringList* chain : {&firstChain(), &secondChain()})
        for (int i = 0; i + 1 < chain->size(); ++i)
            for (Field& f : all)
                if (f.column == chain->at(i))
                    f.enterGoesTo(chain->at(i + 1));
    return all;
}

// ---------------------------------------------------------------------------------------
// Layout: each frame is a grid; a cell is a field (by name), a text, or nothing.

struct Cell {
    const char* name = nullptr; // a field
    const char* text = nullptr; // a caption
    int span = 1;
};
Cell f(const char* name, int span = 1)
{
    return {name, nullptr, span};
}
Cell t(const char* text, int span = 1)
{
    return {nullptr, text, span};
}

struct Frame {
    const char* title;
    int page;
    QList<QList<Cell>> rows;
};

const QList<Frame>& frames()
{
    static const QList<Frame> all{
        {"【２．主要用途】", 0,
         {{t("区分", 2), t("具体用途")},
          {f("Kubun30"), f("KubunDisp30"), f("Youto30")},
          {f("Kubun31"), f("KubunDisp31"), f("Youto31")},
          {f("Kubun32"), f("KubunDisp32"), f("Youto32")},
          {f("Kubun33"), f("KubunDisp33"), f("Youto33")},
          {f("Kubun34"), f("KubunDisp34"), f("Youto34")}}},
        {"【３．工事種別】", 0,
         {{f("shubetu31"), f("shubetu32"), f("shubetu33"), f("shubetu34")},
          {f("shubetu35"), f("shubetu36"), f("shubetu37")}}},
        {"【４．構造】", 0, {{f("Zou31"), t("一部"), f("Zou32")}}},
        {"【５．耐火建築物】", 0,
         {{f("Taika30"), f("Taika31"), f("Taika32"), f("Taika33")},
          {f("Taika34"), f("Taika35"), f("Taika36")}}},
        {"【６．階数】", 0,
         {{t("地上"), f("Kai30"), t("地下"), f("Kai31")},
          {t(""), f("Kai32"), t(""), f("Kai33")}}},
        {"【７．高さ】", 0, {{t("最高の高さ"), f("Takasa30"), t("最高の軒の高さ"), f("Takasa31")}}},
        {"【８．建築設備の種類】", 0,
         {{f("Setu1"), f("Setu2"), f("Setu3"), f("Setu4"), f("Setu5")}, {f("Setubi40", 5)}}},
        {"【９．建築物の高さ等】", 1,
         {{f("Umu40"), f("Umu41")}, {f("Tokurei40", 2)}, {f("Tokurei41", 2)}, {f("Tokurei42", 2)}}},
        {"【１０．床面積】", 1,
         {{t("地上階数"), t("地下階数"), t(""), t(""), t(""), t("")},
          {t("CHIJOU"), t("CHIKA"), f("Kai40"), f("Men40"), f("Men41"), f("Men42")},
          {t(""), t(""), f("Kai41"), f("Men43"), f("Men44"), f("Men45")},
          {t(""), t(""), f("Kai42"), f("Men46"), f("Men47"), f("Men48")},
          {t(""), t(""), f("Kai43"), f("Men49"), f("Men50"), f("Men51")},
          {t(""), t(""), f("Kai44"), f("Men52"), f("Men53"), f("Men54")},
          {t(""), t(""), f("Kai45"), f("Men55"), f("Men56"), f("Men57")},
          {t(""), t(""), t(""), f("Men58"), f("Men59"), f("Men60")}}},
        {"【屋根・外壁・軒裏】", 1,
         {{t("【１１．屋根】"), f("Yane40")},
          {t("【１２．外壁】"), f("Gai40")},
          {t("【１３．軒裏】"), f("Ura40")},
          {t("【１４．居室の床の高さ】"), f("Yuka40")}}},
        {"【１５．便所の種類】", 1,
         {{f("Ben40"), f("Ben41"), f("Ben42"), f("Ben43"), f("Ben44")}}},
        {"その他", 1,
         {{t("【１６．その他必要な事項】"), f("Bikou40")}, {t("【１７．備考】"), f("Bikou41")}}},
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

P_TatemonoBetuForm::P_TatemonoBetuForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_TatemonoBetuForm"), QStringLiteral("建築物別概要"), parent)
{
    setFixedClientSize(ClientWidthTwips, ClientHeightTwips);
    buildWindow();
    // The binder shows one building at a time; its edits go where onFieldEvent says.
    bindFields(db::table(project::ProjectDatabase, QStringLiteral("TATEMONOBETU")), fields());
    connect(binder(), &RecordBinder::fieldEvent, this, &P_TatemonoBetuForm::onFieldEvent);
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
    FillBuildingSheetLists();
    LoadBuildingSheets();
    m_tabs->setCurrentIndex(0);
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

void P_TatemonoBetuForm::buildWindow()
{
    auto* v = new QVBoxLayout(body());
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("【１．番号】"), body()));
    m_numText = new QLineEdit(body());
    m_numText->setObjectName(QStringLiteral("NumText"));
    m_numText->setReadOnly(true);
    m_numText->setFocusPolicy(Qt::NoFocus);
    m_numText->setFixedSize(36, LineHeight + 2);
    m_numText->setAlignment(Qt::AlignRight);
    top->addWidget(m_numText);
    m_selector = new QSpinBox(body());
    m_selector->setObjectName(QStringLiteral("UpDown1"));
    m_selector->setWrapping(false);
    // Only the arrows and the arrow keys move it; the number shows in NumText.
    if (auto* edit = m_selector->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    m_selector->setFixedSize(18, LineHeight + 4);
    m_selector->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    connect(m_selector, &QSpinBox::valueChanged, this, &P_TatemonoBetuForm::UpDown1_Change);
    top->addWidget(m_selector);
    top->addWidget(new QLabel(QStringLiteral("（敷地内建物数No.を指定してください。）"), body()));
    top->addStretch(1);
    v->addLayout(top);

    m_tabs = new QTabWidget(body());
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    v->addWidget(m_tabs, 1);
    QList<QVBoxLayout*> pages;
    for (const char* title : {"第四面（１）", "第四面（２）"}) {
        auto* page = new QWidget;
        auto* pv = new QVBoxLayout(page);
        pv->setContentsMargins(4, 2, 4, 2);
        pv->setSpacing(1);
        m_tabs->addTab(page, QString::fromUtf8(title));
        pages << pv;
    }
    for (const Frame& frame : frames()) {
        auto* group = new QGroupBox(QString::fromUtf8(frame.title));
        auto* grid = new QGridLayout(group);
        grid->setContentsMargins(6, 1, 6, 3);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(1);
        for (int r = 0; r < frame.rows.size(); ++r) {
            int c = 0;
            for (const Cell& cell : frame.rows[r]) {
                QWidget* w = nullptr;
                if (cell.name) {
                    const Field* field = findField(fields(), QString::fromLatin1(cell.name));
                    Q_ASSERT(field);
                    w = RecordBinder::createWidget(*field, group);
                    if (auto* combo = qobject_cast<QComboBox*>(w))
                        combo->setCompleter(nullptr); // what is typed stays as typed
                    if (field->kind == Kind::Label)
                        w->setMinimumWidth(80);
                    if (field->column.startsWith(QLatin1String("Kubun")))
                        w->setFixedWidth(60); // a use code
                } else {
                    const QString caption = QString::fromUtf8(cell.text);
                    auto* l = new QLabel(caption, group);
                    if (caption == QLatin1String("CHIJOU")) {
                        l->setText({});
                        l->setObjectName(QStringLiteral("ChijouLabel"));
                        m_chijou = l;
                    } else if (caption == QLatin1String("CHIKA")) {
                        l->setText({});
                        l->setObjectName(QStringLiteral("ChikaLabel"));
                        m_chika = l;
                    }
                    w = l;
                }
                w->setFixedHeight(LineHeight);
                grid->addWidget(w, r, c, 1, cell.span);
                c += cell.span;
            }
        }
        pages[frame.page]->addWidget(group);
    }
    for (QVBoxLayout* page : pages)
        page->addStretch(1);
    m_tabs->setCurrentIndex(1);

    for (QPushButton* button : {okButton(), applyButton()})
        button->setFixedSize(twips::toPixels(ButtonWidthTwips), twips::toPixels(ButtonHeightTwips));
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
        Prompt::message(this, QStringLiteral("一覧を読み込めませんでした。\n%1").arg(failure),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
}

void P_TatemonoBetuForm::LoadBuildingSheets()
{
    const int buildings = m_selector->maximum();
    const ProjectState& project = context().project;
    // What the project load holds stands in for a building without a row.
    for (int b = 0; b < buildings; ++b)
        m_buildings << (b < project.record.TatemonoBetuRecords.size()
                                && project.CurrentProjectKey.B_ID == projectKey()
                            ? project.record.TatemonoBetuRecords[b]
                            : db::Record());
    try {
        const db::Database kakunin(project::ProjectDatabase);
        const QList<db::Record> rows = LoadTatemonoBetuRecords(kakunin, projectKey(), &m_found);
        for (int b = 0; b < buildings && b < m_found && b < rows.size(); ++b)
            m_buildings[b] = rows[b];
    } catch (const db::DbError& e) {
        m_found = 0;
        body()->setEnabled(false);
        LogError(SheetLoadError, e.logText());
        Prompt::message(this, QStringLiteral("データを読み込めませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return;
    }
    m_found = qMin(m_found, buildings);
    // The rows read replace the project's buildings while it is the one shown.
    ProjectState& shown = context().project;
    if (shown.CurrentProjectKey.B_ID == projectKey())
        for (int b = 0; b < m_found && b < shown.record.TatemonoBetuRecords.size(); ++b)
            shown.record.TatemonoBetuRecords[b] = m_buildings[b];
}

void P_TatemonoBetuForm::ShowBuildingRecord()
{
    if (m_current < 0 || m_current >= m_buildings.size())
        return;
    // After the opening a shown value that differs from the control's counts as an edit.
    binder()->show(m_buildings[m_current], 0, !binder()->loading());
    m_chijou->setText(binder()->text(QStringLiteral("Kai30")));
    m_chika->setText(binder()->text(QStringLiteral("Kai31")));
}

void P_TatemonoBetuForm::UpDown1_Change(int value)
{
    m_numText->setText(QString::number(value));
    if (binder()->loading())
        return;
    m_current = value - 1;
    ShowBuildingRecord();
}

void P_TatemonoBetuForm::onFieldEvent(const QString& column, int)
{
    const Field* field = findField(fields(), column);
    if (!field || m_current >= m_buildings.size())
        return;
    // Text and choices are taken while the user edits; the totals always.
    if (binder()->loading() && field->kind != Kind::Label)
        return;
    const QVariant value = binder()->value(column);
    db::Record& own = m_buildings[m_current];
    if (own.isValid())
        own.set(column, value);
    ProjectState& project = context().project;
    if (project.CurrentProjectKey.B_ID != projectKey())
        return;
    QList<db::Record>& records = project.record.TatemonoBetuRecords;
    if (m_current < records.size() && records[m_current].isValid())
        records[m_current].set(column, value);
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
        ShowBuildingRecord();
        ShortPause();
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

QList<db::SaveRequest> P_TatemonoBetuForm::saveRequests() const
{
    // Each building with a stored row, addressed by its ID within the project.
    QList<db::SaveRequest> requests;
    const QStringList columns = columnsOf(fields());
    for (int b = 0; b < m_found && b < m_buildings.size(); ++b) {
        db::SaveRequest r;
        r.table = QStringLiteral("TATEMONOBETU");
        r.keyColumn = QStringLiteral("ID");
        r.key = m_buildings[b].get(QStringLiteral("ID")).toLongLong();
        r.scopeColumn = QStringLiteral("B_ID");
        r.scopeKey = projectKey();
        r.values = m_buildings[b];
        r.columns = columns;
        requests << r;
    }
    return requests;
}
