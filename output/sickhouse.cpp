#include "output/sickhouse.h"

#include "app/appcontext.h"

void OpenSickHouseWorkbook(AppContext& ctx, const QString& path, QWidget* parent)
{
    Q_UNUSED(ctx);
    Q_UNUSED(path);
    Q_UNUSED(parent);
}
