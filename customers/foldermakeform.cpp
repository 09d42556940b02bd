/*
 * A modal window that lists the folders of UserFolder or of KentikuNusiFlder, chosen by
 * FolderTableMode, and creates, renames and deletes them. m_rows mirrors the list items position
 * by position and is refilled by ReloadFolderRows. ShowSelectedFolder copies the current row into
 * the name box and records m_shownId and m_remembered, the name the box started from. Before
 * another folder is shown, a folder is created or the window closes, askAboutTypedName offers to
 * apply a changed name. Database failures are logged with a code and reported in a message box.
 */
#include "customers/foldermakeform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/pause.h"
#include "platform/errorlog.h"
#include "manual/helpform.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "forms/layouttable.h"
#include "platform/twips.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

namespace {

// Codes logged when a step of the window fails.
constexpr int deleteError = -104;
constexpr int renameError = -105;
constexpr int reloadError = -106;
constexpr int newError = -108;

// NewFolder inserts every new folder under this name.
const QString newFolderName = QStringLiteral("<新規>");

// Both the main Return key and the keypad Enter count.
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The window: the folders, the name box, the commands below them.
QList<forms::Frame> folderLayout()
{
    using namespace forms;
    // The positions use the same units as the window size set in the constructor with
    // twips::toPixels.
    return {{{}, {}, 0,
             {{slot("ListView1").at(165, 165, 2670, 4230)},
              {field("Text1").at(165, 4485, 2670, 330)},
              {button("NewBtn1", QStringLiteral("新規")).tipped(QStringLiteral("フォルダを新規に作成します。"))
                   .at(165, 4905, 840, 330),
               button("DelBtn1", QStringLiteral("削除")).tipped(QStringLiteral("選択されているフォルダを削除します。"))
                   .at(1095, 4905, 825, 330),
               button("EditBtn1", QStringLiteral("適用")).tipped(QStringLiteral("編集された内容を更新します。"))
                   .at(2010, 4905, 825, 330)},
              {button("HelpBtn", QStringLiteral("?")).tipped(QStringLiteral("HELPを参照できます")).at(165, 5325, 420, 360),
               button("CloseBtn", QStringLiteral("OK")).tipped(QStringLiteral("フォルダ作成を終了します。"))
                   .at(1635, 5325, 1200, 360)}}}};
}

} // namespace

FolderMakeForm::FolderMakeForm(AppContext& context, QWidget* parent)
    : QDialog(parent), m_ctx(context)
{
    setObjectName("FolderMakeForm");
    setWindowTitle(QStringLiteral("フォルダ作成"));
    setModal(true);
    setFixedSize(twips::toPixels(3000), twips::toPixels(5850));

    // The name box is a line box with the input method turned on.
    forms::LayoutBuilder layout({forms::line("Text1").imeOn()});
    // A one-column, single-selection, read-only list. Its item positions must match m_rows,
    // because every lookup goes by position.
    layout.provide("ListView1", [this] {
        m_list = new QTreeWidget(this);
        m_list->setRootIsDecorated(false);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setHeaderLabels({QStringLiteral("Name")});
        m_list->header()->setStretchLastSection(true);
        m_list->header()->setSectionsMovable(false);
        return m_list;
    });
    layout.build(folderLayout(), {this});
    m_name = layout.widgetAs<QLineEdit>("Text1");
    m_new = layout.widgetAs<QPushButton>("NewBtn1");
    m_del = layout.widgetAs<QPushButton>("DelBtn1");
    m_apply = layout.widgetAs<QPushButton>("EditBtn1");
    m_ok = layout.widgetAs<QPushButton>("CloseBtn");
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_help = layout.widgetAs<QPushButton>("HelpBtn");
    // Delete and apply stay off until ShowSelectedFolder shows a folder that can be changed, or
    // the name text changes.
    m_del->setEnabled(false);
    m_apply->setEnabled(false);

    // These filters let eventFilter take Escape and Enter in the list, the name box and the apply
    // button.
    m_list->installEventFilter(this);
    m_name->installEventFilter(this);
    m_apply->installEventFilter(this);

    // The clicked folder's ID is read before askAboutTypedName, because an applied rename reloads
    // the list and deletes every item, `item` included. Selecting by ID then finds the same folder
    // among the new rows.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int clicked = m_list->indexOfTopLevelItem(item);
        const qint64 wanted = clicked >= 0 && clicked < m_rows.size() ? m_rows[clicked].id : 0;
        if (!askAboutTypedName()) {
            selectFolder(m_shownId); // the name could not be applied: its folder stays shown
            return;
        }
        selectFolder(wanted); // an applied name lists the folders again
        ShowSelectedFolder();
    });
    // Every text change counts, including setText from ShowSelectedFolder; ShowSelectedFolder
    // turns apply off again afterwards.
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        m_edited = true;
        m_apply->setEnabled(true);
    });
    connect(m_new, &QPushButton::clicked, this, [this] { NewFolder(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { RenameFolder(); });
    connect(m_del, &QPushButton::clicked, this, [this] { DeleteFolder(); });
    // OK goes through accept and therefore through done, so the typed-name question comes first.
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_help, &QPushButton::clicked, this, [this] {
        ShowManualPage(m_ctx, QStringLiteral("\\MANUAL\\file01.html"), this);
        // Back from the manual: list the folders again, as on opening. Our own message
        // boxes do not count as leaving the window.
        activate();
    });
}

QString FolderMakeForm::folderTable() const
{
    // Mode 1 selects the project folder table, and any other value selects UserFolder. Every query
    // in the window takes its table name from here.
    return m_ctx.customers.FolderTableMode == 1 ? QStringLiteral("KentikuNusiFlder")
                                                : QStringLiteral("UserFolder");
}

bool FolderMakeForm::event(QEvent* event)
{
    // The dialog handles the event first; the first listing follows it.
    const bool handled = QDialog::event(event);
    // The folders are listed when the window first becomes active; the message boxes of the
    // window do not list them again when they close.
    if (event->type() == QEvent::WindowActivate && !m_opened) {
        m_opened = true;
        activate();
    }
    return handled;
}

bool FolderMakeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape in the list cancels through reject, which also reaches done and its question.
        // Enter in the list is swallowed.
        if (watched == m_list) {
            if (key->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
            if (isEnter(key))
                return true;
        } else if (watched == m_name && isEnter(key)) {
            // Enter in the name box moves the focus to apply only when there is something to
            // apply, and the key is consumed either way.
            if (m_apply->isEnabled())
                m_apply->setFocus();
            return true;
        } else if (watched == m_apply && isEnter(key)) {
            // The key is consumed, and the focus moves on to OK.
            m_ok->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FolderMakeForm::activate()
{
    // Help exists only for the project folders.
    m_help->setVisible(m_ctx.customers.FolderTableMode == 1);
    // A name typed but not applied stays (the help window closing activates us again).
    if (m_apply->isEnabled())
        return;
    // The reload selects the first folder, and ShowSelectedFolder then puts it in the box.
    ReloadFolderRows();
    ShowSelectedFolder();
}

void FolderMakeForm::fail(int code, const QString& what, const QString& cause, const QString& logCause)
{
    // The log keeps logCause when one is given, otherwise the cause the user sees.
    LogError(code, logCause.isEmpty() ? cause : logCause);
    Prompt::message(this, what + QStringLiteral("\n") + cause, msg::OkOnly | msg::Critical,
                    QStringLiteral("エラー"));
}

int FolderMakeForm::shownRow() const
{
    // Returns -1 when the folder the box shows is no longer among the rows, for example after it
    // was deleted.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == m_shownId)
            return i;
    return -1;
}

// An ID not found in m_rows leaves the current item as it is.
void FolderMakeForm::selectFolder(qint64 id)
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id) {
            m_list->setCurrentItem(m_list->topLevelItem(i));
            return;
        }
}

bool FolderMakeForm::askAboutTypedName()
{
    // Checked again after RenameFolder. A name counts as typed only if a row was shown, the box is
    // enabled, its text differs from m_remembered, and the shown folder is still listed.
    const auto typed = [this] {
        return m_rowShown && m_name->isEnabled() && m_name->text() != m_remembered && shownRow() >= 0;
    };
    if (!typed())
        return true;
    // When AskToRegisterEdits gives false, the caller goes on without applying the name.
    if (!AskToRegisterEdits(this))
        return true;
    RenameFolder();
    return !typed(); // a refused name is put back; a rename that failed keeps what was typed
}

void FolderMakeForm::done(int result)
{
    // Closing runs the close event, which ends here once more: asked once.
    if (!m_leaving && !askAboutTypedName())
        return; // told: the window stays with the typed name
    // The flag is restored rather than cleared, so a done reached inside QDialog::done skips the
    // question and a later close asks again.
    const bool leaving = m_leaving;
    m_leaving = true;
    QDialog::done(result);
    m_leaving = leaving;
}

int FolderMakeForm::selectedRow() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    // A current item that is not selected counts as no selection.
    if (!item || !item->isSelected())
        return -1;
    const int row = m_list->indexOfTopLevelItem(item);
    // indexOfTopLevelItem gives -1 for an unknown item; positions beyond m_rows are refused as
    // well.
    return row < m_rows.size() ? row : -1;
}

void FolderMakeForm::ReloadFolderRows()
{
    // The list and m_rows are emptied together so their positions stay aligned; after a database
    // failure both stay empty.
    m_list->clear();
    m_rows.clear();
    try {
        db::Database saledata("saledata");
        const QList<db::Row> rows =
            saledata.select(QStringLiteral("SELECT * FROM %1 ORDER BY F_ID, ID").arg(folderTable()));
        for (const db::Row& row : rows) {
            m_rows << FolderRow{row.num("ID"), row.num("F_ID"), row.text("Folder")};
            new QTreeWidgetItem(m_list, {row.text("Folder")});
        }
    } catch (const db::DbError& e) {
        fail(reloadError, QStringLiteral("フォルダを読み込めませんでした。"), e.message(), e.logText());
    }
    DropWaitingInput(this);
    // Making the first folder current lets ShowSelectedFolder show it after any reload.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void FolderMakeForm::ShowSelectedFolder()
{
    if (m_list->topLevelItemCount() == 0)
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    const FolderRow& folder = m_rows[row];
    m_name->setText(folder.name);
    m_remembered = folder.name;
    m_shownId = folder.id;
    // Only folders with F_ID 1 or above can be renamed or deleted; any other folder shows its name
    // in a disabled box.
    if (folder.fid >= 1) {
        m_del->setEnabled(true);
        m_name->setEnabled(true);
        m_name->selectAll();
        m_name->setFocus();
    } else {
        m_name->setEnabled(false);
        m_del->setEnabled(false);
    }
    m_rowShown = true;
    DropWaitingInput(this); // text typed meanwhile was meant for the row shown before
    // Reset here because the setText above raised textChanged, which set m_edited.
    m_edited = false;
    // Off again for the same reason: textChanged turned it on.
    m_apply->setEnabled(false);
}

void FolderMakeForm::NewFolder()
{
    if (!askAboutTypedName())
        return; // the typed name could not be applied: its folder stays shown
    qint64 newId = 0;
    try {
        db::Database saledata("saledata");
        // The number follows the highest one of this table as it is now.
        const auto top = saledata.selectOne(
            QStringLiteral("SELECT MAX(F_ID) AS TopId FROM %1").arg(folderTable()));
        // A negative or zero maximum is raised to 0, so the new F_ID is at least 1 and the folder
        // can be renamed and deleted. Example: highest F_ID 4 gives 5.
        const qint64 highest = top ? std::max<qint64>(top->num("TopId"), 0) : 0;
        // insert returns the new row's ID, which is used to find the folder after the reload.
        newId = saledata.insert(folderTable(), {{"F_ID", highest + 1}, {"Folder", newFolderName}});
    } catch (const db::DbError& e) {
        fail(newError, QStringLiteral("フォルダを作成できませんでした。"), e.message(), e.logText());
        return;
    }
    m_remembered = newFolderName;
    ReloadFolderRows();
    // If the new ID is not found, the first folder chosen by the reload stays current.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == newId) {
            m_list->setCurrentItem(m_list->topLevelItem(i));
            break;
        }
    }
    ShowSelectedFolder();
}

void FolderMakeForm::RenameFolder()
{
    // the folder whose name the box shows, whichever line the list has reached since
    const int row = shownRow();
    // The F_ID rule is the same one ShowSelectedFolder uses to enable the box.
    if (row < 0 || !m_rowShown || m_rows[row].fid < 1)
        return;
    const QString name = m_name->text();
    const qint64 id = m_rows[row].id;
    try {
        db::Database saledata("saledata");
        const QList<db::Row> rows =
            saledata.select(QStringLiteral("SELECT Folder FROM %1 ORDER BY ID").arg(folderTable()));
        // The renamed folder's own row is compared too, so its unchanged name counts as a
        // duplicate. An empty name never counts as one.
        for (const db::Row& r : rows) {
            const QString existing = r.text("Folder");
            if (!existing.isEmpty() && existing == name) {
                Prompt::message(this,
                                QStringLiteral("同じフォルダ名が存在します、名前を変えてください。"),
                                msg::OkOnly, QStringLiteral("エラー"));
                // Putting back m_remembered makes askAboutTypedName see no typed name, so its
                // caller goes on.
                m_name->setText(m_remembered);
                return;
            }
        }
        saledata.update(folderTable(), id, {{"Folder", name}});
        m_remembered = name;
    } catch (const db::DbError& e) {
        fail(renameError, QStringLiteral("フォルダ名を変更できませんでした。"), e.message(), e.logText());
        return;
    }
    m_apply->setEnabled(false);
    m_edited = false;
    // The rebuilt list has the first folder current, but ShowSelectedFolder is not called. The box
    // and m_shownId therefore still belong to the renamed folder.
    ReloadFolderRows();
    m_ok->setFocus();
}

void FolderMakeForm::DeleteFolder()
{
    // Delete acts on the selected row, whereas rename acts on the row the box shows.
    const int row = selectedRow();
    if (row < 0 || !m_rowShown || m_rows[row].fid < 1)
        return;
    // The delete goes ahead only when AskYesNo returns 0.
    if (AskYesNo(m_list->topLevelItem(row)->text(0)
                     + QStringLiteral("を削除します。　よろしいですか？"),
                 this)
        != 0)
        return;
    try {
        db::Database saledata("saledata");
        saledata.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(folderTable()),
                      {m_rows[row].id});
    } catch (const db::DbError& e) {
        fail(deleteError, QStringLiteral("フォルダを削除できませんでした。"), e.message(), e.logText());
        return;
    }
    m_del->setEnabled(false);
    m_edited = false;
    ReloadFolderRows();
    const int count = m_list->topLevelItemCount();
    if (count > 0) {
        // Example: deleting row 2 of three leaves two rows, and min(2, 1) selects the new last
        // row. Otherwise the folder that moved up into the deleted position is selected.
        m_list->setCurrentItem(m_list->topLevelItem(std::min(row, count - 1)));
        ShowSelectedFolder();
    }
}
