#include "mail/writeform.h"

#include "app/appcontext.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

WriteForm::WriteForm(AppContext& context, QWidget* parent) : QWidget(parent, Qt::Window), m_ctx(context)
{
    setObjectName("WriteForm");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("メッセージ作成"));
    resize(twips::toPixels(7500), twips::toPixels(6000));

    const QFont gothic(QStringLiteral("ＭＳ Ｐゴシック"));

    auto* grid = new QGridLayout;
    auto* label4 = new QLabel(QStringLiteral("  送信者"));
    label4->setObjectName("Label4");
    m_from = new QComboBox;
    m_from->setObjectName("FromText");
    m_from->setToolTip(QStringLiteral("登録されている一覧からメールアドレスを選択してください。"));
    grid->addWidget(label4, 0, 0);
    grid->addWidget(m_from, 0, 1);

    const QString pickTip = QStringLiteral("宛先一覧表から選択できます");
    auto addRecipientRow = [&](int row, QPushButton*& button, const char* buttonName,
                               const QString& caption, QLineEdit*& box, const char* boxName) {
        button = new QPushButton(caption);
        button->setObjectName(buttonName);
        button->setToolTip(pickTip);
        box = new QLineEdit;
        box->setObjectName(boxName);
        grid->addWidget(button, row, 0);
        grid->addWidget(box, row, 1);
    };
    addRecipientRow(1, m_command1, "Command1", QStringLiteral("宛先       "), m_to, "ToText");
    addRecipientRow(2, m_command2, "Command2", QStringLiteral("CC        "), m_cc, "CCText");
    addRecipientRow(3, m_command3, "Command3", QStringLiteral("BCC       "), m_bcc, "BCCText");

    auto* label2 = new QLabel(QStringLiteral("  題名"));
    label2->setObjectName("Label2");
    m_subject = new QLineEdit;
    m_subject->setObjectName("SubjectText");
    m_subject->setFont(gothic);
    grid->addWidget(label2, 4, 0);
    grid->addWidget(m_subject, 4, 1);

    m_label1 = new QLabel(QStringLiteral("添付ファイル"));
    m_label1->setObjectName("Label1");
    m_list1 = new QListWidget;
    m_list1->setObjectName("List1");
    m_list1->setToolTip(
        QStringLiteral("表示されている添付ファイルをダブルクリックすると展開されます。"));
    grid->addWidget(m_label1, 5, 0);
    grid->addWidget(m_list1, 5, 1);

    m_body = new QPlainTextEdit;
    m_body->setObjectName("BodyText");
    m_body->setFont(gothic);
    m_mailText = new QPlainTextEdit;
    m_mailText->setObjectName("MailText");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_mailText);
}

void WriteForm::PopSubBody(const QString& subject, const QString& body)
{
    m_poppedSubject = subject;
    m_poppedBody = body;
}

void WriteForm::showEvent(QShowEvent* event)
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    QWidget::showEvent(event);
}

void WriteForm::Form_Load()
{
    const MailState& mail = m_ctx.mail;
    m_mailText->clear();
    const QString recipient = mail.ComposeAddress;
    if (!mail.ComposeCaption.isEmpty())
        setWindowTitle(mail.ComposeCaption);
    if (!recipient.isEmpty())
        m_to->setText(recipient);
    m_subject->setText(m_poppedSubject);
    m_body->setPlainText(m_poppedBody);
    ShowAttachmentList();
    if (!mail.ComposeMailText.isEmpty())
        m_mailText->setPlainText(mail.ComposeMailText);
    else
        m_mailText->hide();
}

void WriteForm::ShowAttachmentList()
{
    m_list1->clear();
    const MailState& mail = m_ctx.mail;
    if (mail.AttachmentCount < 1) {
        m_label1->hide();
        m_list1->hide();
        return;
    }
    for (int i = 0; i < mail.AttachmentCount && i < mail.AttachmentPaths.size(); ++i)
        m_list1->addItem(QFileInfo(QString(mail.AttachmentPaths[i]).replace('\\', '/')).fileName());
    m_label1->show();
    m_list1->show();
}
