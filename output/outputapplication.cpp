#include "output/outputapplication.h"

#include "app/appcontext.h"

void OutputApplication(AppContext& ctx, int kind, QWidget* parent)
{
    Q_UNUSED(ctx);
    Q_UNUSED(kind);
    Q_UNUSED(parent);
}
