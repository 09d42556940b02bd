// The business record sheet: the project's GYOUMU row on two pages, what marks it edited,
// the Enter chains, the save of the changed columns into the project it was opened for
// (another copy of the program writing the row meanwhile: the totals add up the row as it
// ends up), what 台帳 prints of what the sheet shows, and closing.
#include "sheets/projectrowsheet.h"

#include "output/outputrun.h"

#include "forms/focuscolors.h"
#include "forms/recordbinder.h"
#include "sheets/business/p_gyoumuform.h"

#include "support/tabwalk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabBar>
#include <QTabWidget>

using rowsheet::applyButton;
using rowsheet::box;
using rowsheet::isClosed;
using rowsheet::okButton;

namespace {

// The columns of GYOUMU the sheet edits: all but the keys and Kou7, from the table's own
// declaration.
QStringList sheetColumns()
{
    QStringList out;
    for (const db::Column& c : db::table("kakunin", "GYOUMU").columns)
        if (c.name != "ID" && c.name != "B_ID" && c.name != "Kou7")
            out << c.name;
    return out;
}

// The ten total labels of the cost table.
const QStringList costTotals{"Yosan7", "Keiy7", "Ed7", "Ttl1", "Ttl2", "Ttl3", "Ttl4", "Ttl5", "Ttl6", "Ttl7"};

bool isService(const QString& column)
{
    return column.startsWith("Shu");
}

// What the control of a column shows: a text, or a check box as 0/1.
QString shown(QWidget* sheet, const QString& name)
{
    QWidget* w = sheet->findChild<QWidget*>(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked() ? "1" : "0";
    return "<no control>";
}

QComboBox* item(QWidget* sheet, const QString& name)
{
    return sheet->findChild<QComboBox*>(name);
}

QTabWidget* tabs(QWidget* sheet)
{
    return sheet->findChild<QTabWidget*>("SSTab1");
}

void typeAtEnd(QWidget* sheet, const QString& name, const QString& text)
{
    QLineEdit* e = box(sheet, name);
    if (tabs(sheet)->currentIndex() != (tabs(sheet)->widget(0)->isAncestorOf(e) ? 0 : 1))
        tabs(sheet)->setCurrentWidget(tabs(sheet)->widget(0)->isAncestorOf(e) ? tabs(sheet)->widget(0)
                                                                                : tabs(sheet)->widget(1));
    e->setFocus();
    e->end(false);
    typeText(e, text);
}

// A distinct value for every column; the fees already as the sheet shows them.
QVariantMap distinctRow()
{
    QVariantMap row;
    const QStringList columns = sheetColumns();
    for (int i = 0; i < columns.size(); ++i) {
        const QString& c = columns[i];
        if (isService(c))
            row[c] = qint64(c.back().digitValue() % 2);
        else if (c == "Kin1" || c == "Kin2")
            row[c] = QStringLiteral("1,%1,000").arg(100 + i);
        else
            row[c] = QStringLiteral("%1値%2").arg(c).arg(i);
    }
    return row;
}

QPointer<P_GyoumuForm> openSheet(rowsheet::Office& o)
{
    return rowsheet::open<P_GyoumuForm>(o.app.ctx());
}

// Replaces the text of a box as the user does: all of it selected, the new text typed.
void retype(QWidget* sheet, const QString& name, const QString& text)
{
    typeAtEnd(sheet, name, QString());
    QTest::keyClick(box(sheet, name), Qt::Key_A, Qt::ControlModifier);
    typeText(box(sheet, name), text);
}

// Whether the totals of a stored row add up its amounts (whole amounts with separators, a
// total above 0 with separators, else empty); the first total that does not, else "".
QString totalThatDoesNotAddUp(const db::Row& row)
{
    const auto amount = [&row](const QString& column) {
        return row.text(column).remove(QLatin1Char(',')).toLongLong();
    };
    const auto shows = [](qint64 sum) { return sum > 0 ? QLocale(QLocale::English).toString(sum) : QString(); };
    qint64 all = 0;
    QMap<QString, qint64> totals;
    for (int n = 1; n <= 6; ++n) {
        qint64 line = 0;
        for (const char* part : {"Yosan", "Keiy", "Ed"}) {
            const QString column = QLatin1String(part) + QString::number(n);
            line += amount(column);
            totals[QLatin1String(part) + QStringLiteral("7")] += amount(column);
        }
        totals[QStringLiteral("Ttl%1").arg(n)] = line;
        all += line;
    }
    totals[QStringLiteral("Ttl7")] = all;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        if (row.text(it.key()) != shows(it.value()))
            return it.key() + " " + row.text(it.key()) + " for " + shows(it.value());
    return {};
}

// Runs 出力 of 台帳 from the project held in memory and opens the workbook it wrote.
std::unique_ptr<xlsx::Workbook> printed(rowsheet::Office& o)
{
    if (!QFile::exists(o.app.path(QStringLiteral("確認申請.xlsx"))))
        QFile::copy(fixture::shippedTemplate(), o.app.path(QStringLiteral("確認申請.xlsx")));
    SetWorkbookOpener([](const QString&, QString*) { return true; });
    const qsizetype asked = Prompt::asked().size();
    OutputApplication(o.app.ctx(), 10);
    SetWorkbookOpener({});
    if (Prompt::asked().size() != asked)
        return nullptr;
    return xlsx::Workbook::open(o.app.ctx().excel.OutputBookPath);
}

} // namespace

class BusinessSheetTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheFirstPage();
    void roundTripOfEveryColumn();
    void loadShows_data();
    void loadShows();
    void feeLeftAloneStaysUntilTheUserChangesIt();
    void whatMarksTheSheet_data();
    void whatMarksTheSheet();
    void nothingMarksWhileLoading();
    void enterChains_data();
    void enterChains();
    void nullAmountEditedIsSaved();
    void focusedFieldIsLeftBeforeTheSave();
    void totalsAddUpTheRowAsItEndsUp_data();
    void totalsAddUpTheRowAsItEndsUp();
    void printedAsTheSheetShows();
    void saveThatCannotWrite_data();
    void saveThatCannotWrite();
    void closing_data();
    void closing();
    void noRowOpensEmpty();
    void rowThatCannotBeRead();
};

void BusinessSheetTest::opensOnTheFirstPage()
{
    rowsheet::Office o;
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    QCOMPARE(sheet->windowTitle(), QStringLiteral("業務内容"));
    // sizable, with minimise and maximise boxes
    QVERIFY(sheet->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(sheet->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(sheet->minimumSize() != sheet->maximumSize());
    QCOMPARE(tabs(sheet)->count(), 2);
    QCOMPARE(tabs(sheet)->tabText(0), QStringLiteral("業務内容"));
    QCOMPARE(tabs(sheet)->tabText(1), QStringLiteral("工事関係"));
    QCOMPARE(tabs(sheet)->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Name1"));
    QVERIFY(FocusColors::showsFocused(box(sheet, "Name1")));
    QCOMPARE(applyButton(sheet)->text(), QStringLiteral("摘要"));
    QCOMPARE(okButton(sheet)->text(), QStringLiteral("OK"));
    QVERIFY(!applyButton(sheet)->isEnabled());

    // Frames, buttons and captions.
    QCOMPARE(sheet->findChild<QGroupBox*>("Frame2")->title(), QStringLiteral("【工事費】"));
    QCOMPARE(sheet->findChild<QGroupBox*>("Frame3")->title(), QStringLiteral("【工事関係者】"));
    QVERIFY(tabs(sheet)->widget(0)->isAncestorOf(sheet->findChild<QGroupBox*>("Frame1")));
    QCOMPARE(sheet->findChild<QPushButton*>("PostBtn")->text(), QStringLiteral("住所"));
    QCOMPARE(sheet->findChild<QPushButton*>("AdrBtn")->text(), QStringLiteral("〒"));
    const QStringList trades{"【建築】", "【電気】", "【給排】", "【空調】", "【その他】", "【その他】", "【その他】"};
    for (int r = 0; r < 7; ++r)
        QCOMPARE(sheet->findChild<QPushButton*>(QStringLiteral("CorpPop_%1").arg(r))->text(), trades[r]);
    const QStringList services{"企画・調査", "基本設計", "実施設計", "工事監理", "その他"};
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(sheet->findChild<QCheckBox*>(QStringLiteral("Shu%1").arg(n))->text(), services[n - 1]);
    QCOMPARE(sheet->findChild<QLabel*>("Label1_8")->text(), QStringLiteral("【監理業務担当建築士】"));
    QCOMPARE(sheet->findChild<QLabel*>("Label5_3")->text(), QStringLiteral("追加・変更"));
    QCOMPARE(sheet->findChild<QLabel*>("Label6_3")->text(), QStringLiteral("担当者名"));

    // Input method, alignment, the total labels, the item lists.
    for (const QString& c : {"Name3", "Name5", "Kin1", "Yosan2", "Keiy6", "Ed1", "Tel7"})
        QVERIFY2(!sheet->findChild<QWidget*>(c)->testAttribute(Qt::WA_InputMethodEnabled), qPrintable(c));
    for (const QString& c : {"Name1", "Day1", "Tori3", "Sekei1", "Kanri6", "Kou2", "Corp1", "Addr7", "Tan3"})
        QVERIFY2(sheet->findChild<QWidget*>(c)->testAttribute(Qt::WA_InputMethodEnabled), qPrintable(c));
    for (const QString& c : {"Kin2", "Yosan1", "Keiy3", "Ed6"})
        QVERIFY2(box(sheet, c)->alignment() & Qt::AlignRight, qPrintable(c));
    QVERIFY(box(sheet, "Tel1")->alignment() & Qt::AlignLeft);
    for (const QString& c : {"Ttl1", "Ttl7", "Yosan7", "Keiy7", "Ed7"}) {
        auto* l = sheet->findChild<QLabel*>(c);
        QVERIFY2(l->alignment() & Qt::AlignRight, qPrintable(c));
        QCOMPARE(l->palette().color(QPalette::Window), QColor(255, 255, 192));
        QCOMPARE(l->frameShape(), QFrame::Box);
    }
    for (int n = 1; n <= 6; ++n) {
        QComboBox* kou = item(sheet, QStringLiteral("Kou%1").arg(n));
        QVERIFY(kou->isEditable());
        QStringList items;
        for (int i = 0; i < kou->count(); ++i)
            items << kou->itemText(i);
        QCOMPARE(items, P_GyoumuForm::costItems());
        QCOMPARE(items, (QStringList{"建築主体", "電気設備", "機械設備", "諸経費"}));
        QCOMPARE(kou->currentText(), QString());
    }
    QVERIFY(!sheet->findChild<QWidget*>("Kou7"));
    QCOMPARE(sheet->findChild<QPushButton*>("AdrBtn")->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(sheet->findChild<QPushButton*>("PostBtn")->cursor().shape() != Qt::PointingHandCursor);

    // Tab runs through the contract page, past the check boxes, to the end of the page.
    QCOMPARE(pressTab(13), (QStringList{"Name2", "Name3", "Name4", "Name5", "Day1", "Shu1", "Shu2", "Shu3",
                                   "Shu4", "Shu5", "Kin1", "Kin2", "Day2"}));
    QVERIFY(!applyButton(sheet)->isEnabled());

    // Without edits OK closes at once.
    QTest::mouseClick(okButton(sheet), Qt::LeftButton);
    QVERIFY(isClosed(sheet));
    QVERIFY(Prompt::asked().isEmpty());
}

void BusinessSheetTest::roundTripOfEveryColumn()
{
    rowsheet::Office o;
    const QStringList columns = sheetColumns();
    QCOMPARE(columns.size(), 91);
    QVariantMap row = distinctRow();
    row["Kou7"] = QStringLiteral("七行目");
    o.setRow("GYOUMU", o.a, row);
    rowsheet::WrittenColumns written("GYOUMU", columns + QStringList{"Kou7"});
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    for (const QString& c : columns)
        QCOMPARE(shown(sheet, c), row.value(c).toString());
    QVERIFY(!applyButton(sheet)->isEnabled());

    // One edit: the save writes that column alone.
    typeAtEnd(sheet, "Tel3", "1");
    // opened again from the main window, the open sheet comes forward with its edit
    QCOMPARE(openSheet(o), sheet);
    QCOMPARE(box(sheet, "Tel3")->text(), row.value("Tel3").toString() + "1");
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(written.take(), QStringList{"Tel3"});
    QVERIFY(!applyButton(sheet)->isEnabled());
    const db::Row stored = o.row("GYOUMU", o.a);
    QCOMPARE(stored.text("Tel3"), row.value("Tel3").toString() + "1");
    QCOMPARE(stored.text("Kou7"), QStringLiteral("七行目"));
    // saved into A's row; B's row keeps its empty columns
    QCOMPARE(o.row("GYOUMU", o.b).text("Tel3"), QString());

    // Every column goes back as shown.
    for (int n = 1; n <= 5; ++n)
        QTest::mouseClick(sheet->findChild<QCheckBox*>(QStringLiteral("Shu%1").arg(n)), Qt::LeftButton);
    tabs(sheet)->setCurrentIndex(1);
    item(sheet, "Kou4")->setFocus();
    QTest::keyClick(item(sheet, "Kou4"), Qt::Key_Down);
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(written.take(), (QStringList{"Kou4", "Shu1", "Shu2", "Shu3", "Shu4", "Shu5"}));
    QCOMPARE(o.row("GYOUMU", o.a).text("Kou4"), QStringLiteral("建築主体"));
    QCOMPARE(o.row("GYOUMU", o.a).num("Shu1"), 0);
    QCOMPARE(o.row("GYOUMU", o.a).num("Shu2"), 1);
}

void BusinessSheetTest::loadShows_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shows");
    QTest::newRow("fee without separators") << "Kin1" << QVariant("1234567") << "1,234,567";
    QTest::newRow("fee with separators") << "Kin1" << QVariant("1,234,567") << "1,234,567";
    QTest::newRow("fee of zero") << "Kin2" << QVariant("0") << "0";
    QTest::newRow("fee empty") << "Kin1" << QVariant("") << "";
    QTest::newRow("fee that is no number") << "Kin2" << QVariant(QStringLiteral("未定")) << "未定";
    QTest::newRow("budget without separators") << "Yosan3" << QVariant("1500000") << "1500000";
    QTest::newRow("budget Null") << "Yosan3" << QVariant() << "";
    QTest::newRow("grand total that disagrees") << "Ttl7" << QVariant("9,999") << "9,999";
    QTest::newRow("item not in the list") << "Kou2" << QVariant(QStringLiteral("外構工事")) << "外構工事";
    QTest::newRow("service ticked") << "Shu3" << QVariant(1) << "1";
    QTest::newRow("service stored as 2") << "Shu1" << QVariant(2) << "1";
    QTest::newRow("service stored as -1") << "Shu5" << QVariant(-1) << "1";
}

void BusinessSheetTest::loadShows()
{
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, shows);
    rowsheet::Office o;
    // the amounts hold Null as a new project's row does; Ttl7 disagrees with them
    o.setRow("GYOUMU", o.a, {{"Yosan1", "1,000"}, {"Ttl1", "1,000"}, {"Ttl7", "1,000"}, {column, stored}});
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    QCOMPARE(shown(sheet, column), shows);
    QVERIFY(!applyButton(sheet)->isEnabled());
    QVERIFY(Prompt::asked().isEmpty());
    if (column == "Kou2")
        QCOMPARE(item(sheet, "Kou2")->count(), 4);
    if (column == "Shu3") // only this one is ticked
        for (const QString& other : {"Shu1", "Shu2", "Shu4", "Shu5"})
            QCOMPARE(shown(sheet, other), QString("0"));

    // Another edit and a save: the column the user left alone is not written, however the
    // sheet shows it.
    rowsheet::WrittenColumns written("GYOUMU", sheetColumns());
    typeAtEnd(sheet, "Tan1", "x");
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(written.take(), QStringList{"Tan1"});
    const db::Row row = o.row("GYOUMU", o.a);
    QCOMPARE(row.isNull(column), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(row.text(column), stored.toString());
}

void BusinessSheetTest::feeLeftAloneStaysUntilTheUserChangesIt()
{
    // Shown with separators, a fee is not written by a save of another field; the user's own
    // edit of it later is written, and no other user is taken to have changed it.
    rowsheet::Office o;
    o.setRow("GYOUMU", o.a, {{"Kin1", "1234567"}});
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    typeAtEnd(sheet, "Tan1", "x");
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(o.row("GYOUMU", o.a).text("Kin1"), QStringLiteral("1234567"));
    typeAtEnd(sheet, "Kin1", "8");
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QVERIFY(!applyButton(sheet)->isEnabled());
    QCOMPARE(o.row("GYOUMU", o.a).text("Kin1"), shown(sheet, "Kin1"));
    QCOMPARE(shown(sheet, "Kin1"), QStringLiteral("12,345,678"));
}

enum Action { TypeText, TickService, UntickService, PickItem, TypeItem, ChooseTab, PressEnter };

void BusinessSheetTest::whatMarksTheSheet_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("marks");
    QTest::newRow("text typed") << int(TypeText) << true;
    QTest::newRow("service ticked") << int(TickService) << true;
    QTest::newRow("service unticked") << int(UntickService) << true;
    QTest::newRow("item picked") << int(PickItem) << true;
    QTest::newRow("item typed") << int(TypeItem) << true;
    QTest::newRow("tab chosen") << int(ChooseTab) << false;
    QTest::newRow("Enter pressed") << int(PressEnter) << false;
}

void BusinessSheetTest::whatMarksTheSheet()
{
    QFETCH(int, action);
    QFETCH(bool, marks);
    rowsheet::Office o;
    o.setRow("GYOUMU", o.a, {{"Shu2", 1}, {"Day1", QStringLiteral("令和7年4月1日")}});
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    QComboBox* kou = item(sheet, "Kou1");
    switch (action) {
    case TypeText:
        typeAtEnd(sheet, "Day1", QStringLiteral("頃"));
        break;
    case TickService:
        QTest::mouseClick(sheet->findChild<QCheckBox*>("Shu4"), Qt::LeftButton);
        break;
    case UntickService:
        QTest::mouseClick(sheet->findChild<QCheckBox*>("Shu2"), Qt::LeftButton);
        break;
    case PickItem:
        tabs(sheet)->setCurrentIndex(1);
        QVERIFY(kou->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == kou);
        QTest::keyClick(kou, Qt::Key_Down);
        QCOMPARE(kou->currentText(), QStringLiteral("建築主体"));
        break;
    case TypeItem:
        tabs(sheet)->setCurrentIndex(1);
        typeText(kou->lineEdit(), QStringLiteral("外構"));
        QCOMPARE(kou->currentText(), QStringLiteral("外構"));
        break;
    case ChooseTab:
        rowsheet::chooseTab(sheet, 1);
        QCOMPARE(tabs(sheet)->currentIndex(), 1);
        rowsheet::chooseTab(sheet, 0);
        break;
    case PressEnter:
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(sheet, "Day2"));
        break;
    }
    QCOMPARE(applyButton(sheet)->isEnabled(), marks);
    if (!marks)
        return;
    // ... and the save stores what the control shows.
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    const db::Row row = o.row("GYOUMU", o.a);
    switch (action) {
    case TypeText:
        QCOMPARE(row.text("Day1"), QStringLiteral("令和7年4月1日頃"));
        break;
    case TickService:
        QCOMPARE(row.num("Shu4"), 1);
        break;
    case UntickService:
        QCOMPARE(row.num("Shu2"), 0);
        break;
    case PickItem:
        QCOMPARE(row.text("Kou1"), QStringLiteral("建築主体"));
        break;
    case TypeItem:
        QCOMPARE(row.text("Kou1"), QStringLiteral("外構"));
        break;
    default:
        break;
    }
}

void BusinessSheetTest::nothingMarksWhileLoading()
{
    // Until the window is first activated nothing counts.
    rowsheet::Office o;
    auto* sheet = new P_GyoumuForm(o.app.ctx());
    QPointer<P_GyoumuForm> guard(sheet);
    box(sheet, "Name2")->setText(QStringLiteral("山田"));
    sheet->findChild<QCheckBox*>("Shu1")->setChecked(true);
    emit item(sheet, "Kou1")->activated(0);
    tabs(sheet)->setCurrentIndex(1);
    QVERIFY(!applyButton(sheet)->isEnabled());
    delete sheet;
}

void BusinessSheetTest::enterChains_data()
{
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<int>("page");
    QStringList contract{"Name1", "Name2", "Name3", "Name4", "Name5", "Day1", "Kin1", "Kin2", "Day2",
                         "Tori1", "Tori2", "Tori3"};
    for (const char* block : {"Sekei", "Kanri"})
        for (int n = 1; n <= 6; ++n)
            contract << QStringLiteral("%1%2").arg(block).arg(n);
    QStringList construction;
    for (int n = 1; n <= 6; ++n)
        for (const char* c : {"Kou", "Yosan", "Keiy", "Ed"})
            construction << QStringLiteral("%1%2").arg(c).arg(n);
    for (int n = 1; n <= 7; ++n)
        for (const char* c : {"Corp", "Addr", "Tel", "Tan"})
            construction << QStringLiteral("%1%2").arg(c).arg(n);
    QTest::newRow("業務内容") << contract << 0;
    QTest::newRow("工事関係") << construction << 1;
}

void BusinessSheetTest::enterChains()
{
    QFETCH(QStringList, chain);
    QFETCH(int, page);
    rowsheet::Office o;
    o.setRow("GYOUMU", o.a, {{"Kanri6", QStringLiteral("佐藤")}, {"Tan7", QStringLiteral("鈴木")}});
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    auto fieldOf = [&](QWidget* w) -> QWidget* {
        // a combo's edit part stands for the combo
        if (w && qobject_cast<QComboBox*>(w->parentWidget()))
            return w->parentWidget();
        return w;
    };
    // Choosing the page's tab puts the focus into the chain's first field.
    if (page == 1) {
        rowsheet::chooseTab(sheet, 1);
    } else {
        tabs(sheet)->setCurrentIndex(1);
        box(sheet, "Corp2")->setFocus();
        rowsheet::chooseTab(sheet, 0);
    }
    QCOMPARE(fieldOf(QApplication::focusWidget())->objectName(), chain.first());
    QStringList reached{chain.first()};
    for (int i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* now = fieldOf(QApplication::focusWidget());
        reached << now->objectName();
        if (auto* e = qobject_cast<QLineEdit*>(now))
            QVERIFY2(FocusColors::showsFocused(e), qPrintable(e->objectName()));
    }
    QCOMPARE(reached, chain);
    // The last field ends the chain: Enter there moves nothing and changes no text.
    QLineEdit* last = box(sheet, chain.last());
    QTest::keyClick(last, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), last);
    QCOMPARE(last->text(), page == 0 ? QStringLiteral("佐藤") : QStringLiteral("鈴木"));
    // The combo boxes keep their colours, the text boxes left get theirs back.
    QVERIFY(!FocusColors::showsFocused(box(sheet, chain[chain.size() - 2])));
    QVERIFY(!applyButton(sheet)->isEnabled());
}

void BusinessSheetTest::nullAmountEditedIsSaved()
{
    rowsheet::Office o;
    db::Database("kakunin").exec("UPDATE GYOUMU SET Yosan1 = NULL, Yosan2 = NULL WHERE B_ID = ?", {o.a});
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    rowsheet::WrittenColumns written("GYOUMU", sheetColumns());
    typeAtEnd(sheet, "Yosan1", "1,500");
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    // (leaving the amount for the save recomputes the totals of its row and column)
    const QStringList withTotals{"Ttl1", "Ttl7", "Yosan1", "Yosan7"};
    QCOMPARE(written.take(), withTotals);
    QCOMPARE(o.row("GYOUMU", o.a).text("Yosan1"), QStringLiteral("1,500"));
    QVERIFY(o.row("GYOUMU", o.a).isNull("Yosan2")); // not written: still Null
    // A second save without an edit writes nothing.
    typeAtEnd(sheet, "Yosan1", "0");
    QTest::keyClick(box(sheet, "Yosan1"), Qt::Key_Backspace);
    QVERIFY(applyButton(sheet)->isEnabled());
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(written.take(), QStringList());
    // An amount cleared again stores the empty text.
    box(sheet, "Yosan1")->setFocus();
    box(sheet, "Yosan1")->selectAll();
    QTest::keyClick(box(sheet, "Yosan1"), Qt::Key_Delete);
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(written.take(), withTotals);
    QCOMPARE(o.row("GYOUMU", o.a).text("Yosan1"), QString());
    QVERIFY(!o.row("GYOUMU", o.a).isNull("Yosan1"));
}

void BusinessSheetTest::focusedFieldIsLeftBeforeTheSave()
{
    // What leaving a field does (the cost totals hang here) is done before a save that
    // starts without the focus moving: the close box with Yes.
    rowsheet::Office o;
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    forms::RecordBinder* binder = sheet->findChild<forms::RecordBinder*>();
    QVERIFY(binder);
    QStringList left;
    connect(binder, &forms::RecordBinder::fieldLeft, sheet, [&](const QString& column) {
        left << column;
        if (column == "Keiy2")
            binder->setValue("Ttl2", shown(sheet, "Keiy2"));
    });
    typeAtEnd(sheet, "Keiy2", "2,000");
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Keiy2"));
    left.clear();
    Prompt::queueAnswer(msg::Yes);
    sheet->close();
    QVERIFY(isClosed(sheet));
    QCOMPARE(left.value(0), QStringLiteral("Keiy2"));
    QCOMPARE(o.row("GYOUMU", o.a).text("Keiy2"), QStringLiteral("2,000"));
    QCOMPARE(o.row("GYOUMU", o.a).text("Ttl2"), QStringLiteral("2,000"));
}

void BusinessSheetTest::totalsAddUpTheRowAsItEndsUp_data()
{
    // The sheet shows row 1 with 予算 1,000,000 and 契約 2,000,000 (and their totals), or no
    // row at all; the other copy stores theirs; the user types 2,200,000 into 契約 of row 1.
    QTest::addColumn<bool>("rowThere");     // the sheet found the row at its load
    QTest::addColumn<QVariantMap>("theirs"); // what the other copy stores meanwhile
    QTest::addColumn<QString>("told");       // the warning ("" for none)
    QTest::addColumn<QVariantMap>("after");  // the row as stored after the user's 適用
    QTest::newRow("予算 of the same row, saved with its totals")
        << true
        << QVariantMap{{"Yosan1", "1,500,000"}, {"Ttl1", "3,500,000"}, {"Yosan7", "1,500,000"}, {"Ttl7", "3,500,000"}}
        << QString()
        << QVariantMap{{"Yosan1", "1,500,000"}, {"Keiy1", "2,200,000"}, {"Ttl1", "3,700,000"},
                       {"Yosan7", "1,500,000"}, {"Keiy7", "2,200,000"}, {"Ttl7", "3,700,000"}};
    QTest::newRow("an amount of another row")
        << true << QVariantMap{{"Yosan2", "800,000"}, {"Ttl2", "800,000"}, {"Yosan7", "1,800,000"}, {"Ttl7", "3,800,000"}}
        << QString()
        << QVariantMap{{"Yosan2", "800,000"}, {"Keiy1", "2,200,000"}, {"Ttl1", "3,200,000"}, {"Ttl2", "800,000"},
                       {"Yosan7", "1,800,000"}, {"Keiy7", "2,200,000"}, {"Ttl7", "4,000,000"}};
    QTest::newRow("an amount alone, without separators, its totals as they were")
        << true << QVariantMap{{"Yosan1", "1500000"}} << QString()
        << QVariantMap{{"Yosan1", "1500000"}, {"Keiy1", "2,200,000"}, {"Ttl1", "3,700,000"},
                       {"Yosan7", "1,500,000"}, {"Keiy7", "2,200,000"}, {"Ttl7", "3,700,000"}};
    QTest::newRow("the same amount")
        << true << QVariantMap{{"Keiy1", "3,000,000"}, {"Ttl1", "4,000,000"}, {"Keiy7", "3,000,000"}, {"Ttl7", "4,000,000"}}
        << forms::ChangedMeanwhileText(QStringLiteral("工事費の契約（1行目）"))
               + QStringLiteral("\n入力された内容は保存されていません。現在の内容：「3,000,000」")
        << QVariantMap{{"Keiy1", "3,000,000"}, {"Ttl1", "4,000,000"}, {"Keiy7", "3,000,000"}, {"Ttl7", "4,000,000"}};
    QTest::newRow("a row the other copy added meanwhile")
        << false << QVariantMap{{"Yosan1", "1,000,000"}, {"Ttl1", "1,000,000"}, {"Yosan7", "1,000,000"}, {"Ttl7", "1,000,000"}}
        << QString()
        << QVariantMap{{"Yosan1", "1,000,000"}, {"Keiy1", "2,200,000"}, {"Ttl1", "3,200,000"},
                       {"Yosan7", "1,000,000"}, {"Keiy7", "2,200,000"}, {"Ttl7", "3,200,000"}};
}

void BusinessSheetTest::totalsAddUpTheRowAsItEndsUp()
{
    QFETCH(bool, rowThere);
    QFETCH(QVariantMap, theirs);
    QFETCH(QString, told);
    QFETCH(QVariantMap, after);
    rowsheet::Office o;
    db::Database kakunin("kakunin");
    if (rowThere)
        o.setRow("GYOUMU", o.a, {{"Yosan1", "1,000,000"}, {"Keiy1", "2,000,000"}, {"Ttl1", "3,000,000"},
                                 {"Yosan7", "1,000,000"}, {"Keiy7", "2,000,000"}, {"Ttl7", "3,000,000"}});
    else
        kakunin.exec("DELETE FROM GYOUMU WHERE B_ID = ?", {o.a});
    o.select(o.a);
    Prompt::reset(); // (what the main window said of a missing part)
    QPointer<P_GyoumuForm> sheet = openSheet(o);

    // the user types the contract amount; meanwhile the other copy saves the row
    retype(sheet, "Keiy1", "2200000");
    if (rowThere) {
        o.setRow("GYOUMU", o.a, theirs);
    } else {
        QVariantMap added = theirs;
        added.insert("B_ID", o.a);
        kakunin.insert("GYOUMU", added);
    }
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);

    // the stored totals add up the stored amounts; only the user's own field is warned of
    const db::Row stored = o.row("GYOUMU", o.a);
    QCOMPARE(totalThatDoesNotAddUp(stored), QString());
    QCOMPARE(Prompt::asked().size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QCOMPARE(Prompt::last().text, told);
    // the sheet shows the row as stored, as loaded; the project in memory holds the same
    const db::Record& held = o.app.ctx().project.record.GyoumuRecord;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        QCOMPARE(stored.text(it.key()), it.value().toString());
        QCOMPARE(shown(sheet, it.key()), it.value().toString());
        QCOMPARE(held.text(it.key()), it.value().toString());
    }
    for (const QString& column : costTotals)
        QCOMPARE(held.text(column), stored.text(column));
    QVERIFY(!applyButton(sheet)->isEnabled());

    // 出力 prints the same
    auto book = printed(o);
    QVERIFY(book);
    for (const auto& [cell, column] : {std::pair{"E595", "Yosan1"}, {"G595", "Keiy1"}, {"K595", "Ttl1"}, {"K601", "Ttl7"}})
        QCOMPARE(fixture::textIn(*book, cell), stored.text(column));

    // a later edit of another amount: saved without a word, the totals still adding up
    retype(sheet, "Ed1", "100000");
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), told.isEmpty() ? 0 : 1);
    const db::Row again = o.row("GYOUMU", o.a);
    QCOMPARE(again.text("Ed1"), QStringLiteral("100,000"));
    QCOMPARE(totalThatDoesNotAddUp(again), QString());
    for (const QString& column : costTotals)
        QCOMPARE(shown(sheet, column), again.text(column));
}

void BusinessSheetTest::printedAsTheSheetShows()
{
    // Kinds of service stored as -1 and 2 show ticked, a fee stored without separators shows
    // them; a save that leaves them alone does not write them, and 台帳 prints them as shown.
    rowsheet::Office o;
    o.setRow("GYOUMU", o.a, {{"Shu1", -1}, {"Shu3", 2}, {"Kin1", "18500000"}, {"Kin2", QStringLiteral("未定")}});
    o.select(o.a);
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    QCOMPARE(shown(sheet, "Shu1"), QStringLiteral("1"));
    QCOMPARE(shown(sheet, "Shu3"), QStringLiteral("1"));
    QCOMPARE(shown(sheet, "Kin1"), QStringLiteral("18,500,000"));
    typeAtEnd(sheet, "Tan1", QStringLiteral("様"));
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    const db::Row stored = o.row("GYOUMU", o.a);
    QCOMPARE(stored.num("Shu1"), -1);
    QCOMPARE(stored.num("Shu3"), 2);
    QCOMPARE(stored.text("Kin1"), QStringLiteral("18500000"));

    auto book = printed(o);
    QVERIFY(book);
    const QString gap(2, QChar(0x3000));
    QCOMPARE(fixture::textIn(*book, "D565"), QStringLiteral("■企画・調査") + gap + QStringLiteral("□基本設計") + gap
                                                 + QStringLiteral("■実施設計") + gap + QStringLiteral("□工事監理") + gap
                                                 + QStringLiteral("□その他"));
    QCOMPARE(fixture::textIn(*book, "D572"), QStringLiteral("18,500,000"));
    QCOMPARE(fixture::textIn(*book, "D573"), QStringLiteral("未定"));
    for (const auto& [cell, flag] : {std::pair{"F565", "1"}, {"F566", "0"}, {"F567", "1"}})
        QCOMPARE(fixture::textIn(*book, cell), QString::fromLatin1(flag));
}

void BusinessSheetTest::saveThatCannotWrite_data()
{
    rowsheet::addMeanwhileRows();
}

void BusinessSheetTest::saveThatCannotWrite()
{
    QFETCH(int, meanwhile);
    QFETCH(QString, told);
    rowsheet::Office o;
    o.setRow("GYOUMU", o.a, {{"Name2", QStringLiteral("山田太郎")}});
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    typeAtEnd(sheet, "Name2", QStringLiteral("様"));
    std::optional<rowsheet::ReadOnlyKakunin> readOnly;
    rowsheet::bringAbout(o, meanwhile, "GYOUMU", readOnly);
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    if (told.isEmpty()) {
        QVERIFY(Prompt::asked().isEmpty());
        QVERIFY(!applyButton(sheet)->isEnabled());
        QCOMPARE(o.row("GYOUMU", o.a).text("Name2"), QStringLiteral("山田太郎様"));
        QCOMPARE(o.row("GYOUMU", o.b).text("Name2"), QString());
        return;
    }
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY2(Prompt::last().text.startsWith(told), qPrintable(Prompt::last().text));
    if (meanwhile == rowsheet::ReadOnly)
        QVERIFY2(Prompt::last().text.endsWith(readOnly->toldCause()), qPrintable(Prompt::last().text));
    QVERIFY(applyButton(sheet)->isEnabled());
    QCOMPARE(box(sheet, "Name2")->text(), QStringLiteral("山田太郎様"));
    QVERIFY(o.log().contains(QStringLiteral("エラーコード：%1").arg(SheetSaveError)));
    // Yes at the closing question tries again, is told again and stays open.
    Prompt::queueAnswer(msg::Yes);
    sheet->close();
    QVERIFY(!isClosed(sheet));
    QCOMPARE(Prompt::asked().size(), 3);
    QVERIFY(applyButton(sheet)->isEnabled());
    readOnly.reset();
    if (meanwhile == rowsheet::ReadOnly) {
        QCOMPARE(o.row("GYOUMU", o.a).text("Name2"), QStringLiteral("山田太郎"));
        // the edits are still there, and are saved once the database takes them
        QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
        QCOMPARE(o.row("GYOUMU", o.a).text("Name2"), QStringLiteral("山田太郎様"));
        QVERIFY(!applyButton(sheet)->isEnabled());
    }
    Prompt::queueAnswer(msg::No);
    sheet->close();
    QVERIFY(isClosed(sheet));
}

void BusinessSheetTest::closing_data()
{
    rowsheet::addClosingRows();
}

void BusinessSheetTest::closing()
{
    QFETCH(int, way);
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    const QString stored = saved ? QStringLiteral("田中一郎") : QStringLiteral("田中");
    rowsheet::Office o;
    o.setRow("GYOUMU", o.a, {{"Tan4", QStringLiteral("田中")}});
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    if (edit)
        typeAtEnd(sheet, "Tan4", QStringLiteral("一郎"));
    rowsheet::closeBy(sheet, way, answer);
    QCOMPARE(Prompt::asked().size(), edit ? 1 : 0);
    if (edit) {
        QCOMPARE(rowsheet::closingQuestionFault(), QString());
        QCOMPARE(Prompt::last().style, msg::YesNoCancel | msg::DefaultButton1);
    }
    QCOMPARE(isClosed(sheet), closes);
    QCOMPARE(o.row("GYOUMU", o.a).text("Tan4"), stored);
    if (!closes) {
        QCOMPARE(box(sheet, "Tan4")->text(), QStringLiteral("田中一郎"));
        QVERIFY(applyButton(sheet)->isEnabled());
        Prompt::queueAnswer(msg::No);
        sheet->close();
        return;
    }
    // a reopening shows what is stored, on the first page
    sheet = openSheet(o);
    QCOMPARE(box(sheet, "Tan4")->text(), stored);
    QCOMPARE(tabs(sheet)->currentIndex(), 0);
    QVERIFY(!applyButton(sheet)->isEnabled());
}

void BusinessSheetTest::noRowOpensEmpty()
{
    rowsheet::Office o;
    db::Database("kakunin").exec("DELETE FROM GYOUMU WHERE B_ID = ?", {o.a});
    o.select(o.a);
    Prompt::reset(); // what the main window said of the project's missing part
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    QVERIFY(Prompt::asked().isEmpty());
    for (const QString& c : sheetColumns())
        QCOMPARE(shown(sheet, c), isService(c) ? QString("0") : QString());
    QCOMPARE(item(sheet, "Kou1")->count(), 4);
    QVERIFY(!applyButton(sheet)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Name1"));
    typeAtEnd(sheet, "Name1", QStringLiteral("ヤマダ"));
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("物件が見つかりません。")));
    QVERIFY(applyButton(sheet)->isEnabled());
    QCOMPARE(db::Database("kakunin").selectOne("SELECT COUNT(*) AS n FROM GYOUMU WHERE B_ID = ?", {o.a})->num("n"), 0);
    Prompt::queueAnswer(msg::No);
    sheet->close();
    QVERIFY(isClosed(sheet));
}

void BusinessSheetTest::rowThatCannotBeRead()
{
    rowsheet::Office o;
    db::Database::closeAll();
    writeFile(o.app.path("kakunin.db"), QByteArray(4096, 'x'));
    QPointer<P_GyoumuForm> sheet = openSheet(o);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("データを読み込めませんでした。\n")));
    QVERIFY(o.log().contains(QStringLiteral("エラーコード：%1").arg(SheetLoadError)));
    // nothing unread can be saved over the row
    QVERIFY(!box(sheet, "Name1")->isEnabled());
    QVERIFY(!applyButton(sheet)->isEnabled());
    QTest::mouseClick(okButton(sheet), Qt::LeftButton);
    QVERIFY(isClosed(sheet));
}

QTEST_MAIN(BusinessSheetTest)
#include "tst_businesssheet.moc"
