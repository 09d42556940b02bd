// The customer master's shown customer: showing one by click and arrow keys with the save
// question, a new customer, the save and the columns it composes, the list kept where it
// stood, the Enter order, phone to fax, the address lookups and saves that cannot write.
#include "customers/m_usermasterform.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "support/activewindow.h"
#include "support/testapp.h"
#include "support/postcodefixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Returns the new row's ID. F_ID is the folder number that customers refer to.
qint64 addFolder(qint64 fid, const QString& name)
{
    return db::Database("saledata").insert("UserFolder", {{"F_ID", fid}, {"Folder", name}});
}

// Inserts the map as columns and values as given, so tests can write any mix of columns, including
// none of the name parts.
qint64 addCustomer(const QVariantMap& values)
{
    return db::Database("saledata").insert("UserMaster", values);
}

// Returns an empty optional once the row has been deleted, which tests use to check that nothing
// was written back.
std::optional<db::Row> customer(qint64 id)
{
    return db::Database("saledata").selectOne("SELECT * FROM UserMaster WHERE ID = ?", {id});
}

QPointer<M_UserMasterForm> openMaster(AppContext& ctx)
{
    // Returned as a QPointer, so a test can watch the window being deleted after close, as
    // newCustomer does before reopening it.
    return openActive<M_UserMasterForm>(ctx, "the customer master");
}

void clickLine(QTreeWidget* list, int row, Qt::MouseButton button = Qt::LeftButton)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    // Scrolling first lets a test click rows below the visible part, for example row 100 of 200.
    // The button parameter also lets a test send a right click.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), button, {}, list->visualItemRect(item).center());
}

template <class W = QLineEdit>
W* field(QWidget* w, const char* name)
{
    W* f = w->findChild<W*>(name);
    // qFatal stops the whole run at once and names the missing object, rather than failing later
    // on a null pointer.
    if (!f)
        qFatal("no field %s", name);
    return f;
}

QPushButton* applyOf(QWidget* w)
{
    return field<QPushButton>(w, "UpDateBtn");
}

// The office's first folder (F_ID 1, shipped) with three customers in it.
struct Office {
    TestApp app;
    QList<qint64> ids;
    Office()
    {
        // UserMaster is wiped first, so ids holds exactly the three customers in insertion order:
        // 青木, 井上, 上田. Name is stored as the surname plus a half-width blank, the form the save
        // gives an empty given name. U_No 1 files every customer in folder 1.
        db::Database("saledata").exec("DELETE FROM UserMaster");
        for (const char* name : {"青木", "井上", "上田"})
            ids << addCustomer({{"Name1", QString::fromUtf8(name)},
                                {"Name", QString::fromUtf8(name) + " "},
                                {"U_No", 1}});
    }
};

// Rows in table order: O_PST, P_PST, P_ADR1, P_ADR2, P_ADR3 (the postcode service's
// fixture).
const QList<QStringList> postRows = {
    {"100", "1000000", "東京都", "千代田区", "以下に掲載がない場合"},
    {"100", "1000001", "東京都", "千代田区", "千代田"},
    {"100", "1000006", "東京都", "千代田区", "有楽町"},
    {"183", "1830000", "東京都", "府中市", "以下に掲載がない場合"},
    {"183", "1830023", "東京都", "府中市", "宮町"},
    {"604", "6040000", "京都府", "京都市中京区", "以下に掲載がない場合"},
    {"604", "6040001", "京都府", "京都市中京区", "道場町"},
    {"604", "6048001", "京都府", "京都市中京区", "上大阪町"},
};

void loadPostRows()
{
    // Fills the postcode table the lookups read with the rows above.
    postfixture::insertRows(postRows);
}

} // namespace

class UserCustomerTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and clears any modal hook a test installed, as lookups does.
    void cleanup() { WindowRegistry::setModalHook({}); }
    void clickAsksAboutUnsavedEdits_data();
    void clickAsksAboutUnsavedEdits();
    void arrowKeysAndRightButton();
    void importedRowsTakeTheFallbacks();
    void readingStaysAsTheUserLeftIt();
    void newCustomer();
    void saveComposesTheColumns_data();
    void saveComposesTheColumns();
    void saveKeepsTheListWhereItStood();
    void enterOrder_data();
    void enterOrder();
    void typedPrefectureIsSaved();
    void lookups_data();
    void lookups();
    void savesThatCannotWrite();
    void pastedLineBreaksAreNotStored();
};

void UserCustomerTest::clickAsksAboutUnsavedEdits_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(msg::Yes);
    QTest::newRow("no") << int(msg::No);
}

// An edit to the shown customer is asked about once when another line is clicked. Yes saves it, No
// drops it, and either way the clicked customer is shown with nothing left to save.
void UserCustomerTest::clickAsksAboutUnsavedEdits()
{
    QFETCH(int, answer);
    Office o;
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    QCOMPARE(w->shownCustomer(), o.ids[0]);
    QCOMPARE(field(w, "NameText_0")->text(), QStringLiteral("青木"));
    typeText(field(w, "Tell1"), "03-1111");
    QVERIFY(applyOf(w)->isEnabled());

    Prompt::queueAnswer(answer);
    clickLine(w->customerList(), 2);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("内容が変更されていますが、登録しますか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("登録確認"));
    QCOMPARE(Prompt::last().buttons, (QList<int>{msg::Yes, msg::No}));
    // The style is masked so that only its icon part is compared with msg::Exclamation.
    QCOMPARE(Prompt::last().style & 0x70, msg::Exclamation);
    // the clicked customer is shown, whatever the answer, with nothing to save
    QCOMPARE(w->shownCustomer(), o.ids[2]);
    QCOMPARE(field(w, "NameText_0")->text(), QStringLiteral("上田"));
    QCOMPARE(field(w, "Tell1")->text(), QString());
    QCOMPARE(w->customerList()->currentItem(), w->customerList()->topLevelItem(2));
    QVERIFY(!applyOf(w)->isEnabled());
    QVERIFY(field<QPushButton>(w, "DelBtn")->isEnabled());
    QCOMPARE(customer(o.ids[0])->text("Tel1"), answer == msg::Yes ? "03-1111" : "");
    QCOMPARE(customer(o.ids[2])->text("Tel1"), QString());
    // the caret at the end of the surname
    QCOMPARE(QApplication::focusWidget(), field(w, "NameText_0"));
    // The caret sits after the two characters of 上田.
    QCOMPARE(field(w, "NameText_0")->cursorPosition(), 2);
    w->close();
}

void UserCustomerTest::arrowKeysAndRightButton()
{
    Office o;
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    QTreeWidget* list = w->customerList();
    const auto shown = [&] { return w->shownCustomer(); };
    // Up on the first row and Down on the last row both leave the shown customer where it is.
    QTest::keyClick(list, Qt::Key_Up); // first row: stays
    QCOMPARE(shown(), o.ids[0]);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(shown(), o.ids[1]);
    QCOMPARE(field(w, "NameText_0")->text(), QStringLiteral("井上"));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down); // last row: stays
    QCOMPARE(shown(), o.ids[2]);
    QCOMPARE(list->currentItem(), list->topLevelItem(2));

    // an edit is asked about before the arrow moves on
    typeText(field(w, "Addr13"), "1-2");
    // Yes saves 1-2 into ADR13 of the third customer before the arrow moves on to the second.
    Prompt::queueAnswer(msg::Yes);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(customer(o.ids[2])->text("ADR13"), QStringLiteral("1-2"));
    QCOMPARE(shown(), o.ids[1]);

    // a right-button click shows the notice and closes the fields until a left click
    auto* notice = field(w, "KeikokuLabel");
    clickLine(list, 0, Qt::RightButton);
    QVERIFY(notice->isVisible());
    // Every field listed in fieldTable, and Frame1 as well, is disabled while the notice shows.
    for (const forms::Field& f : M_UserMasterForm::fieldTable())
        QVERIFY2(!field<QWidget>(w, qPrintable(f.objectName()))->isEnabled(), qPrintable(f.objectName()));
    QVERIFY(!field<QWidget>(w, "Frame1")->isEnabled());
    clickLine(list, 0);
    QVERIFY(!notice->isVisible());
    QVERIFY(field(w, "NameText_0")->isEnabled());
    QCOMPARE(shown(), o.ids[0]);
    // Ctrl adds to the selection (the delete takes every selected row)
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->topLevelItem(1)).center());
    QCOMPARE(list->selectedItems().size(), 2);
    QCOMPARE(shown(), o.ids[1]);

    // a customer deleted meanwhile: empty fields, 削除 enabled, nothing written
    db::Database("saledata").exec("DELETE FROM UserMaster WHERE ID = ?", {o.ids[2]});
    clickLine(list, 2);
    QCOMPARE(field(w, "NameText_0")->text(), QString());
    QVERIFY(field<QPushButton>(w, "DelBtn")->isEnabled());
    QVERIFY(!customer(o.ids[2]));
    w->close();
}

void UserCustomerTest::importedRowsTakeTheFallbacks()
{
    Office o;
    db::Database sale("saledata");
    // The three rows are: all name parts with SEX 1, only Name, and only Name1 with SEX -1.
    sale.exec("DELETE FROM UserMaster");
    // as the CSV import leaves them: no Name1, Name2 or Furi1, SEX not chosen
    sale.exec("INSERT INTO UserMaster (U_No, Name, Name1, Name2, FURI, SEX) VALUES "
              "(1, '山田 太郎', '山田', '太郎', 'やまだ たろう', 1)");
    sale.exec("INSERT INTO UserMaster (U_No, Name) VALUES (1, '佐藤花子')");
    sale.exec("INSERT INTO UserMaster (U_No, Name1, SEX) VALUES (1, '鈴木', -1)");
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    const auto boxes = [&] {
        return QStringList{field(w, "NameText_0")->text(), field(w, "NameText_1")->text(),
                           field(w, "FuriText_0")->text(), field(w, "FuriText_1")->text()};
    };
    const auto sex = [&] {
        return QString("%1%2").arg(field<QRadioButton>(w, "SexFlg_0")->isChecked())
            .arg(field<QRadioButton>(w, "SexFlg_1")->isChecked());
    };
    // Name1 and Name2 fill the name boxes, and FURI goes whole into the surname's reading box. SEX
    // 1 checks the first option.
    QCOMPARE(boxes(), (QStringList{QStringLiteral("山田"), QStringLiteral("太郎"),
                                   QStringLiteral("やまだ たろう"), QString()}));
    QCOMPARE(sex(), "10");
    QVERIFY(!applyOf(w)->isEnabled());
    clickLine(w->customerList(), 1);
    // With only Name stored, the whole name lands in the given-name box and the surname box stays
    // empty. Loading never enables 適用.
    QCOMPARE(boxes(), (QStringList{QString(), QStringLiteral("佐藤花子"), QString(), QString()}));
    QCOMPARE(sex(), "00");
    QVERIFY(!applyOf(w)->isEnabled());
    clickLine(w->customerList(), 2);
    QCOMPARE(boxes(), (QStringList{QStringLiteral("鈴木"), QString(), QString(), QString()}));
    // SEX -1 leaves both options unchecked.
    QCOMPARE(sex(), "00");

    // saved without choosing: SEX 0, and the Null Adr2_ID stays Null
    typeText(field(w, "NameText_1"), QStringLiteral("一郎"));
    QTest::mouseClick(applyOf(w), Qt::LeftButton);
    const auto row = db::Database("saledata").selectOne(
        "SELECT * FROM UserMaster WHERE Name1 = ?", {QStringLiteral("鈴木")});
    QCOMPARE(row->num("SEX"), 0);
    QVERIFY(row->isNull("Adr2_ID"));
    // Name is composed as surname, blank, given name.
    QCOMPARE(row->text("Name"), QStringLiteral("鈴木 一郎"));
    w->close();
}

void UserCustomerTest::newCustomer()
{
    Office o;
    // Folder 9 already holds 工藤, filed through FLD3, so selecting its line (row 1 of the folder
    // list) makes 9 the shown folder.
    addFolder(9, QStringLiteral("工務店"));
    addCustomer({{"Name", QStringLiteral("工藤")}, {"FLD3", 9}});
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    clickLine(w->folderList(), 1);
    QCOMPARE(w->shownFolder(), 9);
    QTest::mouseClick(field<QPushButton>(w, "NewMakeBtn"), Qt::LeftButton);

    QTreeWidget* list = w->customerList();
    // The list counts 工藤 and the new row, which is filed through FLD5, and the new row becomes the
    // current one.
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->currentItem(), list->topLevelItem(1));
    const qint64 id = w->shownCustomer();
    const auto row = customer(id);
    // The new row is created in the database at once, with -1 in U_No, SEX and MARY and the
    // placeholder as its surname.
    QCOMPARE(row->num("FLD5"), 9);
    QCOMPARE(row->num("U_No"), -1);
    QCOMPARE(row->num("SEX"), -1);
    QCOMPARE(row->num("MARY"), -1);
    QCOMPARE(row->text("Name1"), QStringLiteral("<新規>"));
    auto* surname = field(w, "NameText_0");
    QCOMPARE(surname->text(), QStringLiteral("<新規>"));
    // The placeholder is selected and focused, so typing replaces it. Creating it alone does not
    // enable 適用.
    QCOMPARE(surname->selectedText(), QStringLiteral("<新規>"));
    QCOMPARE(QApplication::focusWidget(), surname);
    QVERIFY(!applyOf(w)->isEnabled());

    typeText(surname, QStringLiteral("中村"));
    QTest::mouseClick(applyOf(w), Qt::LeftButton);
    // An empty given name still leaves the blank in Name, and the list line shows the same text.
    QCOMPARE(customer(id)->text("Name"), QStringLiteral("中村 "));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("中村 "));
    QCOMPARE(w->shownCustomer(), id);
    w->close();
    // Waits until the closed window is actually deleted before the master is opened again.
    QTRY_VERIFY(w.isNull());

    // no customer folder at all: told, nothing added
    db::Database("saledata").exec("DELETE FROM UserFolder");
    w = openMaster(o.app.ctx());
    // The customer count before the click shows that the refused click inserts no row.
    const qint64 before =
        db::Database("saledata").selectOne("SELECT COUNT(*) AS N FROM UserMaster")->num("N");
    Prompt::reset();
    QTest::mouseClick(field<QPushButton>(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text,
             QStringLiteral("顧客フォルダがありません。　先にフォルダを作成してください。"));
    QCOMPARE(db::Database("saledata").selectOne("SELECT COUNT(*) AS N FROM UserMaster")->num("N"),
             before);
    w->close();
}

// A reading the user cleared stays cleared, and a reading the user did not touch is stored
// as it was, whatever 適用 writes besides.
void UserCustomerTest::readingStaysAsTheUserLeftIt()
{
    Office o;
    db::Database sale("saledata");
    // The first customer gets split readings. The second gets only the whole reading in FURI.
    sale.exec("UPDATE UserMaster SET Furi1 = 'あおき', Furi2 = 'たろう', FURI = 'あおき たろう' WHERE ID = ?",
              {o.ids[0]});
    // as an older file holds it: the whole reading only
    sale.exec("UPDATE UserMaster SET FURI = 'いのうえ はなこ' WHERE ID = ?", {o.ids[1]});
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    const auto reading = [](qint64 id) {
        const auto row = customer(id);
        return QStringList{row->text("Furi1"), row->text("Furi2"), row->text("FURI")};
    };
    // Edits the company field and applies it, then checks that 適用 is disabled again.
    const auto editCompany = [&](const QString& text) {
        typeText(field(w, "Corp1"), text);
        QTest::mouseClick(applyOf(w), Qt::LeftButton);
        QVERIFY(!applyOf(w)->isEnabled());
    };

    // 姓ふりがな cleared and applied
    QCOMPARE(field(w, "FuriText_0")->text(), QStringLiteral("あおき"));
    field(w, "FuriText_0")->setFocus();
    QTest::keyClick(field(w, "FuriText_0"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field(w, "FuriText_0"), Qt::Key_Delete);
    QCOMPARE(field(w, "FuriText_0")->text(), QString());
    QTest::mouseClick(applyOf(w), Qt::LeftButton);
    // Furi1 is stored empty, and FURI is composed from an empty surname reading, a blank and たろう.
    QCOMPARE(reading(o.ids[0]), (QStringList{QString(), QStringLiteral("たろう"), QStringLiteral(" たろう")}));
    QCOMPARE(field(w, "FuriText_0")->text(), QString());
    // shown again: still cleared
    clickLine(w->customerList(), 2);
    clickLine(w->customerList(), 0);
    QCOMPARE(field(w, "FuriText_0")->text(), QString());
    QCOMPARE(field(w, "FuriText_1")->text(), QStringLiteral("たろう"));
    // another field applied: the reading is written as it stands
    editCompany(QStringLiteral("青木商事"));
    QCOMPARE(customer(o.ids[0])->text("Corp1"), QStringLiteral("青木商事"));
    QCOMPARE(reading(o.ids[0]), (QStringList{QString(), QStringLiteral("たろう"), QStringLiteral(" たろう")}));

    // the whole reading shown in the surname's box and not touched: stored as it was
    clickLine(w->customerList(), 1);
    // With Furi1 and Furi2 empty, the whole FURI is shown in the surname's reading box.
    QCOMPARE(field(w, "FuriText_0")->text(), QStringLiteral("いのうえ はなこ"));
    editCompany(QStringLiteral("井上工務店"));
    QCOMPARE(customer(o.ids[1])->text("Corp1"), QStringLiteral("井上工務店"));
    // An untouched reading is not recomposed on save: Furi1 and Furi2 stay empty and FURI keeps
    // its text.
    QCOMPARE(reading(o.ids[1]), (QStringList{QString(), QString(), QStringLiteral("いのうえ はなこ")}));
    QCOMPARE(field(w, "FuriText_0")->text(), QStringLiteral("いのうえ はなこ"));
    // edited, it is written into the boxes' columns and composed again
    field(w, "FuriText_0")->setFocus();
    // The caret goes to the end, then the last four characters (" はなこ") are selected and deleted,
    // leaving いのうえ.
    field(w, "FuriText_0")->end(false);
    field(w, "FuriText_0")->cursorBackward(true, 4);
    QTest::keyClick(field(w, "FuriText_0"), Qt::Key_Delete);
    typeText(field(w, "FuriText_1"), QStringLiteral("はなこ"));
    QTest::mouseClick(applyOf(w), Qt::LeftButton);
    // Once edited, the boxes are stored in Furi1 and Furi2, and FURI is composed from them as
    // "いのうえ はなこ".
    QCOMPARE(reading(o.ids[1]), (QStringList{QStringLiteral("いのうえ"), QStringLiteral("はなこ"),
                                             QStringLiteral("いのうえ はなこ")}));
    w->close();
}

void UserCustomerTest::saveComposesTheColumns_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("sex"); // the option clicked: "", "0" or "1"
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("furi");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("sexValue");
    QTest::newRow("surname and given name") << "あべ" << "太郎" << "あべ" << "1" << "あべ"
                                            << "あべ 太郎" << "あべ " << -32096 << 2;
    QTest::newRow("surname only") << "Abe" << "" << "" << "0" << "Abe" << "Abe " << " " << 65 << 1;
    QTest::newRow("blanks around the surname")
        << " 　山田　 " << "花子" << "" << "" << "山田" << "山田 花子" << " " << int(qint16(0x8E52)) << 0;
    QTest::newRow("surname of blanks") << "　 　" << "花子" << "" << "" << "" << " 花子" << " " << 0 << 0;
}

void UserCustomerTest::saveComposesTheColumns()
{
    QFETCH(QString, surname);
    QFETCH(QString, given);
    QFETCH(QString, reading);
    QFETCH(QString, sex);
    Office o;
    // SEX -1 shows that a save without a click writes 0. Adr2_ID 5 shows that a loaded value
    // survives the save.
    db::Database("saledata").exec("UPDATE UserMaster SET SEX = -1, Adr2_ID = 5");
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    // The box already holds 青木, so it is cleared before the row's surname is typed.
    field(w, "NameText_0")->clear();
    typeText(field(w, "NameText_0"), surname);
    typeText(field(w, "NameText_1"), given);
    typeText(field(w, "FuriText_0"), reading);
    if (!sex.isEmpty())
        QTest::mouseClick(field<QRadioButton>(w, sex == "0" ? "SexFlg_0" : "SexFlg_1"),
                          Qt::LeftButton);
    QTest::mouseClick(applyOf(w), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QVERIFY(!applyOf(w)->isEnabled());
    const auto row = customer(o.ids[0]);
    QTEST(row->text("Name1"), "name1");
    QCOMPARE(row->text("Name2"), given);
    QTEST(row->text("Name"), "name");
    QTEST(row->text("FURI"), "furi");
    QTEST(int(row->num("U_ID")), "code");
    QTEST(int(row->num("SEX")), "sexValue");
    QCOMPARE(row->num("Adr2_ID"), 5); // as loaded
    QCOMPARE(row->num("U_No"), 1);    // the folder slots are not the save's
    // the saved customer shown again
    QCOMPARE(w->shownCustomer(), o.ids[0]);
    QCOMPARE(field(w, "NameText_1")->text(), given);
    w->close();
}

void UserCustomerTest::saveKeepsTheListWhereItStood()
{
    Office o;
    db::Database sale("saledata");
    // Adds 客003 to 客199 to the three office customers, giving 200 rows in one transaction.
    sale.transaction([&] {
        for (int i = 3; i < 200; ++i)
            sale.insert("UserMaster", {{"Name1", QString("客%1").arg(i, 3, 10, QChar('0'))}, {"U_No", 1}});
    });
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    QTreeWidget* list = w->customerList();
    QCOMPARE(list->topLevelItemCount(), 200);
    // Row 95 is put at the top of the view. Row 100 is already visible, so clicking it does not
    // scroll.
    list->scrollToItem(list->topLevelItem(95), QAbstractItemView::PositionAtTop);
    const int top = list->verticalScrollBar()->value();
    QCOMPARE(list->indexAt(QPoint(1, 1)).row(), 95);
    clickLine(list, 100);
    QCOMPARE(list->verticalScrollBar()->value(), top);
    const qint64 id = w->shownCustomer();
    typeText(field(w, "Corp1"), QStringLiteral("建設"));
    QTest::mouseClick(applyOf(w), Qt::LeftButton);
    QCOMPARE(customer(id)->text("Corp1"), QStringLiteral("建設"));
    // After the save the scroll position, the top row, the current row and the single selection
    // are all as they were before it.
    QCOMPARE(list->verticalScrollBar()->value(), top);
    QCOMPARE(list->indexAt(QPoint(1, 1)).row(), 95);
    QCOMPARE(list->currentItem(), list->topLevelItem(100));
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(w->shownCustomer(), id);
    QCOMPARE(field(w, "Corp1")->text(), QStringLiteral("建設"));
    w->close();
}

void UserCustomerTest::enterOrder_data()
{
    QTest::addColumn<QString>("from");
    // "0" stores SEX 1 and "1" stores SEX 2 before the window opens. keepfax stores a fax, tab
    // leaves Tell1 with Tab, and edited enables 適用 first.
    QTest::addColumn<QString>("setup"); // "0" 女性, "1" 男性 stored; keepfax, tab, edited
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("fax"); // Fax1 afterwards
    const QStringList chain = {"NameText_0", "NameText_1", "FuriText_0", "FuriText_1", "BornDay"};
    for (int i = 0; i + 1 < chain.size(); ++i)
        QTest::newRow(qPrintable(chain[i])) << chain[i] << "" << chain[i + 1] << "";
    // From BornDay, Enter goes to the second option when no sex is stored and to Corp1 when one
    // is.
    QTest::newRow("BornDay, no sex") << "BornDay" << "" << "SexFlg_1" << "";
    QTest::newRow("BornDay, 女性") << "BornDay" << "0" << "Corp1" << "";
    QTest::newRow("BornDay, 男性") << "BornDay" << "1" << "Corp1" << "";
    QTest::newRow("SexFlg_0") << "SexFlg_0" << "0" << "Corp1" << "";
    QTest::newRow("SexFlg_1") << "SexFlg_1" << "1" << "Corp1" << "";
    const QStringList rest = {"Corp1", "Position", "Addr11", "Addr12", "Addr13", "Tell1"};
    for (int i = 0; i + 1 < rest.size(); ++i)
        QTest::newRow(qPrintable(rest[i])) << rest[i] << "" << (i == 1 ? "Post1" : rest[i + 1]) << "";
    // Leaving Tell1 copies its number into an empty Fax1, whether by Enter or by Tab, while a
    // stored fax is kept.
    QTest::newRow("Tell1, fax empty: copied") << "Tell1" << "" << "Fax1" << "03-1234-5678";
    QTest::newRow("Tell1, fax kept") << "Tell1" << "keepfax" << "Fax1" << "06-9999";
    QTest::newRow("Tell1 left by Tab, fax empty") << "Tell1" << "tab" << "Fax1" << "03-1234-5678";
    QTest::newRow("Fax1") << "Fax1" << "" << "HandyPhon1" << "";
    QTest::newRow("HandyPhon1") << "HandyPhon1" << "" << "E_Mail1" << "";
    QTest::newRow("E_Mail1") << "E_Mail1" << "" << "URL1" << "";
    // Enter on URL1 stays put while 適用 is disabled, and goes to 適用 once an edit has enabled it.
    QTest::newRow("URL1, 適用 disabled") << "URL1" << "" << "URL1" << "";
    QTest::newRow("URL1, 適用 enabled") << "URL1" << "edited" << "UpDateBtn" << "";
}

void UserCustomerTest::enterOrder()
{
    QFETCH(QString, from);
    QFETCH(QString, setup);
    const QString& sex = setup;
    QFETCH(QString, to);
    QFETCH(QString, fax);
    Office o;
    // Tel1 is filled so a copy into Fax1 shows. Fax1 is empty unless keepfax asks for a stored
    // fax.
    db::Database("saledata").exec("UPDATE UserMaster SET Tel1 = '03-1234-5678', URL1 = 'x.jp', "
                                  "Corp1 = '建設', Fax1 = ?",
                                  {sex == "keepfax" ? "06-9999" : ""});
    if (sex == "0" || sex == "1")
        db::Database("saledata").exec("UPDATE UserMaster SET SEX = ?", {sex == "0" ? 1 : 2});
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    if (sex == "edited")
        typeText(field(w, "BornDay"), "S50");
    auto* start = field<QWidget>(w, qPrintable(from));
    start->setFocus();
    QCOMPARE(QApplication::focusWidget(), start);
    if (auto* edit = qobject_cast<QLineEdit*>(start))
        edit->end(false); // the user's caret after the text (a box that keeps the focus keeps it there)
    QTest::keyClick(start, sex == "tab" ? Qt::Key_Tab : Qt::Key_Return);
    // Gives any queued focus change a chance to run before the focus is compared.
    QCoreApplication::processEvents();
    auto* target = field<QWidget>(w, qPrintable(to));
    QCOMPARE(QApplication::focusWidget(), target);
    // The field landed on holds its caret after the text, with nothing selected.
    if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        QCOMPARE(edit->cursorPosition(), edit->text().size());
        QVERIFY(!edit->hasSelectedText());
    }
    QCOMPARE(field(w, "Fax1")->text(), fax);
    // nothing is saved by Enter
    QCOMPARE(customer(o.ids[0])->text("BTHDAY"), QString());
    // No answers the close question raised by the edits, so nothing is written.
    Prompt::queueAnswer(msg::No);
    w->close();
}

void UserCustomerTest::typedPrefectureIsSaved()
{
    Office o;
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    auto* pref = field<QComboBox>(w, "Addr11");
    // The prefecture box is editable. Typed text enables 適用, and the save writes ADR11 and updates
    // column 1 of the list line.
    typeText(pref->lineEdit(), QStringLiteral("京都府"));
    QVERIFY(applyOf(w)->isEnabled());
    QTest::mouseClick(applyOf(w), Qt::LeftButton);
    QCOMPARE(customer(o.ids[0])->text("ADR11"), QStringLiteral("京都府"));
    QCOMPARE(w->customerList()->topLevelItem(0)->text(1), QStringLiteral("京都府"));
    // a pick from the list counts as well
    pref->showPopup();
    QTest::keyClick(pref->view(), Qt::Key_Down);
    QTest::keyClick(pref->view(), Qt::Key_Return);
    QVERIFY(applyOf(w)->isEnabled());
    Prompt::queueAnswer(msg::No);
    w->close();
}

void UserCustomerTest::lookups_data()
{
    // "enter" presses Enter in Post1, "住所" clicks AdrBtn and "〒" clicks PostBtn.
    QTest::addColumn<QString>("action");  // "enter", "住所", "〒"
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("pref");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<int>("pick");        // the picker's row; -1 cancels
    QTest::addColumn<QStringList>("offered"); // the picker's lines; empty: not shown
    QTest::addColumn<QString>("postAfter");
    QTest::addColumn<QString>("prefAfter");
    QTest::addColumn<QString>("addrAfter");

    const QString tokyo = QStringLiteral("東京都");
    const QString osaka = QStringLiteral("大阪府");
    const QString typed = QStringLiteral("北区1-2");
    const QStringList chiyoda{QStringLiteral("1000001 東京都千代田区千代田"),
                             QStringLiteral("1000006 東京都千代田区有楽町")};
    // A postcode matching one row is filled in without a picker and kept as typed. Several matches
    // list only the town rows, not the 以下に掲載がない場合 row, and the picked one writes the hyphenated
    // postcode. A cancel or no match changes nothing.
    QTest::newRow("enter, one row taken as typed")
        << "enter" << "1000001" << osaka << typed << 0 << QStringList() << "1000001" << tokyo
        << QStringLiteral("千代田区千代田");
    QTest::newRow("enter, several rows picked")
        << "enter" << "100" << osaka << typed << 1 << chiyoda << "100-0006" << tokyo
        << QStringLiteral("千代田区有楽町");
    QTest::newRow("enter, picker cancelled")
        << "enter" << "100" << osaka << typed << -1 << chiyoda << "100" << osaka << typed;
    QTest::newRow("enter, no match") << "enter" << "9999999" << osaka << typed << 0 << QStringList()
                                     << "9999999" << osaka << typed;
    QTest::newRow("enter, empty postcode") << "enter" << "" << osaka << typed << 0 << QStringList()
                                           << "" << osaka << typed;
    // AdrBtn offers the picker even for a single match.
    QTest::newRow("住所, one row offered")
        << "住所" << "1000001" << "" << "" << 0 << QStringList{chiyoda[0]} << "100-0001" << tokyo
        << QStringLiteral("千代田区千代田");
    QTest::newRow("住所, empty postcode") << "住所" << "" << osaka << typed << 0 << QStringList() << ""
                                          << osaka << typed;
    QTest::newRow("住所, no match") << "住所" << "1234567" << osaka << typed << 0 << QStringList()
                                    << "1234567" << osaka << typed;
    // From the address, the trailing house number is dropped before matching, and Addr12 keeps
    // only 府中市宮町.
    QTest::newRow("〒, house number dropped")
        << "〒" << "" << tokyo << QStringLiteral("府中市宮町2-5") << 0
        << QStringList{QStringLiteral("1830023 東京都府中市宮町")} << "183-0023" << tokyo
        << QStringLiteral("府中市宮町");
    // An address ending at the ward lists every town row of that ward.
    QTest::newRow("〒, mark at the end: every town of the ward")
        << "〒" << "" << QStringLiteral("京都府") << QStringLiteral("京都市中京区") << 1
        << QStringList{QStringLiteral("6040001 京都府京都市中京区道場町"),
                       QStringLiteral("6048001 京都府京都市中京区上大阪町")}
        << "604-8001" << QStringLiteral("京都府") << QStringLiteral("京都市中京区上大阪町");
    QTest::newRow("〒, cancelled") << "〒" << "" << tokyo << QStringLiteral("府中市宮町2-5") << -1
                                   << QStringList{QStringLiteral("1830023 東京都府中市宮町")} << ""
                                   << tokyo << QStringLiteral("府中市宮町2-5");
    // An empty prefecture, an address without a municipality mark, or a prefecture containing an
    // apostrophe shows no picker, changes nothing and asks nothing.
    QTest::newRow("〒, empty prefecture") << "〒" << "" << "" << QStringLiteral("府中市宮町") << 0
                                          << QStringList() << "" << "" << QStringLiteral("府中市宮町");
    QTest::newRow("〒, no municipality mark") << "〒" << "" << tokyo << QStringLiteral("千代田1")
                                              << 0 << QStringList() << "" << tokyo
                                              << QStringLiteral("千代田1");
    QTest::newRow("〒, prefecture with an apostrophe")
        << "〒" << "" << QStringLiteral("東京'都") << QStringLiteral("府中市宮町") << 0
        << QStringList() << "" << QStringLiteral("東京'都") << QStringLiteral("府中市宮町");
}

void UserCustomerTest::lookups()
{
    QFETCH(QString, action);
    QFETCH(QString, post);
    QFETCH(QString, pref);
    QFETCH(QString, addr);
    QFETCH(int, pick);
    QFETCH(QStringList, offered);
    Office o;
    loadPostRows();
    // ADR13 is set to 3F so the test can check that no lookup ever touches it.
    db::Database("saledata").exec("UPDATE UserMaster SET Post1 = ?, ADR11 = ?, ADR12 = ?, "
                                  "ADR13 = '3F'",
                                  {post, pref, addr});
    QStringList seen;
    int shown = 0;
    // The hook drives each picker: it counts the openings, records the lines and then picks a row
    // or cancels. It rejects the picker if it is still open, so the lookup always returns.
    WindowRegistry::setModalHook([&](QDialog* d) {
        ++shown;
        auto* list = d->findChild<QListWidget*>("List1");
        for (int i = 0; i < list->count(); ++i)
            seen << list->item(i)->text();
        if (pick < 0) {
            QTest::mouseClick(d->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
        } else {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(pick)).center());
            QTest::mouseClick(d->findChild<QPushButton*>("ChoiceBtn"), Qt::LeftButton);
        }
        if (d->isVisible())
            d->reject();
    });
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    auto* postBox = field(w, "Post1");
    if (action == "enter") {
        postBox->setFocus();
        QTest::keyClick(postBox, Qt::Key_Return);
        QCOMPARE(w->focusWidget(), field(w, "Addr12")); // the picker may have taken the activation
        QCOMPARE(field(w, "Addr12")->cursorPosition(), field(w, "Addr12")->text().size());
    } else {
        QTest::mouseClick(field<QPushButton>(w, action == "住所" ? "AdrBtn" : "PostBtn"),
                          Qt::LeftButton);
    }
    QCOMPARE(shown, offered.isEmpty() ? 0 : 1);
    QCOMPARE(seen, offered);
    QTEST(postBox->text(), "postAfter");
    QTEST(field<QComboBox>(w, "Addr11")->currentText(), "prefAfter");
    QTEST(field(w, "Addr12")->text(), "addrAfter");
    QCOMPARE(field(w, "Addr13")->text(), QStringLiteral("3F"));
    QVERIFY(Prompt::asked().isEmpty());
    // No waiting cursor is left set after the lookup.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // a lookup that changed something counts as an edit
    const bool changed = postBox->text() != post || field(w, "Addr12")->text() != addr;
    QCOMPARE(applyOf(w)->isEnabled(), changed);
    Prompt::queueAnswer(msg::No);
    w->close();
}

void UserCustomerTest::savesThatCannotWrite()
{
    Office o;
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    db::Database sale("saledata");

    // read-only: told with the cause and logged; the edits and 適用 stay, the row is unchanged
    typeText(field(w, "Corp1"), QStringLiteral("設計"));
    // With query_only set, the 適用 below fails, as the checks that follow show.
    sale.exec("PRAGMA query_only = 1");
    QTest::mouseClick(applyOf(w), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY2(Prompt::last().text.startsWith(QStringLiteral("登録できませんでした。\n")),
             qPrintable(Prompt::last().text));
    // the cause in Japanese; the log keeps the database's own words
    QCOMPARE(Prompt::last().text, QStringLiteral("登録できませんでした。\n書き込む権限がありません。"));
    QVERIFY(applyOf(w)->isEnabled());
    QCOMPARE(field(w, "Corp1")->text(), QStringLiteral("設計"));
    QCOMPARE(customer(o.ids[0])->text("Corp1"), QString());
    // The log keeps the error number and the database's own message alongside the Japanese text
    // shown to the user.
    QVERIFY(readFile(o.app.path("e-mail.log")).contains("-226"));
    QVERIFY(readFile(o.app.path("e-mail.log")).contains("attempt to write a readonly database"));

    // a click elsewhere whose save fails keeps the shown customer and its edits
    Prompt::reset();
    // Yes tries the save, it fails, and the click elsewhere is then not carried out.
    Prompt::queueAnswer(msg::Yes);
    clickLine(w->customerList(), 1);
    QCOMPARE(Prompt::asked().size(), 2); // the question, then the failure
    QCOMPARE(w->shownCustomer(), o.ids[0]);
    QCOMPARE(w->customerList()->currentItem(), w->customerList()->topLevelItem(0));
    QCOMPARE(field(w, "Corp1")->text(), QStringLiteral("設計"));
    QVERIFY(applyOf(w)->isEnabled());

    // 新規作成 with the database read-only: the question's save fails, nothing added
    Prompt::reset();
    Prompt::queueAnswer(msg::No);
    QTest::mouseClick(field<QPushButton>(w, "NewMakeBtn"), Qt::LeftButton);
    // The second prompt reports that the new customer could not be created, and the row count
    // stays at the three office customers.
    QCOMPARE(Prompt::asked().size(), 2);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("顧客を新規作成できませんでした。\n")));
    // Writes are allowed again here, so the remaining checks read the real effect.
    sale.exec("PRAGMA query_only = 0");
    QCOMPARE(sale.selectOne("SELECT COUNT(*) AS N FROM UserMaster")->num("N"), 3);

    // a customer deleted meanwhile: told, and the list rebuilt
    QVERIFY(applyOf(w)->isEnabled());
    sale.exec("DELETE FROM UserMaster WHERE ID = ?", {o.ids[0]});
    Prompt::reset();
    QTest::mouseClick(applyOf(w), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    // The save notices the missing row and says so. The list is rebuilt with two lines, 適用 is
    // disabled and nothing is reinserted.
    QVERIFY(Prompt::last().text.contains(QStringLiteral("削除されている")));
    QCOMPARE(w->customerList()->topLevelItemCount(), 2);
    QVERIFY(!applyOf(w)->isEnabled());
    QCOMPARE(sale.selectOne("SELECT COUNT(*) AS N FROM UserMaster")->num("N"), 2);
    w->close();
}

void UserCustomerTest::pastedLineBreaksAreNotStored()
{
    Office o;
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    // Each field gets the multi-line clipboard pasted over it, and a single 適用 saves all three.
    // Only the first line, 一行目, is stored in each column.
    for (const char* name : {"NameText_0", "Addr13", "Tell1"})
        pasteOver(field(w, name), MultiLineClip);
    QTest::mouseClick(applyOf(w), Qt::LeftButton); // at once
    QCOMPARE(customer(o.ids[0])->text("Name1"), QStringLiteral("一行目"));
    QCOMPARE(customer(o.ids[0])->text("ADR13"), QStringLiteral("一行目"));
    QCOMPARE(customer(o.ids[0])->text("Tel1"), QStringLiteral("一行目"));
}

QTEST_MAIN(UserCustomerTest)
#include "tst_usercustomer.moc"
