/*
 * Runs a modal picker over a list of address lines. The constructor builds the list and the 選択 and
 * ｷｬﾝｾﾙ buttons from a layout table and wires them. 選択 stays disabled until a row is selected. 選択
 * or a double click writes the row's text and 0-based index into ctx.address and accepts, while
 * any cancel clears them to "" and -1. Call setLines before running it, since it refills the list
 * and disables 選択 again.
 */
#include "address/adrform.h"

#include "app/appcontext.h"
#include "forms/layouttable.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// The addresses over the window's height, the buttons below them at the right.
const QList<forms::Frame>& adrLayout()
{
    using namespace forms;
    static const QList<Frame> frames{
        {{}, {}, 0,
         {Line{slot(QStringLiteral("List1")).takesRest()}.fills(),
          {stretch(), button(QStringLiteral("ChoiceBtn"), QStringLiteral("選択")),
           button(QStringLiteral("CancelBtn"), QStringLiteral("ｷｬﾝｾﾙ"))}}},
    };
    return frames;
}

} // namespace

AdrForm::AdrForm(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("AdrForm"));
    setWindowTitle(QStringLiteral("住所選択"));
    setModal(true);
    resize(480, 300);

    forms::LayoutBuilder layout({}, forms::LayoutStyle::platform());
    // List1 is made here so m_list exists once build returns; the connects below use it.
    layout.provide(QStringLiteral("List1"), [this] {
        m_list = new QListWidget;
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        return m_list;
    });
    layout.build(adrLayout(), {this});
    m_choice = layout.widgetAs<QPushButton>(QStringLiteral("ChoiceBtn"));
    m_cancel = layout.widgetAs<QPushButton>(QStringLiteral("CancelBtn"));

    // Nothing can be chosen until a line is.
    m_choice->setEnabled(false);

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { onListClick(); });
    // Both signals only ever enable 選択; nothing disables it again until setLines runs.
    connect(m_list, &QListWidget::itemClicked, this, [this] { onListClick(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { onListDoubleClick(); });
    connect(m_choice, &QPushButton::clicked, this, [this] { choose(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void AdrForm::setLines(const QStringList& lines)
{
    m_list->clear();
    m_list->addItems(lines);
    m_choice->setEnabled(false);
}

int AdrForm::selectedRow() const
{
    const QList<QListWidgetItem*> items = m_list->selectedItems();
    // With single selection at most one item is selected; none gives -1.
    return items.isEmpty() ? -1 : m_list->row(items.first());
}

void AdrForm::onListClick()
{
    if (m_list->count() > 0 && selectedRow() >= 0)
        m_choice->setEnabled(true);
}

void AdrForm::onListDoubleClick()
{
    if (m_list->count() > 0 && selectedRow() >= 0)
        choose();
}

void AdrForm::choose()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    m_ctx.address.PickedAddressText = m_list->item(row)->text();
    m_ctx.address.PickedAddressIndex = row;
    // The pick is stored before done() so it is in place when the modal run returns to the caller.
    done(QDialog::Accepted);
}

void AdrForm::reject()
{
    // Cleared so that a cancel never leaves an earlier pick for the caller to read.
    m_ctx.address.PickedAddressText.clear();
    m_ctx.address.PickedAddressIndex = -1;
    QDialog::reject();
}
