#pragma once
// The program's main window "ミルテア": folder and project lists with the project pane
// (page 0), the schedule (page 1) and the photo folder (page 2), the toolbar and menus.
//
// Its parts live in several files: menuform.cpp (frame, load, activation, position, exit),
// folderlists.cpp (the folder and project lists), projectpane.cpp (page 0's layout and the
// project's fields), projectcommands.cpp (new, save, delete), menucommands.* (toolbar, menus,
// dispatch), schedulepage.* and photopage.* (pages 1 and 2).
#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QGroupBox;
namespace forms {
class RecordBinder;
class StepBar;
class ListDrag;
}
namespace db {
class DbError;
class Row;
}
class MenuCommands;
class SchedulePage;
class PhotoPage;
struct AppContext;

// One line of the project list: the project's GAIYOU.ID and its key B_ID.
struct UserListEntry {
    qint64 ID = 0;
    qint64 B_ID = 0;
};

// One line of the folder list (KentikuNusiFlder).
struct FolderEntry {
    qint64 ID = 0;
    qint64 F_ID = 0;
    QString Folder;
};

// Error codes of the main window's handlers (written to the error log).
namespace menuerr {
constexpr int PaneLists = -195;
constexpr int PositionLoad = -196;
constexpr int PositionSave = -197;
constexpr int MoveProjects = -198;
constexpr int RelistAfterDrop = -199;
constexpr int NewProject = -200;
constexpr int ProjectLoad = -201;
constexpr int ProjectDelete = -202;
constexpr int PhoneSearch = -204;
constexpr int FieldSave = -208;
} // namespace menuerr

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
    void ExitApplication();
    // What the answer No to the save question does when the shown project is left: a move
    // to another project or folder gives the edits up; the output's reload keeps them in the
    // pane (and loads nothing).
    enum class OnNo { DropEdits, KeepEdits };
    // What a pick in the project list came to: the project loaded; nothing loaded (no line,
    // a save that failed, or the edits kept with KeepEdits); or the project could not be read
    // (told with its cause), the project shown before staying shown.
    enum class Pick { Loaded, NotLoaded, Unreadable };
    // The project list's click routine: asks about unsaved edits, then loads the project on
    // the current line.
    Pick UserListView_Click(OnNo onNo = OnNo::DropEdits);

    // --- lists ---
    QTreeWidget* folderList() const { return m_folderList; }
    QTreeWidget* projectList() const { return m_projectList; }
    // The rows behind the project list (this window's own: no other list refills them).
    const QList<UserListEntry>& userListRows() const { return UserListRows; }
    const QList<FolderEntry>& folderEntries() const { return FolderEntries; }
    qint64 currentFolder() const { return CurrentFolder; }
    // Key (B_ID) of the project whose fields the pane shows; 0 when none.
    qint64 loadedProjectKey() const { return m_loadedKey; }
    // Where no project is held because the one on the chosen line of the project list, or
    // the lists themselves, could not be read (another program held the database): what the
    // user was told then and what to do; "" otherwise.
    QString unreadProjectText() const;
    // Reads the folders again; returns how many there are.
    int LoadFolderList();
    // Lists the projects of a folder and loads the one at the remembered row (or, when
    // selectKey is given and listed, that project).
    void ShowFolderProjects(qint64 folderKey, qint64 selectKey = 0);
    // The folder list's click routine: asks to save, then lists the clicked folder.
    void ListView1_Click();
    // The folders may have changed (the folder window closed): asks to save unsaved edits,
    // then reads the folders again and lists the current folder (or the first) once more.
    void RebuildFolderLists();

    // --- the project pane ---
    // Asks to save unsaved edits (when there are any) before the shown project is left or
    // shown afresh: Yes saves, No gives the edits up. False only when a save was asked for
    // and failed: the project and its edits stay.
    bool AskSaveChanges();
    // The same question where No keeps the edits (the output's reload): true only when
    // nothing is unsaved any more.
    bool ConfirmLeaveProject();
    // Saves the eleven pane fields and the building count; false when it could not.
    bool SaveMainFields();
    void ClearPanes();
    void SetCustomerFieldsEnabled(bool enabled);
    void SetPanesEnabled(bool enabled);
    bool hasUnsavedChanges() const;
    int buildingCount() const;

    // --- moving and finding projects ---
    // Moves the projects of the selected project lines into the folder with key
    // folderKey (their GAIYOU.FLD) and lists the shown folder again.
    void DropProjectsOnFolder(qint64 folderKey);
    // The B_IDs of the selected project lines, in list order.
    QList<qint64> selectedProjectKeys() const;
    // The telephone search: the first project (table order) whose telephone number holds
    // the typed digits. 1 found (CustomerSearchResult filled), 0 none, -1 error.
    int SearchProjectByPhone(const QString& typed);
    // Shows the folder and loads the project of CustomerSearchResult: the project with
    // key projectKey when given, else the first line titled with its Name. A name that no
    // line carries leaves the selection as it is.
    void SelectSearchedProject(qint64 projectKey = 0);
    // Hands a search over to the next rebuild of the lists.
    void SrchDataSet(const QString& name, const QString& mailAddress, int pending);
    void SrchBtn_Click();
    void SrchBtn2_Click();

    // The photo folder name for a moment: PHOTOFLD + y M d without leading zeros + H mm ss.
    static QString PhotoFolderName(const QDateTime& when);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // frame (menuform.cpp)
    void buildPage0(QWidget* page);
    void LoadPaneLists();
    void LoadWindowPosition();
    void SaveWindowPosition();
    void FormActivate();
    bool closeOtherWindows();
    void runGuarded(int code, const std::function<void()>& work);
    void openingFault(int code, const QString& what, const db::DbError& fault);
    void tellOpeningFaults();
    void shutPanes();
    void activateLists();
    QAction* saveAction() const;
    QAction* deleteAction() const;

    // lists (folderlists.cpp)
    void buildLists();
    // The folder's projects as the list shows them (ID, B_ID, Kouji, Buken); throws
    // db::DbError.
    static QList<db::Row> folderProjectRows(qint64 folderKey);
    void ListFolderProjects(const QList<db::Row>& rows);
    Pick loadProjectRow(int row, OnNo onNo = OnNo::DropEdits);
    bool loadProjectAt(int row);
    void keepShownProject();
    void selectProjectLine(int row);
    int rowOfKey(qint64 key) const;
    void selectFolderLine(qint64 folderKey);
    void UserListView_DblClick();
    void restoreLoadedSelection();
    void closeCustomerMaster();
    void rebuildLists();

    // pane (projectpane.cpp): lays page 0 out and binds the project's fields
    void buildPane(QWidget* page);
    void fillPaneFromRecord();
    void paneEdited();
    void EnableSaveButton();
    void VScroll2_Change(int value);
    void ConnectPostcodeLookups();
    void lookupAddressFromPostcode(int mode);
    void PostcodeEnter();
    void PostBtn_Click();
    void AddrBtn_Click();
    // drag and drop (projectdrag.cpp)
    void setUpProjectDrag();
    bool projectListMouse(QEvent* event);

    AppContext& m_ctx;
    MenuCommands* m_commands = nullptr;
    QTabWidget* m_tabs = nullptr;
    SchedulePage* m_schedulePage = nullptr;
    PhotoPage* m_photoPage = nullptr;

    QTreeWidget* m_folderList = nullptr;  // ListView1
    QTreeWidget* m_projectList = nullptr; // UserListView
    QLineEdit* m_telText = nullptr;
    QPushButton* m_srchBtn2 = nullptr;
    QPushButton* m_srchBtn = nullptr;
    QGroupBox* m_frame3 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    forms::RecordBinder* m_paneBinder = nullptr; // the project's fields of the pane
    QLineEdit* m_firstPaneField = nullptr;
    QLineEdit* m_post6 = nullptr;
    QLineEdit* m_addr6 = nullptr;
    QPushButton* m_postBtn = nullptr;
    QPushButton* m_addrBtn = nullptr;
    forms::StepBar* m_vscroll2 = nullptr;
    QLabel* m_tousuLabel = nullptr;

    // window state
    bool IsLoading = true;
    bool PaneChanged = false;
    bool ListsBuilt = false;
    bool RebuildLists = true;
    bool FolderListPrimed = false;
    bool m_exiting = false;
    int ProjectColumnWidths[2] = {0, 0};
    QList<FolderEntry> FolderEntries;
    QList<UserListEntry> UserListRows;
    qint64 CurrentFolder = 0;
    qint64 m_listedFolder = -1;  // the folder whose projects the list shows
    int FolderListIndex = 0;     // folder-list line (from 1) of the last folder click
    int CurrentProjectRow = 0;   // index into UserListRows of the project to load
    int LoadedIndex = 0;         // project-list line (from 1) of the loaded project
    qint64 m_loadedKey = 0;      // key of the loaded project (what a save writes to)
    Qt::MouseButton DragButton = Qt::NoButton;
    std::shared_ptr<forms::ListDrag> m_drag; // projects dragged onto the folder list
    bool SearchPending = false;
    // What the window's build could not read (the lists, the position) and why, told once
    // the window shows.
    QStringList m_openingWhat;
    QStringList m_openingCauses;
    // The project on the chosen line whose load failed with none held (0: the lists could
    // not be read), and what was told; "" where neither.
    qint64 m_unreadKey = 0;
    QString m_unreadText;
    bool m_panesShut = false; // shut by a fault that left no project in them
};
