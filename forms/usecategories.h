#pragma once
// The use categories of a building (masterdata ShuYouto): each entry's code (S_ID, kept as
// text with its leading zeros) and name (S_Name), in table order. The site, building and
// floor sheets show the names in a combo and pair entry i of the combo's list with code i.
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

namespace forms {

struct UseCategory {
    QString code; // "08010"; "" when none is stored
    QString name; // "一戸建ての住宅"; "" when none is stored
};

class UseCategoryList {
public:
    // Reads the list ORDER BY ID. Duplicates and empty names stay entries of their own.
    // Throws db::DbError.
    static UseCategoryList load();

    const QList<UseCategory>& entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The code and name of entry i ("" out of range).
    QString code(int i) const;
    QString name(int i) const;
    QStringList names() const;
    QStringList codes() const;

    // The names into a combo's list; no entry is chosen afterwards and its text is kept.
    void fill(QComboBox* combo) const;

private:
    QList<UseCategory> m_entries;
};

} // namespace forms
