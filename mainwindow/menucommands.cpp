#include "mainwindow/menucommands.h"

#include "app/appcontext.h"
#include "app/browser.h"
#include "app/common.h"
#include "app/helpform.h"
#include "customers/foldermakeform.h"
#include "customers/m_usermasterform.h"
#include "labels/dmlabelform.h"
#include "mail/mailaddset.h"
#include "mail/signform.h"
#include "mainwindow/cal1.h"
#include "mainwindow/menuform.h"
#include "mainwindow/versionwin.h"
#include "masters/m_architectform.h"
#include "masters/m_connectcorpform.h"
#include "options/optionset.h"
#include "output/outputapplication.h"
#include "output/shicfrmsplash.h"
#include "output/sickhouse.h"
#include "platform/appfolder.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "sheets/building/p_kaibetuform.h"
#include "sheets/building/p_tatemonobetuform.h"
#include "sheets/business/p_gyoumuform.h"
#include "sheets/construction/p_koujiform.h"
#include "sheets/inspection/p_boukaform.h"
#include "sheets/inspection/p_ininform.h"
#include "sheets/inspection/p_kanryouform.h"
#include "sheets/inspection/p_kirokuboform.h"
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
    const char* key;
    const char* text;
};
const OutputKind outputKinds[] = {
    {"mnKakunin", "確認申請"}, {"mnGaiyou", "概要書"},   {"mnKouji", "工事届"},
    {"mnInin", "委任状"},      {"mnKeikaku", "計画変更"}, {"mnTyukan", "中間申請"},
    {"mnKanryou", "完了申請"}, {"mnJokyo", "除去届"},     {"mnBouka", "防火対象物"},
    {"mnKanri", "監理報告"},   {"mnDaityou", "台帳"},     {"mnKiroku", "記録"},
};
const char* const sickHouseText = "シックハウスExcel";

// The toolbar's sheet buttons and the menu items that open the same sheets.
const QHash<QString, QString>& sheetButtons()
{
    static const QHash<QString, QString> map{
        {"btnKentukuNushi", "mnKentukuNushi"}, {"btnShikiChi", "mnShikiChi"},
        {"btnTatemonoBetu", "mnTatemonoBetu"}, {"btnKaiBetu", "mnKaiBetu"},
        {"btnKensaSinsei", "mnKensaSinsei"},   {"btnKoujiTodoke", "mnKoujiTodoke"},
        {"btnBouka", "mnBouka"},               {"btnInin", "mnInin"},
        {"btnGyoumuNaiyou", "mnGyoumuNaiyou"}, {"btnGyoumuKiroku", "mnGyoumuKiroku"},
    };
    return map;
}

// A toolbar picture: a rounded tile in the button's colour with a short sign on it.
QIcon tileIcon(const QString& glyph, const QColor& colour)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    QFont f;
    f.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    f.setBold(true);
    f.setPixelSize(glyph.size() > 1 ? 13 : 19);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// The hourglass pointer while something runs; the pointer comes back whatever happens.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

MenuCommands::MenuCommands(AppContext& context, MenuForm* form)
    : QObject(form), m_ctx(context), m_form(form)
{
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
    QAction* a = m_toolbar->addAction(tileIcon(glyph, colour), QString());
    a->setObjectName(key);
    a->setToolTip(toolTip);
    a->setIconText(QString());
    connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    m_actions.insert(key, a);
}

void MenuCommands::buildToolbar()
{
    m_toolbar = new QToolBar(m_form);
    m_toolbar->setObjectName("Toolbar1");
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setIconSize(QSize(24, 24));
    m_form->addToolBar(m_toolbar);

    const QColor project(46, 125, 50), settings(96, 96, 110), master(0, 121, 107),
        sheet(30, 90, 160), tool(200, 110, 20), end(170, 40, 40);
    addButton("NewVoucher", QStringLiteral("新しい物件を追加作成します。"), QStringLiteral("新"), project);
    addButton("DelVoucher", QStringLiteral("現在表示されている物件を削除します。"), QStringLiteral("削"), end);
    addButton("VoucherSave", QStringLiteral("現在表示物件の内容変更を更新します。"), QStringLiteral("保"), project);
    m_toolbar->addSeparator();
    addButton("KanSet", QStringLiteral("システム環境を設定します。"), QStringLiteral("設"), settings);
    addButton("pTorihikiMaster", QStringLiteral("業者登録画面を表示します。"), QStringLiteral("業"), master);
    addButton("pUsetMaster", QStringLiteral("顧客登録画面を表示します。"), QStringLiteral("顧"), master);
    m_toolbar->addSeparator();
    addButton("btnKentukuNushi", QStringLiteral("建築主等の概要の登録を行います。（第１、２面に該当します）"), QStringLiteral("主"), sheet);
    addButton("btnShikiChi", QStringLiteral("建築物及び敷地の登録を行います。（第３面に該当します）"), QStringLiteral("敷"), sheet);
    addButton("btnTatemonoBetu", QStringLiteral("建築物別概要の登録を行います。（第４面に該当します）"), QStringLiteral("棟"), sheet);
    addButton("btnKaiBetu", QStringLiteral("建築物の階別概要の登録を行います。（第５面に該当します）"), QStringLiteral("階"), sheet);
    addButton("btnKensaSinsei", QStringLiteral("中間・完了検査申請の登録を行います。（第３面に該当します）"), QStringLiteral("検"), sheet);
    addButton("btnKoujiTodoke", QStringLiteral("建築工事届の登録を行います。（第４面、２面に該当します）"), QStringLiteral("工"), sheet);
    addButton("btnBouka", QStringLiteral("防火対象物の登録を行います。（防火対象物に該当します）"), QStringLiteral("防"), sheet);
    addButton("btnInin", QStringLiteral("委任状の登録を行います。（委任状に該当します）"), QStringLiteral("委"), sheet);
    addButton("btnGyoumuNaiyou", QStringLiteral("業務内容の登録を行います。（業務台帳に該当します）"), QStringLiteral("務"), sheet);
    addButton("btnGyoumuKiroku", QStringLiteral("業務記録簿の登録を行います。（記録簿に該当します）"), QStringLiteral("記"), sheet);
    m_toolbar->addSeparator();
    addButton("SalesMake", QStringLiteral("Ｅｘｃｅｌシートの確認申請書類を作成します。"), QStringLiteral("XL"), QColor(33, 115, 70));
    buildOutputMenu();
    addButton("CalBtn", QStringLiteral("電卓を表示します。"), QStringLiteral("電"), tool);
    m_toolbar->addSeparator();
    addButton("EndBtn", QStringLiteral("システムを終了します。"), QStringLiteral("終"), end);
    m_toolbar->addSeparator();
    addButton("mnHelp", QStringLiteral("ヘルプ画面を表示します。"), QStringLiteral("?"), tool);

    m_actions.value("VoucherSave")->setEnabled(false);
}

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
    connect(m_outputMenu, &QMenu::triggered, this,
            [this](QAction* a) { Toolbar1_ButtonMenuClick(a->text()); });

    // A click on the button itself outputs the application form; its arrow opens the list.
    salesMake->setMenu(m_outputMenu);
    if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(salesMake))) {
        button->setObjectName("SalesMakeButton");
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
    ShicfrmSplash chooser(m_ctx, m_sickHouseFilePath, m_form);
    WindowRegistry::runModal(&chooser);
    if (m_sickHouseFilePath == QLatin1String("NG"))
        return;
    BusyPointer busy;
    m_sickHouseCall(m_ctx, m_sickHouseFilePath, m_form);
}

void MenuCommands::OutputApplicationWorkbook(int kind)
{
    BusyPointer busy;
    // The output must see what the sheets have saved: load the shown project again (after
    // the question about unsaved edits of the main window).
    m_form->UserListView_Click();
    m_outputCall(m_ctx, kind, m_form);
}

bool MenuCommands::ConfirmProjectExists()
{
    if (m_ctx.project.loaded())
        return true;
    Prompt::message(m_form,
                    QStringLiteral("物件登録が行われていません、別件の新規作成を行ってください。"),
                    msg::OkOnly, QStringLiteral("警告"));
    return false;
}

void MenuCommands::ShowTabHelp()
{
    static const char* const pages[] = {"\\MANUAL\\main.html", "\\MANUAL\\scajule.html",
                                        "\\MANUAL\\photo.html"};
    const int page = m_form->tabs() ? m_form->tabs()->currentIndex() : 0;
    if (page < 0 || page >= int(std::size(pages)))
        return;
    ShowManualPage(m_ctx, QString::fromLatin1(pages[page]), m_form);
}

QString MenuCommands::questionsUrl()
{
    return QStringLiteral("https://www.example.com/miltea/faq.html");
}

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
    QAction* a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    a->setObjectName(key);
    a->setVisible(visible);
    if (!a->isSeparator())
        connect(a, &QAction::triggered, this, [this, key] { MenuItemClick(key); });
    m_actions.insert(key, a);
    return a;
}

void MenuCommands::buildMenuBar()
{
    QMenuBar* bar = m_form->menuBar();
    auto topMenu = [&](const QString& key, const QString& caption) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(key);
        menu->menuAction()->setObjectName(key);
        m_actions.insert(key, menu->menuAction());
        return menu;
    };

    QMenu* file = topMenu("mnFile", QStringLiteral("ファイル(&F)"));
    addMenuItem(file, "mnFolderMake", QStringLiteral("フォルダﾞ作成(&N)"));
    addMenuItem(file, "SP1", "-");
    addMenuItem(file, "mnMelMaga", QStringLiteral("メルマガ発行(&M)"), false);
    addMenuItem(file, "SP2", "-", false);
    addMenuItem(file, "mnDM_Print", QStringLiteral("DMラベル印刷(&P)"));
    addMenuItem(file, "SP3", "-");
    addMenuItem(file, "mnEnd", QStringLiteral("終了(&X)"));

    QMenu* master = topMenu("mnMaster", QStringLiteral("マスター登録(&M)"));
    addMenuItem(master, "mnArchEdit", QStringLiteral("業者登録"));
    addMenuItem(master, "SP4", "-");
    addMenuItem(master, "ConnectCorp", QStringLiteral("取引先登録(&T)..."));
    addMenuItem(master, "UserEdit", QStringLiteral("顧客登録(&U)..."));

    QMenu* input = topMenu("mnInput", QStringLiteral("データ入力(&I)"));
    addMenuItem(input, "mnKentukuNushi", QStringLiteral("建築主等の概要...    （第１、２面に該当します）"));
    addMenuItem(input, "mnShikiChi", QStringLiteral("建築物及び敷地...    （第３面に該当します）"));
    addMenuItem(input, "mnTatemonoBetu", QStringLiteral("建築物別概要...       （第４面に該当します）"));
    addMenuItem(input, "mnKaiBetu", QStringLiteral("建築物の階別概要... （第５面に該当します）"));
    addMenuItem(input, "SP5", "-");
    addMenuItem(input, "mnKensaSinsei", QStringLiteral("中間・完了検査申請...（第３面に該当します）"));
    addMenuItem(input, "mnKoujiTodoke", QStringLiteral("建築工事届....          （第４面、２面に該当します）"));
    addMenuItem(input, "mnBouka", QStringLiteral("防火対象物....          （防火対象物に該当します）"));
    addMenuItem(input, "SP6", "-");
    addMenuItem(input, "mnInin", QStringLiteral("委任状...                （委任状に該当します）"));
    addMenuItem(input, "mnGyoumuNaiyou", QStringLiteral("業務内容...             （業務台帳に該当します）"));
    addMenuItem(input, "mnGyoumuKiroku", QStringLiteral("業務記録簿...          （記録簿に該当します）"));

    QMenu* tools = topMenu("mnOptionMenu", QStringLiteral("ツール(&O)"));
    addMenuItem(tools, "AcountSet", QStringLiteral("アカウント設定(&A)..."));
    addMenuItem(tools, "mnOption", QStringLiteral("オプション(&O)..."));
    addMenuItem(tools, "SignRtn", QStringLiteral("署名登録(&S)..."));
    addMenuItem(tools, "SP7", "-");
    addMenuItem(tools, "TarnQA", QStringLiteral("よくある質問(&W)"), false);
    addMenuItem(tools, "SP8", "-", false);
    addMenuItem(tools, "ManualDisp", QStringLiteral("マニュアル(&M)"));
    addMenuItem(tools, "SP9", "-");
    addMenuItem(tools, "Version", QStringLiteral("バージョン(&V)"));

    m_menuHandlers = {
        {"mnFolderMake",
         [this] {
             m_ctx.customers.FolderTableMode = 1;
             FolderMakeForm folders(m_ctx, m_form);
             folders.setWindowTitle(QStringLiteral("物件フォルダ作成"));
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
             ShortPause();
         }},
        {"mnOption", [this] { WindowRegistry::show<OptionSet>(m_ctx); }},
        {"SignRtn",
         [this] {
             m_ctx.mail.SignPickMode = 0;
             WindowRegistry::show<SignForm>(m_ctx);
         }},
        {"TarnQA", [this] { OpenUrlInBrowser(questionsUrl(), m_form); }},
        {"ManualDisp", [this] { OpenFileInBrowser(AppPath("MANUAL/index.html"), m_form); }},
        {"Version", [this] { WindowRegistry::show<VersionWin>(m_ctx); }},
    };
}

void MenuCommands::MenuItemClick(const QString& item)
{
    if (const auto handler = m_menuHandlers.value(item))
        handler();
}

// A sheet edits the rows of the loaded project: with none loaded it does not open.
template <class W>
void MenuCommands::showSheet()
{
    if (ConfirmProjectExists())
        WindowRegistry::show<W>(m_ctx);
}

// The per-floor sheet needs the floor counts of every building; the first building that
// has neither count opens in the per-building sheet instead.
void MenuCommands::openFloorSheet()
{
    if (!ConfirmProjectExists())
        return;
    const auto& buildings = m_ctx.project.record.TatemonoBetuRecords;
    auto floorCount = [&](int index, const char* column) {
        if (index >= buildings.size() || !buildings[index].contains(column))
            return QString();
        return buildings[index].text(column);
    };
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
    WindowRegistry::show<P_KaibetuForm>(m_ctx);
}
