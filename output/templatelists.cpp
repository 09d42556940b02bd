/*
 * Parses the cell-list text file into per-sheet sets of A1 addresses, keeping sheet order in
 * CellLists::sheets. read goes line by line: it drops "#" comments, opens a section at each
 * bracketed sheet name and handles the itemsize and blocks directives. Each other line names a
 * list, its columns and its rows. Any malformed line throws through fault, with the file path and
 * the line's number.
 */
#include "output/templatelists.h"

#include "platform/appfolder.h"
#include "platform/xlsx.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <stdexcept>

namespace templatelists {

const QSet<QString>& SheetLists::cells(List list) const
{
    // Each enumerator has its own case. The final return is reached only for a value outside the
    // enum.
    switch (list) {
    case List::Input: return input;
    case List::Border: return border;
    case List::Title: return title;
    case List::Item: return item;
    }
    return input;
}

namespace {

[[noreturn]] void fault(const QString& path, int line, const QString& what)
{
    // The message reads "path:line: what", for example "stylelists.txt:12: no such list: foo".
    throw std::runtime_error(QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(what).toStdString());
}

// "88-89, 96-97, 118" -> the rows
QList<int> rowsOf(const QString& text, const QString& path, int line)
{
    static const QRegularExpression run(QStringLiteral("^([0-9]+)(?:-([0-9]+))?$"));
    QList<int> rows;
    // Parts are split on commas and blanks, so "88-89, 96-97, 118" gives 88, 89, 96, 97, 118. "0"
    // and "5-3" fault.
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = run.match(part);
        const int first = m.captured(1).toInt();
        const int last = m.captured(2).isEmpty() ? first : m.captured(2).toInt();
        if (!m.hasMatch() || first < 1 || last < first)
            fault(path, line, QStringLiteral("not a row or run of rows: ") + part);
        for (int r = first; r <= last; ++r)
            rows << r;
    }
    return rows;
}

} // namespace

CellLists read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("cannot read " + path).toStdString());
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    static const QRegularExpression column(QStringLiteral("^[A-Z]{1,3}$"));
    CellLists out;
    SheetLists* current = nullptr;
    QList<int> blocks{0};
    int number = 0;
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        // The counter counts every line, blank and comment lines included, so each fault names the
        // line as it appears in the file.
        ++number;
        const QString line = raw.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // the name as written between the brackets, blanks included
            const QString name = raw.mid(raw.indexOf(QLatin1Char('[')) + 1,
                                         raw.lastIndexOf(QLatin1Char(']')) - raw.indexOf(QLatin1Char('[')) - 1);
            // A sheet named again is not listed a second time; its later lines add to the same
            // lists.
            if (!out.bySheet.contains(name))
                out.sheets << name;
            current = &out.bySheet[name];
            // A block offset belongs to the section it was declared in; each new sheet starts
            // again from the single offset 0.
            blocks = {0};
            continue;
        }
        if (!current)
            fault(path, number, QStringLiteral("a list outside a sheet"));
        QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
        if (words.first() == QLatin1String("itemsize")) {
            bool ok = false;
            // "itemsize 9 except A1, B2" sets the size to 9 and excepts A1 and B2. A missing or
            // non-numeric size, or a third word other than except, faults.
            current->itemSize = words.value(1).toDouble(&ok);
            if (!ok || (words.size() > 2 && words[2] != QLatin1String("except")))
                fault(path, number, QStringLiteral("expected itemsize SIZE except CELLS"));
            for (const QString& cell : words.mid(3).join(QLatin1Char(' ')).split(
                     QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
                // A cell is accepted only if its address survives a round trip through CellRef
                // unchanged.
                if (xlsx::CellRef::fromA1(cell).toA1() != cell)
                    fault(path, number, QStringLiteral("not a cell: ") + cell);
                current->itemSizeExceptions.insert(cell);
            }
            continue;
        }
        if (words.first() == QLatin1String("blocks")) {
            // "blocks 10 20" gives the offsets {0, 10, 20}. The zero always comes first, so the
            // block as written is kept.
            blocks = {0};
            for (int i = 1; i < words.size(); ++i)
                blocks << words[i].toInt();
            continue;
        }
        QList<int> shifts{0};
        if (words.first() == QLatin1String("each")) {
            // With blocks {0, 10}, "each input B 5" inserts B5 and B15; without "each", only the
            // offset 0 applies.
            shifts = blocks;
            words.removeFirst();
        }
        // After an optional "each", a list line needs the list's name, its columns and at least
        // one row word.
        if (words.size() < 3)
            fault(path, number, QStringLiteral("expected LIST COLUMNS ROWS"));
        QSet<QString>* list = words[0] == QLatin1String("input")    ? &current->input
                            : words[0] == QLatin1String("border") ? &current->border
                            : words[0] == QLatin1String("title")  ? &current->title
                            : words[0] == QLatin1String("item")   ? &current->item
                                                                   : nullptr;
        if (!list)
            fault(path, number, QStringLiteral("no such list: ") + words[0]);
        // Columns are comma-separated, with no blanks between them. Each must be one to three
        // capital letters.
        const QStringList columns = words[1].split(QLatin1Char(','));
        for (const QString& c : columns)
            if (!column.match(c).hasMatch())
                fault(path, number, QStringLiteral("not a column: ") + c);
        // Every word after the columns joins into the row text, so the rows may be spread over
        // several words.
        const QList<int> rows = rowsOf(words.mid(2).join(QLatin1Char(' ')), path, number);
        // Every column is paired with every row at every shift. "input B,C 88-89" inserts B88,
        // B89, C88 and C89. The sets drop duplicates.
        for (const int shift : shifts)
            for (const int r : rows)
                for (const QString& c : columns)
                    list->insert(c + QString::number(r + shift));
    }
    return out;
}

QString shippedPath()
{
    // The file's name is fixed as stylelists.txt, in ProgramFolder().
    return QDir(ProgramFolder()).filePath(QStringLiteral("stylelists.txt"));
}

} // namespace templatelists
