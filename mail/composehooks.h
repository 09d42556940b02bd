#pragma once
// What the compose window asks of the windows it opens but does not own: the mail address
// book and the signature window. Their owners set the functions once (at start-up); until
// then the buttons open nothing and add nothing.

#include <QList>
#include <QString>

#include <functional>

class QWidget;
struct AppContext;

namespace compose {

// One recipient handed back by the address book.
struct Recipient {
    QString name;    // display name; empty: the part of the address before "@" is used
    QString address;
};

// The address book's hand-back, for the To, CC and BCC boxes.
struct PickedRecipients {
    QList<Recipient> to;
    QList<Recipient> cc;
    QList<Recipient> bcc;
};

// Shows the address book modally for pickMode 1 (To), 2 (CC) or 3 (BCC) above parent
// (ctx.mail.CustomerPickMode is already set) and returns what the user picked.
using AddressBookPick =
    std::function<PickedRecipients(AppContext& ctx, int pickMode, QWidget* parent)>;
void SetAddressBookPick(AddressBookPick pick); // an empty function: nothing is picked
PickedRecipients PickRecipients(AppContext& ctx, int pickMode, QWidget* parent);

// Shows the signature window modally in its pick mode (ctx.mail.SignPickMode is 1) and
// returns the picked text; an empty text when the user closed it without a pick.
using SignaturePick = std::function<QString(AppContext& ctx, QWidget* parent)>;
void SetSignaturePick(SignaturePick pick); // an empty function: nothing is picked
QString PickSignature(AppContext& ctx, QWidget* parent);

} // namespace compose
