#pragma once
// A temporary application folder for the main window's tests: two project folders and
// three projects (two in the first folder, one in the second).
#include "support/testapp.h"

#include "app/appcontext.h"
#include "mainwindow/menuform.h"
#include "platform/database.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace fixture {

struct Project {
    qint64 key = 0;
    qint64 folder = 0;
    QString kouji;
};

// Adds a project with one row in every project table; returns its key.
inline qint64 addProject(qint64 folder, const QString& kouji, const QString& buken = {},
                         const QString& tel = {}, const QString& tou1 = {})
{
    db::Database k("kakunin");
    auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
    const qint64 id = k.insert("GAIYOU", {{"FLD", folder}, {"Kouji", text(kouji)},
                                          {"Buken", text(buken)}, {"Tel4", text(tel)},
                                          {"Name7", kouji + QStringLiteral("様")}});
    k.update("GAIYOU", id, {{"B_ID", id}});
    k.insert("SHIKICHI", {{"B_ID", id}, {"Tou1", text(tou1)}});
    for (const char* t : {"BOUKA", "GYOUMU", "ININ", "KANRYOU", "KOUJI", "SCHEDULE"})
        k.insert(t, {{"B_ID", id}});
    for (int i = 0; i < 3; ++i)
        k.insert("TATEMONOBETU", {{"B_ID", id}});
    for (int i = 0; i < 18; ++i)
        k.insert("KAIBETU", {{"B_ID", id}});
    return id;
}

inline int rowsOf(const QString& table, qint64 key)
{
    return int(db::Database("kakunin")
                   .selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE B_ID = ?").arg(table),
                              {key})
                   ->num("n"));
}

// Two folders (the shipped one, F_ID 1, and "工事中" F_ID 2) and three projects.
struct Office {
    qint64 a = 0, b = 0, c = 0;
    Office()
    {
        db::Database("saledata").insert("KentikuNusiFlder", {{"F_ID", 2}, {"Folder", QStringLiteral("工事中")}});
        a = addProject(1, QStringLiteral("山田邸新築工事"), QStringLiteral("山田邸"), "03-1234-5678", "2");
        b = addProject(1, QStringLiteral("佐藤ビル改修"), QStringLiteral("佐藤ビル"));
        c = addProject(2, QStringLiteral("鈴木倉庫"), QStringLiteral("鈴木倉庫棟"), "045-987-6543");
    }
};

// Shows a main window and makes it the active one, as after a start.
inline void showActive(MenuForm& form)
{
    form.show();
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form))
        qWarning("the main window did not become active");
}

// The office of Office in a shown main window.
struct Shown {
    TestApp app;
    Office office;
    MenuForm form{app.ctx()};
    Shown() { showActive(form); }
};

inline QString lineText(QTreeWidget* list, int row, int column = 0)
{
    return list->topLevelItem(row)->text(column);
}

inline QStringList lines(QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

inline void clickLine(QTreeWidget* list, int row, Qt::KeyboardModifiers mods = Qt::NoModifier,
                      Qt::MouseButton button = Qt::LeftButton)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), button, mods, at);
}

inline QLineEdit* edit(MenuForm& f, const char* name)
{
    return f.findChild<QLineEdit*>(name);
}

inline QAction* saveButton(MenuForm& f)
{
    return f.findChild<QAction*>("VoucherSave");
}

} // namespace fixture

#include "platform/windowregistry.h"

#include <QListWidget>
#include <QPushButton>

namespace fixture {

// A few postcode rows of POST_DB.
inline void addPostcodes()
{
    db::Database postdb("postdb");
    const QList<QStringList> rows{
        {"183", "1830023", "東京都", "府中市", "宮町"},
        {"100", "1000001", "東京都", "千代田区", "千代田"},
    };
    for (const QStringList& r : rows)
        postdb.insert("POST_DB", {{"O_PST", r[0]}, {"P_PST", r[1]}, {"P_ADR1", r[2]},
                                  {"P_ADR2", r[3]}, {"P_ADR3", r[4]},
                                  {"A_ADR", r[2] + r[3] + r[4]}});
}

// Answers the postcode picker by choosing its first line; counts how often it was shown.
inline int* choosePickerFirstLine()
{
    static int shown = 0;
    shown = 0;
    WindowRegistry::setModalHook([](QDialog* d) {
        ++shown;
        auto* list = d->findChild<QListWidget*>("List1");
        list->setCurrentRow(0);
        QTest::mouseClick(d->findChild<QPushButton*>("ChoiceBtn"), Qt::LeftButton);
    });
    return &shown;
}

} // namespace fixture
