#pragma once
// The per-building sheet: the outline and floor-area table of each building of the current
// project, one TATEMONOBETU row per building, up to BuildingCount buildings.
//
// One set of controls shows the building the selector names (UpDown1, NumText). The sheet
// keeps the buildings it read when it opened; every edit goes into the shown building's
// record there and, while the main window still shows the sheet's project, into the same
// building of TatemonoBetuRecords (the per-floor sheet reads the floor counts there).
// Showing another building after the opening counts every value that differs from what a
// control held as an edit.
//
// Leaving the above-ground or basement count names the six rows of the floor-area table
// (B2, B1, 1F ...); leaving an area cell formats it and recomputes the nine totals. The
// check boxes of the work type, fire resistance, toilet and exemption follow their rules
// (a table of box, new value and effects) whenever their value changes, also while a
// building is shown. 適用 writes every building's changed columns and names the floors of
// the project's KAIBETU rows from the counts, in one transaction. The totals are never the
// user's: the save composes them on each row as it ends up (sheets/building/floorareatotals.h),
// and the sheet and the project's buildings then hold them as stored.
#include "forms/usecategories.h"
#include "sheets/sheetwindow.h"

#include <array>

class QLineEdit;
class QLabel;
class QSpinBox;
class QTabWidget;

// Logged when a lookup list of the sheet cannot be read.
constexpr int BuildingListError = -323;
// Logged when the buildings or the floor names cannot be written.
constexpr int BuildingSaveError = -324;

class P_TatemonoBetuForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_TatemonoBetuForm(AppContext& context, QWidget* parent = nullptr);
    ~P_TatemonoBetuForm() override;

    // The 86 data columns in record order (the order in which a building is shown).
    static const forms::FieldTable& fields();

    // The names of six floors from the basement and above-ground counts: the deepest
    // basement first, up to B1, then 1F upwards; what does not fit six is dropped. A null
    // text where no floor falls. An empty count names nothing of its kind.
    static std::array<QString, 6> FloorNames(const QString& basement, const QString& aboveGround);

    // The building (from 1) to show at every activation, with the focus in its floor count;
    // 0 leaves the sheet where it is. Set by the opener before each show.
    int KaisuChkFlg = 0;

    // What the window does each time it becomes the active window: the building of
    // KaisuChkFlg (if any) is shown with the focus in Kai30, then the opening is over. The
    // showing is the window's own: it counts as no edit, also where it replaces the building
    // the user had chosen.
    void activateSheet();

    // 0-based index of the building shown.
    int currentBuilding() const { return m_current; }
    // The buildings as the sheet holds them (edits included).
    const QList<db::Record>& buildings() const { return m_buildings; }
    const forms::UseCategoryList& useCategories() const { return m_useCategories; }

protected:
    bool event(QEvent* event) override;
    bool saveFields() override;
    QVariantMap showKept(const db::SaveOutcome& outcome) override;

private:
    void buildWindow();
    void FillBuildingSheetLists();
    void LoadBuildingSheets();
    void ShowBuildingRecord();
    void UpDown1_Change(int value);
    void onFieldEvent(const QString& column, int event);
    void onFieldLeft(const QString& column);
    void onPageChanged(int page);
    void runRules(const QString& box, int value);
    void pickUseCategory(const QString& column);
    void RebuildFloorRowNames();
    void RecalcFloorAreaTotals();
    bool SaveBuildingSheets();
    // Puts a value into the shown building's record (and the project's, while shown).
    void store(const QString& column, const QVariant& value);
    void addFinish(const QString& column, const QString& table, const QString& textColumn,
                   const QString& next);
    void reloadFinishList(const QString& column, const QString& table, const QString& textColumn);
    bool showsOwnProject() const;

    QTabWidget* m_tabs = nullptr;
    QSpinBox* m_selector = nullptr;
    QLineEdit* m_numText = nullptr;
    QLabel* m_chijou = nullptr;
    QLabel* m_chika = nullptr;
    QList<db::Record> m_buildings;
    QList<db::Record> m_asRead; // the buildings as read or last saved: the save writes what differs
    int m_found = 0; // stored rows read
    int m_current = 0;
    forms::UseCategoryList m_useCategories;
};
