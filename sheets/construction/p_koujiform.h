#pragma once
// The construction notice sheet (工事届) of the project that was current when it opened: the
// project's KOUJI row on three tabs (the second page, the third page with the dwelling part,
// and the removal notice).
//
// The load runs once, when the window is made, in a fixed order: the loading flag is set,
// the fixed lists of Gen1, Kouz1 and Riyou2 are filled, the boxes of all three buildings
// are disabled, the use-code lists are read from ShuYouto2, the row is put into the
// controls (LoadConstructionNotice, in the field table's order), ApplyLoadedState rebuilds
// the states that depend on what was loaded, tab 0 is shown and EditBtn disabled. The first
// activation clears the loading flag.
//
// How the box rules hang on the controls (every rule of the sheet follows this):
// - a rule hangs on the box's state change (QCheckBox::stateChanged, QRadioButton::toggled,
//   the option rules acting only when their option becomes chosen), never on clicked:
//   it runs for a change made by the user, by another rule or by the load, and not when a
//   box is set to the state it already has;
// - connections are direct, so a rule that sets another box runs that box's rule to its
//   end before it takes its own next step;
// - while SheetLoading() is true a rule still runs but marks nothing dirty (the binder
//   already counts nothing as an edit then; a rule that enables EditBtn by itself must
//   test SheetLoading()).
// The rules use the control names (Betu22, Shurui10 ...); only the field table knows that
// five of them edit a column of another name.
#include "sheets/sheetwindow.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

// Logged when a list or the row of the sheet cannot be read.
constexpr int KoujiUseListError = -330;

class P_KoujiForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_KoujiForm(AppContext& context, QWidget* parent = nullptr);

    // The sheet's field table: the 111 controls of the KOUJI row, in the order the load
    // sets them.
    static const forms::FieldTable& fieldTable();

    // The loading flag: from the start of the load until the window is first activated.
    bool SheetLoading() const;
    // The guard of the notified building's main-use rules.
    bool MainUseRuleActive = false;
    // The use codes behind Youto0 and Youto72: entry i is the S_ID of list entry i; one
    // entry more than the lists, the last one empty (empty when ShuYouto2 is empty).
    QStringList UseCodeList;

    // Enables or disables the seven use boxes and six structure boxes of building 1..3;
    // changes no tick and marks nothing.
    void EnableBuildingRow(int building, bool enabled);

    // The notified building's main use, rebuilt from its three kind boxes: the lowest ticked
    // kind takes effect as if it had just been ticked; with none ticked nothing changes.
    void ApplyMainUseState();

    // Enables or disables the twenty fields of the removal block (contents kept; the
    // search, postcode and address buttons are not touched).
    void EnableRemovalFields(bool enabled);

    // For tenure 1..4: a ticked tenure enables its count Ko<i> and area Gou<i> with their
    // texts, an unticked one empties and disables them.
    void ApplyTenureState();

    // 適用: writes the columns whose controls differ from the stored row into the KOUJI
    // row of the project the sheet loaded, in one transaction. False when nothing could be
    // written (the user was told; the edits and EditBtn stay).
    bool SaveConstructionNotice();

    // A search button (0-3): the main-use picker, its answer written into Youto2, Youto3,
    // Youto8 or Youto9; closing the picker by its close box writes nothing.
    void SrchBtn_Click(int index);

protected:
    // Rebuilds, right after the row is loaded and while the loading flag is still set, the
    // enabled and visible states that depend on the loaded boxes (the main use of the
    // notified building, then the tenures).
    void ApplyLoadedState();

private:
    void setKeyboardOrder();
    void fillFixedLists();
    void FillUseCodeLists();
    bool LoadConstructionNotice();
    void tabChanged(int index);

    // The main use of the notified and of the removed building, the use-code picks and the
    // building rows; the removal block's none / present.
    void connectMainUseRules();
    void connectLookups();
    void lookupAddress(int mode);
    void FindPostcodeByAddress();
    void mainUseKindRule(int kind);
    void applyMainUseKind(int kind, bool ticked);
    void removedUseKindRule(int kind);
    void structureRule(int building, int box, int state);
    QPushButton* searchButton(int index) const;
    void emptyCodeField(const QString& name);
    void emptyListText(const QString& name);

    // The dwelling part's choices: single-choice rows, parent/child rows, tenures.
    void connectDwellingRules();
    QCheckBox* box(const QString& name) const;
    void untick(const QString& name);
    void markEdited();
    void singleChoiceRule(const QStringList& group, const QString& name, int state);
    void parentRule(const QList<QPair<QString, QStringList>>& group, int parent, int state);
    void childRule(const QList<QPair<QString, QStringList>>& group, int parent, int child, int state);

    QTabWidget* m_tabs = nullptr;
    QLabel* m_ownerCategory = nullptr;
    QString m_loadedOwnerCategory; // Shu1 of the main window as loaded, taken at opening
};
