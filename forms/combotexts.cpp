#include "forms/combotexts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLayout>

namespace forms {

namespace {

// The text of the edit part is wider than the room it is shown in.
bool lacksRoom(const QLineEdit* edit)
{
    const QMargins margins = edit->textMargins();
    // the line edit's own margin round its text (two pixels each side) and its frame
    const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
    return edit->fontMetrics().horizontalAdvance(edit->text()) > room;
}

} // namespace

int ComboTextRoom(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // an edit part keeps two pixels each side of its text, a list without one draws its
    // text one pixel in
    if (const QLineEdit* edit = combo->lineEdit()) {
        const QMargins margins = edit->textMargins();
        return field.width() - margins.left() - margins.right() - 4;
    }
    return field.width() - 2;
}

int ComboWidthForText(const QComboBox* combo, int textWidth)
{
    return combo->width() + textWidth - ComboTextRoom(combo);
}

namespace {

// The layout of its parent the widget stands in; none for a widget placed by position.
QLayout* layoutOf(QWidget* w)
{
    QWidget* parent = w->parentWidget();
    if (!parent || !parent->layout())
        return nullptr;
    if (parent->layout()->indexOf(w) >= 0)
        return parent->layout();
    for (QLayout* layout : parent->layout()->findChildren<QLayout*>())
        if (layout->indexOf(w) >= 0)
            return layout;
    return nullptr;
}

// The least width the frame's lines ask for now, every layout on the way measured anew.
int leastWidth(QWidget* frame, QLayout* inner)
{
    for (QObject* l = inner; l && l != frame; l = l->parent())
        if (auto* layout = qobject_cast<QLayout*>(l))
            layout->invalidate();
    return frame->minimumSizeHint().width();
}

class WholeTexts : public QObject {
public:
    explicit WholeTexts(QComboBox* combo) : QObject(combo), m_combo(combo)
    {
        setObjectName(QStringLiteral("WholeTexts"));
        // a text set by the window or by a pick, not typed (a text set is no edit of the box's);
        // heard from the edit part itself, whose signals a window's load does not block
        if (QLineEdit* edit = combo->lineEdit())
            connect(edit, &QLineEdit::textChanged, this, [edit] {
                if (!edit->isModified())
                    edit->home(false);
            });
        // a pick: once at once, and again when the window's own handlers of the pick have run
        // (a text set again unchanged puts the cursor at its end without a word)
        connect(combo, &QComboBox::activated, this, [this] {
            showStartOfPick();
            QMetaObject::invokeMethod(this, &WholeTexts::showStartOfPick, Qt::QueuedConnection);
        });
        combo->installEventFilter(this);
        m_combo->view()->parentWidget()->installEventFilter(this);
        // the box as wide as its longest entry, whenever its entries change
        QAbstractItemModel* model = combo->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &WholeTexts::fitLater);
        connect(model, &QAbstractItemModel::modelReset, this, &WholeTexts::fitLater);
        connect(model, &QAbstractItemModel::dataChanged, this, &WholeTexts::fitLater);
        fitLater();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && watched == m_combo) {
            // and again once the window has heard the box left (editing finished)
            showStart();
            QMetaObject::invokeMethod(this, &WholeTexts::showStart, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Show && watched == m_combo->view()->parentWidget()) {
            widenList(static_cast<QWidget*>(watched));
        } else if (watched == m_combo && event->type() == QEvent::Show) {
            fitLater(); // once the window has laid its frames out
        } else if (watched == m_combo && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
            fitLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void showStart()
    {
        if (QLineEdit* edit = m_combo->lineEdit(); edit && !m_combo->hasFocus())
            edit->home(false);
    }

    void showStartOfPick()
    {
        if (QLineEdit* edit = m_combo->lineEdit(); edit && lacksRoom(edit))
            edit->home(false);
    }

    // Entries come one by one: the box is fitted once they are all in, when it is shown.
    void fitLater()
    {
        if (m_fitDue)
            return;
        m_fitDue = true;
        QMetaObject::invokeMethod(this, &WholeTexts::fitLongestEntry, Qt::QueuedConnection);
    }

    // The box at least as wide as its longest entry shown whole, within its frame, as it
    // stands once shown: a box the layout sizes (one that grows with its line) takes the room
    // its line gives it; a box of a fixed width grows where its frame has the room for the
    // whole entry; a box placed by position grows up to the right edge of its frame or the
    // next piece of its line.
    void fitLongestEntry()
    {
        m_fitDue = false;
        QWidget* frame = m_combo->parentWidget();
        if (!m_combo->isVisible() || !frame)
            return;
        for (QWidget* w = frame; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (w->layout())
                w->layout()->activate();
        const QFontMetrics metrics = m_combo->fontMetrics();
        int longest = 0;
        for (int i = 0; i < m_combo->count(); ++i)
            longest = qMax(longest, metrics.horizontalAdvance(m_combo->itemText(i)));
        const int needed = ComboWidthForText(m_combo, longest);
        if (needed <= m_combo->width())
            return;
        const bool fixed = m_combo->minimumWidth() == m_combo->maximumWidth();
        QLayout* line = layoutOf(m_combo);
        if (!line) {
            // up to the frame's edge or the next piece of its line, whichever comes first
            int right = frame->contentsRect().right() + 1;
            const QRect own = m_combo->geometry();
            for (QWidget* other : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QRect place = other->geometry();
                if (other != m_combo && !other->isWindow() && other->isVisibleTo(frame)
                    && place.left() >= own.right() && place.top() <= own.bottom() && place.bottom() >= own.top())
                    right = qMin(right, place.left() - 2);
            }
            const int width = qMin(needed, right - own.left());
            if (width > m_combo->width())
                m_combo->resize(width, m_combo->height());
        } else if (fixed) {
            // as wide as needed where its frame has the room; where it has not, the box stays
            // as wide as its neighbours of the same kind (and shows its texts' beginning)
            const int before = m_combo->width();
            m_combo->setFixedWidth(needed);
            if (leastWidth(frame, line) > frame->width()) {
                m_combo->setFixedWidth(before);
                leastWidth(frame, line);
            }
        }
    }

    // The opened list stands by its box, as wide as its longest entry: its left edge at the
    // box's, moved left only as far as its width needs to stay on the screen. A list whose
    // longest entry would not stand whole even across the whole screen reaches from its box
    // to the screen's right edge (its entries cut there, as they would be anyway).
    void widenList(QWidget* popup)
    {
        QAbstractItemView* view = m_combo->view();
        int needed = view->sizeHintForColumn(0) + 2 * view->frameWidth() + popup->width() - view->width();
        if (m_combo->count() > m_combo->maxVisibleItems())
            needed += view->verticalScrollBar()->sizeHint().width();
        QRect place = popup->geometry();
        const QScreen* screen = m_combo->screen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        if (!area.isValid()) {
            if (needed > place.width())
                popup->resize(needed, place.height());
            return;
        }
        const QRect box(m_combo->mapToGlobal(QPoint(0, 0)), m_combo->size());
        const int roomRight = area.right() + 1 - box.left();
        int width = qMax(place.width(), needed);
        if (width > area.width())
            width = qMax(qMin(place.width(), area.width()), roomRight);
        place.setWidth(width);
        place.moveLeft(box.left());
        if (place.right() > area.right())
            place.moveRight(area.right());
        if (place.left() < area.left())
            place.moveLeft(area.left());
        if (place != popup->geometry())
            popup->setGeometry(place);
    }

    QComboBox* m_combo;
    bool m_fitDue = false;
};

} // namespace

void ShowSetTextsFromStart(QLineEdit* edit)
{
    static const char* const attached = "showsSetTextsFromStart";
    if (!edit || edit->property(attached).toBool())
        return;
    edit->setProperty(attached, true);
    // A text set by code leaves the caret at its end (and the box scrolled to it) and is no
    // edit of the box's; a text typed, pasted or dropped is.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        if (!edit->isModified() && !edit->hasFocus())
            edit->home(false);
    });
}

void ShowTextsWhole(QComboBox* combo)
{
    if (!combo || combo->findChild<QObject*>(QStringLiteral("WholeTexts"), Qt::FindDirectChildrenOnly))
        return;
    new WholeTexts(combo);
}

} // namespace forms
