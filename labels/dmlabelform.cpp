#include "labels/dmlabelform.h"

#include "app/appcontext.h"

DMLabelForm::DMLabelForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("DMLabelForm");
    setWindowTitle(QStringLiteral("DMラベル印刷"));
}
