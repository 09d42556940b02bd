#include "mainwindow/menuform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "platform/errorlog.h"
#include "customers/windowplace.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/photopage.h"
#include "mainwindow/schedulepage.h"
#include "mail/writeform.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "platform/twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Wider than the design's 12675 twips: a project's name shows whole in the project list's
// first column, and the pane's boxes hold an ordinary address.
constexpr int windowWidthTwips = 15375;
constexpr int windowHeightTwips = 6540;
constexpr int visibleMarginTwips = 2000; // part of the window that stays on the screen

} // namespace

MenuForm::MenuForm(AppContext& context, QWidget* parent) : QMainWindow(parent), m_ctx(context)
{
    setObjectName("MenuForm");
    setWindowTitle(QStringLiteral("ミルテア"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips::toPixels(windowWidthTwips), twips::toPixels(windowHeightTwips));

    // The menu bar is a container here; its menus belong to the command dispatch.
    menuBar()->setObjectName("MenuBar");
    m_commands = new MenuCommands(context, this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("SSTab1");
    auto* page0 = new QWidget;
    page0->setObjectName("Page0");
    m_tabs->addTab(page0, QStringLiteral("物件情報"));
    m_schedulePage = new SchedulePage(context);
    m_tabs->addTab(m_schedulePage, QStringLiteral("スケジュール"));
    m_photoPage = new PhotoPage(context);
    m_tabs->addTab(m_photoPage, QStringLiteral("写真フォルダ"));
    setCentralWidget(m_tabs);
    buildPage0(page0);

    // Form_Load
    m_tabs->setCurrentIndex(0);
    IsLoading = true;
    if (QAction* save = saveAction())
        save->setEnabled(false);
    if (QAction* del = deleteAction())
        del->setEnabled(false);
    connect(m_schedulePage, &SchedulePage::edited, this, [this] {
        if (QAction* save = saveAction())
            save->setEnabled(true);
    });
    LoadPaneLists();
    LoadWindowPosition();
    m_projectList->header()->resizeSection(0, ProjectColumnWidths[0]);
    m_projectList->header()->resizeSection(1, ProjectColumnWidths[1]);
    m_folderList->header()->resizeSection(0, ProjectColumnWidths[0]);
}

QAction* MenuForm::saveAction() const
{
    return m_commands ? m_commands->action("VoucherSave") : nullptr;
}

QAction* MenuForm::deleteAction() const
{
    return m_commands ? m_commands->action("DelVoucher") : nullptr;
}

bool MenuForm::hasUnsavedChanges() const
{
    QAction* save = saveAction();
    return save && save->isEnabled();
}

void MenuForm::buildPage0(QWidget* page)
{
    buildLists();
    buildPane(page);
}

void MenuForm::LoadWindowPosition()
{
    const int third = qRound(twips::fromPixels(m_projectList->width()) / 3.0);
    ProjectColumnWidths[0] = ProjectColumnWidths[1] = twips::toPixels(third);
    try {
        const windowplace::Stored stored = windowplace::load(m_ctx, windowplace::userColumns());
        for (int i = 0; i < 2; ++i)
            if (stored.widths.value(i) > 0)
                ProjectColumnWidths[i] = twips::toPixels(stored.widths[i]);
        if (!stored.top && !stored.left)
            return;
        QPoint at = pos();
        if (stored.top)
            at.setY(twips::toPixels(*stored.top));
        if (stored.left)
            at.setX(twips::toPixels(*stored.left));

        // Keep at least a part of the window on the screen the user has now.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const int margin = twips::toPixels(visibleMarginTwips);
        if (margin - width() > at.x() - avail.left())
            at.setX(avail.left() + margin - width());
        else if (at.x() > avail.right())
            at.setX(avail.right() - margin);
        at.setY(qBound(avail.top(), at.y(), qMax(avail.top(), avail.bottom() - margin / 2)));
        move(at);
    } catch (const db::DbError& e) {
        openingFault(menuerr::PositionLoad, QStringLiteral("画面の位置"), e);
    }
}

void MenuForm::SaveWindowPosition()
{
    try {
        const int w1 = qRound(twips::fromPixels(m_projectList->header()->sectionSize(0)));
        const int w2 = qRound(twips::fromPixels(m_projectList->header()->sectionSize(1)));
        windowplace::save(m_ctx, windowplace::userColumns(), twips::fromPixels(pos().y()),
                          twips::fromPixels(pos().x()), {w1, w2, 0});
    } catch (const db::DbError& e) {
        LogError(menuerr::PositionSave, e.logText());
    }
}

void MenuForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    tellOpeningFaults();
    if (!FolderListPrimed)
        FormActivate();
}

bool MenuForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && FolderListPrimed)
        FormActivate();
    return QMainWindow::event(event);
}

void MenuForm::runGuarded(int code, const std::function<void()>& work)
{
    try {
        work();
    } catch (const db::DbError& e) {
        ListsBuilt = false;
        IsLoading = false;
        // A fault that leaves no project in the pane (a list that could not be read at the
        // start) leaves nothing typed there that could be stored.
        if (m_loadedKey == 0) {
            shutPanes();
            m_unreadKey = 0;
            m_unreadText = QStringLiteral("物件の一覧を読み込めませんでした。\n") + e.message();
        }
        LogError(code, e.logText());
        Prompt::message(this, QStringLiteral("データベースを読み書きできませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
    }
}

// What the window's build cannot read (another program holding the database past the wait, a
// table another version of the program changed) stays empty or as designed; the window goes
// on and tells it once it shows.
void MenuForm::openingFault(int code, const QString& what, const db::DbError& fault)
{
    LogError(code, fault.logText());
    if (!m_openingWhat.contains(what))
        m_openingWhat << what;
    if (!m_openingCauses.contains(fault.message()))
        m_openingCauses << fault.message();
}

void MenuForm::tellOpeningFaults()
{
    if (m_openingWhat.isEmpty())
        return;
    const QString text = QStringLiteral("%1を読み込めませんでした。\n%2")
                             .arg(m_openingWhat.join(QStringLiteral("、")), m_openingCauses.join(QLatin1Char('\n')));
    m_openingWhat.clear();
    m_openingCauses.clear();
    Prompt::message(this, text, msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
}

void MenuForm::FormActivate()
{
    if (ListsBuilt)
        return;
    runGuarded(menuerr::ProjectLoad, [this] { activateLists(); });
}

void MenuForm::activateLists()
{
    if (RebuildLists) {
        RebuildLists = false;
        LoadFolderList();
    }
    const bool searchAfterwards = SearchPending && !FolderListPrimed;
    if (!FolderListPrimed) {
        FolderListPrimed = true;
        IsLoading = true;
        if (m_folderList->topLevelItemCount() > 0) {
            m_folderList->setCurrentItem(m_folderList->topLevelItem(0));
            ListView1_Click();
        }
    }
    if (searchAfterwards)
        SelectSearchedProject();
    if (m_projectList->topLevelItemCount() == 0) {
        SetCustomerFieldsEnabled(false);
        SetPanesEnabled(false);
    }
    IsLoading = false;
    ListsBuilt = false;
}

bool MenuForm::ConfirmLeaveProject()
{
    if (!hasUnsavedChanges())
        return true;
    if (!AskToRegisterEdits(this))
        return false;
    SaveProject();
    return !hasUnsavedChanges();
}

bool MenuForm::AskSaveChanges()
{
    if (!hasUnsavedChanges())
        return true;
    if (!AskToRegisterEdits(this))
        return true;
    SaveProject();
    return !hasUnsavedChanges();
}

// The other windows close first: one with unsaved edits asks, and one that the user keeps
// open keeps the program running. A mail still being sent (waiting for its password, or
// going out) keeps the program, and the user is told why; no window is closed then.
bool MenuForm::closeOtherWindows()
{
    for (const QPointer<WriteForm>& compose : m_ctx.mail.ComposeWindows)
        if (const QString why = compose ? compose->whyItCannotClose() : QString(); !why.isEmpty()) {
            Prompt::message(this, why, msg::OkOnly | msg::Exclamation, QStringLiteral("メール送信中"));
            return false;
        }
    for (QWidget* w : WindowRegistry::openWindows())
        if (w != this && !w->close())
            return false;
    return true;
}

void MenuForm::ExitApplication()
{
    if (!closeOtherWindows())
        return;
    {
        BusyPointer busy;
        if (!AskSaveChanges())
            return; // the save failed and said so: the program stays with the edits
        // The workbooks stay open in the user's spreadsheet program: only our paths go.
        m_ctx.excel = ExcelSession();
    }
    SaveWindowPosition();
    m_exiting = true;
    close();
    QCoreApplication::quit();
}

void MenuForm::closeEvent(QCloseEvent* event)
{
    if (!m_exiting) {
        if (!closeOtherWindows()) {
            event->ignore();
            return;
        }
        if (!AskSaveChanges()) {
            event->ignore(); // the save failed and said so: the program stays with the edits
            return;
        }
        m_exiting = true;
        m_ctx.excel.OutputBookPath.clear();
        SaveWindowPosition();
    }
    event->accept();
}
