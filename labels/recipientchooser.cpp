/*
 * Lists candidate recipients from one chosen source and moves the selected ones into the chosen
 * list held in m_lists. The sources are every customer plus the offices and partners, one customer
 * folder, the offices, or the partners, read from the saledata and masterdata databases.
 * addCandidates keeps the candidate tree and DmCandidates index for index, so a selected tree row
 * is looked up in DmCandidates by its position. Chosen recipients are told apart by source table
 * and ID, so each is added once. The condition search and the phone search both leave their hit in
 * the context's CustomerSearchResult, and SelectFoundCustomer relists and selects from it; the row
 * numbers that selectOnly and the remembered-row fields take count from 1.
 */
#include "labels/recipientchooser.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/pause.h"
#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "customers/customerlist.h"
#include "customers/usersrchform.h"
#include "forms/listhelpers.h"
#include "platform/database.h"
#include "forms/layouttable.h"
#include "platform/twips.h"

#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>

#include <cmath>

using dmchooser::Recipient;

namespace {

// A flat, read-only list with the given headings; `several` picks extended selection over single.
// The last section is left unstretched so the constructor can set every column width first and
// only then turn stretching on.
QTreeWidget* reportList(QWidget* parent, const char* name, const QStringList& columns, bool several)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(several ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list->setHeaderLabels(columns);
    list->header()->setStretchLastSection(false);
    return list;
}

// The telephone search box (no table stands behind it).
const forms::FieldTable searchBoxes{forms::line("TelText")};

// The window: the sources, the candidates and the chosen recipients side by side, the
// searches above the chosen ones, the commands below.
QList<forms::Frame> chooserLayout()
{
    using namespace forms;
    // The three lists are placed into the named slots by the widgets given to
    // LayoutBuilder::provide. The positions and sizes passed to at() use the same twip units as
    // the dialog's fixed 10170 by 6720 size.
    return {{{}, {}, 0,
             {{slot("ListView1").at(0, 0, 2055, 6135), slot("UserListView").at(2040, 0, 4335, 6135),
               slot("ListView2").at(6480, 720, 3615, 5415)},
              {fixed(QStringLiteral("電話番号で検索：")).named("Label15").at(6480, 120, 1455, 255),
               field("TelText").at(7800, 120, 1695, 270),
               button("SrchBtn2", QStringLiteral("実行"))
                   .tipped(QStringLiteral("電話番号で顧客名を検索できます。"))
                   .at(9480, 120, 615, 255)},
              {button("SrchBtn", QStringLiteral("条件検索"))
                   .tipped(QStringLiteral("探したい顧客名を条件付で検索できます。"))
                   .at(9000, 480, 1095, 255)},
              {button("AllClear", QStringLiteral("全解除"))
                   .tipped(QStringLiteral("アクティブになっている顧客名を解除します。"))
                   .at(4320, 6240, 855, 375),
               button("AllPop", QStringLiteral("全選択")).tipped(QStringLiteral("全顧客名をアクティブにします。"))
                   .at(5280, 6240, 855, 375),
               button("Command1", QStringLiteral(">>"))
                   .tipped(QStringLiteral("アクティブになっている顧客名を選択します。"))
                   .at(6240, 6240, 495, 375),
               button("DelBtn", QStringLiteral("指定顧客取り消し"))
                   .tipped(QStringLiteral("選択一覧内のアクティブ顧客名を取り消します。"))
                   .at(7200, 6240, 1575, 375),
               button("CloseBtn", QStringLiteral("OK"))
                   .tipped(QStringLiteral("選択されている顧客名を転送し終了します。"))
                   .at(9120, 6240, 975, 375)}}}};
}

// The identity of a recipient: its table and its ID there.
using Identity = QPair<int, qint64>;
// The source goes into the key, so the same ID in the customer, office and partner tables gives
// three different recipients. Command1_Click keeps these pairs in a QSet to skip recipients
// already chosen.
Identity identity(const Recipient& r)
{
    return {int(r.source), r.ID};
}

// A text column as a user sees it: Null reads as "".
QString text(const db::Row& row, const char* column)
{
    return row.text(QLatin1String(column));
}

// A master table of masterdata whose entries are listed as recipients, and its columns.
struct MasterColumns {
    const char* table;
    Recipient::Source source;
    // Column names of the table, read into Post, Addr1 to Addr3, Name1 and EMail; listOffices and
    // listPartners pass different names for the same fields.
    const char *post, *addr1, *addr2, *addr3, *name, *mail;
};

// The master's entries as candidates, each with its line (name, address, mail). False when
// the table could not be read (logged).
bool masterCandidates(const MasterColumns& m, QList<Recipient>& candidates, QList<QStringList>& lines)
{
    // Nothing is appended unless the whole select succeeds, so on a DbError the caller receives
    // false and adds no rows at all.
    QList<db::Row> rows;
    try {
        rows = db::Database(QStringLiteral("masterdata"))
                   .select(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(m.table)));
    } catch (const db::DbError& e) {
        LogError(dmchooser::ListingFault, e.logText());
        return false;
    }
    for (const db::Row& row : rows) {
        Recipient r;
        r.source = m.source;
        r.ID = row.num("ID");
        r.Key = r.ID;
        r.Post = text(row, m.post);
        r.Addr1 = text(row, m.addr1);
        r.Addr2 = text(row, m.addr2);
        r.Addr3 = text(row, m.addr3);
        r.Name1 = text(row, m.name);
        r.EMail = text(row, m.mail);
        candidates << r;
        // Unlike customer rows, the shown address joins all three address parts into one column.
        lines << QStringList{r.Name1, r.Addr1 + r.Addr2 + r.Addr3, r.EMail};
    }
    return true;
}

} // namespace

namespace dmchooser {

// The result of exec() is not looked at, so `done` gets the lists however the dialog was closed.
// An empty `done` is simply not called.
void ChooseDmRecipients(AppContext& ctx, QWidget* parent, const Lists& lists, const Done& done)
{
    DMUserForm chooser(ctx, lists, parent);
    chooser.exec();
    if (done)
        done(chooser.lists());
}

} // namespace dmchooser

DMUserForm::DMUserForm(AppContext& context, const dmchooser::Lists& lists, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_lists(lists)
{
    setObjectName("DMUserForm");
    setWindowTitle(QStringLiteral("DM印刷用顧客選択"));
    setModal(true);
    // The fixed twip size is turned into pixels, since the layout's places are given in twips.
    setFixedSize(twips::toPixels(10170), twips::toPixels(6720));
    setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9)); // the form's font, which its places are measured for

    const QStringList columns{QStringLiteral("姓名"), QStringLiteral("都道府県"), QStringLiteral("メールアドレス")};
    // searchBoxes supplies the TelText field. The three lists have to be provided before build()
    // so that their slots are filled.
    forms::LayoutBuilder layout(searchBoxes);
    layout.provide("ListView1", m_sourceList = reportList(this, "ListView1", {QStringLiteral("フォルダ")}, false));
    layout.provide("UserListView", m_candidateList = reportList(this, "UserListView", columns, true));
    layout.provide("ListView2", m_chosenList = reportList(this, "ListView2", columns, true));
    layout.build(chooserLayout(), {this});
    m_tel = layout.widgetAs<QLineEdit>("TelText");
    auto* telSearch = layout.widgetAs<QPushButton>("SrchBtn2");
    auto* search = layout.widgetAs<QPushButton>("SrchBtn");
    auto* none = layout.widgetAs<QPushButton>("AllClear");
    auto* all = layout.widgetAs<QPushButton>("AllPop");
    auto* add = layout.widgetAs<QPushButton>("Command1");
    // The ">>" button gets the form's face and size, only bold.
    QFont addFont(QStringLiteral("ＭＳ Ｐゴシック"));
    addFont.setPointSize(9);
    addFont.setBold(true);
    add->setFont(addFont);
    auto* remove = layout.widgetAs<QPushButton>("DelBtn");
    auto* ok = layout.widgetAs<QPushButton>("CloseBtn");

    // Column widths: a third of the candidate list's width for the name and the prefecture,
    // narrower where the list's room (a vertical scroll bar counted) would not leave the mail
    // column its heading; the mail column takes the room left.
    const int third = twips::toPixels(std::nearbyint(4335.0 / 3));
    for (QTreeWidget* list : {m_candidateList, m_chosenList}) {
        const int room = list->width() - 2 * list->frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        const int mail = list->header()->sectionSizeHint(2);
        const int shared = qMin(third, (room - mail) / 2);
        list->setColumnWidth(0, shared);
        list->setColumnWidth(1, shared);
        list->setColumnWidth(2, qMax(mail, room - 2 * shared));
        // Stretching is switched on only after the widths are set, so the mail column then takes
        // whatever width is left over.
        list->header()->setStretchLastSection(true);
    }
    m_sourceList->setColumnWidth(0, third);

    // The clicked row indexes m_sources, because LoadCustomerFolders adds the items in the same
    // order as the rows; a row outside m_sources is ignored.
    connect(m_sourceList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int row = m_sourceList->indexOfTopLevelItem(item);
        if (row < 0 || row >= m_sources.size())
            return;
        m_listedFolder = m_sources[row].F_ID;
        ListCustomersInFolder(m_listedFolder);
    });
    // Remembers the selected candidate row so that SelectFoundCustomer can deselect it later; a
    // result of 0 is not stored.
    connect(m_candidateList, &QTreeWidget::itemClicked, this, [this] {
        if (const int row = ListSelectedIndex(m_candidateList))
            m_lastCandidateRow = row;
    });
    connect(m_candidateList, &QTreeWidget::itemDoubleClicked, this, [this] { Command1_Click(); });
    connect(m_chosenList, &QTreeWidget::itemClicked, this, [this] { ListView2_Click(); });
    connect(add, &QPushButton::clicked, this, &DMUserForm::Command1_Click);
    connect(all, &QPushButton::clicked, this, &DMUserForm::AllPop_Click);
    connect(none, &QPushButton::clicked, this, &DMUserForm::AllClear_Click);
    connect(remove, &QPushButton::clicked, this, &DMUserForm::DelBtn_Click);
    connect(search, &QPushButton::clicked, this, &DMUserForm::SrchBtn_Click);
    connect(telSearch, &QPushButton::clicked, this, &DMUserForm::SrchBtn2_Click);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Lets the filter turn Return or Enter in the phone box into the phone search.
    m_tel->installEventFilter(this);

    // The load: the sources, the recipients chosen at earlier openings.
    LoadCustomerFolders();
    // At construction only the chosen recipients are shown; the candidates stay empty until the
    // first showEvent lists them.
    ShowChosenRecipients();
    ListView2_Click();
    m_lastCandidateRow = 1;
}

// Runs only the first time the dialog is shown. The queued call lets show() return and the window
// appear before the full listing is read.
void DMUserForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    // Once the window stands on the screen, the first activation lists every entry.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // m_sources always starts with the "全表示" row (F_ID -1), so this lists every customer,
            // office and partner; row 1 of the source list is that entry.
            m_listedFolder = m_sources.value(0).F_ID;
            ListCustomersInFolder(m_listedFolder);
            selectOnly(m_sourceList, 1);
            ListView2_Click();
        },
        Qt::QueuedConnection);
}

// The key press is consumed here, so Return in the phone box runs the search and goes no further
// through the dialog's own key handling.
bool DMUserForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tel && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            SrchBtn2_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// `row` counts from 1. A row with no item, 0 included, leaves the list's selection as it was.
void DMUserForm::selectOnly(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row - 1);
    if (!item)
        return;
    list->clearSelection();
    list->setCurrentItem(item);
    item->setSelected(true);
}

// ---------------------------------------------------------------------------------------
// Sources and listings

void DMUserForm::LoadCustomerFolders()
{
    // Entry 0 is always "全表示" (F_ID -1), and "業者" (-2) and "取引先" (-3) are always added at the end,
    // even when reading the folders fails. These F_IDs are the special cases that
    // ListCustomersInFolder checks.
    m_sources.clear();
    m_sourceList->clear();
    m_sources << SourceRow{-1, -1, QStringLiteral("全表示")};
    try {
        for (const customers::FolderRow& f : customers::LoadCustomerFolders())
            m_sources << SourceRow{f.ID, f.F_ID, f.Folder};
    } catch (const db::DbError& e) {
        LogError(dmchooser::SourceFault, e.logText());
    }
    // the offices and the partners are there with or without customer folders
    m_sources << SourceRow{-2, -2, QStringLiteral("業者")} << SourceRow{-3, -3, QStringLiteral("取引先")};
    QList<QTreeWidgetItem*> items;
    for (const SourceRow& s : m_sources)
        items << new QTreeWidgetItem(QStringList{s.Folder});
    m_sourceList->addTopLevelItems(items);
}

// Clears both the candidate rows and DmCandidates first, so the two lists start in step. For an
// ordinary folder there is one query per folder-slot column, so a customer that matches in several
// slots is listed once for each.
void DMUserForm::ListCustomersInFolder(qint64 folder)
{
    m_lists.DmCandidates.clear();
    m_candidateList->clear();
    if (folder == -1) {
        addCustomers(QString(), -1);
        listOffices();
        listPartners();
    } else if (folder == -2) {
        listOffices();
    } else if (folder == -3) {
        listPartners();
    } else {
        for (const QString& slot : customers::FolderSlotColumns())
            addCustomers(slot, folder);
    }
    DropWaitingInput(this); // a click on the candidates as they were goes nowhere
    // After any listing, the first candidate row is the only one selected.
    selectOnly(m_candidateList, 1);
}

// Appends candidates with their rows: the list and DmCandidates stay row for row.
void DMUserForm::addCandidates(const QList<Recipient>& candidates, const QList<QStringList>& rows)
{
    // Callers build candidates and rows together, one per database row, so both lists grow by the
    // same count.
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QStringList& row : rows)
        items << new QTreeWidgetItem(row);
    m_candidateList->addTopLevelItems(items);
    m_lists.DmCandidates += candidates;
}

void DMUserForm::addCustomers(const QString& slot, qint64 folder)
{
    QList<db::Row> rows;
    try {
        db::Database saledata(QStringLiteral("saledata"));
        // The slot column name is spliced into the SQL text, while the folder is bound as a
        // parameter. An empty slot reads the whole table.
        rows = slot.isEmpty() ? saledata.select(QStringLiteral("SELECT * FROM UserMaster ORDER BY ID"))
                              : saledata.select(QStringLiteral("SELECT * FROM UserMaster WHERE %1 = ? ORDER BY ID").arg(slot),
                                                {folder});
    } catch (const db::DbError& e) {
        LogError(dmchooser::ListingFault, e.logText());
        return;
    }
    QList<Recipient> candidates;
    QList<QStringList> lines;
    candidates.reserve(rows.size());
    lines.reserve(rows.size());
    for (const db::Row& row : rows) {
        Recipient r;
        r.source = Recipient::Source::Customer;
        r.ID = row.num("ID");
        r.Key = r.ID;
        // FolderNo is the folder that was listed, -1 for the all-entries listing.
        r.FolderNo = folder;
        r.Post = text(row, "Post1");
        r.Addr1 = text(row, "ADR11");
        r.Addr2 = text(row, "ADR12");
        r.Addr3 = text(row, "ADR13");
        r.Corp = text(row, "Corp1");
        // Name1 falls back to the Name column when it is empty; the list row still shows Name.
        r.Name1 = text(row, "Name1").isEmpty() ? text(row, "Name") : text(row, "Name1");
        r.Name2 = text(row, "Name2");
        r.EMail = text(row, "EMAIL1");
        candidates << r;
        // The address column shows Addr1, or Addr2 when Addr1 is empty.
        lines << QStringList{text(row, "Name"), r.Addr1.isEmpty() ? r.Addr2 : r.Addr1, r.EMail};
    }
    addCandidates(candidates, lines);
}

void DMUserForm::listOffices()
{
    QList<Recipient> candidates;
    QList<QStringList> lines;
    if (masterCandidates({"Architect", Recipient::Source::Office, "C_POST1", "C_ADDR1", "C_ADDR2", "C_ADDR3",
                          "C_NAME", "C_E_MAIL"},
                         candidates, lines))
        addCandidates(candidates, lines);
}

void DMUserForm::listPartners()
{
    QList<Recipient> candidates;
    QList<QStringList> lines;
    if (masterCandidates({"ConnectCorp", Recipient::Source::Partner, "POST", "Addr1", "Addr2", "Addr3", "Name",
                          "E_MAIL"},
                         candidates, lines))
        addCandidates(candidates, lines);
}

// ---------------------------------------------------------------------------------------
// Adding and removing

void DMUserForm::Command1_Click()
{
    // The set also takes in recipients added during this click, so two selected rows for the same
    // customer (one from each of two slots) add it only once.
    QSet<Identity> chosen;
    chosen.reserve(m_lists.DmChosen.size());
    for (const Recipient& r : m_lists.DmChosen)
        chosen.insert(identity(r));
    const int rows = m_candidateList->topLevelItemCount();
    // Bounded by both counts, in case the tree and DmCandidates differ in length.
    for (int i = 0; i < rows && i < m_lists.DmCandidates.size(); ++i) {
        if (!m_candidateList->topLevelItem(i)->isSelected())
            continue;
        const Recipient& c = m_lists.DmCandidates.at(i);
        if (c.Name1.isEmpty() || c.Addr2.isEmpty())
            continue; // no name or no address to print: passed over silently
        if (chosen.contains(identity(c)))
            continue;
        // Only the chosen copy has its postcode and addresses passed through FormatPostcode and
        // ToNarrow; the candidate stays as it was read.
        Recipient r = c;
        r.Post = FormatPostcode(c.Post);
        r.Addr1 = ToNarrow(c.Addr1);
        r.Addr2 = ToNarrow(c.Addr2);
        r.Addr3 = ToNarrow(c.Addr3);
        m_lists.DmChosen << r;
        chosen.insert(identity(r));
    }
    // Rebuilding the chosen list selects its first row, and ListView2_Click then records that row.
    ShowChosenRecipients();
    ListView2_Click();
}

void DMUserForm::ShowChosenRecipients()
{
    m_chosenList->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(m_lists.DmChosen.size());
    for (const Recipient& r : m_lists.DmChosen)
        items << new QTreeWidgetItem(QStringList{r.Name1 + r.Name2, r.Addr1.isEmpty() ? r.Addr2 : r.Addr1, r.EMail});
    m_chosenList->addTopLevelItems(items);
    selectOnly(m_chosenList, 1);
}

void DMUserForm::ListView2_Click()
{
    // Records the selected chosen row and its offset from the view's top, for DelBtn_Click. For
    // example, with a row height of 20 and an item top of 40, row 7 gives 7 - 2 - 1 = 4. A height
    // of 0 gives 0.
    const int s = ListSelectedIndex(m_chosenList);
    if (s <= 0 || !m_chosenList->topLevelItem(s - 1)->isSelected())
        return;
    m_chosenSelRow = s;
    const double height = ListItemHeight(m_chosenList, s);
    m_chosenTopOffset = height > 0 ? s - int(std::floor(ListItemTop(m_chosenList, s) / height)) - 1 : 0;
}

// Keeps the unselected recipients in their order, rebuilds the list, scrolls by the offset that
// ListView2_Click saved, and reselects the remembered row, capped at the new count. For example,
// row 5 of 5 remembered and 2 deleted leaves row 3 selected.
void DMUserForm::DelBtn_Click()
{
    QList<Recipient> kept;
    for (int i = 0; i < m_chosenList->topLevelItemCount() && i < m_lists.DmChosen.size(); ++i)
        if (!m_chosenList->topLevelItem(i)->isSelected())
            kept << m_lists.DmChosen.at(i);
    m_lists.DmChosen = kept;
    ShowChosenRecipients();
    const int rows = m_chosenList->topLevelItemCount();
    // With no rows left there is nothing to scroll or select, and the remembered row is kept as it
    // was.
    if (rows == 0)
        return;
    ScrollListViewLines(m_chosenList, ListSelectedIndex(m_chosenList), m_chosenTopOffset);
    m_chosenSelRow = std::min(m_chosenSelRow, rows);
    selectOnly(m_chosenList, m_chosenSelRow);
}

void DMUserForm::AllPop_Click()
{
    m_candidateList->selectAll();
}

void DMUserForm::AllClear_Click()
{
    m_candidateList->clearSelection();
}

// ---------------------------------------------------------------------------------------
// Searches

void DMUserForm::SrchBtn_Click()
{
    UserSrchForm search(m_ctx, this);
    search.exec();
    // UserSrchForm is given the context; its result is read from the same CustomerSearchResult
    // that the phone search fills.
    if (m_ctx.customers.CustomerSearchResult.found == 1)
        SelectFoundCustomer();
}

void DMUserForm::SrchBtn2_Click()
{
    // Nothing is searched on an empty box. SrchBtn2_Click acts only on a result of 1, so both "not
    // found" and a failure leave the lists alone.
    if (m_tel->text().isEmpty())
        return;
    if (SearchCustomersByPhone(m_tel->text()) == 1)
        SelectFoundCustomer();
}

int DMUserForm::SearchCustomersByPhone(const QString& typed)
{
    // Only digits are compared, on both sides. For example, "03-1234" becomes "031234" and matches
    // a Tel1 of "03(1234)5678" by its start. The first match in ID order wins.
    const QString digits = DigitsOnly(typed);
    if (digits.isEmpty())
        return 0; // no digit: nothing to find
    try {
        const QList<db::Row> rows =
            db::Database(QStringLiteral("saledata")).select(QStringLiteral("SELECT * FROM UserMaster ORDER BY ID"));
        for (const db::Row& row : rows) {
            if (!DigitsOnly(row.text("Tel1")).startsWith(digits))
                continue;
            CustomerSearchResultType& result = m_ctx.customers.CustomerSearchResult;
            result.ID = row.num("ID");
            // The customer's folder is taken from U_No and later compared with m_listedFolder.
            result.folder = row.num("U_No");
            result.Name = row.text("Name");
            result.EMAIL1 = row.text("EMAIL1");
            return 1;
        }
        return 0;
    } catch (const db::DbError& e) {
        LogError(dmchooser::ListingFault, e.logText());
        return -1;
    }
}

void DMUserForm::SelectFoundCustomer()
{
    const CustomerSearchResultType& found = m_ctx.customers.CustomerSearchResult;
    // The candidates are relisted only when the found folder differs from the one listed now. The
    // matching source entry is looked up from index 1, counted from 1; a negative folder keeps
    // entry 1 ("全表示"). For example, a folder at m_sources[3] selects entry 4.
    if (found.folder != m_listedFolder) {
        m_listedFolder = found.folder;
        ListCustomersInFolder(m_listedFolder);
        // the folder's own entry; the all-entries source when the customer has none
        int entry = 1;
        for (int i = 1; i < m_sources.size(); ++i)
            if (m_sources[i].F_ID == found.folder && found.folder >= 0) {
                entry = i + 1;
                break;
            }
        selectOnly(m_sourceList, entry);
    }
    int r = 0;
    for (int i = 0; i < m_candidateList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_candidateList->topLevelItem(i);
        // A candidate is matched by its shown name and mail columns, and the first row that
        // matches is taken.
        if (item->text(0) == found.Name && item->text(2) == found.EMAIL1) {
            r = i + 1;
            break;
        }
    }
    if (r == 0)
        return;
    // from the third row on, the found row becomes the first visible one
    if (r >= 2)
        m_candidateList->scrollToTop();
    if (r >= 3)
        m_candidateList->scrollToItem(m_candidateList->topLevelItem(r - 1), QAbstractItemView::PositionAtTop);
    // Only the remembered row is deselected, so any other selection is kept. NoUpdate moves the
    // current item without touching the selection, and the found row is then selected by itself.
    if (QTreeWidgetItem* last = m_candidateList->topLevelItem(m_lastCandidateRow - 1))
        last->setSelected(false);
    QTreeWidgetItem* item = m_candidateList->topLevelItem(r - 1);
    m_candidateList->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(true);
    m_lastCandidateRow = r;
}
