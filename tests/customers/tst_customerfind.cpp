// Finding a customer in the customer master (the phone search, the search window), the pick
// button, the mail and web-page buttons, and the printed customer card.
#include "customers/m_usermasterform.h"
#include "platform/browser.h"
#include "platform/database.h"
#include "platform/printer.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "support/activewindow.h"
#include "support/testapp.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

namespace {

// Tests finding and printing in the customer master form: the phone search, the search window, the
// pick button, the mail and web-page buttons and the printed customer card. Each test builds a
// fresh Office (folders 2, 7 and 9 and five customers), opens the master, drives its controls by
// object name with simulated clicks and typing, and checks the customer shown, the highlighted
// folder row, the rows listed and the questions Prompt recorded. Answers are queued on Prompt
// before the click that asks, and dialogs are driven through WindowRegistry's modal hook. Printing
// goes to a PDF, read back through pdfToText as plain lines and as word boxes.
qint64 addCustomer(const QString& name, const QVariantMap& more)
{
    // Name and Name1 are inserted after the copy, so they win over the same keys in more; the
    // value insert returns is kept below as the customer's ID and compared with shownCustomer.
    QVariantMap values = more;
    values.insert("Name", name);
    values.insert("Name1", name);
    return db::Database("saledata").insert("UserMaster", values);
}

QPointer<M_UserMasterForm> openMaster(AppContext& ctx)
{
    return openActive<M_UserMasterForm>(ctx, "the customer master");
}

// Finds a child control by object name, a line edit unless another type is given; qFatal ends the
// whole test program, so a renamed control stops every test, not just one.
template <class W = QLineEdit>
W* field(QWidget* w, const char* name)
{
    W* f = w->findChild<W*>(name);
    if (!f)
        qFatal("no control %s", name);
    return f;
}

void click(QWidget* w, const char* button)
{
    QTest::mouseClick(field<QPushButton>(w, button), Qt::LeftButton);
}

// Returns the index of the first selected top-level folder row, or -1 when no folder is selected,
// as the phoneSearch rows expect for a customer filed nowhere.
int folderRowShown(M_UserMasterForm* w)
{
    const auto selected = w->folderList()->selectedItems();
    return selected.isEmpty() ? -1 : w->folderList()->indexOfTopLevelItem(selected.first());
}

// Folders 2, 7 and 9; customers filed in them, one filed nowhere.
struct Office {
    TestApp app;
    // IDs of the customers added below, 0 until the constructor fills them.
    qint64 first = 0, brackets = 0, seven = 0, nowhere = 0, noPhone = 0;
    Office()
    {
        db::Database sale("saledata");
        // Both tables are emptied, so the rows and IDs depend only on what this constructor
        // inserts.
        sale.exec("DELETE FROM UserFolder");
        sale.exec("DELETE FROM UserMaster");
        // The folders go in as 2, 7, 9, and the phone search expects them at folder rows 0, 1 and
        // 2.
        for (const auto& [fid, name] : {std::pair{2, "二"}, {7, "七"}, {9, "九"}})
            sale.insert("UserFolder", {{"F_ID", fid}, {"Folder", QString::fromUtf8(name)}});
        // Order matters: the customer without a phone is inserted first and is the one shown when
        // the master opens (pickModeTransfer checks this), and 青木 is second, at row 1 of folder 2.
        noPhone = addCustomer("電話なし", {{"U_No", 2}, {"Tel1", ""}});
        first = addCustomer("青木", {{"U_No", 2}, {"Tel1", "(03)1234-5678"}, {"EMAIL1", "a@example.jp"}});
        brackets = addCustomer("井上", {{"U_No", 9}, {"Tel1", "03-1234-9999"}});
        seven = addCustomer("上田", {{"U_No", 7}, {"Tel1", "045-111-2222"}, {"EMAIL1", "u@example.jp"}});
        nowhere = addCustomer("江藤", {{"Tel1", "06 5555 0000"}}); // U_No empty (-1)
    }
};

} // namespace

class CustomerFindTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test, so a hook, opener or print target set by a failing test does not
    // reach the next one.
    void cleanup()
    {
        WindowRegistry::setModalHook({});
        SetDesktopOpener({});
        SetPrintTarget(PrintTarget{});
    }
    void phoneSearch_data();
    void phoneSearch();
    void conditionSearchAsksAboutEditsFirst();
    void pickModeTransfer();
    void mailButton();
    void webButton_data();
    void webButton();
    void printedCard();
    void printingAnsweredNoOrEmpty();
};

void CustomerFindTest::phoneSearch_data()
{
    QTest::addColumn<QString>("typed");
    // Worked case: "031234" matches both "(03)1234-5678" and "03-1234-9999" once non-digits are
    // left out, and 青木 wins by table order; "0312349" matches only 井上, in folder 9 at row 2.
    QTest::addColumn<QString>("shown");  // "" : nothing changes
    QTest::addColumn<int>("folderRow");  // highlighted folder row; -1 none
    QTest::addColumn<int>("listed");     // customer rows listed
    QTest::newRow("the typed digits begin the stored ones") << "03-1234" << "青木" << 0 << 2;
    QTest::newRow("digits inside the number do not match") << "1234" << "" << 0 << 2;
    QTest::newRow("first of two in table order") << "031234" << "青木" << 0 << 2;
    QTest::newRow("another folder: its F_ID row") << "045" << "上田" << 1 << 1;
    QTest::newRow("third folder") << "0312349" << "井上" << 2 << 1;
    QTest::newRow("filed nowhere: every customer once") << "06" << "江藤" << -1 << 5;
    QTest::newRow("no ASCII digits: the first phone holding one") << "ａｂ０３" << "青木" << 0 << 2;
}

void CustomerFindTest::phoneSearch()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, folderRow);
    QFETCH(int, listed);
    Office o;
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    // start from the second customer of folder 2, so that a find is seen
    QTreeWidget* list = w->customerList();
    // Row 1 is clicked to prove 青木 sits there, then row 0, so the customer without a phone is
    // shown and a search that finds nothing leaves it in place.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    QCOMPARE(field(w, "NameText_0")->text(), QStringLiteral("青木"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(0)).center());
    auto* tel = field(w, "TelText");
    typeText(tel, typed);
    QTest::keyClick(tel, Qt::Key_Return); // Enter runs the search as 実行 does
    const QString expected = shown.isEmpty() ? QStringLiteral("電話なし") : shown;
    QCOMPARE(field(w, "NameText_0")->text(), expected);
    QCOMPARE(list->currentItem()->text(0), expected);
    QCOMPARE(folderRowShown(w), folderRow);
    QCOMPARE(list->topLevelItemCount(), listed);
    // A search, found or not, asks no question.
    QCOMPARE(Prompt::asked().size(), 0);
    // 実行 finds the same again; an empty box does nothing
    click(w, "SrchBtn2");
    QCOMPARE(field(w, "NameText_0")->text(), expected);
    tel->clear();
    click(w, "SrchBtn2");
    QCOMPARE(field(w, "NameText_0")->text(), expected);
    w->close();
}

void CustomerFindTest::conditionSearchAsksAboutEditsFirst()
{
    Office o;
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    typeText(field(w, "Corp1"), QStringLiteral("設計室"));
    QStringList order;
    // Called when the search window opens modally; the scope guard rejects the dialog if it is
    // still open, so a failing QCOMPARE, which returns from the lambda, does not leave the modal
    // loop waiting.
    WindowRegistry::setModalHook([&](QDialog* d) {
        const auto closeAnyway = qScopeGuard([d] { if (d->isVisible()) d->reject(); });
        order << "search";
        d->findChild<QLineEdit*>("NameText")->setText(QStringLiteral("上田"));
        QTest::mouseClick(d->findChild<QPushButton*>("SrchBtn"), Qt::LeftButton);
        auto* found = d->findChild<QTreeWidget*>("UserListView");
        QCOMPARE(found->topLevelItemCount(), 1);
        QTest::mouseClick(found->viewport(), Qt::LeftButton, {},
                          found->visualItemRect(found->topLevelItem(0)).center());
        QTest::mouseClick(d->findChild<QPushButton*>("SendBtn"), Qt::LeftButton);
    });
    // Answers the save question raised by the Corp1 edit before the search window opens.
    Prompt::queueAnswer(msg::Yes);
    click(w, "SrchBtn");
    // The hook ran exactly once, so the search window opened once.
    QCOMPARE(order, QStringList{"search"});
    // the save question came before the other folder was listed, and Yes saved
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("登録確認"));
    // The customer shown at open was the one without a phone, so Yes saved the edit to that row.
    QCOMPARE(db::Database("saledata").selectOne("SELECT Corp1 FROM UserMaster WHERE ID = ?",
                                                {o.noPhone})->text("Corp1"),
             QStringLiteral("設計室"));
    QCOMPARE(w->shownCustomer(), o.seven);
    QCOMPARE(folderRowShown(w), 1);
    QCOMPARE(w->shownFolder(), 7);

    // the search window closed without a customer changes nothing
    WindowRegistry::setModalHook([](QDialog* d) { d->reject(); });
    click(w, "SrchBtn");
    QCOMPARE(w->shownCustomer(), o.seven);
    w->close();
}

void CustomerFindTest::pickModeTransfer()
{
    Office o;
    // Pick mode 1 makes the transfer button visible.
    o.app.ctx().mail.CustomerPickMode = 1;
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    auto* send = field<QPushButton>(w, "SendBtn");
    QVERIFY(send->isVisible());
    QVERIFY(send->isEnabled()); // a customer is shown
    QCOMPARE(w->shownCustomer(), o.noPhone);
    click(w, "SendBtn");
    // QPointer is null once the window is deleted, so either a deleted or a hidden window passes.
    QVERIFY(!w || !w->isVisible());
    QCOMPARE(Prompt::asked().size(), 0);

    // what was typed into the customer shown is asked about before the window closes
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = openMaster(o.app.ctx());
    typeText(field(w, "Corp1"), QStringLiteral("未登録"));
    Prompt::queueAnswer(msg::Yes);
    click(w, "SendBtn");
    QVERIFY(!w || !w->isVisible());
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("内容が変更されていますが、登録しますか？"));
    QCOMPARE(db::Database("saledata").selectOne("SELECT Corp1 FROM UserMaster WHERE ID = ?",
                                                {o.noPhone})->text("Corp1"),
             QStringLiteral("未登録"));
}

void CustomerFindTest::mailButton()
{
    Office o;
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    const auto composeWindow = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "WriteForm" && top->isVisible())
                return top;
        // The cast gives both returns one type, so the lambda's return type can be deduced.
        return static_cast<QWidget*>(nullptr);
    };
    click(w, "Mail_To"); // the first customer has no address
    QVERIFY(!composeWindow());
    QTreeWidget* list = w->customerList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    // Set before the click; after it the mode reads 0, which shows the button reset it.
    o.app.ctx().mail.ComposeMode = 3;
    click(w, "Mail_To");
    QWidget* compose = composeWindow();
    QVERIFY(compose);
    QCOMPARE(compose->findChild<QLineEdit*>("ToText")->text(), QStringLiteral("a@example.jp"));
    QCOMPARE(o.app.ctx().mail.ComposeMode, 0);
    QVERIFY(w->isVisible());
    QVERIFY(!field<QPushButton>(w, "UpDateBtn")->isEnabled());
    compose->close();
    w->close();
}

void CustomerFindTest::webButton_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened"); // "" : refused with the message, "-" : nothing at all
    QTest::newRow("http") << "http://example.jp/" << "http://example.jp/";
    QTest::newRow("https") << "https://example.jp/a?b=1" << "https://example.jp/a?b=1";
    QTest::newRow("www. without a scheme") << "www.example.co.jp" << "http://www.example.co.jp";
    QTest::newRow("blanks trimmed") << "  https://example.jp  " << "https://example.jp";
    QTest::newRow("javascript") << "javascript:alert(1)" << "";
    QTest::newRow("file") << "file:///etc/passwd" << "";
    QTest::newRow("local path") << "/etc/passwd" << "";
    QTest::newRow("windows path") << "C:\\Windows\\notepad.exe" << "";
    QTest::newRow("empty") << "" << "-";
}

void CustomerFindTest::webButton()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    Office o;
    QStringList received;
    // Records each URL instead of opening it; returning true tells the form the opening succeeded.
    SetDesktopOpener([&](const QUrl& url) {
        received << url.toString();
        return true;
    });
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    if (!typed.isEmpty())
        typeText(field(w, "URL1"), typed);
    click(w, "URL_To");
    if (opened == "-") {
        QVERIFY(received.isEmpty());
        QCOMPARE(Prompt::asked().size(), 0);
    } else if (opened.isEmpty()) {
        QVERIFY(received.isEmpty());
        QCOMPARE(Prompt::last().text,
                 QStringLiteral("インターネットエクスプローラーが存在しません。　システムを確認してください。"));
    } else {
        QCOMPARE(received, QStringList{opened});
    }
    // Clears the form's unsaved-edits state, so closing it is not met by a save question that has
    // no queued answer.
    w->setUnsavedEdits(false);
    w->close();
}

namespace {

// One word from pdftotext's box output; y grows down the page, as the gap checks in printedCard
// assume.
struct Word {
    QString text;
    double xMin, yMin, xMax;
};

// Each match captures xMin, yMin, xMax and the word's text; yMax is not used.
QList<Word> pdfWords(const QString& pdf)
{
    QList<Word> words;
    const QRegularExpression re(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (const auto& m : re.globalMatch(pdfToText(pdf, {"-bbox"})))
        words << Word{m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble()};
    return words;
}

// Drops ASCII and ideographic spaces, so layout padding does not affect the comparison.
QString squeezed(QString s)
{
    s.remove(QRegularExpression("[\\s\\x{3000}]"));
    return s;
}

} // namespace

void CustomerFindTest::printedCard()
{
    Office o;
    const QString pdf = o.app.path("card.pdf");
    // Printing goes to the PDF file at pdf.
    SetPrintTarget({false, pdf});
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    QTreeWidget* list = w->customerList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    // unsaved edits are printed as they stand; no sex chosen
    typeText(field(w, "NameText_1"), QStringLiteral("太郎"));
    typeText(field(w, "FuriText_0"), QStringLiteral("あおき"));
    typeText(field(w, "FuriText_1"), QStringLiteral("たろう"));
    typeText(field(w, "Addr12"), QStringLiteral("千代田区"));
    typeText(field(w, "URL1"), "www.example.jp");
    Prompt::queueAnswer(msg::Yes);
    click(w, "PrnBtn");
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("印刷を行います。よろしいですか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷確認"));
    QCOMPARE(Prompt::last().style, msg::YesNo | msg::Exclamation);
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // the lines in order (blanks aside)
    QStringList printed;
    // Blank lines and form-feed lines are skipped, so only lines with printed text are compared.
    for (const QString& line : pdfToText(pdf, {"-layout"}).split('\n'))
        if (!squeezed(line).isEmpty() && line != "\f")
            printed << squeezed(line);
    const QStringList expected = {
        "顧客名：青木太郎", "ふりがな：あおきたろう", "性別：指定なし", "生年月日：",
        "会社名：", "部署：", "郵便番号：", "住所：", "千代田区", "電話番号：(03)1234-5678",
        "FAX番号：", "携帯電話：", "E_Mail：a@example.jp", "URL：www.example.jp",
    };
    QCOMPARE(printed.join("|"), expected.join("|"));

    const QList<Word> words = pdfWords(pdf);
    // the colons stand in one column, within half a character
    QList<double> colons;
    for (const Word& word : words)
        if (word.text.endsWith(QStringLiteral("：")))
            colons << word.xMax;
    // One colon per label line; the 千代田区 line has none, giving 13.
    QCOMPARE(colons.size(), 13);
    // Tolerance 10.5 / 4 = 2.625 for each colon's right edge against the first one's.
    const double halfCell = 10.5 / 4;
    for (const double x : colons)
        QVERIFY2(qAbs(x - colons.first()) <= halfCell, qPrintable(QString::number(x - colons.first())));
    // the empty lines are gaps: six above the name, one after the reading and the birthday
    const auto yOf = [&](const QString& start) {
        for (const Word& word : words)
            if (word.text.startsWith(start))
                return word.yMin;
        return -1.0;
    };
    // Line pitch is taken from the first two labels; a gap of 2 × line means one empty line, 3 ×
    // line between 住所 and 電話番号 covers the 千代田区 line plus one empty line.
    const double line = yOf("ふりがな") - yOf("顧客名");
    QVERIFY(line > 8 && line < 20);
    QVERIFY(qAbs(yOf("性別") - yOf("ふりがな") - 2 * line) < 1);
    QVERIFY(qAbs(yOf("会社名") - yOf("生年月日") - 2 * line) < 1);
    QVERIFY(qAbs(yOf("電話番号") - yOf("住所") - 3 * line) < 1);
    // The name's top must lie at least six line pitches below the top of the page.
    QVERIFY(yOf("顧客名") >= 6 * line);
    w->setUnsavedEdits(false);
    w->close();
}

void CustomerFindTest::printingAnsweredNoOrEmpty()
{
    Office o;
    const QString pdf = o.app.path("card.pdf");
    SetPrintTarget({false, pdf});
    QPointer<M_UserMasterForm> w = openMaster(o.app.ctx());
    // Answering No writes no PDF.
    Prompt::queueAnswer(msg::No);
    click(w, "PrnBtn");
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(!QFile::exists(pdf));

    // no printer and no PDF: the printer layer's message, the pointer back
    SetPrintTarget({false, QString()});
    Prompt::queueAnswer(msg::Yes);
    click(w, "PrnBtn");
    QCOMPARE(Prompt::last().text, QStringLiteral("プリンタが接続されていません。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷警告"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // an empty folder: nothing asked
    db::Database("saledata").exec("DELETE FROM UserMaster");
    // Folder row 0 is clicked so the now empty customer table is listed again.
    QTest::mouseClick(w->folderList()->viewport(), Qt::LeftButton, {},
                      w->folderList()->visualItemRect(w->folderList()->topLevelItem(0)).center());
    QCOMPARE(w->customerList()->topLevelItemCount(), 0);
    // Clears the recorded questions, so the count below covers only the next click.
    Prompt::reset();
    click(w, "PrnBtn");
    QCOMPARE(Prompt::asked().size(), 0);
    w->close();
}

QTEST_MAIN(CustomerFindTest)
#include "tst_customerfind.moc"
