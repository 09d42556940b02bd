#include "mainwindow/menucommands.h"

#include "app/appcontext.h"
#include "mainwindow/menuform.h"

#include <QAction>
#include <QToolBar>

MenuCommands::MenuCommands(AppContext& context, MenuForm* form)
    : QObject(form), m_ctx(context), m_form(form)
{
    m_toolbar = new QToolBar(form);
    m_toolbar->setObjectName("Toolbar1");
    m_toolbar->setMovable(false);
    form->addToolBar(m_toolbar);
    addButton("NewVoucher", QStringLiteral("新しい物件を追加作成します。"));
    addButton("DelVoucher", QStringLiteral("現在表示されている物件を削除します。"));
    addButton("VoucherSave", QStringLiteral("現在表示物件の内容変更を更新します。"));
}

QAction* MenuCommands::addButton(const QString& key, const QString& toolTip)
{
    QAction* a = m_toolbar->addAction(key);
    a->setObjectName(key);
    a->setToolTip(toolTip);
    m_actions.insert(key, a);
    return a;
}

QAction* MenuCommands::action(const QString& key) const
{
    return m_actions.value(key);
}
