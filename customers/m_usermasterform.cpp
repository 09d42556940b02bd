#include "customers/m_usermasterform.h"

#include "address/postcode.h"
#include "app/appcontext.h"
#include "app/common.h"
#include "app/pause.h"
#include "forms/listhelpers.h"
#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "customers/customercard.h"
#include "customers/customercsv.h"
#include "customers/customermove.h"
#include "customers/userinportform.h"
#include "customers/usersrchform.h"
#include "customers/foldermakeform.h"
#include "customers/windowplace.h"
#include "forms/enterorder.h"
#include "forms/layouttable.h"
#include "forms/listdrag.h"
#include "mail/composepool.h"
#include "platform/browser.h"
#include "platform/printer.h"
#include "platform/appfolder.h"
#include "platform/cp932.h"
#include "platform/prompt.h"
#include "platform/recordsave.h"
#include "platform/safefile.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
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
constexpr int CustomerSave = -226; // the shown customer could not be written
constexpr int CustomerNew = -227;  // a new customer could not be added
constexpr int MoveCopy = -228;     // customers could not be moved or copied to a folder
constexpr int Delete = -229;       // customers could not be deleted
constexpr int PhoneSearch = -230;  // the phone search could not read the customers
constexpr int CsvExport = -232;    // the customer CSV file could not be written
} // namespace usererr

const QString userMaster = QStringLiteral("UserMaster");
constexpr int clientWidthTwips = 12285;
constexpr int clientHeightTwips = 5745;

QTreeWidget* makeList(QWidget* parent, const char* name, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(columns);
    list->header()->setStretchLastSection(false);
    list->setUniformRowHeights(true);
    KeepSelectionVisible(list);
    return list;
}

// The client area: the folders and the customers on the left, the customer's page on the
// right, the commands below.
QList<Frame> clientLayout()
{
    return {{{}, {}, 0,
             {{slot("ListView1").at(0, 0, 1575, 4845), slot("UserListView").at(1560, 0, 4575, 4845),
               slot("KeikokuLabel").at(2280, 1920, 3135, 375), slot("SSTab1").at(6120, 0, 6015, 4845)},
              {button("SrchBtn", QStringLiteral("条件検索")).tipped(QStringLiteral("顧客名を条件付検索ができます。"))
                   .at(11040, 0, 1095, 255)},
              {slot("HelpBtn").at(120, 4950, 460, 460), button("PrnBtn", QStringLiteral("印刷")).at(720, 4950, 855, 735),
               button("NewMakeBtn", QStringLiteral("新規作成")).tipped(QStringLiteral("顧客名を新規作成します。"))
                   .at(6120, 4920, 975, 375),
               button("DelBtn", QStringLiteral("削除")).tipped(QStringLiteral("表示されている顧客名を削除します。"))
                   .at(7200, 4920, 975, 375),
               button("SendBtn", QStringLiteral("転送")).tipped(QStringLiteral("表示されている顧客名を転送します。"))
                   .at(9120, 4920, 975, 375),
               button("CloseBtn", QStringLiteral("閉じる")).tipped(QStringLiteral("顧客登録を閉じます。"))
                   .at(10200, 4920, 975, 375),
               slot("UpDateBtn").at(11280, 4920, 855, 375)}}}};
}

} // namespace

FieldTable M_UserMasterForm::fieldTable()
{
    // In the order Enter goes through them; the exceptions name their target (Enter in
    // 生年月日, 郵便番号 and URL is handled by the window).
    return {
        line("Name1").named("NameText_0").imeOn().captioned(QStringLiteral("氏名")),
        line("Name2").named("NameText_1").imeOn(),
        line("Furi1").named("FuriText_0").imeOn().captioned(QStringLiteral("ふりがな")),
        line("Furi2").named("FuriText_1").imeOn(),
        date("BTHDAY").named("BornDay").enterStays().captioned(QStringLiteral("生年月日")),
        option("Sex", "SEX").named("SexFlg_0").codes(1).enterGoesTo("Corp1")
            .captioned(QStringLiteral("女性")).onConflict(ChangedMeanwhileText(QStringLiteral("性別"))),
        option("Sex", "SEX").named("SexFlg_1").codes(2).captioned(QStringLiteral("男性")),
        line("Corp1").imeOn().captioned(QStringLiteral("会社名")),
        line("POSITION1").named("Position").imeOn().captioned(QStringLiteral("部署")),
        line("Post1").imeOff().enterGoesTo("Addr12").captioned(QStringLiteral("郵便番号")),
        // a pick from the list and text typed in both count as an edit
        combo("ADR11").named("Addr11").imeOn().marks(on::Change | on::Click)
            .captioned(QStringLiteral("住所１")),
        line("ADR12").named("Addr12").imeOn().captioned(QStringLiteral("住所２")),
        line("ADR13").named("Addr13").imeOn().captioned(QStringLiteral("住所３")),
        line("Tel1").named("Tell1").imeOff().captioned(QStringLiteral("電話番号")),
        line("Fax1").imeOff().captioned(QStringLiteral("FAX番号")),
        line("HDYTEL1").named("HandyPhon1").imeOff().captioned(QStringLiteral("携帯電話")),
        line("EMAIL1").named("E_Mail1").imeOff().captioned(QStringLiteral("E-Mail")),
        line("URL1").imeOff().enterStays().captioned(QStringLiteral("URL")),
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
    setHelpModal(true);

    RecordBinder* fields = binder();
    fields->onEnter("BornDay", [this] { enterInBornDay(); });
    fields->onEnter("Post1", [this] { enterInPost1(); });
    fields->onEnter("URL1", [this] {
        // to 適用 without saving; while it is disabled the caret stays
        if (QPushButton* apply = applyButton("UpDateBtn"); apply->isEnabled())
            apply->setFocus(Qt::OtherFocusReason);
    });
    fields->widget("Tell1")->installEventFilter(this);
    connect(findChild<QPushButton*>("NewMakeBtn"), &QPushButton::clicked, this,
            [this] { NewCustomer(); });
    connect(findChild<QPushButton*>("AdrBtn"), &QPushButton::clicked, this,
            [this] { AdrBtn_Click(); });
    connect(findChild<QPushButton*>("PostBtn"), &QPushButton::clicked, this,
            [this] { PostBtn_Click(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DelBtn_Click(); });
    const auto onClick = [this](const char* name, void (M_UserMasterForm::*handler)()) {
        connect(findChild<QPushButton*>(name), &QPushButton::clicked, this,
                [this, handler] { (this->*handler)(); });
    };
    onClick("SrchBtn", &M_UserMasterForm::SrchBtn_Click);
    onClick("SrchBtn2", &M_UserMasterForm::SrchBtn2_Click);
    onClick("SendBtn", &M_UserMasterForm::SendBtn_Click);
    onClick("Mail_To", &M_UserMasterForm::Mail_To_Click);
    onClick("URL_To", &M_UserMasterForm::URL_To_Click);
    onClick("PrnBtn", &M_UserMasterForm::PrnBtn_Click);
    connect(findChild<QLineEdit*>("TelText"), &QLineEdit::returnPressed, this,
            [this] { SrchBtn2_Click(); });
    setUpDrag();

    // The opening runs until the first activation has listed the folders: what it could not
    // read is told then, in one message.
    beginOpening();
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
    connect(read, &QAction::triggered, this, [this] { mnCSVRead_Click(); });
    connect(write, &QAction::triggered, this, [this] { mnCSVWrite_Click(); });
    file->addSeparator();
    QAction* folders = file->addAction(QStringLiteral("フォルダ作成(&M)"));
    folders->setObjectName("mnFolderMake");
    connect(folders, &QAction::triggered, this, [this] { mnFolderMake_Click(); });
    outer->setMenuBar(m_menu);

    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    client->setFixedSize(twips::toPixels(clientWidthTwips), twips::toPixels(clientHeightTwips));
    outer->addWidget(client);

    // Each control is made when the build reaches it, so that the Tab order follows the layout.
    LayoutBuilder layout(fieldTable());
    layout.provide("ListView1", [this, client] {
        m_folders = makeList(client, "ListView1", {QStringLiteral("フォルダ")});
        m_folders->setSelectionMode(QAbstractItemView::SingleSelection);
        return m_folders;
    });
    layout.provide("UserListView", [this, client] {
        m_customers = makeList(client, "UserListView",
                               {QStringLiteral("姓名"), QStringLiteral("都道府県"), QStringLiteral("メールアドレス")});
        m_customers->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_customers->installEventFilter(this);
        m_customers->viewport()->installEventFilter(this);
        return m_customers;
    });
    layout.provide("KeikokuLabel", [this, client] {
        m_notice = new QLineEdit(QStringLiteral("新規ボタンを押してください。"), client);
        m_notice->setReadOnly(true); // the text cannot be changed
        m_notice->hide();
        return m_notice;
    });
    layout.provide("SSTab1", [this, client] {
        m_tab = new QTabWidget(client);
        m_tab->addTab(buildCustomerPage(), QStringLiteral("顧客情報"));
        return m_tab;
    });
    layout.provide("HelpBtn", [this] { return helpButton("HelpBtn"); });
    layout.provide("UpDateBtn", [this] {
        QPushButton* apply = applyButton("UpDateBtn", QStringLiteral("適用"));
        apply->setToolTip(QStringLiteral("編集された内容を更新します。"));
        return apply;
    });
    layout.build(clientLayout(), {client});
    m_delete = layout.widgetAs<QPushButton>("DelBtn");
    m_send = layout.widgetAs<QPushButton>("SendBtn");
    m_send->setVisible(context().mail.CustomerPickMode != 0);
    m_send->setEnabled(false);
    connect(layout.widgetAs<QPushButton>("CloseBtn"), &QPushButton::clicked, this, [this] { this->close(); });
    m_notice->raise();

    connect(m_folders, &QTreeWidget::itemClicked, this, [this] { ListView1_Click(); });
    // The question about unsaved edits is the load's own (it fixes the clicked customer
    // before it asks).
    connect(m_customers, &QTreeWidget::itemClicked, this, [this] { LoadCustomerRecord(); });
    connect(m_customers, &QTreeWidget::itemDoubleClicked, this, [this] { UserListView_DblClick(); });
}

QWidget* M_UserMasterForm::buildCustomerPage()
{
    auto* page = new QWidget;
    page->setObjectName("CustomerPage");
    // The page's lines are 300 twips high.
    const auto text = [](const QString& caption, int left, int top, int width, int height = 270) {
        return fixed(caption).at(left, top, width, height);
    };
    const QList<Frame> frames{
        {{}, {}, 0,
         {{text(QStringLiteral("ふりがな"), 90, 45, 720, 300), field("FuriText_0").at(870, 45, 2475, 300),
           field("FuriText_1").at(3405, 45, 2460, 300)},
          {text(QStringLiteral("氏名"), 90, 375, 720, 300), field("NameText_0").at(870, 375, 2475, 300),
           field("NameText_1").at(3405, 375, 2460, 300)},
          {text(QStringLiteral("生年月日"), 90, 705, 720, 645), field("BornDay").at(870, 870, 2475, 300)}}},
        Frame{"Frame4", QStringLiteral("性別"), 0,
              {{field("SexFlg_0").at(135, 300, 1050, 300), field("SexFlg_1").at(1275, 300, 1050, 300)}}}
            .at(3405, 705, 2460, 645),
        Frame{"Frame1", QStringLiteral("住所情報"), 0,
              {{text(QStringLiteral("会社名"), 135, 330, 900), field("Corp1").at(1095, 330, 2400, 300),
                text(QStringLiteral("部署"), 3555, 330, 705), field("Position").at(4320, 330, 1320, 300)},
               {text(QStringLiteral("郵便番号"), 135, 615, 900), field("Post1").at(1095, 615, 1320, 300),
                button("PostBtn", QStringLiteral("〒")).at(2475, 615, 375, 300),
                button("AdrBtn", QStringLiteral("住所")).at(2880, 615, 615, 300),
                text(QStringLiteral("住所１"), 3555, 615, 705), field("Addr11").at(4320, 615, 1320, 300)},
               {text(QStringLiteral("住所２"), 135, 900, 900), field("Addr12").at(1095, 900, 4545, 300)},
               {text(QStringLiteral("住所３"), 135, 1185, 900, 255), field("Addr13").at(1095, 1185, 4545, 300)},
               {text(QStringLiteral("電話番号"), 135, 1455, 900), field("Tell1").at(1095, 1455, 2400, 300),
                text(QStringLiteral("FAX番号"), 3555, 1455, 705), field("Fax1").at(4320, 1455, 1320, 300)},
               {text(QStringLiteral("携帯電話"), 135, 1740, 900), field("HandyPhon1").at(1095, 1740, 2400, 300)},
               {button("Mail_To", QStringLiteral("E_Mail")).at(135, 2025, 900, 300),
                button("URL_To", QStringLiteral("URL")).at(135, 2310, 900, 300)},
               {field("E_Mail1").at(1095, 2025, 4545, 300)},
               {field("URL1").at(1095, 2310, 4545, 300)}}}
            .at(90, 1380, 5775, 2670),
        {{}, {}, 0,
         {{text(QStringLiteral("電話番号で検索："), 90, 4080, 1440, 300), field("TelText").at(1530, 4080, 3135, 300),
           button("SrchBtn2", QStringLiteral("実行")).at(4665, 4080, 1200, 300)}}},
    };
    LayoutBuilder layout(fieldTable());
    layout.addFields({line("TelText").imeOff()}); // the telephone search, bound to no column
    layout.build(frames, {page});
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
        const double top = stored.top.value_or(twips::fromPixels(pos().y()));
        const double left = stored.left.value_or(twips::fromPixels(pos().x()));
        m_placement.place(this, top, left);
    } catch (const db::DbError& e) {
        tellReadFailed(usererr::PositionLoad, QStringLiteral("画面の位置を読み込めませんでした。"), e.message(), e.logText());
    }
}

void M_UserMasterForm::SaveWindowPosition()
{
    try {
        windowplace::save(context(), windowplace::userColumns(), m_placement.top(this),
                          m_placement.left(this), windowplace::shownWidths(m_customers->header(), ColumnWidths));
    } catch (const db::DbError& e) {
        LogError(usererr::PositionSave, e.logText()); // the window closes all the same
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
        tellReadFailed(usererr::Prefectures, QStringLiteral("都道府県の一覧を読み込めませんでした。"), e.message(),
                       e.logText());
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
    endOpening();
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
        SearchOnActivate = 0;
        SelectSearchedCustomer();
    }
}

int M_UserMasterForm::LoadCustomerFolders()
{
    FolderRows.clear();
    try {
        FolderRows = customers::LoadCustomerFolders();
    } catch (const db::DbError& e) {
        tellReadFailed(usererr::Folders, QStringLiteral("顧客フォルダを読み込めませんでした。"), e.message(), e.logText());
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
        tellReadFailed(usererr::Customers, QStringLiteral("顧客の一覧を読み込めませんでした。"), e.message(), e.logText());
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
    // a click on a row as it was, or a name typed meanwhile, goes to no other customer
    DropWaitingInput(this);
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
    if (watched == m_customers->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            PressedButton = button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 0;
        }
        if (m_drag->filter(event))
            return true;
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton
            && PressedButton == 2) {
            // a right-button click shows the notice in place of the customer
            LoadCustomerRecord();
        }
        return FieldWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut && watched == binder()->widget("Tell1")) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // leaving the phone box, not the window losing the focus to another one
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_filling)
            Tell1_LostFocus();
        return FieldWindow::eventFilter(watched, event);
    }
    if (watched == m_customers && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            // the neighbouring customer, staying put at either end
            PendingStep = key->key() == Qt::Key_Up ? -1 : 1;
            LoadCustomerRecord();
            return true;
        }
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
                             "NameText_1", "FuriText_0", "FuriText_1", "BornDay", "Frame4"})
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name)))
            w->setEnabled(on);
}

void M_UserMasterForm::selectRow(int row)
{
    if (QTreeWidgetItem* item = m_customers->topLevelItem(row)) {
        // the only selected row, whatever modifier keys are held
        m_customers->clearSelection();
        m_customers->setCurrentItem(item);
        item->setSelected(true);
    }
}

void M_UserMasterForm::reselectShownCustomer()
{
    const int row = LastClickedRow - 1;
    if (row >= 0 && row < UserListRows.size() && UserListRows[row].ID == ShownCustomer) {
        const QSignalBlocker quiet(m_customers);
        selectRow(row);
    }
}

namespace {

QString present(const db::Row& row, const char* column)
{
    return row.text(QLatin1String(column));
}

} // namespace

void M_UserMasterForm::LoadCustomerRecord()
{
    const int count = m_customers->topLevelItemCount();
    if (PressedButton == 2 || count == 0) {
        PendingStep = 0;
        m_notice->show();
        setDetailEnabled(false);
        return;
    }
    m_notice->hide();
    setDetailEnabled(true);

    // The customer to show is fixed before anything is asked or saved.
    QTreeWidgetItem* item = m_customers->currentItem();
    const int at = item ? m_customers->indexOfTopLevelItem(item) : 0;
    int row = std::clamp(at + PendingStep, 0, count - 1);
    PendingStep = 0;
    if (row >= UserListRows.size())
        return;
    const qint64 id = UserListRows[row].ID;

    ReloadSuspended = 1;
    if (!AskSaveChanges()) {
        // the save failed and was told: the customer shown so far stays, with its edits
        reselectShownCustomer();
        ReloadSuspended = 0;
        return;
    }
    // A save has rebuilt the list: the fixed customer's row, where it still is listed.
    if (row >= UserListRows.size() || UserListRows[row].ID != id) {
        for (int i = 0; i < UserListRows.size(); ++i)
            if (UserListRows[i].ID == id) {
                row = i;
                break;
            }
        row = std::min(row, int(UserListRows.size()) - 1);
    }
    LastClickedRow = row + 1;
    ShownItemIndex = row + 1;
    if (m_customers->currentItem() != m_customers->topLevelItem(row)) {
        // a row clicked keeps the selection the click made (Ctrl and Shift add to it)
        const QSignalBlocker quiet(m_customers);
        selectRow(row);
    }
    if (context().mail.CustomerPickMode == 1)
        m_send->setEnabled(true);

    ShownCustomer = id;
    m_readingShownWhole = false;
    db::Record record(db::table("saledata", userMaster));
    db::Record read = record; // the row as stored, for the save to compare with
    try {
        if (const auto stored = db::Database("saledata").selectOne(
                "SELECT * FROM UserMaster WHERE ID = ?", {id})) {
            record = db::Record::fromRow(*record.def(), *stored);
            read = record;
            // The boxes from the columns the import leaves empty: the whole reading in the
            // surname's box, the whole name in the given name's box. A whole reading that
            // the save composed from the two boxes (the surname's reading cleared) is no
            // reading of its own: the cleared box stays empty.
            const QString whole = present(*stored, "FURI");
            if (present(*stored, "Furi1").isEmpty()
                && whole != QLatin1Char(' ') + present(*stored, "Furi2")) {
                record.set("Furi1", whole);
                m_readingShownWhole = !whole.isEmpty();
            }
            if (present(*stored, "Name2").isEmpty())
                record.set("Name2", present(*stored, "Name1").isEmpty() ? present(*stored, "Name")
                                                                          : QString());
        }
        // A customer deleted meanwhile shows empty fields; nothing is written.
    } catch (const db::DbError& e) {
        tellReadFailed(usererr::CustomerLoad, QStringLiteral("顧客を読み込めませんでした。"), e.message(), e.logText());
        ShownCustomer = 0; // nothing read, so nothing to save into
    }
    m_filling = true;
    binder()->fill(record, 0, &read);
    m_filling = false;
    binder()->setChanged(false);
    m_delete->setEnabled(true);

    // Where the list stands, for the save to come back to.
    ScrollSelRow = row + 1;
    const QModelIndex top = m_customers->indexAt(QPoint(1, 1));
    ScrollTopRow = top.isValid() ? top.row() : 0;
    ScrollRowCount = count;

    auto* surname = binder()->widgetAs<QLineEdit>("NameText_0");
    surname->setCursorPosition(int(surname->text().size()));
    m_filling = true; // leaving the phone box this way copies nothing
    surname->setFocus(Qt::OtherFocusReason);
    m_filling = false;
    ReloadSuspended = 0;
}

void M_UserMasterForm::ClearCustomerFields()
{
    m_filling = true;
    binder()->fill(db::Record(db::table("saledata", userMaster)));
    m_filling = false;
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

void M_UserMasterForm::NewCustomer()
{
    PressedButton = 0;
    // Unsaved edits of the shown customer are asked about before the list is rebuilt.
    if (!AskSaveChanges())
        return;
    if (FolderRows.isEmpty()) {
        Prompt::message(this,
                        QStringLiteral("顧客フォルダがありません。　先にフォルダを作成してください。"),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
        return;
    }
    const QString fresh = QStringLiteral("<新規>");
    QVariantMap row{{"U_ID", 0},   {"Name", fresh}, {"Name1", fresh},
                    {"Name2", ""}, {"SEX", -1},     {"MARY", -1}};
    if (ShownFolder != 0)
        row.insert("FLD5", ShownFolder);
    try {
        db::Database("saledata").insert(userMaster, row);
    } catch (const db::DbError& e) {
        tell(usererr::CustomerNew, QStringLiteral("顧客を新規作成できませんでした。"), e);
        return;
    }
    ListCustomersInFolder(ShownFolder);
    const int count = m_customers->topLevelItemCount();
    if (count == 0)
        return;
    // the new row is the last the folder lists
    selectRow(count - 1);
    m_customers->scrollToBottom();
    LoadCustomerRecord();
    auto* surname = binder()->widgetAs<QLineEdit>("NameText_0");
    surname->selectAll(); // typing replaces "<新規>"
    surname->setFocus(Qt::OtherFocusReason);
}

bool M_UserMasterForm::saveFields()
{
    if (ShownCustomer == 0 || LastClickedRow < 1)
        return true; // no customer shown: nothing to write
    const bool suspended = ReloadSuspended == 1; // a load goes on with its own customer
    const int shownItem = ShownItemIndex;
    const int topRow = ScrollTopRow;
    const int selRow = ScrollSelRow;

    // The surname without surrounding blanks, half- or full-width.
    auto* surnameBox = binder()->widgetAs<QLineEdit>("NameText_0");
    QString surname = surnameBox->text();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); };
    while (!surname.isEmpty() && blank(surname.front()))
        surname.remove(0, 1);
    while (!surname.isEmpty() && blank(surname.back()))
        surname.chop(1);
    if (surname != surnameBox->text())
        surnameBox->setText(surname);

    // The whole reading shown in the surname's box is written into the parts only when the
    // user edits the reading: left as it was shown, the reading stays as stored.
    const db::Record& asShown = binder()->loaded();
    const bool keepReading = m_readingShownWhole && binder()->text("FuriText_0") == asShown.text("Furi1")
        && binder()->text("FuriText_1") == asShown.text("Furi2");

    // Only the fields changed since the customer was shown are written: another user's
    // change to another field stays, and one to a field changed here too is told. The whole
    // name, its reading and the index letter follow the parts as they end up.
    db::Database saledata("saledata");
    db::SaveRequest request;
    request.table = userMaster;
    request.keyColumn = QStringLiteral("ID");
    request.key = ShownCustomer;
    request.values = binder()->collect();
    request.columns = columnsOf(fieldTable());
    if (keepReading)
        for (const char* column : {"Furi1", "Furi2"})
            request.columns.removeAll(QLatin1String(column));
    binder()->changesOnly(request);
    request.compose = [keepReading](db::Record& row, const QStringList&) {
        row.set("U_ID", qint64(cp932::leadCharCode(row.text("Name1"))));
        row.set("Name", row.text("Name1") + QLatin1Char(' ') + row.text("Name2"));
        if (!keepReading)
            row.set("FURI", row.text("Furi1") + QLatin1Char(' ') + row.text("Furi2"));
        // The sex as the two options give it: a value neither stands for (a new customer's
        // -1) is stored as none chosen, 0; a choice another user made meanwhile stays.
        if (const qint64 sex = row.num("SEX"); sex != 1 && sex != 2)
            row.set("SEX", qint64(0));
    };
    const db::SaveOutcome outcome = db::saveRow(saledata, request);
    if (outcome.status == db::SaveOutcome::Failed) {
        tellWriteFailed(usererr::CustomerSave, outcome.cause, outcome.logCause);
        return false;
    }
    if (outcome.status == db::SaveOutcome::NoRow)
        Prompt::message(this,
                        QStringLiteral("表示されている顧客は削除されているため、登録できませんでした。"),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("登録確認"));
    tellChangedMeanwhile(outcome);

    // The list afresh, scrolled and selected as it stood, the saved customer shown again.
    binder()->setChanged(false);
    ListCustomersInFolder(ShownFolder);
    const int count = m_customers->topLevelItemCount();
    if (count == 0)
        return true;
    {
        const QSignalBlocker quiet(m_customers);
        selectRow(std::clamp(selRow, 1, count) - 1);
    }
    m_customers->verticalScrollBar()->setValue(topRow);
    if (!suspended) {
        selectRow(std::clamp(shownItem, 1, count) - 1);
        LoadCustomerRecord();
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Field input and the address lookups

void M_UserMasterForm::enterInBornDay()
{
    const bool chosen = binder()->widgetAs<QRadioButton>("SexFlg_0")->isChecked()
        || binder()->widgetAs<QRadioButton>("SexFlg_1")->isChecked();
    EnterOrder::focusAtEnd(binder()->widget(chosen ? "Corp1" : "SexFlg_1"));
}

void M_UserMasterForm::enterInPost1()
{
    // whatever the box holds, empty included; the caret then goes to 住所２
    QString pref;
    QString rest;
    int result;
    {
        BusyPointer busy;
        result = LookupAddressByPostcode(context(), postcode::EnterKey,
                                         binder()->widgetAs<QLineEdit>("Post1"), pref, rest);
    }
    if (result == postcode::LookupTaken) {
        binder()->widgetAs<QComboBox>("Addr11")->setEditText(pref);
        binder()->widgetAs<QLineEdit>("Addr12")->setText(rest);
    }
}

void M_UserMasterForm::AdrBtn_Click()
{
    auto* post = binder()->widgetAs<QLineEdit>("Post1");
    if (post->text().isEmpty())
        return;
    QString pref;
    QString rest;
    int result;
    {
        BusyPointer busy;
        result = LookupAddressByPostcode(context(), postcode::Button, post, pref, rest);
    }
    if (result == postcode::LookupTaken) {
        binder()->widgetAs<QComboBox>("Addr11")->setEditText(pref);
        binder()->widgetAs<QLineEdit>("Addr12")->setText(rest);
    }
}

void M_UserMasterForm::PostBtn_Click()
{
    auto* pref = binder()->widgetAs<QComboBox>("Addr11");
    if (pref->currentText().isEmpty())
        return;
    BusyPointer busy;
    // 住所３ is never touched: the prefecture box and 住所２ take the choice
    FindPostcodeByAddress(context(), postcode::Button,
                          {binder()->widgetAs<QLineEdit>("Post1"),
                           binder()->widgetAs<QLineEdit>("Addr12"), pref->lineEdit()});
}

void M_UserMasterForm::Tell1_LostFocus()
{
    auto* fax = binder()->widgetAs<QLineEdit>("Fax1");
    if (!fax->isEnabled() || !isVisible())
        return;
    if (fax->text().isEmpty())
        fax->setText(binder()->text("Tell1"));
    EnterOrder::focusAtEnd(fax);
    // Tab selects the whole text once the focus has arrived: the caret goes to the end.
    QMetaObject::invokeMethod(
        fax, [fax] {
            if (fax->hasFocus())
                fax->setCursorPosition(int(fax->text().size()));
        },
        Qt::QueuedConnection);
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

void M_UserMasterForm::tell(int code, const QString& what, const QString& cause, const QString& logCause)
{
    LogError(code, logCause.isEmpty() ? cause : logCause);
    Prompt::message(this, what + QLatin1Char('\n') + cause, msg::OkOnly | msg::Critical,
                    QStringLiteral("エラー"));
}

void M_UserMasterForm::tell(int code, const QString& what, const db::DbError& e)
{
    tell(code, what, e.message(), e.logText());
}

// ---------------------------------------------------------------------------------------
// Dragging customers onto folders, and deleting them

M_UserMasterForm::~M_UserMasterForm() = default;

void M_UserMasterForm::setUpDrag()
{
    forms::ListDrag::Options options;
    options.buttons = Qt::LeftButton | Qt::RightButton;
    options.startDistance = 0; // any movement with a button held starts the drag
    options.dragCursorFile = AppPath(QStringLiteral("gpo08.cur"));
    options.targetCursorFile = AppPath(QStringLiteral("DRAG3PG.ICO"));
    options.dropCursorFile = AppPath(QStringLiteral("SECRECL.ICO"));
    m_drag = std::make_unique<forms::ListDrag>(m_customers, m_folders, options);
    m_drag->onDrop = [this](int row, Qt::MouseButton button) {
        if (row >= 0 && row < FolderRows.size())
            DropCustomersOnFolder(FolderRows[row].F_ID, button);
    };
    m_drag->onEnd = [this](bool dropped) {
        highlightShownFolder();
        // A left press that moved and came up without a drop is still the click that chose
        // its row: the fields follow the row the list now shows as chosen.
        QTreeWidgetItem* current = m_customers->currentItem();
        const int row = current ? m_customers->indexOfTopLevelItem(current) : -1;
        if (!dropped && PressedButton == 1 && row >= 0 && row < UserListRows.size()
            && UserListRows[row].ID != ShownCustomer)
            LoadCustomerRecord();
    };
    m_drag->onClick = [this](int row) {
        selectRow(row);
        LoadCustomerRecord();
    };
}

void M_UserMasterForm::highlightShownFolder()
{
    const QSignalBlocker quiet(m_folders);
    if (QTreeWidgetItem* shown = m_folders->topLevelItem(SelectedFolderIndex - 1))
        m_folders->setCurrentItem(shown);
    else
        m_folders->clearSelection();
}

QList<qint64> M_UserMasterForm::selectedCustomerIds() const
{
    QList<qint64> ids;
    for (int i = 0; i < m_customers->topLevelItemCount() && i < UserListRows.size(); ++i)
        if (m_customers->topLevelItem(i)->isSelected())
            ids << UserListRows[i].ID;
    return ids;
}

void M_UserMasterForm::saveListPosition()
{
    QTreeWidgetItem* current = m_customers->currentItem();
    ScrollSelRow = current ? m_customers->indexOfTopLevelItem(current) + 1 : 0;
    const QModelIndex top = m_customers->indexAt(QPoint(1, 1));
    ScrollTopRow = top.isValid() ? top.row() : 0;
    ScrollRowCount = m_customers->topLevelItemCount();
}

void M_UserMasterForm::DropCustomersOnFolder(qint64 folder, Qt::MouseButton button)
{
    const QList<qint64> ids = selectedCustomerIds();
    if (ids.isEmpty())
        return;
    saveListPosition();
    const int topRow = ScrollTopRow;
    const int selRow = ScrollSelRow;
    // The folder is listed afresh: unsaved edits of the shown customer are asked about first.
    if (!AskSaveChanges())
        return;
    const customers::DragKind kind = button == Qt::LeftButton ? customers::DragKind::Move
        : button == Qt::RightButton                           ? customers::DragKind::Copy
                                                              : customers::DragKind::None;
    customers::MoveOutcome outcome;
    try {
        BusyPointer busy;
        outcome = customers::MoveCopyCustomers(ids, kind, ShownFolder, folder);
    } catch (const db::DbError& e) {
        LogError(usererr::MoveCopy, e.logText());
        Prompt::message(this, QStringLiteral("顧客を移動できませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        highlightShownFolder();
        return;
    }
    for (int i = 0; i < outcome.fullCustomers; ++i)
        ShowNotice(QStringLiteral("これ以上コピー移動できません(MAX5件まで)"),
                   QStringLiteral("確認"), this);
    RelistCustomersAfterDrop(topRow, selRow);
}

void M_UserMasterForm::RelistCustomersAfterDrop(int topRow, int selIndex)
{
    PressedButton = 0;
    ListCustomersInFolder(ShownFolder);
    const int count = m_customers->topLevelItemCount();
    if (count > 0) {
        const int row = std::clamp(selIndex, 1, count) - 1;
        {
            const QSignalBlocker quiet(m_customers);
            selectRow(row);
        }
        m_customers->verticalScrollBar()->setValue(topRow);
        // the fields show the customer of the selected row
        LoadCustomerRecord();
    }
    highlightShownFolder();
    m_customers->setFocus(Qt::OtherFocusReason);
}

void M_UserMasterForm::DelBtn_Click()
{
    const QList<qint64> ids = selectedCustomerIds();
    if (ids.isEmpty())
        return;
    const bool yes = AskYesNo(
        QString::number(ids.size()) + QStringLiteral("件の顧客名を削除します。　よろしいですか？"),
        this) == 0;
    // Unsaved edits of a customer that stays are asked about before the list is rebuilt;
    // those of a customer being deleted go with it.
    if (!(yes && ids.contains(ShownCustomer)) && !AskSaveChanges())
        return;
    if (yes) {
        try {
            BusyPointer busy;
            customers::DeleteCustomers(ids);
        } catch (const db::DbError& e) {
            LogError(usererr::Delete, e.logText());
            Prompt::message(this,
                            QStringLiteral("顧客を削除できませんでした。\n%1").arg(e.message()),
                            msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
            return;
        }
    }
    ResetCustomerEditor();
    saveListPosition();
    RelistCustomersAfterDrop(ScrollTopRow, ScrollSelRow);
}

// ---------------------------------------------------------------------------------------
// Finding a customer, the pick, mail, web page and the customer card

void M_UserMasterForm::SrchBtn_Click()
{
    {
        UserSrchForm search(context(), this);
        WindowRegistry::runModal(&search);
    }
    if (context().customers.CustomerSearchResult.found != 0)
        SelectSearchedCustomer();
}

void M_UserMasterForm::SrchBtn2_Click()
{
    const QString typed = findChild<QLineEdit*>("TelText")->text();
    if (typed.isEmpty())
        return;
    if (SearchCustomersByPhone(typed) == 1)
        SelectSearchedCustomer();
}

int M_UserMasterForm::SearchCustomersByPhone(const QString& text)
{
    const QString typed = DigitsOnly(text);
    try {
        const QList<db::Row> rows = db::Database("saledata").select(
            "SELECT ID, U_No, Name, Tel1, EMAIL1 FROM UserMaster ORDER BY ID");
        for (const db::Row& row : rows) {
            const QString digits = DigitsOnly(row.text("Tel1"));
            if (digits.isEmpty() || !digits.startsWith(typed))
                continue;
            CustomerSearchResultType& result = context().customers.CustomerSearchResult;
            result.ID = row.num("ID");
            result.folder = row.isNull("U_No") ? -1 : row.num("U_No");
            result.Name = row.text("Name");
            result.EMAIL1 = row.text("EMAIL1");
            return 1;
        }
    } catch (const db::DbError& e) {
        tell(usererr::PhoneSearch, QStringLiteral("顧客を検索できませんでした。"), e);
    }
    return 0;
}

void M_UserMasterForm::SelectSearchedCustomer()
{
    CustomerSearchResultType& result = context().customers.CustomerSearchResult;
    const qint64 folder = result.folder;
    if (folder != ShownFolder) {
        // the folder is listed afresh: unsaved edits are asked about first
        if (!AskSaveChanges())
            return;
        ShownFolder = folder;
        SelectedFolderIndex = 0;
        for (int i = 0; i < FolderRows.size(); ++i)
            if (FolderRows[i].F_ID == folder) {
                SelectedFolderIndex = i + 1;
                break;
            }
        PressedButton = 0;
        ListCustomersInFolder(ShownFolder);
        if (folder < 0)
            result.folder = 0;
        highlightShownFolder();
    }
    int found = -1;
    for (int i = 0; i < m_customers->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_customers->topLevelItem(i);
        if (item->text(0) == result.Name && item->text(2) == result.EMAIL1) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    m_customers->scrollToItem(m_customers->topLevelItem(found));
    {
        const QSignalBlocker quiet(m_customers);
        selectRow(found);
    }
    PressedButton = 0;
    LoadCustomerRecord();
}

void M_UserMasterForm::SendBtn_Click()
{
    // The window closes: edits of the shown customer are asked about as on any close.
    close();
}

void M_UserMasterForm::Mail_To_Click()
{
    const QString address = binder()->text("E_Mail1");
    if (address.isEmpty())
        return;
    ComposeMailTo(context(), address);
}

void M_UserMasterForm::URL_To_Click()
{
    const QString address = binder()->text("URL1");
    if (address.trimmed().isEmpty())
        return;
    OpenWebPageInBrowser(address, this);
}

void M_UserMasterForm::PrnBtn_Click()
{
    if (m_customers->topLevelItemCount() == 0)
        return;
    if (Prompt::message(this, QStringLiteral("印刷を行います。よろしいですか？"),
                        msg::YesNo | msg::Exclamation, QStringLiteral("印刷確認"))
            != msg::Yes
        || m_customers->topLevelItemCount() == 0)
        return;
    BusyPointer busy;
    customers::CustomerCard card;
    card.surname = binder()->text("NameText_0");
    card.givenName = binder()->text("NameText_1");
    card.furiSurname = binder()->text("FuriText_0");
    card.furiGivenName = binder()->text("FuriText_1");
    card.sex = binder()->widgetAs<QRadioButton>("SexFlg_0")->isChecked()   ? 1
               : binder()->widgetAs<QRadioButton>("SexFlg_1")->isChecked() ? 2
                                                                           : 0;
    card.birthday = binder()->text("BornDay");
    card.company = binder()->text("Corp1");
    card.department = binder()->text("Position");
    card.postcode = binder()->text("Post1");
    card.prefecture = binder()->widgetAs<QComboBox>("Addr11")->currentText();
    card.address2 = binder()->text("Addr12");
    card.address3 = binder()->text("Addr13");
    card.phone = binder()->text("Tell1");
    card.fax = binder()->text("Fax1");
    card.mobile = binder()->text("HandyPhon1");
    card.mail = binder()->text("E_Mail1");
    card.url = binder()->text("URL1");
    PrintText(customers::CustomerCardText(card), CustomerCardPointSize);
}

// ---------------------------------------------------------------------------------------
// The customer CSV file

void M_UserMasterForm::mnCSVWrite_Click()
{
    QString path = Prompt::saveFileName(
        this, QStringLiteral("CSVファイルの選択"), AppPath(QStringLiteral("顧客マスター")),
        QStringLiteral("(*.csv)|*.csv|"), false);
    if (path.isEmpty())
        return;
    // A name without an extension becomes a .csv file, so that the import's file filter
    // shows it again.
    if (QFileInfo(path).suffix().isEmpty())
        path += path.endsWith(QLatin1Char('.')) ? QStringLiteral("csv") : QStringLiteral(".csv");
    // Only a file the write may replace is offered to be overwritten: anything else in its
    // place (a folder, a pipe, a device, a read-only file) is refused by the write with its
    // cause.
    if (QFileInfo::exists(path) && SafeFile::refusedTarget(path) == 0
        && Prompt::message(this, QStringLiteral("同じファイルが存在します。　上書きしてもよろしいですか？"),
                           msg::YesNo | msg::Exclamation, QStringLiteral("上書き確認"))
               != msg::Yes)
        return;
    customers::ExportOutcome outcome;
    const QString failed = QStringLiteral("CSVファイルに書き込めませんでした。");
    try {
        BusyPointer busy;
        outcome = customers::ExportCustomersCsv(path);
    } catch (const customers::CsvError& e) {
        tell(usererr::CsvExport, failed, e.cause(), e.logCause());
        return;
    } catch (const db::DbError& e) {
        tell(usererr::CsvExport, failed, e);
        return;
    }
    Prompt::message(this,
                    outcome.written ? QStringLiteral("書き込みが終了しました。")
                                    : QStringLiteral("書き込みがデータがありませんでした。"),
                    msg::OkOnly, QStringLiteral("書込み報告"));
    if (outcome.unmappable > 0)
        Prompt::message(this,
                        QStringLiteral("Shift-JISで書けない文字を含む %1 件の値は、その文字を「?」として書き込みました。"
                                       "（データベースの値はそのままです。）")
                            .arg(outcome.unmappable),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("書込み報告"));
}

void M_UserMasterForm::mnCSVRead_Click()
{
    const QString path = Prompt::openFileName(this, QStringLiteral("CSVファイルの選択"), AppFolder(),
                                              QStringLiteral("(*.csv)|*.csv|"));
    if (path.isEmpty())
        return;
    context().customers.ImportCsvPath = path;
    {
        UserInportForm import(context(), ShownFolder, this);
        if (import.loaded())
            WindowRegistry::runModal(&import);
    }
    const int count = context().customers.ImportedCount;
    if (count < 0)
        return;
    Prompt::message(this,
                    count > 0 ? QStringLiteral("読込みが終了しました。")
                              : QStringLiteral("読込みがデータがありませんでした。"),
                    msg::OkOnly, QStringLiteral("読込み報告"));
    // the imported customers are filed in the shown folder: list it again
    if (count > 0 && AskSaveChanges()) {
        saveListPosition();
        RelistCustomersAfterDrop(ScrollTopRow, ScrollSelRow);
    }
}
