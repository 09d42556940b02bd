#pragma once
// The main window's toolbar (Toolbar1), its output drop-down and the menu bar, and what each
// entry opens.
#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QToolBar;
class MenuForm;
struct AppContext;

class MenuCommands : public QObject {
    Q_OBJECT
public:
    MenuCommands(AppContext& context, MenuForm* form);

    // The toolbar button or menu item with the given key ("VoucherSave", "mnEnd", ...).
    QAction* action(const QString& key) const;
    QToolBar* toolbar() const { return m_toolbar; }

private:
    QAction* addButton(const QString& key, const QString& toolTip);

    AppContext& m_ctx;
    MenuForm* m_form;
    QToolBar* m_toolbar = nullptr;
    QHash<QString, QAction*> m_actions;
};
