#include "masters/m_connectcorpform.h"

#include "app/appcontext.h"

M_ConnectCorpForm::M_ConnectCorpForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("M_ConnectCorpForm");
    setWindowTitle(QStringLiteral("取引先登録"));
}
