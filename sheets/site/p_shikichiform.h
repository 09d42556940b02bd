#pragma once
// The site sheet: the site, zoning, areas, use, work type, heights, dates and remarks of a
// project, the 102 data columns of its SHIKICHI row, on the pages "敷地", "建築物" and
// "高さ等".
//
// Every column is edited by the control of its own name (Shubetu1 by "shubetu1"). The
// opening fills the lookup lists, then shows the row as stored: nothing is reformatted or
// filtered, and nothing the opening does counts as an edit. Every change of a field, the
// opening's included, is copied into the project's ShikichiRecord while the main window
// still shows the project the sheet was opened for; 適用 writes the columns the user
// changed into that project's row. The totals and ratios are never the user's: the save
// composes them on the row as it ends up (sheets/site/sitevalues.h), the sheet then shows
// them as stored and the project record holds the same.
#include "forms/usecategories.h"
#include "sheets/sheetwindow.h"
#include "sheets/site/sitevalues.h"

#include <QVariantMap>

#include <memory>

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

protected:
    QList<db::SaveRequest> saveRequests() const override;
    bool saveFields() override;

private:
    void onFieldEvent(const QString& column, int event);
    void onFieldLeft(const QString& column);
    void tabChanged(int index);

    // The totals and ratios of a group (sheets/site/sitevalues.h), run when one of its
    // inputs is left. They read the texts as the user left them; nothing is computed at
    // opening or while typing.
    void ComputeResults(site::Group group);
    // A computed caption, and the text the project record keeps for it.
    void showResult(const QString& column, const QString& caption, const QString& kept);

    // The rules among the check boxes; they run on the load's values too.
    void PlanningAreaRule(int box, bool ticked);  // Tosi1-Tosi6
    void ExemptionRule(int box, bool ticked);     // Umu1 有, Umu2 無
    void WorkTypeRule(bool ticked);               // Shubetu1 新築
    void tick(const QString& column, bool on);

    // 自動計算: the construction period from Day1 and Day2 into KoujiKikan.
    void KeisanBtn_Click();

    void buildWindow();
    void chainTabOrder();
    // The zoning, use-category, concrete-use and structure lists. A list that cannot be
    // read stays empty; the user is told once.
    void LoadSiteLists();

    QTabWidget* m_tabs = nullptr;
    forms::UseCategoryList m_useCategories;
};
