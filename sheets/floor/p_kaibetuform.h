#pragma once
// The per-floor sheet (建築物の階別概要): for each building of the project it was opened for,
// the floors its counts give, each floor one KAIBETU row (six slots per building, in ID
// order: row r is slot r mod 6 of building r div 6).
//
// One set of controls shows one floor: the building the selector names (UpDown1, NumText)
// and the floor selected in the list (ListView1, built from the building's above-ground and
// basement counts as they stand in TatemonoBetuRecords, applied or not). The sheet keeps the
// floors it read when it opened; every edit goes into the shown floor's record there and,
// while the main window still shows the sheet's project, into the same slot of
// KaibetuRecords (the per-building save writes the floor names held there). Showing another
// floor or building is never an edit. 摘要 (Command2) writes every floor in one pass: only
// the columns edited here, so that floor names another window wrote meanwhile stay.
//
// Only slots that have a row are listed, at most six per building; a building whose counts
// give no floor shows an empty list with its fields cleared and closed.
#include "forms/usecategories.h"
#include "sheets/sheetwindow.h"

class QLineEdit;
class QSpinBox;
class QTreeWidget;

// Logged when a list of the sheet cannot be read.
constexpr int FloorListError = -324;

class P_KaibetuForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_KaibetuForm(AppContext& context, QWidget* parent = nullptr);

    // The 32 fields of a floor, in their Enter order.
    static const forms::FieldTable& fields();

    static constexpr int Buildings = 3;
    static constexpr int Slots = 6;

    // 0-based index of the building shown.
    int CurrentBuilding = 0;
    // The slot shown (the selected list entry), -1 when the list is empty.
    int currentSlot() const { return m_slot; }
    // The floors as the sheet holds them (edits included), [building][slot].
    const QList<QList<db::Record>>& floors() const { return m_floors; }
    const forms::UseCategoryList& UseCategoryTable() const { return m_categories; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QList<db::SaveRequest> saveRequests() const override;
    bool saveFields() override;
    QVariantMap showKept(const db::SaveOutcome& outcome) override;

private:
    void buildWindow();
    void LoadUseCategoryList();
    void LoadConcreteUseList();
    void LoadFloorSheets();
    void FillFloorList();
    void ShowFloorRecord();
    void UpDown1_Change(int value);
    void selectFloor(int slot);
    void onFieldEvent(const QString& column, int event);
    void lookUpCategory(int row);
    int floorCount(const QString& column) const;

    QSpinBox* m_selector = nullptr;
    QLineEdit* m_numText = nullptr;
    QTreeWidget* m_list = nullptr;
    forms::UseCategoryList m_categories;
    QList<QList<db::Record>> m_floors; // what the sheet holds
    QList<QList<db::Record>> m_saved;  // as read or last saved: the columns edited since differ
    int m_rows[Buildings] = {0, 0, 0}; // slots with a stored row, per building
    QList<db::Record> m_counts;        // the buildings' records as at opening
    int m_slot = -1;
};
