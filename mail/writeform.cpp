/*
 * Compose window for one mail: it lays out the sender, recipient, subject, attachment and body
 * fields, fills 送信者 from the mail accounts on first show and offers tool bar actions for
 * signature, attachments, reply marks, print, cancel and send. A send rereads the accounts, checks
 * sender and recipients, builds a SentMail, asks AskSmtpAccount for credentials and hands the mail
 * to a worker through a ComposeSendJob, whose finish stores the record and calls finishSend back
 * here. m_sending is set from the start of the credential request until endSending; while it is
 * set, most actions do nothing and a close only sets m_closeAfterSend, which finishSend or the
 * credential callback acts on later.
 */
#include "mail/writeform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/pause.h"
#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "mail/keyring.h"
#include "mail/sentmail.h"
#include "mail/smtp.h"
#include "mail/uniteform.h"
#include "platform/browser.h"
#include "platform/database.h"
#include "platform/printer.h"
#include "platform/prompt.h"
#include "forms/layouttable.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QToolBar>

#include <optional>

namespace {

// The compose window's fields: Enter order, input methods, what counts as a change of
// the mail. Only the subject and the body do; no record is bound to them.
const db::TableDef& composeDef()
{
    static const db::TableDef def{
        QString(),
        QStringLiteral("WriteForm"),
        {db::Column{"FromText"}, db::Column{"ToText"}, db::Column{"CCText"},
         db::Column{"BCCText"}, db::Column{"SubjectText"}, db::Column{"BodyText"}},
    };
    return def;
}

const forms::FieldTable& composeFields()
{
    using namespace forms;
    // Enter moves From to To, To to Subject and Subject to Body, so CC and BCC are left out of
    // that chain; only the subject and the body switch the input method on.
    static const FieldTable table{
        combo("FromText").listOnly().result().enterGoesTo("ToText"),
        line("ToText").result().plainColours().enterGoesTo("SubjectText"),
        line("CCText").result().plainColours().enterPasses(),
        line("BCCText").result().plainColours().enterPasses(),
        line("SubjectText").imeOn().plainColours().enterGoesTo("BodyText"),
        memo("BodyText").imeOn().plainColours().enterPasses(),
    };
    return table;
}

// The reply action's caption is the only record of which way the next toggle goes;
// ToggleReplyMarks compares against these two values.
const QString kReplyMarksAdd = QStringLiteral("返信記号");
const QString kReplyMarksRemove = QStringLiteral("記号解除");

// Whether the window activation that is being delivered comes from outside the program
// (the user came back from another program) or from one of its own windows (a modal
// window of the program closed, the user clicked from another window).
class ActivationTracker : public QObject {
public:
    // Made once, on the first call, as a child of the application, and installed as an
    // application-wide event filter so it sees each activation before the window that receives it.
    static ActivationTracker* instance()
    {
        static ActivationTracker* tracker = [] {
            auto* t = new ActivationTracker(qApp);
            qApp->installEventFilter(t);
            QObject::connect(qApp, &QGuiApplication::applicationStateChanged, t,
                             [t](Qt::ApplicationState state) {
                                 // Any change to a state other than active means the user has gone
                                 // to another program since the last window activation.
                                 if (state != Qt::ApplicationActive)
                                     t->m_outside = true;
                             });
            return t;
        }();
        return tracker;
    }
    bool fromOutside() const { return m_fromOutside; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Each top-level window activation takes over the pending flag and resets it: leaving for
        // another program and coming back gives true, while closing one of the program's modal
        // dialogs, with no state change in between, gives false.
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            m_fromOutside = m_outside;
            m_outside = false;
        }
        // Only watches; the event always goes on to its receiver.
        return false;
    }

private:
    using QObject::QObject;
    bool m_outside = false;
    bool m_fromOutside = false;
};

// The theme's icon by name, or the style's standard icon where the theme has none.
QIcon toolIcon(QWidget* w, const char* theme, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(theme), w->style()->standardIcon(fallback));
}

} // namespace

// One send on its way: the worker hands its result here, on the user-interface thread,
// where the attempt is recorded and the window (when it is still there) is told.
class ComposeSendJob : public QObject {
public:
    // Made without a parent for each send; it deletes itself once finish has run.
    ComposeSendJob(WriteForm* window, SentMail mail) : m_window(window), m_mail(std::move(mail)) {}

    void finish(int result, const QString& errorText)
    {
        // The record is stored whether or not the send succeeded, and a failure to store is caught
        // here and passed on as a flag and text rather than thrown.
        bool stored = true;
        QString storeError;
        try {
            StoreSentMail(m_mail);
        } catch (const db::DbError& e) {
            LogError(kComposeSendError, e.logText());
            stored = false;
            storeError = e.message();
        } catch (const std::exception& e) {
            LogError(kComposeSendError, QString::fromLocal8Bit(e.what()));
            stored = false;
            storeError = FaultCauseText(e);
        }
        // The QPointer is null once the window has been destroyed; the record is still stored,
        // only nobody is told.
        if (m_window)
            m_window->finishSend(result, errorText, stored, storeError);
        deleteLater();
    }

private:
    QPointer<WriteForm> m_window;
    SentMail m_mail;
};

WriteForm::WriteForm(AppContext& context, QWidget* parent)
    : forms::FieldWindow(context, parent), m_ctx(context)
{
    setObjectName("WriteForm");
    setWindowTitle(QStringLiteral("メッセージ作成"));
    resize(twips::toPixels(7500), twips::toPixels(6000));
    setMinimumSize(twips::toPixels(7500), twips::toPixels(4000));
    // Creating the tracker here puts its filter in place before this window's first activation.
    ActivationTracker::instance();

    const QFont gothic = JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 0);

    buildToolbar();

    // The tool bar, the fields, the status bar; the fields stand 90 twips in from the window's
    // sides: the sender, the recipients, the subject and the attachments (a caption or a pick
    // button, then the box), the body and the mail's text. All 50 twips apart.
    const QString pickTip = QStringLiteral("宛先一覧表から選択できます");
    const QList<forms::Frame> window{
        {{}, {}, 0,
         {{forms::slot("Toolbar1").shares()},
          forms::Line{forms::slot("Fields").shares()}.fills(),
          {forms::slot("StatusBar1").shares()}}},
    };
    const QList<forms::Frame> fields{
        forms::Frame{{}, {}, 0,
                     {{forms::fixed(QStringLiteral("  送信者")).named("Label4"),
                       forms::field("FromText").tipped(
                           QStringLiteral("登録されている一覧からメールアドレスを選択してください。"))},
                      {forms::button("Command1", QStringLiteral("宛先       ")).tipped(pickTip), forms::field("ToText")},
                      {forms::button("Command2", QStringLiteral("CC        ")).tipped(pickTip), forms::field("CCText")},
                      {forms::button("Command3", QStringLiteral("BCC       ")).tipped(pickTip), forms::field("BCCText")},
                      {forms::fixed(QStringLiteral("  題名")).named("Label2"), forms::field("SubjectText")},
                      {forms::fixed(QStringLiteral("添付ファイル")).named("Label1").aligned(Qt::AlignLeft | Qt::AlignTop),
                       forms::slot("List1")}}}
            .inColumns({0, 1}),
        forms::Frame{{}, {}, 0, {forms::Line{forms::field("BodyText")}.fills(), {forms::slot("MailText").shares()}}}
            .takesRoom(),
    };
    forms::LayoutStyle style;
    style.lineHeight = 0; // the boxes' own heights
    style.pageMargins = QMargins(twips::toPixels(90), 0, twips::toPixels(90), 0);
    style.frameSpacing = twips::toPixels(50);
    style.frameMargins = {};
    style.lineSpacing = twips::toPixels(50);
    style.pieceSpacing = twips::toPixels(50);
    forms::LayoutBuilder layout(composeFields(), style);
    layout.provide("Toolbar1", m_toolbar);
    // The builder calls this when it reaches the slot, so m_list1 exists only once the fields page
    // has been built; its height stays within 1000 twips.
    layout.provide("List1", [this] {
        m_list1 = new QListWidget;
        m_list1->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_list1->setToolTip(QStringLiteral("表示されている添付ファイルをダブルクリックすると展開されます。"));
        m_list1->setMaximumHeight(twips::toPixels(1000));
        return m_list1;
    });
    layout.provide("MailText", [this] { return m_mailText = new QPlainTextEdit; });
    layout.provide("StatusBar1", [this] {
        m_status = new QStatusBar;
        m_status->setSizeGripEnabled(false);
        return m_status;
    });

    // work lists, never shown
    m_list2 = new QListWidget(this);
    m_list2->setObjectName("List2");
    m_list2->hide();
    m_list3 = new QListWidget(this);
    m_list3->setObjectName("List3");
    m_list3->hide();
    auto* label3 = new QLabel(QStringLiteral("添付"), this);
    label3->setObjectName("Label3");
    label3->hide();

    // The fields page must be built before the window frame, since the window's "Fields" slot is
    // given this page.
    auto* fieldsPage = new QWidget;
    layout.build(fields, {fieldsPage});
    layout.provide("Fields", fieldsPage);
    layout.build(window, {this});
    // Widgets can only be looked up after both builds have run.
    m_body = layout.widgetAs<QPlainTextEdit>("BodyText");
    m_body->setFont(gothic);
    m_from = layout.widgetAs<QComboBox>("FromText");
    m_command1 = layout.widgetAs<QPushButton>("Command1");
    m_command2 = layout.widgetAs<QPushButton>("Command2");
    m_command3 = layout.widgetAs<QPushButton>("Command3");
    m_to = layout.widgetAs<QLineEdit>("ToText");
    m_cc = layout.widgetAs<QLineEdit>("CCText");
    m_bcc = layout.widgetAs<QLineEdit>("BCCText");
    m_subject = layout.widgetAs<QLineEdit>("SubjectText");
    m_subject->setFont(gothic);
    m_label1 = layout.widgetAs<QLabel>("Label1");

    // Bound after the widgets exist; the key filters below are installed afterwards on purpose, as
    // the existing comment there says.
    bindFields(composeDef(), composeFields());
    setCloseQuestion({QStringLiteral("メール作成を中止してもよろしいですか？"),
                      QStringLiteral("中止確認"), msg::YesNo | msg::Information, true});
    setHelpPage(QStringLiteral("\\MANUAL\\msg02.html"));

    connect(m_from, &QComboBox::currentIndexChanged, this, [this] { FromText_Click(); });
    // The number handed on (1, 2 or 3) tells the picker which of To, CC or BCC the button belongs
    // to.
    connect(m_command1, &QPushButton::clicked, this, [this] { PickRecipients(1); });
    connect(m_command2, &QPushButton::clicked, this, [this] { PickRecipients(2); });
    connect(m_command3, &QPushButton::clicked, this, [this] { PickRecipients(3); });
    connect(m_list1, &QListWidget::itemDoubleClicked, this, [this] { openSelectedAttachment(); });
    // after the binder's Enter order, so that these filters see the keys first
    for (QWidget* w : std::initializer_list<QWidget*>{m_from, m_to, m_cc, m_bcc, m_subject,
                                                      m_body, m_list1})
        w->installEventFilter(this);
}

WriteForm::~WriteForm()
{
    qApp->removeEventFilter(this);
}

void WriteForm::buildToolbar()
{
    m_toolbar = new QToolBar;
    m_toolbar->setObjectName("Toolbar1");
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // Adds one action; an empty tip falls back to the caption, and the action is returned so that
    // the reply toggle's can be kept for renaming.
    auto tool = [this](const char* key, const QString& caption, const QString& tip,
                       const QIcon& icon, void (WriteForm::*run)()) {
        QAction* a = m_toolbar->addAction(icon, caption);
        a->setObjectName(QString::fromLatin1(key));
        a->setToolTip(tip.isEmpty() ? caption : tip);
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
        return a;
    };
    tool("SendBtn", QStringLiteral("送信"), QStringLiteral("メールを送信します。"),
         toolIcon(this, "mail-send", QStyle::SP_ArrowForward), &WriteForm::SendWithBusyCursor);
    tool("SignBtn", QStringLiteral("署名"), QStringLiteral("署名を挿入します。"),
         toolIcon(this, "document-edit", QStyle::SP_FileDialogDetailedView), &WriteForm::InsertSignature);
    tool("ClipBtn", QStringLiteral("添付"), QString(),
         toolIcon(this, "mail-attachment", QStyle::SP_DirOpenIcon), &WriteForm::ChooseAttachments);
    m_toolbar->addSeparator();
    m_toolbar->addSeparator();
    m_replyAction = tool("ReSendBtn", kReplyMarksAdd, QStringLiteral("\">\" 返信記号を追加します。"),
                         toolIcon(this, "mail-reply-sender", QStyle::SP_ArrowBack),
                         &WriteForm::ToggleReplyMarks);
    tool("MailPrint", QStringLiteral("印刷"), QStringLiteral("メール内容を印刷します。"),
         toolIcon(this, "document-print", QStyle::SP_FileIcon), &WriteForm::PrintMail);
    m_toolbar->addSeparator();
    tool("CancelBtn", QStringLiteral("中止"), QStringLiteral("送信を中止します。"),
         toolIcon(this, "process-stop", QStyle::SP_DialogCancelButton), &WriteForm::CancelCompose);
    m_toolbar->addSeparator();
    m_toolbar->addSeparator();
    tool("HelpBtn", QStringLiteral("HELP"), QString(),
         toolIcon(this, "help-contents", QStyle::SP_DialogHelpButton), &WriteForm::ShowComposeHelp);
}

void WriteForm::PopSubBody(const QString& subject, const QString& body)
{
    // Only stored: Form_Load puts them into the fields on the first show, so they must be set
    // before the window is shown.
    m_poppedSubject = subject;
    m_poppedBody = body;
}

void WriteForm::showEvent(QShowEvent* event)
{
    // m_loaded makes Form_Load run once, on the first show, before the base class handles the
    // event.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    forms::FieldWindow::showEvent(event);
}

void WriteForm::Form_Load()
{
    MailState& mail = m_ctx.mail;
    m_mailText->clear();
    // The recipient handed in belongs to this window alone.
    const QString recipient = mail.ComposeAddress;
    // Cleared at once so that a window opened later does not take the same recipient.
    mail.ComposeAddress.clear();
    LoadMailAccounts(mail);
    m_accounts = mail.MailAccounts;
    // An empty caption keeps the title set in the constructor.
    if (!mail.ComposeCaption.isEmpty())
        setWindowTitle(mail.ComposeCaption);
    {
        // Signals are blocked while the box is refilled, so FromText_Click runs once, below, for
        // the final pick rather than for each item added.
        const QSignalBlocker quiet(m_from);
        m_from->clear();
        for (const MailAccount& a : m_accounts)
            m_from->addItem(a.MailADDR, a.ID);
        m_from->setCurrentIndex(m_accounts.isEmpty() ? -1 : 0);
    }
    FromText_Click();
    if (!recipient.isEmpty())
        m_to->setText(recipient);
    m_subject->setText(m_poppedSubject);
    m_body->setPlainText(m_poppedBody);
    ShowAttachmentList();
    // The extra text pane is shown only when there is text for it, and PrintMail prints it only
    // then.
    if (!mail.ComposeMailText.isEmpty())
        m_mailText->setPlainText(mail.ComposeMailText);
    else
        m_mailText->hide();
}

bool WriteForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // The base class handles the activation first; Form_Activate then runs only for
        // activations from one of the program's own windows and never while a send is in progress.
        const bool handled = forms::FieldWindow::event(event);
        if (!ActivationTracker::instance()->fromOutside() && !m_sending)
            Form_Activate();
        return handled;
    }
    return forms::FieldWindow::event(event);
}

void WriteForm::Form_Activate()
{
    // The From pick that the activation makes is no edit of the user's; what the user wrote
    // before (the window left for another of the program's, the address book closed) stays
    // written, and the cancel still asks about it.
    const bool written = hasUnsavedEdits();
    if (m_from->currentText().isEmpty() && m_from->count() > 0)
        m_from->setCurrentIndex(0); // runs the From pick
    // An empty To box gets the focus; otherwise the subject does.
    if (!m_to->text().isEmpty())
        m_subject->setFocus();
    else
        m_to->setFocus();
    // Restores the edit flag taken above, so the From pick and focus moves made here do not count
    // as edits.
    setUnsavedEdits(written);
}

// Each entry of 送信者 carries its account's ID: two accounts of one address (on two
// servers) are two entries, and the one picked is the one that sends.
void WriteForm::FromText_Click()
{
    // The account is found by the item's ID, not its text. If an item is picked but no account has
    // its ID and the text is not empty, m_account keeps the previous account.
    if (m_from->currentIndex() >= 0) {
        const qint64 id = m_from->currentData().toLongLong();
        for (const MailAccount& a : std::as_const(m_accounts)) {
            if (a.ID == id) {
                m_account = a;
                return;
            }
        }
    }
    if (m_from->currentText().isEmpty())
        m_account = MailAccount();
}

// The accounts as アカウント設定 keeps them now: a correction made there while this window
// was open applies to its next send. The account picked stays picked, by its ID, under its
// address as corrected. One deleted meanwhile gives way to the account that now has the
// address shown: one added since the accounts were last read (the account deleted and added
// again) before one this window already offered beside the one picked; none leaves the
// From box empty.
void WriteForm::ReadAccountsAgain()
{
    // ID 0 stands for no pick, and findData is skipped for it.
    const qint64 picked = m_from->currentIndex() >= 0 ? m_from->currentData().toLongLong() : 0;
    const QString shown = m_from->currentText();
    QSet<qint64> offered;
    for (const MailAccount& a : std::as_const(m_accounts))
        offered.insert(a.ID);
    LoadMailAccounts(m_ctx.mail);
    m_accounts = m_ctx.mail.MailAccounts;
    const bool written = hasUnsavedEdits();
    {
        const QSignalBlocker quiet(m_from);
        m_from->clear();
        for (const MailAccount& a : std::as_const(m_accounts))
            m_from->addItem(a.MailADDR, a.ID);
        // The picked ID is looked for first; failing that, an account with the address shown is
        // chosen. Example: with 3 and 7 offered before, 7 picked, 7 since deleted and the new list
        // being [3 a@x, 9 a@x] with a@x shown, row 0 is noted and then row 1 replaces it because 9
        // was not offered, so ID 9 sends.
        int index = picked != 0 ? m_from->findData(picked) : -1;
        if (index < 0 && !shown.isEmpty()) {
            for (int i = 0; i < m_accounts.size(); ++i) {
                if (m_accounts[i].MailADDR != shown)
                    continue;
                if (index < 0)
                    index = i;
                if (!offered.contains(m_accounts[i].ID)) {
                    index = i;
                    break;
                }
            }
        }
        // Index -1 leaves the box empty, which SendComposedMail then turns down.
        m_from->setCurrentIndex(index);
    }
    FromText_Click();
    // Rebuilding the box is not counted as a user edit, so the earlier flag is put back.
    setUnsavedEdits(written);
}

QLineEdit* WriteForm::recipientBox(const QString& name) const
{
    // Names are matched without regard to case; any other name gives null, and AddRecipients then
    // does nothing.
    if (name.compare(QLatin1String("CCText"), Qt::CaseInsensitive) == 0)
        return m_cc;
    if (name.compare(QLatin1String("BCCText"), Qt::CaseInsensitive) == 0)
        return m_bcc;
    if (name.compare(QLatin1String("ToText"), Qt::CaseInsensitive) == 0)
        return m_to;
    return nullptr;
}

void WriteForm::AddRecipients(const QString& box, const QList<compose::Recipient>& recipients)
{
    QLineEdit* edit = recipientBox(box);
    if (!edit)
        return;
    QString text = edit->text();
    for (const compose::Recipient& r : recipients) {
        // Entries with a blank address are skipped, and a blank name is derived from the address.
        const QString address = r.address.trimmed();
        if (address.isEmpty())
            continue;
        const QString name = r.name.trimmed().isEmpty() ? DisplayNameFromAddress(address)
                                                         : r.name.trimmed();
        const QString entry = name + QLatin1Char('<') + address + QLatin1Char('>');
        // Appended after what is already typed, comma-separated: "A<a@x>" plus name " B " and
        // address "b@y" gives "A<a@x>,B<b@y>".
        text = text.isEmpty() ? entry : text + QLatin1Char(',') + entry;
    }
    edit->setText(text);
}

void WriteForm::TakePickedRecipients(const compose::PickedRecipients& picked)
{
    AddRecipients(QStringLiteral("ToText"), picked.to);
    AddRecipients(QStringLiteral("CCText"), picked.cc);
    AddRecipients(QStringLiteral("BCCText"), picked.bcc);
}

void WriteForm::PickRecipients(int pickMode)
{
    if (m_sending)
        return;
    // The mode is put in the shared state before the picker runs.
    m_ctx.mail.CustomerPickMode = pickMode;
    TakePickedRecipients(compose::PickRecipients(m_ctx, pickMode, this));
}

void WriteForm::InsertText(const QString& text)
{
    QTextCursor cursor = m_body->textCursor();
    // Replaces any selection, and setting the cursor back leaves the caret after the inserted
    // text.
    cursor.insertText(text);
    m_body->setTextCursor(cursor);
}

void WriteForm::setAttachments(const QStringList& paths)
{
    m_attachments = paths;
    ShowAttachmentList();
}

void WriteForm::ShowAttachmentList()
{
    m_list1->clear();
    // With no attachments the caption and list are hidden; otherwise row i shows the file name of
    // m_attachments[i].
    if (m_attachments.isEmpty()) {
        m_label1->hide();
        m_list1->hide();
        return;
    }
    for (const QString& path : m_attachments)
        m_list1->addItem(FileNameOf(path));
    m_label1->show();
    m_list1->show();
}

void WriteForm::openSelectedAttachment()
{
    const int row = m_list1->currentRow();
    // The current row must also be selected, so a row left current after its selection was cleared
    // opens nothing.
    if (row < 0 || row >= m_attachments.size() || !m_list1->item(row)->isSelected())
        return;
    OpenFileInBrowser(m_attachments[row], this);
    setUnsavedEdits(true);
}

void WriteForm::removeSelectedAttachments()
{
    // m_list2 is refilled with every path first, so when nothing is selected it still holds the
    // full list.
    m_list2->clear();
    m_list2->addItems(m_attachments);
    const int selected = int(m_list1->selectedItems().size());
    if (selected == 0)
        return;
    if (selected == m_list1->count()) {
        // the empty list stays in view until the list is shown again
        m_attachments.clear();
        m_list1->clear();
        m_list2->clear();
        return;
    }
    QStringList kept;
    // Rows map to m_attachments by index: with a, b, c and b selected, a and c are kept and both
    // lists are rebuilt from them.
    for (int i = 0; i < m_list1->count() && i < m_attachments.size(); ++i)
        if (!m_list1->item(i)->isSelected())
            kept << m_attachments[i];
    m_attachments = kept;
    m_list1->clear();
    m_list2->clear();
    for (const QString& path : m_attachments)
        m_list1->addItem(FileNameOf(path));
    m_list2->addItems(m_attachments);
}

void WriteForm::ChooseAttachments()
{
    if (m_sending)
        return;
    // The chooser starts from the current list; only 転送 replaces it, while any other ending keeps
    // the old one, and the list is redrawn either way.
    UniteForm chooser(this);
    chooser.TextFileSet(m_attachments);
    if (WindowRegistry::runModal(&chooser) == QDialog::Accepted)
        m_attachments = chooser.paths();
    ShowAttachmentList();
}

void WriteForm::ToggleReplyMarks()
{
    if (m_replyAction->text() == kReplyMarksAdd) {
        AddReplyMarks();
        m_replyAction->setText(kReplyMarksRemove);
    } else {
        RemoveReplyMarks();
        m_replyAction->setText(kReplyMarksAdd);
    }
}

void WriteForm::AddReplyMarks()
{
    // Each item of m_list3 as TextLinesToList fills it becomes one output line: items "a" and "b"
    // give ">a\n>b\n", which replaces the whole body.
    TextLinesToList(m_body, m_list3);
    QString body;
    for (int i = 0; i < m_list3->count(); ++i)
        body += QLatin1Char('>') + m_list3->item(i)->text() + QLatin1Char('\n');
    QTextCursor all(m_body->document());
    all.select(QTextCursor::Document);
    all.insertText(body);
}

void WriteForm::RemoveReplyMarks()
{
    // StripQuoteMark is applied to each item in turn and the joined result replaces the whole
    // body.
    TextLinesToList(m_body, m_list3);
    QString body;
    for (int i = 0; i < m_list3->count(); ++i)
        body += StripQuoteMark(m_list3->item(i)->text()) + QLatin1Char('\n');
    QTextCursor all(m_body->document());
    all.select(QTextCursor::Document);
    all.insertText(body);
}

void WriteForm::InsertSignature()
{
    if (m_sending)
        return;
    // The mode is set to 1 before the picker runs; an empty result inserts nothing.
    m_ctx.mail.SignPickMode = 1;
    const QString text = compose::PickSignature(m_ctx, this);
    if (!text.isEmpty())
        InsertText(text);
}

void WriteForm::PrintMail()
{
    if (m_sending)
        return;
    const int answer = Prompt::message(this, QStringLiteral("印刷してもよろしいですか？"),
                                       msg::YesNo | msg::Exclamation, QStringLiteral("印刷確認"));
    // Any answer other than No goes on to print.
    if (answer == msg::No)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrintText(m_body->toPlainText(), MailPointSize);
    if (!m_mailText->isHidden())
        PrintText(m_mailText->toPlainText(), MailPointSize);
    QApplication::restoreOverrideCursor();
}

void WriteForm::CancelCompose()
{
    if (m_sending)
        return;
    // Goes through closeEvent, which holds the close back while a send runs.
    close();
}

void WriteForm::ShowComposeHelp()
{
    showHelp();
}

void WriteForm::SendWithBusyCursor()
{
    if (m_sending)
        return;
    SendComposedMail();
}

void WriteForm::SendComposedMail()
{
    // The accounts are reread first, so a correction made in the account settings while this
    // window was open applies to this send.
    ReadAccountsAgain();
    if (m_from->currentText().isEmpty()) {
        Prompt::message(this, QStringLiteral("送信者が設定されていません"), msg::OkOnly,
                        QStringLiteral("エラー"));
        m_from->setFocus();
        return;
    }
    QString sender = m_from->currentText();
    if (m_to->text().isEmpty() && m_cc->text().isEmpty() && m_bcc->text().isEmpty()) {
        Prompt::message(this, QStringLiteral("宛先が設定されていません"), msg::OkOnly,
                        QStringLiteral("エラー"));
        m_to->setFocus();
        return;
    }
    const QString recipients = ComposeRecipientText(m_to->text(), m_cc->text(), m_bcc->text());
    // The account's name is used only when its address is exactly the text shown; otherwise the
    // address is extracted from the text and a display name is derived from it.
    QString name = m_account.MailADDR == sender ? m_account.Name : QString();
    if (name.isEmpty()) {
        sender = ExtractMailAddress(sender);
        name = DisplayNameFromAddress(sender);
    }

    SentMail mail;
    mail.toTyped = m_to->text();
    mail.senderAddress = sender;
    mail.subject = m_subject->text();
    mail.fromText = name + QLatin1Char('<') + sender + QLatin1Char('>');
    mail.recipientText = recipients;
    mail.ccTyped = m_cc->text();
    mail.bccTyped = m_bcc->text();
    mail.body = m_body->toPlainText();
    mail.attachments = m_attachments;

    // The password is asked first (the keyring answers later; a question is asked where it
    // keeps none), then the mail goes out on a worker. From now on the window is sending: it
    // shows it, takes no input, and its close waits for the end (a close made while the
    // keyring is asked sends the mail and then closes, as one made during the transfer).
    m_sending = true;
    // From here on the window counts as sending until endSending, and a close only sets
    // m_closeAfterSend.
    m_closeAfterSend = false;
    m_sendBusy = std::make_unique<WindowBusy>(this);
    setBusy(true);
    // Server and ID are copied now, since m_account may change before the callback runs.
    const QString server = m_account.SMPT;
    const qint64 accountId = m_account.ID;
    AskSmtpAccount(m_account, this, [this, server, accountId, mail](const std::optional<SmtpAccount>& account) {
        // With no credentials or the window hidden, sending ends here without a record, and a
        // close asked for meanwhile is carried out.
        if (!account || !isVisible()) {
            // no password given (or the window hidden meanwhile): nothing was sent, nothing
            // to record; a close asked meanwhile goes on now
            endSending();
            if (m_closeAfterSend) {
                m_closeAfterSend = false;
                close();
            }
            return;
        }
        auto* job = new ComposeSendJob(this, mail);
        // a password the server refuses is not sent again: the next send asks (also where
        // the window has closed meanwhile)
        const std::optional<QString> password = account->password ? account->password() : std::nullopt;
        StartSendMailMessage(server, mail.subject, mail.fromText, mail.recipientText, mail.body,
                             ComposeAttachmentText(mail.attachments), *account, job,
                             [job, accountId, password](int result, const QString& errorText) {
                                 // Runs on the worker's completion; the refusal is recorded before
                                 // finish, which stores the record and tells the window if it
                                 // still exists.
                                 if (password && LoginRefused(errorText))
                                     keyring::PasswordRefused(accountId, *password);
                                 job->finish(result, errorText);
                             });
    });
}

void WriteForm::endSending()
{
    // Cursors and status are restored before m_sending is cleared, so nothing can start while the
    // window still looks busy.
    setBusy(false);
    m_sending = false;
    m_sendBusy.reset();
}

void WriteForm::finishSend(int result, const QString& errorText, bool stored,
                           const QString& storeError)
{
    endSending();
    const bool sent = result == 0;
    // (told when the send has ended, as notices naming the mail: the user works elsewhere)
    const QString about = QStringLiteral("\n（件名：%1）").arg(m_subject->text());
    if (!sent) {
        // the cause in Japanese where the layer knows it; the layer's own text in brackets
        QString cause = QStringLiteral("回線接続状況を確認してください。");
        // Causes are tried in order: no encryption by result code, then an unverified certificate,
        // then a refused login, from the error text; otherwise the default line-check advice
        // stays.
        if (result == kSendNoEncryption)
            cause = QStringLiteral("送信サーバーが暗号化した接続に対応していないため、パスワードを送りませんでした。");
        else if (ServerCertificateNotVerified(errorText))
            cause = QStringLiteral("送信サーバーの証明書を検証できませんでした。");
        else if (LoginRefused(errorText))
            cause = QStringLiteral("送信サーバーがユーザー名またはパスワードを受け付けませんでした。");
        Prompt::notice(this,
                       QStringLiteral("送信できませんでした。　") + cause + QLatin1Char('(') + errorText
                           + QLatin1Char(')') + about,
                       msg::OkOnly, QStringLiteral("メール送信エラー"));
    }
    // A failed store gets its own notice, worded by whether the mail itself went out.
    if (!stored)
        Prompt::notice(this,
                        (sent ? QStringLiteral("メールは送信しましたが、送信記録を保存できませんでした。")
                              : QStringLiteral("送信記録を保存できませんでした。"))
                            + (storeError.isEmpty() ? QString() : u'(' + storeError + u')') + about,
                        msg::OkOnly | msg::Exclamation, QStringLiteral("送信記録エラー"));
    emit sendFinished(sent);
    // After a successful send the edit flag is cleared before the window closes.
    if (sent) {
        setUnsavedEdits(false);
        close();
        return;
    }
    // After a failed send the window stays open unless a close was asked for during the send.
    if (m_closeAfterSend) {
        m_closeAfterSend = false;
        close();
    }
}

void WriteForm::setBusy(bool on)
{
    if (on) {
        // The window and every child widget get the wait cursor; a widget with no cursor of its
        // own is recorded as a default QCursor.
        m_savedCursors.clear();
        QList<QWidget*> all = findChildren<QWidget*>();
        all.prepend(this);
        for (QWidget* w : all) {
            if (w->testAttribute(Qt::WA_SetCursor))
                m_savedCursors.append({w, w->cursor()});
            else
                m_savedCursors.append({w, QCursor()});
            w->setCursor(Qt::WaitCursor);
        }
        m_status->showMessage(QStringLiteral("送信中…"));
        return;
    }
    for (const auto& [w, cursor] : m_savedCursors) {
        // An arrow cursor without a pixmap is taken as "no cursor of its own" and unset, so the
        // widget follows its parent again.
        if (cursor.shape() == Qt::ArrowCursor && cursor.pixmap().isNull())
            w->unsetCursor();
        else
            w->setCursor(cursor);
    }
    m_savedCursors.clear();
    m_status->clearMessage();
}

QString WriteForm::whyItCannotClose() const
{
    // Empty while not sending; otherwise the text depends on whether a password question is still
    // waiting.
    if (!m_sending)
        return {};
    const QString about = QStringLiteral("\n（件名：%1）").arg(m_subject->text());
    if (Prompt::questionWaits(this))
        return QStringLiteral("パスワードの入力を待っているメールがあるため、終了できません。\n"
                              "画面右下の「パスワード入力」でパスワードを入力するか、キャンセルしてから、"
                              "もう一度終了してください。")
            + about;
    return QStringLiteral("送信中のメールがあるため、終了できません。\n送信が終わってから、もう一度終了してください。")
        + about;
}

void WriteForm::closeEvent(QCloseEvent* event)
{
    if (m_sending) {
        // The event is refused, and finishSend or the credential callback closes the window once
        // the send ends.
        m_closeAfterSend = true; // the close waits for the end of the send
        event->ignore();
        return;
    }
    forms::FieldWindow::closeEvent(event);
}

bool WriteForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return forms::FieldWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_from) {
        // a list only: typed characters choose nothing
        const QString text = key->text();
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Printable characters other than Enter are eaten, so typing never changes the From pick;
        // all other keys reach the box.
        if (!enter && !text.isEmpty() && text.at(0).isPrint())
            return true;
        return false;
    }
    if (watched == m_list1) {
        if (key->key() == Qt::Key_Delete) {
            // Delete removes the selected attachments and does not reach the list itself.
            removeSelectedAttachments();
            return true;
        }
        return false;
    }
    // Escape with no modifier cancels from any other watched field, and does nothing while
    // sending.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        CancelCompose();
        return true;
    }
    return forms::FieldWindow::eventFilter(watched, event);
}
