#include "masters/contactpick.h"

#include "app/appcontext.h"
#include "app/pause.h"
#include "masters/m_architectform.h"
#include "masters/m_connectcorpform.h"
#include "platform/windowregistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

namespace masters {

namespace {

// Closes an open instance as its OK does; true when none is left open.
template <class W>
bool closeOpenInstance()
{
    QPointer<W> open = WindowRegistry::find<W>();
    if (!open)
        return true;
    if (QPushButton* ok = open->template findChild<QPushButton*>("CancelCommand"))
        ok->click();
    else
        open->close();
    if (open && open->isVisible())
        return false; // the user kept it open (its edits could not be saved)
    QCoreApplication::sendPostedEvents(open, QEvent::DeferredDelete);
    delete open.data(); // closed: the pick loads it anew
    return true;
}

// Shows the window modally and waits until it has closed: nothing else of the program takes
// input meanwhile, so the sheet that asked stays as it was.
void runModally(MasterWindow* w)
{
    w->setWindowModality(Qt::ApplicationModal);
    w->setAttribute(Qt::WA_DeleteOnClose);
    WindowRegistry::bringToFront(w);
    RunUntilClosed(w);
}

} // namespace

std::optional<PartyRow> PickConstructionParty(AppContext& ctx, int k, QWidget* parent)
{
    Q_UNUSED(parent);
    ctx.masters.PickedContactSet = false;
    if (k < 0 || k > 6)
        return std::nullopt;
    MasterWindow* w = nullptr;
    if (k == 0) {
        if (!closeOpenInstance<M_ArchitectForm>())
            return std::nullopt;
        w = WindowRegistry::instance<M_ArchitectForm>(ctx);
    } else {
        if (!closeOpenInstance<M_ConnectCorpForm>())
            return std::nullopt;
        auto* partner = WindowRegistry::instance<M_ConnectCorpForm>(ctx);
        partner->PickCategory = k;
        w = partner;
    }
    w->PickMode = true;
    w->loadPickList();
    w->showSendButton();
    runModally(w);

    std::optional<PartyRow> row;
    if (ctx.masters.PickedContactSet) {
        const PickedContactRecord& p = ctx.masters.PickedContact;
        row = PartyRow{p.Company, p.PostCode + " " + p.Pref + p.Address2 + p.Address3, p.TelNo, p.ContactName};
    }
    ctx.masters.PickedContactSet = false;
    return row;
}

} // namespace masters
