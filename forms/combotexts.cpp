#include "forms/combotexts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>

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
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && watched == m_combo) {
            // and again once the window has heard the box left (editing finished)
            showStart();
            QMetaObject::invokeMethod(this, &WholeTexts::showStart, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Show && watched == m_combo->view()->parentWidget()) {
            widenList(static_cast<QWidget*>(watched));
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

    // The opened list: as wide as its longest entry, moved left where it would leave the screen.
    void widenList(QWidget* popup)
    {
        QAbstractItemView* view = m_combo->view();
        int needed = view->sizeHintForColumn(0) + 2 * view->frameWidth() + popup->width() - view->width();
        if (m_combo->count() > m_combo->maxVisibleItems())
            needed += view->verticalScrollBar()->sizeHint().width();
        QRect place = popup->geometry();
        const QScreen* screen = m_combo->screen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        if (area.isValid())
            needed = qMin(needed, area.width());
        if (needed > place.width())
            place.setWidth(needed);
        if (area.isValid() && place.right() > area.right())
            place.moveRight(area.right());
        if (area.isValid() && place.left() < area.left())
            place.moveLeft(area.left());
        if (place != popup->geometry())
            popup->setGeometry(place);
    }

    QComboBox* m_combo;
};

} // namespace

void ShowTextsWhole(QComboBox* combo)
{
    if (!combo || combo->findChild<QObject*>(QStringLiteral("WholeTexts"), Qt::FindDirectChildrenOnly))
        return;
    new WholeTexts(combo);
}

} // namespace forms
