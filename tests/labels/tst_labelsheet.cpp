// The label sheet on screen: the slots' places from the geometry, the boxes after an apply,
// the spin steps, Enter in the boxes, and the page with its scroll bars.
#include "labelfixture.h"

#include "platform/printer.h"

#include <QScrollBar>
#include <QStatusBar>

using namespace labeltest;
using labels::LabelModel;

namespace {

// Builds a model without any window: the counts are set first, then the eight millimetre strings
// are turned into slot boxes, so the boxes reflect both.
LabelModel placed(const QString& columns, const QString& rows, const std::array<QString, 8>& mm)
{
    LabelModel m;
    m.setCounts(columns, rows);
    m.placeSlots(mm);
    return m;
}

// Eight margin, gap and size strings, indexed by the labels constants. In twips (1440 to the inch,
// 25.4 mm to the inch), 5 mm is 283.46, 10 mm is 566.93, and a 60 by 30 mm label is 3401.57 by
// 1700.79. These are the figures the checks below expect.
const std::array<QString, 8> example{"10", "0", "5", "0", "2", "3", "60", "30"};

} // namespace

class TestLabelSheet : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. It clears the prompts recorded so far, so each test's Prompt::asked()
    // sees only its own. It also sets the print target to neither printer nor PDF.
    void init()
    {
        Prompt::reset();
        SetPrintTarget({false, QString()}); // no printer, no PDF
    }
    // Closes every window the test opened, so the next test starts with none.
    void cleanup() { WindowRegistry::closeAll(); }

    void slotsStandWhereTheGeometryPutsThem();
    void wholeMillimetresHalvesToEven_data();
    void wholeMillimetresHalvesToEven();
    void spinStepKeepsTheFraction_data();
    void spinStepKeepsTheFraction();
    void previewShowsTheModelAtFullSize();
    void boxesShowWhatWasApplied_data();
    void boxesShowWhatWasApplied();
    void countsAreClampedToTheSheet();
    void spinMarksButEnterDoesNot();
    void pageIsA4WithScrollStepsAndComesBackToItsCorner();
};

void TestLabelSheet::slotsStandWhereTheGeometryPutsThem()
{
    const LabelModel m = placed("3", "3", example);
    // Columns step by the unrounded pitch: 283.46 + 3401.57 + 170.08 (3 mm) gives 3855.12, and one
    // more step gives 7426.77.
    const double lefts[] = {283.46, 3855.12, 7426.77};
    // Rows after the first step in whole twips: 567 + 1701 + 113 (10, 30 and 2 mm rounded) gives
    // 2381, and 2381 + 1701 + 113 gives 4195. The first top keeps its fraction, 566.93.
    const double tops[] = {566.93, 2381, 4195};
    // Slots are numbered row by row, so s % 3 is the column and s / 3 the row. The QVERIFY2
    // messages print the actual value when a check fails.
    for (int s = 0; s < 9; ++s) {
        QVERIFY2(std::fabs(m.boxes[s].left - lefts[s % 3]) < 0.01, qPrintable(QString::number(m.boxes[s].left)));
        QVERIFY2(std::fabs(m.boxes[s].top - tops[s / 3]) < 0.01, qPrintable(QString::number(m.boxes[s].top)));
        QVERIFY(std::fabs(m.boxes[s].width - 3401.57) < 0.01);
        QVERIFY(std::fabs(m.boxes[s].height - 1700.79) < 0.01);
    }
    // The bottom and right margins move nothing.
    std::array<QString, 8> margins = example;
    margins[labels::Bottom] = "40";
    margins[labels::Right] = "37.5";
    const LabelModel other = placed("3", "3", margins);
    for (int s = 0; s < 9; ++s) {
        QCOMPARE(other.boxes[s].left, m.boxes[s].left);
        QCOMPARE(other.boxes[s].top, m.boxes[s].top);
    }
    // One label: at the margins' corner.
    const LabelModel one = placed("1", "1", example);
    // One column by one row gives a single slot, whose left edge is the 5 mm margin alone.
    QCOMPARE(one.count(), 1);
    QVERIFY(std::fabs(one.boxes[0].left - 283.46) < 0.01);
}

void TestLabelSheet::wholeMillimetresHalvesToEven_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<int>("millimetres");
    QTest::newRow("12.4") << "12.4" << 12;
    // A typed top is rounded half to even: 12.5 stays 12 while 13.5 goes to 14.
    QTest::newRow("12.5 to even") << "12.5" << 12;
    QTest::newRow("13.5 to even") << "13.5" << 14;
    // Only a leading number is read, and a string with none reads as 0.
    QTest::newRow("leading number") << "7mm" << 7;
    QTest::newRow("letters") << "abc" << 0;
}

void TestLabelSheet::wholeMillimetresHalvesToEven()
{
    QFETCH(QString, top);
    QFETCH(int, millimetres);
    std::array<QString, 8> mm = example;
    mm[labels::Top] = top;
    const LabelModel m = placed("2", "2", mm);
    // Exact equality holds because the expected top is computed the same way: whole millimetres to
    // twips, narrowed to float. For example, 12 mm gives 680.31.
    QCOMPARE(m.boxes[0].top, double(float(millimetres * 1440 / 25.4)));
}

void TestLabelSheet::spinStepKeepsTheFraction_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("after");
    // A spin step moves by exactly 1 and keeps the fraction: 12.5 goes to 13.5 or 11.5, unlike the
    // half-to-even rounding of a typed top.
    QTest::newRow("12.5 up") << "12.5" << true << "13.5";
    QTest::newRow("12.5 down") << "12.5" << false << "11.5";
    QTest::newRow("13.5 up") << "13.5" << true << "14.5";
    QTest::newRow("13.5 down") << "13.5" << false << "12.5";
    QTest::newRow("12.3 up") << "12.3" << true << "13.3";
}

void TestLabelSheet::spinStepKeepsTheFraction()
{
    QFETCH(QString, shown);
    QFETCH(bool, up);
    QFETCH(QString, after);
    TestApp app;
    // Writes MLeft of layout row 1 straight into the database before the window opens, so
    // SpaceText_2 shows it as loaded.
    db::Database("anotheroption").exec("UPDATE DMlabel SET MLeft = ? WHERE ID = 1", {shown.toDouble()});
    auto w = openLabels(app.ctx());
    QCOMPARE(text(w, "SpaceText_2"), shown);
    auto* spin = child<UpDown>(w, "LBUpDown_2");
    up ? spin->stepUp() : spin->stepDown();
    QCOMPARE(text(w, "SpaceText_2"), after);
    // A spin step marks the layout changed, which enables Save.
    QVERIFY(saveEnabled(w));
}

void TestLabelSheet::previewShowsTheModelAtFullSize()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    // Columns and rows come first, then the eight millimetre strings in the same order as example.
    setGeometry(w, {"3", "3", "10", "0", "5", "0", "2", "3", "60", "30"});
    const auto* slot1 = child<QFrame>(w, "DMLabel_1");
    // Preview pixels are twips divided by 15 and rounded: 3855.12 gives 257, 566.93 gives 37.8 and
    // so 38, 3401.57 gives 226.8 and so 227, and 1700.79 gives 113.4 and so 113.
    QCOMPARE(slot1->geometry(), QRect(257, 38, 227, 113)); // 3855.12, 566.93, 3401.57 x 1700.79
    // 7426.77 / 15 = 495.1, which rounds to 495, and 4195 / 15 = 279.7, which rounds to 280.
    QCOMPARE(child<QFrame>(w, "DMLabel_8")->pos(), QPoint(495, 280)); // 7426.77, 4195
    QVERIFY(std::fabs(w->model().boxes[4].top - 2381) < 0.01);
    // Slots 0 to 8 fill the 3 by 3 grid, so slot 9 is hidden.
    QVERIFY(!child<QFrame>(w, "DMLabel_9")->isVisible());
}

void TestLabelSheet::boxesShowWhatWasApplied_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("leading zero") << "RetuText" << "03" << "3";
    // A fractional row count is truncated, not rounded: 7.9 shows as 7.
    QTest::newRow("rows rounded down") << "GyouText" << "7.9" << "7";
    QTest::newRow("trailing zero") << "SpaceText_0" << "12.50" << "12.5";
    QTest::newRow("margin of letters") << "SpaceText_2" << "abc" << "0";
    // An unreadable count leaves the count as it was (6 rows here), while an unreadable margin
    // becomes 0. Negative or zero counts become 1.
    QTest::newRow("count of letters keeps the count") << "GyouText" << "x" << "6";
    QTest::newRow("negative count") << "RetuText" << "-2" << "1";
    QTest::newRow("zero rows") << "GyouText" << "0" << "1";
}

void TestLabelSheet::boxesShowWhatWasApplied()
{
    QFETCH(QString, boxName);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TestApp app;
    auto w = openLabels(app.ctx());
    box(w, boxName)->setText(typed);
    enter(w, "RetuText", text(w, "RetuText")); // Enter in a count box applies every box
    QCOMPARE(text(w, boxName), shown);
    // Whatever the boxes show, the model holds exactly columns times rows slots.
    QCOMPARE(w->model().count(), text(w, "RetuText").toInt() * text(w, "GyouText").toInt());
}

void TestLabelSheet::countsAreClampedToTheSheet()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    // 3 columns by 8 rows means 24 of the SlotCount frames are visible.
    enter(w, "RetuText", "3");
    enter(w, "GyouText", "8");
    int shown = 0;
    for (int s = 0; s < labels::SlotCount; ++s)
        shown += child<QFrame>(w, QStringLiteral("DMLabel_%1").arg(s))->isVisible();
    QCOMPARE(shown, 24);
    // 5 columns do not fit the sheet at these sizes, so the box is clamped back to 3 and the count
    // stays 24.
    enter(w, "RetuText", "5");
    QCOMPARE(text(w, "RetuText"), QStringLiteral("3"));
    QCOMPARE(w->model().count(), 24);
    QVERIFY(child<QFrame>(w, "DMLabel_23")->isVisible());
    // A stored layout beyond the sheet is shown clamped too.
    db::Database("anotheroption").exec("UPDATE DMlabel SET SIDE = 4, LENG = 9 WHERE ID = 2");
    // Emits the combo's activated signal for entry 1, as a user's choice would, to load a stored
    // layout after the row edited just above.
    emit child<QComboBox>(w, "DMCombo")->activated(1);
    QCOMPARE(text(w, "RetuText"), QStringLiteral("3"));
    QCOMPARE(text(w, "GyouText"), QStringLiteral("8"));
    QVERIFY(!child<QFrame>(w, "DMLabel_24")->isVisible());
}

void TestLabelSheet::spinMarksButEnterDoesNot()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    // Enter in a margin box applies it to the model at once (15 mm is 850.39 twips) but leaves
    // Save disabled.
    enter(w, "SpaceText_0", "15");
    QVERIFY(!saveEnabled(w));
    QVERIFY(std::fabs(w->model().boxes[0].top - 15 * 1440 / 25.4) < 0.01);
    w->close(); // nothing asked, the typed margin not stored
    // QTRY_VERIFY polls until w reads null, meaning the closed window has been deleted.
    QTRY_VERIFY(!w);
    QVERIFY(Prompt::asked().isEmpty());
    // The stored top margin of layout row 1 keeps its loaded 21.2 mm rather than the typed 15.
    QCOMPARE(layoutRow(1).real("MUp"), 21.2);

    w = openLabels(app.ctx());
    // A spin on the column box both applies and marks the layout: 3 columns by the 6 rows the
    // layout opens with gives 18 slots, and Save is enabled.
    child<UpDown>(w, "RetuUpDown")->stepUp();
    QCOMPARE(text(w, "RetuText"), QStringLiteral("3"));
    QCOMPARE(w->model().count(), 18);
    QVERIFY(saveEnabled(w));
}

void TestLabelSheet::pageIsA4WithScrollStepsAndComesBackToItsCorner()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    // The page is A4 in twips: 210 by 297 mm.
    QCOMPARE(w->pageSize(), QSizeF(11906, 16838));
    auto* doc = child<QWidget>(w, "PicDoc");
    auto* view = child<QWidget>(w, "PicPreview");
    // The page widget is twips / 15, rounded: 11906 gives 793.7 and so 794, and 16838 gives 1122.5
    // and so 1123.
    QCOMPARE(doc->size(), QSize(794, 1123));
    auto* v = child<QScrollBar>(w, "VScroll");
    auto* h = child<QScrollBar>(w, "HScroll");
    // The bar's maximum is the height of the page the view does not cover, in twips at 15 per
    // pixel.
    const int vmax = 16838 - view->height() * 15;
    QCOMPARE(v->maximum(), vmax);
    // The page step is a twentieth of that range and the single step a tenth, each rounded.
    QCOMPARE(v->pageStep(), int(std::nearbyint(vmax / 20.0)));
    QCOMPARE(v->singleStep(), int(std::nearbyint(vmax / 10.0)));
    QVERIFY(v->isEnabled());
    QCOMPARE(h->maximum(), std::max(0, 11906 - view->width() * 15));

    // The sheet follows the bar; switching away and back shows its corner again.
    v->setValue(900);
    // Bar values are in twips, so 900 / 15 moves the page up 60 pixels.
    QCOMPARE(doc->pos().y(), -60);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // After the window is activated again, the bar is back at 0 and the page at its top-left
    // corner.
    QCOMPARE(v->value(), 0);
    QCOMPARE(doc->pos(), QPoint(0, 0));

    // A viewport 8 twips shorter than the page still steps by 1; a wider one disables its bar.
    const int statusH = child<QStatusBar>(w, "StatusBar1")->sizeHint().height();
    // A width of 900 + 794 is wider than the page. The height leaves the view 1122 pixels tall
    // once the status bar's height is taken off.
    w->resize(900 + 794, 1122 + 17 + statusH);
    QEvent activation(QEvent::WindowActivate);
    // The bar ranges below are read after an activation event sent directly, instead of switching
    // windows again.
    QApplication::sendEvent(w, &activation);
    QCOMPARE(view->height(), 1122);
    // 1122 × 15 = 16830, which is 8 twips short of 16838. 8 / 20 = 0.4 would round to 0 and 8 / 10
    // = 0.8 to 1, yet both steps read 1, so the page step is held at 1.
    QCOMPARE(v->maximum(), 8);
    QCOMPARE(v->pageStep(), 1);
    QCOMPARE(v->singleStep(), 1);
    // The view is wider than the 794-pixel page, so there is nothing to scroll across and the
    // horizontal bar is disabled.
    QVERIFY(!h->isEnabled());
}

QTEST_MAIN(TestLabelSheet)
#include "tst_labelsheet.moc"
