// The site sheet: its pages and fields, the lookup lists, the row shown as stored, every
// edit copied into the project record at once, 適用 into the project the sheet was opened
// for, the ordinals of the specified processes, Enter through the dates, and closing.
#include "sheets/projectrowsheet.h"
#include "output/outputrun.h"

#include "forms/inputfilters.h"
#include "forms/numbertext.h"
#include "forms/recordbinder.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "sheets/site/constructionperiod.h"
#include "sheets/site/p_shikichiform.h"

#include "support/tabwalk.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

using forms::Kind;

// The site sheet's field table. Every helper below walks it, and the position of a field in it
// decides the value storedValue gives that field.
const forms::FieldTable& fields()
{
    return P_ShikichiForm::fields();
}

bool isCheck(const forms::Field& f)
{
    return f.kind == Kind::Check;
}

// A distinct stored value per column: texts name their column, check boxes alternate where
// no rule binds them (the planning area: in a city-planning area, 市街化調整区域; 有).
QVariant storedValue(const forms::Field& f, int index)
{
    // The check boxes that rules bind get fixed values that keep those rules satisfied, so opening
    // changes nothing. Every other check box alternates by its position: the box at position 7
    // gets 1, the one at 8 gets 0.
    static const QHash<QString, int> ruled{{"Tosi1", 1}, {"Tosi2", 0}, {"Tosi3", 1}, {"Tosi4", 0},
                                           {"Tosi5", 0}, {"Tosi6", 0}, {"Umu1", 1}, {"Umu2", 0},
                                           {"Shubetu1", 0}};
    if (isCheck(f))
        return ruled.value(f.column, index % 2);
    // Edge cases for single columns: a number not formatted, a formatted total, an ordinal with a
    // letter, a zoning text that no list holds, and a use-category code with a name whose own code
    // is different.
    static const QHash<QString, QString> special{
        {"Men1", "1234.5"},          // a number as typed, not formatted
        {"Size17", "1,234.50"},      // a stored total
        {"Dai1", "1a"},              // an ordinal holding a letter
        {"Size13", QStringLiteral("特定用途制限地域（旧）")}, // in no list
        {"Kubun", "99999"},
        {"KubunDisp", QStringLiteral("一戸建ての住宅")}, // its code is 08010, not the stored one
    };
    // Every other text names its column, for example "Tibanの値", so a value in the wrong field
    // shows at once.
    return special.value(f.column, f.column + QStringLiteral("の値"));
}

// Gives the value Office stored for a column by finding the column's position first. A column that
// is not in the table gives an invalid QVariant.
QVariant storedOf(const QString& column)
{
    for (int i = 0; i < fields().size(); ++i)
        if (fields()[i].column == column)
            return storedValue(fields()[i], i);
    return {};
}

struct Office {
    TestApp app;
    qint64 a = 0, b = 0;
    int beeps = 0;
    // With withRow, project a's row is filled with storedValue for every field. Without it, the
    // row is deleted, so the sheet opens for a project that has no row.
    explicit Office(bool withRow = true)
    {
        a = fixture::addProject(1, QStringLiteral("山田邸新築工事"));
        b = fixture::addProject(1, QStringLiteral("佐藤ビル改修"));
        if (withRow) {
            QVariantMap values;
            for (int i = 0; i < fields().size(); ++i)
                values.insert(fields()[i].column, storedValue(fields()[i], i));
            // One quoted assignment per column. Keys and values are taken from the same
            // QVariantMap, whose order is the same for both, so each value binds to its own
            // column, and a is appended last for the WHERE.
            db::Database("kakunin").exec("UPDATE SHIKICHI SET " + [&] {
                QStringList sets;
                for (auto it = values.begin(); it != values.end(); ++it)
                    sets << QStringLiteral("\"%1\" = ?").arg(it.key());
                return sets.join(", ");
            }() + " WHERE B_ID = ?", QVariantList(values.values()) << a);
        } else {
            db::Database("kakunin").exec("DELETE FROM SHIKICHI WHERE B_ID = ?", {a});
        }
        LoadProjectRecord(app.ctx().project, a);
        // Prompts are cleared here so that each test counts only what the sheet itself asks.
        Prompt::reset(); // the main window's word on a missing row
        // The hook counts every beep of the input filters. The destructor clears it, so the hook,
        // which captures this, does not outlive the Office.
        SetFilterBeepHook([this] { ++beeps; });
    }
    ~Office() { SetFilterBeepHook({}); }
    db::Row row(qint64 key) const
    {
        // The result is dereferenced, so the project must still have its row.
        return *db::Database("kakunin").selectOne("SELECT * FROM SHIKICHI WHERE B_ID = ?", {key});
    }
    db::Record& record() { return app.ctx().project.record.ShikichiRecord; }
    // Stores values in a project's row and loads the project again, as the main window does.
    void setRow(qint64 key, const QVariantMap& values)
    {
        db::Database k("kakunin");
        // The row's ID is looked up by B_ID, and the update is made by that ID. Project a is then
        // reloaded so the record matches the row; every caller here passes a.
        k.update("SHIKICHI", k.selectOne("SELECT ID FROM SHIKICHI WHERE B_ID = ?", {key})->num("ID"), values);
        LoadProjectRecord(app.ctx().project, a);
    }
};

QPointer<P_ShikichiForm> openSheet(AppContext& ctx)
{
    return rowsheet::open<P_ShikichiForm>(ctx);
}

QTabWidget* tabsOf(QWidget* sheet)
{
    return sheet->findChild<QTabWidget*>("SSTab1");
}

QPushButton* applyOf(QWidget* sheet)
{
    return sheet->findChild<QPushButton*>("EditBtn");
}

// What a field shows: text, combo text, caption, or 0/1.
QVariant shown(QWidget* sheet, const forms::Field& f)
{
    // The widget is found by the field's object name, which can differ from the column (shubetu1
    // for Shubetu1). A missing widget gives a text naming it, so the comparison fails with that
    // name shown.
    QWidget* w = sheet->findChild<QWidget*>(f.objectName());
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked() ? 1 : 0;
    return QStringLiteral("<no field %1>").arg(f.objectName());
}

void showPageOf(QWidget* sheet, const QString& name)
{
    // The page index comes from the field table. Widgets on a hidden page cannot take the focus,
    // so every typing or clicking helper shows the page first.
    tabsOf(sheet)->setCurrentIndex(forms::findField(fields(), name)->page);
}

// Replaces a field's text as a user does: select everything, then type.
void retype(QWidget* sheet, const QString& name, const QString& text)
{
    showPageOf(sheet, name);
    QWidget* w = sheet->findChild<QWidget*>(name);
    w->setFocus();
    // Ctrl+A selects the whole text. An empty replacement deletes the selection; otherwise the
    // typing replaces it.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(w, Qt::Key_Delete);
    else
        typeText(w, text);
}

// Records which SHIKICHI columns an UPDATE names.
void logWrites()
{
    db::Database kakunin("kakunin");
    kakunin.exec("CREATE TABLE written (col TEXT)");
    // One trigger per column. In SQLite, AFTER UPDATE OF fires when the UPDATE's SET list names
    // the column, even if the value is unchanged, so the table records which columns a save named,
    // in the order the triggers fired.
    for (const forms::Field& f : fields())
        kakunin.exec(QStringLiteral("CREATE TRIGGER log_%1 AFTER UPDATE OF \"%1\" ON SHIKICHI "
                                    "BEGIN INSERT INTO written VALUES ('%1'); END")
                         .arg(f.column));
}

QStringList writtenColumns()
{
    QStringList out;
    for (const db::Row& r : db::Database("kakunin").select("SELECT col FROM written ORDER BY rowid"))
        out << r.text("col");
    return out;
}

QStringList comboEntries(QWidget* sheet, const char* name)
{
    auto* c = sheet->findChild<QComboBox*>(name);
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

QStringList listRows(const QString& table, const QString& column)
{
    QStringList out;
    // Each list table is read in ID order, the order in which the sheet's combo boxes are expected
    // to list it.
    for (const db::Row& r : db::Database("masterdata").select("SELECT " + column + " FROM " + table + " ORDER BY ID"))
        out << r.text(column);
    return out;
}

} // namespace

class SiteSheetTest : public QObject {
    Q_OBJECT
private slots:
    void windowAsDocumented();
    void opensWithTheRowAsStored();
    void everyEditReachesTheRecordAndItsColumn();
    void savesWhatDiffersFromTheStoredRow_data();
    void savesWhatDiffersFromTheStoredRow();
    void lookupListsOfANewInstallation();
    void lookupListsAsStored_data();
    void lookupListsAsStored();
    void ordinalsKeepHalfWidthDigits_data();
    void ordinalsKeepHalfWidthDigits();
    void enterWalksThroughTheDates();
    void staysWithTheProjectItWasOpenedFor();
    void saveThatCannotWrite_data();
    void saveThatCannotWrite();
    void closingWithUnsavedEdits();
    void numberFieldsFilterAndFormat_data();
    void numberFieldsFilterAndFormat();
    void totalsAndRatiosOnLeaving_data();
    void totalsAndRatiosOnLeaving();
    void ratioWaitsForItsOwnInputs();
    void twoCopiesComposeTheResults_data();
    void twoCopiesComposeTheResults();
    void anotherWindowTakesNoEditFromAField_data();
    void anotherWindowTakesNoEditFromAField();
    void useCategoryPickSetsTheCode();
    void checkBoxRules_data();
    void checkBoxRules();
    void rulesRunOnTheStoredRow();
    void combosMirrorAndMark();
    void enterChains_data();
    void enterChains();
    void pageSwitchFocusesTheFirstField();
    void constructionPeriodText_data();
    void constructionPeriodText();
    void periodButton_data();
    void periodButton();
};

void SiteSheetTest::windowAsDocumented()
{
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    QCOMPARE(sheet->windowTitle(), QStringLiteral("建築物及びその敷地に関する事項"));
    // At 15 twips per pixel (96 dpi), 9855 / 15 = 657 and 9060 / 15 = 604.
    QCOMPARE(rowsheet::frameFault(sheet, QSize(657, 604)), QString()); // 9855 x 9060 twips
    QTabWidget* tabs = tabsOf(sheet);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("敷地"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("建築物"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("高さ等"));

    // every data column of SHIKICHI, in its order, has one field
    QStringList columns = db::table("kakunin", "SHIKICHI").columnNames();
    // The key columns are dropped, and the remaining 102 must match the fields one to one, in the
    // same order.
    columns.removeAll("ID");
    columns.removeAll("B_ID");
    QCOMPARE(forms::columnsOf(fields()), columns);
    QCOMPARE(columns.size(), 102);

    // The editable combo boxes must not insert what is typed, so a typed name never adds an entry
    // to the list.
    const QStringList combos{"Size13", "Size14", "Size15", "Size16", "KubunDisp", "Youto", "Zou1", "Zou2"};
    // The computed results are labels: they take no focus, are aligned to the right and have a
    // light yellow background.
    const QStringList results{"Size17", "Size18", "Men3", "Men6", "Men9", "Men12", "Men15", "Men18",
                              "Men19", "Par11", "Par12"};
    int checks = 0;
    for (const forms::Field& f : fields()) {
        QWidget* w = sheet->findChild<QWidget*>(f.objectName());
        QVERIFY2(w, qPrintable(f.objectName()));
        QWidget* page = w;
        // Climbs from the widget to the ancestor that is itself a page of the tab widget, so every
        // field is known to sit on some page.
        while (page && tabs->indexOf(page) < 0)
            page = page->parentWidget();
        QVERIFY2(page, qPrintable(f.column));
        if (combos.contains(f.column)) {
            auto* c = qobject_cast<QComboBox*>(w);
            QVERIFY2(c && c->isEditable(), qPrintable(f.column));
            QCOMPARE(c->insertPolicy(), QComboBox::NoInsert);
        } else if (results.contains(f.column)) {
            auto* l = qobject_cast<QLabel*>(w);
            QVERIFY2(l, qPrintable(f.column));
            QCOMPARE(l->focusPolicy(), Qt::NoFocus);
            QVERIFY(l->alignment() & Qt::AlignRight);
            QCOMPARE(l->palette().color(QPalette::Window), QColor(255, 255, 192));
        } else if (qobject_cast<QCheckBox*>(w)) {
            ++checks;
        } else {
            QVERIFY2(qobject_cast<QLineEdit*>(w), qPrintable(f.column));
        }
    }
    // 21 check boxes in all, counted only among widgets that are neither combo boxes nor result
    // labels.
    QCOMPARE(checks, 21);
    // For these three widgets, the grandparent is the page, which places Tiban on page 0, shubetu1
    // on page 1 and Bikou10 on page 2.
    QCOMPARE(tabs->indexOf(sheet->findChild<QWidget*>("Tiban")->parentWidget()->parentWidget()), 0);
    QCOMPARE(tabs->indexOf(sheet->findChild<QWidget*>("shubetu1")->parentWidget()->parentWidget()), 1);
    QCOMPARE(tabs->indexOf(sheet->findChild<QWidget*>("Bikou10")->parentWidget()->parentWidget()), 2);
    // the column Shubetu1 is edited by the box named shubetu1
    QVERIFY(sheet->findChild<QCheckBox*>("shubetu1"));
    // The binder ties the column Shubetu1 to the widget named shubetu1; later tests rely on that
    // difference in case.
    QCOMPARE(sheet->binder()->widget("Shubetu1"), sheet->findChild<QWidget*>("shubetu1"));

    // look: alignment and input method
    auto* men1 = sheet->findChild<QLineEdit*>("Men1");
    QVERIFY(men1->alignment() & Qt::AlignRight);
    // Number and code boxes have the input method off; the text boxes in the loop below have it
    // on.
    QVERIFY(!men1->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(sheet->findChild<QLineEdit*>("Dai2")->alignment() & Qt::AlignHCenter);
    QVERIFY(!sheet->findChild<QLineEdit*>("Kubun")->testAttribute(Qt::WA_InputMethodEnabled));
    for (const char* on : {"Tiban", "Day1", "Bikou10", "KoujiKikan"})
        QVERIFY2(sheet->findChild<QWidget*>(on)->testAttribute(Qt::WA_InputMethodEnabled), on);

    // captions, frames in blue, the note, the buttons
    auto* frame = sheet->findChild<QGroupBox*>("Frame6");
    QCOMPARE(frame->title(), QStringLiteral("【７．敷地面積】"));
    QCOMPARE(frame->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QStringList texts;
    for (QLabel* l : sheet->findChildren<QLabel*>())
        texts << l->text();
    for (const char* t : {"【ニ．建築基準法第53条第1項の規定による建築物の建蔽率】", "【１．地名地番】",
                          "（必要に応じて書き込んでください）", "工事期間：", "特定工程", "万円"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    QVERIFY(texts.contains(QStringLiteral(
        "この設定画面の 「敷地」 パネルの 【イ．敷地面積】 の敷地面積データが先に入力されていないと【ﾛ．建ぺい率】 は ”０”になります。"
        "　その場合は、「敷地」 パネルの【イ．敷地面積】のデータを入力してください。")));
    QCOMPARE(sheet->findChild<QCheckBox*>("Tosi1")->text(), QStringLiteral("都市計画区域内 （"));
    QCOMPARE(sheet->findChild<QPushButton*>("OKBtn")->text(), QStringLiteral("OK"));
    QCOMPARE(applyOf(sheet)->text(), QStringLiteral("適用"));
    QCOMPARE(sheet->findChild<QPushButton*>("KeisanBtn")->text(), QStringLiteral("自動計算"));
    // 適用 sits to the right of OK.
    QVERIFY(applyOf(sheet)->x() > sheet->findChild<QPushButton*>("OKBtn")->x());

    // Tab: the table's order but for the rear road width and the heights frame; the buttons last
    auto tabsFrom = [&](const char* start, int count) {
        showPageOf(sheet, start);
        sheet->findChild<QWidget*>(start)->setFocus();
        return pressTab(count);
    };
    QCOMPARE(tabsFrom("Sonota1", 5), (QStringList{"Size1", "Size2", "Size4", "Size3", "Size5"}));
    QCOMPARE(tabsFrom("Par8", 2), (QStringList{"Par9", "Par10"}));
    // The result labels Men3 and the others take no focus, so Tab passes over them.
    QCOMPARE(tabsFrom("Men2", 2), (QStringList{"Men4", "Men5"})); // past the result boxes
    QCOMPARE(tabsFrom("Taka1", 8),
             (QStringList{"Kai1", "Kai3", "Zou1", "Taka2", "Kai2", "Kai4", "Zou2", "Umu1"}));
    // 適用 joins the Tab order only once it is enabled, so an edit is made first.
    retype(sheet, "Bikou10", "x"); // 適用 takes the focus once it is enabled
    QCOMPARE(tabsFrom("Bikou10", 3), (QStringList{"EditBtn", "OKBtn", "KeisanBtn"}));
}

void SiteSheetTest::opensWithTheRowAsStored()
{
    Office o;
    // what another sheet left in the record is replaced by the row as the sheet shows it
    for (const forms::Field& f : fields())
        if (!isCheck(f))
            o.record().set(f.column, QStringLiteral("古い値"));
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    QCOMPARE(tabsOf(sheet)->currentIndex(), 0);
    for (int i = 0; i < fields().size(); ++i) {
        const forms::Field& f = fields()[i];
        const QVariant stored = storedValue(f, i);
        // Shown exactly as stored: the unformatted number, the text that no list holds and the
        // ordinal with a letter all come through unchanged.
        QCOMPARE(shown(sheet, f), stored);
        QCOMPARE(o.record().get(f.column).toString(), stored.toString());
    }
    QVERIFY(!applyOf(sheet)->isEnabled());
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(o.beeps, 0); // no filter ran over a stored text
}

void SiteSheetTest::everyEditReachesTheRecordAndItsColumn()
{
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    for (int i = 0; i < fields().size(); ++i) {
        const forms::Field& f = fields()[i];
        QVariant value;
        if (isCheck(f)) {
            showPageOf(sheet, f.column);
            auto* box = sheet->findChild<QCheckBox*>(f.objectName());
            // Earlier clicks can set off a rule that greys a box; a greyed box cannot be clicked,
            // so it is skipped.
            if (!box->isEnabled()) // greyed by a rule the clicks before set off
                continue;
            value = box->isChecked() ? 0 : 1;
            QTest::mouseClick(box, Qt::LeftButton);
        } else if (f.kind == Kind::Label) {
            // Labels cannot be typed into, so their value is set through the binder, formatted
            // with two decimals: at position 10 it is "1010.25".
            value = QStringLiteral("%1").arg(1000.25 + i, 0, 'f', 2); // as a computation shows it
            sheet->binder()->setValue(f.column, value);
        } else {
            // Fields with an input filter get a plain number (position 42 gives "42"), which every
            // filter keeps. The other fields get their column name followed by "を変更".
            value = f.filter != forms::Filter::None ? QString::number(i)
                                                     : f.column + QStringLiteral("を変更");
            retype(sheet, f.objectName(), value.toString());
        }
        QVERIFY2(shown(sheet, f) == value, qPrintable(f.column));
        // at once in the project record, and the sheet is marked
        QCOMPARE(o.record().get(f.column).toString(), value.toString());
        QVERIFY2(applyOf(sheet)->isEnabled(), qPrintable(f.column));
    }
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QVERIFY(!applyOf(sheet)->isEnabled());
    // what the sheet shows at the end (formatted, recomputed, changed by the rules) is saved
    const db::Row row = o.row(o.a);
    for (const forms::Field& f : fields())
        QCOMPARE(row.value(f.column).toString(), shown(sheet, f).toString());
    QCOMPARE(o.row(o.b).text("Tiban"), QString()); // the other project is untouched
}

void SiteSheetTest::savesWhatDiffersFromTheStoredRow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("action"); // "type <text>", "click", "none"
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<bool>("written");
    // A row gives a field, its stored value, an action, the value expected after saving, and
    // whether the save named the column. A trailing blank or a full-width form counts as a
    // difference; text typed back exactly as stored does not.
    QTest::newRow("ticked box stored 1") << "Bou2" << QVariant(1) << "none" << QVariant(1) << false;
    QTest::newRow("unticked") << "Bou2" << QVariant(1) << "click" << QVariant(0) << true;
    QTest::newRow("ticked") << "Kubun12" << QVariant(0) << "click" << QVariant(1) << true;
    QTest::newRow("trailing blank") << "Tiban" << QVariant(QStringLiteral("一丁目1番")) << QStringLiteral("type 一丁目1番 ")
                                    << QVariant(QStringLiteral("一丁目1番 ")) << true;
    QTest::newRow("full-width against half-width") << "Tou2" << QVariant("12") << QStringLiteral("type １２")
                                                   << QVariant(QStringLiteral("１２")) << true;
    QTest::newRow("typed back as stored") << "Day1" << QVariant("2026/1/5") << "type 2026/1/5"
                                          << QVariant("2026/1/5") << false;
    QTest::newRow("edit over a stored Null") << "Koutei2" << QVariant() << QStringLiteral("type 基礎配筋")
                                             << QVariant(QStringLiteral("基礎配筋")) << true;
    QTest::newRow("Null left alone stays Null") << "Koutei3" << QVariant() << "none" << QVariant() << false;
}

void SiteSheetTest::savesWhatDiffersFromTheStoredRow()
{
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QString, action);
    QFETCH(QVariant, saved);
    QFETCH(bool, written);
    Office o;
    db::Database kakunin("kakunin");
    if (!stored.isValid()) { // an older file whose text columns allow Null
        // The table is copied, dropped and recreated with every data column typed only TEXT or
        // INTEGER, then filled again, so that Null can be stored as in an older file. ID and B_ID
        // come first, so INSERT … SELECT * matches the columns by position.
        kakunin.exec("CREATE TABLE S2 AS SELECT * FROM SHIKICHI");
        kakunin.exec("DROP TABLE SHIKICHI");
        QStringList cols{"ID INTEGER PRIMARY KEY AUTOINCREMENT", "B_ID INTEGER"};
        for (const db::Column& c : db::table("kakunin", "SHIKICHI").columns)
            if (c.name != "ID" && c.name != "B_ID")
                cols << QStringLiteral("\"%1\" %2").arg(c.name, c.isText() ? "TEXT" : "INTEGER");
        kakunin.exec("CREATE TABLE SHIKICHI (" + cols.join(", ") + ")");
        kakunin.exec("INSERT INTO SHIKICHI SELECT * FROM S2");
        kakunin.exec("DROP TABLE S2");
    }
    // The stored value is written and the project reloaded, so both the record and the sheet start
    // from it.
    kakunin.exec(QStringLiteral("UPDATE SHIKICHI SET \"%1\" = ? WHERE B_ID = ?").arg(field), {stored, o.a});
    LoadProjectRecord(o.app.ctx().project, o.a);
    // The triggers go in after the setup writes, so only the sheet's own save is logged.
    logWrites();
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    // another field changes, so that 適用 saves
    retype(sheet, "Bikou10", QStringLiteral("備考を変更"));
    if (action == "click") {
        showPageOf(sheet, field);
        QTest::mouseClick(sheet->findChild<QCheckBox*>(field), Qt::LeftButton);
    } else if (action.startsWith("type ")) {
        retype(sheet, field, action.mid(5));
    }
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QVERIFY(!applyOf(sheet)->isEnabled());
    const db::Row row = o.row(o.a);
    QCOMPARE(row.isNull(field), !saved.isValid());
    if (saved.isValid())
        QCOMPARE(row.value(field).toString(), saved.toString());
    QCOMPARE(writtenColumns(), written ? (QStringList{"Bikou10", field}) : QStringList{"Bikou10"});
}

void SiteSheetTest::lookupListsOfANewInstallation()
{
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    // 73 use categories. Index 0 has code 08010 and index 72 has 08990; index 73 is past the end
    // and gives an empty code.
    QCOMPARE(sheet->useCategories().size(), 73);
    QCOMPARE(comboEntries(sheet, "KubunDisp"), sheet->useCategories().names());
    QCOMPARE(comboEntries(sheet, "KubunDisp").first(), QStringLiteral("一戸建ての住宅"));
    QCOMPARE(sheet->useCategories().code(0), QStringLiteral("08010"));
    QCOMPARE(sheet->useCategories().code(72), QStringLiteral("08990"));
    QCOMPARE(sheet->useCategories().code(73), QString());
    const QStringList zoning = listRows("YoutoTiiki", "Y_NAME");
    QVERIFY(zoning.size() > 10);
    // The four zoning combo boxes all list the same YoutoTiiki table.
    for (const char* zone : {"Size13", "Size14", "Size15", "Size16"})
        QCOMPARE(comboEntries(sheet, zone), zoning);
    QCOMPARE(comboEntries(sheet, "Youto"), listRows("GutaiYouto", "G_NAME"));
    QCOMPARE(comboEntries(sheet, "Zou1"), listRows("Kouzou", "KOUZOU"));
    QCOMPARE(comboEntries(sheet, "Zou2"), listRows("Kouzou", "KOUZOU"));
    QVERIFY(Prompt::asked().isEmpty());
}

void SiteSheetTest::lookupListsAsStored_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("a use table kept from an older installation") << "older";
    QTest::newRow("a list table that cannot be read") << "unreadable";
    QTest::newRow("masterdata unreadable") << "no masterdata";
}

void SiteSheetTest::lookupListsAsStored()
{
    QFETCH(QString, state);
    auto o = std::make_unique<Office>();
    db::Database masterdata("masterdata");
    if (state == "older") {
        // the user's own list, with a duplicate and an empty name
        masterdata.exec("DROP TABLE ShuYouto");
        masterdata.exec("CREATE TABLE ShuYouto (ID INTEGER PRIMARY KEY AUTOINCREMENT, S_ID TEXT, S_Name TEXT)");
        masterdata.exec("INSERT INTO ShuYouto (S_ID, S_Name) VALUES ('01', '事務所'), (NULL, '事務所'), ('03', NULL)");
        // Running the schema check again keeps this stored table, so the sheet reads the user's
        // list.
        db::Database::ensureAllSchemas(); // the next start keeps the stored table
    } else if (state == "unreadable") {
        // Without Kouzou, only the two structure combo boxes come up empty; the other lists still
        // load.
        masterdata.exec("DROP TABLE Kouzou");
    } else {
        const QString path = masterdata.path();
        // The connections are closed before the file is overwritten with 1600 bytes that are not a
        // database, so every list fails to load.
        db::Database::closeAll();
        writeFile(path, QByteArray("no database here").repeated(100));
    }
    QPointer<P_ShikichiForm> sheet = openSheet(o->app.ctx());
    if (state == "older") {
        QCOMPARE(comboEntries(sheet, "KubunDisp"), (QStringList{QStringLiteral("事務所"), QStringLiteral("事務所"), QString()}));
        QCOMPARE(sheet->useCategories().codes(), (QStringList{"01", "", "03"}));
        QVERIFY(Prompt::asked().isEmpty());
    } else {
        // However many lists failed, one message reports them all.
        QCOMPARE(Prompt::asked().size(), 1); // one message for every list that failed
        QVERIFY(Prompt::last().text.startsWith(QStringLiteral("一覧を読み込めませんでした。")));
        QVERIFY(comboEntries(sheet, "Zou2").isEmpty());
        if (state == "unreadable")
            QCOMPARE(comboEntries(sheet, "Size16").size(), listRows("YoutoTiiki", "Y_NAME").size());
        else
            QVERIFY(comboEntries(sheet, "KubunDisp").isEmpty() && comboEntries(sheet, "Size13").isEmpty());
    }
    // the stored texts show all the same, and the sheet opens clean
    QCOMPARE(shown(sheet, *forms::findField(fields(), "Size13")).toString(), QStringLiteral("特定用途制限地域（旧）"));
    QCOMPARE(shown(sheet, *forms::findField(fields(), "Zou1")).toString(), QStringLiteral("Zou1の値"));
    QCOMPARE(shown(sheet, *forms::findField(fields(), "KubunDisp")).toString(), QStringLiteral("一戸建ての住宅"));
    QCOMPARE(shown(sheet, *forms::findField(fields(), "Kubun")).toString(), QStringLiteral("99999"));
    QVERIFY(!applyOf(sheet)->isEnabled());
}

void SiteSheetTest::ordinalsKeepHalfWidthDigits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("beeps");
    // Only half-width digits are kept, with one beep per character removed: "第3回" keeps "3" with
    // two beeps, and the full-width "１" leaves nothing with one beep.
    QTest::newRow("digits") << "12" << "12" << 0;
    QTest::newRow("a letter after a digit") << "1a" << "1" << 1;
    QTest::newRow("full-width digit") << QStringLiteral("１") << "" << 1;
    QTest::newRow("several bad characters") << QStringLiteral("第3回") << "3" << 2;
}

void SiteSheetTest::ordinalsKeepHalfWidthDigits()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, beeps);
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    retype(sheet, "Dai2", typed);
    QCOMPARE(sheet->findChild<QLineEdit*>("Dai2")->text(), kept);
    QCOMPARE(o.beeps, beeps);
    // The record holds the filtered text, not what was typed.
    QCOMPARE(o.record().text("Dai2"), kept);
    QVERIFY(applyOf(sheet)->isEnabled());
    // Dai1's stored "1a" is shown and saved as stored until the user edits it
    QCOMPARE(sheet->findChild<QLineEdit*>("Dai1")->text(), QStringLiteral("1a"));
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QCOMPARE(o.row(o.a).text("Dai1"), QStringLiteral("1a"));
    QCOMPARE(o.row(o.a).text("Dai2"), kept);
    QLineEdit* dai1 = sheet->findChild<QLineEdit*>("Dai1");
    dai1->setFocus();
    dai1->end(false);
    // Typing "5" makes "1a5"; the filter runs over the whole text and removes the "a", leaving
    // "15" and one more beep.
    typeText(dai1, "5");
    QCOMPARE(dai1->text(), QStringLiteral("15")); // the edit cleans the whole text
    QCOMPARE(o.beeps, beeps + 1);
}

void SiteSheetTest::enterWalksThroughTheDates()
{
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    tabsOf(sheet)->setCurrentIndex(2);
    sheet->findChild<QWidget*>("Kyoka10")->setFocus();
    QStringList visited;
    for (int i = 0; i < 15; ++i) {
        // Fifteen presses of Enter from Kyoka10. The last field, Bikou10, keeps the focus, which
        // is why it appears twice at the end of the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited << focusedControlName();
    }
    QCOMPARE(visited, (QStringList{"Day1", "Day2", "KoujiKikan", "Dai1", "Day3", "Koutei1", "Dai2",
                                   "Day4", "Koutei2", "Dai3", "Day5", "Koutei3", "Jikou10", "Bikou10",
                                   "Bikou10"}));
    // Enter never reaches the fields as a character, and marks nothing
    QVERIFY(!applyOf(sheet)->isEnabled());
    // Day3 still shows its stored text, so Enter inserted nothing.
    QCOMPARE(sheet->findChild<QLineEdit*>("Day3")->text(), QStringLiteral("Day3の値"));
    // focus colours: white on black while in the field
    auto* day5 = sheet->findChild<QLineEdit*>("Day5");
    day5->setFocus();
    // A focused date field is white on black; once the focus leaves, the base goes back to white.
    QCOMPARE(day5->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(day5->palette().color(QPalette::Text), QColor(Qt::white));
    sheet->findChild<QLineEdit*>("Bikou10")->setFocus();
    QCOMPARE(day5->palette().color(QPalette::Base), QColor(Qt::white));
}

void SiteSheetTest::staysWithTheProjectItWasOpenedFor()
{
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    // the main window shows another project meanwhile
    QCOMPARE(LoadProjectRecord(o.app.ctx().project, o.b), 0);
    // The record now belongs to b. The edits below must leave it unchanged while 適用 saves them
    // into project a's row.
    const db::Record before = o.record();
    retype(sheet, "Jdisp", QStringLiteral("三丁目2-1"));
    showPageOf(sheet, "Bou1");
    QTest::mouseClick(sheet->findChild<QCheckBox*>("Bou1"), Qt::LeftButton);
    QVERIFY(o.record().differingColumns(before).isEmpty()); // the other project's record
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(o.row(o.a).text("Jdisp"), QStringLiteral("三丁目2-1"));
    QCOMPARE(o.row(o.b).text("Jdisp"), QString());
    QCOMPARE(o.row(o.b).num("Bou1"), 0);
}

void SiteSheetTest::saveThatCannotWrite_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("no row for the project") << "no row";
    QTest::newRow("read-only") << "read-only";
}

void SiteSheetTest::saveThatCannotWrite()
{
    QFETCH(QString, cause);
    // For the "no row" case, the Office deletes project a's row. The sheet still opens without a
    // prompt, with empty texts and every check box at 0.
    Office o(cause != "no row");
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    QVERIFY(Prompt::asked().isEmpty());
    if (cause == "no row") { // opens empty
        for (const forms::Field& f : fields())
            QCOMPARE(shown(sheet, f).toString(), isCheck(f) ? QStringLiteral("0") : QString());
    }
    retype(sheet, "Day1", QStringLiteral("令和8年4月1日"));
    db::Database kakunin("kakunin");
    if (cause == "read-only")
        kakunin.exec("PRAGMA query_only = 1");
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY2(Prompt::last().text.startsWith(cause == "no row" ? QStringLiteral("物件が見つかりません。")
                                                               : QStringLiteral("登録できませんでした。")),
             qPrintable(Prompt::last().text));
    // After the failure, the sheet stays marked and keeps the typed date.
    QVERIFY(applyOf(sheet)->isEnabled());
    QCOMPARE(sheet->findChild<QLineEdit*>("Day1")->text(), QStringLiteral("令和8年4月1日"));
    if (cause == "read-only") {
        QCOMPARE(o.row(o.a).text("Day1"), QStringLiteral("Day1の値"));
        kakunin.exec("PRAGMA query_only = 0");
        // Once writing is allowed again, 適用 saves without another prompt, and the sheet is no
        // longer marked.
        QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(o.row(o.a).text("Day1"), QStringLiteral("令和8年4月1日"));
        QVERIFY(!applyOf(sheet)->isEnabled());
    }
}

void SiteSheetTest::closingWithUnsavedEdits()
{
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    retype(sheet, "Day1", QStringLiteral("2026/5/1"));
    // No closes the sheet without saving; exactly one question is asked.
    Prompt::queueAnswer(msg::No);
    sheet->close(); // the close box
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("データが編集されています。　保存しますか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("終了確認画面"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sheet.isNull() || !sheet->isVisible());
    // the dropped edit stays in the record until the project is loaded again; the row keeps its value
    QCOMPARE(o.record().text("Day1"), QStringLiteral("2026/5/1"));
    QCOMPARE(o.row(o.a).text("Day1"), QStringLiteral("Day1の値"));

    // the next opening reads the row again; OK with Yes saves and closes
    sheet = openSheet(o.app.ctx());
    QCOMPARE(sheet->findChild<QLineEdit*>("Day1")->text(), QStringLiteral("Day1の値"));
    showPageOf(sheet, "Bou3");
    QTest::mouseClick(sheet->findChild<QCheckBox*>("Bou3"), Qt::LeftButton);
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(sheet->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    // The OK close asks a second question in all. Yes saves the flipped box: a stored 0 is saved
    // as 1, and a stored 1 as 0.
    QCOMPARE(Prompt::asked().size(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sheet.isNull() || !sheet->isVisible());
    QCOMPARE(o.row(o.a).num("Bou3"), 1 - storedOf("Bou3").toInt());
}

// Gives a field the focus as a click does, then clicks into another one: the first is left.
void leaveBy(QWidget* sheet, const QString& name, const QString& to)
{
    showPageOf(sheet, name);
    auto* w = sheet->findChild<QWidget*>(name);
    // Focus given with the mouse reason, then a real click into another field, so the first field
    // is left the way a click leaves it.
    w->setFocus(Qt::MouseFocusReason);
    auto* next = sheet->findChild<QWidget*>(to);
    QTest::mouseClick(next, Qt::LeftButton);
}

void SiteSheetTest::numberFieldsFilterAndFormat_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");   // after typing
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QString>("left");   // after leaving: shown and in the record
    // One beep for each character removed, and formatting only on leaving. For example, "1 2,3/４"
    // loses the blank, the comma, the slash and the full-width four, leaving "123" with 4 beeps
    // and "123.00" on leaving. A text that is not a number, like "1.2.3", is left as typed. Counts
    // drop the point: "1.5" becomes "15".
    QTest::newRow("letter removed") << "Men1" << "12a" << "12" << 1 << "12.00";
    QTest::newRow("grouped on leaving") << "Men1" << "1234" << "1234" << 0 << "1,234.00";
    QTest::newRow("percentage") << "Par1" << "15" << "15" << 0 << "15.00";
    QTest::newRow("below one") << "Par10" << ".5" << ".5" << 0 << "0.50";
    QTest::newRow("empty stays empty") << "Taka1" << "" << "" << 0 << "";
    QTest::newRow("minus first only") << "Size1" << "-5-" << "-5" << 1 << "-5.00";
    QTest::newRow("blank, comma, slash, full-width") << "Size2" << "1 2,3/４" << "123" << 4 << "123.00";
    QTest::newRow("no number stays as typed") << "Size3" << "1.2.3" << "1.2.3" << 0 << "1.2.3";
    QTest::newRow("lone minus") << "Size4" << "-" << "-" << 0 << "-";
    QTest::newRow("count: no point") << "Kai1" << "1.5" << "15" << 1 << "15";
    QTest::newRow("count not formatted") << "Kai4" << "2" << "2" << 0 << "2";
    QTest::newRow("building count: any text") << "Tou1" << "abc" << "abc" << 0 << "abc";
    QTest::newRow("budget: text, not formatted") << "Kin1" << "1234" << "1234" << 0 << "1234";
}

void SiteSheetTest::numberFieldsFilterAndFormat()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, beeps);
    QFETCH(QString, left);
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    retype(sheet, field, typed);
    auto* box = sheet->findChild<QLineEdit*>(field);
    QCOMPARE(box->text(), kept);
    QCOMPARE(o.beeps, beeps);
    QCOMPARE(o.record().text(field), kept);
    QVERIFY(applyOf(sheet)->isEnabled());
    // leaving by a click into another field of the page: the focus goes there, no beep
    auto* other = sheet->findChild<QLineEdit*>(forms::findField(fields(), field)->page == 0 ? "Jdisp"
                                               : forms::findField(fields(), field)->page == 1 ? "Kubun" : "Bikou10");
    QTest::mouseClick(other, Qt::LeftButton);
    QCOMPARE(focusedControlName(), other->objectName());
    QCOMPARE(box->text(), left);
    QCOMPARE(o.record().text(field), left);
    QCOMPARE(o.beeps, beeps);

    // editing a formatted text removes its separators, one beep each; leaving formats again
    if (left.contains(',')) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        typeText(box, "5");
        QCOMPARE(box->text(), QString(left).remove(',') + "5");
        QCOMPARE(o.beeps, beeps + int(left.count(',')));
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(box->text(), forms::FormatNumberText(QString(left).remove(',') + "5", "#,###,##0.00"));
    }
}

void SiteSheetTest::totalsAndRatiosOnLeaving_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("left");
    // Each entry is label=caption=record text: the label shows the plain sum, and the record holds
    // it formatted.
    QTest::addColumn<QStringList>("shownAndKept"); // label=caption=record field
    QVariantMap sizes{{"Size5", "100"}, {"Size6", "50.5"}, {"Size7", ""}, {"Size8", ""}};
    // 100 + 50.5 gives 150.5, held as "150.50".
    QTest::newRow("site row 1") << sizes << "Size6" << QStringList{"Size17=150.5=150.50"};
    QTest::newRow("site row 2 empty") << QVariantMap{} << "Size11" << QStringList{"Size18=0=0.00"};
    // 1,234.56 + 0.44 = 1235, held as "1,235.00": the separators do not stop the sum.
    QTest::newRow("separators count") << QVariantMap{{"Size9", "1,234.56"}, {"Size12", "0.44"}} << "Size9"
                                      << QStringList{"Size18=1235=1,235.00"};
    QTest::newRow("no site area: ratio 0") << QVariantMap{{"Size17", ""}, {"Men1", "60"}} << "Men1"
                                           << QStringList{"Men3=60=60.00", "Par11=0.00=0.00"};
    // Par11 is Men3 as a percentage of Size17: 60 / 200 × 100 = 30.00. With an empty or negative
    // site area the ratio is 0.00.
    QTest::newRow("coverage") << QVariantMap{{"Size17", "200"}, {"Men1", "60"}} << "Men2"
                              << QStringList{"Men3=60=60.00", "Par11=30.00=30.00"};
    // Men6 = 1234.5 + 765.5 = 2000, and Par12 = 2000 / 1000 × 100 = 200.00.
    QTest::newRow("floor area") << QVariantMap{{"Size17", "1000"}, {"Men4", "1234.5"}, {"Men5", "765.5"}}
                                << "Men5"
                                << QStringList{"Men6=2000=2000", "Men19=2,000.00=2,000.00", "Par12=200.00=200.00"};
    QTest::newRow("negative site") << QVariantMap{{"Size17", "-100"}, {"Men4", "50"}} << "Men4"
                                   << QStringList{"Par12=0.00=0.00"};
    // A site area of 0.004 gives a ratio of 0.00, the same as no site area.
    QTest::newRow("site below half a hundredth") << QVariantMap{{"Size17", "0.004"}, {"Men1", "5"}} << "Men1"
                                                 << QStringList{"Par11=0.00=0.00"};
    QTest::newRow("a row of floor areas") << QVariantMap{{"Men7", "0.1"}, {"Men8", "0.2"}} << "Men8"
                                          << QStringList{"Men9=0.3=0.30"};
    // A half is rounded away from zero: 0.125 becomes 0.13.
    QTest::newRow("halves round away") << QVariantMap{{"Men1", "0.125"}} << "Men1"
                                       << QStringList{"Men3=0.13=0.13"};
    // Only the leading number counts: "1.2.3" counts as 1.2 and "-" adds nothing, so the sum is
    // 1.2.
    QTest::newRow("leading number") << QVariantMap{{"Men16", "1.2.3"}, {"Men17", "-"}} << "Men17"
                                    << QStringList{"Men18=1.2=1.20"};
}

void SiteSheetTest::totalsAndRatiosOnLeaving()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, left);
    QFETCH(QStringList, shownAndKept);
    Office o;
    // Every part and result column is blanked first, so only the values given in the row take part
    // in the sums.
    QVariantMap values{{"Size17", ""}, {"Size18", ""}};
    for (int n = 1; n <= 19; ++n)
        values.insert(QStringLiteral("Men%1").arg(n), "");
    for (int n = 5; n <= 12; ++n)
        values.insert(QStringLiteral("Size%1").arg(n), "");
    for (auto it = stored.begin(); it != stored.end(); ++it)
        values.insert(it.key(), it.value());
    o.setRow(o.a, values);
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    // opening computes nothing
    QCOMPARE(sheet->findChild<QLabel*>("Size17")->text(), values.value("Size17").toString());
    const QString page1 = forms::findField(fields(), left)->page == 0 ? "Jdisp" : "Kubun";
    leaveBy(sheet, left, page1);
    for (const QString& expected : shownAndKept) {
        const QStringList parts = expected.split('=');
        QCOMPARE(sheet->findChild<QLabel*>(parts[0])->text(), parts[1]);
        QCOMPARE(o.record().text(parts[0]), parts[2]);
    }
    QCOMPARE(o.beeps, 0);
    // The test asserts that a site total marks the sheet; for the other results it asserts nothing
    // about marking.
    if (left.startsWith("Size"))
        QVERIFY(applyOf(sheet)->isEnabled()); // a site total marks the sheet
    // Another field is edited so that 適用 saves. The row then holds the label's caption, not the
    // record's formatted text.
    retype(sheet, page1, QStringLiteral("変更"));
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    const QStringList first = shownAndKept.first().split('=');
    QCOMPARE(o.row(o.a).text(first[0]), first[1]); // the save writes the captions
}

void SiteSheetTest::anotherWindowTakesNoEditFromAField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("changed");   // the control that leaving changes
    QTest::addColumn<QString>("afterward"); // what it shows then
    // A row gives a field, its stored text, the control that leaving changes and what it shows
    // afterward: an empty Size5 gives a total of "0", and "1234.5" in Men1 is formatted
    // "1,234.50".
    QTest::newRow("a site area: its total") << "Size5" << "" << "Size17" << "0";
    QTest::newRow("a number stored as typed: its format") << "Men1" << "1234.5" << "Men1" << "1,234.50";
}

// The focus in a field, nothing typed: the user clicks into another window of the program
// and back, twice, then closes the sheet with OK. The field is left as ever when its window
// loses the activation (its format, the total made from it), but that is no edit: nothing
// is asked and nothing written. Left for another field, it marks the sheet as before.
void SiteSheetTest::anotherWindowTakesNoEditFromAField()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, changed);
    QFETCH(QString, afterward);
    Office o;
    // The site total and Size5 are blanked, so leaving Size5 gives a total of "0". The row is read
    // before opening so that, at the end, every column can be compared with it.
    o.setRow(o.a, {{"Size17", ""}, {"Size5", ""}, {field, stored}});
    const db::Row before = o.row(o.a);
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    showPageOf(sheet, field);
    QWidget* box = sheet->findChild<QWidget*>(field);
    box->setFocus(Qt::MouseFocusReason);
    // A second top-level window takes the activation away from the sheet, twice.
    QWidget mainWindow;
    mainWindow.show();
    auto activate = [](QWidget* w) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        return QTest::qWaitForWindowActive(w);
    };
    for (int round = 0; round < 2; ++round) {
        QVERIFY(activate(&mainWindow));
        QVERIFY(activate(sheet));
        // The focus comes back to the field only after the activation is handled, so the test
        // waits for it.
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QCOMPARE(shown(sheet, *forms::findField(fields(), changed)).toString(), afterward);
        // The field was reformatted or its total computed, yet the sheet is not marked, so OK
        // closes without a question and writes nothing.
        QVERIFY(!applyOf(sheet)->isEnabled());
    }
    QTest::mouseClick(sheet->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    QVERIFY(rowsheet::isClosed(sheet));
    QCOMPARE(Prompt::asked().size(), 0);
    for (const QString& column : before.columns())
        QCOMPARE(o.row(o.a).value(column), before.value(column));

    // the same field left for another one marks the sheet, as documented
    sheet = openSheet(o.app.ctx());
    // Leaving the same field for a field of its own page does mark the sheet.
    leaveBy(sheet, field, field == "Size5" ? "Size6" : "Men2");
    QCOMPARE(shown(sheet, *forms::findField(fields(), changed)).toString(), afterward);
    QVERIFY(applyOf(sheet)->isEnabled());
}

void SiteSheetTest::ratioWaitsForItsOwnInputs()
{
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    retype(sheet, "Size5", "200");
    // Leaving Size5 makes Size17 200; leaving Men1 then makes Men3 60 and Par11 30.00.
    retype(sheet, "Men1", "60"); // leaves Size5: Size17 200
    retype(sheet, "Men2", "");   // leaves Men1: Par11 30.00
    auto* par11 = sheet->findChild<QLabel*>("Par11");
    QCOMPARE(par11->text(), QStringLiteral("30.00"));
    retype(sheet, "Size5", "400");
    retype(sheet, "Size6", "");
    QCOMPARE(sheet->findChild<QLabel*>("Size17")->text(), QStringLiteral("400"));
    // Leaving Size5 again makes Size17 400, but Par11 is recomputed only when Men1 is left.
    QCOMPARE(par11->text(), QStringLiteral("30.00")); // as it was
    retype(sheet, "Men1", "60");
    retype(sheet, "Kubun", "");
    // Leaving Men1 then gives 60 / 400 × 100 = 15.00.
    QCOMPARE(par11->text(), QStringLiteral("15.00"));
}

void SiteSheetTest::twoCopiesComposeTheResults_data()
{
    QTest::addColumn<QVariantMap>("before"); // stored when the sheet opens
    QTest::addColumn<QStringList>("typed");  // field=text, each left in turn
    QTest::addColumn<QVariantMap>("theirs"); // another copy's save before 適用
    QTest::addColumn<QVariantMap>("after");  // stored, shown and held once applied
    QTest::addColumn<QString>("told");       // the one warning's current content, if any
    const QVariantMap site{{"Size5", "100"}, {"Size6", "50"}, {"Size17", "150"}};
    // Mine is Size6 = 60; theirs is Size5 = 200. The total saved is 200 + 60 = 260, not their 250
    // or my 160.
    QTest::newRow("their site area, mine: the total adds up both")
        << site << QStringList{"Size6=60"} << QVariantMap{{"Size5", "200.00"}, {"Size17", "250"}}
        << QVariantMap{{"Size5", "200.00"}, {"Size6", "60.00"}, {"Size17", "260"}} << QString();
    // The parts end as 200 + 100 = 300, so Par11 = 60 / 300 × 100 = 20.00, not their 25.00.
    QTest::newRow("the ratio divides the site area as it ends up")
        << QVariantMap{{"Size5", "100"}, {"Size17", "100"}, {"Men1", "50"}, {"Men3", "50"}, {"Par11", "50.00"}}
        << QStringList{"Size6=100", "Men1=60"}
        << QVariantMap{{"Size5", "200.00"}, {"Size17", "200"}, {"Par11", "25.00"}}
        << QVariantMap{{"Size17", "300"}, {"Men3", "60"}, {"Par11", "20.00"}} << QString();
    // Men6 = my 300 + their 100 = 400, and Par12 = 400 / 1000 × 100 = 40.00.
    QTest::newRow("their floor area, mine: total, area and ratio")
        << QVariantMap{{"Size17", "1000"}, {"Men4", "100"}, {"Men5", "50"}, {"Men6", "150"},
                       {"Men19", "150.00"}, {"Par12", "15.00"}}
        << QStringList{"Men4=300"}
        << QVariantMap{{"Men5", "100.00"}, {"Men6", "200"}, {"Men19", "200.00"}, {"Par12", "20.00"}}
        << QVariantMap{{"Men6", "400"}, {"Men19", "400.00"}, {"Par12", "40.00"}} << QString();
    QTest::newRow("a floor row")
        << QVariantMap{{"Men7", "1"}, {"Men8", "2"}, {"Men9", "3"}} << QStringList{"Men7=10"}
        << QVariantMap{{"Men8", "5.00"}, {"Men9", "6"}} << QVariantMap{{"Men9", "15"}} << QString();
    // Their 90 + my 60 gives back the 150 that was read, so the stored 150 is shown unchanged.
    QTest::newRow("the total ends as read: shown as stored")
        << site << QStringList{"Size6=60"} << QVariantMap{{"Size5", "90.00"}, {"Size6", "60.00"}, {"Size17", "150"}}
        << QVariantMap{{"Size5", "90.00"}, {"Size6", "60.00"}, {"Size17", "150"}} << QString();
    // Both copies changed Size6. Theirs, 70.00, stays, and the one warning ends with 「70.00」.
    QTest::newRow("the same part: theirs stays, only the part is told")
        << site << QStringList{"Size6=60"} << QVariantMap{{"Size6", "70.00"}, {"Size17", "170"}}
        << QVariantMap{{"Size6", "70.00"}, {"Size17", "170"}} << QStringLiteral("70.00");
    QTest::newRow("nothing recomputed: their total shown")
        << site << QStringList{"Tiban=変更"} << QVariantMap{{"Size5", "200.00"}, {"Size17", "250"}}
        << QVariantMap{{"Size5", "200.00"}, {"Size17", "250"}} << QString();
}

// Two copies on one office folder: the user types and leaves the parts, another copy saves
// the row meanwhile, then 適用. The totals and ratios are the row's own, never named in a
// warning; the sheet then shows them as stored and the project in memory holds the same.
void SiteSheetTest::twoCopiesComposeTheResults()
{
    QFETCH(QVariantMap, before);
    QFETCH(QStringList, typed);
    QFETCH(QVariantMap, theirs);
    QFETCH(QVariantMap, after);
    QFETCH(QString, told);
    Office o;
    QVariantMap values;
    // Every part and result column is blanked except Size13 to Size16, the zoning names, so only
    // the row's given values feed the results.
    for (int n = 1; n <= 19; ++n)
        values.insert(QStringLiteral("Men%1").arg(n), "");
    for (int n = 5; n <= 18; ++n)
        if (n < 13 || n > 16)
            values.insert(QStringLiteral("Size%1").arg(n), "");
    values.insert("Par11", "");
    values.insert("Par12", "");
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        values.insert(it.key(), it.value());
    o.setRow(o.a, values);
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    for (const QString& entry : typed)
        retype(sheet, entry.section('=', 0, 0), entry.section('=', 1));
    // A field on the page is retyped, which leaves the last typed part, so its results are
    // computed before the other copy writes.
    retype(sheet, forms::findField(fields(), typed.last().section('=', 0, 0))->page == 0 ? "Jdisp" : "Kubun",
           QStringLiteral("変更")); // leaves the last part
    QStringList sets;
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
        sets << QStringLiteral("\"%1\" = ?").arg(it.key());
    // The other copy's write goes straight to the database, after the sheet has read the row and
    // before 適用.
    db::Database("kakunin").exec("UPDATE SHIKICHI SET " + sets.join(", ") + " WHERE B_ID = ?",
                                 QVariantList(theirs.values()) << o.a);
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);

    const db::Row stored = o.row(o.a);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QCOMPARE(stored.text(it.key()), it.value().toString());
    QCOMPARE(Prompt::asked().size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QVERIFY2(Prompt::last().text.endsWith(QStringLiteral("「%1」").arg(told)), qPrintable(Prompt::last().text));
    // every result as stored: the label's caption and the project in memory
    for (const QString& column : {"Size17", "Size18", "Men3", "Men6", "Men9", "Men12", "Men15", "Men18", "Men19",
                                  "Par11", "Par12"}) {
        QCOMPARE(sheet->findChild<QLabel*>(column)->text(), stored.text(column));
        QCOMPARE(o.record().text(column), stored.text(column));
    }
    QVERIFY(!applyOf(sheet)->isEnabled());

    // 出力 from the project in memory prints the same
    QFile::copy(fixture::shippedTemplate(), o.app.path(QStringLiteral("確認申請.xlsx")));
    SetWorkbookOpener([](const QString&, QString*) { return true; });
    OutputApplication(o.app.ctx(), 0);
    SetWorkbookOpener({});
    QVERIFY2(Prompt::asked().size() == (told.isEmpty() ? 0 : 1), qPrintable(Prompt::last().text));
    const auto book = xlsx::Workbook::open(o.app.ctx().excel.OutputBookPath);
    QVERIFY(book);
    for (const auto& [cell, column] : {std::pair{"E105", "Size17"}, {"K124", "Men3"}, {"G125", "Par11"},
                                       {"K128", "Men6"}, {"K129", "Men9"}, {"G133", "Men19"}, {"G134", "Par12"}})
        QCOMPARE(fixture::textIn(*book, cell), stored.text(column));
}

void SiteSheetTest::useCategoryPickSetsTheCode()
{
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    // A typed code selects nothing in the list; the list's text stays as it was.
    retype(sheet, "Kubun", "12345");
    auto* disp = sheet->findChild<QComboBox*>("KubunDisp");
    const QString before = disp->currentText();
    QCOMPARE(disp->currentText(), before); // a typed code selects nothing
    disp->setFocus();
    // Down picks the next entry, which sets Kubun to that entry's code in both the box and the
    // record.
    QTest::keyClick(disp, Qt::Key_Down);
    const int picked = disp->currentIndex();
    QVERIFY(picked >= 0);
    const QString code = sheet->useCategories().code(picked);
    QVERIFY(!code.isEmpty());
    QCOMPARE(sheet->findChild<QLineEdit*>("Kubun")->text(), code);
    QCOMPARE(o.record().text("Kubun"), code);
    QCOMPARE(o.record().text("KubunDisp"), sheet->useCategories().name(picked));
    QVERIFY(applyOf(sheet)->isEnabled());

    // an entry's name typed into the list's box and left is no pick: the code stays
    retype(sheet, "Kubun", "99999");
    disp->setFocus();
    disp->lineEdit()->selectAll();
    // A name typed into the list's box and then left is no pick: KubunDisp takes the text, but
    // Kubun keeps 99999.
    typeText(disp->lineEdit(), QStringLiteral("共同住宅"));
    QTest::mouseClick(sheet->findChild<QLineEdit*>("Men1"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), sheet->findChild<QLineEdit*>("Men1"));
    QCOMPARE(sheet->findChild<QLineEdit*>("Kubun")->text(), QStringLiteral("99999"));
    QCOMPARE(o.record().text("Kubun"), QStringLiteral("99999"));
    QCOMPARE(o.record().text("KubunDisp"), QStringLiteral("共同住宅"));
    // and the same name chosen in the opened list is
    disp->setFocus();
    disp->showPopup();
    const QModelIndex entry = disp->view()->model()->index(disp->findText(QStringLiteral("共同住宅")), 0);
    disp->view()->setCurrentIndex(entry);
    // Picking the same name in the opened list sets its code, 08030.
    QTest::keyClick(disp->view(), Qt::Key_Return);
    QCOMPARE(sheet->findChild<QLineEdit*>("Kubun")->text(), QStringLiteral("08030"));
    QCOMPARE(o.record().text("Kubun"), QStringLiteral("08030"));
}

void SiteSheetTest::checkBoxRules_data()
{
    QTest::addColumn<QStringList>("ticked");  // before the click
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QStringList>("after");   // ticked afterwards, of the boxes of the rule
    QTest::addColumn<QStringList>("greyed");
    const QStringList none;
    // A row gives the boxes ticked before the click, the box clicked, and the boxes ticked and
    // greyed afterward. Tosi5 or Tosi6 clears the others; a sub-box replaces the one ticked
    // before; Tosi3 ticked after Tosi5 ticks Tosi1 again. 無 (Umu2) clears and greys Kubun10 to
    // Kubun12, and 新築 (shubetu1) greys shubetu2 to shubetu7.
    QTest::newRow("Tosi1 alone ticks Tosi2") << none << "Tosi1" << QStringList{"Tosi1", "Tosi2"} << none;
    QTest::newRow("another sub-box") << QStringList{"Tosi1", "Tosi2"} << "Tosi4"
                                     << QStringList{"Tosi1", "Tosi4"} << none;
    QTest::newRow("Tosi5 clears the rest") << QStringList{"Tosi1", "Tosi2"} << "Tosi5" << QStringList{"Tosi5"} << none;
    QTest::newRow("Tosi3 after Tosi5") << QStringList{"Tosi5"} << "Tosi3" << QStringList{"Tosi1", "Tosi3"} << none;
    QTest::newRow("Tosi1 unticked") << QStringList{"Tosi1", "Tosi3"} << "Tosi1" << none << none;
    QTest::newRow("the only sub-box unticked") << QStringList{"Tosi1", "Tosi2"} << "Tosi2"
                                               << QStringList{"Tosi1"} << none;
    QTest::newRow("Tosi6 clears the rest") << QStringList{"Tosi1", "Tosi4"} << "Tosi6" << QStringList{"Tosi6"} << none;
    const QStringList three{"Kubun10", "Kubun11", "Kubun12"};
    QTest::newRow("無 clears and greys") << QStringList{"Umu1", "Kubun11"} << "Umu2" << QStringList{"Umu2"} << three;
    QTest::newRow("有 enables") << QStringList{"Umu2"} << "Umu1" << QStringList{"Umu1"} << none;
    QTest::newRow("無 unticked: still grey") << QStringList{"Umu2"} << "Umu2" << none << three;
    const QStringList works{"shubetu2", "shubetu3", "shubetu4", "shubetu5", "shubetu6", "shubetu7"};
    QTest::newRow("新築 clears and greys") << QStringList{"shubetu2", "shubetu7"} << "shubetu1"
                                          << QStringList{"Shubetu1"} << works;
    QTest::newRow("新築 unticked enables") << QStringList{"Shubetu1"} << "shubetu1" << none << none;
}

void SiteSheetTest::checkBoxRules()
{
    QFETCH(QStringList, ticked);
    QFETCH(QString, clicked);
    QFETCH(QStringList, after);
    QFETCH(QStringList, greyed);
    Office o;
    QVariantMap values;
    QStringList boxes;
    // Bou1 to Bou3 are outside these rules, so they are neither set nor checked. Every other check
    // box is stored ticked or not as the row asks.
    for (const forms::Field& f : fields())
        if (isCheck(f) && f.column != "Bou1" && f.column != "Bou2" && f.column != "Bou3") {
            boxes << f.column;
            values.insert(f.column, ticked.contains(f.column) ? 1 : 0);
        }
    values.insert("Kubun12", ticked.contains("Kubun12") ? "1" : "0");
    o.setRow(o.a, values);
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    // The table knows the column Shubetu1, not the widget name shubetu1, so the page is looked up
    // by the column.
    showPageOf(sheet, clicked == "shubetu1" ? "Shubetu1" : clicked);
    QTest::mouseClick(sheet->findChild<QCheckBox*>(clicked), Qt::LeftButton);
    QStringList nowTicked, nowGrey;
    for (const QString& b : boxes) {
        auto* box = sheet->findChild<QCheckBox*>(b == "Shubetu1" ? "shubetu1" : b);
        if (box->isChecked())
            nowTicked << b;
        if (!box->isEnabled())
            nowGrey << b;
        // every box a rule changed reached the record
        QCOMPARE(o.record().get(b).toInt(), box->isChecked() ? 1 : 0);
    }
    QCOMPARE(nowTicked, after);
    QCOMPARE(nowGrey, greyed);
    QVERIFY(applyOf(sheet)->isEnabled());
}

void SiteSheetTest::rulesRunOnTheStoredRow()
{
    Office o;
    // A stored row that breaks the rules: Tosi1 and Tosi6 both ticked, 無 with Kubun10 ticked, and
    // 新築 with shubetu3 ticked.
    o.setRow(o.a, {{"Tosi1", 1}, {"Tosi6", 1}, {"Tosi2", 0}, {"Tosi3", 0}, {"Tosi4", 0}, {"Tosi5", 0},
                   {"Umu1", 0}, {"Umu2", 1}, {"Kubun10", 1}, {"Shubetu1", 1}, {"shubetu3", 1}});
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    auto box = [&](const char* name) { return sheet->findChild<QCheckBox*>(name); };
    // On opening, Tosi6 wins and Tosi1 is unticked.
    QVERIFY(!box("Tosi1")->isChecked());
    QVERIFY(box("Tosi6")->isChecked());
    // 無 stored: the three exemptions greyed, each with its stored value
    QVERIFY(!box("Kubun10")->isEnabled());
    // The greyed exemption keeps its stored tick.
    QVERIFY(box("Kubun10")->isChecked());
    // 新築 stored: the other work types greyed as soon as the sheet opens
    QVERIFY(!box("shubetu2")->isEnabled());
    QVERIFY(!box("shubetu7")->isEnabled());
    // Applying the rules on opening does not mark the sheet.
    QVERIFY(!applyOf(sheet)->isEnabled());
}

void SiteSheetTest::combosMirrorAndMark()
{
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    // Text typed into an editable combo box reaches the record and marks the sheet.
    retype(sheet, "Size14", QStringLiteral("第一種住居地域"));
    QCOMPARE(o.record().text("Size14"), QStringLiteral("第一種住居地域"));
    QVERIFY(applyOf(sheet)->isEnabled());
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QVERIFY(!applyOf(sheet)->isEnabled());
    auto* size16 = sheet->findChild<QComboBox*>("Size16");
    size16->setFocus();
    // After a save, Down changes Size16 to the next entry of its list, which again marks the
    // sheet.
    QTest::keyClick(size16, Qt::Key_Down);
    QVERIFY(!size16->currentText().isEmpty());
    QCOMPARE(o.record().text("Size16"), size16->currentText());
    QVERIFY(applyOf(sheet)->isEnabled());
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QCOMPARE(o.row(o.a).text("Size14"), QStringLiteral("第一種住居地域"));
    QCOMPARE(o.row(o.a).text("Size16"), size16->currentText());
}

void SiteSheetTest::enterChains_data()
{
    QTest::addColumn<QStringList>("chain");
    // At the last field of the 敷地 and 建築物 pages, Enter keeps the focus, so those chains end by
    // repeating the last name. On 高さ等, Enter goes on from Zou2 to Kyoka10 and Day1.
    QTest::newRow("敷地") << QStringList{"Tiban", "Jdisp", "Sonota1", "Size1", "Size2", "Size4", "Size3", "Size5",
                                        "Size6", "Size7", "Size8", "Size9", "Size10", "Size11", "Size12", "Size13",
                                        "Size14", "Size15", "Size16", "Par1", "Par2", "Par3", "Par4", "Par5",
                                        "Par6", "Par7", "Par8", "Par9", "Par10", "Par10"};
    QTest::newRow("建築物") << QStringList{"Kubun", "KubunDisp", "Youto", "Men1", "Men2", "Men4", "Men5", "Men7",
                                          "Men8", "Men10", "Men11", "Men13", "Men14", "Men16", "Men17", "Tou1",
                                          "Tou2", "Kin1", "Kin1"};
    QTest::newRow("高さ等") << QStringList{"Taka1", "Kai1", "Kai3", "Zou1", "Taka2", "Kai2", "Kai4", "Zou2",
                                          "Kyoka10", "Day1"};
}

void SiteSheetTest::enterChains()
{
    QFETCH(QStringList, chain);
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    showPageOf(sheet, chain.first());
    sheet->findChild<QWidget*>(chain.first())->setFocus();
    QStringList visited{focusedControlName()};
    for (int i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited << focusedControlName();
    }
    QCOMPARE(visited, chain);
}

void SiteSheetTest::pageSwitchFocusesTheFirstField()
{
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    // At opening, the focus is on neither Kubun nor Taka1.
    const QString atOpening = focusedControlName();
    QVERIFY(atOpening != "Kubun" && atOpening != "Taka1");
    const QStringList first{"Tiban", "Kubun", "Taka1"};
    // The pages are switched in the order 2, 1, 0. Page 0 is current at opening, so each switch is
    // a real change and each lands on the page's first field.
    for (int page : {2, 1, 0}) {
        tabsOf(sheet)->tabBar()->setCurrentIndex(page);
        QCOMPARE(focusedControlName(), first[page]);
    }
    QVERIFY(!applyOf(sheet)->isEnabled());
}

void SiteSheetTest::constructionPeriodText_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("period");
    const auto d = [](int y, int m, int day) { return QDate(y, m, day); };
    // Months are counted first, then days: 2005/4/1 to 6/27 is 2 months to 6/1, then 26 days.
    QTest::newRow("months and days") << d(2005, 4, 1) << d(2005, 6, 27) << "2ヶ月26日";
    QTest::newRow("days") << d(2005, 10, 6) << d(2005, 10, 20) << "14日";
    QTest::newRow("same day") << d(2005, 10, 6) << d(2005, 10, 6) << "";
    // When the day part is short, a month is taken back and the days of the month before the end
    // month are added: 28 (February 2006) − 15 + 10 = 23.
    QTest::newRow("borrow February") << d(2005, 1, 15) << d(2006, 3, 10) << "1年1ヶ月23日";
    QTest::newRow("borrow March") << d(2005, 3, 31) << d(2005, 4, 30) << "30日";
    QTest::newRow("borrow December") << d(2005, 12, 25) << d(2006, 1, 10) << "16日";
    // 31 (January 2005) − 29 + 28 gives 30 days, after 11 months.
    QTest::newRow("leap day") << d(2004, 2, 29) << d(2005, 2, 28) << "11ヶ月30日";
    QTest::newRow("a year") << d(2005, 1, 1) << d(2006, 1, 1) << "1年";
    QTest::newRow("years") << d(2005, 6, 10) << d(2007, 8, 9) << "2年1ヶ月30日";
    // 28 (February) − 29 + 1 = 0, so only "1ヶ月" is shown. From 1/31 the same sum gives −2, and the
    // negative day part is left out.
    QTest::newRow("day part 0") << d(2005, 1, 29) << d(2005, 3, 1) << "1ヶ月";
    QTest::newRow("day part negative") << d(2005, 1, 31) << d(2005, 3, 1) << "1ヶ月";
}

void SiteSheetTest::constructionPeriodText()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, period);
    QCOMPARE(ConstructionPeriodText(start, end), period);
}

void SiteSheetTest::periodButton_data()
{
    QTest::addColumn<QString>("day1");
    QTest::addColumn<QString>("day2");
    QTest::addColumn<QString>("period"); // "" with a warning
    QTest::addColumn<QString>("focus");  // after the warning; "" unchanged
    QTest::newRow("empty, empty") << "" << "" << "" << "";
    QTest::newRow("empty, date") << "" << "2005/06/27" << "" << "";
    QTest::newRow("empty, other") << "" << "来年" << "" << "Day2";
    QTest::newRow("date, empty") << "2005/04/01" << "" << "" << "Day1";
    QTest::newRow("start later") << "2005/07/01" << "2005/06/27" << "" << "Day1";
    QTest::newRow("date, date") << "2005/04/01" << "2005/06/27" << "2ヶ月26日" << "";
    QTest::newRow("date, other") << "2005/04/01" << "2005/02/30" << "" << "Day1";
    QTest::newRow("other, empty") << "四月" << "" << "" << "Day1";
    QTest::newRow("other, date") << "2005" << "2005/06/27" << "" << "Day1";
    QTest::newRow("other, other") << "四月" << "六月" << "" << "Day2";
    // 9/1 comes before 10/1 only when they are compared as dates, so this row gives 1 month rather
    // than a warning.
    QTest::newRow("not zero-padded: compared as dates") << "2005/9/1" << "2005/10/1" << "1ヶ月" << "";
    // Full-width digits and slashes are read as a date.
    QTest::newRow("full-width") << "２００５／０４／０１" << "2005/06/27" << "2ヶ月26日" << "";
}

void SiteSheetTest::periodButton()
{
    QFETCH(QString, day1);
    QFETCH(QString, day2);
    QFETCH(QString, period);
    QFETCH(QString, focus);
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    retype(sheet, "Day1", day1);
    retype(sheet, "Day2", day2);
    retype(sheet, "KoujiKikan", QStringLiteral("前の期間"));
    // Prompts from earlier steps are counted first, so only the button's own warning is checked.
    // KoujiKikan is filled beforehand, so a failed computation can be seen to leave it unchanged.
    const int asked = Prompt::asked().size();
    QTest::mouseClick(sheet->findChild<QPushButton*>("KeisanBtn"), Qt::LeftButton);
    auto* kikan = sheet->findChild<QLineEdit*>("KoujiKikan");
    if (!period.isEmpty()) {
        QCOMPARE(Prompt::asked().size(), asked);
        QCOMPARE(kikan->text(), period);
        QCOMPARE(o.record().text("KoujiKikan"), period);
    } else {
        QCOMPARE(Prompt::asked().size(), asked + 1);
        QCOMPARE(Prompt::last().text, QStringLiteral("日付が正確に入力されてません。　確認してください。"));
        QCOMPARE(Prompt::last().title, QStringLiteral("警告"));
        QCOMPARE(Prompt::last().style, msg::OkOnly);
        QCOMPARE(kikan->text(), QStringLiteral("前の期間"));
        // After the warning, the focus goes to the date field named in the row. Where the row
        // names none, it stays on the button.
        QCOMPARE(focusedControlName(), focus.isEmpty() ? QStringLiteral("KeisanBtn") : focus);
    }
    // the dates stay as typed
    QCOMPARE(sheet->findChild<QLineEdit*>("Day1")->text(), day1);
}

QTEST_MAIN(SiteSheetTest)
#include "tst_sitesheet.moc"
