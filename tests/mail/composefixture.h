#pragma once
// What the compose window tests share: the office's accounts, a window opened and active,
// its controls and toolbar, and the sent-mail rows.

#include "support/testapp.h"

#include "mail/composepool.h"
#include "mail/writeform.h"
#include "platform/database.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

namespace composetest {

// An account row of MailAcountMaster.
inline qint64 addAccount(const QString& name, const QString& address, const QString& server = "127.0.0.1",
                         const QString& port = QString())
{
    return db::Database("masterdata")
        .insert("MailAcountMaster",
                {{"Name", name}, {"MailADDR", address}, {"SMPT", server}, {"SMTP_PORT", port}});
}

// Waits until the window is the active one (its first activation has run).
inline bool active(QWidget* w)
{
    if (!w)
        return false;
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

inline QLineEdit* box(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }
inline QPlainTextEdit* body(QWidget* w) { return w->findChild<QPlainTextEdit*>("BodyText"); }
inline QComboBox* from(QWidget* w) { return w->findChild<QComboBox*>("FromText"); }
inline QListWidget* list1(QWidget* w) { return w->findChild<QListWidget*>("List1"); }
inline QAction* tool(QWidget* w, const char* key) { return w->findChild<QAction*>(key); }

// Clicks a toolbar button as the user does.
inline void press(QWidget* w, const char* key)
{
    QAction* a = tool(w, key);
    QVERIFY(a);
    QWidget* button = w->findChild<QToolBar*>("Toolbar1")->widgetForAction(a);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Presses 送信 and waits for the send to end; false when it did not end in time.
inline bool sendAndWait(WriteForm* w, int ms = 20000)
{
    QSignalSpy done(w, &WriteForm::sendFinished);
    press(w, "SendBtn");
    return done.count() > 0 || done.wait(ms);
}

inline QList<db::Record> sentRows()
{
    return db::Database("maildata").records("MailData");
}

// Lets a closed window go.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void closeComposeWindows(AppContext& ctx)
{
    for (auto& w : ctx.mail.ComposeWindows)
        if (w) {
            w->setUnsavedEdits(false);
            w->close();
        }
    settle();
}

} // namespace composetest
