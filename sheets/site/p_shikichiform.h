#pragma once
// The site sheet: site, zoning, areas and ratios of the current project.
#include "sheets/sheetwindow.h"

class P_ShikichiForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_ShikichiForm(AppContext& context, QWidget* parent = nullptr);
};
