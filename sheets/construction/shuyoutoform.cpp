#include "sheets/construction/shuyoutoform.h"

#include "app/appcontext.h"
#include "forms/layouttable.h"
#include "forms/listhelpers.h"
#include "platform/errorlog.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/twips.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

// The building kinds, one row per kind: the code written into the sheet, the number shown
// first, the category and the name.
const db::TableRegistrar buildingKinds(db::TableDef{"masterdata",
                                                    "KenchikuButu",
                                                    {{"ID", db::Kind::AutoId},
                                                     {"CODE", db::Kind::Text, QString(""), true},
                                                     {"no", db::Kind::Text, QString(""), true},
                                                     {"Type", db::Kind::Text, QString(""), true},
                                                     {"Name", db::Kind::Text, QString(""), true}},
                                                    true});

using twips::toPixels;

constexpr int listWidth = 9135; // twips: the list as the window opens, its columns' shares
constexpr int smallestWidth = 2770, smallestHeight = 2355;

// The status bar along the bottom, the buttons right above it at the list's right edge,
// the list filling the rest but for its margin. The buttons stand on a whole pixel, 7
// pixels (105 twips) above the status bar, the list as far above them.
const QList<forms::Frame>& pickerLayout()
{
    using namespace forms;
    static const QList<Frame> frames{
        {{}, {}, 0,
         {{slot("ListView1").at(120, 120, -120, -585).follows(),
           button("SendBtn", QStringLiteral("転送")).at(-2120, -480, 975, 375).follows(),
           button("OKBtn", QStringLiteral("閉じる")).at(-1095, -480, 975, 375).follows(),
           slot("StatusBar1").docksBottom()}}},
    };
    return frames;
}

} // namespace

ShuYoutoForm::ShuYoutoForm(AppContext& context, QWidget* parent) : QDialog(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("ShuYoutoForm"));
    setWindowTitle(QStringLiteral("主用途（建物種別）選択"));
    setModal(true);
    setSizeGripEnabled(false);

    forms::LayoutBuilder layout({});
    layout.provide("ListView1", [this] {
        m_list = new QTreeWidget;
        m_list->setRootIsDecorated(false);
        m_list->setItemsExpandable(false);
        m_list->setAllColumnsShowFocus(true);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setUniformRowHeights(true);
        KeepSelectionVisible(m_list); // the selection stays marked when the list loses the focus
        return m_list;
    });
    layout.provide("StatusBar1", [this] {
        m_status = new QStatusBar;
        m_status->setSizeGripEnabled(true);
        return m_status;
    });
    layout.build(pickerLayout(), {this});
    m_send = layout.widgetAs<QPushButton>("SendBtn");
    m_close = layout.widgetAs<QPushButton>("OKBtn");

    // The columns share the list's width as it is now; a later resize leaves them.
    const double width = listWidth;
    m_list->setHeaderLabels({QStringLiteral("No"), QStringLiteral("種別"), QStringLiteral("種別名")});
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, toPixels(width / 10));
    m_list->setColumnWidth(1, toPixels(width / 10 * 4));
    m_list->setColumnWidth(2, toPixels(width / 10 * 5));

    // The smallest window in which the list and both buttons still fit.
    setMinimumSize(toPixels(smallestWidth), toPixels(smallestHeight));
    resize(toPixels(9375), toPixels(6000));

    connect(m_send, &QPushButton::clicked, this, &ShuYoutoForm::transfer);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { transfer(); });
    connect(m_close, &QPushButton::clicked, this, [this] {
        m_ctx.notice.PickedUseCode.clear();
        accept();
    });

    LoadBuildingKindList();
}

void ShuYoutoForm::LoadBuildingKindList()
{
    QList<db::Row> rows;
    try {
        rows = db::Database(QStringLiteral("masterdata"))
                   .select(QStringLiteral("SELECT CODE, no, Type, Name FROM KenchikuButu ORDER BY ID"));
    } catch (const db::DbError& e) {
        // The picker opens empty; 閉じる still answers.
        LogError(BuildingKindListError, e.logText());
        Prompt::message(this, QStringLiteral("建物種別の一覧を読み込めませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return;
    }
    m_list->clear();
    BuildingKindCodes.clear();
    for (const db::Row& row : rows) {
        BuildingKindCodes << row.text(QStringLiteral("CODE")); // Null reads as ""
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, row.text(QStringLiteral("no")));
        item->setText(1, row.text(QStringLiteral("Type")));
        item->setText(2, row.text(QStringLiteral("Name")));
    }
}

void ShuYoutoForm::transfer()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected())
        return; // nothing selected: the picker stays open
    const int row = m_list->indexOfTopLevelItem(item);
    m_ctx.notice.PickedUseCode = BuildingKindCodes.value(row);
    accept();
}
