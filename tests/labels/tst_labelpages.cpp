// Filling the labels: where printing starts on the first sheet, the sheets the recipients
// need, the address lines, the recipient grid, the chooser's return and the honorific.
#include "labelfixture.h"

#include "platform/printer.h"

#include <QInputMethodEvent>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace labeltest;

namespace {

// Finds the label item named kind and slot joined by an underscore, e.g. "Addr2_29" for the second
// address line of label 29.
QLabel* item(QWidget* w, const QString& kind, int slot)
{
    return child<QLabel>(w, QStringLiteral("%1_%2").arg(kind).arg(slot));
}

// The recipient number each label shows (R001 is 1), 0 for an empty label.
QList<int> shownRecipients(QWidget* w, int labels)
{
    // The list holds one entry per label, in slot order, so it can be compared with a sheet built
    // by run().
    QList<int> out;
    for (int s = 0; s < labels; ++s) {
        const QString name = item(w, "NAMElb", s)->text();
        // Only a name that starts with 'R' counts as a recipient: "R001 様" gives mid(1, 3) =
        // "001", which is 1. A placeholder such as "顧客名" gives 0.
        out << (name.startsWith('R') ? name.mid(1, 3).toInt() : 0);
    }
    return out;
}

// Labels from..to (inclusive) showing recipients first, first + 1, ...
QList<int> run(QList<int> sheet, int from, int to, int first)
{
    // The sheet is taken by value, so the caller's list is left as it was. For example,
    // run(empty24, 3, 23, 1) gives labels 3 to 23 the numbers 1 to 21 and leaves 0 to 2 empty.
    for (int s = from; s <= to; ++s)
        sheet[s] = first++;
    return sheet;
}

// A blank 3 x 8 sheet with no recipient on any label. Every expected sheet in these tests starts
// from it.
const QList<int> empty24(24, 0);

void clickLabel(QWidget* w, int slot)
{
    auto* label = child<QFrame>(w, QStringLiteral("DMLabel_%1").arg(slot));
    // The click lands inside the frame, 5 px in from its bottom-right corner.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->width() - 5, label->height() - 5));
}

// Light yellow (255, 255, 192) is the colour the form uses for labels that show a recipient or are
// selected. It is also the colour of the lit start button.
bool isYellow(QWidget* w) { return w->palette().color(QPalette::Window) == QColor(255, 255, 192); }

QPointer<DMLabelForm> openOn24(TestApp& app)
{
    auto w = openLabels(app.ctx());
    // activated() is emitted directly so the form's handler runs just as it would for a user's
    // pick.
    emit child<QComboBox>(w, "DMCombo")->activated(2); // A4 24面, 3 x 8
    return w;
}

} // namespace

class TestLabelPages : public QObject {
    Q_OBJECT
private slots:
    // Prompt replies, the print target and the recipient chooser are reset before each test so
    // that nothing left by an earlier test leaks in. An empty chooser function means no chooser is
    // set.
    void init()
    {
        Prompt::reset();
        SetPrintTarget({false, QString()});
        DMLabelForm::setRecipientChooser({});
    }
    // Windows are closed after each test, so the next test opens a new form.
    void cleanup() { WindowRegistry::closeAll(); }

    void sheetsAndLabels_data();
    void sheetsAndLabels();
    void openedWithoutRecipients();
    void randomBeforeAnyPick();
    void addressSplits_data();
    void addressSplits();
    void longAddressOnTheLabel();
    void gridListsTheRecipientsInLabelOrder();
    void theChooserOpensWithTheRecipientsAndHandsThemBack();
    void chooserReturningNobodySetsTheWindowUpAgain();
    void honorific();
    void typedHonorificIsShownAsPrinted_data();
    void typedHonorificIsShownAsPrinted();
};

void TestLabelPages::sheetsAndLabels_data()
{
    // The mode picks the start: 0 is TOP位置 with no button clicked, 1 is PosBtn then a label click,
    // and 2 is RndmBtn with one click per picked label.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("recipients");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QList<QList<int>>>("sheets");
    QTest::newRow("top, 30") << 0 << QList<int>{} << 30 << 2
                             << QList<QList<int>>{run(empty24, 0, 23, 1), run(empty24, 0, 5, 25)};
    QTest::newRow("top, 48") << 0 << QList<int>{} << 48 << 2
                             << QList<QList<int>>{run(empty24, 0, 23, 1), run(empty24, 0, 23, 25)};
    // There are 30 recipients starting at label 3. Labels 3 to 23 hold 1 to 21 on the first sheet,
    // and the other 9 (22 to 30) fill labels 0 to 8 on the second.
    QTest::newRow("from label 3") << 1 << QList<int>{3} << 30 << 2
                                  << QList<QList<int>>{run(empty24, 3, 23, 1), run(empty24, 0, 8, 22)};
    QList<int> picked = empty24;
    picked[0] = 1;
    picked[5] = 2;
    picked[9] = 3;
    // The picked labels 0, 5 and 9 take recipients 1 to 3. The other 7 (4 to 10) fill labels 0 to
    // 6 of the second sheet.
    QTest::newRow("three picked") << 2 << QList<int>{0, 5, 9} << 10 << 2
                                  << QList<QList<int>>{picked, run(empty24, 0, 6, 4)};
    // A second click on label 4 drops the pick, so nothing is picked: the test expects no sheets
    // and a page count of 0.
    QTest::newRow("picked label clicked again") << 2 << QList<int>{4, 4} << 10 << 0 << QList<QList<int>>{};
    QTest::newRow("fewer than the labels") << 0 << QList<int>{} << 5 << 1
                                           << QList<QList<int>>{run(empty24, 0, 4, 1)};
}

void TestLabelPages::sheetsAndLabels()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, clicks);
    QFETCH(int, recipients);
    QFETCH(int, pages);
    QFETCH(QList<QList<int>>, sheets);
    TestApp app;
    auto w = openOn24(app);
    w->takeChosenRecipients(labeltest::recipients(recipients));
    if (mode == 1)
        click(w, "PosBtn");
    if (mode == 2)
        click(w, "RndmBtn");
    for (int slot : clicks)
        clickLabel(w, slot);
    QCOMPARE(w->model().pageCount, pages);
    QCOMPARE(text(w, "PageLabel"), QStringLiteral("/%1").arg(pages));
    QCOMPARE(text(w, "ChoiceNum"), QString::number(recipients));
    // With no pages, the page text reads 0 and Next stays disabled, so no sheet comparison
    // follows.
    if (pages == 0) {
        QCOMPARE(w->model().currentPage, 0);
        QCOMPARE(text(w, "PageText"), QStringLiteral("0"));
        QVERIFY(!child<QPushButton>(w, "NextBtn")->isEnabled());
        return;
    }
    if (mode == 2)
        QCOMPARE(w->model().startSlot, 24 - int(clicks.size()));
    for (int sheet = 0; sheet < pages; ++sheet) {
        QCOMPARE(text(w, "PageText"), QString::number(sheet + 1));
        QCOMPARE(shownRecipients(w, 24), sheets.at(sheet));
        for (int s = 0; s < 24; ++s) // shown labels light yellow, empty ones white
            QCOMPARE(isYellow(child<QFrame>(w, QStringLiteral("DMLabel_%1").arg(s))), sheets.at(sheet).at(s) != 0);
        // Next is enabled on every sheet but the last. Once the first sheet is left, TopBtn is
        // disabled.
        if (sheet + 1 < pages) {
            QVERIFY(child<QPushButton>(w, "NextBtn")->isEnabled());
            click(w, "NextBtn");
            QVERIFY(!child<QPushButton>(w, "TopBtn")->isEnabled());
        }
    }
    QVERIFY(!child<QPushButton>(w, "NextBtn")->isEnabled());
    if (pages > 1) {
        // A click on a label of a later sheet changes nothing.
        const QList<int> before = shownRecipients(w, 24);
        clickLabel(w, 10);
        QCOMPARE(shownRecipients(w, 24), before);
        // Back on the first sheet the start buttons work again.
        for (int sheet = pages; sheet > 1; --sheet)
            click(w, "BackBtn");
        QVERIFY(!child<QPushButton>(w, "BackBtn")->isEnabled());
        QVERIFY(child<QPushButton>(w, "PosBtn")->isEnabled());
        QCOMPARE(shownRecipients(w, 24), sheets.first());
    }
}

void TestLabelPages::openedWithoutRecipients()
{
    TestApp app;
    // The default layout is used here, without picking a sheet from the combo. Its first 12 labels
    // are checked.
    auto w = openLabels(app.ctx());
    for (int s = 0; s < 12; ++s) {
        QVERIFY(isYellow(child<QFrame>(w, QStringLiteral("DMLabel_%1").arg(s))));
        QVERIFY(isYellow(item(w, "CORP", s)));
    }
    QCOMPARE(text(w, "PageText"), QStringLiteral("0"));
    // With no recipients the page text reads 0, yet the page count reads /1.
    QCOMPARE(text(w, "PageLabel"), QStringLiteral("/1"));
    QCOMPARE(text(w, "ChoiceNum"), QStringLiteral("0"));
    QVERIFY(!child<QPushButton>(w, "BackBtn")->isEnabled());
    QVERIFY(!child<QPushButton>(w, "NextBtn")->isEnabled());
    // Label slot 29 exists in the default layout and holds the placeholder 住所2.
    QCOMPARE(item(w, "Addr2", 29)->text(), QStringLiteral("住所2"));
    // 指定位置 from label 3 marks labels 3 to 11 only.
    click(w, "PosBtn");
    // The active start mode is shown by the yellow background on its button.
    QCOMPARE(child<QPushButton>(w, "PosBtn")->palette().color(QPalette::Button), QColor(255, 255, 192));
    QVERIFY(child<QPushButton>(w, "TopBtn")->palette().color(QPalette::Button) != QColor(255, 255, 192));
    clickLabel(w, 3);
    for (int s = 0; s < 12; ++s) {
        QCOMPARE(isYellow(child<QFrame>(w, QStringLiteral("DMLabel_%1").arg(s))), s >= 3);
        QCOMPARE(w->model().slotSelected[s], s >= 3);
    }
    // The selection goes past the 12 labels checked above: slot 20 is selected too.
    QVERIFY(w->model().slotSelected[20]);
}

void TestLabelPages::randomBeforeAnyPick()
{
    TestApp app;
    auto w = openOn24(app);
    w->takeChosenRecipients(labeltest::recipients(30));
    QCOMPARE(text(w, "PageLabel"), QStringLiteral("/2"));
    click(w, "RndmBtn");
    // Nothing picked: no sheet to show or page to, as nothing would print.
    QCOMPARE(text(w, "PageText"), QStringLiteral("0"));
    QCOMPARE(text(w, "PageLabel"), QStringLiteral("/0"));
    QVERIFY(!child<QPushButton>(w, "NextBtn")->isEnabled());
    QVERIFY(!child<QPushButton>(w, "BackBtn")->isEnabled());
    // Next is disabled at this point, so the click must leave both the page and the placeholders
    // unchanged.
    click(w, "NextBtn");
    QCOMPARE(text(w, "PageText"), QStringLiteral("0"));
    QCOMPARE(shownRecipients(w, 24), empty24);
    QCOMPARE(item(w, "NAMElb", 0)->text(), QStringLiteral("顧客名"));
    // TOP位置 again without a pick: the first sheet filled, and only its button lit.
    click(w, "TopBtn");
    QCOMPARE(text(w, "PageText"), QStringLiteral("1"));
    QCOMPARE(text(w, "PageLabel"), QStringLiteral("/2"));
    QCOMPARE(shownRecipients(w, 24), run(empty24, 0, 23, 1));
    QCOMPARE(child<QPushButton>(w, "TopBtn")->palette().color(QPalette::Button), QColor(255, 255, 192));
    QVERIFY(child<QPushButton>(w, "RndmBtn")->palette().color(QPalette::Button) != QColor(255, 255, 192));
    // The first pick gives the sheets for it.
    click(w, "RndmBtn");
    clickLabel(w, 23);
    // With only label 23 picked, it takes recipient 1. The next sheet holds 24 more (2 to 25), and
    // the last 5 need a third sheet, so 30 recipients give /3.
    QCOMPARE(text(w, "PageLabel"), QStringLiteral("/3"));
    QCOMPARE(shownRecipients(w, 24), run(empty24, 23, 23, 1));
    click(w, "NextBtn");
    QCOMPARE(shownRecipients(w, 24), run(empty24, 0, 23, 2));
}

void TestLabelPages::addressSplits_data()
{
    // The limit is a byte count. A double-byte character counts 2 and ASCII or half-width katakana
    // counts 1, as the rows below show.
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("rest");
    QTest::newRow("fits") << "東京都港区1-1" << 43 << "東京都港区1-1" << "";
    // The space is kept at both ends: at the end of the first line and at the start of the rest.
    QTest::newRow("half-width space") << "a bcd" << 3 << "a " << " bcd";
    // There is a half-width space within the limit, yet the split is made at the full-width space,
    // even though that lies past the limit.
    QTest::newRow("full-width space wins") << "ab cd　ef" << 4 << "ab cd　" << "　ef";
    // With no space within the limit, the cut moves forward to the first space after it.
    QTest::newRow("space beyond the limit") << "abcdef gh" << 3 << "abcdef " << " gh";
    // abc is 3 bytes, and 東 would make 5, which is over 4. So the cut comes before the double-byte
    // character rather than through it.
    QTest::newRow("double-byte straddles") << "abc東京" << 4 << "abc" << "東京";
    QTest::newRow("half-width katakana is one byte") << "ｱｲｳｴｵ東" << 6 << "ｱｲｳｴｵ" << "東";
    // A limit of 0 gives two empty lines, not the whole address.
    QTest::newRow("limit below 1") << "abcdef" << 0 << "" << "";
    // 東京都港区六丁目 is 16 bytes, 8番地36 7 more: a cut inside the number moves before it
    QTest::newRow("a number with its counter whole") << "東京都港区六丁目8番地36" << 19 << "東京都港区六丁目" << "8番地36";
    // 港区芝公園ビル is 14 bytes and 1203 would bring it to 18, which is over 16. So the whole room
    // number moves to the second line.
    QTest::newRow("a room number whole") << "港区芝公園ビル1203号室" << 16 << "港区芝公園ビル" << "1203号室";
    // When the number alone is longer than the line, it is cut at the limit after all.
    QTest::newRow("a number longer than the line") << "12345678番地" << 4 << "1234" << "5678番地";
}

void TestLabelPages::addressSplits()
{
    QFETCH(QString, address);
    QFETCH(int, limit);
    QFETCH(QString, first);
    QFETCH(QString, rest);
    const labels::AddressLines lines = labels::splitLabelAddress(address, limit);
    QCOMPARE(lines.first, first);
    QCOMPARE(lines.rest, rest);
}

void TestLabelPages::longAddressOnTheLabel()
{
    TestApp app;
    auto w = openLabels(app.ctx()); // Addr1 4536 twips at 10 points: 43 bytes
    // Addr1 is 17 double-byte characters, 34 bytes, which fits the 43-byte limit. Addr2 starts
    // with a full-width space.
    const DmRecipient r = recipient("R001", "1000001", QStringLiteral("東京都千代田区千代田一丁目一番一号"),
                                    QStringLiteral("　サンプルビルディング十階"), QStringLiteral("受付"));
    w->takeChosenRecipients({r});
    // The label's first line is Addr1 with the full-width space from Addr2 kept at its end. The
    // second line repeats that space, then the rest of Addr2, then Addr3.
    QCOMPARE(item(w, "Addr1", 0)->text(), QStringLiteral("東京都千代田区千代田一丁目一番一号　"));
    QCOMPARE(item(w, "Addr2", 0)->text(), QStringLiteral("　サンプルビルディング十階受付"));
    // A seven-digit postcode is shown with a hyphen after its third digit.
    QCOMPARE(item(w, "POST", 0)->text(), QStringLiteral("100-0001"));
    // Dropping Addr1 further right splits the shown recipient again at the new width.
    QLabel* addr = item(w, "Addr1", 0);
    QTest::mousePress(addr, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(addr, QPoint(2 + 168, 2)); // 2520 twips: 20 cells further
    QTest::mouseRelease(addr, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(w->model().items[labels::Addr1][0].width, 2016.0);
    // The text stays as it was, because the split is still made at the full-width space.
    QCOMPARE(item(w, "Addr1", 0)->text(), QStringLiteral("東京都千代田区千代田一丁目一番一号　"));
    // A bigger font refills the page at the new limit: no space within 12 bytes is still a split at the space.
    QFont big(QStringLiteral("ＭＳ 明朝"));
    big.setPointSizeF(16);
    // The queued font is there for the font prompt that the double-click below is expected to
    // open.
    Prompt::queueFont(big);
    QTest::mouseDClick(addr, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(item(w, "Addr2", 0)->text(), QStringLiteral("　サンプルビルディング十階受付"));
}

void TestLabelPages::gridListsTheRecipientsInLabelOrder()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    DmRecipient a = recipient("R003", "150-0001", "渋谷区", "1-1", "", "株式会社甲");
    a.EMail = "a@example.jp";
    const DmRecipient b = recipient("R001", "", "港区", "2-2", "", "");
    const DmRecipient c = recipient("R002", "1000001", "千代田区", "3-3", "", "乙商事");
    // a and d share a postcode. The test expects a to stay ahead of d.
    const DmRecipient d = recipient("R004", "150-0001", "渋谷区", "4-4", "", ""); // same postcode as a
    w->takeChosenRecipients({a, b, c, d});
    // Recipients are ordered by postcode, not in the order given. b, with no postcode, comes
    // first, and R001 to R004 end up on labels 0 to 3.
    QCOMPARE(shownRecipients(w, 4), (QList<int>{1, 2, 3, 4}));
    // An empty postcode is shown as "-0000".
    QCOMPARE(item(w, "POST", 0)->text(), QStringLiteral("-0000"));
    QCOMPARE(item(w, "CORP", 0)->text(), QString());
    QCOMPARE(item(w, "CORP", 1)->text(), QStringLiteral("乙商事"));
    QCOMPARE(item(w, "CORP", 2)->text(), QStringLiteral("株式会社甲"));
    // The default honorific 様 follows the name after a space.
    QCOMPARE(item(w, "NAMElb", 3)->text(), QStringLiteral("R004 様"));
    auto* grid = child<QTableWidget>(w, "MSFlexGrid1");
    QCOMPARE(grid->columnCount(), 8);
    // The grid has one heading row plus one row per recipient. Column 0 carries no heading.
    QCOMPARE(grid->rowCount(), 5);
    const QStringList headings{"郵便番号", "お客様名1", "お客様名2", "住所1", "住所2", "住所3", "メールアドレス"};
    for (int c = 1; c < 8; ++c)
        QCOMPARE(grid->item(0, c)->text(), headings.at(c - 1));
    // The heading of column 4 is right-aligned.
    QCOMPARE(grid->item(0, 4)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    // at least 500 twips, and each heading and postcode whole
    QCOMPARE(grid->columnWidth(0), 33);
    for (int c = 1; c < 8; ++c)
        QVERIFY2(grid->columnWidth(c) >= std::max(33, grid->fontMetrics().horizontalAdvance(headings.at(c - 1))),
                 qPrintable(headings.at(c - 1)));
    QVERIFY(grid->columnWidth(1) >= grid->fontMetrics().horizontalAdvance("150-0001"));
    const QStringList posts{"-0000", "100-0001", "150-0001", "150-0001"};
    const QStringList names{"R001", "R002", "R003", "R004"};
    for (int r = 0; r < 4; ++r) {
        QCOMPARE(grid->item(r + 1, 1)->text(), posts.at(r));
        QCOMPARE(grid->item(r + 1, 2)->text(), names.at(r));
    }
    // Row 3 is recipient a (R003), so its e-mail address lands in column 7.
    QCOMPARE(grid->item(3, 7)->text(), QStringLiteral("a@example.jp"));
    // The context's chosen list is reordered too: a, given first, is now at index 2.
    QCOMPARE(app.ctx().labels.DmChosen.at(2).Corp, QStringLiteral("株式会社甲"));
}

void TestLabelPages::theChooserOpensWithTheRecipientsAndHandsThemBack()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    DMLabelForm::setRecipientChooser(DMLabelForm::programRecipientChooser());
    app.ctx().labels.DmChosen = labeltest::recipients(3);
    QString shownChosen;
    // The zero-delay timer runs once the modal chooser is running. If that window is not
    // DMUserForm, it does nothing, shownChosen stays empty, and the comparison below fails.
    QTimer::singleShot(0, [&] {
        QWidget* chooser = QApplication::activeModalWidget();
        if (!chooser || chooser->objectName() != QLatin1String("DMUserForm"))
            return;
        // This records how many recipients the chooser lists before it is closed without any
        // change.
        if (auto* chosenList = chooser->findChild<QTreeWidget*>("ListView2"))
            shownChosen = QString::number(chosenList->topLevelItemCount());
        chooser->close();
    });
    click(w, "UserPop");
    QCOMPARE(shownChosen, QStringLiteral("3"));
    QCOMPARE(text(w, "ChoiceNum"), QStringLiteral("3"));
    // There are 3 recipient rows plus the heading row.
    QCOMPARE(child<QTableWidget>(w, "MSFlexGrid1")->rowCount(), 4);
}

void TestLabelPages::chooserReturningNobodySetsTheWindowUpAgain()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    DMLabelForm::setRecipientChooser([](DMLabelForm& form) {
        // This chooser opens no window: it only fills the context's list, which the form is
        // expected to read back afterwards.
        form.context().labels.DmChosen = labeltest::recipients(14);
    });
    click(w, "UserPop");
    QCOMPARE(text(w, "ChoiceNum"), QStringLiteral("14"));
    // 14 recipients on the 12-label default sheet need two pages.
    QCOMPARE(text(w, "PageLabel"), QStringLiteral("/2"));
    QCOMPARE(child<QTableWidget>(w, "MSFlexGrid1")->rowCount(), 15);
    click(w, "RndmBtn");
    // A random pick is made here, so the empty return below has a selection to reset.
    clickLabel(w, 2);
    // The chooser returns with everyone removed.
    DMLabelForm::setRecipientChooser([](DMLabelForm& form) { form.context().labels.DmChosen.clear(); });
    click(w, "UserPop");
    QCOMPARE(text(w, "ChoiceNum"), QStringLiteral("0"));
    QCOMPARE(text(w, "PageText"), QStringLiteral("0"));
    QCOMPARE(item(w, "NAMElb", 0)->text(), QStringLiteral("顧客名"));
    // After the empty return, the start mode is back to 0 and slot 0 is selected again, so the
    // random pick is gone.
    QCOMPARE(w->model().printStartMode, 0);
    QVERIFY(w->model().slotSelected[0]);
    auto* grid = child<QTableWidget>(w, "MSFlexGrid1");
    // The grid keeps its heading row and one blank row.
    QCOMPARE(grid->rowCount(), 2);
    QVERIFY(!grid->item(1, 2) || grid->item(1, 2)->text().isEmpty());
}

void TestLabelPages::honorific()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    DmRecipient office = recipient("設計事務所", "1000001");
    w->takeChosenRecipients({recipient("山田", "1000002", "", "", "", "株式会社甲"), office});
    // The office is on label 0 even though it was given second, because its postcode 1000001 sorts
    // before 1000002.
    QCOMPARE(item(w, "NAMElb", 0)->text(), QStringLiteral("設計事務所 様"));
    auto* hono = child<QComboBox>(w, "HonoCombo");
    hono->setCurrentIndex(1);
    // setCurrentIndex does not emit activated(), so the signal is emitted by hand. Index 1 is 御中.
    emit hono->activated(1);
    QCOMPARE(item(w, "NAMElb", 0)->text(), QStringLiteral("設計事務所 御中"));
    QCOMPARE(item(w, "NAMElb", 1)->text(), QStringLiteral("山田 御中"));
    // A text typed in place of the list's shows at once, and stays for the next refill.
    hono->lineEdit()->clear();
    // With the honorific cleared, the space after the name remains.
    QCOMPARE(item(w, "NAMElb", 1)->text(), QStringLiteral("山田 "));
    // A refill with no list passed must keep the typed empty honorific instead of going back to
    // the list's choice.
    w->takeChosenRecipients();
    QCOMPARE(item(w, "NAMElb", 1)->text(), QStringLiteral("山田 "));
}

void TestLabelPages::typedHonorificIsShownAsPrinted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("御中, in the list") << QStringLiteral("御中");
    QTest::newRow("先生") << QStringLiteral("先生");
    QTest::newRow("殿") << QStringLiteral("殿");
    QTest::newRow("nothing") << QString();
}

void TestLabelPages::typedHonorificIsShownAsPrinted()
{
    // The honorific typed over 様 through the input method, then Enter: the labels the preview
    // draws carry what the print prints.
    QFETCH(QString, typed);
    TestApp app;
    auto w = openLabels(app.ctx());
    w->takeChosenRecipients({recipient("山田", "1000002"), recipient("設計事務所", "1000001")});
    // The text of every Name line the preview draws is joined and trimmed. So a name with an empty
    // honorific compares as the bare name.
    const auto previewName = [&w](int slot) {
        QString name;
        const auto lines = w->previewLines(slot);
        for (const labels::TextLine& line : lines[labels::Name])
            name += line.text;
        return name.trimmed();
    };
    QCOMPARE(previewName(0), QStringLiteral("設計事務所 様"));

    QLineEdit* edit = child<QComboBox>(w, "HonoCombo")->lineEdit();
    edit->setFocus();
    // Ctrl+A then Backspace removes the 様 in the field before anything is typed.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!typed.isEmpty()) {
        // The commit string is inserted the way an input method would insert it, not as key
        // presses.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(edit, &commit);
    }
    QTest::keyClick(edit, Qt::Key_Return);
    // The result is trimmed, so the "nothing" row expects the bare name.
    const QString office = (QStringLiteral("設計事務所 ") + typed).trimmed();
    const QString person = (QStringLiteral("山田 ") + typed).trimmed();
    QCOMPARE(previewName(0), office);
    QCOMPARE(previewName(1), person);

    const QString pdf = app.path("honorific.pdf");
    SetPrintTarget({false, pdf});
    print(w);
    QString printed;
    // The words on the first page are joined, each followed by a space. That way, each name check
    // below ends at a word boundary.
    for (const Word& word : pdfWords(pdf).value(0))
        printed += word.text + QLatin1Char(' ');
    QVERIFY2(printed.contains(office + QLatin1Char(' ')) && printed.contains(person + QLatin1Char(' ')), qPrintable(printed));
    // No 様 may appear on the page: the typed text, empty included, must have replaced it on both
    // labels.
    QVERIFY2(!printed.contains(QStringLiteral("様")), qPrintable(printed));
}

QTEST_MAIN(TestLabelPages)
#include "tst_labelpages.moc"
