#include "masters/m_architectform.h"

#include "app/appcontext.h"

M_ArchitectForm::M_ArchitectForm(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("M_ArchitectForm");
    setWindowTitle(QStringLiteral("業者登録"));
}
