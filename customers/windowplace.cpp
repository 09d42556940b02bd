/*
 * Reads and writes a window's position and list column widths in the first row by ID of
 * OptionMaster in the optiondata database, with the column names given by a Columns set. Placement
 * remembers the twips a window was placed at, so an unmoved window stores them unchanged.
 * shownWidths does the same for columns whose pixel size is unchanged.
 */
#include "customers/windowplace.h"

#include "app/appcontext.h"
#include "options/optionmaster.h"
#include "platform/database.h"
#include "platform/twips.h"

#include <QHeaderView>
#include <QWidget>

#include <cmath>

namespace windowplace {

namespace {
constexpr double minRightEdge = 2000; // twips from the screen's left edge
}

Columns userColumns()
{
    return {QStringLiteral("USR_TOP"), QStringLiteral("USR_LEFT"),
            {QStringLiteral("U_C1"), QStringLiteral("U_C2"), QStringLiteral("U_C3")}};
}

void addDefaultOptionRow(AppContext& ctx)
{
    db::Database options("optiondata");
    AddDefaultOptionRow(options, ctx.options.values);
    // BOLD_CNT is set only on the in-memory values here.
    ctx.options.values.BOLD_CNT = 1;
}

Stored load(AppContext& ctx, const Columns& columns)
{
    Stored stored;
    // Widths start at 0, one per width column, so the list has its full length even when no row
    // exists.
    for (int i = 0; i < columns.widths.size(); ++i)
        stored.widths << 0;
    db::Database options("optiondata");
    const auto row = options.selectOne("SELECT * FROM OptionMaster ORDER BY ID");
    if (!row) {
        addDefaultOptionRow(ctx);
        return stored;
    }
    if (!row->isNull(columns.top))
        stored.top = row->real(columns.top);
    if (!row->isNull(columns.left))
        stored.left = row->real(columns.left);
    for (int i = 0; i < columns.widths.size(); ++i) {
        const QString& c = columns.widths[i];
        // Only positive widths are kept; Null, 0 and negative values stay 0.
        if (!row->isNull(c) && row->num(c) > 0)
            stored.widths[i] = int(row->num(c));
    }
    return stored;
}

void save(AppContext& ctx, const Columns& columns, double top, double left,
          const QList<int>& widths)
{
    db::Database options("optiondata");
    // Only the first row's ID is read; the update below targets that row.
    const auto row = options.selectOne("SELECT ID FROM OptionMaster ORDER BY ID");
    if (!row) {
        addDefaultOptionRow(ctx);
        return;
    }
    QVariantMap values{{columns.top, top}, {columns.left, left}};
    for (int i = 0; i < columns.widths.size() && i < widths.size(); ++i)
        values.insert(columns.widths[i], widths[i]);
    options.update("OptionMaster", row->num("ID"), values);
}

int defaultWidth(int listTwips, int divisor)
{
    return int(std::nearbyint(double(listTwips) / divisor)); // the default rounding: halves to even
}

double clampedLeft(double left, double windowWidth)
{
    // Example: a window 3000 twips wide at left -1500 gives 2000 - 3000 = -1000, so its right edge
    // stays at 2000 twips.
    return left < minRightEdge - windowWidth ? minRightEdge - windowWidth : left;
}

void Placement::place(QWidget* window, double top, double left)
{
    left = clampedLeft(left, twips::fromPixels(window->width()));
    window->move(twips::toPixels(left), twips::toPixels(top));
    m_placed = true;
    // Recorded after the move, so unmoved compares against where the window actually landed.
    m_at = window->pos();
    m_top = top;
    m_left = left;
}

bool Placement::unmoved(const QWidget* window) const
{
    return m_placed && window->pos() == m_at;
}

double Placement::top(const QWidget* window) const
{
    return unmoved(window) ? m_top : twips::fromPixels(window->pos().y());
}

double Placement::left(const QWidget* window) const
{
    return unmoved(window) ? m_left : twips::fromPixels(window->pos().x());
}

QList<int> shownWidths(const QHeaderView* header, const QList<int>& stored)
{
    QList<int> widths;
    for (int i = 0; i < stored.size(); ++i) {
        const int shown = header->sectionSize(i);
        // A column whose pixel size still equals its stored twips converted keeps the stored
        // value; any other column's pixels are converted back to twips and rounded.
        widths << (shown == twips::toPixels(stored[i]) ? stored[i]
                                                       : int(std::lround(twips::fromPixels(shown))));
    }
    return widths;
}

} // namespace windowplace
