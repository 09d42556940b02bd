#include "sheets/inspection/p_kanryouform.h"

P_KanryouForm::P_KanryouForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_KanryouForm"), QStringLiteral("【検査を申請する建築物等】"), parent)
{
}
