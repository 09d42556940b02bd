#include "sheets/site/p_shikichiform.h"

P_ShikichiForm::P_ShikichiForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_ShikichiForm"), QStringLiteral("建築物及びその敷地に関する事項"), parent)
{
}
