#include "sheets/site/p_shikichiform.h"

#include "app/appcontext.h"

P_ShikichiForm::P_ShikichiForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("P_ShikichiForm");
    setWindowTitle(QStringLiteral("建築物及びその敷地に関する事項"));
}
