#pragma once
// The mail compose window "メッセージ作成": From (one of the office's accounts), To, CC and
// BCC, subject, body, attachments, and the tools 送信, 署名, 添付, 返信記号, 印刷, 中止, HELP.
// Open it through mail/composepool.h. Each window is on its own: its From account (server,
// port, login), its attachments and its unsaved state belong to it alone.
//
// The password is asked of the keyring first (its answer comes later, or a masked question
// is asked where it keeps none), then the send runs on a worker thread. From 送信 to the end
// the window takes no input (app/pause.h: WindowBusy), shows the hourglass and "送信中…" and
// repaints; its close box waits for the end, with no question (a close made while the
// keyring is asked closes the window once the mail went out); other windows stay usable.
// Every attempt is kept in the sent-mail record (mail/sentmail.h). A sent mail closes the
// window; a refused one leaves it as it was, for another try. A login the server refused
// forgets the password sent (mail/keyring.h: PasswordRefused): the next 送信 asks.
//
// Other windows hand things to an open compose window through AddRecipients,
// TakePickedRecipients and InsertText.

#include "forms/fieldwindow.h"
#include "mail/composehooks.h"
#include "mail/mailaccounts.h"

#include <QList>
#include <QStringList>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolBar;
class WindowBusy;
struct AppContext;
struct SentMail;

class WriteForm : public forms::FieldWindow {
    Q_OBJECT
public:
    explicit WriteForm(AppContext& context, QWidget* parent = nullptr);
    ~WriteForm() override;

    // Stores the subject and the body for the load to put into the fields. Touches no
    // control and does not load the window.
    void PopSubBody(const QString& subject, const QString& body);

    QString PoppedSubject() const { return m_poppedSubject; }
    QString PoppedBody() const { return m_poppedBody; }
    bool isLoaded() const { return m_loaded; }

    // --- entry points for other windows ---
    // Appends "name<address>" entries to the box named "ToText", "CCText" or "BCCText",
    // after a "," when the box holds text; an entry without a name takes the part of its
    // address before "@". Entries without an address are skipped.
    void AddRecipients(const QString& box, const QList<compose::Recipient>& recipients);
    // The address book's hand-back: To, then CC, then BCC.
    void TakePickedRecipients(const compose::PickedRecipients& picked);
    // Puts text into the body in place of its selection, or at the caret.
    void InsertText(const QString& text);

    // --- the window's own state ---
    QStringList attachments() const { return m_attachments; }
    void setAttachments(const QStringList& paths);
    // The account of the From box (empty when there is none).
    const MailAccount& fromAccount() const { return m_account; }
    bool isSending() const { return m_sending; }
    // Why the window cannot close now, in the user's words (its mail waits for the password
    // asked in the corner of the screen, or goes out); empty where it can.
    QString whyItCannotClose() const;
    // The mail changed since the window was last activated (ComposeDirty).
    bool composeDirty() const { return hasUnsavedEdits(); }

    // --- the tools ---
    void SendWithBusyCursor();
    void CancelCompose();
    void ShowComposeHelp();
    void ChooseAttachments();
    void ToggleReplyMarks();
    void InsertSignature();
    void PrintMail();
    void PickRecipients(int pickMode); // Command1-3: 1 To, 2 CC, 3 BCC

signals:
    // A send has ended (after the record and the messages); sent: the server took it.
    void sendFinished(bool sent);

protected:
    bool saveFields() override { return true; } // a mail is kept only by its send
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ComposeSendJob;

    void buildToolbar();
    void Form_Load();
    void Form_Activate();
    void FromText_Click();
    void ReadAccountsAgain();
    void ShowAttachmentList();
    void SendComposedMail();
    void AddReplyMarks();
    void RemoveReplyMarks();
    void openSelectedAttachment();
    void removeSelectedAttachments();
    void setBusy(bool on);
    void endSending();
    void finishSend(int result, const QString& errorText, bool stored, const QString& storeError);
    QLineEdit* recipientBox(const QString& name) const;

    AppContext& m_ctx;
    bool m_loaded = false;
    QString m_poppedSubject;
    QString m_poppedBody;
    QList<MailAccount> m_accounts; // the accounts offered (read at the load and at each send)
    MailAccount m_account;         // the account of the From box
    QStringList m_attachments;     // full paths
    bool m_sending = false;
    bool m_closeAfterSend = false;
    std::unique_ptr<WindowBusy> m_sendBusy; // from 送信 until the send has ended
    QList<QPair<QWidget*, QCursor>> m_savedCursors;

    QToolBar* m_toolbar = nullptr;
    QAction* m_replyAction = nullptr;
    QComboBox* m_from = nullptr;
    QPushButton* m_command1 = nullptr;
    QLineEdit* m_to = nullptr;
    QPushButton* m_command2 = nullptr;
    QLineEdit* m_cc = nullptr;
    QPushButton* m_command3 = nullptr;
    QLineEdit* m_bcc = nullptr;
    QLineEdit* m_subject = nullptr;
    QLabel* m_label1 = nullptr;
    QListWidget* m_list1 = nullptr;
    QListWidget* m_list2 = nullptr; // work list: attachment paths
    QListWidget* m_list3 = nullptr; // work list: the body's lines
    QPlainTextEdit* m_body = nullptr;
    QPlainTextEdit* m_mailText = nullptr;
    QStatusBar* m_status = nullptr;
};
