#pragma once
// The main window's toolbar (Toolbar1), its output drop-down and the menu bar, and what each
// entry opens: the project routines, the sheets of the current project, the masters, the
// mail, label and option windows, the calculator, the manual and the version box, and the
// application workbook output in its twelve kinds plus the sick-house workbook.
#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QWidget;
class MenuForm;
struct AppContext;

// Error-log code of a fault that reached the toolbar or the menus from the window or routine
// they started.
constexpr int MenuCommandError = -310;

class MenuCommands : public QObject {
    Q_OBJECT
public:
    MenuCommands(AppContext& context, MenuForm* form);

    // The toolbar button, menu or menu item with the given key ("VoucherSave", "mnEnd",
    // "mnInput", "SP5", ...).
    QAction* action(const QString& key) const;
    // An entry of the output drop-down of SalesMake ("mnKakunin" ... "mnShikku", "SP1").
    QAction* outputEntry(const QString& key) const;
    QToolBar* toolbar() const { return m_toolbar; }
    QMenu* outputMenu() const { return m_outputMenu; }

    // --- handlers ---
    void Toolbar1_ButtonClick(const QString& key);
    // An entry of the output drop-down, by its text.
    void Toolbar1_ButtonMenuClick(const QString& text);
    // The Click handler of a menu item, by the item's name.
    void MenuItemClick(const QString& item);

    // True when a project is loaded; otherwise tells the user so.
    bool ConfirmProjectExists();
    // Reloads the shown project from the database, then outputs the application workbook
    // with the sheet of the given kind (0 確認申請 ... 11 記録).
    void OutputApplicationWorkbook(int kind);
    // The manual page of the main window's current page, in the viewer.
    void ShowTabHelp();

    // The sick-house chooser's answer: "" a new workbook, a path, or "NG" (cancelled).
    QString SickHouseFilePath() const { return m_sickHouseFilePath; }
    void setSickHouseFilePath(const QString& path) { m_sickHouseFilePath = path; }

    // The web page of questions and answers (the hidden item TarnQA).
    static QString questionsUrl();

    // --- seams: what the output entries call (the workbook output by default) ---
    using OutputCall = std::function<void(AppContext&, int kind, QWidget* parent)>;
    void setOutputCall(OutputCall call);
    using SickHouseCall = std::function<void(AppContext&, const QString& path, QWidget* parent)>;
    void setSickHouseCall(SickHouseCall call);

private:
    void buildToolbar();
    void buildOutputMenu();
    void buildMenuBar();
    void addButton(const QString& key, const QString& toolTip, const QString& glyph,
                   const QColor& colour);
    QAction* addMenuItem(QMenu* menu, const QString& key, const QString& caption,
                         bool visible = true);

    // Runs what an entry starts; a fault that reaches here is logged and told, and the
    // program goes on.
    void guarded(const std::function<void()>& work);
    void openSickHouseWorkbook();
    void openFloorSheet();
    template <class W>
    void showSheet();

    AppContext& m_ctx;
    MenuForm* m_form;
    QToolBar* m_toolbar = nullptr;
    QMenu* m_outputMenu = nullptr;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QAction*> m_outputEntries;
    QHash<QString, std::function<void()>> m_menuHandlers;
    QString m_sickHouseFilePath;
    OutputCall m_outputCall;
    SickHouseCall m_sickHouseCall;
};
