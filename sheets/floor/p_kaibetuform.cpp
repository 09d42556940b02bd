#include "sheets/floor/p_kaibetuform.h"

P_KaibetuForm::P_KaibetuForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_KaibetuForm"), QStringLiteral("建築物の階別概要"), parent)
{
}
