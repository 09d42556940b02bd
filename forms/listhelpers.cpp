#include "forms/listhelpers.h"

#include "forms/inputfilters.h"
#include "platform/twips.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTreeView>
#include <QPalette>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

constexpr double kTwips = twips::perPixel;

QModelIndex itemIndex(QAbstractItemView* lv, int index)
{
    if (!lv || !lv->model() || index < 1)
        return {};
    return lv->model()->index(index - 1, 0, lv->rootIndex());
}

// Makes a layout that the view has put off (after rows were added) happen now, so that
// row positions and the scroll range are current.
void settleLayout(QAbstractItemView* lv)
{
    if (lv->model())
        lv->visualRect(lv->model()->index(0, 0, lv->rootIndex()));
}

// One line step of the vertical scroll bar (the original's WM_VSCROLL SB_LINEUP /
// SB_LINEDOWN followed by SB_ENDSCROLL).
void scrollOneLine(QAbstractItemView* lv, bool up)
{
    QScrollBar* sb = lv->verticalScrollBar();
    int step = 1;
    if (lv->verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        const QModelIndex top = lv->indexAt(QPoint(0, 0));
        step = top.isValid() ? lv->visualRect(top).height() : lv->sizeHintForRow(0);
        step = qMax(1, step);
    }
    sb->setValue(sb->value() + (up ? -step : step));
}

// Keeps a list from painting for the life of the object (the original hid it).
class PaintFreeze {
public:
    explicit PaintFreeze(QAbstractItemView* lv) : m_lv(lv), m_was(lv->updatesEnabled())
    {
        lv->setUpdatesEnabled(false);
    }
    ~PaintFreeze()
    {
        if (m_lv)
            m_lv->setUpdatesEnabled(m_was);
    }
    PaintFreeze(const PaintFreeze&) = delete;
    PaintFreeze& operator=(const PaintFreeze&) = delete;

private:
    QPointer<QAbstractItemView> m_lv;
    bool m_was;
};

} // namespace

int ListItemCount(QAbstractItemView* lv)
{
    if (!lv || !lv->model())
        return 0;
    return lv->model()->rowCount(lv->rootIndex());
}

int ListSelectedIndex(QAbstractItemView* lv)
{
    if (!lv)
        return 0;
    const QModelIndex idx = lv->currentIndex();
    if (!idx.isValid() || idx.parent() != lv->rootIndex())
        return 0;
    return idx.row() + 1;
}

double ListItemTop(QAbstractItemView* lv, int index)
{
    const QModelIndex idx = itemIndex(lv, index);
    if (!idx.isValid())
        return 0;
    return lv->visualRect(idx).top() * kTwips;
}

double ListItemHeight(QAbstractItemView* lv, int index)
{
    const QModelIndex idx = itemIndex(lv, index);
    if (!idx.isValid())
        return 0;
    return lv->visualRect(idx).height() * kTwips;
}

long ListViewRowAt(QAbstractItemView* lv, double x, double y)
{
    // 1. An empty list has no row anywhere.
    const int count = ListItemCount(lv);
    if (count == 0)
        return -1;
    settleLayout(lv);
    // 2. The row height, as a whole number of twips: the selected row's (any row's).
    const int sel = ListSelectedIndex(lv);
    const long h = long(ListItemHeight(lv, sel > 0 ? sel : 1));
    // 3.-4. The original's border coordinates, tested for exact equality.
    const double width = lv->width() * kTwips;
    const double height = lv->height() * kTwips;
    if (x == 0 || x == width - 105)
        return -1;
    if (y == 240 || y == height - 165 - double(h))
        return -1;
    // 5.-6. The row drawn under the point: 0 in the band above the rows (frame and
    // header), -1 outside the list or where no row is drawn.
    const int px = int(std::floor(x / kTwips));
    const int py = int(std::floor(y / kTwips));
    if (px < 0 || py < 0 || px >= lv->width() || py >= lv->height())
        return -1;
    const QRect vp = lv->viewport()->geometry();
    if (py < vp.top())
        return 0;
    if (py > vp.bottom())
        return -1;
    const int vy = py - vp.top();
    const int vx = qBound(0, px - vp.left(), qMax(0, vp.width() - 1));
    QModelIndex idx = lv->indexAt(QPoint(vx, vy));
    if (!idx.isValid())
        idx = lv->indexAt(QPoint(0, vy)); // beside the columns: the row at that height
    while (idx.isValid() && idx.parent() != lv->rootIndex())
        idx = idx.parent();
    if (!idx.isValid())
        return -1;
    const long row = idx.row() + 1;
    return row > count ? -1 : row;
}

long ListViewRowAt(QAbstractItemView* lv, const QPoint& pos)
{
    return ListViewRowAt(lv, pos.x() * kTwips, pos.y() * kTwips);
}

void ScrollListViewToItem(QAbstractItemView* lv, int index)
{
    if (!lv || !lv->model())
        return;
    QPointer<QAbstractItemView> list(lv);
    settleLayout(lv);
    const QPersistentModelIndex target(itemIndex(lv, index));
    const int steps = ListItemCount(lv) + 1;
    PaintFreeze freeze(lv);
    // every step at once: the list is painted as it ends, once the handler has returned
    for (int i = 0; i < steps; ++i) {
        scrollOneLine(list, true);
        if (!list)
            return;
        if (target.isValid() && list->visualRect(target).top() == 0)
            break;
    }
}

void ScrollListViewLines(QAbstractItemView* lv, int index, long lines)
{
    // Every step is safe to skip: an index beyond the list only decides the direction.
    if (!lv)
        return;
    QPointer<QAbstractItemView> list(lv);
    settleLayout(lv);
    const QModelIndex idx = itemIndex(lv, index);
    const bool up = idx.isValid() && lv->visualRect(idx).top() < 0;
    if (lines == 0)
        return;
    lv->setFocus();
    PaintFreeze freeze(lv);
    for (long i = 0; i <= lines; ++i) {
        scrollOneLine(list, up);
        if (!list)
            return;
    }
}

void KeepSelectionVisible(QAbstractItemView* lv)
{
    QPalette p = lv->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    lv->setPalette(p);
}

namespace {

// The last column of a list giving up what its columns take beyond the list's room (see
// ColumnsFitTheList).
//
// It lives on the heading and watches both viewports. When the list (or the heading) is
// destroyed, its children still send their last events through here while what is left of it
// is a plain widget, its own destructor having run: nothing here may then call into it. The
// viewports are therefore told apart by the pointers taken when they were first watched, and
// the list and the heading are reached only through list() and header(), which give nothing
// once either is no longer whole.
class ColumnFit : public QObject {
public:
    ColumnFit(QAbstractItemView* list, QHeaderView* header)
        : QObject(header), m_list(list), m_header(header), m_listViewport(list->viewport()),
          m_headerViewport(header->viewport())
    {
        m_listViewport->installEventFilter(this);
        m_headerViewport->installEventFilter(this);
        m_last = lastSection(header);
        m_given = m_last >= 0 ? header->sectionSize(m_last) : 0;
        connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            QHeaderView* header = this->header();
            if (m_fitting || !header)
                return;
            if (m_pressed) { // the user's own widths
                m_byHand = true;
                return;
            }
            if (logical == lastSection(header))
                m_given = size;
            fit();
        });
        connect(header, &QHeaderView::sectionCountChanged, this, [this] { fit(); });
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_headerViewport) {
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
                m_pressed = true;
            else if (event->type() == QEvent::MouseButtonRelease)
                m_pressed = false;
        } else if (watched == m_listViewport && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            fit();
        }
        return false;
    }

private:
    // The list and its heading while they are whole, else null: a QObject's own meta-object
    // is that of the class whose destructor runs, so the cast fails from the moment the
    // destruction reaches below the class asked for.
    QAbstractItemView* list() const { return qobject_cast<QAbstractItemView*>(m_list.data()); }
    QHeaderView* header() const { return qobject_cast<QHeaderView*>(m_header.data()); }

    static int lastSection(const QHeaderView* header)
    {
        for (int visual = header->count() - 1; visual >= 0; --visual)
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                return header->logicalIndex(visual);
        return -1;
    }

    void fit()
    {
        if (m_fitting || m_byHand)
            return;
        QAbstractItemView* const list = this->list();
        QHeaderView* const header = this->header();
        // the window sets its list up before it shows it: measured from then on
        if (!list || !header || !list->isVisible())
            return;
        QScopedValueRollback<bool> fitting(m_fitting, true);
        if (header->stretchLastSection()) { // the window asks the last column to fill the room
            m_fills = true;
            header->setStretchLastSection(false);
        }
        const int last = lastSection(header);
        if (last < 0)
            return;
        if (last != m_last) {
            m_last = last;
            m_given = header->sectionSize(last);
        }
        const int room = list->viewport()->width();
        if (room <= 0)
            return;
        int others = 0;
        for (int logical = 0; logical < header->count(); ++logical)
            if (logical != last && !header->isSectionHidden(logical))
                others += header->sectionSize(logical);
        // never narrower than its heading, nor (unless it fills the room) wider than given
        const int heading = qMax(header->minimumSectionSize(), header->sectionSizeHint(last));
        const int least = m_fills ? heading : qMin(m_given, heading);
        int width = m_given;
        if (m_fills)
            width = qMax(room - others, least);
        else if (others + m_given > room && room - others >= least)
            width = room - others;
        // else: the columns fit as given, or cannot fit at all (the list scrolls)
        if (width != header->sectionSize(last))
            header->resizeSection(last, width);
    }

    // Held as QObjects: only a QObject's own calls are sound on one being destroyed.
    const QPointer<QObject> m_list;
    const QPointer<QObject> m_header;
    // compared with, never called
    QObject* const m_listViewport;
    QObject* const m_headerViewport;
    int m_last = -1;
    int m_given = 0;      // the width the window gave the last column
    bool m_fills = false; // the last column takes the room left
    bool m_fitting = false;
    bool m_pressed = false; // a mouse button is down on the heading
    bool m_byHand = false;  // the user sized a column
};

} // namespace

void ColumnsFitTheList(QAbstractItemView* lv)
{
    QHeaderView* header = nullptr;
    if (auto* tree = qobject_cast<QTreeView*>(lv))
        header = tree->header();
    else if (auto* table = qobject_cast<QTableView*>(lv))
        header = table->horizontalHeader();
    if (!header || header->property("columnsFit").toBool())
        return;
    header->setProperty("columnsFit", true);
    new ColumnFit(lv, header);
}

namespace {

class OneLineItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        AttachOneLineGuard(qobject_cast<QLineEdit*>(editor));
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // the list's text is a stored value shown again
        std::optional<StoredText> asStored;
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            asStored.emplace(edit);
        QStyledItemDelegate::setEditorData(editor, index);
    }
};

} // namespace

void EditInPlaceOnOneLine(QAbstractItemView* lv)
{
    if (lv)
        lv->setItemDelegate(new OneLineItemDelegate(lv));
}

void CommitOpenEditors(QWidget* window)
{
    // An editor open in a list holds the window's focus (leaving it would have taken it):
    // the window's focus widget in a list's viewport is one.
    QWidget* editor = window ? window->focusWidget() : nullptr;
    if (!editor)
        return;
    for (QWidget* w = editor; w && w != window; w = w->parentWidget()) {
        QWidget* viewport = w->parentWidget();
        auto* lv = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        if (!lv || viewport != lv->viewport())
            continue;
        QAbstractItemDelegate* delegate = lv->itemDelegateForIndex(lv->currentIndex());
        if (!delegate)
            return;
        // what the delegate does itself when its editor loses the focus
        emit delegate->commitData(w);
        emit delegate->closeEditor(w, QAbstractItemDelegate::NoHint);
        return;
    }
}
