#include "sheets/recordbook/p_kirokuboform.h"

#include "app/appcontext.h"
#include "platform/errorlog.h"
#include "forms/enterorder.h"
#include "forms/focuscolors.h"
#include "forms/layouttable.h"
#include "platform/cp932.h"
#include "platform/printer.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "project/projecttables.h"
#include "project/recordbook.h"

#include <QCheckBox>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

using namespace forms;
using project::RecordBookItems;

namespace {

// ---------------------------------------------------------------------------------------
// The pages: which items each shows, top to bottom, and the groups of its lines.

struct Group {
    const char* caption; // padded with blanks, as the group label's caption is kept
    int first;
    int last;
};

struct Page {
    const char* caption;
    QList<QPair<int, int>> runs; // items first..last, shown one after the other
    QList<Group> groups;
};

const QList<Page>& pages()
{
    static const QList<Page> table{
        {"設計業務記録(1)",
         {{0, 17}},
         {{"契約", 0, 1}, {"     準備", 2, 6}, {"     官公庁打合せ", 7, 15}, {"融資", 16, 17}}},
        {"設計業務記録(2)",
         {{18, 44}},
         {{"         基本設計", 18, 26},
          {"         実施設計", 27, 35},
          {"　　　申請　", 36, 42},
          {"文書", 43, 44}}},
        {"監理業務記録(1)",
         {{45, 50}, {74, 89}},
         {{"契約", 45, 46},
          {"     準備", 47, 50},
          {"              検　　査", 74, 84},
          {"　　文書", 85, 89}}},
        {"監理業務記録(2)",
         {{51, 73}},
         {{"　　　　　　　　　工　　事　　経　　過", 51, 73}}},
    };
    return table;
}

// The items of a page in the order of its lines.
QList<int> itemsOf(const Page& page)
{
    QList<int> items;
    for (const auto& [first, last] : page.runs)
        for (int k = first; k <= last; ++k)
            items << k;
    return items;
}

// Every item, page after page: the order of the tab key and of the field table.
QList<int> itemsInPageOrder()
{
    QList<int> order;
    for (const Page& page : pages())
        order << itemsOf(page);
    return order;
}

QString arrayName(const char* control, int item)
{
    return QString::fromLatin1(control) + QLatin1Char('_') + QString::number(item);
}

// ---------------------------------------------------------------------------------------
// Layout, in twips (a line of the page is 240 twips).

constexpr int LineStep = 240;
constexpr int HeadTop = 60;
constexpr int FirstLineTop = 330;
constexpr int GroupLeft = 60, GroupWidth = 255;
constexpr int TitleLeft = 360, TitleWidth = 1575;
constexpr int DateWidth = 375, UnitWidth = 225;
constexpr int YearLeft = TitleLeft + TitleWidth + 15;
constexpr int MonthLeft = YearLeft + DateWidth + UnitWidth;
constexpr int DayLeft = MonthLeft + DateWidth + UnitWidth;
constexpr int ContentLeft = DayLeft + DateWidth + UnitWidth;
constexpr int ContentWidth = 3135;
constexpr int ClientWidth = 7425, ClientHeight = 7965;

// The tall, narrow label that names a group of lines: its caption (kept as given, blanks
// and all) stands one character a line, in the middle of the group.
class GroupLabel : public QLabel {
public:
    GroupLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        static const QString blanks = QStringLiteral(" 　");
        QString text = this->text();
        while (!text.isEmpty() && blanks.contains(text.front()))
            text.remove(0, 1);
        while (!text.isEmpty() && blanks.contains(text.back()))
            text.chop(1);
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics fm(font());
        const int step = fm.height();
        int y = (height() - step * int(text.size())) / 2;
        for (QChar c : text) {
            p.drawText(QRect(0, y, width(), step), Qt::AlignCenter, QString(c));
            y += step;
        }
    }
};

// The fields of the 90 items, page after page.
FieldTable makeItemFields()
{
    const auto datePart = [](const char* column, const char* control) {
        return line(QString::fromLatin1(column)).named(QString::fromLatin1(control)).imeOff().digits().maxLen(2).right().selectsAll();
    };
    // A title goes into the Shift-JIS title file: a character it cannot hold is refused.
    const FieldTable item{
        line("F_STR01").named("KoumokuText").imeOn().rejecting(cp932::unmappableAt).enterStays().caretAtEnd(),
        datePart("F_STR02", "YearText"),
        datePart("F_STR03", "MonthText"),
        datePart("F_STR04", "DayText"),
        line("F_STR05").named("NaiyouText").imeOn().caretAtEnd(),
    };
    FieldTable fields = controlArray(item, itemsInPageOrder());
    for (Field& f : fields) {
        f.page = P_KirokuboForm::pageOf(f.row);
        if (f.row == P_KirokuboForm::NumberItem && f.column == QLatin1String("F_STR02")) {
            // no length limit, left-aligned; Enter goes on to the next item's title
            f.maxLength = 0;
            f.alignRight = false;
            f.enterGoesTo(arrayName("KoumokuText", P_KirokuboForm::NumberItem + 1));
        }
    }
    return fields;
}

const FieldTable& itemFields()
{
    static const FieldTable fields = makeItemFields();
    return fields;
}

// A page: the heads, a line for each item (title, year, month, day, content), and the
// group labels beside them, each at its place.
Frame pageFrame(int p)
{
    const Page& page = pages()[p];
    const auto centred = [](Piece piece) { return piece.aligned(Qt::AlignCenter); };
    QList<Piece> pieces{
        centred(fixed("項　　目")).at(TitleLeft, HeadTop, TitleWidth, LineStep),
        centred(fixed("日　　付")).at(YearLeft, HeadTop, ContentLeft - YearLeft, LineStep),
        centred(fixed("内　　　容")).at(ContentLeft, HeadTop, ContentWidth, LineStep),
    };
    const QList<int> items = itemsOf(page);
    for (int line = 0; line < items.size(); ++line) {
        const int k = items[line];
        const int top = FirstLineTop + line * LineStep;
        pieces << field(arrayName("KoumokuText", k)).at(TitleLeft, top, TitleWidth, LineStep);
        if (k == P_KirokuboForm::NumberItem) {
            // The management number of the design documents, in the year box; the other
            // boxes are there like every item's, not shown.
            pieces << field(arrayName("YearText", k)).at(YearLeft, top, TitleWidth, LineStep)
                   << fixed("管理番号を入力してください").named("NumberLabel")
                          .at(YearLeft + TitleWidth + 60, top, 2700, LineStep);
            for (const char* hidden : {"MonthText", "DayText", "NaiyouText"})
                pieces << field(arrayName(hidden, k)).at(ContentLeft, top, DateWidth, LineStep).hide();
            continue;
        }
        int left = YearLeft;
        for (const auto& [box, unit, name] : {std::tuple{"YearText", "年", "YearLabel"},
                                              std::tuple{"MonthText", "月", "MonthLabel"},
                                              std::tuple{"DayText", "日", "DayLabel"}}) {
            pieces << field(arrayName(box, k)).at(left, top, DateWidth, LineStep)
                   << centred(fixed(unit).named(arrayName(name, k))).at(left + DateWidth, top, UnitWidth, LineStep);
            left += DateWidth + UnitWidth;
        }
        pieces << field(arrayName("NaiyouText", k)).at(ContentLeft, top, ContentWidth, LineStep);
    }
    for (const Group& g : page.groups) {
        const int line = int(items.indexOf(g.first));
        pieces << slot(arrayName("GroupLabel", g.first))
                      .at(GroupLeft, FirstLineTop + line * LineStep, GroupWidth, (g.last - g.first + 1) * LineStep);
    }
    return Frame{{}, {}, p, {pieces}};
}

} // namespace

// ---------------------------------------------------------------------------------------

int P_KirokuboForm::pageOf(int item)
{
    for (int p = 0; p < pages().size(); ++p)
        for (const auto& [first, last] : pages()[p].runs)
            if (item >= first && item <= last)
                return p;
    return -1;
}

int P_KirokuboForm::firstItemOf(int page)
{
    return pages().value(page).runs.value(0).first;
}

P_KirokuboForm::P_KirokuboForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_KirokuboForm"), QStringLiteral("業務記録簿"), parent)
{
    setFont(JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    setOuterMeasures(QMargins(4, 4, 4, 4), 4);
    buildPages();

    m_titleCheck = new QCheckBox(QStringLiteral("タイトル変更"), this);
    m_titleCheck->setObjectName(QStringLiteral("TitleCheck"));
    m_titleCheck->setToolTip(QStringLiteral("タイトル変更する場合、チェックをＯＮにしてください。　"
                                            "変更したものは次回から新規作成でも反映されます。"));
    buttonRow()->insertWidget(0, m_titleCheck);
    // Ticked unlocks the titles, unticked locks them; the click itself is no edit.
    connect(m_titleCheck, &QCheckBox::toggled, this, [this](bool ticked) { LockItemTitles(!ticked); });
    applyButton()->setText(QStringLiteral("摘要"));

    bindItems();
    resize(twips::toPixels(ClientWidth), twips::toPixels(ClientHeight));
    loadBook();
}

void P_KirokuboForm::buildPages()
{
    QStringList captions;
    for (const Page& page : pages())
        captions << QString::fromUtf8(page.caption);
    // The controls keep their places when the window is resized.
    m_tabs = tabbedBody(captions, Qt::AlignLeft | Qt::AlignTop);
    const int pageHeight = FirstLineTop + 27 * LineStep + 90; // the longest page
    LayoutBuilder builder(itemFields());
    QList<Frame> frames;
    for (int p = 0; p < pages().size(); ++p) {
        m_tabs->widget(p)->setMinimumHeight(twips::toPixels(pageHeight));
        for (const Group& g : pages()[p].groups)
            builder.provide(arrayName("GroupLabel", g.first),
                            [&g] { return new GroupLabel(QString::fromUtf8(g.caption), nullptr); });
        frames << pageFrame(p);
    }
    builder.build(frames, m_tabs);
    for (QLineEdit* box : m_tabs->findChildren<QLineEdit*>())
        box->setTextMargins(1, 0, 1, 0);
    m_tabs->setFixedSize(twips::toPixels(ClientWidth) - 8,
                         twips::toPixels(pageHeight) + m_tabs->tabBar()->sizeHint().height() + 6);
    body()->setMinimumSize(m_tabs->size());
    connect(m_tabs, &QTabWidget::currentChanged, this, &P_KirokuboForm::pageChanged);
}

void P_KirokuboForm::bindItems()
{
    const FieldTable& fields = itemFields();
    RecordBinder* b = bindSheetRows(project::RecordBookDatabase, project::RecordBookTable, fields,
                                    RecordBookItems, &ProjectRecord::KirokuboRecords);
    for (int k = 0; k < RecordBookItems; ++k) {
        b->onEnter(arrayName("KoumokuText", k), [this, k] { titleEnter(k); });
    }

    // Tab order: the items page by page, then 摘要, OK and タイトル変更.
    QWidget* previous = nullptr;
    const auto chain = [&previous](QWidget* w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (QWidget* w : b->widgets())
        if (!w->isHidden())
            chain(w);
    chain(applyButton());
    chain(okButton());
    chain(m_titleCheck);
}

bool P_KirokuboForm::isCurrentProject() const
{
    return context().project.CurrentProjectKey.B_ID == projectKey();
}

QLineEdit* P_KirokuboForm::titleBox(int item) const
{
    return binder()->widgetAs<QLineEdit>(arrayName("KoumokuText", item));
}

QList<db::Record> P_KirokuboForm::items() const
{
    return binder()->collectAll();
}

// ---------------------------------------------------------------------------------------
// Opening

void P_KirokuboForm::loadBook()
{
    // The titles of new books: those held so far, replaced by the file's lines.
    QStringList titles = context().project.KirokuboTitles;
    try {
        LoadKirokuboTitles(titles);
        context().project.KirokuboTitles = titles;
    } catch (const TitleFileError& e) {
        LogError(SheetLoadError, e.logText());
        Prompt::message(this, e.cause() + QStringLiteral("\n項目名はこれまでのものを使います。"),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
    }
    LoadKirokuboRows();
    LockItemTitles(true); // nothing can be typed before the first activation either
}

void P_KirokuboForm::LoadKirokuboRows()
{
    QList<db::Record> book;
    try {
        book = ::LoadKirokuboRows(projectKey(), context().project.KirokuboTitles);
    } catch (const db::DbError& e) {
        LogError(SheetLoadError, e.logText());
        Prompt::message(this, QStringLiteral("業務記録簿を読み込めませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        // Nothing to show or save: the window does not open.
        m_tabs->setEnabled(false);
        m_titleCheck->setEnabled(false);
        openNothing();
        return;
    }
    binder()->fill(book);
    m_loaded = true;
    if (isCurrentProject())
        context().project.record.KirokuboRecords = binder()->collectAll();
}

bool P_KirokuboForm::event(QEvent* event)
{
    const bool handled = SheetWindow::event(event);
    if (event->type() == QEvent::WindowActivate && m_firstActivation && m_loaded) {
        m_firstActivation = false;
        m_tabs->setCurrentIndex(0);
        LockItemTitles(true);
        EnterOrder::focusAtEnd(binder()->widget(arrayName("YearText", 0)));
    }
    return handled;
}

void P_KirokuboForm::pageChanged(int page)
{
    if (QWidget* year = binder()->widget(arrayName("YearText", firstItemOf(page))))
        EnterOrder::focusAtEnd(year);
}

// ---------------------------------------------------------------------------------------
// The title lock

void P_KirokuboForm::LockItemTitles(bool lock)
{
    m_titlesLocked = lock;
    for (int k = 0; k < RecordBookItems; ++k) {
        QLineEdit* box = titleBox(k);
        // Locked: nothing typed, deleted, pasted, dropped or sent by the input method reaches
        // the title, and the input method is off in it (the frame's rule for read-only boxes).
        box->setReadOnly(lock);
        if (k == NumberItem) {
            // keeps the window colour in both states and never shows the focus colours
            FocusColors::hold(box, true);
            continue;
        }
        if (lock) {
            FocusColors::hold(box, true);
            QPalette p = box->palette();
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                p.setColor(g, QPalette::Base, lockedColor());
                p.setColor(g, QPalette::Text, Qt::black);
            }
            box->setPalette(p);
        } else {
            FocusColors::hold(box, false);
        }
    }
}

void P_KirokuboForm::titleEnter(int item)
{
    if (!m_titlesLocked && item != NumberItem)
        EnterOrder::focusAtEnd(binder()->widget(arrayName("YearText", item)));
}

// ---------------------------------------------------------------------------------------
// Saving

bool P_KirokuboForm::saveFields()
{
    return SaveRecordBook();
}

bool P_KirokuboForm::SaveRecordBook()
{
    if (!m_loaded)
        return false;
    const QList<db::Record> book = binder()->collectAll();
    // Only what changed since the book was shown is written; an item another user changed
    // meanwhile where it was changed here too keeps theirs, told by its title.
    QList<db::Record> loaded;
    for (int k = 0; k < book.size(); ++k)
        loaded << binder()->loaded(k);
    QList<int> keptItems;
    db::SaveOutcome outcome = SaveKirokuboRows(projectKey(), book, &loaded, &keptItems);
    const QList<db::SaveOutcome::Kept> keptValues = outcome.keptValues;
    outcome.kept.clear();
    outcome.keptValues.clear();
    if (!tellSaveOutcome(outcome, SheetSaveError,
                         QStringLiteral("業務記録簿の行が見つかりません。　内容を登録できませんでした。")))
        return false;
    // An item another user changed meanwhile shows what is stored now (the book in memory
    // takes it through the mirror) and is told by its title with what it holds.
    // Another user's change to an item left alone here is shown too, untold.
    QHash<int, QStringList> held;
    for (const db::SaveOutcome::Kept& k : keptValues) {
        const QString now = binder()->showKept(k.column, k.stored, k.request).toString();
        if (k.told)
            held[k.request] << now;
    }
    for (const int k : std::as_const(keptItems)) {
        const QString title = book[k].text(QStringLiteral("F_STR01")).trimmed();
        forms::TellChangedMeanwhile(this,
                                    title.isEmpty() ? QStringLiteral("%1番目の項目").arg(k + 1)
                                                    : QStringLiteral("「%1」").arg(title),
                                    held.value(k).join(QStringLiteral("／")));
    }
    if (isCurrentProject())
        context().project.record.KirokuboRecords = binder()->collectAll();

    // The titles of this book become the titles of books created from now on. The rows are
    // saved whatever becomes of the file.
    try {
        SaveKirokuboTitles(book);
    } catch (const TitleFileError& e) {
        LogError(SheetSaveError, e.logText());
        Prompt::message(this, QStringLiteral("項目名のファイルを保存できませんでした。\n%1").arg(e.cause()),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
    }
    LockItemTitles(true);
    return true;
}
