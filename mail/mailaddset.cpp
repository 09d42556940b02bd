#include "mail/mailaddset.h"

#include "app/appcontext.h"

MailAddSet::MailAddSet(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("MailAddSet");
    setWindowTitle(QStringLiteral("メールアドレス設定"));
}
