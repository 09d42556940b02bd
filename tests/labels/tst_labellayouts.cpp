// The label window and its stored layouts: the opening on a fresh installation, picking,
// new, renaming, saving, deleting, closing, and a store without a layout in use.
#include "labelfixture.h"

#include "manual/helpform.h"

#include "platform/printer.h"

#include <QFile>

using namespace labeltest;

namespace {

// Where the postcode of the first label of the first page printed, points from the paper's
// top left corner.
QPointF firstPostcodeAt(QWidget* w, const QString& pdf)
{
    qobject_cast<DMLabelForm*>(w)->takeChosenRecipients({recipient(QStringLiteral("山田"), QStringLiteral("1000001"))});
    print(w);
    for (const Word& word : pdfWords(pdf).value(0))
        if (word.text == QLatin1String("100-0001"))
            return {word.x, word.y};
    return {-1, -1};
}

// Millimetres from the paper's top to where the postcode of the first label prints (its line
// POSTY of the shipped layouts is 2: one cell of 239.7 twips below the label's top).
double marginPrinted(const QPointF& at) { return (at.y() - 239.7 / 20) * 25.4 / 72; }

// A label store whose layout columns keep Null, as an older file's may: its rows keep what
// they hold, the design layout's columns none.
void layoutColumnsKeepNull()
{
    db::Database another("anotheroption");
    another.exec("CREATE TABLE old_copy AS SELECT * FROM DMlabel");
    another.exec("DROP TABLE DMlabel");
    another.exec("CREATE TABLE DMlabel (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, SORT_NUM INTEGER,"
                 " SIDE INTEGER, LENG INTEGER, NUM INTEGER, MUp REAL, MDown REAL, MLeft REAL, MRight REAL,"
                 " HBet REAL, WBet REAL, WLABEL REAL, HLABEL REAL, POSTX INTEGER, POSTY INTEGER, P_FSIZE REAL,"
                 " P_FNAME TEXT, ADR1X INTEGER, ADR1Y INTEGER, A1_FSIZE REAL, A1_FNAME TEXT, ADR2X INTEGER,"
                 " ADR2Y INTEGER, A2_FSIZE REAL, A2_FNAME TEXT, CORPX INTEGER, CORPY INTEGER, C_FSIZE REAL,"
                 " C_FNAME TEXT, UNAMEX INTEGER, UNAMEY INTEGER, U_FSIZE REAL, U_FNAME TEXT)");
    another.exec("INSERT INTO DMlabel SELECT * FROM old_copy");
    another.exec("DROP TABLE old_copy");
}

} // namespace

class TestLabelLayouts : public QObject {
    Q_OBJECT
private slots:
    void init() { Prompt::reset(); }
    void cleanup() { WindowRegistry::closeAll(); }

    void freshInstallationOpensOnTheFirstLayout();
    void pickMakesTheLayoutTheOneInUse();
    void newLayoutCopiesTheShownOneAndTypingRenamesIt();
    void saveStoresEveryBoxAndNoReloads();
    void anotherCopysChangeStays();
    void anotherCopysBoxesShownAndPrintedAfterTheSave();
    void layoutInUseWrittenOnlyWhereTheUserChangedIt_data();
    void layoutInUseWrittenOnlyWhereTheUserChangedIt();
    void nullIsTheValueShownForIt_data();
    void nullIsTheValueShownForIt();
    void countsShownWithinTheSheetStayUntilChanged();
    void saveStoresCountsAndMillimetresByTheirRules_data();
    void saveStoresCountsAndMillimetresByTheirRules();
    void layoutAnotherCopyDeletedOrRenamedIsNotInUse_data();
    void layoutAnotherCopyDeletedOrRenamedIsNotInUse();
    void openingOnAGoneLayoutShowsTheFirstLayout();
    void deleteLeavesTheFirstLayoutInUse();
    void deleteOfTheLastLayoutIsRefused();
    void closingAsksWhileChangedAndForgetsRecipients();
    void withoutLayoutInUseNothingIsWritten();
    void nullColumnsReadAsTheDesignLayout();
    void helpShowsTheManualPageModal();
    void storeFaultIsToldAndWritesNothing();
    void storedNameWithLineBreakIsShownAndKeptWhole();
};

void TestLabelLayouts::freshInstallationOpensOnTheFirstLayout()
{
    TestApp app;
    const auto before = db::Database("anotheroption").select("SELECT * FROM DMlabel ORDER BY ID");
    auto w = openLabels(app.ctx());
    QCOMPARE(w->windowTitle(), QStringLiteral("DMラベル印刷"));
    QCOMPARE(text(w, "IDText"), QStringLiteral("1"));
    QCOMPARE(text(w, "DMnameText"), QStringLiteral("A4 12面（86.4×42.3mm）"));
    QCOMPARE(text(w, "DMCombo"), QStringLiteral("A4 12面（86.4×42.3mm）"));
    QCOMPARE(geometryTexts(w), (QStringList{"2", "6", "21.2", "22", "18.6", "18.6", "0", "0", "86.4", "42.3"}));
    auto* combo = child<QComboBox>(w, "DMCombo");
    QCOMPARE(combo->count(), 9);
    QCOMPARE(combo->itemText(2), QStringLiteral("A4 24面（70×33.9mm）"));
    QVERIFY(!saveEnabled(w));
    QCOMPARE(w->width(), 967); // 14505 twips
    QCOMPARE(child<QPushButton>(w, "SaveBtn")->toolTip(), QStringLiteral("現在編集した情報を上書き保存します。"));
    QCOMPARE(child<QPushButton>(w, "PrnBtn")->text(), QStringLiteral("印  刷"));
    QVERIFY(w->findChild<QFrame*>("DMLabel_29"));
    QVERIFY(w->findChild<QLabel*>("NAMElb_29"));
    // The opening wrote nothing.
    QCOMPARE(db::Database("anotheroption").select("SELECT * FROM DMlabel ORDER BY ID").size(), before.size());
    QCOMPARE(activeRow().num("DM_ID"), 1);
    QVERIFY(Prompt::asked().isEmpty());
}

void TestLabelLayouts::pickMakesTheLayoutTheOneInUse()
{
    TestApp app;
    // The list follows SORT_NUM, not the ID.
    db::Database("anotheroption").exec("UPDATE DMlabel SET SORT_NUM = 0 WHERE ID = 9");
    auto w = openLabels(app.ctx());
    auto* combo = child<QComboBox>(w, "DMCombo");
    QCOMPARE(combo->itemText(0), QStringLiteral("A4 6面（105×99mm）"));
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    QCOMPARE(text(w, "IDText"), QStringLiteral("3"));
    QCOMPARE(geometryTexts(w), (QStringList{"3", "8", "12.7", "13.1", "0", "0", "0", "0", "70", "33.9"}));
    QCOMPARE(activeRow().num("DM_ID"), 3);
    QCOMPARE(activeRow().text("DM_NAME"), QStringLiteral("A4 24面（70×33.9mm）"));
    QVERIFY(!saveEnabled(w));
    w->close();
    QTRY_VERIFY(!w);
    w = openLabels(app.ctx());
    QCOMPARE(text(w, "IDText"), QStringLiteral("3"));
    QCOMPARE(text(w, "GyouText"), QStringLiteral("8"));
}

void TestLabelLayouts::newLayoutCopiesTheShownOneAndTypingRenamesIt()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    child<UpDown>(w, "LBUpDown_0")->stepUp(); // 21.2 -> 22.2: an unsaved edit
    click(w, "Command1");
    const qint64 id = text(w, "IDText").toLongLong();
    QVERIFY(id > 9);
    const db::Row row = layoutRow(id);
    QCOMPARE(row.text("Name"), QStringLiteral("<新規>"));
    QCOMPARE(row.real("MUp"), 22.2);
    QCOMPARE(row.num("SIDE"), 2);
    QCOMPARE(row.real("HLABEL"), 42.3);
    QCOMPARE(row.num("UNAMEY"), 7);
    QCOMPARE(row.text("U_FNAME"), QStringLiteral("ＭＳ 明朝"));
    QCOMPARE(row.real("U_FSIZE"), 12.0);
    QCOMPARE(activeRow().num("DM_ID"), id);
    auto* combo = child<QComboBox>(w, "DMCombo");
    QCOMPARE(combo->currentText(), QStringLiteral("<新規>"));
    QCOMPARE(combo->lineEdit()->selectedText(), QStringLiteral("新規>"));
    QVERIFY(saveEnabled(w));
    QCOMPARE(combo->count(), 10);

    typeText(combo->lineEdit(), "B");
    QCOMPARE(layoutRow(id).text("Name"), QStringLiteral("<B"));
    QCOMPARE(activeRow().text("DM_NAME"), QStringLiteral("<B"));
    QCOMPARE(text(w, "DMnameText"), QStringLiteral("<B"));

    // Enter stores again, lists the new name and leaves the window marked.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(combo->findText("<B"), 9);
    QCOMPARE(combo->currentText(), QStringLiteral("<B"));
    QVERIFY(saveEnabled(w));

    // another layout's name typed and the box left: a renaming, not a choice of that layout
    const QString other = combo->itemText(0);
    combo->lineEdit()->selectAll();
    typeText(combo->lineEdit(), other);
    QTest::mouseClick(child<QLineEdit>(w, "RetuText"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(w, "RetuText"));
    QCOMPARE(text(w, "IDText"), QString::number(id));
    QCOMPARE(activeRow().num("DM_ID"), id);
    QCOMPARE(layoutRow(id).text("Name"), other);
    QCOMPARE(layoutRow(id).real("MUp"), 22.2);

    // A name pasted over several lines is stored as its first line, as in every one-line box.
    pasteOver(combo->lineEdit(), MultiLineClip);
    QCOMPARE(combo->currentText(), QStringLiteral("一行目"));
    QCOMPARE(layoutRow(id).text("Name"), QStringLiteral("一行目"));
    QCOMPARE(activeRow().text("DM_NAME"), QStringLiteral("一行目"));
}

void TestLabelLayouts::saveStoresEveryBoxAndNoReloads()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    setGeometry(w, {"3", "8", "10", "11", "5", "6", "5", "3", "60", "30"});
    child<UpDown>(w, "GyouUpDown")->stepDown(); // the button stood at 6: 5 rows, marked
    QVERIFY(saveEnabled(w));
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    QCOMPARE(Prompt::last().text, QStringLiteral("現在の位置情報を保存します。　よろしいですか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("保存確認"));
    QCOMPARE(Prompt::last().style, msg::YesNo | msg::Exclamation);
    QVERIFY(!saveEnabled(w));
    const db::Row row = layoutRow(1);
    QCOMPARE(row.num("SIDE"), 3);
    QCOMPARE(row.num("LENG"), 5);
    QCOMPARE(row.real("HBet"), 5.0);
    QCOMPARE(row.real("WBet"), 3.0);
    QCOMPARE(row.real("WLABEL"), 60.0);
    w->close();
    QTRY_VERIFY(!w);
    w = openLabels(app.ctx());
    QCOMPARE(geometryTexts(w), (QStringList{"3", "5", "10", "11", "5", "6", "5", "3", "60", "30"}));

    // No puts the stored values back.
    child<UpDown>(w, "LBUpDown_6")->stepUp();
    QCOMPARE(text(w, "SpaceText_6"), QStringLiteral("61"));
    Prompt::queueAnswer(msg::No);
    click(w, "SaveBtn");
    QCOMPARE(text(w, "SpaceText_6"), QStringLiteral("60"));
    QVERIFY(!saveEnabled(w));
    QCOMPARE(layoutRow(1).real("WLABEL"), 60.0);
}

// Two copies on one office folder: the layout shown here is saved over what another copy
// stored meanwhile only where this window changed it; where both changed one box, theirs
// stays and the user is told.
void TestLabelLayouts::anotherCopysChangeStays()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    child<UpDown>(w, "LBUpDown_6")->stepUp(); // ﾗﾍﾞﾙ幅 and ﾗﾍﾞﾙ高 changed here
    child<UpDown>(w, "LBUpDown_7")->stepUp();
    const db::Row before = layoutRow(1);
    db::Database("anotheroption").exec("UPDATE DMlabel SET HBet = 9, HLABEL = 40 WHERE ID = 1");
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    const db::Row row = layoutRow(1);
    QCOMPARE(row.real("HBet"), 9.0);                          // theirs, not changed here
    QCOMPARE(row.real("WLABEL"), before.real("WLABEL") + 1);  // changed here only
    QCOMPARE(row.real("HLABEL"), 40.0);                       // changed by both: theirs stays
    QCOMPARE(Prompt::last().text, QStringLiteral("他の方が、編集中にﾗﾍﾞﾙ高を変更しています。\n"
                                                 "入力された内容は保存されていません。現在の内容：「40」"));
    QCOMPARE(Prompt::last().title, QStringLiteral("更新警告"));
    QVERIFY(!saveEnabled(w));
    // the layout shows what is stored, and the next save writes it back as it is
    QCOMPARE(geometryTexts(w).last(), QStringLiteral("40"));
    QCOMPARE(geometryTexts(w).at(8), QString::number(before.real("WLABEL") + 1));
    child<UpDown>(w, "LBUpDown_7")->stepUp();
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    QCOMPARE(layoutRow(1).real("HLABEL"), 41.0);
    QCOMPARE(Prompt::last().title, QStringLiteral("保存確認"));
}

// Another copy's change to boxes and items the user left alone: after the user's save the
// window shows it, unchanged, and prints with it; nothing is told.
void TestLabelLayouts::anotherCopysBoxesShownAndPrintedAfterTheSave()
{
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    child<UpDown>(w, "LBUpDown_7")->stepUp(); // ﾗﾍﾞﾙ高 42.3 -> 43.3
    // the other copy renamed the layout too, as its renaming does: the row and the layout in use
    const QString renamed = QStringLiteral("事務所用");
    db::Database another("anotheroption");
    another.exec("UPDATE DMlabel SET MUp = 30, MLeft = 25, POSTX = 6, Name = ? WHERE ID = 1", {renamed});
    another.exec("UPDATE ACT_DM SET DM_NAME = ?", {renamed});
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    QCOMPARE(Prompt::asked().size(), 1); // the save's question, no warning
    const db::Row row = layoutRow(1);
    QCOMPARE(row.real("HLABEL"), 43.3);
    QCOMPARE(row.real("MUp"), 30.0);
    QCOMPARE(row.text("Name"), renamed);
    QCOMPARE(activeRow().text("DM_NAME"), renamed);
    QCOMPARE(text(w, "DMCombo"), renamed);
    QCOMPARE(text(w, "DMnameText"), renamed);
    QCOMPARE(geometryTexts(w), (QStringList{"2", "6", "30", "22", "25", "18.6", "0", "0", "86.4", "43.3"}));
    QVERIFY(!saveEnabled(w));
    QCOMPARE(w->model().cellX[labels::Post][0], 6);
    const QPointF at = firstPostcodeAt(w, pdf);
    QVERIFY2(std::abs(marginPrinted(at) - 30) < 1, qPrintable(QString::number(marginPrinted(at))));
    const double left = 25 * 72 / 25.4 + 5 * 126.0 / 20; // 25 mm, then the item's sixth cell
    QVERIFY2(std::abs(at.x() - left) < 72 / 25.4, qPrintable(QString::number(at.x())));
    // and a later save writes none of it back
    child<UpDown>(w, "LBUpDown_7")->stepUp();
    another.exec("UPDATE DMlabel SET MUp = 35 WHERE ID = 1");
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    QCOMPARE(layoutRow(1).real("MUp"), 35.0);
    QCOMPARE(text(w, "SpaceText_0"), QStringLiteral("35"));
    QCOMPARE(layoutRow(1).text("Name"), renamed);
    QCOMPARE(activeRow().text("DM_NAME"), renamed);
}

// The layout in use (ACT_DM) that another copy chose meanwhile stays where the user saved a
// layout without choosing one; picking a layout or renaming the one shown makes it the
// layout in use, as every choice of the user does.
void TestLabelLayouts::layoutInUseWrittenOnlyWhereTheUserChangedIt_data()
{
    QTest::addColumn<QString>("act");
    QTest::addColumn<qint64>("inUse");
    QTest::addColumn<QString>("inUseName");
    const QString second = QStringLiteral("A4 18面（70×42.3mm）");
    QTest::newRow("設定保存") << "save" << qint64(2) << second;
    QTest::newRow("closed, saved") << "close" << qint64(2) << second;
    QTest::newRow("another layout picked") << "pick" << qint64(3) << QStringLiteral("A4 24面（70×33.9mm）");
    QTest::newRow("the layout renamed") << "rename" << qint64(1) << QStringLiteral("A4 12面（86.4×42.3mm）B");
}

void TestLabelLayouts::layoutInUseWrittenOnlyWhereTheUserChangedIt()
{
    QFETCH(QString, act);
    QFETCH(qint64, inUse);
    QFETCH(QString, inUseName);
    TestApp app;
    auto w = openLabels(app.ctx());
    child<UpDown>(w, "LBUpDown_2")->stepUp(); // 左余白 18.6 -> 19.6
    db::Database("anotheroption").exec("UPDATE ACT_DM SET DM_ID = 2, DM_NAME = ?",
                                       {QStringLiteral("A4 18面（70×42.3mm）")});
    if (act == QLatin1String("save")) {
        Prompt::queueAnswer(msg::Yes);
        click(w, "SaveBtn");
    } else if (act == QLatin1String("close")) {
        Prompt::queueAnswer(msg::Yes);
        click(w, "CloseBtn");
        QTRY_VERIFY(!w);
    } else if (act == QLatin1String("pick")) {
        pickLayout(w, inUseName);
    } else {
        auto* name = child<QComboBox>(w, "DMCombo")->lineEdit();
        name->setFocus();
        name->end(false);
        typeText(name, "B");
    }
    QCOMPARE(activeRow().num("DM_ID"), inUse);
    QCOMPARE(activeRow().text("DM_NAME"), inUseName);
    QCOMPARE(layoutRow(1).real("MLeft"), act == QLatin1String("pick") ? 18.6 : 19.6);
    QVERIFY2(Prompt::asked().size() <= 1, qPrintable(Prompt::last().text)); // no warning
    if (!w)
        return;
    // the window goes on with the layout it shows
    QCOMPARE(text(w, "IDText"), QString::number(act == QLatin1String("pick") ? 3 : 1));
    if (act == QLatin1String("save")) {
        QCOMPARE(text(w, "DMnameText"), QStringLiteral("A4 12面（86.4×42.3mm）"));
        QVERIFY(!saveEnabled(w));
        // and a later store of it still leaves the other copy's choice
        child<UpDown>(w, "LBUpDown_2")->stepUp();
        Prompt::queueAnswer(msg::Yes);
        click(w, "SaveBtn");
        QCOMPARE(layoutRow(1).real("MLeft"), 20.6);
        QCOMPARE(activeRow().num("DM_ID"), 2);
        QCOMPARE(Prompt::asked().size(), 2);
    }
}

// A layout column holding Null (an older file's table allows it) is shown as the design
// layout's value, and that is the value it holds for the save: the user's change to it is
// stored with no warning, a Null left alone stays, and one another copy stored meanwhile is
// shown as a load shows it; the print follows the boxes.
void TestLabelLayouts::nullIsTheValueShownForIt_data()
{
    QTest::addColumn<bool>("nullAtLoad"); // 上余白 Null when the window opens (else 25)
    QTest::addColumn<bool>("nullMeanwhile"); // set Null by another copy before the save
    QTest::addColumn<QString>("change"); // the user's: "spin" 上余白 up, or a value typed into it
    QTest::addColumn<double>("stored");  // MUp afterwards (-1: Null)
    QTest::addColumn<QString>("shown");  // 上余白 afterwards
    QTest::addColumn<QString>("warning");
    QTest::newRow("raised") << true << false << "spin" << 22.2 << "22.2" << "";
    QTest::newRow("typed 0") << true << false << "0" << 0.0 << "0" << "";
    QTest::newRow("typed as shown") << true << false << "21.2" << -1.0 << "21.2" << "";
    QTest::newRow("another box changed") << true << false << "" << -1.0 << "21.2" << "";
    QTest::newRow("Null stored meanwhile") << false << true << "" << -1.0 << "21.2" << "";
    QTest::newRow("Null stored meanwhile, raised here")
        << false << true << "spin" << -1.0 << "21.2"
        << QStringLiteral("他の方が、編集中に上余白を変更しています。\n入力された内容は保存されていません。現在の内容：「21.2」");
}

void TestLabelLayouts::nullIsTheValueShownForIt()
{
    QFETCH(bool, nullAtLoad);
    QFETCH(bool, nullMeanwhile);
    QFETCH(QString, change);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QFETCH(QString, warning);
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    layoutColumnsKeepNull();
    db::Database another("anotheroption");
    another.exec(nullAtLoad ? "UPDATE DMlabel SET MUp = NULL WHERE ID = 1" : "UPDATE DMlabel SET MUp = 25 WHERE ID = 1");
    auto w = openLabels(app.ctx());
    QCOMPARE(text(w, "SpaceText_0"), nullAtLoad ? QStringLiteral("21.2") : QStringLiteral("25"));
    if (nullMeanwhile)
        another.exec("UPDATE DMlabel SET MUp = NULL WHERE ID = 1");
    if (change == QLatin1String("spin"))
        child<UpDown>(w, "LBUpDown_0")->stepUp();
    else if (!change.isEmpty())
        enter(w, "SpaceText_0", change);
    child<UpDown>(w, "LBUpDown_7")->stepUp(); // ﾗﾍﾞﾙ高 42.3 -> 43.3: the layout is changed
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    const db::Row row = layoutRow(1);
    if (stored < 0)
        QVERIFY2(row.isNull("MUp"), qPrintable(row.text("MUp")));
    else
        QCOMPARE(row.real("MUp"), stored);
    QCOMPARE(row.real("HLABEL"), 43.3);
    QCOMPARE(Prompt::last().text, warning.isEmpty() ? QStringLiteral("現在の位置情報を保存します。　よろしいですか？")
                                                    : warning);
    QCOMPARE(text(w, "SpaceText_0"), shown);
    QVERIFY(!saveEnabled(w));
    const double printed = marginPrinted(firstPostcodeAt(w, pdf));
    QVERIFY2(std::abs(printed - shown.toDouble()) < 1, qPrintable(QString::number(printed)));
    // the window opened again shows the same
    w->close();
    QTRY_VERIFY(!w);
    w = openLabels(app.ctx());
    QCOMPARE(text(w, "SpaceText_0"), shown);
}

// Counts stored beyond the sheet are shown within it; a save of another box leaves them as
// stored, and once the user changes one it is stored, with no one else to warn about.
void TestLabelLayouts::countsShownWithinTheSheetStayUntilChanged()
{
    TestApp app;
    db::Database("anotheroption").exec("UPDATE DMlabel SET SIDE = 5, LENG = 12 WHERE ID = 1");
    auto w = openLabels(app.ctx());
    const double width = layoutRow(1).real("WLABEL");
    child<UpDown>(w, "LBUpDown_6")->stepUp();
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    QVERIFY(!saveEnabled(w));
    db::Row row = layoutRow(1);
    QCOMPARE(row.real("WLABEL"), width + 1);
    QCOMPARE(row.num("SIDE"), 5);
    QCOMPARE(row.num("LENG"), 12);

    child<UpDown>(w, "RetuUpDown")->stepDown();
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    QVERIFY(!saveEnabled(w));
    QCOMPARE(Prompt::last().title, QStringLiteral("保存確認")); // no warning after it
    row = layoutRow(1);
    QCOMPARE(row.num("SIDE"), 2);
    QCOMPARE(row.num("LENG"), 12);
}

void TestLabelLayouts::saveStoresCountsAndMillimetresByTheirRules_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("margin");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("mup");
    QTest::newRow("fraction of a count") << "2.7" << "3.5mm" << 2 << 3.5;
    QTest::newRow("letters") << "2" << "abc" << 2 << 0.0;
    QTest::newRow("count above the sheet") << "7" << "12.50" << 3 << 12.5;
}

void TestLabelLayouts::saveStoresCountsAndMillimetresByTheirRules()
{
    QFETCH(QString, columns);
    QFETCH(QString, margin);
    QFETCH(int, side);
    QFETCH(double, mup);
    TestApp app;
    auto w = openLabels(app.ctx());
    box(w, "RetuText")->setText(columns); // typed, not applied
    box(w, "SpaceText_0")->setText(margin);
    Prompt::queueAnswer(msg::Yes);
    child<QPushButton>(w, "SaveBtn")->setEnabled(true);
    click(w, "SaveBtn");
    QCOMPARE(layoutRow(1).num("SIDE"), side);
    QCOMPARE(layoutRow(1).real("MUp"), mup);
}

// Two copies on one office folder: the other copy deletes or renames a layout between this
// window's opening and the user's act. A layout no longer stored is never made the layout in
// use: the user is told and shown the layouts there are, and a save that can store nothing
// says so and keeps the user's values; a renaming refused as the colleague's change leaves
// the layout in use under the stored name.
void TestLabelLayouts::layoutAnotherCopyDeletedOrRenamedIsNotInUse_data()
{
    QTest::addColumn<QString>("act");
    QTest::addColumn<QString>("told");
    QTest::addColumn<qint64>("inUse");
    QTest::addColumn<QString>("inUseName");
    const QString gone = QStringLiteral("このラベルの設定は、他の方が削除しています。");
    const QString first = QStringLiteral("A4 12面（86.4×42.3mm）");
    QTest::newRow("a deleted layout picked") << "pick" << gone << qint64(1) << first;
    QTest::newRow("its own 新規 layout named") << "new" << gone << qint64(1) << first;
    QTest::newRow("the layout shown saved") << "save" << gone << qint64(2) << QStringLiteral("A4 18面（70×42.3mm）");
    QTest::newRow("the layout shown renamed") << "rename"
                                              << QStringLiteral("他の方が、編集中にラベルの配置を変更しています。")
                                              << qint64(1) << QStringLiteral("RENAMED-A");
}

void TestLabelLayouts::layoutAnotherCopyDeletedOrRenamedIsNotInUse()
{
    QFETCH(QString, act);
    QFETCH(QString, told);
    QFETCH(qint64, inUse);
    QFETCH(QString, inUseName);
    TestApp app;
    auto w = openLabels(app.ctx());
    auto* combo = child<QComboBox>(w, "DMCombo");
    QLineEdit* name = combo->lineEdit();
    const QString picked = QStringLiteral("A4 24面（70×33.9mm）"); // layout 3
    db::Database another("anotheroption");
    // what the other copy's delete leaves: the first layout by the list order in use
    const auto deleteThere = [&](qint64 id) {
        another.exec("DELETE FROM DMlabel WHERE ID = ?", {id});
        const db::Row first = *another.selectOne("SELECT ID, Name FROM DMlabel ORDER BY SORT_NUM, ID");
        another.exec("UPDATE ACT_DM SET DM_ID = ?, DM_NAME = ?", {first.num("ID"), first.text("Name")});
    };
    qint64 added = 0;
    if (act == QLatin1String("pick")) {
        deleteThere(3);
        pickLayout(w, picked, false);
    } else if (act == QLatin1String("new")) {
        click(w, "Command1");
        added = text(w, "IDText").toLongLong();
        QCOMPARE(activeRow().num("DM_ID"), added);
        deleteThere(added);
        typeText(name, "R"); // <R
    } else if (act == QLatin1String("save")) {
        child<UpDown>(w, "LBUpDown_0")->stepUp(); // 上余白 21.2 -> 22.2
        deleteThere(1);
        Prompt::queueAnswer(msg::Yes);
        click(w, "SaveBtn");
    } else {
        another.exec("UPDATE DMlabel SET Name = 'RENAMED-A' WHERE ID = 1");
        another.exec("UPDATE ACT_DM SET DM_NAME = 'RENAMED-A'");
        name->setFocus();
        name->selectAll();
        typeText(name, "R");
    }
    QVERIFY2(std::any_of(Prompt::asked().cbegin(), Prompt::asked().cend(),
                         [&](const PromptRecord& p) { return p.text.startsWith(told); }),
             qPrintable(Prompt::last().text));
    QCOMPARE(activeRow().num("DM_ID"), inUse);
    QCOMPARE(activeRow().text("DM_NAME"), inUseName);
    QVERIFY(db::Database("anotheroption").selectOne("SELECT ID FROM DMlabel WHERE ID = ?", {activeRow().num("DM_ID")}));
    if (act == QLatin1String("rename")) {
        // the stored name shown, and the layout in use under it
        QCOMPARE(layoutRow(1).text("Name"), QStringLiteral("RENAMED-A"));
        QCOMPARE(text(w, "DMCombo"), QStringLiteral("RENAMED-A"));
        QCOMPARE(text(w, "DMnameText"), QStringLiteral("RENAMED-A"));
        return;
    }
    const PromptRecord gone = *std::find_if(Prompt::asked().cbegin(), Prompt::asked().cend(),
                                            [&](const PromptRecord& p) { return p.text == told; });
    QCOMPARE(gone.title, QStringLiteral("DMラベル印刷"));
    QCOMPARE(gone.style, msg::OkOnly | msg::Exclamation);
    // the layouts there are, read again
    QTRY_COMPARE(combo->count(), act == QLatin1String("new") ? 9 : 8);
    QCOMPARE(combo->findText(act == QLatin1String("pick") ? picked : QStringLiteral("<新規>")), -1);
    if (act == QLatin1String("pick")) {
        // the window goes on with the layout it showed
        QCOMPARE(text(w, "IDText"), QStringLiteral("1"));
        QCOMPARE(text(w, "DMCombo"), QStringLiteral("A4 12面（86.4×42.3mm）"));
        QCOMPARE(text(w, "RetuText"), QStringLiteral("2"));
        QVERIFY(!saveEnabled(w));
        return;
    }
    // The user's values stay in the window, unsaved; the renaming told it once, a save tells
    // it again.
    QVERIFY(saveEnabled(w));
    if (act == QLatin1String("new")) {
        const qsizetype asked = Prompt::asked().size();
        typeText(name, "S");
        QCOMPARE(text(w, "DMCombo"), QStringLiteral("<RS"));
        QCOMPARE(Prompt::asked().size(), asked);
        Prompt::queueAnswer(msg::Yes);
        click(w, "SaveBtn");
        QCOMPARE(Prompt::last().text, told);
        QVERIFY(saveEnabled(w));
        QCOMPARE(activeRow().num("DM_ID"), inUse);
        return;
    }
    QCOMPARE(text(w, "SpaceText_0"), QStringLiteral("22.2"));
    // 新規 stores them as a layout of their own, the layout in use
    click(w, "Command1");
    const qint64 id = text(w, "IDText").toLongLong();
    QCOMPARE(layoutRow(id).real("MUp"), 22.2);
    QCOMPARE(activeRow().num("DM_ID"), id);
}

// A layout in use that is no longer stored (a file left so): the window opens on the first
// layout of the list, as after a delete, not on the design layout under the gone name; the
// stored choice stays until the user chooses a layout.
void TestLabelLayouts::openingOnAGoneLayoutShowsTheFirstLayout()
{
    TestApp app;
    db::Database another("anotheroption");
    another.exec("UPDATE DMlabel SET SORT_NUM = 0 WHERE ID = 3");
    another.exec("DELETE FROM DMlabel WHERE ID = 2");
    another.exec("UPDATE ACT_DM SET DM_ID = 2, DM_NAME = 'A4 18面（70×42.3mm）'");
    auto w = openLabels(app.ctx());
    QCOMPARE(text(w, "IDText"), QStringLiteral("3"));
    QCOMPARE(text(w, "DMnameText"), QStringLiteral("A4 24面（70×33.9mm）"));
    QCOMPARE(text(w, "DMCombo"), QStringLiteral("A4 24面（70×33.9mm）"));
    QCOMPARE(geometryTexts(w), (QStringList{"3", "8", "12.7", "13.1", "0", "0", "0", "0", "70", "33.9"}));
    QCOMPARE(w->model().count(), 24);
    QVERIFY(!saveEnabled(w));
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(activeRow().num("DM_ID"), 2); // the opening writes nothing
    // its save stores the layout shown
    child<UpDown>(w, "LBUpDown_0")->stepUp();
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    QCOMPARE(layoutRow(3).real("MUp"), 13.7);
    QVERIFY(!saveEnabled(w));
    // a pick makes a stored layout the one in use
    pickLayout(w, QStringLiteral("A4 12面（86.4×42.3mm）"));
    QCOMPARE(activeRow().num("DM_ID"), 1);
}

void TestLabelLayouts::deleteLeavesTheFirstLayoutInUse()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    auto* combo = child<QComboBox>(w, "DMCombo");
    emit combo->activated(1); // layout 2 in use
    Prompt::queueAnswer(msg::Yes);
    click(w, "DelBtn");
    QCOMPARE(Prompt::last().title, QStringLiteral("削除確認"));
    QVERIFY(!db::Database("anotheroption").selectOne("SELECT ID FROM DMlabel WHERE ID = 2"));
    QCOMPARE(activeRow().num("DM_ID"), 1);
    QCOMPARE(text(w, "IDText"), QStringLiteral("1"));
    QCOMPARE(text(w, "DMCombo"), QStringLiteral("A4 12面（86.4×42.3mm）"));
    QCOMPARE(text(w, "RetuText"), QStringLiteral("2"));
    QVERIFY(!saveEnabled(w));
    // Deleting the first makes the next by SORT_NUM the one in use.
    Prompt::queueAnswer(msg::Yes);
    click(w, "DelBtn");
    QCOMPARE(activeRow().num("DM_ID"), 3);
    QCOMPARE(text(w, "IDText"), QStringLiteral("3"));
    QCOMPARE(combo->count(), 7);
    // No deletes nothing.
    Prompt::queueAnswer(msg::No);
    click(w, "DelBtn");
    QCOMPARE(combo->count(), 7);
}

void TestLabelLayouts::deleteOfTheLastLayoutIsRefused()
{
    TestApp app;
    db::Database("anotheroption").exec("DELETE FROM DMlabel WHERE ID <> 1");
    auto w = openLabels(app.ctx());
    child<UpDown>(w, "LBUpDown_7")->stepUp();
    Prompt::queueAnswer(msg::Yes);
    Prompt::queueAnswer(msg::Continue);
    click(w, "DelBtn");
    const PromptRecord refusal = Prompt::asked().at(1);
    QCOMPARE(refusal.text, QStringLiteral("これ以上削除は出来ません。"));
    QCOMPARE(refusal.title, QStringLiteral("削除確認"));
    QCOMPARE(refusal.style, msg::CancelTryContinue | msg::Exclamation);
    QVERIFY(db::Database("anotheroption").selectOne("SELECT ID FROM DMlabel WHERE ID = 1"));
    QCOMPARE(text(w, "SpaceText_7"), QStringLiteral("42.3")); // shown as stored again
    QVERIFY(!saveEnabled(w));
}

void TestLabelLayouts::closingAsksWhileChangedAndForgetsRecipients()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    w->takeChosenRecipients(recipients(3));
    // Unchanged: no question.
    click(w, "CloseBtn");
    QTRY_VERIFY(!w);
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(app.ctx().labels.DmChosenCount(), 0);

    // Changed: the close box asks as the close button does; Yes stores.
    w = openLabels(app.ctx());
    child<UpDown>(w, "LBUpDown_2")->stepUp();
    Prompt::queueAnswer(msg::Yes);
    w->close();
    QTRY_VERIFY(!w);
    QCOMPARE(Prompt::last().text, QStringLiteral("データが編集されています。　保存しますか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("保存確認"));
    QCOMPARE(layoutRow(1).real("MLeft"), 19.6);

    // No drops the edit.
    w = openLabels(app.ctx());
    child<UpDown>(w, "LBUpDown_2")->stepUp();
    Prompt::queueAnswer(msg::No);
    click(w, "CloseBtn");
    QTRY_VERIFY(!w);
    QCOMPARE(layoutRow(1).real("MLeft"), 19.6);
}

void TestLabelLayouts::withoutLayoutInUseNothingIsWritten()
{
    TestApp app;
    db::Database("anotheroption").exec("DELETE FROM ACT_DM");
    auto w = openLabels(app.ctx());
    QCOMPARE(text(w, "IDText"), QString());
    QCOMPARE(geometryTexts(w), (QStringList{"2", "6", "21.2", "22", "18.6", "18.6", "0", "0", "86.4", "42.3"}));
    QVERIFY(!child<QPushButton>(w, "DelBtn")->isEnabled());
    const auto before = db::Database("anotheroption").select("SELECT * FROM DMlabel ORDER BY ID");
    child<UpDown>(w, "LBUpDown_0")->stepUp();
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    // the change has no row to go to: the user is told, and it stays in the window unsaved
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::last().text, QStringLiteral("保存するラベルの設定が選ばれていないため、保存できませんでした。\n"
                                                 "「新規」で新しい設定として保存できます。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("DMラベル印刷"));
    QVERIFY(saveEnabled(w));
    QVERIFY(geometryTexts(w).at(2) != QStringLiteral("21.2"));
    auto* combo = child<QComboBox>(w, "DMCombo");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    const auto after = db::Database("anotheroption").select("SELECT * FROM DMlabel ORDER BY ID");
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(after[i].text("Name"), before[i].text("Name"));
    QCOMPARE(layoutRow(1).real("MUp"), 21.2);
    QVERIFY(db::Database("anotheroption").select("SELECT * FROM ACT_DM").isEmpty());

    // A pick loads the layout; later stores write its row.
    emit combo->activated(1);
    QCOMPARE(text(w, "IDText"), QStringLiteral("2"));
    child<UpDown>(w, "LBUpDown_0")->stepUp(); // the button goes on from its own 22
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    QCOMPARE(layoutRow(2).real("MUp"), 23.2);
}

void TestLabelLayouts::nullColumnsReadAsTheDesignLayout()
{
    TestApp app;
    // An older file: a row whose item columns hold nothing.
    layoutColumnsKeepNull();
    db::Database another("anotheroption");
    another.exec("DELETE FROM DMlabel");
    another.exec("INSERT INTO DMlabel (ID, Name, SORT_NUM, SIDE, LENG, MUp, WLABEL, HLABEL)"
                 " VALUES (1, 'old', 1, 2, 3, 10, 80, 40)");
    auto w = openLabels(app.ctx());
    QCOMPARE(text(w, "RetuText"), QStringLiteral("2"));
    QCOMPARE(text(w, "SpaceText_1"), QStringLiteral("22")); // the design bottom margin
    QCOMPARE(w->model().fonts[labels::Name].size, 9.75);
    QCOMPARE(w->model().fonts[labels::Name].name, QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(w->model().items[labels::Corp][0].top, (5 - 1) * 239.7);
}

void TestLabelLayouts::helpShowsTheManualPageModal()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    QString page;
    bool modal = false;
    WindowRegistry::setModalHook([&](QDialog* d) {
        if (auto* help = qobject_cast<HelpForm*>(d)) {
            page = help->pageFile();
            modal = help->isModal();
        }
        d->close();
    });
    click(w, "HelpBtn");
    QVERIFY(modal);
    QVERIFY2(page.endsWith("MANUAL/dm_label.html"), qPrintable(page));
    // and so again after another window's page was shown and closed
    HelpForm* other = WindowRegistry::instance<HelpForm>(app.ctx());
    other->SetHtml(QStringLiteral("\\MANUAL\\tori_master.html"));
    WindowRegistry::bringToFront(other);
    QTest::mouseClick(other->findChild<QPushButton*>("NextBtn"), Qt::LeftButton);
    page.clear();
    modal = false;
    click(w, "HelpBtn");
    WindowRegistry::setModalHook({});
    QVERIFY(modal);
    QVERIFY2(page.endsWith("MANUAL/dm_label.html"), qPrintable(page));
    QVERIFY(QFile::exists(QString(qgetenv("MILTEA_BIN_DIR")) + "/MANUAL/dm_label.html"));
}

void TestLabelLayouts::storeFaultIsToldAndWritesNothing()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    db::Database("anotheroption").exec("CREATE TRIGGER locked BEFORE UPDATE ON DMlabel"
                                       " BEGIN SELECT RAISE(ABORT, 'locked'); END");
    auto* combo = child<QComboBox>(w, "DMCombo");
    emit combo->activated(1); // loads layout 2: unchanged, nothing of it is written
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(activeRow().num("DM_ID"), 2);
    db::Database("anotheroption").exec("UPDATE ACT_DM SET DM_NAME = 'x'");
    child<UpDown>(w, "LBUpDown_0")->stepUp();
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn"); // the changed layout's store fails
    QCOMPARE(Prompt::last().text,
             QStringLiteral("ラベル位置を保存できませんでした。\nデータベースが書き込みを受け付けませんでした。"));
    QVERIFY(readFile(app.path("e-mail.log")).contains("locked")); // the database's words: logged
    QVERIFY(saveEnabled(w));
    QCOMPARE(activeRow().text("DM_NAME"), QStringLiteral("x")); // ACT_DM not written either

    // 新規 that cannot add its row: told, and the log keeps the statement that failed.
    db::Database("anotheroption").exec("CREATE TRIGGER full BEFORE INSERT ON DMlabel"
                                       " BEGIN SELECT RAISE(ABORT, 'no room'); END");
    click(w, "Command1");
    QCOMPARE(Prompt::last().text,
             QStringLiteral("ラベル位置を読み書きできませんでした。\nデータベースが書き込みを受け付けませんでした。"));
    const QByteArray log = readFile(app.path("e-mail.log"));
    QVERIFY2(log.contains("INSERT INTO") && log.contains("DMlabel") && log.contains("no room"), log.constData());
}

void TestLabelLayouts::storedNameWithLineBreakIsShownAndKeptWhole()
{
    // A name an older program stored over two lines.
    const QString name = QStringLiteral("A4 12面\r\n（事務所\t控え）");
    TestApp app;
    db::Database another("anotheroption");
    another.exec("UPDATE DMlabel SET Name = ? WHERE ID = 1", {name});
    another.exec("UPDATE ACT_DM SET DM_NAME = ?", {name});
    auto w = openLabels(app.ctx());
    auto* combo = child<QComboBox>(w, "DMCombo");
    QCOMPARE(combo->currentText(), name);
    QCOMPARE(text(w, "DMnameText"), name);

    // An unrelated edit saved keeps the name.
    child<UpDown>(w, "GyouUpDown")->stepDown();
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    QVERIFY(!saveEnabled(w));
    QCOMPARE(layoutRow(1).num("LENG"), 5);
    QCOMPARE(layoutRow(1).text("Name"), name);
    QCOMPARE(activeRow().text("DM_NAME"), name);
    QCOMPARE(combo->currentText(), name);

    // Picked again from the list after another layout: whole, and stored whole.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QCOMPARE(activeRow().num("DM_ID"), 2);
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    QCOMPARE(combo->currentText(), name);
    QCOMPARE(text(w, "DMnameText"), name);
    QCOMPARE(layoutRow(1).text("Name"), name);
    QCOMPARE(activeRow().num("DM_ID"), 1);
    QCOMPARE(activeRow().text("DM_NAME"), name);

    // Enter in the name lists the layouts again and keeps it.
    combo->lineEdit()->setFocus();
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(combo->currentText(), name);
    QCOMPARE(layoutRow(1).text("Name"), name);

    // Typed at its end: the edit is the user's, the rest stays as stored.
    combo->lineEdit()->end(false);
    typeText(combo->lineEdit(), QStringLiteral("２"));
    QCOMPARE(layoutRow(1).text("Name"), name + QStringLiteral("２"));
    QCOMPARE(activeRow().text("DM_NAME"), name + QStringLiteral("２"));
}

QTEST_MAIN(TestLabelLayouts)
#include "tst_labellayouts.moc"
