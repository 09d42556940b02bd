// Windows opened while another program holds the database they read past the program's wait:
// each tells once that it could not read, in Japanese, opens with what it could read, and
// offers no box whose typing could not be stored; a later reading opens the boxes again.
#include "support/testapp.h"
#include "mainwindow/mainwindowfixture.h"

#include "forms/fieldwindow.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/menuform.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "support/writelockholder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace {

// The visible top-level window of the given class, or nullptr.
QWidget* openWindow(const QString& className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->metaObject()->className() == className)
            return w;
    return nullptr;
}

QString textOf(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        return memo->toPlainText();
    return {};
}

const QString heldCause = QStringLiteral("他のプログラムが使用中です。");

} // namespace

class HeldOpeningsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Prompt::reset(); }
    void cleanup()
    {
        for (int i = 0; i < 4; ++i)
            Prompt::queueAnswer(msg::No);
        WindowRegistry::closeAll();
        Prompt::reset();
    }

    void listWindowTellsAndTakesNoTyping_data();
    void listWindowTellsAndTakesNoTyping();
    void signaturesOfAnotherVersionAreTold();
    void openingTellsWhatItCouldNotReadOnce_data();
    void openingTellsWhatItCouldNotReadOnce();
};

void HeldOpeningsTest::listWindowTellsAndTakesNoTyping_data()
{
    QTest::addColumn<QString>("key");       // the main window's command
    QTest::addColumn<QString>("className"); // the window it opens
    QTest::addColumn<QString>("table");     // what the window lists (masterdata)
    QTest::addColumn<QString>("column");    // the column its list shows
    QTest::addColumn<QString>("box");       // a box of the entry shown
    QTest::addColumn<QString>("told");      // what could not be read
    QTest::addColumn<QString>("choices");   // a box choosing from a list the opening reads

    QTest::newRow("業者登録") << "mnArchEdit" << "M_ArchitectForm" << "Architect" << "U_NAME" << "ArchName"
                          << QStringLiteral("マスタ") << "Class1";
    QTest::newRow("取引先登録") << "ConnectCorp" << "M_ConnectCorpForm" << "ConnectCorp" << "Name" << "CorpName"
                           << QStringLiteral("マスタ") << "";
    QTest::newRow("アカウント設定") << "AcountSet" << "MailAddSet" << "MailAcountMaster" << "Name" << "NameText"
                             << QStringLiteral("メールアカウント") << "";
    QTest::newRow("署名登録") << "SignRtn" << "SignForm" << "SignMaster" << "Name" << "BodyText"
                          << QStringLiteral("署名") << "";
}

void HeldOpeningsTest::listWindowTellsAndTakesNoTyping()
{
    QFETCH(QString, key);
    QFETCH(QString, className);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, box);
    QFETCH(QString, told);
    QFETCH(QString, choices);
    TestApp app;
    db::Database masterdata("masterdata");
    masterdata.insert(table, {{column, QStringLiteral("山田設計")}});
    MenuForm form(app.ctx());
    fixture::showActive(form);

    {
        WriteLockHolder other(masterdata.path(), 600000, WriteLockHolder::Hold::Exclusive);
        QVERIFY(other.held());
        form.commands()->action(key)->trigger();
        // told once as the window opened, the other program still holding the file
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::last().text, QStringLiteral("%1を読み込めませんでした。\n%2").arg(told, heldCause));
        QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    } // let go
    auto* w = qobject_cast<forms::FieldWindow*>(openWindow(className));
    QVERIFY(w);
    auto* list = w->findChild<QTreeWidget*>();
    QCOMPARE(list->topLevelItemCount(), 0);

    // the box of the entry takes no typing: nothing could be stored from it
    QWidget* field = w->findChild<QWidget*>(box);
    QVERIFY(field);
    QVERIFY(!field->isEnabled());
    typeText(field, QStringLiteral("鈴木"));
    QCOMPARE(textOf(field), QString());
    QVERIFY(!w->hasUnsavedEdits());
    QVERIFY(!w->findChild<QPushButton*>("UpDateBtn")->isEnabled());

    // a new entry reads the list again: the stored entry is there, and the boxes take typing
    QTest::mouseClick(w->findChild<QPushButton*>("NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("山田設計"));
    QVERIFY(field->isEnabled());
    if (!choices.isEmpty()) // the list the opening could not read is there now
        QVERIFY(w->findChild<QComboBox*>(choices)->count() > 0);
    QCOMPARE(masterdata.select("SELECT " + column + " FROM " + table + " ORDER BY ID").first().text(column),
             QStringLiteral("山田設計"));
    QPointer<QWidget> guard(w);
    w->close();
    QVERIFY(!guard || !guard->isVisible());
    QCOMPARE(Prompt::asked().size(), 1); // nothing was left unsaved
}

void HeldOpeningsTest::signaturesOfAnotherVersionAreTold()
{
    TestApp app;
    db::Database masterdata("masterdata");
    masterdata.insert("SignMaster", {{"Name", QStringLiteral("#署名")}, {"body", QStringLiteral("山田設計")}});
    masterdata.exec("ALTER TABLE SignMaster RENAME COLUMN Name TO Title");
    MenuForm form(app.ctx());
    fixture::showActive(form);
    form.commands()->action("SignRtn")->trigger();
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text,
             QStringLiteral("署名を読み込めませんでした。\nデータベースが別のバージョンのプログラムによって変更されています。"));
    QWidget* w = openWindow("SignForm");
    QVERIFY(w);
    QVERIFY(!w->findChild<QWidget*>("BodyText")->isEnabled());
}

void HeldOpeningsTest::openingTellsWhatItCouldNotReadOnce_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("unread"); // what the one message names, in turn
    QTest::addColumn<bool>("opens");         // a sheet that read nothing of its row does not open

    QTest::newRow("オプション") << "mnOption" << "OptionSet"
                           << QStringList{QStringLiteral("フォントの一覧"), QStringLiteral("オプション"),
                                          QStringLiteral("自社情報"), QStringLiteral("ボタン表示指定")}
                           << true;
    QTest::newRow("DMラベル印刷") << "mnDM_Print" << "DMLabelForm"
                            << QStringList{QStringLiteral("ラベル位置を読み書きできませんでした。")} << true;
    QTest::newRow("顧客登録") << "UserEdit" << "M_UserMasterForm"
                          << QStringList{QStringLiteral("画面の位置"), QStringLiteral("都道府県の一覧"),
                                         QStringLiteral("顧客フォルダ")}
                          << true;
    QTest::newRow("建築主等の概要") << "mnKentukuNushi" << "P_GaiyouForm"
                             << QStringList{QStringLiteral("設計者・資格の一覧（masterdata.db）"), QStringLiteral("データ")}
                             << true;
    QTest::newRow("建築物及び敷地") << "mnShikiChi" << "P_ShikichiForm"
                             << QStringList{QStringLiteral("一覧"), QStringLiteral("データ")} << true;
    QTest::newRow("建築物別概要") << "mnTatemonoBetu" << "P_TatemonoBetuForm"
                            << QStringList{QStringLiteral("一覧"), QStringLiteral("データ")} << true;
    // (the two use lists are one)
    QTest::newRow("階別概要") << "mnKaiBetu" << "P_KaibetuForm"
                          << QStringList{QStringLiteral("用途の一覧"), QStringLiteral("データ")} << true;
    QTest::newRow("工事届") << "mnKoujiTodoke" << "P_KoujiForm"
                         << QStringList{QStringLiteral("用途の一覧"), QStringLiteral("データ")} << false;
}

void HeldOpeningsTest::openingTellsWhatItCouldNotReadOnce()
{
    QFETCH(QString, key);
    QFETCH(QString, className);
    QFETCH(QStringList, unread);
    QFETCH(bool, opens);
    TestApp app;
    MenuForm form(app.ctx());
    fixture::showActive(form);
    app.ctx().project.CurrentProjectKey.B_ID = fixture::addProject(1, QStringLiteral("山田邸新築工事"));
    app.ctx().project.BuildingCount = 0; // the floor sheet opens without the floor-count check
    {
        std::vector<std::unique_ptr<WriteLockHolder>> others;
        for (const char* name : {"masterdata", "kakunin", "saledata", "optiondata", "anotheroption"}) {
            others.push_back(std::make_unique<WriteLockHolder>(db::Database(name).path(), 600000,
                                                               WriteLockHolder::Hold::Exclusive));
            QVERIFY(others.back()->held());
        }
        form.commands()->action(key)->trigger();
        QCOMPARE(Prompt::asked().size(), 1);
    }
    QStringList told;
    for (const QString& what : unread)
        told << (what.endsWith(QStringLiteral("。")) ? what : what + QStringLiteral("を読み込めませんでした。"));
    told << heldCause;
    QCOMPARE(Prompt::last().text, told.join('\n'));
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    QCOMPARE(openWindow(className) != nullptr, opens);
}

QTEST_MAIN(HeldOpeningsTest)
#include "tst_heldopenings.moc"
