#include "sheets/fireprevention/p_boukaform.h"

#include "app/appcontext.h"

P_BoukaForm::P_BoukaForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("P_BoukaForm");
    setWindowTitle(QStringLiteral("防火対象物に関する項目"));
}
