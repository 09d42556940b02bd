#include "mail/mailaddset.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/pause.h"
#include "platform/errorlog.h"
#include "customers/windowplace.h"
#include "forms/listhelpers.h"
#include "mail/keyring.h"
#include "mail/mailaccounts.h"
#include "manual/helpform.h"
#include "platform/prompt.h"
#include "platform/recordsave.h"
#include "forms/layouttable.h"
#include "platform/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <memory>

namespace {

const QString MasterData = QStringLiteral("masterdata");
const QString AccountTable = QStringLiteral("MailAcountMaster");

// Error codes of the window.
namespace code {
constexpr int Remove = -128;
constexpr int Reload = -129;
constexpr int PositionLoad = -130;
constexpr int PositionSave = -131;
constexpr int Create = -132;
constexpr int Update = -133;
} // namespace code

constexpr int ClientWidth = 9720;
constexpr int ClientHeight = 5400;

windowplace::Columns mailColumns()
{
    return {QStringLiteral("MAIL_TOP"), QStringLiteral("MAIL_LEFT"),
            {QStringLiteral("ML_C1"), QStringLiteral("ML_C2")}};
}

// The window: the accounts on the left, the account shown in Frame1 on the right (a line
// of 390 twips for each caption and its box, then the three boxes), the commands along the
// bottom.
QList<forms::Frame> accountLayout()
{
    using namespace forms;
    const auto row = [](const QString& control, const QString& caption, const QString& tip, int top) {
        const bool port = control.endsWith("Port");
        return Line{fixed(caption).named("Label_" + control).tipped(tip).at(120, top + 15, 1400, 255),
                    field(control).at(1560, top, port ? 600 : 3060, 285)};
    };
    const QString server = QStringLiteral("契約しているプロバイダから指定されたサーバーのアドレスを入力してください。");
    const int bottom = 4860;
    return {
        {{}, {}, 0, {{slot("MailListView").at(120, 120, MailAddSet::ListWidthTwips, 4575)}}},
        Frame{"Frame1", QStringLiteral("メールアカウント設定"), 0,
              {row("NameText", QStringLiteral("名前 :"),
                   QStringLiteral("リストの表示名及びメール送信時の送り主名に使用します。"), 300),
               row("MailText", QStringLiteral("メールアドレス"),
                   QStringLiteral("メールの送受信に使用するメールアドレスを入力してください。（例：taro@example.jp）"),
                   690),
               row("IdText", QStringLiteral("アカウント名"),
                   QStringLiteral("メールアドレスのアカウント名を入力してください。（例：taro@example.jp の場合 taro）"),
                   1080),
               row("PassText", QStringLiteral("パスワード"),
                   QStringLiteral("メールアドレスに割り当てられているパスワードを入力してください。"), 1470),
               row("SmtpText", QStringLiteral("SMTPサーバー名"), server + QStringLiteral("（例：smtp.example.jp）"), 1860),
               row("SmptPort", QStringLiteral("SMPTポート番号"), {}, 2250),
               row("Pop3Text", QStringLiteral("POP3サーバー名"), server + QStringLiteral("（例：pop.example.jp）"), 2640),
               row("PopPort", QStringLiteral("POP3ポート番号"), {}, 3030),
               {field("ApopCheck").tipped(QStringLiteral("暗号化の指定（ONでメールの暗号化を行います）"))
                    .at(1560, 3480, 3060, 285)},
               {field("CopyCheck").tipped(QStringLiteral("ON:受信時にｻｰﾊﾞ側も削除　OFF:ｻｰﾊﾞ側に残す"))
                    .at(1560, 3810, 3060, 285)},
               {field("ReadFlg").tipped(QStringLiteral("ON:送信を行う　OFF:送信を行わない")).at(1560, 4140, 3060, 285)}}}
            .at(4860, 60, 4740, 4635),
        {{}, {}, 0,
         {{slot("HelpBtn").at(120, bottom, 460, 375),
           slot("StatusText").at(720, bottom + 45, 4020, 285),
           button("DelBtn", QStringLiteral("削除"))
               .tipped(QStringLiteral("表示されているメールアドレスをｐ削除します。"))
               .at(4860, bottom, 975, 375),
           button("NewMakeBtn", QStringLiteral("新規作成"))
               .tipped(QStringLiteral("メールアドレスを新規作成します。"))
               .at(5940, bottom, 975, 375),
           slot("UpDateBtn").at(7500, bottom, 975, 375),
           button("CancelCommand", QStringLiteral("OK"))
               .tipped(QStringLiteral("メールアドレス設定を閉じます。"))
               .at(8580, bottom, 1020, 375)}}},
    };
}

} // namespace

forms::FieldTable MailAddSet::fieldTable()
{
    using namespace forms;
    return {
        line("Name").named("NameText").imeOn().enterGoesTo("MailText"),
        line("MailADDR").named("MailText").imeOff().enterGoesTo("IdText"),
        line("Acount").named("IdText").imeOff().enterGoesTo("PassText"),
        line("Pass").named("PassText").imeOff().enterGoesTo("SmtpText"),
        line("SMPT").named("SmtpText").imeOff().enterGoesTo("Pop3Text"),
        line("SMTP_PORT").named("SmptPort").imeOff().numeric().maxLen(3).enterPasses(),
        line("Pop3").named("Pop3Text").imeOff().enterGoesTo("ApopCheck"),
        line("POP3_PORT").named("PopPort").imeOff().numeric().maxLen(3).enterPasses(),
        check("APOP").named("ApopCheck").captioned(QStringLiteral("APOP を使用する")).enterGoesTo("CopyCheck"),
        check("DelFlg").named("CopyCheck").captioned(QStringLiteral("ｻｰﾊﾞ側にﾒｰﾙのコピーを置く")).enterGoesTo("ReadFlg"),
        check("SetFlg").named("ReadFlg").captioned(QStringLiteral("メール送信に含む")).enterStays(),
    };
}

QString MailAddSet::passwordMask()
{
    return QStringLiteral("********");
}

MailAddSet::MailAddSet(AppContext& context, QWidget* parent) : forms::FieldWindow(context, parent)
{
    setObjectName("MailAddSet");
    setWindowTitle(QStringLiteral("メールアドレス設定"));
    setFixedClientSize(ClientWidth, ClientHeight);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    setCloseQuestion({QStringLiteral("内容が変更されていますが、登録しますか？"), QStringLiteral("登録確認"),
                      msg::YesNo | msg::Exclamation | msg::DefaultButton1});
    buildControls();

    forms::RecordBinder* b = bindFields(db::table(MasterData, AccountTable), fieldTable());
    b->setHoldsRecord(false);
    b->onEnter("ReadFlg", [this] {
        if (QPushButton* apply = applyButton(QStringLiteral("UpDateBtn")))
            apply->setFocus(Qt::TabFocusReason);
    });
    m_pass = b->widgetAs<QLineEdit>("PassText");
    m_pass->setEchoMode(QLineEdit::Password);
    m_pass->setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(m_pass, &QLineEdit::textEdited, this, [this](const QString& text) { passwordEdited(text); });

    LoadWindowPosition();
    m_list->header()->resizeSection(0, twips::toPixels(m_widths[0]));
    m_list->header()->resizeSection(1, twips::toPixels(m_widths[1]));
    ClearAccountFields();
}

void MailAddSet::buildControls()
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName("MailListView");
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Adress")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(false);
    KeepSelectionVisible(m_list);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { MailListView_Click(); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        // a row reached with the keyboard is shown as a clicked one
        if (now && !m_selecting && !(QApplication::mouseButtons() & Qt::LeftButton))
            MailListView_Click();
    });

    forms::LayoutBuilder layout(fieldTable());
    layout.provide("MailListView", m_list);
    layout.provide("HelpBtn", [this] {
        QPushButton* help = helpButton(QStringLiteral("HelpBtn"));
        setHelpPage(QStringLiteral("\\MANUAL\\mail_set.html"));
        disconnect(help, &QPushButton::clicked, nullptr, nullptr);
        connect(help, &QPushButton::clicked, this,
                [this] { ShowManualPage(context(), QStringLiteral("\\MANUAL\\mail_set.html"), this); });
        return help;
    });
    layout.provide("StatusText", [this] {
        m_status = new QLabel;
        m_status->setObjectName("StatusText");
        return m_status;
    });
    layout.provide("UpDateBtn", [this] {
        QPushButton* apply = applyButton(QStringLiteral("UpDateBtn"), QStringLiteral("適用"));
        apply->setToolTip(QStringLiteral("編集された内容を更新します。"));
        return apply;
    });
    layout.build(accountLayout(), {this});
    m_del = layout.widgetAs<QPushButton>("DelBtn");
    connect(m_del, &QPushButton::clicked, this, [this] { DelBtn_Click(); });
    m_new = layout.widgetAs<QPushButton>("NewMakeBtn");
    connect(m_new, &QPushButton::clicked, this, [this] { NewMakeBtn_Click(); });
    connect(layout.widgetAs<QPushButton>("CancelCommand"), &QPushButton::clicked, this, [this] { CancelCommand_Click(); });

    // Esc presses OK wherever the focus is, except in the list, where it closes at once.
    setEscCloses(false);
}

// ---------------------------------------------------------------------------------------
// Place

void MailAddSet::LoadWindowPosition()
{
    m_widths = {windowplace::defaultWidth(ListWidthTwips, 2), windowplace::defaultWidth(ListWidthTwips, 4)};
    try {
        const windowplace::Stored stored = windowplace::load(context(), mailColumns());
        for (int i = 0; i < 2; ++i)
            if (stored.widths.value(i) > 0)
                m_widths[i] = stored.widths[i];
        if (!stored.top && !stored.left)
            return;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const double top = stored.top.value_or(twips::fromPixels(avail.center().y() - height() / 2));
        const double left = stored.left.value_or(twips::fromPixels(avail.center().x() - width() / 2));
        m_placement.place(this, top, left);
    } catch (const db::DbError& e) {
        LogError(code::PositionLoad, e.logText());
    }
}

void MailAddSet::SaveWindowPosition()
{
    try {
        windowplace::save(context(), mailColumns(), m_placement.top(this), m_placement.left(this),
                          windowplace::shownWidths(m_list->header(), m_widths));
    } catch (const db::DbError& e) {
        LogError(code::PositionSave, e.logText());
    }
}

// ---------------------------------------------------------------------------------------
// List and fields

qint64 MailAddSet::shownId() const
{
    if (!m_rowShown || m_currentRow < 0 || m_currentRow >= m_cache.size())
        return 0;
    return m_cache[m_currentRow].num("ID");
}

void MailAddSet::highlight(int row)
{
    const QSignalBlocker quiet(m_list);
    m_selecting = true;
    QTreeWidgetItem* item = m_list->topLevelItem(row - 1);
    if (item) {
        m_list->setCurrentItem(item);
        m_list->scrollToItem(item);
    } else {
        m_list->clearSelection();
    }
    m_selecting = false;
}

void MailAddSet::Reload()
{
    QList<db::Record> rows;
    try {
        rows = db::Database(MasterData).records(AccountTable);
    } catch (const db::DbError& e) {
        if (!m_firstReading) {
            LogError(code::Reload, e.logText()); // the list stays as last read
            return;
        }
        // nothing of the table was read: told once, and the boxes take nothing that could
        // not be stored until a later reading (coming back to the window) succeeds
        tellReadFailed(code::Reload, QStringLiteral("メールアカウントを読み込めませんでした。"), e.message(), e.logText());
        setFieldsRead(false);
        return;
    }
    setFieldsRead(true);
    m_cache = rows;
    {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        QList<QTreeWidgetItem*> items;
        for (const db::Record& r : rows)
            items << new QTreeWidgetItem(QStringList{r.text("Name"), r.text("MailADDR")});
        m_list->addTopLevelItems(items);
    }
    DropWaitingInput(this);
    if (rows.isEmpty()) {
        // every box emptied, the ports too, and nothing to apply
        forms::RecordBinder* b = binder();
        b->fill(db::Record(b->tableDef()));
        b->setHoldsRecord(false);
        m_rowShown = m_shownChosen = false;
        m_currentRow = -1;
        m_passMasked = m_passEdited = false;
        ++m_passwordAsked; // no account waits for an answer
        showPasswordWait(false);
        m_del->setEnabled(false);
        setUnsavedEdits(false);
        return;
    }
    ClearAccountFields();
    highlight(1);
    showAccount(0, false); // shown by the program: the user chose none
}

void MailAddSet::showAccount(int cacheIndex, bool chosen)
{
    if (cacheIndex < 0 || cacheIndex >= m_cache.size())
        return;
    m_currentRow = cacheIndex;
    m_shownChosen = chosen;
    db::Record shown = m_cache[cacheIndex];
    shown.set("Pass", QString());
    forms::RecordBinder* b = binder();
    b->fill(shown);
    b->setHoldsRecord(true);
    m_passMasked = m_passEdited = false;
    m_rowShown = true;
    m_del->setEnabled(true);
    setUnsavedEdits(false); // showing an account is no edit

    // The password itself never comes to the window: only whether one is kept. The
    // keyring answers later; meanwhile the password box shows that it waits, and the rest of
    // the window takes the user's acts as ever. A password typed before the answer is the
    // user's: the answer does not replace it.
    const quint64 asked = ++m_passwordAsked;
    showPasswordWait(true);
    keyring::ReadPassword(shown.num("ID"), this, [this, asked](const keyring::ReadResult& kept) {
        if (asked != m_passwordAsked)
            return; // another account is shown since (its own answer ends the wait)
        showPasswordWait(false);
        if (kept.status == keyring::Status::NoAnswer)
            m_status->setText(QStringLiteral("キーリングから応答がありませんでした。"));
        if (!m_rowShown || (m_passEdited && !m_pass->text().isEmpty()))
            return;
        if (kept.status != keyring::Status::Ok || kept.secret.isEmpty())
            return;
        // (a box typed into and emptied again meanwhile is an untouched one)
        const QSignalBlocker quiet(m_pass); // the mask is no edit
        m_pass->setText(passwordMask());
        m_passMasked = true;
        m_passEdited = false;
    });
}

// While the keyring is asked whether the account shown keeps a password: the busy pointer
// over the password box and a word of it at the window's foot.
void MailAddSet::showPasswordWait(bool on)
{
    m_passKnown = !on;
    if (on) {
        m_pass->setCursor(Qt::BusyCursor);
        m_status->setText(QStringLiteral("パスワードをキーリングに問い合わせています…"));
        return;
    }
    m_pass->setCursor(Qt::IBeamCursor);
    m_status->clear();
}

void MailAddSet::MailListView_Click()
{
    if (m_list->topLevelItemCount() == 0 || m_selecting)
        return;
    const int noted = ListSelectedIndex(m_list);
    if (noted < 1)
        return;
    m_reloadSuspended = true;
    if (!AskSaveChanges()) {
        // the shown account could not be written: it stays, with its edits
        highlight(m_currentRow + 1);
        m_reloadSuspended = false;
        return;
    }
    const int row = qMin(noted, m_list->topLevelItemCount());
    m_lastClickedRow = row;
    highlight(row);
    showAccount(row - 1, true);
    ++m_rowsChosen;
    m_reloadSuspended = false;
}

// Whether the user chose the account shown, and the list still shows it chosen (a press on
// another row moves the list's choice before its click is taken, if ever).
bool MailAddSet::shownAccountChosen() const
{
    if (!m_rowShown || !m_shownChosen)
        return false;
    const QTreeWidgetItem* item = m_list->topLevelItem(m_currentRow);
    return item && m_list->currentItem() == item;
}

void MailAddSet::passwordEdited(const QString& text)
{
    if (!m_passEdited) {
        // the first key: the password is typed for the account shown now
        m_passOwner = shownId();
        m_passOwnerChosen = shownAccountChosen();
    }
    m_passEdited = true;
    if (!m_passMasked)
        return;
    // The mask is no text of the user's: what was typed over it replaces it whole, and
    // a deletion in it empties the box.
    m_passMasked = false;
    const QString mask = passwordMask();
    int head = 0;
    while (head < mask.size() && head < text.size() && text[head] == mask[head])
        ++head;
    int tail = 0;
    const int room = int(qMin(text.size(), mask.size())) - head;
    while (tail < room && text[text.size() - 1 - tail] == mask[mask.size() - 1 - tail])
        ++tail;
    const QString typed = text.mid(head, text.size() - head - tail);
    m_pass->setText(typed);
}

void MailAddSet::ClearAccountFields()
{
    forms::RecordBinder* b = binder();
    db::Record emptied = b->collect();
    for (const char* column : {"Name", "Acount", "Pass", "SMPT", "Pop3", "MailADDR"})
        emptied.set(column, QString());
    emptied.set("APOP", 0);
    emptied.set("DelFlg", 0);
    b->fill(emptied); // the ports and ReadFlg keep what they show
    b->setHoldsRecord(false);
    m_passMasked = m_passEdited = false;
    ++m_passwordAsked; // no account waits for an answer
    showPasswordWait(false);
    m_rowShown = m_shownChosen = false;
    m_del->setEnabled(false);
    setUnsavedEdits(false);
}

bool MailAddSet::AskSaveChanges()
{
    if (!hasUnsavedEdits())
        return true;
    const CloseQuestion& q = closeQuestion();
    if (Prompt::message(this, q.text, q.style, q.title) != msg::Yes)
        return true; // the edits stay until something replaces them
    return apply();
}

// ---------------------------------------------------------------------------------------
// Commands

// An account as the messages name it: 「name」（address）.
QString MailAddSet::accountNamed(const db::Record& account)
{
    QString named = QStringLiteral("「%1」").arg(account.text("Name"));
    if (!account.text("MailADDR").isEmpty())
        named += QStringLiteral("（%1）").arg(account.text("MailADDR"));
    return named;
}

bool MailAddSet::saveFields()
{
    const qint64 id = shownId();
    if (id == 0) {
        // no account is shown (an empty table): there is no row to write
        ClearAccountFields();
        Reload();
        return true;
    }
    db::SaveRequest request;
    request.table = AccountTable;
    request.keyColumn = QStringLiteral("ID");
    request.key = id;
    request.values = binder()->collect();
    // Only the fields changed since the account was shown; another copy's change to another
    // field stays. The password box is no column: the password lives in the keyring, and a
    // password left in the row by old files goes at every save.
    request.columns = forms::columnsOf(binder()->table());
    request.columns.removeAll(QStringLiteral("Pass"));
    binder()->changesOnly(request);
    request.compose = [](db::Record& row, const QStringList&) { row.set("Pass", QString()); };
    db::Database masterdata(MasterData);
    if (!tellSaveOutcome(db::saveRow(masterdata, request), code::Update,
                         QStringLiteral("登録できませんでした。\nこのアカウントは既に削除されています。")))
        return false;

    // An emptied box removes the kept password, but not while the keyring has not told
    // whether one is kept: the box showed no mask to empty (the password stays as it is).
    const QString password = m_pass->text();
    if (m_passEdited && (m_passKnown || !password.isEmpty()) && passwordGoesTo(id, password.isEmpty())) {
        // The keyring answers later, in order (the account read again below is read after
        // it); the window goes on taking the user's acts meanwhile.
        keyring::ForgetSessionPassword(id); // a password given at a send is no longer the one
        // (told also when the window has closed meanwhile)
        // (told without taking what the user does meanwhile, naming the account it is about)
        auto stored = [self = QPointer<QWidget>(this), kept = !password.isEmpty(),
                       named = accountNamed(request.values)](keyring::Status s, const QString& error) {
            if (s != keyring::Status::Unavailable && s != keyring::Status::NoAnswer)
                return;
            LogError(code::Update, QStringLiteral("keyring: ") + error);
            if (!kept)
                return;
            // this password alone: the keyring is asked as ever for the next
            const QString told = s == keyring::Status::NoAnswer
                ? QStringLiteral("キーリングが応答しませんでした。\n"
                                 "アカウント%1のパスワードが保存されていない場合は、最初の送信時に入力を求めます。")
                      .arg(named)
                : QStringLiteral("パスワードを保存できる場所（キーリング）がありません。\n"
                                 "アカウント%1のパスワードは保存されません。最初の送信時に入力を求めます。")
                      .arg(named);
            Prompt::notice(self, told, msg::OkOnly | msg::Exclamation, QStringLiteral("パスワード"));
        };
        if (password.isEmpty())
            keyring::RemovePassword(id, nullptr, stored);
        else
            keyring::StorePassword(id, password, nullptr, stored);
    }

    LoadMailAccounts(context().mail);
    setUnsavedEdits(false);
    Reload();
    m_reloadSuspended = true; // the next row click lets the activation reload again
    return true;
}

// Whether the password typed (removal: the box emptied) goes to the account id written now:
// only to the account it was typed for; without asking where the user chose that account,
// else where they say so, the account named.
bool MailAddSet::passwordGoesTo(qint64 id, bool removal)
{
    if (m_passOwner != id)
        return false;
    if (m_passOwnerChosen)
        return true;
    const QString named = accountNamed(m_cache[m_currentRow]);
    const QString text = removal
        ? QStringLiteral("パスワードは、一覧から選んでいないアカウント%1で消されています。\n"
                         "このアカウントのパスワードを削除しますか？\n"
                         "いいえの場合、保存されているパスワードはそのまま残ります。")
              .arg(named)
        : QStringLiteral("パスワードは、一覧から選んでいないアカウント%1に入力されています。\n"
                         "このアカウントのパスワードとして保存しますか？\n"
                         "いいえの場合、パスワードは保存されません。")
              .arg(named);
    return Prompt::message(this, text, msg::YesNo | msg::Question | msg::DefaultButton2, QStringLiteral("パスワード"))
           == msg::Yes;
}

void MailAddSet::NewMakeBtn_Click()
{
    // The new account takes the fields: the edits of the account shown are asked about first.
    if (!AskSaveChanges())
        return; // they could not be written: the account stays, with its edits
    qint64 id = 0;
    try {
        id = db::Database(MasterData).insert(AccountTable, {
                                                               {"Name", QStringLiteral("<新規>")},
                                                               {"Acount", QString()},
                                                               {"Pass", QString()},
                                                               {"MailADDR", QString()},
                                                               {"SMPT", QString()},
                                                               {"Pop3", QString()},
                                                               {"APOP", 0},
                                                               {"SetFlg", 0},
                                                               {"DelFlg", 0},
                                                               {"SMTP_PORT", QStringLiteral("25")},
                                                               {"POP3_PORT", QStringLiteral("110")},
                                                           });
    } catch (const db::DbError& e) {
        tellWriteFailed(code::Create, e.message(), e.logText());
        return;
    }
    // a stale entry of a deleted account's key never belongs to the new one
    keyring::ForgetSessionPassword(id);
    LoadMailAccounts(context().mail);
    setUnsavedEdits(false); // edits the user chose not to save give way to the new account
    Reload();
    int row = 0;
    for (int i = 0; i < m_cache.size(); ++i)
        if (m_cache[i].num("ID") == id)
            row = i + 1;
    if (row < 1)
        return;
    highlight(row);
    m_lastClickedRow = row;
    showAccount(row - 1, true);
    ++m_rowsChosen;
    auto* name = binder()->widgetAs<QLineEdit>("NameText");
    name->setFocus(Qt::OtherFocusReason);
    name->selectAll();
}

void MailAddSet::DelBtn_Click()
{
    const int row = ListSelectedIndex(m_list);
    if (row < 1 || row > m_cache.size() || !m_rowShown)
        return;
    const QString name = m_list->topLevelItem(row - 1)->text(0);
    if (AskYesNo(name + QStringLiteral("を削除します。　よろしいですか？"), this) != 0)
        return;
    const qint64 id = m_cache[row - 1].num("ID");
    try {
        db::Database(MasterData).exec("DELETE FROM MailAcountMaster WHERE ID = ?", {id});
    } catch (const db::DbError& e) {
        tellWriteFailed(code::Remove, e.message(), e.logText());
        return;
    }
    keyring::ForgetSessionPassword(id);
    // (a keyring that gives no answer is asked again later, until it has removed it)
    keyring::RemoveDeletedAccountPassword(id, [](keyring::Status s, const QString& error) {
        if (s == keyring::Status::Unavailable || s == keyring::Status::NoAnswer)
            LogError(code::Remove, QStringLiteral("keyring: ") + error);
    });
    LoadMailAccounts(context().mail);
    ClearAccountFields();
    Reload();
}

void MailAddSet::CancelCommand_Click()
{
    if (!AskSaveChanges())
        return; // the edits could not be written: the window stays
    setUnsavedEdits(false);
    close();
}

// ---------------------------------------------------------------------------------------
// Events

void MailAddSet::showEvent(QShowEvent* event)
{
    forms::FieldWindow::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        if (m_placement.placed())
            move(m_placement.at());
        m_firstReading = true;
        Reload();
        m_firstReading = false;
    }
}

bool MailAddSet::event(QEvent* event)
{
    const bool handled = forms::FieldWindow::event(event);
    if (event->type() == QEvent::WindowActivate) {
        // The opening has just read the list; later, coming back from another window of
        // the program reads it again (the manual viewer closed too; not a question of this
        // window's, not a return from another program). It is done once the activation is;
        // unsaved edits are never dropped by coming back.
        // A row the user is clicking as the window comes forward (pressed, or clicked
        // already) is their choice on the list as it shows: it is not read again under it.
        if (m_activatedBefore && cameFromAnotherWindow())
            QTimer::singleShot(0, this, [this, chosen = m_rowsChosen] {
                if (!m_reloadSuspended && !hasUnsavedEdits() && !m_rowPressed && m_rowsChosen == chosen)
                    Reload();
            });
        m_activatedBefore = true;
    }
    return handled;
}

bool MailAddSet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_rowPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_rowPressed = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (watched == m_list)
                close(); // Esc in the list: the window closes (asking while there are edits)
            else
                CancelCommand_Click();
            return true;
        }
    }
    return forms::FieldWindow::eventFilter(watched, event);
}

void MailAddSet::keyPressEvent(QKeyEvent* event)
{
    // OK is the window's cancel button: Esc presses it
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CancelCommand_Click();
        return;
    }
    forms::FieldWindow::keyPressEvent(event);
}

void MailAddSet::closeEvent(QCloseEvent* event)
{
    forms::FieldWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    LoadMailAccounts(context().mail);
    SaveWindowPosition();
}
