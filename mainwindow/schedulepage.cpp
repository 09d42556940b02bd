#include "mainwindow/schedulepage.h"

#include "app/appcontext.h"
#include "mail/composepool.h"
#include "platform/errorlog.h"
#include "forms/inputfilters.h"
#include "mail/writeform.h"
#include "mainwindow/monthcalendar.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The body box shows line ends as "\n"; the entry keeps them as CR LF.
QString toStoredBody(const QString& shown)
{
    QString text = shown;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

SchedulePage::SchedulePage(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setObjectName("SchedulePage");
    m_loading = true;

    // --- Frame10 "カレンダー": the month view and the line buttons ---
    m_frame10 = new QGroupBox(QStringLiteral("カレンダー"));
    m_frame10->setObjectName("Frame10");
    m_monthView = CreateMonthView();
    m_lineAddBtn = new QPushButton(QStringLiteral("1作業追加"));
    m_lineAddBtn->setObjectName("LineAddBtn");
    m_lineDelBtn = new QPushButton(QStringLiteral("1作業削除"));
    m_lineDelBtn->setObjectName("LineDelBtn");
    {
        auto* v = new QVBoxLayout(m_frame10);
        v->addWidget(m_monthView);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(m_lineAddBtn);
        buttons->addWidget(m_lineDelBtn);
        v->addLayout(buttons);
        v->addStretch(1);
    }

    // --- Frame5 "スケジュール": date, time, title and the line list ---
    m_frame5 = new QGroupBox(QStringLiteral("スケジュール"));
    m_frame5->setObjectName("Frame5");
    struct FieldDef {
        const char* name;
        int maxLength; // 0: no limit
        const char* label;
        const char* labelName;
    };
    const FieldDef defs[6] = {
        {"YearInText", 4, "年", "Label_Year"},   {"MonthInText", 2, "月", "Label_Month"},
        {"DayInText", 2, "日", "Label_Day"},     {"HourText", 2, "時", "Label_Hour"},
        {"MinutText", 2, "分", "Label_Minut"},   {"TitleText", 0, "タイトル", "Label_Title"},
    };
    {
        auto* v = new QVBoxLayout(m_frame5);
        auto* dateRow = new QHBoxLayout;
        auto* titleRow = new QHBoxLayout;
        for (int i = 0; i < 6; ++i) {
            auto* box = new QLineEdit;
            box->setObjectName(defs[i].name);
            AttachOneLineGuard(box);
            if (defs[i].maxLength > 0) {
                box->setMaxLength(defs[i].maxLength);
                box->setAlignment(Qt::AlignRight);
                box->setAttribute(Qt::WA_InputMethodEnabled, false);
                box->setFixedWidth(defs[i].maxLength == 4 ? 48 : 32);
            }
            auto* label = new QLabel(QString::fromUtf8(defs[i].label));
            label->setObjectName(defs[i].labelName);
            m_lines[size_t(i)] = box;
            box->installEventFilter(this);
            const Field field = Field(i);
            connect(box, &QLineEdit::textChanged, this, [this, field] { fieldChanged(field); });
            if (i < 5) {
                dateRow->addWidget(box);
                dateRow->addWidget(label);
            } else {
                titleRow->addWidget(label);
                titleRow->addWidget(box, 1);
            }
        }
        dateRow->addStretch(1);
        v->addLayout(dateRow);
        v->addLayout(titleRow);
        m_list = new QTreeWidget;
        m_list->setObjectName("ListView2");
        m_list->setColumnCount(2);
        m_list->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Title")});
        m_list->setRootIsDecorated(false);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setColumnWidth(0, 110);
        v->addWidget(m_list, 1);
        connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
            if (!m_filling)
                ListView2_Click();
        });
    }

    // --- Frame6 "内容": the body ---
    m_frame6 = new QGroupBox(QStringLiteral("内容"));
    m_frame6->setObjectName("Frame6");
    m_body = new QPlainTextEdit;
    m_body->setObjectName("BodyText");
    m_body->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body->installEventFilter(this);
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] { fieldChanged(Body); });
    (new QVBoxLayout(m_frame6))->addWidget(m_body);

    // --- Frame7 "登録項目": the five categories and the mail button ---
    m_frame7 = new QGroupBox(QStringLiteral("登録項目"));
    m_frame7->setObjectName("Frame7");
    {
        const QStringList captions = {QStringLiteral("撮影"), QStringLiteral("現場"),
                                      QStringLiteral("打合せ"), QStringLiteral("納品"),
                                      QStringLiteral("その他")};
        auto* g = new QGridLayout(m_frame7);
        for (int i = 0; i < 5; ++i) {
            auto* check = new QCheckBox(captions[i]);
            check->setObjectName(QStringLiteral("Check1_%1").arg(i));
            m_checks[size_t(i)] = check;
            g->addWidget(check, i / 3, i % 3);
            connect(check, &QCheckBox::toggled, this, [this, i] { checkClicked(i); });
        }
        m_mailBtn = new QPushButton(QStringLiteral("メール伝言"));
        m_mailBtn->setObjectName("MailBtn");
        g->addWidget(m_mailBtn, 2, 0, 1, 3);
    }

    m_list1 = new QListWidget(this);
    m_list1->setObjectName("List1");
    m_list1->hide();

    auto* right = new QVBoxLayout;
    right->addWidget(m_frame6, 1);
    right->addWidget(m_frame7);
    auto* page = new QHBoxLayout(this);
    page->addWidget(m_frame10);
    page->addWidget(m_frame5, 1);
    page->addLayout(right, 1);

    // --- Frame8: the hidden month grid, used once to put today's date into the fields ---
    m_frame8 = new MonthGridFrame(this);
    connect(m_frame8, &MonthGridFrame::daySet, this, &SchedulePage::setDateFields);

    connect(m_monthView, &QCalendarWidget::clicked, this,
            [this](QDate d) { setDateFields(d.year(), d.month(), d.day()); });
    connect(m_lineAddBtn, &QPushButton::clicked, this, &SchedulePage::AddScheduleLine);
    connect(m_lineDelBtn, &QPushButton::clicked, this, &SchedulePage::DeleteScheduleLine);
    connect(m_mailBtn, &QPushButton::clicked, this, [this] { ComposeScheduleMail(); });

    m_mailBtn->setEnabled(false);
    m_frame8->ShowCalendarToday();
    m_frame8->DayBtn_Click(m_frame8->cellOfDay(QDate::currentDate().day()));
    m_loading = false;
}

// ---------------------------------------------------------------------------------------
// Loading and saving

void SchedulePage::tellFault(int code, const QString& text, const db::DbError& e)
{
    LogError(code, e.logText());
    Prompt::message(this, text + QStringLiteral("\n") + e.message(), msg::OkOnly | msg::Critical,
                    QStringLiteral("エラー"));
}

void SchedulePage::loadProject(qint64 bId)
{
    m_dirty = false;
    try {
        m_store.load(bId);
    } catch (const db::DbError& e) {
        m_store.clear();
        tellFault(schedule_err::Load, QStringLiteral("スケジュールを読み込めませんでした。"),
                  e);
    }
    if (m_store.ScheduleEntries().isEmpty()) {
        clearFieldsForEmptyProject();
        setFramesEnabled(false);
    } else {
        setFramesEnabled(true);
    }
    FillScheduleList();
}

bool SchedulePage::saveSchedule()
{
    if (!m_dirty)
        return true;
    try {
        m_store.save();
    } catch (const db::DbError& e) {
        tellFault(schedule_err::Save, QStringLiteral("スケジュールを保存できませんでした。"),
                  e);
        return false;
    }
    m_dirty = false;
    FillScheduleList();
    return true;
}

bool SchedulePage::hasUnsavedChanges() const
{
    return m_dirty;
}

void SchedulePage::clearFieldsForEmptyProject()
{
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
    m_frame5->setEnabled(on);
    m_frame6->setEnabled(on);
    m_frame7->setEnabled(on);
}

// ---------------------------------------------------------------------------------------
// The list and the display of a line

void SchedulePage::FillScheduleList()
{
    const QList<ScheduleEntry>& entries = m_store.ScheduleEntries();
    m_filling = true;
    if (entries.isEmpty()) {
        m_loading = true;
        m_lines[Hour]->clear();
        m_lines[Minut]->clear();
        m_lines[Title]->clear();
        m_list->clear();
        m_body->clear();
        m_loading = false;
    } else {
        m_list->clear();
        for (const ScheduleEntry& e : entries) {
            if (e.ID <= 0)
                continue;
            auto* item = new QTreeWidgetItem(m_list);
            item->setText(0, e.dateText());
            item->setText(1, e.SCJ_TITLE);
        }
        if (m_list->topLevelItemCount() > 0)
            m_list->setCurrentItem(m_list->topLevelItem(0));
    }
    m_filling = false;
    m_mailBtn->setEnabled(m_list->topLevelItemCount() > 0);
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
    const ScheduleEntry* e = m_store.lineEntry(selectedLine());
    if (!e)
        return;
    m_loading = true;
    const QString stored[] = {e->SCJ_YEAR, e->SCJ_MONTH, e->SCJ_DAY, e->SCJ_HOUR, e->SCJ_MINUT, e->SCJ_TITLE};
    for (int i = 0; i < 6; ++i) {
        StoredText asStored(m_lines[size_t(i)]); // shown as stored
        m_lines[size_t(i)]->setText(stored[i]);
    }
    m_body->setPlainText(e->SCJ_BODY);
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
    return field == Body ? m_body->toPlainText() : m_lines[size_t(field)]->text();
}

void SchedulePage::fieldChanged(Field field)
{
    if (m_loading)
        return;
    if (field <= Minut && FilterDigitText(m_lines[size_t(field)]))
        return; // the cleaned text has been stored by the change that the filter caused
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
    case Body: e->SCJ_BODY = toStoredBody(text); break;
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
    e->setFlag(index + 1, m_checks[size_t(index)]->isChecked() ? 1 : 0);
    markEdited();
}

void SchedulePage::markEdited()
{
    m_dirty = true;
    emit edited();
}

void SchedulePage::setDateFields(int year, int month, int day)
{
    m_lines[Year]->setText(QString::number(year));
    m_lines[Month]->setText(QString::number(month));
    m_lines[Day]->setText(QString::number(day));
}

// ---------------------------------------------------------------------------------------
// Lines and mail

void SchedulePage::AddScheduleLine()
{
    if (m_store.projectKey() == 0)
        return;
    try {
        m_store.addLine(QDate::currentDate());
    } catch (const db::DbError& e) {
        tellFault(schedule_err::Add, QStringLiteral("作業を追加できませんでした。"), e);
        return;
    }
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
    m_store.deleteLine(k);
    FillScheduleList();
    markEdited();
}

WriteForm* SchedulePage::ComposeScheduleMail()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (selectedLine() == 0 || !item)
        return nullptr;
    MailState& mail = m_ctx.mail;
    mail.ComposeMailText.clear();
    mail.ComposeAddress.clear();
    mail.ComposeFromAddress.clear();
    mail.ComposeMode = 0;
    const QString caption = QStringLiteral("メッセージ作成");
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
    if (field == Year)
        box->setCursorPosition(int(box->text().size()));
    else if (field <= Minut)
        box->selectAll();
}

bool SchedulePage::eventFilter(QObject* watched, QEvent* event)
{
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
        if (field == Body) {
            if (key == Qt::Key_Up) {
                moveTo(Title, false);
                return true;
            }
            if (key == Qt::Key_Down)
                return true;
            break;
        }
        if (enter) {
            const Field next = Field(field + 1);
            moveTo(next, next != Body);
            if (next >= Month && next <= Minut)
                fieldClick(next);
            return true;
        }
        if (key == Qt::Key_Up && field > Year)
            moveTo(Field(field - 1), false);
        else if (key == Qt::Key_Down)
            moveTo(Field(field + 1), false);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (field <= Minut)
            QMetaObject::invokeMethod(this, [this, field] { fieldClick(field); },
                                      Qt::QueuedConnection);
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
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
    return QWidget::eventFilter(watched, event);
}
