#pragma once
// A window's position and list column widths, kept in the first row of OptionMaster (in
// twips). The customer master and the main window share USR_TOP, USR_LEFT and U_C1-U_C3, so
// each opens where the other was last closed. When the table has no row, reading or writing
// a position adds the default options row and stores no position in it.

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

struct AppContext;
class QHeaderView;
class QWidget;

namespace windowplace {

struct Columns {
    QString top;
    QString left;
    QStringList widths;
};

// The customer master's (and the main window's) columns.
Columns userColumns();

struct Stored {
    std::optional<double> top;  // Null: the designed place
    std::optional<double> left;
    QList<int> widths;          // one per width column; 0 when Null, zero or negative
};

// Reads the first row; with no row, adds the default row and gives nothing stored.
// Throws db::DbError.
Stored load(AppContext& ctx, const Columns& columns);
// Writes position and widths into the first row; with no row, adds the default row and
// stores nothing else. Throws db::DbError.
void save(AppContext& ctx, const Columns& columns, double top, double left,
          const QList<int>& widths);

// The default options row (STUP 0, TIMflg 0, TIMERdt 1, BLODflg 0), also set in memory.
void addDefaultOptionRow(AppContext& ctx);

// A default column width: the list's width divided, rounded to the nearest whole twip with
// halves to even (4575 / 4 gives 1144).
int defaultWidth(int listTwips, int divisor);

// The left edge that keeps the window's right edge at least 2000 twips from the screen's
// left edge.
double clampedLeft(double left, double windowWidth);

// A window put at its stored place. Closing it where it was put stores the very twips that
// were read, not their round trip through pixels.
class Placement {
public:
    // Moves the window to the stored place, its left edge clamped as above.
    void place(QWidget* window, double top, double left);
    bool placed() const { return m_placed; }
    QPoint at() const { return m_at; }
    // The window's place to store, in twips.
    double top(const QWidget* window) const;
    double left(const QWidget* window) const;

private:
    bool unmoved(const QWidget* window) const;
    QPoint m_at;
    double m_top = 0;
    double m_left = 0;
    bool m_placed = false;
};

// The widths of a list's columns to store, in twips, one per stored width: a column the
// user left as it was keeps its stored twips exactly.
QList<int> shownWidths(const QHeaderView* header, const QList<int>& stored);

} // namespace windowplace
