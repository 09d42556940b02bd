// The signature window driven as a user does: new texts, the delete of the highlighted one
// by its ID, a Null body, the save question, titles edited in place, the two modes and what
// the pick hands back, and the smallest size.
#include "support/testapp.h"

#include "composefixture.h"
#include "mail/composehooks.h"
#include "mail/mailpickers.h"
#include "mail/signform.h"
#include "mainwindow/menuform.h"
#include "platform/database.h"
#include "platform/errorlog.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The exact wording of the save question the window asks when it is left with unstored edits.
// Tests compare Prompt::last().text against it, so a change to that wording in the window must be
// made here too.
const QString kQuestion = QStringLiteral("内容が変更されていますが、登録しますか？");

// Inserts a row straight into SignMaster in the masterdata database, without going through the
// window, and returns what insert gives back. An invalid QVariant body stores a Null, which
// nullBodyReadsEmpty relies on.
qint64 addText(const QString& title, const QVariant& body)
{
    return db::Database("masterdata").insert("SignMaster", {{"Name", title}, {"body", body}});
}

// Opens the window as the main window would. SignPickMode is set to 0 before showing, so the
// window comes up outside pick mode. It is then made active and waited for, because the clicks and
// keys sent later need an active window. A failed wait only warns, leaving the later assertions to
// report it. The QPointer lets closed() tell whether the window was deleted.
QPointer<SignForm> openFromMainWindow(AppContext& ctx)
{
    ctx.mail.SignPickMode = 0;
    auto* w = WindowRegistry::show<SignForm>(ctx);
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the window did not become active");
    return w;
}

// Both look up children by object name, so renaming a widget in the form makes them return
// nullptr.
QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }
QPlainTextEdit* body(QWidget* w) { return w->findChild<QPlainTextEdit*>("BodyText"); }

// Rows are counted from 1 here: row 1 is top-level item 0. The click lands on the centre of the
// item's rectangle in viewport coordinates.
void clickRow(SignForm* w, int row)
{
    QTreeWidget* list = w->list();
    QTreeWidgetItem* item = list->topLevelItem(row - 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// A single click makes the row current before the double click is sent to the same point.
void doubleClickRow(SignForm* w, int row)
{
    QTreeWidget* list = w->list();
    const QPoint at = list->visualItemRect(list->topLevelItem(row - 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Types at the end of the body; "\n" is the Enter key.
void typeIntoBody(SignForm* w, const QString& text)
{
    // Focus first, then move the cursor to End, so the text is appended after what is already
    // there. For example, typing "x" into a body holding "本文" gives "本文x", as
    // failedWriteKeepsTheEdits expects.
    body(w)->setFocus();
    body(w)->moveCursor(QTextCursor::End);
    // Splitting on '\n' turns "\n'quoted'" into an empty first piece, a Return, then "'quoted'",
    // so a leading newline starts a new line after the current end. An empty text gives one empty
    // piece and sends no key at all.
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(body(w), Qt::Key_Return);
        typeText(body(w), lines[i]);
    }
}

// F2 on the title of the row, as a user does (a click on the highlighted row would open the
// editor too, after the double-click time).
QLineEdit* openTitleEditor(SignForm* w, int row)
{
    // The click is sent only when the row is not already current, so a highlighted row gets F2
    // alone.
    if (w->list()->currentItem() != w->list()->topLevelItem(row - 1))
        clickRow(w, row);
    w->list()->setFocus();
    QTest::keyClick(w->list(), Qt::Key_F2);
    // The in-place editor is taken from the focus widget and accepted only if it is a QLineEdit
    // whose parent is the list's viewport. Otherwise qFatal aborts the run, since every later step
    // needs the editor.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor || editor->parentWidget() != w->list()->viewport())
        qFatal("F2 opened no editor");
    return editor;
}

// Shows the titles in column 0, top to bottom, as displayed. Until a change is applied these can
// differ from what stored() reads.
QStringList titles(SignForm* w)
{
    QStringList out;
    for (int i = 0; i < w->list()->topLevelItemCount(); ++i)
        out << w->list()->topLevelItem(i)->text(0);
    return out;
}

// Reads every stored row in ID order as "Name|body", writing <null> for a Null body, so storage
// can be compared as one list. An empty but non-Null body reads as "#署名|", with nothing after the
// bar.
QStringList stored()
{
    QStringList out;
    for (const db::Row& r : db::Database("masterdata").select("SELECT * FROM SignMaster ORDER BY ID"))
        out << r.text("Name") + '|' + (r.isNull("body") ? QString("<null>") : r.text("body"));
    return out;
}

// Deferred deletes are flushed first, so a window removed with deleteLater leaves the QPointer
// null. A window that is only hidden also counts as closed.
bool closed(const QPointer<SignForm>& w)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return w.isNull() || !w->isVisible();
}

// Runs a pick; act gets the modal window once it is shown.
std::optional<QString> runPick(AppContext& ctx, const std::function<void(SignForm*)>& act)
{
    // A zero timer runs only once an event loop turns, which here happens during PickSignature, so
    // act meets the window that call has shown. A QVERIFY failing inside the lambda returns from
    // the lambda only, not from the test slot.
    QTimer::singleShot(0, [act] {
        SignForm* w = WindowRegistry::find<SignForm>();
        QVERIFY(w);
        // Either a modal window or application-wide modality passes this check.
        QVERIFY(w->isModal() || w->windowModality() == Qt::ApplicationModal);
        act(w);
    });
    return PickSignature(ctx);
}

} // namespace

// QTest runs each private slot as a separate test, and each *_data slot feeds rows to the slot of
// the same name. Every test builds its own TestApp, so the database and context start fresh each
// time.
class SignFormTest : public QObject {
    Q_OBJECT
private slots:
    void emptyTable();
    void newTwiceThenDeleteTheSecond();
    void nullBodyReadsEmpty();
    void editsAreAskedAboutAndStoredUnchanged();
    void failedWriteKeepsTheEdits();
    void fromTheMainWindowNothingIsHandedBack();
    void pick_data();
    void pick();
    void neverSmallerThanItsMinimum();
    void fromTheComposeWindow();
    void titleEditedInPlaceHoldsOneLine();
    void deleteRefusedOrNewKeepTheEdits();
    void titleStillInItsEditorIsAskedAbout_data();
    void titleStillInItsEditorIsAskedAbout();
};

void SignFormTest::emptyTable()
{
    TestApp app;
    QPointer<SignForm> w = openFromMainWindow(app.ctx());
    QCOMPARE(w->list()->topLevelItemCount(), 0);
    QCOMPARE(w->list()->headerItem()->text(0), QStringLiteral("署名タイトル"));
    // Typing into the body while the list is empty must still leave apply, delete and send
    // disabled.
    typeIntoBody(w, "x");
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    QVERIFY(!button(w, "DelBtn")->isEnabled());
    QVERIFY(!button(w, "SendBtn")->isEnabled());
}

void SignFormTest::newTwiceThenDeleteTheSecond()
{
    TestApp app;
    QPointer<SignForm> w = openFromMainWindow(app.ctx());
    // Both new texts get the default title. The second becomes current and is shown with an empty
    // body. The first ID is kept to prove later that only the second row is removed.
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(titles(w), QStringList({"#署名", "#署名"}));
    QCOMPARE(w->list()->currentItem(), w->list()->topLevelItem(1));
    QCOMPARE(w->shownSignatureId(), w->signatureIds().value(1));
    QCOMPARE(body(w)->toPlainText(), QString());
    const qint64 first = w->signatureIds().value(0);

    // the first one gets a body, the second stays empty; the second is deleted
    clickRow(w, 1);
    typeIntoBody(w, QStringLiteral("山田"));
    // Leaving row 1 with a typed body asks the save question, and this Yes stores the body. The
    // second Yes answers the delete confirmation, whose text starts with the title of the
    // highlighted row.
    Prompt::queueAnswer(msg::Yes); // the question on leaving it
    clickRow(w, 2);
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::last().text, QStringLiteral("#署名を削除します。　よろしいですか？"));
    // After the delete, only the first row remains both in storage and in signatureIds, and its
    // stored body is shown again.
    QCOMPARE(stored(), QStringList{QStringLiteral("#署名|山田")});
    QCOMPARE(w->signatureIds(), QList<qint64>{first});
    QCOMPARE(body(w)->toPlainText(), QStringLiteral("山田"));
}

void SignFormTest::nullBodyReadsEmpty()
{
    TestApp app;
    addText(QStringLiteral("前"), QStringLiteral("前の本文"));
    addText(QStringLiteral("空"), QVariant()); // a Null body, as an old file holds
    QPointer<SignForm> w = openFromMainWindow(app.ctx());
    // The first row is shown when the window opens.
    QCOMPARE(body(w)->toPlainText(), QStringLiteral("前の本文"));
    clickRow(w, 2);
    // A Null body shows as empty text and does not count as an edit, so delete is enabled while
    // apply stays off.
    QCOMPARE(body(w)->toPlainText(), QString());
    QCOMPARE(w->shownSignatureId(), w->signatureIds().value(1));
    QVERIFY(button(w, "DelBtn")->isEnabled());
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
}

void SignFormTest::editsAreAskedAboutAndStoredUnchanged()
{
    TestApp app;
    addText(QStringLiteral("一"), QStringLiteral("本文"));
    addText(QStringLiteral("二"), QStringLiteral("二の本文"));
    QPointer<SignForm> w = openFromMainWindow(app.ctx());
    // the title edited in place counts, as the body does
    w->list()->topLevelItem(0)->setText(0, QStringLiteral("it's \"一\""));
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    typeIntoBody(w, "\n'quoted' \"x\"");

    // Answering No on leaving row 1 drops both the title and the body edit, so storage still holds
    // "一|本文".
    Prompt::queueAnswer(msg::No);
    clickRow(w, 2);
    QCOMPARE(Prompt::last().text, kQuestion);
    QCOMPARE(Prompt::last().title, QStringLiteral("登録確認"));
    QCOMPARE(body(w)->toPlainText(), QStringLiteral("二の本文"));
    QCOMPARE(stored().value(0), QStringLiteral("一|本文"));
    QCOMPARE(titles(w), QStringList({"一", "二"})); // No: the title is the stored one again

    // The same edits are made again, this time applied with UpDateBtn. Quotes and the line break
    // reach storage intact, and apply turns off once they are stored.
    clickRow(w, 1);
    w->list()->topLevelItem(0)->setText(0, QStringLiteral("it's \"一\""));
    typeIntoBody(w, "\n'quoted' \"x\"");
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(stored().value(0), QStringLiteral("it's \"一\"|本文\n'quoted' \"x\""));
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());

    // 閉じる asks too
    typeIntoBody(w, "!");
    // Yes to the question asked on closing stores the extra "!" before the window goes away.
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(button(w, "CancelCommand"), Qt::LeftButton);
    QVERIFY(closed(w));
    QCOMPARE(stored().value(0), QStringLiteral("it's \"一\"|本文\n'quoted' \"x\"!"));
}

void SignFormTest::failedWriteKeepsTheEdits()
{
    TestApp app;
    addText(QStringLiteral("一"), QStringLiteral("本文"));
    // The trigger aborts every UPDATE on SignMaster, so the insert by addText succeeds but
    // applying fails.
    db::Database("masterdata").exec("CREATE TRIGGER refuse BEFORE UPDATE ON SignMaster "
                                    "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    QPointer<SignForm> w = openFromMainWindow(app.ctx());
    typeIntoBody(w, "x");
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    // the cause in Japanese, the database's own words in the log
    QVERIFY(Prompt::last().text.contains(QStringLiteral("データベースが書き込みを受け付けませんでした。")));
    QVERIFY(readFile(ErrorLogPath()).contains("the disk is full"));
    // After the failed write, the typed text stays in the window and apply stays enabled, so the
    // edit can be applied again.
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    QCOMPARE(body(w)->toPlainText(), QStringLiteral("本文x"));
}

void SignFormTest::fromTheMainWindowNothingIsHandedBack()
{
    TestApp app;
    addText(QStringLiteral("一"), QStringLiteral("本文"));
    QPointer<SignForm> w = openFromMainWindow(app.ctx());
    // Outside pick mode, send is disabled, and a double click on a title neither closes the window
    // nor changes the body.
    QVERIFY(!w->pickMode());
    QVERIFY(!button(w, "SendBtn")->isEnabled());
    doubleClickRow(w, 1);
    QVERIFY(!closed(w));
    QCOMPARE(body(w)->toPlainText(), QStringLiteral("本文"));
}

void SignFormTest::pick_data()
{
    // Each row gives how the pick ends, what is typed first, and the expected result. "-" stands
    // for an empty optional, which pick() compares through value_or("-").
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");  // into the body before
    QTest::addColumn<QString>("handed"); // "-": nothing
    QTest::newRow("転送, body edited and not applied") << "send" << " 追記" << "本文 追記";
    QTest::newRow("double click on a title") << "double" << "" << "本文";
    QTest::newRow("閉じる") << "close" << " 追記" << "-";
    QTest::newRow("close box") << "closebox" << " 追記" << "-";
}

void SignFormTest::pick()
{
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QString, handed);
    TestApp app;
    addText(QStringLiteral("一"), QStringLiteral("本文"));
    const auto result = runPick(app.ctx(), [how, typed](SignForm* w) {
        QVERIFY(w->pickMode());
        QVERIFY(button(w, "SendBtn")->isEnabled());
        typeIntoBody(w, typed);
        // This No answers the question asked on closing with edits. In the "send" row, the result
        // "本文 追記" shows that the typed body is handed back even though it is never stored.
        Prompt::queueAnswer(msg::No); // closing with edits asks; they are not stored
        if (how == "send")
            QTest::mouseClick(button(w, "SendBtn"), Qt::LeftButton);
        else if (how == "double")
            doubleClickRow(w, 1);
        else if (how == "close")
            QTest::mouseClick(button(w, "CancelCommand"), Qt::LeftButton);
        else
            w->close();
    });
    QCOMPARE(result.value_or("-"), handed);
    // Whichever way the pick ends, storage is unchanged, SignPickMode is back to 0, and no visible
    // SignForm remains.
    QCOMPARE(stored(), QStringList{QStringLiteral("一|本文")});
    QCOMPARE(app.ctx().mail.SignPickMode, 0);
    QVERIFY(!WindowRegistry::find<SignForm>() || !WindowRegistry::find<SignForm>()->isVisible());
}

void SignFormTest::neverSmallerThanItsMinimum()
{
    TestApp app;
    QPointer<SignForm> w = openFromMainWindow(app.ctx());
    // A 100 by 100 resize is raised to the minimum of 6000 twips each way, converted to pixels.
    w->resize(100, 100);
    QCOMPARE(w->size(), QSize(twips::toPixels(6000), twips::toPixels(6000)));
    w->resize(700, 600);
    QPushButton* apply = button(w, "UpDateBtn");
    // At a width of 700, apply sits 1065 twips from the right edge. The list and body share a
    // width 350 twips narrower than the window, and the body ends above the buttons. QTRY_COMPARE
    // is used because the layout may settle after the resize.
    QTRY_COMPARE(apply->geometry().left(), 700 - twips::toPixels(1065));
    QCOMPARE(button(w, "SendBtn")->geometry().top(), apply->geometry().top());
    QCOMPARE(body(w)->width(), w->list()->width());
    QCOMPARE(w->list()->width(), 700 - twips::toPixels(350));
    QVERIFY(body(w)->geometry().bottom() < apply->geometry().top());
}

void SignFormTest::fromTheComposeWindow()
{
    TestApp app;
    addText(QStringLiteral("一"), QStringLiteral("--\n設計室"));
    // Installs the pickers the compose window uses. The queued timer then presses SendBtn in the
    // signature window that SignBtn opens.
    InstallMailPickers();
    QPointer<WriteForm> compose =
        OpenComposeWindow(app.ctx(), QStringLiteral("メッセージ作成"), QStringLiteral("件名"), QStringLiteral("本文"));
    QVERIFY(composetest::active(compose));
    QTimer::singleShot(0, [] {
        SignForm* w = WindowRegistry::find<SignForm>();
        QVERIFY(w && w->pickMode());
        QTest::mouseClick(button(w, "SendBtn"), Qt::LeftButton);
    });
    composetest::press(compose, "SignBtn");
    // The signature is inserted at the caret, which sits before "本文" here, so the signature text
    // comes first.
    QCOMPARE(composetest::body(compose)->toPlainText(), QStringLiteral("--\n設計室本文")); // at the caret
    composetest::closeComposeWindows(app.ctx());
    // The pickers are set back to empty so later tests start without them.
    compose::SetAddressBookPick({});
    compose::SetSignaturePick({});
}

void SignFormTest::titleEditedInPlaceHoldsOneLine()
{
    TestApp app;
    addText(QStringLiteral("一"), QStringLiteral("本文"));
    const QString old = QStringLiteral("旧\r\n題");
    addText(old, QStringLiteral("二の本文"));
    QPointer<SignForm> w = openFromMainWindow(app.ctx());
    const auto editTitle = [&](int row) { return openTitleEditor(w, row); };

    // Pasted over several lines, as in every one-line box: the first line is the title.
    QLineEdit* editor = editTitle(1);
    pasteOver(editor, MultiLineClip);
    QCOMPARE(editor->text(), QStringLiteral("一行目"));
    // Return commits the editor. The title shown changes only once the editor has closed.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(titles(w).value(0), QStringLiteral("一行目")); // the editor closes after the key
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(stored().value(0), QStringLiteral("一行目|本文"));

    // A title stored over two lines opens whole in the editor and stays so unless edited.
    editor = editTitle(2);
    // A stored title holding "\r\n" opens whole in the editor. Committing it unchanged leaves the
    // title as stored and apply disabled.
    QCOMPARE(editor->text(), old);
    QPointer<QLineEdit> open = editor;
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!open || !open->isVisible()); // the editor closes after the key
    QCOMPARE(titles(w).value(1), old);
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    editor = editTitle(2);
    // end(false) moves the cursor to the end without selecting, so "目" is appended after the line
    // break instead of replacing the text.
    editor->end(false);
    typeText(editor, QStringLiteral("目"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(titles(w).value(1), old + QStringLiteral("目"));
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(stored().value(1), old + QStringLiteral("目|二の本文"));
}

void SignFormTest::deleteRefusedOrNewKeepTheEdits()
{
    TestApp app;
    addText(QStringLiteral("一"), QStringLiteral("本文"));
    QPointer<SignForm> w = openFromMainWindow(app.ctx());
    w->list()->topLevelItem(0)->setText(0, QStringLiteral("挨拶"));
    typeIntoBody(w, QStringLiteral("\n山田設計事務所"));
    // 削除 answered No deletes nothing and changes nothing
    Prompt::queueAnswer(msg::No);
    QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    QCOMPARE(body(w)->toPlainText(), QStringLiteral("本文\n山田設計事務所"));
    QCOMPARE(titles(w), QStringList{QStringLiteral("挨拶")});
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    QCOMPARE(stored(), QStringList{QStringLiteral("一|本文")});
    // 新規作成 asks about them before the new text is shown: Yes stores the body and the
    // title edited in place
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    // By now two questions have been asked: the refused delete confirmation and the save question
    // raised by NewMakeBtn.
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::last().text, kQuestion);
    // Yes stores the first row's edited title and body before the new row is added with the
    // default title and an empty body.
    QCOMPARE(stored(), (QStringList{QStringLiteral("挨拶|本文\n山田設計事務所"), QStringLiteral("#署名|")}));
    QCOMPARE(titles(w), (QStringList{QStringLiteral("挨拶"), QStringLiteral("#署名")}));
    QCOMPARE(body(w)->toPlainText(), QString());
}

void SignFormTest::titleStillInItsEditorIsAskedAbout_data()
{
    QTest::addColumn<QString>("how");
    // Answers are carried as int and compared with msg::Yes as int in the test slot.
    QTest::addColumn<int>("answer");
    QTest::newRow("close box, yes") << "close box" << int(msg::Yes);
    QTest::newRow("close box, no") << "close box" << int(msg::No);
    QTest::newRow("main window's exit, yes") << "exit" << int(msg::Yes);
}

void SignFormTest::titleStillInItsEditorIsAskedAbout()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    TestApp app;
    addText(QStringLiteral("一"), QStringLiteral("本文"));
    std::unique_ptr<MenuForm> mainWindow;
    // The main window is built only for the exit row, because ExitApplication is called on it.
    if (how == QLatin1String("exit")) {
        mainWindow = std::make_unique<MenuForm>(app.ctx());
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    }
    QPointer<SignForm> w = openFromMainWindow(app.ctx());
    QLineEdit* editor = openTitleEditor(w, 1);
    editor->selectAll();
    typeText(editor, QStringLiteral("挨拶"));
    // The title has been typed but not committed, so the edit lives only in the open editor when
    // the window is closed.
    QVERIFY(editor->hasFocus()); // still open when the window is closed
    Prompt::queueAnswer(answer);
    if (how == QLatin1String("exit"))
        mainWindow->ExitApplication();
    else
        w->close();
    // Exactly one question is asked, whether the window is closed directly or through the main
    // window's exit.
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, kQuestion);
    QVERIFY(closed(w));
    // Yes stores the title still in the editor; No keeps the stored title.
    QCOMPARE(stored(), QStringList{answer == msg::Yes ? QStringLiteral("挨拶|本文") : QStringLiteral("一|本文")});
}

QTEST_MAIN(SignFormTest)
#include "tst_signform.moc"
