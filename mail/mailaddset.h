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
// - A password typed belongs to the account shown when its first key was typed. It is
//   stored (or, emptied, removed) without asking only where the user chose that account:
//   clicked its row (or reached it with the keys) or made it with 新規作成. An account the
//   program showed by itself (the opening, the list read again after 適用, 削除 or coming
//   back) is named in a question first (いいえ: the kept password stays as it is), as is
//   one whose row the list no longer shows chosen (a click whose press moved the list but
//   that was never taken).
// - The list is read again (ORDER BY ID, the first account shown) when the window is
//   opened, after each write, and when the user comes back to it from another window of
//   the program, unless it holds unsaved edits, 適用 was the last thing done, or the user
//   is clicking a row of it or has chosen one since coming back (the click that brought it
//   forward is the user's choice of a row as shown: a list read again under the press, or
//   after the click, would lose it).
//   A list that cannot be read as the window opens is told once; the boxes take no input
//   until a later reading succeeds. A later reading that fails leaves the list as it was.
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
    void showAccount(int cacheIndex, bool chosen);
    void highlight(int row);
    void ClearAccountFields();
    bool AskSaveChanges();
    void LoadWindowPosition();
    void SaveWindowPosition();
    void passwordEdited(const QString& text);
    bool shownAccountChosen() const;
    bool passwordGoesTo(qint64 id, bool removal);
    static QString accountNamed(const db::Record& account);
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
    bool m_shownChosen = false; // the user chose the account shown (else the program showed it)
    // the account shown when the first key of the password was typed, and whether the user
    // had chosen it
    qint64 m_passOwner = 0;
    bool m_passOwnerChosen = false;
    bool m_firstShow = true;
    bool m_firstReading = false; // the first reading of the list, as the window opens
    bool m_activatedBefore = false;
    bool m_selecting = false;
    bool m_rowPressed = false; // a press on the list, not yet let go
    quint64 m_rowsChosen = 0;  // the user's choices of an account (a row clicked, 新規作成)
    quint64 m_passwordAsked = 0; // the keyring reads asked (the last one's answer is shown)
    QList<int> m_widths{0, 0}; // column widths in twips as placed
    windowplace::Placement m_placement;
};
