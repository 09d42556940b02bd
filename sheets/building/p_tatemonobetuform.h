#pragma once
// The per-building sheet: the outline and floor-area table of each building of the current
// project.
#include "sheets/sheetwindow.h"

class P_TatemonoBetuForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_TatemonoBetuForm(AppContext& context, QWidget* parent = nullptr);

    // The building (from 1) to show at every activation, with the focus in its floor count;
    // 0 leaves the sheet where it is. Set by the opener before each show.
    int KaisuChkFlg = 0;
};
