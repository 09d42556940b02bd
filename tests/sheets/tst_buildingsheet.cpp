// The per-building sheet: opening on a project's buildings, the building selector, the
// opening at a given building, edits copied into the buildings at once, the lists and the
// finishes the user adds, a missing row, and a project the main window left.
#include "mainwindow/mainwindowfixture.h"

#include "forms/recordbinder.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "sheets/building/p_tatemonobetuform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

struct Office {
    TestApp app;
    qint64 a = 0, b = 0;
    explicit Office(int buildings = 2)
    {
        a = fixture::addProject(1, QStringLiteral("山田邸新築工事"), {}, {}, QString::number(buildings));
        b = fixture::addProject(1, QStringLiteral("佐藤ビル改修"));
        setBuilding(0, {{"Kubun30", "08010"}, {"Kai30", "2"}, {"Kai31", "1"},
                        {"Yane40", QStringLiteral("粘土瓦葺")}, {"Taika30", 1}});
        setBuilding(1, {{"Kubun30", "08020"}, {"Kai30", ""}, {"Kai31", ""}});
        load();
        app.ctx().project.BuildingCount = buildings;
    }
    QList<qint64> ids(qint64 key) const
    {
        QList<qint64> out;
        for (const db::Row& r : db::Database("kakunin").select(
                 "SELECT ID FROM TATEMONOBETU WHERE B_ID = ? ORDER BY ID", {key}))
            out << r.num("ID");
        return out;
    }
    void setBuilding(int building, const QVariantMap& values) const
    {
        QStringList sets;
        for (auto it = values.begin(); it != values.end(); ++it)
            sets << QStringLiteral("\"%1\" = ?").arg(it.key());
        db::Database("kakunin").exec("UPDATE TATEMONOBETU SET " + sets.join(", ") + " WHERE ID = ?",
                                     QVariantList(values.values()) << ids(a)[building]);
    }
    void load()
    {
        const int count = app.ctx().project.BuildingCount;
        LoadProjectRecord(app.ctx().project, a);
        app.ctx().project.BuildingCount = qMax(count, 1);
        Prompt::reset();
    }
    QList<db::Record>& buildings() { return app.ctx().project.record.TatemonoBetuRecords; }
    int rows(const QString& table) const
    {
        return int(db::Database("masterdata")
                       .selectOne("SELECT COUNT(*) AS n FROM " + table)->num("n"));
    }
};

QPointer<P_TatemonoBetuForm> openSheet(AppContext& ctx, int building = 0)
{
    QPointer<P_TatemonoBetuForm> sheet = WindowRegistry::instance<P_TatemonoBetuForm>(ctx);
    sheet->KaisuChkFlg = building;
    WindowRegistry::bringToFront(sheet);
    QApplication::setActiveWindow(sheet);
    if (!QTest::qWaitForWindowActive(sheet))
        qWarning("the sheet did not become active");
    return sheet;
}

template <class W>
W* child(QWidget* sheet, const QString& name)
{
    W* w = sheet->findChild<W*>(name);
    if (!w)
        qWarning() << "no control" << name;
    return w;
}

QString textOf(QWidget* sheet, const QString& name)
{
    QWidget* w = sheet->findChild<QWidget*>(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    return {};
}

bool applyEnabled(QWidget* sheet)
{
    return child<QPushButton>(sheet, "EditBtn")->isEnabled();
}

void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    QTest::keyClicks(w, text);
}

void selectBuilding(QWidget* sheet, int number)
{
    auto* selector = child<QSpinBox>(sheet, "UpDown1");
    selector->setFocus();
    while (selector->value() < number)
        QTest::keyClick(selector, Qt::Key_Up);
    while (selector->value() > number)
        QTest::keyClick(selector, Qt::Key_Down);
}

} // namespace

class TestBuildingSheet : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { WindowRegistry::closeAll(); Prompt::reset(); }

    void opensOnBuildingOneWithItsLists()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        QCOMPARE(sheet->windowTitle(), QStringLiteral("建築物別概要"));
        auto* tabs = child<QTabWidget>(sheet, "SSTab1");
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("第四面（１）"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("第四面（２）"));
        QCOMPARE(textOf(sheet, "NumText"), QStringLiteral("1"));
        QCOMPARE(textOf(sheet, "Kubun30"), QStringLiteral("08010"));
        QCOMPARE(textOf(sheet, "Yane40"), QStringLiteral("粘土瓦葺"));
        QCOMPARE(child<QLabel>(sheet, "ChijouLabel")->text(), QStringLiteral("2"));
        QVERIFY(child<QCheckBox>(sheet, "Taika30")->isChecked());
        QVERIFY(!applyEnabled(sheet));
        QCOMPARE(P_TatemonoBetuForm::fields().size(), 86);
        QVERIFY(Prompt::asked().isEmpty());

        // the lists in ID order, the use categories paired with their codes
        QCOMPARE(sheet->useCategories().size(), 73);
        auto* kubunDisp = child<QComboBox>(sheet, "KubunDisp34");
        QCOMPARE(kubunDisp->count(), 73);
        QCOMPARE(kubunDisp->itemText(0), sheet->useCategories().name(0));
        const QList<std::pair<const char*, const char*>> lists{
            {"Youto30", "GutaiYouto"}, {"Zou32", "Kouzou"}, {"Yane40", "YaneData"},
            {"Gai40", "GaihekiData"}, {"Ura40", "NokiuraData"}};
        for (const auto& [control, table] : lists)
            QCOMPARE(child<QComboBox>(sheet, control)->count(), office.rows(table));
        QCOMPARE(child<QComboBox>(sheet, "Gai40")->itemText(0), QStringLiteral("窯業系サイディング張"));

        // the selector stays within the buildings
        auto* selector = child<QSpinBox>(sheet, "UpDown1");
        QCOMPARE(selector->minimum(), 1);
        QCOMPARE(selector->maximum(), 2);
        selectBuilding(sheet, 2);
        QTest::keyClick(selector, Qt::Key_Up);
        QCOMPARE(selector->value(), 2);
        QCOMPARE(textOf(sheet, "NumText"), QStringLiteral("2"));
        QCOMPARE(sheet->currentBuilding(), 1);
        QVERIFY(child<QLineEdit>(sheet, "NumText")->isReadOnly());
        QTest::keyClicks(selector, "1");
        QCOMPARE(selector->value(), 2);
    }

    void opensAtTheBuildingTheMainWindowNames()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx(), 2);
        QCOMPARE(textOf(sheet, "NumText"), QStringLiteral("2"));
        QCOMPARE(textOf(sheet, "Kubun30"), QStringLiteral("08020"));
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Kai30"));
        QVERIFY(!applyEnabled(sheet));
        QTest::keyClicks(QApplication::focusWidget(), "3");
        QCOMPARE(office.buildings()[1].text("Kai30"), QStringLiteral("3"));
        QCOMPARE(office.buildings()[0].text("Kai30"), QStringLiteral("2"));
        QVERIFY(applyEnabled(sheet));

        // the user goes to building 1; the next activation shows building 2 again
        selectBuilding(sheet, 1);
        QCOMPARE(textOf(sheet, "Kai30"), QStringLiteral("2"));
        sheet->activateSheet();
        QCOMPARE(textOf(sheet, "NumText"), QStringLiteral("2"));
        QCOMPARE(textOf(sheet, "Kai30"), QStringLiteral("3"));
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Kai30"));

        // a number beyond the selector (the count raised meanwhile) stays within it
        sheet->KaisuChkFlg = 3;
        sheet->activateSheet();
        QCOMPARE(child<QSpinBox>(sheet, "UpDown1")->value(), 2);
        QCOMPARE(sheet->currentBuilding(), 1);
    }

    void editsLiveInTheBuildingsAcrossSwitches()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        typeInto(child<QLineEdit>(sheet, "Bikou40"), QStringLiteral("note 1"));
        QCOMPARE(office.buildings()[0].text("Bikou40"), QStringLiteral("note 1"));
        QVERIFY(applyEnabled(sheet));
        QTest::mouseClick(child<QCheckBox>(sheet, "Setu2"), Qt::LeftButton, {}, QPoint(5, 8));
        QCOMPARE(office.buildings()[0].get("Setu2").toInt(), 1);

        selectBuilding(sheet, 2);
        QCOMPARE(textOf(sheet, "Bikou40"), QString());
        QCOMPARE(office.buildings()[0].text("Bikou40"), QStringLiteral("note 1"));
        selectBuilding(sheet, 1);
        QCOMPARE(textOf(sheet, "Bikou40"), QStringLiteral("note 1"));
        QVERIFY(applyEnabled(sheet));
        QVERIFY(child<QCheckBox>(sheet, "Setu2")->isChecked());

        // 適用 writes each building into its own row
        selectBuilding(sheet, 2);
        typeInto(child<QLineEdit>(sheet, "Bikou41"), QStringLiteral("two"));
        QTest::mouseClick(child<QPushButton>(sheet, "EditBtn"), Qt::LeftButton);
        QVERIFY(!applyEnabled(sheet));
        const QList<qint64> ids = office.ids(office.a);
        auto stored = [](qint64 id, const char* column) {
            return db::Database("kakunin")
                .selectOne(QStringLiteral("SELECT * FROM TATEMONOBETU WHERE ID = ?"), {id})
                ->text(column);
        };
        QCOMPARE(stored(ids[0], "Bikou40"), QStringLiteral("note 1"));
        QCOMPARE(stored(ids[0], "Bikou41"), QString());
        QCOMPARE(stored(ids[1], "Bikou41"), QStringLiteral("two"));
        QCOMPARE(stored(ids[1], "Bikou40"), QString());
    }

    void aRefusedFinishIsToldAndKept()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        db::Database("masterdata").exec("DROP TABLE NokiuraData");
        auto* ura = child<QComboBox>(sheet, "Ura40");
        ura->setFocus();
        ura->clearEditText();
        QTest::keyClicks(ura, QStringLiteral("board"));
        QTest::keyClick(ura, Qt::Key_Return);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(ura->currentText(), QStringLiteral("board"));
        QCOMPARE(office.buildings()[0].text("Ura40"), QStringLiteral("board"));
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Yuka40"));
    }

    void switchingMarksOnlyWhenAValueDiffers_data()
    {
        QTest::addColumn<bool>("differs");
        QTest::newRow("equal") << false;
        QTest::newRow("different") << true;
    }
    void switchingMarksOnlyWhenAValueDiffers()
    {
        QFETCH(bool, differs);
        Office office;
        QVariantMap same{{"Kubun30", "08010"}, {"Kai30", "2"}, {"Kai31", "1"},
                         {"Yane40", QStringLiteral("粘土瓦葺")}, {"Taika30", 1}};
        if (differs)
            same.insert("Takasa31", "7.5");
        office.setBuilding(1, same);
        office.load();
        auto sheet = openSheet(office.app.ctx());
        selectBuilding(sheet, 2);
        QCOMPARE(applyEnabled(sheet), differs);
    }

    void typedFinishesJoinTheirLists()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        child<QTabWidget>(sheet, "SSTab1")->setCurrentIndex(1);
        auto* yane = child<QComboBox>(sheet, "Yane40");
        const int before = office.rows("YaneData");
        yane->setFocus();
        yane->clearEditText();
        QTest::keyClicks(yane, QStringLiteral("GL steel"));
        QTest::keyClick(yane, Qt::Key_Return);
        QCOMPARE(office.rows("YaneData"), before + 1);
        QCOMPARE(yane->currentText(), QStringLiteral("GL steel"));
        QCOMPARE(yane->itemText(yane->count() - 1), QStringLiteral("GL steel"));
        QCOMPARE(yane->count(), before + 1);
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Gai40"));
        QCOMPARE(office.buildings()[0].text("Yane40"), QStringLiteral("GL steel"));
        QVERIFY(applyEnabled(sheet));

        // a listed text, an empty box: nothing added; a trailing blank makes a new entry
        yane->setFocus();
        QTest::keyClick(yane, Qt::Key_Return);
        QCOMPARE(office.rows("YaneData"), before + 1);
        auto* gai = child<QComboBox>(sheet, "Gai40");
        const int walls = office.rows("GaihekiData");
        gai->setFocus();
        gai->clearEditText();
        QTest::keyClick(gai, Qt::Key_Return);
        QCOMPARE(office.rows("GaihekiData"), walls);
        QCOMPARE(QApplication::focusWidget(), sheet->findChild<QWidget*>("Ura40"));
        yane->setFocus();
        QTest::keyClick(yane, Qt::Key_Space);
        QTest::keyClick(yane, Qt::Key_Return);
        QCOMPARE(office.rows("YaneData"), before + 2);
    }

    void aBuildingWithoutARowIsNamed()
    {
        Office office(3);
        // the project has rows for buildings 1 and 2 only
        db::Database("kakunin").exec("DELETE FROM TATEMONOBETU WHERE ID = ?", {office.ids(office.a)[2]});
        office.load();
        auto sheet = openSheet(office.app.ctx());
        QCOMPARE(textOf(sheet, "Kubun30"), QStringLiteral("08010"));
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::asked().first().text.startsWith(QStringLiteral("3棟目")));
        QCOMPARE(child<QSpinBox>(sheet, "UpDown1")->maximum(), 3);
    }

    void anotherProjectIsNeverWritten()
    {
        Office office;
        auto sheet = openSheet(office.app.ctx());
        LoadProjectRecord(office.app.ctx().project, office.b);
        const QList<db::Record> before = office.buildings();
        typeInto(child<QLineEdit>(sheet, "Bikou40"), QStringLiteral("yamada note"));
        QCOMPARE(office.buildings()[0].text("Bikou40"), before[0].text("Bikou40"));
        QCOMPARE(sheet->buildings()[0].text("Bikou40"), QStringLiteral("yamada note"));
        selectBuilding(sheet, 2);
        selectBuilding(sheet, 1);
        QCOMPARE(textOf(sheet, "Bikou40"), QStringLiteral("yamada note"));
    }
};

QTEST_MAIN(TestBuildingSheet)
#include "tst_buildingsheet.moc"
