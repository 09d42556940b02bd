/*
 * Builds the power-of-attorney sheet: three captioned options, one per scope, sharing the Scope
 * column and framed as 内容. The constructor sizes the window, lays the options out, binds them to
 * the ININ row, chains the Tab order and loads the row, in that order.
 */
#include "sheets/attorney/p_ininform.h"

#include "forms/layouttable.h"
#include "forms/recordbinder.h"
#include "platform/printer.h"
#include "platform/twips.h"

#include <QPushButton>

using namespace forms;

namespace {

constexpr int ClientWidthTwips = 5760;
constexpr int ClientHeightTwips = 1590;

const QString Scope = QStringLiteral("Scope");

FieldTable makeFields()
{
    // the choice is named by its frame, 内容
    const QString content = QStringLiteral("内容");
    return {
        option(Scope, QStringLiteral("Inin1")).captioned(QStringLiteral("建築確認")).groupCaptioned(content),
        option(Scope, QStringLiteral("Inin2")).captioned(QStringLiteral("中間検査")).groupCaptioned(content),
        option(Scope, QStringLiteral("Inin3")).captioned(QStringLiteral("完了検査")).groupCaptioned(content),
    };
}

} // namespace

const FieldTable& P_IninForm::fields()
{
    // Made on the first call and shared by the layout and the binder.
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
    setOuterMeasures(QMargins(6, 4, 6, 6), 6);
    LayoutStyle style;
    style.lineHeight = 0;
    style.pageMargins = {};
    style.frameMargins = QMargins(12, 4, 12, 6);
    style.pieceSpacing = 6;
    style.fillPage = true;
    Line scope{};
    // Each option becomes one piece of a single line, the pieces sharing its width.
    for (const Field& f : fields())
        scope.pieces << field(f.column).shares();
    LayoutBuilder(fields(), style).build({{"Frame1", QStringLiteral("内容"), 0, {scope}}}, {body()});

    setButtonSize(true);
}

void P_IninForm::chainTabOrder()
{
    QList<QWidget*> chain = binder()->widgets();
    chain << okButton() << applyButton();
    // Links each widget to the next: the three options, then OK, then Apply give five widgets and
    // four links.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
