/*
 * Carries a drag of the chosen lines of a source tree list onto a top-level line of a target list,
 * driven by the source viewport's mouse events that the owner passes to filter(). A press with a
 * drag button moves m_state from 0 to 1; movement past the start distance moves it to 2 and sets
 * the drag pointer, and each later move goes to hover(). hover() highlights the target line under
 * the pointer and swaps the pointer on entering or leaving a line. A release over a line shows a
 * busy pointer and calls onDrop, then finish() resets the state and pointers and calls onEnd.
 */
#include "forms/listdrag.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeWidget>

namespace forms {

ListDrag::ListDrag(QTreeWidget* source, QTreeWidget* target, const Options& options)
    : m_source(source), m_target(target), m_options(options)
{
}

// A file's image is used only when the file is readable and loads as a pixmap; an empty name, an
// unreadable file or a failed load gives the fallback shape.
QCursor ListDrag::cursorFor(const QString& file, Qt::CursorShape fallback) const
{
    if (!file.isEmpty() && QFileInfo(file).isReadable()) {
        const QPixmap image(file);
        if (!image.isNull())
            return QCursor(image);
    }
    return QCursor(fallback);
}

// The header lies outside the viewport, so a point over it gives -1; below the last line itemAt
// finds no item, and a child item is not a top-level one, so both give -1 too.
int ListDrag::targetRowAt(const QPoint& globalPos) const
{
    QWidget* viewport = m_target->viewport();
    const QPoint at = viewport->mapFromGlobal(globalPos);
    if (!viewport->rect().contains(at))
        return -1;
    QTreeWidgetItem* item = m_target->itemAt(at);
    return item ? m_target->indexOfTopLevelItem(item) : -1;
}

// The pointer changes only when m_overTarget flips, so moving from one line to the next loads no
// image again.
void ListDrag::hover(const QPoint& globalPos)
{
    const int row = targetRowAt(globalPos);
    const Qt::CursorShape platform =
        m_button == Qt::RightButton ? Qt::DragCopyCursor : Qt::DragMoveCursor;
    if (row >= 0) {
        m_target->setCurrentItem(m_target->topLevelItem(row));
        m_hoverRow = row;
        if (!m_overTarget) {
            m_source->viewport()->setCursor(cursorFor(m_options.targetCursorFile, platform));
            m_overTarget = true;
        }
    } else {
        if (m_hoverRow >= 0) {
            m_target->clearSelection();
            m_hoverRow = -1;
        }
        if (m_overTarget) {
            m_source->viewport()->setCursor(cursorFor(m_options.dragCursorFile, platform));
            m_overTarget = false;
        }
    }
}

void ListDrag::finish(bool dropped)
{
    // Clearing the pointers comes before onEnd, so the owner's handler sees the lists as they are
    // after the drag.
    m_state = 0;
    m_hoverRow = -1;
    m_overTarget = false;
    m_source->viewport()->unsetCursor();
    m_target->viewport()->unsetCursor();
    if (onEnd)
        onEnd(dropped);
}

bool ListDrag::filter(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        m_button = e->button();
        m_pressHeld = false;
        // m_button is noted even here; a press while a drag is armed or running, or with a button
        // not in Options::buttons, goes on to the list.
        if (m_state != 0 || !(m_options.buttons & e->button()))
            return false;
        m_state = 1;
        m_pressPos = e->position().toPoint();
        // A press on one of several chosen lines may start a drag of them all: the list
        // changes its choice only when the button comes up without a drag.
        QTreeWidgetItem* item = m_source->itemAt(m_pressPos);
        // Only a plain left press is held back; with Ctrl or Shift the list handles the press
        // itself.
        if (e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier && item
            && item->isSelected() && m_source->selectedItems().size() > 1) {
            m_pressHeld = true;
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The button came up outside the viewport: the drag ends without a drop.
        if (m_state == 0 || !(e->buttons() & m_button)) {
            if (m_state == 2)
                finish(false);
            m_state = 0;
            return false;
        }
        const int distance = m_options.startDistance < 0 ? QApplication::startDragDistance()
                                                         : m_options.startDistance;
        const QPoint moved = e->position().toPoint() - m_pressPos;
        // With a distance of 4, a move of (2,1) has length 3 and keeps the drag armed; (3,2) has
        // length 5 and starts it.
        if (m_state == 1 && (moved.isNull() || moved.manhattanLength() < distance))
            return m_pressHeld;
        if (m_state == 1) {
            m_state = 2;
            m_source->viewport()->setCursor(cursorFor(
                m_options.dragCursorFile,
                m_button == Qt::RightButton ? Qt::DragCopyCursor : Qt::DragMoveCursor));
        }
        hover(e->globalPosition().toPoint());
        return true; // the list does not extend its choice while dragging
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (m_state == 2 && e->button() == m_button) {
            const int row = targetRowAt(e->globalPosition().toPoint());
            const Qt::MouseButton button = m_button;
            // Without an onDrop handler a release over a line still counts as no drop.
            const bool dropped = row >= 0 && onDrop;
            if (dropped) {
                const QCursor busy = cursorFor(m_options.dropCursorFile, Qt::WaitCursor);
                m_source->viewport()->setCursor(busy);
                m_target->viewport()->setCursor(busy);
                // Cleared before onDrop, so that dragging() is false while the handler runs.
                m_state = 0;
                onDrop(row, button);
            }
            finish(dropped);
            return true;
        }
        m_state = 0;
        // The button came up before any drag started.
        if (m_pressHeld) {
            // no drag after all: a plain click on that line
            m_pressHeld = false;
            QTreeWidgetItem* item = m_source->itemAt(e->position().toPoint());
            if (item && onClick)
                onClick(m_source->indexOfTopLevelItem(item));
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace forms
