/*
 * Computes the totals and percentage ratios of the site row's box groups from texts read through a
 * caller-supplied function, so one rule serves both a live sheet and a stored record. Groups()
 * fixes the group order, and InputsOf and GroupOfInput map input columns to their group. Compute
 * returns each result column with its caption and kept text. ResultsOf and ResultColumns get the
 * result column names by running Compute over empty texts. Compose writes captions onto a
 * db::Record one group at a time, so a later group's ratios read the Size17 set by an earlier
 * group.
 */
#include "sheets/site/sitevalues.h"

#include "forms/numbertext.h"

namespace site {

namespace {

// Applied to the plain caption of every sum() result and to Men19 to give the text the project
// record keeps.
const QString AmountPattern = QStringLiteral("#,###,##0.00");

QString size(int n)
{
    return QStringLiteral("Size%1").arg(n);
}

QString men(int n)
{
    return QStringLiteral("Men%1").arg(n);
}

// A floor row reads Men(first) and Men(first+1) and writes Men(first+2); for example, FloorRow10
// sums Men10 and Men11 into Men12. The 0 is reached only by groups that the callers' switches
// handle before their default branch.
int firstFloorInput(Group group)
{
    switch (group) {
    case Group::FloorRow7: return 7;
    case Group::FloorRow10: return 10;
    case Group::FloorRow13: return 13;
    case Group::FloorRow16: return 16;
    default: return 0;
    }
}

// A sum as its label shows it (plain), kept formatted.
Result sum(const QString& column, double value)
{
    // The caption is the plain number text, and kept is that same caption reformatted with
    // AmountPattern, so both derive from one rounding of value.
    const QString caption = forms::PlainNumberText(value);
    return {column, caption, forms::FormatNumberText(caption, AmountPattern)};
}

// A ratio over the site area of row (1): 0 where there is none.
QString ratioText(double area, double site)
{
    // Percentage of the site area: an area of 30 on a site of 120 gives 25. A site of zero or less
    // gives 0 instead of dividing.
    return forms::FormatAmount(site > 0 ? area / site * 100 : 0);
}

} // namespace

const QList<Group>& Groups()
{
    // The site areas come first so that Compose sets Size17 before Coverage and FloorArea compute
    // ratios over it.
    static const QList<Group> all{Group::SiteArea1, Group::SiteArea2, Group::Coverage,   Group::FloorArea,
                                  Group::FloorRow7, Group::FloorRow10, Group::FloorRow13, Group::FloorRow16};
    return all;
}

QStringList InputsOf(Group group)
{
    switch (group) {
    case Group::SiteArea1: return {size(5), size(6), size(7), size(8)};
    case Group::SiteArea2: return {size(9), size(10), size(11), size(12)};
    case Group::Coverage: return {men(1), men(2)};
    case Group::FloorArea: return {men(4), men(5)};
    default: {
        const int first = firstFloorInput(group);
        return {men(first), men(first + 1)};
    }
    }
}

bool GroupOfInput(const QString& column, Group* group)
{
    // The input lists of the groups do not overlap, so at most one group matches. On false, *group
    // is left untouched.
    for (const Group g : Groups())
        if (InputsOf(g).contains(column)) {
            *group = g;
            return true;
        }
    return false;
}

QList<Result> Compute(Group group, const std::function<QString(const QString& column)>& text)
{
    const auto value = [&text](const QString& column) { return forms::NumberValue(text(column)); };
    switch (group) {
    case Group::SiteArea1:
    case Group::SiteArea2: {
        // SiteArea1 sums Size5..Size8 into Size17, and SiteArea2 sums Size9..Size12 into Size18.
        const int first = group == Group::SiteArea1 ? 5 : 9;
        double total = 0;
        for (int n = first; n < first + 4; ++n)
            total += value(size(n));
        return {sum(group == Group::SiteArea1 ? size(17) : size(18), total)};
    }
    case Group::Coverage: {
        // The ratio divides the sum itself, not Men3's caption read back.
        const double area = value(men(1)) + value(men(2));
        // Size17 is read through text like any input, so a live sheet and a record each supply
        // their own current site total.
        const QString ratio = ratioText(area, value(size(17)));
        return {sum(men(3), area), {QStringLiteral("Par11"), ratio, ratio}};
    }
    case Group::FloorArea: {
        const double total = value(men(4)) + value(men(5));
        // FloorArea gives three results: Men6 is plain in both caption and kept, Men19 is
        // captioned by FormatAmount and kept reformatted with the pattern, and Par12 is the ratio.
        const QString plain = forms::PlainNumberText(total);
        const QString formatted = forms::FormatAmount(total);
        const QString ratio = ratioText(total, value(size(17)));
        return {{men(6), plain, plain},
                {men(19), formatted, forms::FormatNumberText(formatted, AmountPattern)},
                {QStringLiteral("Par12"), ratio, ratio}};
    }
    default: {
        const int first = firstFloorInput(group);
        // For example, FloorRow13 gives Men15 = Men13 + Men14.
        return {sum(men(first + 2), value(men(first)) + value(men(first + 1)))};
    }
    }
}

QStringList ResultsOf(Group group)
{
    QStringList out;
    // Only the column names are used, so every text is empty here; this relies on Compute
    // returning the same columns whatever the values are.
    for (const Result& r : Compute(group, [](const QString&) { return QString(); }))
        out << r.column;
    return out;
}

const QStringList& ResultColumns()
{
    // Built once, on the first call, in Groups() order.
    static const QStringList columns = [] {
        QStringList out;
        for (const Group g : Groups())
            out << ResultsOf(g);
        return out;
    }();
    return columns;
}

void Compose(db::Record& row, const QList<Group>& groups)
{
    // Looping over Groups() rather than groups keeps the dependency order whatever order the
    // caller passes, and a group listed twice is still computed once.
    for (const Group g : Groups()) {
        if (!groups.contains(g))
            continue;
        // The lambda reads row at each call, so a group sees the results that earlier groups have
        // just set.
        for (const Result& r : Compute(g, [&row](const QString& column) { return row.text(column); }))
            row.set(r.column, r.caption);
    }
}

} // namespace site
