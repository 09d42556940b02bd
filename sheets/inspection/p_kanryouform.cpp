#include "sheets/inspection/p_kanryouform.h"

#include "app/appcontext.h"

P_KanryouForm::P_KanryouForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("P_KanryouForm");
    setWindowTitle(QStringLiteral("【検査を申請する建築物等】"));
}
