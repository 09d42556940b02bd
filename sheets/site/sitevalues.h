#pragma once
// The totals and ratios of the site row (SHIKICHI), one rule for the sheet and its save:
// the sheet computes a group's results from its boxes when one of the group's inputs is
// left, the save composes them on the row as it ends up (another user's inputs included),
// so that the stored totals and ratios agree with the stored parts.
//
// Each result is stored as the label's caption: Size17, Size18, Men3, Men6 and the floor
// row totals as the plain sum ("150.5"), Men19, Par11 and Par12 formatted "#,###,##0.00".
// While the sheet edits, the project record keeps the plain sums (but Men6) formatted.

#include "platform/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace site {

// A group of results computed together from its inputs.
enum class Group {
    SiteArea1,  // Size5-Size8 into Size17
    SiteArea2,  // Size9-Size12 into Size18
    Coverage,   // Men1 + Men2 into Men3, over Size17 into Par11
    FloorArea,  // Men4 + Men5 into Men6 and Men19, over Size17 into Par12
    FloorRow7,  // Men7 + Men8 into Men9
    FloorRow10, // Men10 + Men11 into Men12
    FloorRow13, // Men13 + Men14 into Men15
    FloorRow16, // Men16 + Men17 into Men18
};

// Every group, the site areas first (the ratios read Size17).
const QList<Group>& Groups();
// The boxes whose leaving computes the group (Size17 is read by the ratios, never an input).
QStringList InputsOf(Group group);
// The group that leaving column computes, if any.
bool GroupOfInput(const QString& column, Group* group);

struct Result {
    QString column;
    QString caption; // shown and stored
    QString kept;    // what the project record keeps while the sheet edits
};
// The group's results from the texts as text gives them.
QList<Result> Compute(Group group, const std::function<QString(const QString& column)>& text);
// The group's result columns, and those of every group.
QStringList ResultsOf(Group group);
const QStringList& ResultColumns();

// Sets the results of groups on row from its own values, in the order of Groups().
void Compose(db::Record& row, const QList<Group>& groups);

} // namespace site
