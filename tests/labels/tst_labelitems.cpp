// The five items of a label: snapping to the cell grid, the address widths, dragging with
// the mouse, the font dialog, and a layout stored with moved items and chosen fonts.
#include "labelfixture.h"

#include "platform/printer.h"

using namespace labeltest;
using labels::LabelModel;

namespace {

// Items are found by the object name kind_slot, so the postcode item of the second label is
// "POST_1".
QLabel* item(QWidget* w, const QString& kind, int slot)
{
    return child<QLabel>(w, QStringLiteral("%1_%2").arg(kind).arg(slot));
}

// A model of two columns and three rows, 60 mm labels, items where a layout puts them.
LabelModel sixLabels()
{
    LabelModel m;
    // Counts and geometry go in as the texts the boxes would hold: 2 columns, 3 rows, zero margins
    // and gaps, then label width and height.
    m.setCounts("2", "3");
    m.placeSlots({"0", "0", "0", "0", "0", "0", "60", "30"});
    m.placeItems();
    m.applyItemFonts();
    return m;
}

} // namespace

class TestLabelItems : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Prompt::reset();
        SetPrintTarget({false, QString()});
    }
    void cleanup() { WindowRegistry::closeAll(); }

    void releaseSnapsToTheNearestCell_data();
    void releaseSnapsToTheNearestCell();
    void addressWidthEndsBeforeTheEdge_data();
    void addressWidthEndsBeforeTheEdge();
    void addressWidthsAfterLoadAndDrop();
    void dragMovesTheHeldItemAndTheReleaseMovesAll();
    void pressAndReleaseSnapsWithoutMarking();
    void fontDialogGivesTheKindItsFont();
    void movedItemsAndFontsAreStored();
};

void TestLabelItems::releaseSnapsToTheNearestCell_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("cellX");
    QTest::addColumn<double>("snappedLeft");
    QTest::addColumn<int>("cellY");
    QTest::addColumn<double>("snappedTop");
    // Worked: 189 / 126 = 1.5, plus one for 1-based cells, gives 2.5; rounded to even that is cell
    // 2, whose left is (2 - 1) * 126 = 126. Likewise 315 / 126 + 1 = 3.5 becomes cell 4, left 378.
    QTest::newRow("2.5 to 2") << 189.0 << 0.0 << 2 << 126.0 << 1 << 0.0;
    QTest::newRow("3.5 to 4") << 315.0 << 0.0 << 4 << 378.0 << 1 << 0.0;
    // 500 / 239.7 + 1 is about 3.09, so row 3, whose top is 2 * 239.7 = 479.4, expected as 479.
    QTest::newRow("row 3") << 0.0 << 500.0 << 1 << 0.0 << 3 << 479.0;
}

void TestLabelItems::releaseSnapsToTheNearestCell()
{
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(int, cellX);
    QFETCH(double, snappedLeft);
    QFETCH(int, cellY);
    QFETCH(double, snappedTop);
    LabelModel m = sixLabels();
    // Only slot 4 is moved, yet the release must put the item's cell and position into every slot.
    m.items[labels::Corp][4].left = left;
    m.items[labels::Corp][4].top = top;
    m.releaseItem(labels::Corp, 4);
    // every label, also those a grown sheet shows later
    for (int s = 0; s < labels::SlotCount; ++s) {
        QCOMPARE(m.cellX[labels::Corp][s], cellX);
        QCOMPARE(m.cellY[labels::Corp][s], cellY);
        QCOMPARE(m.items[labels::Corp][s].left, snappedLeft);
        QCOMPARE(m.items[labels::Corp][s].top, snappedTop);
    }
}

void TestLabelItems::addressWidthEndsBeforeTheEdge_data()
{
    QTest::addColumn<double>("slotWidth");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("width");
    // Each width is the whole 126-twip cells that fit in the slot width less the left less 150
    // twips. So 3402 - 126 - 150 gives the 3126 below. Where 213 twips remain, 63 are left, half a
    // cell, which rounds to even 0. Less than 150 left, or a left past the width, gives 0.
    QTest::newRow("whole cells") << 3402.0 << 126.0 << 3150.0; // 3126 / 126 = 24.8 -> 25
    QTest::newRow("a cell and a half, to even") << 600.0 << 261.0 << 252.0; // 189 / 126 = 1.5 -> 2
    QTest::newRow("213 before the edge") << 3402.0 << 3189.0 << 0.0;
    QTest::newRow("near the edge") << 3402.0 << 3350.0 << 0.0;
    QTest::newRow("past the edge") << 3402.0 << 4000.0 << 0.0;
}

void TestLabelItems::addressWidthEndsBeforeTheEdge()
{
    QFETCH(double, slotWidth);
    QFETCH(double, left);
    QFETCH(double, width);
    QCOMPARE(LabelModel::addressWidth(slotWidth, left), width);
}

void TestLabelItems::addressWidthsAfterLoadAndDrop()
{
    LabelModel m = sixLabels();
    // Only slot 0's Addr2 cell changes. After placeItems, slot 3's Addr2 width still follows
    // Addr1's left until a drop.
    m.cellX[labels::Addr2][0] = 10;
    m.placeItems();
    m.applyItemFonts();
    // Both from Addr1's left (cell 2: 126).
    QCOMPARE(m.items[labels::Addr2][3].width, m.items[labels::Addr1][3].width);
    QCOMPARE(m.items[labels::Addr1][3].width, LabelModel::addressWidth(m.boxes[0].width, 126));
    // Dropped, Addr2 takes its own.
    m.releaseItem(labels::Addr2, 0);
    QCOMPARE(m.items[labels::Addr2][3].width, LabelModel::addressWidth(m.boxes[0].width, 9 * 126));
    // Dropped past the edge: width 0, nothing fails.
    m.items[labels::Addr1][2].left = m.boxes[2].width + 500;
    m.releaseItem(labels::Addr1, 2);
    QCOMPARE(m.items[labels::Addr1][5].width, 0.0);
}

void TestLabelItems::dragMovesTheHeldItemAndTheReleaseMovesAll()
{
    TestApp app;
    auto w = openLabels(app.ctx()); // 2 x 6, POST at cell (3, 2): 252, 239.7
    QLabel* held = item(w, "POST", 1);
    QLabel* other = item(w, "POST", 0);
    const QPoint otherAt = other->pos();
    // Pressing at (5, 5) and moving to (15, 25) is 10 and 20 pixels, at 15 twips a pixel. The left
    // becomes 252 + 150 = 402 and the top 239.7 + 300 = 539.7. On screen that is 402 / 15 = 26.8,
    // giving 27, and 539.7 / 15 = 35.98, giving 36.
    QTest::mousePress(held, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(held, QPoint(15, 25)); // 150 and 300 twips
    QCOMPARE(w->model().items[labels::Post][1].left, 402.0);
    QVERIFY(std::fabs(w->model().items[labels::Post][1].top - 539.7) < 1e-9);
    QCOMPARE(held->pos(), QPoint(27, 36));
    // While dragging, only the held item follows the mouse; the other slots move at the release.
    QCOMPARE(other->pos(), otherAt);
    QVERIFY(saveEnabled(w));
    // The release snaps: 402 / 126 + 1 is about 4.19, so cell 4, left 378. Then 539.7 / 239.7 + 1
    // is about 3.25, so row 3, top 479.4. On screen 378 / 15 = 25.2 gives 25, and 479.4 / 15 =
    // 31.96 gives 32.
    QTest::mouseRelease(held, Qt::LeftButton, {}, QPoint(5, 5));
    // every label, also those the sheet shows only when it grows
    for (int s = 0; s < labels::SlotCount; ++s) {
        QCOMPARE(item(w, "POST", s)->pos(), QPoint(25, 32)); // 378, 479
        QCOMPARE(w->model().cellX[labels::Post][s], 4);
        QCOMPARE(w->model().cellY[labels::Post][s], 3);
    }

    // Past the top-left corner it stops at 0, cell 1.
    QTest::mousePress(held, Qt::RightButton, {}, QPoint(2, 2));
    QTest::mouseMove(held, QPoint(-200, -200));
    QCOMPARE(w->model().items[labels::Post][1].left, 0.0);
    QCOMPARE(w->model().items[labels::Post][1].top, 0.0);
    QTest::mouseRelease(held, Qt::RightButton, {}, QPoint(2, 2));
    QCOMPARE(w->model().cellX[labels::Post][7], 1);
    QCOMPARE(item(w, "POST", 7)->pos(), QPoint(0, 0));
}

void TestLabelItems::pressAndReleaseSnapsWithoutMarking()
{
    TestApp app;
    // With ADR1X stored as 2, a press and release without a move must snap back onto cell 2 and
    // leave the window unmarked.
    db::Database("anotheroption").exec("UPDATE DMlabel SET ADR1X = 2 WHERE ID = 1");
    auto w = openLabels(app.ctx());
    click(w, "PosBtn"); // a click on a label now chooses where printing starts
    QLabel* addr = item(w, "Addr1", 3);
    QTest::mouseClick(addr, Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(!saveEnabled(w));
    // Slot 11 shows that every label kept the same cell.
    QCOMPARE(w->model().cellX[labels::Addr1][11], 2);
    // A click on an item does not choose its label.
    QCOMPARE(w->model().startSlot, 0);
    QVERIFY(w->model().slotSelected[0]);
}

void TestLabelItems::fontDialogGivesTheKindItsFont()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    Prompt::queueFont(QFont(QStringLiteral("ＭＳ 明朝"), 12));
    QTest::mouseDClick(item(w, "CORP", 4), Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(Prompt::askedDialogs().size(), 1);
    // Twelve labels come from the 2 x 6 layout. A font chosen on one label's item is given to that
    // kind in all of them.
    for (int s = 0; s < 12; ++s) {
        QLabel* corp = item(w, "CORP", s);
        QCOMPARE(corp->font().pointSizeF(), 12.0);
        QCOMPARE(corp->font().family(), QStringLiteral("ＭＳ 明朝"));
        // The height is 12 pt * 1.2 * 20 = 288 twips, and 288 / 15 = 19.2, giving 19 pixels.
        QCOMPARE(corp->height(), 19); // 288 twips
    }
    QCOMPARE(w->model().fonts[labels::Corp].name, QStringLiteral("ＭＳ 明朝"));
    QVERIFY(saveEnabled(w));

    // Cancel changes nothing.
    Prompt::reset();
    Prompt::queueAnswer(msg::Yes);
    child<QPushButton>(w, "SaveBtn")->click();
    QVERIFY(!saveEnabled(w));
    Prompt::queueFont(std::nullopt);
    QTest::mouseDClick(item(w, "POST", 0), Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(w->model().fonts[labels::Post].size, 10.0);
    QVERIFY(!saveEnabled(w));
}

void TestLabelItems::movedItemsAndFontsAreStored()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    QLabel* name = item(w, "NAMElb", 0);
    QTest::mousePress(name, Qt::LeftButton, {}, QPoint(5, 5));
    // Moving 17 and 32 pixels at 15 twips a pixel is 255 and 480 twips.
    QTest::mouseMove(name, QPoint(5 + 17, 5 + 32)); // 255, 480 twips further
    QTest::mouseRelease(name, Qt::LeftButton, {}, QPoint(5, 5));
    QFont chosen(QStringLiteral("ＭＳ Ｐゴシック"));
    chosen.setPointSizeF(10.5);
    Prompt::queueFont(chosen);
    QTest::mouseDClick(name, Qt::LeftButton, {}, QPoint(3, 3));
    const int cx = w->model().cellX[labels::Name][0];
    const int cy = w->model().cellY[labels::Name][0];
    QCOMPARE(cx, 7);
    QCOMPARE(cy, 9);
    // Yes answers the close's save question, so the move and the font are stored. QTRY_VERIFY
    // waits until the window pointer clears before reopening.
    Prompt::queueAnswer(msg::Yes);
    w->close();
    QTRY_VERIFY(!w);
    w = openLabels(app.ctx());
    // Slot 5 shows that the stored cell is applied to every label on load.
    QCOMPARE(w->model().cellX[labels::Name][5], 7);
    QCOMPARE(w->model().cellY[labels::Name][5], 9);
    QCOMPARE(w->model().fonts[labels::Name].size, 10.5);
    // 10.5 * 1.2 * 20 = 252 twips, and 252 / 15 = 16.8, giving 17. Cells 7 and 9 give (7 - 1) *
    // 126 = 756, and 756 / 15 = 50.4 gives 50. They also give (9 - 1) * 239.7 = 1917.6, and 1917.6
    // / 15 = 127.84 gives 128.
    QCOMPARE(item(w, "NAMElb", 5)->height(), 17); // 252 twips
    QCOMPARE(item(w, "NAMElb", 5)->pos(), QPoint(50, 128)); // 756, 1917.6
}

QTEST_MAIN(TestLabelItems)
#include "tst_labelitems.moc"
