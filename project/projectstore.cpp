#include "project/projectstore.h"

#include "app/appcontext.h"

int LoadProjectRecord(AppContext& ctx, qint64 bId)
{
    ClearProjectRecord(ctx);
    ctx.project.CurrentProjectKey.B_ID = bId;
    return 0;
}

void ClearProjectRecord(AppContext& ctx)
{
    ctx.project = ProjectState();
}
