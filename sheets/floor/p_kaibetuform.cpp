/*
 * Runs the per-floor sheet. fields() and frames() describe one floor's boxes and their layout. The
 * constructor builds the window, binds it to KAIBETU, sets the Tab order, then loads the lists and
 * rows between beginOpening and endOpening. The floors read are held in m_floors[building][slot],
 * with a copy in m_saved that the save compares against, and m_rows counts the stored slots per
 * building. A selector change runs FillFloorList and then ShowFloorRecord. Edits reach
 * onFieldEvent, which writes them into m_floors and into the shared KaibetuRecords. saveRequests
 * and showKept walk the same building and slot order, so an outcome's request index maps back to
 * one floor.
 */
#include "sheets/floor/p_kaibetuform.h"

#include "app/appcontext.h"
#include "platform/errorlog.h"
#include "forms/numbertext.h"
#include "forms/layouttable.h"
#include "forms/listhelpers.h"
#include "forms/recordbinder.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "project/projectstore.h"
#include "project/projecttables.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

using namespace forms;

namespace {

constexpr int windowWidthTwips = 11400;
constexpr int windowHeightTwips = 8250;

// Column names carry the row as a single digit: code(3) gives F1Kubun63 and category(3) gives
// F1Kubun63Disp. The two share a prefix, so callers tell them apart by the Disp ending.
QString code(int row) { return QStringLiteral("F1Kubun6%1").arg(row); }
QString category(int row) { return QStringLiteral("F1Kubun6%1Disp").arg(row); }
QString concreteUse(int row) { return QStringLiteral("F1Mei6%1").arg(row); }
QString area(int row) { return QStringLiteral("F1Men6%1").arg(row); }

// The measurements and areas: a number shown with separators and two decimals once left.
const QString amountFormat = QStringLiteral("#,###,##0.00");

Field measure(const QString& column)
{
    return number(column).imeOff().formatted(amountFormat);
}

// The row of a use column (F1Kubun63Disp -> 3), -1 for the other fields.
int useRow(const QString& column)
{
    // Reads the one character after the prefix: F1Men65 gives 5, and F1Kubun63Disp gives 3 because
    // only one character is taken. F1Kai60 and the note columns match no prefix.
    for (const char* prefix : {"F1Kubun6", "F1Mei6", "F1Men6"})
        if (column.startsWith(QLatin1String(prefix)))
            return column.mid(int(qstrlen(prefix)), 1).toInt();
    return -1;
}

// The floor's frame: its measures, its uses and its notes in five columns, the floor list
// at its right.
QList<Frame> frames()
{
    QList<Line> lines;
    // Each head is a caption, a column, a unit and a box width. The caption spans two of the
    // frame's five columns, and the box with its unit spans the other three.
    const QList<std::tuple<QString, QString, QString, int>> heads{
        {QStringLiteral("【１．番号】"), "F1Ban60", QString(), 50},
        {QStringLiteral("【２．階】"), "F1Kai60", QString(), 90},
        {QStringLiteral("【３．柱の小径】"), "F1Shoukei", QStringLiteral("cm"), 100},
        {QStringLiteral("【４．横架材間の垂直距離】"), "F1Suityoku", QStringLiteral("m"), 100},
        {QStringLiteral("【５．階の高さ】"), "F1Takasa", QStringLiteral("m"), 100},
        {QStringLiteral("【６．居室の天井の高さ】"), "F1Tenjo", QStringLiteral("m"), 100}};
    for (const auto& [text, name, unit, width] : heads) {
        QList<Piece> box{field(name, width)};
        if (!unit.isEmpty())
            box << fixed(unit);
        lines << Line{fixed(text).spans(2), cell(box).spans(3)};
    }
    lines << Line{fixed("【７．用途別床面積】").spans(5)};
    lines << Line{fixed("用途の区分").spans(2).aligned(Qt::AlignCenter),
                  fixed("具体的な用途の名称").aligned(Qt::AlignCenter), fixed("床面積").aligned(Qt::AlignCenter)};
    // Six use rows, each holding a code, a category, a concrete use name and an area followed by
    // ㎡.
    for (int r = 0; r < 6; ++r)
        lines << Line{field(code(r), 60), field(category(r), 170), field(concreteUse(r), 170),
                      cell({field(area(r), 100), fixed("㎡")})};
    lines << Line{fixed("【８．その他必要な事項】").spans(5)} << Line{field("F1Bikou60", 520).spans(5)}
          << Line{fixed("【９．備考】").spans(5)} << Line{field("F1Bikou61", 520).spans(5)};
    return {P_KaibetuForm::buildingNumberFrame(),
            Frame{"Frame1", QStringLiteral("階別概要"), 0, lines}
                .inColumns({0, 0, 0, 0, 1})
                .withSide({fixed("【階数選択】").named("Label17"), slot("ListView1")})};
}

} // namespace

const FieldTable& P_KaibetuForm::fields()
{
    // Built once. It holds 2 number boxes, 4 measures, 6 rows of 4 use boxes and 2 notes: 32
    // fields.
    static const FieldTable table = [] {
        FieldTable t;
        // The floor's number is shown only: no key edits it, Enter moves on.
        t << line("F1Ban60").right().imeOff() << line("F1Kai60").right().imeOff();
        t << measure("F1Shoukei") << measure("F1Suityoku") << measure("F1Takasa") << measure("F1Tenjo");
        // a use row's boxes stand under the table's heads: a warning names the head and the row
        for (int row = 0; row < 6; ++row) {
            // Row 0 gets the suffix （1行目）, so a warning reads, for example, 用途の区分（1行目）.
            const QString line = QStringLiteral("（%1行目）").arg(row + 1);
            // The combos mark Click as well as Change, because onFieldEvent copies a category's
            // code into the row's code box only on Click.
            t << forms::line(code(row)).digits().right().imeOff().captioned(QStringLiteral("用途の区分") + line)
              << combo(category(row)).imeOn().marks(on::Change | on::Click).captioned(QStringLiteral("用途の区分") + line)
              << combo(concreteUse(row)).imeOn().marks(on::Change | on::Click)
                     .captioned(QStringLiteral("具体的な用途の名称") + line)
              << measure(area(row)).captioned(QStringLiteral("床面積") + line);
        }
        t << line("F1Bikou60").imeOn() << line("F1Bikou61").imeOn().enterStays();
        return t;
    }();
    return table;
}

P_KaibetuForm::P_KaibetuForm(AppContext& context, QWidget* parent)
    : SheetWindow(context, QStringLiteral("P_KaibetuForm"), QStringLiteral("建築物の階別概要"), parent)
{
    setFixedClientSize(windowWidthTwips, windowHeightTwips);
    okButton()->setObjectName(QStringLiteral("Command1"));
    applyButton()->setObjectName(QStringLiteral("Command2"));
    applyButton()->setText(QStringLiteral("摘要"));
    // The filter is handled in eventFilter.
    applyButton()->installEventFilter(this); // Enter there moves to OK
    buildWindow();

    RecordBinder* b = bindSheet(QStringLiteral("KAIBETU"), fields()); // loading from here
    b->widgetAs<QLineEdit>(QStringLiteral("F1Ban60"))->setReadOnly(true);
    connect(b, &RecordBinder::fieldEvent, this, &P_KaibetuForm::onFieldEvent);
    // Leaving a code box runs a lookup. The Disp check is needed because the category combo's
    // column starts with the same prefix.
    connect(b, &RecordBinder::fieldLeft, this, [this](const QString& column) {
        if (column.startsWith(QLatin1String("F1Kubun6")) && !column.endsWith(QLatin1String("Disp")))
            lookUpCategory(useRow(column));
    });

    // Tab order: the fields in their Enter order, 摘要, OK, the selector, the floor list.
    QWidget* previous = nullptr;
    QList<QWidget*> order = b->widgets();
    // The selector and the floor list come last, after the buttons.
    order << applyButton() << okButton() << m_numText << m_selector << m_list;
    for (QWidget* w : order) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }

    // The load.
    {
        // Blocked so that setting the range and value does not run UpDown1_Change before the
        // floors are loaded. The range is qBound(1, BuildingCount, 3): a count of 0 gives 1, and a
        // count of 5 gives 3.
        const QSignalBlocker quiet(m_selector);
        m_selector->setRange(1, qBound(1, context.project.BuildingCount, Buildings));
        m_selector->setValue(1);
    }
    m_numText->setText(QStringLiteral("1"));
    CurrentBuilding = 0;
    beginOpening();
    // The lists are filled before any floor is shown. FillFloorList needs m_floors and m_rows from
    // LoadFloorSheets, and ShowFloorRecord needs the m_slot that FillFloorList sets.
    LoadUseCategoryList();
    LoadConcreteUseList();
    LoadFloorSheets();
    endOpening();
    FillFloorList();
    ShowFloorRecord();
    // Cleared after the first floor is shown, so that the load leaves the sheet unchanged.
    b->setChanged(false);
}

// ---------------------------------------------------------------------------------------
// Layout.

void P_KaibetuForm::buildWindow()
{
    // The controls keep their own heights and the platform's spacing.
    LayoutStyle style;
    style.lineHeight = 0;
    style.pageMargins = QMargins(4, 4, 4, 0);
    style.frameSpacing = -1;
    style.frameMargins = QMargins(-1, -1, -1, -1);
    style.lineSpacing = 3;
    style.columnSpacing = 6;
    style.fillPage = true;
    LayoutBuilder builder(fields(), style);
    provideBuildingNumber(builder, m_numText, m_selector);
    builder.provide(QStringLiteral("ListView1"), [this] {
        m_list = new QTreeWidget;
        m_list->setFixedWidth(120);
        m_list->setColumnCount(1);
        m_list->setHeaderLabels({QStringLiteral("階別名")});
        m_list->header()->setStretchLastSection(false);
        // 120 pixels less 100 twips.
        m_list->setColumnWidth(0, m_list->width() - twips::toPixels(100));
        m_list->setRootIsDecorated(false);
        m_list->setItemsExpandable(false);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The selected floor stays marked while the focus is in its fields.
        KeepSelectionVisible(m_list);
        // A null item, as when the list is cleared, selects nothing.
        connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            if (item)
                selectFloor(m_list->indexOfTopLevelItem(item));
        });
        connect(m_list, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* item) { selectFloor(m_list->indexOfTopLevelItem(item)); });
        return m_list;
    });
    builder.build(frames(), {body()});
    // Every selector value reshows the list and the floor.
    connect(m_selector, &QSpinBox::valueChanged, this, &P_KaibetuForm::UpDown1_Change);
}

// ---------------------------------------------------------------------------------------
// The load.

void P_KaibetuForm::LoadUseCategoryList()
{
    try {
        // On failure this returns before filling, so the six category combos stay empty.
        m_categories = UseCategoryList::load();
    } catch (const db::DbError& e) {
        // The lists stay empty: a code then finds no category.
        tellReadFailed(FloorListError, QStringLiteral("用途の一覧を読み込めませんでした。"), e.message(), e.logText());
        return;
    }
    for (int row = 0; row < 6; ++row)
        m_categories.fill(binder()->widgetAs<QComboBox>(category(row)));
}

void P_KaibetuForm::LoadConcreteUseList()
{
    try {
        for (int row = 0; row < 6; ++row) {
            auto* c = binder()->widgetAs<QComboBox>(concreteUse(row));
            // Blocked so that filling the combo sends none of its change signals.
            const QSignalBlocker quiet(c);
            RecordBinder::fillLookupList(c, QStringLiteral("GutaiYouto.G_NAME"));
        }
    } catch (const db::DbError& e) {
        tellReadFailed(FloorListError, QStringLiteral("用途の一覧を読み込めませんでした。"), e.message(), e.logText());
    }
}

void P_KaibetuForm::LoadFloorSheets()
{
    // The row layout of KAIBETU, used to give every empty slot its columns.
    const db::TableDef& def = db::table(project::ProjectDatabase, QStringLiteral("KAIBETU"));
    ProjectState& project = context().project;
    // current is true only while the main window shows this sheet's project. Otherwise the counts
    // come from empty records, and floorCount gives 0 unless the live records apply.
    const bool current = project.CurrentProjectKey.B_ID == projectKey();
    // The counts that name each building's floors, for when the main window has moved on.
    for (int b = 0; b < Buildings; ++b)
        m_counts << (current && b < project.record.TatemonoBetuRecords.size()
                         ? project.record.TatemonoBetuRecords[b]
                         : db::Record());
    for (int b = 0; b < Buildings; ++b)
        m_floors << QList<db::Record>(Slots, db::Record(def));
    try {
        int found = 0;
        const QList<QList<db::Record>> rows =
            LoadKaibetuRecords(db::Database(project::ProjectDatabase), projectKey(), &found);
        // Rows past the eighteenth belong to no building the sheet shows.
        for (int r = 0; r < found && r < Buildings * Slots; ++r) {
            const int b = r / Slots, s = r % Slots;
            if (b < rows.size() && s < rows[b].size())
                m_floors[b][s] = rows[b][s];
            m_rows[b] = s + 1;
        }
    } catch (const db::DbError& e) {
        body()->setEnabled(false); // nothing unread may be saved over the rows
        tellReadFailed(SheetLoadError, QStringLiteral("データを読み込めませんでした。"), e.message(), e.logText());
    }
    // The copy is taken even after a failed read, so the save compares against the same empty
    // slots.
    m_saved = m_floors;
    // The rows read replace the project's floors while it is the one shown.
    if (current)
        for (int b = 0; b < Buildings && b < project.record.KaibetuRecords.size(); ++b)
            for (int s = 0; s < m_rows[b] && s < project.record.KaibetuRecords[b].size(); ++s)
                project.record.KaibetuRecords[b][s] = m_floors[b][s];
}

int P_KaibetuForm::floorCount(const QString& column) const
{
    // The counts as the per-building sheet leaves them, applied or not.
    const ProjectState& project = context().project;
    const db::Record* building = nullptr;
    // The live record of the shown building when the project is current, otherwise the snapshot
    // taken at opening. An invalid record gives 0, and a negative count is raised to 0.
    if (project.CurrentProjectKey.B_ID == projectKey() && CurrentBuilding < project.record.TatemonoBetuRecords.size())
        building = &project.record.TatemonoBetuRecords[CurrentBuilding];
    else if (CurrentBuilding < m_counts.size())
        building = &m_counts[CurrentBuilding];
    if (!building || !building->isValid())
        return 0;
    return qMax(0, WholeValue(building->text(column)));
}

void P_KaibetuForm::FillFloorList()
{
    // One entry per floor of the two counts, as far as the building has stored slots.
    const qint64 floors = qint64(floorCount(QStringLiteral("Kai30"))) + floorCount(QStringLiteral("Kai31"));
    const int entries = int(qMin<qint64>(floors, m_rows[CurrentBuilding]));
    // Blocked so that clearing and selecting the first entry do not call selectFloor; m_slot is
    // set here directly.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (int s = 0; s < entries; ++s)
        new QTreeWidgetItem(m_list, {m_floors[CurrentBuilding][s].text(QStringLiteral("F1Kai60"))});
    m_slot = entries > 0 ? 0 : -1;
    if (m_slot >= 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->topLevelItem(0)->setSelected(true);
    }
}

void P_KaibetuForm::ShowFloorRecord()
{
    // With no slot, an empty record is shown and every box is disabled.
    const bool any = m_slot >= 0;
    // Shown as stored: no filter, no copy, no edit.
    binder()->show(any ? m_floors[CurrentBuilding][m_slot] : db::Record(), 0, false);
    for (QWidget* w : binder()->widgets())
        w->setEnabled(any);
}

void P_KaibetuForm::selectFloor(int slot)
{
    // Ignores slots outside the list, such as the index of an item no longer in it.
    if (slot < 0 || slot >= m_list->topLevelItemCount())
        return;
    m_slot = slot;
    ShowFloorRecord();
}

void P_KaibetuForm::UpDown1_Change(int value)
{
    m_numText->setText(QString::number(value));
    // Clamped so that a value outside the selector's range still indexes the three buildings.
    CurrentBuilding = qBound(0, value - 1, Buildings - 1);
    FillFloorList();
    ShowFloorRecord();
}

bool P_KaibetuForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == applyButton() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter on 摘要 only moves the focus to OK and is consumed, so 摘要 is not pressed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            okButton()->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return SheetWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------
// Fields.

void P_KaibetuForm::onFieldEvent(const QString& column, int event)
{
    // Events from showing a record during the load, or with an empty list, are not edits.
    if (binder()->loading() || m_slot < 0)
        return;
    if (column == QLatin1String("F1Ban60"))
        return; // shown only
    const QString value = binder()->text(column);
    m_floors[CurrentBuilding][m_slot].set(column, value);
    ProjectState& project = context().project;
    if (project.CurrentProjectKey.B_ID == projectKey() && CurrentBuilding < project.record.KaibetuRecords.size()
        && m_slot < project.record.KaibetuRecords[CurrentBuilding].size()) {
        db::Record& shared = project.record.KaibetuRecords[CurrentBuilding][m_slot];
        // Written only where the shared slot holds a valid record, so a slot the main window has
        // no record for is left alone.
        if (shared.isValid())
            shared.set(column, value);
    }
    // A changed floor name renames its list entry at once.
    if (column == QLatin1String("F1Kai60")) {
        if (QTreeWidgetItem* item = m_list->topLevelItem(m_slot))
            item->setText(0, value);
    } else if (event == on::Click && column.endsWith(QLatin1String("Disp"))) {
        // A category picked from the list puts its code into the row's code box.
        auto* list = binder()->widgetAs<QComboBox>(column);
        // The combo's index is taken as an index into the category list's codes.
        const int row = useRow(column);
        binder()->widgetAs<QLineEdit>(code(row))->setText(m_categories.code(list->currentIndex()));
    }
}

void P_KaibetuForm::lookUpCategory(int row)
{
    // The first category whose code equals the box's text exactly; none: the name stays.
    const QString typed = binder()->text(code(row));
    // With no match the category's text stays as it is.
    for (const UseCategory& entry : m_categories.entries()) {
        if (entry.code == typed) {
            binder()->widgetAs<QComboBox>(category(row))->setEditText(entry.name);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Save.

QList<db::SaveRequest> P_KaibetuForm::saveRequests() const
{
    // Every slot with a row, by its ID within the project; a column is written where it was
    // edited here, so that what another window stored meanwhile (floor names) stays.
    QStringList columns = db::table(project::ProjectDatabase, QStringLiteral("KAIBETU")).columnNames();
    // ID and B_ID are left out of the written columns: the row is found by ID, within the
    // project's B_ID.
    columns.removeAll(QStringLiteral("ID"));
    columns.removeAll(QStringLiteral("B_ID"));
    QList<db::SaveRequest> requests;
    for (int b = 0; b < Buildings; ++b) {
        for (int s = 0; s < m_rows[b]; ++s) {
            db::SaveRequest r;
            r.table = QStringLiteral("KAIBETU");
            r.keyColumn = QStringLiteral("ID");
            r.key = m_floors[b][s].get(QStringLiteral("ID")).toLongLong();
            r.scopeColumn = QStringLiteral("B_ID");
            r.scopeKey = projectKey();
            r.values = m_floors[b][s];
            r.columns = columns;
            // The save compares values against this record to pick the columns that were edited.
            r.loaded = &m_saved[b][s];
            requests << r;
        }
    }
    return requests;
}

QVariantMap P_KaibetuForm::showKept(const db::SaveOutcome& outcome)
{
    // The floors in the order saveRequests() writes them.
    QList<std::pair<int, int>> written;
    // Rebuilt in the same order as saveRequests, so that index k.request names the floor that
    // request k wrote.
    for (int b = 0; b < Buildings; ++b)
        for (int s = 0; s < m_rows[b]; ++s)
            written.append({b, s});
    ProjectState& project = context().project;
    const bool current = project.CurrentProjectKey.B_ID == projectKey();
    QVariantMap held;
    for (const db::SaveOutcome::Kept& k : outcome.keptValues) {
        // Requests outside the written range, and columns the floor lacks, are skipped.
        if (k.request < 0 || k.request >= written.size())
            continue;
        const auto [b, s] = written[k.request];
        db::Record& floor = m_floors[b][s];
        if (!floor.contains(k.column))
            continue;
        floor.set(k.column, k.stored);
        QVariant now = floor.get(k.column);
        // For the shown floor, the binder shows the stored value and returns what it shows, and
        // that value is passed on.
        if (b == CurrentBuilding && s == m_slot)
            now = binder()->showKept(k.column, k.stored);
        if (current && b < project.record.KaibetuRecords.size() && s < project.record.KaibetuRecords[b].size()
            && project.record.KaibetuRecords[b][s].isValid())
            project.record.KaibetuRecords[b][s].set(k.column, now);
        if (b == CurrentBuilding && k.column == QLatin1String("F1Kai60"))
            if (QTreeWidgetItem* item = m_list->topLevelItem(s))
                item->setText(0, now.toString());
        // When two floors keep the same column, the first floor's value is the one returned.
        if (!held.contains(k.column))
            held.insert(k.column, now);
    }
    return held;
}

bool P_KaibetuForm::saveFields()
{
    if (!SheetWindow::saveFields())
        return false;
    // The save baseline moves only after a successful save, so failed edits still count as changed
    // next time.
    m_saved = m_floors;
    return true;
}
