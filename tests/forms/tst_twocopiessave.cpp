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
#include "support/testapp.h"

#include "customers/m_usermasterform.h"
#include "forms/fieldwindow.h"
#include "mail/mailaddset.h"
#include "mail/signform.h"
#include "options/optionset.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "output/cellmap.h"
#include "output/outputapplication.h"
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
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <type_traits>

namespace {

enum class Window {
    Customer, Architect, Partner, Account, Signature, Options, Outline, Site, Business, Building, Floor, RecordBook,
    Construction
};

// A window showing one row of the office's data, and where that row is stored.
struct Shown {
    QPointer<forms::FieldWindow> window;
    QString database;
    QString table;
    qint64 id = 0;
};

template <class W>
QPointer<forms::FieldWindow> opened(AppContext& ctx)
{
    return QPointer<forms::FieldWindow>(openActive<W>(ctx, "the window").data());
}

qint64 firstId(const QString& database, const QString& table, const QString& where, qint64 key)
{
    return db::Database(database).selectOne("SELECT ID FROM " + table + " WHERE " + where + " = ? ORDER BY ID", {key})->num("ID");
}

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
        {"建築物別概要", Window::Building, "Kubun30", "Kubun30", "Kubun31", "２．主要用途"},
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
                                  << "２．主要用途" << "共同住宅" << lead + "現在の内容：「共同住宅」" << false;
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

QTEST_MAIN(TwoCopiesSaveTest)
#include "tst_twocopiessave.moc"
