#pragma once
// The signature window "署名登録": titled texts (signatures, newsletter texts) of SignMaster,
// the titles in SignListView (edited in place), the text of the highlighted one in
// BodyText. 適用 writes the shown text's title and body by its ID. Texts that cannot be read
// are told ("署名を読み込めませんでした。" and the cause); while no text was read the body takes
// no input.
//
// Two modes, chosen by ctx.mail.SignPickMode when the window is made:
// - 0, from the main window: modeless, one instance, 転送 disabled;
// - 1, through PickSignature (the compose window): modal; 転送 or a double click on a title
//   hands back the body box as it stands (edited or not) and closes; 閉じる and the close
//   box hand back nothing.

#include "forms/fieldwindow.h"

#include <QList>

#include <optional>

class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;

class SignForm : public forms::FieldWindow {
    Q_OBJECT
public:
    explicit SignForm(AppContext& context, QWidget* parent = nullptr);

    bool pickMode() const { return m_pickMode; }

    // The commands.
    void LoadSignatureList();
    void SignListView_Click();
    void SignListView_DblClick();
    void NewMakeBtn_Click();
    void DelBtn_Click();
    void CancelCommand_Click();

    // State, for tests.
    QTreeWidget* list() const { return m_list; }
    qint64 shownSignatureId() const { return m_shownId; }
    const QList<qint64>& signatureIds() const { return m_ids; }

signals:
    // Pick mode: the text handed back, right before the window closes.
    void picked(const QString& text);

protected:
    bool saveFields() override;

private:
    void buildControls();
    void highlight(int row);
    bool AskSaveChanges();

    QTreeWidget* m_list = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_del = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_apply = nullptr;
    QStatusBar* m_status = nullptr;

    bool m_pickMode = false;
    QList<qint64> m_ids;  // the ID of each list row
    qint64 m_shownId = 0; // the text in BodyText; 0 until a row was shown
    QString m_shownTitle; // its title as stored
    bool m_selecting = false;
};

// Shows the signature window modally to pick a text for a mail; the text handed back by
// 転送 or a double click, nothing after 閉じる or the close box. A signature window already
// open from the main window is first closed as its 閉じる closes it (the save question
// included); when it stays open, nothing is picked.
std::optional<QString> PickSignature(AppContext& context, QWidget* parent = nullptr);
