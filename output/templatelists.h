#pragma once
// The cell lists of the application template's printable sheets (tools/template/
// stylelists.txt, shipped beside the template): per sheet, the cells that show entered
// data (input), that carry an entry field's underline (border), the titles (title) and the
// item names (item). The template is built with these styles, and the template formatting
// restyles the same cells.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace templatelists {

enum class List { Input, Border, Title, Item };

struct SheetLists {
    QSet<QString> input, border, title, item; // A1 addresses
    double itemSize = 0;                       // item names at this size (0: the group's) ...
    QSet<QString> itemSizeExceptions;          // ... but for these cells
    const QSet<QString>& cells(List list) const;
};

struct CellLists {
    QStringList sheets; // in the file's order
    QMap<QString, SheetLists> bySheet;
};

// Reads the file; a line it cannot read throws std::runtime_error naming the line.
CellLists read(const QString& path);

// The file shipped beside the program.
QString shippedPath();

} // namespace templatelists
