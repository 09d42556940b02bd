#pragma once
// The mail compose window "メッセージ作成": From, To, CC and BCC, subject, body and the
// attachment list. Several can be open at once (see mail/composepool.h); each takes the
// values handed in ctx.mail when it loads, that is when it is first shown.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
struct AppContext;

class WriteForm : public QWidget {
    Q_OBJECT
public:
    explicit WriteForm(AppContext& context, QWidget* parent = nullptr);

    // Stores the subject and the body for the load to put into the fields. Touches no
    // control and does not load the window.
    void PopSubBody(const QString& subject, const QString& body);

    QString PoppedSubject() const { return m_poppedSubject; }
    QString PoppedBody() const { return m_poppedBody; }
    bool isLoaded() const { return m_loaded; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void ShowAttachmentList();

    AppContext& m_ctx;
    bool m_loaded = false;
    QString m_poppedSubject;
    QString m_poppedBody;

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
    QPlainTextEdit* m_body = nullptr;
    QPlainTextEdit* m_mailText = nullptr;
};
