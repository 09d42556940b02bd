#pragma once
// The mail address book "メールアドレス帳": the compose window's To, CC and BCC buttons open
// it modally to pick recipients. On the left the customers (all, or one customer folder),
// the architects' offices ("業者") and the partner companies ("取引先"), with a search over
// the customers; on the right the three recipient lists ToListView, CCListView and
// BCCListView. 転送 hands the three lists back to the caller; 閉じる and the close box hand
// back nothing.
//
// The rows behind the left-hand list are the window's own: no other window's list or rows
// are touched. The window writes nothing.

#include "mail/composehooks.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
struct AppContext;

// Opens the address book modally over parent for the compose window's button: pickMode 1
// To, 2 CC, 3 BCC (a double click in the left-hand list adds to that list). The three
// lists (display name and address as listed, empty lists too) after 転送; nothing after
// 閉じる or the close box.
std::optional<compose::PickedRecipients> PickMailRecipients(AppContext& context, int pickMode,
                                                       QWidget* parent = nullptr);
class MailAddPopForm : public QDialog {
    Q_OBJECT
public:
    MailAddPopForm(AppContext& context, int pickMode, QWidget* parent = nullptr);
    ~MailAddPopForm() override;

    // What 転送 handed back (nothing until then).
    const std::optional<compose::PickedRecipients>& picked() const { return m_picked; }

    // The folder chooser's lines: "全表示" (-1), the customer folders, "業者" (-2),
    // "取引先" (-3).
    struct FolderEntry {
        qint64 ID = 0;
        qint64 F_ID = 0;
        QString Folder;
    };
    const QList<FolderEntry>& folderEntries() const { return m_folders; }
    qint64 shownFolder() const { return m_shownFolder; }

    // One row of the left-hand list, as listed (the search's rows too).
    struct ListedRow {
        enum Source { Customer, Office, Partner } source = Customer;
        qint64 ID = 0;
        QStringList columns; // 姓名, メールアドレス, 電話番号, 都道府県
    };
    const QList<ListedRow>& listedRows() const { return m_rows; }

    // The routines.
    void LoadCustomerFolders();
    void FolderCombo_Click(int line);
    void SrchBtn_Click();
    void CopyToRecipients(QTreeWidget* target);
    void UserListView_DblClick();
    void SendBtn_Click();
    void Command1_Click();

    QTreeWidget* userList() const { return m_userList; }
    QTreeWidget* recipientList(int mode) const; // 1 To, 2 CC, 3 BCC

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void clearListing();
    void appendRows(const QList<ListedRow>& rows);
    void ListCustomersInFolder(qint64 folder);
    void AddCustomersByFolderField(const QString& slot, qint64 folder);
    void ListArchitectOffices();
    void ListPartnerCompanies();
    void SearchCustomers(const QString& name, const QString& mail, const QString& phone);
    void selectFirstRow();

    AppContext& m_ctx;
    int m_mode = 0;
    int m_modeBefore = 0;
    QList<FolderEntry> m_folders;
    qint64 m_shownFolder = -1;
    QList<ListedRow> m_rows;
    std::optional<compose::PickedRecipients> m_picked;

    QComboBox* m_folderCombo = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_mail = nullptr;
    QLineEdit* m_tel = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_customerMaster = nullptr;
    QTreeWidget* m_userList = nullptr;
    QTreeWidget* m_to = nullptr;
    QTreeWidget* m_cc = nullptr;
    QTreeWidget* m_bcc = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_close = nullptr;
};
