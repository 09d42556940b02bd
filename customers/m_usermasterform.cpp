#include "customers/m_usermasterform.h"

#include "address/postcode.h"
#include "app/appcontext.h"
#include "app/errorlog.h"
#include "customers/foldermakeform.h"
#include "customers/windowplace.h"
#include "platform/prompt.h"
#include "platform/recordsave.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace forms;

namespace {

// Codes of the faults the window logs (it tells the user as well).
namespace usererr {
constexpr int PositionLoad = -220; // OptionMaster could not be read
constexpr int PositionSave = -221; // OptionMaster could not be written
constexpr int Prefectures = -222;  // Zonemaster could not be read
constexpr int Folders = -223;      // UserFolder could not be read
constexpr int Customers = -224;    // the customers of a folder could not be read
constexpr int CustomerLoad = -225; // the shown customer could not be read
} // namespace usererr

const QString userMaster = QStringLiteral("UserMaster");
constexpr int clientWidthTwips = 12285;
constexpr int clientHeightTwips = 5745;

QRect twipRect(int left, int top, int width, int height)
{
    return {twips::toPixels(left), twips::toPixels(top), twips::toPixels(width),
            twips::toPixels(height)};
}

QTreeWidget* makeList(QWidget* parent, const char* name, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(columns);
    list->header()->setStretchLastSection(false);
    list->setUniformRowHeights(true);
    // the selection stays visible when the list loses the focus
    QPalette p = list->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(p);
    return list;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& tip = {})
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

} // namespace

FieldTable M_UserMasterForm::fieldTable()
{
    return {
        line("Furi1").named("FuriText_0").imeOn().captioned(QStringLiteral("ふりがな")),
        line("Furi2").named("FuriText_1").imeOn(),
        line("Name1").named("NameText_0").imeOn().captioned(QStringLiteral("氏名")),
        line("Name2").named("NameText_1").imeOn(),
        date("BTHDAY").named("BornDay").captioned(QStringLiteral("生年月日")),
        option("Sex", "SEX").named("SexFlg_0").codes(1).captioned(QStringLiteral("女性")),
        option("Sex", "SEX").named("SexFlg_1").codes(2).captioned(QStringLiteral("男性")),
        line("Corp1").imeOn().captioned(QStringLiteral("会社名")),
        line("POSITION1").named("Position").imeOn().captioned(QStringLiteral("部署")),
        line("Post1").imeOff().captioned(QStringLiteral("郵便番号")),
        combo("ADR11").named("Addr11").imeOn().marks(on::Change | on::Click)
            .captioned(QStringLiteral("住所１")),
        line("ADR12").named("Addr12").imeOn().captioned(QStringLiteral("住所２")),
        line("ADR13").named("Addr13").imeOn().captioned(QStringLiteral("住所３")),
        line("Tel1").named("Tell1").imeOff().captioned(QStringLiteral("電話番号")),
        line("Fax1").imeOff().captioned(QStringLiteral("FAX番号")),
        line("HDYTEL1").named("HandyPhon1").imeOff().captioned(QStringLiteral("携帯電話")),
        line("EMAIL1").named("E_Mail1").imeOff(),
        line("URL1").imeOff(),
    };
}

M_UserMasterForm::M_UserMasterForm(AppContext& context, QWidget* parent)
    : FieldWindow(context, parent)
{
    setObjectName("M_UserMasterForm");
    setWindowTitle(QStringLiteral("顧客登録"));
    setCloseQuestion({QStringLiteral("内容が変更されていますが、登録しますか？"),
                      QStringLiteral("登録確認"), msg::YesNo | msg::Exclamation});
    buildControls();
    bindFields(db::table("saledata", userMaster), fieldTable());
    // An edit counts only while a customer is shown: with nothing shown there is nothing
    // that 適用 could write.
    connect(binder(), &RecordBinder::edited, this, [this] {
        if (ShownCustomer == 0 || m_customers->topLevelItemCount() == 0)
            binder()->setChanged(false);
    });
    setHelpPage(QStringLiteral("\\MANUAL\\user_master.html"));

    LoadWindowPosition();
    for (int i = 0; i < 3; ++i)
        m_customers->header()->resizeSection(i, twips::toPixels(ColumnWidths[i]));
    m_folders->header()->resizeSection(0, twips::toPixels(ColumnWidths[0]));
    LoadPrefectures();
    ResetCustomerEditor();
    // Nothing is listed yet: the lists are built at the first activation.
}

void M_UserMasterForm::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_menu = new QMenuBar(this);
    m_menu->setObjectName("MenuBar");
    QMenu* file = m_menu->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName("mnFile");
    QAction* read = file->addAction(QStringLiteral("CSVファイル読込(&R)"));
    read->setObjectName("mnCSVRead");
    QAction* write = file->addAction(QStringLiteral("CSVファイル保存(&W)"));
    write->setObjectName("mnCSVWrite");
    file->addSeparator();
    QAction* folders = file->addAction(QStringLiteral("フォルダ作成(&M)"));
    folders->setObjectName("mnFolderMake");
    connect(folders, &QAction::triggered, this, [this] { mnFolderMake_Click(); });
    outer->setMenuBar(m_menu);

    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    client->setFixedSize(twips::toPixels(clientWidthTwips), twips::toPixels(clientHeightTwips));
    outer->addWidget(client);

    m_folders = makeList(client, "ListView1", {QStringLiteral("フォルダ")});
    m_folders->setSelectionMode(QAbstractItemView::SingleSelection);
    m_folders->setGeometry(twipRect(0, 0, 1575, 4845));
    m_customers = makeList(client, "UserListView",
                           {QStringLiteral("姓名"), QStringLiteral("都道府県"),
                            QStringLiteral("メールアドレス")});
    m_customers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_customers->setGeometry(twipRect(1560, 0, 4575, 4845));
    m_customers->installEventFilter(this);
    m_notice = new QLineEdit(QStringLiteral("新規ボタンを押してください。"), client);
    m_notice->setObjectName("KeikokuLabel");
    m_notice->setReadOnly(true); // the text cannot be changed
    m_notice->setGeometry(twipRect(2280, 1920, 3135, 375));
    m_notice->hide();

    m_tab = new QTabWidget(client);
    m_tab->setObjectName("SSTab1");
    m_tab->addTab(buildCustomerPage(), QStringLiteral("顧客情報"));
    m_tab->setGeometry(twipRect(6120, 0, 6015, 4845));

    makeButton(client, "SrchBtn", QStringLiteral("条件検索"),
               QStringLiteral("顧客名を条件付検索ができます。"))
        ->setGeometry(twipRect(11040, 0, 1095, 255));
    QPushButton* help = helpButton("HelpBtn");
    help->setParent(client);
    help->setGeometry(twipRect(120, 4950, 460, 460));
    makeButton(client, "PrnBtn", QStringLiteral("印刷"))->setGeometry(twipRect(720, 4950, 855, 735));
    makeButton(client, "NewMakeBtn", QStringLiteral("新規作成"),
               QStringLiteral("顧客名を新規作成します。"))
        ->setGeometry(twipRect(6120, 4920, 975, 375));
    m_delete = makeButton(client, "DelBtn", QStringLiteral("削除"),
                          QStringLiteral("表示されている顧客名を削除します。"));
    m_delete->setGeometry(twipRect(7200, 4920, 975, 375));
    m_send = makeButton(client, "SendBtn", QStringLiteral("転送"),
                        QStringLiteral("表示されている顧客名を転送します。"));
    m_send->setGeometry(twipRect(9120, 4920, 975, 375));
    m_send->setVisible(context().mail.CustomerPickMode != 0);
    m_send->setEnabled(false);
    QPushButton* close = makeButton(client, "CloseBtn", QStringLiteral("閉じる"),
                                    QStringLiteral("顧客登録を閉じます。"));
    close->setGeometry(twipRect(10200, 4920, 975, 375));
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    QPushButton* apply = applyButton("UpDateBtn", QStringLiteral("適用"));
    apply->setParent(client);
    apply->setToolTip(QStringLiteral("編集された内容を更新します。"));
    apply->setGeometry(twipRect(11280, 4920, 855, 375));
    m_notice->raise();

    connect(m_folders, &QTreeWidget::itemClicked, this, [this] { ListView1_Click(); });
    connect(m_customers, &QTreeWidget::itemClicked, this, [this] {
        if (!AskSaveChanges())
            return;
        LoadCustomerRecord();
    });
    connect(m_customers, &QTreeWidget::itemDoubleClicked, this, [this] { UserListView_DblClick(); });
}

QWidget* M_UserMasterForm::buildCustomerPage()
{
    auto* page = new QWidget;
    page->setObjectName("CustomerPage");
    const FieldTable table = fieldTable();
    auto field = [&](const QString& name) {
        return RecordBinder::createWidget(*findField(table, name));
    };
    auto caption = [](const QString& text) { return new QLabel(text); };

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 3, 6, 3);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->addWidget(caption(QStringLiteral("ふりがな")), 0, 0);
    grid->addWidget(field("FuriText_0"), 0, 1);
    grid->addWidget(field("FuriText_1"), 0, 2);
    grid->addWidget(caption(QStringLiteral("氏名")), 1, 0);
    grid->addWidget(field("NameText_0"), 1, 1);
    grid->addWidget(field("NameText_1"), 1, 2);
    grid->addWidget(caption(QStringLiteral("生年月日")), 2, 0);
    grid->addWidget(field("BornDay"), 2, 1);
    auto* sex = new QGroupBox(QStringLiteral("性別"));
    sex->setObjectName("Frame4");
    auto* sexRow = new QHBoxLayout(sex);
    sexRow->setContentsMargins(6, 0, 6, 0);
    sexRow->addWidget(field("SexFlg_0"));
    sexRow->addWidget(field("SexFlg_1"));
    grid->addWidget(sex, 2, 2);

    auto* address = new QGroupBox(QStringLiteral("住所情報"));
    address->setObjectName("Frame1");
    auto* a = new QGridLayout(address);
    a->setContentsMargins(6, 2, 6, 4);
    a->setHorizontalSpacing(4);
    a->setVerticalSpacing(1);
    a->addWidget(caption(QStringLiteral("会社名")), 0, 0);
    a->addWidget(field("Corp1"), 0, 1, 1, 2);
    a->addWidget(caption(QStringLiteral("部署")), 0, 3);
    a->addWidget(field("Position"), 0, 4);
    a->addWidget(caption(QStringLiteral("郵便番号")), 1, 0);
    QWidget* post = field("Post1");
    post->setMinimumWidth(twips::toPixels(1100));
    a->addWidget(post, 1, 1);
    auto* lookups = new QHBoxLayout;
    lookups->setSpacing(2);
    lookups->addWidget(makeButton(address, "PostBtn", QStringLiteral("〒")));
    lookups->addWidget(makeButton(address, "AdrBtn", QStringLiteral("住所")));
    lookups->itemAt(0)->widget()->setFixedWidth(twips::toPixels(375));
    lookups->itemAt(1)->widget()->setFixedWidth(twips::toPixels(615));
    a->addLayout(lookups, 1, 2);
    a->addWidget(caption(QStringLiteral("住所１")), 1, 3);
    a->addWidget(field("Addr11"), 1, 4);
    a->addWidget(caption(QStringLiteral("住所２")), 2, 0);
    a->addWidget(field("Addr12"), 2, 1, 1, 4);
    a->addWidget(caption(QStringLiteral("住所３")), 3, 0);
    a->addWidget(field("Addr13"), 3, 1, 1, 4);
    a->addWidget(caption(QStringLiteral("電話番号")), 4, 0);
    a->addWidget(field("Tell1"), 4, 1, 1, 2);
    a->addWidget(caption(QStringLiteral("FAX番号")), 4, 3);
    a->addWidget(field("Fax1"), 4, 4);
    a->addWidget(caption(QStringLiteral("携帯電話")), 5, 0);
    a->addWidget(field("HandyPhon1"), 5, 1, 1, 2);
    for (const char* name : {"Mail_To", "URL_To"}) {
        QPushButton* b = makeButton(address, name, QString());
        b->setFixedWidth(twips::toPixels(900));
    }
    address->findChild<QPushButton*>("Mail_To")->setText(QStringLiteral("E_Mail"));
    address->findChild<QPushButton*>("URL_To")->setText(QStringLiteral("URL"));
    a->addWidget(address->findChild<QPushButton*>("Mail_To"), 6, 0);
    a->addWidget(field("E_Mail1"), 6, 1, 1, 4);
    a->addWidget(address->findChild<QPushButton*>("URL_To"), 7, 0);
    a->addWidget(field("URL1"), 7, 1, 1, 4);
    a->setColumnStretch(1, 1);
    a->setColumnStretch(4, 1);
    grid->addWidget(address, 3, 0, 1, 3);

    auto* search = new QHBoxLayout;
    search->addWidget(caption(QStringLiteral("電話番号で検索：")));
    auto* tel = new QLineEdit;
    tel->setObjectName("TelText");
    tel->setAttribute(Qt::WA_InputMethodEnabled, false);
    search->addWidget(tel, 1);
    search->addWidget(makeButton(page, "SrchBtn2", QStringLiteral("実行")));
    grid->addLayout(search, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    for (QPushButton* b : page->findChildren<QPushButton*>())
        b->setAutoDefault(false);
    // one line of the page is 300 twips, as designed
    for (QWidget* w : page->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w))
            w->setFixedHeight(twips::toPixels(300));
    return page;
}

// ---------------------------------------------------------------------------------------
// Position, widths and the prefecture list

void M_UserMasterForm::LoadWindowPosition()
{
    const int third = windowplace::defaultWidth(ListWidthTwips, 3);
    ColumnWidths = {third, third, windowplace::defaultWidth(ListWidthTwips, 4)};
    adjustSize();
    // The designed place: the middle of the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    move(avail.center() - QPoint(width() / 2, height() / 2));
    try {
        const windowplace::Stored stored =
            windowplace::load(context(), windowplace::userColumns());
        for (int i = 0; i < 3; ++i)
            if (stored.widths.value(i) > 0)
                ColumnWidths[i] = stored.widths[i];
        if (!stored.top && !stored.left)
            return;
        double top = stored.top.value_or(twips::fromPixels(pos().y()));
        double left = stored.left.value_or(twips::fromPixels(pos().x()));
        left = windowplace::clampedLeft(left, twips::fromPixels(width()));
        move(twips::toPixels(left), twips::toPixels(top));
        m_placed = true;
        m_placedAt = pos();
        m_placedTop = top;
        m_placedLeft = left;
    } catch (const db::DbError& e) {
        tell(usererr::PositionLoad, QStringLiteral("画面の位置を読み込めませんでした。"), e.message());
    }
}

void M_UserMasterForm::SaveWindowPosition()
{
    QList<int> widths;
    for (int i = 0; i < 3; ++i) {
        const int shown = m_customers->header()->sectionSize(i);
        // a column the user left as it was keeps its twips exactly
        widths << (shown == twips::toPixels(ColumnWidths[i])
                       ? ColumnWidths[i]
                       : int(std::lround(twips::fromPixels(shown))));
    }
    const bool unmoved = m_placed && pos() == m_placedAt;
    const double top = unmoved ? m_placedTop : twips::fromPixels(pos().y());
    const double left = unmoved ? m_placedLeft : twips::fromPixels(pos().x());
    try {
        windowplace::save(context(), windowplace::userColumns(), top, left, widths);
    } catch (const db::DbError& e) {
        LogError(usererr::PositionSave, e.message()); // the window closes all the same
    }
}

void M_UserMasterForm::LoadPrefectures()
{
    auto* combo = binder()->widgetAs<QComboBox>("Addr11");
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(PrefectureNames()); // the designed list
    try {
        const QList<db::Row> rows =
            db::Database("masterdata").select("SELECT ADR_NAME FROM Zonemaster ORDER BY ID");
        if (!rows.isEmpty()) {
            combo->clear();
            for (const db::Row& row : rows)
                combo->addItem(row.text("ADR_NAME"));
        }
    } catch (const db::DbError& e) {
        tell(usererr::Prefectures, QStringLiteral("都道府県の一覧を読み込めませんでした。"),
             e.message());
    }
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

// ---------------------------------------------------------------------------------------
// Activation and the lists

void M_UserMasterForm::showEvent(QShowEvent* event)
{
    FieldWindow::showEvent(event);
    FormActivate();
}

bool M_UserMasterForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return FieldWindow::event(event);
}

void M_UserMasterForm::FormActivate()
{
    if (ReloadSuspended == 1 || !FirstActivation)
        return;
    FirstActivation = false;
    const int n = LoadCustomerFolders();
    if (n > 0) {
        // The listed folder is the shown folder, highlighted.
        SelectedFolderIndex = 1;
        ShownFolder = FolderRows[0].F_ID;
        m_folders->setCurrentItem(m_folders->topLevelItem(0));
        ListCustomersInFolder(ShownFolder);
    } else {
        SelectedFolderIndex = 0;
        ShownFolder = 0;
        UserListRows.clear();
        showCustomerRows();
        ResetCustomerEditor();
        LoadCustomerRecord();
    }
    if (SearchOnActivate == 1) {
        // the positioning on CustomerSearchResult belongs here
    }
}

int M_UserMasterForm::LoadCustomerFolders()
{
    FolderRows.clear();
    try {
        FolderRows = customers::LoadCustomerFolders();
    } catch (const db::DbError& e) {
        tell(usererr::Folders, QStringLiteral("顧客フォルダを読み込めませんでした。"), e.message());
    }
    m_folders->clear();
    QList<QTreeWidgetItem*> items;
    for (const customers::FolderRow& f : FolderRows)
        items << new QTreeWidgetItem(QStringList{f.Folder});
    m_folders->addTopLevelItems(items);
    return int(FolderRows.size());
}

void M_UserMasterForm::ListCustomersInFolder(qint64 folder)
{
    UserListRows.clear();
    try {
        UserListRows = customers::ListCustomersInFolder(folder);
    } catch (const db::DbError& e) {
        tell(usererr::Customers, QStringLiteral("顧客の一覧を読み込めませんでした。"), e.message());
    }
    showCustomerRows();
    ResetCustomerEditor();
    if (m_customers->topLevelItemCount() > 0) {
        QTreeWidgetItem* first = m_customers->topLevelItem(0);
        m_customers->setCurrentItem(first);
        first->setSelected(true);
    }
    LoadCustomerRecord();
}

void M_UserMasterForm::showCustomerRows()
{
    // 転送 shows in every pick mode; a customer shown in mode 1 enables it.
    m_send->setVisible(context().mail.CustomerPickMode != 0);
    m_send->setEnabled(false);
    m_customers->setUpdatesEnabled(false);
    m_customers->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(UserListRows.size());
    for (const customers::CustomerListEntry& e : UserListRows)
        items << new QTreeWidgetItem(QStringList{e.RowText, e.Prefecture, e.EMAIL1});
    m_customers->addTopLevelItems(items);
    m_customers->setUpdatesEnabled(true);
}

void M_UserMasterForm::ListView1_Click()
{
    if (m_folders->topLevelItemCount() == 0) {
        ResetCustomerEditor();
        return;
    }
    ReloadSuspended = 1;
    if (!AskSaveChanges()) {
        // the save failed: the shown folder and its customer stay, with the edits
        ReloadSuspended = 0;
        if (QTreeWidgetItem* shown = m_folders->topLevelItem(SelectedFolderIndex - 1))
            m_folders->setCurrentItem(shown);
        return;
    }
    const int index = m_folders->indexOfTopLevelItem(m_folders->currentItem());
    if (index >= 0 && index < FolderRows.size()) {
        SelectedFolderIndex = index + 1;
        ShownFolder = FolderRows[index].F_ID;
        ListCustomersInFolder(ShownFolder);
    }
    ReloadSuspended = 0;
    if (m_customers->topLevelItemCount() == 0)
        ResetCustomerEditor();
}

void M_UserMasterForm::UserListView_DblClick()
{
    // The pick: the window closes and the opener reads the shown customer.
    if (context().mail.CustomerPickMode == 1 && m_customers->topLevelItemCount() > 0)
        close();
}

bool M_UserMasterForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_customers && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (context().mail.CustomerPickMode == 1)
                UserListView_DblClick();
            return true;
        }
    }
    return FieldWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// The shown customer

void M_UserMasterForm::setDetailEnabled(bool on)
{
    for (const char* name : {"Frame1", "TelText", "SrchBtn2", "SrchBtn", "NameText_0",
                             "NameText_1", "FuriText_0", "FuriText_1", "Frame4"})
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name)))
            w->setEnabled(on);
}

void M_UserMasterForm::LoadCustomerRecord()
{
    QTreeWidgetItem* item = m_customers->currentItem();
    if (m_customers->topLevelItemCount() == 0 || !item) {
        m_notice->show();
        setDetailEnabled(false);
        return;
    }
    m_notice->hide();
    setDetailEnabled(true);
    const int row = m_customers->indexOfTopLevelItem(item);
    if (row < 0 || row >= UserListRows.size())
        return;
    ShownCustomer = UserListRows[row].ID;
    if (context().mail.CustomerPickMode == 1)
        m_send->setEnabled(true);
    db::Record record(db::table("saledata", userMaster));
    try {
        if (const auto stored = db::Database("saledata").selectOne(
                "SELECT * FROM UserMaster WHERE ID = ?", {ShownCustomer}))
            record = db::Record::fromRow(*record.def(), *stored);
    } catch (const db::DbError& e) {
        tell(usererr::CustomerLoad, QStringLiteral("顧客を読み込めませんでした。"), e.message());
    }
    binder()->fill(record);
    binder()->setChanged(false);
    m_delete->setEnabled(true);
}

void M_UserMasterForm::ClearCustomerFields()
{
    binder()->fill(db::Record(db::table("saledata", userMaster)));
}

void M_UserMasterForm::ResetCustomerEditor()
{
    ClearCustomerFields();
    binder()->setChanged(false);
    m_delete->setEnabled(false);
    ShownCustomer = 0;
}

bool M_UserMasterForm::AskSaveChanges()
{
    if (!hasUnsavedEdits())
        return true;
    const CloseQuestion& q = closeQuestion();
    if (Prompt::message(this, q.text, q.style, q.title) == msg::Yes)
        return apply();
    return true;
}

bool M_UserMasterForm::saveFields()
{
    if (ShownCustomer == 0)
        return true; // no customer shown: nothing to write
    db::Database saledata("saledata");
    db::SaveRequest request;
    request.table = userMaster;
    request.keyColumn = QStringLiteral("ID");
    request.key = ShownCustomer;
    request.values = binder()->collect();
    request.columns = columnsOf(fieldTable());
    const db::SaveOutcome outcome = db::saveRow(saledata, request);
    if (outcome.ok())
        return true;
    Prompt::message(this, QStringLiteral("登録できませんでした。\n%1").arg(outcome.cause),
                    msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
    return false;
}

// ---------------------------------------------------------------------------------------
// Closing and folder maintenance

void M_UserMasterForm::closeEvent(QCloseEvent* event)
{
    FieldWindow::closeEvent(event);
    if (event->isAccepted())
        SaveWindowPosition();
}

void M_UserMasterForm::mnFolderMake_Click()
{
    // The folders are listed afresh afterwards: unsaved edits are asked about first.
    if (!AskSaveChanges())
        return;
    context().customers.FolderTableMode = 0;
    FolderMakeForm folders(context(), this);
    folders.setWindowTitle(QStringLiteral("顧客フォルダ作成"));
    WindowRegistry::runModal(&folders);
    ReloadSuspended = 0;
    FirstActivation = true;
    FormActivate();
}

void M_UserMasterForm::SrchDataSet(const QString& name, const QString& mail, int flag)
{
    context().customers.CustomerSearchResult.Name = name;
    context().customers.CustomerSearchResult.EMAIL1 = mail;
    SearchOnActivate = flag;
}

void M_UserMasterForm::tell(int code, const QString& what, const QString& cause)
{
    LogError(code, cause);
    Prompt::message(this, what + QLatin1Char('\n') + cause, msg::OkOnly | msg::Critical,
                    QStringLiteral("エラー"));
}
