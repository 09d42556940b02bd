// The power-of-attorney sheet: the three options over the project's ININ row, none chosen
// for a new project, the last chosen column shown, the save leaving exactly one chosen in
// the project the sheet was opened for, and closing.
#include "sheets/projectrowsheet.h"

#include "sheets/attorney/p_ininform.h"

#include <QGroupBox>
#include <QRadioButton>

using rowsheet::applyButton;
using rowsheet::isClosed;
using rowsheet::okButton;

namespace {

// The ININ columns in the order of the sheet's options; chosen() reads them in this order, and
// WrittenColumns gets one trigger for each.
const QStringList Columns{"Inin1", "Inin2", "Inin3"};

QRadioButton* option(QWidget* sheet, const QString& name)
{
    return sheet->findChild<QRadioButton*>(name);
}

// The chosen option's name, "" when none is chosen.
QString chosen(QWidget* sheet)
{
    QString out;
    for (const QString& c : Columns)
        if (option(sheet, c)->isChecked())
            out += (out.isEmpty() ? "" : ",") + c;
    return out;
}

// Builds the ININ values for Office::setRow. In these tests 0 means not chosen and -1 means
// chosen.
QVariantMap row(qint64 inin1, qint64 inin2, qint64 inin3)
{
    return {{"Inin1", inin1}, {"Inin2", inin2}, {"Inin3", inin3}};
}

// Reads the row back through Office::row, which dereferences the query's result, so the project
// must have an ININ row.
QList<qint64> stored(const rowsheet::Office& o, qint64 key)
{
    const db::Row r = o.row("ININ", key);
    return {r.num("Inin1"), r.num("Inin2"), r.num("Inin3")};
}

QPointer<P_IninForm> openSheet(rowsheet::Office& o)
{
    return rowsheet::open<P_IninForm>(o.app.ctx());
}

void choose(QWidget* sheet, const QString& name)
{
    // Clicks near the left edge at half the height, on the round mark rather than the caption, as
    // clickBox and chooseOption do in the other fixtures.
    QTest::mouseClick(option(sheet, name), Qt::LeftButton, Qt::NoModifier, QPoint(8, option(sheet, name)->height() / 2));
}

} // namespace

using Values = QList<qint64>;

// Each test builds its own Office, so every case starts from two fresh projects with A current.
class AttorneySheetTest : public QObject {
    Q_OBJECT
private slots:
    void opensShowingTheLastChosen_data();
    void opensShowingTheLastChosen();
    void choiceSavedAsTheOnlyOne_data();
    void choiceSavedAsTheOnlyOne();
    void closing_data();
    void closing();
    void saveThatCannotWrite_data();
    void saveThatCannotWrite();
    void rowMissingOrNull();
};

// The sheet shows the last column that is not 0. For example, {-1, 0, -1} shows Inin3 and {-1, -1,
// 0} shows Inin2. A value of 1 counts as chosen too.
void AttorneySheetTest::opensShowingTheLastChosen_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a new project's row") << Values{0, 0, 0} << "";
    QTest::newRow("the interim inspection") << Values{0, -1, 0} << "Inin2";
    QTest::newRow("the first and the last chosen") << Values{-1, 0, -1} << "Inin3";
    QTest::newRow("the first two chosen") << Values{-1, -1, 0} << "Inin2";
    QTest::newRow("the first alone") << Values{-1, 0, 0} << "Inin1";
    QTest::newRow("any value but 0 is chosen") << Values{1, 0, 0} << "Inin1";
}

void AttorneySheetTest::opensShowingTheLastChosen()
{
    QFETCH(Values, values);
    QFETCH(QString, shown);
    rowsheet::Office o;
    o.setRow("ININ", o.a, row(values[0], values[1], values[2]));
    QPointer<P_IninForm> sheet = openSheet(o);
    QCOMPARE(sheet->windowTitle(), QStringLiteral("委任状"));
    // 5760 / 15 = 384 and 1590 / 15 = 106, at 15 twips per pixel.
    QCOMPARE(rowsheet::frameFault(sheet, QSize(384, 106)), QString()); // 5760 x 1590 twips
    QCOMPARE(sheet->findChild<QGroupBox*>("Frame1")->title(), QStringLiteral("内容"));
    QCOMPARE(option(sheet, "Inin1")->text(), QStringLiteral("建築確認"));
    QCOMPARE(option(sheet, "Inin2")->text(), QStringLiteral("中間検査"));
    QCOMPARE(option(sheet, "Inin3")->text(), QStringLiteral("完了検査"));
    QCOMPARE(chosen(sheet), shown);
    // 適用 stays disabled until the user changes the choice.
    QVERIFY(!applyButton(sheet)->isEnabled());
    QCOMPARE(okButton(sheet)->text(), QStringLiteral("OK"));
    QCOMPARE(applyButton(sheet)->text(), QStringLiteral("適用"));
    QVERIFY(okButton(sheet)->x() < applyButton(sheet)->x());
    // nothing edited: OK closes at once
    QTest::mouseClick(okButton(sheet), Qt::LeftButton);
    QVERIFY(isClosed(sheet));
    QVERIFY(Prompt::asked().isEmpty());
}

// written lists only the columns whose value the save changes. From {-1, 0, -1}, choosing Inin1
// rewrites only Inin3. From {-1, -1, -1}, choosing Inin2 rewrites Inin1 and Inin3 and leaves Inin2
// alone.
void AttorneySheetTest::choiceSavedAsTheOnlyOne_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<Values>("saved");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("a new project's row, the interim inspection")
        << Values{0, 0, 0} << "Inin2" << Values{0, -1, 0} << QStringList{"Inin2"};
    QTest::newRow("two chosen, the confirmation chosen")
        << Values{-1, 0, -1} << "Inin1" << Values{-1, 0, 0} << QStringList{"Inin3"};
    QTest::newRow("the confirmation, the completion chosen")
        << Values{-1, 0, 0} << "Inin3" << Values{0, 0, -1} << QStringList{"Inin1", "Inin3"};
    QTest::newRow("all three chosen, the interim inspection")
        << Values{-1, -1, -1} << "Inin2" << Values{0, -1, 0} << QStringList{"Inin1", "Inin3"};
}

void AttorneySheetTest::choiceSavedAsTheOnlyOne()
{
    QFETCH(Values, values);
    QFETCH(QString, choice);
    QFETCH(Values, saved);
    QFETCH(QStringList, written);
    rowsheet::Office o;
    o.setRow("ININ", o.a, row(values[0], values[1], values[2]));
    // The triggers are installed after setRow, so only the sheet's own UPDATE is recorded.
    rowsheet::WrittenColumns writes("ININ", Columns);
    QPointer<P_IninForm> sheet = openSheet(o);
    choose(sheet, choice);
    QCOMPARE(chosen(sheet), choice);
    QVERIFY(applyButton(sheet)->isEnabled());
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    // A save without error disables 適用 again.
    QVERIFY(!applyButton(sheet)->isEnabled());
    QCOMPARE(stored(o, o.a), saved);
    QCOMPARE(writes.take(), written);
    // the project load reads the choice as -1 and the others as 0, for the output
    o.select(o.a);
    const db::Record& inin = o.app.ctx().project.record.IninRecord;
    QCOMPARE((Values{inin.num("Inin1"), inin.num("Inin2"), inin.num("Inin3")}), saved);
    // the next opening shows the choice
    QTest::mouseClick(okButton(sheet), Qt::LeftButton);
    QVERIFY(isClosed(sheet));
    sheet = openSheet(o);
    QCOMPARE(chosen(sheet), choice);
}

void AttorneySheetTest::closing_data()
{
    rowsheet::addClosingRows();
}

void AttorneySheetTest::closing()
{
    QFETCH(int, way);
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    // The only edit is choosing Inin1. If it is saved, the row becomes {-1, 0, 0}; if not, it
    // keeps the starting {0, -1, 0}.
    const Values after = saved ? Values{-1, 0, 0} : Values{0, -1, 0};
    rowsheet::Office o;
    // Inin2 is set first, so choosing Inin1 really changes the row.
    o.setRow("ININ", o.a, row(0, -1, 0));
    QPointer<P_IninForm> sheet = openSheet(o);
    if (edit)
        choose(sheet, "Inin1");
    rowsheet::closeBy(sheet, way, answer);
    // The closing question is asked only after an edit, and exactly once.
    QCOMPARE(Prompt::asked().size(), edit ? 1 : 0);
    if (edit)
        QCOMPARE(rowsheet::closingQuestionFault(), QString());
    QCOMPARE(isClosed(sheet), closes);
    QCOMPARE(stored(o, o.a), after);
    // Cancel keeps the sheet open with the unsaved choice and 適用 still enabled.
    if (!closes) {
        QCOMPARE(chosen(sheet), QStringLiteral("Inin1"));
        QVERIFY(applyButton(sheet)->isEnabled());
        return;
    }
    sheet = openSheet(o);
    // The reopened sheet shows Inin2 if the stored middle column is still nonzero, and Inin1
    // otherwise.
    QCOMPARE(chosen(sheet), after.at(1) ? QStringLiteral("Inin2") : QStringLiteral("Inin1"));
}

void AttorneySheetTest::saveThatCannotWrite_data()
{
    rowsheet::addMeanwhileRows();
}

void AttorneySheetTest::saveThatCannotWrite()
{
    QFETCH(int, meanwhile);
    QFETCH(QString, told);
    rowsheet::Office o;
    QPointer<P_IninForm> sheet = openSheet(o);
    choose(sheet, "Inin3");
    // Declared here so that a read-only database stays read-only through the click on 適用, until
    // the reset below.
    std::optional<rowsheet::ReadOnlyKakunin> readOnly;
    rowsheet::bringAbout(o, meanwhile, "ININ", readOnly);
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    if (told.isEmpty()) {
        QVERIFY(Prompt::asked().isEmpty());
        QVERIFY(!applyButton(sheet)->isEnabled());
        // With another project selected, the save still goes to project A, and project B's row
        // stays untouched.
        QCOMPARE(stored(o, o.a), (Values{0, 0, -1}));
        QCOMPARE(stored(o, o.b), (Values{0, 0, 0}));
        return;
    }
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY2(Prompt::last().text.startsWith(told), qPrintable(Prompt::last().text));
    QVERIFY(applyButton(sheet)->isEnabled());
    QCOMPARE(chosen(sheet), QStringLiteral("Inin3"));
    // SheetSaveError is the code the failed save is expected to write to the error log.
    QVERIFY(o.log().contains(QStringLiteral("エラーコード：%1").arg(SheetSaveError)));
    // Undoes the read-only state before the row is read and before the sheet closes. Only the
    // read-only case reads the row back, because in the deleted case there is no row left to read.
    readOnly.reset();
    if (meanwhile == rowsheet::ReadOnly)
        QCOMPARE(stored(o, o.a), (Values{0, 0, 0}));
    // The unsaved choice still counts as an edit, so closing asks the question; No leaves without
    // saving.
    Prompt::queueAnswer(msg::No);
    sheet->close();
    QVERIFY(isClosed(sheet));
}

void AttorneySheetTest::rowMissingOrNull()
{
    rowsheet::Office o;
    // An old file whose ININ columns may hold Null, and project B without a row.
    db::Database k("kakunin");
    // The table is rebuilt without defaults, and project A's row is inserted with every option
    // column Null.
    k.exec("DROP TABLE ININ");
    k.exec("CREATE TABLE ININ (ID INTEGER PRIMARY KEY AUTOINCREMENT, B_ID INTEGER, Inin1 INTEGER, "
           "Inin2 INTEGER, Inin3 INTEGER)");
    k.exec("INSERT INTO ININ (B_ID, Inin2) VALUES (?, NULL)", {o.a});

    QPointer<P_IninForm> sheet = openSheet(o);
    // Null columns open as nothing chosen, and they do not count as an edit.
    QCOMPARE(chosen(sheet), QString());
    QVERIFY(!applyButton(sheet)->isEnabled());
    choose(sheet, "Inin2");
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(stored(o, o.a), (Values{0, -1, 0}));
    QTest::mouseClick(okButton(sheet), Qt::LeftButton);
    QVERIFY(isClosed(sheet));

    // No row: the sheet opens with none chosen and without a word; a save says the row
    // is missing and keeps the choice.
    o.select(o.b);
    // Clears what the main window said when it selected a project without an ININ row, so only the
    // sheet's own prompts are counted below.
    Prompt::reset(); // what the main window said of the project's missing part
    sheet = openSheet(o);
    QCOMPARE(chosen(sheet), QString());
    QVERIFY(Prompt::asked().isEmpty());
    choose(sheet, "Inin1");
    QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("物件が見つかりません。")));
    QVERIFY(applyButton(sheet)->isEnabled());
    // The failed save did not insert a row for project B; only project A's row exists.
    QCOMPARE(k.selectOne("SELECT COUNT(*) AS n FROM ININ")->num("n"), 1);
}

QTEST_MAIN(AttorneySheetTest)
#include "tst_attorneysheet.moc"
