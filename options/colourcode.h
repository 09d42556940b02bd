#pragma once
// The colour codes of the style groups: a code is at once the palette position picked in
// the options window, the colour index handed to the workbook for a cell's font and the
// key to a fixed colour for an embedded object. Codes 1 and 3-16; 2 is not offered, and
// -1 is the palette's answer for cancelled.

#include <QColor>

#include <array>
#include <optional>

namespace colourcode {

struct Entry {
    int position; // ColorPalet(position)
    int code;
    QColor shown;  // the palette's colour, the sample's text colour
    QColor object; // the ForeColor of an embedded object
};

inline const std::array<Entry, 15>& table()
{
    static const std::array<Entry, 15> t{{
        {0, 1, QColor(0, 0, 0), QColor(0, 0, 0)},
        {1, 3, QColor(255, 0, 0), QColor(248, 0, 0)},
        {2, 4, QColor(0, 255, 0), QColor(0, 252, 0)},
        {3, 5, QColor(0, 0, 255), QColor(0, 0, 248)},
        {4, 6, QColor(255, 255, 0), QColor(248, 252, 0)},
        {5, 7, QColor(255, 0, 255), QColor(252, 0, 252)},
        {6, 8, QColor(0, 255, 255), QColor(0, 252, 248)},
        {7, 9, QColor(128, 64, 0), QColor(152, 0, 0)},
        {8, 10, QColor(0, 192, 0), QColor(0, 152, 0)},
        {9, 11, QColor(0, 0, 128), QColor(0, 0, 152)},
        {10, 12, QColor(192, 192, 0), QColor(152, 152, 0)},
        {11, 13, QColor(192, 0, 192), QColor(152, 0, 152)},
        {12, 14, QColor(0, 192, 192), QColor(0, 152, 152)},
        {13, 15, QColor(192, 192, 192), QColor(200, 204, 200)},
        {14, 16, QColor(128, 128, 128), QColor(152, 152, 152)},
    }};
    return t;
}

// The colour an embedded object takes for a code; nothing for 2 and codes outside 1-16.
inline std::optional<QColor> objectColour(int code)
{
    for (const Entry& e : table())
        if (e.code == code)
            return e.object;
    return std::nullopt;
}

} // namespace colourcode
