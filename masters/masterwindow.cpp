/*
 * Base window shared by the architect and partner masters: a one-column list of a table's rows
 * beside a detail of bound fields, with new, delete, apply, send and help buttons and a
 * right-click menu, all driven by a MasterDesign. openMaster binds the fields, then runs
 * loadPosition, loadLists and loadList; loadList reads the rows into a cache owned outside the
 * window and shows one entry through showEntry. List positions are 1-based: line k shows m_cache[k
 * - 1]. Clicks, commands and reloads pass through AskSaveChanges and the counters m_guard and
 * m_selecting, and m_rightMark keeps a right click from switching entries. Subclasses supply the
 * lists, pick condition, hand-over and postcode lookup.
 */
#include "masters/masterwindow.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/pause.h"
#include "platform/errorlog.h"
#include "address/postcode.h"
#include "forms/listhelpers.h"
#include "manual/helpform.h"
#include "mail/composepool.h"
#include "platform/browser.h"
#include "platform/windowregistry.h"
#include "platform/prompt.h"
#include "platform/recordsave.h"
#include "platform/twips.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace masters {

namespace {

// Every read and write here opens this database, the one the master tables are registered in.
const QString MasterDatabase = QStringLiteral("masterdata");
// What the opening tells of a read that failed, before the causes.
const QString MasterUnreadText = QStringLiteral("マスタを読み込めませんでした。");

// Raises the referenced counter while the object lives and lowers it on scope exit, exceptions
// included; nested holders stack, e.g. highlight inside loadList's rebuild takes m_selecting from
// 1 to 2 and back.
struct Counting {
    explicit Counting(int& n) : m_n(n) { ++m_n; }
    ~Counting() { --m_n; }
    int& m_n;
};

} // namespace

// Names come out in the literal's order, split on single spaces, so a combo filled from this list
// has item index equal to list position.
QStringList PrefectureNames()
{
    return QString::fromUtf8("北海道 青森県 岩手県 宮城県 秋田県 山形県 福島県 茨城県 栃木県 群馬県 埼玉県 千葉県 "
                             "東京都 神奈川県 山梨県 静岡県 長野県 新潟県 富山県 石川県 福井県 岐阜県 愛知県 "
                             "三重県 滋賀県 京都府 大阪府 兵庫県 奈良県 和歌山県 鳥取県 島根県 岡山県 広島県 "
                             "山口県 徳島県 香川県 愛媛県 高知県 福岡県 佐賀県 長崎県 熊本県 大分県 宮崎県 "
                             "鹿児島県 沖縄県")
        .split(QLatin1Char(' '));
}

QList<forms::Line> addressLines(const AddressBoxes& boxes, const int (&tops)[4], int lineWidth,
                                const QList<forms::Piece>& besidePost)
{
    using forms::field;
    using forms::fixed;
    QList<forms::Piece> post{fixed(QStringLiteral("郵便番号")).at(120, tops[0], 1300, 270),
                             field(boxes.post).at(1440, tops[0], 1560, 270)};
    post += besidePost;
    return {
        post,
        {fixed(QStringLiteral("住所1")).at(120, tops[1], 1300, 270),
         field(boxes.prefecture).at(1440, tops[1], 1620, 300)},
        {fixed(QStringLiteral("住所2")).at(120, tops[2], 1300, 270),
         field(boxes.line2).at(1440, tops[2], lineWidth, 270)},
        {fixed(QStringLiteral("住所3")).at(120, tops[3], 1300, 270),
         field(boxes.line3).at(1440, tops[3], lineWidth, 270)},
    };
}

void fillPrefectures(QComboBox* box, const QStringList& prefectures)
{
    box->addItems(prefectures);
    // Index -1 leaves no item chosen, so a new or cleared entry does not show the first name.
    box->setCurrentIndex(-1);
}

// The cache is held by reference, so the rows read here stay with their owner after the window
// closes. The flags give a title bar, system menu, minimize and close, with no maximize.
MasterWindow::MasterWindow(AppContext& context, MasterDesign design, QList<db::Record>& cache,
                           const QString& objectName, const QString& caption, QWidget* parent)
    : forms::FieldWindow(context, parent), m_appCtx(context), m_design(std::move(design)), m_cache(cache)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    // This question is the one AskSaveChanges puts before an entry's edits are replaced.
    setCloseQuestion({QStringLiteral("内容が変更されていますが、登録しますか？"), QStringLiteral("登録確認"),
                      msg::YesNo | msg::Exclamation | msg::DefaultButton1});
}

// Widgets are handed to the layout builder by object name, so these names must match the names
// used in the layout frames.
void MasterWindow::buildControls(const QList<forms::Frame>& layout)
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName("ConnectListView");
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Name")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(true);
    KeepSelectionVisible(m_list);
    // The list itself gets the key presses and its viewport the mouse and context-menu events;
    // eventFilter tells them apart by the watched object.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // A right press sets m_rightMark, so the click that opens the menu does not switch entries.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) {
        if (!m_rightMark)
            ConnectListView_Click();
    });
    // m_selecting is nonzero while the code itself rebuilds or selects lines, and m_mousePressed
    // while the mouse drives, so only keyboard moves reach here.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        // a line reached with the keyboard is shown as a clicked one
        if (now && m_selecting == 0 && !m_mousePressed && !m_rightMark)
            ConnectListView_Click();
    });

    // The send button is visible only in pick mode, so a double click hands an entry over only
    // there.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
        if (m_list->topLevelItemCount() > 0 && m_sendBtn->isVisible() && !m_rightMark)
            SendBtn_Click();
    });

    // setEmptyState shows this warning when the table has no rows.
    m_keikoku = new QLineEdit(QStringLiteral("新規ボタンを押してください。"), this);
    m_keikoku->setObjectName("KeikokuLabel");
    m_keikoku->setReadOnly(true);
    m_keikoku->setFocusPolicy(Qt::NoFocus);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    f.setBold(true);
    m_keikoku->setFont(f);
    m_keikoku->setStyleSheet(QStringLiteral("color: red;"));
    m_keikoku->hide();

    m_newBtn = new QPushButton(QStringLiteral("新規作成"), this);
    m_newBtn->setObjectName("NewMakeBtn");
    m_newBtn->setToolTip(QStringLiteral("取引先を新規に作成します。"));
    connect(m_newBtn, &QPushButton::clicked, this, [this] { NewMakeBtn_Click(); });
    m_delBtn = new QPushButton(QStringLiteral("削除"), this);
    m_delBtn->setObjectName("DelBtn");
    m_delBtn->setToolTip(QStringLiteral("選択されている取引先を削除します。"));
    m_delBtn->setEnabled(false);
    connect(m_delBtn, &QPushButton::clicked, this, [this] { DelBtn_Click(); });
    m_sendBtn = new QPushButton(QStringLiteral("転送"), this);
    m_sendBtn->setObjectName("SendBtn");
    m_sendBtn->setToolTip(QStringLiteral("表示されている顧客名を転送します。"));
    m_sendBtn->hide();
    connect(m_sendBtn, &QPushButton::clicked, this, [this] { SendBtn_Click(); });
    QPushButton* ok = okButton(QStringLiteral("CancelCommand"), QStringLiteral("OK"));
    ok->setToolTip(QStringLiteral("取引先登録を終了します。"));
    QPushButton* apply = applyButton(QStringLiteral("UpDateBtn"), QStringLiteral("適用"));
    apply->setToolTip(QStringLiteral("編集された内容を更新します。"));
    QPushButton* help = helpButton(QStringLiteral("HelpBtn"));
    setHelpPage(m_design.helpPage);
    connect(help, &QPushButton::clicked, this, [] {
        // over a master shown modally to pick, the manual must be usable too
        HelpForm* viewer = WindowRegistry::find<HelpForm>();
        // Acts only when a viewer exists, some window is modal and the viewer is not already
        // modal.
        if (!viewer || !QApplication::activeModalWidget() || viewer->isModal())
            return;
        // Qt applies a new windowModality to a visible window only after it is hidden and shown
        // again, hence hide, set, show.
        viewer->hide();
        viewer->setWindowModality(Qt::ApplicationModal);
        viewer->show();
        WindowRegistry::bringToFront(viewer);
    });

    m_menu = new QMenu(QStringLiteral("ポップアップメニュー"), this);
    m_menu->setObjectName("pMenu");
    m_pUpdate = m_menu->addAction(QStringLiteral("更新"));
    m_pUpdate->setObjectName("pUpdate");
    m_pUpdate->setEnabled(false);
    m_pDel = m_menu->addAction(QStringLiteral("削除"));
    m_pDel->setObjectName("pDel");
    m_pNew = m_menu->addAction(QStringLiteral("新規作成"));
    m_pNew->setObjectName("pNew");
    // each entry first clears the right-button mark
    connect(m_pUpdate, &QAction::triggered, this, [this] {
        m_rightMark = false;
        UpDateBtn_Click();
    });
    connect(m_pDel, &QAction::triggered, this, [this] {
        m_rightMark = false;
        DelBtn_Click();
    });
    connect(m_pNew, &QAction::triggered, this, [this] {
        m_rightMark = false;
        NewMakeBtn_Click();
    });

    forms::LayoutBuilder builder(m_design.fields);
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_keikoku, help, m_newBtn, m_delBtn, m_sendBtn, ok,
                                                      apply})
        builder.provide(w->objectName(), w);
    builder.build(layout, {this});
}

// Runs one opening step; a DbError is counted in m_stepFaults so a caller can compare counts
// before and after. During the opening the failure is told to the user, otherwise only logged.
void MasterWindow::openingStep(int code, const std::function<void()>& step)
{
    try {
        step();
    } catch (const db::DbError& e) {
        ++m_stepFaults;
        if (m_opening)
            tellReadFailed(code, MasterUnreadText, e.message(), e.logText());
        else
            LogError(code, e.logText()); // read again later: told at the opening
    }
}

void MasterWindow::openMaster()
{
    forms::RecordBinder* b = bindFields(db::table(MasterDatabase, m_design.table), m_design.fields);
    // The menu's update entry is enabled exactly while the binder reports changes.
    connect(b, &forms::RecordBinder::changedStateChanged, m_pUpdate, &QAction::setEnabled);
    b->setHoldsRecord(false);

    // the table is shown as far as it could be read; what could not is told once
    beginOpening();
    m_opening = true;
    m_guard = 0;
    m_rightMark = false;
    // Order matters: the position is restored, then the choice lists are read, then the entries,
    // so a shown entry already finds its choices.
    loadPosition();
    const int faults = m_stepFaults;
    loadLists();
    // Any fault counted inside loadLists, e.g. m_stepFaults going from 0 to 1, leaves
    // m_listsUnread true, and the next loadList outside the opening tries the lists again.
    m_listsUnread = m_stepFaults != faults;
    // The single column is sized to the viewport before the rows arrive.
    m_list->header()->resizeSection(0, m_list->viewport()->width());
    loadList();
    m_opening = false;
    endOpening();
}

// ---------------------------------------------------------------------------------------
// List and detail

bool MasterWindow::loadList(Show show, int position)
{
    // m_guard is held for the whole load, including the save question and events run inside it.
    Counting busy(m_guard); // the events let run below do not start another load
    // The ID of the entry shown before the reload lets Show::SameEntry find it again after rows
    // have moved; it is read only when an entry is loaded.
    const qint64 shownId = m_loaded ? currentEntry().num("ID") : 0;
    const bool wasLoaded = m_loaded;
    const bool hadLines = m_list->topLevelItemCount() > 0;
    QList<db::Record> rows;
    const bool picking = PickMode;
    // PickMode is read once and cleared, so later reloads after a save or an activation list the
    // whole table.
    PickMode = false; // only the first load of a pick lists the entries that suit it
    QString where;
    // When no pick condition can be made, no read is attempted and the list is shown empty.
    const bool known = !picking || pickCondition(where);
    if (!known)
        LogError(m_design.codes.listLoad, QStringLiteral("no pick list for this row")); // listed empty
    try {
        if (known)
            rows = db::Database(MasterDatabase).records(m_design.table, where);
    } catch (const db::DbError& e) {
        // Outside the opening a failed read is only logged and the list keeps its old lines;
        // during it the failure is told and the fields are marked as not read.
        if (!m_opening) {
            LogError(m_design.codes.listLoad, e.logText());
            return false;
        }
        tellReadFailed(m_design.codes.listLoad, MasterUnreadText, e.message(), e.logText());
        // no entry was read: the detail takes nothing that could not be stored
        setFieldsRead(false);
        return false;
    }
    setFieldsRead(true);
    if (m_listsUnread && !m_opening) {
        // the lists the opening could not read (told then) are read with the entries, so
        // that an entry made or shown now has its choices
        const int faults = m_stepFaults;
        loadLists();
        m_listsUnread = m_stepFaults != faults;
    }
    // The cache is replaced before the lines are built, keeping line k paired with m_cache[k - 1].
    m_cache = rows;
    m_appCtx.masters.MasterRowCount = rows.size();

    {
        // m_selecting is held while the list is cleared and refilled, so the currentItemChanged
        // signals this causes do not show entries; painting is off meanwhile.
        Counting selecting(m_selecting);
        m_list->setUpdatesEnabled(false);
        m_list->clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(rows.size());
        for (const db::Record& r : rows)
            items << new QTreeWidgetItem(QStringList{r.text(m_design.listColumn)});
        m_list->addTopLevelItems(items);
        m_list->setUpdatesEnabled(true);
    }
    DropWaitingInput(this); // a click on the list as it was, or text typed meanwhile, goes nowhere

    // The detail is emptied first, so an empty table leaves blank fields.
    ClearFields();
    if (rows.isEmpty()) {
        setEmptyState(true);
        return true;
    }
    setEmptyState(false);
    int shownPosition = 1;
    // Clamped into the rows: position 7 with 5 rows shows 5, position 0 shows 1.
    if (show == Show::Position)
        shownPosition = qBound(1, position, int(rows.size()));
    if (show == Show::SameEntry) {
        if (!wasLoaded && hadLines) {
            highlight(1); // the detail stays empty, as the delete left it
            return true;
        }
        shownPosition = qMax(1, positionOfId(shownId));
    }
    showEntry(shownPosition);
    return true;
}

void MasterWindow::reloadOnActivation()
{
    // A reload on activation never replaces unsaved edits or runs while a reload is held.
    if (reloadHeld() || hasUnsavedEdits())
        return;
    loadList(Show::SameEntry);
}

bool MasterWindow::event(QEvent* event)
{
    // The base handles the event first; the reload is skipped on the first activation because
    // openMaster has just loaded the list.
    const bool handled = forms::FieldWindow::event(event);
    if (event->type() == QEvent::WindowActivate && m_reloadsOnActivation) {
        if (m_activatedBefore)
            reloadOnActivation();
        m_activatedBefore = true; // the opening has just loaded the list
    }
    return handled;
}

// raise keeps the warning above the controls it overlaps. On empty, position 0 makes currentEntry
// return an empty record and saveFields write nothing.
void MasterWindow::setEmptyState(bool empty)
{
    m_keikoku->setVisible(empty);
    m_keikoku->raise();
    for (const QString& name : m_design.detailFrames)
        if (QWidget* frame = findChild<QWidget*>(name))
            frame->setEnabled(!empty);
    if (empty) {
        m_delBtn->setEnabled(false);
        m_currentPosition = 0;
    }
}

void MasterWindow::ClearFields()
{
    forms::RecordBinder* b = binder();
    db::Record emptied = b->collect();
    // Only non-check fields are blanked, so check boxes keep their current states.
    for (const forms::Field& f : b->table())
        if (f.kind != forms::Kind::Check)
            emptied.set(f.column, QString());
    b->fill(emptied);
    // After clearing, the detail holds no entry, counts as unloaded and unchanged, and cannot be
    // deleted.
    b->setHoldsRecord(false);
    m_loaded = false;
    b->setChanged(false);
    m_delBtn->setEnabled(false);
}

// Selects line position (1-based) under m_selecting; a position with no line, e.g. 0, clears the
// selection instead.
void MasterWindow::highlight(int position)
{
    Counting selecting(m_selecting);
    QTreeWidgetItem* item = m_list->topLevelItem(position - 1);
    if (item) {
        m_list->setCurrentItem(item);
        m_list->scrollToItem(item);
    } else {
        m_list->clearSelection();
    }
}

// Linear search of the cache; returns the 1-based line of the ID, or 0 when it is not there.
int MasterWindow::positionOfId(qint64 id) const
{
    for (int i = 0; i < m_cache.size(); ++i)
        if (m_cache[i].num("ID") == id)
            return i + 1;
    return 0;
}

db::Record MasterWindow::currentEntry() const
{
    if (m_currentPosition < 1 || m_currentPosition > m_cache.size())
        return {};
    return m_cache[m_currentPosition - 1];
}

// Out-of-range positions are ignored. entryShown runs before setChanged(false), so whatever the
// subclass sets while showing does not count as an edit.
void MasterWindow::showEntry(int position)
{
    if (position < 1 || position > m_cache.size())
        return;
    Counting busy(m_guard);
    highlight(position);
    m_currentPosition = position;
    const db::Record& entry = m_cache[position - 1];
    forms::RecordBinder* b = binder();
    b->fill(entry);
    b->setHoldsRecord(true);
    m_loaded = true;
    m_delBtn->setEnabled(true);
    entryShown(entry);
    b->setChanged(false); // showing an entry is no edit
}

void MasterWindow::ConnectListView_Click()
{
    if (m_rightMark || m_list->topLevelItemCount() == 0)
        return;
    // noted is 1-based; below 1 means no line is selected.
    const int noted = ListSelectedIndex(m_list);
    if (noted < 1)
        return;
    {
        // The save question may run the update, which reloads the list and shows the entry
        // it saved; the selection then goes on with the line the user chose.
        Counting guard(m_guard);
        if (!AskSaveChanges()) {
            // the entry shown could not be saved: it stays, with its edits
            highlight(m_currentPosition);
            return;
        }
        showEntry(qMin(noted, m_list->topLevelItemCount()));
    }
    // Reached only when an entry was shown, not when the save failed or nothing was selected.
    m_holdUntilSelection = false;
}

// Returns true when there is nothing to save, when the user answers anything but Yes, or when the
// update succeeds; false only when the update fails.
bool MasterWindow::AskSaveChanges()
{
    if (!hasUnsavedEdits())
        return true;
    const CloseQuestion& q = closeQuestion();
    if (Prompt::message(this, q.text, q.style, q.title) != msg::Yes)
        return true; // the edits stay until the caller replaces them
    return UpDateBtn_Click();
}

// ---------------------------------------------------------------------------------------
// Commands

void MasterWindow::NewMakeBtn_Click()
{
    // The new entry takes the detail: the edits of the entry shown are asked about first.
    if (!AskSaveChanges())
        return; // they could not be written: the entry stays, with its edits
    qint64 id = 0;
    try {
        // The new row is inserted from the design's newRow values and its ID kept to find its line
        // after the reload.
        id = db::Database(MasterDatabase).insert(m_design.table, m_design.newRow);
    } catch (const db::DbError& e) {
        tellWriteFailed(m_design.codes.create, e.message(), e.logText());
        return;
    }
    // edits the user chose not to save give way to the new entry
    binder()->setChanged(false);
    if (!loadList())
        return;
    const int position = positionOfId(id);
    // If the reloaded list has no line for the new ID, the detail stays as loadList left it.
    if (position < 1)
        return;
    showEntry(position);
    // The whole name is selected so typing replaces it at once.
    if (auto* name = binder()->widgetAs<QLineEdit>(m_design.nameBox)) {
        name->setFocus(Qt::OtherFocusReason);
        name->setSelection(0, name->text().size());
    }
}

bool MasterWindow::UpDateBtn_Click()
{
    return apply();
}

bool MasterWindow::saveFields()
{
    // a detail that holds no entry writes nothing over another one
    if (!m_loaded || m_currentPosition < 1 || m_currentPosition > m_cache.size())
        return true;
    db::SaveRequest request;
    request.table = m_design.table;
    request.keyColumn = QStringLiteral("ID");
    request.key = m_cache[m_currentPosition - 1].num("ID");
    request.values = binder()->collect();
    // completeRecord lets the subclass add values that have no bound field; extraColumns names
    // those columns for the write.
    completeRecord(request.values);
    request.columns = forms::columnsOf(binder()->table()) + m_design.extraColumns;
    binder()->changesOnly(request); // another copy's change to another field stays
    db::Database masterdata(MasterDatabase);
    // tellSaveOutcome reports the result of saveRow; on failure the edits stay and false goes back
    // to AskSaveChanges and the callers waiting on it.
    if (!tellSaveOutcome(db::saveRow(masterdata, request), m_design.codes.update,
                         QStringLiteral("登録できませんでした。\nこの項目は既に削除されています。")))
        return false;
    binder()->setChanged(false);
    // The reload shows the line at the same position, clamped to the new row count.
    loadList(Show::Position, m_currentPosition);
    return true;
}

void MasterWindow::DelBtn_Click()
{
    if (m_list->topLevelItemCount() == 0)
        return;
    const int position = ListSelectedIndex(m_list);
    // Needs a selected line inside the cache and a loaded entry; the ID deleted is the selected
    // line's.
    if (position < 1 || position > m_cache.size() || !m_loaded)
        return;
    const QString name = m_list->topLevelItem(position - 1)->text(0);
    // AskYesNo returning 0 is the answer that goes on to delete; anything else returns.
    if (AskYesNo(name + QStringLiteral("を削除します。　よろしいですか？"), this) != 0)
        return;
    try {
        // The ID is passed as a bound parameter, not put into the SQL text.
        db::Database(MasterDatabase)
            .exec("DELETE FROM " + m_design.table + " WHERE ID = ?", {m_cache[position - 1].num("ID")});
    } catch (const db::DbError& e) {
        tellWriteFailed(m_design.codes.remove, e.message(), e.logText());
        return;
    }
    binder()->setChanged(false);
    loadList();
    ClearFields();
}

// ---------------------------------------------------------------------------------------
// Pick mode

void MasterWindow::showSendButton()
{
    m_sendBtn->show();
}

void MasterWindow::SendBtn_Click()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty() || !m_loaded)
        return; // nothing to hand over: an earlier hand-over must not be taken for this one
    // The last selected item is used; with single selection it is the only one.
    const int position = m_list->indexOfTopLevelItem(selected.last()) + 1;
    if (position < 1 || position > m_cache.size())
        return;
    // handOver fills the shared PickedContact and the flag tells the opener an entry was handed
    // over.
    handOver(m_appCtx.masters.PickedContact, position);
    m_appCtx.masters.PickedContactSet = true;
    // edits not applied go over as shown and are not stored: nothing is asked
    binder()->setChanged(false);
    close();
}

// ---------------------------------------------------------------------------------------
// Field behaviour: lookups, phone to fax, mail and web

QString MasterWindow::fieldText(const QString& name) const
{
    // A line edit gives its text, a combo its current text, any other widget an empty string.
    QWidget* w = binder()->widget(name);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    return {};
}

void MasterWindow::setFieldText(const QString& name, const QString& text)
{
    QWidget* w = binder()->widget(name);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setEditText(text);
}

void MasterWindow::lookupAddressByButton(const AddressGroup& group, bool focusLine2)
{
    auto* post = binder()->widgetAs<QLineEdit>(group.post);
    // An empty postcode does nothing.
    if (post->text().isEmpty())
        return;
    holdReloadUntilNextSelection(); // the picker's closing must not reload over the edits
    {
        BusyPointer busy;
        QString pref, rest;
        if (LookupAddressByPostcode(m_appCtx, postcode::Button, post, pref, rest) == postcode::LookupTaken) {
            setFieldText(group.pref, pref);
            setFieldText(group.line2, rest);
        }
    }
    if (focusLine2) {
        auto* line2 = binder()->widgetAs<QLineEdit>(group.line2);
        line2->setCursorPosition(line2->text().size());
        line2->setFocus(Qt::OtherFocusReason);
    }
}

void MasterWindow::lookupAddressByEnter(const AddressGroup& group)
{
    auto* post = binder()->widgetAs<QLineEdit>(group.post);
    // Unlike the button, this path does no empty check itself; LookupAddressByPostcode decides.
    BusyPointer busy;
    QString pref, rest;
    if (LookupAddressByPostcode(m_appCtx, postcode::EnterKey, post, pref, rest) == postcode::LookupTaken) {
        setFieldText(group.pref, pref);
        setFieldText(group.line2, rest);
    }
}

void MasterWindow::wireAddressGroup(const AddressGroup& group, const QString& adrBtn, const QString& postBtn,
                                    bool focusLine2)
{
    // The lambdas capture the group by value, so the AddressGroup passed in need not outlive this
    // call.
    connect(findChild<QPushButton*>(adrBtn), &QPushButton::clicked, this,
            [this, group, focusLine2] { lookupAddressByButton(group, focusLine2); });
    connect(findChild<QPushButton*>(postBtn), &QPushButton::clicked, this, [this, group] {
        // The postcode search from the address needs a prefecture; with none it does nothing.
        if (fieldText(group.pref).isEmpty())
            return;
        holdReloadUntilNextSelection();
        BusyPointer busy;
        lookupPostcode(group);
    });
    // the Enter order then moves on to line 2, with the caret at its end
    binder()->onEnter(group.post, [this, group] { lookupAddressByEnter(group); });
}

void MasterWindow::wirePhoneToFax(const QString& phone, const QString& fax)
{
    QWidget* w = binder()->widget(phone);
    // The phone widget is mapped to its fax field's name; eventFilter looks it up on FocusOut.
    m_phoneToFax.insert(w, fax);
    w->installEventFilter(this);
}

void MasterWindow::wireMailButton(const QString& button, const QString& field)
{
    connect(findChild<QPushButton*>(button), &QPushButton::clicked, this, [this, field] {
        const QString address = fieldText(field);
        // An empty address opens nothing.
        if (address.isEmpty())
            return;
        // modal itself while the master is modal to pick, so that it can be used
        ComposeMailTo(m_appCtx, address);
    });
}

void MasterWindow::wireWebButton(const QString& button, const QString& field)
{
    connect(findChild<QPushButton*>(button), &QPushButton::clicked, this, [this, field] {
        const QString address = fieldText(field);
        if (address.isEmpty())
            return;
        OpenWebPageInBrowser(address, this);
    });
}

// ---------------------------------------------------------------------------------------
// Keyboard and mouse on the list

bool MasterWindow::eventFilter(QObject* watched, QEvent* event)
{
    // When a mapped phone box loses focus by the user's move, its text goes to the fax box if that
    // is empty, e.g. phone 03-1234 with an empty fax gives fax 03-1234, and the fax box takes the
    // focus with the caret at its end.
    if (event->type() == QEvent::FocusOut && m_phoneToFax.contains(watched)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // not when the window closes or another window takes the focus
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible()) {
            const QString phone = qobject_cast<QLineEdit*>(watched)->text();
            auto* fax = binder()->widgetAs<QLineEdit>(m_phoneToFax.value(watched));
            // after the focus has settled where the user sent it
            QTimer::singleShot(0, fax, [this, fax, phone] {
                // The window may have been hidden before the timer fires.
                if (!isVisible())
                    return;
                if (fax->text().isEmpty())
                    fax->setText(phone);
                fax->setCursorPosition(fax->text().size());
                fax->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A left press clears the mark, a right press sets it; m_mousePressed keeps mouse
            // selection from being shown twice, once by currentItemChanged and once by
            // itemClicked.
            m_rightMark = mouse->button() == Qt::RightButton;
            m_mousePressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_mousePressed = false;
        } else if (event->type() == QEvent::ContextMenu) {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            m_rightMark = true;
            m_mousePressed = false;
            // The menu event is consumed so the base filter does not handle it too.
            m_menu->popup(menuEvent->globalPos());
            return true;
        }
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape on the list closes the window and is consumed.
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Other keys clear both marks so a keyboard move goes through currentItemChanged.
        m_rightMark = false;
        m_mousePressed = false; // a release outside the list is not seen
    }
    // Every event not consumed above still reaches the base filter.
    return forms::FieldWindow::eventFilter(watched, event);
}

} // namespace masters
