// The compose window's tools: the attachment chooser and the attachment list, reply marks,
// the signature and printing.
#include "composefixture.h"
#include "smtptestserver.h"

#include "mail/composehooks.h"
#include "mail/smtp.h"
#include "mail/uniteform.h"
#include "platform/browser.h"
#include "platform/printer.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

using namespace composetest;

namespace {

QListWidget* fileList(QDialog* d) { return d->findChild<QListWidget*>("FileList"); }

// Runs the chooser of the window with steps done inside it (it is closed by them).
void inChooser(WriteForm* w, const std::function<void(QDialog*)>& steps)
{
    // The hook must be in place before ClipBtn is pressed, because it receives the chooser as it
    // opens. The title check makes any other modal dialog fail the test instead of being driven by
    // these steps.
    WindowRegistry::setModalHook([steps](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("添付ファイルを選択"));
        steps(d);
        // Steps that only check things leave the chooser open. Rejecting it closes it the way Esc
        // does in chooserChangesNothingUntilTransfer, so those steps transfer nothing.
        if (d->isVisible())
            d->reject();
    });
    press(w, "ClipBtn");
    // The hook is cleared so that later modal dialogs in the same test are not handed to these
    // steps.
    WindowRegistry::setModalHook({});
}

void click(QDialog* d, const char* name)
{
    QTest::mouseClick(d->findChild<QPushButton*>(name), Qt::LeftButton);
}

// Only the given rows end up selected. NoUpdate moves the current row without touching that
// selection, so Delete acts on exactly these rows. An empty list clears the selection and leaves
// the current row where it was.
void selectOnly(QListWidget* list, const QList<int>& rows)
{
    list->clearSelection();
    for (int r : rows)
        list->item(r)->setSelected(true);
    if (!rows.isEmpty())
        list->setCurrentRow(rows.first(), QItemSelectionModel::NoUpdate);
}

// Item texts in row order, so a comparison also checks order.
QStringList texts(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The external pdftotext writes to stdout ("-") and is waited for without a time limit. If it
// cannot start, the result is empty and the text checks in printing fail.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class ComposeToolsTest : public QObject {
    Q_OBJECT
private slots:
    // Each hook is reset after every test function, because the lambdas installed by a test
    // capture its locals by reference. Without this, the next test would call into a finished
    // test's stack (picked, mode, opened).
    void cleanup()
    {
        compose::SetSignaturePick({});
        SetDesktopOpener({});
        SetPrintTarget(PrintTarget{});
        WindowRegistry::setModalHook({});
    }
    void chosenFilesTravelWithTheMail();
    void chooserChangesNothingUntilTransfer();
    void attachmentsBelongToTheirWindow();
    void deleteInTheAttachmentList();
    void doubleClickOpensTheFileAndMarksTheMail();
    void replyMarks_data();
    void replyMarks();
    void signatureGoesInAtTheCaret();
    void printing();
};

void ComposeToolsTest::chosenFilesTravelWithTheMail()
{
    TestApp app;
    SmtpTestServer server;
    QVERIFY(server.start());
    // SMTP options go back to defaults with no CA file before the local server is used.
    SetSmtpOptions(SmtpOptions{QString(), 5000, 10000});
    addAccount("A", "a@example.jp", "127.0.0.1", server.portText());
    const QStringList one{app.path(QStringLiteral("図面/平面図.pdf")), app.path(QStringLiteral("図面/立面図.pdf")),
                          app.path(QStringLiteral("図面/断面図.pdf"))};
    const QString other = app.path(QStringLiteral("見積/見積書.xlsx"));
    QList<QByteArray> bytes;
    for (const QString& f : one + QStringList{other}) {
        // Each file's content is the MD5 of its own path repeated 40 times (16 × 40 = 640 bytes).
        // Every file therefore differs, and the SHA-256 checked at the server shows which file
        // arrived in which place.
        bytes << QCryptographicHash::hash(f.toUtf8(), QCryptographicHash::Md5).repeated(40);
        writeFile(f, bytes.last());
    }

    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    // The three queued answers feed the three AddCommand clicks in order. The first adds three
    // files, the second one more, and the third is an empty list, as from a cancelled file dialog.
    // The count of 3 dialogs checked afterwards confirms this.
    Prompt::queueFileNames(one);
    Prompt::queueFileNames({other});
    Prompt::queueFileNames({}); // a cancelled dialog adds nothing
    inChooser(w, [&](QDialog* d) {
        // 展開 is disabled until an entry in the list has been clicked.
        QVERIFY(!d->findChild<QPushButton*>("UniteCommand")->isEnabled());
        QCOMPARE(d->findChild<QLineEdit*>("FolderText")->text(), QDir::toNativeSeparators(QDir::currentPath()));
        click(d, "AddCommand");
        click(d, "AddCommand");
        click(d, "AddCommand");
        // FileList shows only the file names, while List1 holds the full paths in the same order.
        // The names come out as 4 entries, not 3 + 1 + 0 separate groups.
        QCOMPARE(texts(fileList(d)), QStringList({QStringLiteral("平面図.pdf"), QStringLiteral("立面図.pdf"),
                                                  QStringLiteral("断面図.pdf"), QStringLiteral("見積書.xlsx")}));
        QCOMPARE(texts(d->findChild<QListWidget*>("List1")), one + QStringList{other});
        click(d, "SendBtn");
    });
    QCOMPARE(Prompt::askedDialogs().count(QStringLiteral("ファイルの選択")), 3);
    // SendBtn is the transfer: only now do the paths reach the compose window, in the order they
    // were chosen.
    QCOMPARE(w->attachments(), one + QStringList{other});
    QCOMPARE(texts(list1(w)), QStringList({QStringLiteral("平面図.pdf"), QStringLiteral("立面図.pdf"),
                                           QStringLiteral("断面図.pdf"), QStringLiteral("見積書.xlsx")}));
    QVERIFY(list1(w)->isVisible() && w->findChild<QLabel*>("Label1")->isVisible());
    // The layout settles after the list is shown, hence the retry. The body's top must be at or
    // below the list's bottom edge, so the list never covers the body.
    QTRY_VERIFY(body(w)->mapTo(w, QPoint()).y() >= list1(w)->mapTo(w, QPoint(0, list1(w)->height())).y());

    QVERIFY(sendAndWait(w));
    const QList<QJsonObject> messages = server.waitFor("message", 1);
    QCOMPARE(messages.size(), 1);
    const QJsonArray att = messages.first().value("attachments").toArray();
    // All four attachments reach the server in the chosen order, each with its name and a hash of
    // the bytes written above.
    QCOMPARE(att.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(att.at(i).toObject().value("filename").toString(), QFileInfo((one + QStringList{other})[i]).fileName());
        QCOMPARE(att.at(i).toObject().value("sha256").toString(),
                 QString::fromLatin1(QCryptographicHash::hash(bytes[i], QCryptographicHash::Sha256).toHex()));
    }
}

void ComposeToolsTest::chooserChangesNothingUntilTransfer()
{
    TestApp app;
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    const QStringList three{"/tmp/a/1.txt", "/tmp/b/2.txt", "/tmp/c/3.txt"};
    // The paths need not exist, because the list only shows and deletes names here.
    w->setAttachments(three);
    inChooser(w, [](QDialog* d) {
        QCOMPARE(fileList(d)->count(), 3);
        selectOnly(fileList(d), {1});
        QTest::keyClick(fileList(d), Qt::Key_Delete);
        QCOMPARE(texts(fileList(d)), QStringList({"1.txt", "3.txt"}));
        // CancelCommand throws away the deletion made inside the chooser; the window still has all
        // three.
        click(d, "CancelCommand");
    });
    QCOMPARE(w->attachments(), three);
    QCOMPARE(list1(w)->count(), 3);
    inChooser(w, [](QDialog* d) {
        selectOnly(fileList(d), {1});
        QTest::keyClick(fileList(d), Qt::Key_Delete);
        // The same deletion followed by SendBtn is applied, removing 2.txt.
        click(d, "SendBtn");
    });
    QCOMPARE(w->attachments(), QStringList({"/tmp/a/1.txt", "/tmp/c/3.txt"}));
    QCOMPARE(texts(list1(w)), QStringList({"1.txt", "3.txt"}));
    // Esc gives nothing back either
    inChooser(w, [](QDialog* d) {
        selectOnly(fileList(d), {0, 1});
        QTest::keyClick(fileList(d), Qt::Key_Delete);
        QCOMPARE(fileList(d)->count(), 0);
        // Esc closes the emptied chooser, and it counts as a cancel, so both remaining attachments
        // stay.
        QTest::keyClick(fileList(d), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(w->attachments().size(), 2);
    closeComposeWindows(app.ctx());
}

void ComposeToolsTest::attachmentsBelongToTheirWindow()
{
    TestApp app;
    QPointer<WriteForm> a = ComposeMailTo(app.ctx(), "a@example.jp");
    QPointer<WriteForm> b = ComposeMailTo(app.ctx(), "b@example.jp");
    QVERIFY(active(a));
    Prompt::queueFileNames({app.path("a.txt")});
    inChooser(a, [](QDialog* d) {
        click(d, "AddCommand");
        click(d, "SendBtn");
    });
    QCOMPARE(a->attachments(), QStringList{app.path("a.txt")});
    // b becomes active only after a's chooser is done. Its list is hidden because it has no
    // attachments.
    QVERIFY(active(b));
    QVERIFY(b->attachments().isEmpty());
    QVERIFY(list1(b)->isHidden());
    inChooser(b, [](QDialog* d) {
        QCOMPARE(fileList(d)->count(), 0);
        click(d, "SendBtn");
    });
    QVERIFY(b->attachments().isEmpty());
    QCOMPARE(a->attachments().size(), 1);
    closeComposeWindows(app.ctx());
}

void ComposeToolsTest::deleteInTheAttachmentList()
{
    TestApp app;
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    w->setAttachments({"/tmp/a/1.txt", "/tmp/b/2.txt", "/tmp/c/3.txt"});
    selectOnly(list1(w), {1});
    QTest::keyClick(list1(w), Qt::Key_Delete);
    QCOMPARE(w->attachments(), QStringList({"/tmp/a/1.txt", "/tmp/c/3.txt"}));
    QCOMPARE(texts(list1(w)), QStringList({"1.txt", "3.txt"}));
    selectOnly(list1(w), {0, 1});
    QTest::keyClick(list1(w), Qt::Key_Delete);
    QVERIFY(w->attachments().isEmpty());
    QCOMPARE(list1(w)->count(), 0);
    // Emptying the list by Delete does not hide it.
    QVERIFY(list1(w)->isVisible()); // until the list is shown again
    // Deleting attachments does not mark the mail as changed, unlike opening one by double click
    // below.
    QVERIFY(!w->composeDirty());
    closeComposeWindows(app.ctx());
}

void ComposeToolsTest::doubleClickOpensTheFileAndMarksTheMail()
{
    TestApp app;
    const QString file = app.path(QStringLiteral("資料/仕様書.pdf"));
    writeFile(file, "%PDF");
    QList<QUrl> opened;
    // The opener records each URL and reports success instead of starting an application.
    SetDesktopOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    QPointer<WriteForm> w = ComposeMailTo(app.ctx(), "to@example.jp");
    QVERIFY(active(w));
    w->setAttachments({app.path("other.txt"), file});
    QListWidget* list = list1(w);
    // Clicks are aimed at the centre of the second row's rectangle, so the file opened is the
    // second attachment, not other.txt.
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    // Opening an attachment marks the mail as changed, so CancelBtn asks 中止確認. Answering No keeps
    // the window open.
    QVERIFY(w->composeDirty());
    Prompt::queueAnswer(msg::No);
    press(w, "CancelBtn");
    QCOMPARE(Prompt::last().title, QStringLiteral("中止確認"));
    QVERIFY(w->isVisible());

    // in the chooser too, with 展開 once an entry was clicked
    inChooser(w, [&](QDialog* d) {
        QListWidget* files = fileList(d);
        QVERIFY(!d->findChild<QPushButton*>("UniteCommand")->isEnabled());
        // Clicking the second entry enables 展開, and 展開 opens that file, giving the second recorded
        // URL.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(1)).center());
        QVERIFY(d->findChild<QPushButton*>("UniteCommand")->isEnabled());
        click(d, "UniteCommand");
    });
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.last(), QUrl::fromLocalFile(file));
    closeComposeWindows(app.ctx());
}

void ComposeToolsTest::replyMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marked");   // the first line after 返信記号
    QTest::addColumn<QString>("unmarked"); // the first line after 記号解除
    // Worked case: "お世話になります。\n二行目" marked starts ">お世話になります。", and unmarked it is back to the
    // plain line.
    QTest::newRow("a plain line") << QStringLiteral("お世話になります。\n二行目") << QStringLiteral(">お世話になります。")
                                  << QStringLiteral("お世話になります。");
    QTest::newRow("a marked line") << QStringLiteral(">引用\n") << QStringLiteral(">引用") << QStringLiteral("引用");
    // Unmarking removes every leading mark: ">>引用" becomes "引用", not ">引用".
    QTest::newRow("two marks") << QStringLiteral(">>引用\n") << QStringLiteral(">>引用") << QStringLiteral("引用");
    // An empty body stays empty both ways.
    QTest::newRow("empty body") << QString() << QString() << QString();
}

void ComposeToolsTest::replyMarks()
{
    QFETCH(QString, text);
    QFETCH(QString, marked);
    QFETCH(QString, unmarked);
    TestApp app;
    QPointer<WriteForm> w = OpenComposeWindow(app.ctx(), QStringLiteral("メッセージ作成"), "Re:", text);
    QVERIFY(active(w));
    QVERIFY(!w->composeDirty());
    press(w, "ReSendBtn");
    // The same button toggles, and its label names the next action.
    QCOMPARE(tool(w, "ReSendBtn")->text(), QStringLiteral("記号解除"));
    QCOMPARE(body(w)->toPlainText().split('\n').first(), marked);
    if (text.isEmpty())
        QCOMPARE(body(w)->toPlainText(), QString());
    else
        QVERIFY(body(w)->toPlainText().endsWith('\n'));
    press(w, "ReSendBtn");
    QCOMPARE(tool(w, "ReSendBtn")->text(), QStringLiteral("返信記号"));
    QCOMPARE(body(w)->toPlainText().split('\n').first(), unmarked);
    // Toggling an empty body leaves the mail unchanged. A marked and unmarked body counts as
    // edited, so Cancel asks before closing.
    if (text.isEmpty()) {
        QVERIFY(!w->composeDirty());
    } else {
        Prompt::queueAnswer(msg::No);
        press(w, "CancelBtn");
        QCOMPARE(Prompt::last().text, QStringLiteral("メール作成を中止してもよろしいですか？"));
    }
    closeComposeWindows(app.ctx());
}

void ComposeToolsTest::signatureGoesInAtTheCaret()
{
    TestApp app;
    QString picked = QStringLiteral("署名X");
    int mode = -1;
    // The picker is replaced. It records the pick mode read from the context and returns whatever
    // picked holds at the time of the press.
    compose::SetSignaturePick([&](AppContext& ctx, QWidget*) {
        mode = ctx.mail.SignPickMode;
        return picked;
    });
    // The clipboard is filled first, so the checks below show that the signature does not go in by
    // way of the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("控え"));
    QPointer<WriteForm> w = OpenComposeWindow(app.ctx(), QStringLiteral("メッセージ作成"), "s", "AB");
    QVERIFY(active(w));
    QTextCursor caret = body(w)->textCursor();
    // A caret at 1 sits between A and B, giving "A署名XB".
    caret.setPosition(1);
    body(w)->setTextCursor(caret);
    press(w, "SignBtn");
    QCOMPARE(mode, 1);
    QCOMPARE(body(w)->toPlainText(), QStringLiteral("A署名XB"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("控え"));

    // closed without a pick: the selection stays as it was
    picked.clear();
    QTextCursor selection = body(w)->textCursor();
    selection.setPosition(1);
    // This selects positions 1 to 3, the "署名" just inserted. The empty pick leaves both the text
    // and this selection unchanged.
    selection.setPosition(3, QTextCursor::KeepAnchor);
    body(w)->setTextCursor(selection);
    press(w, "SignBtn");
    QCOMPARE(body(w)->toPlainText(), QStringLiteral("A署名XB"));
    QCOMPARE(body(w)->textCursor().selectedText(), QStringLiteral("署名"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("控え"));
    closeComposeWindows(app.ctx());
}

void ComposeToolsTest::printing()
{
    TestApp app;
    const QString pdf = app.path("mail.pdf");
    // Printing is sent to the file pdf, so its text can be read back.
    SetPrintTarget({false, pdf});
    QPointer<WriteForm> w = OpenComposeWindow(app.ctx(), QStringLiteral("メッセージ作成"), QStringLiteral("題名は印刷しない"),
                                              QStringLiteral("山田様\n\n図面を送ります。"));
    QVERIFY(active(w));
    // A typed address and the subject are put in so the check at 355 can show that only the body
    // is printed.
    typeText(box(w, "ToText"), "secret@example.jp");

    // Answering No to the confirmation writes no file at all.
    Prompt::queueAnswer(msg::No);
    press(w, "MailPrint");
    QCOMPARE(Prompt::last().text, QStringLiteral("印刷してもよろしいですか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷確認"));
    QCOMPARE(Prompt::last().style, msg::YesNo | msg::Exclamation);
    QVERIFY(!QFileInfo::exists(pdf));

    Prompt::queueAnswer(msg::Yes);
    press(w, "MailPrint");
    QVERIFY(QFileInfo::exists(pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("山田様")) && text.contains(QStringLiteral("図面を送ります。")), qPrintable(text));
    QVERIFY(!text.contains("secret@") && !text.contains(QStringLiteral("題名は印刷しない")));
    // The busy cursor is restored once printing ends, and again after the warning below.
    QVERIFY(!QApplication::overrideCursor());

    // neither printer nor file
    SetPrintTarget({false, QString()});
    Prompt::queueAnswer(msg::Yes);
    press(w, "MailPrint");
    QCOMPARE(Prompt::last().text, QStringLiteral("プリンタが接続されていません。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷警告"));
    QVERIFY(!QApplication::overrideCursor());
    closeComposeWindows(app.ctx());
}

QTEST_MAIN(ComposeToolsTest)
#include "tst_composetools.moc"
