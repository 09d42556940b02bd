#pragma once
// The option values held in memory.

struct OptionMasterValues {
    int STUP = 0;
    int TIMflg = 0;
    int TIMERdt = 0;
    int BOLD_CNT = 0;
    int BLODflg = 0;
};

struct OptionState {
    OptionMasterValues values;
};
