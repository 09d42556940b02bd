#include "sheets/outline/p_gaiyouform.h"

#include "app/appcontext.h"

P_GaiyouForm::P_GaiyouForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("P_GaiyouForm");
    setWindowTitle(QStringLiteral("建築主等の概要"));
}
