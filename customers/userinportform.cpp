/*
 * Lets the user map each text of a CSV file's first line to an address-book field, then imports
 * the file. The constructor builds the list and the chooser, reads the first line through
 * ReadCsvHeader and hides the chooser. CsvColumnMap holds one field number per list row. Ticking
 * rows and picking in the chooser keep it in step, and SaveBtn_Click hands it with HeaderMatched
 * to customers::ImportCustomersCsv. m_filling is raised while code changes rows, so the
 * itemChanged handler reacts only to the user's ticks. ImportedCount stays -1 unless an import
 * returns, when it holds the returned count.
 */
#include "customers/userinportform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "forms/layouttable.h"
#include "forms/listhelpers.h"
#include "platform/errorlog.h"
#include "customers/customercsv.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QLayout>

namespace {
constexpr int loadError = -196;   // the file's first line could not be read
constexpr int importError = -231; // the import stored nothing

// The columns of the file and the fields they go to, the chooser of a field under them,
// 登録 and ｷｬﾝｾﾙ at the bottom right.
const QList<forms::Frame>& importLayout()
{
    using namespace forms;
    static const QList<Frame> frames{
        {{}, {}, 0,
         {{slot("ListView1").shares()},
          {slot("Combo1").shares()},
          {stretch(), button("SaveBtn", QStringLiteral("登録")), button("CanselBtn", QStringLiteral("ｷｬﾝｾﾙ"))}}},
    };
    return frames;
}

} // namespace

UserInportForm::UserInportForm(AppContext& context, qint64 folder, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_folder(folder)
{
    setObjectName("UserInportForm");
    setWindowTitle(QStringLiteral("顧客マスターCSVインポート"));
    // Starts at -1, so any way out of the window other than a completed import leaves it at -1;
    // SaveBtn_Click overwrites it on success.
    m_ctx.customers.ImportedCount = -1;

    forms::LayoutBuilder layout({}, forms::LayoutStyle::platform());
    layout.provide("ListView1", [this] {
        m_list = new QTreeWidget;
        m_list->setRootIsDecorated(false);
        m_list->setAllColumnsShowFocus(true);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setHeaderLabels({QStringLiteral("テキストフィールド"), QStringLiteral("アドレス帳フィールド")});
        m_list->setFixedSize(twips::toPixels(5400), twips::toPixels(3600));
        m_list->header()->setSectionResizeMode(QHeaderView::Stretch); // each half the width
        KeepSelectionVisible(m_list);
        return m_list;
    });
    layout.provide("Combo1", [this] {
        m_combo = new QComboBox;
        m_combo->addItems(customers::AddressBookFieldNames());
        // No field is shown until a ticked row puts its field in; index -1 leaves the box empty.
        m_combo->setCurrentIndex(-1);
        return m_combo;
    });
    layout.build(importLayout(), {this});
    // the window is as large as what it shows: the chooser, when shown, makes it taller
    this->layout()->setSizeConstraint(QLayout::SetFixedSize);
    auto* save = layout.widgetAs<QPushButton>("SaveBtn");
    auto* cancel = layout.widgetAs<QPushButton>("CanselBtn");

    connect(save, &QPushButton::clicked, this, [this] { SaveBtn_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // itemChanged also fires for changes made by code and for column 1 texts; only ticks or
    // unticks in column 0 made outside a fill reach ListView1_ItemCheck.
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0 && !m_filling)
            ListView1_ItemCheck(item);
    });
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { ListView1_Click(); });
    // activated fires only for a pick by the user, so the setCurrentIndex call in
    // ListView1_ItemCheck does not write into CsvColumnMap.
    connect(m_combo, &QComboBox::activated, this, [this](int index) { Combo1_Click(index); });

    ReadCsvHeader();
    // Hidden after the layout is built; with the fixed size constraint, the window takes the
    // chooser's height only while it is shown.
    m_combo->hide();
}

void UserInportForm::ReadCsvHeader()
{
    HeaderMatched = false;
    // Raised before the clear and the item setup, so the itemChanged handler skips every check
    // state and text set here.
    m_filling = true;
    m_list->clear();
    CsvColumnMap.clear();
    QStringList texts;
    try {
        texts = customers::ReadCsvHeader(m_ctx.customers.ImportCsvPath);
    } catch (const customers::CsvError& e) {
        // Lowered before the message so the list reacts to ticks again; m_loaded stays false and
        // the list stays empty.
        m_filling = false;
        LogError(loadError, m_ctx.customers.ImportCsvPath + QStringLiteral(": ") + e.logCause());
        Prompt::message(this, QStringLiteral("CSVファイルを読み込めませんでした。\n%1").arg(e.cause()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return;
    }
    for (const QString& text : texts) {
        auto* item = new QTreeWidgetItem(m_list, {text, QString()});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // MatchCsvHeader gives a one-based field number, or 0 for a text naming no field. For
        // example, 3 ticks the row and shows AddressBookFieldNames()[2]. One matching text is
        // enough to set HeaderMatched.
        const int field = customers::MatchCsvHeader(text);
        CsvColumnMap << field;
        item->setCheckState(0, field > 0 ? Qt::Checked : Qt::Unchecked);
        if (field > 0) {
            item->setText(1, customers::AddressBookFieldNames()[field - 1]);
            HeaderMatched = true;
        }
    }
    m_filling = false;
    m_loaded = true;
}

void UserInportForm::ListView1_ItemCheck(QTreeWidgetItem* item)
{
    const int row = m_list->indexOfTopLevelItem(item);
    if (row < 0 || row >= CsvColumnMap.size())
        return;
    // Made current so that a later pick in Combo1_Click writes to this row.
    m_list->setCurrentItem(item);
    if (item->checkState(0) == Qt::Checked) {
        m_combo->show();
        const int field = CsvColumnMap[row];
        // Field numbers are one above combo indexes: field 3 selects index 2, and a ticked row
        // still at 0 selects -1, an empty box.
        m_combo->setCurrentIndex(field - 1);
    } else {
        m_combo->hide();
        m_filling = true;
        item->setText(1, QString());
        m_filling = false;
        // 0 marks the column as not imported.
        CsvColumnMap[row] = 0;
    }
}

void UserInportForm::ListView1_Click()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    // Clicking an unticked row hides the chooser; clicking a ticked one leaves it as it is, since
    // only ticking shows it.
    if (item->checkState(0) != Qt::Checked)
        m_combo->hide();
}

void UserInportForm::Combo1_Click(int index)
{
    QTreeWidgetItem* item = m_list->currentItem();
    const int row = item ? m_list->indexOfTopLevelItem(item) : -1;
    // With no current row, or index -1, nothing changes.
    if (row < 0 || row >= CsvColumnMap.size() || index < 0)
        return;
    m_filling = true;
    item->setText(1, m_combo->itemText(index));
    m_filling = false;
    // Index 2 is stored as field 3, the same one-based numbering that MatchCsvHeader uses.
    CsvColumnMap[row] = index + 1;
}

void UserInportForm::SaveBtn_Click()
{
    int count = 0;
    try {
        // Held only inside the try block, so it ends before any error message is shown.
        BusyPointer busy;
        count = customers::ImportCustomersCsv(m_ctx.customers.ImportCsvPath, CsvColumnMap,
                                              HeaderMatched, m_folder);
    } catch (const customers::CsvError& e) {
        LogError(importError, m_ctx.customers.ImportCsvPath + QStringLiteral(": ") + e.logCause());
        Prompt::message(this, QStringLiteral("CSVファイルを読み込めませんでした。\n%1").arg(e.cause()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        // Goes through the overridden reject, so ImportedCount is set back to -1 and the window
        // closes.
        reject();
        return;
    } catch (const db::DbError& e) {
        LogError(importError, e.logText());
        Prompt::message(this, QStringLiteral("CSVファイルを読み込めませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        reject();
        return;
    }
    // A returned count of 0 is stored as it is; only the failure and cancel paths give -1.
    m_ctx.customers.ImportedCount = count;
    QDialog::accept();
}

void UserInportForm::reject()
{
    // ｷｬﾝｾﾙ, Esc and the close box import nothing.
    m_ctx.customers.ImportedCount = -1;
    QDialog::reject();
}
