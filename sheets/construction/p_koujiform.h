#pragma once
// The construction notice sheet of the current project.
#include "sheets/sheetwindow.h"

class P_KoujiForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_KoujiForm(AppContext& context, QWidget* parent = nullptr);
};
