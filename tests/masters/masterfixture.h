#pragma once
// The architect and partner masters in a temporary application folder: entries added to
// their tables, the windows opened as the main window opens them, and the list driven with
// the mouse.
#include "support/testapp.h"

#include "app/appcontext.h"
#include "masters/m_architectform.h"
#include "masters/m_connectcorpform.h"
#include "platform/database.h"
#include "platform/windowregistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace fixture {

enum class Master { Architect, Partner };

inline QString tableOf(Master m) { return m == Master::Architect ? "Architect" : "ConnectCorp"; }
inline QString nameColumn(Master m) { return m == Master::Architect ? "U_NAME" : "Name"; }
inline QString nameBox(Master m) { return m == Master::Architect ? "ArchName" : "CorpName"; }
// address line 2, in both masters
inline QString line2Column(Master m) { return m == Master::Architect ? "U_ADDR2" : "Addr2"; }

inline qint64 addEntry(Master m, const QString& name, QVariantMap values = {})
{
    values.insert(nameColumn(m), name);
    return db::Database("masterdata").insert(tableOf(m), values);
}

inline db::Row stored(Master m, qint64 id)
{
    const auto row = db::Database("masterdata")
                         .selectOne("SELECT * FROM " + tableOf(m) + " WHERE ID = ?", {id});
    if (!row)
        qFatal("no row %lld", id);
    return *row;
}

inline int entryCount(Master m)
{
    return int(db::Database("masterdata").selectOne("SELECT COUNT(*) AS n FROM " + tableOf(m))->num("n"));
}

// Opens a master from the main window: shown, single instance, active.
inline QPointer<masters::MasterWindow> open(AppContext& ctx, Master m)
{
    masters::MasterWindow* w = nullptr;
    if (m == Master::Architect)
        w = WindowRegistry::show<M_ArchitectForm>(ctx);
    else
        w = WindowRegistry::show<M_ConnectCorpForm>(ctx);
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the master did not become active");
    return w;
}

inline QStringList lines(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

// Presses a mouse button on the list line at the 1-based position.
inline void clickLine(masters::MasterWindow* w, int position, Qt::MouseButton button = Qt::LeftButton)
{
    QTreeWidget* list = w->list();
    QTreeWidgetItem* item = list->topLevelItem(position - 1);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), button, {}, list->visualItemRect(item).center());
}

inline int highlightedLine(masters::MasterWindow* w)
{
    QTreeWidget* list = w->list();
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? 0 : list->indexOfTopLevelItem(selected.first()) + 1;
}

inline QLineEdit* edit(QWidget* w, const QString& name) { return w->findChild<QLineEdit*>(name); }
inline QPushButton* button(QWidget* w, const QString& name) { return w->findChild<QPushButton*>(name); }

// Types at the end of a text box, as a user does.
inline void typeInto(QWidget* w, const QString& name, const QString& text)
{
    QLineEdit* e = edit(w, name);
    e->setFocus();
    e->end(false);
    typeText(e, text);
}

inline bool isClosed(const QPointer<masters::MasterWindow>& w)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return w.isNull() || !w->isVisible();
}

} // namespace fixture
