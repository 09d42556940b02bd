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

#include <QHash>
#include <QStringList>

class QTabWidget;
namespace db {
class Database;
}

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

    // A person combo: the Architect rows it lists (their role condition) and the fields a
    // pick fills from the picked row. Several columns run together into one field.
    struct PartyCopy {
        QStringList columns;
        const char* field;
    };
    struct PersonList {
        const char* combo;
        const char* condition; // SQL condition on Architect, fixed text
        QList<PartyCopy> copies;
    };
    static const QList<PersonList>& personLists();

    // The Architect IDs of a person combo's entries, entry by entry.
    QList<qint32> idsOf(const QString& combo) const { return m_personIds.value(combo); }

private:
    void buildWindow();
    void chainTabOrder();
    // The drop-down lists of the party combos (persons of the architect master, classes and
    // registrars): filled before the row is loaded.
    void LoadOutlineLists();
    void loadClassLists(const db::Database& master);
    void loadPersonList(const db::Database& master, const PersonList& list);
    // An entry chosen from a person combo's list: the person's row copied into the party.
    void pickPerson(const PersonList& list, int index);
    // "設計者のコピー": the designer's fields into the supervisor's (or the agent's).
    void copyDesigner(bool toAgent);
    void connectLookups();
    void lookupAddress(const AddressPair& pair, int mode);
    void lookupPostcode(const AddressPair& pair);
    // A page chosen by the user: the focus goes to the first field of the page.
    void pageChosen(int page);

    QTabWidget* m_tabs = nullptr;
    QHash<QString, QList<qint32>> m_personIds; // Name2Ids, Name3Ids, Name5Ids, Name9Ids
};
