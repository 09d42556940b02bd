// The pool of compose windows: one new, independent window per call.
#include "support/testapp.h"

#include "mail/composepool.h"
#include "mail/writeform.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

class ComposePoolTest : public QObject {
    Q_OBJECT
private slots:
    void eachCallOpensItsOwnWindow();
    void openedBesideAModalWindowIsModal();
};

// The pool starts with one null element, and each OpenComposeWindow call appends a visible,
// non-modal WriteForm after it.
void ComposePoolTest::eachCallOpensItsOwnWindow()
{
    TestApp app;
    auto& pool = app.ctx().mail.ComposeWindows;
    QCOMPARE(pool.size(), 1);
    for (int i = 1; i <= 3; ++i)
        OpenComposeWindow(app.ctx(), QStringLiteral("件名%1の作成").arg(i), QStringLiteral("件名%1").arg(i),
                          QStringLiteral("本文%1\r\n二行目").arg(i));
    QCOMPARE(pool.size(), 4);
    QVERIFY(pool[0].isNull());
    for (int i = 1; i <= 3; ++i) {
        WriteForm* w = pool[i].data();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QCOMPARE(w->windowTitle(), QStringLiteral("件名%1の作成").arg(i));
        QCOMPARE(w->findChild<QLineEdit*>("SubjectText")->text(), QStringLiteral("件名%1").arg(i));
        // The body was given with "\r\n" and comes back with "\n".
        QCOMPARE(w->findChild<QPlainTextEdit*>("BodyText")->toPlainText(),
                 QStringLiteral("本文%1\n二行目").arg(i));
    }
    // a closed window's element is not reused
    pool[2]->close();
    // close() leaves the window to deferred deletion; flushing those events is what turns the
    // QPointer in slot 2 null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pool[2].isNull());
    // The new window is appended at index 4 rather than filling the emptied slot 2, and slot 1
    // keeps its own window.
    WriteForm* fourth = OpenComposeWindow(app.ctx(), "四", "s", "b");
    QCOMPARE(pool.size(), 5);
    QCOMPARE(pool[4].data(), fourth);
    QCOMPARE(pool[1]->windowTitle(), QStringLiteral("件名1の作成"));
    // The remaining windows are closed before TestApp goes out of scope, and emptied slots are
    // skipped.
    for (auto& w : pool)
        if (w)
            w->close();
}

void ComposePoolTest::openedBesideAModalWindowIsModal()
{
    TestApp app;
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QVERIFY(QApplication::activeModalWidget());
    // Opened while the dialog is the active modal widget, the compose window becomes
    // ApplicationModal itself and takes over as the active modal widget.
    WriteForm* w = OpenComposeWindow(app.ctx(), "作成", "題", "本文");
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowModality(), Qt::ApplicationModal);
    QCOMPARE(QApplication::activeModalWidget(), w);
    w->close();
    modal.close();
}

QTEST_MAIN(ComposePoolTest)
#include "tst_composepool.moc"
