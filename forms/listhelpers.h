#pragma once
// List-view helpers of the module `common`, for the report-view
// lists of the windows (QTreeWidget / QTreeView; any QAbstractItemView works).
//
// As documented, item indices and row numbers are 1-based (index i is row i - 1 of the
// view's root) and coordinates are twips (15 twips to a pixel), in the list's own
// coordinates: (0, 0) is the top left corner of the whole list, frame and header included.
// "Top" of an item is measured from the top of the rows area (below the header): 0 for
// the first visible row, negative for a row scrolled out above.
//
// The scrolling routines keep the list from painting while they step (where the original
// hid the list), process pending window events after every step, and leave the list
// painting again; the list stays visible and keeps its place in the layout.

#include <QPoint>

class QAbstractItemView;

// The 1-based row under the point (x, y in twips, the list's coordinates); 0 over the band
// above the first row (the column header); -1 when the list is empty, when no row is
// there, and at the exact coordinates the original treats as the border: x = 0,
// x = Width − 105, y = 240 and y = Height − 165 − row height.
long ListViewRowAt(QAbstractItemView* lv, double x, double y);
// The same for a point in pixels in the list's own coordinates (for a point in its
// viewport: lv->viewport()->mapTo(lv, pos)).
long ListViewRowAt(QAbstractItemView* lv, const QPoint& pos);

// Scrolls up one line at a time, at most (number of items + 1) times, until the item with
// the 1-based index is the first visible row (it always scrolls once before it looks).
void ScrollListViewToItem(QAbstractItemView* lv, int index);
// Scrolls lines + 1 lines toward the item with the 1-based index: up when the item is
// above the visible rows, otherwise down. lines 0 does nothing at all; a negative count
// scrolls nothing. Gives the list the focus. Never fails.
void ScrollListViewLines(QAbstractItemView* lv, int index, long lines);

// The list's columns fit its width. The widths the window gives its columns stay as they are
// while they fit; where they exceed the room the rows have (the list's frame and a vertical
// scroll bar take some of the width), the last column gives up the excess, down to the
// width its heading needs, and grows back to its width as room comes back. A list whose
// last column stretches (Qt's stretchLastSection) keeps filling the room, and shrinks as
// well. The horizontal scroll bar thus shows only where the columns cannot fit. Once the
// user sizes a column by hand, the list keeps the user's widths. For a QTreeView or a
// QTableView (their horizontal heading); other views are left as they are. The layout
// builder gives every list it places this behaviour.
void ColumnsFitTheList(QAbstractItemView* lv);

// The selected rows keep their highlight while the list does not have the focus.
void KeepSelectionVisible(QAbstractItemView* lv);

// Texts the list lets the user edit in place (a title) hold one line, as every one-line
// box does: the editor carries the one-line guard, and the stored text enters it whole and
// stays so until the user edits that part of it.
void EditInPlaceOnOneLine(QAbstractItemView* lv);
// A text being edited in place in a list of the window is taken into the list, as leaving
// its editor would take it, and the editor closes. A window runs it before it asks about
// its unsaved edits: a close box or the main window's 終了 leaves no editor behind.
void CommitOpenEditors(QWidget* window);

// --- what the callers read of their lists, in the same terms ---

// The Top of the item with the 1-based index in twips (see above); 0 when there is none.
double ListItemTop(QAbstractItemView* lv, int index);
// The height of the item's row in twips; 0 when there is none.
double ListItemHeight(QAbstractItemView* lv, int index);
// The 1-based index of the list's current (selected) item; 0 when there is none.
int ListSelectedIndex(QAbstractItemView* lv);
// The number of items (rows of the view's root).
int ListItemCount(QAbstractItemView* lv);
