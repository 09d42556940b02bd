#include "sheets/recordbook/p_kirokuboform.h"

#include "app/appcontext.h"

P_KirokuboForm::P_KirokuboForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("P_KirokuboForm");
    setWindowTitle(QStringLiteral("業務記録簿"));
}
