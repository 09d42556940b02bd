#pragma once
// The project tables: every project keeps its rows in ten tables of kakunin (keyed by
// B_ID, the ID of the project's GAIYOU row) and its record book in StrIntTable of
// anotheroption (keyed by F_INT01). The columns are declared once, in projecttables.cpp;
// windows address them by these names.
//
// The same file declares the project's parts: each table that holds a project's rows, once,
// with how many rows a project has in it, the name users know it by, how a new project's
// rows are made and which member of ProjectRecord holds them. The project load, the
// creation of a new project, the delete and the message about missing rows all work from
// that one list (project/projectstore.h).

#include "project/projectstate.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <variant>

namespace project {

// Database of the project tables.
inline const QString ProjectDatabase = QStringLiteral("kakunin");
// Database of the record-book rows.
inline const QString RecordBookDatabase = QStringLiteral("anotheroption");
inline const QString RecordBookTable = QStringLiteral("StrIntTable");

// Rows per project.
constexpr int BuildingSlots = 3;  // TATEMONOBETU rows: one per possible building
constexpr int FloorSlots = 6;     // KAIBETU rows per building
constexpr int RecordBookItems = 90;

// What the rows of a new project are made from.
struct NewRowValues {
    qint64 key = 0;        // the project's key (0 while its GAIYOU row is being made)
    qint64 folderId = 0;   // the folder the project is filed in (GAIYOU.FLD)
    QString photoFolder;   // the name of its photo folder (GAIYOU.PHOTO_FLD)
    QDate today;           // the date of its first schedule line
    QStringList titles;    // the titles of new record-book items
};

// Where the load puts a part's rows: one record, a list, or a list per building
// ([building][slot], rows / BuildingSlots slots each). None: the part is not loaded with the
// project (the schedule lines, which the main window's schedule reads itself).
using OneRowMember = db::Record ProjectRecord::*;
using RowListMember = QList<db::Record> ProjectRecord::*;
using BuildingRowsMember = QList<QList<db::Record>> ProjectRecord::*;
using PartMember = std::variant<std::monostate, OneRowMember, RowListMember, BuildingRowsMember>;

struct ProjectPart {
    enum class Made {
        WithProject, // a new project gets its rows; a load that finds fewer names the part
        ByLoad       // the load adds the rows a project lacks
    };

    QString database;
    QString table;
    QString keyColumn;      // the column that holds the project's key
    int rows = 1;           // rows a project has; the first rows in ID order count
    QString label;          // the name users know the part by ("敷地"), which messages use
    PartMember member;
    Made made = Made::WithProject;
    bool keyIsOwnId = false;          // the project itself: its key is the row's own ID
    bool deletedWithProject = true;   // a project delete removes the part's rows
    // The columns of new row `row` (0-based) besides the key column.
    QVariantMap (*newRow)(int row, const NewRowValues& values) = nullptr;
    // Applied to each row as it enters the record (may be null).
    void (*onRead)(db::Record& row) = nullptr;
};

// Every part of a project, in the order in which a project is loaded and created: the
// project itself first, then the site, its buildings and their floors, ... the record book
// last. Checked when first asked for: a part whose table is not declared, lacks its key
// column or is listed twice, or whose rows do not fit its member, throws std::logic_error.
const QList<ProjectPart>& ProjectParts();
// The part kept in table `table`; throws std::logic_error for a table that is no part.
const ProjectPart& ProjectPartOf(const QString& table);

// The tables of kakunin whose rows belong to a project (GAIYOU, SHIKICHI, ... SCHEDULE), in
// the parts' order.
const QStringList& ProjectTableNames();

} // namespace project
