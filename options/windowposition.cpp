/*
 * Reads and writes window positions in the first OptionMaster row of the optiondata database,
 * storing twips and placing windows in pixels. OptionRow fetches that row and seeds a default row
 * when the table is empty, but still returns nullopt for that call. LoadWindowPosition applies the
 * stored coordinates and then clamps them so part of the window stays on the available screen
 * area. SaveWindowPosition writes the current position together with the caller's extra columns,
 * creating the row first if needed.
 */
#include "options/windowposition.h"

#include "app/appcontext.h"
#include "platform/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace options {

namespace {

// Converted to pixels when loading; it is the width of window that must stay on screen.
constexpr int visibleMarginTwips = 2000; // part of a window that stays on the screen

const QString OptionsDatabase = QStringLiteral("optiondata");

} // namespace

void WriteDefaultOptionRow(AppContext& ctx)
{
    db::Database(OptionsDatabase)
        .insert("OptionMaster", {{"STUP", 0}, {"TIMflg", 0}, {"TIMERdt", 1}, {"BLODflg", 0}});
    OptionMasterValues& v = ctx.options.values;
    v.STUP = 0;
    v.TIMflg = 0;
    v.TIMERdt = 1;
    // BOLD_CNT is only set in memory; the inserted row has no such column.
    v.BOLD_CNT = 1;
    v.BLODflg = 0;
}

std::optional<db::Row> OptionRow(AppContext& ctx)
{
    const auto row = db::Database(OptionsDatabase).selectOne("SELECT * FROM OptionMaster ORDER BY ID");
    // The row read before seeding is returned, so the first call on an empty table yields nullopt
    // even though a default row now exists.
    if (!row)
        WriteDefaultOptionRow(ctx);
    return row;
}

std::optional<db::Row> LoadWindowPosition(AppContext& ctx, QWidget* window, const QString& topColumn,
                                          const QString& leftColumn)
{
    const auto row = OptionRow(ctx);
    if (!row)
        return row;
    QPoint at = window->pos();
    if (!row->isNull(topColumn))
        at.setY(twips::toPixels(row->real(topColumn)));
    if (!row->isNull(leftColumn))
        at.setX(twips::toPixels(row->real(leftColumn)));

    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int margin = twips::toPixels(visibleMarginTwips);
    const int width = window->width();
    // Keeps at least margin pixels of the window right of the screen's left edge. Example: margin
    // 100, width 400, left 0, x -350 gives -300 > -350, so x becomes -300 and the right edge sits
    // at 100.
    if (margin - width > at.x() - avail.left())
        at.setX(avail.left() + margin - width);
    else if (at.x() > avail.right())
        at.setX(avail.right() - margin);
    // qMax keeps the upper bound no lower than the top, so qBound stays valid on a screen shorter
    // than half the margin.
    at.setY(qBound(avail.top(), at.y(), qMax(avail.top(), avail.bottom() - margin / 2)));
    window->move(at);
    return row;
}

void SaveWindowPosition(AppContext& ctx, const QWidget* window, const QString& topColumn,
                        const QString& leftColumn, const QVariantMap& extra)
{
    db::Database options(OptionsDatabase);
    auto row = options.selectOne("SELECT ID FROM OptionMaster ORDER BY ID");
    if (!row) {
        WriteDefaultOptionRow(ctx);
        // Read again so the new row's ID is available for the update below.
        row = options.selectOne("SELECT ID FROM OptionMaster ORDER BY ID");
    }
    QVariantMap values = extra;
    // The position overwrites any topColumn or leftColumn key already present in extra.
    values.insert(topColumn, twips::fromPixels(window->pos().y()));
    values.insert(leftColumn, twips::fromPixels(window->pos().x()));
    options.update("OptionMaster", row->num("ID"), values);
}

} // namespace options
