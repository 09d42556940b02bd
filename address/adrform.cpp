#include "address/adrform.h"

#include "app/appcontext.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

AdrForm::AdrForm(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("AdrForm"));
    setWindowTitle(QStringLiteral("住所選択"));
    setModal(true);
    resize(480, 300);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    m_choice = new QPushButton(QStringLiteral("選択"), this);
    m_choice->setObjectName(QStringLiteral("ChoiceBtn"));
    m_choice->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_choice);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    // Nothing can be chosen until a line is.
    m_choice->setEnabled(false);

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { onListClick(); });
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
    done(QDialog::Accepted);
}

void AdrForm::reject()
{
    m_ctx.address.PickedAddressText.clear();
    m_ctx.address.PickedAddressIndex = -1;
    QDialog::reject();
}
