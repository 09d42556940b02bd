#include "mainwindow/menuform.h"

#include "app/appcontext.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/photopage.h"
#include "mainwindow/schedulepage.h"
#include "platform/twips.h"

#include <QApplication>
#include <QTabWidget>

MenuForm::MenuForm(AppContext& context, QWidget* parent) : QMainWindow(parent), m_ctx(context)
{
    setObjectName("MenuForm");
    setWindowTitle(QStringLiteral("ミルテア"));
    setFixedSize(twips::toPixels(12675), twips::toPixels(6540));

    m_commands = new MenuCommands(context, this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("SSTab1");
    m_tabs->addTab(new QWidget, QStringLiteral("物件情報"));
    m_schedulePage = new SchedulePage(context);
    m_tabs->addTab(m_schedulePage, QStringLiteral("スケジュール"));
    m_photoPage = new PhotoPage(context);
    m_tabs->addTab(m_photoPage, QStringLiteral("写真フォルダ"));
    setCentralWidget(m_tabs);
}

void MenuForm::NewProject() {}
void MenuForm::SaveProject() {}
void MenuForm::DeleteProjects() {}
void MenuForm::AskSaveChanges() {}
void MenuForm::ExitApplication()
{
    qApp->quit();
}
void MenuForm::UserListView_Click() {}
