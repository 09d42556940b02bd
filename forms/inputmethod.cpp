#include "forms/inputmethod.h"

#include <QAbstractNativeEventFilter>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QWidget>

namespace forms {

namespace {

// ---------------------------------------------------------------------------------------
// 3. Boxes that take no typing in their state (read-only: a locked title, a box only shown,
// one filled by a list or by its arrows). Qt's read-only boxes refuse typed keys, pastes
// and drops, but answer the platform that they take the input method and take the text it
// commits: for every box of the program, here, they answer that they take none and what
// the input method sends them carries no text.

// The edit part that takes what is typed into a list or a spin box.
const QLineEdit* editPartOf(const QObject* o)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(o))
        return combo->lineEdit();
    if (qobject_cast<const QAbstractSpinBox*>(o))
        return o->findChild<const QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

bool refusesText(const QObject* o)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(o))
        return line->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(o))
        return text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(o))
        return text->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(o); spin && spin->isReadOnly())
        return true;
    const QLineEdit* edit = editPartOf(o);
    return edit && edit->isReadOnly();
}

bool carriesText(const QInputMethodEvent* event)
{
    return !event->commitString().isEmpty() || !event->preeditString().isEmpty() || event->replacementLength() != 0;
}

// The platform's question whether the widget takes the input method, answered no; its other
// questions as the widget answers them.
void answerTakesNone(const QWidget* w, QInputMethodQueryEvent* query)
{
    for (quint32 bit = 1; bit != 0; bit <<= 1) {
        const auto asked = static_cast<Qt::InputMethodQuery>(bit);
        if (query->queries() & asked)
            query->setValue(asked, asked == Qt::ImEnabled ? QVariant(false) : w->inputMethodQuery(asked));
    }
    query->accept();
}

// ---------------------------------------------------------------------------------------
// 1. The conversion the input method shows and has not committed.

class PendingInput : public QObject, public QAbstractNativeEventFilter {
public:
    static PendingInput& instance()
    {
        static PendingInput* pending = new PendingInput(QCoreApplication::instance());
        return *pending;
    }

    static void install()
    {
        QCoreApplication::instance()->installEventFilter(&instance());
        QCoreApplication::instance()->installNativeEventFilter(&instance());
    }

    void commit()
    {
        if (!m_box || m_committing)
            return;
        QScopedValueRollback<bool> committing(m_committing, true);
        const QPointer<QObject> box = m_box;
        const auto committed = [this, &box] { return m_box != box || !box; };
        // The platform's input method sends its conversion as committed text (the filter
        // sees it and forgets the pre-edit text): some on commit, others (fcitx5) only as
        // they are reset, before they forget it.
        m_platformCommitted.clear();
        QGuiApplication::inputMethod()->commit();
        if (!committed())
            QGuiApplication::inputMethod()->reset();
        if (committed()) {
            // A key that commits the conversion (Enter) made before the click that commits it
            // here may still be on its way to the input method (fcitx5 takes keys on its own
            // connection): its answer, the same text, would be typed a second time, into
            // whatever box has the focus by then.
            m_echo = m_platformCommitted;
            return;
        }
        // None sent it (there is none, or it forgot the conversion on reset): the box's
        // pre-edit text is committed here, where the box still shows it.
        const QString text = m_preedit;
        const bool shown = stillShown();
        forget();
        if (!shown || refusesText(box))
            return;
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(box, &event);
    }

    // A key made on the desktop (on X, seen before the input method takes it): what the input
    // method commits from now on answers the user's typing.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        constexpr quint8 XKeyPress = 2; // the X protocol's KeyPress event
        if (!m_echo.isEmpty() && eventType == "xcb_generic_event_t"
            && (*static_cast<const quint8*>(message) & 0x7f) == XKeyPress)
            m_echo.clear();
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(event);
            if (echoed(im))
                return true;
            if (carriesText(im) && refusesText(watched)) {
                // (a conversion it showed before it refused text is taken away)
                QInputMethodEvent none;
                QCoreApplication::sendEvent(watched, &none);
                return true;
            }
            seen(watched, im);
            break;
        }
        case QEvent::InputMethodQuery:
            if ((static_cast<QInputMethodQueryEvent*>(event)->queries() & Qt::ImEnabled) && refusesText(watched)) {
                answerTakesNone(static_cast<QWidget*>(watched), static_cast<QInputMethodQueryEvent*>(event));
                return true;
            }
            break;
        case QEvent::ReadOnlyChange:
            // the platform told where the focused box has just come to refuse text or take it
            // again; a conversion it was showing is given up
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->hasFocus()) {
                if (refusesText(watched))
                    QGuiApplication::inputMethod()->reset();
                QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // a click anywhere but into the box that shows the conversion (there the input
            // method itself decides)
            if (m_box && watched->isWidgetType() && !inBox(static_cast<QWidget*>(watched)))
                commit();
            break;
        case QEvent::Shortcut:
            if (m_box)
                commit();
            break;
        case QEvent::Close:
            // the close box of the box's window: its question reads the fields
            if (m_box && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
                && inWindow(static_cast<QWidget*>(watched)))
                commit();
            break;
        case QEvent::FocusAboutToChange: {
            // where Qt asks the platform's input method to commit as the focus leaves
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (m_box && watched == m_box && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
                commit();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;

    // Whether the event is the input method's late answer to a key made before the commit
    // above, the text committed there once already (dropped). Anything else it sends (a new
    // conversion shown, other text) tells that the answer came or will not come.
    bool echoed(const QInputMethodEvent* event)
    {
        if (m_committing) {
            if (!event->commitString().isEmpty())
                m_platformCommitted = event->commitString();
            return false;
        }
        if (m_echo.isEmpty() || (event->commitString().isEmpty() && event->preeditString().isEmpty()))
            return false;
        const bool echo = event->commitString() == m_echo && event->preeditString().isEmpty()
                          && event->replacementLength() == 0;
        m_echo.clear();
        return echo;
    }

    void seen(QObject* box, const QInputMethodEvent* event)
    {
        if (event->preeditString().isEmpty()) {
            forget(); // committed or given up
            return;
        }
        m_box = box;
        m_preedit = event->preeditString();
        ++m_generation;
        m_known = false;
        if (event->commitString().isEmpty() && event->replacementLength() == 0) {
            takeSnapshot(); // the box's own text stays as it is
        } else {
            // its own text changes with this event: read once the box has taken it
            const quint64 generation = m_generation;
            QMetaObject::invokeMethod(
                this, [this, generation] { if (generation == m_generation && m_box) takeSnapshot(); },
                Qt::QueuedConnection);
        }
    }

    void forget()
    {
        m_box = nullptr;
        m_preedit.clear();
        m_known = false;
        ++m_generation;
    }

    // What the box holds besides its pre-edit text: a box filled again since (another
    // record shown) no longer shows the conversion.
    QPair<QString, int> boxText() const
    {
        QInputMethodQueryEvent query(Qt::ImSurroundingText | Qt::ImCursorPosition);
        QCoreApplication::sendEvent(m_box, &query);
        return {query.value(Qt::ImSurroundingText).toString(), query.value(Qt::ImCursorPosition).toInt()};
    }

    void takeSnapshot()
    {
        m_text = boxText();
        m_known = true;
    }

    bool stillShown() const { return !m_known || boxText() == m_text; }

    bool inBox(const QWidget* w) const
    {
        const auto* box = qobject_cast<const QWidget*>(m_box.data());
        return box && (w == box || box->isAncestorOf(w));
    }

    bool inWindow(const QWidget* window) const
    {
        const auto* box = qobject_cast<const QWidget*>(m_box.data());
        return box && (box == window || window->isAncestorOf(box));
    }

    QPointer<QObject> m_box;     // the box whose conversion is shown
    QString m_preedit;
    QPair<QString, int> m_text;  // the box's own text and cursor beside it
    bool m_known = false;
    quint64 m_generation = 0;
    bool m_committing = false;
    QString m_platformCommitted; // what the platform committed as it was asked to
    QString m_echo;              // committed above; the platform may still send it again
};

// ---------------------------------------------------------------------------------------
// 2. Fields whose input method is off.

const char* const OffMark = "milteaInputMethodOff";
constexpr Qt::InputMethodHints OffHints = Qt::ImhPreferLatin | Qt::ImhNoPredictiveText;

void keep(QWidget* w);

// Holds the state of every field whose input method is off.
class OffKeeper : public QObject {
public:
    static OffKeeper& instance()
    {
        static OffKeeper* keeper = new OffKeeper(QCoreApplication::instance());
        return *keeper;
    }

    static void hold(QWidget* w)
    {
        if (w->testAttribute(Qt::WA_InputMethodEnabled))
            w->setAttribute(Qt::WA_InputMethodEnabled, false); // tells the platform where focused
        // (a box of Qt's own dialogs takes its hints from the dialog: there they are set)
        for (QWidget* holder = w; holder && (w->inputMethodHints() & OffHints) != OffHints;
             holder = holder->parentWidget())
            holder->setInputMethodHints(holder->inputMethodHints() | OffHints);
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            keep(combo->lineEdit()); // an edit part made since
        if (w->hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::InputMethodQuery: {
            // Qt's boxes answer that they take the input method whatever their attribute
            // says: the field answers for itself.
            auto* query = static_cast<QInputMethodQueryEvent*>(event);
            if (!(query->queries() & Qt::ImEnabled))
                return false;
            answerTakesNone(w, query);
            return true;
        }
        case QEvent::ReadOnlyChange:
        case QEvent::EnabledChange:
        case QEvent::FocusIn:
        case QEvent::Show:
            hold(w);
            return false;
        default:
            return false;
        }
    }

private:
    using QObject::QObject;
};

void keep(QWidget* w)
{
    if (!w->property(OffMark).toBool()) {
        w->setProperty(OffMark, true);
        w->installEventFilter(&OffKeeper::instance());
    }
    OffKeeper::hold(w);
}

void installPendingInput()
{
    PendingInput::install();
}

} // namespace

void CommitPendingInput()
{
    if (QCoreApplication::instance())
        PendingInput::instance().commit();
}

void KeepInputMethodOff(QWidget* w)
{
    if (w)
        keep(w);
}

bool InputMethodKeptOff(const QWidget* w)
{
    return w && w->property(OffMark).toBool();
}

Q_COREAPP_STARTUP_FUNCTION(installPendingInput)

} // namespace forms
