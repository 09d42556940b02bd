#pragma once
// The business record sheet of the current project.
#include "sheets/sheetwindow.h"

class P_GyoumuForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_GyoumuForm(AppContext& context, QWidget* parent = nullptr);
};
