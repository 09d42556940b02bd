// List-view helpers.
#include "support/testapp.h"

#include "forms/listhelpers.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr double T = 15.0; // twips per pixel

// A shown window with a text box and a report-view list of `rows` items.
struct ListWindow {
    QWidget window;
    QLineEdit* other = nullptr;
    QTreeWidget* list = nullptr;

    explicit ListWindow(int rows, QAbstractItemView::ScrollMode mode = QAbstractItemView::ScrollPerItem)
    {
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        list = new QTreeWidget(&window);
        list->setColumnCount(3);
        list->setHeaderLabels({"ID", "名前", "電話"});
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setVerticalScrollMode(mode);
        list->setFixedSize(300, 200);
        for (int i = 1; i <= rows; ++i)
            list->addTopLevelItem(new QTreeWidgetItem({QString::number(i), "名前", "03"}));
        if (rows > 0)
            list->setCurrentItem(list->topLevelItem(0));
        layout->addWidget(other);
        layout->addWidget(list);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        other->setFocus();
    }

    // The centre of item `index` (1-based) in the list's own coordinates, in pixels.
    QPoint centreOf(int index) const
    {
        const QRect r = list->visualItemRect(list->topLevelItem(index - 1));
        return list->viewport()->mapTo(list, r.center());
    }
    // The 1-based index of the first visible item.
    int firstVisible() const
    {
        const QModelIndex idx = list->indexAt(QPoint(1, 1));
        return idx.isValid() ? idx.row() + 1 : 0;
    }
    // Scrolls so that item `index` is the first visible one.
    void showAtTop(int index)
    {
        list->scrollToItem(list->topLevelItem(index - 1), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
    }
};

} // namespace

class ListHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void rowAtOnEmptyList();
    void rowAt();
    void rowAtBorderCoordinates();
    void rowAtScrolledList();
    void itemGeometry();
    void scrollToItem_data();
    void scrollToItem();
    void scrollToItemAlreadyAtTop();
    void scrollLines_data();
    void scrollLines();
    void scrollLinesZeroDoesNothing();
    void scrollLinesNegativeAndInvalid();
    void fittedColumnsEndWithTheirList();
};

void ListHelpersTest::rowAtOnEmptyList()
{
    ListWindow w(0);
    QCOMPARE(ListViewRowAt(w.list, 30 * T, 50 * T), -1L);
    QCOMPARE(ListViewRowAt(nullptr, 30 * T, 50 * T), -1L);
    QCOMPARE(ListSelectedIndex(w.list), 0);
    QCOMPARE(ListItemCount(w.list), 0);
}

void ListHelpersTest::rowAt()
{
    ListWindow w(3);
    // Rows 1 to 3 under their centres, in twips and in pixels.
    for (int i = 1; i <= 3; ++i) {
        const QPoint p = w.centreOf(i);
        QCOMPARE(ListViewRowAt(w.list, p.x() * T, p.y() * T), long(i));
        QCOMPARE(ListViewRowAt(w.list, p), long(i));
    }
    // The header band gives 0.
    const int headerY = w.list->header()->geometry().center().y();
    QCOMPARE(ListViewRowAt(w.list, 50 * T, headerY * T), 0L);
    // Below the last row: -1.
    const QPoint below = w.centreOf(3) + QPoint(0, 3 * w.list->visualItemRect(w.list->topLevelItem(2)).height());
    QCOMPARE(ListViewRowAt(w.list, below), -1L);
    // Outside the list: -1.
    QCOMPARE(ListViewRowAt(w.list, 50 * T, -30 * T), -1L);
    QCOMPARE(ListViewRowAt(w.list, 500 * T, w.centreOf(1).y() * T), -1L);
    // Beside the columns (over the frame at the left) the row at that height counts.
    QCOMPARE(ListViewRowAt(w.list, 1, w.centreOf(2).y() * T), 2L);
}

void ListHelpersTest::rowAtBorderCoordinates()
{
    ListWindow w(3);
    const double y = w.centreOf(1).y() * T;
    const double x = w.centreOf(1).x() * T;
    // x exactly 0 gives -1, one twip to the right gives the row.
    QCOMPARE(ListViewRowAt(w.list, 0, y), -1L);
    QCOMPARE(ListViewRowAt(w.list, 1, y), 1L);
    // x exactly Width − 105 gives -1.
    const double width = w.list->width() * T;
    QCOMPARE(ListViewRowAt(w.list, width - 105, y), -1L);
    // y exactly 240 gives -1; y exactly Height − 165 − row height gives -1.
    QCOMPARE(ListViewRowAt(w.list, x, 240), -1L);
    const double h = ListItemHeight(w.list, 1);
    QCOMPARE(ListViewRowAt(w.list, x, w.list->height() * T - 165 - h), -1L);
}

void ListHelpersTest::rowAtScrolledList()
{
    ListWindow w(50);
    w.showAtTop(11);
    QCOMPARE(w.firstVisible(), 11);
    // The first visible row is item 11, not line 1.
    QCOMPARE(ListViewRowAt(w.list, w.centreOf(11)), 11L);
    QCOMPARE(ListViewRowAt(w.list, w.centreOf(12)), 12L);
}

void ListHelpersTest::itemGeometry()
{
    ListWindow w(50);
    const double h = ListItemHeight(w.list, 1);
    QVERIFY(h > 0);
    QCOMPARE(ListItemTop(w.list, 1), 0.0);
    QCOMPARE(ListItemTop(w.list, 3), 2 * h);
    w.showAtTop(5);
    QCOMPARE(ListItemTop(w.list, 5), 0.0);
    QCOMPARE(ListItemTop(w.list, 3), -2 * h);
    QCOMPARE(ListItemTop(w.list, 99), 0.0);
    QCOMPARE(ListSelectedIndex(w.list), 1);
    w.list->setCurrentItem(w.list->topLevelItem(6));
    QCOMPARE(ListSelectedIndex(w.list), 7);
    QCOMPARE(ListItemCount(w.list), 50);
}

void ListHelpersTest::scrollToItem_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expectedTop");
    for (int mode : {int(QAbstractItemView::ScrollPerItem), int(QAbstractItemView::ScrollPerPixel)}) {
        const char* m = mode == QAbstractItemView::ScrollPerItem ? "per item" : "per pixel";
        // An item above the visible rows comes to the top.
        QTest::addRow("%s: above", m) << mode << 20 << 15 << 15;
        // An item below the visible rows is never reached: the list ends at its top.
        QTest::addRow("%s: below", m) << mode << 1 << 30 << 1;
        QTest::addRow("%s: index beyond the list", m) << mode << 20 << 99 << 1;
    }
}

void ListHelpersTest::scrollToItem()
{
    QFETCH(int, mode);
    QFETCH(int, top);
    QFETCH(int, index);
    QFETCH(int, expectedTop);
    ListWindow w(50, QAbstractItemView::ScrollMode(mode));
    w.showAtTop(top);
    QCOMPARE(w.firstVisible(), top);
    ScrollListViewToItem(w.list, index);
    QCOMPARE(w.firstVisible(), expectedTop);
    // The list is shown and painting again.
    QVERIFY(w.list->isVisible());
    QVERIFY(w.list->updatesEnabled());
    // The focus is not moved.
    QVERIFY(w.other->hasFocus());
}

void ListHelpersTest::scrollToItemAlreadyAtTop()
{
    // It scrolls one line up before it looks: an item at the top moves down and is never at
    // the top again, so the list ends at its own top after (items + 1) steps.
    ListWindow w(50);
    w.showAtTop(15);
    ScrollListViewToItem(w.list, 15);
    QCOMPARE(w.firstVisible(), 1);
    QCOMPARE(w.list->verticalScrollBar()->value(), 0);
    QVERIFY(w.list->updatesEnabled());
}

void ListHelpersTest::scrollLines_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("expectedTop");
    for (int mode : {int(QAbstractItemView::ScrollPerItem), int(QAbstractItemView::ScrollPerPixel)}) {
        const char* m = mode == QAbstractItemView::ScrollPerItem ? "per item" : "per pixel";
        // lines 3 sends four line steps; down when the item is not above the view.
        QTest::addRow("%s: 3 lines down", m) << mode << 1 << 1 << 3 << 5;
        QTest::addRow("%s: item below the view", m) << mode << 1 << 40 << 9 << 11;
        // Up when the item is above the visible rows.
        QTest::addRow("%s: 3 lines up", m) << mode << 20 << 10 << 3 << 16;
        // The scroll range bounds it.
        QTest::addRow("%s: past the end", m) << mode << 1 << 1 << 500 << 0;
    }
}

void ListHelpersTest::scrollLines()
{
    QFETCH(int, mode);
    QFETCH(int, top);
    QFETCH(int, index);
    QFETCH(int, lines);
    QFETCH(int, expectedTop);
    ListWindow w(50, QAbstractItemView::ScrollMode(mode));
    w.showAtTop(top);
    ScrollListViewLines(w.list, index, lines);
    if (expectedTop == 0) { // at the end of the list
        QCOMPARE(w.list->verticalScrollBar()->value(), w.list->verticalScrollBar()->maximum());
        QVERIFY(w.firstVisible() > 30);
    } else {
        QCOMPARE(w.firstVisible(), expectedTop);
    }
    QVERIFY(w.list->isVisible());
    QVERIFY(w.list->updatesEnabled());
    // The list has the focus.
    QTRY_VERIFY(w.list->hasFocus());
}

void ListHelpersTest::scrollLinesZeroDoesNothing()
{
    ListWindow w(50);
    w.showAtTop(10);
    ScrollListViewLines(w.list, 1, 0);
    QCOMPARE(w.firstVisible(), 10);
    QVERIFY(w.other->hasFocus()); // not even the focus
    QVERIFY(w.list->updatesEnabled());
}

void ListHelpersTest::scrollLinesNegativeAndInvalid()
{
    ListWindow w(50);
    w.showAtTop(10);
    // A negative count scrolls nothing but takes the focus like any other count.
    ScrollListViewLines(w.list, 10, -2);
    QCOMPARE(w.firstVisible(), 10);
    QTRY_VERIFY(w.list->hasFocus());
    // An index beyond the list does not fail; the list scrolls down.
    ScrollListViewLines(w.list, 99, 1);
    QCOMPARE(w.firstVisible(), 12);
    ScrollListViewLines(nullptr, 1, 3);
    ScrollListViewToItem(nullptr, 1);
    QVERIFY(w.list->isVisible());
}

// The last column gives up what the columns take beyond the room; the fitting goes with the
// heading it lives on, and with the list, while the window stays open and shown.
void ListHelpersTest::fittedColumnsEndWithTheirList()
{
    ListWindow w(3);
    QHeaderView* header = w.list->header();
    header->setStretchLastSection(false);
    header->resizeSection(0, 100);
    header->resizeSection(1, 100);
    header->resizeSection(2, 150);
    ColumnsFitTheList(w.list);
    const int room = w.list->viewport()->width();
    QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2), room);
    QCOMPARE(header->sectionSize(2), room - 200);

    // a heading put in its place: the old one goes with its fitting, the new one fits
    auto* other = new QHeaderView(Qt::Horizontal);
    other->setStretchLastSection(true);
    w.list->setHeader(other);
    ColumnsFitTheList(w.list);
    QTRY_COMPARE(other->sectionSize(0) + other->sectionSize(1) + other->sectionSize(2), room);

    // the list closed with the window shown
    QPointer<QTreeWidget> list = w.list;
    delete w.list;
    QVERIFY(!list);
    w.window.resize(w.window.width() + 20, w.window.height());
    QCoreApplication::processEvents();
}

QTEST_MAIN(ListHelpersTest)
#include "tst_listhelpers.moc"
