#include "mail/signform.h"

#include "app/appcontext.h"

SignForm::SignForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("SignForm");
    setWindowTitle(QStringLiteral("署名登録"));
}
