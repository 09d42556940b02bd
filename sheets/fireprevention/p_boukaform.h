#pragma once
// The fire-prevention sheet: the items on the fire-prevention object of a project (its
// telephone number, the day its use starts, the number of employees, the opening hours,
// the outline of the outdoor hydrants, pumps and fire-fighting water in three lines, other
// matters), the eight text columns of the project's BOUKA row.
//
// Every box marks the sheet changed on every change of its text, also a change typed and
// then undone; the load marks nothing. The number of employees takes digits only: each
// other character typed or pasted is removed with one beep. A stored count holding other
// characters shows as stored until it is edited. Enter walks the eight boxes in table
// order and stays in the last.
#include "sheets/sheetwindow.h"

class P_BoukaForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_BoukaForm(AppContext& context, QWidget* parent = nullptr);

    // The sheet's fields, in Tab and Enter order.
    static const forms::FieldTable& fields();

private:
    void buildWindow();
    void chainTabOrder();
};
