// Finding a project: by the applicant's telephone number, or through the customer search.
#include "mainwindow/menuform.h"

#include "app/appcontext.h"
#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "customers/usersrchform.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"

#include <QLineEdit>
#include <QTreeWidget>

// Returns 1 when a project matches, with its ID, folder and Kouji left in the customer search
// result; 0 when none matches; -1 when the database failed, which is logged and shown. Only the
// digits are compared, and the typed digits may sit anywhere in the stored number: "03-1234" gives
// "031234", which "(03)1234-5678" holds as "0312345678".
int MenuForm::SearchProjectByPhone(const QString& typed)
{
    const QString digits = DigitsOnly(typed);
    if (digits.isEmpty())
        return 0; // a text without digits matches nothing
    try {
        // The first project in table order whose number holds the digits.
        qint64 found = 0;
        db::Database kakunin("kakunin");
        // Returning true moves on to the next row; returning false stops at the first match, so
        // the lowest ID wins.
        kakunin.eachRow("SELECT ID, Tel4 FROM GAIYOU ORDER BY ID", {}, [&](const QVariantList& v) {
            if (!DigitsOnly(v[1].toString()).contains(digits))
                return true;
            found = v[0].toLongLong();
            return false;
        });
        if (found == 0)
            return 0;
        // The matched row is read again by its ID to get its folder and Kouji.
        const auto row = kakunin.selectOne("SELECT ID, FLD, Kouji FROM GAIYOU WHERE ID = ?", {found});
        if (!row)
            return 0; // deleted meanwhile
        CustomerSearchResultType& result = m_ctx.customers.CustomerSearchResult;
        result.ID = row->num("ID");
        result.folder = row->num("FLD");
        result.Name = row->text("Kouji");
        return 1;
    } catch (const db::DbError& e) {
        LogError(menuerr::PhoneSearch, e.logText());
        Prompt::message(this, QStringLiteral("電話番号で検索できませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return -1;
    }
    return 0;
}

void MenuForm::SrchBtn2_Click()
{
    if (m_telText->text().isEmpty())
        return;
    // Only a found project is selected; for -1 the failure has already been shown.
    if (SearchProjectByPhone(m_telText->text()) == 1) {
        const CustomerSearchResultType& result = m_ctx.customers.CustomerSearchResult;
        runGuarded(menuerr::PhoneSearch, [&] { SelectSearchedProject(result.ID); });
    }
}

void MenuForm::SelectSearchedProject(qint64 projectKey)
{
    CustomerSearchResultType& result = m_ctx.customers.CustomerSearchResult;
    // A negative folder counts as folder 0.
    if (result.folder < 0)
        result.folder = 0;
    bool known = false;
    for (const FolderEntry& f : FolderEntries)
        known = known || f.F_ID == result.folder;
    // The lists switch only to a folder that FolderEntries lists; otherwise the project is looked
    // for in the folder already shown.
    if (CurrentFolder != result.folder && known) {
        // Showing another folder relists: unsaved edits are asked about first.
        if (!AskSaveChanges())
            return;
        CurrentFolder = result.folder;
        selectFolderLine(CurrentFolder);
        ListsBuilt = true;
        ShowFolderProjects(CurrentFolder, projectKey);
        ListsBuilt = false;
        SetPanesEnabled(m_projectList->topLevelItemCount() > 0);
    }
    int row = rowOfKey(projectKey);
    // When the key is not listed, the first line whose first column equals the result's Name is
    // taken.
    if (row < 0) {
        for (int i = 0; i < m_projectList->topLevelItemCount(); ++i) {
            if (m_projectList->topLevelItem(i)->text(0) == result.Name) {
                row = i;
                break;
            }
        }
    }
    if (row < 0)
        return; // not on the list: the selection stays
    // A project that is already loaded is only selected, so its pane is not loaded again.
    if (UserListRows.value(row).B_ID == m_loadedKey && m_loadedKey != 0) {
        selectProjectLine(row);
        return; // already shown
    }
    loadProjectRow(row);
}

void MenuForm::SrchDataSet(const QString& name, const QString& mailAddress, int pending)
{
    m_ctx.customers.CustomerSearchResult.Name = name;
    m_ctx.customers.CustomerSearchResult.EMAIL1 = mailAddress;
    // Only a value of exactly 1 sets the flag.
    SearchPending = pending == 1;
}

void MenuForm::SrchBtn_Click()
{
    {
        // The block ends the search form before its result is used below.
        UserSrchForm search(m_ctx, this);
        WindowRegistry::runModal(&search);
    }
    if (m_ctx.customers.CustomerSearchResult.found != 0)
        runGuarded(menuerr::PhoneSearch, [this] { SelectSearchedProject(); });
}
