/*
 * Reads one record column as text for the data sheet writers; an invalid record gives empty text.
 */
#include "output/datasheetcells.h"

#include <stdexcept>

QString FieldText(const db::Record& record, const QString& column)
{
    if (!record.isValid())
        return QString();
    // A column the table lacks throws, ending the output.
    if (!record.contains(column))
        throw std::logic_error(("no column " + column + " in table " + record.def()->name)
                                   .toStdString());
    return record.text(column);
}
