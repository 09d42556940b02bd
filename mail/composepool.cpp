#include "mail/composepool.h"

#include "app/appcontext.h"
#include "mail/writeform.h"

#include <QApplication>

int FreeComposeSlot(AppContext& ctx)
{
    auto& pool = ctx.mail.ComposeWindows;
    if (pool.isEmpty())
        pool.append(QPointer<WriteForm>()); // element 0 is never used
    pool.append(QPointer<WriteForm>());
    return int(pool.size()) - 1;
}

WriteForm* OpenComposeWindow(AppContext& ctx, const QString& caption, const QString& subject,
                             const QString& body)
{
    const int k = FreeComposeSlot(ctx);
    auto& pool = ctx.mail.ComposeWindows;
    if (!pool[k])
        pool[k] = new WriteForm(ctx);
    WriteForm* w = pool[k].data();
    // Only stored: the window takes them when it loads.
    w->PopSubBody(subject, body);
    ctx.mail.ComposeCaption = caption;
    // A window shown beside an open modal window could not be used until that closes:
    // it is made modal itself then.
    if (QApplication::activeModalWidget())
        w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

WriteForm* ComposeMailTo(AppContext& ctx, const QString& address)
{
    MailState& mail = ctx.mail;
    mail.ComposeAddress = address;
    mail.ComposeMode = 0;
    mail.ComposeMailText.clear();
    mail.ComposeFromAddress.clear();
    return OpenComposeWindow(ctx, QStringLiteral("メッセージ作成"), QString(), QString());
}
