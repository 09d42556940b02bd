#pragma once
// The program's main window "ミルテア": folder and project lists with the project pane
// (page 0), the schedule (page 1) and the photo folder (page 2), the toolbar and menus.
//
// Its parts live in several files: menuform.cpp (frame, load, activation, position, exit),
// the lists, pane and project routines beside it, menucommands.* (toolbar, menus, dispatch),
// schedulepage.* and photopage.* (pages 1 and 2).
#include <QMainWindow>

class QAction;
class QTabWidget;
class MenuCommands;
class SchedulePage;
class PhotoPage;
struct AppContext;

class MenuForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MenuForm(AppContext& context, QWidget* parent = nullptr);

    AppContext& context() { return m_ctx; }
    MenuCommands* commands() const { return m_commands; }
    SchedulePage* schedulePage() const { return m_schedulePage; }
    PhotoPage* photoPage() const { return m_photoPage; }
    QTabWidget* tabs() const { return m_tabs; }

    // --- project routines the toolbar and menus run ---
    void NewProject();
    void SaveProject();
    void DeleteProjects();
    void AskSaveChanges();
    void ExitApplication();
    // The project list's click routine: loads the project on the current line.
    void UserListView_Click();

private:
    AppContext& m_ctx;
    MenuCommands* m_commands = nullptr;
    QTabWidget* m_tabs = nullptr;
    SchedulePage* m_schedulePage = nullptr;
    PhotoPage* m_photoPage = nullptr;
};
