/*
 * Builds the schedule page of the main window and keeps its fields, list and check boxes in step
 * with a ScheduleStore. The constructor lays the page out from the field and frame tables, then
 * connects each box's change signal to fieldChanged or checkClicked, which write the edit into the
 * selected line's entry and mark the page dirty. FillScheduleList rebuilds the list from the
 * store, and ListView2_Click copies the selected entry back into the fields. The m_loading and
 * m_filling flags stop these fills from being stored as edits or from running the click handler
 * twice. loadProject and saveSchedule move the lines between the store and the table and report
 * database faults through tellFault.
 */
#include "mainwindow/schedulepage.h"

#include "forms/fieldwindow.h"

#include "app/appcontext.h"
#include "mail/composepool.h"
#include "platform/errorlog.h"
#include "forms/inputfilters.h"
#include "forms/layouttable.h"
#include "mail/writeform.h"
#include "mainwindow/monthcalendar.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The body box shows line ends as "\n"; the entry keeps them as CR LF.
QString toStoredBody(const QString& shown)
{
    QString text = shown;
    // CR LF pairs are folded to LF first so that they are not doubled: "a\r\nb" becomes "a\nb" and
    // then "a\r\nb" again, not "a\r\r\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    return text;
}

// The page's boxes and check boxes; the page reads and writes them itself.
const forms::FieldTable& scheduleFields()
{
    using forms::line, forms::check;
    // The table is built once. Its order is a rule: the constructor takes entries 0..5 as the line
    // boxes in Field order (Year..Title) and entries 6..10 as the check boxes, so moving an entry
    // changes which box feeds which column.
    static const forms::FieldTable table{
        // the date and time take digits only
        line("YearInText").imeOff().right().maxLen(4), line("MonthInText").imeOff().right().maxLen(2),
        line("DayInText").imeOff().right().maxLen(2), line("HourText").imeOff().right().maxLen(2),
        line("MinutText").imeOff().right().maxLen(2), line("TitleText"),
        check("Check1_0").captioned(QStringLiteral("撮影")), check("Check1_1").captioned(QStringLiteral("現場")),
        check("Check1_2").captioned(QStringLiteral("打合せ")), check("Check1_3").captioned(QStringLiteral("納品")),
        check("Check1_4").captioned(QStringLiteral("その他")),
    };
    return table;
}

// The calendar at the left, the schedule's lines in the middle, the body and the categories
// at the right; the frames take the page's height, the middle and right columns its width.
const QList<forms::Frame>& pageFrames()
{
    using namespace forms;
    static const QList<Frame> frames{
        Frame{"Frame10", QStringLiteral("カレンダー"), 0,
              {{slot("MonthView1").shares()},
               {button("LineAddBtn", QStringLiteral("1作業追加")).shares(),
                button("LineDelBtn", QStringLiteral("1作業削除")).shares()},
               {stretch()}}}
            .takesRoom(),
        Frame{"Frame5", QStringLiteral("スケジュール"), 0,
              {{field("YearInText", 48), fixed("年").named("Label_Year"), field("MonthInText", 32),
                fixed("月").named("Label_Month"), field("DayInText", 32), fixed("日").named("Label_Day"),
                field("HourText", 32), fixed("時").named("Label_Hour"), field("MinutText", 32),
                fixed("分").named("Label_Minut")},
               {fixed("タイトル").named("Label_Title"), field("TitleText")},
               {slot("ListView2").shares()}}}
            .inColumn(1)
            .takesRoom(),
        Frame{"Frame6", QStringLiteral("内容"), 0, {{slot("BodyText").shares()}}}.inColumn(2).takesRoom(),
        Frame{"Frame7", QStringLiteral("登録項目"), 0,
              {{field("Check1_0"), field("Check1_1"), field("Check1_2")},
               {field("Check1_3"), field("Check1_4")},
               {button("MailBtn", QStringLiteral("メール伝言")).spans(3)}}}
            .inColumn(2)
            .inColumns({0, 0, 0}), // the check boxes' columns share the width alike
    };
    return frames;
}

// The platform's margins and spacings, controls at their own height; the calendar's column
// keeps its width, the other two share the rest.
forms::LayoutStyle pageStyle()
{
    forms::LayoutStyle style = forms::LayoutStyle::platform();
    style.besideSpacing = -1;
    style.pageColumns = {0, 1, 1};
    return style;
}

} // namespace

SchedulePage::SchedulePage(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setObjectName("SchedulePage");
    // Stays true until the end of the constructor, so any text that the layout or the month grid
    // puts into the boxes reaches fieldChanged and is dropped there.
    m_loading = true;

    forms::LayoutBuilder layout(scheduleFields(), pageStyle());
    layout.provide("MonthView1", [] { return CreateMonthView(); });
    // The list is created inside the provider, so m_list is set only once build() has run; the
    // connection to currentItemChanged below depends on that.
    layout.provide("ListView2", [this] {
        m_list = new QTreeWidget;
        m_list->setColumnCount(2);
        m_list->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Title")});
        m_list->setRootIsDecorated(false);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setColumnWidth(0, 110);
        return m_list;
    });
    layout.provide("BodyText", [this] {
        m_body = new QPlainTextEdit;
        m_body->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return m_body;
    });
    // Every widgetAs lookup below needs the widgets that build() creates, so they must come after
    // this call.
    layout.build(pageFrames(), {this});
    m_frame10 = layout.widgetAs<QGroupBox>("Frame10");
    m_frame5 = layout.widgetAs<QGroupBox>("Frame5");
    m_frame6 = layout.widgetAs<QGroupBox>("Frame6");
    m_frame7 = layout.widgetAs<QGroupBox>("Frame7");
    m_monthView = layout.widgetAs<QCalendarWidget>("MonthView1");
    m_lineAddBtn = layout.widgetAs<QPushButton>("LineAddBtn");
    m_lineDelBtn = layout.widgetAs<QPushButton>("LineDelBtn");
    m_mailBtn = layout.widgetAs<QPushButton>("MailBtn");

    // Because of the table order, index i is also the Field value, so m_lines can be indexed by
    // Field. Each box gets the page as its event filter for keys, clicks and focus loss.
    for (int i = 0; i < 6; ++i) {
        QLineEdit* box = layout.widgetAs<QLineEdit>(scheduleFields()[i].objectName());
        m_lines[size_t(i)] = box;
        box->installEventFilter(this);
        const Field field = Field(i);
        connect(box, &QLineEdit::textChanged, this, [this, field] { fieldChanged(field); });
    }
    // FillScheduleList and selectLine set the current item themselves while m_filling is set, and
    // then call ListView2_Click once. The guard keeps the signal from showing a line in the middle
    // of a rebuild.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling)
            ListView2_Click();
    });
    m_body->installEventFilter(this);
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] { fieldChanged(Body); });
    // Check box i is SCJ_SV_FLG(i+1) of the entry: box 0 is flag 1, and so on up to box 4, which
    // is flag 5.
    for (int i = 0; i < 5; ++i) {
        auto* check = layout.widgetAs<QCheckBox>(scheduleFields()[6 + i].objectName());
        m_checks[size_t(i)] = check;
        connect(check, &QCheckBox::toggled, this, [this, i] { checkClicked(i); });
    }

    m_list1 = new QListWidget(this);
    m_list1->setObjectName("List1");
    m_list1->hide();

    // --- Frame8: the hidden month grid, used once to put today's date into the fields ---
    m_frame8 = new MonthGridFrame(this);
    connect(m_frame8, &MonthGridFrame::daySet, this, &SchedulePage::setDateFields);

    connect(m_monthView, &QCalendarWidget::clicked, this,
            [this](QDate d) { setDateFields(d.year(), d.month(), d.day()); });
    connect(m_lineAddBtn, &QPushButton::clicked, this, &SchedulePage::AddScheduleLine);
    connect(m_lineDelBtn, &QPushButton::clicked, this, &SchedulePage::DeleteScheduleLine);
    connect(m_mailBtn, &QPushButton::clicked, this, [this] { ComposeScheduleMail(); });

    // Disabled until FillScheduleList finds at least one line to show.
    m_mailBtn->setEnabled(false);
    // Runs while m_loading is still true, so whatever the grid puts into the date fields is shown
    // but not stored as an edit.
    m_frame8->ShowCalendarToday();
    m_frame8->DayBtn_Click(m_frame8->cellOfDay(QDate::currentDate().day()));
    m_loading = false;
}

// ---------------------------------------------------------------------------------------
// Loading and saving

void SchedulePage::tellFault(int code, const QString& text, const db::DbError& e)
{
    // The full fault text goes to the log; the user sees the caller's text, then the fault's short
    // message on the next line.
    LogError(code, e.logText());
    Prompt::message(this, text + QStringLiteral("\n") + e.message(), msg::OkOnly | msg::Critical,
                    QStringLiteral("エラー"));
}

void SchedulePage::loadProject(qint64 bId)
{
    // Cleared before the load, so edits of the project shown before are dropped even when this
    // load fails.
    m_dirty = false;
    try {
        m_store.load(bId);
    } catch (const db::DbError& e) {
        // After a failed load nothing is held and the project key is 0, so AddScheduleLine does
        // nothing until a project loads.
        m_store.clear();
        tellFault(schedule_err::Load, QStringLiteral("スケジュールを読み込めませんでした。"),
                  e);
    }
    // The test also covers a bId of 0 and a failed load. The entry, body and category frames are
    // disabled; the calendar frame with its add and delete buttons stays enabled.
    if (m_store.ScheduleEntries().isEmpty()) {
        clearFieldsForEmptyProject();
        setFramesEnabled(false);
    } else {
        setFramesEnabled(true);
    }
    // Runs in both cases: it selects the first line, if there is one, and shows it in the fields.
    FillScheduleList();
}

bool SchedulePage::saveSchedule()
{
    // With nothing unsaved the table is not touched and the save counts as a success.
    if (!m_dirty)
        return true;
    try {
        // When this throws, the store leaves its memory as it was and m_dirty stays true, so the
        // edits can still be saved later.
        m_store.save();
    } catch (const db::DbError& e) {
        tellFault(schedule_err::Save, QStringLiteral("スケジュールを保存できませんでした。"),
                  e);
        return false;
    }
    m_dirty = false;
    // The save may drop deleted lines and give some lines new IDs, so the list is rebuilt; the
    // selection goes back to the first line.
    FillScheduleList();
    // The lines show what is stored now; the user is told what was not saved.
    const QStringList& kept = m_store.keptMeanwhile();
    for (int i = 0; i < kept.size(); ++i) {
        // keptTexts() holds one list for each kept line, in the same order. value(i) yields an
        // empty list when there is none, which picks the shorter message; otherwise the held texts
        // are joined with a full-width slash.
        const QStringList held = m_store.keptTexts().value(i);
        if (held.isEmpty())
            forms::TellChangedMeanwhile(this, kept[i]);
        else
            forms::TellChangedMeanwhile(this, kept[i], held.join(QStringLiteral("／")));
    }
    return true;
}

bool SchedulePage::hasUnsavedChanges() const
{
    return m_dirty;
}

void SchedulePage::clearFieldsForEmptyProject()
{
    // Clearing emits textChanged and toggled; m_loading keeps those signals from writing into any
    // entry.
    m_loading = true;
    for (QLineEdit* box : m_lines)
        box->clear();
    m_body->clear();
    for (QCheckBox* check : m_checks)
        check->setChecked(false);
    m_list->clear();
    m_loading = false;
}

void SchedulePage::setFramesEnabled(bool on)
{
    // Frame10 is never disabled, so a line can always be added to an empty project.
    m_frame5->setEnabled(on);
    m_frame6->setEnabled(on);
    m_frame7->setEnabled(on);
}

// ---------------------------------------------------------------------------------------
// The list and the display of a line

void SchedulePage::FillScheduleList()
{
    const QList<ScheduleEntry>& entries = m_store.ScheduleEntries();
    // Held across the clear and the insertion, so currentItemChanged does not call ListView2_Click
    // on a half-built list.
    m_filling = true;
    if (entries.isEmpty()) {
        // Only hour, minute, title, body and the list are cleared. The date fields and the check
        // boxes keep what they show, such as today's date placed there by the constructor.
        m_loading = true;
        m_lines[Hour]->clear();
        m_lines[Minut]->clear();
        m_lines[Title]->clear();
        m_list->clear();
        m_body->clear();
        m_loading = false;
    } else {
        m_list->clear();
        // The lines go in at once: one insertion into the list, however long the schedule.
        QList<QTreeWidgetItem*> items;
        items.reserve(entries.size());
        // Deleted entries (negative ID) get no row, so list row k-1 stands for the k-th entry with
        // a positive ID, which is the entry lineEntry(k) returns.
        for (const ScheduleEntry& e : entries)
            if (e.ID > 0)
                items << new QTreeWidgetItem(QStringList{e.dateText(), e.SCJ_TITLE});
        m_list->addTopLevelItems(items);
        if (m_list->topLevelItemCount() > 0)
            m_list->setCurrentItem(m_list->topLevelItem(0));
    }
    m_filling = false;
    m_mailBtn->setEnabled(m_list->topLevelItemCount() > 0);
    // Shows the selected line; with no line, ListView2_Click returns at once and the fields keep
    // their contents.
    ListView2_Click();
}

int SchedulePage::selectedLine() const
{
    if (m_list->topLevelItemCount() == 0)
        return 0;
    QTreeWidgetItem* item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(item) + 1 : 0;
}

void SchedulePage::selectLine(int k)
{
    // topLevelItem gives null when the index is out of range, which covers k of 0 (index -1) and k
    // past the last line; the call then does nothing.
    QTreeWidgetItem* item = m_list->topLevelItem(k - 1);
    if (!item)
        return;
    m_filling = true;
    m_list->setCurrentItem(item);
    m_filling = false;
    ListView2_Click();
}

void SchedulePage::ListView2_Click()
{
    // lineEntry(0) is null, so with no selected line the fields are left as they are.
    const ScheduleEntry* e = m_store.lineEntry(selectedLine());
    if (!e)
        return;
    // Set while the entry is copied into the boxes, so that the textChanged and toggled signals
    // this causes are not stored back as edits.
    m_loading = true;
    const QString stored[] = {e->SCJ_YEAR, e->SCJ_MONTH, e->SCJ_DAY, e->SCJ_HOUR, e->SCJ_MINUT, e->SCJ_TITLE};
    for (int i = 0; i < 6; ++i) {
        StoredText asStored(m_lines[size_t(i)]); // shown as stored
        m_lines[size_t(i)]->setText(stored[i]);
    }
    m_body->setPlainText(e->SCJ_BODY);
    // Only flags 1..5 have boxes; flags 6..10 stay in the entry but are never shown.
    for (int i = 0; i < 5; ++i)
        m_checks[size_t(i)]->setChecked(e->flag(i + 1) != 0);
    m_loading = false;
}

// Rebuilds the list after an edit of the date, time or title and shows the same line again.
void SchedulePage::RefreshScheduleList()
{
    const int k = selectedLine();
    if (k == 0)
        return;
    FillScheduleList();
    if (m_list->topLevelItemCount() > 0)
        selectLine(k);
}

// ---------------------------------------------------------------------------------------
// Edits

QString SchedulePage::fieldText(Field field) const
{
    // Field values Year..Title are also indexes into m_lines; only Body reads the plain-text box.
    return field == Body ? m_body->toPlainText() : m_lines[size_t(field)]->text();
}

void SchedulePage::fieldChanged(Field field)
{
    if (m_loading)
        return;
    // Only the date and time boxes go through the digit filter; the title and the body are taken
    // as typed.
    if (field <= Minut && FilterDigitText(m_lines[size_t(field)]))
        return; // the cleaned text has been stored by the change that the filter caused
    // The edit goes to the entry of the selected line. With no line selected the text stays only
    // in the box and the page is not marked dirty.
    ScheduleEntry* e = m_store.lineEntry(selectedLine());
    if (!e)
        return;
    const QString text = fieldText(field);
    switch (field) {
    case Year: e->SCJ_YEAR = text; break;
    case Month: e->SCJ_MONTH = text; break;
    case Day: e->SCJ_DAY = text; break;
    case Hour: e->SCJ_HOUR = text; break;
    case Minut: e->SCJ_MINUT = text; break;
    case Title: e->SCJ_TITLE = text; break;
    // The body is kept with CR LF line ends, which is the form ListView2_Click later shows it in.
    case Body: e->SCJ_BODY = toStoredBody(text); break;
    // No box carries FieldCount; the case makes the switch cover every enumerator.
    case FieldCount: return;
    }
    markEdited();
}

void SchedulePage::checkClicked(int index)
{
    if (m_loading)
        return;
    ScheduleEntry* e = m_store.lineEntry(selectedLine());
    if (!e)
        return;
    // Box index i sets flag i+1 to 1 or 0: box 0 sets SCJ_SV_FLG1.
    e->setFlag(index + 1, m_checks[size_t(index)]->isChecked() ? 1 : 0);
    markEdited();
}

void SchedulePage::markEdited()
{
    m_dirty = true;
    // Emitted for each stored change, including a deletion, so that the main window can enable its
    // save.
    emit edited();
}

void SchedulePage::setDateFields(int year, int month, int day)
{
    // Each setText causes textChanged, so outside m_loading the date goes into the selected line's
    // entry and marks it edited. A calendar click therefore changes the selected line. Numbers are
    // not padded: month 3 is stored as "3".
    m_lines[Year]->setText(QString::number(year));
    m_lines[Month]->setText(QString::number(month));
    m_lines[Day]->setText(QString::number(day));
}

// ---------------------------------------------------------------------------------------
// Lines and mail

void SchedulePage::AddScheduleLine()
{
    // Without a loaded project there is no key to write the row under.
    if (m_store.projectKey() == 0)
        return;
    try {
        // The row is written at once, so the page is not marked dirty; a fault leaves the lines as
        // they were.
        m_store.addLine(QDate::currentDate());
    } catch (const db::DbError& e) {
        tellFault(schedule_err::Add, QStringLiteral("作業を追加できませんでした。"), e);
        return;
    }
    // Needed when the project had no lines, since loadProject disabled the frames.
    // FillScheduleList then selects the first line, not the one just added.
    setFramesEnabled(true);
    FillScheduleList();
}

void SchedulePage::DeleteScheduleLine()
{
    const int k = selectedLine();
    if (k == 0)
        return;
    const int answer = Prompt::message(this, QString::number(k) + QStringLiteral("行目を削除します。"),
                                       msg::YesNo | msg::Question, QStringLiteral("行の削除確認"));
    if (answer != msg::Yes)
        return;
    // Only marks the entry in memory; its row goes at the next save, hence markEdited below.
    m_store.deleteLine(k);
    // The deleted line loses its row in the list, and the first line is selected again.
    FillScheduleList();
    markEdited();
}

WriteForm* SchedulePage::ComposeScheduleMail()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (selectedLine() == 0 || !item)
        return nullptr;
    MailState& mail = m_ctx.mail;
    // The shared compose state is reset before the window opens, so nothing from an earlier
    // message carries over.
    mail.ComposeMailText.clear();
    mail.ComposeAddress.clear();
    mail.ComposeFromAddress.clear();
    mail.ComposeMode = 0;
    const QString caption = QStringLiteral("メッセージ作成");
    // The message body is the line's Date text from the list, a blank line, then the body box with
    // CR LF line ends.
    const QString body =
        item->text(0) + QStringLiteral("\r\n\r\n") + toStoredBody(m_body->toPlainText());
    const QString subject = m_lines[Title]->text();
    return OpenComposeWindow(m_ctx, caption, subject, body);
}

// ---------------------------------------------------------------------------------------
// Keyboard movement, clicks into the fields and leaving them

void SchedulePage::moveTo(Field target, bool selectAll)
{
    // The focus moves first: leaving the field may refill the fields, after which the
    // caret and the selection are placed.
    if (target == Body) {
        // In the body the caret goes to the end of the text, and the selectAll flag is ignored.
        m_body->setFocus();
        QTextCursor c = m_body->textCursor();
        c.movePosition(QTextCursor::End);
        m_body->setTextCursor(c);
        return;
    }
    QLineEdit* box = m_lines[size_t(target)];
    box->setFocus();
    if (selectAll)
        box->selectAll();
    else
        box->setCursorPosition(int(box->text().size()));
}

void SchedulePage::fieldClick(Field field)
{
    QLineEdit* box = m_lines[size_t(field)];
    box->setFocus();
    // Year gets the caret at its end, Month to Minut get their whole text selected, and Title only
    // takes the focus.
    if (field == Year)
        box->setCursorPosition(int(box->text().size()));
    else if (field <= Minut)
        box->selectAll();
}

bool SchedulePage::eventFilter(QObject* watched, QEvent* event)
{
    // FieldCount stands for an object that is not one of the page's boxes; such events pass
    // straight on.
    Field field = FieldCount;
    if (watched == m_body) {
        field = Body;
    } else {
        for (int i = 0; i < 6; ++i)
            if (watched == m_lines[size_t(i)])
                field = Field(i);
    }
    if (field == FieldCount)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // In the body, Up returns to the title with the caret at its end and Down is swallowed;
        // every other key reaches the editor unchanged.
        if (field == Body) {
            if (key == Qt::Key_Up) {
                moveTo(Title, false);
                return true;
            }
            if (key == Qt::Key_Down)
                return true;
            break;
        }
        // Enter moves to the next field and is consumed. Enter in Day moves to Hour with its text
        // selected; Enter in Title moves to the body with the caret at its end.
        if (enter) {
            const Field next = Field(field + 1);
            moveTo(next, next != Body);
            if (next >= Month && next <= Minut)
                fieldClick(next);
            return true;
        }
        // Up in Year does nothing. Down in Title moves to the body, because Title + 1 is Body.
        if (key == Qt::Key_Up && field > Year)
            moveTo(Field(field - 1), false);
        else if (key == Qt::Key_Down)
            moveTo(Field(field + 1), false);
        break;
    }
    case QEvent::MouseButtonRelease:
        // Queued so that it runs after the box has handled the release itself, and the selection
        // is not undone by the click's caret placement.
        if (field <= Minut)
            QMetaObject::invokeMethod(this, [this, field] { fieldClick(field); },
                                      Qt::QueuedConnection);
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // When focus goes to another window or to a popup, the list is not refreshed and the line
        // stays as shown.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        // Leaving a date, time or title field shows the edit in the list; the line stays
        // selected, so that what follows (a mail, a further edit) works on the same line.
        if (field <= Title)
            RefreshScheduleList();
        break;
    }
    default:
        break;
    }
    // Events are passed on in every case that is not consumed above, so the boxes still get their
    // focus, mouse and key handling.
    return QWidget::eventFilter(watched, event);
}
