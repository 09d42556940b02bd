// The compose window as the user meets it: opened from a mail button, its From list, the
// Enter order, the address book's hand-back, the cancel question, help.
#include "composefixture.h"

#include "mail/composehooks.h"
#include "manual/helpform.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

using namespace composetest;

// Each test builds its own TestApp and closes every compose window at its end.
class WriteFormTest : public QObject {
    Q_OBJECT
private slots:
    // Clears the address-book hook after each test, so the one set in addressBookHandBack does not
    // reach later tests.
    void cleanup() { compose::SetAddressBookPick({}); }
    void mailButtonOpensAWindowPerAddress();
    void withoutAccountsFromIsEmpty();
    void controlsAsDesigned();
    void fromListTakesNoTypingAndEnterMoves();
    void addressBookHandBack_data();
    void addressBookHandBack();
    void cancelAsksOnlyAfterAnEdit();
    void helpShowsTheComposePage();
    void pastedLineBreaksAreNotKept();
};

// Two accounts: the first one added is the default From, and its SMTP server comes with it.
void WriteFormTest::mailButtonOpensAWindowPerAddress()
{
    TestApp app;
    addAccount(QStringLiteral("本社"), "honsha@example.jp", "smtp.example.jp");
    addAccount(QStringLiteral("支店"), "shiten@example.jp", "smtp2.example.jp");
    // A QPointer, so a window that closes and is deleted reads as null instead of dangling.
    QPointer<WriteForm> first = ComposeMailTo(app.ctx(), "taro@example.jp");
    QVERIFY(active(first));
    QCOMPARE(first->windowTitle(), QStringLiteral("メッセージ作成"));
    QCOMPARE(box(first, "ToText")->text(), "taro@example.jp");
    QCOMPARE(from(first)->currentText(), "honsha@example.jp");
    QCOMPARE(from(first)->count(), 2);
    QCOMPARE(first->fromAccount().SMPT, "smtp.example.jp");
    QCOMPARE(box(first, "SubjectText")->text(), QString());
    QCOMPARE(body(first)->toPlainText(), QString());
    QCOMPARE(QApplication::focusWidget(), box(first, "SubjectText"));
    QVERIFY(list1(first)->isHidden() && first->findChild<QLabel*>("Label1")->isHidden());
    QVERIFY(first->findChild<QWidget*>("MailText")->isHidden());
    QVERIFY(!first->composeDirty());
    // the address went to this window only
    QCOMPARE(app.ctx().mail.ComposeAddress, QString());
    // Set on the first window, so the second one's empty list shows attachments are per window.
    first->setAttachments({app.path("a.pdf")});

    QPointer<WriteForm> second = ComposeMailTo(app.ctx(), "hanako@example.jp");
    QVERIFY(active(second));
    QVERIFY(second != first && first->isVisible());
    QCOMPARE(box(second, "ToText")->text(), "hanako@example.jp");
    QCOMPARE(box(first, "ToText")->text(), "taro@example.jp");
    QVERIFY(second->attachments().isEmpty());
    QVERIFY(list1(second)->isHidden());
    QCOMPARE(app.ctx().mail.ComposeWindows.size(), 3);
    closeComposeWindows(app.ctx());
}

// No accounts means an empty From list. Focus goes to the subject when an address is given, and to
// the To box when none is.
void WriteFormTest::withoutAccountsFromIsEmpty()
{
    TestApp app;
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "taro@example.jp");
    QVERIFY(active(w));
    QCOMPARE(from(w)->count(), 0);
    QCOMPARE(from(w)->currentText(), QString());
    QCOMPARE(QApplication::focusWidget(), box(w, "SubjectText"));
    QPointer<WriteForm> empty = OpenComposeWindow(app.ctx(), QStringLiteral("メッセージ作成"), {}, {});
    QVERIFY(active(empty));
    QCOMPARE(QApplication::focusWidget(), box(empty, "ToText"));
    closeComposeWindows(app.ctx());
}

// Captions, tooltips, toolbar order and font as the form defines them. The button captions carry
// trailing spaces, and they are compared as they are.
void WriteFormTest::controlsAsDesigned()
{
    TestApp app;
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "taro@example.jp");
    QVERIFY(active(w));
    const struct {
        const char* name;
        QString caption;
    } buttons[] = {{"Command1", QStringLiteral("宛先       ")},
                   {"Command2", QStringLiteral("CC        ")},
                   {"Command3", QStringLiteral("BCC       ")}};
    for (const auto& b : buttons) {
        auto* button = w->findChild<QPushButton*>(b.name);
        QVERIFY(button);
        QCOMPARE(button->text(), b.caption);
        QCOMPARE(button->toolTip(), QStringLiteral("宛先一覧表から選択できます"));
    }
    const QList<QAction*> actions = w->findChild<QToolBar*>("Toolbar1")->actions();
    // Twelve entries, five of them with an empty name and caption.
    QCOMPARE(actions.size(), 12);
    const QStringList keys{"SendBtn", "SignBtn", "ClipBtn", "", "", "ReSendBtn",
                           "MailPrint", "", "CancelBtn", "", "", "HelpBtn"};
    const QStringList captions{QStringLiteral("送信"), QStringLiteral("署名"), QStringLiteral("添付"), "", "",
                               QStringLiteral("返信記号"), QStringLiteral("印刷"), "", QStringLiteral("中止"),
                               "", "", "HELP"};
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(actions[i]->objectName(), keys[i]);
        QCOMPARE(actions[i]->text(), captions[i]);
    }
    QCOMPARE(tool(w, "ReSendBtn")->toolTip(), QStringLiteral("\">\" 返信記号を追加します。"));
    QCOMPARE(tool(w, "CancelBtn")->toolTip(), QStringLiteral("送信を中止します。"));
    for (QWidget* field : {static_cast<QWidget*>(box(w, "SubjectText")), static_cast<QWidget*>(body(w))})
        QCOMPARE(field->font().families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
    // the window springs back to its least size
    w->resize(100, 100);
    // Asked for 100 by 100, the window still comes out at least 500 by 266.
    QVERIFY(w->width() >= 500 && w->height() >= 266);
    closeComposeWindows(app.ctx());
}

// Typing into the From list does not change its choice. Enter moves From, then To, then Subject,
// then the body.
void WriteFormTest::fromListTakesNoTypingAndEnterMoves()
{
    TestApp app;
    addAccount("A", "a@example.jp");
    addAccount("B", "b@example.jp");
    QPointer<WriteForm> w = OpenComposeWindow(app.ctx(), QStringLiteral("メッセージ作成"), {}, {});
    QVERIFY(active(w));
    from(w)->setFocus();
    QTest::keyClicks(from(w), "bbb");
    QCOMPARE(from(w)->currentText(), "a@example.jp");
    QTest::keyClick(from(w), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box(w, "ToText"));
    QTest::keyClick(box(w, "ToText"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box(w, "SubjectText"));
    QTest::keyClick(box(w, "SubjectText"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), body(w));
    // recipients are not a change of the mail; subject and body are
    typeText(box(w, "ToText"), "x@example.jp");
    // Typing into To does not mark the mail as changed. Typing a subject does.
    QVERIFY(!w->composeDirty());
    typeText(box(w, "SubjectText"), QStringLiteral("件名"));
    QVERIFY(w->composeDirty());
    closeComposeWindows(app.ctx());
}

// mode is the pick mode the window leaves in the context: 1 for Command1, 2 for Command2, 3 for
// Command3. Picked pairs become "name<address>" joined by commas, added after any typed text with
// a comma.
void WriteFormTest::addressBookHandBack_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("toBefore");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QString>("bcc");
    QTest::addColumn<int>("mode");
    QTest::newRow("into an empty box") << "Command1" << "" << "N1<a1@x.jp>,N2<a2@x.jp>" << "" << "" << 1;
    // Typed text is kept; the picked pairs follow it after a comma.
    QTest::newRow("after typed text") << "Command1" << "t@x.jp" << "t@x.jp,N1<a1@x.jp>,N2<a2@x.jp>" << ""
                                      << "" << 1;
    QTest::newRow("CC button, To pairs still go to To")
        << "Command2" << "" << "N1<a1@x.jp>,N2<a2@x.jp>" << "" << "" << 2;
    QTest::newRow("every list, names taken from addresses")
        << "Command3" << "" << "N1<a1@x.jp>,N2<a2@x.jp>" << "c<c@x.jp>" << "d<d@x.jp>,e<e@x.jp>" << 3;
}

void WriteFormTest::addressBookHandBack()
{
    QFETCH(QString, button);
    QFETCH(QString, toBefore);
    QFETCH(QString, to);
    QFETCH(QString, cc);
    QFETCH(QString, bcc);
    QFETCH(int, mode);
    TestApp app;
    int askedMode = 0;
    // Only the Command3 row has a non-empty cc, and only then does the hook return Cc and Bcc
    // pairs.
    const bool allLists = !cc.isEmpty();
    compose::SetAddressBookPick([&](AppContext& ctx, int pickMode, QWidget*) {
        // Reads the mode from the context, not from the argument, so the test sees what the window
        // stored before opening the book.
        askedMode = ctx.mail.CustomerPickMode;
        compose::PickedRecipients p;
        p.to = {{" N1 ", " a1@x.jp "}, {"N2", "a2@x.jp"}};
        if (allLists) {
            p.cc = {{"", "c@x.jp"}};
            p.bcc = {{"", "d@x.jp"}, {"  ", "e@x.jp"}, {"no address", ""}};
        }
        Q_UNUSED(pickMode);
        return p;
    });
    QPointer<WriteForm> w = OpenComposeWindow(app.ctx(), QStringLiteral("メッセージ作成"), {}, {});
    QVERIFY(active(w));
    typeText(box(w, "ToText"), toBefore);
    QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(askedMode, mode);
    QCOMPARE(box(w, "ToText")->text(), to);
    QCOMPARE(box(w, "CCText")->text(), cc);
    QCOMPARE(box(w, "BCCText")->text(), bcc);
    closeComposeWindows(app.ctx());
}

// Nothing written means 中止 closes the window without a question. After an edit, 中止, the close box
// and Escape all ask, and only Yes closes.
void WriteFormTest::cancelAsksOnlyAfterAnEdit()
{
    TestApp app;
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "taro@example.jp");
    QVERIFY(active(w));
    // nothing written: 中止 closes at once
    press(w, "CancelBtn");
    QVERIFY(Prompt::asked().isEmpty());
    // Lets the deferred deletion run, so the QPointer turns null once the window is gone.
    settle();
    QVERIFY(w.isNull());

    w = ComposeMailTo(app.ctx(), "taro@example.jp");
    QVERIFY(active(w));
    typeText(body(w), QStringLiteral("本文"));
    // Queued before the press, so the question gets No without waiting for a user.
    Prompt::queueAnswer(msg::No);
    press(w, "CancelBtn");
    const PromptRecord asked = Prompt::last();
    QCOMPARE(asked.text, QStringLiteral("メール作成を中止してもよろしいですか？"));
    QCOMPARE(asked.title, QStringLiteral("中止確認"));
    QCOMPARE(asked.style, msg::YesNo | msg::Information);
    QVERIFY(w->isVisible());
    // the close box asks the same
    Prompt::queueAnswer(msg::No);
    w->close();
    QCOMPARE(Prompt::asked().size(), 2);
    QVERIFY(w->isVisible());

    // a modal window of the program closing (the address book, a question) is an activation:
    // what was written stays written, and the cancel still asks about it
    {
        QDialog modal(w);
        // Runs inside modal.exec's own event loop: it waits until the dialog is active, then
        // accepts it so exec returns.
        QTimer::singleShot(0, &modal, [&] {
            (void)QTest::qWaitForWindowActive(&modal);
            modal.accept();
        });
        modal.exec();
    }
    // The compose window is active again after the dialog, and its edit is still counted.
    QVERIFY(active(w));
    QVERIFY(w->composeDirty());
    body(w)->setFocus();
    Prompt::queueAnswer(msg::No);
    QTest::keyClick(body(w), Qt::Key_Escape);
    QCOMPARE(Prompt::asked().size(), 3);
    QVERIFY(w->isVisible());
    QCOMPARE(body(w)->toPlainText(), QStringLiteral("本文"));
    Prompt::queueAnswer(msg::Yes);
    QTest::keyClick(body(w), Qt::Key_Escape);
    QCOMPARE(Prompt::asked().size(), 4);
    settle();
    QVERIFY(w.isNull());
}

// HELP opens a non-modal help window on msg02. Even after the help window has shown another page,
// HELP brings msg02 back.
void WriteFormTest::helpShowsTheComposePage()
{
    TestApp app;
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "taro@example.jp");
    QVERIFY(active(w));
    press(w, "HelpBtn");
    HelpForm* help = WindowRegistry::find<HelpForm>();
    QVERIFY(help && help->isVisible());
    QVERIFY(!help->isModal());
    QCOMPARE(help->page(), QStringLiteral("\\MANUAL\\msg02.html"));
    // closed, another window's page shown and closed: HELP shows the compose page again
    QTest::mouseClick(help->findChild<QPushButton*>("NextBtn"), Qt::LeftButton);
    // Gets the help window from the registry and puts another page in it, so the next HELP must
    // switch the page back.
    help = WindowRegistry::instance<HelpForm>(app.ctx());
    help->SetHtml(QStringLiteral("\\MANUAL\\tori_master.html"));
    WindowRegistry::bringToFront(help);
    QTest::mouseClick(help->findChild<QPushButton*>("NextBtn"), Qt::LeftButton);
    press(w, "HelpBtn");
    help = WindowRegistry::find<HelpForm>();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->page(), QStringLiteral("\\MANUAL\\msg02.html"));
    // The page file is checked on disk only when the source folder variable is set.
    const QString source = qEnvironmentVariable("MILTEA_SOURCE_DIR");
    if (!source.isEmpty())
        QVERIFY(QFileInfo::exists(source + "/manual/pages/msg02.html"));
    closeComposeWindows(app.ctx());
}

// Pasting several lines into a one-line box keeps only the first line, and it does so at the
// moment of the paste.
void WriteFormTest::pastedLineBreaksAreNotKept()
{
    TestApp app;
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "taro@example.jp");
    QVERIFY(active(w));
    for (const char* name : {"ToText", "SubjectText"}) {
        auto* box = w->findChild<QLineEdit*>(name);
        pasteOver(box, MultiLineClip);
        QCOMPARE(box->text(), QStringLiteral("一行目")); // at once
    }
    closeComposeWindows(app.ctx());
}

QTEST_MAIN(WriteFormTest)
#include "tst_writeform.moc"
