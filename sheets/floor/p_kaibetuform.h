#pragma once
// The per-floor sheet: the floors of each building of the current project.
#include "sheets/sheetwindow.h"

class P_KaibetuForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_KaibetuForm(AppContext& context, QWidget* parent = nullptr);
};
