#pragma once
// What the postcode picker hands back to the lookup that opened it.

#include <QString>

struct AddressPick {
    QString PickedAddressText;   // the postcode picker's chosen line ("" on cancel)
    int PickedAddressIndex = -1; // its index (-1 on cancel)
};
