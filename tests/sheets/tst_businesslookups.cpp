// The business record sheet's cost totals, its postcode and address lookups, and the
// construction parties picked from the masters.
#include "sheets/projectrowsheet.h"
#include "support/postcodefixture.h"

#include "address/postcode.h"
#include "forms/recordbinder.h"
#include "masters/m_architectform.h"
#include "masters/m_connectcorpform.h"
#include "sheets/business/p_gyoumuform.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using rowsheet::box;

namespace {

QPointer<P_GyoumuForm> openSheet(rowsheet::Office& o)
{
    return rowsheet::open<P_GyoumuForm>(o.app.ctx());
}

// Reads the text of the QLabel child with this object name. The label must exist under exactly
// that name, because the result of findChild is used without a check.
QString label(QWidget* sheet, const QString& name)
{
    return sheet->findChild<QLabel*>(name)->text();
}

// Walks the pages of the SSTab1 tab widget and makes current the page that contains w, so the box
// is shown before it takes focus and key clicks. If no page holds w, the current tab stays as it
// was.
void showPageOf(QWidget* sheet, QWidget* w)
{
    auto* tabs = sheet->findChild<QTabWidget*>("SSTab1");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(w))
            tabs->setCurrentIndex(i);
}

// The user clicks into a box, replaces its text by typing, and stays in it.
void typeInto(QWidget* sheet, const QString& name, const QString& text)
{
    QLineEdit* e = box(sheet, name);
    // The page is switched first because a widget on a hidden tab page cannot take focus, and the
    // key clicks that follow would then miss it.
    showPageOf(sheet, e);
    e->setFocus();
    // Selecting everything and pressing Delete clears the old text through key events, as a user
    // would, so the box's own edit handling sees the change instead of a bare setText.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    // Focus stays in the box afterwards, so whatever the sheet does when the box is left has not
    // happened yet. typeAndLeave adds that step.
    typeText(e, text);
}

// ... and then leaves it by clicking into another box.
void typeAndLeave(QWidget* sheet, const QString& name, const QString& text, const QString& next)
{
    typeInto(sheet, name, text);
    // The totals tests rely on this leaving step. totalsStayAsStoredUntilAnAmountIsLeft shows that
    // totals change only when an amount box loses focus, not while text is typed into it.
    box(sheet, next)->setFocus(Qt::MouseFocusReason);
}

// The column totals come first, then the row totals and the overall total. In totalsOfTheTable,
// Ttl1 is row 1's 1000 + 2000 - 500 = 2,500, and Ttl7 is the overall 2,500.
const QStringList totalLabels{"Yosan7", "Keiy7", "Ed7", "Ttl1", "Ttl2", "Ttl3",
                              "Ttl4",   "Ttl5",  "Ttl6", "Ttl7"};

using postfixture::Picker;

// Rows: O_PST, P_PST, P_ADR1, P_ADR2, P_ADR3.
void loadPostcodes()
{
    // One Tokyo row and three rows under prefix 604. The 6040000 row is a placeholder entry; the
    // address tests expect the picker never to list it.
    const QList<QStringList> rows{
        {"100", "1000001", "東京都", "千代田区", "千代田"},
        {"604", "6040000", "京都府", "京都市中京区", "以下に掲載がない場合"},
        {"604", "6040001", "京都府", "京都市中京区", "道場町"},
        {"604", "6048001", "京都府", "京都市中京区", "上大阪町"},
    };
    postfixture::insertRows(rows);
}

// The master of row k, once shown modally to pick.
QWidget* pickWindow(int k)
{
    // Row 0 picks from the architect master, and every other row picks from the connect-corp
    // master.
    if (k == 0)
        return WindowRegistry::find<M_ArchitectForm>();
    return WindowRegistry::find<M_ConnectCorpForm>();
}

// Acts on the master of row k once the sheet has shown it modally.
void whenShown(int k, std::function<void(QWidget*)> user)
{
    // The window lookup is wrapped in a lambda so it runs when the modal check runs, not at this
    // call, which comes before the row button has opened the master.
    whenShownModal([k] { return pickWindow(k); }, user);
}

// Collects the first-column text of each top-level item in the master's tree, in display order.
// rowButtonPicks compares this list with the names it expects to be offered.
QStringList listed(QWidget* master)
{
    QStringList out;
    auto* list = master->findChild<QTreeWidget*>();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

void clickLine(QWidget* master, int row)
{
    auto* list = master->findChild<QTreeWidget*>();
    // Clicks the centre of the item's visual rectangle on the viewport, as a user would, rather
    // than setting the current item directly.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(row)).center());
}

QPushButton* button(QWidget* w, const char* name)
{
    return w->findChild<QPushButton*>(name);
}

// Seeds masterdata with three architects and five connect-corp entries, each carrying a different
// flag. 給排電気 carries both E_FLG and K_FLG, so it is offered in both the 電気 row and the 給排 row.
void addEntries()
{
    db::Database m("masterdata");
    m.insert("Architect", {{"U_NAME", QStringLiteral("山田太郎")}, {"A_FLG", 1}, {"C_NAME", QStringLiteral("山田設計")},
                           {"C_POST1", "100-0001"}, {"C_ADDR1", QStringLiteral("東京都")},
                           {"C_ADDR2", QStringLiteral("千代田区千代田")}, {"C_ADDR3", QStringLiteral("1-1")},
                           {"C_TEL", "03-1111"}});
    // This entry carries only M_FLG, so the architect row's list leaves it out, as
    // rowButtonPicks_data expects.
    m.insert("Architect", {{"U_NAME", QStringLiteral("施工次郎")}, {"M_FLG", 1}});
    m.insert("Architect", {{"U_NAME", QStringLiteral("佐藤花子")}, {"S_FLG", 1}});
    m.insert("ConnectCorp", {{"Name", QStringLiteral("東電設備")}, {"E_FLG", 1}, {"POST", "183-0023"},
                             {"Addr1", QStringLiteral("東京都")}, {"Addr2", QStringLiteral("府中市宮町")},
                             {"Addr3", QStringLiteral("1-1")}, {"Tel", "042-1"}, {"FLACK_NAME", QStringLiteral("田中")}});
    m.insert("ConnectCorp", {{"Name", QStringLiteral("水道工業")}, {"K_FLG", 1}, {"Addr1", QStringLiteral("大阪府")},
                             {"Addr2", QStringLiteral("大阪市北区梅田")}, {"Tel", "06-2"},
                             {"FLACK_NAME", QStringLiteral("鈴木")}});
    m.insert("ConnectCorp", {{"Name", QStringLiteral("空調サービス")}, {"A_FLG", 1}});
    m.insert("ConnectCorp", {{"Name", QStringLiteral("設備その他")}, {"S_FLG", 1}});
    m.insert("ConnectCorp", {{"Name", QStringLiteral("給排電気")}, {"E_FLG", 1}, {"K_FLG", 1}});
}

} // namespace

class BusinessLookupsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function. It clears queued prompt answers and re-arms the postcode
    // service's one-time empty-table notice, so missingPostcodeTable can count exactly one prompt.
    void init() { Prompt::reset(); postcode::ResetEmptyTableNotice(); }

    void totalsOfTheTable();
    void amountCounts_data();
    void amountCounts();
    void totalsStayAsStoredUntilAnAmountIsLeft();
    void totalsReachOnlyTheSheetsProject();
    void feeIsOnlyReformatted();
    void focusedAmountIsLeftBeforeTheSave();

    void postcodeToAddress_data();
    void postcodeToAddress();
    void enterInTheAddressGoesToThePhone();
    void addressToPostcode_data();
    void addressToPostcode();
    void missingPostcodeTable();

    void rowButtonPicks_data();
    void rowButtonPicks();
    void masterClosedWithItsOk();
    void masterAlreadyOpen();
};

// ---------------------------------------------------------------------------------------
// Totals.

void BusinessLookupsTest::totalsOfTheTable()
{
    rowsheet::Office o;
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    // Row 1 receives 1000, 2000 and -500. Each box is left, so its totals recompute.
    typeAndLeave(sheet, "Yosan1", "1000", "Keiy1");
    typeAndLeave(sheet, "Keiy1", "2000", "Ed1");
    typeAndLeave(sheet, "Ed1", "-500", "Yosan2");
    // Ed7 stays blank even though Ed1 holds -500, and Ttl2 through Ttl6 are blank because their
    // rows are empty.
    const QStringList shown{"1,000", "2,000", "", "2,500", "", "", "", "", "", "2,500"};
    for (int i = 0; i < totalLabels.size(); ++i)
        QCOMPARE(label(sheet, totalLabels[i]), shown[i]);
    // The same ten texts must also reach the shared project record, not just the labels.
    const db::Record& shared = o.app.ctx().project.record.GyoumuRecord;
    for (int i = 0; i < totalLabels.size(); ++i)
        QCOMPARE(shared.text(totalLabels[i]), shown[i]);
    QCOMPARE(box(sheet, "Ed1")->text(), QStringLiteral("-500"));

    // a row adding up to 0 shows no total; 0.4 shows 0 and then counts 0
    typeAndLeave(sheet, "Ed1", "-3000", "Yosan2");
    QCOMPARE(label(sheet, "Ttl1"), QString());
    QCOMPARE(label(sheet, "Ttl7"), QString());
    // Keiy1 and Ed1 are cleared so that Yosan1 alone drives the 0.4 case.
    typeAndLeave(sheet, "Ed1", "", "Keiy1");
    typeAndLeave(sheet, "Keiy1", "", "Yosan1");
    typeAndLeave(sheet, "Yosan1", "0.4", "Keiy1");
    QCOMPARE(label(sheet, "Yosan7"), QStringLiteral("0"));
    QCOMPARE(label(sheet, "Ttl1"), QStringLiteral("0"));
    QCOMPARE(label(sheet, "Ttl7"), QStringLiteral("0"));
    // Leaving the box also rewrites 0.4 as 0 in the box itself.
    QCOMPARE(box(sheet, "Yosan1")->text(), QStringLiteral("0"));
    typeAndLeave(sheet, "Keiy1", "", "Yosan1");
    for (const QString& t : totalLabels)
        QCOMPARE(label(sheet, t), QString());

    // the saved row carries the totals as shown
    QTest::mouseClick(rowsheet::applyButton(sheet), Qt::LeftButton);
    // Reads back the saved GYOUMU row of project a. Yosan1 is stored in its rewritten form, and
    // Ttl7 is stored blank, as the label shows it.
    const db::Row row = o.row("GYOUMU", o.a);
    QCOMPARE(row.text("Yosan1"), QStringLiteral("0"));
    QCOMPARE(row.text("Ttl7"), QString());
}

void BusinessLookupsTest::amountCounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("total");  // Keiy7 with Keiy2 holding 1000
    QTest::addColumn<QString>("after");  // the box once left
    // Keiy2 holds 1000 in every case. For example, 1234.6 gives 2234.6, which shows as 2,235,
    // while the box becomes 1,235. So the sum is taken before rounding. Text that yields no
    // number, or one out of range, counts as nothing, so the total stays 1,000.
    QTest::newRow("whole number") << "1234567" << "1,235,567" << "1,234,567";
    QTest::newRow("decimals counted before rounding") << "1234.6" << "2,235" << "1,235";
    QTest::newRow("half rounds away from zero") << "0.5" << "1,001" << "1";
    QTest::newRow("separators") << "1,234" << "2,234" << "1,234";
    QTest::newRow("negative") << "-500" << "500" << "-500";
    // Only the leading 12 is counted, and the box keeps 12abc untouched.
    QTest::newRow("leading number") << "12abc" << "1,012" << "12abc";
    QTest::newRow("full-width figures") << QStringLiteral("１２，３４５．６") << "13,346" << QStringLiteral("１２，３４５．６");
    QTest::newRow("no number") << "abc" << "1,000" << "abc";
    QTest::newRow("blanks around") << " 300 " << "1,300" << "300";
    QTest::newRow("out of range") << "1e999" << "1,000" << "1e999";
    QTest::newRow("hundreds of digits") << QString(400, QLatin1Char('9')) << "1,000" << QString(400, QLatin1Char('9'));
    // The blank total marks a sum past the range. "after" is listed but never checked for this
    // row.
    QTest::newRow("sum beyond range") << "1.7e308" << "" << "170" + QString(306, QLatin1Char('0'));
}

void BusinessLookupsTest::amountCounts()
{
    QFETCH(QString, typed);
    QFETCH(QString, total);
    QFETCH(QString, after);
    rowsheet::Office o;
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    typeAndLeave(sheet, "Keiy2", "1000", "Keiy1");
    // A second 1.7e308 in Keiy3 is needed so the two amounts together pass the range; one alone
    // would still be counted.
    if (typed == "1.7e308")
        typeAndLeave(sheet, "Keiy3", typed, "Keiy1");
    typeAndLeave(sheet, "Keiy1", typed, "Ed1");
    QCOMPARE(label(sheet, "Keiy7"), total);
    QCOMPARE(label(sheet, "Ttl7"), total);
    // The box check is skipped for the beyond-range row.
    if (typed != "1.7e308")
        QCOMPARE(box(sheet, "Keiy1")->text(), after);
    // Typing marks the sheet changed in every row, even when the text counts nothing, so Apply is
    // enabled.
    QVERIFY(rowsheet::applyButton(sheet)->isEnabled());
}

void BusinessLookupsTest::totalsStayAsStoredUntilAnAmountIsLeft()
{
    rowsheet::Office o;
    // The stored totals of 999 disagree with Yosan1's 100 on purpose. Opening the sheet shows the
    // stored totals without recomputing them.
    o.setRow("GYOUMU", o.a, {{"Yosan1", "100"}, {"Yosan7", "999"}, {"Ttl7", "999"}});
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    QCOMPARE(label(sheet, "Yosan7"), QStringLiteral("999"));
    // an item, a fee and a save recompute nothing
    typeAndLeave(sheet, "Kin1", "5", "Kin2");
    QTest::mouseClick(rowsheet::applyButton(sheet), Qt::LeftButton);
    QCOMPARE(label(sheet, "Ttl7"), QStringLiteral("999"));
    // Focusing Yosan2 and then moving to Keiy2 leaves an amount box without typing anything. That
    // alone recomputes the totals to 100.
    box(sheet, "Yosan2")->setFocus();
    box(sheet, "Keiy2")->setFocus();
    QCOMPARE(label(sheet, "Yosan7"), QStringLiteral("100"));
    QCOMPARE(label(sheet, "Ttl7"), QStringLiteral("100"));
    QVERIFY(!rowsheet::applyButton(sheet)->isEnabled()); // new totals alone mark nothing
}

void BusinessLookupsTest::totalsReachOnlyTheSheetsProject()
{
    rowsheet::Office o;
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    // After the sheet opens on project a, project b becomes the selected one. The "B's" text
    // stands in the shared record, and the sheet's recompute must not overwrite it.
    o.select(o.b);
    o.app.ctx().project.record.GyoumuRecord.set("Ttl7", QStringLiteral("B's"));
    typeAndLeave(sheet, "Yosan1", "1000", "Keiy1");
    QCOMPARE(label(sheet, "Ttl7"), QStringLiteral("1,000"));
    QCOMPARE(o.app.ctx().project.record.GyoumuRecord.text("Ttl7"), QStringLiteral("B's"));
}

void BusinessLookupsTest::feeIsOnlyReformatted()
{
    rowsheet::Office o;
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    typeAndLeave(sheet, "Yosan1", "10", "Kin1");
    // This marker shows whether leaving Kin1 writes any totals to the shared record.
    o.app.ctx().project.record.GyoumuRecord.set("Ttl7", QStringLiteral("untouched"));
    typeAndLeave(sheet, "Kin1", "1234567", "Kin2");
    // The fee gains thousands separators, but Ttl7 stays at the 10 from Yosan1, and the shared
    // record keeps its marker.
    QCOMPARE(box(sheet, "Kin1")->text(), QStringLiteral("1,234,567"));
    QCOMPARE(label(sheet, "Ttl7"), QStringLiteral("10"));
    QCOMPARE(o.app.ctx().project.record.GyoumuRecord.text("Ttl7"), QStringLiteral("untouched"));
}

void BusinessLookupsTest::focusedAmountIsLeftBeforeTheSave()
{
    rowsheet::Office o;
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    // Focus remains in Keiy3, so the amount has not been left when the close begins.
    typeInto(sheet, "Keiy3", "1234567");
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Keiy3"));
    Prompt::queueAnswer(msg::Yes); // closed by its close box: saved
    // Closing asks whether to save, and the queued Yes answers it. The saved row must hold the
    // rewritten amount and its totals, so the pending leave has to complete before the row is
    // written.
    sheet->close();
    QVERIFY(rowsheet::isClosed(sheet));
    const db::Row row = o.row("GYOUMU", o.a);
    QCOMPARE(row.text("Keiy3"), QStringLiteral("1,234,567"));
    QCOMPARE(row.text("Ttl3"), QStringLiteral("1,234,567"));
    QCOMPARE(row.text("Keiy7"), QStringLiteral("1,234,567"));
    QCOMPARE(row.text("Ttl7"), QStringLiteral("1,234,567"));
}

// ---------------------------------------------------------------------------------------
// Lookups.

void BusinessLookupsTest::postcodeToAddress_data()
{
    QTest::addColumn<bool>("button"); // PostBtn, else Enter in Name3
    QTest::addColumn<QString>("typed");
    // pickerRow is the row the Picker chooses, where -1 cancels. pickerShown is how many times the
    // address picker appeared.
    QTest::addColumn<int>("pickerRow");
    QTest::addColumn<int>("pickerShown");
    QTest::addColumn<QString>("postAfter");
    QTest::addColumn<QString>("addrAfter");
    const QString dojo = QStringLiteral("京都府京都市中京区道場町");
    const QString before = QStringLiteral("元の住所");
    // Enter with a single match fills the address directly and leaves the postcode as typed. The
    // button shows the picker even for one match and writes the postcode hyphenated.
    QTest::newRow("Enter, one row: taken, postcode as typed") << false << "6040001" << 0 << 0 << "6040001" << dojo;
    QTest::newRow("button, one row: picker") << true << "6040001" << 0 << 1 << "604-0001" << dojo;
    // The prefix 604 matches several rows, and picker row 1 gives 6048001, written as 604-8001.
    QTest::newRow("Enter, several rows: picker") << false << "604" << 1 << 1 << "604-8001"
                                                 << QStringLiteral("京都府京都市中京区上大阪町");
    QTest::newRow("button, picker cancelled") << true << "604" << -1 << 1 << "604" << before;
    QTest::newRow("Enter, nothing matches: address kept") << false << "9999999" << 0 << 0 << "9999999" << before;
    // The hyphen and blank do not stop the match with 6040001, but the box keeps the text as
    // typed.
    QTest::newRow("hyphen and blanks") << false << "604- 0001" << 0 << 0 << "604- 0001" << dojo;
    QTest::newRow("full-width digits do not count") << false << QStringLiteral("６０４０００１") << 0 << 0
                                                    << QStringLiteral("６０４０００１") << before;
    // Six digits find nothing even through the button, so no picker appears and the address stays.
    QTest::newRow("six digits: an old code not listed") << true << "604000" << 0 << 0 << "604000" << before;
    QTest::newRow("Enter in an empty postcode: no lookup") << false << "" << 0 << 0 << "" << before;
}

void BusinessLookupsTest::postcodeToAddress()
{
    QFETCH(bool, button);
    QFETCH(QString, typed);
    QFETCH(int, pickerRow);
    QFETCH(int, pickerShown);
    QFETCH(QString, postAfter);
    QFETCH(QString, addrAfter);
    rowsheet::Office o;
    loadPostcodes();
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    // A known address text lets each case tell a kept address from a replaced one.
    typeInto(sheet, "Name4", QStringLiteral("元の住所"));
    typeInto(sheet, "Name3", typed);
    // The Picker is created before the lookup starts. It answers with its row and records the
    // times shown, the title and the lines.
    Picker picker;
    picker.row = pickerRow;
    auto* postBtn = sheet->findChild<QPushButton*>("PostBtn");
    if (button)
        QTest::mouseClick(postBtn, Qt::LeftButton);
    else
        QTest::keyClick(box(sheet, "Name3"), Qt::Key_Return);
    QCOMPARE(picker.shown, pickerShown);
    if (pickerShown)
        QCOMPARE(picker.title, QStringLiteral("住所選択"));
    QCOMPARE(box(sheet, "Name3")->text(), postAfter);
    QCOMPARE(box(sheet, "Name4")->text(), addrAfter);
    QCOMPARE(QApplication::overrideCursor(), nullptr); // the hourglass is gone
    // No message box appears in any case, including the no-match and empty ones.
    QVERIFY(Prompt::asked().isEmpty());
    // After the button, focus stays on it. After Enter, focus moves to the address box with the
    // caret at the end and nothing selected.
    if (button) {
        QCOMPARE(sheet->focusWidget(), postBtn);
    } else {
        QLineEdit* addr = box(sheet, "Name4");
        QCOMPARE(sheet->focusWidget(), addr);
        QCOMPARE(addr->cursorPosition(), addr->text().size());
        QVERIFY(!addr->hasSelectedText());
    }
}

void BusinessLookupsTest::enterInTheAddressGoesToThePhone()
{
    rowsheet::Office o;
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    typeInto(sheet, "Name5", "03-1234");
    typeInto(sheet, "Name4", QStringLiteral("東京都"));
    QTest::keyClick(box(sheet, "Name4"), Qt::Key_Return);
    QLineEdit* phone = box(sheet, "Name5");
    QCOMPARE(sheet->focusWidget(), phone);
    // 7 is the length of 03-1234, so the caret sits at the end of the phone number rather than
    // selecting it.
    QCOMPARE(phone->cursorPosition(), 7);
    QVERIFY(!phone->hasSelectedText());
    QCOMPARE(box(sheet, "Name4")->text(), QStringLiteral("東京都"));
}

void BusinessLookupsTest::addressToPostcode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("pickerRow");
    QTest::addColumn<QString>("postAfter");
    QTest::addColumn<QString>("addrAfter");
    // The block number 12-3 is cut from the address that is written back, and the postcode is
    // written hyphenated.
    QTest::newRow("京都府, block number dropped")
        << "京都府京都市中京区道場町12-3" << QStringList{"6040001 京都府京都市中京区道場町"} << 0 << "604-0001"
        << "京都府京都市中京区道場町";
    // An address ending at the ward lists both towns but not the 6040000 placeholder, and row 1
    // takes 上大阪町.
    QTest::newRow("ends at the ward: every town, no placeholder")
        << "京都府京都市中京区"
        << QStringList{"6040001 京都府京都市中京区道場町", "6048001 京都府京都市中京区上大阪町"} << 1
        << "604-8001" << "京都府京都市中京区上大阪町";
    QTest::newRow("picker cancelled") << "東京都千代田区" << QStringList{"1000001 東京都千代田区千代田"} << -1
                                      << "999-9999" << "東京都千代田区";
    // 北区 has no rows, so no picker appears and both boxes keep their text.
    QTest::newRow("no candidate") << "京都府京都市北区紫野" << QStringList{} << 0 << "999-9999"
                                  << "京都府京都市北区紫野";
    QTest::newRow("no municipality character") << "東京都" << QStringList{} << 0 << "999-9999" << "東京都";
    QTest::newRow("an apostrophe is plain text") << "京都府京都市中'区" << QStringList{} << 0 << "999-9999"
                                                 << "京都府京都市中'区";
    QTest::newRow("empty address: nothing") << "" << QStringList{} << 0 << "999-9999" << "";
}

void BusinessLookupsTest::addressToPostcode()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    QFETCH(int, pickerRow);
    QFETCH(QString, postAfter);
    QFETCH(QString, addrAfter);
    rowsheet::Office o;
    loadPostcodes();
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    // Name3 is preset to 999-9999, so any case that does not write a postcode leaves this value
    // visible.
    typeInto(sheet, "Name3", "999-9999");
    typeInto(sheet, "Name4", typed);
    Picker picker;
    picker.row = pickerRow;
    QTest::mouseClick(sheet->findChild<QPushButton*>("AdrBtn"), Qt::LeftButton);
    // The picker appears exactly once whenever there is at least one candidate, even a single one.
    QCOMPARE(picker.shown, lines.isEmpty() ? 0 : 1);
    QCOMPARE(picker.lines, lines);
    QCOMPARE(box(sheet, "Name3")->text(), postAfter);
    QCOMPARE(box(sheet, "Name4")->text(), addrAfter);
    // For a non-empty address, the shared PickedAddressIndex ends at 0 whether a line was picked,
    // the pick was cancelled, or nothing was found.
    if (!typed.isEmpty())
        QCOMPARE(o.app.ctx().address.PickedAddressIndex, 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(Prompt::asked().isEmpty());
}

void BusinessLookupsTest::missingPostcodeTable()
{
    rowsheet::Office o; // POST_DB empty
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    typeInto(sheet, "Name4", QStringLiteral("元の住所"));
    typeInto(sheet, "Name3", "6040001");
    Picker picker;
    // Both the button and Enter are tried. Neither shows the picker, and both boxes keep their
    // text.
    QTest::mouseClick(sheet->findChild<QPushButton*>("PostBtn"), Qt::LeftButton);
    QTest::keyClick(box(sheet, "Name3"), Qt::Key_Return);
    QCOMPARE(picker.shown, 0);
    QCOMPARE(Prompt::asked().size(), 1); // the service tells once per start
    QCOMPARE(box(sheet, "Name3")->text(), QStringLiteral("6040001"));
    QCOMPARE(box(sheet, "Name4")->text(), QStringLiteral("元の住所"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Construction parties.

void BusinessLookupsTest::rowButtonPicks_data()
{
    // k is the zero-based row. It selects button CorpPop_k, and the boxes are numbered k + 1.
    QTest::addColumn<int>("k");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("row"); // Corp, Addr, Tel, Tan
    // Addr joins the postcode, a blank, and the three address parts, giving 100-0001
    // 東京都千代田区千代田1-1. Tan comes from U_NAME for architects and from FLACK_NAME for corporations.
    QTest::newRow("建築: architects and designers")
        << 0 << QStringList{"山田太郎", "佐藤花子"} << 0
        << QStringList{"山田設計", "100-0001 東京都千代田区千代田1-1", "03-1111", "山田太郎"};
    QTest::newRow("電気") << 1 << QStringList{"東電設備", "給排電気"} << 0
                        << QStringList{"東電設備", "183-0023 東京都府中市宮町1-1", "042-1", "田中"};
    QTest::newRow("給排: no postcode, the address starts with a blank")
        << 2 << QStringList{"水道工業", "給排電気"} << 0 << QStringList{"水道工業", " 大阪府大阪市北区梅田", "06-2", "鈴木"};
    // With no postcode and no address, Addr is a single blank, and Tel and Tan become empty.
    QTest::newRow("空調") << 3 << QStringList{"空調サービス"} << 0 << QStringList{"空調サービス", " ", "", ""};
    QTest::newRow("その他 row 5") << 4 << QStringList{"設備その他"} << 0 << QStringList{"設備その他", " ", "", ""};
    // Row 7 (k = 6) offers the S_FLG entries just as row 5 (k = 4) does.
    QTest::newRow("その他 row 7") << 6 << QStringList{"設備その他"} << 0 << QStringList{"設備その他", " ", "", ""};
}

void BusinessLookupsTest::rowButtonPicks()
{
    QFETCH(int, k);
    QFETCH(QStringList, offered);
    QFETCH(int, line);
    QFETCH(QStringList, row);
    rowsheet::Office o;
    addEntries();
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    const QString n = QString::number(k + 1);
    // Tan is preset and saved so that the pick visibly replaces it, and so that Apply starts
    // disabled and its re-enabling after the pick means something.
    typeInto(sheet, "Tan" + n, QStringLiteral("前の担当"));
    QTest::mouseClick(rowsheet::applyButton(sheet), Qt::LeftButton);
    QVERIFY(!rowsheet::applyButton(sheet)->isEnabled());
    QStringList seen;
    bool sendShown = false;
    // The handler is set up before the click, so it is in place when the master appears.
    whenShown(k, [&](QWidget* w) {
        seen = listed(w);
        // The master must show SendBtn when it is opened modally for picking.
        sendShown = button(w, "SendBtn")->isVisible();
        clickLine(w, line);
        QTest::mouseClick(button(w, "SendBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(sheet->findChild<QPushButton*>("CorpPop_" + QString::number(k)), Qt::LeftButton);
    QCOMPARE(seen, offered);
    QVERIFY(sendShown);
    const QStringList got{box(sheet, "Corp" + n)->text(), box(sheet, "Addr" + n)->text(),
                          box(sheet, "Tel" + n)->text(), box(sheet, "Tan" + n)->text()};
    QCOMPARE(got, row);
    QVERIFY(rowsheet::applyButton(sheet)->isEnabled());
    // Picking into the sheet leaves PickedContactSet false.
    QVERIFY(!o.app.ctx().masters.PickedContactSet);
    QVERIFY(Prompt::asked().isEmpty());
}

void BusinessLookupsTest::masterClosedWithItsOk()
{
    rowsheet::Office o;
    addEntries();
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    typeInto(sheet, "Corp4", QStringLiteral("元の会社"));
    // Closing the master with CancelCommand leaves Corp4 as typed and Addr4 empty, and nothing
    // counts as picked.
    whenShown(3, [&](QWidget* w) { QTest::mouseClick(button(w, "CancelCommand"), Qt::LeftButton); });
    QTest::mouseClick(sheet->findChild<QPushButton*>("CorpPop_3"), Qt::LeftButton);
    QCOMPARE(box(sheet, "Corp4")->text(), QStringLiteral("元の会社"));
    QCOMPARE(box(sheet, "Addr4")->text(), QString());
    QVERIFY(!o.app.ctx().masters.PickedContactSet);
}

void BusinessLookupsTest::masterAlreadyOpen()
{
    rowsheet::Office o;
    addEntries();
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    // The master is already open and non-modal before the row button is clicked.
    QPointer<M_ConnectCorpForm> open = WindowRegistry::show<M_ConnectCorpForm>(o.app.ctx());
    QVERIFY(open && open->isVisible() && !open->isModal());
    // The sheet is made the active window so the row button's click comes from it while the master
    // stays open.
    QApplication::setActiveWindow(sheet);
    whenShown(1, [&](QWidget* w) {
        clickLine(w, 1);
        QTest::mouseClick(button(w, "SendBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(sheet->findChild<QPushButton*>("CorpPop_1"), Qt::LeftButton);
    QCOMPARE(box(sheet, "Corp2")->text(), QStringLiteral("給排電気"));
}

// QTEST_MAIN builds the application and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(BusinessLookupsTest)
#include "tst_businesslookups.moc"
