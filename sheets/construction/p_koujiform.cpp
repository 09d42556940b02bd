#include "sheets/construction/p_koujiform.h"

P_KoujiForm::P_KoujiForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_KoujiForm"), QStringLiteral("工事届"), parent)
{
}
