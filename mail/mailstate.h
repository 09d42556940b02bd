#pragma once
// Values handed to the next mail compose window and the mail pickers.

#include "mail/mailaccounts.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class WriteForm;

struct MailState {
    int CustomerPickMode = 0; // 1 To, 2 CC, 3 BCC, 0 none
    int SignPickMode = 0;     // 1: the signature window picks for a compose window, 0: editing

    // Handed to the next compose window when it loads.
    QString ComposeCaption;     // its caption (set by OpenComposeWindow right before the load)
    QString ComposeMailText;    // text of its extra box MailText; empty hides the box
    QString ComposeAddress;     // recipient for its To field; empty leaves the field empty
                                // (the window takes it and empties it when it loads)
    QString ComposeFromAddress; // sender to preselect (read only when ComposeMode is not 0)
    int ComposeMode = 0;        // 0: a new message with the handed subject and body
    // Each compose window keeps its own From account and its own attachments.

    // The compose windows opened through OpenComposeWindow, one element per window;
    // element 0 is never used and elements of closed windows are not reused.
    QList<QPointer<WriteForm>> ComposeWindows{QPointer<WriteForm>()};

    // The office's mail accounts as last read by LoadMailAccounts, in ID order.
    QList<MailAccount> MailAccounts;
    int MailAccountCount() const { return int(MailAccounts.size()); }
};
