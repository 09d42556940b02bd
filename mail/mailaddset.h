#pragma once
// The mail-account window "メールアドレス設定": the accounts of MailAcountMaster in the list
// MailListView ("Name", "Adress") and the account shown in the frame "メールアカウント設定".
// Opened modeless by the main window, one instance.
//
// - The fields are the window's field table on the frame's binder; 適用 (UpDateBtn) is the
//   unsaved-edits state and writes the shown account's row in one transaction.
// - The password is never stored in the table, shown or logged: it goes into the desktop's
//   keyring under the account's ID (mail/keyring.h). PassText shows a fixed mask while a
//   password is kept; typing replaces the mask, an emptied box removes the kept password
//   on 適用, an untouched mask keeps it.
// - Whether a password is kept is asked of the keyring as an account is shown; the keyring
//   answers later (or, where it does not in its time, the foot says so). Meanwhile
//   only the password box waits for it, under the busy pointer, with a word at the window's
//   foot (StatusText): the other boxes, the list and the buttons take the user's acts at
//   once, and a password typed meanwhile is the one kept. 適用 and OK before the answer write
//   the account without touching its kept password (unless one was typed). The keyring's
//   writes are answered in order, without holding the window either.
// - The list is read again (ORDER BY ID, the first account shown) when the window is
//   opened, after each write, and when the user comes back to it from another window of
//   the program, unless it holds unsaved edits or 適用 was the last thing done.
// - Every write reloads the program's account list (MailAccounts), and so does every close.
//   The window's place and its list's column widths are kept in OptionMaster.

#include "customers/windowplace.h"
#include "forms/fieldwindow.h"

#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class MailAddSet : public forms::FieldWindow {
    Q_OBJECT
public:
    explicit MailAddSet(AppContext& context, QWidget* parent = nullptr);

    // The account fields (PassText stands on the column Pass, which is never written but
    // emptied).
    static forms::FieldTable fieldTable();
    // What PassText shows while a password is kept.
    static QString passwordMask();
    // The list's designed width, from which the default column widths are taken.
    static constexpr int ListWidthTwips = 4575;

    // The commands.
    void MailListView_Click();
    void NewMakeBtn_Click();
    void DelBtn_Click();
    void CancelCommand_Click();
    // Reads the table into the list and shows the first account (the activation reload).
    void Reload();

    // State, for tests.
    QTreeWidget* list() const { return m_list; }
    int currentRow() const { return m_currentRow; } // cache index of the account shown
    bool rowShown() const { return m_rowShown; }
    bool reloadSuspended() const { return m_reloadSuspended; }
    bool passwordKnown() const { return m_passKnown; } // the keyring has answered

protected:
    bool saveFields() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void showAccount(int cacheIndex);
    void highlight(int row);
    void ClearAccountFields();
    bool AskSaveChanges();
    void LoadWindowPosition();
    void SaveWindowPosition();
    void passwordEdited(const QString& text);
    void showPasswordWait(bool on);
    qint64 shownId() const;

    QTreeWidget* m_list = nullptr;
    QLineEdit* m_pass = nullptr;
    QPushButton* m_del = nullptr;
    QPushButton* m_new = nullptr;
    QLabel* m_status = nullptr; // what the window waits for

    QList<db::Record> m_cache; // the rows of the last reload, one per list row
    int m_currentRow = -1;
    int m_lastClickedRow = 0;
    bool m_rowShown = false;
    bool m_reloadSuspended = false;
    bool m_passMasked = false; // PassText shows the mask, untouched
    bool m_passEdited = false; // the user typed into PassText since the account was shown
    bool m_passKnown = true;   // the keyring has told whether the account shown keeps one
    bool m_firstShow = true;
    bool m_activatedBefore = false;
    bool m_selecting = false;
    quint64 m_passwordAsked = 0; // the keyring reads asked (the last one's answer is shown)
    QList<int> m_widths{0, 0}; // column widths in twips as placed
    windowplace::Placement m_placement;
};
