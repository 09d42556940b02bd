#pragma once
// Filing customers into folders by dragging, and deleting customers: the rules for the five
// folder slots, and the writes, each in one transaction.

#include <QList>

#include <array>

namespace customers {

// A customer's folder slots U_No, FLD2 … FLD5 in that order; an empty slot is -1 (a stored
// Null reads as -1).
using FolderSlots = std::array<qint64, 5>;

enum class DragKind { None, Move, Copy }; // left button: move, right button: copy

struct SlotChange {
    FolderSlots held{};
    bool full = false; // a copy found no empty slot: the customer stays as it was
};

// The slots after a drag onto `target` while `shownFolder` is listed.
// Move: the slot holding the shown folder takes the target, or is emptied when the customer
// is already in the target; a move onto the shown folder changes nothing.
// Copy: later duplicates of the target are emptied; without the target, the first empty
// slot takes it; with no empty slot nothing changes and `full` is set.
SlotChange MoveCopySlots(const FolderSlots& held, DragKind kind, qint64 shownFolder,
                         qint64 target);

struct MoveOutcome {
    int fullCustomers = 0; // copies refused for want of an empty slot, one per customer
};

// Applies the drag to every customer (in order; one listed twice is processed twice), in
// one transaction: on a failure nothing is written. A customer that no longer exists is
// skipped. Throws db::DbError.
MoveOutcome MoveCopyCustomers(const QList<qint64>& customerIds, DragKind kind,
                              qint64 shownFolder, qint64 target);

// Deletes the customers and their FamilyForm rows in one transaction (each customer once;
// one that no longer exists is skipped). Throws db::DbError.
void DeleteCustomers(const QList<qint64>& customerIds);

} // namespace customers
