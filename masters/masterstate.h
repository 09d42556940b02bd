#pragma once
// Values the architect and partner masters hand back in pick mode.

struct MasterState {
    bool PickedContactSet = false;
};
