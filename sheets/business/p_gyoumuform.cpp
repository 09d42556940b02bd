#include "sheets/business/p_gyoumuform.h"

P_GyoumuForm::P_GyoumuForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_GyoumuForm"), QStringLiteral("業務内容"), parent)
{
}
