#pragma once
#include <QString>

// The workbooks the program last produced. The program never closes or quits anything of
// the user's: at exit these paths are only forgotten.
struct ExcelSession {
    QString OutputBookPath;    // the application workbook written last
    QString SickHouseBookPath; // the sick-house workbook written last
};
