// The site sheet: its pages and fields, the lookup lists, the row shown as stored, every
// edit copied into the project record at once, 適用 into the project the sheet was opened
// for, the ordinals of the specified processes, Enter through the dates, and closing.
#include "mainwindow/mainwindowfixture.h"

#include "forms/inputfilters.h"
#include "forms/recordbinder.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "sheets/site/p_shikichiform.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

using forms::Kind;

const forms::FieldTable& fields()
{
    return P_ShikichiForm::fields();
}

bool isCheck(const forms::Field& f)
{
    return f.kind == Kind::Check;
}

// A distinct stored value per column: texts name their column, check boxes alternate.
QVariant storedValue(const forms::Field& f, int index)
{
    if (isCheck(f))
        return index % 2;
    static const QHash<QString, QString> special{
        {"Men1", "1234.5"},          // a number as typed, not formatted
        {"Size17", "1,234.50"},      // a stored total
        {"Dai1", "1a"},              // an ordinal holding a letter
        {"Size13", QStringLiteral("特定用途制限地域（旧）")}, // in no list
        {"Kubun", "99999"},
        {"KubunDisp", QStringLiteral("一戸建ての住宅")}, // its code is 08010, not the stored one
    };
    return special.value(f.column, f.column + QStringLiteral("の値"));
}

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
    explicit Office(bool withRow = true)
    {
        a = fixture::addProject(1, QStringLiteral("山田邸新築工事"));
        b = fixture::addProject(1, QStringLiteral("佐藤ビル改修"));
        if (withRow) {
            QVariantMap values;
            for (int i = 0; i < fields().size(); ++i)
                values.insert(fields()[i].column, storedValue(fields()[i], i));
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
        Prompt::reset(); // the main window's word on a missing row
        SetFilterBeepHook([this] { ++beeps; });
    }
    ~Office() { SetFilterBeepHook({}); }
    db::Row row(qint64 key) const
    {
        return *db::Database("kakunin").selectOne("SELECT * FROM SHIKICHI WHERE B_ID = ?", {key});
    }
    db::Record& record() { return app.ctx().project.record.ShikichiRecord; }
};

QPointer<P_ShikichiForm> openSheet(AppContext& ctx)
{
    QPointer<P_ShikichiForm> sheet = WindowRegistry::show<P_ShikichiForm>(ctx);
    QApplication::setActiveWindow(sheet);
    if (!QTest::qWaitForWindowActive(sheet))
        qWarning("the sheet did not become active");
    return sheet;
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

QString nameOfFocus()
{
    QWidget* f = QApplication::focusWidget();
    while (f && f->objectName().isEmpty()) // a combo's edit part
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

void showPageOf(QWidget* sheet, const QString& name)
{
    tabsOf(sheet)->setCurrentIndex(forms::findField(fields(), name)->page);
}

// Replaces a field's text as a user does: select everything, then type.
void retype(QWidget* sheet, const QString& name, const QString& text)
{
    showPageOf(sheet, name);
    QWidget* w = sheet->findChild<QWidget*>(name);
    w->setFocus();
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
};

void SiteSheetTest::windowAsDocumented()
{
    Office o;
    QPointer<P_ShikichiForm> sheet = openSheet(o.app.ctx());
    QCOMPARE(sheet->windowTitle(), QStringLiteral("建築物及びその敷地に関する事項"));
    QCOMPARE(sheet->size(), QSize(657, 604)); // 9855 x 9060 twips, fixed
    QCOMPARE(sheet->minimumSize(), sheet->maximumSize());
    QTabWidget* tabs = tabsOf(sheet);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("敷地"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("建築物"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("高さ等"));

    // every data column of SHIKICHI, in its order, has one field
    QStringList columns = db::table("kakunin", "SHIKICHI").columnNames();
    columns.removeAll("ID");
    columns.removeAll("B_ID");
    QCOMPARE(forms::columnsOf(fields()), columns);
    QCOMPARE(columns.size(), 102);

    const QStringList combos{"Size13", "Size14", "Size15", "Size16", "KubunDisp", "Youto", "Zou1", "Zou2"};
    const QStringList results{"Size17", "Size18", "Men3", "Men6", "Men9", "Men12", "Men15", "Men18",
                              "Men19", "Par11", "Par12"};
    int checks = 0;
    for (const forms::Field& f : fields()) {
        QWidget* w = sheet->findChild<QWidget*>(f.objectName());
        QVERIFY2(w, qPrintable(f.objectName()));
        QWidget* page = w;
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
    QCOMPARE(checks, 21);
    QCOMPARE(tabs->indexOf(sheet->findChild<QWidget*>("Tiban")->parentWidget()->parentWidget()), 0);
    QCOMPARE(tabs->indexOf(sheet->findChild<QWidget*>("shubetu1")->parentWidget()->parentWidget()), 1);
    QCOMPARE(tabs->indexOf(sheet->findChild<QWidget*>("Bikou10")->parentWidget()->parentWidget()), 2);
    // the column Shubetu1 is edited by the box named shubetu1
    QVERIFY(sheet->findChild<QCheckBox*>("shubetu1"));
    QCOMPARE(sheet->binder()->widget("Shubetu1"), sheet->findChild<QWidget*>("shubetu1"));

    // look: alignment and input method
    auto* men1 = sheet->findChild<QLineEdit*>("Men1");
    QVERIFY(men1->alignment() & Qt::AlignRight);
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
    QVERIFY(applyOf(sheet)->x() > sheet->findChild<QPushButton*>("OKBtn")->x());

    // Tab: the table's order but for the rear road width and the heights frame; the buttons last
    auto tabsFrom = [&](const char* start, int count) {
        showPageOf(sheet, start);
        sheet->findChild<QWidget*>(start)->setFocus();
        QStringList visited;
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << nameOfFocus();
        }
        return visited;
    };
    QCOMPARE(tabsFrom("Sonota1", 5), (QStringList{"Size1", "Size2", "Size4", "Size3", "Size5"}));
    QCOMPARE(tabsFrom("Par8", 2), (QStringList{"Par9", "Par10"}));
    QCOMPARE(tabsFrom("Men2", 2), (QStringList{"Men4", "Men5"})); // past the result boxes
    QCOMPARE(tabsFrom("Taka1", 8),
             (QStringList{"Kai1", "Kai3", "Zou1", "Taka2", "Kai2", "Kai4", "Zou2", "Umu1"}));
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
    QHash<QString, QVariant> edited;
    for (int i = 0; i < fields().size(); ++i) {
        const forms::Field& f = fields()[i];
        QVariant value;
        if (isCheck(f)) {
            showPageOf(sheet, f.column);
            QTest::mouseClick(sheet->findChild<QCheckBox*>(f.objectName()), Qt::LeftButton);
            value = 1 - storedValue(f, i).toInt();
        } else if (f.kind == Kind::Label) {
            value = QStringLiteral("%1").arg(1000.25 + i, 0, 'f', 2); // as a computation shows it
            sheet->binder()->setValue(f.column, value);
        } else {
            value = f.column == "Dai1" || f.column == "Dai2" || f.column == "Dai3"
                ? QString::number(i) : f.column + QStringLiteral("を変更");
            retype(sheet, f.objectName(), value.toString());
        }
        QVERIFY2(shown(sheet, f) == value, qPrintable(f.column));
        // at once in the project record, and the sheet is marked
        QCOMPARE(o.record().get(f.column).toString(), value.toString());
        QVERIFY2(applyOf(sheet)->isEnabled(), qPrintable(f.column));
        edited.insert(f.column, value);
    }
    QCOMPARE(o.record().text("Kubun12"), edited.value("Kubun12").toString()); // "0" or "1"

    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QVERIFY(!applyOf(sheet)->isEnabled());
    const db::Row row = o.row(o.a);
    for (const forms::Field& f : fields())
        QCOMPARE(row.value(f.column).toString(), edited.value(f.column).toString());
    QCOMPARE(o.row(o.b).text("Tiban"), QString()); // the other project is untouched
}

void SiteSheetTest::savesWhatDiffersFromTheStoredRow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("action"); // "type <text>", "click", "none"
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<bool>("written");
    QTest::newRow("ticked box stored 1") << "Bou2" << QVariant(1) << "none" << QVariant(1) << false;
    QTest::newRow("unticked") << "Bou2" << QVariant(1) << "click" << QVariant(0) << true;
    QTest::newRow("ticked") << "Kubun12" << QVariant(0) << "click" << QVariant(1) << true;
    QTest::newRow("trailing blank") << "Tiban" << QVariant(QStringLiteral("一丁目1番")) << QStringLiteral("type 一丁目1番 ")
                                    << QVariant(QStringLiteral("一丁目1番 ")) << true;
    QTest::newRow("full-width against half-width") << "Size1" << QVariant("12") << QStringLiteral("type １２")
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
    kakunin.exec(QStringLiteral("UPDATE SHIKICHI SET \"%1\" = ? WHERE B_ID = ?").arg(field), {stored, o.a});
    LoadProjectRecord(o.app.ctx().project, o.a);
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
    QCOMPARE(sheet->useCategories().size(), 73);
    QCOMPARE(comboEntries(sheet, "KubunDisp"), sheet->useCategories().names());
    QCOMPARE(comboEntries(sheet, "KubunDisp").first(), QStringLiteral("一戸建ての住宅"));
    QCOMPARE(sheet->useCategories().code(0), QStringLiteral("08010"));
    QCOMPARE(sheet->useCategories().code(72), QStringLiteral("08990"));
    QCOMPARE(sheet->useCategories().code(73), QString());
    const QStringList zoning = listRows("YoutoTiiki", "Y_NAME");
    QVERIFY(zoning.size() > 10);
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
        db::Database::ensureAllSchemas(); // the next start keeps the stored table
    } else if (state == "unreadable") {
        masterdata.exec("DROP TABLE Kouzou");
    } else {
        const QString path = masterdata.path();
        db::Database::closeAll();
        writeFile(path, QByteArray("no database here").repeated(100));
    }
    QPointer<P_ShikichiForm> sheet = openSheet(o->app.ctx());
    if (state == "older") {
        QCOMPARE(comboEntries(sheet, "KubunDisp"), (QStringList{QStringLiteral("事務所"), QStringLiteral("事務所"), QString()}));
        QCOMPARE(sheet->useCategories().codes(), (QStringList{"01", "", "03"}));
        QVERIFY(Prompt::asked().isEmpty());
    } else {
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
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited << nameOfFocus();
    }
    QCOMPARE(visited, (QStringList{"Day1", "Day2", "KoujiKikan", "Dai1", "Day3", "Koutei1", "Dai2",
                                   "Day4", "Koutei2", "Dai3", "Day5", "Koutei3", "Jikou10", "Bikou10",
                                   "Bikou10"}));
    // Enter never reaches the fields as a character, and marks nothing
    QVERIFY(!applyOf(sheet)->isEnabled());
    QCOMPARE(sheet->findChild<QLineEdit*>("Day3")->text(), QStringLiteral("Day3の値"));
    // focus colours: white on black while in the field
    auto* day5 = sheet->findChild<QLineEdit*>("Day5");
    day5->setFocus();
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
    QVERIFY(applyOf(sheet)->isEnabled());
    QCOMPARE(sheet->findChild<QLineEdit*>("Day1")->text(), QStringLiteral("令和8年4月1日"));
    if (cause == "read-only") {
        QCOMPARE(o.row(o.a).text("Day1"), QStringLiteral("Day1の値"));
        kakunin.exec("PRAGMA query_only = 0");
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
    QCOMPARE(Prompt::asked().size(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sheet.isNull() || !sheet->isVisible());
    QCOMPARE(o.row(o.a).num("Bou3"), 1 - storedOf("Bou3").toInt());
}

QTEST_MAIN(SiteSheetTest)
#include "tst_sitesheet.moc"
