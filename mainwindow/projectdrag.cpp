// Filing projects into folders: the selected lines of the project list are dragged with the
// left button onto a line of the folder list.
#include "mainwindow/menuform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/errorlog.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

int MenuForm::folderRowUnder(const QPoint& globalPos) const
{
    QWidget* viewport = m_folderList->viewport();
    const QPoint at = viewport->mapFromGlobal(globalPos);
    if (!viewport->rect().contains(at))
        return -1;
    QTreeWidgetItem* item = m_folderList->itemAt(at);
    return item ? m_folderList->indexOfTopLevelItem(item) : -1;
}

void MenuForm::endDrag()
{
    DragState = 0;
    HighlightedFolderRow = 0;
    m_projectList->viewport()->unsetCursor();
    selectFolderLine(CurrentFolder);
}

bool MenuForm::projectListMouse(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        DragButton = e->button();
        m_pressHeld = false;
        if (DragState != 0 || (e->button() != Qt::LeftButton && e->button() != Qt::RightButton))
            return false;
        DragState = 1;
        PressPos = e->position().toPoint();
        // A press on one of several chosen lines may start a drag of them all: the list
        // changes its choice only when the button comes up without a drag.
        QTreeWidgetItem* item = m_projectList->itemAt(PressPos);
        if (e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier && item
            && item->isSelected() && m_projectList->selectedItems().size() > 1) {
            m_pressHeld = true;
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (DragState == 0 || e->buttons() == Qt::NoButton) {
            DragState = 0;
            return false;
        }
        if (DragState == 1
            && (e->position().toPoint() - PressPos).manhattanLength()
                < QApplication::startDragDistance())
            return m_pressHeld;
        if (DragState == 1) {
            DragState = 2;
            m_projectList->viewport()->setCursor(Qt::DragMoveCursor);
        }
        // the folder line under the pointer is highlighted
        const int row = folderRowUnder(e->globalPosition().toPoint());
        if (row >= 0) {
            m_folderList->setCurrentItem(m_folderList->topLevelItem(row));
            HighlightedFolderRow = row + 1;
        } else if (HighlightedFolderRow > 0) {
            m_folderList->clearSelection();
            HighlightedFolderRow = 0;
        }
        return true; // the list does not extend its choice while dragging
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (DragState == 2) {
            const int row = folderRowUnder(e->globalPosition().toPoint());
            const Qt::MouseButton button = DragButton;
            endDrag();
            if (row >= 0 && button == Qt::LeftButton && row < FolderEntries.size())
                DropProjectsOnFolder(FolderEntries[row].F_ID);
            return true;
        }
        DragState = 0;
        if (m_pressHeld) {
            // no drag after all: a plain click on that line
            m_pressHeld = false;
            if (QTreeWidgetItem* item = m_projectList->itemAt(e->position().toPoint())) {
                selectProjectLine(m_projectList->indexOfTopLevelItem(item));
                runGuarded(menuerr::ProjectLoad, [this] { UserListView_Click(); });
            }
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void MenuForm::DropProjectsOnFolder(qint64 folderKey)
{
    QList<qint64> keys;
    for (int i = 0; i < m_projectList->topLevelItemCount(); ++i)
        if (m_projectList->topLevelItem(i)->isSelected() && i < UserListRows.size())
            keys << UserListRows[i].B_ID;
    if (keys.isEmpty())
        return;
    // The relist below shows the folder afresh: unsaved edits are asked about first.
    if (!SaveOrDiscard())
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
    ShortPause();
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
