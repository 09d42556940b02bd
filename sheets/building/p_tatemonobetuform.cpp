#include "sheets/building/p_tatemonobetuform.h"

#include "app/appcontext.h"

P_TatemonoBetuForm::P_TatemonoBetuForm(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("P_TatemonoBetuForm");
    setWindowTitle(QStringLiteral("建築物別概要"));
}
