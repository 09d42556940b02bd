// The mail address book driven as a user does, over a small office: three customers in two
// folders (one without a mail address, one without a phone, as old files hold Nulls), two
// architects' offices and two partners, one of them never updated (Null address and
// mail). The listings, the search, the recipient lists, what 転送 hands back and the
// customer master button.
#include "support/testapp.h"

#include "platform/errorlog.h"
#include "customers/m_usermasterform.h"
#include "composefixture.h"
#include "mail/addressbook.h"
#include "mail/composehooks.h"
#include "mail/mailpickers.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"

#include "support/tabwalk.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A table as an old file holds it: the same columns, Nulls allowed.
void allowNulls(const QString& database, const QString& table)
{
    // Copies first, then drops, then renames; dropping before the copy would lose the rows. The
    // table name is joined into the SQL text, so only the fixed names below are passed.
    db::Database d(database);
    d.exec("CREATE TABLE old_copy AS SELECT * FROM " + table);
    d.exec("DROP TABLE " + table);
    d.exec("ALTER TABLE old_copy RENAME TO " + table);
}

// One office per test. The TestApp member is built before the constructor body runs, so its
// databases exist before the rows below are written.
struct Office {
    TestApp app;
    Office(bool withFolders = true)
    {
        db::Database sale("saledata");
        // Clears the folders the app starts with, so the folder choice lists exactly the ones
        // inserted here (or none for Office(false)).
        sale.exec("DELETE FROM UserFolder");
        if (withFolders) {
            sale.insert("UserFolder", {{"F_ID", 10}, {"Folder", QStringLiteral("一般")}});
            sale.insert("UserFolder", {{"F_ID", 20}, {"Folder", QStringLiteral("紹介")}});
        }
        // Must come before the customer rows, which put Null into EMAIL1 and Tel1.
        allowNulls("saledata", "UserMaster");
        // slot1 goes to U_No and slot2 to FLD2, the two folder slots these tests use; FLD3 to FLD5
        // are written as -1, and folderChoices later puts a folder into FLD5.
        auto customer = [&](qint64 id, const QString& name, const QVariant& mail, const QVariant& tel, qint64 slot1,
                            qint64 slot2, const QString& adr11, const QString& adr21) {
            sale.exec("INSERT INTO UserMaster (ID, Name, EMAIL1, Tel1, U_No, FLD2, FLD3, FLD4, FLD5, ADR11, ADR21) "
                      "VALUES (?, ?, ?, ?, ?, ?, -1, -1, -1, ?, ?)",
                      {id, name, mail, tel, slot1, slot2, adr11, adr21});
        };
        // 佐藤 has no phone and is filed under 20 (紹介); 山田 is under 10 (一般); 山本 has no mail, is
        // filed under 20 then 10, and has its prefecture in ADR21 rather than ADR11, which the
        // full listing still shows as 神奈川県.
        customer(1, QStringLiteral("佐藤 一"), "sato@x.jp", QVariant(), 20, -1, QStringLiteral("大阪府"), "");
        customer(2, QStringLiteral("山田 太郎"), "taro@x.jp", "03-1111-2222", 10, -1, QStringLiteral("東京都"), "");
        customer(3, QStringLiteral("山本 花子"), QVariant(), "045-333", 20, 10, "", QStringLiteral("神奈川県"));

        db::Database master("masterdata");
        // 設計A has every address part, and the listing joins them into one cell: 東京都千代田区1-1.
        master.insert("Architect", {{"C_NAME", QStringLiteral("設計A")}, {"C_E_MAIL", "a@arch.jp"}, {"C_POST1", "100-0001"},
                                    {"C_ADDR1", QStringLiteral("東京都")}, {"C_ADDR2", QStringLiteral("千代田区")}, {"C_ADDR3", "1-1"}});
        // 設計B has only a name and a mail, so its post and address cells list empty.
        master.insert("Architect", {{"C_NAME", QStringLiteral("設計B")}, {"C_E_MAIL", "b@arch.jp"}});
        // Lets the second partner row leave its address and mail Null.
        allowNulls("masterdata", "ConnectCorp");
        // Partner rows are inserted with SQL and fixed IDs; the second one below sets only ID and
        // Name.
        master.exec("INSERT INTO ConnectCorp (ID, Name, E_MAIL, POST, Addr1, Addr2, Addr3) VALUES "
                    "(1, '工務店', 'k@corp.jp', '200-0002', '埼玉県', 'さいたま市', '2-2')");
        master.exec("INSERT INTO ConnectCorp (ID, Name) VALUES (2, '<新規>')"); // never updated
    }
};

// The first column's text of each top-level row, in list order.
QStringList names(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

QStringList rowsOf(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        out << cells.join('|');
    }
    return out;
}

QStringList comboLines(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }
QComboBox* folders(QWidget* w) { return w->findChild<QComboBox*>("FolderCombo"); }

// setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run the
// book's handler as a user's choice would.
void choose(MailAddPopForm* book, const QString& line)
{
    QComboBox* combo = folders(book);
    const int index = combo->findText(line);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Rows are counted from 1: {2, 3} selects the second and third rows, 山田 and 山本 in the full
// listing.
void selectRows(QTreeWidget* list, const QList<int>& rows)
{
    list->clearSelection();
    for (int r : rows)
        list->topLevelItem(r - 1)->setSelected(true);
}

// "name|address" for each recipient in order; one without a mail gives "山本 花子|".
QStringList pairs(const QList<compose::Recipient>& list)
{
    QStringList out;
    for (const compose::Recipient& p : list)
        out << p.name + '|' + p.address;
    return out;
}

// mode is passed through to the book. A book that is not exposed in time only gives a warning, and
// the test goes on with it.
std::unique_ptr<MailAddPopForm> openBook(AppContext& ctx, int mode)
{
    auto book = std::make_unique<MailAddPopForm>(ctx, mode);
    book->show();
    if (!QTest::qWaitForWindowExposed(book.get()))
        qWarning("the address book was not shown");
    return book;
}

} // namespace

class AddressBookTest : public QObject {
    Q_OBJECT
private slots:
    void opensListingEverySource();
    void folderChoices_data();
    void folderChoices();
    void withoutFoldersOfficesAndPartnersAreOffered();
    void failedSourceIsLoggedAndTheOthersListed();
    void search_data();
    void search();
    void searchOnEmptyTableLeavesTheList();
    void tabOrder();
    void recipientLists();
    void handBack_data();
    void handBack();
    void customerMasterButton();
    void customerMasterAlreadyOpen();
    void fromTheComposeWindow_data();
    void fromTheComposeWindow();
};

// The full listing runs customers, then architects' offices, then partners, in insertion order.
// Its first row is selected and 転送 (SendBtn) starts disabled.
void AddressBookTest::opensListingEverySource()
{
    Office o;
    auto book = openBook(o.app.ctx(), 1);
    QCOMPARE(comboLines(folders(book.get())), QStringList({"全表示", "一般", "紹介", "業者", "取引先"}));
    QCOMPARE(folders(book.get())->currentText(), QStringLiteral("全表示"));
    QCOMPARE(rowsOf(book->userList()), QStringList({
        QStringLiteral("佐藤 一|sato@x.jp||大阪府"),
        QStringLiteral("山田 太郎|taro@x.jp|03-1111-2222|東京都"),
        QStringLiteral("山本 花子||045-333|神奈川県"),
        QStringLiteral("設計A|a@arch.jp|100-0001|東京都千代田区1-1"),
        QStringLiteral("設計B|b@arch.jp||"),
        QStringLiteral("工務店|k@corp.jp|200-0002|埼玉県さいたま市2-2"),
        QStringLiteral("<新規>|||"),
    }));
    QCOMPARE(book->listedRows().size(), 7);
    // The last of the 7 listed rows is the never-updated partner.
    QCOMPARE(book->listedRows().last().source, MailAddPopForm::ListedRow::Partner);
    QCOMPARE(book->userList()->selectedItems(), QList<QTreeWidgetItem*>{book->userList()->topLevelItem(0)});
    QVERIFY(!button(book.get(), "SendBtn")->isEnabled());
    QCOMPARE(book->windowTitle(), QStringLiteral("メールアドレス帳"));
    QCOMPARE(book->size(), QSize(649, 327));
    // Only the name box takes the input method; the mail and phone boxes are kept to direct input.
    QVERIFY(book->findChild<QLineEdit*>("NameText")->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(!book->findChild<QLineEdit*>("MailText")->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(!book->findChild<QLineEdit*>("TelText")->testAttribute(Qt::WA_InputMethodEnabled));
}

void AddressBookTest::folderChoices_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("firstSelected");
    // 山本 has 一般 in its second slot: after those with it in the first
    QTest::newRow("一般") << "一般" << QStringList({"山田 太郎", "山本 花子"}) << true;
    QTest::newRow("紹介") << "紹介" << QStringList({"佐藤 一", "山本 花子"}) << true;
    // Listing architects' offices or partners selects no row, while a customer folder selects its
    // first one.
    QTest::newRow("業者") << "業者" << QStringList({"設計A", "設計B"}) << false;
    QTest::newRow("取引先") << "取引先" << QStringList({"工務店", "<新規>"}) << false;
}

void AddressBookTest::folderChoices()
{
    QFETCH(QString, line);
    QFETCH(QStringList, listed);
    QFETCH(bool, firstSelected);
    Office o;
    // a customer filed twice in the same folder is listed twice
    db::Database("saledata").exec("UPDATE UserMaster SET FLD5 = 10 WHERE ID = 2");
    // Only the 一般 row expects the repeat, as the last entry after 山本.
    if (line == "一般")
        listed << QStringLiteral("山田 太郎");
    auto book = openBook(o.app.ctx(), 1);
    choose(book.get(), line);
    QCOMPARE(names(book->userList()), listed);
    QCOMPARE(book->listedRows().size(), listed.size());
    QCOMPARE(book->userList()->selectedItems().size(), firstSelected ? 1 : 0);
}

void AddressBookTest::withoutFoldersOfficesAndPartnersAreOffered()
{
    // With no folder rows, the choice still offers 全表示, 業者 and 取引先, and the full listing still
    // holds all 7 rows.
    Office o(false);
    auto book = openBook(o.app.ctx(), 1);
    QCOMPARE(comboLines(folders(book.get())), QStringList({"全表示", "業者", "取引先"}));
    QCOMPARE(book->userList()->topLevelItemCount(), 7);
    choose(book.get(), QStringLiteral("業者"));
    QCOMPARE(names(book->userList()), QStringList({"設計A", "設計B"}));
}

void AddressBookTest::failedSourceIsLoggedAndTheOthersListed()
{
    Office o;
    // Without the Architect table the architects' source fails while the customers and partners
    // still list.
    db::Database("masterdata").exec("DROP TABLE Architect");
    auto book = openBook(o.app.ctx(), 1);
    QCOMPARE(names(book->userList()),
             QStringList({"佐藤 一", "山田 太郎", "山本 花子", "工務店", "<新規>"}));
    QCOMPARE(book->listedRows().size(), 5);
    // The failure is written to the error log with -204 and the table's name, and no prompt is
    // shown.
    QVERIFY(QString::fromLocal8Bit(readFile(ErrorLogPath())).contains("-204"));
    QVERIFY(readFile(ErrorLogPath()).contains("Architect"));
    QCOMPARE(Prompt::asked().size(), 0);
}

void AddressBookTest::search_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QStringList>("listed");
    // Each row gives the name, mail and phone typed and the names expected. A phone search matches
    // its digits anywhere in a stored phone: "3" finds 03-1111-2222 and 045-333, while 佐藤's Null
    // phone is skipped.
    QTest::newRow("name and phone digits anywhere") << "山" << "" << "03-" << QStringList{"山田 太郎"};
    QTest::newRow("phone past a Null phone") << "" << "" << "3" << QStringList({"山田 太郎", "山本 花子"});
    QTest::newRow("name past a Null mail") << "花子" << "" << "" << QStringList{"山本 花子"};
    // The mail is compared as stored, so capitals find nothing.
    QTest::newRow("mail in capitals") << "" << "TARO@X.JP" << "" << QStringList{};
    QTest::newRow("mail as stored") << "" << "taro@" << "" << QStringList{"山田 太郎"};
    // Letters and full-width digits count as no digits, which matches every customer that has a
    // phone.
    QTest::newRow("phone without digits") << "" << "" << "abc" << QStringList({"山田 太郎", "山本 花子"});
    QTest::newRow("full-width digits count as none") << "" << "" << "０３" << QStringList({"山田 太郎", "山本 花子"});
    QTest::newRow("width counts in names") << "ｻﾄｳ" << "" << "" << QStringList{};
    // %, _ and ' are matched as plain characters and find no one.
    QTest::newRow("percent is literal") << "%" << "" << "" << QStringList{};
    QTest::newRow("underscore is literal") << "_" << "" << "" << QStringList{};
    QTest::newRow("quote is literal") << "'" << "" << "" << QStringList{};
    // With all three boxes empty, the listing chosen before (業者) stays.
    QTest::newRow("nothing typed") << "" << "" << "" << QStringList({"設計A", "設計B"});
}

void AddressBookTest::search()
{
    QFETCH(QString, name);
    QFETCH(QString, mail);
    QFETCH(QString, phone);
    QFETCH(QStringList, listed);
    Office o;
    auto book = openBook(o.app.ctx(), 1);
    choose(book.get(), QStringLiteral("業者")); // the search covers every customer whatever is chosen
    typeText(book->findChild<QLineEdit*>("NameText"), name);
    typeText(book->findChild<QLineEdit*>("MailText"), mail);
    QLineEdit* tel = book->findChild<QLineEdit*>("TelText");
    typeText(tel, phone);
    QTest::keyClick(tel, Qt::Key_Return); // Enter searches
    QCOMPARE(names(book->userList()), listed);
    QCOMPARE(book->listedRows().size(), listed.size());
    QVERIFY(book->isVisible());
    // A search that finds customers selects its first row; an empty result, or the architects'
    // listing left in place, selects none.
    QCOMPARE(book->userList()->selectedItems().size(), listed.isEmpty() || listed.first().startsWith(u"設計") ? 0 : 1);
}

void AddressBookTest::searchOnEmptyTableLeavesTheList()
{
    Office o;
    db::Database("saledata").exec("DELETE FROM UserMaster");
    auto book = openBook(o.app.ctx(), 1);
    // With every customer deleted the search finds nothing, and the partners' listing shown before
    // stays in place.
    choose(book.get(), QStringLiteral("取引先"));
    typeText(book->findChild<QLineEdit*>("NameText"), QStringLiteral("山"));
    QTest::mouseClick(button(book.get(), "SrchBtn"), Qt::LeftButton);
    QCOMPARE(names(book->userList()), QStringList({"工務店", "<新規>"}));
}

// Tab runs from the search boxes through the lists and buttons to the folder choice and the
// customer master's button (転送 is off until a recipient is chosen).
void AddressBookTest::tabOrder()
{
    Office o;
    auto book = openBook(o.app.ctx(), 1);
    book->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(book.get()));
    auto* name = book->findChild<QLineEdit*>("NameText");
    name->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), name);
    // The last entry is NameText again: Tab wraps round from the customer master's button to the
    // first search box.
    const QStringList order{"NameText", "MailText", "TelText", "SrchBtn", "UserListView", "TObtn", "CCbtn",
                            "BCCbtn", "ToListView", "CCListView", "BCCListView", "CloseBtn", "FolderCombo",
                            "Command1", "NameText"};
    QCOMPARE(QStringList{"NameText"} + pressTab(order.size() - 1), order);
}

void AddressBookTest::recipientLists()
{
    Office o;
    auto book = openBook(o.app.ctx(), 1);
    QTreeWidget* left = book->userList();
    QPushButton* send = button(book.get(), "SendBtn");
    selectRows(left, {2, 3});
    QTest::mouseClick(button(book.get(), "TObtn"), Qt::LeftButton);
    // The second press adds the same two rows again; the TO list keeps repeats.
    QTest::mouseClick(button(book.get(), "TObtn"), Qt::LeftButton);
    QCOMPARE(rowsOf(book->recipientList(1)), QStringList({QStringLiteral("山田 太郎|taro@x.jp"), QStringLiteral("山本 花子|"),
                                                          QStringLiteral("山田 太郎|taro@x.jp"), QStringLiteral("山本 花子|")}));
    QCOMPARE(left->selectedItems().size(), 2); // the selection stays
    QVERIFY(send->isEnabled());

    // Rows 1, 2 and 4 are 佐藤, 山田 and 設計A. Delete on the current item then removes 佐藤 from the CC
    // list.
    selectRows(left, {1, 2, 4});
    QTest::mouseClick(button(book.get(), "CCbtn"), Qt::LeftButton);
    QTreeWidget* cc = book->recipientList(2);
    cc->setCurrentItem(cc->topLevelItem(0));
    QTest::keyClick(cc, Qt::Key_Delete);
    QCOMPARE(names(cc), QStringList({"山田 太郎", "設計A"}));
    cc->clearSelection();
    QTest::keyClick(book->recipientList(3), Qt::Key_Delete); // an empty list: nothing
    QCOMPARE(book->recipientList(3)->topLevelItemCount(), 0);

    // a folder listing disables 転送; a press with nothing selected enables it again
    choose(book.get(), QStringLiteral("紹介"));
    QVERIFY(!send->isEnabled());
    QCOMPARE(book->recipientList(1)->topLevelItemCount(), 4);
    left->clearSelection();
    // Nothing is selected, so nothing is added; 転送 stays off.
    QTest::mouseClick(button(book.get(), "BCCbtn"), Qt::LeftButton);
    QVERIFY(!send->isEnabled()); // the BCC list is still empty
    // The TO list still holds its 4 rows, so this press turns 転送 on again.
    QTest::mouseClick(button(book.get(), "TObtn"), Qt::LeftButton);
    QVERIFY(send->isEnabled());
    QCOMPARE(book->recipientList(1)->topLevelItemCount(), 4);
    // the search leaves 転送 alone
    typeText(book->findChild<QLineEdit*>("NameText"), QStringLiteral("山"));
    QTest::mouseClick(button(book.get(), "SrchBtn"), Qt::LeftButton);
    QVERIFY(send->isEnabled());
}

void AddressBookTest::handBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("転送") << "send";
    QTest::newRow("閉じる") << "close";
    QTest::newRow("close box") << "closebox";
}

void AddressBookTest::handBack()
{
    QFETCH(QString, how);
    Office o;
    // Set before the pick so that the check after it shows the pick put the mode back to 0.
    o.app.ctx().mail.CustomerPickMode = 0;
    // The hook runs while PickMailRecipients shows the book, so every action on the book happens
    // inside it.
    WindowRegistry::setModalHook([how](QDialog* dialog) {
        auto* book = qobject_cast<MailAddPopForm*>(dialog);
        // whatever fails below, the book is closed so that the pick returns
        struct Closer {
            QDialog* d;
            ~Closer() { if (d->isVisible()) d->reject(); }
        } closer{dialog};
        QVERIFY(book && QTest::qWaitForWindowExposed(book));
        QTreeWidget* left = book->userList();
        // opened for CC: a double click adds the row to the CC list
        const QPoint row3 = left->visualItemRect(left->topLevelItem(2)).center();
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, row3);
        QTest::mouseDClick(left->viewport(), Qt::LeftButton, {}, row3);
        QCOMPARE(names(book->recipientList(2)), QStringList{"山本 花子"});
        // Then 山田 by the CC button and 設計A by the BCC button.
        selectRows(left, {2});
        QTest::mouseClick(button(book, "CCbtn"), Qt::LeftButton);
        selectRows(left, {4});
        QTest::mouseClick(button(book, "BCCbtn"), Qt::LeftButton);
        if (how == "send")
            QTest::mouseClick(button(book, "SendBtn"), Qt::LeftButton);
        else if (how == "close")
            QTest::mouseClick(button(book, "CloseBtn"), Qt::LeftButton);
        else
            book->close();
    });
    const auto picked = PickMailRecipients(o.app.ctx(), 2);
    QCOMPARE(o.app.ctx().mail.CustomerPickMode, 0);
    // Only 転送 hands recipients back; 閉じる and the close box give no value.
    if (how != "send") {
        QVERIFY(!picked);
        return;
    }
    QVERIFY(picked);
    QCOMPARE(pairs(picked->to), QStringList{});
    // The CC list keeps the order added: 山本 (no mail) first, then 山田.
    QCOMPARE(pairs(picked->cc), QStringList({QStringLiteral("山本 花子|"), QStringLiteral("山田 太郎|taro@x.jp")}));
    QCOMPARE(pairs(picked->bcc), QStringList{QStringLiteral("設計A|a@arch.jp")});
}

void AddressBookTest::customerMasterButton()
{
    Office o;
    bool masterSeen = false;
    WindowRegistry::setModalHook([&](QDialog* dialog) {
        auto* book = qobject_cast<MailAddPopForm*>(dialog);
        struct Closer {
            QDialog* d;
            ~Closer() { if (d->isVisible()) d->reject(); }
        } closer{dialog};
        QVERIFY(book && QTest::qWaitForWindowExposed(book));
        const QStringList before = rowsOf(book->userList());
        // Queued before the click. It can only run, and set masterSeen before the check just after
        // the click, if the click waits in an event loop while the customer master is open.
        QTimer::singleShot(0, [&] {
            auto* master = WindowRegistry::find<M_UserMasterForm>();
            QVERIFY(master);
            QVERIFY(master->isVisible());
            masterSeen = true;
            // While the master is open the pick mode reads 0, and the master's SendBtn is absent
            // or hidden.
            QCOMPARE(o.app.ctx().mail.CustomerPickMode, 0);
            QPushButton* send = master->findChild<QPushButton*>("SendBtn");
            QVERIFY(!send || !send->isVisible());
            master->close();
        });
        QTest::mouseClick(button(book, "Command1"), Qt::LeftButton);
        QVERIFY(masterSeen);
        // After the master closes, the book's mode 2 is back and its listing is unchanged.
        QCOMPARE(o.app.ctx().mail.CustomerPickMode, 2);
        QCOMPARE(rowsOf(book->userList()), before);
        QTreeWidget* left = book->userList();
        const QPoint row1 = left->visualItemRect(left->topLevelItem(0)).center();
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, row1);
        // The book still adds a double-clicked row to CC after the master has come and gone.
        QTest::mouseDClick(left->viewport(), Qt::LeftButton, {}, row1);
        QCOMPARE(names(book->recipientList(2)), QStringList{"佐藤 一"});
        book->close();
    });
    PickMailRecipients(o.app.ctx(), 2);
    QVERIFY(masterSeen);
}

void AddressBookTest::customerMasterAlreadyOpen()
{
    Office o;
    // A customer master already open and not modal, before the book is opened in mode 3.
    auto* open = WindowRegistry::show<M_UserMasterForm>(o.app.ctx());
    QVERIFY(QTest::qWaitForWindowExposed(open));
    auto book = openBook(o.app.ctx(), 3);
    // The press brings back that same window: it stays the one registered, visible and not modal,
    // the pick mode stays 3, and the book stays open.
    QTest::mouseClick(button(book.get(), "Command1"), Qt::LeftButton);
    QCOMPARE(WindowRegistry::find<M_UserMasterForm>(), open);
    QVERIFY(open->isVisible());
    QVERIFY(!open->isModal());
    QCOMPARE(o.app.ctx().mail.CustomerPickMode, 3);
    QVERIFY(book->isVisible());
}

void AddressBookTest::fromTheComposeWindow_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::newRow("転送") << true;
    QTest::newRow("閉じる") << false;
}

void AddressBookTest::fromTheComposeWindow()
{
    QFETCH(bool, transfer);
    Office o;
    // Connects the compose window's buttons to the address book for this test.
    InstallMailPickers();
    QPointer<WriteForm> compose =
        OpenComposeWindow(o.app.ctx(), QStringLiteral("メッセージ作成"), QStringLiteral("件名"), QString());
    QVERIFY(composetest::active(compose));
    QLineEdit* cc = composetest::box(compose, "CCText");
    // Text already in the CC box that 転送 must keep.
    cc->setText("first@x.jp");
    WindowRegistry::setModalHook([transfer](QDialog* dialog) {
        auto* book = qobject_cast<MailAddPopForm*>(dialog);
        struct Closer {
            QDialog* d;
            ~Closer() { if (d->isVisible()) d->reject(); }
        } closer{dialog};
        QVERIFY(book && QTest::qWaitForWindowExposed(book));
        QTreeWidget* left = book->userList();
        // Opened from Command2, the book adds double-clicked rows to its CC list.
        for (int row : {2, 4}) { // a customer, then an architect's office
            const QPoint at = left->visualItemRect(left->topLevelItem(row - 1)).center();
            QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(left->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(names(book->recipientList(2)), QStringList({"山田 太郎", "設計A"}));
        QTest::mouseClick(button(book, transfer ? "SendBtn" : "CloseBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(compose->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    // 転送 appends each recipient as name<address>, comma-separated, after the text already there;
    // 閉じる leaves the box as it was.
    QCOMPARE(cc->text(), transfer ? QStringLiteral("first@x.jp,山田 太郎<taro@x.jp>,設計A<a@arch.jp>")
                                  : QStringLiteral("first@x.jp"));
    QCOMPARE(composetest::box(compose, "ToText")->text(), QString());
    QCOMPARE(composetest::box(compose, "BCCText")->text(), QString());
    // the pick is over: the customer master opened from the main window is no picker
    QCOMPARE(o.app.ctx().mail.CustomerPickMode, 0);
    composetest::closeComposeWindows(o.app.ctx());
    // Sets both picks back to empty functions once the compose windows are closed.
    compose::SetAddressBookPick({});
    compose::SetSignaturePick({});
}

QTEST_MAIN(AddressBookTest)
#include "tst_addressbook.moc"
