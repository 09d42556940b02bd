// Filing projects into folders: the selected lines of the project list are dragged with the
// left button onto a line of the folder list (forms/listdrag.h).
#include "mainwindow/menuform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "platform/errorlog.h"
#include "forms/listdrag.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

void MenuForm::setUpProjectDrag()
{
    forms::ListDrag::Options options;
    options.buttons = Qt::LeftButton | Qt::RightButton;
    m_drag = std::make_shared<forms::ListDrag>(m_projectList, m_folderList, options);
    m_drag->onDrop = [this](int row, Qt::MouseButton button) {
        // only the left button files projects
        if (button == Qt::LeftButton && row < FolderEntries.size())
            DropProjectsOnFolder(FolderEntries[row].F_ID);
    };
    m_drag->onEnd = [this](bool) { selectFolderLine(CurrentFolder); };
    m_drag->onClick = [this](int row) {
        selectProjectLine(row);
        runGuarded(menuerr::ProjectLoad, [this] { UserListView_Click(); });
    };
}

bool MenuForm::projectListMouse(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        DragButton = static_cast<QMouseEvent*>(event)->button();
    return m_drag->filter(event);
}

void MenuForm::DropProjectsOnFolder(qint64 folderKey)
{
    const QList<qint64> keys = selectedProjectKeys();
    if (keys.isEmpty())
        return;
    // The relist below shows the folder afresh: unsaved edits are asked about first.
    if (!AskSaveChanges())
        return;
    try {
        db::Database kakunin("kakunin");
        kakunin.transaction([&] {
            for (const qint64 key : keys)
                kakunin.exec("UPDATE GAIYOU SET FLD = ? WHERE B_ID = ?", {folderKey, key});
        });
    } catch (const db::DbError& e) {
        LogError(menuerr::MoveProjects, e.logText());
        Prompt::message(this, QStringLiteral("物件を移動できませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return;
    }
    // List the folder shown before again: the moved projects leave it.
    runGuarded(menuerr::RelistAfterDrop, [this] {
        QTreeWidgetItem* current = m_projectList->currentItem();
        CurrentProjectRow = current ? m_projectList->indexOfTopLevelItem(current) : 0;
        ListsBuilt = true;
        ShowFolderProjects(CurrentFolder, m_loadedKey);
        ListsBuilt = false;
    });
    selectFolderLine(CurrentFolder);
    m_projectList->setFocus(Qt::OtherFocusReason);
}
