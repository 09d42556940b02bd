#include "sheets/attorney/p_ininform.h"

P_IninForm::P_IninForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_IninForm"), QStringLiteral("委任状"), parent)
{
}
