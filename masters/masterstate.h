#pragma once
// The architect and partner masters' program-wide state: the record caches of their last
// list loads, and the values the masters hand back in pick mode.
#include "platform/database.h"

#include <QList>
#include <QString>

// The entry a master (or the customer master) hands over when picking. A writer sets only
// the fields it knows; the others keep what an earlier hand-over left.
struct PickedContactRecord {
    qint32 ID = 0;
    QString Kana1;
    QString Kana2;
    QString ContactName;
    QString ContactName2;
    qint16 SexCode = 0;
    QString BirthDay;
    QString Company;
    QString JobTitle;
    QString PostCode;
    QString PrefKeyText;
    QString Pref;
    QString Address2;
    QString Address3;
    QString TelNo;
    QString FaxNo;
    QString MobileNo;
    QString MailAddress;
    QString WebAddress;
    qint16 PrefKey = 0;
};

struct MasterState {
    // The rows of each master's last list load, in list order (list position k shows entry
    // k - 1). They outlive the window and are rebuilt by its next list load.
    QList<db::Record> ArchitectRows;
    QList<db::Record> PartnerRows;
    // The row count of the last list load of either master.
    qint64 MasterRowCount = 0;

    // True: a master has just handed an entry over in PickedContact.
    bool PickedContactSet = false;
    PickedContactRecord PickedContact;
};
