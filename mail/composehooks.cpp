/*
 * Keeps each of the two pick functions in a function-local static that the setters replace. The
 * pick calls copy the stored function and, when none is set, return an empty result.
 */
#include "mail/composehooks.h"

namespace compose {

namespace {

AddressBookPick& addressBook()
{
    static AddressBookPick pick;
    return pick;
}

SignaturePick& signature()
{
    static SignaturePick pick;
    return pick;
}

} // namespace

void SetAddressBookPick(AddressBookPick pick)
{
    addressBook() = std::move(pick);
}

PickedRecipients PickRecipients(AppContext& ctx, int pickMode, QWidget* parent)
{
    // Working on a copy keeps the call valid even if the function sets a new pick while it runs.
    const AddressBookPick pick = addressBook();
    return pick ? pick(ctx, pickMode, parent) : PickedRecipients{};
}

void SetSignaturePick(SignaturePick pick)
{
    signature() = std::move(pick);
}

QString PickSignature(AppContext& ctx, QWidget* parent)
{
    const SignaturePick pick = signature();
    return pick ? pick(ctx, parent) : QString();
}

} // namespace compose
