#include "sheets/construction/p_koujiform.h"

#include "app/appcontext.h"

P_KoujiForm::P_KoujiForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("P_KoujiForm");
    setWindowTitle(QStringLiteral("工事届"));
}
