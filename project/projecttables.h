#pragma once
// The project tables: every project keeps its rows in ten tables of kakunin (keyed by
// B_ID, the ID of the project's GAIYOU row) and its record book in StrIntTable of
// anotheroption (keyed by F_INT01). The columns are declared once, in projecttables.cpp;
// windows address them by these names.

#include <QString>
#include <QStringList>

namespace project {

// Database of the project tables.
inline const QString ProjectDatabase = QStringLiteral("kakunin");
// Database of the record-book rows.
inline const QString RecordBookDatabase = QStringLiteral("anotheroption");
inline const QString RecordBookTable = QStringLiteral("StrIntTable");

// The ten tables of kakunin whose rows belong to a project (column B_ID = the project's
// key): GAIYOU, SHIKICHI, TATEMONOBETU, KAIBETU, KANRYOU, KOUJI, BOUKA, ININ, GYOUMU,
// SCHEDULE. A project delete removes the project's rows from each of them.
const QStringList& ProjectTableNames();

// Rows per project.
constexpr int BuildingSlots = 3;  // TATEMONOBETU rows: one per possible building
constexpr int FloorSlots = 6;     // KAIBETU rows per building
constexpr int RecordBookItems = 90;

} // namespace project
