#pragma once
// The printed customer card: the shown customer's fields as labelled lines, the labels
// padded so that in a fixed-pitch face the colons and the values stand in one column.

#include <QString>

namespace customers {

struct CustomerCard {
    QString surname, givenName;
    QString furiSurname, furiGivenName;
    int sex = 0; // 1 女性, 2 男性, anything else: not given
    QString birthday;
    QString company, department;
    QString postcode, prefecture, address2, address3;
    QString phone, fax, mobile;
    QString mail, url;
};

// The card as one text: six empty lines, the fifteen field lines behind a margin of 15
// blanks (with an empty line after the reading and after the birthday), two empty lines at
// the end; every line ends with CR LF.
QString CustomerCardText(const CustomerCard& card);

} // namespace customers
