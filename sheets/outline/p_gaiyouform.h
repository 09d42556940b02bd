#pragma once
// The outline sheet: the parties of the application of a project (designer, supervisor,
// agent, contractor and the person consulted on the building equipment), the 53 party
// columns of the project's GAIYOU row. The owner columns, the keys and the folders of the
// row belong to the main window: the sheet neither shows nor writes them.
//
// Every party column is edited by the control of its own name. The text boxes mark the
// sheet changed on every change of their text (Gou1 also on a click into it); the combos
// on a pick from their list and on text typed into them, never on text that code puts in.
// Enter walks through the fields of a page in table order and stops at the page's last.
#include "sheets/sheetwindow.h"

class QTabWidget;

class P_GaiyouForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_GaiyouForm(AppContext& context, QWidget* parent = nullptr);

    // The sheet's fields: the 53 party columns in table order (also the Tab order).
    static const forms::FieldTable& fields();

    // A postcode box, its address box and their two lookup buttons ("住所" and "〒").
    struct AddressPair {
        const char* post;
        const char* addr;
        const char* postButton;    // postcode to address
        const char* addressButton; // address to postcode
        bool lookupOnEnter;        // Enter in the postcode box looks the address up
    };
    static const QList<AddressPair>& addressPairs();

private:
    void buildWindow();
    void chainTabOrder();
    // The drop-down lists of the party combos (persons of the architect master, classes and
    // registrars): filled before the row is loaded.
    void LoadOutlineLists();
    // A page chosen by the user: the focus goes to the first field of the page.
    void pageChosen(int page);

    QTabWidget* m_tabs = nullptr;
};
