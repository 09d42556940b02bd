#include "sheets/construction/shuyoutoform.h"

#include "app/appcontext.h"
#include "forms/layouttable.h"
#include "platform/errorlog.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/twips.h"

#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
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

using forms::placeTwips;
using twips::toPixels;

constexpr int listLeft = 120, listTop = 120; // twips; the list's margin on every side
constexpr int listWidth = 9135, listHeight = 5055;
constexpr int buttonWidth = 975, buttonHeight = 375;
constexpr int buttonGap = 50, buttonDrop = 100;
constexpr int smallestWidth = 2770, smallestHeight = 2355;

} // namespace

ShuYoutoForm::ShuYoutoForm(AppContext& context, QWidget* parent) : QDialog(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("ShuYoutoForm"));
    setWindowTitle(QStringLiteral("主用途（建物種別）選択"));
    setModal(true);
    setSizeGripEnabled(false);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    placeTwips(m_list, listLeft, listTop, listWidth, listHeight);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformRowHeights(true);
    // The selection stays marked when the list loses the focus.
    QPalette palette = m_list->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    m_list->setPalette(palette);

    m_send = new QPushButton(QStringLiteral("転送"), this);
    m_send->setObjectName(QStringLiteral("SendBtn"));
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setObjectName(QStringLiteral("OKBtn"));
    for (QPushButton* b : {m_send, m_close})
        b->setAutoDefault(false);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(true);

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

void ShuYoutoForm::arrange()
{
    // The status bar along the bottom, the buttons right above it at the list's right edge,
    // and the list filling the rest but for its margin. The buttons stand on a whole pixel,
    // the list as far above them as they stand above the status bar.
    const int w = int(twips::fromPixels(width()));
    const int h = int(twips::fromPixels(height()));
    const int bar = int(twips::fromPixels(m_status->sizeHint().height()));
    placeTwips(m_status, 0, h - bar, w, bar);
    const int top = int(twips::fromPixels(toPixels(h - bar - buttonDrop - buttonHeight)));
    const int listW = qMax(2 * buttonWidth + buttonGap, w - 2 * listLeft);
    const int listH = qMax(buttonHeight, top - buttonDrop - listTop);
    placeTwips(m_list, listLeft, listTop, listW, listH);
    placeTwips(m_close, listLeft + listW - buttonWidth, top, buttonWidth, buttonHeight);
    placeTwips(m_send, listLeft + listW - 2 * buttonWidth - buttonGap, top, buttonWidth, buttonHeight);
}

void ShuYoutoForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!isMinimized())
        arrange();
}

void ShuYoutoForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    arrange();
}
