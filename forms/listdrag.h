#pragma once
// Dragging the chosen lines of one list onto a line of another: projects and customers onto
// their folders. The owner passes the source list's viewport events to filter() from its own
// event filter (so that it can note presses first) and is told of the drop, the end of every
// drag and a plain click that a held press turned out to be.
//
// A press with one of the drag buttons arms the drag; moving with the button held starts it
// (after startDistance pixels; 0 starts at any movement). While dragging, the target line
// under the pointer is highlighted (the column header and the space below the lines
// highlight nothing). Releasing the button over a target line drops; released anywhere else
// the drag ends without a drop.
//
// Pointer images come from files where the owner names readable ones; otherwise the
// platform's drag pointers are used (move for the left button, copy for the right).

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QEvent;
class QTreeWidget;

namespace forms {

class ListDrag {
public:
    struct Options {
        Qt::MouseButtons buttons = Qt::LeftButton; // the buttons that drag
        int startDistance = -1;     // pixels before a drag starts; -1: the platform's distance
        QString dragCursorFile;     // pointer over the source while dragging
        QString targetCursorFile;   // pointer over a target line
        QString dropCursorFile;     // pointer while the drop is carried out
    };

    ListDrag(QTreeWidget* source, QTreeWidget* target, const Options& options);

    // Told when the button comes up over target line `row` (from 0) after a drag.
    std::function<void(int row, Qt::MouseButton button)> onDrop;
    // Told after every drag that started, dropped or not (after onDrop), so that the target
    // list can highlight what it shows again.
    std::function<void(bool dropped)> onEnd;
    // Told when a press held back on one of several chosen lines comes up without a drag:
    // a plain click on line `row` (from 0).
    std::function<void(int row)> onClick;

    // Handles an event of the source list's viewport; true when the event is consumed.
    bool filter(QEvent* event);

    // The button of the last press on the source list.
    Qt::MouseButton button() const { return m_button; }
    bool dragging() const { return m_state == 2; }
    // The target line (from 0) under a point of the screen; -1 over the header, below the
    // lines and outside the list.
    int targetRowAt(const QPoint& globalPos) const;

private:
    QCursor cursorFor(const QString& file, Qt::CursorShape fallback) const;
    void hover(const QPoint& globalPos);
    void finish(bool dropped);

    QTreeWidget* m_source;
    QTreeWidget* m_target;
    Options m_options;
    Qt::MouseButton m_button = Qt::NoButton;
    int m_state = 0;          // 0 idle, 1 a button is down on the source, 2 dragging
    QPoint m_pressPos;
    bool m_pressHeld = false; // a press on a chosen line, held back in case a drag follows
    int m_hoverRow = -1;      // target line highlighted under the pointer
    bool m_overTarget = false;
};

} // namespace forms
