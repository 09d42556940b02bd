#include "mail/signform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/pause.h"
#include "platform/errorlog.h"
#include "forms/listhelpers.h"
#include "manual/helpform.h"
#include "platform/prompt.h"
#include "platform/recordsave.h"
#include "forms/layouttable.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

const QString MasterData = QStringLiteral("masterdata");
const QString SignTable = QStringLiteral("SignMaster");

// The texts; an old file may hold a Null body, which reads as an empty text.
const db::TableRegistrar signTable(db::TableDef{
    "masterdata",
    "SignMaster",
    {
        db::Column{"ID", db::Kind::AutoId},
        db::Column{"Name", db::Kind::Text},
        db::Column{"body", db::Kind::Text, {}, true},
    },
});

namespace code {
constexpr int Remove = -189;
constexpr int ListLoad = -1;
constexpr int Create = -191;
constexpr int RowClick = -192;
constexpr int Update = -193;
} // namespace code

constexpr int MinimumTwips = 6000;

// The list of titles over the body, as wide as the window; the buttons along the bottom
// above the status bar (適用, 転送 and 閉じる at the right edge); the body down to the buttons.
const QList<forms::Frame>& signLayout()
{
    using namespace forms;
    static const QList<Frame> frames{
        {{}, {}, 0,
         {{slot("SignListView").at(120, 120, -230, 2175).follows(),
           field("BodyText").at(120, 2400, -230, -595).follows(),
           slot("HelpBtn").at(120, -537, 460, 460).follows(),
           button("NewMakeBtn", QStringLiteral("新規作成"))
               .tipped(QStringLiteral("署名・メルマガ内容を新規に作成します。"))
               .at(960, -495, 975, 375)
               .follows(),
           button("DelBtn", QStringLiteral("削除"))
               .tipped(QStringLiteral("表示されている署名・メルマガを削除します。"))
               .at(2040, -495, 975, 375)
               .follows(),
           button("CancelCommand", QStringLiteral("閉じる"))
               .tipped(QStringLiteral("署名登録を閉じます。"))
               .at(-2745, -495, 795, 375)
               .follows(),
           button("SendBtn", QStringLiteral("転送"))
               .tipped(QStringLiteral("選択された署名・メルマガ内容を転送します。"))
               .at(-1905, -495, 795, 375)
               .follows(),
           slot("StatusBar1").docksBottom(),
           slot("UpDateBtn").at(-1065, -495, 795, 375).follows()}}},
    };
    return frames;
}

const forms::FieldTable& signFields()
{
    static const forms::FieldTable table{forms::memo("body").named("BodyText").imeOn().enterPasses().captioned(QStringLiteral("署名の内容"))};
    return table;
}

} // namespace

SignForm::SignForm(AppContext& context, QWidget* parent) : forms::FieldWindow(context, parent)
{
    setObjectName("SignForm");
    setWindowTitle(QStringLiteral("署名登録"));
    setCloseQuestion({QStringLiteral("内容が変更されていますが、登録しますか？"), QStringLiteral("登録確認"),
                      msg::YesNo | msg::Exclamation | msg::DefaultButton1});
    m_pickMode = context.mail.SignPickMode == 1;
    setMinimumSize(twips::toPixels(MinimumTwips), twips::toPixels(MinimumTwips));
    resize(twips::toPixels(6735), twips::toPixels(7665));
    buildControls();
    forms::RecordBinder* b = bindFields(db::table(MasterData, SignTable), signFields());
    b->setHoldsRecord(false); // no text shown yet: typing is no edit
    m_send->setEnabled(m_pickMode);
    m_del->setEnabled(false);
    beginOpening();
    LoadSignatureList();
    endOpening();
}

void SignForm::buildControls()
{
    forms::LayoutBuilder layout(signFields());
    layout.provide("SignListView", [this] {
        m_list = new QTreeWidget;
        m_list->setHeaderLabels({QStringLiteral("署名タイトル")});
        m_list->setRootIsDecorated(false);
        m_list->setUniformRowHeights(true);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        EditInPlaceOnOneLine(m_list);
        m_list->header()->setStretchLastSection(true);
        KeepSelectionVisible(m_list);
        return m_list;
    });
    layout.provide("HelpBtn", [this] {
        m_help = helpButton(QStringLiteral("HelpBtn"));
        setHelpPage(QStringLiteral("\\MANUAL\\sgin.html"));
        disconnect(m_help, &QPushButton::clicked, nullptr, nullptr);
        connect(m_help, &QPushButton::clicked, this,
                [this] { ShowManualPage(context(), QStringLiteral("\\MANUAL\\sgin.html"), this); });
        return m_help;
    });
    layout.provide("StatusBar1", [this] {
        m_status = new QStatusBar;
        m_status->setSizeGripEnabled(true);
        return m_status;
    });
    layout.provide("UpDateBtn", [this] {
        m_apply = applyButton(QStringLiteral("UpDateBtn"), QStringLiteral("適用"));
        m_apply->setToolTip(QStringLiteral("編集された内容を更新します。"));
        return m_apply;
    });
    layout.build(signLayout(), {this});

    connect(m_list, &QTreeWidget::itemClicked, this, [this] { SignListView_Click(); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        // a row reached with the keyboard is shown as a clicked one
        if (now && now != before && !m_selecting && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            SignListView_Click();
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { SignListView_DblClick(); });
    // A title edited in place is an edit of the text shown, kept by 適用 like its body.
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_selecting || m_shownId == 0)
            return;
        const int row = m_list->indexOfTopLevelItem(item);
        if (row >= 0 && row < m_ids.size() && m_ids[row] == m_shownId && item->text(0) != m_shownTitle)
            setUnsavedEdits(true);
    });

    m_body = layout.widgetAs<QPlainTextEdit>("BodyText");
    m_body->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body->setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 11.25));

    m_new = layout.widgetAs<QPushButton>("NewMakeBtn");
    connect(m_new, &QPushButton::clicked, this, [this] { NewMakeBtn_Click(); });
    m_del = layout.widgetAs<QPushButton>("DelBtn");
    connect(m_del, &QPushButton::clicked, this, [this] { DelBtn_Click(); });
    m_close = layout.widgetAs<QPushButton>("CancelCommand");
    connect(m_close, &QPushButton::clicked, this, [this] { CancelCommand_Click(); });
    m_send = layout.widgetAs<QPushButton>("SendBtn");
    connect(m_send, &QPushButton::clicked, this, [this] { SignListView_DblClick(); });
}

// ---------------------------------------------------------------------------------------
// List and body

void SignForm::highlight(int row)
{
    m_selecting = true;
    QTreeWidgetItem* item = m_list->topLevelItem(row - 1);
    if (item) {
        m_list->setCurrentItem(item);
        m_list->scrollToItem(item);
    }
    m_selecting = false;
}

void SignForm::LoadSignatureList()
{
    QList<db::Row> rows;
    try {
        rows = db::Database(MasterData).select("SELECT ID, Name FROM SignMaster ORDER BY ID");
    } catch (const db::DbError& e) {
        tellReadFailed(code::ListLoad, QStringLiteral("署名を読み込めませんでした。"), e.message(), e.logText());
        if (m_ids.isEmpty())
            setFieldsRead(false); // no text was read: the body takes nothing that could not be stored
        return;
    }
    setFieldsRead(true);
    m_selecting = true;
    m_list->clear();
    m_ids.clear();
    for (const db::Row& r : rows) {
        auto* item = new QTreeWidgetItem(QStringList{r.text("Name")});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_list->addTopLevelItem(item);
        m_ids << r.num("ID");
    }
    m_selecting = false;
    DropWaitingInput(this); // a second 新規作成 or a click on the list as it was goes nowhere
    if (rows.isEmpty()) {
        forms::RecordBinder* b = binder();
        b->fill(db::Record(b->tableDef()));
        b->setHoldsRecord(false); // typing into an empty window is no edit
        m_shownId = 0;
        m_del->setEnabled(false);
        setUnsavedEdits(false);
        return;
    }
    highlight(1);
    SignListView_Click();
}

void SignForm::SignListView_Click()
{
    if (m_list->topLevelItemCount() == 0)
        return;
    const int noted = ListSelectedIndex(m_list);
    if (!AskSaveChanges()) {
        // the text shown could not be written: it stays, with its edits
        highlight(m_ids.indexOf(m_shownId) + 1);
        return;
    }
    const int row = ListSelectedIndex(m_list) > 0 ? ListSelectedIndex(m_list) : noted;
    if (row < 1 || row > m_ids.size())
        return;
    const qint64 id = m_ids[row - 1];
    std::optional<db::Row> found;
    try {
        found = db::Database(MasterData).selectOne("SELECT ID, Name, body FROM SignMaster WHERE ID = ?", {id});
    } catch (const db::DbError& e) {
        // the text shown stays, and so does the line that names it
        tellReadFailed(code::RowClick, QStringLiteral("署名を読み込めませんでした。"), e.message(), e.logText());
        highlight(m_ids.indexOf(m_shownId) + 1);
        if (m_shownId == 0)
            setFieldsRead(false);
        return;
    }
    setFieldsRead(true);
    m_shownId = id;
    m_shownTitle = found ? found->text("Name") : QString();
    forms::RecordBinder* b = binder();
    db::Record shown(b->tableDef());
    if (found) {
        shown = db::Record::fromRow(b->tableDef(), *found);
        shown.set("body", found->text("body")); // Null reads as the empty text
    }
    b->fill(shown);
    b->setHoldsRecord(true);
    m_del->setEnabled(true);
    setUnsavedEdits(false); // showing a text is no edit
}

bool SignForm::AskSaveChanges()
{
    CommitOpenEditors(this); // a title still in its editor is an edit too
    if (!hasUnsavedEdits())
        return true;
    const CloseQuestion& q = closeQuestion();
    if (Prompt::message(this, q.text, q.style, q.title) != msg::Yes) {
        // the title goes back to the stored one, as the body does when another text is shown
        const int row = m_ids.indexOf(m_shownId);
        if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
            m_selecting = true;
            item->setText(0, m_shownTitle);
            m_selecting = false;
        }
        return true;
    }
    return apply();
}

// ---------------------------------------------------------------------------------------
// Commands

bool SignForm::saveFields()
{
    const int row = m_ids.indexOf(m_shownId) + 1;
    if (m_shownId == 0 || row < 1)
        return true; // no text shown: nothing to write
    QString title = m_list->topLevelItem(row - 1)->text(0);
    db::SaveRequest request;
    request.table = SignTable;
    request.keyColumn = QStringLiteral("ID");
    request.key = m_shownId;
    request.values = binder()->collect();
    request.values.set("Name", title);
    request.columns = {QStringLiteral("Name"), QStringLiteral("body")};
    binder()->changesOnly(request); // another copy's change to the other stays
    db::Database masterdata(MasterData);
    const db::SaveOutcome outcome = db::saveRow(masterdata, request);
    // What another user stored meanwhile stays, and is what the window shows from now on.
    db::Record stored = request.values;
    for (const db::SaveOutcome::Kept& k : outcome.keptValues)
        stored.set(k.column, k.stored);
    // The list names the text by its title as stored, also one another user gave it while the
    // user left the title alone (told only where the user changed it too).
    if (stored.text("Name") != title) {
        title = stored.text("Name");
        m_selecting = true;
        m_list->topLevelItem(row - 1)->setText(0, title);
        m_selecting = false;
    }
    if (outcome.kept.contains(QStringLiteral("Name")))
        forms::TellChangedMeanwhile(this, QStringLiteral("署名の名前"), title);
    if (!tellSaveOutcome(outcome, code::Update,
                         QStringLiteral("登録できませんでした。\nこの署名は既に削除されています。")))
        return false;
    m_shownTitle = title;
    binder()->fill(stored); // shown and saved as it stands now, the name included
    return true;
}

void SignForm::NewMakeBtn_Click()
{
    // The new text is shown in the place of this one: its edits (a title edited in place
    // too, which the list read again would lose) are asked about first.
    if (!AskSaveChanges())
        return; // they could not be written: the text stays, with its edits
    try {
        db::Database(MasterData).insert(SignTable, {{"Name", QStringLiteral("#署名")}, {"body", QString()}});
    } catch (const db::DbError& e) {
        tellWriteFailed(code::Create, e.message(), e.logText());
        return;
    }
    setUnsavedEdits(false); // edits the user chose not to save give way to the new text
    LoadSignatureList();
    highlight(m_list->topLevelItemCount());
    SignListView_Click();
}

void SignForm::DelBtn_Click()
{
    const int row = ListSelectedIndex(m_list);
    if (row < 1 || row > m_ids.size())
        return;
    const QString title = m_list->topLevelItem(row - 1)->text(0);
    if (AskYesNo(title + QStringLiteral("を削除します。　よろしいですか？"), this) != 0)
        return; // not deleted: the text stays as shown, with its edits
    try {
        // the highlighted text, by its ID: another text of the same title stays
        db::Database(MasterData).exec("DELETE FROM SignMaster WHERE ID = ?", {m_ids[row - 1]});
    } catch (const db::DbError& e) {
        tellWriteFailed(code::Remove, e.message(), e.logText());
        return;
    }
    m_del->setEnabled(false);
    setUnsavedEdits(false);
    LoadSignatureList();
}

void SignForm::SignListView_DblClick()
{
    if (!m_pickMode)
        return; // from the main window a double click changes nothing
    const QString text = m_body->toPlainText();
    // the text goes over as it stands; what was not applied is not stored
    setUnsavedEdits(false);
    emit picked(text);
    close();
}

void SignForm::CancelCommand_Click()
{
    if (!AskSaveChanges())
        return; // could not be written: the window stays with its edits
    setUnsavedEdits(false);
    close();
}

// ---------------------------------------------------------------------------------------

std::optional<QString> PickSignature(AppContext& context, QWidget* parent)
{
    Q_UNUSED(parent);
    if (QPointer<SignForm> open = WindowRegistry::find<SignForm>()) {
        open->CancelCommand_Click();
        if (open && open->isVisible())
            return std::nullopt; // kept open with edits that could not be written
        if (open) {
            QCoreApplication::sendPostedEvents(open, QEvent::DeferredDelete);
            delete open.data();
        }
    }
    context.mail.SignPickMode = 1;
    auto* w = WindowRegistry::instance<SignForm>(context);
    context.mail.SignPickMode = 0;
    std::optional<QString> result;
    QObject::connect(w, &SignForm::picked, w, [&result](const QString& text) { result = text; });
    // modal: the compose window waits here, and nothing can close it meanwhile
    w->setWindowModality(Qt::ApplicationModal);
    WindowRegistry::bringToFront(w);
    RunUntilClosed(w);
    return result;
}
