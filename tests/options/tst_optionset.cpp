// The options window keeps its data: a fresh installation, every value saved and shown
// again, stored values the window cannot show, a save refused or failed, a button-flag
// table that lacks its second row, and another copy of the program on the same office
// folder saving the options between the window's load and the user's 適用.
#include "options/optionset.h"

#include "forms/fieldwindow.h"
#include "platform/errorlog.h"
#include "platform/cp932.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "support/activewindow.h"
#include "support/testapp.h"

#include "options/colorsplash.h"
#include "manual/helpform.h"
#include "masters/m_connectcorpform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTest>

namespace {

// The three option tables of optiondata in a fixed order. dumpAll and the refusing triggers of
// aFailedWriteKeepsTheEdits walk them in this order, so FontOption is the last table of the file.
const QStringList optionTables{"OptionMaster", "CorpMaster", "FontOption"};

// Every row of a table, every column as text ("<null>" for Null), in ID order.
QList<QStringList> dump(const QString& database, const QString& table)
{
    // One QStringList per row. A Null column gives a bare "<null>" without its name, so a Null is
    // identified only by its position in row.columns() order. ORDER BY ID lets two dumps compare
    // equal only when the same rows come in the same order.
    QList<QStringList> out;
    for (const db::Row& row : db::Database(database).select("SELECT * FROM \"" + table + "\" ORDER BY ID")) {
        QStringList fields;
        for (const QString& c : row.columns())
            fields << (row.isNull(c) ? QStringLiteral("<null>") : c + "=" + row.text(c));
        out << fields;
    }
    return out;
}

// A snapshot of every table the window can write: index 0 is OptionMaster, then CorpMaster and
// FontOption, then MemoTable of anotheroption. freshInstallationShowsTheShippedOptions relies on
// index 0 being OptionMaster when it sets that entry aside.
QList<QList<QStringList>> dumpAll()
{
    QList<QList<QStringList>> out;
    for (const QString& t : optionTables)
        out << dump("optiondata", t);
    out << dump("anotheroption", "MemoTable");
    return out;
}

// A QPointer, so that a test can wait with isNull for the window to be deleted after it closes and
// then open a fresh one.
QPointer<OptionSet> openOptions(AppContext& ctx)
{
    return openActive<OptionSet>(ctx, "the options window");
}

// A QLineEdit of that name is looked for first, so a box and a combo share one helper; any other
// name must belong to a combo box.
QString text(QWidget* w, const QString& name)
{
    if (auto* e = w->findChild<QLineEdit*>(name))
        return e->text();
    return child<QComboBox>(w, name)->currentText();
}

// Clears with select-all and Backspace, then types key by key, so the window sees user input and
// marks itself changed; setText would not exercise its key handling.
void retype(QWidget* w, const QString& name, const QString& value)
{
    auto* edit = child<QLineEdit>(w, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, value);
}

// "設定する" in the timer and mail-opened pairs: their number boxes take input.
void openNumberBoxes(QWidget* w)
{
    // Choosing these two radio buttons is what enables TimerText and SecText and their bars (see
    // timerPairClosesTheMinutes); tests that type into those boxes call this first.
    QTest::mouseClick(child<QRadioButton>(w, "Option2_1"), Qt::LeftButton);
    QTest::mouseClick(child<QRadioButton>(w, "Option3_1"), Qt::LeftButton);
}

QString errorLog()
{
    // The log is read as cp932, so its Japanese lines such as "エラーコード：-142" can be searched as
    // QString.
    return cp932::decode(readFile(ErrorLogPath()));
}

db::Row firstRow(const QString& database, const QString& table)
{
    // Dereferences selectOne's result with no check, so the caller must know the table has a row;
    // ORDER BY ID takes the row with the lowest ID.
    return *db::Database(database).selectOne("SELECT * FROM \"" + table + "\" ORDER BY ID");
}

// Tables of optiondata and anotheroption as a database of the earlier program has them:
// no NOT NULL, so that values can be missing. The program adds what it lacks.
void createOldTables()
{
    // The window later reads these old tables; each test calls ensureAllSchemas after this to add
    // the columns these tables lack.
    db::Database options("optiondata");
    // Only the OptionMaster columns of the earlier program; columns such as the memo and corp
    // tables are not created here.
    options.exec("CREATE TABLE OptionMaster (ID INTEGER PRIMARY KEY AUTOINCREMENT, STUP INTEGER, "
                 "TIMflg INTEGER, TIMERdt REAL, BOLD_CNT REAL, BLODflg INTEGER, SendID INTEGER, "
                 "Tax INTEGER, TAX_CAL INTEGER, PROPTY_FLG INTEGER)");
    QStringList cols{"ID INTEGER PRIMARY KEY AUTOINCREMENT"};
    // Six columns per style group for n = 1..4, e.g. n = 2 gives FontName2, FontStyle2, FontSize2,
    // FontColor2, FontColor02, LineInt2.
    for (int n = 1; n <= 4; ++n)
        cols << QString("FontName%1 TEXT, FontStyle%1 TEXT, FontSize%1 TEXT, FontColor%1 INTEGER, "
                        "FontColor0%1 INTEGER, LineInt%1 INTEGER").arg(n);
    cols << "LineStyle1 TEXT" << "WakuFlg INTEGER" << "SeiFukuText1 TEXT" << "SeiFukuText2 TEXT";
    options.exec("CREATE TABLE FontOption (" + cols.join(", ") + ")");
    // The one style row: group 2's FontStyle2 is NULL, and group 1's size '20' lies above the top
    // of its size bar (shown as 12 in storedValuesTheWindowCannotShow). LineInt1 4 stands for the
    // underline choice.
    options.exec("INSERT INTO FontOption (FontName1, FontName2, FontName3, FontName4, FontStyle1, "
                 "FontStyle2, FontStyle3, FontStyle4, FontSize1, FontSize2, FontSize3, FontSize4, "
                 "FontColor1, FontColor2, FontColor3, FontColor4, FontColor01, FontColor02, "
                 "FontColor03, FontColor04, LineStyle1, LineInt1, LineInt2, LineInt3, LineInt4, "
                 "WakuFlg, SeiFukuText1, SeiFukuText2) VALUES ('ＭＳ ゴシック', 'メイリオ', "
                 "'IPA明朝', 'ＭＳ Ｐ明朝', '斜体', NULL, '太字 斜体', '太字', '20', '17', '8', '14', "
                 "3, 5, 16, 1, 255, 16711680, 8421504, 65280, '点線', 4, 0, 0, 0, 1, '正', '副')");
    // TIMflg NULL, minutes 150 above the minutes bar (shown as 100), and BLODflg 7, a value with
    // no radio button; SendID is left unset.
    options.exec("INSERT INTO OptionMaster (STUP, TIMflg, TIMERdt, BOLD_CNT, BLODflg) "
                 "VALUES (1, NULL, 150, 30, 7)");
}

// What the window shows for a name, as text: a box's or a combo's text, a check or option
// button 1 or 0; a bar (VScroll3) its number, a sample (FontColor01) its colour, a combo's
// position (LineStyle#), and what the program holds: TemplateStyle1 the colour code of
// group 1, ButtonFlags2 the flag of BotanCheck(2), TIMERdt and STUP the values of OptionMaster.
QString shownAs(OptionSet* w, AppContext& ctx, const QString& name)
{
    // The checks are made in this order. VScroll and FontColor0 go first; the two group names use
    // their last digit, e.g. "FontColor02" reads sampleColor(2).
    const auto number = [](qint64 v) { return QString::number(v); };
    if (name.startsWith("VScroll"))
        return number(w->barValue(name));
    if (name.startsWith("FontColor0"))
        return number(w->sampleColor(name.right(1).toInt()));
    if (name.startsWith("TemplateStyle"))
        return number(ctx.options.TemplateStyle.group(name.right(1).toInt()).FontColor);
    // "ButtonFlags" is 11 characters, so mid(11) of "ButtonFlags3" is "3" and the value is
    // ctx.options.ButtonFlags.at(3).
    if (name.startsWith("ButtonFlags"))
        return number(ctx.options.ButtonFlags.at(size_t(name.mid(11).toInt())));
    if (name == "TIMERdt")
        return number(ctx.options.values.TIMERdt);
    if (name == "STUP")
        return number(ctx.options.values.STUP);
    // A trailing '#' asks for the position, e.g. "LineStyle#" gives LineStyle's currentIndex. It
    // is tested before findChild because no widget carries that name.
    if (name.endsWith('#'))
        return number(child<QComboBox>(w, name.chopped(1))->currentIndex());
    if (auto* b = w->findChild<QAbstractButton*>(name); b && b->isCheckable())
        return b->isChecked() ? "1" : "0";
    return text(w, name);
}

// The user's change: text typed at the end of a box, a check box clicked, a bar's up arrow.
void userChanges(OptionSet* w, const QString& name, const QString& typed)
{
    // One click on the bar's up arrow, e.g. VScroll5 moves group 3's size from 9 to 10.
    if (name.startsWith("VScroll")) {
        clickScrollArrow(child<QScrollBar>(w, name), true);
    } else if (auto* check = w->findChild<QCheckBox*>(name)) {
        check->click(); // the button flags' frame is not shown
    } else {
        // The cursor goes to the end before typing, so the typed text is appended to what the box
        // holds, e.g. "03" into an empty TelText stores "03".
        auto* edit = child<QLineEdit>(w, name);
        edit->setFocus();
        edit->end(false);
        typeText(edit, typed);
    }
}

// The row of a table the window shows (MemoTable: its second row).
db::Row shownRow(const QString& table)
{
    // The window shows the button flags from MemoTable's second row by ID. QList::value(1) gives a
    // default row when the table has fewer than two rows.
    if (table == "MemoTable")
        return db::Database("anotheroption").select("SELECT * FROM MemoTable ORDER BY ID").value(1);
    return firstRow("optiondata", table);
}

// Compares every expected column as text, so a number in the map (QVariant 1) matches a stored
// "1". A mismatch names table.column and what is stored.
void compareRow(const QString& table, const QVariantMap& expected)
{
    const db::Row row = shownRow(table);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(row.text(it.key()) == it.value().toString(),
                 qPrintable(table + "." + it.key() + ": " + row.text(it.key())));
}

// shownAs is called again only to build the failure message with what the window actually holds.
void compareShown(OptionSet* w, AppContext& ctx, const QVariantMap& expected)
{
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(shownAs(w, ctx, it.key()) == it.value().toString(),
                 qPrintable(it.key() + ": " + shownAs(w, ctx, it.key())));
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills the rows that the slot of
// the same name reads with QFETCH.
class OptionSetTest : public QObject {
    Q_OBJECT
private slots:
    void freshInstallationShowsTheShippedOptions();
    void everyValueIsStoredAndShownAgain();
    void storedValuesTheWindowCannotShow();
    void badStoredValuesGiveWay_data();
    void badStoredValuesGiveWay();
    void everySaveSetsTheSendFlagAndEmptiesTheMemos();
    void minutesTypedAsZeroComeBackAsOne();
    void anEmptyNumberBoxWritesNothing_data();
    void anEmptyNumberBoxWritesNothing();
    void aButtonFlagTableWithOneRowGetsBoth();
    void aFailedWriteKeepsTheEdits();
    void aTableThatCannotBeReadIsLeftAlone();
    void aSaveIntoAnEmptyOptionMasterKeepsTheShownValues();
    void aRowAnotherCopyAddedMeanwhileKeepsTheirValues_data();
    void aRowAnotherCopyAddedMeanwhileKeepsTheirValues();
    void anotherCopysChangeToAFieldLeftAloneIsShown_data();
    void anotherCopysChangeToAFieldLeftAloneIsShown();
    void aColumnAnotherVersionTookAwayIsTold_data();
    void aColumnAnotherVersionTookAwayIsTold();
    void aNullIsTheValueShownForIt();
    void typedKeys_data();
    void typedKeys();
    void enterOrder();
    void timerPairClosesTheMinutes();
    void aTypedFontNameIsNoEdit();
    void escOnOkAndTheCloseBoxAsk();
    void postcodeFillsTheAddress();
    void paletteHandsBackTheLastClick();
    void aColourBothPickedKeepsTheirsAndIsTold();
    void paletteCancelledOrEmptyChangesNothing();
    void colourDialogStartsOnItsOwnColour();
    void formattingButton();
    void helpShowsTheOptionsPageAfterAnotherWindowsPage();
};

void OptionSetTest::freshInstallationShowsTheShippedOptions()
{
    TestApp app;
    // Taken before the window opens. OptionMaster must be empty then, so the row found afterwards
    // can only have been written by the load.
    const auto before = dumpAll();
    QVERIFY(dump("optiondata", "OptionMaster").isEmpty());
    QPointer<OptionSet> w = openOptions(app.ctx());

    QCOMPARE(w->windowTitle(), QStringLiteral("オプション設定"));
    QCOMPARE(child<QTabWidget>(w, "SSTab1")->currentIndex(), 0);
    QCOMPARE(child<QTabWidget>(w, "SSTab1")->tabText(0), QStringLiteral("自社情報設定"));
    QCOMPARE(child<QTabWidget>(w, "SSTab1")->tabText(1), QStringLiteral("フォント設定"));
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(child<QPushButton>(w, "CloseBtn")->text(), QStringLiteral("OK"));

    // Index n-1 is group n. Group n's size bar is VScroll(n+2), so group 1 uses VScroll3 with
    // value 10 and group 2 uses VScroll4 with value 16.
    const QStringList styles{"標準", "太字", "標準", "標準"};
    const QStringList sizes{"10", "16", "9", "10"};
    for (int n = 1; n <= 4; ++n) {
        const QString g = QString::number(n);
        QCOMPARE(text(w, "FontName" + g), QStringLiteral("ＭＳ 明朝"));
        QCOMPARE(child<QComboBox>(w, "FontName" + g)->count(), 11);
        QCOMPARE(text(w, "FontStyle" + g), styles[n - 1]);
        QCOMPARE(text(w, "SizeText" + g), sizes[n - 1]);
        QCOMPARE(w->barValue(QString("VScroll%1").arg(n + 2)), sizes[n - 1].toInt());
        QCOMPARE(app.ctx().options.TemplateStyle.group(n).FontColor, 1);
        QCOMPARE(w->sampleColor(n), 0);
    }
    QCOMPARE(child<QComboBox>(w, "LineStyle")->currentIndex(), 0);
    QCOMPARE(text(w, "LineStyle"), QStringLiteral("実線"));
    QCOMPARE(child<QComboBox>(w, "LineStyle")->count(), 7);
    // All twelve button flags, BotanCheck_0 to BotanCheck_11, start checked on a fresh
    // installation.
    for (int i = 0; i < 12; ++i)
        QVERIFY(child<QCheckBox>(w, QString("BotanCheck_%1").arg(i))->isChecked());
    QVERIFY(child<QRadioButton>(w, "Option1_0")->isChecked());
    QVERIFY(child<QRadioButton>(w, "Option2_0")->isChecked());
    QVERIFY(child<QRadioButton>(w, "WakuOption_0")->isChecked());
    QCOMPARE(text(w, "SeiFukuText_0"), QStringLiteral("正本"));
    QCOMPARE(text(w, "SeiFukuText_1"), QStringLiteral("副本"));
    QCOMPARE(text(w, "TimerText"), QStringLiteral("1"));
    QCOMPARE(text(w, "SecText"), QStringLiteral("1"));

    // The default row, and nothing else.
    const db::Row row = firstRow("optiondata", "OptionMaster");
    // Opening inserted exactly one OptionMaster row with these defaults.
    QCOMPARE(dump("optiondata", "OptionMaster").size(), 1);
    QCOMPARE(row.num("STUP"), 0);
    QCOMPARE(row.num("TIMflg"), 0);
    QCOMPARE(row.num("TIMERdt"), 1);
    QCOMPARE(row.num("BLODflg"), 0);
    // The OptionMaster entry is set back to the earlier snapshot, so the comparison shows that no
    // other table was touched by the load.
    auto after = dumpAll();
    after[0] = before[0];
    QCOMPARE(after, before);
    // No -142 entry: the load found nothing it could not show.
    QVERIFY(!errorLog().contains("-142"));

    // Closing asks nothing: nothing was edited.
    w->close();
    QVERIFY(Prompt::asked().isEmpty());
}

void OptionSetTest::everyValueIsStoredAndShownAgain()
{
    TestApp app;
    // Values the save must clear: every save empties MEMO24 and MEMO25 of MemoTable's first row.
    db::Database("anotheroption").exec("UPDATE MemoTable SET MEMO24 = 'x', MEMO25 = 'y'");
    // SendID 9 is to be reset by the save. Tax 8 is a column the window does not show, so it must
    // survive the save.
    db::Database("optiondata").insert("OptionMaster", {{"STUP", 0}, {"TIMflg", 0}, {"TIMERdt", 1},
                                                       {"BLODflg", 0}, {"SendID", 9}, {"Tax", 8}});
    QPointer<OptionSet> w = openOptions(app.ctx());

    // What the user does, and what the window and the rows then hold.
    struct Edit {
        QString control;
        QString shown;      // text of a box or combo; "on" for a chosen button
        QString table;
        QString column;
        QString stored;
    };
    // BotanCheck_i maps to MEMO(i+2), so BotanCheck_0 is MEMO02 and BotanCheck_11 is MEMO13.
    // LineStyle appears twice because one pick writes both its position (2) to LineInt1 and its
    // text to LineStyle1. An emptied SeiFukuText_1 stores "".
    const QList<Edit> edits{
        {"CorpText", "髙橋設計事務所", "CorpMaster", "CORP_STR", "髙橋設計事務所"},
        {"PostText", "100-0001", "CorpMaster", "POST_STR", "100-0001"},
        {"Adr1Text", "東京都千代田区", "CorpMaster", "ADR1_STR", "東京都千代田区"},
        {"Adr2Text", "千代田1-1", "CorpMaster", "ADR2_STR", "千代田1-1"},
        {"TelText", "03-1234-5678", "CorpMaster", "Tel_Str", "03-1234-5678"},
        {"FaxText", "03-1234-5679", "CorpMaster", "FAX_STR", "03-1234-5679"},
        {"E_MailText", "a@example.jp", "CorpMaster", "E_MAIL_STR", "a@example.jp"},
        {"UrlText", "https://example.jp/", "CorpMaster", "URL_STR", "https://example.jp/"},
        {"Option1_1", "on", "OptionMaster", "STUP", "1"},
        {"Option2_1", "on", "OptionMaster", "TIMflg", "1"},
        {"Option3_1", "on", "OptionMaster", "BLODflg", "1"},
        {"TimerText", "25", "OptionMaster", "TIMERdt", "25"},
        {"SecText", "4", "OptionMaster", "BOLD_CNT", "4"},
        {"BotanCheck_0", "off", "MemoTable", "MEMO02", "0"},
        {"BotanCheck_11", "off", "MemoTable", "MEMO13", "0"},
        {"FontName2", "ＭＳ ゴシック", "FontOption", "FontName2", "ＭＳ ゴシック"},
        {"FontName4", "游明朝", "FontOption", "FontName4", "游明朝"},
        {"FontName3", "Noto Serif CJK JP", "FontOption", "FontName3", "Noto Serif CJK JP"},
        {"FontStyle3", "斜体", "FontOption", "FontStyle3", "斜体"},
        {"SizeText1", "12", "FontOption", "FontSize1", "12"},
        {"SizeText2", "15", "FontOption", "FontSize2", "15"},
        {"SizeText4", "11", "FontOption", "FontSize4", "11"},
        {"LineStyle", "一点鎖線", "FontOption", "LineInt1", "2"},
        {"LineStyle", "一点鎖線", "FontOption", "LineStyle1", "一点鎖線"},
        {"WakuOption_1", "on", "FontOption", "WakuFlg", "1"},
        {"SeiFukuText_0", "正本（控）", "FontOption", "SeiFukuText1", "正本（控）"},
        {"SeiFukuText_1", "", "FontOption", "SeiFukuText2", ""},
    };

    // Boxes are retyped in this list's order, not in the order of edits; the inner loop only looks
    // up the value to type.
    for (const QString& name : {"CorpText", "PostText", "Adr1Text", "Adr2Text", "TelText", "FaxText",
                                "E_MailText", "UrlText", "SeiFukuText_0", "SeiFukuText_1"})
        for (const Edit& e : edits)
            if (e.control == name)
                retype(w, name, e.shown);
    QVERIFY(child<QPushButton>(w, "SaveBtn")->isEnabled());
    // The check boxes start checked, so one click turns them off; a radio button click selects it.
    for (const char* name : {"Option1_1", "Option2_1", "Option3_1", "BotanCheck_0", "BotanCheck_11", "WakuOption_1"})
        child<QAbstractButton>(w, name)->click();
    // TimerText is typed only after Option2_1 is clicked above, because the box is disabled until
    // then.
    retype(w, "TimerText", "25");
    clickScrollArrow(child<QScrollBar>(w, "VScroll2"), true, 3);   // 1 -> 4 seconds
    clickScrollArrow(child<QScrollBar>(w, "VScroll3"), true, 5);   // 10 -> 12, and no further
    clickScrollArrow(child<QScrollBar>(w, "VScroll4"), false, 3);  // 16 -> 15, and no lower
    clickScrollArrow(child<QScrollBar>(w, "VScroll6"), true);      // 10 -> 11
    // Steps down with the arrow key until the entry or the last item. A failing QCOMPARE here
    // returns only from the lambda, so the test goes on but is marked failed.
    const auto pick = [&](const QString& name, const QString& entry) {
        auto* combo = child<QComboBox>(w, name);
        combo->setFocus();
        while (combo->currentText() != entry && combo->currentIndex() < combo->count() - 1)
            QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), entry);
    };
    // a name typed, not picked, goes with the other edits
    QLineEdit* typed = child<QComboBox>(w, "FontName3")->lineEdit();
    typed->setFocus();
    typed->selectAll();
    typeText(typed, "Noto Serif CJK JP");
    pick("FontName2", "ＭＳ ゴシック");
    pick("FontName4", "游明朝");
    pick("FontStyle3", "斜体");
    pick("LineStyle", "一点鎖線");
    // The colour codes and samples as the colour buttons leave them.
    const qint32 codes[4] = {3, 16, 10, 1};
    const qint32 samples[4] = {0x0000FF, 0x808080, 0x00C000, 0x123456};
    for (int n = 1; n <= 4; ++n) {
        app.ctx().options.TemplateStyle.group(n).FontColor = codes[n - 1];
        w->setSampleColor(n, samples[n - 1]);
    }

    // A clean save asks nothing, disables 適用 and moves the focus to OK.
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(w, "CloseBtn"));

    // The rows.
    for (const Edit& e : edits) {
        const QString database = e.table == "MemoTable" ? "anotheroption" : "optiondata";
        const auto rows = db::Database(database).select("SELECT * FROM \"" + e.table + "\" ORDER BY ID");
        const db::Row& row = rows[e.table == "MemoTable" ? 1 : 0];
        QVERIFY2(row.text(e.column) == e.stored,
                 qPrintable(e.column + ": " + row.text(e.column) + " != " + e.stored));
    }
    for (int n = 1; n <= 4; ++n) {
        const db::Row row = firstRow("optiondata", "FontOption");
        QCOMPARE(row.num(QString("FontColor%1").arg(n)), codes[n - 1]);
        QCOMPARE(row.num(QString("FontColor0%1").arg(n)), samples[n - 1]);
    }
    const db::Row master = firstRow("optiondata", "OptionMaster");
    // SendID is reset to 0 by every save. Tax keeps the 8 inserted above.
    QCOMPARE(master.num("SendID"), 0);
    QCOMPARE(master.num("Tax"), 8); // not the window's
    const db::Row memo1 = db::Database("anotheroption").select("SELECT * FROM MemoTable ORDER BY ID").first();
    QCOMPARE(memo1.text("MEMO24"), QString());
    QCOMPARE(memo1.text("MEMO25"), QString());
    // The save filled the existing CorpMaster row or created one, but never a second.
    QCOMPARE(dump("optiondata", "CorpMaster").size(), 1);

    // Closed and opened again, the window shows every value.
    w->close();
    QTRY_VERIFY(w.isNull());
    // Clearing the codes held by the program proves that the reopened window takes them from
    // FontOption, not from memory.
    for (int n = 1; n <= 4; ++n)
        app.ctx().options.TemplateStyle.group(n).FontColor = 0;
    w = openOptions(app.ctx());
    for (const Edit& e : edits) {
        if (e.shown == "on")
            QVERIFY2(child<QRadioButton>(w, e.control)->isChecked(), qPrintable(e.control));
        else if (e.shown == "off")
            QVERIFY2(!child<QCheckBox>(w, e.control)->isChecked(), qPrintable(e.control));
        else
            QCOMPARE(text(w, e.control), e.shown);
    }
    // Each bar follows its box: minutes 25, seconds 4, and group 1 at 12 after the five clicks
    // stopped at the top.
    QCOMPARE(w->barValue("VScroll1"), 25);
    QCOMPARE(w->barValue("VScroll2"), 4);
    QCOMPARE(w->barValue("VScroll3"), 12);
    QCOMPARE(w->barValue("VScroll4"), 15);
    QCOMPARE(w->barValue("VScroll6"), 11);
    // BotanCheck_5 was never clicked and still shows the stored 1.
    QVERIFY(child<QCheckBox>(w, "BotanCheck_5")->isChecked());
    for (int n = 1; n <= 4; ++n) {
        QCOMPARE(app.ctx().options.TemplateStyle.group(n).FontColor, codes[n - 1]);
        QCOMPARE(w->sampleColor(n), samples[n - 1]);
        // The sample label is painted in colorOf(sample), the QColor of the stored number.
        QCOMPARE(child<QLabel>(w, QString("FontColor0%1").arg(n))->palette().color(QPalette::WindowText),
                 OptionSet::colorOf(samples[n - 1]));
    }
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
}

void OptionSetTest::storedValuesTheWindowCannotShow()
{
    // A Null style, a size beyond its bar, minutes beyond theirs, a Null flag and a flag
    // without a button: shown as the window can, logged, left as stored by a save of
    // another field, and stored as shown once the user changes them.
    TestApp app(false);
    // The old tables are created first; ensureAllSchemas then adds what they lack before the
    // window reads them.
    createOldTables();
    db::Database::ensureAllSchemas();
    QPointer<OptionSet> w = openOptions(app.ctx());

    QCOMPARE(text(w, "FontStyle2"), QStringLiteral("太字")); // the shipped style of group 2
    QCOMPARE(text(w, "SizeText1"), QStringLiteral("12"));
    QCOMPARE(w->barValue("VScroll3"), 12);
    // Stored minutes 150 are shown at the bar's top, 100.
    QCOMPARE(text(w, "TimerText"), QStringLiteral("100"));
    QCOMPARE(w->barValue("VScroll1"), 100);
    // every other value as stored
    QCOMPARE(text(w, "FontName1"), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(text(w, "FontName2"), QStringLiteral("メイリオ"));
    QCOMPARE(text(w, "FontName3"), QStringLiteral("IPA明朝"));
    QCOMPARE(text(w, "FontName4"), QStringLiteral("ＭＳ Ｐ明朝"));
    QCOMPARE(text(w, "FontStyle1"), QStringLiteral("斜体"));
    QCOMPARE(text(w, "FontStyle3"), QStringLiteral("太字 斜体"));
    QCOMPARE(text(w, "FontStyle4"), QStringLiteral("太字"));
    QCOMPARE(text(w, "SizeText2"), QStringLiteral("17"));
    QCOMPARE(text(w, "SizeText3"), QStringLiteral("8"));
    QCOMPARE(text(w, "SizeText4"), QStringLiteral("14"));
    QCOMPARE(text(w, "LineStyle"), QStringLiteral("点線"));
    QCOMPARE(text(w, "SecText"), QStringLiteral("30"));
    QCOMPARE(w->barValue("VScroll2"), 30);
    QVERIFY(child<QRadioButton>(w, "Option1_1")->isChecked());
    QVERIFY(child<QRadioButton>(w, "Option2_0")->isChecked()); // Null: the group as it was
    QVERIFY(child<QRadioButton>(w, "Option3_0")->isChecked()); // 7 has no button
    QVERIFY(child<QRadioButton>(w, "WakuOption_1")->isChecked());
    QCOMPARE(text(w, "SeiFukuText_0"), QStringLiteral("正"));
    const qint32 codes[4] = {3, 5, 16, 1};
    const qint32 samples[4] = {255, 16711680, 8421504, 65280};
    for (int n = 1; n <= 4; ++n) {
        QCOMPARE(app.ctx().options.TemplateStyle.group(n).FontColor, codes[n - 1]);
        QCOMPARE(w->sampleColor(n), samples[n - 1]);
    }
    // Each value that could not be shown is logged under code -142 together with its column name.
    const QString log = errorLog();
    QVERIFY(log.contains(QStringLiteral("エラーコード：-142")));
    for (const char* column : {"FontStyle2", "FontSize1", "TIMERdt", "BLODflg"})
        QVERIFY2(log.contains(column), column);
    // Fitting a stored value into the window is no edit, so 適用 stays disabled.
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());

    // 適用 of another field leaves them as stored.
    retype(w, "CorpText", "設計室");
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(firstRow("optiondata", "CorpMaster").text("CORP_STR"), QStringLiteral("設計室"));
    db::Row fonts = firstRow("optiondata", "FontOption");
    // FontStyle2 stays NULL and FontSize1 stays "20", although the window shows 太字 and 12.
    QVERIFY(fonts.isNull("FontStyle2"));
    QCOMPARE(fonts.text("FontSize1"), QStringLiteral("20"));
    QCOMPARE(fonts.text("FontSize2"), QStringLiteral("17"));
    QCOMPARE(fonts.num("LineInt1"), 4);
    QCOMPARE(fonts.num("FontColor02"), 16711680);
    db::Row master = firstRow("optiondata", "OptionMaster");
    QCOMPARE(master.num("TIMERdt"), 150);
    QCOMPARE(master.num("BOLD_CNT"), 30);
    QCOMPARE(master.num("STUP"), 1);
    // TIMflg stays NULL and BLODflg stays 7, although the radio groups show other choices.
    QVERIFY(master.isNull("TIMflg"));
    QCOMPARE(master.num("BLODflg"), 7);
    QCOMPARE(master.num("SendID"), 0);

    // Changed by the user, they are stored as shown.
    openNumberBoxes(w);
    retype(w, "TimerText", "45");
    // Group 1's size goes from 12, as shown, to 11, and "11" replaces the stored "20".
    clickScrollArrow(child<QScrollBar>(w, "VScroll3"), false); // 12 -> 11
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    master = firstRow("optiondata", "OptionMaster");
    QCOMPARE(master.num("TIMERdt"), 45);
    QCOMPARE(master.num("TIMflg"), 1);
    QCOMPARE(master.num("BLODflg"), 1);
    fonts = firstRow("optiondata", "FontOption");
    QCOMPARE(fonts.text("FontSize1"), QStringLiteral("11"));
    // Group 2's style was never touched, so its NULL survives this save too.
    QVERIFY(fonts.isNull("FontStyle2"));
}

void OptionSetTest::everySaveSetsTheSendFlagAndEmptiesTheMemos()
{
    // Another copy writes them while the window is open; the next save sets them again.
    TestApp app;
    db::Database("optiondata").insert("OptionMaster", {{"STUP", 0}, {"TIMflg", 0}, {"TIMERdt", 5},
                                                       {"BLODflg", 0}, {"SendID", 0}});
    QPointer<OptionSet> w = openOptions(app.ctx());
    // Written after the window has loaded. Because every save sets these fields anyway, no
    // conflict is reported and they are set again.
    db::Database("optiondata").exec("UPDATE OptionMaster SET SendID = 9");
    db::Database("anotheroption").exec("UPDATE MemoTable SET MEMO24 = 'x', MEMO25 = 'y'");
    retype(w, "CorpText", "設計室");
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(firstRow("optiondata", "OptionMaster").num("SendID"), 0);
    const db::Row memo1 = firstRow("anotheroption", "MemoTable");
    QCOMPARE(memo1.text("MEMO24"), QString());
    QCOMPARE(memo1.text("MEMO25"), QString());
}

void OptionSetTest::badStoredValuesGiveWay_data()
{
    QTest::addColumn<QString>("update");     // SQL run on the shipped tables
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");      // what the window shows
    QTest::addColumn<QString>("column");     // FontOption / OptionMaster column after 適用
    QTest::addColumn<QString>("stored");     // of another field: a value left alone stays

    // LineInt1 9 has no combo entry: the combo shows "", and the stored 9 is kept when only
    // CorpText is saved.
    QTest::newRow("underline outside the list: none")
        << "UPDATE FontOption SET LineInt1 = 9" << "LineStyle" << "" << "LineInt1" << "9";
    // "9" is below group 2's bar, whose lowest value is 15 (see everyValueIsStoredAndShownAgain),
    // so 15 is shown and "9" stays stored.
    QTest::newRow("size below its bar")
        << "UPDATE FontOption SET FontSize2 = '9'" << "SizeText2" << "15" << "FontSize2" << "9";
    // A size that is no number shows group 3's shipped 9 and stays as "abc".
    QTest::newRow("size that is no number: the shipped one")
        << "UPDATE FontOption SET FontSize3 = 'abc'" << "SizeText3" << "9" << "FontSize3" << "abc";
    QTest::newRow("minutes 0: shown as 1")
        << "UPDATE OptionMaster SET TIMERdt = 0" << "TimerText" << "1" << "TIMERdt" << "0";
    // With no FontOption row, the window shows the shipped styles and the save creates a row
    // holding them, e.g. FontStyle2 太字.
    QTest::newRow("no style row: the shipped styles, written by the save")
        << "DELETE FROM FontOption" << "FontStyle2" << "太字" << "FontStyle2" << "太字";
    QTest::newRow("font name of no list, as stored")
        << "UPDATE FontOption SET FontName1 = 'Noto Serif CJK JP'" << "FontName1"
        << "Noto Serif CJK JP" << "FontName1" << "Noto Serif CJK JP";
}

void OptionSetTest::badStoredValuesGiveWay()
{
    QFETCH(QString, update);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    TestApp app;
    // Only the row's SQL update differs between runs. The CorpText change below gives 適用 something
    // to save.
    db::Database("optiondata").insert("OptionMaster", {{"STUP", 0}, {"TIMflg", 0}, {"TIMERdt", 5}, {"BLODflg", 0}});
    db::Database("optiondata").exec(update);
    QPointer<OptionSet> w = openOptions(app.ctx());
    QCOMPARE(text(w, control), shown);
    retype(w, "CorpText", "x");
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    // TIMERdt is the only OptionMaster column among the rows; every other column is checked in
    // FontOption.
    const QString table = column == "TIMERdt" ? "OptionMaster" : "FontOption";
    QCOMPARE(firstRow("optiondata", table).text(column), stored);
}

void OptionSetTest::minutesTypedAsZeroComeBackAsOne()
{
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    openNumberBoxes(w);
    retype(w, "TimerText", "0");
    retype(w, "SecText", "0");
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    // A typed 0 is stored as 0 for both minutes and seconds.
    QCOMPARE(firstRow("optiondata", "OptionMaster").num("TIMERdt"), 0);
    QCOMPARE(firstRow("optiondata", "OptionMaster").num("BOLD_CNT"), 0);
    w->close();
    QTRY_VERIFY(w.isNull());
    w = openOptions(app.ctx());
    // After reopening, the stored 0 is shown as 1 in both boxes and in the minutes bar.
    QCOMPARE(text(w, "TimerText"), QStringLiteral("1"));
    QCOMPARE(w->barValue("VScroll1"), 1);
    QCOMPARE(text(w, "SecText"), QStringLiteral("1"));
}

void OptionSetTest::anEmptyNumberBoxWritesNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("named");
    // named is the wording that the warning must contain for each emptied box.
    QTest::newRow("minutes") << "TimerText" << "読み込む時間設定";
    QTest::newRow("seconds") << "SecText" << "メールを開封済みの設定";
}

void OptionSetTest::anEmptyNumberBoxWritesNothing()
{
    QFETCH(QString, box);
    QFETCH(QString, named);
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    openNumberBoxes(w);
    retype(w, "CorpText", "設計室");
    // A font edit is made as well, so the test can show that no table at all is written when a
    // number box is empty.
    w->setBarValue("VScroll5", 10);
    child<QLineEdit>(w, box)->clear();
    // Taken after the edits but before 適用. An equal dump afterwards means the empty box stopped
    // the save before any write.
    const auto before = dumpAll();

    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.contains(named));
    QCOMPARE(dumpAll(), before);
    QVERIFY(child<QPushButton>(w, "SaveBtn")->isEnabled());
    // The window stays open with 適用 enabled, and the focus goes to the emptied box.
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(w, box));
    QVERIFY(w->isVisible());
}

void OptionSetTest::aButtonFlagTableWithOneRowGetsBoth()
{
    TestApp app;
    db::Database another("anotheroption");
    // The second row by ID is the one holding the button flags; it is deleted through its ID.
    const qint64 second = another.select("SELECT ID FROM MemoTable ORDER BY ID")[1].num("ID");
    another.exec("DELETE FROM MemoTable WHERE ID = ?", {second});
    QPointer<OptionSet> w = openOptions(app.ctx());
    // no second row: the boxes stay as this run last had them (unchecked at first)
    QVERIFY(!child<QCheckBox>(w, "BotanCheck_0")->isChecked());
    // BotanCheck_2 maps to MEMO04. It is clicked from its unchecked state, so MEMO04 becomes 1
    // while MEMO02 stays 0.
    child<QCheckBox>(w, "BotanCheck_2")->click();
    w->setBarValue("VScroll6", 18);
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());

    const auto rows = another.select("SELECT * FROM MemoTable ORDER BY ID");
    // The save added the missing second row, bringing MemoTable back to two rows.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].num("MEMO04"), 1);
    QCOMPARE(rows[1].num("MEMO02"), 0);
    // VScroll6 is group 4's size bar, so 18 is stored as FontSize4 "18".
    QCOMPARE(firstRow("optiondata", "FontOption").text("FontSize4"), QStringLiteral("18"));
}

void OptionSetTest::aFailedWriteKeepsTheEdits()
{
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    // optiondata refuses every write, as a read-only file does
    db::Database options("optiondata");
    // A BEFORE trigger that raises ABORT on every UPDATE and INSERT of each option table makes
    // SQLite refuse writes, as a read-only file would.
    for (const QString& t : optionTables)
        for (const char* op : {"UPDATE", "INSERT"})
            options.exec(QString("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN "
                                 "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END")
                             .arg(t, op));
    // only the last table of the file refuses: the earlier ones must not keep their writes
    for (const QString& t : {"OptionMaster", "CorpMaster"})
        for (const char* op : {"UPDATE", "INSERT"})
            options.exec(QString("DROP TRIGGER refuse_%1_%2").arg(t, op));
    // Taken with the refusing triggers in place and before any edit, so it is what the tables must
    // still hold after the failed save.
    const auto before = dumpAll();

    // The edits reach CorpMaster, OptionMaster, MemoTable in anotheroption (BotanCheck_1 is
    // MEMO03) and FontOption (group 1's size), so the failure must undo writes in both databases.
    retype(w, "CorpText", "設計室");
    child<QAbstractButton>(w, "Option1_1")->click();
    child<QAbstractButton>(w, "BotanCheck_1")->click();
    w->setBarValue("VScroll3", 11);
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    // One warning, and every table, including MemoTable, compares equal to before: nothing partial
    // was kept.
    QCOMPARE(Prompt::asked().size(), 1);
    // told in Japanese; the database's own words go to the error log
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("オプションを登録できませんでした。\n")));
    QVERIFY(!Prompt::last().text.contains("readonly"));
    QVERIFY(child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(dumpAll(), before);
    // The error log gets code -143 and the database's own message.
    QVERIFY(errorLog().contains(QStringLiteral("エラーコード：-143")));
    QVERIFY(errorLog().contains("readonly"));

    // Writable again: 適用 stores everything.
    for (const char* op : {"UPDATE", "INSERT"})
        options.exec(QString("DROP TRIGGER refuse_FontOption_%1").arg(op));
    // The edits survived the failure, so the same 適用 now stores all of them. BotanCheck_1 started
    // checked, so MEMO03 becomes 0.
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(firstRow("optiondata", "CorpMaster").text("CORP_STR"), QStringLiteral("設計室"));
    QCOMPARE(firstRow("optiondata", "OptionMaster").num("STUP"), 1);
    QCOMPARE(firstRow("optiondata", "FontOption").text("FontSize1"), QStringLiteral("11"));
    QCOMPARE(db::Database("anotheroption").select("SELECT * FROM MemoTable ORDER BY ID")[1].num("MEMO03"), 0);
}

void OptionSetTest::aTableThatCannotBeReadIsLeftAlone()
{
    TestApp app;
    // Without FontOption the window cannot read the styles. It says so once, logs -142, and
    // disables the style controls only.
    db::Database("optiondata").exec("DROP TABLE FontOption");
    QPointer<OptionSet> w = openOptions(app.ctx());
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("書式設定を読み込めませんでした。")));
    QVERIFY(errorLog().contains(QStringLiteral("エラーコード：-142")));
    QVERIFY(!child<QComboBox>(w, "FontName1")->isEnabled());
    QVERIFY(!child<QScrollBar>(w, "VScroll3")->isEnabled());
    QVERIFY(child<QLineEdit>(w, "CorpText")->isEnabled());

    // The rest is stored; the style groups, which show nothing stored, are not written.
    retype(w, "CorpText", "設計室");
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    // The save adds no second prompt and does not recreate FontOption.
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(firstRow("optiondata", "CorpMaster").text("CORP_STR"), QStringLiteral("設計室"));
    QVERIFY(!db::Database("optiondata").tableExists("FontOption"));
}

void OptionSetTest::aSaveIntoAnEmptyOptionMasterKeepsTheShownValues()
{
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    // Deleted after the load, so the save must insert a new row instead of updating one.
    db::Database("optiondata").exec("DELETE FROM OptionMaster"); // gone while the window is open
    child<QAbstractButton>(w, "Option1_1")->click();
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(dump("optiondata", "OptionMaster").size(), 1);
    const db::Row row = firstRow("optiondata", "OptionMaster");
    // The new row gets Tax 5, TAX_CAL 0 and PROPTY_FLG 0, and the STUP and minutes as the window
    // shows them.
    QCOMPARE(row.num("Tax"), 5);
    QCOMPARE(row.num("TAX_CAL"), 0);
    QCOMPARE(row.num("PROPTY_FLG"), 0);
    QCOMPARE(row.num("STUP"), 1);
    QCOMPARE(row.num("TIMERdt"), 1);
}

void OptionSetTest::aRowAnotherCopyAddedMeanwhileKeepsTheirValues_data()
{
    // The table is empty as the window opens (an office's first set-up); a colleague's copy
    // adds its row with their entries before the user's 適用.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("theirs"); // the row their 適用 adds (MemoTable: the second)
    QTest::addColumn<QString>("box");        // what the user changes
    QTest::addColumn<QVariantMap>("stored"); // the row after the user's 適用
    QTest::addColumn<QVariantMap>("shown");  // what the window shows and holds then
    QTest::addColumn<QString>("told");       // the warning ("" for none)

    // The other copy's row. The user types only the mail address, which the row lacks, so both are
    // kept.
    const QVariantMap office{{"CORP_STR", QStringLiteral("山田設計事務所")},
                             {"POST_STR", "150-0001"},
                             {"ADR1_STR", QStringLiteral("東京都渋谷区神宮前")},
                             {"Tel_Str", "03-1234-5678"}};
    const QVariantMap officeShown{{"CorpText", QStringLiteral("山田設計事務所")},
                                  {"PostText", "150-0001"},
                                  {"Adr1Text", QStringLiteral("東京都渋谷区神宮前")},
                                  {"TelText", "03-1234-5678"}};
    QVariantMap stored = office;
    stored.insert("E_MAIL_STR", "info@yamada.jp");
    QVariantMap shown = officeShown;
    shown.insert("E_MailText", "info@yamada.jp");
    QTest::newRow("自社情報") << "CorpMaster" << office << "E_MailText" << stored << shown << QString();

    // Both wrote E_MAIL_STR. Theirs stays stored and shown, and the user is told with
    // ChangedMeanwhileText plus the current content.
    QVariantMap both = office;
    both.insert("E_MAIL_STR", "office@yamada.jp");
    stored = both;
    shown = officeShown;
    shown.insert("E_MailText", "office@yamada.jp");
    QTest::newRow("自社情報, the same field")
        << "CorpMaster" << both << "E_MailText" << stored << shown
        << forms::ChangedMeanwhileText("E_Mail")
               + QStringLiteral("\n入力された内容は保存されていません。現在の内容：「office@yamada.jp」");

    // Their window showed every flag off as this one does; they chose 転送 and 印刷.
    QVariantMap flags;
    // %1 padded to two digits gives MEMO02..MEMO13. Only MEMO05 and MEMO07 (i = 5 and 7) are 1.
    for (int i = 2; i <= 13; ++i)
        flags.insert(QString("MEMO%1").arg(i, 2, 10, QLatin1Char('0')), i == 5 || i == 7 ? 1 : 0);
    // BotanCheck_0 starts unchecked with no second row, so the user's click stores MEMO02 1.
    // BotanCheck_3 and BotanCheck_5 (MEMO05, MEMO07) show their 1s, as do ButtonFlags at 3 and 5.
    QTest::newRow("ボタン表示指定") << "MemoTable" << flags << "BotanCheck_0"
                                   << QVariantMap{{"MEMO02", 1}, {"MEMO03", 0}, {"MEMO05", 1}, {"MEMO07", 1}}
                                   << QVariantMap{{"BotanCheck_0", 1}, {"BotanCheck_1", 0}, {"BotanCheck_3", 1},
                                                  {"BotanCheck_5", 1}, {"ButtonFlags3", 1}, {"ButtonFlags5", 1}}
                                   << QString();

    // Their window showed the shipped styles as this one does.
    QTest::newRow("書式設定")
        << "FontOption"
        << QVariantMap{{"FontName1", QStringLiteral("ＭＳ ゴシック")}, {"FontSize2", "18"}, {"FontColor01", 255},
                       {"FontColor1", 3}}
        << "VScroll5"
        << QVariantMap{{"FontName1", QStringLiteral("ＭＳ ゴシック")}, {"FontSize2", "18"}, {"FontSize3", "10"},
                       {"FontColor01", 255}, {"FontColor1", 3}, {"FontStyle2", QStringLiteral("太字")}}
        << QVariantMap{{"FontName1", QStringLiteral("ＭＳ ゴシック")}, {"SizeText2", "18"}, {"VScroll4", 18},
                       {"SizeText3", "10"}, {"FontColor01", 255}, {"TemplateStyle1", 3}}
        << QString();
}

void OptionSetTest::aRowAnotherCopyAddedMeanwhileKeepsTheirValues()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, theirs);
    QFETCH(QString, box);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, shown);
    QFETCH(QString, told);
    TestApp app;
    const QString database = table == "MemoTable" ? "anotheroption" : "optiondata";
    db::Database d(database);
    // Copies every column except ID of the shipped FontOption row before the table is emptied, so
    // that their row can carry the shipped styles with theirs laid over them.
    QVariantMap row; // the shipped styles, which their copy shows as this one does
    if (const auto shipped = d.selectOne("SELECT * FROM \"" + table + "\" ORDER BY ID"))
        for (const QString& c : shipped->columns())
            if (c != "ID")
                row.insert(c, shipped->value(c));
    d.exec("DELETE FROM \"" + table + "\"");
    QPointer<OptionSet> w = openOptions(app.ctx());

    userChanges(w, box, "info@yamada.jp");
    QVERIFY(w->hasUnsavedEdits());
    // An empty first MemoTable row goes in first, so theirs becomes the second row, where the
    // window keeps the flags.
    if (table == "MemoTable")
        d.insert(table, {});
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
        row.insert(it.key(), it.value());
    // FontOption gets the shipped row with their values; the other tables get only their values.
    d.insert(table, table == "FontOption" ? row : theirs);
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);

    compareRow(table, stored);
    compareShown(w, app.ctx(), shown);
    // Stops after a failed comparison so the later checks do not pile up follow-on failures.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(Prompt::asked().size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QCOMPARE(Prompt::last().text, told);
    // Their row was updated in place: MemoTable still has its two rows and the others one.
    QCOMPARE(db::Database(database).select("SELECT ID FROM \"" + table + "\"").size(), table == "MemoTable" ? 2 : 1);

    // a later 適用 of another field leaves them as they stand
    child<QAbstractButton>(w, "Option1_1")->click();
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(firstRow("optiondata", "OptionMaster").num("STUP"), 1);
    compareRow(table, stored);
    QCOMPARE(Prompt::asked().size(), told.isEmpty() ? 0 : 1);
}

void OptionSetTest::anotherCopysChangeToAFieldLeftAloneIsShown_data()
{
    // Every table has its row as the window opens; a colleague's copy changes a field the
    // user leaves alone, the user changes the office name and presses 適用.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("theirs"); // their change to the row
    QTest::addColumn<QVariantMap>("shown");  // what the window shows and holds after the save

    // TIMERdt 30 is shown in the box and on the bar, and held in the program's options.
    QTest::newRow("minutes") << "OptionMaster" << QVariantMap{{"TIMERdt", 30}}
                             << QVariantMap{{"TimerText", "30"}, {"VScroll1", 30}, {"TIMERdt", 30}};
    // Their 150 is shown at the bar's top and held as 100, while compareRow still finds 150
    // stored.
    QTest::newRow("minutes beyond the bar, shown at its top")
        << "OptionMaster" << QVariantMap{{"TIMERdt", 150}}
        << QVariantMap{{"TimerText", "100"}, {"VScroll1", 100}, {"TIMERdt", 100}};
    // Their 0 is shown and held as 1; their seconds 45 appear in SecText and VScroll2.
    QTest::newRow("minutes 0, shown as 1") << "OptionMaster" << QVariantMap{{"TIMERdt", 0}, {"BOLD_CNT", 45}}
                                           << QVariantMap{{"TimerText", "1"}, {"VScroll1", 1}, {"TIMERdt", 1},
                                                          {"SecText", "45"}, {"VScroll2", 45}};
    QTest::newRow("a size") << "FontOption" << QVariantMap{{"FontSize1", "11"}}
                            << QVariantMap{{"SizeText1", "11"}, {"VScroll3", 11}};
    QTest::newRow("a sample colour") << "FontOption" << QVariantMap{{"FontColor02", 255}}
                                     << QVariantMap{{"FontColor02", 255}};
    QTest::newRow("a colour code") << "FontOption" << QVariantMap{{"FontColor3", 7}}
                                   << QVariantMap{{"TemplateStyle3", 7}};
    // LineInt1 4 selects the combo's fifth entry, position 4.
    QTest::newRow("the underline") << "FontOption" << QVariantMap{{"LineInt1", 4}}
                                   << QVariantMap{{"LineStyle#", 4}};
}

void OptionSetTest::anotherCopysChangeToAFieldLeftAloneIsShown()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, theirs);
    QFETCH(QVariantMap, shown);
    TestApp app;
    // CorpMaster starts with a row, so every table has one when the window opens.
    db::Database("optiondata").insert("CorpMaster", {{"CORP_STR", QStringLiteral("山田設計")}});
    QPointer<OptionSet> w = openOptions(app.ctx());
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());

    retype(w, "CorpText", QStringLiteral("山田設計事務所"));
    // The ID of the row the window shows is used below to target exactly that row.
    const db::Row before = shownRow(table);
    QStringList set;
    QVariantList values;
    // Builds "col = ?" for each of their columns, with the row's ID bound last for WHERE ID = ?.
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        set << it.key() + " = ?";
        values << it.value();
    }
    values << before.num("ID");
    db::Database(table == "MemoTable" ? "anotheroption" : "optiondata")
        .exec("UPDATE " + table + " SET " + set.join(", ") + " WHERE ID = ?", values);
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);

    // The user's edit is stored, their change to another field is kept, and the window now shows
    // theirs without a warning.
    QCOMPARE(firstRow("optiondata", "CorpMaster").text("CORP_STR"), QStringLiteral("山田設計事務所"));
    compareRow(table, theirs);
    compareShown(w, app.ctx(), shown);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QVERIFY(Prompt::asked().isEmpty());

    // the next 適用 of the office name leaves theirs as stored
    retype(w, "CorpText", QStringLiteral("山田建築設計"));
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QCOMPARE(firstRow("optiondata", "CorpMaster").text("CORP_STR"), QStringLiteral("山田建築設計"));
    compareRow(table, theirs);
    compareShown(w, app.ctx(), shown);
    QVERIFY(Prompt::asked().isEmpty());
}

void OptionSetTest::aColumnAnotherVersionTookAwayIsTold_data()
{
    QTest::addColumn<bool>("rowAtOpen"); // the office data is there as the window opens
    QTest::addColumn<QString>("box");    // the box the user types into
    QTest::addColumn<QString>("told");   // the cause told ("" for a save without warning)
    // The expected cause names the table and the column that no longer exists.
    const QString cause = db::AnotherVersionText("CorpMaster", "E_MAIL_STR");
    QTest::newRow("a changed field whose column is gone") << true << "E_MailText" << cause;
    QTest::newRow("the row added meanwhile by the other version") << false << "E_MailText" << cause;
    QTest::newRow("another field saved") << true << "TelText" << QString();
}

void OptionSetTest::aColumnAnotherVersionTookAwayIsTold()
{
    QFETCH(bool, rowAtOpen);
    QFETCH(QString, box);
    QFETCH(QString, told);
    TestApp app;
    db::Database options("optiondata");
    if (rowAtOpen)
        options.insert("CorpMaster", {{"CORP_STR", QStringLiteral("山田設計")}});
    QPointer<OptionSet> w = openOptions(app.ctx());
    // "03" is typed at the end of the chosen box before the column disappears.
    userChanges(w, box, "03");

    // another version rebuilds the table without the mail address (and adds its row)
    options.exec("ALTER TABLE CorpMaster DROP COLUMN E_MAIL_STR");
    if (!rowAtOpen)
        options.insert("CorpMaster", {{"CORP_STR", QStringLiteral("山田設計")}});
    const auto before = dump("optiondata", "CorpMaster");
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);

    // An edit to a column that still exists saves without a warning.
    if (told.isEmpty()) {
        QVERIFY(Prompt::asked().isEmpty());
        QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
        QCOMPARE(firstRow("optiondata", "CorpMaster").text("Tel_Str"), QStringLiteral("03"));
        return;
    }
    QCOMPARE(Prompt::asked().size(), 1);
    // The failure text is followed by the cause and not by the blank-current wording; the row
    // stays as the other version left it and the box keeps "03".
    QCOMPARE(Prompt::last().text, QStringLiteral("オプションを登録できませんでした。\n") + told);
    QVERIFY(!Prompt::last().text.contains(QStringLiteral("現在は空欄です")));
    QVERIFY(child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(dump("optiondata", "CorpMaster"), before);
    QCOMPARE(text(w, box), QStringLiteral("03"));
}

void OptionSetTest::aNullIsTheValueShownForIt()
{
    // An earlier program's table keeps Null: a style without a value shows the shipped one.
    TestApp app(false);
    createOldTables();
    db::Database::ensureAllSchemas();
    QPointer<OptionSet> w = openOptions(app.ctx());
    // The Null style of group 2 is shown as the shipped 太字.
    QCOMPARE(text(w, "FontStyle2"), QStringLiteral("太字"));

    // the user picks another style for group 2; meanwhile another copy stores what its
    // window showed for the Null, and an older one empties group 4's font
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
    auto* style = child<QComboBox>(w, "FontStyle2");
    style->setFocus();
    // Alt+Down opens the popup; Down and Return pick the entry after the current one.
    QTest::keyClick(style, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(style->view()->isVisible());
    QTest::keyClick(style->view(), Qt::Key_Down);
    QTest::keyClick(style->view(), Qt::Key_Return);
    const QString picked = style->currentText();
    QVERIFY(picked != QStringLiteral("太字"));
    // Their 太字 equals what this window loaded for the Null, so it is no conflicting change and the
    // user's pick wins.
    db::Database("optiondata").exec("UPDATE FontOption SET FontStyle2 = ?, FontName4 = NULL", {QStringLiteral("太字")});
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);

    // no conflict: the pick is stored; the Null kept is shown as the load shows it
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    const db::Row fonts = firstRow("optiondata", "FontOption");
    QCOMPARE(fonts.text("FontStyle2"), picked);
    // Their Null in FontName4 stays stored and is shown as the shipped "ＭＳ 明朝".
    QVERIFY(fonts.isNull("FontName4"));
    QCOMPARE(text(w, "FontName4"), QStringLiteral("ＭＳ 明朝"));
    QCOMPARE(text(w, "FontStyle2"), picked);
}

void OptionSetTest::typedKeys_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Letters are dropped from both number boxes; a third digit is refused, e.g. "999" leaves
    // "99".
    QTest::newRow("minutes: letters dropped") << "TimerText" << "4a5" << "45";
    QTest::newRow("seconds: letters dropped") << "SecText" << "4b5" << "45";
    QTest::newRow("seconds: a third digit refused") << "SecText" << "123" << "12";
    QTest::newRow("minutes: a third digit refused") << "TimerText" << "999" << "99";
    // The size box takes no typed key at all, so "9x" leaves the shipped 10.
    QTest::newRow("size: every key dropped") << "SizeText1" << "9x" << "10";
}

void OptionSetTest::typedKeys()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    openNumberBoxes(w);
    auto* edit = child<QLineEdit>(w, box);
    edit->setFocus();
    // The size box is not cleared first, because no key, Backspace included, changes it.
    if (!box.startsWith("Size")) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString());
    }
    QTest::keyClicks(edit, typed);
    // Delete at the end of the text changes nothing; it only checks that the key does not alter
    // the result.
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), shown);

    // a value from the bar is not cut to two characters
    if (box == "TimerText") {
        // A bar value of 100 is written into the box as three characters, beyond the two that
        // typing allows.
        w->setBarValue("VScroll1", 100);
        QCOMPARE(edit->text(), QStringLiteral("100"));
    }
}

void OptionSetTest::enterOrder()
{
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    auto* save = child<QPushButton>(w, "SaveBtn");
    auto* ok = child<QPushButton>(w, "CloseBtn");
    // Focuses the control, presses Return and returns the widget that has the focus afterwards.
    const auto enterIn = [&](const char* name) {
        QWidget* c = child<QWidget>(w, name);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Return);
        return QApplication::focusWidget();
    };
    // nothing to save: 適用 takes no focus, OK does
    QCOMPARE(enterIn("UrlText"), ok);
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(enterIn("CorpText"), child<QWidget>(w, "PostText"));
    QCOMPARE(enterIn("E_MailText"), child<QWidget>(w, "UrlText"));

    openNumberBoxes(w);
    // Enter moves along the order: seconds to Option2_0, Option2_1 to the minutes, Option3_1 to
    // the seconds.
    QCOMPARE(enterIn("SecText"), child<QWidget>(w, "Option2_0"));
    QCOMPARE(enterIn("Option2_1"), child<QWidget>(w, "TimerText"));
    QCOMPARE(enterIn("Option3_1"), child<QWidget>(w, "SecText"));
    // Clears the changed mark first, so that the next line shows Enter in the minutes setting it
    // again.
    w->setUnsavedEdits(false);
    QCOMPARE(enterIn("TimerText"), save); // Enter in the minutes marks the window changed
    QVERIFY(save->isEnabled());
    QCOMPARE(enterIn("UrlText"), save);
    QCOMPARE(enterIn("SaveBtn"), ok);
    QVERIFY(save->isEnabled()); // Enter on 適用 moves on, it does not save
}

void OptionSetTest::timerPairClosesTheMinutes()
{
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    // Both number boxes are disabled until their 設定する buttons are chosen.
    QVERIFY(!child<QWidget>(w, "TimerText")->isEnabled());
    QVERIFY(!child<QWidget>(w, "SecText")->isEnabled());
    openNumberBoxes(w);
    QVERIFY(child<QWidget>(w, "VScroll1")->isEnabled());
    QVERIFY(child<QWidget>(w, "VScroll2")->isEnabled());
    retype(w, "TimerText", "25");
    // Three clicks on the up arrow take the seconds from 1 to 4, and the box follows.
    clickScrollArrow(child<QScrollBar>(w, "VScroll2"), true, 3);
    QCOMPARE(text(w, "SecText"), QStringLiteral("4"));

    // Option2_0 disables the minutes box and its bar but keeps the typed 25. The save stores 25
    // with TIMflg 0.
    QTest::mouseClick(child<QRadioButton>(w, "Option2_0"), Qt::LeftButton);
    QVERIFY(!child<QWidget>(w, "TimerText")->isEnabled());
    QVERIFY(!child<QWidget>(w, "VScroll1")->isEnabled());
    QVERIFY(child<QWidget>(w, "SecText")->isEnabled());
    QCOMPARE(text(w, "TimerText"), QStringLiteral("25"));
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);
    QCOMPARE(firstRow("optiondata", "OptionMaster").num("TIMERdt"), 25);
    QCOMPARE(firstRow("optiondata", "OptionMaster").num("TIMflg"), 0);
    QCOMPARE(firstRow("optiondata", "OptionMaster").num("BOLD_CNT"), 4);

    // the size bars stop at their ends, the box following
    auto* bar = child<QScrollBar>(w, "VScroll3");
    // Group 1 goes from 10 up five to 12 and down six to 8, so its bar spans 8 to 12.
    clickScrollArrow(bar, true, 5);
    QCOMPARE(text(w, "SizeText1"), QStringLiteral("12"));
    clickScrollArrow(bar, false, 6);
    QCOMPARE(text(w, "SizeText1"), QStringLiteral("8"));
}

void OptionSetTest::aTypedFontNameIsNoEdit()
{
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
    auto* font = child<QComboBox>(w, "FontName1");
    QVERIFY(font->isEditable());
    font->setFocus();
    font->lineEdit()->selectAll();
    // Typing a name into the editable combo does not enable 適用, and closing asks nothing.
    QTest::keyClicks(font, "Courier");
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    w->close();
    QTRY_VERIFY(w.isNull());
    QVERIFY(Prompt::asked().isEmpty());

    w = openOptions(app.ctx());
    font = child<QComboBox>(w, "FontName1");
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
    font->setFocus();
    // Picking a listed name from the popup does count as an edit.
    QTest::keyClick(font, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(font->view()->isVisible());
    QTest::keyClick(font->view(), Qt::Key_Down);
    QTest::keyClick(font->view(), Qt::Key_Return);
    QVERIFY(child<QPushButton>(w, "SaveBtn")->isEnabled());
}

void OptionSetTest::escOnOkAndTheCloseBoxAsk()
{
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    auto* ok = child<QPushButton>(w, "CloseBtn");

    // Esc elsewhere does not close; Esc on OK with nothing to save closes without a word
    child<QWidget>(w, "CorpText")->setFocus();
    QTest::keyClick(child<QWidget>(w, "CorpText"), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
    QVERIFY(Prompt::asked().isEmpty());

    // with an edit: Esc on OK asks; No drops the edit
    w = openOptions(app.ctx());
    retype(w, "CorpText", "設計室");
    // The queued No answers the 登録確認 prompt, so the window closes and CorpMaster stays empty.
    Prompt::queueAnswer(msg::No);
    ok = child<QPushButton>(w, "CloseBtn");
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("内容が変更されていますが、登録しますか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("登録確認"));
    QVERIFY(dump("optiondata", "CorpMaster").isEmpty()); // nothing written

    // the close box asks the same; Yes saves
    w = openOptions(app.ctx());
    retype(w, "CorpText", "設計室");
    // Yes to the same prompt from the close box stores the edit; asked() now holds both prompts.
    Prompt::queueAnswer(msg::Yes);
    w->close();
    QTRY_VERIFY(w.isNull());
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(firstRow("optiondata", "CorpMaster").text("CORP_STR"), QStringLiteral("設計室"));
}

void OptionSetTest::postcodeFillsTheAddress()
{
    TestApp app;
    // One postcode row, whose A_ADR holds the whole address.
    db::Database("postdb").insert("POST_DB", {{"O_PST", "183"}, {"P_PST", "1830023"}, {"P_ADR1", "東京都"},
                                              {"P_ADR2", "府中市"}, {"P_ADR3", "宮町"},
                                              {"A_ADR", "東京都府中市宮町"}});
    QPointer<OptionSet> w = openOptions(app.ctx());
    auto* adr1 = child<QLineEdit>(w, "Adr1Text");

    retype(w, "Adr1Text", "手入力の住所");
    // An unknown postcode leaves the typed address and moves the focus to its end.
    retype(w, "PostText", "9999999"); // no such postcode: the typed address stays
    QTest::keyClick(child<QWidget>(w, "PostText"), Qt::Key_Return);
    QCOMPARE(adr1->text(), QStringLiteral("手入力の住所"));
    QCOMPARE(QApplication::focusWidget(), adr1);
    QCOMPARE(adr1->cursorPosition(), adr1->text().size());

    // A known postcode puts A_ADR into Adr1Text, with the cursor at its end.
    retype(w, "PostText", "1830023");
    QTest::keyClick(child<QWidget>(w, "PostText"), Qt::Key_Return);
    QCOMPARE(adr1->text(), QStringLiteral("東京都府中市宮町"));
    QCOMPARE(QApplication::focusWidget(), adr1);
    QCOMPARE(adr1->cursorPosition(), adr1->text().size());
}

namespace {
// Runs the palette of a colour button: what to do in it once it is shown.
void withPalette(const std::function<void(ColorSplash*)>& act)
{
    // The zero-time timer runs act on the active modal widget after the click below has opened the
    // palette; if none is a ColorSplash it only warns.
    QTimer::singleShot(0, [act] {
        auto* p = qobject_cast<ColorSplash*>(QApplication::activeModalWidget());
        if (!p) {
            qWarning("no palette");
            return;
        }
        act(p);
    });
}

void clickColour(ColorSplash* p, int index)
{
    // Palette entries are labels named ColorPalet_<index>.
    QTest::mouseClick(child<QLabel>(p, QString("ColorPalet_%1").arg(index)), Qt::LeftButton);
}
} // namespace

void OptionSetTest::paletteHandsBackTheLastClick()
{
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    auto* save = child<QPushButton>(w, "SaveBtn");
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);

    withPalette([](ColorSplash* p) {
        QCOMPARE(p->size(), QSize(312, 256));
        QVERIFY(p->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(child<QLabel>(p, "Label1")->text(), QStringLiteral("ミルテア"));
        // Only the last click counts: index 1 gives red in Label1 and code 3.
        clickColour(p, 0);
        clickColour(p, 1);
        QCOMPARE(child<QLabel>(p, "Label1")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QTest::mouseClick(child<QPushButton>(p, "OKBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(w, "ColorDialgBtn2"), Qt::LeftButton);
    QCOMPARE(OptionSet::colorOf(w->sampleColor(2)), QColor(255, 0, 0));
    QCOMPARE(w->PickedColorCode, 3);
    QCOMPARE(app.ctx().options.TemplateStyle.group(2).FontColor, 3);
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // The code is stored as FontColor2 and red's sample as FontColor02 255.
    QCOMPARE(firstRow("optiondata", "FontOption").num("FontColor2"), 3);
    QCOMPARE(firstRow("optiondata", "FontOption").num("FontColor02"), 255);

    // the colour the group already shows: the code is stored again, nothing counts as changed
    app.ctx().options.TemplateStyle.group(2).FontColor = 5;
    withPalette([](ColorSplash* p) {
        clickColour(p, 1);
        QTest::mouseClick(child<QPushButton>(p, "OKBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(w, "ColorDialgBtn2"), Qt::LeftButton);
    QCOMPARE(app.ctx().options.TemplateStyle.group(2).FontColor, 3);
    QVERIFY(!save->isEnabled());

    // index 7: brown in the sample, code 9
    withPalette([](ColorSplash* p) {
        // Index 7 gives the sample QColor(128, 64, 0) and code 9, which ColorSplash::lastCode also
        // reports.
        clickColour(p, 7);
        QTest::mouseClick(child<QPushButton>(p, "OKBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(w, "ColorDialgBtn1"), Qt::LeftButton);
    QCOMPARE(OptionSet::colorOf(w->sampleColor(1)), QColor(128, 64, 0));
    QCOMPARE(app.ctx().options.TemplateStyle.group(1).FontColor, 9);
    QCOMPARE(ColorSplash::lastCode(), 9);
}

void OptionSetTest::aColourBothPickedKeepsTheirsAndIsTold()
{
    // the user picks brown (code 9) for the input data; meanwhile a colleague's copy stored
    // red (code 3): their colour stays whole, code and sample, and the user is told
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
    withPalette([](ColorSplash* p) {
        clickColour(p, 7);
        QTest::mouseClick(child<QPushButton>(p, "OKBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(w, "ColorDialgBtn1"), Qt::LeftButton);
    QCOMPARE(app.ctx().options.TemplateStyle.group(1).FontColor, 9);
    // Their red is stored after the user's pick. On save their code 3 and sample 255 stay, the
    // window takes both, and one 更新警告 names the field.
    db::Database("optiondata").exec("UPDATE FontOption SET FontColor1 = 3, FontColor01 = 255");
    QTest::mouseClick(child<QPushButton>(w, "SaveBtn"), Qt::LeftButton);

    QCOMPARE(firstRow("optiondata", "FontOption").num("FontColor1"), 3);
    QCOMPARE(firstRow("optiondata", "FontOption").num("FontColor01"), 255);
    QCOMPARE(w->sampleColor(1), 255);
    QCOMPARE(app.ctx().options.TemplateStyle.group(1).FontColor, 3);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, forms::ChangedMeanwhileText(QStringLiteral("入力データの書式設定のフォント色")));
    QCOMPARE(Prompt::last().title, QStringLiteral("更新警告"));
}

void OptionSetTest::paletteCancelledOrEmptyChangesNothing()
{
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    auto* save = child<QPushButton>(w, "SaveBtn");
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
    const qint32 sample = w->sampleColor(3);
    const int code = app.ctx().options.TemplateStyle.group(3).FontColor;

    using Act = std::function<void(ColorSplash*)>;
    // Three ways to leave the palette without a choice: キャンセル, any key after a click, and Esc
    // after a disabled OK ignores the click.
    const QList<QPair<const char*, Act>> ways{
        {"ｷｬﾝｾﾙ after a click", [](ColorSplash* p) {
             clickColour(p, 4);
             QTest::mouseClick(child<QPushButton>(p, "CloseBtn"), Qt::LeftButton);
         }},
        {"a key after a click", [](ColorSplash* p) {
             clickColour(p, 5);
             QTest::keyClick(p, Qt::Key_A);
         }},
        {"OK before any click", [](ColorSplash* p) {
             QVERIFY(!child<QPushButton>(p, "OKBtn")->isEnabled());
             QTest::mouseClick(child<QPushButton>(p, "OKBtn"), Qt::LeftButton);
             QVERIFY(p->isVisible());
             QTest::keyClick(child<QPushButton>(p, "CloseBtn"), Qt::Key_Escape);
         }},
    };
    // After each way no modal is left, PickedColorCode is -1, and the sample, code and 適用 are
    // unchanged.
    for (const auto& [what, act] : ways) {
        withPalette(act);
        QTest::mouseClick(child<QPushButton>(w, "ColorDialgBtn3"), Qt::LeftButton);
        QVERIFY2(!QApplication::activeModalWidget(), what);
        QCOMPARE(w->PickedColorCode, -1);
        QCOMPARE(w->sampleColor(3), sample);
        QCOMPARE(app.ctx().options.TemplateStyle.group(3).FontColor, code);
        QVERIFY2(!save->isEnabled(), what);
    }
}

void OptionSetTest::colourDialogStartsOnItsOwnColour()
{
    TestApp app;
    QPointer<OptionSet> w = openOptions(app.ctx());
    auto* save = child<QPushButton>(w, "SaveBtn");
    const int code = app.ctx().options.TemplateStyle.group(4).FontColor;
    // Setting a sample through setSampleColor is no edit; only a colour chosen in the dialog
    // enables 適用.
    w->setSampleColor(4, OptionSet::windowsColorOf(QColor(0, 0, 200)));

    // A cancelled dialog keeps the sample. A chosen colour replaces the sample but not the group's
    // code.
    Prompt::queueColor(std::nullopt); // cancelled
    w->ColorDialgBtn_Click(4);
    QCOMPARE(OptionSet::colorOf(w->sampleColor(4)), QColor(0, 0, 200));
    QVERIFY(!save->isEnabled());

    Prompt::queueColor(QColor(10, 20, 30));
    w->ColorDialgBtn_Click(4);
    QCOMPARE(OptionSet::colorOf(w->sampleColor(4)), QColor(10, 20, 30));
    QCOMPARE(app.ctx().options.TemplateStyle.group(4).FontColor, code); // a colour, no code
    QVERIFY(save->isEnabled());
}

void OptionSetTest::formattingButton()
{
    TestApp app;
    int runs = 0;
    bool succeeds = true;
    // Counts runs and warns if FontSize1 is not yet 12 when it is called, showing whether the
    // edits were saved before the formatting.
    OptionSet::setTemplateFormatter([&](QWidget*) {
        ++runs;
        // the edited styles are stored before the formatting reads them
        if (firstRow("optiondata", "FontOption").num("FontSize1") != 12)
            qWarning("the formatting ran before the save");
        return succeeds;
    });
    QPointer<OptionSet> w = openOptions(app.ctx());
    child<QTabWidget>(w, "SSTab1")->setCurrentIndex(1);
    auto* format = child<QPushButton>(w, "ShoshikiBtn");
    QVERIFY(format->isVisible());
    QVERIFY(child<QLabel>(w, "Label20")->isVisible());
    // The button and Label20 must lie inside the second page of the tab.
    QWidget* page = child<QWidget>(w, "SSTab1_Page2");
    QVERIFY(page->rect().contains(format->geometry()));
    QVERIFY(page->rect().contains(child<QLabel>(w, "Label20")->geometry()));

    w->setBarValue("VScroll3", 12);
    // No stops before both the save and the run: one prompt, 適用 still enabled.
    Prompt::queueAnswer(msg::No);
    QTest::mouseClick(format, Qt::LeftButton);
    QCOMPARE(runs, 0);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("書式設定を行います。　よろしいですか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("設定確認"));
    QVERIFY(child<QPushButton>(w, "SaveBtn")->isEnabled());

    // Yes saves, runs once and reports: the confirmation and 終了報告 bring asked() to 3, and no
    // override cursor is left.
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(format, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QCOMPARE(firstRow("optiondata", "FontOption").num("FontSize1"), 12);
    QVERIFY(!child<QPushButton>(w, "SaveBtn")->isEnabled());
    QCOMPARE(Prompt::asked().size(), 3);
    QCOMPARE(Prompt::last().text, QStringLiteral("書式設定が終了しました。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("終了報告"));
    QVERIFY(!QGuiApplication::overrideCursor());

    succeeds = false; // a failed run has told its own warning: no report of success
    // A failed run adds only the confirmation, making 4 prompts.
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(format, Qt::LeftButton);
    QCOMPARE(runs, 2);
    QCOMPARE(Prompt::asked().size(), 4);
    // Removes the formatter hook installed above.
    OptionSet::setTemplateFormatter({});
}

void OptionSetTest::helpShowsTheOptionsPageAfterAnotherWindowsPage()
{
    TestApp app;
    // 業 → ? → 閉じる → the master closed
    QPointer<M_ConnectCorpForm> partner = openActive<M_ConnectCorpForm>(app.ctx(), "the partner master");
    // The partner master's help opens tori_master.html, and NextBtn hides or deletes the viewer.
    QTest::mouseClick(child<QPushButton>(partner, "HelpBtn"), Qt::LeftButton);
    QPointer<HelpForm> help = WindowRegistry::find<HelpForm>();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->page(), QStringLiteral("\\MANUAL\\tori_master.html"));
    QTest::mouseClick(child<QPushButton>(help, "NextBtn"), Qt::LeftButton);
    QVERIFY(help.isNull() || !help->isVisible());
    partner->close();
    QTRY_VERIFY(partner.isNull());

    // 設 → ? shows the options' own page, read afresh, modal over the options
    QPointer<OptionSet> w = openOptions(app.ctx());
    QString page, shown;
    bool modal = false;
    // The hook records the viewer's page, whether it is modal and Doc1's file name and text, then
    // closes each dialog so the click returns.
    WindowRegistry::setModalHook([&](QDialog* d) {
        if (auto* viewer = qobject_cast<HelpForm*>(d)) {
            page = viewer->page();
            modal = viewer->isModal();
            auto* doc = child<QTextBrowser>(viewer, "Doc1");
            shown = doc->source().fileName() + QLatin1Char(' ') + doc->toPlainText();
        }
        d->close();
    });
    QTest::mouseClick(child<QPushButton>(w, "HelpBtn"), Qt::LeftButton);
    // Removes the hook before the checks.
    WindowRegistry::setModalHook({});
    QVERIFY(modal);
    QCOMPARE(page, QStringLiteral("\\MANUAL\\option.html"));
    // (the test's folder has no manual: the viewer names the page it looked for)
    QVERIFY2(shown.contains("option.html"), qPrintable(shown));
}

// Runs OptionSetTest as the test program's main.
QTEST_MAIN(OptionSetTest)

#include "tst_optionset.moc"
