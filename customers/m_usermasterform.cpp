#include "customers/m_usermasterform.h"

#include "app/appcontext.h"

M_UserMasterForm::M_UserMasterForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("M_UserMasterForm");
    setWindowTitle(QStringLiteral("顧客登録"));
}
