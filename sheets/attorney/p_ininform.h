#pragma once
// The power-of-attorney sheet: what the power of attorney of a project covers, the
// building confirmation, the interim inspection or the completion inspection, as three
// options of one group over the option columns of the project's ININ row.
//
// A new project's row chooses none, and the sheet then shows none chosen. A row that holds
// several chosen (never written here) shows the last of them, in column order. Choosing an
// option marks the sheet changed; the load's choice does not. The save leaves the chosen
// option's column -1 and the others 0.
#include "sheets/sheetwindow.h"

class P_IninForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_IninForm(AppContext& context, QWidget* parent = nullptr);

    // The sheet's fields, in Tab order.
    static const forms::FieldTable& fields();

private:
    void buildWindow();
    void chainTabOrder();
};
