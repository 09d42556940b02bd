#pragma once
// A window whose fields are saved into stored rows: the frame of the sheets, the masters
// and the customer master.
//
// - bindFields() makes the window's RecordBinder over the controls it has laid out. From
//   then until the window is first activated the binder is loading (the loading flag), and
//   every activation clears the flag again. A window whose fields show rows of several
//   tables calls it once per table: binder() is the first, binders() all of them, and the
//   window's changed state is that of any of them.
// - The apply button (EditBtn "適用" on the sheets, UpDateBtn on the masters) is enabled
//   by the first edit and disabled after a save: it is the window's changed state. Disabled
//   while it has the focus (the user clicked it, or came to it by the keyboard), it gives the
//   focus back to the control the user was in before it took the focus, else to the first box
//   after it: the keys typed on after 適用 go on there, never to the next button. (A window's
//   own rule for the focus after a save still applies after it.)
// - apply() saves through the window's saveFields(); a save that cannot write has told the
//   user and keeps the edits and the apply button. A save writes only what the user changed
//   since the window showed the row (see TellChangedMeanwhile); after it the values shown
//   count as loaded.
// - Every way of closing (the OK button, the close box, Esc where Esc closes, closing all
//   windows) asks the window's question while there are unsaved edits: Yes saves and then
//   closes (a failed save keeps the window open), No closes and drops the edits, Cancel
//   keeps the window as it is (where the question has a Cancel). A window that keeps
//   nothing asks whether to give the edits up instead (CloseQuestion::discards).
//   A text still open in an editor in place in one of the window's lists is taken first
//   (CommitOpenEditors), so that it is asked about and saved as every other edit.
// - The help button shows the window's manual page in the manual viewer.
// - setFixedClientSize() gives the window its documented size, fixed, centred when it opens.
// - A window that does something when the user comes back to it asks, while its activation
//   is handled, whether the user came from another window of the program
//   (cameFromAnotherWindow()); showAsLoaded() runs a showing of values the window already
//   holds (at an activation, after a recomputation) without counting it as an edit.
// - A window that could not read what it shows (another program holds the database past the
//   wait, another version changed its layout) tells the user once what it could not read and
//   the cause (tellReadFailed), and closes its fields (setFieldsRead(false)):
//   nothing is typed over values that were never read. A later read that succeeds opens them
//   again as they were.

#include "forms/recordbinder.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace db {
struct SaveOutcome;
}

class QPushButton;
struct AppContext;

namespace forms {

// The rule for a row another user changed meanwhile (another copy of the program on the same
// office folder): a window writes only the fields the user changed since it showed the row
// (RecordBinder::changesOnly), and where another user changed such a field meanwhile, theirs
// stays and the user is told, once for each field, with the field's own warning
// (conflictText) or "他の方が、編集中に<caption>を変更しています。" (the field's caption, for
// an option the caption of its group where the table gives one, told once for the group;
// else the label the window shows left of it on its line), in a message box with OK and the
// title "更新警告". The save raises it by itself, while the user may type on after 適用: it is
// shown as a notice (Prompt::notice), beside the window, taking neither the focus nor a key
// typed for the window, in sight until the user turns to it and closes it. kept: the columns
// the save kept (SaveOutcome::kept), told in
// the order of the first table that holds them. held: what each kept field holds now (the
// value its control gives, else the value stored), by column: the warning then says on a
// second line that the user's entry was not saved and what the field holds (NotSavedLine).
QString ChangedMeanwhileText(const QString& caption);
// "入力された内容は保存されていません。現在の内容：「…」": held as shown, on one line, a long
// text cut with "…" ("現在は空欄です。" for an empty one); a value that is no text (a check
// box's state) named as it is, without quotes.
QString NotSavedLine(const QString& held, bool isText = true);
void TellChangedMeanwhile(QWidget* parent, const QList<const FieldTable*>& tables, const QStringList& kept,
                          const QVariantMap& held = {});
// The same for one thing the user changed, by name (an item of a list); with held, the
// second line says what it holds now.
void TellChangedMeanwhile(QWidget* parent, const QString& what);
void TellChangedMeanwhile(QWidget* parent, const QString& what, const QString& held);

class FieldWindow : public QWidget {
    Q_OBJECT
public:
    struct CloseQuestion {
        QString text;
        QString title;
        int style = 0; // buttons + icon + default of the prompt service
        // A question whether to give the edits up (a window that keeps nothing): Yes closes
        // and drops them, any other answer keeps the window as it is.
        bool discards = false;
    };
    // The sheets' question.
    static CloseQuestion sheetQuestion();

    explicit FieldWindow(AppContext& context, QWidget* parent = nullptr);

    AppContext& context() const { return m_ctx; }
    RecordBinder* binder() const { return m_binders.value(0); }
    const QList<RecordBinder*>& binders() const { return m_binders; }

    // Makes a binder for the controls laid out so far (see RecordBinder); one per table.
    RecordBinder* bindFields(const db::TableDef& def, const FieldTable& table, int rows = 1);

    // The buttons of the frame, made on first use with their object names and captions.
    QPushButton* applyButton(const QString& name = QStringLiteral("EditBtn"),
                             const QString& caption = QStringLiteral("適用"));
    QPushButton* okButton(const QString& name = QStringLiteral("OKBtn"),
                          const QString& caption = QStringLiteral("OK"));
    QPushButton* helpButton(const QString& name = QStringLiteral("HelpBtn"));

    // A window of fixed size (its client area in twips) without minimise and maximise
    // boxes, centred on its screen when it is first shown.
    void setFixedClientSize(int widthTwips, int heightTwips);

    void setCloseQuestion(const CloseQuestion& question) { m_question = question; }
    // What the apply button runs instead of apply() (a window that asks before it saves);
    // the closing question's Yes still saves through apply().
    void setApplyAction(std::function<void()> action) { m_applyAction = std::move(action); }
    const CloseQuestion& closeQuestion() const { return m_question; }
    void setEscCloses(bool on) { m_escCloses = on; }
    // The manual page the help button shows ("\MANUAL\main.html"); the button is shown
    // while there is one.
    void setHelpPage(const QString& page);
    // The manual viewer shown modal over the window (the window waits until it is closed).
    void setHelpModal(bool on) { m_helpModal = on; }
    void showHelp();

    // While the window's activation is handled: whether the user came to it from another
    // window of the program (a window of the program shown over this one, such as the
    // manual viewer, counts), not from a message box or a platform dialog of this window,
    // nor straight back from another program. The window active before decides, whatever
    // time passed without an active window of the program in between (the desktop,
    // another program, a window manager that hands the focus on in two steps).
    bool cameFromAnotherWindow() const;

    // Runs show as part of a load: values the window already holds, put into its fields
    // again by the window itself (a record shown again at an activation, values recomputed
    // from others), count as no edit; the handlers that run while loading still run. The
    // loading flag is as before afterwards.
    void showAsLoaded(const std::function<void()>& show);

    // Whether the fields show what is stored. Closed (false), every control of every binder
    // is disabled, so that nothing can be typed where it could not be stored; opened again,
    // each control the closing disabled is enabled again (one the window disabled itself stays
    // as it was).
    void setFieldsRead(bool read);
    bool fieldsRead() const { return m_fieldsRead; }

    // Unsaved edits: the apply button's state.
    bool hasUnsavedEdits() const;
    // Sets or clears the changed state (an edit made outside the fields, a load that ends
    // with nothing to save); clearing clears every binder.
    void setUnsavedEdits(bool on);
    // 適用: saves, and on success clears the changed state. False when the save could not
    // write (the user was told; the edits and the apply button stay).
    bool apply();

protected:
    // Writes the window's values. True when they are stored; on failure tell the user and
    // return false (the frame keeps the edits).
    virtual bool saveFields() = 0;
    // A write that failed: logs the code with its cause (logCause when the log should read
    // more than the user, the statement say) and tells the user "登録できませんでした。"
    // with the cause.
    void tellWriteFailed(int code, const QString& cause, const QString& logCause = {});
    // A read of what the window shows that failed: logs the code with the database's words
    // and tells the user what could not be read ("署名を読み込めませんでした。") with the
    // cause, in Japanese, in a message titled "エラー".
    void tellReadFailed(int code, const QString& what, const QString& cause, const QString& logCause = {});
    // The reads of the window's opening, between beginOpening() and endOpening(): the reads
    // that fail meanwhile (tellReadFailed) are told at the end, in one message: what could not
    // be read, then the causes, each once.
    void beginOpening();
    void endOpening();
    // The outcome of a save told: a failed write as above, a row that is gone logged with the
    // code and told with goneText, the fields another user changed meanwhile shown as stored
    // now (showKept) and told as TellChangedMeanwhile tells them. True when the values were
    // stored.
    bool tellSaveOutcome(const db::SaveOutcome& outcome, int code, const QString& goneText);
    // The fields of the window's binders that another user changed meanwhile, shown as stored
    // now (showKept) and told with what they hold.
    void tellChangedMeanwhile(const db::SaveOutcome& outcome);
    // After a save that kept other users' values (outcome.keptValues): the window shows each
    // as stored now, as loaded (RecordBinder::showKept), and keeps it wherever it holds the
    // row's values, the project in memory included. Gives what each kept field shows now, by
    // column. By default the kept values of the first request go into the first binder that
    // shows their column, row 0.
    virtual QVariantMap showKept(const db::SaveOutcome& outcome);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateApplyButton();

    AppContext& m_ctx;
    QList<RecordBinder*> m_binders;
    QPushButton* m_apply = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_help = nullptr;
    CloseQuestion m_question;
    std::function<void()> m_applyAction;
    QString m_helpPage;
    bool m_escCloses = false;
    bool m_helpModal = false;
    bool m_asking = false;
    bool m_centreOnShow = false;
    bool m_fieldsRead = true;
    int m_opening = 0;
    QStringList m_unread, m_unreadCauses; // what the opening could not read, and why
    QList<QPointer<QWidget>> m_closedFields; // the controls setFieldsRead(false) disabled
};

} // namespace forms
