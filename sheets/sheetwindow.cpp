/*
 * Implements the frame shared by the project sheets. The constructor stacks the body above the
 * button row and fixes the project key once. bindSheet and bindSheetRows attach a binder whose
 * mirror finds the project record only while the current project key still equals that key.
 * loadSheet fills the binder from the first stored row for the key, and saveRequests and
 * saveFields write the collected fields back under that key. bindSheet must come before loadSheet,
 * because loadSheet does nothing and returns true while no binder or table is set.
 */
#include "sheets/sheetwindow.h"

#include "app/appcontext.h"
#include "forms/layouttable.h"
#include "platform/errorlog.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "project/projecttables.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The key is read once here, so a later change of the current project leaves this sheet's load,
// save and mirror on the project it opened for.
SheetWindow::SheetWindow(AppContext& context, const QString& objectName, const QString& caption,
                         QWidget* parent)
    : forms::FieldWindow(context, parent), m_projectKey(context.project.CurrentProjectKey.B_ID)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_body = new QWidget(this);
    layout->addWidget(m_body, 1);
    auto* buttons = m_buttons = new QHBoxLayout;
    buttons->addWidget(helpButton()); // shown once the sheet names its manual page
    buttons->addStretch(1);
    buttons->addWidget(okButton());
    buttons->addWidget(applyButton());
    layout->addLayout(buttons);
}

void SheetWindow::setButtonSize(bool pointing)
{
    // Both sizes pass through twips::toPixels, so the pixel size depends on that conversion, not
    // on the constants alone.
    constexpr int WidthTwips = 975;
    constexpr int HeightTwips = 375;
    for (QPushButton* b : {okButton(), applyButton()}) {
        b->setFixedSize(twips::toPixels(WidthTwips), twips::toPixels(HeightTwips));
        if (pointing)
            b->setCursor(Qt::PointingHandCursor);
    }
}

void SheetWindow::setOuterMeasures(const QMargins& margins, int spacing)
{
    // The cast relies on layout() being the QVBoxLayout made in the constructor.
    auto* outer = static_cast<QBoxLayout*>(layout());
    outer->setContentsMargins(margins);
    if (spacing >= 0)
        outer->setSpacing(spacing);
}

forms::Frame SheetWindow::buildingNumberFrame(int spacing)
{
    using namespace forms;
    LayoutStyle own;
    own.lineHeight = 0;
    own.pieceSpacing = spacing;
    return Frame{{},
                 {},
                 0,
                 {{fixed(QStringLiteral("【１．番号】")).named(QStringLiteral("Label1")),
                   slot(QStringLiteral("NumText")), slot(QStringLiteral("UpDown1")),
                   fixed(QStringLiteral("（敷地内建物数No.を指定してください。）")).named(QStringLiteral("Label18")),
                   stretch()}}}
        .measuredBy(own);
}

void SheetWindow::provideBuildingNumber(forms::LayoutBuilder& builder, QLineEdit*& number, QSpinBox*& arrows)
{
    // The number box is 36 x 21 pixels and the arrows are 23 pixels high (Height + 2).
    constexpr int Height = 21;
    builder.provide(QStringLiteral("NumText"), [&number] {
        number = new QLineEdit;
        number->setReadOnly(true);
        number->setAlignment(Qt::AlignRight);
        number->setFixedSize(36, Height);
        return number;
    });
    builder.provide(QStringLiteral("UpDown1"), [&arrows] {
        arrows = new QSpinBox;
        arrows->setWrapping(false);
        // If the spin box has no child line edit, this step is skipped and the box stays as Qt
        // makes it.
        if (auto* edit = arrows->findChild<QLineEdit*>())
            edit->setReadOnly(true); // the arrows choose, nothing is typed
        arrows->setFixedSize(18, Height + 2);
        return arrows;
    });
}

QTabWidget* SheetWindow::tabbedBody(const QStringList& titles, Qt::Alignment alignment,
                                    const QString& pageName)
{
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(m_body);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    // With the default empty alignment the tab control takes the whole body width; any alignment
    // makes it keep its own size.
    bodyLayout->addWidget(tabs, 0, alignment);
    for (const QString& title : titles) {
        auto* page = new QWidget;
        if (!pageName.isEmpty())
            page->setObjectName(pageName + QString::number(tabs->count()));
        tabs->addTab(page, title);
    }
    return tabs;
}

forms::RecordBinder* SheetWindow::bindSheet(const QString& table, const forms::FieldTable& fields,
                                            db::Record ProjectRecord::*mirrorPart,
                                            bool mirrorWhileLoading)
{
    m_table = table;
    forms::RecordBinder* b = bindFields(db::table(project::ProjectDatabase, table), fields);
    if (mirrorPart) {
        // The lambda captures the context pointer and a copy of the key, not the window itself.
        AppContext* ctx = &context();
        const qint64 key = m_projectKey;
        // Only while the shown project is still the sheet's: edits of a project the main
        // window has left never reach the project it shows now.
        b->setMirror(
            [ctx, key, mirrorPart](int) -> db::Record* {
                if (ctx->project.CurrentProjectKey.B_ID != key)
                    return nullptr;
                db::Record& part = ctx->project.record.*mirrorPart;
                // An invalid part also yields nullptr, so no edit is mirrored into an empty
                // project record.
                return part.isValid() ? &part : nullptr;
            },
            mirrorWhileLoading);
    }
    return b;
}

forms::RecordBinder* SheetWindow::bindSheetRows(const QString& database, const QString& table,
                                                const forms::FieldTable& fields, int rows,
                                                QList<db::Record> ProjectRecord::*mirrorRows)
{
    forms::RecordBinder* b = bindFields(db::table(database, table), fields, rows);
    if (mirrorRows) {
        AppContext* ctx = &context();
        const qint64 key = m_projectKey;
        b->setMirror([ctx, key, mirrorRows](int row) -> db::Record* {
            if (ctx->project.CurrentProjectKey.B_ID != key)
                return nullptr;
            QList<db::Record>& list = ctx->project.record.*mirrorRows;
            // A row beyond the list, or an invalid element, is not mirrored. A list shorter than
            // the binder's rows therefore takes only its first entries.
            if (row < 0 || row >= list.size() || !list[row].isValid())
                return nullptr;
            return &list[row];
        });
    }
    return b;
}

bool SheetWindow::loadSheet(bool* rowFound)
{
    // The flag is cleared first, so every early return and the failure path report false.
    if (rowFound)
        *rowFound = false;
    // With nothing bound there is nothing to read, and this counts as success.
    if (!binder() || m_table.isEmpty())
        return true;
    try {
        const db::Database kakunin(project::ProjectDatabase);
        const QList<db::Record> rows = kakunin.records(m_table, "B_ID = ?", {m_projectKey});
        if (!rows.isEmpty()) {
            if (rowFound)
                *rowFound = true;
            // Only row 0 of the binder is filled, from the first matching record in the shown
            // form; the record as stored is passed along with it.
            binder()->fill(shownRow(rows.first()), 0, &rows.first());
        }
    } catch (const db::DbError& e) {
        // The fields hold nothing of the stored row: nothing typed into them may be saved
        // over it, so they stay closed to input.
        m_body->setEnabled(false);
        tellReadFailed(SheetLoadError, QStringLiteral("データを読み込めませんでした。"), e.message(), e.logText());
        return false;
    }
    return true;
}

QList<db::SaveRequest> SheetWindow::saveRequests() const
{
    // An empty list makes saveFields succeed without opening the database.
    if (!binder() || m_table.isEmpty() || binder()->table().isEmpty())
        return {};
    db::SaveRequest r;
    r.table = m_table;
    r.keyColumn = QStringLiteral("B_ID");
    // The request is keyed by the sheet's own key, never by the current project, so a save after
    // the main window has moved on still targets the sheet's row.
    r.key = m_projectKey;
    r.values = binder()->collect();
    r.columns = forms::columnsOf(binder()->table());
    binder()->changesOnly(r); // another copy's change to another field stays
    return {r};
}

bool SheetWindow::saveFields()
{
    const QList<db::SaveRequest> requests = saveRequests();
    if (requests.isEmpty())
        return true;
    db::Database kakunin(project::ProjectDatabase);
    return tellSaveOutcome(db::saveRows(kakunin, requests), m_saveErrorCode,
                           QStringLiteral("物件が見つかりません。　内容を登録できませんでした。"));
}

QVariantMap SheetWindow::showKept(const db::SaveOutcome& outcome)
{
    QVariantMap held;
    if (!binder())
        return held;
    // The row as stored now, as far as the save knows it, in the form the fields show it.
    db::Record stored = binder()->read();
    // Only request 0, the one saveRequests builds, is considered. Kept values replace columns the
    // read record already holds, so shownRow converts a complete stored row.
    for (const db::SaveOutcome::Kept& k : outcome.keptValues)
        if (k.request == 0 && stored.contains(k.column))
            stored.set(k.column, k.stored);
    const db::Record shown = shownRow(stored);
    // Only columns the binder shows get a shown value; the map is keyed by column.
    for (const db::SaveOutcome::Kept& k : outcome.keptValues)
        if (k.request == 0 && binder()->showsColumn(k.column))
            held.insert(k.column, binder()->showKept(k.column, shown.get(k.column), 0, k.stored));
    return held;
}

void SheetWindow::setVisible(bool visible)
{
    // After openNothing, a first show schedules deletion instead of appearing. A window already
    // visible is left as it is, and hiding always passes through.
    if (visible && m_loadFailed) {
        // told already; the window goes without being shown
        if (!isVisible())
            deleteLater();
        return;
    }
    forms::FieldWindow::setVisible(visible);
}
