#pragma once
// Picking a construction party for the business record sheet: the architect master (row 0)
// or the partner master (rows 1 to 6, which trade the row asks for) shown modally to pick,
// and the values of the row made from what it handed over.
#include <QString>

#include <optional>

class QWidget;
struct AppContext;

namespace masters {

// The four values of a construction-party row.
struct PartyRow {
    QString company;
    QString address; // postcode, one blank, prefecture, line 2, line 3
    QString phone;
    QString person;
};

// Opens the master for row k (0: architect; 1 to 6: partner, picking for that trade)
// modally to pick and returns the row's values when an entry was handed over, nothing
// otherwise. PickedContactSet is false afterwards in every case. A master already open
// from the main window is first closed as its OK closes it (the save question included);
// when it stays open, nothing is picked.
std::optional<PartyRow> PickConstructionParty(AppContext& ctx, int k, QWidget* parent = nullptr);

} // namespace masters
