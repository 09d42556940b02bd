#include "sheets/business/p_gyoumuform.h"

#include "app/appcontext.h"

P_GyoumuForm::P_GyoumuForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("P_GyoumuForm");
    setWindowTitle(QStringLiteral("業務内容"));
}
