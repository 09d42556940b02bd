// A workbook the output wrote but no program could show (the desktop's opener starts a
// spreadsheet program that stops with an error, as one without a window does, at once or
// after a while, or finds none) is told, with its path, once the opener's end is heard.
#include "outputfixture.h"

#include "app/textroutines.h"
#include "mainwindow/menuform.h"
#include "options/optionset.h"
#include "platform/browser.h"
#include "platform/cp932.h"
#include "platform/errorlog.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "platform/xlsx.h"
#include "support/messageboxes.h"
#include "support/realdesktop.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeProgram(const QString& path, const QByteArray& script)
{
    writeFile(path, "#!/bin/sh\n" + script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class OutputShownTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void notShownIsTold_data();
    void notShownIsTold();
    void toldWhileTypingElsewhere_data();
    void toldWhileTypingElsewhere();

private:
    QByteArray m_path = qgetenv("PATH");
};

void OutputShownTest::cleanup()
{
    qputenv("PATH", m_path);
    SetHeardWorkbookOpener({});
}

void OutputShownTest::notShownIsTold_data()
{
    QTest::addColumn<QByteArray>("xdgOpen"); // the desktop's opener: what it does
    QTest::addColumn<bool>("runsAWhile");    // it runs until the test lets it end
    // the opener starts the window-less spreadsheet program, which puts its lock beside the
    // book, as LibreOffice does, and stops with an error
    // (the PATH holds nothing but the opener: the script names what it runs by its place)
    const QByteArray locks("read -r lock < \"${0%/*}/lockpath\"\necho opening > \"$lock\" && : > \"${0%/*}/locked\"\n");
    const QByteArray fails("echo 'Unspecified Application Error' >&2\nexit 1\n");
    QTest::newRow("opener's program fails") << locks + fails << false;
    QTest::newRow("opener finds no program") << QByteArray("exit 3\n") << false;
    // on a busy machine the program takes its time before it gives up
    QTest::newRow("opener's program fails after a while")
        << locks + "while [ ! -e \"${0%/*}/go\" ]; do /bin/sleep 0.05; done\n" + fails << true;
}

void OutputShownTest::notShownIsTold()
{
    QFETCH(QByteArray, xdgOpen);
    QFETCH(bool, runsAWhile);
    fixture::OutputFixture f(1);
    // the desktop's opener on a PATH that holds no spreadsheet program of its own
    QTemporaryDir bin;
    writeProgram(bin.filePath("xdg-open"), "echo \"$1\" > \"${0%/*}/asked\"\n" + xdgOpen);
    qputenv("PATH", bin.path().toLocal8Bit());
    SetHeardWorkbookOpener([](const QString& path, QString* cause, const NotShownLater& notShownLater) {
        return OpenInSpreadsheetHeard(path, notShownLater, cause);
    });
    const QString out = f.app.path("確認申請書.xlsx");
    const QString lock = f.app.path(".~lock.確認申請書.xlsx#");
    writeFile(bin.filePath("lockpath"), QFile::encodeName(lock));
    const auto askedToShow = [&] {
        return QString::fromUtf8(readFile(bin.filePath("asked"))).trimmed()
               == QString::fromLatin1(QUrl::fromLocalFile(out).toEncoded());
    };

    OutputApplication(f.ctx(), 0);
    QVERIFY2(QFileInfo::exists(out), qPrintable(Prompt::last().text));
    QTRY_VERIFY(askedToShow());
    if (runsAWhile) {
        // nothing is told while the program runs
        QTRY_VERIFY(QFileInfo::exists(lock));
        QCoreApplication::processEvents();
        QVERIFY(Prompt::asked().isEmpty());
        writeFile(bin.filePath("go"), "");
    }
    QTRY_COMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, WorkbookNotShownText(out));
    QVERIFY(Prompt::last().text.contains(QDir::toNativeSeparators(out)));
    QCOMPARE(Prompt::last().title, QStringLiteral("EXCELエラー"));
    QVERIFY(Prompt::last().late); // heard later: told as a notice
    const QString log = cp932::decode(readFile(ErrorLogPath()));
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-800")) && log.contains(QStringLiteral("xdg-open")),
             qPrintable(log));
    // the workbook stays, complete
    QCOMPARE(xlsx::Workbook::open(out)->requireSheet("データ入力１").cell("C40").text, f.value("Buken"));
    // the failed program's lock goes: the book is not in use, and the next output writes it
    // again under its own name
    QCOMPARE(QFileInfo::exists(bin.filePath("locked")), xdgOpen.contains("lockpath"));
    QVERIFY(!QFileInfo::exists(lock));
    QFile::remove(bin.filePath("asked"));
    OutputApplication(f.ctx(), 0);
    QTRY_VERIFY(askedToShow());
    QTRY_COMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::last().text, WorkbookNotShownText(out));
    QVERIFY(!QFileInfo::exists(f.app.path("確認申請書(2).xlsx")));
}

void OutputShownTest::toldWhileTypingElsewhere_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::newRow("keys queued as the platform hands them over") << false;
    QTest::newRow("keys typed on a desktop") << true;
}

// 出力 from the main window, 工事名 holding the focus there; the spreadsheet program fails
// to start and that is heard while the user types an address into オプション's E_Mail box and
// ends it with Enter. The message (really shown) takes none of it: E_Mail holds the whole
// address, 工事名 is as it was, オプション keeps the focus, and once the user has turned to the
// message and closed it the focus is back where they left it. On a desktop the keys are made
// by xdotool (skipped elsewhere); offscreen they are queued for オプション's platform window.
void OutputShownTest::toldWhileTypingElsewhere()
{
    QFETCH(bool, desktop);
    if (desktop)
        if (const QString why = realdesktop::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
    fixture::OutputFixture f(1);
    NotShownLater heard;
    SetHeardWorkbookOpener([&heard](const QString&, QString*, const NotShownLater& notShownLater) {
        heard = notShownLater; // the program started: its end is heard later
        return true;
    });
    MenuForm form(f.ctx());
    form.move(40, 40);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* kouji = form.findChild<QLineEdit*>("Kouji");
    QVERIFY(kouji);
    kouji->setFocus();
    const QString koujiBefore = kouji->text();
    OutputApplication(f.ctx(), 0, &form); // 出力
    QVERIFY2(heard, qPrintable(Prompt::last().text));
    const PromptsShown shown; // the message really shows, and takes what it takes

    QPointer<OptionSet> options = WindowRegistry::show<OptionSet>(f.ctx());
    options->move(500, 300);
    QVERIFY(QTest::qWaitForWindowExposed(options));
    if (desktop && !realdesktop::framed(options))
        QSKIP("no window manager frames the windows");
    options->activateWindow();
    QApplication::setActiveWindow(options);
    QVERIFY(QTest::qWaitForWindowActive(options));
    auto* mail = options->findChild<QLineEdit*>("E_MailText");
    QVERIFY(mail);
    mail->clear();
    const QString address = QStringLiteral("sato@example.jp");
    bool made = false;
    QProcess acts;
    ModalBoxCloser closer([&] { return desktop ? acts.state() == QProcess::NotRunning : made; });
    if (desktop) {
        QVERIFY(realdesktop::click(mail));
        QTRY_VERIFY(mail->hasFocus());
        realdesktop::startActs(acts, {{"sleep", "0.3"}, {"type", "--delay", "150", address}, {"key", "Return"}});
        QTRY_VERIFY_WITH_TIMEOUT(mail->text().contains(address.left(4)) || acts.state() == QProcess::NotRunning, 30000);
        heard(QStringLiteral("表計算ソフトで開けません: (the program ended 1)"));
        QTRY_VERIFY_WITH_TIMEOUT(acts.state() == QProcess::NotRunning, 30000);
        QCOMPARE(acts.exitCode(), 0);
    } else {
        mail->setFocus();
        // keys as the platform hands them over to オプション
        const auto key = [&options](int code, const QString& text) {
            for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
                QMetaObject::invokeMethod(
                    options->windowHandle(),
                    [window = options->windowHandle(), type, code, text] {
                        QKeyEvent event(type, code, Qt::NoModifier, text);
                        QCoreApplication::sendEvent(window, &event);
                    },
                    Qt::QueuedConnection);
        };
        for (const QChar ch : address.left(4))
            key(Qt::Key_unknown, ch);
        QMetaObject::invokeMethod(
            qApp, [&heard] { heard(QStringLiteral("表計算ソフトで開けません: (the program ended 1)")); },
            Qt::QueuedConnection);
        for (const QChar ch : address.mid(4))
            key(Qt::Key_unknown, ch);
        key(Qt::Key_Return, QStringLiteral("\r"));
        QMetaObject::invokeMethod(qApp, [&made] { made = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(made);
    }
    QTRY_VERIFY(!Prompt::asked().isEmpty());

    QCOMPARE(mail->text(), address);
    QCOMPARE(kouji->text(), koujiBefore);
    QCOMPARE(Prompt::last().text, WorkbookNotShownText(f.app.path("確認申請書.xlsx")));
    // the user turns to it and closes it (offscreen: its button clicked)
    noticeClosedWhereTheUserWorks(options, [desktop](QMessageBox* notice) {
        if (desktop)
            QVERIFY(realdesktop::click(notice->buttons().value(0)));
        else
            QTest::mouseClick(notice->buttons().value(0), Qt::LeftButton);
    });
    QCOMPARE(kouji->text(), koujiBefore);
}

QTEST_MAIN(OutputShownTest)
#include "tst_outputshown.moc"
