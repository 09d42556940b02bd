#include "sheets/building/p_tatemonobetuform.h"

P_TatemonoBetuForm::P_TatemonoBetuForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_TatemonoBetuForm"), QStringLiteral("建築物別概要"), parent)
{
}
