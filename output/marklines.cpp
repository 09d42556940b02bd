/*
 * Builds the header's mark lines: a box line marks each label chosen or not, from states or from
 * consecutive field columns, and markItem swaps blanks before one numbered item for the mark.
 */
#include "output/marklines.h"

#include "output/fixedlines.h"

namespace marks {

QString boxLine(const QList<qint64>& states, const QStringList& labels)
{
    QString line;
    for (int i = 0; i < labels.size(); ++i)
        line += (i < states.size() && isTicked(states[i]) ? fixedlines::Chosen : fixedlines::NotChosen)
                + labels[i];
    return line;
}

QString boxLine(const cellmap::Fields& fields, const QStringList& labels, int firstColumn)
{
    QList<qint64> states;
    for (int i = 0; i < labels.size(); ++i)
        states << fields.num(firstColumn + i);
    return boxLine(states, labels);
}

QString markItem(const QString& line, int number)
{
    const int at = int(line.indexOf(QStringLiteral("(%1)").arg(number)));
    if (at < 1 || line[at - 1] != u' ')
        return line;
    // The at >= 2 check keeps at - 2 inside the line; for "(1)a  (2)b" and number 2, both blanks
    // before "(2)" go.
    const int blanks = at >= 2 && line[at - 2] == u' ' ? 2 : 1;
    QString marked = line;
    marked.replace(at - blanks, blanks, fixedlines::Marked);
    return marked;
}

} // namespace marks
