#pragma once
// The site sheet: the site, zoning, areas, use, work type, heights, dates and remarks of a
// project, the 102 data columns of its SHIKICHI row, on the pages "敷地", "建築物" and
// "高さ等".
//
// Every column is edited by the control of its own name (Shubetu1 by "shubetu1"). The
// opening fills the lookup lists, then shows the row as stored: nothing is reformatted or
// filtered, and nothing the opening does counts as an edit. Every change of a field, the
// opening's included, is copied into the project's ShikichiRecord while the main window
// still shows the project the sheet was opened for; 適用 writes the columns that differ
// from what is stored now into that project's row.
#include "forms/usecategories.h"
#include "sheets/sheetwindow.h"

class QTabWidget;

// Logged when a lookup list of the sheet cannot be read.
constexpr int SiteListError = -322;

class P_ShikichiForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_ShikichiForm(AppContext& context, QWidget* parent = nullptr);

    // The 102 data columns in table order (the order of the load and the save).
    static const forms::FieldTable& fields();

    // The use categories of KubunDisp's list: entry i of the list has code i.
    const forms::UseCategoryList& useCategories() const { return m_useCategories; }

private:
    void buildWindow();
    void chainTabOrder();
    // The zoning, use-category, concrete-use and structure lists. A list that cannot be
    // read stays empty; the user is told once.
    void LoadSiteLists();

    QTabWidget* m_tabs = nullptr;
    forms::UseCategoryList m_useCategories;
};
