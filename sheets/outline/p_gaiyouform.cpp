#include "sheets/outline/p_gaiyouform.h"

P_GaiyouForm::P_GaiyouForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_GaiyouForm"), QStringLiteral("建築主等の概要"), parent)
{
}
