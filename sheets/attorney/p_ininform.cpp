#include "sheets/attorney/p_ininform.h"

#include "forms/recordbinder.h"
#include "platform/printer.h"
#include "platform/twips.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QPushButton>

using namespace forms;

namespace {

constexpr int ClientWidthTwips = 5760;
constexpr int ClientHeightTwips = 1590;
constexpr int ButtonWidthTwips = 975;
constexpr int ButtonHeightTwips = 375;

const QString Scope = QStringLiteral("Scope");

FieldTable makeFields()
{
    return {
        option(Scope, QStringLiteral("Inin1")).captioned(QStringLiteral("建築確認")),
        option(Scope, QStringLiteral("Inin2")).captioned(QStringLiteral("中間検査")),
        option(Scope, QStringLiteral("Inin3")).captioned(QStringLiteral("完了検査")),
    };
}

} // namespace

const FieldTable& P_IninForm::fields()
{
    static const FieldTable table = makeFields();
    return table;
}

P_IninForm::P_IninForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_IninForm"), QStringLiteral("委任状"), parent)
{
    setFixedClientSize(ClientWidthTwips, ClientHeightTwips);
    setFont(JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    buildWindow();
    bindSheet(QStringLiteral("ININ"), fields());
    chainTabOrder();
    loadSheet();
}

void P_IninForm::buildWindow()
{
    if (auto* outer = qobject_cast<QBoxLayout*>(layout())) {
        outer->setContentsMargins(6, 4, 6, 6);
        outer->setSpacing(6);
    }
    auto* bodyLayout = new QVBoxLayout(body());
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QGroupBox(QStringLiteral("内容"), body());
    frame->setObjectName(QStringLiteral("Frame1"));
    bodyLayout->addWidget(frame);
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(12, 4, 12, 6);
    for (const Field& f : fields())
        line->addWidget(RecordBinder::createWidget(f, frame), 1);

    for (QPushButton* b : {okButton(), applyButton()}) {
        b->setFixedSize(twips::toPixels(ButtonWidthTwips), twips::toPixels(ButtonHeightTwips));
        b->setCursor(Qt::PointingHandCursor);
    }
}

void P_IninForm::chainTabOrder()
{
    QList<QWidget*> chain = binder()->widgets();
    chain << okButton() << applyButton();
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
