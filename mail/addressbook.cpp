/*
 * Builds the address book dialog from a layout table, filling its named slots with the window's
 * own combo, wrapping buttons and lists, and then lists every folder. The left-hand list is filled
 * from the saledata and masterdata databases, either by folder, from the office and partner
 * tables, or by a search over all customers, and m_rows mirrors its items one for one. The arrow
 * buttons copy the selected rows as name and address into the To, CC or BCC list, and a double
 * click copies them into the list of the pick mode. 転送 gathers the three lists into m_picked and
 * accepts. The constructor saves and replaces the shared CustomerPickMode and the destructor puts
 * it back, except while a customer master opened from here runs.
 */
#include "mail/addressbook.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/pause.h"
#include "forms/listhelpers.h"
#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "customers/customerlist.h"
#include "customers/m_usermasterform.h"
#include "platform/database.h"
#include "forms/layouttable.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTreeWidget>

#include <cmath>

namespace {

namespace code {
// Error codes handed to LogError, one for loading the folders and one for the listings.
constexpr int Folders = -203;
constexpr int Listing = -204;
} // namespace code

// Sizes in twips, turned into pixels by twips::toPixels. The window is the content plus a margin
// on each side: 9495 + 2×120 = 9735 wide and 4665 + 240 = 4905 high.
constexpr int ListWidthTwips = 4575;
constexpr int ContentWidthTwips = 9495, ContentHeightTwips = 4665;
constexpr int WindowMarginTwips = 120;
// Folder-chooser F_ID values that are not customer folders: -1 lists everything, -2 the offices
// and -3 the partners.
constexpr qint64 AllFolders = -1;
constexpr qint64 Offices = -2;
constexpr qint64 Partners = -3;

// The window: the folder chooser and the search over the customers, the left-hand list,
// the three recipient lists with their buttons, 転送 and 閉じる.
QList<forms::Frame> bookLayout()
{
    using namespace forms;
    // The captions end short of their boxes, and the whole stands a margin inside the window.
    return {Frame{{}, {}, 0,
                  {{fixed(QStringLiteral("フォルダ指定：")).named("Label4").at(0, 60, 1140, 255),
                    slot("FolderCombo").at(1230, 0, 3345, 315)},
                   {fixed(QStringLiteral("名前：")).named("Label1").at(0, 360, 1140, 255),
                    field("NameText").at(1230, 330, 3345, 270)},
                   {fixed(QStringLiteral("電子メール：")).named("Label2").at(0, 660, 1140, 255),
                    field("MailText").at(1230, 630, 3345, 270)},
                   {fixed(QStringLiteral("電話番号：")).named("Label3").at(0, 960, 1140, 255),
                    field("TelText").at(1230, 930, 3345, 270)},
                   {slot("SrchBtn").at(4650, 330, 960, 615), slot("Command1").at(8280, 360, 1215, 615)},
                   {slot("UserListView").at(0, 1260, ListWidthTwips, 2895)},
                   {button("TObtn", QStringLiteral("宛先->"))
                        .tipped(QStringLiteral("選択された顧客名を宛先に移動します。"))
                        .at(4620, 1290, 855, 255),
                    slot("ToListView").at(5520, 1290, 3975, 975)},
                   {button("CCbtn", QStringLiteral("CC->"))
                        .tipped(QStringLiteral("選択された顧客名をＣＣに移動します。"))
                        .at(4620, 2250, 855, 255),
                    slot("CCListView").at(5520, 2250, 3975, 975)},
                   {button("BCCbtn", QStringLiteral("BCC->"))
                        .tipped(QStringLiteral("選択された顧客名をＢＣＣ（メール送信者には表示されません）に移動します。"))
                        .at(4620, 3210, 855, 255),
                    slot("BCCListView").at(5520, 3210, 3975, 975)},
                   {button("SendBtn", QStringLiteral("転送"))
                        .tipped(QStringLiteral("それぞれ選択された内容を転送します。"))
                        .at(7800, 4290, 735, 375),
                    button("CloseBtn", QStringLiteral("閉じる"))
                        .tipped(QStringLiteral("メールアドレス帳を終了します。"))
                        .at(8640, 4290, 855, 375)}}}
                .at(WindowMarginTwips, WindowMarginTwips, ContentWidthTwips, ContentHeightTwips)};
}

// Lists are single selection, never edited and without expand decorations, and the last column
// keeps its set width instead of stretching.
QTreeWidget* makeList(QWidget* parent, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(false);
    KeepSelectionVisible(list);
    return list;
}

// A button whose caption wraps onto several lines, as the square buttons of the window need.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Draws the frame with the caption cleared, then the trimmed caption word-wrapped inside a
    // 3-pixel inset, in the button-text colour of the active or disabled palette.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Without clearing it, the style would also draw the caption on one unwrapped line under
        // the wrapped one.
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(rect().adjusted(3, 3, -3, -3), Qt::AlignCenter | Qt::TextWordWrap, text().trimmed());
    }
};

// The square buttons, made by the window (the layout table's buttons do not wrap).
QPushButton* makeWrappingButton(QWidget* parent, const QString& text, const QString& tip)
{
    QPushButton* b = new WrappingButton(text, parent);
    b->setToolTip(tip);
    // Not auto-default, so Enter in the dialog never presses it.
    b->setAutoDefault(false);
    return b;
}

MailAddPopForm::ListedRow customerRow(const db::Row& r)
{
    // The fourth column shows ADR11, or ADR21 when ADR11 is empty.
    QString prefecture = r.text("ADR11");
    if (prefecture.isEmpty())
        prefecture = r.text("ADR21");
    return {MailAddPopForm::ListedRow::Customer, r.num("ID"),
            {r.text("Name"), r.text("EMAIL1"), r.text("Tel1"), prefecture}};
}

// The same column set serves both the folder listing and the search, so customerRow can read the
// rows of either.
const QString customerColumns = QStringLiteral("ID, Name, EMAIL1, Tel1, ADR11, ADR21");

} // namespace

// ---------------------------------------------------------------------------------------

MailAddPopForm::MailAddPopForm(AppContext& context, int pickMode, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_mode(pickMode)
{
    setObjectName("MailAddPopForm");
    setWindowTitle(QStringLiteral("メールアドレス帳"));
    // The size is fixed: the content plus a margin on both sides, converted from twips.
    setFixedSize(twips::toPixels(ContentWidthTwips + 2 * WindowMarginTwips),
                 twips::toPixels(ContentHeightTwips + 2 * WindowMarginTwips));
    setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    // the customer master reads the mode while the book is open
    m_modeBefore = m_ctx.mail.CustomerPickMode;
    m_ctx.mail.CustomerPickMode = pickMode;
    buildControls();

    // load: the lists empty, 転送 disabled, the folders, then "全表示" listed
    m_send->setEnabled(false);
    // The first chooser entry is always 全表示 with F_ID -1, so the opening listing shows all
    // customers, offices and partners.
    LoadCustomerFolders();
    m_shownFolder = -1;
    m_folderCombo->setCurrentIndex(0);
    // QComboBox::activated fires only on a user's choice, so the first listing is started here by
    // hand.
    FolderCombo_Click(0);
}

MailAddPopForm::~MailAddPopForm()
{
    // the main window and the customer master know no pick once the book is gone
    m_ctx.mail.CustomerPickMode = m_modeBefore;
}

void MailAddPopForm::buildControls()
{
    // Each provide factory stores its widget in a member as well as returning it, and the code
    // after build relies on those members being set.
    forms::LayoutBuilder layout(customers::CustomerSearchBoxes());
    layout.provide("FolderCombo", [this] {
        m_folderCombo = new QComboBox(this);
        m_folderCombo->setEditable(false);
        connect(m_folderCombo, &QComboBox::activated, this, [this](int line) { FolderCombo_Click(line); });
        return m_folderCombo;
    });
    layout.provide("SrchBtn", [this] {
        m_search = makeWrappingButton(this, QStringLiteral("検索開始"),
                                      QStringLiteral("入力された、名前・電子メール・電話番号で検索します。"));
        connect(m_search, &QPushButton::clicked, this, [this] { SrchBtn_Click(); });
        return m_search;
    });
    layout.provide("Command1", [this] {
        m_customerMaster = makeWrappingButton(this, QStringLiteral(" アドレス帳    (顧客登録)"),
                                              QStringLiteral("顧客マスター登録画面を表示させます。"));
        connect(m_customerMaster, &QPushButton::clicked, this, [this] { Command1_Click(); });
        return m_customerMaster;
    });
    layout.provide("UserListView", [this] {
        m_userList = makeList(this,
                              {QStringLiteral("姓名"), QStringLiteral("メールアドレス"), QStringLiteral("電話番号"),
                               QStringLiteral("都道府県")});
        // Only the left-hand list allows several rows at once, so one press of an arrow button can
        // copy many recipients.
        m_userList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        connect(m_userList, &QTreeWidget::itemDoubleClicked, this, [this] { UserListView_DblClick(); });
        return m_userList;
    });

    // The reference to the member pointer lets the factory lambda, which captures t by value,
    // still assign m_to, m_cc or m_bcc.
    struct Target {
        QTreeWidget*& list;
        const char* listName;
        const char* buttonName;
    };
    const Target targets[] = {
        {m_to, "ToListView", "TObtn"},
        {m_cc, "CCListView", "CCbtn"},
        {m_bcc, "BCCListView", "BCCbtn"},
    };
    for (const Target& t : targets) {
        layout.provide(t.listName, [this, t] {
            t.list = makeList(this, {QStringLiteral("姓名"), QStringLiteral("メールアドレス")});
            // Through the filter, Delete removes a row from this recipient list.
            t.list->installEventFilter(this);
            return t.list;
        });
    }
    layout.build(bookLayout(), {this});
    m_send = layout.widgetAs<QPushButton>("SendBtn");
    connect(m_send, &QPushButton::clicked, this, [this] { SendBtn_Click(); });
    m_close = layout.widgetAs<QPushButton>("CloseBtn");
    // 閉じる rejects and leaves m_picked empty, so the caller gets nothing.
    connect(m_close, &QPushButton::clicked, this, [this] { reject(); });

    QList<QWidget*> copyButtons;
    for (const Target& t : targets) {
        auto* b = layout.widgetAs<QPushButton>(t.buttonName);
        copyButtons << b;
        // The list pointer, set by the time build returns, is captured by value for the click
        // handler.
        QTreeWidget* list = t.list;
        connect(b, &QPushButton::clicked, this, [this, list] { CopyToRecipients(list); });
    }

    QLabel* folderLabel = layout.widgetAs<QLabel>("Label4");
    QFont narrow = folderLabel->font(); // the longest caption fits its place
    // Shrinks the folder caption to 88% of its point size.
    narrow.setPointSizeF(narrow.pointSizeF() * 0.88);
    folderLabel->setFont(narrow);
    m_name = layout.widgetAs<QLineEdit>("NameText");
    m_mail = layout.widgetAs<QLineEdit>("MailText");
    m_tel = layout.widgetAs<QLineEdit>("TelText");
    // Through the filter, Enter in any of the three boxes starts the search.
    for (QLineEdit* box : {m_name, m_mail, m_tel})
        box->installEventFilter(this);

    // the widths follow the placed lists: a quarter of the left-hand list's width each, and
    // on the right the left-hand list's thirds, not the recipient list's own
    // (the mail column at least as wide as its heading: the last column gives up the excess)
    const int quarter = int(std::nearbyint(ListWidthTwips / 4.0));
    for (int i = 0; i < 4; ++i)
        m_userList->header()->resizeSection(i, twips::toPixels(quarter));
    // The mail column is then widened to at least its heading's size hint.
    m_userList->header()->resizeSection(1, qMax(twips::toPixels(quarter), m_userList->header()->sectionSizeHint(1)));
    for (QTreeWidget* list : {m_to, m_cc, m_bcc}) {
        // The recipient lists take 4575 / 3 = 1525 twips for the name and 3050 for the address.
        list->header()->resizeSection(0, twips::toPixels(std::nearbyint(ListWidthTwips / 3.0)));
        list->header()->resizeSection(1, twips::toPixels(std::nearbyint(ListWidthTwips * 2 / 3.0)));
    }

    // tab order: the search, the lists and buttons, 転送 and 閉じる, the folder chooser
    QList<QWidget*> order{m_name, m_mail, m_tel, m_search, m_userList};
    order << copyButtons << m_to << m_cc << m_bcc << m_send << m_close << m_folderCombo << m_customerMaster;
    // Each widget is chained to the next one, so the last step runs from the folder chooser to the
    // customer master button.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

QTreeWidget* MailAddPopForm::recipientList(int mode) const
{
    switch (mode) {
    case 1:
        return m_to;
    case 2:
        return m_cc;
    case 3:
        return m_bcc;
    }
    // Any mode other than 1 to 3 gives null, and then a double click copies nothing.
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Sources

void MailAddPopForm::LoadCustomerFolders()
{
    m_folderCombo->clear();
    // The entries are 全表示 first, then the folders in the loader's order, then 業者 and 取引先, so combo
    // lines and m_folders entries match index for index.
    m_folders = {{-1, -1, QStringLiteral("全表示")}};
    try {
        for (const customers::FolderRow& f : customers::LoadCustomerFolders())
            m_folders.append({f.ID, f.F_ID, f.Folder});
    } catch (const db::DbError& e) {
        LogError(code::Folders, e.logText());
    }
    // the offices and the partners are offered always, also without any folder
    m_folders.append({Offices, Offices, QStringLiteral("業者")});
    m_folders.append({Partners, Partners, QStringLiteral("取引先")});
    for (const FolderEntry& f : m_folders)
        m_folderCombo->addItem(f.Folder);
}

void MailAddPopForm::clearListing()
{
    m_rows.clear();
    m_userList->clear();
}

void MailAddPopForm::appendRows(const QList<ListedRow>& rows)
{
    // An empty batch touches neither the list nor m_rows.
    if (rows.isEmpty())
        return;
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const ListedRow& r : rows)
        items << new QTreeWidgetItem(r.columns);
    // Updates are switched off while the whole batch is added, so the list repaints once.
    m_userList->setUpdatesEnabled(false);
    m_userList->addTopLevelItems(items);
    m_userList->setUpdatesEnabled(true);
    m_rows += rows; // the list and its rows stay aligned, row for row
}

void MailAddPopForm::selectFirstRow()
{
    // On an empty list nothing is selected or made current.
    if (QTreeWidgetItem* first = m_userList->topLevelItem(0)) {
        m_userList->clearSelection();
        m_userList->setCurrentItem(first);
        first->setSelected(true);
    }
}

void MailAddPopForm::FolderCombo_Click(int line)
{
    // Lines out of range are ignored, including -1 from an empty combo.
    if (line < 0 || line >= m_folders.size())
        return;
    // The entry's F_ID, not its ID, decides what is listed; for a customer folder it is the value
    // matched against the folder columns.
    m_shownFolder = m_folders[line].F_ID;
    if (m_shownFolder == Offices || m_shownFolder == Partners) {
        clearListing();
        if (m_shownFolder == Offices)
            ListArchitectOffices();
        else
            ListPartnerCompanies();
        return; // no row selected
    }
    ListCustomersInFolder(m_shownFolder);
}

void MailAddPopForm::ListCustomersInFolder(qint64 folder)
{
    clearListing();
    if (folder == AllFolders) {
        // An empty slot means a query with no WHERE clause: every customer, then all offices and
        // all partners.
        AddCustomersByFolderField(QString(), folder);
        ListArchitectOffices();
        ListPartnerCompanies();
    } else {
        // Each folder column is queried on its own, so a customer holding the folder in two
        // columns is listed twice.
        for (const QString& slot : customers::FolderSlotColumns())
            AddCustomersByFolderField(slot, folder);
    }
    // Only the customer listings select a first row; choosing 業者 or 取引先 leaves no row selected.
    selectFirstRow();
}

void MailAddPopForm::AddCustomersByFolderField(const QString& slot, qint64 folder)
{
    // Every listing disables 転送 again, and only a copy into a recipient list enables it.
    m_send->show();
    m_send->setEnabled(false);
    try {
        const db::Database saledata("saledata");
        const QList<db::Row> found =
            slot.isEmpty()
                ? saledata.select("SELECT " + customerColumns + " FROM UserMaster ORDER BY ID")
                : saledata.select("SELECT " + customerColumns + " FROM UserMaster WHERE " + slot + " = ? ORDER BY ID",
                                  {folder});
        QList<ListedRow> rows;
        rows.reserve(found.size());
        for (const db::Row& r : found)
            rows << customerRow(r);
        appendRows(rows);
    } catch (const db::DbError& e) {
        // On a database error nothing from this query is added, and rows added by earlier queries
        // stay.
        LogError(code::Listing, e.logText());
    }
}

void MailAddPopForm::ListArchitectOffices()
{
    m_send->show();
    m_send->setEnabled(false);
    try {
        QList<ListedRow> rows;
        for (const db::Row& r : db::Database("masterdata").select(
                 "SELECT ID, C_NAME, C_E_MAIL, C_POST1, C_ADDR1, C_ADDR2, C_ADDR3 FROM Architect ORDER BY ID"))
            rows << ListedRow{ListedRow::Office, r.num("ID"),
                              {r.text("C_NAME"), r.text("C_E_MAIL"), r.text("C_POST1"),
                               r.text("C_ADDR1") + r.text("C_ADDR2") + r.text("C_ADDR3")}};
        appendRows(rows);
    } catch (const db::DbError& e) {
        LogError(code::Listing, e.logText());
    }
}

void MailAddPopForm::ListPartnerCompanies()
{
    m_send->show();
    m_send->setEnabled(false);
    try {
        QList<ListedRow> rows;
        for (const db::Row& r : db::Database("masterdata").select(
                 "SELECT ID, Name, E_MAIL, POST, Addr1, Addr2, Addr3 FROM ConnectCorp ORDER BY ID"))
            rows << ListedRow{ListedRow::Partner, r.num("ID"),
                              {r.text("Name"), r.text("E_MAIL"), r.text("POST"),
                               r.text("Addr1") + r.text("Addr2") + r.text("Addr3")}};
        appendRows(rows);
    } catch (const db::DbError& e) {
        LogError(code::Listing, e.logText());
    }
}

void MailAddPopForm::SrchBtn_Click()
{
    const QString name = m_name->text();
    const QString mail = m_mail->text();
    const QString phone = m_tel->text();
    // With all three boxes empty the search does nothing, and the list keeps what it shows.
    if (name.isEmpty() && mail.isEmpty() && phone.isEmpty())
        return;
    SearchCustomers(name, mail, phone);
}

void MailAddPopForm::SearchCustomers(const QString& name, const QString& mail, const QString& phone)
{
    QList<db::Row> all;
    try {
        // Every customer is read, and the filtering is done in code rather than in the query.
        all = db::Database("saledata").select("SELECT " + customerColumns + " FROM UserMaster ORDER BY ID");
    } catch (const db::DbError& e) {
        LogError(code::Listing, e.logText());
        return;
    }
    if (!all.isEmpty()) {
        // Both sides pass through DigitsOnly before the containment test, and a customer whose
        // Tel1 yields no digits never matches.
        const QString phoneDigits = DigitsOnly(phone);
        QList<ListedRow> rows;
        for (const db::Row& r : all) {
            // exact comparisons: case and character width count; Null reads as ""
            if (!name.isEmpty() && !r.text("Name").contains(name))
                continue;
            if (!mail.isEmpty() && !r.text("EMAIL1").contains(mail))
                continue;
            if (!phone.isEmpty()) {
                const QString telDigits = DigitsOnly(r.text("Tel1"));
                if (telDigits.isEmpty() || !telDigits.contains(phoneDigits))
                    continue;
            }
            rows << customerRow(r);
        }
        // The old listing is replaced only when the table returned rows, so a search with no match
        // shows an empty list. When the table itself is empty, the previous listing stays.
        clearListing();
        appendRows(rows);
    }
    DropWaitingInput(this);
    selectFirstRow();
}

// ---------------------------------------------------------------------------------------
// Recipient lists and hand-back

void MailAddPopForm::CopyToRecipients(QTreeWidget* target)
{
    // Rows are copied in list order, and a row already in the target is added again.
    QList<QTreeWidgetItem*> copies;
    for (int i = 0; i < m_userList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_userList->topLevelItem(i);
        if (row->isSelected())
            copies << new QTreeWidgetItem(QStringList{row->text(0), row->text(1)});
    }
    target->addTopLevelItems(copies);
    // With nothing selected no row is added, so 転送 is enabled only if the target already held
    // rows.
    if (target->topLevelItemCount() > 0)
        m_send->setEnabled(true);
}

void MailAddPopForm::UserListView_DblClick()
{
    // The target is chosen by the pick mode given at construction.
    if (QTreeWidget* target = recipientList(m_mode))
        CopyToRecipients(target);
}

void MailAddPopForm::SendBtn_Click()
{
    // Each item's first two columns become one Recipient, in list order, and an empty list yields
    // an empty list.
    auto pairs = [](const QTreeWidget* list) {
        QList<compose::Recipient> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.append({list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1)});
        return out;
    };
    m_picked = compose::PickedRecipients{pairs(m_to), pairs(m_cc), pairs(m_bcc)};
    // m_picked is set before accept, so picked() has a value once the dialog closes this way.
    accept();
}

void MailAddPopForm::Command1_Click()
{
    // An open customer master is only raised, and the pick mode is left as it is.
    if (M_UserMasterForm* open = WindowRegistry::find<M_UserMasterForm>()) {
        // open from the main window: it comes to the front as it is
        WindowRegistry::bringToFront(open);
        return;
    }
    // The mode is 0 while the master runs and is restored after it closes, so the book's own mode
    // applies again on return.
    const int remembered = m_ctx.mail.CustomerPickMode;
    m_ctx.mail.CustomerPickMode = 0; // a plain editor, not a pick
    auto* master = WindowRegistry::instance<M_UserMasterForm>(m_ctx);
    // The master deletes itself when closed, so no pointer to it is kept here.
    master->setAttribute(Qt::WA_DeleteOnClose);
    // modal: the book waits here, and nothing can close it meanwhile
    master->setWindowModality(Qt::ApplicationModal);
    WindowRegistry::bringToFront(master);
    RunUntilClosed(master);
    m_ctx.mail.CustomerPickMode = remembered;
}

bool MailAddPopForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((watched == m_name || watched == m_mail || watched == m_tel)
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            SrchBtn_Click();
            // Enter is consumed here and does not reach the dialog.
            return true; // Enter searches; it neither presses a button nor closes the book
        }
        if ((watched == m_to || watched == m_cc || watched == m_bcc) && key->key() == Qt::Key_Delete) {
            auto* list = static_cast<QTreeWidget*>(watched);
            const QList<QTreeWidgetItem*> selected = list->selectedItems();
            // Only the first selected row is removed, and the recipient lists allow a single
            // selection. Deleting a QTreeWidgetItem takes it out of its list.
            if (!selected.isEmpty())
                delete selected.first();
            // Delete is consumed even with nothing selected, so the list itself never handles it.
            return true;
        }
    }
    // All other events go on to QDialog.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------

std::optional<compose::PickedRecipients> PickMailRecipients(AppContext& context, int pickMode, QWidget* parent)
{
    // The dialog lives on the stack. m_picked is copied into the return value before the
    // destructor runs and restores CustomerPickMode.
    MailAddPopForm book(context, pickMode, parent);
    WindowRegistry::runModal(&book);
    return book.picked();
}
