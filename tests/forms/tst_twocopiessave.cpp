// Two copies of the program on one office folder: each window that saves a row it read
// earlier shows the row, the other copy writes the same row in the database file (its own
// connection) before the user's 適用, and the stored row tells what was kept: another
// field's change stays beside the user's edit; a change to the field the user edited stays
// too, and the user is told which field it was; one set to the user's own value is no
// conflict.
#include "mail/fakekeyring.h"
#include "mainwindow/mainwindowfixture.h"
#include "masters/masterfixture.h"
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
#include "sheets/building/p_tatemonobetuform.h"
#include "sheets/recordbook/p_kirokuboform.h"
#include "sheets/site/p_shikichiform.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

enum class Window { Customer, Architect, Partner, Account, Signature, Options, Site, Building, RecordBook };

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

// The office holds the window's row; the window is opened showing it.
Shown openWith(Window which, TestApp& app)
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
    case Window::Site:
    case Window::Building:
    case Window::RecordBook: {
        const qint64 key = fixture::addProject(1, QStringLiteral("山田邸新築工事"));
        LoadProjectRecord(ctx.project, key);
        if (which == Window::Site)
            return {opened<P_ShikichiForm>(ctx), "kakunin", "SHIKICHI", firstId("kakunin", "SHIKICHI", "B_ID", key)};
        if (which == Window::Building)
            return {opened<P_TatemonoBetuForm>(ctx), "kakunin", "TATEMONOBETU",
                    firstId("kakunin", "TATEMONOBETU", "B_ID", key)};
        QPointer<forms::FieldWindow> w = opened<P_KirokuboForm>(ctx);
        return {w, "anotheroption", "StrIntTable", firstId("anotheroption", "StrIntTable", "F_INT01", key)};
    }
    }
    return {};
}

// Types text at the end of a box, as the user does.
void typeAtEnd(QWidget* window, const QString& control, const QString& text)
{
    if (auto* line = window->findChild<QLineEdit*>(control)) {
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
            << forms::ChangedMeanwhileText(QString::fromUtf8(c.field));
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

QTEST_MAIN(TwoCopiesSaveTest)
#include "tst_twocopiessave.moc"
