// The recipient chooser: its sources and listings, adding (once per recipient, normalised),
// removing, the two searches, and what it hands back however it is closed. Driven as a
// user does: the real window over a real saledata/masterdata in a temporary folder.
#include "support/testapp.h"

#include "platform/errorlog.h"
#include "labels/recipientchooser.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using dmchooser::Recipient;

namespace {

// Finds a list by object name and aborts the run with qFatal if it is missing, so a renamed
// control stops the test at once instead of failing later on a null pointer.
QTreeWidget* list(QWidget* w, const char* name)
{
    auto* l = w->findChild<QTreeWidget*>(name);
    if (!l)
        qFatal("no list %s", name);
    return l;
}

// Uses the same lookup for a push button, then sends a real left click so the button responds as
// it would to a user.
void click(QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(name);
    if (!b)
        qFatal("no button %s", name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks row `row` (1-based) of a list, with Ctrl to add it to the selection.
void clickRow(QTreeWidget* l, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Rows are 1-based here. Row 0, which rowOf returns for a name it cannot find, gives no item
    // and ends in qFatal.
    QTreeWidgetItem* item = l->topLevelItem(row - 1);
    if (!item)
        qFatal("no row %d in %s", row, qPrintable(l->objectName()));
    // Scrolling first brings the row into the viewport, so visualItemRect is an on-screen
    // rectangle and the click lands on the row.
    l->scrollToItem(item);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, modifiers, l->visualItemRect(item).center());
}

// Returns the 1-based row whose first column equals text exactly, or 0 when no row does.
int rowOf(QTreeWidget* l, const QString& text)
{
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->text(0) == text)
            return i + 1;
    return 0;
}

// In the candidate list, column 0 holds the name and column 1 the address.
QStringList texts(QTreeWidget* l, int column = 0)
{
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        out << l->topLevelItem(i)->text(column);
    return out;
}

// Collects the selected rows, 1-based like clickRow and rowOf, so results compare directly with
// row numbers.
QList<int> selectedRows(QTreeWidget* l)
{
    QList<int> out;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->isSelected())
            out << i + 1;
    return out;
}

// Inserts a customer into saledata's UserMaster with ADR12 defaulting to 千代田区. QVariantMap::insert
// overwrites that default, so passing ADR12 as "" stores an empty line. Returns the new row's ID.
qint64 customer(const QVariantMap& values)
{
    QVariantMap v{{"ADR12", QStringLiteral("千代田区")}};
    v.insert(values);
    return db::Database("saledata").insert("UserMaster", v);
}

// Three folders with the folder numbers 3, 7 and 12; customers, offices and partners.
struct Fixture {
    TestApp app;
    // Folders are wiped first and recreated only when folders is true, so Fixture(false) leaves
    // UserFolder empty.
    Fixture(bool folders = true)
    {
        db::Database saledata("saledata");
        saledata.exec("DELETE FROM UserFolder");
        if (folders)
            for (const auto& [fid, name] : QList<QPair<int, QString>>{{3, "顧客"}, {7, "施主"}, {12, "業者仲間"}})
                saledata.insert("UserFolder", {{"F_ID", fid}, {"Folder", name}});
        // U_No acts as a customer's first folder and FLD3/FLD4 as later folder slots. The first
        // customer is filed first in 3; the second first in 7 and again in 3 via FLD3; the third
        // first in 3 and again in 3 via FLD4.
        customer({{"Name", QStringLiteral("青木 一郎")}, {"U_No", 3}, {"ADR11", QStringLiteral("東京都")},
                  {"EMAIL1", "aoki@example.jp"}, {"Tel1", "0451-03-1234"}});
        customer({{"Name", QStringLiteral("井上 花子")}, {"U_No", 7}, {"FLD3", 3}, {"EMAIL1", "inoue@example.jp"},
                  {"Tel1", "(03)1234-5678"}});
        customer({{"Name", QStringLiteral("上田 三郎")}, {"U_No", 3}, {"FLD4", 3}, {"Tel1", "03 9999 0000"}});
        db::Database master("masterdata");
        // Adds one office in masterdata's Architect and one partner in ConnectCorp, each with a
        // two-part address that the candidate list shows joined.
        master.insert("Architect", {{"C_NAME", QStringLiteral("設計室ミナト")}, {"C_ADDR1", QStringLiteral("横浜市")},
                                    {"C_ADDR2", QStringLiteral("港北区１－２")}, {"C_E_MAIL", "minato@example.jp"}});
        master.insert("ConnectCorp", {{"Name", QStringLiteral("北工務店")}, {"Addr1", QStringLiteral("札幌市")},
                                      {"Addr2", QStringLiteral("中央区")}, {"E_MAIL", "kita@example.jp"}});
    }
    AppContext& ctx() { return app.ctx(); }
};

std::unique_ptr<DMUserForm> open(AppContext& ctx, const dmchooser::Lists& lists = {})
{
    // The lists passed in carry an earlier choice into the window; the default is an empty one.
    auto w = std::make_unique<DMUserForm>(ctx, lists);
    w->show();
    // A window that never gets exposed only warns, so the checks that follow still run and report
    // what went wrong.
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("the chooser was not shown");
    return w;
}

// Selects the candidate rows of these names (Ctrl-clicks) and presses ">>".
void add(DMUserForm* w, const QStringList& names)
{
    QTreeWidget* candidates = list(w, "UserListView");
    // The selection is cleared first so that only the named rows go across. Each name is
    // Ctrl-clicked so the selection accumulates, and a name not listed ends in qFatal through row
    // 0.
    candidates->clearSelection();
    for (const QString& name : names)
        clickRow(candidates, rowOf(candidates, name), Qt::ControlModifier);
    // Command1 is the ">>" button that adds the selected candidates.
    click(w, "Command1");
}

} // namespace

class RecipientChooserTest : public QObject {
    Q_OBJECT
private slots:
    // Test mode is set once for the whole run. Each test then expects Prompt::asked() to stay
    // empty.
    void initTestCase() { Prompt::setTestMode(true); }
    void opensWithEarlierChoiceAndEveryone();
    void addsEachRecipientOnce();
    void passesOverWhatCannotBePrinted_data();
    void passesOverWhatCannotBePrinted();
    void normalisesPostcodesAndWidths_data();
    void normalisesPostcodesAndWidths();
    void removes();
    void telephoneSearch_data();
    void telephoneSearch();
    void foundRowBecomesTheFirstVisible();
    void searchWindowFindsACustomer();
    void withoutCustomerFolders();
    void faultsAreLoggedAndTheListsStayAligned();
    void closingHandsBackWhatWasAdded();
};

void RecipientChooserTest::opensWithEarlierChoiceAndEveryone()
{
    Fixture f;
    dmchooser::Lists earlier;
    Recipient r;
    r.ID = 99;
    r.Name1 = QStringLiteral("前回の人");
    r.Addr2 = QStringLiteral("どこか");
    // Two copies of one recipient with the same ID 99, given different names. Both are listed, so
    // the earlier choice is shown as it was passed in.
    earlier.DmChosen << r << r;
    earlier.DmChosen[1].Name1 = QStringLiteral("前回の二人目");
    auto w = open(f.ctx(), earlier);
    QCOMPARE(w->windowTitle(), QStringLiteral("DM印刷用顧客選択"));
    QCOMPARE(w->size(), QSize(678, 448));
    // The sources are everyone, then the three folders as inserted, then offices (業者) and partners
    // (取引先).
    QCOMPARE(texts(list(w.get(), "ListView1")),
             QStringList({"全表示", "顧客", "施主", "業者仲間", "業者", "取引先"}));
    QCOMPARE(texts(list(w.get(), "ListView2")), QStringList({"前回の人", "前回の二人目"}));
    // On opening, the first chosen row is selected.
    QCOMPARE(selectedRows(list(w.get(), "ListView2")), QList<int>{1});
    // every customer, then every office, then every partner; the first row selected
    QTreeWidget* candidates = list(w.get(), "UserListView");
    QCOMPARE(texts(candidates), QStringList({"青木 一郎", "井上 花子", "上田 三郎", "設計室ミナト", "北工務店"}));
    // The address column shows only ADR11 for the first customer even though ADR12 is set, and
    // ADR12 for the other two. Offices and partners show their two lines joined.
    QCOMPARE(texts(candidates, 1), QStringList({"東京都", "千代田区", "千代田区", "横浜市港北区１－２", "札幌市中央区"}));
    QCOMPARE(selectedRows(candidates), QList<int>{1});
    // DmCandidates runs parallel to the rows, so its index is the row number minus 1, and each
    // entry records its source.
    QCOMPARE(w->lists().DmCandidates.size(), 5);
    QCOMPARE(w->lists().DmCandidates[3].source, Recipient::Source::Office);
    QCOMPARE(w->lists().DmCandidates[4].source, Recipient::Source::Partner);
    // -1 while everyone is listed rather than a folder.
    QCOMPARE(w->listedFolderNo(), -1);
    QVERIFY(Prompt::asked().isEmpty());

    // a folder: its customers slot by slot, one filed twice listed twice
    clickRow(list(w.get(), "ListView1"), 2);
    QCOMPARE(texts(candidates), QStringList({"青木 一郎", "上田 三郎", "井上 花子", "上田 三郎"}));
    // The entry reached through FLD3 records folder 3 as its FolderNo.
    QCOMPARE(w->lists().DmCandidates[2].FolderNo, 3);
    // Rows 5 and 6 list only the office and only the partner.
    clickRow(list(w.get(), "ListView1"), 5);
    QCOMPARE(texts(candidates), QStringList({"設計室ミナト"}));
    clickRow(list(w.get(), "ListView1"), 6);
    QCOMPARE(texts(candidates), QStringList({"北工務店"}));
}

void RecipientChooserTest::addsEachRecipientOnce()
{
    Fixture f;
    // an office whose ID plus the number of customers listed equals a chosen customer's
    // ID: customers 1 and 3 (2 is gone), office 1
    db::Database("saledata").exec("DELETE FROM UserMaster WHERE Name = ?", {QStringLiteral("井上 花子")});
    auto w = open(f.ctx());
    add(w.get(), {"上田 三郎"});
    // Adding the same customer a second time from the same listing leaves one chosen.
    add(w.get(), {"上田 三郎"});
    QCOMPARE(w->lists().DmChosenCount(), 1);
    // from another listing, and twice in one folder listing
    clickRow(list(w.get(), "ListView1"), 2);
    QTreeWidget* candidates = list(w.get(), "UserListView");
    clickRow(candidates, 2);
    clickRow(candidates, 3, Qt::ControlModifier);
    // In the folder listing the third customer appears in rows 2 and 3. Both are selected, and
    // adding them still gives one.
    QCOMPARE(texts(candidates).mid(1, 2), QStringList({"上田 三郎", "上田 三郎"}));
    click(w.get(), "Command1");
    QCOMPARE(w->lists().DmChosenCount(), 1);
    // back to everyone: the office and the partner are added beside the customer
    clickRow(list(w.get(), "ListView1"), 1);
    // The names are given office first, but the chosen list comes out customer, office, partner.
    // Additions follow the candidates' row order, not the order of the clicks.
    add(w.get(), {"設計室ミナト", "北工務店", "青木 一郎"});
    QCOMPARE(texts(list(w.get(), "ListView2")), QStringList({"上田 三郎", "青木 一郎", "設計室ミナト", "北工務店"}));
    // a double click adds too, and still once
    clickRow(candidates, rowOf(candidates, "設計室ミナト"));
    // A double click on the office, which is already chosen, is another path to adding; the count
    // stays at 4.
    QTest::mouseDClick(candidates->viewport(), Qt::LeftButton, {},
                       candidates->visualItemRect(candidates->topLevelItem(rowOf(candidates, "設計室ミナト") - 1)).center());
    QCOMPARE(w->lists().DmChosenCount(), 4);
    QVERIFY(Prompt::asked().isEmpty());
}

void RecipientChooserTest::passesOverWhatCannotBePrinted_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<bool>("added");
    // A customer is added when it has a name, either Name1 or Name alone.
    QTest::newRow("Name1 and Name") << QVariantMap{{"Name1", "名"}, {"Name", "表示名"}} << true;
    QTest::newRow("Name without Name1") << QVariantMap{{"Name", "表示名"}} << true;
    // With no name at all, the customer is passed over.
    QTest::newRow("no name at all") << QVariantMap{{"Corp1", "会社"}} << false;
    // An empty ADR12, overriding the default, is enough for the customer to be passed over even
    // when ADR11 is set.
    QTest::newRow("no second address line") << QVariantMap{{"Name", "表示名"}, {"ADR12", ""}, {"ADR11", "東京都"}} << false;
}

void RecipientChooserTest::passesOverWhatCannotBePrinted()
{
    QFETCH(QVariantMap, values);
    QFETCH(bool, added);
    Fixture f;
    // Only the one customer remains, so AllPop selects it together with the office and the
    // partner.
    db::Database("saledata").exec("DELETE FROM UserMaster");
    customer(values);
    auto w = open(f.ctx());
    click(w.get(), "AllPop");
    click(w.get(), "Command1");
    QCOMPARE(w->lists().DmChosenCount(), added ? 3 : 2); // with the office and the partner
    QVERIFY(Prompt::asked().isEmpty());
}

void RecipientChooserTest::normalisesPostcodesAndWidths_data()
{
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("chosenPost");
    // Seven digits, half or full width, with or without a full-width hyphen, become ddd-dddd.
    // Other lengths are kept as typed.
    QTest::newRow("seven digits") << "1234567" << "123-4567";
    QTest::newRow("full-width digits") << "１２３４５６７" << "123-4567";
    QTest::newRow("with its hyphen") << "１２３－４５６７" << "123-4567";
    QTest::newRow("short") << "123" << "123";
}

void RecipientChooserTest::normalisesPostcodesAndWidths()
{
    QFETCH(QString, post);
    QFETCH(QString, chosenPost);
    Fixture f;
    customer({{"Name", "幅"}, {"Post1", post}, {"ADR11", QStringLiteral("ＡＢＣ　１－２")},
              {"ADR12", QStringLiteral("カタカナビル")}, {"ADR13", QStringLiteral("３Ｆ")}});
    auto w = open(f.ctx());
    add(w.get(), {"幅"});
    QCOMPARE(w->lists().DmChosenCount(), 1);
    const Recipient& r = w->lists().DmChosen.first();
    QCOMPARE(r.Post, chosenPost);
    // Address lines are narrowed: full-width letters, digits, ideographic space and full-width
    // minus become half width, and katakana becomes half-width katakana.
    QCOMPARE(r.Addr1, QStringLiteral("ABC 1-2"));
    QCOMPARE(r.Addr2, QStringLiteral("ｶﾀｶﾅﾋﾞﾙ"));
    QCOMPARE(r.Addr3, QStringLiteral("3F"));
    // the candidate itself stays as stored
    QCOMPARE(w->lists().DmCandidates[rowOf(list(w.get(), "UserListView"), "幅") - 1].Post, post);
}

void RecipientChooserTest::removes()
{
    Fixture f;
    auto w = open(f.ctx());
    // AllPop followed by Command1 adds all five candidates.
    click(w.get(), "AllPop");
    click(w.get(), "Command1");
    QTreeWidget* chosen = list(w.get(), "ListView2");
    QCOMPARE(chosen->topLevelItemCount(), 5);
    // nothing selected: nothing removed
    chosen->clearSelection();
    click(w.get(), "DelBtn");
    QCOMPARE(w->lists().DmChosenCount(), 5);
    // the third row removed: the row now third is selected again
    clickRow(chosen, 3);
    // The names are captured before deleting so the rows can be compared afterwards.
    const QString third = chosen->topLevelItem(2)->text(0);
    const QString fourth = chosen->topLevelItem(3)->text(0);
    click(w.get(), "DelBtn");
    QCOMPARE(w->lists().DmChosenCount(), 4);
    QVERIFY(!texts(chosen).contains(third));
    // The selection stays at the same position, which now holds the former fourth row.
    QCOMPARE(selectedRows(chosen), QList<int>{3});
    QCOMPARE(chosen->topLevelItem(2)->text(0), fourth);
    // the last row removed: the new last one is selected
    clickRow(chosen, 4);
    click(w.get(), "DelBtn");
    QCOMPARE(w->lists().DmChosenCount(), 3);
    // Removing the last row selects the new last one, row 3 of 3.
    QCOMPARE(selectedRows(chosen), QList<int>{3});
    // every row
    click(w.get(), "AllClear");
    // AllClear clears the candidates' selection, which is checked on that list.
    QVERIFY(selectedRows(list(w.get(), "UserListView")).isEmpty());
    chosen->selectAll();
    // With every row selected, DelBtn empties both the list and DmChosen.
    click(w.get(), "DelBtn");
    QCOMPARE(w->lists().DmChosenCount(), 0);
    QCOMPARE(chosen->topLevelItemCount(), 0);
}

void RecipientChooserTest::telephoneSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");   // "" for none
    QTest::addColumn<QString>("source");  // the highlighted source entry
    // Typed digits must begin the stored number's digits: 031234 starts the second customer's
    // 0312345678. She is found, and her first folder, 7 (施主), is highlighted.
    QTest::newRow("the digits at the start") << "03-1234" << "井上 花子" << "施主";
    QTest::newRow("blanks and brackets") << " (03) 12 " << "井上 花子" << "施主";
    // 1234 appears only at the end of the first customer's number, so nothing is found.
    QTest::newRow("digits further on only") << "1234" << "" << "全表示";
    QTest::newRow("full-width digits are no digits") << "０３１２" << "" << "全表示";
    QTest::newRow("no digit") << "電話" << "" << "全表示";
    // The third customer's U_No is set to -1 below, so he is found but the sources stay on
    // everyone.
    QTest::newRow("a customer without a first folder") << "039999" << "上田 三郎" << "全表示";
}

void RecipientChooserTest::telephoneSearch()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    QFETCH(QString, source);
    Fixture f;
    // Clears the third customer's first folder, for the last data row.
    db::Database("saledata").exec("UPDATE UserMaster SET U_No = -1 WHERE Name = ?", {QStringLiteral("上田 三郎")});
    auto w = open(f.ctx());
    QTreeWidget* candidates = list(w.get(), "UserListView");
    // Row 2 is selected so that an unsuccessful search can be seen to leave it as it was.
    clickRow(candidates, 2); // a row clicked before the search
    auto* tel = w->findChild<QLineEdit*>("TelText");
    tel->setFocus();
    typeText(tel, typed);
    QTest::keyClick(tel, Qt::Key_Return);
    QTreeWidget* sources = list(w.get(), "ListView1");
    QCOMPARE(sources->currentItem()->text(0), source);
    if (found.isEmpty()) {
        QCOMPARE(selectedRows(candidates), QList<int>{2}); // nothing changed
        // A failed search leaves no folder listed.
        QCOMPARE(w->listedFolderNo(), -1);
        return;
    }
    // The found row becomes the only selected row and the current item.
    QCOMPARE(selectedRows(candidates), QList<int>{rowOf(candidates, found)});
    QCOMPARE(candidates->currentItem()->text(0), found);
    QVERIFY(Prompt::asked().isEmpty());
}

void RecipientChooserTest::foundRowBecomesTheFirstVisible()
{
    Fixture f;
    // Forty customers with no first folder and phones 077-1000 to 077-1039 push the list past one
    // screen.
    for (int i = 0; i < 40; ++i)
        customer({{"Name", QStringLiteral("顧客%1").arg(i, 2, 10, QLatin1Char('0'))}, {"U_No", -1},
                  {"Tel1", QStringLiteral("077-%1").arg(1000 + i)}});
    auto w = open(f.ctx());
    QTreeWidget* candidates = list(w.get(), "UserListView");
    auto* tel = w->findChild<QLineEdit*>("TelText");
    // The item at the viewport's top-left corner is the first visible row.
    const auto firstVisible = [&] { return candidates->itemAt(QPoint(1, 1))->text(0); };
    // Searches a row further down, then one higher up; each found row must be scrolled to the top.
    for (const auto& [typed, name] : QList<QPair<QString, QString>>{{"0771010", "顧客10"}, {"0771002", "顧客02"}}) {
        tel->clear();
        typeText(tel, typed);
        QTest::keyClick(tel, Qt::Key_Return);
        QCOMPARE(candidates->currentItem()->text(0), name);
        QCOMPARE(firstVisible(), name);
    }
    // the second row: the list at its top
    tel->clear();
    typeText(tel, "(099)");
    candidates->scrollToBottom();
    // The phone and folder of the second customer are changed after the window opened, so the
    // match must come from what is stored when Enter is pressed. With no first folder she stays in
    // the everyone listing, at row 2.
    db::Database("saledata").exec("UPDATE UserMaster SET Tel1 = '0990' WHERE Name = ?", {QStringLiteral("井上 花子")});
    db::Database("saledata").exec("UPDATE UserMaster SET U_No = -1 WHERE Name = ?", {QStringLiteral("井上 花子")});
    QTest::keyClick(tel, Qt::Key_Return);
    QCOMPARE(candidates->currentItem()->text(0), QStringLiteral("井上 花子"));
    // The list was scrolled to the bottom, yet finding row 2 brings it back to its top, with row 1
    // showing above her.
    QCOMPARE(firstVisible(), QStringLiteral("青木 一郎"));
}

void RecipientChooserTest::searchWindowFindsACustomer()
{
    Fixture f;
    auto w = open(f.ctx());
    bool answered = false;
    // The zero-delay timer runs inside the modal search window's event loop, entered while the
    // SrchBtn click is handled. It does nothing unless the active modal is UserSrchForm.
    QTimer::singleShot(0, [&] {
        QWidget* search = QApplication::activeModalWidget();
        if (!search || search->objectName() != QLatin1String("UserSrchForm"))
            return;
        auto* name = search->findChild<QLineEdit*>("NameText");
        name->setFocus();
        typeText(name, QStringLiteral("井上"));
        // Searches by name, picks the first result and sends it back to the chooser.
        QTest::mouseClick(search->findChild<QPushButton*>("SrchBtn"), Qt::LeftButton);
        auto* found = search->findChild<QTreeWidget*>("UserListView");
        clickRow(found, 1);
        QTest::mouseClick(search->findChild<QPushButton*>("SendBtn"), Qt::LeftButton);
        answered = true;
    });
    click(w.get(), "SrchBtn");
    // answered is only set once the search window was found and driven, so this proves the modal
    // path ran.
    QVERIFY(answered);
    // 井上's first folder is the one numbered 7: listed and highlighted
    QCOMPARE(w->listedFolderNo(), 7);
    QCOMPARE(list(w.get(), "ListView1")->currentItem()->text(0), QStringLiteral("施主"));
    QCOMPARE(list(w.get(), "UserListView")->currentItem()->text(0), QStringLiteral("井上 花子"));
}

void RecipientChooserTest::withoutCustomerFolders()
{
    // Without folders the sources shrink to three, so row 2 is offices and row 3 is partners.
    Fixture f(false);
    auto w = open(f.ctx());
    QTreeWidget* sources = list(w.get(), "ListView1");
    QCOMPARE(texts(sources), QStringList({"全表示", "業者", "取引先"}));
    QTreeWidget* candidates = list(w.get(), "UserListView");
    QCOMPARE(candidates->topLevelItemCount(), 5);
    clickRow(sources, 2);
    QCOMPARE(texts(candidates), QStringList({"設計室ミナト"}));
    clickRow(sources, 3);
    QCOMPARE(texts(candidates), QStringList({"北工務店"}));
    clickRow(sources, 1);
    // Going back to everyone lists all five candidates again.
    QCOMPARE(candidates->topLevelItemCount(), 5);
}

void RecipientChooserTest::faultsAreLoggedAndTheListsStayAligned()
{
    Fixture f;
    // Dropping the folder table and the office table makes both of those reads fail.
    db::Database("saledata").exec("DROP TABLE UserFolder");
    db::Database("masterdata").exec("DROP TABLE Architect");
    auto w = open(f.ctx());
    QCOMPARE(texts(list(w.get(), "ListView1")), QStringList({"全表示", "業者", "取引先"}));
    QTreeWidget* candidates = list(w.get(), "UserListView");
    // Only the failing sources are missing; the customers and the partner are still listed.
    QCOMPARE(texts(candidates), QStringList({"青木 一郎", "井上 花子", "上田 三郎", "北工務店"}));
    QCOMPARE(w->lists().DmCandidates.size(), 4);
    // DmCandidates stays aligned with the rows: index 3 is the partner shown at row 4.
    QCOMPARE(w->lists().DmCandidates[3].Name1, QStringLiteral("北工務店"));
    const QByteArray log = readFile(ErrorLogPath());
    // Both failures must be written to the error log; QVERIFY2 prints the log when either code is
    // absent.
    QVERIFY2(log.contains("-203") && log.contains("-204"), log.constData());
    QVERIFY(Prompt::asked().isEmpty());
}

void RecipientChooserTest::closingHandsBackWhatWasAdded()
{
    Fixture f;
    dmchooser::Lists kept;
    int calls = 0;
    // Runs the chooser twice: once closed with CloseBtn and once with the window's close box.
    for (const bool closeBox : {false, true}) {
        // the user, once the chooser is on the screen
        auto* user = new QTimer(this);
        connect(user, &QTimer::timeout, this, [&, user] {
            DMUserForm* w = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* chooser = qobject_cast<DMUserForm*>(top); chooser && chooser->isVisible())
                    w = chooser;
            if (!w)
                return;
            // The timer stops and discards itself the first time it finds a visible chooser, so it
            // acts only once per run.
            user->deleteLater();
            user->stop();
            add(w, {closeBox ? "北工務店" : "青木 一郎"});
            if (closeBox)
                w->close();
            else
                click(w, "CloseBtn");
        });
        user->start(10);
        // kept is passed in as the earlier choice, and the callback copies the chooser's lists
        // back into it.
        dmchooser::ChooseDmRecipients(f.ctx(), nullptr, kept, [&](const dmchooser::Lists& lists) {
            ++calls;
            kept = lists;
        });
    }
    // The callback ran for both ways of closing. The second run started with the first customer
    // already chosen and added the partner, giving two, with all five candidates kept.
    QCOMPARE(calls, 2);
    QCOMPARE(kept.DmChosenCount(), 2);
    QCOMPARE(kept.DmChosen[0].Name1, QStringLiteral("青木 一郎"));
    QCOMPARE(kept.DmChosen[1].Name1, QStringLiteral("北工務店"));
    QCOMPARE(kept.DmCandidates.size(), 5);
}

QTEST_MAIN(RecipientChooserTest)
#include "tst_recipientchooser.moc"
