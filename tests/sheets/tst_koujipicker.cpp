// The construction notice's main-use picker behind the four search buttons, and the
// removal contractor's postcode and address lookups.
#include "koujifixture.h"
#include "support/postcodefixture.h"

#include "sheets/construction/shuyoutoform.h"

#include <QHeaderView>
#include <QStatusBar>
#include <QTreeWidget>

#include <functional>

namespace {

// The picker as the user answers it once it shows.
struct KindPicker {
    // Counts how many times the hook ran, that is, how many times the picker showed.
    int shown = 0;
    QStringList rows;     // "no|種別|種別名" per row
    QStringList headers;
    // Runs after the rows and headers are captured, while the dialog is still open; an empty
    // answer leaves the dialog to the check below.
    std::function<void(QDialog*, QTreeWidget*)> answer;
    KindPicker()
    {
        // The hook is handed the dialog as it shows, so the test reads and answers it in place.
        // The destructor clears the hook, so no later test inherits it.
        WindowRegistry::setModalHook([this](QDialog* d) {
            ++shown;
            auto* list = d->findChild<QTreeWidget*>("ListView1");
            rows.clear();
            // Rows are read before any answer, so they show the list exactly as the picker opened.
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = list->topLevelItem(i);
                rows << item->text(0) + '|' + item->text(1) + '|' + item->text(2);
            }
            headers.clear();
            for (int c = 0; c < list->columnCount(); ++c)
                headers << list->headerItem()->text(c);
            if (answer)
                answer(d, list);
            // An answer that leaves the dialog open is closed here with a warning, so the click
            // that opened it can return.
            if (d->isVisible()) {
                qWarning("the picker stayed open: closed by its close box");
                d->close();
            }
        });
    }
    ~KindPicker() { WindowRegistry::setModalHook({}); }
};

// visualItemRect is in viewport coordinates, which is why clicks go to list->viewport().
QPoint rowCentre(QTreeWidget* list, int row)
{
    return list->visualItemRect(list->topLevelItem(row)).center();
}

void clickRow(QTreeWidget* list, int row)
{
    // Scrolls first; a row below the visible area would give a rectangle outside the viewport, and
    // the click would miss it.
    list->scrollToItem(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
}

void click(QDialog* d, const char* button)
{
    // The button is looked up by object name, so a renamed button gives a null pointer here.
    QTest::mouseClick(d->findChild<QPushButton*>(button), Qt::LeftButton);
}

QList<db::Row> shippedKinds()
{
    // Ordered by ID, so row i of the picker is matched with the i-th record.
    return db::Database("masterdata").select("SELECT CODE, no, Type, Name FROM KenchikuButu ORDER BY ID");
}

// Indexed by the search button's number: SrchBtn_0 fills Youto2, SrchBtn_1 fills Youto3, SrchBtn_2
// fills Youto8 and SrchBtn_3 fills Youto9.
const char* const searchFields[] = {"Youto2", "Youto3", "Youto8", "Youto9"};

void loadPostcodes()
{
    // The first column repeats each postcode's first three digits. The 1000000 row is the
    // placeholder that the address lookup leaves out of the 千代田区 candidates.
    postfixture::insertRows({
        {"100", "1000000", "東京都", "千代田区", "以下に掲載がない場合"},
        {"100", "1000004", "東京都", "千代田区", "大手町"},
        {"100", "1000005", "東京都", "千代田区", "丸の内"},
        {"100", "1000006", "東京都", "千代田区", "有楽町"},
        {"183", "1830023", "東京都", "府中市", "宮町"},
    });
}

} // namespace

class KoujiPickerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Prompt::reset(); }
    void searchButtonAnswers_data();
    void searchButtonAnswers();
    void listIsReadAtEveryOpening();
    void layoutFollowsTheSize();
    void unreadableKindList();
    void postcodeToAddress_data();
    void postcodeToAddress();
    void addressToPostcode_data();
    void addressToPostcode();
    void unreadablePostcodeTable();
};

void KoujiPickerTest::searchButtonAnswers_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("answer"); // send:row, double:row, close, closebox, send-none
    QTest::addColumn<QString>("field");  // expected text: "#row" the row's CODE
    QTest::addColumn<bool>("edited");
    // Rows are indexes into shippedKinds; "#2" expects that row's CODE in the field.
    QTest::newRow("kind 2: 転送 with the third row") << 0 << "send:2" << "#2" << true;
    QTest::newRow("kind 3: double click") << 1 << "double:4" << "#4" << true;
    QTest::newRow("removed kind 2: 転送") << 2 << "send:2" << "#2" << true;
    QTest::newRow("removed kind 3: double click on the first row") << 3 << "double:0" << "#0" << true;
    // 閉じる (OKBtn) empties the field and marks the sheet edited even though no row was sent.
    QTest::newRow("閉じる empties the field") << 1 << "close" << "" << true;
    QTest::newRow("close box leaves the field") << 1 << "closebox" << "before" << false;
    // SendBtn with no row selected does nothing: the picker stays open, and only the close in the
    // answer ends it.
    QTest::newRow("転送 with no row: the picker stays") << 2 << "send-none" << "before" << false;
}

void KoujiPickerTest::searchButtonAnswers()
{
    QFETCH(int, button);
    QFETCH(QString, answer);
    QFETCH(QString, field);
    QFETCH(bool, edited);
    // every code field open, each holding a code the picker may replace
    Office o({{"Youto2", "99"}, {"Youto3", "99"}, {"Youto8", "99"}, {"Youto9", "99"}});
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    // The field that this button's picker writes, looked up through searchFields.
    const QString name = QString::fromLatin1(searchFields[button]);
    // Read after loading, so the "before" rows compare against the text as shown.
    const QString before = shown(sheet, name).toString();
    const QList<db::Row> kinds = shippedKinds();
    // More than four rows are needed because the answers click rows up to index 4.
    QVERIFY(kinds.size() > 4);

    KindPicker picker;
    // Read inside the answer, because after close() the dialog no longer reports visible.
    bool stayedOpen = false;
    QSize size;
    // Only the answer sees the dialog, so its size at showing is recorded here.
    picker.answer = [&](QDialog* d, QTreeWidget* list) {
        size = d->size();
        const QStringList parts = answer.split(':');
        if (parts[0] == "send") {
            clickRow(list, parts[1].toInt());
            click(d, "SendBtn");
        } else if (parts[0] == "double") {
            // the first click of a double click selects the row
            clickRow(list, parts[1].toInt());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, parts[1].toInt()));
        } else if (answer == "close") {
            click(d, "OKBtn");
        } else if (answer == "send-none") {
            click(d, "SendBtn");
            // Read right after the click, before the answer's own close.
            stayedOpen = d->isVisible();
            d->close();
        } else {
            d->close(); // the window's close box
        }
    };
    // Brings the button's tab forward so the click lands on a visible button.
    showTabOf(sheet, QStringLiteral("SrchBtn_%1").arg(button));
    QTest::mouseClick(get<QPushButton>(sheet, QStringLiteral("SrchBtn_%1").arg(button)), Qt::LeftButton);

    QCOMPARE(picker.shown, 1);
    // Every opening starts at 625×400, whichever button opened it.
    QCOMPARE(size, QSize(625, 400));
    QCOMPARE(picker.headers, (QStringList{"No", QStringLiteral("種別"), QStringLiteral("種別名")}));
    QCOMPARE(picker.rows.size(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i)
        QCOMPARE(picker.rows[i], kinds[i].text("no") + '|' + kinds[i].text("Type") + '|' + kinds[i].text("Name"));
    if (answer == "send-none")
        QVERIFY(stayedOpen);
    // "before" means unchanged, "#n" means row n's CODE, and anything else is the literal expected
    // text (the empty string for 閉じる).
    QString expected = field == "before" ? before : field;
    if (expected.startsWith('#'))
        expected = kinds[expected.mid(1).toInt()].text("CODE");
    QCOMPARE(shown(sheet, name).toString(), expected);
    QCOMPARE(editBtn(sheet)->isEnabled(), edited);
    QCOMPARE(o.beeps, 0); // the shipped codes pass the removed building's digit filter
    QCOMPARE(Prompt::asked().size(), 0);
}

void KoujiPickerTest::listIsReadAtEveryOpening()
{
    Office o;
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    const int shipped = shippedKinds().size();
    KindPicker picker;
    // The first opening is closed at once; it only records how many rows the picker shows.
    picker.answer = [](QDialog* d, QTreeWidget*) { d->close(); };
    QTest::mouseClick(get<QPushButton>(sheet, "SrchBtn_0"), Qt::LeftButton);
    QCOMPARE(picker.rows.size(), shipped);

    // a kind added meanwhile, its category and code left Null: shown empty, transferred empty
    db::Database("masterdata").exec("INSERT INTO KenchikuButu (CODE, no, Type, Name) VALUES (NULL, '100', NULL, ?)",
                                    {QStringLiteral("追加の種別")});
    picker.answer = [&](QDialog* d, QTreeWidget* list) {
        // Index shipped is the new last row, as the list is ordered by ID.
        clickRow(list, shipped);
        click(d, "SendBtn");
    };
    QTest::mouseClick(get<QPushButton>(sheet, "SrchBtn_0"), Qt::LeftButton);
    QCOMPARE(picker.rows.size(), shipped + 1);
    // The Null category shows as an empty middle column.
    QCOMPARE(picker.rows.last(), QStringLiteral("100||追加の種別"));
    QCOMPARE(shown(sheet, "Youto2").toString(), QString());
    // Sending a row whose CODE is Null leaves both the field and the shared PickedUseCode empty.
    QCOMPARE(o.app.ctx().notice.PickedUseCode, QString());
}

void KoujiPickerTest::layoutFollowsTheSize()
{
    // The picker is built on its own, without a sheet, so only its layout is under test.
    TestApp app;
    ShuYoutoForm picker(app.ctx());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    auto* list = picker.findChild<QTreeWidget*>("ListView1");
    auto* send = picker.findChild<QPushButton*>("SendBtn");
    auto* close = picker.findChild<QPushButton*>("OKBtn");
    auto* status = picker.findChild<QStatusBar*>("StatusBar1");
    const QList<int> columns{list->columnWidth(0), list->columnWidth(1), list->columnWidth(2)};
    // the last column gives up what the list's frame takes, so that no scroll bar shows
    QCOMPARE(columns, (QList<int>{61, 244, qMin(305, list->viewport()->width() - 61 - 244)}));
    QCOMPARE(send->size(), QSize(65, 25));

    auto checkLayout = [&] {
        QCOMPARE(list->pos(), QPoint(8, 8));
        // The close button's right edge lines up with the list's right edge.
        QCOMPARE(close->x() + close->width(), list->x() + list->width());
        QCOMPARE(send->x() + send->width() + 3, close->x()); // 50 twips
        QCOMPARE(send->y(), list->y() + list->height() + 7);
        QCOMPARE(close->y(), send->y());
        QVERIFY(send->x() >= 0);
        // The status bar reaches the window's last pixel row.
        QCOMPARE(status->geometry().bottom(), picker.height() - 1);
        // no empty band: the buttons sit right above the status bar, the list fills the width
        QCOMPARE(send->geometry().bottom() + 1 + 7, status->y());
        QCOMPARE(list->x() + list->width() + 8, picker.width());
    };
    checkLayout();
    const QSize first = list->size();
    // From 625×400 to 900×650 is +275 and +250, and the list must grow by exactly that.
    picker.resize(900, 650);
    // Waits until the resize has taken effect before checking the layout.
    QTRY_COMPARE(picker.size(), QSize(900, 650));
    checkLayout();
    QCOMPARE(list->size(), first + QSize(275, 250));
    // with the room, the last column as wide as the design gives it again
    QCOMPARE((QList<int>{list->columnWidth(0), list->columnWidth(1), list->columnWidth(2)}), (QList<int>{61, 244, 305}));

    // smaller than its minimum, minimised and restored: the layout still holds
    picker.resize(20, 20);
    // A size below the minimum is clamped to minimumSize.
    QCOMPARE(picker.size(), picker.minimumSize());
    checkLayout();
    // Even at the minimum size, the buttons stay above the status bar.
    QVERIFY(send->geometry().bottom() < status->geometry().top());
    picker.showMinimized();
    picker.showNormal();
    // Restoring from minimised must give back the same geometry rules.
    checkLayout();
}

void KoujiPickerTest::unreadableKindList()
{
    Office o({{"Youto3", "99"}});
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    // Dropped after the sheet has opened, so the failure shows when the picker reads its list.
    db::Database("masterdata").exec("DROP TABLE KenchikuButu");
    KindPicker picker;
    picker.answer = [](QDialog* d, QTreeWidget*) { click(d, "OKBtn"); };
    QTest::mouseClick(get<QPushButton>(sheet, "SrchBtn_1"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1); // told with the cause; the picker opens empty
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    // The message spans more than one line, carrying the cause below the text.
    QVERIFY(Prompt::last().text.contains('\n'));
    QCOMPARE(picker.shown, 1);
    QVERIFY(picker.rows.isEmpty());
    QCOMPARE(shown(sheet, "Youto3").toString(), QString()); // 閉じる still empties the field
}

void KoujiPickerTest::postcodeToAddress_data()
{
    QTest::addColumn<bool>("button"); // 住所, else Enter in Seko2
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("pickerShown");
    QTest::addColumn<QString>("postAfter");
    QTest::addColumn<QString>("addrAfter");
    const QString before = QStringLiteral("元の住所");
    const QString miyamachi = QStringLiteral("東京都府中市宮町");
    // Seven digits typed come back formatted as 183-0023, with the matching address filled in.
    QTest::newRow("住所 with a known postcode") << true << "1830023" << 1 << "183-0023" << miyamachi;
    // A single match is written straight in, and the picker never shows.
    QTest::newRow("Enter, one row taken at once") << false << "183-0023" << 0 << "183-0023" << miyamachi;
    // With no match, the postcode also stays as typed, unformatted.
    QTest::newRow("住所, nothing matches: the address stays") << true << "9999999" << 0 << "9999999" << before;
    QTest::newRow("Enter, nothing matches") << false << "9999999" << 0 << "9999999" << before;
    QTest::newRow("Enter in an empty postcode") << false << "" << 0 << "" << before;
}

void KoujiPickerTest::postcodeToAddress()
{
    QFETCH(bool, button);
    QFETCH(QString, typed);
    QFETCH(int, pickerShown);
    QFETCH(QString, postAfter);
    QFETCH(QString, addrAfter);
    // Seko3 is preset so that an address left alone can be told apart from one that was written.
    Office o({{"Seko3", QStringLiteral("元の住所")}, {"Seko2", typed}});
    loadPostcodes();
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    // Tab 2 holds Seko2, Seko3 and the lookup buttons.
    showTab(sheet, 2);
    postfixture::Picker picker;
    if (button) {
        QTest::mouseClick(get<QPushButton>(sheet, "PostBtn"), Qt::LeftButton);
    } else {
        get<QWidget>(sheet, "Seko2")->setFocus();
        // Return in the postcode moves focus to the address, with the caret at its end and nothing
        // selected.
        QTest::keyClick(get<QWidget>(sheet, "Seko2"), Qt::Key_Return);
        auto* address = get<QLineEdit>(sheet, "Seko3");
        QCOMPARE(QApplication::focusWidget(), address);
        QCOMPARE(address->cursorPosition(), int(address->text().size()));
        QVERIFY(!address->hasSelectedText());
    }
    QCOMPARE(picker.shown, pickerShown);
    QCOMPARE(shown(sheet, "Seko2").toString(), postAfter);
    QCOMPARE(shown(sheet, "Seko3").toString(), addrAfter);
    // Edited when either text changed. "1830023" becoming "183-0023" counts, while "9999999" left
    // as it was does not.
    QCOMPARE(editBtn(sheet)->isEnabled(), addrAfter != QStringLiteral("元の住所") || postAfter != typed);
    // The lookup must not leave a busy cursor behind on any path.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(Prompt::asked().size(), 0);
}

void KoujiPickerTest::addressToPostcode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("pickerRow"); // -1: cancelled
    QTest::addColumn<QString>("postAfter");
    QTest::addColumn<QString>("addrAfter");
    // Candidates come as "postcode address" lines, and the 1000000 placeholder is not among them.
    const QStringList chiyoda{QStringLiteral("1000004 東京都千代田区大手町"), QStringLiteral("1000005 東京都千代田区丸の内"),
                              QStringLiteral("1000006 東京都千代田区有楽町")};
    // The block number "1-1" is dropped, leaving only 丸の内 to offer; the chosen row writes both the
    // postcode and the shortened address.
    QTest::newRow("the town in the address, block number dropped")
        << QStringLiteral("東京都千代田区丸の内1-1") << QStringList{chiyoda[1]} << 0 << "100-0005"
        << QStringLiteral("東京都千代田区丸の内");
    // Row 1 of the three candidates is 丸の内, so 100-0005 is written.
    QTest::newRow("ends at the ward: every town but the placeholder")
        << QStringLiteral("東京都千代田区") << chiyoda << 1 << "100-0005" << QStringLiteral("東京都千代田区丸の内");
    // Cancelling writes nothing, and the sheet stays unedited.
    QTest::newRow("cancelled") << QStringLiteral("東京都千代田区") << chiyoda << -1 << "" << QStringLiteral("東京都千代田区");
    // With no city part to search on, the picker is handed no lines and nothing changes.
    QTest::newRow("no city mark") << QStringLiteral("東京都") << QStringList{} << 0 << "" << QStringLiteral("東京都");
    // An address holding an apostrophe offers no candidates and is left exactly as typed.
    QTest::newRow("an apostrophe") << QStringLiteral("東京都千代'田区") << QStringList{} << 0 << ""
                                   << QStringLiteral("東京都千代'田区");
}

void KoujiPickerTest::addressToPostcode()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    QFETCH(int, pickerRow);
    QFETCH(QString, postAfter);
    QFETCH(QString, addrAfter);
    Office o({{"Seko3", typed}});
    loadPostcodes();
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    showTab(sheet, 2);
    postfixture::Picker picker;
    picker.row = pickerRow;
    QTest::mouseClick(get<QPushButton>(sheet, "AdrBtn"), Qt::LeftButton);
    QCOMPARE(picker.lines, lines);
    QCOMPARE(shown(sheet, "Seko2").toString(), postAfter);
    QCOMPARE(shown(sheet, "Seko3").toString(), addrAfter);
    // Edited exactly when a postcode was written.
    QCOMPARE(editBtn(sheet)->isEnabled(), !postAfter.isEmpty());
    // The shared index is back at 0 after every row, including the one that chose row 1.
    QCOMPARE(o.app.ctx().address.PickedAddressIndex, 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(Prompt::asked().size(), 0);
}

void KoujiPickerTest::unreadablePostcodeTable()
{
    Office o({{"Seko2", "1830023"}, {"Seko3", QStringLiteral("元の住所")}});
    // Closes every connection so the file can be removed. The directory left at its path means no
    // later open can succeed.
    db::Database::closeAll();
    QFile::remove(o.app.path("postdb.db"));
    QVERIFY(QDir().mkpath(o.app.path("postdb.db"))); // nothing can open it
    P_KoujiForm* sheet = o.open();
    QVERIFY(sheet);
    showTab(sheet, 2);
    postfixture::Picker picker;
    QTest::mouseClick(get<QPushButton>(sheet, "PostBtn"), Qt::LeftButton);
    // 住所 reports the failure once, and the message carries its cause.
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.contains('\n')); // told with its cause
    Prompt::reset();
    get<QWidget>(sheet, "Seko2")->setFocus();
    // Return gives no second message and no picker, and leaves both texts as stored, but focus
    // still moves on to the address.
    QTest::keyClick(get<QWidget>(sheet, "Seko2"), Qt::Key_Return);
    QCOMPARE(picker.shown, 0);
    QCOMPARE(shown(sheet, "Seko2").toString(), QStringLiteral("1830023"));
    QCOMPARE(shown(sheet, "Seko3").toString(), QStringLiteral("元の住所"));
    QCOMPARE(QApplication::focusWidget(), get<QWidget>(sheet, "Seko3"));
    // The failed lookups did not mark the sheet edited.
    QVERIFY(!editBtn(sheet)->isEnabled());
    // the sheet goes on working
    typeInto(sheet, "Seko4", "03");
    // Typing into Seko4 still marks the sheet edited after the failures.
    QVERIFY(editBtn(sheet)->isEnabled());
}

QTEST_MAIN(KoujiPickerTest)
#include "tst_koujipicker.moc"
