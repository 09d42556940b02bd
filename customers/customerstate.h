#pragma once
// Values the customer address book hands to the windows that open it.

#include <QString>

// The result of the customer search (and of the main window's telephone search).
struct CustomerSearchResultType {
    qint64 ID = 0;      // the customer's ID (the telephone search: the project's GAIYOU.ID)
    qint64 folder = 0;  // the folder key (the telephone search: the project's FLD)
    QString Name;       // the customer's name (the telephone search: the project's Kouji)
    QString EMAIL1;     // the customer's mail address
    int found = 0;      // 1 after a transfer from the search window, 0 after its close button
};

struct CustomerState {
    int FolderTableMode = 0; // 1: the folder window works on project folders, 0: customer folders
    CustomerSearchResultType CustomerSearchResult;
    // The customer CSV import: the file chosen, and the import window's result (the number
    // of customers imported; -1 when the window was left without importing).
    QString ImportCsvPath;
    int ImportedCount = -1;
};
