/*
 * Applies drag moves and drag copies to the five folder slots of customers, and deletes customers.
 * MoveCopySlots is a pure rule on a FolderSlots array and touches no database. MoveCopyCustomers
 * reads each customer's slots in FolderSlotColumns order, runs the rule, and writes all five slots
 * back inside one transaction. DeleteCustomers removes each customer together with its FamilyForm
 * rows, also in one transaction.
 */
#include "customers/customermove.h"

#include "customers/customerlist.h"
#include "platform/database.h"

#include <QSet>

#include <algorithm>

namespace customers {

SlotChange MoveCopySlots(const FolderSlots& held, DragKind kind, qint64 shownFolder,
                         qint64 target)
{
    SlotChange change{held, false};
    FolderSlots& s = change.held;
    if (kind == DragKind::Move) {
        // Presence is tested before the shown slot is overwritten. Example: held {3,7,-1,-1,-1},
        // shown 3. Target 7 is present, so slot 0 becomes -1, giving {-1,7,-1,-1,-1}. Target 9
        // gives {9,7,-1,-1,-1}.
        const bool present = std::find(s.begin(), s.end(), target) != s.end();
        const auto shown = std::find(s.begin(), s.end(), shownFolder);
        // A customer that does not hold the shown folder, or a move onto the shown folder itself,
        // returns the slots unchanged with full false.
        if (shown == s.end() || shownFolder == target)
            return change;
        *shown = present ? -1 : target;
    } else if (kind == DragKind::Copy) {
        auto first = std::find(s.begin(), s.end(), target);
        if (first != s.end()) {
            // Example: copying onto 4 with {4,2,4,-1,-1} empties the later duplicate, giving
            // {4,2,-1,-1,-1}, and takes no empty slot.
            for (auto later = first + 1; later != s.end(); ++later)
                if (*later == target)
                    *later = -1;
            return change;
        }
        const auto empty = std::find(s.begin(), s.end(), qint64(-1));
        if (empty == s.end())
            change.full = true;
        else
            *empty = target;
    }
    return change;
}

MoveOutcome MoveCopyCustomers(const QList<qint64>& customerIds, DragKind kind,
                              qint64 shownFolder, qint64 target)
{
    MoveOutcome outcome;
    db::Database saledata("saledata");
    const QStringList& columns = FolderSlotColumns();
    saledata.transaction([&] {
        for (const qint64 id : customerIds) {
            const auto row = saledata.selectOne(
                "SELECT U_No, FLD2, FLD3, FLD4, FLD5 FROM UserMaster WHERE ID = ?", {id});
            if (!row)
                continue; // deleted meanwhile
            FolderSlots held;
            for (int i = 0; i < 5; ++i)
                held[i] = row->isNull(columns[i]) ? -1 : row->num(columns[i]);
            const SlotChange change = MoveCopySlots(held, kind, shownFolder, target);
            // A customer whose copy found no empty slot is counted and left unwritten; the loop
            // goes on with the next customer.
            if (change.full) {
                ++outcome.fullCustomers;
                continue;
            }
            QVariantMap values;
            for (int i = 0; i < 5; ++i)
                values.insert(columns[i], change.held[i]);
            saledata.update(QStringLiteral("UserMaster"), id, values);
        }
    });
    return outcome;
}

void DeleteCustomers(const QList<qint64>& customerIds)
{
    db::Database saledata("saledata");
    // Ids already handled are skipped, so an id listed twice runs its deletes only once.
    QSet<qint64> done;
    saledata.transaction([&] {
        for (const qint64 id : customerIds) {
            if (done.contains(id))
                continue;
            done.insert(id);
            saledata.exec("DELETE FROM UserMaster WHERE ID = ?", {id});
            saledata.exec("DELETE FROM FamilyForm WHERE U_ID = ?", {id});
        }
    });
}

} // namespace customers
