#pragma once
// The inspection application sheet: the third page of the interim and completion
// inspection applications, the 37 edited columns of the project's KANRYOU row on two tabs.
//
// The sheet applies for buildings only: whatever the row holds, it opens with 建築物
// (Shin1) ticked and the other five kinds cleared and closed to input; none of that counts
// as an edit, and the next save writes it with the rest. The number boxes take digits only,
// the floor area digits, ".", "," and a leading "-" and is shown "#,###,##0.00" once left.
// A click into the certification number (Gou1) marks the sheet changed even when nothing
// changes. Enter runs down the inspection table column by column; choosing a tab puts the
// focus into its first box.
#include "sheets/sheetwindow.h"

class QTabWidget;

class P_KanryouForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_KanryouForm(AppContext& context, QWidget* parent = nullptr);

    // The sheet's fields: the 37 columns in the row's order.
    static const forms::FieldTable& fields();

private:
    void buildWindow();
    void chainTabOrder();
    // Buildings only: Shin1 ticked, the others cleared and closed to input.
    void forceKinds();
    void pageChosen(int page);

    QTabWidget* m_tabs = nullptr;
};
