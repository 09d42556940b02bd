// The inspection application sheet: the forced kinds of object, the filters and the floor
// area's format, the Enter chains and the tabs, the save into the project the sheet was
// opened for, and closing.
#include "sheets/projectrowsheet.h"

#include "forms/inputfilters.h"
#include "sheets/inspection/p_kanryouform.h"

#include "support/tabwalk.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include <optional>

using rowsheet::applyButton;
using rowsheet::Beeps;
using rowsheet::box;
using rowsheet::chooseTab;
using rowsheet::isClosed;
using rowsheet::okButton;
using rowsheet::typeAtEnd;

namespace {

QCheckBox* kind(QWidget* sheet, int n)
{
    // The kind check boxes are named Shin1 to Shin6. findChild gives null for any other n.
    return sheet->findChild<QCheckBox*>(QStringLiteral("Shin%1").arg(n));
}

QPointer<P_KanryouForm> openSheet(rowsheet::Office& o)
{
    // Opening again for the same project returns the window already open, as
    // savesIntoTheProjectItWasOpenedFor checks.
    return rowsheet::open<P_KanryouForm>(o.app.ctx());
}

QStringList allColumns()
{
    // These are the 37 KANRYOU columns the sheet can write: 6 kinds, 9 named fields, Kai1 to Kai16
    // and 6 more. Watching all of them makes any unexpected write show up in take().
    QStringList c;
    for (int i = 1; i <= 6; ++i)
        c << QStringLiteral("Shin%1").arg(i);
    c << "Gou1" << "Gou2" << "Day1" << "Tan1" << "Day2" << "Day3" << "Kou1" << "Day4" << "Men1";
    for (int i = 1; i <= 16; ++i)
        c << QStringLiteral("Kai%1").arg(i);
    c << "Bikou1" << "Bikou2" << "Bikou3" << "Day5" << "Bikou4" << "Gai1";
    return c;
}

} // namespace

class InspectionSheetTest : public QObject {
    Q_OBJECT
private slots:
    void opensForBuildingsOnly();
    void floorAreaFormattedOnLeaving_data();
    void floorAreaFormattedOnLeaving();
    void filters_data();
    void filters();
    void enterChainsAndTabs_data();
    void enterChainsAndTabs();
    void tabOrder();
    void clickIntoCertificationNumberMarksChanged();
    void savesIntoTheProjectItWasOpenedFor();
    void saveThatCannotWrite_data();
    void saveThatCannotWrite();
    void closing_data();
    void closing();
    void rowMissingOrUnreadable();
};

void InspectionSheetTest::opensForBuildingsOnly()
{
    rowsheet::Office o;
    // The stored kinds disagree with what the sheet forces: Shin1 is 0 and Shin3 is 1.
    o.setRow("KANRYOU", o.a, {{"Shin1", 0}, {"Shin3", 1}, {"Gou2", "R07-0123"}, {"Bikou3", QStringLiteral("窓の位置")}});
    rowsheet::WrittenColumns written("KANRYOU", allColumns());
    QPointer<P_KanryouForm> sheet = openSheet(o);
    QCOMPARE(sheet->windowTitle(), QStringLiteral("【検査を申請する建築物等】"));
    QCOMPARE(rowsheet::frameFault(sheet, QSize(664, 538)), QString()); // 9960 x 8070 twips
    // Shin1 is checked and is the only kind that can be changed; Shin2 to Shin6 are unchecked and
    // disabled, whatever was stored.
    QVERIFY(kind(sheet, 1)->isChecked());
    QVERIFY(kind(sheet, 1)->isEnabled());
    for (int n = 2; n <= 6; ++n) {
        QVERIFY(!kind(sheet, n)->isChecked());
        QVERIFY(!kind(sheet, n)->isEnabled());
    }
    QCOMPARE(box(sheet, "Gou2")->text(), QStringLiteral("R07-0123"));
    QVERIFY(!applyButton(sheet)->isEnabled());
    QCOMPARE(applyButton(sheet)->text(), QStringLiteral("摘要"));
    QCOMPARE(applyButton(sheet)->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(okButton(sheet)->cursor().shape(), Qt::PointingHandCursor);
    // The focus starts in Gou1.
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Gou1"));

    // The tabs and the frames on them.
    auto* tabs = sheet->findChild<QTabWidget*>("SSTab1");
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(0), QStringLiteral("第三面（中間／完了検査）"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("第三面（完了検査専用）"));
    const QList<std::pair<const char*, QString>> frames{
        {"Frame1", QStringLiteral("【検査を申請する建築物等】 　《建築物のみとなっています》")},
        {"Frame2", QStringLiteral("【申請する工事の概要】")},
        {"Frame3", QStringLiteral("【９．検査経過】")},
        {"Frame4", QStringLiteral("【概要】")}};
    for (const auto& [name, title] : frames) {
        auto* f = sheet->findChild<QGroupBox*>(name);
        QCOMPARE(f->title(), title);
        // Frame4 sits on the second tab and the other frames on the first.
        QVERIFY(tabs->widget(name == QByteArray("Frame4") ? 1 : 0)->isAncestorOf(f));
    }
    QVERIFY(sheet->findChild<QGroupBox*>("Frame4")->isAncestorOf(box(sheet, "Gai1")));
    QVERIFY(sheet->findChild<QGroupBox*>("Frame3")->isAncestorOf(box(sheet, "Kai16")));
    QStringList labels;
    for (QLabel* l : sheet->findChildren<QLabel*>())
        labels << l->text();
    for (const char* text : {"【２．工事種別】", "【ハ．建築基準法第６８条の２０第２項の検査の特例に係る認証番号】",
                             "　　【工事完了予定年月日】", "（中間検査申請時記入）", "【８．検査対象床面積】", "㎡",
                             "（第", "回）", "【今回申請以降の中間検査】", "【中間検査備考欄】",
                             "【１０．確認以降の軽微な変更の概要】", "【計画変更の概要】",
                             "　このパネル内のデータは、完了検査専用データです"})
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    // Alignment and input method as each box takes its text.
    QVERIFY(box(sheet, "Gou1")->alignment() & Qt::AlignRight);
    QVERIFY(box(sheet, "Men1")->alignment() & Qt::AlignRight);
    QVERIFY(box(sheet, "Kai11")->alignment() & Qt::AlignHCenter);
    QVERIFY(box(sheet, "Day1")->alignment() & Qt::AlignLeft);
    // The number boxes take no input method, so each typed character reaches their filters; Tan1,
    // a text box, does take one.
    for (const char* c : {"Gou1", "Men1", "Kai1", "Kai2", "Kai11", "Kai12"})
        QVERIFY2(!box(sheet, c)->testAttribute(Qt::WA_InputMethodEnabled), c);
    QVERIFY(box(sheet, "Tan1")->testAttribute(Qt::WA_InputMethodEnabled));

    // OK closes at once: the forced kinds are not an edit, and the row keeps its values.
    QTest::mouseClick(okButton(sheet), Qt::LeftButton);
    QVERIFY(isClosed(sheet));
    QVERIFY(Prompt::asked().isEmpty());
    // Closing without an edit leaves the stored kinds as they were: Shin1 stays 0 and Shin3 stays
    // 1.
    QCOMPARE(o.row("KANRYOU", o.a).num("Shin1"), 0);
    QCOMPARE(o.row("KANRYOU", o.a).num("Shin3"), 1);
    QCOMPARE(written.take(), QStringList());

    // The next save, whatever it was for, writes them with the edit.
    sheet = openSheet(o);
    typeAtEnd(sheet, "Bikou3", QStringLiteral("を変更"));
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    // The first real edit also writes the forced kinds, because they differ from the stored ones:
    // Shin1 becomes 1 and Shin3 becomes 0.
    QCOMPARE(written.take(), (QStringList{"Bikou3", "Shin1", "Shin3"}));
    QCOMPARE(o.row("KANRYOU", o.a).num("Shin1"), 1);
    QCOMPARE(o.row("KANRYOU", o.a).num("Shin3"), 0);
    QCOMPARE(o.row("KANRYOU", o.a).text("Bikou3"), QStringLiteral("窓の位置を変更"));
    QVERIFY(!applyButton(sheet)->isEnabled());
    // Saving again without a change writes nothing; Shin1 clicked is an edit of its own.
    QTest::mouseClick(kind(sheet, 1), Qt::LeftButton, {}, QPoint(8, kind(sheet, 1)->height() / 2));
    QVERIFY(applyButton(sheet)->isEnabled());
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    // Only Shin1 is written, now as 0. The columns already saved are not written again.
    QCOMPARE(written.take(), QStringList{"Shin1"});
    QCOMPARE(o.row("KANRYOU", o.a).num("Shin1"), 0);
}

void InspectionSheetTest::floorAreaFormattedOnLeaving_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("edited");
    QTest::newRow("1234.5") << "" << "1234.5" << "1,234.50" << true;
    QTest::newRow(".5") << "" << ".5" << "0.50" << true;
    // 12,345,678.125 is rounded to 12,345,678.13, so a half is rounded up. Typed grouping commas
    // are kept as grouping.
    QTest::newRow("grouped as typed") << "" << "12,345,678.125" << "12,345,678.13" << true;
    QTest::newRow("negative") << "" << "-3" << "-3.00" << true;
    QTest::newRow("empty stays empty") << "" << "" << "" << false;
    // A stored value that is left without typing is neither changed nor counted as an edit.
    QTest::newRow("stored formatted") << "1,234.50" << "" << "1,234.50" << false;
    // A lone minus, a lone point and "1.2.3" are not numbers. They stay exactly as typed, but
    // still count as edits.
    QTest::newRow("a lone minus") << "" << "-" << "-" << true;
    QTest::newRow("a lone point") << "" << "." << "." << true;
    QTest::newRow("two points") << "" << "1.2.3" << "1.2.3" << true;
}

void InspectionSheetTest::floorAreaFormattedOnLeaving()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, edited);
    rowsheet::Office o;
    o.setRow("KANRYOU", o.a, {{"Men1", stored}});
    Beeps beep;
    QPointer<P_KanryouForm> sheet = openSheet(o);
    typeAtEnd(sheet, "Men1", typed);
    // Return both leaves Men1, which formats it, and moves the focus on to Kai1.
    QTest::keyClick(box(sheet, "Men1"), Qt::Key_Return);
    QCOMPARE(box(sheet, "Men1")->text(), shown);
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Kai1"));
    QCOMPARE(beep.count, 0);
    QCOMPARE(applyButton(sheet)->isEnabled(), edited);
    if (edited) {
        QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
        QCOMPARE(o.row("KANRYOU", o.a).text("Men1"), shown);
    }
}

void InspectionSheetTest::filters_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("beeps");
    QTest::newRow("Gou1 digits") << "Gou1" << "" << "0123" << false << "0123" << 0;
    QTest::newRow("Gou1 a letter") << "Gou1" << "" << "12a" << false << "12" << 1;
    QTest::newRow("Kai1 a letter") << "Kai1" << "" << "12a" << false << "12" << 1;
    // The full-width digit is refused with one beep, so the text stays "1".
    QTest::newRow("Kai2 a full-width digit") << "Kai2" << "1" << "２" << false << "1" << 1;
    // There is one beep per refused character: 第 and 回 are refused, keeping "2".
    QTest::newRow("Kai11 mixed text pasted") << "Kai11" << "" << "第2回" << true << "2" << 2;
    QTest::newRow("Kai12 sign and point pasted") << "Kai12" << "" << "-1.5" << true << "15" << 2;
    QTest::newRow("Men1 grouped decimals") << "Men1" << "" << "1,234.5" << false << "1,234.5" << 0;
    QTest::newRow("Men1 a leading minus") << "Men1" << "" << "-12" << false << "-12" << 0;
    // With "1" already stored, the minus no longer comes first and is refused.
    QTest::newRow("Men1 a later minus") << "Men1" << "1" << "-2" << false << "12" << 1;
    QTest::newRow("Men1 a blank and a letter") << "Men1" << "" << "12 5m" << false << "125" << 2;
    // 約, the three full-width digits and ｍ are refused, giving five beeps and leaving "2".
    QTest::newRow("Men1 mixed text pasted") << "Men1" << "" << "約１２３ｍ2" << true << "2" << 5;
    // A stored value the filter would not take loads as stored, without a beep, and the
    // filter acts from the first edit.
    QTest::newRow("Kai1 stored with other characters") << "Kai1" << "約3" << "4" << false << "34" << 1;
    QTest::newRow("Men1 stored with a unit") << "Men1" << "80㎡" << "1" << false << "801" << 1;
    QTest::newRow("any text box takes any text") << "Day1" << "" << "令和7年a" << false << "令和7年a" << 0;
}

void InspectionSheetTest::filters()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, input);
    QFETCH(bool, pasted);
    QFETCH(QString, result);
    QFETCH(int, beeps);
    rowsheet::Office o;
    o.setRow("KANRYOU", o.a, {{column, stored}});
    Beeps beep;
    QPointer<P_KanryouForm> sheet = openSheet(o);
    QLineEdit* e = box(sheet, column);
    // The stored value loads unfiltered and without a beep.
    QCOMPARE(e->text(), stored);
    QCOMPARE(beep.count, 0);
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Gou1"));
    if (pasted) {
        QGuiApplication::clipboard()->setText(input);
        e->setFocus();
        e->end(false);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    } else {
        typeAtEnd(sheet, column, input);
    }
    QCOMPARE(e->text(), result);
    QCOMPARE(beep.count, beeps);
    // After filtering, the cursor sits at the end of the result.
    QCOMPARE(e->cursorPosition(), int(result.size()));
    QCOMPARE(QApplication::focusWidget(), e);
    // Even a keystroke that is refused, leaving the text unchanged as in the Kai2 row, enables 摘要.
    QVERIFY(applyButton(sheet)->isEnabled());
}

void InspectionSheetTest::enterChainsAndTabs_data()
{
    QTest::addColumn<QList<int>>("tabsChosen");
    QTest::addColumn<QStringList>("chain"); // the focus after the tabs, then after each Enter
    QTest::newRow("first tab") << QList<int>{} << QStringList{
        "Gou1", "Gou2", "Day1", "Tan1", "Day2", "Day3", "Kou1", "Day4", "Men1", "Kai1", "Kai3", "Kai5", "Kai7",
        "Kai9", "Kai2", "Kai4", "Kai6", "Kai8", "Kai10", "Kai11", "Kai13", "Kai15", "Kai12", "Kai14", "Kai16",
        "Bikou1", "Bikou1"};
    // Choosing the second tab puts the focus in Bikou2. Enter in Gai1 keeps the focus there.
    QTest::newRow("second tab chosen") << QList<int>{1} << QStringList{"Bikou2", "Bikou3", "Day5", "Bikou4", "Gai1", "Gai1"};
    // Choosing the first tab again puts the focus back in Gou1.
    QTest::newRow("first tab chosen again") << QList<int>{1, 0} << QStringList{"Gou1", "Gou2"};
}

void InspectionSheetTest::enterChainsAndTabs()
{
    QFETCH(QList<int>, tabsChosen);
    QFETCH(QStringList, chain);
    rowsheet::Office o;
    o.setRow("KANRYOU", o.a, {{"Bikou1", QStringLiteral("なし")}, {"Gai1", QStringLiteral("なし")}});
    Beeps beep;
    QPointer<P_KanryouForm> sheet = openSheet(o);
    for (int tab : tabsChosen)
        chooseTab(sheet, tab);
    // The first name recorded is where choosing the tabs left the focus.
    QStringList reached{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        reached << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(reached, chain);
    // Enter is swallowed: no character, no beep, nothing edited.
    QCOMPARE(beep.count, 0);
    QVERIFY(!applyButton(sheet)->isEnabled());
    QCOMPARE(box(sheet, "Bikou1")->text(), QStringLiteral("なし"));
    QCOMPARE(box(sheet, "Gai1")->text(), QStringLiteral("なし"));
}

// Tab runs through the fields of the first tab as the form lists them, the table column by
// column, then the enabled kind, Tan1 and the buttons; on the second tab through its lines.
void InspectionSheetTest::tabOrder()
{
    rowsheet::Office o;
    QPointer<P_KanryouForm> sheet = openSheet(o);
    // In the Tab order, Bikou1 follows Kai15 and Tan1 comes after Shin1, the only enabled kind. 摘要
    // is skipped because it is disabled.
    const QStringList firstTab{"Gou1", "Gou2", "Day1", "Day2", "Day3", "Kou1", "Day4", "Men1", "Kai1", "Kai3",
                               "Kai5", "Kai7", "Kai9", "Kai11", "Kai13", "Kai15", "Bikou1", "Kai2", "Kai4",
                               "Kai6", "Kai8", "Kai10", "Kai12", "Kai14", "Kai16", "Shin1", "Tan1", "OKBtn"};
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Gou1"));
    QCOMPARE(QStringList{"Gou1"} + pressTab(firstTab.size() - 1), firstTab);

    chooseTab(sheet, 1);
    // OK closes the Tab order on both tabs.
    const QStringList secondTab{"Bikou2", "Bikou3", "Day5", "Bikou4", "Gai1", "OKBtn"};
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Bikou2"));
    QCOMPARE(QStringList{"Bikou2"} + pressTab(secondTab.size() - 1), secondTab);
}

void InspectionSheetTest::clickIntoCertificationNumberMarksChanged()
{
    rowsheet::Office o;
    QPointer<P_KanryouForm> sheet = openSheet(o);
    // a click elsewhere changes nothing
    QTest::mouseClick(box(sheet, "Gou2"), Qt::LeftButton);
    QVERIFY(!applyButton(sheet)->isEnabled());
    // A click into Gou1 alone enables 摘要, with nothing typed.
    QTest::mouseClick(box(sheet, "Gou1"), Qt::LeftButton);
    QVERIFY(applyButton(sheet)->isEnabled());
    // Cancel at the save question keeps the sheet open with its edit.
    Prompt::queueAnswer(msg::Cancel);
    QTest::mouseClick(okButton(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("データが編集されています。　保存しますか？"));
    QVERIFY(!isClosed(sheet));
}

void InspectionSheetTest::savesIntoTheProjectItWasOpenedFor()
{
    rowsheet::Office o;
    o.setRow("KANRYOU", o.a, {{"Tan1", QStringLiteral("市長")}, {"Shin1", 1}});
    o.setRow("KANRYOU", o.b, {{"Tan1", QStringLiteral("知事")}, {"Shin2", 1}});
    rowsheet::WrittenColumns written("KANRYOU", allColumns());
    QPointer<P_KanryouForm> sheet = openSheet(o);
    o.select(o.b); // the main window shows another project
    // A full-width space is appended to "市長".
    typeAtEnd(sheet, "Tan1", QStringLiteral("　"));
    // opened again from the main window: the same window comes to the front with its edits
    QCOMPARE(openSheet(o), sheet);
    QCOMPARE(box(sheet, "Tan1")->text(), QStringLiteral("市長　"));
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(written.take(), QStringList{"Tan1"});
    // The save goes to a's row even though the main window now shows b; b's row keeps its own
    // values.
    QCOMPARE(o.row("KANRYOU", o.a).text("Tan1"), QStringLiteral("市長　"));
    QCOMPARE(o.row("KANRYOU", o.b).text("Tan1"), QStringLiteral("知事"));
    QCOMPARE(o.row("KANRYOU", o.b).num("Shin2"), 1);
}

// (the save after another project was selected has a test of its own above)
void InspectionSheetTest::saveThatCannotWrite_data()
{
    QTest::addColumn<int>("meanwhile");
    QTest::addColumn<QString>("told");
    QTest::newRow("the row deleted") << int(rowsheet::RowDeleted) << QStringLiteral("物件が見つかりません。");
    QTest::newRow("kakunin.db read-only") << int(rowsheet::ReadOnly) << QStringLiteral("登録できませんでした。\n");
}

void InspectionSheetTest::saveThatCannotWrite()
{
    QFETCH(int, meanwhile);
    QFETCH(QString, told);
    rowsheet::Office o;
    o.setRow("KANRYOU", o.a, {{"Kou1", QStringLiteral("2階床")}});
    QPointer<P_KanryouForm> sheet = openSheet(o);
    typeAtEnd(sheet, "Kou1", QStringLiteral("配筋"));
    std::optional<rowsheet::ReadOnlyKakunin> readOnly;
    // In the ReadOnly case, bringAbout fills readOnly and uses it to make the database refuse the
    // write.
    rowsheet::bringAbout(o, meanwhile, "KANRYOU", readOnly);
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    // The message starts with the prefix for the case. For ReadOnly it also ends with the cause
    // that readOnly gives.
    QVERIFY2(Prompt::last().text.startsWith(told), qPrintable(Prompt::last().text));
    if (meanwhile == rowsheet::ReadOnly)
        QVERIFY2(Prompt::last().text.endsWith(readOnly->toldCause()), qPrintable(Prompt::last().text));
    QVERIFY(applyButton(sheet)->isEnabled());
    QCOMPARE(box(sheet, "Kou1")->text(), QStringLiteral("2階床配筋"));
    // The failed save is logged with SheetSaveError.
    QVERIFY(o.log().contains(QStringLiteral("エラーコード：%1").arg(SheetSaveError)));
    // reset() comes before the retry, and the retry is expected to save.
    readOnly.reset();
    if (meanwhile == rowsheet::ReadOnly) {
        QCOMPARE(o.row("KANRYOU", o.a).text("Kou1"), QStringLiteral("2階床"));
        // Nothing was written: neither the typed text nor the forced Shin1.
        QCOMPARE(o.row("KANRYOU", o.a).num("Shin1"), 0);
        // once the database takes it, the same edits are saved
        QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
        QCOMPARE(o.row("KANRYOU", o.a).text("Kou1"), QStringLiteral("2階床配筋"));
        QVERIFY(!applyButton(sheet)->isEnabled());
    }
}

void InspectionSheetTest::closing_data()
{
    // The rows supply way, edit, answer, closes and saved for each way of closing.
    rowsheet::addClosingRows();
}

void InspectionSheetTest::closing()
{
    QFETCH(int, way);
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    // A save made while closing stores Men1 formatted, "1,234.50", even though the focus never
    // left it. Otherwise the stored "12" remains.
    const QString stored = saved ? "1,234.50" : "12";
    rowsheet::Office o;
    o.setRow("KANRYOU", o.a, {{"Men1", "12"}});
    QPointer<P_KanryouForm> sheet = openSheet(o);
    // typed into the floor area, which keeps the focus until the window closes
    QLineEdit* men = box(sheet, "Men1");
    if (edit) {
        men->setFocus();
        men->selectAll();
        // selectAll makes the typed text replace "12".
        typeText(men, "1234.5");
    }
    rowsheet::closeBy(sheet, way, answer);
    QCOMPARE(Prompt::asked().size(), edit ? 1 : 0);
    if (edit)
        QCOMPARE(rowsheet::closingQuestionFault(), QString());
    QCOMPARE(isClosed(sheet), closes);
    QCOMPARE(o.row("KANRYOU", o.a).text("Men1"), stored);
    if (!closes) {
        QVERIFY(applyButton(sheet)->isEnabled());
        // Depending on the way of closing, the focus may or may not have left Men1, so the text is
        // either raw or formatted.
        QVERIFY(men->text() == "1234.5" || men->text() == "1,234.50");
        return;
    }
    sheet = openSheet(o); // opened afresh from the row
    // Reopened from the row, the sheet shows only what was saved and has no edit.
    QCOMPARE(box(sheet, "Men1")->text(), stored);
    QVERIFY(!applyButton(sheet)->isEnabled());
}

void InspectionSheetTest::rowMissingOrUnreadable()
{
    rowsheet::Office o;
    // No row: the sheet opens empty without a word; a save says the row is missing.
    db::Database("kakunin").exec("DELETE FROM KANRYOU WHERE B_ID = ?", {o.a});
    // Reset here so the count below covers only this part.
    Prompt::reset();
    QPointer<P_KanryouForm> sheet = openSheet(o);
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(box(sheet, "Gou2")->text(), QString());
    // With no row, the sheet still forces Shin1 checked.
    QVERIFY(kind(sheet, 1)->isChecked());
    typeAtEnd(sheet, "Gou2", "5");
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("物件が見つかりません。")));
    QVERIFY(applyButton(sheet)->isEnabled());
    // No is queued for the save question, so close() ends the sheet without saving.
    Prompt::queueAnswer(msg::No);
    sheet->close();
    QVERIFY(isClosed(sheet));

    // kakunin.db unreadable: told with the cause, logged, and the sheet does not open.
    Prompt::reset();
    // Database connections are closed so the file can be overwritten.
    db::Database::closeAll();
    // 4096 bytes of 'x' make the file unreadable as a database.
    writeFile(o.app.path("kakunin.db"), QByteArray(4096, 'x'));
    sheet = WindowRegistry::show<P_KanryouForm>(o.app.ctx());
    QCOMPARE(Prompt::asked().size(), 1);
    const QString told = QStringLiteral("データを読み込めませんでした。\n");
    QVERIFY(Prompt::last().text.startsWith(told));
    // The message has text after the prefix, which is the cause.
    QVERIFY(Prompt::last().text.size() > told.size());
    QVERIFY(o.log().contains(QStringLiteral("エラーコード：%1").arg(SheetLoadError)));
    // Reading fails, so the pointer returned is already closed.
    QVERIFY(isClosed(sheet));
}

QTEST_MAIN(InspectionSheetTest)
#include "tst_inspectionsheet.moc"
