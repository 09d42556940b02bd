#pragma once
// The label window opened on a temporary application folder, and the small helpers its
// tests share.
#include "labels/dmlabelform.h"
#include "labels/updown.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "support/activewindow.h"
#include "support/testapp.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace labeltest {

inline QPointer<DMLabelForm> openLabels(AppContext& ctx)
{
    return openActive<DMLabelForm>(ctx, "the label window");
}

inline QString text(QWidget* w, const QString& name)
{
    if (auto* e = w->findChild<QLineEdit*>(name))
        return e->text();
    if (auto* l = w->findChild<QLabel*>(name))
        return l->text();
    return child<QComboBox>(w, name)->currentText();
}

inline QLineEdit* box(QWidget* w, const QString& name) { return child<QLineEdit>(w, name); }

inline bool saveEnabled(QWidget* w) { return child<QPushButton>(w, "SaveBtn")->isEnabled(); }

inline void click(QWidget* w, const QString& name)
{
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

// Types into a box and presses Enter there.
inline void enter(QWidget* w, const QString& name, const QString& value)
{
    QLineEdit* e = box(w, name);
    e->setFocus();
    e->selectAll();
    typeText(e, value);
    QTest::keyClick(e, Qt::Key_Return);
}

// The geometry boxes, columns and rows first.
inline QStringList geometryTexts(QWidget* w)
{
    QStringList out{text(w, "RetuText"), text(w, "GyouText")};
    for (int i = 0; i < 8; ++i)
        out << text(w, QStringLiteral("SpaceText_%1").arg(i));
    return out;
}

inline void setGeometry(QWidget* w, const QStringList& texts)
{
    enter(w, "RetuText", texts.at(0));
    enter(w, "GyouText", texts.at(1));
    for (int i = 0; i < 8; ++i)
        box(w, QStringLiteral("SpaceText_%1").arg(i))->setText(texts.at(i + 2));
    enter(w, "RetuText", texts.at(0)); // applies every box
}

inline db::Row layoutRow(qint64 id)
{
    return *db::Database("anotheroption").selectOne("SELECT * FROM DMlabel WHERE ID = ?", {id});
}

inline db::Row activeRow()
{
    return db::Database("anotheroption").select("SELECT * FROM ACT_DM ORDER BY ID").first();
}

inline DmRecipient recipient(const QString& name, const QString& post, const QString& addr1 = {},
                             const QString& addr2 = {}, const QString& addr3 = {},
                             const QString& corp = {})
{
    DmRecipient r;
    r.Name1 = name;
    r.Post = post;
    r.Addr1 = addr1;
    r.Addr2 = addr2.isEmpty() ? QStringLiteral("1-1") : addr2;
    r.Addr3 = addr3;
    r.Corp = corp;
    return r;
}

// n recipients whose postcodes keep them in the given order.
inline QList<DmRecipient> recipients(int n)
{
    QList<DmRecipient> out;
    for (int i = 1; i <= n; ++i)
        out << recipient(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')),
                         QStringLiteral("100-%1").arg(i, 4, 10, QLatin1Char('0')));
    return out;
}

} // namespace labeltest
