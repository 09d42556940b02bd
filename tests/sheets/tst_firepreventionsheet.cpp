// The fire-prevention sheet: the eight items of the project's BOUKA row, the digit filter of
// the number of employees, the Enter order, the save of the changed columns into the
// project the sheet was opened for, and closing.
#include "sheets/projectrowsheet.h"

#include "forms/focuscolors.h"
#include "forms/inputfilters.h"
#include "sheets/fireprevention/p_boukaform.h"

#include "support/tabwalk.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using rowsheet::applyButton;
using rowsheet::Beeps;
using rowsheet::box;
using rowsheet::isClosed;
using rowsheet::okButton;
using rowsheet::typeAtEnd;

namespace {

const QStringList Columns{"Tel1", "Day1", "Nin1", "Time1", "Gai1", "Gai2", "Gai3", "Sonota1"};

// A row with a text in every column.
QVariantMap fullRow()
{
    return {{"Tel1", "042-123-4567"},
            {"Day1", QStringLiteral("令和7年4月1日")},
            {"Nin1", "25"},
            {"Time1", QStringLiteral("9時～18時")},
            {"Gai1", QStringLiteral("屋外消火栓　2基")},
            {"Gai2", QStringLiteral("動力消防ポンプ　なし")},
            {"Gai3", QStringLiteral("消防用水　40m3")},
            {"Sonota1", QStringLiteral("特になし")}};
}

QPointer<P_BoukaForm> openSheet(rowsheet::Office& o)
{
    return rowsheet::open<P_BoukaForm>(o.app.ctx());
}

} // namespace

class FirePreventionSheetTest : public QObject {
    Q_OBJECT
private slots:
    void opensShowingTheStoredRow();
    void countTakesDigitsOnly_data();
    void countTakesDigitsOnly();
    void storedCountWithOtherCharactersShowsAsStored();
    void enterWalksTheBoxes();
    void saveWritesTheChangedColumnsOnly();
    void closing_data();
    void closing();
    void saveThatCannotWrite_data();
    void saveThatCannotWrite();
    void rowMissingOrNull();
    void rowThatCannotBeRead();
};

void FirePreventionSheetTest::opensShowingTheStoredRow()
{
    rowsheet::Office o;
    o.setRow("BOUKA", o.a, fullRow());
    QPointer<P_BoukaForm> sheet = openSheet(o);
    QCOMPARE(sheet->windowTitle(), QStringLiteral("防火対象物に関する項目"));
    QCOMPARE(rowsheet::frameFault(sheet, QSize(584, 298)), QString()); // 8760 x 4470 twips
    for (const QString& c : Columns)
        QCOMPARE(box(sheet, c)->text(), fullRow().value(c).toString());
    QVERIFY(!applyButton(sheet)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Tel1"));
    QVERIFY(FocusColors::showsFocused(box(sheet, "Tel1")));

    // The frame, its captions, and what each box takes.
    QCOMPARE(sheet->findChild<QGroupBox*>("Frame1")->title(), QStringLiteral("【防火対象物】"));
    const QStringList captions{"【電話番号】", "【使用開始年月日】", "【従業員数】", "【公開（従業）時間】",
                               "【屋外消火栓、動力消防ポンプ、消防用水の概要】", "【その他必要な事項】"};
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("Label1_%1").arg(i))->text(), captions[i]);
    QCOMPARE(sheet->findChild<QLabel*>("Label2")->text(), QStringLiteral("人"));
    for (const QString& c : Columns)
        QCOMPARE(box(sheet, c)->testAttribute(Qt::WA_InputMethodEnabled), c != "Tel1" && c != "Nin1");
    QVERIFY(box(sheet, "Nin1")->alignment() & Qt::AlignRight);
    QVERIFY(box(sheet, "Tel1")->alignment() & Qt::AlignLeft);
    // Nin1 stands right of the other boxes' left edge, half as wide, "人" after it
    QCOMPARE(box(sheet, "Nin1")->x(), box(sheet, "Tel1")->x());
    QVERIFY(box(sheet, "Nin1")->width() < box(sheet, "Tel1")->width());
    QVERIFY(sheet->findChild<QLabel*>("Label2")->x() > box(sheet, "Nin1")->geometry().right());
    QVERIFY(box(sheet, "Gai1")->width() > box(sheet, "Tel1")->width());
    QCOMPARE(box(sheet, "Sonota1")->width(), box(sheet, "Gai1")->width());

    // Tab visits the boxes in order, then OK and 適用.
    QCOMPARE(pressTab(8), (QStringList{"Day1", "Nin1", "Time1", "Gai1", "Gai2", "Gai3", "Sonota1", "OKBtn"}));
    QVERIFY(!applyButton(sheet)->isEnabled());

    // Without edits OK closes at once.
    QTest::mouseClick(okButton(sheet), Qt::LeftButton);
    QVERIFY(isClosed(sheet));
    QVERIFY(Prompt::asked().isEmpty());
}

void FirePreventionSheetTest::countTakesDigitsOnly_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("beeps");
    QTest::newRow("digits typed") << "" << "120" << false << "120" << 0;
    QTest::newRow("a letter typed after a digit") << "" << "3a" << false << "3" << 1;
    QTest::newRow("a full-width digit typed") << "12" << "３" << false << "12" << 1;
    QTest::newRow("a blank typed") << "4" << " 5" << false << "45" << 1;
    QTest::newRow("a Japanese text typed") << "" << "二十人" << false << "" << 3;
    QTest::newRow("digits with two letters pasted") << "" << "1a2b3" << true << "123" << 2;
    QTest::newRow("mixed text pasted after digits") << "9" << "約 1２0名" << true << "910" << 4;
    QTest::newRow("minus and decimals pasted") << "" << "-1.5" << true << "15" << 2;
}

void FirePreventionSheetTest::countTakesDigitsOnly()
{
    QFETCH(QString, stored);
    QFETCH(QString, input);
    QFETCH(bool, pasted);
    QFETCH(QString, result);
    QFETCH(int, beeps);
    rowsheet::Office o;
    o.setRow("BOUKA", o.a, {{"Nin1", stored}});
    QPointer<P_BoukaForm> sheet = openSheet(o);
    QLineEdit* nin = box(sheet, "Nin1");
    Beeps beep;
    if (pasted) {
        QGuiApplication::clipboard()->setText(input);
        nin->setFocus();
        QTest::keyClick(nin, Qt::Key_End);
        QTest::keyClick(nin, Qt::Key_V, Qt::ControlModifier);
    } else {
        typeAtEnd(sheet, "Nin1", input);
    }
    QCOMPARE(nin->text(), result);
    QCOMPARE(beep.count, beeps);
    QCOMPARE(nin->cursorPosition(), int(result.size()));
    QCOMPARE(QApplication::focusWidget(), nin);
    // every change counts, also one the filter undid entirely
    QVERIFY(applyButton(sheet)->isEnabled());
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(o.row("BOUKA", o.a).text("Nin1"), result);
}

void FirePreventionSheetTest::storedCountWithOtherCharactersShowsAsStored()
{
    // An older program may have stored a count with other characters: the load shows it
    // as stored, without a beep and without moving the focus, and nothing counts as edited.
    rowsheet::Office o;
    o.setRow("BOUKA", o.a, {{"Nin1", QStringLiteral("約12名")}});
    Beeps beep;
    QPointer<P_BoukaForm> sheet = openSheet(o);
    QCOMPARE(box(sheet, "Nin1")->text(), QStringLiteral("約12名"));
    QCOMPARE(beep.count, 0);
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Tel1"));
    QVERIFY(!applyButton(sheet)->isEnabled());
    // The filter acts from the first edit: a digit typed clears the other characters.
    typeAtEnd(sheet, "Nin1", "3");
    QCOMPARE(box(sheet, "Nin1")->text(), QStringLiteral("123"));
    QCOMPARE(beep.count, 2);
}

void FirePreventionSheetTest::enterWalksTheBoxes()
{
    rowsheet::Office o;
    o.setRow("BOUKA", o.a, fullRow());
    QPointer<P_BoukaForm> sheet = openSheet(o);
    box(sheet, "Tel1")->setCursorPosition(0);
    QStringList reached;
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the count selects its text once it has the focus
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(e);
        reached << e->objectName();
        QVERIFY(FocusColors::showsFocused(e));
        if (e->objectName() == "Nin1") {
            QCOMPARE(e->selectedText(), QStringLiteral("25"));
        } else {
            QVERIFY(!e->hasSelectedText());
            QCOMPARE(e->cursorPosition(), int(e->text().size()));
        }
    }
    QCOMPARE(reached, (QStringList{"Day1", "Nin1", "Time1", "Gai1", "Gai2", "Gai3", "Sonota1"}));
    QVERIFY(!FocusColors::showsFocused(box(sheet, "Gai3")));
    // Enter in the last box is swallowed: the focus and the text stay.
    QTest::keyClick(box(sheet, "Sonota1"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box(sheet, "Sonota1"));
    QCOMPARE(box(sheet, "Sonota1")->text(), QStringLiteral("特になし"));
    QVERIFY(!applyButton(sheet)->isEnabled());
    // The count is wholly selected however it gets the focus.
    QTest::mouseClick(box(sheet, "Nin1"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(box(sheet, "Nin1")->selectedText(), QStringLiteral("25"));
}

void FirePreventionSheetTest::saveWritesTheChangedColumnsOnly()
{
    rowsheet::Office o;
    o.setRow("BOUKA", o.a, fullRow());
    o.select(o.a);
    rowsheet::WrittenColumns written("BOUKA", Columns);
    QPointer<P_BoukaForm> sheet = openSheet(o);

    // Gai2 alone, saved exactly as typed (full-width blanks and all).
    QLineEdit* gai2 = box(sheet, "Gai2");
    gai2->setFocus();
    gai2->selectAll();
    typeText(gai2, QStringLiteral("　動力消防ポンプ　1台 "));
    QVERIFY(applyButton(sheet)->isEnabled());
    // Opened again from the main window, the sheet comes to the front with its edits.
    QCOMPARE(openSheet(o), sheet);
    QCOMPARE(gai2->text(), QStringLiteral("　動力消防ポンプ　1台 "));
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(written.take(), QStringList{"Gai2"});
    QVERIFY(!applyButton(sheet)->isEnabled());
    QCOMPARE(o.row("BOUKA", o.a).text("Gai2"), QStringLiteral("　動力消防ポンプ　1台 "));
    QCOMPARE(o.row("BOUKA", o.a).text("Tel1"), QStringLiteral("042-123-4567"));
    QVERIFY(Prompt::asked().isEmpty());

    // A character typed and deleted again counts as an edit; the save then writes nothing.
    typeAtEnd(sheet, "Time1", "x");
    QTest::keyClick(box(sheet, "Time1"), Qt::Key_Backspace);
    QCOMPARE(box(sheet, "Time1")->text(), QStringLiteral("9時～18時"));
    QVERIFY(applyButton(sheet)->isEnabled());
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(written.take(), QStringList());
    QVERIFY(!applyButton(sheet)->isEnabled());

    // The next opening shows what was saved.
    QTest::mouseClick(okButton(sheet), Qt::LeftButton);
    QVERIFY(isClosed(sheet));
    sheet = openSheet(o);
    QCOMPARE(box(sheet, "Gai2")->text(), QStringLiteral("　動力消防ポンプ　1台 "));
    // the project's copy of the row is the load's business, not the sheet's
    QCOMPARE(o.app.ctx().project.record.BoukaRecord.text("Gai2"), QStringLiteral("動力消防ポンプ　なし"));
}

void FirePreventionSheetTest::closing_data()
{
    rowsheet::addClosingRows();
}

void FirePreventionSheetTest::closing()
{
    QFETCH(int, way);
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    const QString stored = saved ? QStringLiteral("特になし。") : QStringLiteral("特になし");
    rowsheet::Office o;
    o.setRow("BOUKA", o.a, fullRow());
    QPointer<P_BoukaForm> sheet = openSheet(o);
    if (edit)
        typeAtEnd(sheet, "Sonota1", QStringLiteral("。"));
    rowsheet::closeBy(sheet, way, answer);
    QCOMPARE(Prompt::asked().size(), edit ? 1 : 0);
    if (edit)
        QCOMPARE(rowsheet::closingQuestionFault(), QString());
    QCOMPARE(isClosed(sheet), closes);
    QCOMPARE(o.row("BOUKA", o.a).text("Sonota1"), stored);
    if (!closes) {
        QCOMPARE(box(sheet, "Sonota1")->text(), QStringLiteral("特になし。"));
        QVERIFY(applyButton(sheet)->isEnabled());
        return;
    }
    // a reopening shows what is stored
    sheet = openSheet(o);
    QCOMPARE(box(sheet, "Sonota1")->text(), stored);
    QVERIFY(!applyButton(sheet)->isEnabled());
}

void FirePreventionSheetTest::saveThatCannotWrite_data()
{
    rowsheet::addMeanwhileRows();
}

void FirePreventionSheetTest::saveThatCannotWrite()
{
    QFETCH(int, meanwhile);
    QFETCH(QString, told);
    rowsheet::Office o;
    o.setRow("BOUKA", o.a, fullRow());
    QPointer<P_BoukaForm> sheet = openSheet(o);
    typeAtEnd(sheet, "Tel1", "9");
    std::optional<rowsheet::ReadOnlyKakunin> readOnly;
    rowsheet::bringAbout(o, meanwhile, "BOUKA", readOnly);
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    if (told.isEmpty()) {
        // saved into the project the sheet was opened for; the other keeps its row
        QVERIFY(Prompt::asked().isEmpty());
        QVERIFY(!applyButton(sheet)->isEnabled());
        QCOMPARE(o.row("BOUKA", o.a).text("Tel1"), QStringLiteral("042-123-45679"));
        QCOMPARE(o.row("BOUKA", o.b).text("Tel1"), QString());
        return;
    }
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY2(Prompt::last().text.startsWith(told), qPrintable(Prompt::last().text));
    if (meanwhile == rowsheet::ReadOnly) // the cause follows
        QVERIFY2(Prompt::last().text.endsWith(readOnly->toldCause()), qPrintable(Prompt::last().text));
    QVERIFY(applyButton(sheet)->isEnabled());
    QCOMPARE(box(sheet, "Tel1")->text(), QStringLiteral("042-123-45679"));
    QVERIFY(o.log().contains(QStringLiteral("エラーコード：%1").arg(SheetSaveError)));
    readOnly.reset();
    if (meanwhile == rowsheet::ReadOnly)
        QCOMPARE(o.row("BOUKA", o.a).text("Tel1"), QStringLiteral("042-123-4567"));
    // the edits are still there to be saved once the database takes them
    Prompt::queueAnswer(msg::No);
    sheet->close();
    QVERIFY(isClosed(sheet));
}

void FirePreventionSheetTest::rowMissingOrNull()
{
    rowsheet::Office o;
    // An old file whose BOUKA columns may hold Null, and project B without a row.
    db::Database k("kakunin");
    k.exec("DROP TABLE BOUKA");
    k.exec("CREATE TABLE BOUKA (ID INTEGER PRIMARY KEY AUTOINCREMENT, B_ID INTEGER, Tel1 TEXT, Day1 TEXT, "
           "Nin1 TEXT, Time1 TEXT, Gai1 TEXT, Gai2 TEXT, Gai3 TEXT, Sonota1 TEXT)");
    k.exec("INSERT INTO BOUKA (B_ID, Tel1) VALUES (?, '03-1111-2222')", {o.a});

    QPointer<P_BoukaForm> sheet = openSheet(o);
    QCOMPARE(box(sheet, "Tel1")->text(), QStringLiteral("03-1111-2222"));
    QCOMPARE(box(sheet, "Gai1")->text(), QString());
    QVERIFY(!applyButton(sheet)->isEnabled());
    typeAtEnd(sheet, "Gai1", QStringLiteral("なし"));
    typeAtEnd(sheet, "Nin1", "7");
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    const db::Row row = o.row("BOUKA", o.a);
    QCOMPARE(row.text("Gai1"), QStringLiteral("なし"));
    QCOMPARE(row.text("Nin1"), QStringLiteral("7"));
    QCOMPARE(row.text("Tel1"), QStringLiteral("03-1111-2222"));
    Prompt::queueAnswer(msg::No);
    sheet->close();
    QVERIFY(isClosed(sheet));

    // No row: the sheet opens empty without a word; a save says the row is missing.
    o.select(o.b);
    Prompt::reset(); // what the main window said of the project's missing part
    sheet = openSheet(o);
    for (const QString& c : Columns)
        QCOMPARE(box(sheet, c)->text(), QString());
    QVERIFY(Prompt::asked().isEmpty());
    typeAtEnd(sheet, "Tel1", "1");
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("物件が見つかりません。")));
    QVERIFY(applyButton(sheet)->isEnabled());
    QCOMPARE(k.selectOne("SELECT COUNT(*) AS n FROM BOUKA")->num("n"), 1);
}

void FirePreventionSheetTest::rowThatCannotBeRead()
{
    rowsheet::Office o;
    o.setRow("BOUKA", o.a, fullRow());
    db::Database::closeAll();
    writeFile(o.app.path("kakunin.db"), QByteArray(4096, 'x'));
    QPointer<P_BoukaForm> sheet = openSheet(o);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("データを読み込めませんでした。\n")));
    QVERIFY(Prompt::last().text.size() > QStringLiteral("データを読み込めませんでした。\n").size());
    QVERIFY(o.log().contains(QStringLiteral("エラーコード：%1").arg(SheetLoadError)));
    // nothing unread can be saved over the row
    QVERIFY(!box(sheet, "Tel1")->isEnabled());
    QVERIFY(!applyButton(sheet)->isEnabled());
    QTest::mouseClick(okButton(sheet), Qt::LeftButton);
    QVERIFY(isClosed(sheet));
}

QTEST_MAIN(FirePreventionSheetTest)
#include "tst_firepreventionsheet.moc"
