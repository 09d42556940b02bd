#pragma once
// Window positions kept in the one OptionMaster row (optiondata): the main window's (and
// the customer master's) USR_TOP / USR_LEFT, the partner master's CNCT_TOP / CNCT_LEFT.
// Positions are stored in twips; a coordinate never stored (Null) keeps the window's own.
// When the table has no row yet, DefaultOptionRow is written first.
//
// The routines throw db::DbError; each window logs the fault with its own code.

#include "platform/database.h"

#include <QString>
#include <QVariantMap>

#include <optional>

struct AppContext;
class QWidget;

namespace options {

// Writes DefaultOptionRow (STUP 0, TIMflg 0, TIMERdt 1, BLODflg 0) and sets the option
// values held in memory to it (BOLD_CNT 1).
void WriteDefaultOptionRow(AppContext& ctx);

// The options row; an empty table gets DefaultOptionRow, and nullopt comes back.
std::optional<db::Row> OptionRow(AppContext& ctx);

// Places the window at its stored top and left. At least 2000 twips of the window stay on
// the screen: a right edge that would lie nearer than that to the screen's left edge is put
// at 2000 twips, a window beyond the right edge is brought back, and the top stays within
// the screen. Returns the options row (for the window's other columns), or nullopt when
// the table was empty (DefaultOptionRow written, the window keeps its place).
std::optional<db::Row> LoadWindowPosition(AppContext& ctx, QWidget* window,
                                          const QString& topColumn, const QString& leftColumn);

// Stores the window's top and left, with the window's other columns in extra.
void SaveWindowPosition(AppContext& ctx, const QWidget* window, const QString& topColumn,
                        const QString& leftColumn, const QVariantMap& extra = {});

} // namespace options
