// Two copies of the program on one office folder: each window that saves a row it read
// earlier shows the row, the other copy writes the same row in the database file (its own
// connection) before the user's 適用, and the stored row tells what was kept: another
// field's change stays beside the user's edit; a change to the field the user edited stays
// too, and the user is told which field it was, that the entry was not saved and what the
// field holds; one set to the user's own value is no conflict. The window then shows what is
// stored, as loaded (the project in memory and what 出力 writes with it), and a later edit of
// the field is saved without a warning.
#include "mail/fakekeyring.h"
#include "mainwindow/mainwindowfixture.h"
#include "masters/masterfixture.h"
#include "output/outputrun.h"
#include "support/activewindow.h"
#include "support/shownrow.h"
#include "support/testapp.h"

#include "customers/m_usermasterform.h"
#include "forms/fieldwindow.h"
#include "mail/mailaddset.h"
#include "mail/signform.h"
#include "mainwindow/menucommands.h"
#include "options/optionset.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "project/recordbook.h"
#include "output/cellmap.h"
#include "output/fixedlines.h"
#include "output/outputapplication.h"
#include "sheets/attorney/p_ininform.h"
#include "sheets/building/p_tatemonobetuform.h"
#include "sheets/business/p_gyoumuform.h"
#include "sheets/construction/p_koujiform.h"
#include "sheets/floor/p_kaibetuform.h"
#include "sheets/outline/p_gaiyouform.h"
#include "sheets/recordbook/p_kirokuboform.h"
#include "sheets/site/p_shikichiform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <type_traits>

namespace {

enum class Window {
    Customer, Architect, Partner, Account, Signature, Options, Outline, Site, Business, Building, Floor, RecordBook,
    Construction, Attorney
};

using shownrow::Shown;
using shownrow::opened;
using shownrow::firstId;

// The office holds the window's row, with the values of before; the window is opened
// showing it.
Shown openWith(Window which, TestApp& app, const QVariantMap& before = {})
{
    AppContext& ctx = app.ctx();
    switch (which) {
    case Window::Customer: {
        db::Database("saledata").exec("DELETE FROM UserMaster");
        const qint64 id = db::Database("saledata").insert(
            "UserMaster", {{"Name1", QStringLiteral("青木")}, {"Name", QStringLiteral("青木 ")}, {"U_No", 1},
                           {"Tel1", "03-0000-0000"}, {"ADR13", QStringLiteral("旧住所")}});
        return {opened<M_UserMasterForm>(ctx), "saledata", "UserMaster", id};
    }
    case Window::Architect:
    case Window::Partner: {
        const fixture::Master m = which == Window::Architect ? fixture::Master::Architect : fixture::Master::Partner;
        const qint64 id = fixture::addEntry(m, QStringLiteral("山田設計"));
        return {QPointer<forms::FieldWindow>(fixture::open(ctx, m).data()), "masterdata", fixture::tableOf(m), id};
    }
    case Window::Account: {
        const qint64 id = db::Database("masterdata").insert(
            "MailAcountMaster", {{"Name", QStringLiteral("事務所")}, {"MailADDR", "office@example.jp"},
                                 {"SMPT", "smtp"}, {"SMTP_PORT", "25"}, {"POP3_PORT", "110"}});
        return {opened<MailAddSet>(ctx), "masterdata", "MailAcountMaster", id};
    }
    case Window::Signature: {
        const qint64 id = db::Database("masterdata").insert("SignMaster", {{"Name", QStringLiteral("通常")}, {"body", "body"}});
        ctx.mail.SignPickMode = 0;
        QPointer<forms::FieldWindow> w = opened<SignForm>(ctx);
        QTreeWidget* list = static_cast<SignForm*>(w.data())->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
        return {w, "masterdata", "SignMaster", id};
    }
    case Window::Options: {
        db::Database options("optiondata");
        if (!options.selectOne("SELECT ID FROM CorpMaster"))
            options.insert("CorpMaster", {{"CORP_STR", QStringLiteral("山田設計事務所")}});
        const qint64 id = options.selectOne("SELECT ID FROM CorpMaster ORDER BY ID")->num("ID");
        return {opened<OptionSet>(ctx), "optiondata", "CorpMaster", id};
    }
    case Window::Outline:
    case Window::Site:
    case Window::Business:
    case Window::Building:
    case Window::Floor:
    case Window::Construction:
    case Window::Attorney:
    case Window::RecordBook: {
        const qint64 key = fixture::addProject(1, QStringLiteral("山田邸新築工事"));
        db::Database kakunin("kakunin");
        // building 1 has one floor above ground: the per-floor sheet lists it
        kakunin.update("TATEMONOBETU", firstId("kakunin", "TATEMONOBETU", "B_ID", key), {{"Kai30", "1"}});
        // the sheet's row as the case wants it, the project loaded, then the sheet opened
        const auto sheet = [&]<class Form>(std::type_identity<Form>, const QString& table) -> Shown {
            const qint64 id = firstId("kakunin", table, "B_ID", key);
            if (!before.isEmpty())
                kakunin.update(table, id, before);
            LoadProjectRecord(ctx.project, key);
            return {opened<Form>(ctx), "kakunin", table, id};
        };
        switch (which) {
        case Window::Outline: return sheet(std::type_identity<P_GaiyouForm>{}, "GAIYOU");
        case Window::Site: return sheet(std::type_identity<P_ShikichiForm>{}, "SHIKICHI");
        case Window::Business: return sheet(std::type_identity<P_GyoumuForm>{}, "GYOUMU");
        case Window::Building: return sheet(std::type_identity<P_TatemonoBetuForm>{}, "TATEMONOBETU");
        case Window::Floor: return sheet(std::type_identity<P_KaibetuForm>{}, "KAIBETU");
        case Window::Construction: return sheet(std::type_identity<P_KoujiForm>{}, "KOUJI");
        case Window::Attorney: return sheet(std::type_identity<P_IninForm>{}, "ININ");
        default: {
            LoadProjectRecord(ctx.project, key);
            QPointer<forms::FieldWindow> w = opened<P_KirokuboForm>(ctx);
            return {w, "anotheroption", "StrIntTable", firstId("anotheroption", "StrIntTable", "F_INT01", key)};
        }
        }
    }
    }
    return {};
}

// The project's record in memory that the window's edits are copied into (nullptr: none;
// the output reads such a row afresh).
const db::Record* heldInMemory(Window which, const AppContext& ctx)
{
    const ProjectRecord& r = ctx.project.record;
    switch (which) {
    case Window::Site: return &r.ShikichiRecord;
    case Window::Building: return &r.TatemonoBetuRecords.at(0);
    case Window::Floor: return &r.KaibetuRecords.at(0).at(0);
    case Window::RecordBook: return &r.KirokuboRecords.at(0);
    default: return nullptr;
    }
}

// What a box shows: its text, a check box 1 or 0.
QString shownIn(QWidget* window, const QString& control)
{
    if (auto* line = window->findChild<QLineEdit*>(control))
        return line->text();
    if (auto* memo = window->findChild<QPlainTextEdit*>(control))
        return memo->toPlainText();
    if (auto* combo = window->findChild<QComboBox*>(control))
        return combo->currentText();
    if (auto* check = window->findChild<QCheckBox*>(control))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    qFatal("no box %s", qPrintable(control));
}

// The data-sheet cell that 出力 writes a column of a part into, as plain text.
QString dataCellOf(cellmap::Part part, const QString& column)
{
    for (const cellmap::CellWrite& w : cellmap::expand(cellmap::CellMap()))
        if (w.table->part == part && w.entry->write == cellmap::Write::Text && w.entry->columns.value(0) == column)
            return w.cell;
    return {};
}

// Types text at the end of a box, as the user does; a check box is clicked instead.
void typeAtEnd(QWidget* window, const QString& control, const QString& text)
{
    if (auto* check = window->findChild<QCheckBox*>(control)) {
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        return;
    }
    // the page that holds the box is chosen first, by its tab
    if (QWidget* target = window->findChild<QWidget*>(control))
        for (QWidget* page = target; page && page != window; page = page->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr);
                tabs && tabs->indexOf(page) >= 0 && tabs->currentWidget() != page)
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
    if (auto* combo = window->findChild<QComboBox*>(control); combo && combo->lineEdit()) {
        combo->lineEdit()->setFocus();
        combo->lineEdit()->end(false);
        typeText(combo->lineEdit(), text);
    } else if (auto* line = window->findChild<QLineEdit*>(control)) {
        line->setFocus();
        line->end(false);
        typeText(line, text);
    } else if (auto* memo = window->findChild<QPlainTextEdit*>(control)) {
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        typeText(memo, text);
    } else {
        qFatal("no box %s", qPrintable(control));
    }
}

// Another copy of the program changes a table of database on its own connection, as a newer
// version's start adds columns or an older one rebuilds a table without one.
void anotherCopyRuns(const QString& database, const QStringList& statements)
{
    const QString name = QStringLiteral("another copy");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(db::Database(database).path());
        QVERIFY(other.open());
        QSqlQuery q(other);
        for (const QString& statement : statements)
            QVERIFY2(q.exec(statement), qPrintable(statement));
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

db::Row storedRow(const Shown& shown)
{
    return *db::Database(shown.database).selectOne("SELECT * FROM " + shown.table + " WHERE ID = ?", {shown.id});
}

// The data-sheet cell that 出力 writes a column of a part into as text, in the first building,
// floor slot and record-book item.
QString firstTextCellOf(cellmap::Part part, const QString& column)
{
    for (const cellmap::CellWrite& w : cellmap::expand(cellmap::CellMap()))
        if (w.table->part == part && w.entry->write == cellmap::Write::Text && w.entry->columns.value(0) == column
            && w.at.building == 0 && w.at.floor == 0 && w.at.item == 0)
            return w.cell;
    return {};
}

// Runs 出力 (確認申請) as the main window does, on the project read again from the store, and
// opens what it wrote; nullptr when it asked anything.
std::unique_ptr<xlsx::Workbook> outputOf(TestApp& app)
{
    if (LoadProjectRecord(app.ctx().project, app.ctx().project.CurrentProjectKey.B_ID) != 0)
        return nullptr;
    if (!QFile::exists(app.path(QStringLiteral("確認申請.xlsx"))))
        QFile::copy(fixture::shippedTemplate(), app.path(QStringLiteral("確認申請.xlsx")));
    SetWorkbookOpener([](const QString&, QString*) { return true; });
    Prompt::reset();
    OutputApplication(app.ctx(), 0);
    SetWorkbookOpener({});
    if (!Prompt::asked().isEmpty()) {
        qWarning("the output asked: %s", qPrintable(Prompt::last().text));
        return nullptr;
    }
    return xlsx::Workbook::open(app.ctx().excel.OutputBookPath);
}

// The line of a window's list that names the row shown (the signature's title, the floor's
// name), where the window has one.
QString shownListLine(Window which, QWidget* window)
{
    if (which != Window::Signature && which != Window::Floor)
        return {};
    auto* list = window->findChild<QTreeWidget*>();
    return list && list->topLevelItemCount() > 0 ? list->topLevelItem(0)->text(0) : QString();
}

} // namespace

Q_DECLARE_METATYPE(Window)

class TwoCopiesSaveTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_keyring = installFakeKeyring(); }
    void cleanup() { keyring::SetKeyringBackend(nullptr); }
    void anotherCopysChangeStays_data();
    void anotherCopysChangeStays();
    void keptValueIsShownAsStored_data();
    void keptValueIsShownAsStored();
    void tableChangedMeanwhile_data();
    void tableChangedMeanwhile();
    void theWholeStoredRowIsShownAfterTheSave_data();
    void theWholeStoredRowIsShownAfterTheSave();
    void aChoiceAmongOptionsStaysSingle_data();
    void aChoiceAmongOptionsStaysSingle();
    void aRecordBookMadeByBothCopiesIsOneBook();

private:
    std::shared_ptr<FakeKeyring> m_keyring;
};

void TwoCopiesSaveTest::anotherCopysChangeStays_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("box");          // the box the user types into
    QTest::addColumn<QString>("column");       // its column
    QTest::addColumn<QString>("otherColumn");  // a column of another field, the other copy's
    QTest::addColumn<bool>("sameField");       // the other copy changes the user's field instead
    QTest::addColumn<QString>("told");         // what the user is told ("" for nothing: the
                                               // other copy stored the user's own value)
    struct Case {
        const char* name;
        Window window;
        const char* box;
        const char* column;
        const char* otherColumn;
        const char* field; // the field as the warning names it
    };
    const Case cases[] = {
        {"顧客登録", Window::Customer, "Tell1", "Tel1", "ADR13", "電話番号"},
        {"業者登録", Window::Architect, "TelText", "U_TEL", "U_ADDR3", "電話番号"},
        {"取引先登録", Window::Partner, "TelText", "Tel", "Addr3", "電話番号"},
        {"アカウント設定", Window::Account, "SmtpText", "SMPT", "MailADDR", "SMTPサーバー名"},
        {"署名登録", Window::Signature, "BodyText", "body", "Name", "署名の内容"},
        {"オプション設定", Window::Options, "TelText", "Tel_Str", "ADR1_STR", "TEL"},
        {"敷地", Window::Site, "Kubun", "Kubun", "Kin1", "区分"},
        {"建築物別概要", Window::Building, "Kubun30", "Kubun30", "Kubun31", "主要用途の区分（1行目）"},
        {"業務記録簿", Window::RecordBook, "NaiyouText_0", "F_STR05", "F_STR02", "「見積書提出」"},
    };
    for (const Case& c : cases) {
        QTest::addRow("%s, another field", c.name) << c.window << c.box << c.column << c.otherColumn << false << QString();
        QTest::addRow("%s, the same field", c.name)
            << c.window << c.box << c.column << c.otherColumn << true
            << forms::ChangedMeanwhileText(QString::fromUtf8(c.field))
                   + QStringLiteral("\n入力された内容は保存されていません。現在の内容：「34」");
        QTest::addRow("%s, the same field set alike", c.name)
            << c.window << c.box << c.column << c.otherColumn << true << QString();
    }
}

void TwoCopiesSaveTest::anotherCopysChangeStays()
{
    QFETCH(Window, window);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, otherColumn);
    QFETCH(bool, sameField);
    QFETCH(QString, told);
    TestApp app;
    const Shown shown = openWith(window, app);
    QVERIFY(shown.window);
    const db::Row before = storedRow(shown);

    // the user edits one field; meanwhile the other copy saves the row
    typeAtEnd(shown.window, box, QStringLiteral("12"));
    const QString theirs = sameField && told.isEmpty() ? before.text(column) + QStringLiteral("12")
                                                       : QStringLiteral("34");
    const QString changed = sameField ? column : otherColumn;
    db::Database(shown.database).exec("UPDATE " + shown.table + " SET " + changed + " = ? WHERE ID = ?",
                                      {theirs, shown.id});
    QTest::mouseClick(shown.window->applyButton(), Qt::LeftButton);

    const db::Row after = storedRow(shown);
    if (sameField && told.isEmpty()) {
        QCOMPARE(after.text(column), theirs);
        QVERIFY(Prompt::asked().isEmpty());
    } else if (sameField) {
        QCOMPARE(after.text(column), theirs);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::last().text, told);
        QCOMPARE(Prompt::last().title, QStringLiteral("更新警告"));
    } else {
        QCOMPARE(after.text(column), before.text(column) + QStringLiteral("12"));
        QCOMPARE(after.text(otherColumn), theirs);
        QVERIFY(Prompt::asked().isEmpty());
    }
    QVERIFY(!shown.window->hasUnsavedEdits());
    shown.window->close();
}

void TwoCopiesSaveTest::keptValueIsShownAsStored_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("box");       // the box the user types into (a check box: clicks)
    QTest::addColumn<QString>("column");    // its column
    QTest::addColumn<QVariantMap>("before"); // the row as the window shows it first
    QTest::addColumn<QString>("theirs");    // what the other copy stores into the column
    QTest::addColumn<QString>("field");     // the field as the warning names it
    QTest::addColumn<QString>("shown");     // what the box shows after the warning
    QTest::addColumn<QString>("line");      // the warning's second line
    QTest::addColumn<bool>("printed");      // 出力 writes the column as it is into a cell
    const QString lead = QStringLiteral("入力された内容は保存されていません。");
    const QString longText = QStringLiteral("隣地との境界に高さ一・八メートルのブロック塀があり、工事中は養生シートで覆う。");
    QTest::newRow("顧客登録") << Window::Customer << "Tell1" << "Tel1" << QVariantMap() << "03-9999-0000"
                              << "電話番号" << "03-9999-0000" << lead + "現在の内容：「03-9999-0000」" << false;
    QTest::newRow("業者登録") << Window::Architect << "TelText" << "U_TEL" << QVariantMap() << "06-1111-2222"
                              << "電話番号" << "06-1111-2222" << lead + "現在の内容：「06-1111-2222」" << false;
    QTest::newRow("署名登録") << Window::Signature << "BodyText" << "body" << QVariantMap() << "今後ともよろしく"
                              << "署名の内容" << "今後ともよろしく" << lead + "現在の内容：「今後ともよろしく」" << false;
    QTest::newRow("オプション設定") << Window::Options << "TelText" << "Tel_Str" << QVariantMap() << "045-000-1111"
                                    << "TEL" << "045-000-1111" << lead + "現在の内容：「045-000-1111」" << false;
    QTest::newRow("概要") << Window::Outline << "Addr1" << "Addr1" << QVariantMap{{"Addr1", "横浜市"}}
                          << "川崎市中原区" << "ヘ．住所" << "川崎市中原区" << lead + "現在の内容：「川崎市中原区」" << false;
    QTest::newRow("敷地, a long text") << Window::Site << "Jikou10" << "Jikou10" << QVariantMap() << longText
                                       << "１８．その他必要な事項" << longText
                                       << lead + "現在の内容：「" + longText.left(30) + "…」" << true;
    QTest::newRow("敷地, emptied") << Window::Site << "Kubun" << "Kubun" << QVariantMap{{"Kubun", "旧区分"}} << ""
                                   << "区分" << "" << lead + "現在は空欄です。" << false;
    QTest::newRow("業務, an amount") << Window::Business << "Kin1" << "Kin1" << QVariantMap{{"Kin1", "1000"}}
                                     << "1500000" << "【契約報酬額】" << "1,500,000"
                                     << lead + "現在の内容：「1,500,000」" << false;
    QTest::newRow("業務, a check box") << Window::Business << "Shu1" << "Shu1" << QVariantMap{{"Shu1", 1}} << "2"
                                       << "企画・調査" << "1" << lead + "現在の内容：チェックあり" << false;
    QTest::newRow("建築物別概要") << Window::Building << "Kubun30" << "Kubun30" << QVariantMap() << "共同住宅"
                                  << "主要用途の区分（1行目）" << "共同住宅" << lead + "現在の内容：「共同住宅」" << false;
    QTest::newRow("階別概要") << Window::Floor << "F1Kai60" << "F1Kai60" << QVariantMap{{"F1Kai60", "1F"}}
                              << "中2F" << "２．階" << "中2F" << lead + "現在の内容：「中2F」" << false;
    QTest::newRow("階別概要, a heading over the box")
        << Window::Floor << "F1Bikou60" << "F1Bikou60" << QVariantMap() << "避難階段あり" << "８．その他必要な事項"
        << "避難階段あり" << lead + "現在の内容：「避難階段あり」" << false;
    QTest::newRow("業務記録簿") << Window::RecordBook << "NaiyouText_0" << "F_STR05" << QVariantMap() << "提出済"
                                << "「見積書提出」" << "提出済" << lead + "現在の内容：「提出済」" << false;
}

void TwoCopiesSaveTest::keptValueIsShownAsStored()
{
    QFETCH(Window, window);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QVariantMap, before);
    QFETCH(QString, theirs);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(QString, line);
    QFETCH(bool, printed);
    TestApp app;
    const Shown w = openWith(window, app, before);
    QVERIFY(w.window);

    // the user changes the field; meanwhile the other copy stores another value into it
    typeAtEnd(w.window, box, QStringLiteral("12"));
    db::Database(w.database).exec("UPDATE " + w.table + " SET " + column + " = ? WHERE ID = ?", {theirs, w.id});
    QTest::mouseClick(w.window->applyButton(), Qt::LeftButton);

    QCOMPARE(storedRow(w).text(column), theirs);
    // the window shows what is stored, as loaded; the project in memory holds the same
    QCOMPARE(shownIn(w.window, box), shown);
    QVERIFY(!w.window->applyButton()->isEnabled());
    QVERIFY(!w.window->hasUnsavedEdits());
    if (const db::Record* held = heldInMemory(window, app.ctx()))
        QCOMPARE(held->text(column), shown);
    if (window == Window::Floor && column == QLatin1String("F1Kai60")) // the floor's line in the list names it as stored
        QCOMPARE(w.window->findChild<QTreeWidget*>()->topLevelItem(0)->text(0), shown);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, forms::ChangedMeanwhileText(field) + QLatin1Char('\n') + line);
    QCOMPARE(Prompt::last().title, QStringLiteral("更新警告"));

    // 出力 prints what the window shows
    if (printed) {
        QVERIFY(QFile::copy(fixture::shippedTemplate(), app.path(QStringLiteral("確認申請.xlsx"))));
        SetWorkbookOpener([](const QString&, QString*) { return true; });
        const QString cell = dataCellOf(cellmap::Part::Shikichi, column);
        QVERIFY(!cell.isEmpty());
        Prompt::reset();
        OutputApplication(app.ctx(), 0);
        SetWorkbookOpener({});
        QVERIFY(Prompt::asked().isEmpty());
        const auto book = xlsx::Workbook::open(app.ctx().excel.OutputBookPath);
        QVERIFY(book);
        QCOMPARE(fixture::textIn(*book, cell), theirs);
        Prompt::reset();
    }

    // the user enters the field again on purpose: saved, nothing told
    const int told = int(Prompt::asked().size());
    typeAtEnd(w.window, box, QStringLiteral("5"));
    QVERIFY(w.window->hasUnsavedEdits());
    QTest::mouseClick(w.window->applyButton(), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), told);
    QVERIFY(storedRow(w).text(column) != theirs);
    QVERIFY(!w.window->hasUnsavedEdits());
    w.window->close(); // nothing asked
    QTRY_VERIFY(!w.window);
    QCOMPARE(Prompt::asked().size(), told);
}

void TwoCopiesSaveTest::tableChangedMeanwhile_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("box");    // the box the user types into
    QTest::addColumn<QString>("column"); // its column
    QTest::addColumn<QString>("other");  // a column of a field the user leaves alone
    QTest::addColumn<QString>("change"); // what the other copy does to the table meanwhile
    struct Case {
        const char* name;
        Window window;
        const char* box;
        const char* column;
        const char* other;
    };
    const Case cases[] = {
        {"工事届", Window::Construction, "Seko1", "Seko1", "Seko2"},
        {"顧客登録", Window::Customer, "Tell1", "Tel1", "ADR13"},
        {"階別概要", Window::Floor, "F1Bikou60", "F1Bikou60", "F1Ban60"},
        {"敷地", Window::Site, "Kubun", "Kubun", "Kin1"},
        {"業者登録", Window::Architect, "TelText", "U_TEL", "U_ADDR3"},
        {"オプション設定", Window::Options, "TelText", "Tel_Str", "ADR1_STR"},
        {"建築物別概要", Window::Building, "Kubun30", "Kubun30", "Kubun31"},
    };
    for (const Case& c : cases)
        for (const char* change : {"columns added", "another column taken away", "the user's column taken away"})
            QTest::addRow("%s, %s", c.name, change) << c.window << c.box << c.column << c.other << QString::fromLatin1(change);
}

// Another copy of the program changes the window's table while the window holds a typed
// entry: the program never ends, the save writes the entry into the columns there are, and
// where its column is gone the user is told in Japanese, the entry stays in the window and
// nothing is stored.
void TwoCopiesSaveTest::tableChangedMeanwhile()
{
    QFETCH(Window, window);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, other);
    QFETCH(QString, change);
    TestApp app;
    const Shown w = openWith(window, app);
    QVERIFY(w.window);
    const bool userColumnGone = change == QLatin1String("the user's column taken away");
    // typed, the table changed, 適用: a few times over, each on the table as it then is
    for (int round = 0; round < (userColumnGone ? 1 : 3); ++round) {
        const QString before = shownIn(w.window, box);
        typeAtEnd(w.window, box, QString::number(round));
        QStringList statements;
        if (change == QLatin1String("columns added")) {
            for (int i = 0; i < 30; ++i)
                statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN Newer%2_%3 TEXT NOT NULL DEFAULT ''")
                                  .arg(w.table).arg(round).arg(i);
        } else if (round == 0) {
            statements << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(w.table, userColumnGone ? column : other);
        }
        if (!statements.isEmpty())
            anotherCopyRuns(w.database, statements);
        QTest::mouseClick(w.window->applyButton(), Qt::LeftButton);
        if (userColumnGone) {
            QCOMPARE(Prompt::asked().size(), 1);
            const QString told = Prompt::last().text;
            QVERIFY2(told.contains(db::AnotherVersionText(w.table, column)), qPrintable(told));
            QVERIFY2(!told.contains(QLatin1String("no such")), qPrintable(told));
            QCOMPARE(shownIn(w.window, box), before + QStringLiteral("0")); // the entry stays
            QVERIFY(w.window->hasUnsavedEdits());
            QVERIFY(w.window->applyButton()->isEnabled());
            break;
        }
        QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::asked().isEmpty() ? QString() : Prompt::last().text));
        QCOMPARE(storedRow(w).text(column), before + QString::number(round));
        QVERIFY(!w.window->hasUnsavedEdits());
    }
    // the window goes as the user closes it (a question only where the entry was not stored)
    if (userColumnGone)
        Prompt::queueAnswer(msg::No);
    w.window->close();
    QTRY_VERIFY(!w.window);
}

void TwoCopiesSaveTest::theWholeStoredRowIsShownAfterTheSave_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QVariantMap>("before");  // the row as the window shows it first
    QTest::addColumn<QString>("box");         // the box the user types "12" into
    QTest::addColumn<QString>("column");      // its column
    QTest::addColumn<QString>("field");       // the field as a warning names it
    QTest::addColumn<QVariantMap>("theirs");  // what the other copy stores into fields the user leaves alone
    QTest::addColumn<QVariantMap>("shows");   // what their boxes then show, by box
    QTest::addColumn<QString>("listLine");    // what the window's list line for the row then shows
    QTest::addColumn<bool>("sameField");      // the other copy stores "34" into the user's field too
    QTest::addColumn<int>("part");            // the part 出力 writes the row from (-1: none)
    struct Case {
        const char* name;
        Window window;
        QVariantMap before;
        const char* box;
        const char* column;
        const char* field;
        QVariantMap theirs;
        QVariantMap shows;
        const char* listLine;
        int part;
    };
    const QString permit = QStringLiteral("建築基準法第43条第2項第2号許可");
    const Case cases[] = {
        {"敷地", Window::Site, {{"Taka1", "9.85"}}, "Jikou10", "Jikou10", "１８．その他必要な事項",
         {{"Taka1", "99.99"}, {"Kyoka10", permit}}, {{"Taka1", "99.99"}, {"Kyoka10", permit}}, "",
         int(cellmap::Part::Shikichi)},
        {"概要", Window::Outline, {{"Addr1", "横浜市"}}, "Tel1", "Tel1", "ト．電話番号",
         {{"Addr1", "川崎市中原区"}}, {{"Addr1", "川崎市中原区"}}, "", int(cellmap::Part::Gaiyou)},
        {"建築物別概要", Window::Building, {{"Kai30", ""}, {"Takasa30", "9.85"}}, "Bikou40", "Bikou40", "１６．その他必要な事項",
         {{"Kai30", "3"}, {"Takasa30", "99.99"}}, {{"Kai30", "3"}, {"Takasa30", "99.99"}}, "",
         int(cellmap::Part::TatemonoBetu)},
        {"階別概要", Window::Floor, {{"F1Kai60", "1F"}}, "F1Bikou60", "F1Bikou60", "８．その他必要な事項",
         {{"F1Kai60", "中1F"}}, {{"F1Kai60", "中1F"}}, "中1F", int(cellmap::Part::Kaibetu)},
        {"業務記録簿", Window::RecordBook, {}, "NaiyouText_0", "F_STR05", "「見積書提出」",
         {{"F_STR02", "6"}, {"F_STR04", "15"}}, {{"YearText_0", "6"}, {"DayText_0", "15"}}, "",
         int(cellmap::Part::Kirokubo)},
        {"顧客登録", Window::Customer, {}, "Tell1", "Tel1", "電話番号", {{"ADR13", QStringLiteral("新住所ビル")}},
         {{"Addr13", QStringLiteral("新住所ビル")}}, "", -1},
        {"業者登録", Window::Architect, {}, "TelText", "U_TEL", "電話番号", {{"U_ADDR3", QStringLiteral("駅前ビル")}},
         {{"Addr3Text", QStringLiteral("駅前ビル")}}, "", -1},
        {"署名登録", Window::Signature, {}, "BodyText", "body", "署名の内容", {{"Name", QStringLiteral("年賀")}}, {},
         "年賀", -1},
    };
    for (const Case& c : cases)
        for (const bool same : {false, true})
            QTest::addRow("%s, %s", c.name, same ? "the user's field too" : "other fields")
                << c.window << c.before << c.box << c.column << QString::fromUtf8(c.field) << c.theirs << c.shows
                << QString::fromUtf8(c.listLine) << same << c.part;
}

void TwoCopiesSaveTest::theWholeStoredRowIsShownAfterTheSave()
{
    QFETCH(Window, window);
    QFETCH(QVariantMap, before);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, field);
    QFETCH(QVariantMap, theirs);
    QFETCH(QVariantMap, shows);
    QFETCH(QString, listLine);
    QFETCH(bool, sameField);
    QFETCH(int, part);
    TestApp app;
    const Shown w = openWith(window, app, before);
    QVERIFY(w.window);
    const QString typed = shownIn(w.window, box) + QStringLiteral("12");

    // the user types into one field; meanwhile the other copy saves others (and that one)
    typeAtEnd(w.window, box, QStringLiteral("12"));
    QVariantMap written = theirs;
    if (sameField)
        written.insert(column, QStringLiteral("34"));
    db::Database other(w.database);
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        other.exec("UPDATE " + w.table + " SET " + it.key() + " = ? WHERE ID = ?", {it.value(), w.id});
    QTest::mouseClick(w.window->applyButton(), Qt::LeftButton);

    // the warning names only the field the user changed
    if (sameField) {
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::last().text,
                 forms::ChangedMeanwhileText(field) + QLatin1Char('\n') + forms::NotSavedLine(QStringLiteral("34")));
    } else {
        QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::asked().isEmpty() ? QString() : Prompt::last().text));
    }
    const QString mine = sameField ? QStringLiteral("34") : typed;

    // the store holds the colleague's values beside the user's
    const db::Row stored = storedRow(w);
    QCOMPARE(stored.text(column), mine);
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
        QCOMPARE(stored.text(it.key()), it.value().toString());

    // every box shows the row as stored, as loaded
    QCOMPARE(shownIn(w.window, box), mine);
    for (auto it = shows.cbegin(); it != shows.cend(); ++it)
        QCOMPARE(shownIn(w.window, it.key()), it.value().toString());
    if (!listLine.isEmpty())
        QCOMPARE(shownListLine(window, w.window), listLine);
    QVERIFY(!w.window->applyButton()->isEnabled());
    QVERIFY(!w.window->hasUnsavedEdits());

    // the project in memory holds the same
    if (const db::Record* held = heldInMemory(window, app.ctx())) {
        QCOMPARE(held->text(column), mine);
        for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
            QCOMPARE(held->text(it.key()), it.value().toString());
    }
    // with the colleague's storeys held, the per-floor sheet opens without a word
    if (window == Window::Building) {
        MenuForm menu(app.ctx());
        Prompt::reset();
        menu.commands()->MenuItemClick(QStringLiteral("mnKaiBetu"));
        QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::asked().isEmpty() ? QString() : Prompt::last().text));
        QPointer<P_KaibetuForm> floors = WindowRegistry::find<P_KaibetuForm>();
        QVERIFY(floors);
        floors->close();
    }

    // 出力 prints what the window shows
    if (part >= 0) {
        const auto book = outputOf(app);
        QVERIFY(book);
        QStringList columns = theirs.keys();
        columns << column;
        for (const QString& c : columns) {
            const QString cell = firstTextCellOf(cellmap::Part(part), c);
            QVERIFY2(!cell.isEmpty(), qPrintable(c));
            QCOMPARE(fixture::textIn(*book, cell), stored.text(c));
        }
    }

    // nothing more to save: closing asks nothing
    Prompt::reset();
    w.window->close();
    QTRY_VERIFY(!w.window);
    QVERIFY(Prompt::asked().isEmpty());
}

void TwoCopiesSaveTest::aChoiceAmongOptionsStaysSingle_data()
{
    QTest::addColumn<QString>("before"); // the option chosen when the sheet opens ("": none)
    QTest::addColumn<QString>("theirs"); // the option the other copy chooses and saves
    QTest::addColumn<QString>("mine");   // the option the user then chooses and saves
    QTest::newRow("none chosen before") << "" << "Inin2" << "Inin3";
    QTest::newRow("建築確認 before") << "Inin1" << "Inin2" << "Inin3";
    QTest::newRow("完了検査 before") << "Inin3" << "Inin1" << "Inin2";
    QTest::newRow("both choose 完了検査") << "" << "Inin3" << "Inin3";
}

void TwoCopiesSaveTest::aChoiceAmongOptionsStaysSingle()
{
    QFETCH(QString, before);
    QFETCH(QString, theirs);
    QFETCH(QString, mine);
    const QStringList options{"Inin1", "Inin2", "Inin3"};
    const auto chosenOnly = [&](const QString& option) {
        QVariantMap row;
        for (const QString& o : options)
            row.insert(o, o == option ? -1 : 0);
        return row;
    };
    const QMap<QString, QString> printed{{"Inin1", fixedlines::AttorneyConfirmation},
                                         {"Inin2", fixedlines::AttorneyInterim},
                                         {"Inin3", fixedlines::AttorneyCompletion}};
    TestApp app;
    Shown w = openWith(Window::Attorney, app, chosenOnly(before));
    QVERIFY(w.window);
    const auto caption = [&](const QString& option) {
        return w.window->findChild<QRadioButton*>(option)->text();
    };
    const QString theirCaption = caption(theirs);

    // the other copy chooses and saves; then the user chooses another and presses 適用
    db::Database other("kakunin");
    const QVariantMap theirRow = chosenOnly(theirs);
    for (auto it = theirRow.cbegin(); it != theirRow.cend(); ++it)
        other.exec("UPDATE ININ SET " + it.key() + " = ? WHERE ID = ?", {it.value(), w.id});
    auto* option = w.window->findChild<QRadioButton*>(mine);
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    QVERIFY(w.window->hasUnsavedEdits());
    QTest::mouseClick(w.window->applyButton(), Qt::LeftButton);

    // theirs stays whole: exactly one chosen; the user is told where the choice was not theirs
    const db::Row stored = storedRow(w);
    for (const QString& o : options)
        QCOMPARE(stored.num(o), o == theirs ? -1 : 0);
    if (theirs == mine) {
        QVERIFY(Prompt::asked().isEmpty());
    } else {
        QCOMPARE(Prompt::asked().size(), 1);
        // the choice is named by its frame, not by the user's pick
        QCOMPARE(Prompt::last().text, forms::ChangedMeanwhileText(QStringLiteral("内容")) + QLatin1Char('\n')
                                          + forms::NotSavedLine(theirCaption));
    }
    const auto shownChoice = [&](QWidget* sheet) {
        QStringList chosen;
        for (const QString& o : options)
            if (sheet->findChild<QRadioButton*>(o)->isChecked())
                chosen << o;
        return chosen;
    };
    QCOMPARE(shownChoice(w.window), QStringList{theirs});
    QVERIFY(!w.window->applyButton()->isEnabled());

    // 出力 prints the same choice
    const auto book = outputOf(app);
    QVERIFY(book);
    QCOMPARE(fixture::textIn(*book, "D520"), printed.value(theirs));

    // closed and opened again, the sheet shows it still
    Prompt::reset();
    w.window->close();
    QTRY_VERIFY(!w.window);
    QVERIFY(Prompt::asked().isEmpty());
    QPointer<forms::FieldWindow> again = opened<P_IninForm>(app.ctx());
    QVERIFY(again);
    QCOMPARE(shownChoice(again), QStringList{theirs});
    again->close();
}

void TwoCopiesSaveTest::aRecordBookMadeByBothCopiesIsOneBook()
{
    TestApp app;
    const qint64 key = fixture::addProject(1, QStringLiteral("山田邸新築工事"));
    app.ctx().project.CurrentProjectKey.B_ID = key; // chosen, its book not made yet

    // The other copy opens the book too: it makes the 90 rows in its own transaction, which
    // it commits while this copy's opening waits to make them as well.
    const QString file = db::Database("anotheroption").path();
    QSemaphore made;
    std::unique_ptr<QThread> otherCopy(QThread::create([&] {
        const QString name = QStringLiteral("the-other-copy");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            QSqlQuery q(db);
            bool ok = db.open() && q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            for (int k = 0; ok && k < 90; ++k) {
                ok = q.prepare(QStringLiteral("INSERT INTO StrIntTable (F_INT01, F_STR01, F_STR02, F_STR03, F_STR04, F_STR05) "
                                              "VALUES (?, ?, '', '', '', '')"));
                q.addBindValue(key);
                q.addBindValue(BuiltInKirokuboTitles().at(k));
                ok = ok && q.exec();
            }
            made.release();
            QThread::msleep(2000); // the other copy's transaction takes its time
            if (ok)
                q.exec(QStringLiteral("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }));
    otherCopy->start();
    made.acquire();
    QPointer<forms::FieldWindow> sheet = opened<P_KirokuboForm>(app.ctx());
    otherCopy->wait();
    QVERIFY(sheet);
    const auto rowsOfBook = [&] {
        return db::Database("anotheroption").select("SELECT ID, F_STR05 FROM StrIntTable WHERE F_INT01 = ? ORDER BY ID", {key});
    };
    QCOMPARE(rowsOfBook().size(), 90); // one book, whoever made it

    // the colleague types the first item's content and saves; the user types the second's
    const qint64 first = rowsOfBook().first().num("ID");
    db::Database("anotheroption").exec("UPDATE StrIntTable SET F_STR05 = ? WHERE ID = ?", {QStringLiteral("同僚の記録"), first});
    typeAtEnd(sheet, "NaiyouText_1", QStringLiteral("12"));
    QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());

    const QList<db::Row> book = rowsOfBook();
    QCOMPARE(book.size(), 90);
    QCOMPARE(book[0].text("F_STR05"), QStringLiteral("同僚の記録"));
    QCOMPARE(book[1].text("F_STR05"), QStringLiteral("12"));
    QCOMPARE(shownIn(sheet, "NaiyouText_0"), QStringLiteral("同僚の記録"));
    QVERIFY(!sheet->hasUnsavedEdits());
    sheet->close();
}

QTEST_MAIN(TwoCopiesSaveTest)
#include "tst_twocopiessave.moc"
