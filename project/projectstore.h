#pragma once
// The project record store: moves one project between the project tables of kakunin and
// the ProjectState of the application context.

#include <QtGlobal>

struct AppContext;

// Loads the project with key bId into ctx.project. 0 on success; on failure every part is
// left empty, the fault is logged (-201) and told to the user, and a negative code returns.
int LoadProjectRecord(AppContext& ctx, qint64 bId);
// Empties every part of the in-memory project (no project loaded).
void ClearProjectRecord(AppContext& ctx);
