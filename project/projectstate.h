#pragma once
// The current project in memory (ProjectRecord and its keys). Filled by the project
// record store.

struct ProjectState {
};
