#pragma once
// The business record sheet (業務内容) of the project that was current when it opened: the
// project's GYOUMU row on two pages.
//
// Page 業務内容: the contracting party (Name1..Name5), the contract date, the kinds of
// service (Shu1..Shu5), the contract fee and the fee received (Kin1, Kin2, shown with
// separators), the end date, the subcontracted work (Tori1..Tori3) and the architects in
// charge of design (Sekei1..Sekei6) and supervision (Kanri1..Kanri6).
// Page 工事関係: the cost table (items Kou1..Kou6, amounts Yosan, Keiy, Ed of rows 1..6 and
// the total labels Ttl1..Ttl7, Yosan7, Keiy7, Ed7) and the construction parties (Corp,
// Addr, Tel, Tan of rows 1..7, each row behind its trade button CorpPop_0..CorpPop_6).
//
// Every text box marks the sheet on every change of its text, a Shu box on every change of
// its tick, a Kou box when an item is picked or text is typed into it; the load, a tab
// change, the focus moving and Enter mark nothing. Enter walks each page's chain (Day1 goes
// on to Kin1 past the check boxes; Kanri6 and Tan7 end the chains and leave Enter alone).
// Choosing a tab puts the focus into Name1 or Kou1. The totals are shown as stored until
// an amount box is left: leaving one recomputes all ten and reformats the box.
//
// Leaving an amount box (the binder's fieldLeft, which runs also for the focused field
// right before a save) recomputes the totals from the texts as typed; the box is then
// reformatted. Every edit, the totals included, is copied into the project record while
// the sheet's project is current.
//
// The save writes the columns the user changed; the totals are never the user's: wherever
// the save writes an amount, or the sheet recomputed its totals since the load, they are
// composed on the row as it ends up (another user's amounts included), so that the stored
// totals add up the stored amounts. The sheet then shows the row as stored, the totals
// included, and the project record holds the same. The fees and the kinds of service are
// shown (and printed) by the rule of sheets/business/businessvalues.h.
// Enter in Name3 and the button 住所 look the address up by the postcode, 〒 the postcode
// by the address; CorpPop_0..CorpPop_6 fill their row from the architect or partner master.
#include "sheets/sheetwindow.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>

class QTabWidget;

class P_GyoumuForm : public SheetWindow {
    Q_OBJECT
public:
    explicit P_GyoumuForm(AppContext& context, QWidget* parent = nullptr);

    // The 91 edited columns of GYOUMU, one field each, page by page in Enter order.
    static const forms::FieldTable& fieldTable();
    // The items each Kou box lists.
    static const QStringList& costItems();

    // The loading flag: from the start of the load until the window is first activated.
    bool SheetLoading() const;

protected:
    db::Record shownRow(const db::Record& stored) const override;
    QList<db::SaveRequest> saveRequests() const override;
    bool saveFields() override;

private:
    void setKeyboardOrder();
    void LoadBusinessRecord();
    void tabChanged(int index);
    // The ten total labels from the amounts as typed, copied into the project record.
    void ComputeCostTotals();
    void connectLookups();
    void LookupAddress(int mode); // postcode to address
    void LookupPostcode();        // address to postcode
    void PickParty(int k);        // row k + 1 from its master

    QTabWidget* m_tabs = nullptr;
};
