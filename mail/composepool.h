#pragma once
// The pool of mail compose windows: every call opens one more independent compose window
// (the main window opens one for each schedule line the user mails). The windows are kept
// in ctx.mail.ComposeWindows.

#include <QString>

struct AppContext;
class WriteForm;

// Grows ctx.mail.ComposeWindows by one element and returns the new element's index.
int FreeComposeSlot(AppContext& ctx);

// Opens a new compose window with the caption, subject and body, modeless; when a modal
// window is open the new window is made modal, so that it can be used at once.
// Returns the window (owned by itself: it is deleted when closed).
WriteForm* OpenComposeWindow(AppContext& ctx, const QString& caption, const QString& subject,
                             const QString& body);

// A mail to one address (the mail buttons of the masters and the customer master): a new
// window each time, captioned "メッセージ作成", with the address in To, the first account
// in From, an empty subject and body, and no attachments.
WriteForm* ComposeMailTo(AppContext& ctx, const QString& address);
