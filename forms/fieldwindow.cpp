#include "forms/fieldwindow.h"

#include "app/appcontext.h"
#include "forms/inputmethod.h"
#include "forms/layouttable.h"
#include "forms/listhelpers.h"
#include "platform/errorlog.h"
#include "manual/helpform.h"
#include "platform/prompt.h"
#include "platform/recordsave.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace forms {

namespace {

// The program's windows in the order they became active, the last two. Each is kept as
// itself and the widgets it stands in (its parents), compared by address only, so that a
// window closed and freed since (a message box) still says whose it was.
class ActivationHistory : public QObject {
public:
    static ActivationHistory& instance()
    {
        static ActivationHistory* history = [] {
            auto* h = new ActivationHistory(qApp);
            qApp->installEventFilter(h);
            return h;
        }();
        return *history;
    }

    // Whether the window active before the active one was another window of the program
    // than this one: not this one itself, nor a question or a choice of the platform's
    // (message box, file, colour, font, input or print dialog) standing in it. A window of
    // the program shown over it (the manual viewer, a picker) is another window.
    bool cameFromElsewhere(const QWidget* window) const
    {
        if (m_before.chain.isEmpty() || m_before.chain.first() == window)
            return false;
        return !(m_before.platformDialog && m_before.chain.contains(window));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow()) {
                // (the same window again: the user came back from outside the program)
                m_before = m_now;
                m_now = {};
                for (const QWidget* p = w; p; p = p->parentWidget())
                    m_now.chain << p;
                static const char* const dialogs[] = {"QMessageBox", "QFileDialog", "QColorDialog",
                                                      "QFontDialog", "QInputDialog", "QProgressDialog",
                                                      "QErrorMessage", "QAbstractPrintDialog",
                                                      "QPageSetupDialog", "QPrintPreviewDialog"};
                for (const char* kind : dialogs)
                    m_now.platformDialog = m_now.platformDialog || w->inherits(kind);
            }
        }
        return false;
    }

private:
    using QObject::QObject;
    struct Active {
        QList<const QWidget*> chain; // the window, then its parents
        bool platformDialog = false;
    };
    Active m_now;    // the window active last
    Active m_before; // the one active before it
};

} // namespace

QString ChangedMeanwhileText(const QString& caption)
{
    QString name = caption.trimmed();
    if (name.startsWith(QChar(0x3010)) && name.endsWith(QChar(0x3011))) // 【…】
        name = name.mid(1, name.size() - 2);
    while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':'))) // ：
        name.chop(1);
    return QStringLiteral("他の方が、編集中に%1を変更しています。").arg(name);
}

namespace {

// The caption the window shows for a field without one of its own: the text the layout put
// it beside, else the nearest label on the control's line to its left, in the innermost
// frame around the control that has one.
QString shownCaption(const QWidget* window, const Field& field)
{
    const QWidget* control = window ? window->findChild<QWidget*>(field.objectName()) : nullptr;
    if (!control)
        return {};
    if (const QString caption = control->property(ShownCaptionProperty).toString(); !caption.isEmpty())
        return caption;
    for (const QWidget* around = control->parentWidget(); around; around = around->parentWidget()) {
        const QRect box(control->mapTo(around, QPoint(0, 0)), control->size());
        const QLabel* nearest = nullptr;
        int nearestRight = 0;
        for (const QLabel* label : around->findChildren<QLabel*>()) {
            const QRect at(label->mapTo(around, QPoint(0, 0)), label->size());
            const int middle = at.center().y();
            if (label->text().trimmed().isEmpty() || at.right() > box.left() || middle < box.top()
                || middle > box.bottom())
                continue;
            if (!nearest || at.right() > nearestRight) {
                nearest = label;
                nearestRight = at.right();
            }
        }
        if (nearest)
            return nearest->text().trimmed();
        if (around == window)
            break;
    }
    return {};
}

// The value held, by column (its key in any case), if it is there.
std::optional<QVariant> heldValue(const QVariantMap& held, const QString& column)
{
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return std::nullopt;
}

// The second line of the warning for a field of table holding value: a text as it is, a
// check box's or an option's state in words.
QString notSavedLineOf(const FieldTable& table, const Field& field, const QVariant& value, const QVariantMap& held)
{
    if (field.kind == Kind::Check) {
        const qint64 state = value.toLongLong();
        return NotSavedLine(state == 1   ? QStringLiteral("チェックあり")
                            : state == 2 ? QStringLiteral("グレー表示")
                                         : QStringLiteral("チェックなし"),
                            false);
    }
    if (field.kind == Kind::Option) {
        if (!field.coded) {
            // the option of its group that is chosen now, where one is
            for (const Field& o : table)
                if (o.kind == Kind::Option && !o.coded && !field.group.isEmpty() && o.group == field.group
                    && o.row == field.row)
                    if (const std::optional<QVariant> chosen = heldValue(held, o.column); chosen && chosen->toLongLong() != 0)
                        return NotSavedLine(o.caption.trimmed());
            return NotSavedLine(value.toLongLong() != 0 ? QStringLiteral("選択あり") : QStringLiteral("選択なし"),
                                false);
        }
        for (const Field& o : table)
            if (o.kind == Kind::Option && o.coded && o.row == field.row
                && o.column.compare(field.column, Qt::CaseInsensitive) == 0 && o.code == value.toLongLong())
                return NotSavedLine(o.caption.trimmed());
        return NotSavedLine(QStringLiteral("選択なし"), false);
    }
    return NotSavedLine(value.isNull() ? QString() : value.toString());
}

// Where the user was when 適用 took the focus (a click, Tab, the move of Enter in the field
// before it): 適用 disabled while it has the focus (a save done) gives the focus back there,
// else to the first box after it in the window's order, never on to the next button, where
// the keys typed on after 適用 would go.
class ApplyFocus : public QObject {
public:
    explicit ApplyFocus(QPushButton* apply) : QObject(apply), m_apply(apply)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (now == m_apply && old && old != m_apply && old->window() == m_apply->window())
                m_before = old;
        });
    }

    void giveBack()
    {
        QWidget* back = takes(m_before) ? m_before.data() : nullptr;
        // that control is gone or disabled: the first box after 適用
        for (QWidget* w = m_apply->nextInFocusChain(); !back && w && w != m_apply; w = w->nextInFocusChain())
            if (takes(w) && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractButton*>(w))
                back = w;
        if (back == m_before)
            RecordBinder::giveFocusBack(back); // as the user left it
        else if (back)
            back->setFocus(Qt::OtherFocusReason);
    }

private:
    bool takes(const QWidget* w) const
    {
        return w && w != m_apply && w->window() == m_apply->window() && w->isVisible() && w->isEnabled()
               && w->focusPolicy() != Qt::NoFocus;
    }

    QPushButton* m_apply;
    QPointer<QWidget> m_before;
};

// Enables or disables 適用; disabled while it has the focus, it gives the focus back first
// (the platform would hand it on to the next control).
void enableApply(QPushButton* apply, bool on)
{
    if (!on && apply->window()->focusWidget() == apply)
        if (auto* focus = apply->findChild<ApplyFocus*>(QString(), Qt::FindDirectChildrenOnly))
            focus->giveBack();
    apply->setEnabled(on);
}

// The save tells it by itself, whatever the user does meanwhile: beside the window, as a
// notice, so that what a quick typist types on after 適用 stays in the boxes it was typed
// into, and the warning stays in sight until the user turns to it and closes it.
void sayChangedMeanwhile(QWidget* parent, const QString& text, const QString& line)
{
    Prompt::notice(parent, line.isEmpty() ? text : text + QLatin1Char('\n') + line, msg::OkOnly,
                   QStringLiteral("更新警告"));
}

} // namespace

QString NotSavedLine(const QString& held, bool isText)
{
    const QString lead = QStringLiteral("入力された内容は保存されていません。");
    if (!isText)
        return lead + QStringLiteral("現在の内容：") + held;
    // one line: its line breaks as blanks, a long text cut (never inside a character)
    constexpr int Longest = 30;
    if (held.trimmed().isEmpty())
        return lead + QStringLiteral("現在は空欄です。");
    QString text = held;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (text.size() > Longest) {
        int cut = Longest;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text = text.left(cut) + QChar(0x2026);
    }
    return lead + QStringLiteral("現在の内容：「%1」").arg(text);
}

void TellChangedMeanwhile(QWidget* parent, const QList<const FieldTable*>& tables, const QStringList& kept,
                          const QVariantMap& held)
{
    QStringList told;
    QStringList toldGroups; // a choice is told once, whichever of its options changed
    for (const FieldTable* table : tables) {
        for (const Field& f : *table) {
            if (!kept.contains(f.column, Qt::CaseInsensitive) || told.contains(f.column, Qt::CaseInsensitive))
                continue;
            const QString group = f.kind == Kind::Option && !f.groupCaption.isEmpty()
                                      ? QString::number(f.row) + QLatin1Char('/') + f.group
                                      : QString();
            if (!group.isEmpty() && toldGroups.contains(group))
                continue;
            if (!group.isEmpty())
                toldGroups << group;
            // the column's first field with a warning of its own, else its first caption
            const Field* named = nullptr;
            for (const Field& g : *table)
                if (g.column.compare(f.column, Qt::CaseInsensitive) == 0
                    && (!g.conflictText.isEmpty() || (!named && !g.caption.isEmpty())))
                    named = &g;
            told << f.column;
            const std::optional<QVariant> now = heldValue(held, f.column);
            const QString line = now ? notSavedLineOf(*table, f, *now, held) : QString();
            if (named && !named->conflictText.isEmpty()) {
                sayChangedMeanwhile(parent, named->conflictText, line);
                continue;
            }
            const QString caption = !group.isEmpty() ? f.groupCaption
                                    : named          ? named->caption
                                                     : shownCaption(parent, f);
            sayChangedMeanwhile(parent, ChangedMeanwhileText(caption.isEmpty() ? f.column : caption), line);
        }
    }
}

void TellChangedMeanwhile(QWidget* parent, const QString& what)
{
    sayChangedMeanwhile(parent, ChangedMeanwhileText(what), {});
}

void TellChangedMeanwhile(QWidget* parent, const QString& what, const QString& held)
{
    sayChangedMeanwhile(parent, ChangedMeanwhileText(what), NotSavedLine(held));
}

FieldWindow::CloseQuestion FieldWindow::sheetQuestion()
{
    return {QStringLiteral("データが編集されています。　保存しますか？"),
            QStringLiteral("終了確認画面"), msg::YesNoCancel | msg::DefaultButton1};
}

FieldWindow::FieldWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ctx(context), m_question(sheetQuestion())
{
    setAttribute(Qt::WA_DeleteOnClose);
    ActivationHistory::instance(); // from the first window on
}

bool FieldWindow::cameFromAnotherWindow() const
{
    return ActivationHistory::instance().cameFromElsewhere(this);
}

void FieldWindow::showAsLoaded(const std::function<void()>& show)
{
    QList<bool> before;
    for (RecordBinder* b : m_binders) {
        before << b->loadingFlag();
        b->setLoading(true);
    }
    struct Restore {
        const QList<RecordBinder*>& binders;
        const QList<bool>& flags;
        ~Restore()
        {
            for (int i = 0; i < binders.size() && i < flags.size(); ++i)
                binders[i]->setLoading(flags[i]);
        }
    } restore{m_binders, before};
    show();
}

RecordBinder* FieldWindow::bindFields(const db::TableDef& def, const FieldTable& table, int rows)
{
    auto* binder = new RecordBinder(def, table, this, rows);
    binder->setLoading(true); // until the window is activated
    m_binders << binder;
    connect(binder, &RecordBinder::changedStateChanged, this, [this] { updateApplyButton(); });
    updateApplyButton();
    return binder;
}

void FieldWindow::updateApplyButton()
{
    if (m_apply)
        enableApply(m_apply, hasUnsavedEdits());
}

QPushButton* FieldWindow::applyButton(const QString& name, const QString& caption)
{
    if (!m_apply) {
        m_apply = new QPushButton(caption, this);
        m_apply->setObjectName(name);
        m_apply->setEnabled(hasUnsavedEdits());
        new ApplyFocus(m_apply);
        connect(m_apply, &QPushButton::clicked, this, [this] {
            if (m_applyAction)
                m_applyAction();
            else
                apply();
        });
    }
    return m_apply;
}

QPushButton* FieldWindow::okButton(const QString& name, const QString& caption)
{
    if (!m_ok) {
        m_ok = new QPushButton(caption, this);
        m_ok->setObjectName(name);
        connect(m_ok, &QPushButton::clicked, this, [this] { close(); });
    }
    return m_ok;
}

QPushButton* FieldWindow::helpButton(const QString& name)
{
    if (!m_help) {
        m_help = new QPushButton(QStringLiteral("?"), this);
        m_help->setObjectName(name);
        m_help->setToolTip(QStringLiteral("HELPを参照できます"));
        m_help->setVisible(!m_helpPage.isEmpty());
        connect(m_help, &QPushButton::clicked, this, [this] { showHelp(); });
    }
    return m_help;
}

void FieldWindow::setFixedClientSize(int widthTwips, int heightTwips)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips::toPixels(widthTwips), twips::toPixels(heightTwips));
    m_centreOnShow = true;
}

void FieldWindow::showEvent(QShowEvent* event)
{
    if (m_centreOnShow) {
        m_centreOnShow = false; // once, when it opens: a window the user moved stays there
        if (QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

void FieldWindow::setHelpPage(const QString& page)
{
    m_helpPage = page;
    if (m_help)
        m_help->setVisible(!page.isEmpty());
}

void FieldWindow::showHelp()
{
    if (m_helpPage.isEmpty())
        return;
    // One manual viewer: one that is open keeps its page and comes to the front. A viewer
    // closed earlier is only hidden: it goes, so that this window's page is shown afresh.
    HelpForm* shown = WindowRegistry::find<HelpForm>();
    if (shown && !shown->isVisible()) {
        delete shown;
        shown = nullptr;
    }
    const bool open = shown != nullptr;
    HelpForm* help = WindowRegistry::instance<HelpForm>(m_ctx);
    if (!open)
        help->SetHtml(m_helpPage);
    if (m_helpModal && !open)
        WindowRegistry::runModal(help);
    else
        WindowRegistry::bringToFront(help);
}

bool FieldWindow::hasUnsavedEdits() const
{
    for (const RecordBinder* b : m_binders)
        if (b->isChanged())
            return true;
    return false;
}

void FieldWindow::setUnsavedEdits(bool on)
{
    if (on && !m_binders.isEmpty()) {
        m_binders.first()->setChanged(true);
        return;
    }
    for (RecordBinder* b : m_binders)
        b->setChanged(false);
    if (m_apply)
        enableApply(m_apply, on && m_binders.isEmpty());
}

bool FieldWindow::apply()
{
    // The field being edited is left first, as a click on the button would leave it: the
    // conversion it shows committed, a title open in its editor taken.
    CommitPendingInput();
    CommitOpenEditors(this);
    for (RecordBinder* b : m_binders)
        b->leaveFocused();
    QList<int> fills;
    for (const RecordBinder* b : m_binders)
        fills << b->fillCount();
    if (!saveFields())
        return false;
    // What is shown now counts as loaded, unless the save showed its row afresh.
    for (int i = 0; i < m_binders.size() && i < fills.size(); ++i)
        if (m_binders[i]->fillCount() == fills[i])
            m_binders[i]->keepShownAsLoaded();
    setUnsavedEdits(false);
    return true;
}

void FieldWindow::closeEvent(QCloseEvent* event)
{
    if (m_asking) {
        event->ignore(); // the question is still open
        return;
    }
    // A title still open in its editor is an edit too (the close box takes no focus).
    CommitOpenEditors(this);
    if (!hasUnsavedEdits()) {
        event->accept();
        return;
    }
    m_asking = true;
    const int answer = Prompt::message(this, m_question.text, m_question.style, m_question.title);
    m_asking = false;
    if (m_question.discards) {
        if (answer == msg::Yes) {
            setUnsavedEdits(false);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (answer == msg::Yes) {
        if (apply())
            event->accept();
        else
            event->ignore(); // told; the window keeps its edits
        return;
    }
    if (answer == msg::No) {
        setUnsavedEdits(false);
        event->accept();
        return;
    }
    event->ignore();
}

void FieldWindow::keyPressEvent(QKeyEvent* event)
{
    if (m_escCloses && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FieldWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        for (RecordBinder* b : m_binders)
            b->setLoading(false);
    return QWidget::event(event);
}

void FieldWindow::tellWriteFailed(int code, const QString& cause, const QString& logCause)
{
    LogError(code, logCause.isEmpty() ? cause : logCause);
    Prompt::message(this, QStringLiteral("登録できませんでした。\n%1").arg(cause), msg::OkOnly | msg::Critical,
                    QStringLiteral("エラー"));
}

void FieldWindow::tellReadFailed(int code, const QString& what, const QString& cause, const QString& logCause)
{
    LogError(code, logCause.isEmpty() ? cause : logCause);
    if (!m_unread.contains(what))
        m_unread << what;
    if (!cause.isEmpty() && !m_unreadCauses.contains(cause))
        m_unreadCauses << cause;
    if (m_opening == 0)
        endOpening();
}

void FieldWindow::beginOpening()
{
    ++m_opening;
}

void FieldWindow::endOpening()
{
    if (m_opening > 0 && --m_opening > 0)
        return;
    if (m_unread.isEmpty())
        return;
    const QString text = (m_unread + m_unreadCauses).join(QLatin1Char('\n'));
    m_unread.clear();
    m_unreadCauses.clear();
    Prompt::message(this, text, msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
}

void FieldWindow::setFieldsRead(bool read)
{
    if (read == m_fieldsRead)
        return;
    m_fieldsRead = read;
    if (read) {
        for (const QPointer<QWidget>& w : std::as_const(m_closedFields))
            if (w)
                w->setEnabled(true);
        m_closedFields.clear();
        return;
    }
    for (RecordBinder* b : std::as_const(m_binders))
        for (QWidget* w : b->widgets())
            if (w && !w->testAttribute(Qt::WA_ForceDisabled)) {
                w->setEnabled(false);
                m_closedFields << w;
            }
}

bool FieldWindow::tellSaveOutcome(const db::SaveOutcome& outcome, int code, const QString& goneText)
{
    if (outcome.status == db::SaveOutcome::Failed) {
        tellWriteFailed(code, outcome.cause, outcome.logCause);
        return false;
    }
    if (outcome.status == db::SaveOutcome::NoRow) {
        LogError(code, "no row: " + outcome.cause);
        Prompt::message(this, goneText, msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return false;
    }
    tellChangedMeanwhile(outcome);
    return true;
}

void FieldWindow::tellChangedMeanwhile(const db::SaveOutcome& outcome)
{
    if (outcome.keptValues.isEmpty())
        return; // the row stands as the window shows it
    const QVariantMap held = showKept(outcome);
    QList<const FieldTable*> tables;
    for (const RecordBinder* b : m_binders)
        tables << &b->table();
    TellChangedMeanwhile(this, tables, outcome.kept, held);
}

QVariantMap FieldWindow::showKept(const db::SaveOutcome& outcome)
{
    QVariantMap held;
    for (const db::SaveOutcome::Kept& k : outcome.keptValues) {
        if (k.request != 0)
            continue;
        for (RecordBinder* b : m_binders) {
            if (!b->showsColumn(k.column))
                continue;
            held.insert(k.column, b->showKept(k.column, k.stored));
            break;
        }
    }
    return held;
}

} // namespace forms
