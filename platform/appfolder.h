#pragma once
#include <QString>

// The application folder: every database, workbook, manual page, picture and photo
// folder of the program lies in it. Set once at start (tests set it to a temporary
// folder); nothing else changes it.
QString AppFolder();
void SetAppFolder(const QString& folder);

// AppFolder joined with a relative name ("kakunin.db", "MANUAL/main.html").
QString AppPath(const QString& name);

// The folder the program's executable and its shipped files lie in: the executable's own
// folder unless another was set (tests, whose executables lie elsewhere, set the build's
// program folder; "" goes back to the executable's).
QString ProgramFolder();
void SetProgramFolder(const QString& folder);
