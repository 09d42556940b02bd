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
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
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
    void aLineThatFillsTakesTheHeightLeft();
    void followingPiecesKeepToTheEdges();
    void columnsOfAPageAndAFrameInAFrame();
    void aGridWithinACellKeepsColumnsOfItsOwn();
    void aGridKeepsItsOwnMeasures();
    void aLayoutNamingWhatTheWindowLacksStops();
    void framesKeepTheirOwnMeasuresAndCellsNest();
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

void LayoutTableTest::aLineThatFillsTakesTheHeightLeft()
{
    // Frames without box on one page, one under the other: the search boxes with their
    // button at the side, the list that takes the height left and the buttons under it, a
    // status line at the bottom.
    QWidget page;
    page.resize(400, 300);
    auto* list = new QListWidget;
    LayoutBuilder builder(sample(), LayoutStyle::platform());
    builder.provide("List", list);
    builder.build({Frame{{}, {}, 0, {{fixed("名前"), field("Name")}, {fixed("種類"), field("Kind")}}}
                       .inColumns()
                       .withSide({button("Go", "検索")}),
                   Frame{{}, {}, 0, {Line{slot("List").shares()}.fills(), {stretch(), button("Ok", "OK").pressedByEnter().pointing()}}}
                       .takesRoom(),
                   {{}, {}, 0, {{fixed("状態").named("State")}}}},
                  {&page});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const auto rect = [&](const char* name) {
        QWidget* w = builder.widget(name);
        return QRect(w->mapTo(&page, QPoint()), w->size());
    };
    QVERIFY(rect("Go").left() > rect("Name").right());
    QVERIFY(rect("List").top() > rect("Kind").bottom());
    QVERIFY(list->width() > 350);
    QVERIFY(rect("Ok").top() > rect("List").bottom());
    QVERIFY(rect("State").top() > rect("Ok").bottom());
    QVERIFY(rect("State").bottom() > page.height() - 20);
    const int before = list->height();
    page.resize(400, 500);
    QTRY_COMPARE(list->height(), before + 200);
    QVERIFY(rect("State").bottom() > page.height() - 20);
    // the Tab order follows the table, the side's button after the boxes
    QStringList order;
    for (QWidget* w = page.nextInFocusChain(); w != &page; w = w->nextInFocusChain())
        if (builder.widget(w->objectName()) == w && (w->focusPolicy() & Qt::TabFocus)
            && !order.contains(w->objectName()))
            order << w->objectName();
    QCOMPARE(order, QStringList({"Name", "Kind", "Go", "List", "Ok"}));
    // Enter presses only the button the table says it presses
    QVERIFY(!builder.widgetAs<QPushButton>("Go")->autoDefault());
    QVERIFY(builder.widgetAs<QPushButton>("Ok")->autoDefault());
    QCOMPARE(builder.widget("Ok")->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(builder.widget("Go")->cursor().shape(), Qt::ArrowCursor);
}

void LayoutTableTest::followingPiecesKeepToTheEdges()
{
    QWidget window;
    window.resize(twips::toPixels(6000), twips::toPixels(4500));
    auto* bar = new QStatusBar;
    LayoutBuilder builder(sample());
    builder.provide("Bar", bar);
    builder.build({{{}, {}, 0,
                    {{field("Name").at(120, 120, -230, 1500).follows(),
                      button("Ok", "OK").at(-1065, -495, 795, 375).follows(), slot("Bar").docksBottom()}}}},
                  {&window});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QSize size : {QSize(400, 300), QSize(613, 457)}) {
        window.resize(size);
        const int barHeight = bar->sizeHint().height();
        QTRY_COMPARE(bar->geometry(), QRect(0, size.height() - barHeight, size.width(), barHeight));
        const int w = int(twips::fromPixels(size.width()));
        const int room = int(twips::fromPixels(size.height() - barHeight));
        QCOMPARE(builder.widget("Name")->geometry(),
                 QRect(twips::toPixels(120), twips::toPixels(120), twips::toPixels(w - 350), twips::toPixels(1500)));
        QCOMPARE(builder.widget("Ok")->geometry(), QRect(twips::toPixels(w - 1065), twips::toPixels(room - 495),
                                                         twips::toPixels(795), twips::toPixels(375)));
    }
}

void LayoutTableTest::columnsOfAPageAndAFrameInAFrame()
{
    QWidget page;
    page.resize(600, 300);
    LayoutBuilder builder(sample());
    auto* spin = new QLineEdit;
    spin->setFixedWidth(40);
    builder.provide("List", new QLineEdit).provide("Spin", spin);
    LayoutStyle apart;
    apart.lineSpacing = 7;
    builder.build({Frame{{}, {}, 0, {{field("Name", 80)}, {slot("List")}, {stretch()}}}.measuredBy(apart).takesRoom(),
                   Frame{"FrameA", "甲", 0,
                         {{caption("Kind"), field("Kind"), slot("FrameIn").spansRows(2)},
                          {caption("Width"), field("Width")}}}
                       .inColumn(1)
                       .inColumns(),
                   Frame{"FrameIn", "内", 0, {{fixed("1").named("Count").takesRest(), slot("Spin")}}},
                   Frame{"FrameB", "乙", 0, {{field("Tick")}}}.inColumn(1).takesRoom()},
                  {&page});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto rect = [&](const char* name) {
        QWidget* w = builder.widget(name);
        return QRect(w->mapTo(&page, QPoint()), w->size());
    };

    // The frame without a box stands in the first column, its lines as far apart as it says
    // and at its top: the line of a stretch alone takes the height left.
    QCOMPARE(rect("Name").left(), 4);
    QCOMPARE(rect("List").top() - rect("Name").bottom() - 1, 7);
    QCOMPARE(rect("Name").top(), 2);
    // The last column takes the width, the frame that takes the room its height.
    QVERIFY(rect("FrameA").left() > rect("List").right());
    QCOMPARE(rect("FrameA").right(), page.width() - 5);
    QCOMPARE(rect("FrameB").bottom(), page.height() - 3);
    QVERIFY(rect("FrameA").bottom() < rect("FrameB").top());

    // A frame that a slot names stands in that slot, over the two lines it spans.
    QCOMPARE(builder.widget("FrameIn")->parentWidget(), builder.widget("FrameA"));
    QVERIFY(rect("FrameIn").top() <= rect("Kind").top());
    QVERIFY(rect("FrameIn").bottom() >= rect("Width").bottom());
    // Its text takes the room left: the control after it stands at the frame's right.
    QCOMPARE(rect("Spin").right(), rect("FrameIn").left() + builder.widget("FrameIn")->contentsRect().right() - 6);
    QCOMPARE(rect("Count").right() + 5, rect("Spin").left());
}

void LayoutTableTest::aGridWithinACellKeepsColumnsOfItsOwn()
{
    // A frame in columns filling its page, a wide caption in its first column, then 12
    // pixels between its lines, then a grid of its own under it, two of its columns 20 apart.
    QWidget page;
    page.resize(500, 400);
    LayoutStyle style;
    style.lineSpacing = 3;
    LayoutBuilder builder(sample(), style);
    builder.build({Frame{"F", {}, 0,
                         {{fixed("【とても長い見出しの行】").named("Wide"), field("Name")},
                          {gap(12)},
                          {grid({{fixed("甲").named("Short"), field("Width"), gap(20),
                                  button("PickBtn", "選択").tall(30), field("Kind")}},
                                {0, 1, 0, 0, 1})
                               .spans(2)}}}
                       .inColumns()
                       .fillsPage()},
                  {&page});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    const auto rect = [&](const char* name) {
        QWidget* w = builder.widget(name);
        return QRect(w->mapTo(&page, QPoint(0, 0)), w->size());
    };
    QCOMPARE(builder.widget("F")->height(), page.height() - style.pageMargins.top() - style.pageMargins.bottom());
    QVERIFY(rect("Width").left() < rect("Name").left()); // not the frame's columns
    QCOMPARE(rect("PickBtn").left() - rect("Width").right() - 1, 20 + style.pieceSpacing); // no spacing of its own
    QCOMPARE(rect("PickBtn").height(), 30);
    QCOMPARE(rect("PickBtn").top() - rect("Name").bottom() - 1, 12 + style.lineSpacing);
}

void LayoutTableTest::aGridKeepsItsOwnMeasures()
{
    QWidget page;
    page.resize(500, 300);
    FieldTable fields = sample();
    for (int k = 1; k <= 4; ++k)
        fields << check(QStringLiteral("A%1").arg(k)).captioned(QStringLiteral("選択肢%1").arg(k));
    LayoutStyle tight;
    tight.lineHeight = 0;
    tight.pieceSpacing = 1;
    tight.lineSpacing = 1;
    // Boxes two to a line, a pixel apart, inside a grid of their own; the line after them
    // keeps the build's measures again.
    LayoutBuilder builder(fields);
    builder.build({Frame{"FrameA", "【甲】", 0,
                         {{grid({{field("A1"), field("A2")}, {field("A3"), field("A4")}}, {0, 0})
                               .measuredBy(tight)},
                          {cell({field("Width", 80), fixed("ｍ").named("Unit")})}}}
                       .inColumns()},
                  {&page});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    const auto at = [&](const char* name) { return builder.widget(name)->geometry(); };
    QCOMPARE(at("A2").left(), at("A1").right() + 1 + tight.pieceSpacing);
    QCOMPARE(at("A3").top(), at("A1").bottom() + 1 + tight.lineSpacing);
    QCOMPARE(at("A1").height(), builder.widget("A1")->sizeHint().height()); // its own height
    QCOMPARE(at("Unit").left(), at("Width").right() + 1 + LayoutStyle().pieceSpacing);
    QCOMPARE(at("Width").height(), LayoutStyle().lineHeight);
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

void LayoutTableTest::framesKeepTheirOwnMeasuresAndCellsNest()
{
    QWidget page;
    page.resize(500, 300);
    LayoutStyle style;
    style.fillPage = true;
    LayoutStyle wide = style;
    wide.frameMargins = QMargins(20, 10, 20, 10);
    LayoutBuilder builder(sample(), style);
    builder.build(
        {{"FrameA", "【甲】", 0,
          {{"【名前】",
            {cell({stretch(), fixed("右へ").named("Right"),
                   cell({fixed("第").named("Before"), field("Width", 60), fixed("号").named("After")}).spaced(1)})
                 .spaced(0)}},
           {"【種類】", {field("Kind", 120)}}}},
         Frame{"FrameB", "【乙】", 0,
               {{fixed("左").named("Left"), field("Name")}, {stretch()}, {fixed("下端").named("Bottom").spans(2)}}}
             .inColumns()
             .measuredBy(wide)},
        {&page});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const auto right = [&](const char* name) {
        QWidget* w = builder.widget(name);
        return w->x() + w->width();
    };

    // A cell inside a cell packs its pieces at its own spacing: the stretch before them
    // pushes them all to the frame's right edge.
    QWidget* frameA = builder.widget("FrameA");
    const QRect insideA = frameA->contentsRect();
    QCOMPARE(right("After"), insideA.x() + insideA.width() - style.frameMargins.right());
    QCOMPARE(right("Width") + 1, builder.widget("After")->x());
    QCOMPARE(right("Before") + 1, builder.widget("Width")->x());
    QCOMPARE(right("Right"), builder.widget("Before")->x());
    // Each frame keeps to its measures; a line of a stretch alone takes the frame's room.
    QWidget* frameB = builder.widget("FrameB");
    const QRect insideB = frameB->contentsRect();
    QCOMPARE(builder.widget("Label_Kind")->x(), insideA.x() + style.frameMargins.left());
    QCOMPARE(builder.widget("Left")->x(), insideB.x() + wide.frameMargins.left());
    QVERIFY(frameB->height() > 100);
    QCOMPARE(builder.widget("Bottom")->y() + builder.widget("Bottom")->height(),
             insideB.y() + insideB.height() - wide.frameMargins.bottom());
}

QTEST_MAIN(LayoutTableTest)
#include "tst_layouttable.moc"
