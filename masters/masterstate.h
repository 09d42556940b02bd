#pragma once
// The architect and partner masters' program-wide state: the record caches of their last
// list loads, and the values the masters hand back in pick mode.
#include "platform/database.h"

#include <QList>

struct MasterState {
    // The rows of each master's last list load, in list order (list position k shows entry
    // k - 1). They outlive the window and are rebuilt by its next list load.
    QList<db::Record> ArchitectRows;
    QList<db::Record> PartnerRows;
    // The row count of the last list load of either master.
    qint64 MasterRowCount = 0;

    bool PickedContactSet = false;
};
