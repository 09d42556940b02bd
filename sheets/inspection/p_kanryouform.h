#pragma once
// The inspection application sheet of the current project.
#include "sheets/sheetwindow.h"

class P_KanryouForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_KanryouForm(AppContext& context, QWidget* parent = nullptr);
};
