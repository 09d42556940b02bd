#include "sheets/inspection/p_kanryouform.h"

#include "forms/layouttable.h"
#include "forms/recordbinder.h"
#include "platform/printer.h"

#include <QPushButton>
#include <QTabWidget>

using namespace forms;

namespace {

constexpr int ClientWidthTwips = 9960;
constexpr int ClientHeightTwips = 8070;
constexpr int LineHeight = 20; // pixels: one box
constexpr int ShortBox = 90;   // number boxes
constexpr int CountBox = 36;   // the interim inspection counts
constexpr int DateBox = 160;
constexpr int ProcessDateBox = 104; // the date of the specified process, beside the process
constexpr int TextBox = 260;
constexpr int Indent = 16;     // the captions that stand under the line above them

Field text(const char* column)
{
    return line(QString::fromLatin1(column)).imeOn();
}

Field count(const char* column)
{
    return line(QString::fromLatin1(column)).digits().centred().imeOff();
}

FieldTable makeFields()
{
    const QStringList kinds{"建築物", "建築物設備（昇降機）", "建築物設備（昇降機以外）", "工作物（昇降機）",
                            "工作物（法第88条第1項）", "工作物（法第88条第2項→完了検査のみ）"};
    FieldTable t;
    for (int i = 0; i < kinds.size(); ++i)
        t << check(QStringLiteral("Shin%1").arg(i + 1)).captioned(kinds[i]).enterPasses();
    // the numbers stand between 「第」 and 「号」: a warning names them by their heads
    t << line("Gou1").digits().right().imeOff().marks(on::Change | on::Click).captioned("検査の特例に係る認証番号")
      << text("Gou2").captioned("確認済証番号") << text("Day1") << text("Tan1") << text("Day2") << text("Day3") << text("Kou1")
      << text("Day4")
      << number("Men1").numericGrouped().formatted(QStringLiteral("#,###,##0.00"));
    // The inspection table: Enter runs down the left column of a block, then down its right.
    t << count("Kai1").enterGoesTo("Kai3") << count("Kai2").enterGoesTo("Kai4")
      << text("Kai3").enterGoesTo("Kai5") << text("Kai4").enterGoesTo("Kai6")
      << text("Kai5").enterGoesTo("Kai7") << text("Kai6").enterGoesTo("Kai8")
      << text("Kai7").enterGoesTo("Kai9") << text("Kai8").enterGoesTo("Kai10")
      << text("Kai9").enterGoesTo("Kai2") << text("Kai10").enterGoesTo("Kai11")
      << count("Kai11").enterGoesTo("Kai13") << count("Kai12").enterGoesTo("Kai14")
      << text("Kai13").enterGoesTo("Kai15") << text("Kai14").enterGoesTo("Kai16")
      << text("Kai15").enterGoesTo("Kai12") << text("Kai16").enterGoesTo("Bikou1")
      << text("Bikou1").enterStays();
    for (const char* c : {"Bikou2", "Bikou3", "Day5", "Bikou4"})
        t << text(c).onPage(1);
    t << text("Gai1").onPage(1).enterStays();
    // the inspection table's boxes stand in two columns under a line's label (the left one
    // between 「（第」 and 「回）」): a warning names the label and the column
    const QStringList heads{QStringLiteral("今回申請以前の中間検査の回"), QStringLiteral("今回申請以前の特定工程"),
                            QStringLiteral("中間検査合格証交付者"), QStringLiteral("中間検査合格証番号"),
                            QStringLiteral("交付年月日"), QStringLiteral("今回申請以降の中間検査の回"),
                            QStringLiteral("今回申請以降の特定工程"), QStringLiteral("特定工程工事終了予定年月日")};
    for (Field& f : t)
        if (f.column.startsWith(QLatin1String("Kai")) && f.caption.isEmpty())
            if (const int n = f.column.mid(3).toInt(); n >= 1 && n <= 16)
                f.caption = heads[(n - 1) / 2] + (n % 2 ? QStringLiteral("（左）") : QStringLiteral("（右）"));
    return t;
}

// The sheet's measures: boxes one line high, the texts beside them of their own height, a box
// and its texts a little apart; the last frame of a page takes the room left.
LayoutStyle sheetStyle()
{
    LayoutStyle s;
    s.lineHeight = LineHeight;
    s.textsOwnHeight = true;
    s.pageMargins = QMargins(4, 4, 4, 4);
    s.frameMargins = QMargins(8, 2, 8, 2);
    s.lineSpacing = 1;
    s.pieceSpacing = 3;
    s.columnSpacing = 6;
    s.fillPage = true;
    return s;
}

const QList<Frame>& frames()
{
    // The kinds: check boxes of their own height, the lines touching.
    LayoutStyle kinds = sheetStyle();
    kinds.lineHeight = 0;
    kinds.lineSpacing = 0;
    kinds.pieceSpacing = -1;
    kinds.columnSpacing = -1;
    // The second page: its lines further apart.
    LayoutStyle secondPage = sheetStyle();
    secondPage.frameMargins = QMargins(8, 6, 8, 6);
    secondPage.lineSpacing = 6;
    static const QList<Frame> all{
        Frame{"Frame1", "【検査を申請する建築物等】 　《建築物のみとなっています》", 0,
              {{field("Shin1"), field("Shin2"), field("Shin3")},
               {field("Shin4"), field("Shin5"), field("Shin6")}}}
            .inColumns({0, 0, 0})
            .measuredBy(kinds),
        // The work type has no field here; the certification number stands on its line.
        {"Frame2", "【申請する工事の概要】", 0,
         {{"【２．工事種別】",
           {cell({stretch(), fixed("【ハ．建築基準法第６８条の２０第２項の検査の特例に係る認証番号】"),
                  cell({fixed("第"), field("Gou1", ShortBox), fixed("号")})})
                .spaced(0)}},
          {"【３．確認済証番号】", {fixed("第"), field("Gou2", DateBox), fixed("号")}},
          {"【４．確認済証交付年月日】", {field("Day1", DateBox)}},
          {"【５．確認済証交付者】", {field("Tan1", TextBox)}},
          {"【６．工事着手年月日】", {field("Day2", DateBox)}},
          {"　　【工事完了予定年月日】", {field("Day3", DateBox), fixed("（中間検査申請時記入）")}},
          {"　　【指定特定工程】",
           {fixed("【特定工程】"), field("Kou1").takesRest(), gap(4), fixed("【指定特定工程工事終了年月日】"),
            field("Day4", ProcessDateBox)}},
          {"【８．検査対象床面積】", {field("Men1", ShortBox + 20), fixed("㎡")}}}},
        Frame{"Frame3", "【９．検査経過】", 0,
              {{fixed("【今回申請以前の中間検査】"), 
                cell({fixed("（第"), field("Kai1", CountBox), fixed("回）")}),
                cell({fixed("（第"), field("Kai2", CountBox), fixed("回）")})},
               {fixed("【イ．特定工程】"), field("Kai3"), field("Kai4")},
               {fixed("【ロ．中間検査合格証交付者】"), field("Kai5"), field("Kai6")},
               {fixed("【ハ．中間検査合格証番号】"), field("Kai7"), field("Kai8")},
               {fixed("【ニ．交付年月日】"), field("Kai9"), field("Kai10")},
               {fixed("【今回申請以降の中間検査】").indented(Indent), 
                cell({fixed("（第"), field("Kai11", CountBox), fixed("回）")}),
                cell({fixed("（第"), field("Kai12", CountBox), fixed("回）")})},
               {fixed("【特定工程】").indented(Indent), field("Kai13"), field("Kai14")},
               {fixed("【特定工程工事終了予定年月日】").indented(Indent), field("Kai15"), field("Kai16")},
               {fixed("【中間検査備考欄】").indented(Indent), field("Bikou1").spans(2)}}}
            .inColumns({0, 1, 1}),
        Frame{"Frame4", "【概要】", 1,
              {{fixed("【１０．確認以降の軽微な変更の概要】").spans(2)},
               {fixed("【イ．変更された設計図書の種類】").indented(Indent), field("Bikou2")},
               {fixed("【ロ．変更の概要】").indented(Indent), field("Bikou3")},
               {fixed("【７．工事完了年月日】"), field("Day5", DateBox)},
               {fixed("【完了検査備考欄】").indented(Indent), field("Bikou4")},
               {fixed("【計画変更の概要】").indented(Indent), field("Gai1")},
               {stretch()},
               {fixed("　このパネル内のデータは、完了検査専用データです").named("Label_Note").spans(2)}}}
            .inColumns()
            .measuredBy(secondPage),
    };
    return all;
}

} // namespace

const FieldTable& P_KanryouForm::fields()
{
    static const FieldTable table = makeFields();
    return table;
}

P_KanryouForm::P_KanryouForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_KanryouForm"), QStringLiteral("【検査を申請する建築物等】"), parent)
{
    setFixedClientSize(ClientWidthTwips, ClientHeightTwips);
    setFont(JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    buildWindow();
    bindSheet(QStringLiteral("KANRYOU"), fields());
    chainTabOrder();
    connect(m_tabs, &QTabWidget::currentChanged, this, &P_KanryouForm::pageChosen);
    binder()->widget(QStringLiteral("Gou1"))->setFocus(Qt::OtherFocusReason);
    if (!loadSheet()) {
        openNothing(); // told; the sheet does not open on a row it could not read
        return;
    }
    m_tabs->setCurrentIndex(0);
    forceKinds();
}

void P_KanryouForm::forceKinds()
{
    // Still loading: none of this counts as an edit, and the save compares it with the row.
    for (int i = 1; i <= 6; ++i)
        binder()->setValue(QStringLiteral("Shin%1").arg(i), i == 1 ? 1 : 0);
    for (int i = 2; i <= 6; ++i)
        binder()->widget(QStringLiteral("Shin%1").arg(i))->setEnabled(false);
}

void P_KanryouForm::pageChosen(int page)
{
    if (binder()->loading())
        return;
    if (QWidget* w = binder()->widget(page == 0 ? QStringLiteral("Gou1") : QStringLiteral("Bikou2")))
        w->setFocus(Qt::OtherFocusReason);
}

void P_KanryouForm::buildWindow()
{
    setOuterMeasures(QMargins(6, 4, 6, 6), 4);
    m_tabs = tabbedBody({QStringLiteral("第三面（中間／完了検査）"), QStringLiteral("第三面（完了検査専用）")});
    LayoutBuilder(fields(), sheetStyle()).build(frames(), m_tabs);

    applyButton()->setText(QStringLiteral("摘要"));
    setButtonSize(true);
}

void P_KanryouForm::chainTabOrder()
{
    QList<QWidget*> chain;
    for (const char* c : {"Gou1", "Gou2", "Day1", "Day2", "Day3", "Kou1", "Day4", "Men1", "Kai1", "Kai3",
                          "Kai5", "Kai7", "Kai9", "Kai11", "Kai13", "Kai15", "Bikou1", "Kai2", "Kai4",
                          "Kai6", "Kai8", "Kai10", "Kai12", "Kai14", "Kai16", "Bikou2", "Bikou3", "Day5",
                          "Bikou4", "Gai1", "Shin1", "Shin2", "Shin3", "Shin4", "Shin5", "Shin6", "Tan1"})
        chain << binder()->widget(QString::fromLatin1(c));
    chain << okButton() << applyButton();
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
