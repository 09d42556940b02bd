#pragma once
// A small postcode table for the tests of the address lookups, and the picker "住所選択"
// answered as a user would.
#include "address/postcode.h"
#include "platform/database.h"
#include "platform/windowregistry.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace postfixture {

// Rows: O_PST, P_PST, P_ADR1, P_ADR2, P_ADR3 (a placeholder town as the national list has
// it); A_ADR is the whole address as the shipped table holds it.
inline void insertRows(const QList<QStringList>& rows)
{
    db::Database postdb("postdb");
    postdb.transaction([&] {
        for (const QStringList& r : rows) {
            const QString town = r[4].contains(postcode::PlaceholderMark) ? QString() : r[4];
            postdb.insert("POST_DB", {{"O_PST", r[0]}, {"P_PST", r[1]}, {"P_ADR1", r[2]},
                                      {"P_ADR2", r[3]}, {"P_ADR3", r[4]},
                                      {"A_ADR", r[2] + r[3] + town}});
        }
    });
}

// The picker as the user answers it: choose line `row`, or cancel (row -1).
struct Picker {
    int row = 0;
    int shown = 0;
    QStringList lines;
    QString title;
    Picker()
    {
        WindowRegistry::setModalHook([this](QDialog* d) {
            ++shown;
            title = d->windowTitle();
            auto* list = d->findChild<QListWidget*>("List1");
            lines.clear();
            for (int i = 0; i < list->count(); ++i)
                lines << list->item(i)->text();
            if (row >= 0 && row < list->count()) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(row)).center());
                QTest::mouseClick(d->findChild<QPushButton*>("ChoiceBtn"), Qt::LeftButton);
            } else {
                QTest::mouseClick(d->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
            }
            if (d->isVisible())
                d->reject();
        });
    }
    ~Picker() { WindowRegistry::setModalHook({}); }
};

} // namespace postfixture
