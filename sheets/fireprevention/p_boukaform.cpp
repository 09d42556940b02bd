/*
 * Builds the fire-prevention sheet's window from two static tables: a field table that sets how
 * each of the eight boxes takes input, and a frame table that places those boxes under their
 * captions by column name. The constructor lays the window out, binds the fields to the project's
 * BOUKA row, chains Tab order, puts the focus in the telephone box and then loads the row. The
 * widgets are looked up through the binder only after bindSheet has run.
 */
#include "sheets/fireprevention/p_boukaform.h"

#include "forms/layouttable.h"
#include "forms/recordbinder.h"
#include "platform/printer.h"
#include "platform/twips.h"

#include <QPushButton>

using namespace forms;

namespace {

constexpr int ClientWidthTwips = 8760;
constexpr int ClientHeightTwips = 4470;
constexpr int ShortBox = 230;   // the boxes beside their captions
constexpr int CountBox = 115;   // the number of employees, half as wide

FieldTable makeFields()
{
    // Nin1 takes digits, aligns right and selects its whole text on entry; Sonota1 keeps Enter in
    // place, so Enter ends in the last box.
    return {
        line("Tel1").imeOff(),
        line("Day1").imeOn(),
        line("Nin1").digits().right().imeOff().selectsAll(),
        line("Time1").imeOn(),
        line("Gai1").imeOn(),
        line("Gai2").imeOn(),
        line("Gai3").imeOn(),
        line("Sonota1").imeOn().enterStays(),
    };
}

// A caption and a short box, the boxes at one left edge; the outline in three lines and the
// other matters, each across the frame.
const QList<Frame>& frames()
{
    static const QList<Frame> all{
        {"Frame1", "【防火対象物】", 0,
         {Line("【電話番号】", {field("Tel1", ShortBox)}).named("Label1_0"),
          Line("【使用開始年月日】", {field("Day1", ShortBox)}).named("Label1_1"),
          Line("【従業員数】", {field("Nin1", CountBox), fixed("人").named("Label2")}).named("Label1_2"),
          Line("【公開（従業）時間】", {field("Time1", ShortBox)}).named("Label1_3"),
          {fixed("【屋外消火栓、動力消防ポンプ、消防用水の概要】").named("Label1_4").keepsHeight()},
          {field("Gai1")},
          {field("Gai2")},
          {field("Gai3")},
          {fixed("【その他必要な事項】").named("Label1_5").keepsHeight()},
          {field("Sonota1")}}},
    };
    return all;
}

} // namespace

const FieldTable& P_BoukaForm::fields()
{
    // Built on the first call and then shared by every window of this sheet.
    static const FieldTable table = makeFields();
    return table;
}

P_BoukaForm::P_BoukaForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_BoukaForm"), QStringLiteral("防火対象物に関する項目"), parent)
{
    setFixedClientSize(ClientWidthTwips, ClientHeightTwips);
    setFont(JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    buildWindow();
    bindSheet(QStringLiteral("BOUKA"), fields());
    chainTabOrder();
    binder()->widget(QStringLiteral("Tel1"))->setFocus(Qt::OtherFocusReason);
    loadSheet();
}

void P_BoukaForm::buildWindow()
{
    // fillPage lets the single frame take the whole body.
    setOuterMeasures(QMargins(6, 4, 6, 6), 6);
    LayoutStyle style;
    style.pageMargins = {};
    style.frameMargins = QMargins(8, 4, 8, 6);
    style.lineSpacing = 3;
    style.fillPage = true;
    LayoutBuilder(fields(), style).build(frames(), {body()});

    setButtonSize(true);
}

void P_BoukaForm::chainTabOrder()
{
    // The chain is the bound boxes in table order, then OK, then apply; linking each pair in turn
    // gives eight boxes plus two buttons nine links.
    QList<QWidget*> chain = binder()->widgets();
    chain << okButton() << applyButton();
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
