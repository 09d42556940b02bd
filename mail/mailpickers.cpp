#include "mail/mailpickers.h"

#include "app/appcontext.h"
#include "mail/addressbook.h"
#include "mail/composehooks.h"
#include "mail/signform.h"

void InstallMailPickers()
{
    compose::SetAddressBookPick([](AppContext& ctx, int pickMode, QWidget* parent) {
        const auto picked = PickMailRecipients(ctx, pickMode, parent);
        // The pick is over: the main window's project list and the customer master opened
        // later are no longer picking for anyone.
        ctx.mail.CustomerPickMode = 0;
        return picked.value_or(compose::PickedRecipients{});
    });
    compose::SetSignaturePick([](AppContext& ctx, QWidget* parent) {
        return PickSignature(ctx, parent).value_or(QString());
    });
}
