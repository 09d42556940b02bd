// Postcode and address lookups on a small POST_DB fixture, with the picker driven by
// mouse clicks.

#include "address/adrform.h"
#include "app/appcontext.h"
#include "platform/errorlog.h"
#include "address/postcode.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "support/testapp.h"
#include "support/postcodefixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QtEndian>
#include <QVBoxLayout>

using namespace postcode;

namespace {

// Rows in table order: O_PST, P_PST, P_ADR1, P_ADR2, P_ADR3.
const QList<QStringList> fixtureRows = {
    {"100", "1000000", "東京都", "千代田区", "以下に掲載がない場合"},
    {"100", "1000001", "東京都", "千代田区", "千代田"},
    {"100", "1000006", "東京都", "千代田区", "有楽町"},
    {"183", "1830000", "東京都", "府中市", "以下に掲載がない場合"},
    {"183", "1830023", "東京都", "府中市", "宮町"},
    {"06000", "0600001", "北海道", "札幌市中央区", "北一条西"},
    {"004", "0040000", "北海道", "札幌市厚別区", "以下に掲載がない場合"},
    {"004", "0040000", "北海道", "札幌市清田区", "以下に掲載がない場合"},
    {"604", "6040000", "京都府", "京都市中京区", "以下に掲載がない場合"},
    {"604", "6040001", "京都府", "京都市中京区", "道場町"},
    {"604", "6048001", "京都府", "京都市中京区", "上大阪町"},
    {"604", "6050000", "京都府", "京都市東山区", "以下に掲載がない場合"},
};

// Puts the twelve fixture rows into POST_DB; each lookup test calls it after constructing its
// TestApp.
void loadFixture()
{
    postfixture::insertRows(fixtureRows);
}

// Tests that feed quotes into lookups compare this count with fixtureRows.size() to show that no
// row was deleted.
qint64 postDbCount()
{
    return db::Database("postdb").selectOne("SELECT COUNT(*) AS N FROM POST_DB")->num("N");
}

// What the user does in the picker, and what was seen there.
struct Picker {
    // Choose clicks the row and then Choice, DoubleClick double-clicks the row, Cancel clicks
    // Cancel, CloseBox closes the window, and Escape sends the Esc key.
    enum Action { Choose, DoubleClick, Cancel, CloseBox, Escape };
    Action action = Cancel;
    // The list index to click; an index outside the list clicks nothing (clickRow returns early).
    int row = 0;

    // The number of dialogs that went through the hook; tests expect 0 when no picker should
    // appear.
    int shown = 0;
    QString title;
    QStringList lines;
    // The defaults are the opposite of what the tests expect, so an assertion on these fails if
    // run never recorded the state.
    bool choiceEnabledAtStart = true;
    bool choiceEnabledAfterClick = false;

    void install()
    {
        // The hook captures this, so the Picker must outlive every dialog run while the hook is
        // set; each test keeps it as a local for that reason.
        WindowRegistry::setModalHook([this](QDialog* d) { run(d); });
    }

    // Records the dialog's title, list lines and initial Choice state before acting, so tests can
    // check what was offered.
    void run(QDialog* d)
    {
        ++shown;
        title = d->windowTitle();
        auto* list = d->findChild<QListWidget*>("List1");
        auto* choice = d->findChild<QPushButton*>("ChoiceBtn");
        auto* cancel = d->findChild<QPushButton*>("CancelBtn");
        // On failure, QVERIFY returns from run, the dialog is left as it was, and the test is
        // marked failed.
        QVERIFY(list && choice && cancel);
        // Cleared so that a second dialog records only its own lines.
        lines.clear();
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        choiceEnabledAtStart = choice->isEnabled();
        auto clickRow = [&](bool twice) {
            if (row < 0 || row >= list->count())
                return;
            // Scrolling first keeps the item's rectangle inside the viewport, so the click's
            // centre point lands on the item.
            list->scrollToItem(list->item(row));
            const QPoint at = list->visualItemRect(list->item(row)).center();
            // A double click is a click followed by the second press.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            if (twice)
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        };
        switch (action) {
        case Choose:
            clickRow(false);
            // Taken after selecting and before pressing, to show that selecting a row is what
            // enables Choice.
            choiceEnabledAfterClick = choice->isEnabled();
            QTest::mouseClick(choice, Qt::LeftButton);
            break;
        case DoubleClick:
            clickRow(true);
            break;
        case Cancel:
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        case CloseBox:
            d->close();
            break;
        case Escape:
            QTest::keyClick(d, Qt::Key_Escape);
            break;
        }
        if (d->isVisible()) // the action did not close it: leave without a choice
            d->reject();
    }
};

// A window with a postcode box and an address box, as the address windows have them.
struct AddressWindow {
    // Declared before the boxes so it is built before they take &window as their parent; the boxes
    // are then destroyed with it.
    QWidget window;
    QLineEdit* post = new QLineEdit(&window);
    QLineEdit* pref = new QLineEdit(&window);
    QLineEdit* addr = new QLineEdit(&window);
    AddressWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(post);
        layout->addWidget(pref);
        layout->addWidget(addr);
        // Shown so the boxes can take focus and typed keys.
        window.show();
    }
};

} // namespace

class TestPostcode : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before every test function, so each one starts after ResetEmptyTableNotice;
    // emptyTableSaysSoOnce counts on this to see exactly one prompt.
    void init() { ResetEmptyTableNotice(); }

    void splitPrefecture_data();
    void splitPrefecture();

    void postcodeToAddress_data();
    void postcodeToAddress();

    void addressToPostcode_data();
    void addressToPostcode();

    void windowBoxes_data();
    void windowBoxes();

    void picker();
    void emptyTableSaysSoOnce();
    void unreadableTableChangesNothing();
    void convertedTableIsUsedAsIs();
};

void TestPostcode::splitPrefecture_data()
{
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("pref");
    QTest::addColumn<QString>("rest");
    // These rows show that the prefecture is not cut at the first mark found: 京都府 stays whole, and
    // the 府 of 府中市 stays in the rest.
    QTest::newRow("京都府 keeps 府") << "京都府京都市中京区" << "京都府" << "京都市中京区";
    QTest::newRow("府 in the city") << "東京都府中市宮町" << "東京都" << "府中市宮町";
    QTest::newRow("道") << "北海道札幌市" << "北海道" << "札幌市";
    QTest::newRow("four characters") << "神奈川県横浜市" << "神奈川県" << "横浜市";
    QTest::newRow("prefecture only") << "大阪府" << "大阪府" << "";
    QTest::newRow("no prefecture, 都 inside") << "京都市中京区" << "" << "京都市中京区";
    // The prefecture must start the text; with anything before it, pref is empty and rest is the
    // whole input.
    QTest::newRow("not at the start") << "〒100 東京都千代田区" << "" << "〒100 東京都千代田区";
    QTest::newRow("empty") << "" << "" << "";
}

void TestPostcode::splitPrefecture()
{
    QFETCH(QString, addr);
    QFETCH(QString, pref);
    QFETCH(QString, rest);
    // Preset to non-empty values so that cases expecting empty strings prove SplitPrefecture
    // overwrote both outputs.
    QString outPref = "x";
    QString outRest = "y";
    SplitPrefecture(addr, outPref, outRest);
    QCOMPARE(outPref, pref);
    QCOMPARE(outRest, rest);
}

void TestPostcode::postcodeToAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("result");
    // The one-element list {"<empty>"} stands for a picker that is shown with no lines at all.
    QTest::addColumn<QStringList>("lines"); // empty: no picker expected
    QTest::addColumn<QString>("pref");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("boxAfter");

    const QStringList one = {"1000001 東京都千代田区千代田"};
    // With one match, Enter takes it without a picker and keeps the box as typed, while Button
    // still shows the picker, and choosing rewrites the box as 100-0001.
    QTest::newRow("Enter, one row: taken, box as typed")
        << "〒100-0001" << EnterKey << int(Picker::Cancel) << 0 << LookupTaken << QStringList()
        << "東京都" << "千代田区千代田" << "〒100-0001";
    QTest::newRow("button, one row: picker, choice rewrites the box")
        << "〒100-0001" << Button << int(Picker::Choose) << 0 << LookupTaken << one << "東京都"
        << "千代田区千代田" << "100-0001";
    QTest::newRow("button, double click chooses")
        << "1000001" << Button << int(Picker::DoubleClick) << 0 << LookupTaken << one << "東京都"
        << "千代田区千代田" << "100-0001";
    // The typed 060-001 has six digits; its first five, 06000, equal the O_PST of the Sapporo row.
    QTest::newRow("six digits: five searched as the old code")
        << "060-001" << EnterKey << int(Picker::Cancel) << 0 << LookupTaken << QStringList()
        << "北海道" << "札幌市中央区北一条西" << "060-001";
    // 100 matches three fixture rows by O_PST, but the placeholder 1000000 is left out of the
    // list; row 1 picks 1000006.
    QTest::newRow("three digits: several rows, placeholder not offered")
        << "100" << EnterKey << int(Picker::Choose) << 1 << LookupTaken
        << QStringList{"1000001 東京都千代田区千代田", "1000006 東京都千代田区有楽町"} << "東京都"
        << "千代田区有楽町" << "100-0006";
    // Only the placeholder row matches 100-0000; Enter takes it, and rest holds just the
    // municipality.
    QTest::newRow("Enter, single placeholder row: the municipality without the mark")
        << "100-0000" << EnterKey << int(Picker::Cancel) << 0 << LookupTaken << QStringList()
        << "東京都" << "千代田区" << "100-0000";
    // 004-0000 matches two placeholder rows, so the picker opens empty; Choose has no row to
    // click, Choice stays disabled, and run's reject cancels.
    QTest::newRow("several placeholder rows: empty picker, only cancel")
        << "004-0000" << EnterKey << int(Picker::Choose) << 0 << LookupCancelled
        << QStringList{"<empty>"} << "" << "" << "004-0000";
    QTest::newRow("cancel changes nothing")
        << "100-0001" << Button << int(Picker::Cancel) << 0 << LookupCancelled << one << ""
        << "" << "100-0001";
    QTest::newRow("close box is cancel")
        << "100-0001" << Button << int(Picker::CloseBox) << 0 << LookupCancelled << one << ""
        << "" << "100-0001";
    QTest::newRow("Esc is cancel")
        << "100-0001" << Button << int(Picker::Escape) << 0 << LookupCancelled << one << ""
        << "" << "100-0001";
    QTest::newRow("no match") << "999-9999" << Button << int(Picker::Choose) << 0
                              << LookupNotFound << QStringList() << "" << "" << "999-9999";
    QTest::newRow("empty box") << "" << EnterKey << int(Picker::Choose) << 0 << LookupNotFound
                               << QStringList() << "" << "" << "";
    // Full-width digits are not counted, so the text has no digits and nothing is searched.
    QTest::newRow("full-width digits are no digits")
        << "１００－０００１" << EnterKey << int(Picker::Choose) << 0 << LookupNotFound
        << QStringList() << "" << "" << "１００－０００１";
}

void TestPostcode::postcodeToAddress()
{
    QFETCH(QString, typed);
    QFETCH(int, mode);
    QFETCH(int, action);
    QFETCH(int, row);
    QFETCH(int, result);
    QFETCH(QStringList, lines);
    QFETCH(QString, pref);
    QFETCH(QString, rest);
    QFETCH(QString, boxAfter);

    TestApp app;
    loadFixture();
    AddressWindow w;
    typeText(w.post, typed);
    // A previous pick is preset so that cancelled cases can prove the lookup clears it to empty
    // and -1, and taken cases can prove it is overwritten.
    app.ctx().address.PickedAddressText = "0000000 前回の選択";
    app.ctx().address.PickedAddressIndex = 0;

    Picker picker;
    picker.action = Picker::Action(action);
    picker.row = row;
    picker.install();

    // The not-found and cancelled rows expect empty outputs, which shows the lookup clears them
    // even when nothing is taken.
    QString outPref = "old";
    QString outRest = "old";
    QCOMPARE(LookupAddressByPostcode(app.ctx(), mode, w.post, outPref, outRest), result);
    QCOMPARE(outPref, pref);
    QCOMPARE(outRest, rest);
    QCOMPARE(w.post->text(), boxAfter);
    if (lines.isEmpty()) {
        QCOMPARE(picker.shown, 0);
    } else {
        QCOMPARE(picker.shown, 1);
        QCOMPARE(picker.title, QString("住所選択"));
        QCOMPARE(picker.lines, lines == QStringList{"<empty>"} ? QStringList() : lines);
        // Choice starts disabled until a row is selected.
        QVERIFY(!picker.choiceEnabledAtStart);
        if (result == LookupCancelled) {
            QCOMPARE(app.ctx().address.PickedAddressText, QString());
            QCOMPARE(app.ctx().address.PickedAddressIndex, -1);
        } else {
            // A taken pick hands back the exact list line and its index.
            QCOMPARE(app.ctx().address.PickedAddressText, lines.at(row));
            QCOMPARE(app.ctx().address.PickedAddressIndex, row);
        }
    }
}

void TestPostcode::addressToPostcode_data()
{
    QTest::addColumn<QString>("addr");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("addrAfter");
    QTest::addColumn<QString>("postAfter");

    // The SQL quote and DELETE are checked by the row count afterwards; the lookup still finds 千代田
    // and takes 100-0001.
    const QString quote = "東京都千代田区千代田1'; DELETE FROM POST_DB; --";
    QTest::newRow("Enter, one candidate: postcode only, address as typed")
        << "東京都千代田区千代田1-1" << EnterKey << int(Picker::Cancel) << 0 << LookupTaken
        << QStringList() << "東京都千代田区千代田1-1" << "100-0001";
    // Button with a choice replaces the address with the chosen line's address, dropping the
    // trailing 1-1; Enter with a single candidate leaves the address as typed.
    QTest::newRow("button: choice drops what follows the town")
        << "東京都千代田区千代田1-1" << Button << int(Picker::Choose) << 0 << LookupTaken
        << QStringList{"1000001 東京都千代田区千代田"} << "東京都千代田区千代田" << "100-0001";
    // An address that stops at the municipality lists every town row of it, but not the
    // placeholder.
    QTest::newRow("ends at the municipality: every town area")
        << "東京都千代田区" << EnterKey << int(Picker::Choose) << 1 << LookupTaken
        << QStringList{"1000001 東京都千代田区千代田", "1000006 東京都千代田区有楽町"}
        << "東京都千代田区有楽町" << "100-0006";
    QTest::newRow("Kyoto prefecture is found")
        << "京都府京都市中京区" << Button << int(Picker::Choose) << 1 << LookupTaken
        << QStringList{"6040001 京都府京都市中京区道場町", "6048001 京都府京都市中京区上大阪町"}
        << "京都府京都市中京区上大阪町" << "604-8001";
    QTest::newRow("Kyoto, town with 町 and a number")
        << "京都府京都市中京区上大阪町5" << EnterKey << int(Picker::Cancel) << 0 << LookupTaken
        << QStringList() << "京都府京都市中京区上大阪町5" << "604-8001";
    QTest::newRow("府 inside the city name")
        << "東京都府中市宮町1" << EnterKey << int(Picker::Cancel) << 0 << LookupTaken
        << QStringList() << "東京都府中市宮町1" << "183-0023";
    QTest::newRow("a quote does no harm") << quote << EnterKey << int(Picker::Cancel) << 0
                                          << LookupTaken << QStringList() << quote << "100-0001";
    // An underscore is a single-character LIKE wildcard; the NotFound result shows it is matched
    // literally.
    QTest::newRow("wildcards are plain characters")
        << "東京都千代_区千代田" << Button << int(Picker::Choose) << 0 << LookupNotFound
        << QStringList() << "東京都千代_区千代田" << "";
    QTest::newRow("no municipality mark") << "東京都千代田" << Button << int(Picker::Choose) << 0
                                          << LookupNotFound << QStringList() << "東京都千代田"
                                          << "";
    QTest::newRow("no prefecture") << "千代田区千代田" << Button << int(Picker::Choose) << 0
                                   << LookupNotFound << QStringList() << "千代田区千代田" << "";
    QTest::newRow("no town of that name")
        << "東京都府中市日新1" << Button << int(Picker::Choose) << 0 << LookupNotFound
        << QStringList() << "東京都府中市日新1" << "";
    // 千代田 appears after 丸の内, so it matches row 1000001 even though 丸の内 is a different town.
    QTest::newRow("the town test is a plain substring test")
        << "東京都千代田区丸の内千代田ビル" << EnterKey << int(Picker::Cancel) << 0 << LookupTaken
        << QStringList() << "東京都千代田区丸の内千代田ビル" << "100-0001";
    QTest::newRow("cancel changes nothing")
        << "東京都千代田区" << Button << int(Picker::Cancel) << 0 << LookupCancelled
        << QStringList{"1000001 東京都千代田区千代田", "1000006 東京都千代田区有楽町"}
        << "東京都千代田区" << "";
}

void TestPostcode::addressToPostcode()
{
    QFETCH(QString, addr);
    QFETCH(int, mode);
    QFETCH(int, action);
    QFETCH(int, row);
    QFETCH(int, result);
    QFETCH(QStringList, lines);
    QFETCH(QString, addrAfter);
    QFETCH(QString, postAfter);

    TestApp app;
    loadFixture();
    Picker picker;
    picker.action = Picker::Action(action);
    picker.row = row;
    picker.install();

    // Passed by reference, because a taken choice may rewrite the address.
    QString text = addr;
    QString post;
    QCOMPARE(LookupPostcodeByAddress(app.ctx(), mode, text, post), result);
    QCOMPARE(text, addrAfter);
    QCOMPARE(post, postAfter);
    QCOMPARE(picker.shown, lines.isEmpty() ? 0 : 1);
    if (!lines.isEmpty())
        QCOMPARE(picker.lines, lines);
    // An unchanged count shows that no input ever ran as SQL.
    QCOMPARE(postDbCount(), qint64(fixtureRows.size()));
}

void TestPostcode::windowBoxes_data()
{
    QTest::addColumn<bool>("separatePref");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("prefTyped");
    QTest::addColumn<QString>("addrTyped");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("postAfter");
    QTest::addColumn<QString>("prefAfter");
    QTest::addColumn<QString>("addrAfter");

    QTest::newRow("one box, choice") << false << Button << int(Picker::Choose) << ""
                                     << "東京都千代田区有楽町1-2" << LookupTaken << "100-0006" << ""
                                     << "東京都千代田区有楽町";
    QTest::newRow("one box, Kyoto") << false << Button << int(Picker::Choose) << ""
                                    << "京都府京都市中京区道場町3" << LookupTaken << "604-0001"
                                    << "" << "京都府京都市中京区道場町";
    QTest::newRow("one box, Enter, single: postcode only")
        << false << EnterKey << int(Picker::Choose) << "" << "東京都千代田区有楽町1-2"
        << LookupTaken << "100-0006" << "" << "東京都千代田区有楽町1-2";
    // Cancelled and not-found rows keep the post box's preset 999-9999, which shows it was not
    // touched.
    QTest::newRow("one box, cancel") << false << Button << int(Picker::Cancel) << ""
                                     << "東京都千代田区有楽町1-2" << LookupCancelled << "999-9999"
                                     << "" << "東京都千代田区有楽町1-2";
    QTest::newRow("one box, nothing found") << false << Button << int(Picker::Choose) << ""
                                            << "東京都港区芝公園4" << LookupNotFound << "999-9999"
                                            << "" << "東京都港区芝公園4";
    // With a separate prefecture box, the prefecture stays there and only the address box is
    // trimmed to the chosen town.
    QTest::newRow("prefecture box, choice")
        << true << Button << int(Picker::Choose) << "東京都" << "千代田区有楽町1-2" << LookupTaken
        << "100-0006" << "東京都" << "千代田区有楽町";
    // A quote after the prefecture finds nothing and changes no box; the row count check below
    // shows the table survived.
    QTest::newRow("prefecture box with a quote")
        << true << Button << int(Picker::Choose) << "東京都'" << "千代田区有楽町1-2"
        << LookupNotFound << "999-9999" << "東京都'" << "千代田区有楽町1-2";
}

void TestPostcode::windowBoxes()
{
    QFETCH(bool, separatePref);
    QFETCH(int, mode);
    QFETCH(int, action);
    QFETCH(QString, prefTyped);
    QFETCH(QString, addrTyped);
    QFETCH(int, result);
    QFETCH(QString, postAfter);
    QFETCH(QString, prefAfter);
    QFETCH(QString, addrAfter);

    TestApp app;
    loadFixture();
    AddressWindow w;
    // A preset value that no row expects to come out of a lookup, so an unchanged box is visible.
    w.post->setText("999-9999");
    typeText(w.pref, prefTyped);
    typeText(w.addr, addrTyped);
    Picker picker;
    picker.action = Picker::Action(action);
    picker.install();

    // A null third member means the address box holds the prefecture as well.
    AddressBoxes boxes{w.post, w.addr, separatePref ? w.pref : nullptr};
    // Every row, cancelled ones included, expects PickedAddressIndex to be 0 afterwards, as the
    // option asks.
    QCOMPARE(FindPostcodeByAddress(app.ctx(), mode, boxes, {.leavePickIndexAtZero = true}), result);
    QCOMPARE(w.post->text(), postAfter);
    QCOMPARE(w.pref->text(), prefAfter);
    QCOMPARE(w.addr->text(), addrAfter);
    QCOMPARE(app.ctx().address.PickedAddressIndex, 0);
    QCOMPARE(postDbCount(), qint64(fixtureRows.size()));
}

void TestPostcode::picker()
{
    TestApp app;
    app.ctx().address.PickedAddressText = "1000001 東京都千代田区千代田";
    app.ctx().address.PickedAddressIndex = 0;

    // Empty list: nothing to choose; a double click on it chooses nothing.
    {
        AdrForm form(app.ctx());
        form.setLines({});
        form.show();
        auto* choice = form.findChild<QPushButton*>("ChoiceBtn");
        // A double click on an empty list at (5,5) hits no item, so Choice stays disabled and the
        // form stays open.
        QTest::mouseDClick(form.list()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!choice->isEnabled());
        QVERIFY(form.isVisible());
        QTest::mouseClick(form.findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        // Cancel rejects the form and clears the preset pick to empty and -1.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(app.ctx().address.PickedAddressText, QString());
        QCOMPARE(app.ctx().address.PickedAddressIndex, -1);
    }
    // A pick is handed back by text and position.
    {
        Picker p;
        p.action = Picker::Choose;
        p.row = 2;
        p.install();
        AdrForm form(app.ctx());
        form.setLines({"a", "b", "c"});
        // runModal passes the form through p.run, which clicks row 2 and then Choice, and the form
        // accepts with "c" at index 2.
        QCOMPARE(WindowRegistry::runModal(&form), int(QDialog::Accepted));
        QVERIFY(!p.choiceEnabledAtStart);
        QVERIFY(p.choiceEnabledAfterClick);
        QCOMPARE(app.ctx().address.PickedAddressText, QString("c"));
        QCOMPARE(app.ctx().address.PickedAddressIndex, 2);
    }
}

void TestPostcode::emptyTableSaysSoOnce()
{
    TestApp app; // POST_DB created empty
    AddressWindow w;
    w.addr->setText("東京都千代田区千代田1-1");
    typeText(w.post, "100-0001");
    QString pref;
    QString rest;
    QCOMPARE(LookupAddressByPostcode(app.ctx(), Button, w.post, pref, rest), LookupNotFound);
    // The first lookup on the empty table shows one prompt naming the database file.
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.contains("postdb.db"));
    QCOMPARE(Prompt::last().title, QString("郵便番号検索"));

    // The later lookups, by address and by Enter, show no second prompt and leave both boxes
    // unchanged.
    QCOMPARE(FindPostcodeByAddress(app.ctx(), Button, {w.post, w.addr}), LookupNotFound);
    QCOMPARE(LookupAddressByPostcode(app.ctx(), EnterKey, w.post, pref, rest), LookupNotFound);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(w.post->text(), QString("100-0001"));
    QCOMPARE(w.addr->text(), QString("東京都千代田区千代田1-1"));
}

void TestPostcode::unreadableTableChangesNothing()
{
    TestApp app;
    // With the table dropped, queries fail, and the lookups return LookupFailed instead of
    // LookupNotFound.
    db::Database("postdb").exec("DROP TABLE POST_DB");
    AddressWindow w;
    typeText(w.post, "100-0001");
    w.addr->setText("東京都千代田区千代田1-1");
    QString pref = "x";
    QString rest = "y";
    QCOMPARE(LookupAddressByPostcode(app.ctx(), Button, w.post, pref, rest), LookupFailed);
    // The first failure shows an error prompt; the two later failures change neither the boxes nor
    // the outputs.
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QString("エラー"));
    QCOMPARE(FindPostcodeByAddress(app.ctx(), Button, {w.post, w.addr}), LookupFailed);
    QString addr = w.addr->text();
    QString post;
    QCOMPARE(LookupPostcodeByAddress(app.ctx(), Button, addr, post), LookupFailed);
    QCOMPARE(w.post->text(), QString("100-0001"));
    QCOMPARE(w.addr->text(), QString("東京都千代田区千代田1-1"));
    QCOMPARE(addr, QString("東京都千代田区千代田1-1"));
    QCOMPARE(post, QString());
    // The failures are also written to the error log.
    QVERIFY(readFile(ErrorLogPath()).size() > 0);
}

// The converter's table is what the program declares: a start adds nothing to the file,
// and the lookups read it as it is.
void TestPostcode::convertedTableIsUsedAsIs()
{
    // The converter script is found from this variable, so the test cannot run without it.
    const QString source = qEnvironmentVariable("MILTEA_SOURCE_DIR");
    if (source.isEmpty())
        QSKIP("MILTEA_SOURCE_DIR not set");
    TestApp app(false);
    const QString package = app.path("package");
    // Rows as the national list carries them: code, prefecture, city, town, street,
    // office name, kana.
    writeFile(package + "/json/100.json",
              QString("jQuery_jpostal_callback(\n[[\"_100\",\"東京都\",\"千代田区\",\"\",\"\",\"\",\"\",\"\",\"\"],"
                      "[\"_1000000\",\"東京都\",\"千代田区\",\"\",\"\",\"\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"\"],"
                      "[\"_1000001\",\"東京都\",\"千代田区\",\"千代田\",\"\",\"\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾁﾖﾀﾞ\"],"
                      "[\"_1008111\",\"東京都\",\"千代田区\",\"千代田\",\"１－１\",\"宮内庁\",\"\",\"\",\"\"],"
                      "[\"_1000006\",\"東京都\",\"千代田区\",\"有楽町\",\"\",\"\",\"\",\"\",\"\"]]\n)")
                  .toUtf8());
    // A single info row that the table checks below never expect to find.
    writeFile(package + "/json/000.json",
              QByteArray("jQuery_jpostal_callback(\n[[\"_000info\",\"\",\"ver\",\"\",\"\",\"\",\"\",\"ver\",\"\"]]\n)"));
    QProcess py;
    // Converts the package folder into the app's postdb.db; -1 waits with no timeout.
    py.start("python3", {source + "/address/postdb/convert_postdb.py", package, app.path("postdb.db")});
    QVERIFY(py.waitForFinished(-1));
    QCOMPARE(py.exitCode(), 0);

    // A hash of the file's bytes, used to prove that later opens and lookups write nothing to it.
    auto hash = [&] {
        return QCryptographicHash::hash(readFile(app.path("postdb.db")), QCryptographicHash::Sha256);
    };
    const QByteArray before = hash();
    // made with the program's mark
    QCOMPARE(qFromBigEndian<qint32>(readFile(app.path("postdb.db")).mid(68, 4).constData()), db::ApplicationId);
    // Schema set-up and closing must leave a converted file byte-for-byte unchanged.
    db::Database::ensureAllSchemas();
    db::Database::closeAll();
    QCOMPARE(hash(), before);

    const QList<db::Row> rows =
        db::Database("postdb").select("SELECT * FROM POST_DB ORDER BY ID");
    QCOMPARE(rows.size(), 3);
    // Rows are ordered by ID: the placeholder first, then 1000001 and 1000006; A_ADR joins the
    // prefecture, city and town.
    QCOMPARE(rows[0].text("P_ADR3"), QString("以下に掲載がない場合"));
    QCOMPARE(rows[1].text("O_PST"), QString("100"));
    QCOMPARE(rows[1].text("P_PST"), QString("1000001"));
    QCOMPARE(rows[1].text("A_ADR"), QString("東京都千代田区千代田"));
    QCOMPARE(rows[2].text("P_PST"), QString("1000006"));

    AddressWindow w;
    typeText(w.post, "100-0001");
    QString pref;
    QString rest;
    QCOMPARE(LookupAddressByPostcode(app.ctx(), EnterKey, w.post, pref, rest), LookupTaken);
    QCOMPARE(pref + rest, QString("東京都千代田区千代田"));
    db::Database::closeAll();
    // The lookup only read the file; its hash is unchanged after closing.
    QCOMPARE(hash(), before);
}

QTEST_MAIN(TestPostcode)
#include "tst_postcode.moc"
