/*
 * Builds the main window's toolbar and menu bar from the static tables below, and sends each
 * click, by its key, to the main window's project commands, to windows opened through
 * WindowRegistry, or to the output routines. Every action is kept by key: toolbar and menu-bar
 * actions in m_actions, and the output drop-down's entries in m_outputEntries, which action() and
 * outputEntry() look up. Toolbar, drop-down and menu clicks all run inside guarded(), which logs
 * and reports exceptions instead of letting them leave the slot. Data-input sheets open only after
 * ConfirmProjectExists finds a loaded project. The output and sick-house routines are held as
 * replaceable function objects.
 */
#include "mainwindow/menucommands.h"

#include "app/appcontext.h"
#include "platform/browser.h"
#include "app/common.h"
#include "app/pause.h"
#include "platform/errorlog.h"
#include "manual/helpform.h"
#include "platform/printer.h"
#include "customers/foldermakeform.h"
#include "customers/m_usermasterform.h"
#include "labels/dmlabelform.h"
#include "mail/mailaddset.h"
#include "mail/signform.h"
#include "calculator/cal1.h"
#include "mainwindow/menuform.h"
#include "app/versionwin.h"
#include "masters/m_architectform.h"
#include "masters/m_connectcorpform.h"
#include "options/optionset.h"
#include "output/outputapplication.h"
#include "output/shicfrmsplash.h"
#include "output/sickhouse.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "sheets/floor/p_kaibetuform.h"
#include "sheets/building/p_tatemonobetuform.h"
#include "sheets/business/p_gyoumuform.h"
#include "sheets/construction/p_koujiform.h"
#include "sheets/fireprevention/p_boukaform.h"
#include "sheets/attorney/p_ininform.h"
#include "sheets/inspection/p_kanryouform.h"
#include "sheets/recordbook/p_kirokuboform.h"
#include "sheets/outline/p_gaiyouform.h"
#include "sheets/site/p_shikichiform.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// The output kinds of the drop-down, in order: text, key; the kind is the index.
struct OutputKind {
    // Object name of the drop-down entry and its key in m_outputEntries.
    const char* key;
    // Caption, and also what Toolbar1_ButtonMenuClick compares against, so no two captions may be
    // equal.
    const char* text;
};
// The position is the kind passed to OutputApplicationWorkbook: for example, "工事届" is index 2, and
// the plain button click outputs index 0. Reordering the entries changes what each one outputs.
const OutputKind outputKinds[] = {
    {"mnKakunin", "確認申請"}, {"mnGaiyou", "概要書"},   {"mnKouji", "工事届"},
    {"mnInin", "委任状"},      {"mnKeikaku", "計画変更"}, {"mnTyukan", "中間申請"},
    {"mnKanryou", "完了申請"}, {"mnJokyo", "除去届"},     {"mnBouka", "防火対象物"},
    {"mnKanri", "監理報告"},   {"mnDaityou", "台帳"},     {"mnKiroku", "記録"},
};
// Compared by its text after every output kind, so it must not equal any caption in outputKinds.
const char* const sickHouseText = "シックハウスExcel";

// The toolbar's sheet buttons and the menu items that open the same sheets.
const QHash<QString, QString>& sheetButtons()
{
    // Toolbar key to menu-item key: a sheet button runs the same m_menuHandlers entry as its menu
    // item, through MenuItemClick.
    static const QHash<QString, QString> map{
        {"btnKentukuNushi", "mnKentukuNushi"}, {"btnShikiChi", "mnShikiChi"},
        {"btnTatemonoBetu", "mnTatemonoBetu"}, {"btnKaiBetu", "mnKaiBetu"},
        {"btnKensaSinsei", "mnKensaSinsei"},   {"btnKoujiTodoke", "mnKoujiTodoke"},
        {"btnBouka", "mnBouka"},               {"btnInin", "mnInin"},
        {"btnGyoumuNaiyou", "mnGyoumuNaiyou"}, {"btnGyoumuKiroku", "mnGyoumuKiroku"},
    };
    return map;
}

// The menu bar: each top menu with its items in order ("-" is a separator line). The
// captions of the input menu are padded so that the page references line up.
struct MenuItem {
    const char* key;
    const char* caption;
    // A hidden item is still created, stored and connected; it only does not show.
    bool visible = true;
};
struct TopMenu {
    const char* key;
    const char* caption;
    // Items in menu order; the caption "-" makes a separator instead of an entry.
    std::initializer_list<MenuItem> items;
};
// Each key becomes the action's object name and its m_actions key, and must match a key in
// m_menuHandlers for the item to do anything. A key equal to a toolbar key would replace that
// toolbar action in m_actions, because QHash::insert overwrites.
const TopMenu menuTree[] = {
    {"mnFile", "ファイル(&F)",
     {{"mnFolderMake", "フォルダﾞ作成(&N)"},
      {"SP1", "-"},
      {"mnMelMaga", "メルマガ発行(&M)", false},
      {"SP2", "-", false},
      {"mnDM_Print", "DMラベル印刷(&P)"},
      {"SP3", "-"},
      {"mnEnd", "終了(&X)"}}},
    {"mnMaster", "マスター登録(&M)",
     {{"mnArchEdit", "業者登録"},
      {"SP4", "-"},
      {"ConnectCorp", "取引先登録(&T)..."},
      {"UserEdit", "顧客登録(&U)..."}}},
    {"mnInput", "データ入力(&I)",
     {{"mnKentukuNushi", "建築主等の概要...    （第１、２面に該当します）"},
      {"mnShikiChi", "建築物及び敷地...    （第３面に該当します）"},
      {"mnTatemonoBetu", "建築物別概要...       （第４面に該当します）"},
      {"mnKaiBetu", "建築物の階別概要... （第５面に該当します）"},
      {"SP5", "-"},
      {"mnKensaSinsei", "中間・完了検査申請...（第３面に該当します）"},
      {"mnKoujiTodoke", "建築工事届....          （第４面、２面に該当します）"},
      {"mnBouka", "防火対象物....          （防火対象物に該当します）"},
      {"SP6", "-"},
      {"mnInin", "委任状...                （委任状に該当します）"},
      {"mnGyoumuNaiyou", "業務内容...             （業務台帳に該当します）"},
      {"mnGyoumuKiroku", "業務記録簿...          （記録簿に該当します）"}}},
    {"mnOptionMenu", "ツール(&O)",
     {{"AcountSet", "アカウント設定(&A)..."},
      {"mnOption", "オプション(&O)..."},
      {"SignRtn", "署名登録(&S)..."},
      {"SP7", "-"},
      {"TarnQA", "よくある質問(&W)", false},
      {"SP8", "-", false},
      {"ManualDisp", "マニュアル(&M)"},
      {"SP9", "-"},
      {"Version", "バージョン(&V)"}}},
};

// The toolbar, button by button (a null key is a separator): key, tool tip, and the sign
// and colour group of its picture.
enum class Tint { Project, Remove, Settings, Master, Sheet, Output, Tool };
struct ToolButton {
    // A null key makes a separator; its other fields are unused.
    const char* key;
    const char* toolTip;
    // Short sign drawn on the tile; one character is drawn larger than two.
    const char* glyph;
    Tint tint;
};
// Toolbar order, left to right; the SalesMake entry also triggers the building of the output
// drop-down right after it is added.
const ToolButton toolButtons[] = {
    {"NewVoucher", "新しい物件を追加作成します。", "新", Tint::Project},
    {"DelVoucher", "現在表示されている物件を削除します。", "削", Tint::Remove},
    {"VoucherSave", "現在表示物件の内容変更を更新します。", "保", Tint::Project},
    {nullptr, nullptr, nullptr, Tint::Tool},
    {"KanSet", "システム環境を設定します。", "設", Tint::Settings},
    {"pTorihikiMaster", "業者登録画面を表示します。", "業", Tint::Master},
    {"pUsetMaster", "顧客登録画面を表示します。", "顧", Tint::Master},
    {nullptr, nullptr, nullptr, Tint::Tool},
    {"btnKentukuNushi", "建築主等の概要の登録を行います。（第１、２面に該当します）", "主", Tint::Sheet},
    {"btnShikiChi", "建築物及び敷地の登録を行います。（第３面に該当します）", "敷", Tint::Sheet},
    {"btnTatemonoBetu", "建築物別概要の登録を行います。（第４面に該当します）", "棟", Tint::Sheet},
    {"btnKaiBetu", "建築物の階別概要の登録を行います。（第５面に該当します）", "階", Tint::Sheet},
    {"btnKensaSinsei", "中間・完了検査申請の登録を行います。（第３面に該当します）", "検", Tint::Sheet},
    {"btnKoujiTodoke", "建築工事届の登録を行います。（第４面、２面に該当します）", "工", Tint::Sheet},
    {"btnBouka", "防火対象物の登録を行います。（防火対象物に該当します）", "防", Tint::Sheet},
    {"btnInin", "委任状の登録を行います。（委任状に該当します）", "委", Tint::Sheet},
    {"btnGyoumuNaiyou", "業務内容の登録を行います。（業務台帳に該当します）", "務", Tint::Sheet},
    {"btnGyoumuKiroku", "業務記録簿の登録を行います。（記録簿に該当します）", "記", Tint::Sheet},
    {nullptr, nullptr, nullptr, Tint::Tool},
    {"SalesMake", "Ｅｘｃｅｌシートの確認申請書類を作成します。", "XL", Tint::Output},
    {"CalBtn", "電卓を表示します。", "電", Tint::Tool},
    {nullptr, nullptr, nullptr, Tint::Tool},
    {"EndBtn", "システムを終了します。", "終", Tint::Remove},
    {nullptr, nullptr, nullptr, Tint::Tool},
    {"mnHelp", "ヘルプ画面を表示します。", "?", Tint::Tool},
};

// Fixed colour per group; Tool and any value outside the enum fall through to the orange below.
QColor tintColour(Tint t)
{
    switch (t) {
    case Tint::Project: return QColor(46, 125, 50);
    case Tint::Remove: return QColor(170, 40, 40);
    case Tint::Settings: return QColor(96, 96, 110);
    case Tint::Master: return QColor(0, 121, 107);
    case Tint::Sheet: return QColor(30, 90, 160);
    case Tint::Output: return QColor(33, 115, 70);
    case Tint::Tool: break;
    }
    return QColor(200, 110, 20);
}

// A toolbar picture: a rounded tile in the button's colour with a short sign on it.
QIcon tileIcon(const QString& glyph, const QColor& colour)
{
    // Drawn at 32 px; the toolbar shows icons at 24 px, so QIcon scales the image down.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    // Inset by 1.5 px so the outline stroke stays inside the 32 px image.
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    // The second argument 0 goes to JapaneseFont as given; the size is set separately below.
    QFont f = JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 0);
    f.setBold(true);
    // Two-character signs such as "XL" get 13 px so they fit the tile; single signs get 19 px.
    f.setPixelSize(glyph.size() > 1 ? 13 : 19);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, glyph);
    return QIcon(pm);
}


} // namespace

// Parented to the form, which therefore owns this object. The toolbar is built before the menu
// bar, so VoucherSave already exists in m_actions when the UserEdit handler looks it up.
MenuCommands::MenuCommands(AppContext& context, MenuForm* form)
    : QObject(form), m_ctx(context), m_form(form)
{
    // Default routines; setOutputCall and setSickHouseCall can replace them.
    m_outputCall = [](AppContext& ctx, int kind, QWidget* parent) { OutputApplication(ctx, kind, parent); };
    m_sickHouseCall = [](AppContext& ctx, const QString& path, QWidget* parent) {
        OpenSickHouseWorkbook(ctx, path, parent);
    };
    buildToolbar();
    buildMenuBar();
}

// ---------------------------------------------------------------------------------------
// Toolbar

void MenuCommands::addButton(const QString& key, const QString& toolTip, const QString& glyph,
                             const QColor& colour)
{
    // Empty text: the button shows only its tile.
    QAction* a = m_toolbar->addAction(tileIcon(glyph, colour), QString());
    a->setObjectName(key);
    a->setToolTip(toolTip);
    a->setIconText(QString());
    // The key is captured by value, so each button carries its own key into Toolbar1_ButtonClick.
    connect(a, &QAction::triggered, this, [this, key] { guarded([&] { Toolbar1_ButtonClick(key); }); });
    m_actions.insert(key, a);
}

void MenuCommands::buildToolbar()
{
    m_toolbar = new QToolBar(m_form);
    m_toolbar->setObjectName("Toolbar1");
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // the toolbar always stands: a right click on it offers no entry that hides it
    m_toolbar->toggleViewAction()->setVisible(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setIconSize(QSize(24, 24));
    m_form->addToolBar(m_toolbar);

    for (const ToolButton& b : toolButtons) {
        if (!b.key) {
            m_toolbar->addSeparator();
            continue;
        }
        addButton(b.key, QString::fromUtf8(b.toolTip), QString::fromUtf8(b.glyph), tintColour(b.tint));
        // The drop-down is attached to the SalesMake action, so it is built right after that
        // action enters m_actions.
        if (qstrcmp(b.key, "SalesMake") == 0)
            buildOutputMenu();
    }
    // Saving starts disabled: nothing has been edited yet.
    m_actions.value("VoucherSave")->setEnabled(false);
}

// Builds the SalesMake drop-down. Its entries go into m_outputEntries, not m_actions, so its
// separator key "SP1" does not clash with the menu bar's "SP1".
void MenuCommands::buildOutputMenu()
{
    QAction* salesMake = m_actions.value("SalesMake");
    m_outputMenu = new QMenu(m_form);
    m_outputMenu->setObjectName("SalesMakeMenu");
    for (const OutputKind& k : outputKinds) {
        QAction* a = m_outputMenu->addAction(QString::fromUtf8(k.text));
        a->setObjectName(k.key);
        m_outputEntries.insert(k.key, a);
    }
    QAction* sep = m_outputMenu->addSeparator();
    sep->setObjectName("SP1");
    m_outputEntries.insert("SP1", sep);
    QAction* shikku = m_outputMenu->addAction(QString::fromUtf8(sickHouseText));
    shikku->setObjectName("mnShikku");
    m_outputEntries.insert("mnShikku", shikku);
    // One connection serves the whole drop-down; dispatch goes by the entry's caption, not its
    // object name.
    connect(m_outputMenu, &QMenu::triggered, this,
            [this](QAction* a) { guarded([&] { Toolbar1_ButtonMenuClick(a->text()); }); });

    // A click on the button itself outputs the application form; its arrow opens the list.
    salesMake->setMenu(m_outputMenu);
    if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(salesMake))) {
        button->setObjectName("SalesMakeButton");
        // The main part of the button triggers SalesMake itself (kind 0); the arrow opens the
        // list.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

QAction* MenuCommands::action(const QString& key) const
{
    return m_actions.value(key);
}

QAction* MenuCommands::outputEntry(const QString& key) const
{
    return m_outputEntries.value(key);
}

void MenuCommands::Toolbar1_ButtonClick(const QString& key)
{
    // Dispatch by key; a key that matches no branch does nothing.
    if (key == QLatin1String("NewVoucher"))
        m_form->NewProject();
    else if (key == QLatin1String("DelVoucher"))
        m_form->DeleteProjects();
    else if (key == QLatin1String("VoucherSave"))
        m_form->SaveProject();
    else if (key == QLatin1String("KanSet"))
        WindowRegistry::show<OptionSet>(m_ctx);
    else if (key == QLatin1String("pTorihikiMaster"))
        MenuItemClick("mnArchEdit");
    else if (key == QLatin1String("pUsetMaster"))
        MenuItemClick("UserEdit");
    else if (sheetButtons().contains(key))
        MenuItemClick(sheetButtons().value(key)); // asks ConfirmProjectExists itself
    else if (key == QLatin1String("SalesMake"))
        OutputApplicationWorkbook(0);
    else if (key == QLatin1String("CalBtn"))
        WindowRegistry::show<cal1>(m_ctx);
    else if (key == QLatin1String("EndBtn"))
        m_form->ExitApplication();
    else if (key == QLatin1String("mnHelp"))
        ShowTabHelp();
}

void MenuCommands::Toolbar1_ButtonMenuClick(const QString& text)
{
    // Linear search over the captions; text that matches nothing, and the separator, leaves the
    // loop and falls through to the sick-house check.
    for (int kind = 0; kind < int(std::size(outputKinds)); ++kind) {
        if (text == QString::fromUtf8(outputKinds[kind].text)) {
            OutputApplicationWorkbook(kind);
            return;
        }
    }
    if (text == QString::fromUtf8(sickHouseText))
        openSickHouseWorkbook();
}

void MenuCommands::openSickHouseWorkbook()
{
    // The chooser runs modally and receives m_sickHouseFilePath; after it closes, the value "NG"
    // stops the output.
    ShicfrmSplash chooser(m_ctx, m_sickHouseFilePath, m_form);
    WindowRegistry::runModal(&chooser);
    if (m_sickHouseFilePath == QLatin1String("NG"))
        return;
    // The busy pointer stays up until the routine returns, because the guard lives to the end of
    // scope.
    BusyPointer busy;
    m_sickHouseCall(m_ctx, m_sickHouseFilePath, m_form);
}

void MenuCommands::OutputApplicationWorkbook(int kind)
{
    BusyPointer busy;
    // The output must see what the sheets have saved: load the shown project again (after
    // the question about unsaved edits of the main window).
    // Answered No, the click keeps the pane's edits and loads nothing: the stored rows are
    // read all the same, keeping the pane's baseline for its later save. A project that
    // cannot be read (told with its cause) writes nothing: the project held may be older
    // than what the sheets saved.
    const qint64 key = m_ctx.project.CurrentProjectKey.B_ID;
    // KeepEdits: a No answer keeps the pane's edits and returns NotLoaded, and the stored rows are
    // then read directly below.
    const MenuForm::Pick pick = m_form->UserListView_Click(MenuForm::OnNo::KeepEdits);
    if (pick == MenuForm::Pick::Unreadable)
        return;
    if (pick == MenuForm::Pick::NotLoaded && key != 0) {
        // The reload replaces LoadedPaneValues; the copy is put back so that a later save still
        // compares against the values the pane was loaded with.
        const db::Record asLoaded = m_ctx.project.LoadedPaneValues;
        // A non-zero result is a failed read: nothing is written.
        if (LoadProjectRecord(m_ctx.project, key, m_form) != 0)
            return;
        m_ctx.project.LoadedPaneValues = asLoaded;
    }
    m_outputCall(m_ctx, kind, m_form);
    // written and shown: a second click of the button that waited meanwhile writes nothing
    DropWaitingInput(m_form);
}

// Returns true only when a project is loaded. Otherwise it shows one warning and returns false:
// the unread text where a read failed, or the plain "no project" message.
bool MenuCommands::ConfirmProjectExists()
{
    if (m_ctx.project.loaded())
        return true;
    // The project on the main window's chosen line (or the list itself) could not be read:
    // the office is not sent to make a project that exists.
    if (const QString unread = m_form->unreadProjectText(); !unread.isEmpty()) {
        Prompt::message(m_form, unread, msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
        return false;
    }
    Prompt::message(m_form,
                    QStringLiteral("物件登録が行われていません、別件の新規作成を行ってください。"),
                    msg::OkOnly, QStringLiteral("警告"));
    return false;
}

void MenuCommands::ShowTabHelp()
{
    // Indexed by the main window's tab: 0 is the main page, 1 the schedule page, 2 the photo page.
    static const char* const pages[] = {"\\MANUAL\\main.html", "\\MANUAL\\scajule.html",
                                        "\\MANUAL\\photo.html"};
    const int page = m_form->tabs() ? m_form->tabs()->currentIndex() : 0;
    // A tab index outside 0 to 2, including -1 for a tab widget with no pages, shows no help; with
    // no tab widget at all, page 0 is used.
    if (page < 0 || page >= int(std::size(pages)))
        return;
    ShowManualPage(m_ctx, QString::fromLatin1(pages[page]), m_form);
}

// Address opened by the hidden TarnQA item.
QString MenuCommands::questionsUrl()
{
    return QStringLiteral("https://www.example.com/miltea/faq.html");
}

// Replaces the routine OutputApplicationWorkbook calls once the project has been reloaded.
void MenuCommands::setOutputCall(OutputCall call)
{
    m_outputCall = std::move(call);
}

void MenuCommands::setSickHouseCall(SickHouseCall call)
{
    m_sickHouseCall = std::move(call);
}

// ---------------------------------------------------------------------------------------
// Menu bar

QAction* MenuCommands::addMenuItem(QMenu* menu, const QString& key, const QString& caption,
                                   bool visible)
{
    // The caption "-" makes a separator; its key is still stored.
    QAction* a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    a->setObjectName(key);
    a->setVisible(visible);
    // Separators get no click handler.
    if (!a->isSeparator())
        connect(a, &QAction::triggered, this, [this, key] { guarded([&] { MenuItemClick(key); }); });
    // Stored even when hidden, so action(key) finds every menu entry.
    m_actions.insert(key, a);
    return a;
}

void MenuCommands::buildMenuBar()
{
    QMenuBar* bar = m_form->menuBar();
    auto topMenu = [&](const QString& key, const QString& caption) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(key);
        // The menu's own action is stored under the menu's key, so action("mnFile") returns the
        // top-level entry.
        menu->menuAction()->setObjectName(key);
        m_actions.insert(key, menu->menuAction());
        return menu;
    };

    for (const TopMenu& top : menuTree) {
        QMenu* menu = topMenu(top.key, QString::fromUtf8(top.caption));
        for (const MenuItem& item : top.items)
            addMenuItem(menu, item.key, QString::fromUtf8(item.caption), item.visible);
    }

    // Each handler is keyed by its item key. mnMelMaga has an empty handler, and separators and
    // top menus have none, so clicking them does nothing.
    m_menuHandlers = {
        {"mnFolderMake",
         [this] {
             m_ctx.customers.FolderTableMode = 1;
             FolderMakeForm folders(m_ctx, m_form);
             folders.setWindowTitle(QStringLiteral("物件フォルダ作成"));
             // runModal returns only after the dialog closes, so the relist below sees every
             // folder change.
             WindowRegistry::runModal(&folders);
             // The folders may have changed: list them and their projects again.
             m_form->RebuildFolderLists();
         }},
        {"mnMelMaga", [] {}},
        {"mnDM_Print", [this] { WindowRegistry::show<DMLabelForm>(m_ctx); }},
        {"mnEnd", [this] { m_form->ExitApplication(); }},
        {"mnArchEdit", [this] { WindowRegistry::show<M_ArchitectForm>(m_ctx); }},
        {"ConnectCorp", [this] { WindowRegistry::show<M_ConnectCorpForm>(m_ctx); }},
        {"UserEdit",
         [this] {
             WindowRegistry::show<M_UserMasterForm>(m_ctx);
             // The customer master refills the shared list rows: the shown project's
             // unsaved edits are not asked about when another project is clicked.
             m_actions.value("VoucherSave")->setEnabled(false);
         }},
        {"mnKentukuNushi", [this] { showSheet<P_GaiyouForm>(); }},
        {"mnShikiChi", [this] { showSheet<P_ShikichiForm>(); }},
        {"mnTatemonoBetu",
         [this] {
             if (!ConfirmProjectExists())
                 return;
             auto* sheet = WindowRegistry::instance<P_TatemonoBetuForm>(m_ctx);
             // 0 here; openFloorSheet passes the number of the building whose floor counts are
             // missing.
             sheet->KaisuChkFlg = 0;
             WindowRegistry::bringToFront(sheet);
         }},
        {"mnKaiBetu", [this] { openFloorSheet(); }},
        {"mnKensaSinsei", [this] { showSheet<P_KanryouForm>(); }},
        {"mnKoujiTodoke", [this] { showSheet<P_KoujiForm>(); }},
        {"mnBouka", [this] { showSheet<P_BoukaForm>(); }},
        {"mnInin", [this] { showSheet<P_IninForm>(); }},
        {"mnGyoumuNaiyou", [this] { showSheet<P_GyoumuForm>(); }},
        {"mnGyoumuKiroku", [this] { showSheet<P_KirokuboForm>(); }},
        {"AcountSet",
         [this] {
             WindowRegistry::show<MailAddSet>(m_ctx);
         }},
        {"mnOption", [this] { WindowRegistry::show<OptionSet>(m_ctx); }},
        {"SignRtn",
         [this] {
             m_ctx.mail.SignPickMode = 0;
             WindowRegistry::show<SignForm>(m_ctx);
         }},
        {"TarnQA", [this] { OpenUrlInBrowser(questionsUrl(), m_form); }},
        // Where the desktop has no browser, the manual shows in the program's own viewer.
        {"ManualDisp",
         [this] {
             // The lambda runs only when no browser takes the file; the manual then opens in the
             // program's own viewer.
             OpenFileInBrowserHeard(AppPath("MANUAL/index.html"), m_form, [this] {
                 ShowManualPage(m_ctx, QStringLiteral("\\MANUAL\\index.html"), m_form);
             });
         }},
        {"Version", [this] { WindowRegistry::show<VersionWin>(m_ctx); }},
    };
}

void MenuCommands::guarded(const std::function<void()>& work)
{
    // A DbError is caught first and shown with its own message. Any other std::exception gets the
    // generic text plus FaultCauseText's cause when that is not empty. Exceptions not derived from
    // std::exception are not caught here.
    try {
        work();
    } catch (const db::DbError& e) {
        LogError(MenuCommandError, e.logText());
        Prompt::message(m_form, QStringLiteral("データベースを読み書きできませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
    } catch (const std::exception& e) {
        LogError(MenuCommandError, QString::fromLocal8Bit(e.what()));
        const QString cause = FaultCauseText(e);
        Prompt::message(m_form,
                        QStringLiteral("処理を続けられませんでした。") + (cause.isEmpty() ? QString() : QLatin1Char('\n') + cause),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
    }
}

void MenuCommands::MenuItemClick(const QString& item)
{
    // An unknown key yields an empty function, which tests false, so nothing runs.
    if (const auto handler = m_menuHandlers.value(item))
        handler();
}

// A sheet edits the rows of the loaded project: with none loaded it does not open.
template <class W>
void MenuCommands::showSheet()
{
    // A failed check has already shown its warning.
    if (ConfirmProjectExists())
        WindowRegistry::show<W>(m_ctx);
}

// The per-floor sheet needs the floor counts of every building; the first building that
// has neither count opens in the per-building sheet instead.
void MenuCommands::openFloorSheet()
{
    if (!ConfirmProjectExists())
        return;
    // BuildingCount may exceed the number of stored rows; floorCount returns an empty string for a
    // missing row or column, which counts as having no floor count.
    const auto& buildings = m_ctx.project.record.TatemonoBetuRecords;
    auto floorCount = [&](int index, const char* column) {
        if (index >= buildings.size() || !buildings[index].contains(column))
            return QString();
        return buildings[index].text(column);
    };
    // Example: with BuildingCount 3, if building 1 has Kai30 set and building 2 has neither Kai30
    // nor Kai31, the message names "2棟目" and the per-building sheet opens with KaisuChkFlg 2;
    // building 3 is never checked.
    for (int b = 1; b <= m_ctx.project.BuildingCount; ++b) {
        if (!floorCount(b - 1, "Kai30").isEmpty() || !floorCount(b - 1, "Kai31").isEmpty())
            continue;
        Prompt::message(m_form,
                        QString::number(b)
                            + QStringLiteral("棟目の建物別登録で、地上・地下の階数が設定されていません")
                            + QStringLiteral("\n\r\n\r")
                            + QStringLiteral("【建別】の建物別概要登録を開きます。"),
                        msg::OkOnly, QStringLiteral("登録エラー警告"));
        auto* sheet = WindowRegistry::instance<P_TatemonoBetuForm>(m_ctx);
        sheet->KaisuChkFlg = b;
        WindowRegistry::bringToFront(sheet);
        return;
    }
    // Reached only when every building from 1 to BuildingCount has at least one of the two floor
    // counts.
    WindowRegistry::show<P_KaibetuForm>(m_ctx);
}
