/*
 * Loads building use categories from masterdata as ordered code and name pairs served by index;
 * names() and codes() share that order, so combo entry i from fill() pairs with code(i).
 */
#include "forms/usecategories.h"

#include "platform/database.h"

#include <QComboBox>

namespace forms {

UseCategoryList UseCategoryList::load()
{
    const db::TableDef& def = db::table(QStringLiteral("masterdata"), QStringLiteral("ShuYouto"));
    UseCategoryList list;
    // The table definition supplies only which database to open.
    const QList<db::Row> rows = db::Database(def.database)
        .select(QStringLiteral("SELECT S_ID, S_Name FROM ShuYouto ORDER BY ID"));
    for (const db::Row& row : rows)
        list.m_entries.append({row.text(QStringLiteral("S_ID")), row.text(QStringLiteral("S_Name"))});
    return list;
}

QString UseCategoryList::code(int i) const
{
    return i >= 0 && i < m_entries.size() ? m_entries[i].code : QString();
}

QString UseCategoryList::name(int i) const
{
    return i >= 0 && i < m_entries.size() ? m_entries[i].name : QString();
}

QStringList UseCategoryList::names() const
{
    QStringList out;
    for (const UseCategory& e : m_entries)
        out << e.name;
    return out;
}

QStringList UseCategoryList::codes() const
{
    QStringList out;
    for (const UseCategory& e : m_entries)
        out << e.code;
    return out;
}

void UseCategoryList::fill(QComboBox* combo) const
{
    // Taken before clear() empties it; only an editable combo has edit text to put it back into.
    const QString shown = combo->currentText();
    combo->clear();
    combo->addItems(names());
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(shown);
}

} // namespace forms
