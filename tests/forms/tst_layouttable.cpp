// The layout builder: the controls are made as the field table says and named for the
// binder, the captions of all frames share one column, the design's places are kept, and a
// layout that names what the window lacks stops at once.
#include "forms/layouttable.h"
#include "forms/recordbinder.h"
#include "platform/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <stdexcept>

using namespace forms;

namespace {

FieldTable sample()
{
    return {line("Name").imeOn(), number("Width"), combo("Kind"), check("Tick").captioned("印"),
            line("Note").onPage(1)};
}

QList<Frame> twoFrames()
{
    return {
        {"FrameA", "【甲】", 0,
         {{"【名前】", {field("Name")}},
          {"【とても長い見出しの行】", {field("Width", 80), fixed("ｍ").named("Unit"), field("Tick")}}}},
        {"FrameB", "【乙】", 0, {{"【種類】", {field("Kind", 120), button("PickBtn", "選択", 60)}}}},
        {"FrameC", "【丙】", 1, {{field("Note"), slot("Spin")}}},
    };
}

} // namespace

class LayoutTableTest : public QObject {
    Q_OBJECT
private slots:
    void framesAndLinesMakeNamedControls();
    void placedPiecesStandWhereTheDesignPutsThem();
    void cellsInColumnsAndFramesKeepTheirOwnMeasures();
    void aLayoutNamingWhatTheWindowLacksStops();
};

void LayoutTableTest::framesAndLinesMakeNamedControls()
{
    QWidget window;
    window.resize(600, 400);
    auto* tabs = new QTabWidget(&window);
    tabs->resize(600, 400);
    tabs->addTab(new QWidget, "1");
    tabs->addTab(new QWidget, "2");
    int made = 0;
    LayoutBuilder builder(sample());
    builder.provide("Spin", [&made] {
        ++made;
        return new QLineEdit;
    });
    QCOMPARE(made, 0); // made when the build reaches it
    builder.build(twoFrames(), tabs);
    QCOMPARE(made, 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Every control as the table says, found by its name the way the binder finds it.
    QVERIFY(window.findChild<QLineEdit*>("Name"));
    QVERIFY(window.findChild<QComboBox*>("Kind"));
    QCOMPARE(window.findChild<QCheckBox*>("Tick")->text(), QStringLiteral("印"));
    QCOMPARE(window.findChild<QPushButton*>("PickBtn")->text(), QStringLiteral("選択"));
    QCOMPARE(builder.widgetAs<QLabel>("Unit")->text(), QStringLiteral("ｍ"));
    QCOMPARE(builder.widget("Spin")->objectName(), QStringLiteral("Spin"));
    QCOMPARE(builder.widgetAs<QGroupBox>("FrameC")->parentWidget(), tabs->widget(1));
    QVERIFY(tabs->widget(1)->isAncestorOf(builder.widget("Note")));

    // A fixed width holds; a field without one takes the rest of its line; all lines one height.
    QWidget* width = builder.widget("Width");
    QCOMPARE(width->width(), 80);
    QCOMPARE(width->height(), LayoutStyle().lineHeight);
    QVERIFY(builder.widget("Name")->width() > 300);
    // The captions of both frames share one column: the boxes start at one left edge.
    const auto left = [&](const char* name) {
        QWidget* w = builder.widget(name);
        return w->mapTo(&window, QPoint(0, 0)).x();
    };
    QCOMPARE(left("Name"), left("Kind"));
    QCOMPARE(left("Width"), left("Kind"));
    QVERIFY(left("Kind") > builder.widget("Label_Width")->mapTo(&window, QPoint(0, 0)).x()
                               + builder.widget("Label_Width")->fontMetrics().horizontalAdvance(
                                   QStringLiteral("【とても長い見出しの行】")));
    // A check box takes only its own room, after the unit.
    QVERIFY(left("Tick") > left("Unit"));
    QVERIFY(builder.widget("Tick")->width() < 100);
}

void LayoutTableTest::placedPiecesStandWhereTheDesignPutsThem()
{
    QWidget page;
    LayoutBuilder builder(sample());
    builder.build({Frame{"Frame7", "自社情報", 0,
                         {{caption("Tick").at(120, 330, 960, 300), field("Name").at(1200, 300, 5400, 300)}}}
                       .at(120, 60, 6780, 3360)},
                  {&page});
    QCOMPARE(builder.widget("Frame7")->geometry(),
             QRect(twips::toPixels(120), twips::toPixels(60), twips::toPixels(6780), twips::toPixels(3360)));
    QCOMPARE(builder.widget("Name")->geometry(),
             QRect(twips::toPixels(1200), twips::toPixels(300), twips::toPixels(5400), twips::toPixels(300)));
    QCOMPARE(builder.widgetAs<QLabel>("Label_Tick")->text(), QStringLiteral("印"));
}

void LayoutTableTest::cellsInColumnsAndFramesKeepTheirOwnMeasures()
{
    QWidget window;
    window.resize(600, 400);
    auto* tabs = new QTabWidget(&window);
    tabs->resize(600, 400);
    tabs->addTab(new QWidget, "1");
    tabs->addTab(new QWidget, "2");
    FieldTable fields = sample();
    for (int k = 1; k <= 4; ++k)
        fields << check(QStringLiteral("A%1").arg(k)).captioned(QStringLiteral("選択肢%1").arg(k));
    LayoutStyle own;
    own.lineHeight = 0;
    own.pageMargins = QMargins(10, 10, 10, 10);
    own.fillPage = true;
    LayoutStyle tight = own;
    tight.columnSpacing = 1;
    tight.lineSpacing = 1;
    // A grid of boxes in a cell under a heading, in a column kept 40 pixels wide; a field
    // at the right of its cell.
    const Piece boxes = cell({field("A1"), field("A2"), field("A3"), field("A4")}).inColumns(2).measured(tight);
    LayoutBuilder builder(fields);
    builder.build({Frame{"FrameA", "【甲】", 0,
                         {{fixed("見出し").named("Head"), gap(40),
                           cell({fixed("上").named("Above"), boxes}).inColumns(1)},
                          {fixed("番号"), gap(0), field("Name", 80).aligned(Qt::AlignRight)}}}
                       .inColumns()
                       .measured(own),
                   Frame{"FrameB", "【乙】", 1, {{field("Width")}}}},
                  tabs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    tabs->setCurrentIndex(1);
    QTRY_VERIFY(builder.widget("FrameB")->isVisible());

    const auto at = [&](const char* name) { return builder.widget(name)->geometry(); };
    QCOMPARE(at("A2").top(), at("A1").top());
    QCOMPARE(at("A2").left(), at("A1").right() + 1 + tight.columnSpacing);
    QCOMPARE(at("A3").left(), at("A1").left());
    QCOMPARE(at("A3").top(), at("A1").bottom() + 1 + tight.lineSpacing);
    QCOMPARE(at("Above").left(), at("A1").left());
    QVERIFY(at("Above").bottom() < at("A1").top());
    QVERIFY(at("A1").left() - at("Head").right() > 40); // the column and a spacing
    QCOMPARE(at("Name").width(), 80);
    QCOMPARE(at("Name").right(), at("Above").right()); // the right edge of the column
    // The frame with its own measures fills its page within its margins; the other keeps
    // the build's: at the top of its page, as high as it needs.
    QCOMPARE(at("FrameA"), tabs->widget(0)->rect().marginsRemoved(own.pageMargins));
    QCOMPARE(at("FrameB").topLeft(), QPoint(LayoutStyle().pageMargins.left(), LayoutStyle().pageMargins.top()));
    QVERIFY(at("FrameB").height() < tabs->widget(1)->height() / 2);
}

void LayoutTableTest::aLayoutNamingWhatTheWindowLacksStops()
{
    QWidget page;
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             LayoutBuilder(sample()).build({{"F", "F", 0, {{field("Missing")}}}}, {&page}));
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             LayoutBuilder(sample()).build({{"F", "F", 0, {{slot("Nothing")}}}}, {&page}));
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             LayoutBuilder(sample()).build({{"F", "F", 3, {{field("Name")}}}}, {&page}));
}

QTEST_MAIN(LayoutTableTest)
#include "tst_layouttable.moc"
