#pragma once
// The fire-prevention sheet of the current project.
#include "sheets/sheetwindow.h"

class P_BoukaForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_BoukaForm(AppContext& context, QWidget* parent = nullptr);
};
