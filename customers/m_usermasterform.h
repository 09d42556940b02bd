#pragma once
// The customer master "顧客登録": the customer folders at the left, the customers of the
// shown folder in the middle, the shown customer's fields on the page "顧客情報" at the
// right. One instance, opened modeless by the main window (the mail address book opens it
// with CustomerPickMode 0; the value 1 is the pick mode, where Enter, a double click and
// 転送 hand the customer back by closing the window).
//
// The fields are the window's field table (fieldTable()) on the frame's binder; 適用
// (UpDateBtn) is the unsaved-edits flag, and every way of closing asks the save question
// while there are unsaved edits. Position and column widths live in OptionMaster
// (customers/windowplace.h), the lists come from customers/customerlist.h.
//
// The listed folder is the shown folder: right after opening and after folder maintenance
// the first folder is listed, highlighted, and new customers are filed in it.

#include "customers/customerlist.h"
#include "customers/windowplace.h"
#include "forms/fieldwindow.h"

#include <QList>

#include <memory>

namespace db {
class DbError;
}

class QLineEdit;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
namespace forms {
class ListDrag;
}

class M_UserMasterForm : public forms::FieldWindow {
    Q_OBJECT
public:
    explicit M_UserMasterForm(AppContext& context, QWidget* parent = nullptr);

    // The customer's fields, one per UserMaster column the window edits.
    static forms::FieldTable fieldTable();

    // The list column widths as designed: the customer list's width / 3, / 3, / 4.
    static constexpr int ListWidthTwips = 4575;

    // Window state.
    qint64 shownFolder() const { return ShownFolder; }
    int selectedFolderIndex() const { return SelectedFolderIndex; } // from 1; 0: none
    const QList<customers::FolderRow>& folderRows() const { return FolderRows; }
    const QList<customers::CustomerListEntry>& userListRows() const { return UserListRows; }
    const QList<int>& columnWidths() const { return ColumnWidths; } // twips
    QTreeWidget* folderList() const { return m_folders; }
    QTreeWidget* customerList() const { return m_customers; }

    // The lists.
    int LoadCustomerFolders();
    void ListCustomersInFolder(qint64 folder);
    void ListView1_Click();
    void UserListView_DblClick();

    // The shown customer.
    // Shows the customer of the selected list row moved by PendingStep (Up -1, Down +1),
    // after the save question; a right-button press or an empty list shows the notice.
    void LoadCustomerRecord();
    void ClearCustomerFields();
    void ResetCustomerEditor();
    // The save question while 適用 is enabled: Yes saves. False when the save failed.
    bool AskSaveChanges();
    // 新規作成: a row "<新規>" filed in the shown folder, listed last and shown.
    void NewCustomer();
    // 適用: the shown customer's row takes the fields; the list is rebuilt where it stood
    // and the customer shown again. False when nothing could be written (told).
    bool SaveCustomer() { return apply(); }
    qint64 shownCustomer() const { return ShownCustomer; }
    int scrollTopRow() const { return ScrollTopRow; } // from 0
    int scrollSelRow() const { return ScrollSelRow; } // from 1

    void FormActivate();
    void mnFolderMake_Click();
    // Puts a customer's name and mail into CustomerSearchResult; flag 1 makes the first
    // activation position on it.
    void SrchDataSet(const QString& name, const QString& mail, int flag);

    // Dragging the selected customers onto a folder row: the left button moves them out of
    // the shown folder, the right button copies them into the target as well.
    void DropCustomersOnFolder(qint64 folder, Qt::MouseButton button);
    // The shown folder listed again, at the top row (from 0) and the selected row (from 1,
    // clamped) it had; that row's customer is shown and the list has the focus.
    void RelistCustomersAfterDrop(int topRow, int selIndex);
    // 削除: the selected customers and their family rows, after the question.
    void DelBtn_Click();

    // Finding a customer: 条件検索 (the search window, modal), the phone search (実行 and
    // Enter in TelText), and the positioning on CustomerSearchResult that both end with.
    void SrchBtn_Click();
    void SrchBtn2_Click();
    // The first customer in table order whose phone digits begin with the typed digits
    // (ASCII digits only; typed text without digits matches any phone holding a digit)
    // goes into CustomerSearchResult: 1 when one was found, 0 when none.
    int SearchCustomersByPhone(const QString& text);
    // Lists the result's folder when it is not the shown one (-1: every customer), then
    // shows the row with the result's name and mail, after the save question.
    void SelectSearchedCustomer();
    // 転送 (pick mode): closes at once.
    void SendBtn_Click();
    // E_Mail: a compose window to the shown address; URL: the shown web page.
    void Mail_To_Click();
    void URL_To_Click();
    // 印刷: the customer card of the fields as they stand, after the question.
    void PrnBtn_Click();

    // The customer CSV file: every customer exported to a Shift-JIS file; customers imported
    // from a CSV file through the import window, filed in the shown folder.
    void mnCSVWrite_Click();
    void mnCSVRead_Click();
    ~M_UserMasterForm() override;

protected:
    bool saveFields() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildCustomerPage();
    void LoadWindowPosition();
    void SaveWindowPosition();
    void LoadPrefectures();
    void showCustomerRows();
    void setDetailEnabled(bool on);
    void selectRow(int row);
    void reselectShownCustomer();
    void enterInBornDay();
    void enterInPost1();
    void AdrBtn_Click();
    void PostBtn_Click();
    void Tell1_LostFocus();
    // Logs the code with its cause (logCause when the log should read more than the user)
    // and tells the user what failed and why.
    void tell(int code, const QString& what, const QString& cause, const QString& logCause = {});
    void tell(int code, const QString& what, const db::DbError& e);
    void setUpDrag();
    QList<qint64> selectedCustomerIds() const;
    void saveListPosition();
    void highlightShownFolder();

    QMenuBar* m_menu = nullptr;
    QTreeWidget* m_folders = nullptr;   // ListView1
    QTreeWidget* m_customers = nullptr; // UserListView
    QLineEdit* m_notice = nullptr;      // KeikokuLabel
    QTabWidget* m_tab = nullptr;        // SSTab1
    QPushButton* m_send = nullptr;      // SendBtn
    QPushButton* m_delete = nullptr;    // DelBtn
    std::unique_ptr<forms::ListDrag> m_drag; // customers dragged onto the folder list

    QList<int> ColumnWidths{0, 0, 0};
    QList<customers::FolderRow> FolderRows;
    QList<customers::CustomerListEntry> UserListRows; // one per customer list row
    qint64 ShownFolder = 0;
    int SelectedFolderIndex = 0;
    qint64 ShownCustomer = 0; // UserMaster ID of the customer in the fields; 0: none
    bool FirstActivation = true;
    int ReloadSuspended = 0;
    int SearchOnActivate = 0;
    int PendingStep = 0;       // -1 / +1 while Up / Down asks for a load
    int PressedButton = 0;     // last press on the customer list: 1 left, 2 right, 0 other
    int LastClickedRow = 0;    // list row of the shown customer, from 1; 0: none yet
    int ShownItemIndex = 1;
    int ScrollTopRow = 0;      // the list as the last load left it: top row from 0,
    int ScrollSelRow = 0;      // selected row from 1,
    int ScrollRowCount = 0;    // number of rows
    bool m_filling = false;    // a load is putting a customer into the fields
    bool m_readingShownWhole = false; // the surname's reading box shows the whole reading (FURI)
    // Where the window and its columns were put from OptionMaster, so that a close without
    // a move stores the same twips again.
    windowplace::Placement m_placement;
};
