#pragma once
// The power-of-attorney sheet of the current project.
#include "sheets/sheetwindow.h"

class P_IninForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_IninForm(AppContext& context, QWidget* parent = nullptr);
};
