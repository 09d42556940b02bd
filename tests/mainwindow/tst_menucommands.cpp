// The main window's toolbar, output drop-down and menus: what each entry opens or runs.
#include "support/testapp.h"
#include "mainwindow/mainwindowfixture.h"

#include "platform/browser.h"
#include "manual/helpform.h"
#include "calculator/cal1.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/menuform.h"
#include "platform/appfolder.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "sheets/floor/p_kaibetuform.h"
#include "sheets/building/p_tatemonobetuform.h"
#include "support/writelockholder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include <optional>
#include <stdexcept>

namespace {

const QString noProjectText = QStringLiteral("物件登録が行われていません、別件の新規作成を行ってください。");

// The visible top-level window of the given class, or nullptr.
QWidget* openWindow(const QString& className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->metaObject()->className() == className)
            return w;
    return nullptr;
}

int openWindowCount()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<MenuForm*>(w))
            ++n;
    return n;
}

// Clicks a toolbar button the way a user does.
void clickButton(MenuForm& form, const QString& key)
{
    // The key is looked up among the command set's actions by object name. QVERIFY2 returns only
    // from this helper, so a missing key or button marks the test failed while the caller goes on.
    QAction* a = form.commands()->action(key);
    QVERIFY2(a, qPrintable(key));
    QWidget* button = form.commands()->toolbar()->widgetForAction(a);
    QVERIFY2(button, qPrintable(key));
    // The click lands six pixels from the left edge at mid-height. On a button with a drop-down
    // arrow, such as SalesMake, this hits the main part, so its default action runs and the menu
    // does not open.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Uses a toolbar button or a menu item, whichever the key names.
void use(MenuForm& form, const QString& key)
{
    // Keys with a toolbar widget get a real mouse click, which tests the button's own handling
    // too. Menu-only keys have no widget and are triggered directly.
    QAction* a = form.commands()->action(key);
    QVERIFY2(a, qPrintable(key));
    if (form.commands()->toolbar()->widgetForAction(a))
        clickButton(form, key);
    else
        a->trigger();
}

void copyManual(const QString& toFolder)
{
    // Every file of the program's MANUAL folder is copied into the test's application folder.
    // QDir::Files without the subdirectory flag means no recursion. The QVERIFY fails the test
    // when the source has no files, because the help and manual checks read these pages.
    const QString from = QDir(ProgramFolder()).filePath("MANUAL");
    QDirIterator it(from, QDir::Files);
    QVERIFY(it.hasNext());
    while (it.hasNext()) {
        const QString file = it.next();
        // Each file keeps its name and lands flat under MANUAL/ in the target folder.
        writeFile(QDir(toFolder).filePath("MANUAL/" + it.fileName()), readFile(file));
    }
}

// A test application whose main window has its output routine replaced. Each call writes nothing
// and only records the output kind and the cursor shape at that moment. The two lists therefore
// stay the same length.
struct Fixture {
    // The app is declared before the form, so it is built first and destroyed last. The form keeps
    // using app.ctx() for its whole life.
    TestApp app;
    MenuForm form{app.ctx()};
    QList<int> kinds;
    QList<Qt::CursorShape> cursors;

    Fixture()
    {
        form.commands()->setOutputCall([this](AppContext&, int kind, QWidget*) {
            kinds << kind;
            // With no override cursor the shape is recorded as ArrowCursor, so a missing wait
            // cursor shows up as a mismatch in the comparison.
            cursors << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                       : Qt::ArrowCursor);
        });
        form.show();
    }
    // A stored project, loaded (the output reads its rows again).
    void loadProject()
    {
        // Only the current key is set here. addProject stores one row in each project table and
        // three TATEMONOBETU rows, and floorCountCheck counts on those three buildings.
        app.ctx().project.CurrentProjectKey.B_ID = fixture::addProject(1, QStringLiteral("出力工事"));
    }
};

} // namespace

class MenuCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void toolbarButtons();
    void toolbarRightClick();
    void outputDropDown();
    void menuTree();
    void entriesOpenTheirWindows_data();
    void entriesOpenTheirWindows();
    void secondRequestBringsTheOpenWindowToFront();
    void withoutProjectSheetsDoNotOpen_data();
    void withoutProjectSheetsDoNotOpen();
    void floorCountCheck_data();
    void floorCountCheck();
    void outputKinds_data();
    void outputKinds();
    void faultIsToldAndTheProgramGoesOn();
    void sickHouseChooser();
    void folderWindow();
    void outputReloadsTheProject_data();
    void outputReloadsTheProject();
    void projectButtonsRunTheProjectRoutines();
    void endEntriesCloseTheProgram_data();
    void endEntriesCloseTheProgram();
    void tabHelp_data();
    void tabHelp();
    void customerMasterClearsUnsavedFlag();
    void manualAndQuestions();
    void manualWithoutABrowser_data();
    void manualWithoutABrowser();
    void versionBox();
};

// The toolbar is checked as written: names in order with separators, tooltips, icons, no captions
// and enabled state.
void MenuCommandsTest::toolbarButtons()
{
    Fixture f;
    const QList<QAction*> actions = f.form.commands()->toolbar()->actions();
    QStringList keys;
    for (QAction* a : actions)
        keys << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    // Object names and "|" separators are joined with single spaces and split back into a list, so
    // the order of every action, separators included, is compared in one step.
    QCOMPARE(keys, QString("NewVoucher DelVoucher VoucherSave | KanSet pTorihikiMaster pUsetMaster | "
                           "btnKentukuNushi btnShikiChi btnTatemonoBetu btnKaiBetu btnKensaSinsei "
                           "btnKoujiTodoke btnBouka btnInin btnGyoumuNaiyou btnGyoumuKiroku | "
                           "SalesMake CalBtn | EndBtn | mnHelp")
                       .split(' '));
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        QVERIFY2(!a->toolTip().isEmpty(), qPrintable(a->objectName()));
        QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
        // only the project buttons change their state (the main window's to say)
        if (a->objectName() != "VoucherSave" && a->objectName() != "DelVoucher")
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    }
    // On a fresh window with nothing edited the save button starts disabled. DelVoucher is left
    // unchecked here.
    QVERIFY(!f.form.commands()->action("VoucherSave")->isEnabled());
    QStringList tips;
    for (QAction* a : actions)
        if (!a->isSeparator())
            tips << a->toolTip();
    // There are twenty tooltips, one for each non-separator action, in toolbar order. A new button
    // or a reordering changes this list.
    QCOMPARE(tips, (QStringList{
                       QStringLiteral("新しい物件を追加作成します。"),
                       QStringLiteral("現在表示されている物件を削除します。"),
                       QStringLiteral("現在表示物件の内容変更を更新します。"),
                       QStringLiteral("システム環境を設定します。"),
                       QStringLiteral("業者登録画面を表示します。"),
                       QStringLiteral("顧客登録画面を表示します。"),
                       QStringLiteral("建築主等の概要の登録を行います。（第１、２面に該当します）"),
                       QStringLiteral("建築物及び敷地の登録を行います。（第３面に該当します）"),
                       QStringLiteral("建築物別概要の登録を行います。（第４面に該当します）"),
                       QStringLiteral("建築物の階別概要の登録を行います。（第５面に該当します）"),
                       QStringLiteral("中間・完了検査申請の登録を行います。（第３面に該当します）"),
                       QStringLiteral("建築工事届の登録を行います。（第４面、２面に該当します）"),
                       QStringLiteral("防火対象物の登録を行います。（防火対象物に該当します）"),
                       QStringLiteral("委任状の登録を行います。（委任状に該当します）"),
                       QStringLiteral("業務内容の登録を行います。（業務台帳に該当します）"),
                       QStringLiteral("業務記録簿の登録を行います。（記録簿に該当します）"),
                       QStringLiteral("Ｅｘｃｅｌシートの確認申請書類を作成します。"),
                       QStringLiteral("電卓を表示します。"),
                       QStringLiteral("システムを終了します。"),
                       QStringLiteral("ヘルプ画面を表示します。"),
                   }));
    // The loop also covers separators, whose text is empty as well.
    for (QAction* a : actions)
        QVERIFY2(a->text().isEmpty(), qPrintable(a->objectName())); // pictures only, no captions
    QCOMPARE(f.form.commands()->action("btnKaiBetu")->toolTip(),
             QStringLiteral("建築物の階別概要の登録を行います。（第５面に該当します）"));
    QCOMPARE(f.form.commands()->action("SalesMake")->toolTip(),
             QStringLiteral("Ｅｘｃｅｌシートの確認申請書類を作成します。"));
    QCOMPARE(f.form.commands()->action("mnHelp")->toolTip(),
             QStringLiteral("ヘルプ画面を表示します。"));
}

// A right click on the toolbar opens no menu of the window's bars (whose one entry, the
// toolbar, has no name and hides it).
void MenuCommandsTest::toolbarRightClick()
{
    Fixture f;
    // The window must be exposed before mapToGlobal and a popup can give real positions.
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    QToolBar* bar = f.form.commands()->toolbar();
    QWidget* button = bar->widgetForAction(f.form.commands()->action("KanSet"));
    QVERIFY(button);
    const QPoint at(4, button->height() / 2);
    // A context-menu event is sent straight to the KanSet button, as a right mouse click would
    // produce, without depending on the platform's mouse handling.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &click);
    // Pending events are processed so that any popup the event opened becomes the active popup
    // widget.
    QCoreApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // The entries of an unexpected menu are gathered in brackets so that a failure names them.
    QStringList entries;
    if (menu)
        for (QAction* a : menu->actions())
            entries << QStringLiteral("「%1」").arg(a->text());
    // The popup is closed before the check, because a failing QVERIFY returns at once and would
    // leave it open for later tests.
    if (menu)
        menu->close();
    QVERIFY2(!menu, qPrintable(entries.join(' ')));
    // The toolbar must still be shown after the right click.
    QVERIFY(bar->isVisible());
}

void MenuCommandsTest::outputDropDown()
{
    Fixture f;
    QStringList texts;
    for (QAction* a : f.form.commands()->outputMenu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // There are twelve output entries, then a separator, then the sick-house Excel entry. The
    // order of the twelve matches the kinds 0 to 11 in outputKinds_data.
    QCOMPARE(texts, QStringLiteral("確認申請 概要書 工事届 委任状 計画変更 中間申請 完了申請 除去届 "
                                   "防火対象物 監理報告 台帳 記録 - シックハウスExcel")
                        .split(' '));
    auto* button = qobject_cast<QToolButton*>(
        f.form.commands()->toolbar()->widgetForAction(f.form.commands()->action("SalesMake")));
    QVERIFY(button);
    // MenuButtonPopup gives the button a main part that runs the action and a separate arrow that
    // opens the menu.
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    // The drop-down is the same menu object that outputMenu() returns, not a copy with the same
    // entries.
    QCOMPARE(f.form.commands()->action("SalesMake")->menu<QMenu*>(), f.form.commands()->outputMenu());
}

void MenuCommandsTest::menuTree()
{
    Fixture f;
    QStringList tree;
    for (QAction* top : f.form.menuBar()->actions()) {
        // Each top-level entry is written as "name=text". Its sub-entries follow, indented, with
        // hidden ones marked and separators shown as "-".
        tree << top->objectName() + "=" + top->text();
        for (QAction* a : top->menu()->actions())
            tree << QStringLiteral("  %1%2=%3").arg(a->isVisible() ? "" : "(hidden)", a->objectName(),
                                                   a->isSeparator() ? "-" : a->text());
    }
    // Hidden entries must still exist in the tree; only their visibility differs.
    const QStringList expected{
        "mnFile=ファイル(&F)",
        "  mnFolderMake=フォルダﾞ作成(&N)",
        "  SP1=-",
        "  (hidden)mnMelMaga=メルマガ発行(&M)",
        "  (hidden)SP2=-",
        "  mnDM_Print=DMラベル印刷(&P)",
        "  SP3=-",
        "  mnEnd=終了(&X)",
        "mnMaster=マスター登録(&M)",
        "  mnArchEdit=業者登録",
        "  SP4=-",
        "  ConnectCorp=取引先登録(&T)...",
        "  UserEdit=顧客登録(&U)...",
        "mnInput=データ入力(&I)",
        "  mnKentukuNushi=建築主等の概要...    （第１、２面に該当します）",
        "  mnShikiChi=建築物及び敷地...    （第３面に該当します）",
        "  mnTatemonoBetu=建築物別概要...       （第４面に該当します）",
        "  mnKaiBetu=建築物の階別概要... （第５面に該当します）",
        "  SP5=-",
        "  mnKensaSinsei=中間・完了検査申請...（第３面に該当します）",
        "  mnKoujiTodoke=建築工事届....          （第４面、２面に該当します）",
        "  mnBouka=防火対象物....          （防火対象物に該当します）",
        "  SP6=-",
        "  mnInin=委任状...                （委任状に該当します）",
        "  mnGyoumuNaiyou=業務内容...             （業務台帳に該当します）",
        "  mnGyoumuKiroku=業務記録簿...          （記録簿に該当します）",
        "mnOptionMenu=ツール(&O)",
        "  AcountSet=アカウント設定(&A)...",
        "  mnOption=オプション(&O)...",
        "  SignRtn=署名登録(&S)...",
        "  SP7=-",
        "  (hidden)TarnQA=よくある質問(&W)",
        "  (hidden)SP8=-",
        "  ManualDisp=マニュアル(&M)",
        "  SP9=-",
        "  Version=バージョン(&V)",
    };
    QCOMPARE(tree, expected);
    // every key, also those of the other engineers' code, is reachable through action()
    for (const QString& key : {"VoucherSave", "DelVoucher", "mnEnd", "mnInput", "SP5", "Version"})
        QVERIFY2(f.form.commands()->action(key), qPrintable(key));
}

void MenuCommandsTest::entriesOpenTheirWindows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    // Each row is a key, the window class it opens and the expected caption. Toolbar and menu keys
    // for the same sheet map to one class. The calculator's empty caption means its title is not
    // compared.
    const QList<std::array<const char*, 3>> rows{
        {"KanSet", "OptionSet", "オプション設定"},
        {"mnOption", "OptionSet", "オプション設定"},
        {"pTorihikiMaster", "M_ArchitectForm", "業者登録"},
        {"mnArchEdit", "M_ArchitectForm", "業者登録"},
        {"ConnectCorp", "M_ConnectCorpForm", "取引先登録"},
        {"pUsetMaster", "M_UserMasterForm", "顧客登録"},
        {"UserEdit", "M_UserMasterForm", "顧客登録"},
        {"btnKentukuNushi", "P_GaiyouForm", "建築主等の概要"},
        {"mnKentukuNushi", "P_GaiyouForm", "建築主等の概要"},
        {"btnShikiChi", "P_ShikichiForm", "建築物及びその敷地に関する事項"},
        {"mnShikiChi", "P_ShikichiForm", "建築物及びその敷地に関する事項"},
        {"btnTatemonoBetu", "P_TatemonoBetuForm", "建築物別概要"},
        {"mnTatemonoBetu", "P_TatemonoBetuForm", "建築物別概要"},
        {"btnKaiBetu", "P_KaibetuForm", "建築物の階別概要"},
        {"mnKaiBetu", "P_KaibetuForm", "建築物の階別概要"},
        {"btnKensaSinsei", "P_KanryouForm", "【検査を申請する建築物等】"},
        {"mnKensaSinsei", "P_KanryouForm", "【検査を申請する建築物等】"},
        {"btnKoujiTodoke", "P_KoujiForm", "工事届"},
        {"mnKoujiTodoke", "P_KoujiForm", "工事届"},
        {"btnBouka", "P_BoukaForm", "防火対象物に関する項目"},
        {"mnBouka", "P_BoukaForm", "防火対象物に関する項目"},
        {"btnInin", "P_IninForm", "委任状"},
        {"mnInin", "P_IninForm", "委任状"},
        {"btnGyoumuNaiyou", "P_GyoumuForm", "業務内容"},
        {"mnGyoumuNaiyou", "P_GyoumuForm", "業務内容"},
        {"btnGyoumuKiroku", "P_KirokuboForm", "業務記録簿"},
        {"mnGyoumuKiroku", "P_KirokuboForm", "業務記録簿"},
        {"mnDM_Print", "DMLabelForm", "DMラベル印刷"},
        {"AcountSet", "MailAddSet", "メールアドレス設定"},
        {"SignRtn", "SignForm", "署名登録"},
        {"CalBtn", "cal1", ""},
        {"Version", "VersionWin", "Version"},
    };
    // Each data row is named after its key, so a failure names the entry.
    for (const auto& r : rows)
        QTest::newRow(r[0]) << QString(r[0]) << QString(r[1]) << QString::fromUtf8(r[2]);
}

void MenuCommandsTest::entriesOpenTheirWindows()
{
    QFETCH(QString, key);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    Fixture f;
    // The project sheets need a loaded project; without one they show only the no-project warning.
    f.loadProject();
    f.app.ctx().project.BuildingCount = 0; // the floor sheet opens without the floor-count check
    // SignPickMode starts at 1 so that the SignRtn entry resetting it to 0 can be seen.
    f.app.ctx().mail.SignPickMode = 1;
    use(f.form, key);
    QWidget* w = openWindow(className);
    QVERIFY2(w, qPrintable(className));
    if (!caption.isEmpty())
        QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->objectName(), className);
    // Exactly one window may be open besides the main window, so an entry that opens two windows
    // fails.
    QCOMPARE(openWindowCount(), 1);
    // No prompt may appear on the way, neither a warning nor a question.
    QCOMPARE(Prompt::asked().size(), 0);
    if (key == "SignRtn")
        QCOMPARE(f.app.ctx().mail.SignPickMode, 0);
    // The building sheet opened from the menu must start with KaisuChkFlg at 0.
    if (className == "P_TatemonoBetuForm")
        QCOMPARE(qobject_cast<P_TatemonoBetuForm*>(w)->KaisuChkFlg, 0);
}

void MenuCommandsTest::secondRequestBringsTheOpenWindowToFront()
{
    Fixture f;
    f.loadProject();
    use(f.form, "btnShikiChi");
    QWidget* first = openWindow("P_ShikichiForm");
    QVERIFY(first);
    // The QPointer becomes null if the window is deleted. This shows that the second request
    // reuses the sheet rather than closing and rebuilding it.
    QPointer<QWidget> guard(first);
    // The second request comes from the menu key, not the toolbar key, yet it must raise the same
    // minimized sheet.
    first->showMinimized();
    f.form.commands()->action("mnShikiChi")->trigger();
    QVERIFY(guard);
    QCOMPARE(openWindow("P_ShikichiForm"), first);
    QVERIFY(!first->isMinimized());

    // a per-building sheet opened at building 2 is told to stay where it is on the next open
    auto* building = WindowRegistry::instance<P_TatemonoBetuForm>(f.app.ctx());
    // A value of 2 is as though the sheet had been opened at building 2.
    building->KaisuChkFlg = 2;
    f.form.commands()->action("mnTatemonoBetu")->trigger();
    QCOMPARE(WindowRegistry::find<P_TatemonoBetuForm>(), building);
    // Opening it again through the menu reuses the same instance and resets the flag to 0.
    QCOMPARE(building->KaisuChkFlg, 0);
}

void MenuCommandsTest::withoutProjectSheetsDoNotOpen_data()
{
    // The twenty keys are the toolbar and menu entries of the ten project sheets.
    QTest::addColumn<QString>("key");
    for (const char* key : {"btnKentukuNushi", "btnShikiChi", "btnTatemonoBetu", "btnKaiBetu",
                            "btnKensaSinsei", "btnKoujiTodoke", "btnBouka", "btnInin",
                            "btnGyoumuNaiyou", "btnGyoumuKiroku", "mnKentukuNushi", "mnShikiChi",
                            "mnTatemonoBetu", "mnKaiBetu", "mnKensaSinsei", "mnKoujiTodoke",
                            "mnBouka", "mnInin", "mnGyoumuNaiyou", "mnGyoumuKiroku"})
        QTest::newRow(key) << QString(key);
}

void MenuCommandsTest::withoutProjectSheetsDoNotOpen()
{
    QFETCH(QString, key);
    // No loadProject call is made, so no project key is set and every sheet entry must refuse.
    Fixture f;
    use(f.form, key);
    QCOMPARE(Prompt::asked().size(), 1);
    const PromptRecord rec = Prompt::last();
    QCOMPARE(rec.text, noProjectText);
    QCOMPARE(rec.title, QStringLiteral("警告"));
    QCOMPARE(rec.style, int(msg::OkOnly));
    QCOMPARE(openWindowCount(), 0);
    // The registry must hold no window either, so no sheet was created hidden.
    QVERIFY(WindowRegistry::openWindows().isEmpty());
}

void MenuCommandsTest::floorCountCheck_data()
{
    QTest::addColumn<int>("buildingCount");
    QTest::addColumn<QStringList>("counts"); // "above/below" per building
    QTest::addColumn<int>("lacking");        // building named in the message, 0 for none
    // Building 1 has both counts and buildings 2 and 3 have none. With three buildings checked,
    // the message names building 2, the first that lacks counts.
    QTest::newRow("buildings 2 and 3 lack both") << 3 << QStringList{"2/1", "/", "/"} << 2;
    // Each building has at least one count, so all three pass. "3/0" shows that a zero counts as
    // set.
    QTest::newRow("one count is enough") << 3 << QStringList{"2/", "/1", "3/0"} << 0;
    // With a count of 1 only building 1 is checked, and it has neither count.
    QTest::newRow("first building") << 1 << QStringList{"/", "1/", "1/"} << 1;
    // With a count of 2, building 3's empty counts lie beyond the check and are ignored.
    QTest::newRow("beyond the count is not checked") << 2 << QStringList{"1/", "1/", "/"} << 0;
}

void MenuCommandsTest::floorCountCheck()
{
    QFETCH(int, buildingCount);
    QFETCH(QStringList, counts);
    QFETCH(int, lacking);
    // The floor sheet's toolbar button and menu entry are both checked, each with a fresh Fixture
    // and project.
    for (const char* key : {"btnKaiBetu", "mnKaiBetu"}) {
        Fixture f;
        f.loadProject();
        f.app.ctx().project.BuildingCount = buildingCount;
        auto& buildings = f.app.ctx().project.record.TatemonoBetuRecords;
        // The three records come from the three TATEMONOBETU rows that addProject stores.
        QCOMPARE(buildings.size(), 3);
        for (int b = 0; b < 3; ++b) {
            // section splits "2/1" into Kai30 "2" and Kai31 "1". "/" gives two empty strings and
            // "2/" leaves Kai31 empty.
            buildings[b].set("Kai30", counts[b].section('/', 0, 0));
            buildings[b].set("Kai31", counts[b].section('/', 1, 1));
        }
        use(f.form, key);
        if (lacking == 0) {
            QCOMPARE(Prompt::asked().size(), 0);
            QVERIFY(openWindow("P_KaibetuForm"));
            // When every building passes, the floor sheet opens and no building sheet is created.
            QVERIFY(!WindowRegistry::find<P_TatemonoBetuForm>());
            continue;
        }
        QCOMPARE(Prompt::asked().size(), 1);
        const PromptRecord rec = Prompt::last();
        // The message begins with the number of the first lacking building, followed by fixed
        // text.
        QCOMPARE(rec.text, QString::number(lacking)
                               + QStringLiteral("棟目の建物別登録で、地上・地下の階数が設定されていません\n\r\n\r"
                                                "【建別】の建物別概要登録を開きます。"));
        QCOMPARE(rec.title, QStringLiteral("登録エラー警告"));
        QCOMPARE(rec.style, int(msg::OkOnly));
        QVERIFY(!WindowRegistry::find<P_KaibetuForm>());
        auto* sheet = WindowRegistry::find<P_TatemonoBetuForm>();
        QVERIFY(sheet && sheet->isVisible());
        // The building sheet is opened and left holding the lacking building's number in
        // KaisuChkFlg.
        QCOMPARE(sheet->KaisuChkFlg, lacking);
    }
}

void MenuCommandsTest::outputKinds_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("kind");
    // The keys are listed in kind order, so row n expects kind n; mnKakunin is 0 and mnKiroku is
    // 11.
    const char* keys[] = {"mnKakunin", "mnGaiyou", "mnKouji", "mnInin", "mnKeikaku", "mnTyukan",
                          "mnKanryou", "mnJokyo", "mnBouka", "mnKanri", "mnDaityou", "mnKiroku"};
    for (int kind = 0; kind < 12; ++kind)
        QTest::newRow(keys[kind]) << QString(keys[kind]) << kind;
    // The SalesMake button's main part runs kind 0, the same as the first entry. An empty entry
    // tells outputKinds to click the button.
    QTest::newRow("SalesMake button") << QString() << 0;
}

void MenuCommandsTest::outputKinds()
{
    QFETCH(QString, entry);
    QFETCH(int, kind);
    Fixture f;
    f.loadProject();
    if (entry.isEmpty())
        clickButton(f.form, "SalesMake");
    else
        f.form.commands()->outputEntry(entry)->trigger();
    // Exactly one output call is expected, with the row's kind.
    QCOMPARE(f.kinds, QList<int>{kind});
    // The cursor is a wait cursor during the call and is removed once it returns.
    QCOMPARE(f.cursors, QList<Qt::CursorShape>{Qt::WaitCursor});
    QVERIFY(!QApplication::overrideCursor());
    // An output opens no window of its own.
    QCOMPARE(openWindowCount(), 0);
}

void MenuCommandsTest::faultIsToldAndTheProgramGoesOn()
{
    Fixture f;
    f.loadProject();
    // The replacement output throws a database error, to check how the command set reports faults.
    f.form.commands()->setOutputCall([](AppContext&, int, QWidget*) {
        throw db::DbError(QStringLiteral("disk I/O error"), QStringLiteral("kakunin.db"));
    });
    f.form.commands()->outputEntry("mnKouji")->trigger();
    // One prompt with the title エラー is shown, and its text carries the database message.
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    QVERIFY(Prompt::last().text.contains(QStringLiteral("disk I/O error")));
    // The wait cursor is removed even though the call threw.
    QVERIFY(!QApplication::overrideCursor());
    // The fault is also written to e-mail.log in the application folder, where the test looks for
    // -310.
    const QString log = QString::fromLocal8Bit(readFile(f.app.path("e-mail.log")));
    QVERIFY2(log.contains(QStringLiteral("-310")), qPrintable(log));
    // The main window stays shown, so the program goes on after the fault.
    QVERIFY(f.form.isVisible());
    // a fault in the program's own words: the box speaks Japanese, the words go to the log
    f.form.commands()->setOutputCall([](AppContext&, int, QWidget*) {
        // A standard library exception has no Japanese message of its own.
        throw std::out_of_range("vector::_M_range_check");
    });
    f.form.commands()->outputEntry("mnKouji")->trigger();
    QCOMPARE(Prompt::asked().size(), 2);
    // For such an exception the box shows a general Japanese sentence, and the exception's own
    // words appear only in the log.
    QCOMPARE(Prompt::last().text, QStringLiteral("処理を続けられませんでした。"));
    QVERIFY(QString::fromLocal8Bit(readFile(f.app.path("e-mail.log"))).contains("vector::_M_range_check"));
    QVERIFY(f.form.isVisible());
}

void MenuCommandsTest::sickHouseChooser()
{
    Fixture f;
    f.loadProject();
    QStringList opened;
    // The sick-house routine is replaced. The replacement checks that the wait cursor is up while
    // it runs and records the path it was given.
    f.form.commands()->setSickHouseCall([&](AppContext&, const QString& path, QWidget*) {
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        opened << path;
    });
    QString step;
    // The hook answers the chooser dialog in the way the current step names, then checks that the
    // dialog has closed.
    WindowRegistry::setModalHook([&](QDialog* d) {
        QCOMPARE(d->objectName(), QStringLiteral("ShicfrmSplash"));
        auto* command1 = d->findChild<QPushButton*>("Command1");
        // Command1 stays disabled until one of the two options is chosen.
        QVERIFY(!command1->isEnabled());
        if (step == "cancel") {
            QTest::mouseClick(d->findChild<QPushButton*>("CloseBtn"), Qt::LeftButton);
        } else if (step == "new") {
            QTest::mouseClick(d->findChild<QRadioButton*>("Option1_0"), Qt::LeftButton);
            QVERIFY(command1->isEnabled());
            QTest::mouseClick(command1, Qt::LeftButton);
        } else if (step == "saved") {
            QTest::mouseClick(d->findChild<QRadioButton*>("Option1_1"), Qt::LeftButton);
            // An empty queued name stands for a cancelled file dialog. The chooser then stays open
            // for another try.
            Prompt::queueFileName(QString()); // the file dialog cancelled: the chooser stays
            QTest::mouseClick(command1, Qt::LeftButton);
            QVERIFY(d->isVisible());
            Prompt::queueFileName("/tmp/SHIC/シックハウス基準001.xlsx");
            QTest::mouseClick(command1, Qt::LeftButton);
        } else {
            d->close(); // the close box answers "NG", as the cancel button does
        }
        QVERIFY(!d->isVisible());
    });
    // Each run sets the step, triggers the sick-house entry and checks that no override cursor is
    // left behind.
    auto run = [&](const QString& s) {
        step = s;
        f.form.commands()->outputEntry("mnShikku")->trigger();
        QVERIFY(!QApplication::overrideCursor());
    };
    run("cancel");
    // A cancel leaves the stored path as "NG", and the routine is not called.
    QCOMPARE(f.form.commands()->SickHouseFilePath(), QStringLiteral("NG"));
    QVERIFY(opened.isEmpty());
    run("closebox");
    QCOMPARE(f.form.commands()->SickHouseFilePath(), QStringLiteral("NG"));
    QVERIFY(opened.isEmpty());
    run("new");
    // "new" calls the routine with an empty path.
    QCOMPARE(opened, QStringList{QString()});
    run("saved");
    // "saved" passes on the file name that the second file dialog returned.
    QCOMPARE(opened.last(), QStringLiteral("/tmp/SHIC/シックハウス基準001.xlsx"));
    // The file dialog was asked twice, both times during the saved step: once cancelled and once
    // answered.
    QCOMPARE(Prompt::askedDialogs().count(QStringLiteral("シックハウスファイルの選択")), 2);
    run("closebox"); // the previous answer is not acted on again
    QCOMPARE(f.form.commands()->SickHouseFilePath(), QStringLiteral("NG"));
    QCOMPARE(opened.size(), 2);
}

void MenuCommandsTest::folderWindow()
{
    Fixture f;
    QString title;
    int mode = -1;
    // The folder window is answered inside the hook. The test records its title and the table mode
    // that is set while it is open.
    WindowRegistry::setModalHook([&](QDialog* d) {
        QCOMPARE(d->objectName(), QStringLiteral("FolderMakeForm"));
        title = d->windowTitle();
        mode = f.app.ctx().customers.FolderTableMode;
        // the user makes a folder in the window
        db::Database("saledata").insert("KentikuNusiFlder", {{"F_ID", 2}, {"Folder", QStringLiteral("新築工事")}});
        // The main window's folder list is not refreshed while the folder window is still open.
        QVERIFY(!fixture::lines(f.form.folderList()).contains(QStringLiteral("新築工事")));
        d->accept();
    });
    f.form.commands()->action("mnFolderMake")->trigger();
    QCOMPARE(title, QStringLiteral("物件フォルダ作成"));
    QCOMPARE(mode, 1);
    // Once the window is accepted, the list is read again and shows the new folder.
    QVERIFY(fixture::lines(f.form.folderList()).contains(QStringLiteral("新築工事")));
}

void MenuCommandsTest::outputReloadsTheProject_data()
{
    // Two flags give four cases: an unsaved edit in the pane, and the database held by another
    // program.
    QTest::addColumn<bool>("paneEdited");
    QTest::addColumn<bool>("held");
    QTest::newRow("nothing unsaved") << false << false;
    QTest::newRow("pane edit kept unsaved") << true << false;
    QTest::newRow("held by another program") << false << true;
    QTest::newRow("held by another program, pane edit kept") << true << true;
}

// The output reads the project again. Where another program holds the database for longer
// than the read waits, nothing is written: the cause is told and the project stays shown.
void MenuCommandsTest::outputReloadsTheProject()
{
    QFETCH(bool, paneEdited);
    QFETCH(bool, held);
    // The test builds its own app, Office and form instead of using Fixture. It needs Office's
    // projects and an output call that records the designer name it reads. Office comes before the
    // form, so the form starts on project a.
    TestApp app;
    fixture::Office office;
    MenuForm form(app.ctx());
    QStringList seen;
    form.commands()->setOutputCall([&](AppContext& ctx, int kind, QWidget*) {
        seen << QStringLiteral("%1:%2").arg(kind).arg(ctx.project.record.GaiyouRecord.text("Name2"));
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(app.ctx().project.CurrentProjectKey.B_ID, office.a);
    QLineEdit* buken = fixture::edit(form, "Buken");
    if (paneEdited) {
        buken->setFocus();
        buken->selectAll();
        typeText(buken, QStringLiteral("山田邸別棟"));
        QVERIFY(fixture::saveButton(form)->isEnabled());
        Prompt::queueAnswer(msg::No); // keep the edit, unsaved
    }
    // the outline sheet saves a new designer after the project was loaded
    db::Database("kakunin").exec("UPDATE GAIYOU SET Name2 = ? WHERE B_ID = ?",
                                 {QStringLiteral("設計　花子"), office.a});
    // The in-memory record still has an empty Name2, so only a fresh read can show the new
    // designer.
    QCOMPARE(app.ctx().project.record.GaiyouRecord.text("Name2"), QString());
    std::optional<WriteLockHolder> other;
    if (held) {
        // Another holder takes an exclusive write lock on the kakunin database and keeps it until
        // `other` is reset.
        other.emplace(db::Database("kakunin").path(), 600000, WriteLockHolder::Hold::Exclusive);
        QVERIFY(other->held());
    }
    form.commands()->outputEntry("mnGaiyou")->trigger();
    if (held) {
        QCOMPARE(seen, QStringList());
        // While the database is held, the prompts are the save question (only when the pane was
        // edited) and then the read failure.
        QCOMPARE(Prompt::asked().size(), paneEdited ? 2 : 1);
        QCOMPARE(Prompt::last().text, QStringLiteral("物件データを読み込めませんでした。\n他のプログラムが使用中です。"));
        // The failed read leaves the shown project as it was, in the record, in the pane and in
        // the loaded key.
        QCOMPARE(app.ctx().project.record.GaiyouRecord.text("Kouji"), QStringLiteral("山田邸新築工事"));
        QCOMPARE(fixture::edit(form, "Kouji")->text(), QStringLiteral("山田邸新築工事"));
        QCOMPARE(form.loadedProjectKey(), office.a);
    } else {
        QCOMPARE(seen, QStringList{QStringLiteral("1:設計　花子")});
    }
    // In all four cases the current project key is still project a.
    QCOMPARE(app.ctx().project.CurrentProjectKey.B_ID, office.a);
    if (paneEdited) {
        QCOMPARE(Prompt::asked().first().title, QStringLiteral("登録確認"));
        // the pane keeps its edit, still unsaved, against the values it was loaded with
        QCOMPARE(buken->text(), QStringLiteral("山田邸別棟"));
        QVERIFY(fixture::saveButton(form)->isEnabled());
        // LoadedPaneValues keeps the value loaded from the database, not the typed edit.
        QCOMPARE(app.ctx().project.LoadedPaneValues.text("Buken"), QStringLiteral("山田邸"));
    }
    if (!held)
        return;
    // once the other program lets go the output reads the project and writes it
    other.reset();
    // The pane is still edited, so the save question comes again and is declined again.
    if (paneEdited)
        Prompt::queueAnswer(msg::No);
    form.commands()->outputEntry("mnGaiyou")->trigger();
    // seen has exactly one entry, so the call while held wrote nothing and the retry wrote once.
    QCOMPARE(seen, QStringList{QStringLiteral("1:設計　花子")});
}

void MenuCommandsTest::projectButtonsRunTheProjectRoutines()
{
    TestApp app;
    fixture::Office office;
    MenuForm form(app.ctx());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Counts all GAIYOU rows, one per project.
    auto projects = [] {
        return db::Database("kakunin").selectOne("SELECT COUNT(*) AS n FROM GAIYOU")->num("n");
    };
    const qint64 before = projects();

    // NewVoucher stores one new project row.
    clickButton(form, "NewVoucher");
    QCOMPARE(projects(), before + 1);

    QLineEdit* kouji = fixture::edit(form, "Kouji");
    kouji->setFocus();
    kouji->selectAll();
    typeText(kouji, QStringLiteral("田中邸増築工事"));
    QVERIFY(form.commands()->action("VoucherSave")->isEnabled());
    // The shown project's key is taken before saving, to read its row back afterwards.
    const qint64 shown = app.ctx().project.CurrentProjectKey.B_ID;
    clickButton(form, "VoucherSave");
    QCOMPARE(db::Database("kakunin").selectOne("SELECT Kouji FROM GAIYOU WHERE B_ID = ?", {shown})->text("Kouji"),
             QStringLiteral("田中邸増築工事"));

    // The prompt log is cleared so that last() is the delete question.
    Prompt::reset();
    // The queued No declines the deletion, so the project count must stay as it was.
    Prompt::queueAnswer(msg::No);
    clickButton(form, "DelVoucher");
    QVERIFY(Prompt::last().text.endsWith(QStringLiteral("件の別件を削除します。　よろしいですか？")));
    QCOMPARE(projects(), before + 1);
}

void MenuCommandsTest::endEntriesCloseTheProgram_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("toolbar") << "EndBtn";
    QTest::newRow("menu") << "mnEnd";
}

void MenuCommandsTest::endEntriesCloseTheProgram()
{
    QFETCH(QString, key);
    Fixture f;
    use(f.form, key);
    // Both end entries hide the main window.
    QVERIFY(!f.form.isVisible());
}

void MenuCommandsTest::tabHelp_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    // The page is the help form's path with backslashes, and the title is the HTML document's
    // title.
    QTest::newRow("物件情報") << 0 << "\\MANUAL\\main.html" << QStringLiteral("物件情報");
    QTest::newRow("スケジュール") << 1 << "\\MANUAL\\scajule.html" << QStringLiteral("スケジュール");
    QTest::newRow("写真フォルダ") << 2 << "\\MANUAL\\photo.html" << QStringLiteral("写真フォルダ");
}

void MenuCommandsTest::tabHelp()
{
    QFETCH(int, tab);
    QFETCH(QString, page);
    QFETCH(QString, title);
    Fixture f;
    // The manual is copied so that the help pages exist in the application folder.
    copyManual(f.app.folder());
    f.form.tabs()->setCurrentIndex(tab);
    QString shown, docTitle, caption;
    // The hook reads the help form's caption, page and document title, then clicks its NextBtn.
    WindowRegistry::setModalHook([&](QDialog* d) {
        auto* help = qobject_cast<HelpForm*>(d);
        QVERIFY(help);
        caption = help->windowTitle();
        shown = help->page();
        docTitle = help->findChild<QTextBrowser*>("Doc1")->documentTitle();
        QTest::mouseClick(help->findChild<QPushButton*>("NextBtn"), Qt::LeftButton);
    });
    // The help button shows the page that belongs to the current tab.
    clickButton(f.form, "mnHelp");
    QCOMPARE(caption, QStringLiteral("HELP"));
    QCOMPARE(shown, page);
    QCOMPARE(docTitle, title);
}

void MenuCommandsTest::customerMasterClearsUnsavedFlag()
{
    for (const char* key : {"UserEdit", "pUsetMaster"}) {
        Fixture f;
        QAction* save = f.form.commands()->action("VoucherSave");
        // Save is forced on, as though the pane had an unsaved edit.
        save->setEnabled(true);
        use(f.form, key);
        QVERIFY(openWindow("M_UserMasterForm"));
        // Opening the customer master turns the save button off.
        QVERIFY(!save->isEnabled());
    }
}

void MenuCommandsTest::manualAndQuestions()
{
    Fixture f;
    QList<QUrl> urls;
    // The desktop opener is replaced. It records each URL and reports success.
    SetDesktopOpener([&](const QUrl& u) {
        urls << u;
        return true;
    });
    // no manual in the application folder: nothing is opened, nothing is said
    f.form.commands()->action("ManualDisp")->trigger();
    QVERIFY(urls.isEmpty());
    copyManual(f.app.folder());
    f.form.commands()->action("ManualDisp")->trigger();
    QCOMPARE(urls.size(), 1);
    // The manual entry opens index.html from the application folder as a local file.
    QCOMPARE(urls[0].toLocalFile(), QDir(f.app.folder()).filePath("MANUAL/index.html"));
    f.form.commands()->action("TarnQA")->trigger();
    QCOMPARE(urls.size(), 2);
    // TarnQA opens the fixed address that questionsUrl() returns, even though the menu hides the
    // entry.
    QCOMPARE(urls[1], QUrl(MenuCommands::questionsUrl()));
    QCOMPARE(Prompt::asked().size(), 0);
    f.form.commands()->action("mnMelMaga")->trigger(); // does nothing
    QCOMPARE(urls.size(), 2);
    QCOMPARE(openWindowCount(), 0);
    // An empty function is passed back, so later tests no longer call this lambda, which refers to
    // this test's local list.
    SetDesktopOpener({});
}

void MenuCommandsTest::manualWithoutABrowser_data()
{
    QTest::addColumn<bool>("openerEnds"); // the desktop's opener starts, then finds no program
    QTest::newRow("the opener finds no program") << true;
    QTest::newRow("the hand-over is refused") << false;
}

void MenuCommandsTest::manualWithoutABrowser()
{
    QFETCH(bool, openerEnds);
    Fixture f;
    copyManual(f.app.folder());
    // The temporary folder holds a failing opener script and is removed when the test ends.
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    if (openerEnds) {
        // the desktop's opener of a machine without a web browser
        writeFile(bin.filePath("xdg-open"), "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        // The owner needs execute permission, or the script cannot be run at all.
        QVERIFY(QFile::setPermissions(bin.filePath("xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    } else {
        // Here the hand-over itself is refused: the opener returns false at once.
        SetDesktopOpener([](const QUrl&) { return false; });
    }
    QString shown, docTitle;
    WindowRegistry::setModalHook([&](QDialog* d) {
        auto* help = qobject_cast<HelpForm*>(d);
        QVERIFY(help);
        shown = help->page();
        docTitle = help->findChild<QTextBrowser*>("Doc1")->documentTitle();
        d->close();
    });
    f.form.commands()->action("ManualDisp")->trigger();
    // The fallback may come only after the opener's process ends, so the test polls for up to
    // 20000 ms until the help page is shown.
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
    // PATH and the opener are restored before the comparisons, because a failing QCOMPARE returns
    // at once and would leave them changed.
    qputenv("PATH", path);
    SetDesktopOpener({});
    // Exactly one error prompt is shown before the manual falls back to the program's own viewer.
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text,
             QStringLiteral("インターネットエクスプローラーが存在しません。　システムを確認してください。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    // then the manual in the program's own viewer
    QCOMPARE(shown, QStringLiteral("\\MANUAL\\index.html"));
    QVERIFY(!docTitle.isEmpty());
}

void MenuCommandsTest::versionBox()
{
    Fixture f;
    f.form.commands()->action("Version")->trigger();
    QWidget* box = openWindow("VersionWin");
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Version"));
    // All label texts are joined with "|" so that each expected fragment can be found in any
    // label.
    const QString texts = [&] {
        QStringList all;
        for (QLabel* l : box->findChildren<QLabel*>())
            all << l->text();
        return all.join('|');
    }();
    // Each fragment must appear somewhere among the version box's labels.
    for (const char* t : {"バージョン情報", "ミルテア", "Ver.", "2005/08/20 0:00"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    // The version number sits in the box's line edit, not in a label.
    QCOMPARE(box->findChild<QLineEdit*>()->text(), QStringLiteral("1.10a"));
    // the product name in ＭＳ Ｐゴシック, here its proportional Gothic stand-in
    QCOMPARE(QFontInfo(box->findChild<QLabel*>("ProductLabel")->font()).family(),
             QStringLiteral("IPAPGothic"));
    // The picture label must carry a pixmap that is not empty.
    QVERIFY(!box->findChild<QLabel*>("Picture1")->pixmap().isNull());
    // The close button must take the version box off the screen.
    QTest::mouseClick(box->findChild<QPushButton*>("Close_Btn"), Qt::LeftButton);
    QVERIFY(!openWindow("VersionWin"));
}

// QTEST_MAIN creates the QApplication that the widgets need and runs every private slot in the
// order declared.
QTEST_MAIN(MenuCommandsTest)
#include "tst_menucommands.moc"
