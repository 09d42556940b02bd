#include "sheets/floor/p_kaibetuform.h"

#include "app/appcontext.h"

P_KaibetuForm::P_KaibetuForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("P_KaibetuForm");
    setWindowTitle(QStringLiteral("建築物の階別概要"));
}
