// The customer search window: the criteria, the listing past rows with missing values, the
// customer handed back and the ways of leaving the window.
#include "customers/usersrchform.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "support/testapp.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QScrollBar>
#include <QTreeWidget>

#include <functional>

namespace {

// A, C, D, B, E in table order: C has no phone and D no name, so a search that stops at
// either misses the rows after it.
void addCustomers()
{
    db::Database saledata("saledata");
    // Emptying the table first makes the expected lists in criteria_data depend only on the five
    // rows added below, in this order.
    saledata.exec("DELETE FROM UserMaster");
    saledata.insert("UserMaster", {{"Name", QStringLiteral("佐藤 一郎")}, {"EMAIL1", "ichiro@example.jp"},
                                   {"Tel1", "03-1234-5678"}, {"ADR11", QStringLiteral("東京都")},
                                   {"U_No", 1}});
    // U_No is -1, so handBack expects this customer's folder to come from FLD2, the first slot
    // that is not -1: 3.
    saledata.insert("UserMaster", {{"Name", QStringLiteral("サトウ花子")}, {"U_No", -1}, {"FLD2", 3},
                                   {"FLD3", 4}});
    // The mail holds %, _ and a quote, so the criteria rows can check that they are matched as
    // plain characters.
    saledata.insert("UserMaster", {{"EMAIL1", "100%_o'neil@example.jp"}, {"Tel1", "0312345678"},
                                   {"FLD4", 2}});
    saledata.insert("UserMaster", {{"Name", QStringLiteral("大佐藤商店")}, {"Tel1", "(045)123-4567"},
                                   {"ADR21", QStringLiteral("神奈川県")}, {"U_No", -1}, {"FLD2", -1}});
    // Every folder slot is -1, and the phone has no digits, so no phone search lists this row.
    saledata.insert("UserMaster", {{"Name", QStringLiteral("田中")}, {"Tel1", QStringLiteral("なし")},
                                   {"U_No", -1}, {"FLD2", -1}, {"FLD3", -1}, {"FLD4", -1}, {"FLD5", -1}});
}

QTreeWidget* resultList(QDialog* d) { return d->findChild<QTreeWidget*>("UserListView"); }
QPushButton* button(QDialog* d, const char* name) { return d->findChild<QPushButton*>(name); }

// Joins the first four cells of each row with '|', in the same form as the strings in
// criteria_data: name|mail|phone|prefecture.
QStringList rows(QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << list->topLevelItem(i)->text(c);
        out << cells.join('|');
    }
    return out;
}

QPoint centreOf(QTreeWidget* list, int row)
{
    // The point is in viewport coordinates, so callers click list->viewport(), not the list
    // itself.
    return list->visualItemRect(list->topLevelItem(row)).center();
}

// Types the criteria into their boxes and presses Enter in the last box typed into.
void search(QDialog* d, const QString& name, const QString& mail, const QString& tel)
{
    // Each box is cleared, even when its criterion is empty, so text from an earlier search in the
    // same window does not carry over.
    QLineEdit* last = nullptr;
    for (const auto& [box, text] : {std::pair{"NameText", name}, {"MailText", mail}, {"TelText", tel}}) {
        auto* edit = d->findChild<QLineEdit*>(box);
        edit->clear();
        if (!text.isEmpty()) {
            edit->setFocus();
            typeText(edit, text);
            last = edit;
        }
    }
    // Enter goes to the last non-empty box: with name 佐藤 and phone 045 it is pressed in TelText.
    // With all three empty, the search button is clicked.
    if (last)
        QTest::keyClick(last, Qt::Key_Return);
    else
        QTest::mouseClick(button(d, "SrchBtn"), Qt::LeftButton);
}

// Opens the window modally, as its openers do, and lets the user act in it.
void openSearch(AppContext& ctx, const std::function<void(QDialog*)>& act)
{
    // The hook closes a dialog that act left open, so the modal run can end.
    WindowRegistry::setModalHook([act](QDialog* d) {
        act(d);
        if (d->isVisible())
            d->close();
    });
    UserSrchForm form(ctx);
    WindowRegistry::runModal(&form);
    // Clearing the hook keeps later modal runs in the same test from replaying this act.
    WindowRegistry::setModalHook({});
}

} // namespace

class UserSrchTest : public QObject {
    Q_OBJECT
private slots:
    // Prompts are reset before each test, since criteria checks that no prompt was asked.
    void init() { Prompt::reset(); }
    void criteria_data();
    void criteria();
    void handBack_data();
    void handBack();
    void leavingWithoutTransfer();
    void emptyCriteriaAndNoMatch();
    void columnsShareTheWidth();
};

void UserSrchTest::criteria_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QStringList>("listed");
    const QString a = QStringLiteral("佐藤 一郎|ichiro@example.jp|03-1234-5678|東京都");
    const QString b = QStringLiteral("大佐藤商店||(045)123-4567|神奈川県");
    const QString c = QStringLiteral("サトウ花子|||");
    const QString d = QStringLiteral("|100%_o'neil@example.jp|0312345678|");
    // 佐藤 matches A and, inside its longer name, B. It does not match C's katakana サトウ.
    QTest::newRow("inside a longer name") << "佐藤" << "" << "" << QStringList{a, b};
    QTest::newRow("full-width katakana") << "サトウ" << "" << "" << QStringList{c};
    // Half-width ｻﾄｳ lists nothing, so the search does not fold character widths.
    QTest::newRow("half-width katakana") << "ｻﾄｳ" << "" << "" << QStringList{};
    // Only A's name holds a blank.
    QTest::newRow("one blank") << " " << "" << "" << QStringList{a};
    // Only the digits 12345 count: they lie inside A's 0312345678, D's 0312345678 and B's
    // 0451234567, listed in table order. E's なし has no digits.
    QTest::newRow("digits inside a longer number") << "" << "" << "(12)34-5" << QStringList{a, d, b};
    // Full-width １２３ finds the same three rows as half-width digits would.
    QTest::newRow("full-width digits only") << "" << "" << "１２３" << QStringList{a, d, b};
    QTest::newRow("mail in small letters") << "" << "ichiro" << "" << QStringList{a};
    // Capitals find nothing, so mail matching is case-sensitive.
    QTest::newRow("mail in capitals") << "" << "ICHIRO" << "" << QStringList{};
    QTest::newRow("name and phone") << "佐藤" << "" << "045" << QStringList{b};
    QTest::newRow("quote and percent") << "" << "100%_o'" << "" << QStringList{d};
    // A lone % is taken as a character, not as a wildcard, so it finds nothing.
    QTest::newRow("percent as a name") << "%" << "" << "" << QStringList{};
}

void UserSrchTest::criteria()
{
    QFETCH(QString, name);
    QFETCH(QString, mail);
    QFETCH(QString, tel);
    QFETCH(QStringList, listed);
    TestApp app;
    addCustomers();
    QStringList shown;
    bool firstSelected = false;
    bool sendEnabled = true;
    openSearch(app.ctx(), [&](QDialog* d) {
        search(d, name, mail, tel);
        shown = rows(resultList(d));
        QTreeWidget* list = resultList(d);
        // An empty list passes. Otherwise the first row must be both current and selected.
        firstSelected = list->topLevelItemCount() == 0
                        || (list->currentItem() == list->topLevelItem(0) && list->currentItem()->isSelected());
        sendEnabled = button(d, "SendBtn")->isEnabled();
    });
    QCOMPARE(shown, listed);
    QVERIFY(firstSelected);
    // 転送 stays disabled after a search even though the first row is selected.
    QVERIFY(!sendEnabled);
    QVERIFY(Prompt::asked().isEmpty());
}

void UserSrchTest::handBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<qint64>("folder");
    QTest::addColumn<QString>("mail");
    // Folder 1 comes from U_No. The next row gets 3 from FLD2 and the last gets -1 with every slot
    // -1.
    QTest::newRow("first slot") << "一郎" << false << qint64(1) << "ichiro@example.jp";
    QTest::newRow("first slot empty") << "花子" << true << qint64(3) << "";
    QTest::newRow("every slot empty") << "田中" << false << qint64(-1) << "";
}

void UserSrchTest::handBack()
{
    QFETCH(QString, name);
    QFETCH(bool, doubleClick);
    QFETCH(qint64, folder);
    QFETCH(QString, mail);
    TestApp app;
    addCustomers();
    openSearch(app.ctx(), [&](QDialog* d) {
        search(d, name, "", "");
        QTreeWidget* list = resultList(d);
        QCOMPARE(list->topLevelItemCount(), 1);
        // 転送 before any click does nothing
        QTest::mouseClick(button(d, "SendBtn"), Qt::LeftButton);
        QVERIFY(d->isVisible());
        // The double-click is preceded by a single click, as a real double-click is.
        if (doubleClick) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, 0));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, 0));
        } else {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, 0));
            QVERIFY(button(d, "SendBtn")->isEnabled());
            QTest::mouseClick(button(d, "SendBtn"), Qt::LeftButton);
        }
        // Handing a customer back closes the window, by either path.
        QVERIFY(!d->isVisible());
    });
    const CustomerSearchResultType& result = app.ctx().customers.CustomerSearchResult;
    QCOMPARE(result.found, 1);
    QCOMPARE(result.folder, folder);
    QCOMPARE(result.EMAIL1, mail);
    QVERIFY(result.Name.contains(name));
    // The handed-back ID has to name a stored row whose Name equals the returned one.
    const auto row = db::Database("saledata").selectOne("SELECT Name FROM UserMaster WHERE ID = ?", {result.ID});
    QVERIFY(row);
    QCOMPARE(row->text("Name"), result.Name);
}

void UserSrchTest::leavingWithoutTransfer()
{
    TestApp app;
    addCustomers();
    // Each way of leaving is tried in turn in the same app, so each run starts from found = 1.
    const QList<std::pair<const char*, std::function<void(QDialog*)>>> ways{
        {"閉じる", [](QDialog* d) { QTest::mouseClick(button(d, "CloseBtn"), Qt::LeftButton); }},
        {"close box", [](QDialog* d) { d->close(); }},
        {"Esc", [](QDialog* d) { QTest::keyClick(resultList(d), Qt::Key_Escape); }},
    };
    for (const auto& [way, leave] : ways) {
        app.ctx().customers.CustomerSearchResult.found = 1; // left by an earlier transfer
        openSearch(app.ctx(), [&](QDialog* d) {
            search(d, QStringLiteral("佐藤"), "", "");
            QTest::mouseClick(resultList(d)->viewport(), Qt::LeftButton, {}, centreOf(resultList(d), 0));
            leave(d);
            QVERIFY2(!d->isVisible(), way);
        });
        // Leaving after selecting a row, without 転送, resets found to 0.
        QVERIFY2(app.ctx().customers.CustomerSearchResult.found == 0, way);
    }
}

void UserSrchTest::emptyCriteriaAndNoMatch()
{
    TestApp app;
    addCustomers();
    openSearch(app.ctx(), [](QDialog* d) {
        // Japanese is typed into the name, not into the address or the number.
        QVERIFY(d->findChild<QLineEdit*>("NameText")->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(!d->findChild<QLineEdit*>("MailText")->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(!d->findChild<QLineEdit*>("TelText")->testAttribute(Qt::WA_InputMethodEnabled));
        search(d, QStringLiteral("佐藤"), "", "");
        QCOMPARE(resultList(d)->topLevelItemCount(), 2);
        // nothing typed: the list keeps its rows
        search(d, "", "", "");
        QCOMPARE(resultList(d)->topLevelItemCount(), 2);
        // A row is clicked first, so the 転送 click after the empty result shows that the earlier
        // selection no longer counts.
        QTest::mouseClick(resultList(d)->viewport(), Qt::LeftButton, {}, centreOf(resultList(d), 0));
        // no match empties the list, and 転送 then does nothing
        search(d, QStringLiteral("該当なし"), "", "");
        QCOMPARE(resultList(d)->topLevelItemCount(), 0);
        QTest::mouseClick(button(d, "SendBtn"), Qt::LeftButton);
        QVERIFY(d->isVisible());
    });
    // found stays 0 because nothing was transferred.
    QCOMPARE(app.ctx().customers.CustomerSearchResult.found, 0);
}

void UserSrchTest::columnsShareTheWidth()
{
    TestApp app;
    openSearch(app.ctx(), [](QDialog* d) {
        QTreeWidget* list = resultList(d);
        // Checked at the list's current width and again after widening it.
        for (int width : {list->width(), list->width() + 101}) {
            // The dialog is resized by the gap between the target and the list's width, so the
            // list takes the new width.
            d->resize(d->width() + (width - list->width()), d->height());
            // Waiting lets the pending resize and relayout run before the sections are read.
            QTest::qWait(0);
            for (int c = 0; c < 3; ++c)
                QCOMPARE(list->header()->sectionSize(c), list->width() / 4);
            // the last one gives up what the list's frame takes, so that no scroll bar shows
            QCOMPARE(list->header()->sectionSize(3), qMin(list->width() / 4, list->viewport()->width() - 3 * (list->width() / 4)));
            QVERIFY(!list->horizontalScrollBar()->isVisible());
        }
    });
}

// QTEST_MAIN supplies main, which creates the application object before running the slots.
QTEST_MAIN(UserSrchTest)
#include "tst_usersrch.moc"
