// The main window's project commands: new project, save of the pane fields, delete.
#include "mainwindow/menuform.h"

#include "app/appcontext.h"
#include "app/textroutines.h"
#include "app/common.h"
#include "platform/errorlog.h"
#include "forms/fieldwindow.h"
#include "forms/recordbinder.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/photopage.h"
#include "mainwindow/schedulepage.h"
#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/recordsave.h"
#include "platform/safefile.h"
#include "project/projectstore.h"
#include "project/projecttables.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <QTreeWidget>

namespace {

// Rows the project still has in GAIYOU (0 once deleted).
int rowsLeft(qint64 key)
{
    try {
        return int(db::Database("kakunin")
                       .selectOne("SELECT COUNT(*) AS n FROM GAIYOU WHERE B_ID = ?", {key})
                       ->num("n"));
    } catch (const db::DbError&) {
        return 1;
    }
}

} // namespace

QString MenuForm::PhotoFolderName(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QStringLiteral("PHOTOFLD%1%2%3%4")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.toString(QStringLiteral("H:mm:ss")).remove(':'));
}

// ---------------------------------------------------------------------------------------

void MenuForm::SaveProject()
{
    if (m_schedulePage->hasUnsavedChanges()) {
        if (!m_schedulePage->saveSchedule())
            return; // told by the schedule; the save button stays enabled
        if (!PaneChanged)
            if (QAction* save = saveAction())
                save->setEnabled(false);
    }
    if (PaneChanged)
        SaveMainFields();
}

bool MenuForm::SaveMainFields()
{
    if (LoadedIndex < 1 || m_loadedKey == 0)
        return false;
    const qint64 key = m_loadedKey;
    // A field is written when it was edited since the load and nobody else has changed it
    // meanwhile; another user's change stays and is named in a warning.
    db::SaveRequest request;
    request.table = QStringLiteral("GAIYOU");
    request.keyColumn = QStringLiteral("ID");
    request.key = key;
    request.values = m_paneBinder->collect();
    request.columns = forms::columnsOf(m_paneBinder->table());
    request.loaded = &m_ctx.project.LoadedPaneValues;
    request.alikeIsChange = true; // warned of even where both typed the same text
    db::SaveOutcome outcome;
    // The building count lives in the site row. A project without one keeps a count that
    // was not changed here; a changed count that cannot be stored fails the whole save.
    const int loadedCount = BuildingCountFromTou1(m_ctx.project.record.ShikichiRecord.text("Tou1"));
    bool siteMissing = false;
    try {
        db::Database kakunin(project::ProjectDatabase);
        kakunin.transaction([&] {
            outcome = db::writeRow(kakunin, request);
            if (outcome.status == db::SaveOutcome::NoRow)
                return;
            const int changed = kakunin.exec("UPDATE SHIKICHI SET Tou1 = ? WHERE B_ID = ?",
                                             {QString::number(buildingCount()), key});
            if (changed == 0 && buildingCount() != loadedCount) {
                siteMissing = true;
                throw db::DbError(QStringLiteral("SHIKICHI: no row with B_ID %1").arg(key),
                                  kakunin.path());
            }
        });
    } catch (const db::DbError& e) {
        if (siteMissing) {
            LogError(menuerr::FieldSave, e.logText());
            Prompt::message(this, QStringLiteral("物件データの一部が見つかりません。\n%1\n内容を登録できませんでした。")
                                      .arg(project::ProjectPartOf(QStringLiteral("SHIKICHI")).label),
                            msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
            return false;
        }
        LogError(menuerr::FieldSave, e.logText());
        Prompt::message(this, QStringLiteral("物件情報を登録できませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return false;
    }
    if (outcome.status == db::SaveOutcome::NoRow) {
        // the project was deleted meanwhile: nothing could be written
        LogError(menuerr::FieldSave, "GAIYOU: no row with ID " + QString::number(key));
        Prompt::message(this, QStringLiteral("物件が見つかりません。　内容を登録できませんでした。"),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return false;
    }
    // Told with what each such field holds now (the pane shows it once read again below),
    // where that is not what the user entered.
    QVariantMap stored;
    for (const db::SaveOutcome::Kept& k : outcome.keptValues)
        if (const db::Column* c = request.values.def()->column(k.column);
            !c || !db::sameStoredValue(*c, k.stored, request.values.get(k.column)))
            stored.insert(k.column, k.stored);
    forms::TellChangedMeanwhile(this, {&m_paneBinder->table()}, outcome.kept, stored);

    // The project held takes what was written and what another user's change kept, should
    // the read that follows fail.
    db::Record& held = m_ctx.project.record.GaiyouRecord;
    if (held.isValid()) {
        for (const QString& column : outcome.written)
            held.set(column, request.values.get(column));
        for (const db::SaveOutcome::Kept& k : outcome.keptValues)
            if (held.contains(k.column))
                held.set(k.column, k.stored);
    }
    if (m_ctx.project.record.ShikichiRecord.isValid())
        m_ctx.project.record.ShikichiRecord.set(QStringLiteral("Tou1"), QString::number(buildingCount()));
    if (QAction* save = saveAction())
        save->setEnabled(false);
    PaneChanged = false;
    // List the folder again and load the project afresh: the fields then show what is
    // stored, another user's values included.
    const bool wasBuilt = ListsBuilt;
    ListsBuilt = true;
    ShowFolderProjects(CurrentFolder, key);
    ListsBuilt = wasBuilt;
    if (QAction* save = saveAction())
        save->setEnabled(false);
    return true;
}

// ---------------------------------------------------------------------------------------

void MenuForm::NewProject()
{
    if (!AskSaveChanges())
        return; // the save failed and was told: nothing is created
    if (FolderEntries.isEmpty()) {
        Prompt::message(this, QStringLiteral("物件フォルダがありません。　先にフォルダを作成してください。"),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
        return;
    }

    // The photo folder: a name already taken (two projects in one second) gets a suffix.
    const QDir appFolder(AppFolder());
    const QString base = PhotoFolderName(QDateTime::currentDateTime());
    QString name = base;
    for (int n = 2; QFileInfo::exists(appFolder.filePath(name)); ++n)
        name = base + "_" + QString::number(n);
    QString cause;
    int madeError = 0;
    if (!SafeFile::makeFolder(appFolder.filePath(name), &cause, &madeError)) {
        LogError(menuerr::NewProject, cause);
        Prompt::message(this, QStringLiteral("写真フォルダを作成できませんでした。\n%1\n%2")
                                  .arg(QDir::toNativeSeparators(appFolder.filePath(name)),
                                       SafeFile::reasonText(madeError)),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return;
    }

    // The rows of every part, the first schedule line included, all or nothing.
    qint64 key = 0;
    try {
        db::Database kakunin(project::ProjectDatabase);
        ProjectRecord created;
        key = NewProjectRows(kakunin, created, CurrentFolder, name);
    } catch (const db::DbError& e) {
        appFolder.rmdir(name);
        LogError(menuerr::NewProject, e.logText());
        Prompt::message(this, QStringLiteral("新しい物件を作成できませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return;
    }

    SetPanesEnabled(true);
    ListsBuilt = true;
    ShowFolderProjects(CurrentFolder, key);
    ListsBuilt = false;
    if (m_loadedKey == key) {
        m_firstPaneField->setFocus(Qt::OtherFocusReason);
        m_firstPaneField->selectAll();
    }
    IsLoading = false;
}

// ---------------------------------------------------------------------------------------

QList<qint64> MenuForm::selectedProjectKeys() const
{
    QList<qint64> keys;
    for (int i = 0; i < m_projectList->topLevelItemCount(); ++i)
        if (m_projectList->topLevelItem(i)->isSelected() && i < UserListRows.size())
            keys << UserListRows[i].B_ID;
    return keys;
}

void MenuForm::DeleteProjects()
{
    const QList<qint64> keys = selectedProjectKeys();
    if (keys.isEmpty())
        return;
    if (AskYesNo(QStringLiteral("%1件の別件を削除します。　よろしいですか？").arg(keys.size()), this) != 0)
        return;
    if (AskYesNo(QStringLiteral("本当によろしいですか？"), this) != 0)
        return;
    // Unsaved edits of a project that stays are asked about before the lists change.
    const QSet<qint64> doomed(keys.begin(), keys.end());
    if (!doomed.contains(m_loadedKey) && !AskSaveChanges())
        return; // the save failed and was told: nothing is deleted

    BusyPointer busy;
    db::Database kakunin("kakunin");
    for (const qint64 key : keys) {
        QString photoFolder;
        try {
            kakunin.transaction([&] {
                if (const auto g = kakunin.selectOne("SELECT PHOTO_FLD FROM GAIYOU WHERE B_ID = ?", {key}))
                    photoFolder = g->text("PHOTO_FLD");
                DeleteProjectRows(kakunin, key);
            });
        } catch (const db::DbError& e) {
            LogError(menuerr::ProjectDelete, e.logText());
            Prompt::message(this, QStringLiteral("物件を削除できませんでした。\n%1").arg(e.message()),
                            msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
            break;
        }
        // The deleted project's photo folder goes when it holds nothing; a folder that is
        // missing or still holds files stays as it is.
        if (IsPlainFolderName(photoFolder))
            QDir(AppFolder()).rmdir(photoFolder);
    }
    if (doomed.contains(m_loadedKey) && rowsLeft(m_loadedKey) == 0) {
        // The shown project is gone: nothing of it stays current (no sheet may open it),
        // and its unsaved state goes with it.
        PaneChanged = false;
        m_loadedKey = 0;
        LoadedIndex = 0;
        if (QAction* save = saveAction())
            save->setEnabled(false);
        ClearProjectRecord(m_ctx.project);
        m_schedulePage->loadProject(0);
        m_photoPage->LoadPhotoList();
    }
    // Rebuild the lists with the folder shown before still shown.
    CurrentProjectRow = qMax(0, CurrentProjectRow);
    runGuarded(menuerr::ProjectDelete, [this] { rebuildLists(); });
}
