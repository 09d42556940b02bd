#pragma once
// The recipient chooser "DM印刷用顧客選択" (DMUserForm): the addressees of a run of
// direct-mail labels, chosen from the customers (all, or one customer folder), the
// architects' offices and the partner companies, found by name (the customer search
// window) or by the start of the telephone number, and handed back to the label window.
//
// The label window owns the lists (the candidates last listed and the chosen recipients);
// it opens the chooser with them through ChooseDmRecipients and gets them back, whatever
// way the chooser is closed (there is no cancel: closing keeps what was added). The
// chooser shows no message box; faults are logged (-203 sources, -204 listings and the
// telephone search).
//
// A recipient is the same recipient when it comes from the same table with the same ID:
// the same customer, office or partner is chosen once, however often and from whichever
// listing it is added.

#include "labels/labelstate.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct AppContext;

namespace dmchooser {

constexpr int SourceFault = -203;  // the source list could not be read
constexpr int ListingFault = -204; // a listing or the telephone search failed

// One recipient or candidate, and the lists the chooser starts from and hands back: the
// candidates last listed (row r of the candidate list is DmCandidates[r - 1]) and the chosen
// recipients in the order they were added. They are the label window's own types.
using Recipient = DmRecipient;
using Lists = LabelState;

using Done = std::function<void(const Lists& lists)>;

// Shows the chooser modally over parent, starting from `lists` (the chosen recipients of
// earlier openings are shown again), and calls done with what it holds when it closes.
void ChooseDmRecipients(AppContext& ctx, QWidget* parent, const Lists& lists, const Done& done);

} // namespace dmchooser

class DMUserForm : public QDialog {
    Q_OBJECT
public:
    using Recipient = dmchooser::Recipient;
    DMUserForm(AppContext& context, const dmchooser::Lists& lists, QWidget* parent = nullptr);

    const dmchooser::Lists& lists() const { return m_lists; }

    // The source list: "全表示", the customer folders, "業者", "取引先".
    struct SourceRow {
        qint64 ID = 0;
        qint64 F_ID = 0;
        QString Folder;
    };
    const QList<SourceRow>& sourceRows() const { return m_sources; }
    qint64 listedFolderNo() const { return m_listedFolder; }

    void LoadCustomerFolders();
    void ListCustomersInFolder(qint64 folder);
    void Command1_Click();  // >>
    void AllPop_Click();    // 全選択
    void AllClear_Click();  // 全解除
    void DelBtn_Click();    // 指定顧客取り消し
    void ListView2_Click(); // remembers where the chosen list stands
    void SrchBtn_Click();   // 条件検索
    void SrchBtn2_Click();  // 実行
    // 1 found (CustomerSearchResult filled), 0 not found, -1 failed.
    int SearchCustomersByPhone(const QString& typed);
    void SelectFoundCustomer();
    void ShowChosenRecipients();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addCustomers(const QString& slot, qint64 folder);
    void listOffices();
    void listPartners();
    void addCandidates(const QList<Recipient>& candidates, const QList<QStringList>& rows);
    void selectOnly(QTreeWidget* list, int row);

    AppContext& m_ctx;
    dmchooser::Lists m_lists;
    QList<SourceRow> m_sources;
    qint64 m_listedFolder = 0;
    int m_lastCandidateRow = 1;
    int m_chosenTopOffset = 0;
    int m_chosenSelRow = 1;
    bool m_firstActivation = true;

    QTreeWidget* m_sourceList = nullptr;    // ListView1
    QTreeWidget* m_candidateList = nullptr; // UserListView
    QTreeWidget* m_chosenList = nullptr;    // ListView2
    QLineEdit* m_tel = nullptr;             // TelText
};
