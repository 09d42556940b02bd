#pragma once
// The record-book sheet: the 90 dated items of the current project.
#include "sheets/sheetwindow.h"

class P_KirokuboForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_KirokuboForm(AppContext& context, QWidget* parent = nullptr);
};
