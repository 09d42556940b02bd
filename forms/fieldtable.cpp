/*
 * Builds field tables: one maker per kind presets a Field, and the helpers copy a prototype or a
 * block of rows into a QList. controlArray() gives each copy a per-row control name and Enter
 * target. findField() and columnsOf() then look fields up by name or row.
 */
#include "forms/fieldtable.h"

#include <QStringList>

namespace forms {

int Field::handledEvents() const
{
    // An explicit event set wins. KindDefault (-1) falls back to Change for text boxes and labels,
    // and to Click for combos, checks and options.
    if (events != on::KindDefault)
        return events;
    if (isTextBox() || kind == Kind::Label)
        return on::Change;
    return on::Click;
}

namespace {

Field make(const QString& column, Kind kind)
{
    Field f;
    f.column = column;
    f.kind = kind;
    return f;
}

} // namespace

Field line(const QString& column)
{
    return make(column, Kind::Line);
}

Field number(const QString& column)
{
    Field f = make(column, Kind::Number);
    f.ime = Ime::Off;
    f.filter = Filter::Numeric;
    f.alignRight = true;
    return f;
}

Field date(const QString& column)
{
    return make(column, Kind::Date);
}

Field memo(const QString& column)
{
    Field f = make(column, Kind::Memo);
    f.enter = Enter::Pass; // Enter starts a new line
    return f;
}

Field combo(const QString& column)
{
    return make(column, Kind::Combo);
}

Field check(const QString& column)
{
    return make(column, Kind::Check);
}

Field option(const QString& group, const QString& column)
{
    Field f = make(column, Kind::Option);
    f.group = group;
    return f;
}

Field label(const QString& column)
{
    Field f = make(column, Kind::Label);
    f.countsAsEdit = false;
    f.enter = Enter::Pass;
    return f;
}

FieldTable numbered(const Field& proto, const QString& pattern, int from, int to, int step)
{
    FieldTable out;
    // A zero step would never reach to, so it yields an empty table.
    if (step == 0)
        return out;
    // The step's sign picks the test. From 1 to 60 by 1 gives 1..60, and from 10 to 1 by -3 gives
    // 10, 7, 4, 1. A step pointing away from to gives nothing.
    for (int n = from; step > 0 ? n <= to : n >= to; n += step) {
        Field f = proto;
        f.column = pattern.arg(n);
        out << f;
    }
    return out;
}

void nameUncaptioned(FieldTable& table, const QHash<QString, QString>& names)
{
    for (Field& f : table)
        if (const auto it = names.constFind(f.column); it != names.cend() && f.caption.isEmpty())
            f.caption = *it;
}

FieldTable repeated(int count, const std::function<FieldTable(int)>& block)
{
    FieldTable out;
    for (int i = 0; i < count; ++i)
        out << block(i);
    return out;
}

FieldTable controlArray(const FieldTable& rowFields, int count)
{
    QList<int> rows;
    for (int i = 0; i < count; ++i)
        rows << i;
    return controlArray(rowFields, rows);
}

FieldTable controlArray(const FieldTable& rowFields, const QList<int>& rows)
{
    FieldTable out;
    for (int i : rows) {
        for (Field f : rowFields) {
            // objectName() uses the row field's own control name when one is set, so
            // named("NameText") in row 2 becomes NameText_2.
            f.control = f.objectName() + QLatin1Char('_') + QString::number(i);
            f.row = i;
            // Enter targets get the same suffix, so Enter moves within the same row.
            if (f.enter == Enter::To)
                f.enterTo = f.enterTo + QLatin1Char('_') + QString::number(i);
            out << f;
        }
    }
    return out;
}

const Field* findField(const FieldTable& table, const QString& name)
{
    // Object names are searched first, so a control name beats a matching column. A column shared
    // by several fields returns its first field.
    for (const Field& f : table)
        if (f.objectName().compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    for (const Field& f : table)
        if (f.column.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QStringList columnsOf(const FieldTable& table, int row)
{
    QStringList out;
    for (const Field& f : table)
        if (f.row == row && !out.contains(f.column, Qt::CaseInsensitive))
            out << f.column;
    return out;
}

} // namespace forms
