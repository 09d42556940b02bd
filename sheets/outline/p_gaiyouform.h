#pragma once
// The outline sheet: the parties of the application of the current project.
#include "sheets/sheetwindow.h"

class P_GaiyouForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_GaiyouForm(AppContext& context, QWidget* parent = nullptr);
};
