#include "forms/fieldwindow.h"

#include "app/appcontext.h"
#include "manual/helpform.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace forms {

FieldWindow::CloseQuestion FieldWindow::sheetQuestion()
{
    return {QStringLiteral("データが編集されています。　保存しますか？"),
            QStringLiteral("終了確認画面"), msg::YesNoCancel | msg::DefaultButton1};
}

FieldWindow::FieldWindow(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ctx(context), m_question(sheetQuestion())
{
    setAttribute(Qt::WA_DeleteOnClose);
}

RecordBinder* FieldWindow::bindFields(const db::TableDef& def, const FieldTable& table, int rows)
{
    m_binder = new RecordBinder(def, table, this, rows);
    m_binder->setLoading(true); // until the window is activated
    connect(m_binder, &RecordBinder::changedStateChanged, this, [this](bool changed) {
        if (m_apply)
            m_apply->setEnabled(changed);
    });
    if (m_apply)
        m_apply->setEnabled(m_binder->isChanged());
    return m_binder;
}

QPushButton* FieldWindow::applyButton(const QString& name, const QString& caption)
{
    if (!m_apply) {
        m_apply = new QPushButton(caption, this);
        m_apply->setObjectName(name);
        m_apply->setEnabled(hasUnsavedEdits());
        connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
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
    // One manual viewer: one already open keeps its page and comes to the front.
    const bool open = WindowRegistry::find<HelpForm>() != nullptr;
    HelpForm* help = WindowRegistry::instance<HelpForm>(m_ctx);
    if (!open)
        help->SetHtml(m_helpPage);
    WindowRegistry::bringToFront(help);
}

bool FieldWindow::hasUnsavedEdits() const
{
    return m_binder && m_binder->isChanged();
}

bool FieldWindow::apply()
{
    if (!saveFields())
        return false;
    if (m_binder)
        m_binder->setChanged(false);
    else if (m_apply)
        m_apply->setEnabled(false);
    return true;
}

void FieldWindow::closeEvent(QCloseEvent* event)
{
    if (m_asking) {
        event->ignore(); // the question is still open
        return;
    }
    if (!hasUnsavedEdits()) {
        event->accept();
        return;
    }
    m_asking = true;
    const int answer = Prompt::message(this, m_question.text, m_question.style, m_question.title);
    m_asking = false;
    if (answer == msg::Yes) {
        if (apply())
            event->accept();
        else
            event->ignore(); // told; the window keeps its edits
        return;
    }
    if (answer == msg::No) {
        if (m_binder)
            m_binder->setChanged(false);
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
    if (event->type() == QEvent::WindowActivate && m_binder)
        m_binder->setLoading(false);
    return QWidget::event(event);
}

} // namespace forms
