#include "sheets/inspection/p_kanryouform.h"

#include "forms/recordbinder.h"
#include "platform/printer.h"
#include "platform/twips.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace forms;

namespace {

constexpr int ClientWidthTwips = 9960;
constexpr int ClientHeightTwips = 8070;
constexpr int ButtonWidthTwips = 975;
constexpr int ButtonHeightTwips = 375;
constexpr int LineHeight = 20; // pixels: one box
constexpr int ShortBox = 90;   // number boxes
constexpr int CountBox = 36;   // the interim inspection counts
constexpr int DateBox = 160;
constexpr int ProcessBox = 104; // the two boxes of the specified process's line
constexpr int TextBox = 260;
constexpr int Indent = 16;     // the indented labels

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
    t << line("Gou1").digits().right().imeOff().marks(on::Change | on::Click)
      << text("Gou2") << text("Day1") << text("Tan1") << text("Day2") << text("Day3") << text("Kou1")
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
    return t;
}

QLabel* caption(const QString& text, QWidget* parent, int indent = 0)
{
    auto* l = new QLabel(text, parent);
    l->setIndent(indent);
    return l;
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
    if (auto* outer = qobject_cast<QBoxLayout*>(layout())) {
        outer->setContentsMargins(6, 4, 6, 6);
        outer->setSpacing(4);
    }
    m_tabs = tabbedBody({QStringLiteral("第三面（中間／完了検査）"), QStringLiteral("第三面（完了検査専用）")});
    pageColumns(m_tabs, QMargins(4, 4, 4, 4)).first()->setSpacing(2);
    QWidget* first = m_tabs->widget(0);
    buildKinds(first);
    buildOutline(first);
    buildCourse(first);
    buildCompletion(m_tabs->widget(1));

    applyButton()->setText(QStringLiteral("摘要"));
    setButtonSize(ButtonWidthTwips, ButtonHeightTwips, true);
}

namespace {

QWidget* makeBox(const char* column, QWidget* parent, int width)
{
    QWidget* w = RecordBinder::createWidget(*findField(P_KanryouForm::fields(), QString::fromLatin1(column)), parent);
    w->setFixedHeight(LineHeight);
    if (width > 0)
        w->setFixedWidth(width);
    return w;
}

// "第" box "号", "（第" box "回）", box "㎡" ...: a box between two short texts.
QHBoxLayout* framed(QWidget* parent, const QString& before, QWidget* box, const QString& after,
                    bool stretch = true)
{
    auto* h = new QHBoxLayout;
    h->setSpacing(3);
    if (!before.isEmpty())
        h->addWidget(new QLabel(before, parent));
    h->addWidget(box);
    if (!after.isEmpty())
        h->addWidget(new QLabel(after, parent));
    if (stretch)
        h->addStretch(1);
    return h;
}

// A frame of the page, named and titled, below the page's others, and the grid inside it.
QGridLayout* frameGrid(QWidget* page, const QString& title, const QString& name, const QMargins& margins)
{
    auto* frame = new QGroupBox(title, page);
    frame->setObjectName(name);
    page->layout()->addWidget(frame);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(margins);
    return grid;
}

} // namespace

void P_KanryouForm::buildKinds(QWidget* page)
{
    QGridLayout* grid = frameGrid(page, QStringLiteral("【検査を申請する建築物等】 　《建築物のみとなっています》"),
                                  QStringLiteral("Frame1"), QMargins(8, 2, 8, 2));
    QWidget* frame = grid->parentWidget();
    grid->setVerticalSpacing(0);
    for (int i = 0; i < 6; ++i)
        grid->addWidget(RecordBinder::createWidget(fields().at(i), frame), i / 3, i % 3);
}

void P_KanryouForm::buildOutline(QWidget* page)
{
    QGridLayout* grid = frameGrid(page, QStringLiteral("【申請する工事の概要】"),
                                  QStringLiteral("Frame2"), QMargins(8, 2, 8, 2));
    QWidget* frame = grid->parentWidget();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    grid->setColumnStretch(1, 1);
    int row = 0;

    // The work type has no field here; the certification number stands on its line.
    grid->addWidget(caption(QStringLiteral("【２．工事種別】"), frame), row, 0);
    auto* certification = new QHBoxLayout;
    certification->addStretch(1);
    certification->addWidget(
        caption(QStringLiteral("【ハ．建築基準法第６８条の２０第２項の検査の特例に係る認証番号】"), frame));
    certification->addLayout(framed(frame, QStringLiteral("第"), makeBox("Gou1", frame, ShortBox),
                                    QStringLiteral("号"), false));
    grid->addLayout(certification, row++, 1);

    grid->addWidget(caption(QStringLiteral("【３．確認済証番号】"), frame), row, 0);
    grid->addLayout(framed(frame, QStringLiteral("第"), makeBox("Gou2", frame, DateBox), QStringLiteral("号")),
                    row++, 1);
    const struct {
        const char* label;
        const char* column;
        int width;
        const char* note;
    } lines[] = {
        {"【４．確認済証交付年月日】", "Day1", DateBox, ""},
        {"【５．確認済証交付者】", "Tan1", TextBox, ""},
        {"【６．工事着手年月日】", "Day2", DateBox, ""},
        {"　　【工事完了予定年月日】", "Day3", DateBox, "（中間検査申請時記入）"},
    };
    for (const auto& l : lines) {
        grid->addWidget(caption(QString::fromUtf8(l.label), frame), row, 0);
        grid->addLayout(framed(frame, {}, makeBox(l.column, frame, l.width), QString::fromUtf8(l.note)), row++, 1);
    }

    grid->addWidget(caption(QStringLiteral("　　【指定特定工程】"), frame), row, 0);
    auto* process = framed(frame, QStringLiteral("【特定工程】"), makeBox("Kou1", frame, ProcessBox), {}, false);
    process->addSpacing(4);
    process->addWidget(caption(QStringLiteral("【指定特定工程工事終了年月日】"), frame));
    process->addWidget(makeBox("Day4", frame, ProcessBox));
    process->addStretch(1);
    grid->addLayout(process, row++, 1);

    grid->addWidget(caption(QStringLiteral("【８．検査対象床面積】"), frame), row, 0);
    grid->addLayout(framed(frame, {}, makeBox("Men1", frame, ShortBox + 20), QStringLiteral("㎡")), row++, 1);
}

void P_KanryouForm::buildCourse(QWidget* page)
{
    QGridLayout* grid = frameGrid(page, QStringLiteral("【９．検査経過】"),
                                  QStringLiteral("Frame3"), QMargins(8, 2, 8, 2));
    QWidget* frame = grid->parentWidget();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    const struct {
        const char* label;
        const char* left;
        const char* right;
        bool count;
        bool indented;
    } rows[] = {
        {"【今回申請以前の中間検査】", "Kai1", "Kai2", true, false},
        {"【イ．特定工程】", "Kai3", "Kai4", false, false},
        {"【ロ．中間検査合格証交付者】", "Kai5", "Kai6", false, false},
        {"【ハ．中間検査合格証番号】", "Kai7", "Kai8", false, false},
        {"【ニ．交付年月日】", "Kai9", "Kai10", false, false},
        {"【今回申請以降の中間検査】", "Kai11", "Kai12", true, true},
        {"【特定工程】", "Kai13", "Kai14", false, true},
        {"【特定工程工事終了予定年月日】", "Kai15", "Kai16", false, true},
    };
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(caption(QString::fromUtf8(r.label), frame, r.indented ? Indent : 0), row, 0);
        int column = 1;
        for (const char* c : {r.left, r.right}) {
            if (r.count)
                grid->addLayout(framed(frame, QStringLiteral("（第"), makeBox(c, frame, CountBox),
                                       QStringLiteral("回）")),
                                row, column++);
            else
                grid->addWidget(makeBox(c, frame, 0), row, column++);
        }
        ++row;
    }
    grid->addWidget(caption(QStringLiteral("【中間検査備考欄】"), frame, Indent), row, 0);
    grid->addWidget(makeBox("Bikou1", frame, 0), row, 1, 1, 2);
}

void P_KanryouForm::buildCompletion(QWidget* page)
{
    QGridLayout* grid = frameGrid(page, QStringLiteral("【概要】"),
                                  QStringLiteral("Frame4"), QMargins(8, 6, 8, 6));
    QWidget* frame = grid->parentWidget();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    int row = 0;
    grid->addWidget(caption(QStringLiteral("【１０．確認以降の軽微な変更の概要】"), frame), row++, 0, 1, 2);
    const struct {
        const char* label;
        const char* column;
        bool indented;
        int width;
    } lines[] = {
        {"【イ．変更された設計図書の種類】", "Bikou2", true, 0},
        {"【ロ．変更の概要】", "Bikou3", true, 0},
        {"【７．工事完了年月日】", "Day5", false, DateBox},
        {"【完了検査備考欄】", "Bikou4", true, 0},
        {"【計画変更の概要】", "Gai1", true, 0},
    };
    for (const auto& l : lines) {
        grid->addWidget(caption(QString::fromUtf8(l.label), frame, l.indented ? Indent : 0), row, 0);
        if (l.width > 0)
            grid->addLayout(framed(frame, {}, makeBox(l.column, frame, l.width), {}), row++, 1);
        else
            grid->addWidget(makeBox(l.column, frame, 0), row++, 1);
    }
    grid->setRowStretch(row++, 1);
    auto* note = caption(QStringLiteral("　このパネル内のデータは、完了検査専用データです"), frame);
    note->setObjectName(QStringLiteral("Label_Note"));
    grid->addWidget(note, row, 0, 1, 2);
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
