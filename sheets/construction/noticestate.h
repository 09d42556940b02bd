#pragma once
// What the construction notice's pickers hand back to the sheet.

#include <QString>

struct NoticeState {
    // The building-kind code last transferred by the main-use picker ("" after 閉じる);
    // kept until the picker next closes through one of its buttons.
    QString PickedUseCode;
};
