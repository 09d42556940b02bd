#include "sheets/attorney/p_ininform.h"

#include "app/appcontext.h"

P_IninForm::P_IninForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("P_IninForm");
    setWindowTitle(QStringLiteral("委任状"));
}
