#pragma once
// Values the customer address book hands to the windows that open it.

struct CustomerState {
    int FolderTableMode = 0; // 1: the folder window works on project folders, 0: customer folders
};
