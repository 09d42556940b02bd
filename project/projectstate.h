#pragma once
// The current project in memory. Owned by the project record store (project/projectstore.h),
// which loads it from the project tables of kakunin; the sheets, the output and the main
// window read it through the application context.

#include "platform/database.h"

#include <QList>
#include <QString>
#include <QStringList>

struct CurrentProjectKeyType {
    qint64 ID = 0;   // GAIYOU.ID of the loaded project
    qint64 B_ID = 0; // the project's key in every project table (0: no project loaded)
};

// Every part holds records of its table's columns, named after them: texts read "" and
// numbers 0 where nothing is loaded (GYOUMU's amounts may hold Null). A fresh record has
// its full shape: 3 buildings, 3 x 6 floor slots and 90 record-book items, all empty.
struct ProjectRecord {
    ProjectRecord();

    db::Record GaiyouRecord;                      // GAIYOU row
    db::Record ShikichiRecord;                    // SHIKICHI row
    QList<db::Record> TatemonoBetuRecords;        // TATEMONOBETU, buildings 0..2
    QList<QList<db::Record>> KaibetuRecords;      // KAIBETU, [building 0..2][floor slot 0..5]
    db::Record KanryouRecord;                     // KANRYOU row
    db::Record KoujiRecord;                       // KOUJI row
    db::Record BoukaRecord;                       // BOUKA row
    db::Record IninRecord;                        // ININ row
    db::Record GyoumuRecord;                      // GYOUMU row
    QList<db::Record> KirokuboRecords;            // the 90 record-book rows (StrIntTable)
};

struct ProjectState {
    ProjectRecord record;
    CurrentProjectKeyType CurrentProjectKey;
    // The GAIYOU row as the main window's pane loaded it: its fields' texts as loaded, for
    // the concurrent-edit check of the pane's save.
    db::Record LoadedPaneValues{record.GaiyouRecord};
    int BuildingCount = 1;          // 1..3, stored in SHIKICHI.Tou1
    QStringList KirokuboTitles = QStringList(90); // record-book item titles (90)
    // Tables in which the last load found fewer rows than a project has ("SHIKICHI", ...);
    // what they lack stays empty in the record.
    QStringList MissingParts;

    // False while no project is loaded: at start, after a clear and after a failed load.
    bool loaded() const { return CurrentProjectKey.B_ID != 0; }
};
