#pragma once
// The record-book sheet: the 90 dated items (title, year, month, day, content) of the
// business record book of the project it was opened for, on four pages.
//
// - Opening reads the titles of new books (held titles, then the title file) and the
//   project's 90 rows, creating those it lacks. The sheet keeps its own 90 items with their
//   row IDs (the binder's rows); each edit is also copied into KirokuboRecords of the shared
//   project record while that project is still the one shown.
// - The titles are locked (pale yellow, read-only) until タイトル変更 is ticked; a save locks
//   them again. Item 35 holds the management number of the design documents in its year box.
// - 摘要 saves the 90 rows into the sheet's own rows, then rewrites the title file.
#include "sheets/sheetwindow.h"

#include <QColor>
#include <QList>

class QCheckBox;
class QLineEdit;
class QTabWidget;

class P_KirokuboForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_KirokuboForm(AppContext& context, QWidget* parent = nullptr);

    // The item that stands apart: its year box holds the management number.
    static constexpr int NumberItem = 35;
    // The page that shows an item (0..3), and the first item of a page.
    static int pageOf(int item);
    static int firstItemOf(int page);
    // The colour of locked title boxes.
    static QColor lockedColor() { return QColor(255, 255, 128); }

    bool titlesLocked() const { return m_titlesLocked; }
    // The sheet's own 90 items as shown, with their row IDs.
    QList<db::Record> items() const;

    QLineEdit* titleBox(int item) const;

protected:
    bool saveFields() override;
    bool event(QEvent* event) override;

private:
    void buildPages();
    void bindItems();
    void loadBook();
    void LoadKirokuboRows();
    void LockItemTitles(bool lock);
    void titleEnter(int item);
    void pageChanged(int page);
    bool SaveRecordBook();
    bool isCurrentProject() const;

    QTabWidget* m_tabs = nullptr;
    QCheckBox* m_titleCheck = nullptr;
    bool m_loaded = false;
    bool m_firstActivation = true;
    bool m_titlesLocked = false;
};
