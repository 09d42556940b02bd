#include "sheets/fireprevention/p_boukaform.h"

#include "forms/recordbinder.h"
#include "platform/printer.h"
#include "platform/twips.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace forms;

namespace {

constexpr int ClientWidthTwips = 8760;
constexpr int ClientHeightTwips = 4470;
constexpr int ButtonWidthTwips = 975;
constexpr int ButtonHeightTwips = 375;
constexpr int LineHeight = 21;  // pixels: one box
constexpr int ShortBox = 230;   // the boxes beside their captions
constexpr int CountBox = 115;   // the number of employees, half as wide

FieldTable makeFields()
{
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

const char* const Captions[] = {
    "【電話番号】",
    "【使用開始年月日】",
    "【従業員数】",
    "【公開（従業）時間】",
    "【屋外消火栓、動力消防ポンプ、消防用水の概要】",
    "【その他必要な事項】",
};

} // namespace

const FieldTable& P_BoukaForm::fields()
{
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
    if (auto* outer = qobject_cast<QBoxLayout*>(layout())) {
        outer->setContentsMargins(6, 4, 6, 6);
        outer->setSpacing(6);
    }
    auto* bodyLayout = new QVBoxLayout(body());
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QGroupBox(QStringLiteral("【防火対象物】"), body());
    frame->setObjectName(QStringLiteral("Frame1"));
    bodyLayout->addWidget(frame);

    auto box = [&](const char* column, int width) {
        QWidget* w = RecordBinder::createWidget(*findField(fields(), QString::fromLatin1(column)), frame);
        w->setFixedHeight(LineHeight);
        if (width > 0)
            w->setFixedWidth(width);
        return w;
    };
    auto caption = [&](int index) {
        auto* l = new QLabel(QString::fromUtf8(Captions[index]), frame);
        l->setObjectName(QStringLiteral("Label1_%1").arg(index));
        return l;
    };

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(2, 1);
    // Four lines of a caption and a short box, the boxes at one left edge.
    const char* const shortBoxes[] = {"Tel1", "Day1", "Nin1", "Time1"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(caption(i), i, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        const bool count = i == 2;
        line->addWidget(box(shortBoxes[i], count ? CountBox : ShortBox));
        if (count) {
            auto* persons = new QLabel(QStringLiteral("人"), frame);
            persons->setObjectName(QStringLiteral("Label2"));
            line->addWidget(persons);
        }
        line->addStretch(1);
        grid->addLayout(line, i, 1, 1, 2);
    }
    // The outline in three lines, then the other matters, each across the frame.
    int row = 4;
    grid->addWidget(caption(4), row++, 0, 1, 3);
    for (const char* column : {"Gai1", "Gai2", "Gai3"})
        grid->addWidget(box(column, 0), row++, 0, 1, 3);
    grid->addWidget(caption(5), row++, 0, 1, 3);
    grid->addWidget(box("Sonota1", 0), row++, 0, 1, 3);
    grid->setRowStretch(row, 1);

    for (QPushButton* b : {okButton(), applyButton()}) {
        b->setFixedSize(twips::toPixels(ButtonWidthTwips), twips::toPixels(ButtonHeightTwips));
        b->setCursor(Qt::PointingHandCursor);
    }
}

void P_BoukaForm::chainTabOrder()
{
    QList<QWidget*> chain = binder()->widgets();
    chain << okButton() << applyButton();
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}
