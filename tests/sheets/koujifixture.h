#pragma once
// The construction notice sheet as its tests open it: one project in a main window, the
// sheet opened from the menu, and the helpers that read and drive its controls.
#include "mainwindow/mainwindowfixture.h"

#include "forms/inputfilters.h"
#include "mainwindow/menucommands.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "sheets/construction/p_koujiform.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>

namespace koujitest {

// One project in the first folder, its owner category 個人, shown in a main window.
struct Office {
    TestApp app;
    qint64 key = 0;
    std::unique_ptr<MenuForm> form;
    int beeps = 0;

    // kouji: columns of the project's KOUJI row to set before the main window loads it.
    explicit Office(const QVariantMap& kouji = {})
    {
        key = fixture::addProject(1, QStringLiteral("山田邸新築工事"), QStringLiteral("山田邸"));
        db::Database kakunin("kakunin");
        kakunin.exec("UPDATE GAIYOU SET Shu1 = ? WHERE B_ID = ?", {QStringLiteral("個人"), key});
        setKouji(kouji);
        form = std::make_unique<MenuForm>(app.ctx());
        fixture::showActive(*form);
        SetFilterBeepHook([this] { ++beeps; });
        Prompt::reset(); // what the main window asked on its way is not the sheet's
    }
    ~Office() { SetFilterBeepHook({}); }

    void setKouji(const QVariantMap& values)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            db::Database("kakunin").exec(QStringLiteral("UPDATE KOUJI SET \"%1\" = ? WHERE B_ID = ?").arg(it.key()),
                                         {it.value(), key});
    }

    // The sheet opened from the menu, shown and active (nullptr when it did not open).
    P_KoujiForm* open()
    {
        form->commands()->action("mnKoujiTodoke")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* sheet = WindowRegistry::find<P_KoujiForm>();
        if (!sheet || !sheet->isVisible())
            return nullptr;
        QApplication::setActiveWindow(sheet);
        if (!QTest::qWaitForWindowActive(sheet))
            qWarning("the sheet did not become active");
        return sheet;
    }
};

template <class W>
inline W* get(QWidget* sheet, const QString& name)
{
    W* w = sheet->findChild<W*>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

inline QPushButton* editBtn(QWidget* sheet)
{
    return get<QPushButton>(sheet, "EditBtn");
}

// What a control shows: its text, a check box's state 0/1/2, an option -1/0.
inline QVariant shown(QWidget* sheet, const QString& name)
{
    QWidget* w = sheet->findChild<QWidget*>(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return int(b->checkState());
    if (auto* r = qobject_cast<QRadioButton*>(w))
        return r->isChecked() ? -1 : 0;
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    return QVariant();
}

inline QStringList buildingBoxes(int building)
{
    QStringList out;
    for (int k = 1; k <= 7; ++k)
        out << QStringLiteral("YoutoCHK%1%2").arg(building - 1).arg(k);
    for (int k = 1; k <= 6; ++k)
        out << QStringLiteral("KouzoCHK%1%2").arg(building - 1).arg(k);
    return out;
}

inline QStringList comboItems(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

inline void typeInto(QWidget* sheet, const QString& name, const QString& text)
{
    QWidget* w = get<QWidget>(sheet, name);
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->end(false);
    typeText(w, text);
}

// A click on the box's tick square.
inline void clickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

inline bool closed(const QPointer<P_KoujiForm>& sheet)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return sheet.isNull() || !sheet->isVisible();
}

// Tenures ticked, so that their count and area fields take typing.
inline const QVariantMap tenuresTicked{{"RiyouKan1", 1}, {"RiyouKan2", 1}, {"RiyouKan3", 1}, {"RiyouKan4", 1}};

inline db::Record koujiRow(qint64 key)
{
    return db::Database("kakunin").records("KOUJI", "B_ID = ?", {key}).value(0);
}

inline void showTab(QWidget* sheet, int index)
{
    get<QTabWidget>(sheet, "SSTab1")->setCurrentIndex(index);
}

// Shows the tab that holds the control.
inline void showTabOf(QWidget* sheet, const QString& name)
{
    auto* tabs = get<QTabWidget>(sheet, "SSTab1");
    for (int page = 0; page < tabs->count(); ++page)
        if (tabs->widget(page)->isAncestorOf(get<QWidget>(sheet, name)))
            tabs->setCurrentIndex(page);
}

// A click on an option's round mark.
inline void chooseOption(QRadioButton* option)
{
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

// Entry `index` of a combo's list picked with the mouse.
inline void pickEntry(QComboBox* combo, int index)
{
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex item = view->model()->index(index, combo->modelColumn());
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
}

inline void clickApply(QWidget* sheet)
{
    QTest::mouseClick(editBtn(sheet), Qt::LeftButton);
}

} // namespace koujitest

using namespace koujitest;
