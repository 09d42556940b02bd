#include "sheets/fireprevention/p_boukaform.h"

P_BoukaForm::P_BoukaForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_BoukaForm"), QStringLiteral("防火対象物に関する項目"), parent)
{
}
