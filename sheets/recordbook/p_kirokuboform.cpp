#include "sheets/recordbook/p_kirokuboform.h"

P_KirokuboForm::P_KirokuboForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_KirokuboForm"), QStringLiteral("業務記録簿"), parent)
{
}
