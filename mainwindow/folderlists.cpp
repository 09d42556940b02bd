// The main window's folder list (ListView1) and project list (UserListView): listing,
// choosing a folder, and loading the project on the chosen line.
#include "mainwindow/menuform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/pause.h"
#include "platform/errorlog.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/photopage.h"
#include "mainwindow/schedulepage.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

QTreeWidget* makeList(const QString& name)
{
    auto* list = new QTreeWidget;
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    return list;
}

} // namespace

void MenuForm::buildLists()
{
    m_folderList = makeList("ListView1");
    m_folderList->setHeaderLabels({QStringLiteral("フォルダ")});
    m_folderList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_folderList->setFixedWidth(120);
    m_folderList->header()->setStretchLastSection(true);
    connect(m_folderList, &QTreeWidget::itemClicked, this,
            [this] { runGuarded(menuerr::ProjectLoad, [this] { ListView1_Click(); }); });

    m_projectList = makeList("UserListView");
    m_projectList->setHeaderLabels({QStringLiteral("工事名"), QStringLiteral("建築物の名称")});
    m_projectList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_projectList->setFixedWidth(330); // a third of it holds an ordinary project name
    m_projectList->installEventFilter(this);
    m_projectList->viewport()->installEventFilter(this);
    connect(m_projectList, &QTreeWidget::itemClicked, this,
            [this] { runGuarded(menuerr::ProjectLoad, [this] { UserListView_Click(); }); });
    connect(m_projectList, &QTreeWidget::itemDoubleClicked, this,
            [this] { UserListView_DblClick(); });
    setUpProjectDrag();
}

int MenuForm::LoadFolderList()
{
    const QList<db::Row> rows = db::Database("saledata").select(
        "SELECT ID, F_ID, Folder FROM KentikuNusiFlder ORDER BY ID");
    FolderEntries.clear();
    m_folderList->clear();
    for (const db::Row& row : rows) {
        FolderEntries.append(FolderEntry{row.num("ID"), row.num("F_ID"), row.text("Folder")});
        new QTreeWidgetItem(m_folderList, {row.text("Folder")});
    }
    return int(rows.size());
}

void MenuForm::selectFolderLine(qint64 folderKey)
{
    for (int i = 0; i < FolderEntries.size(); ++i) {
        if (FolderEntries[i].F_ID == folderKey) {
            m_folderList->setCurrentItem(m_folderList->topLevelItem(i));
            FolderListIndex = i + 1;
            return;
        }
    }
}

QList<db::Row> MenuForm::folderProjectRows(qint64 folderKey)
{
    return db::Database("kakunin").select(
        "SELECT ID, B_ID, Kouji, Buken FROM GAIYOU WHERE FLD = ? ORDER BY ID", {folderKey});
}

void MenuForm::ListFolderProjects(const QList<db::Row>& rows)
{
    for (const db::Row& row : rows) {
        UserListRows.append(UserListEntry{row.num("ID"), row.num("B_ID")});
        new QTreeWidgetItem(m_projectList, {row.text("Kouji"), row.text("Buken")});
    }
}

int MenuForm::rowOfKey(qint64 key) const
{
    if (key == 0)
        return -1;
    for (int i = 0; i < UserListRows.size(); ++i)
        if (UserListRows[i].B_ID == key)
            return i;
    return -1;
}

void MenuForm::selectProjectLine(int row)
{
    QSignalBlocker block(m_projectList);
    m_projectList->clearSelection();
    if (row < 0 || row >= m_projectList->topLevelItemCount())
        return;
    QTreeWidgetItem* item = m_projectList->topLevelItem(row);
    m_projectList->setCurrentItem(item);
    item->setSelected(true);
    m_projectList->scrollToItem(item);
}

void MenuForm::ShowFolderProjects(qint64 folderKey, qint64 selectKey)
{
    // Read first: a folder that cannot be read (another program holding the database) leaves
    // the list and the project shown as they were.
    const QList<db::Row> rows = folderProjectRows(folderKey);
    m_unreadKey = 0;
    m_unreadText.clear();
    // the same folder listed again keeps its scroll position
    const int scroll = folderKey == m_listedFolder ? m_projectList->verticalScrollBar()->value() : 0;
    m_listedFolder = folderKey;
    UserListRows.clear();
    m_projectList->clear();
    ListFolderProjects(rows);
    DropWaitingInput(this); // a click or drop aimed at the list as it was goes nowhere
    ClearPanes();
    m_projectList->clearSelection();
    const int count = m_projectList->topLevelItemCount();
    if (count == 0) {
        LoadedIndex = 0;
        m_loadedKey = 0;
        return;
    }
    int row = rowOfKey(selectKey);
    if (row < 0)
        row = qMin(CurrentProjectRow, count - 1);
    m_projectList->verticalScrollBar()->setValue(scroll);
    selectProjectLine(row);
    loadProjectRow(row);
}

void MenuForm::ListView1_Click()
{
    if (m_folderList->topLevelItemCount() == 0) {
        ClearPanes();
        return;
    }
    const bool wasBuilt = ListsBuilt;
    ListsBuilt = true;
    if (!AskSaveChanges()) {
        // The save failed and said so: the folder shown before stays chosen, with the edits.
        selectFolderLine(CurrentFolder);
        ListsBuilt = wasBuilt;
        return;
    }
    const qint64 shownFolder = CurrentFolder;
    const int shownIndex = FolderListIndex;
    const int shownRow = CurrentProjectRow;
    CurrentProjectRow = 0;
    QTreeWidgetItem* item = m_folderList->currentItem();
    const int s = item ? m_folderList->indexOfTopLevelItem(item) + 1 : 1;
    CurrentFolder = FolderEntries.value(s - 1).F_ID;
    FolderListIndex = s;
    try {
        ShowFolderProjects(CurrentFolder);
    } catch (const db::DbError&) {
        // The folder could not be read (told by the caller): the folder shown stays chosen.
        CurrentFolder = shownFolder;
        FolderListIndex = shownIndex;
        CurrentProjectRow = shownRow;
        selectFolderLine(shownFolder);
        throw;
    }
    ListsBuilt = false;
    const bool any = m_projectList->topLevelItemCount() > 0;
    if (!any)
        ClearPanes();
    if (any && m_loadedKey == 0)
        shutPanes(); // the chosen project could not be read (told): nothing to type into
    else
        SetPanesEnabled(any);
}

void MenuForm::restoreLoadedSelection()
{
    const int row = rowOfKey(m_loadedKey);
    if (row >= 0)
        selectProjectLine(row);
}

MenuForm::Pick MenuForm::UserListView_Click(OnNo onNo)
{
    if (DragButton == Qt::RightButton || m_projectList->topLevelItemCount() == 0)
        return Pick::NotLoaded;
    QTreeWidgetItem* item = m_projectList->currentItem();
    if (!item)
        return Pick::NotLoaded;
    return loadProjectRow(m_projectList->indexOfTopLevelItem(item), onNo);
}

MenuForm::Pick MenuForm::loadProjectRow(int row, OnNo onNo)
{
    const int count = m_projectList->topLevelItemCount();
    if (count == 0)
        return Pick::NotLoaded;
    row = qBound(0, row, count - 1);
    const qint64 key = UserListRows.value(row).B_ID;
    const bool wasBuilt = ListsBuilt;
    ListsBuilt = true;
    IsLoading = true;
    if (!(onNo == OnNo::DropEdits ? AskSaveChanges() : ConfirmLeaveProject())) {
        // A failed save (or No where the edits are kept): the shown project and its unsaved
        // edits stay.
        restoreLoadedSelection();
        ListsBuilt = wasBuilt;
        IsLoading = false;
        return Pick::NotLoaded;
    }
    // A save relists the folder: find the chosen project again.
    row = rowOfKey(key);
    if (row < 0) {
        ListsBuilt = false;
        IsLoading = false;
        return Pick::NotLoaded;
    }
    // A click keeps the lines chosen with Ctrl or Shift; other moves choose one line.
    QTreeWidgetItem* item = m_projectList->topLevelItem(row);
    if (m_projectList->currentItem() != item || !item->isSelected())
        selectProjectLine(row);
    return loadProjectAt(row) ? Pick::Loaded : Pick::Unreadable;
}

bool MenuForm::loadProjectAt(int row)
{
    IsLoading = true;
    CurrentProjectRow = row;
    const qint64 key = UserListRows.value(row).B_ID;
    try {
        QString told;
        if (LoadProjectRecord(m_ctx.project, key, this, &told) != 0) {
            // The store has logged and told the failure and holds the project read before.
            keepShownProject();
            // none held in its place: the line stays chosen, and a sheet asked for tells why
            // it does not open
            m_unreadKey = m_ctx.project.loaded() ? 0 : key;
            m_unreadText = told;
            ListsBuilt = false;
            IsLoading = false;
            return false;
        }
        m_unreadKey = 0;
        m_unreadText.clear();
        LoadedIndex = row + 1;
        m_loadedKey = key;
        if (m_panesShut)
            SetPanesEnabled(true); // shut while none could be read
        fillPaneFromRecord();
        m_schedulePage->loadProject(key);
    } catch (const std::exception& e) {
        LogError(menuerr::ProjectLoad, QString::fromStdString(e.what()));
        const QString cause = FaultCauseText(e);
        Prompt::message(this,
                        QStringLiteral("物件を読み込めませんでした。") + (cause.isEmpty() ? QString() : QLatin1Char('\n') + cause),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        ListsBuilt = false;
        IsLoading = false;
        return false;
    }
    if (QAction* del = deleteAction())
        del->setEnabled(true);
    PaneChanged = false;
    if (QAction* save = saveAction())
        save->setEnabled(false);
    if (m_firstPaneField->isEnabled()) {
        m_firstPaneField->setCursorPosition(m_firstPaneField->text().length());
        m_firstPaneField->setFocus(Qt::OtherFocusReason);
    }
    ListsBuilt = false;
    IsLoading = false;
    m_photoPage->LoadPhotoList();
    return true;
}

void MenuForm::keepShownProject()
{
    // The project shown before a read that failed stays shown where the list holds it: its
    // line is chosen again, and its fields show it (a relist emptied them before the read;
    // unsaved edits the pane still holds stay, asked about again at the next move). The
    // schedule and photo pages never left it.
    const int row = m_ctx.project.CurrentProjectKey.B_ID == m_loadedKey ? rowOfKey(m_loadedKey) : -1;
    if (row < 0) {
        // none was shown, or it is not listed (another folder's, deleted meanwhile): none is,
        // and the pane takes no typing that could not be stored
        ClearProjectRecord(m_ctx.project);
        ClearPanes();
        LoadedIndex = 0;
        m_loadedKey = 0;
        shutPanes();
        return;
    }
    CurrentProjectRow = row;
    LoadedIndex = row + 1;
    selectProjectLine(row);
    if (PaneChanged)
        return;
    fillPaneFromRecord();
    if (QAction* del = deleteAction())
        del->setEnabled(true);
    if (QAction* save = saveAction())
        save->setEnabled(false);
}

QString MenuForm::unreadProjectText() const
{
    if (m_unreadText.isEmpty() || m_ctx.project.loaded())
        return {};
    if (m_unreadKey == 0) {
        // the lists could not be read: what they would show is not known
        return m_unreadText + (FolderEntries.isEmpty()
                                   ? QStringLiteral("\nしばらくしてから、システムを起動し直してください。")
                                   : QStringLiteral("\nしばらくしてから、もう一度フォルダを選んでください。"));
    }
    QTreeWidgetItem* item = m_projectList->currentItem();
    const int row = item ? m_projectList->indexOfTopLevelItem(item) : -1;
    if (row < 0 || !item->isSelected() || UserListRows.value(row).B_ID != m_unreadKey)
        return {};
    return m_unreadText + QStringLiteral("\nしばらくしてから、もう一度物件を選んでください。");
}

void MenuForm::UserListView_DblClick()
{
    if (m_projectList->topLevelItemCount() > 0 && m_ctx.mail.CustomerPickMode == 1)
        closeCustomerMaster();
}

void MenuForm::closeCustomerMaster()
{
    // The customer address book, when it is open (nothing happens otherwise).
    for (QWidget* w : WindowRegistry::openWindows())
        if (w && qstrcmp(w->metaObject()->className(), "M_UserMasterForm") == 0)
            w->close();
}

void MenuForm::RebuildFolderLists()
{
    // The relist shows the project afresh: unsaved edits are asked about first.
    if (!AskSaveChanges())
        return;
    runGuarded(menuerr::ProjectLoad, [this] { rebuildLists(); });
}

void MenuForm::rebuildLists()
{
    const qint64 folder = CurrentFolder;
    ListsBuilt = true;
    const int n = LoadFolderList();
    bool found = false;
    for (const FolderEntry& f : FolderEntries)
        found = found || f.F_ID == folder;
    if (n > 0) {
        CurrentFolder = found ? folder : FolderEntries.first().F_ID;
        selectFolderLine(CurrentFolder);
        ShowFolderProjects(CurrentFolder, m_loadedKey);
    } else {
        CurrentFolder = 0;
        UserListRows.clear();
        m_projectList->clear();
        ClearPanes();
        LoadedIndex = 0;
        m_loadedKey = 0;
    }
    const bool any = m_projectList->topLevelItemCount() > 0;
    if (any && m_loadedKey == 0)
        shutPanes(); // the chosen project could not be read (told)
    else
        SetPanesEnabled(any);
    if (!any)
        SetCustomerFieldsEnabled(false);
    ListsBuilt = false;
}

bool MenuForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_projectList->viewport()) {
        if (projectListMouse(event))
            return true;
    } else if (watched == m_projectList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && plain) {
            if (DragButton == Qt::RightButton)
                return true;
            QTreeWidgetItem* item = m_projectList->currentItem();
            if (!item)
                return false;
            const int target = m_projectList->indexOfTopLevelItem(item)
                + (key->key() == Qt::Key_Up ? -1 : 1);
            runGuarded(menuerr::ProjectLoad, [&] { loadProjectRow(target); });
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_ctx.mail.CustomerPickMode == 1)
                UserListView_DblClick();
        } else if (key->key() == Qt::Key_Escape) {
            closeCustomerMaster();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
