// The architect and partner masters: the list and the entry shown, 新規作成, 適用 (through
// the save question of a row change too), 削除 of the highlighted line, the partner's
// remembered position, the architect's reload on activation, and writes and reads that
// fail.
#include "masters/masterfixture.h"
#include "forms/screenarea.h"

#include "platform/errorlog.h"
#include "forms/recordbinder.h"
#include "platform/prompt.h"
#include "platform/recordsave.h"
#include "platform/twips.h"

#include <QScreen>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QMenu>

using namespace fixture;

// Lets QTest::addColumn<Master> and QFETCH carry the master as a test data column.
Q_DECLARE_METATYPE(fixture::Master)

namespace {

// The save question asked before unsaved edits would be lost.
const QString AskSave = QStringLiteral("内容が変更されていますが、登録しますか？");

// Three entries of each master; the second architect with a prefecture and a class that
// are not in their lists.
struct Office {
    TestApp app;
    QList<qint64> architects, partners;
    Office()
    {
        architects << addEntry(Master::Architect, QStringLiteral("山田太郎"),
                               {{"A_FLG", 1}, {"U_ADDR1", QStringLiteral("東京都")},
                                {"U_ADDR2", QStringLiteral("府中市宮町1-1")}, {"U_CLASS1", QStringLiteral("一級")},
                                {"C_NAME", QStringLiteral("山田設計")}})
                   << addEntry(Master::Architect, QStringLiteral("佐藤花子"),
                               {{"S_FLG", 1}, {"U_ADDR1", QStringLiteral("蝦夷地")},
                                {"U_CLASS1", QStringLiteral("特級")}})
                   << addEntry(Master::Architect, QStringLiteral("鈴木一郎"), {{"M_FLG", 1}});
        // Adr_ID 13 is the prefecture code of 東京都. opensWithTheFirstEntryShown expects
        // prefectureId() to return it.
        partners << addEntry(Master::Partner, QStringLiteral("東電設備"),
                             {{"E_FLG", 1}, {"Adr_ID", 13}, {"Addr1", QStringLiteral("東京都")},
                              {"Addr2", QStringLiteral("府中市宮町1-1")}, {"FLACK_NAME", QStringLiteral("田中")}})
                 << addEntry(Master::Partner, QStringLiteral("水道工業"), {{"K_FLG", 1}, {"Adr_ID", 27}})
                 << addEntry(Master::Partner, QStringLiteral("空調サービス"), {{"A_FLG", 1}});
    }
    // Picks the ID list of either master, so the data-driven tests can share code.
    const QList<qint64>& ids(Master m) const { return m == Master::Architect ? architects : partners; }
};

// Shared data rows for the tests that run once for each master.
void addMasters()
{
    QTest::addColumn<Master>("master");
    QTest::newRow("architect") << Master::Architect;
    QTest::newRow("partner") << Master::Partner;
}

// Finds an action of the window's context menu, pMenu, by object name.
QAction* popupEntry(QWidget* w, const char* name)
{
    return w->findChild<QMenu*>("pMenu")->findChild<QAction*>(name);
}

// A code counts only when a line end or a space follows it. So 12 is not found inside 123.
bool logged(int code)
{
    const QByteArray log = readFile(ErrorLogPath());
    return log.contains(QByteArray::number(code) + "\r\n") || log.contains(QByteArray::number(code) + " ");
}

} // namespace

class MastersTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheFirstEntryShown_data() { addMasters(); }
    void opensWithTheFirstEntryShown();
    void emptyTableAsksForANewEntry();
    void newEntryTakesTheDetail_data() { addMasters(); }
    void newEntryTakesTheDetail();
    void rowChangeAsksToSave_data();
    void rowChangeAsksToSave();
    void okAsksBeforeClosing_data();
    void okAsksBeforeClosing();
    void deleteTakesTheHighlightedLine_data() { addMasters(); }
    void deleteTakesTheHighlightedLine();
    void idsBeyond32767_data() { addMasters(); }
    void idsBeyond32767();
    void partnerWindowKeepsItsPosition();
    void architectReloadsOnActivation();
    void writeThatFailsKeepsTheEdits_data();
    void writeThatFailsKeepsTheEdits();
    void unreadableDatabaseIsToldOnce();
    void storedNullsShowEmpty();
    void typingStopsAtTheInputLength();
    void limitKeepsWholeCharacters_data();
    void limitKeepsWholeCharacters();
};

void MastersTest::opensWithTheFirstEntryShown()
{
    QFETCH(Master, master);
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), master);
    const QStringList names = master == Master::Architect
        ? QStringList{QStringLiteral("山田太郎"), QStringLiteral("佐藤花子"), QStringLiteral("鈴木一郎")}
        : QStringList{QStringLiteral("東電設備"), QStringLiteral("水道工業"), QStringLiteral("空調サービス")};
    QCOMPARE(lines(w->list()), names);
    QCOMPARE(highlightedLine(w), 1);
    QCOMPARE(edit(w, nameBox(master))->text(), names[0]);
    // Both masters show the second address line in Addr2Text: U_ADDR2 for the architect, Addr2 for
    // the partner.
    QCOMPARE(edit(w, "Addr2Text")->text(), QStringLiteral("府中市宮町1-1"));
    // Check box 0 is A_FLG for the architect and E_FLG for the partner; the first entry of each
    // has that flag set.
    QCOMPARE(w->findChild<QCheckBox*>("GyoushaCheck_0")->isChecked(), true);
    QCOMPARE(w->findChild<QComboBox*>("Addr1Text")->currentText(), QStringLiteral("東京都"));
    // the prefectures from Zonemaster, in code order
    auto* pref = w->findChild<QComboBox*>("Addr1Text");
    QCOMPARE(pref->count(), 47);
    // Items follow the prefecture code with index = code - 1, so item 18 is code 19, 山梨県.
    QCOMPARE(pref->itemText(18), QStringLiteral("山梨県"));
    if (master == Master::Partner) {
        // each item with its prefecture code
        const auto& ids = static_cast<M_ConnectCorpForm*>(w.data())->prefectureIds();
        QCOMPARE(ids.size(), 47);
        QCOMPARE(ids[18], qMakePair(qint64(19), QStringLiteral("山梨県")));
        QCOMPARE(static_cast<M_ConnectCorpForm*>(w.data())->prefectureId(), 13);
    }
    QCOMPARE(o.app.ctx().masters.MasterRowCount, 3);
    // An entry just shown is unmarked, so 適用 and its menu entry are disabled.
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    QVERIFY(!popupEntry(w, "pUpdate")->isEnabled());
    QVERIFY(button(w, "DelBtn")->isEnabled());
    QVERIFY(!button(w, "SendBtn")->isVisible());
    QVERIFY(w->findChild<QWidget*>("KeikokuLabel")->isHidden());
    if (master == Master::Architect) {
        QCOMPARE(w->findChild<QComboBox*>("Class1")->count(), 3);
        QCOMPARE(w->findChild<QComboBox*>("Class12")->count(), 3);
        QCOMPARE(w->findChild<QComboBox*>("Class22")->count(), 47);
        QCOMPARE(w->findChild<QComboBox*>("Class2")->itemText(0), QStringLiteral("国土交通大臣"));
        // the office's box keeps its fixed list
        QCOMPARE(w->findChild<QComboBox*>("Addr1Text2")->itemText(14), QStringLiteral("山梨県"));
        // a prefecture and a class not in their lists show as stored
        clickLine(w, 2);
        QCOMPARE(w->findChild<QComboBox*>("Addr1Text")->currentText(), QStringLiteral("蝦夷地"));
        QCOMPARE(w->findChild<QComboBox*>("Class1")->currentText(), QStringLiteral("特級"));
        // The stored value is shown without being added to the list, and showing it marks nothing.
        QCOMPARE(w->findChild<QComboBox*>("Class1")->count(), 3);
        QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    }
    // Esc in the list closes the window
    QTest::keyClick(w->list(), Qt::Key_Escape);
    QVERIFY(isClosed(w));
    QVERIFY(Prompt::asked().isEmpty());
}

void MastersTest::emptyTableAsksForANewEntry()
{
    TestApp app;
    // an empty Zonemaster leaves the fixed names
    db::Database("masterdata").exec("DELETE FROM Zonemaster");
    QPointer<masters::MasterWindow> w = open(app.ctx(), Master::Partner);
    QCOMPARE(w->list()->topLevelItemCount(), 0);
    auto* label = w->findChild<QLineEdit*>("KeikokuLabel");
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("新規ボタンを押してください。"));
    // With nothing to show, the detail frames are disabled and a label asks for 新規.
    for (const char* frame : {"Frame1", "Frame2", "Frame3"})
        QVERIFY2(!w->findChild<QGroupBox*>(frame)->isEnabled(), frame);
    // nor do the address lookups beside the company's frame act on the greyed fields
    for (const char* lookup : {"AdrBtn", "PostBtn", "DelBtn"})
        QVERIFY2(!button(w, lookup)->isEnabled(), lookup);
    QCOMPARE(w->findChild<QComboBox*>("Addr1Text")->count(), 47);
    QVERIFY(static_cast<M_ConnectCorpForm*>(w.data())->prefectureIds().isEmpty());
    // the trade boxes still respond, and mark nothing
    auto* box = w->findChild<QCheckBox*>("GyoushaCheck_2");
    // The box still toggles, but checking it does not enable 適用.
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    // 削除 and 適用 write nothing
    QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    popupEntry(w, "pUpdate")->trigger();
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(entryCount(Master::Partner), 0);
    // the first entry leaves the empty state
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(lines(w->list()), QStringList{QStringLiteral("<新規>")});
    QVERIFY(label->isHidden());
    QVERIFY(w->findChild<QGroupBox*>("Frame1")->isEnabled());
    QVERIFY(button(w, "AdrBtn")->isEnabled() && button(w, "PostBtn")->isEnabled());
}

void MastersTest::newEntryTakesTheDetail()
{
    QFETCH(Master, master);
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), master);
    // the edits of the entry shown are asked about first: No gives them up
    typeInto(w, "Addr2Text", QStringLiteral("２丁目"));
    Prompt::queueAnswer(msg::No);
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("内容が変更されていますが、登録しますか？"));
    // The first 新規 leaves a fresh, unmarked entry shown, so the menu's 新規 asks nothing.
    popupEntry(w, "pNew")->trigger();
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(stored(master, o.ids(master)[0]).text(line2Column(master)), QStringLiteral("府中市宮町1-1"));
    QCOMPARE(lines(w->list()).mid(3), (QStringList{QStringLiteral("<新規>"), QStringLiteral("<新規>")}));
    QCOMPARE(highlightedLine(w), 5);
    QCOMPARE(w->currentPosition(), 5);
    QLineEdit* name = edit(w, nameBox(master));
    QCOMPARE(name->text(), QStringLiteral("<新規>"));
    // The placeholder is focused and fully selected, so typing replaces it, as the next steps
    // check.
    QVERIFY(name->hasFocus());
    QCOMPARE(name->selectedText(), QStringLiteral("<新規>"));
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    // the new rows hold the table's defaults where New writes nothing
    const db::Row row = stored(master, w->currentEntry().num("ID"));
    for (const char* column : {"A_FLG", "S_FLG", "K_FLG"})
        QCOMPARE(row.num(column), 0);
    QCOMPARE(row.text(master == Master::Architect ? "U_E_MAIL" : "E_MAIL"), QString());
    // typing replaces the placeholder and marks the entry
    typeText(name, QStringLiteral("高橋"));
    QCOMPARE(name->text(), QStringLiteral("高橋"));
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    QVERIFY(popupEntry(w, "pUpdate")->isEnabled());
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(lines(w->list()).last(), QStringLiteral("高橋"));
    QCOMPARE(highlightedLine(w), 5);
    // Yes stores them before the new entry takes the detail
    const qint64 takahashi = w->currentEntry().num("ID");
    typeInto(w, "Addr2Text", QStringLiteral("３丁目"));
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(stored(master, takahashi).text(line2Column(master)), QStringLiteral("３丁目"));
    QCOMPARE(lines(w->list()).last(), QStringLiteral("<新規>"));
    QCOMPARE(highlightedLine(w), 6);
}

void MastersTest::rowChangeAsksToSave_data()
{
    QTest::addColumn<Master>("master");
    QTest::addColumn<int>("answer");
    QTest::newRow("architect, yes") << Master::Architect << int(msg::Yes);
    QTest::newRow("architect, no") << Master::Architect << int(msg::No);
    QTest::newRow("partner, yes") << Master::Partner << int(msg::Yes);
    QTest::newRow("partner, no") << Master::Partner << int(msg::No);
}

void MastersTest::rowChangeAsksToSave()
{
    QFETCH(Master, master);
    QFETCH(int, answer);
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), master);
    const qint64 first = o.ids(master)[0];
    typeInto(w, "Addr2Text", QStringLiteral("２丁目"));
    // Check box 3 is D_FLG for the architect and S_FLG for the partner; the Yes case checks that
    // it is stored as 1.
    QTest::mouseClick(w->findChild<QCheckBox*>("GyoushaCheck_3"), Qt::LeftButton);
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    // What the window shows, taken before the row change. The Yes case compares the stored row
    // against it.
    db::Record shown = w->binder()->collect();
    // another user changes another column meanwhile: it stays as they stored it
    const QString otherColumn = master == Master::Architect ? "C_NAME" : "FLACK_NAME";
    // Another user's write to a column this edit never touched.
    db::Database("masterdata").exec("UPDATE " + tableOf(master) + " SET " + otherColumn + " = 'x' WHERE ID = ?",
                                    {first});

    Prompt::queueAnswer(answer);
    clickLine(w, 3);
    QCOMPARE(Prompt::asked().size(), 1);
    const PromptRecord asked = Prompt::last();
    QCOMPARE(asked.text, AskSave);
    QCOMPARE(asked.title, QStringLiteral("登録確認"));
    QCOMPARE(asked.buttons, (QList<int>{msg::Yes, msg::No}));
    QCOMPARE(asked.defaultAnswer, int(msg::Yes));

    // the line clicked is shown either way, unmarked
    QCOMPARE(highlightedLine(w), 3);
    QCOMPARE(w->currentPosition(), 3);
    QCOMPARE(edit(w, nameBox(master))->text(), lines(w->list())[2]);
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    QCOMPARE(lines(w->list()).size(), 3);
    QVERIFY(!w->reloadHeld());

    const db::Row row = stored(master, first);
    if (answer == msg::Yes) {
        // With Yes, every bound column must equal what was shown, except the other user's column,
        // which keeps x. The partner also writes its Adr_ID, 13 for 東京都.
        QStringList columns = forms::columnsOf(w->binder()->table());
        if (master == Master::Partner) {
            columns << "Adr_ID";
            shown.set("Adr_ID", 13); // the entry's own prefecture ID goes back
        }
        QCOMPARE(columns.size(), master == Master::Architect ? 29 : 19);
        shown.set(otherColumn, QStringLiteral("x"));
        for (const QString& c : columns)
            QVERIFY2(db::sameStoredValue(*shown.def()->column(c), row.value(c), shown.get(c)), qPrintable(c));
        // The edit appended ２丁目 to the stored 府中市宮町1-1.
        QCOMPARE(row.text(line2Column(master)), QStringLiteral("府中市宮町1-1２丁目"));
        QCOMPARE(row.num(master == Master::Architect ? "D_FLG" : "S_FLG"), 1);
    } else {
        QCOMPARE(row.text(line2Column(master)), QStringLiteral("府中市宮町1-1"));
        QCOMPARE(row.text(otherColumn), QStringLiteral("x"));
    }
    // back on the first line: what is stored now
    clickLine(w, 1);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(edit(w, "Addr2Text")->text(), row.text(line2Column(master)));
}

void MastersTest::okAsksBeforeClosing_data()
{
    QTest::addColumn<Master>("master");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("architect OK, yes") << Master::Architect << int(msg::Yes) << false;
    QTest::newRow("partner OK, no") << Master::Partner << int(msg::No) << false;
    QTest::newRow("partner close box, yes") << Master::Partner << int(msg::Yes) << true;
}

void MastersTest::okAsksBeforeClosing()
{
    QFETCH(Master, master);
    QFETCH(int, answer);
    QFETCH(bool, byCloseBox);
    Office o;
    // Preset, so the test can see whether closing clears the flag.
    o.app.ctx().masters.PickedContactSet = true;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), master);
    typeInto(w, nameBox(master), QStringLiteral("様"));
    Prompt::queueAnswer(answer);
    if (byCloseBox)
        w->close();
    else
        QTest::mouseClick(button(w, "CancelCommand"), Qt::LeftButton);
    QVERIFY(isClosed(w));
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, AskSave);
    const QString name = stored(master, o.ids(master)[0]).text(nameColumn(master));
    QCOMPARE(name.endsWith(QStringLiteral("様")), answer == msg::Yes);
    // the architect's OK ends a pick that handed nothing over
    QCOMPARE(o.app.ctx().masters.PickedContactSet, master != Master::Architect);
}

void MastersTest::deleteTakesTheHighlightedLine()
{
    QFETCH(Master, master);
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), master);
    const QString first = lines(w->list())[0];
    const QString third = lines(w->list())[2];
    // a right-button press highlights a line without showing it
    clickLine(w, 3, Qt::RightButton);
    QVERIFY(w->rightButtonMark());
    QCOMPARE(highlightedLine(w), 3);
    QCOMPARE(edit(w, nameBox(master))->text(), first);
    // The popup may have opened with the right press; it is closed so the next steps act on the
    // window.
    if (auto* menu = w->findChild<QMenu*>("pMenu"); menu->isVisible())
        menu->close();

    // answered No: nothing changes
    Prompt::queueAnswer(msg::No);
    popupEntry(w, "pDel")->trigger();
    // The question is the line's list text followed by fixed wording.
    QCOMPARE(Prompt::last().text, third + QStringLiteral("を削除します。　よろしいですか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("確認画面"));
    QCOMPARE(entryCount(master), 3);
    QCOMPARE(highlightedLine(w), 3);

    Prompt::queueAnswer(msg::Yes);
    popupEntry(w, "pDel")->trigger();
    QCOMPARE(entryCount(master), 2);
    QCOMPARE(db::Database("masterdata").select("SELECT ID FROM " + tableOf(master) + " WHERE ID = ?",
                                               {o.ids(master)[2]}).size(), 0);
    QCOMPARE(lines(w->list()).size(), 2);
    QVERIFY(!lines(w->list()).contains(third));
    // the detail is empty, and typing into it marks nothing
    QVERIFY(!w->entryLoaded());
    QCOMPARE(edit(w, nameBox(master))->text(), QString());
    QVERIFY(!button(w, "DelBtn")->isEnabled());
    typeInto(w, nameBox(master), QStringLiteral("上書き"));
    QTest::mouseClick(w->findChild<QCheckBox*>("GyoushaCheck_1"), Qt::LeftButton);
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    QVERIFY(!popupEntry(w, "pUpdate")->isEnabled());
    popupEntry(w, "pUpdate")->trigger();
    QCOMPARE(stored(master, o.ids(master)[0]).text(nameColumn(master)), first);
    // 削除 again asks nothing until an entry is shown
    const int asked = Prompt::asked().size();
    QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    popupEntry(w, "pDel")->trigger();
    QCOMPARE(Prompt::asked().size(), asked);
    clickLine(w, 2);
    QCOMPARE(Prompt::asked().size(), asked);
    QVERIFY(w->entryLoaded());
    QVERIFY(button(w, "DelBtn")->isEnabled());

    // the last entries go: the empty state
    for (int i = 0; i < 2; ++i) {
        clickLine(w, 1);
        Prompt::queueAnswer(msg::Yes);
        QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    }
    QCOMPARE(entryCount(master), 0);
    QVERIFY(w->findChild<QWidget*>("KeikokuLabel")->isVisible());
    QVERIFY(!w->findChild<QGroupBox*>("Frame1")->isEnabled());
    QVERIFY(!button(w, "DelBtn")->isEnabled());
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
}

void MastersTest::idsBeyond32767()
{
    QFETCH(Master, master);
    TestApp app;
    db::Database masterdata("masterdata");
    // the table's next ID is 40000
    masterdata.exec("INSERT INTO " + tableOf(master) + " (ID, " + nameColumn(master) + ") VALUES (39999, 'x')");
    masterdata.exec("DELETE FROM " + tableOf(master));
    const qint64 a = addEntry(master, QStringLiteral("甲"));
    const qint64 b = addEntry(master, QStringLiteral("乙"));
    QCOMPARE(a, 40000);
    QPointer<masters::MasterWindow> w = open(app.ctx(), master);
    QCOMPARE(lines(w->list()), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    clickLine(w, 2);
    typeInto(w, nameBox(master), QStringLiteral("丙"));
    // 適用 and 削除 must act on entry b by its full ID: its name becomes 乙丙, and a is left alone.
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(stored(master, b).text(nameColumn(master)), QStringLiteral("乙丙"));
    QCOMPARE(highlightedLine(w), 2);
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    QCOMPARE(entryCount(master), 1);
    QCOMPARE(stored(master, a).text(nameColumn(master)), QStringLiteral("甲"));
}

void MastersTest::partnerWindowKeepsItsPosition()
{
    TestApp app;
    db::Database options("optiondata");
    {
        // with OptionMaster empty, opening writes the default row and closing stores the place
        QPointer<masters::MasterWindow> w = open(app.ctx(), Master::Partner);
        const auto rows = options.select("SELECT * FROM OptionMaster");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].num("TIMERdt"), 1);
        QVERIFY(rows[0].isNull("CNCT_TOP"));
        QCOMPARE(app.ctx().options.values.BOLD_CNT, 1);
        w->move(33, 44);
        QTest::keyClick(w->list(), Qt::Key_Escape); // Esc in the list closes, and stores too
        QVERIFY(isClosed(w));
        const auto row = options.selectOne("SELECT * FROM OptionMaster");
        // The place is stored at 15 per pixel: 33 px is stored as 495.
        QCOMPARE(qRound(row->real("CNCT_LEFT")), 33 * 15);
        QCOMPARE(qRound(row->real("CNCT_TOP")), 44 * 15);
        QVERIFY(row->isNull("USR_TOP"));
    }
    // a left that would put the window off the screen's left edge: it opens at that edge
    options.exec("UPDATE OptionMaster SET CNCT_LEFT = -9000, CNCT_TOP = 900");
    QPointer<masters::MasterWindow> w = open(app.ctx(), Master::Partner);
    const QRect area = w->screen()->availableGeometry();
    QVERIFY(area.contains(w->frameGeometry()));
    QVERIFY(w->frameGeometry().left() <= area.left() + forms::AssumedWindowFrame(w).left());
    QCOMPARE(w->pos().y(), twips::toPixels(900));
    w->move(120, 80);
    // Closing through WindowRegistry::closeAll stores the place too, still in the one row.
    WindowRegistry::closeAll();
    QVERIFY(isClosed(w));
    const auto row = options.selectOne("SELECT * FROM OptionMaster");
    QCOMPARE(qRound(row->real("CNCT_LEFT")), 120 * 15);
    QCOMPARE(qRound(row->real("CNCT_TOP")), 80 * 15);
    QCOMPARE(options.select("SELECT ID FROM OptionMaster").size(), 1);

    // the architect master keeps no position
    options.exec("UPDATE OptionMaster SET CNCT_LEFT = 0, CNCT_TOP = 0");
    QPointer<masters::MasterWindow> a = open(app.ctx(), Master::Architect);
    a->move(200, 100);
    a->close();
    QCOMPARE(qRound(options.selectOne("SELECT * FROM OptionMaster")->real("CNCT_LEFT")), 0);
    // and leaves the partner window alone
    QVERIFY(!WindowRegistry::find<M_ConnectCorpForm>());
}

void MastersTest::architectReloadsOnActivation()
{
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), Master::Architect);
    QWidget other;
    other.resize(200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    auto switchAndBack = [&] {
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    };
    // an edit not yet applied survives the switch, and so does the list
    clickLine(w, 2);
    typeInto(w, "ArchName", QStringLiteral("様"));
    // An entry added by someone else while an edit is unsaved. The activation keeps the edit, so
    // the list stays at three lines.
    addEntry(Master::Architect, QStringLiteral("高橋"));
    switchAndBack();
    QCOMPARE(edit(w, "ArchName")->text(), QStringLiteral("佐藤花子様"));
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    QCOMPARE(lines(w->list()).size(), 3);
    // with nothing to lose, the list is read again and the entry shown stays shown
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(lines(w->list()).size(), 4);
    addEntry(Master::Architect, QStringLiteral("伊藤"));
    switchAndBack();
    QCOMPARE(lines(w->list()).last(), QStringLiteral("伊藤"));
    QCOMPARE(highlightedLine(w), 2);
    QCOMPARE(edit(w, "ArchName")->text(), QStringLiteral("佐藤花子様"));
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    // while a row selection holds the reload, an activation does not reload
    w->holdReloadUntilNextSelection();
    addEntry(Master::Architect, QStringLiteral("渡辺"));
    switchAndBack();
    QCOMPARE(lines(w->list()).size(), 5);
    clickLine(w, 1);
    QVERIFY(!w->reloadHeld());
    switchAndBack();
    QCOMPARE(lines(w->list()).size(), 6);
}

void MastersTest::writeThatFailsKeepsTheEdits_data()
{
    QTest::addColumn<Master>("master");
    QTest::addColumn<int>("updateCode");
    QTest::addColumn<int>("newCode");
    QTest::addColumn<int>("deleteCode");
    QTest::newRow("architect") << Master::Architect << architecterr::Update << architecterr::New
                               << architecterr::Delete;
    QTest::newRow("partner") << Master::Partner << partnererr::Update << partnererr::New << partnererr::Delete;
}

void MastersTest::writeThatFailsKeepsTheEdits()
{
    QFETCH(Master, master);
    QFETCH(int, updateCode);
    QFETCH(int, newCode);
    QFETCH(int, deleteCode);
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), master);
    // the database refuses every write, as a read-only file does
    db::Database masterdata("masterdata");
    // Triggers that abort each UPDATE, INSERT and DELETE on the master's table with the read-only
    // message.
    for (const char* op : {"UPDATE", "INSERT", "DELETE"})
        masterdata.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 "
                                       "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END")
                            .arg(op, tableOf(master)));
    typeInto(w, "Addr2Text", QStringLiteral("２丁目"));
    // A failed 適用 tells once. Its code and the database's message go to the log, and the edit
    // stays shown and marked.
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY2(Prompt::last().text.startsWith(QStringLiteral("登録できませんでした。")), qPrintable(Prompt::last().text));
    // the cause in Japanese, the database's own words in the log
    QVERIFY(Prompt::last().text.contains(QStringLiteral("データベースが書き込みを受け付けませんでした。")));
    QVERIFY(logged(updateCode) && readFile(ErrorLogPath()).contains("readonly"));
    QCOMPARE(edit(w, "Addr2Text")->text(), QStringLiteral("府中市宮町1-1２丁目"));
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    QVERIFY(popupEntry(w, "pUpdate")->isEnabled());

    // Yes to the question of a row change tells again and keeps the entry shown
    Prompt::queueAnswer(msg::Yes);
    clickLine(w, 2);
    QCOMPARE(Prompt::asked().size(), 3);
    QCOMPARE(highlightedLine(w), 1);
    QCOMPARE(edit(w, "Addr2Text")->text(), QStringLiteral("府中市宮町1-1２丁目"));
    QVERIFY(button(w, "UpDateBtn")->isEnabled());

    // New (asked about the edits first, and told they cannot be written) keeps them
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    // The New path again adds the question and the failure, and no entry is added.
    QCOMPARE(Prompt::asked().size(), 5);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("登録できませんでした。")));
    QCOMPARE(entryCount(master), 3);
    QCOMPARE(edit(w, "Addr2Text")->text(), QStringLiteral("府中市宮町1-1２丁目"));
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
    // New and delete that cannot write say so too
    Prompt::queueAnswer(msg::No);
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 7);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("登録できませんでした。")));
    QVERIFY(logged(newCode));
    Prompt::queueAnswer(msg::Yes);
    // Yes to the delete question, then its failure. Three entries remain and the first row is
    // still unwritten.
    QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 9);
    QVERIFY(logged(deleteCode));
    QCOMPARE(entryCount(master), 3);
    QCOMPARE(lines(w->list()).size(), 3);
    QCOMPARE(stored(master, o.ids(master)[0]).text(line2Column(master)), QStringLiteral("府中市宮町1-1"));

    // No closes without writing
    Prompt::queueAnswer(msg::No);
    w->close();
    QVERIFY(isClosed(w));
}

void MastersTest::unreadableDatabaseIsToldOnce()
{
    TestApp app;
    // Connections are closed so the file can be replaced by 4096 bytes that are not a database.
    db::Database::closeAll();
    writeFile(app.path("masterdata.db"), QByteArray(4096, 'x'));
    QPointer<masters::MasterWindow> w = open(app.ctx(), Master::Architect);
    // One message for the failed read, with the list-load code logged. The window still opens with
    // an empty list and the fixed prefecture names.
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("マスタを読み込めませんでした。")));
    QVERIFY(logged(architecterr::ListLoad));
    // the window opens with what could be read: the fixed prefecture names
    QVERIFY(w->isVisible());
    QCOMPARE(w->list()->topLevelItemCount(), 0);
    QCOMPARE(w->findChild<QComboBox*>("Addr1Text")->count(), 47);
    w->close();
    QVERIFY(isClosed(w));

    QPointer<masters::MasterWindow> p = open(app.ctx(), Master::Partner);
    // The partner master adds only one message, though it logs both the list and the prefecture
    // failures.
    QCOMPARE(Prompt::asked().size(), 2);
    QVERIFY(logged(partnererr::ListLoad));
    QVERIFY(logged(partnererr::Prefectures));
}

void MastersTest::storedNullsShowEmpty()
{
    // a table made elsewhere, whose columns keep Null
    TestApp app(false);
    db::Database masterdata("masterdata");
    // A partner table with only a few columns, where the first row's Name is Null.
    // ensureAllSchemas then runs over it.
    masterdata.exec("CREATE TABLE ConnectCorp (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, FURI TEXT, "
                    "E_FLG INTEGER, Adr_ID INTEGER)");
    masterdata.exec("INSERT INTO ConnectCorp (Name) VALUES (NULL)");
    masterdata.exec("INSERT INTO ConnectCorp (Name, FURI, E_FLG) VALUES ('乙', 'おつ', 1)");
    db::Database::ensureAllSchemas();
    QPointer<masters::MasterWindow> w = open(app.ctx(), Master::Partner);
    // A Null name is listed as an empty line.
    QCOMPARE(lines(w->list()), (QStringList{QString(), QStringLiteral("乙")}));
    clickLine(w, 2);
    clickLine(w, 1);
    QCOMPARE(edit(w, "CorpName")->text(), QString());
    QCOMPARE(edit(w, "CorpFurigana")->text(), QString());
    QVERIFY(!w->findChild<QCheckBox*>("GyoushaCheck_0")->isChecked());
    QVERIFY(!button(w, "UpDateBtn")->isEnabled());
    // an empty list text: the question is the wording alone
    Prompt::queueAnswer(msg::No);
    QTest::mouseClick(button(w, "DelBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::last().text, QStringLiteral("を削除します。　よろしいですか？"));
    // an edit of a Null column is written
    typeInto(w, "CorpName", QStringLiteral("甲"));
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(lines(w->list())[0], QStringLiteral("甲"));
}

void MastersTest::typingStopsAtTheInputLength()
{
    TestApp app;
    // A stored name of 60 characters, longer than the 50 that CorpName's box takes from typing.
    const QString longName = QString(60, QChar(u'長'));
    const qint64 id = addEntry(Master::Partner, longName);
    QPointer<masters::MasterWindow> w = open(app.ctx(), Master::Partner);
    // a stored name longer than the box takes is shown whole, and kept by 適用
    QCOMPARE(edit(w, "CorpName")->text(), longName);
    typeInto(w, "TelText", QStringLiteral("03-1234-5678-99"));
    // TelText takes 13 characters, so 03-1234-5678-99 is cut to 03-1234-5678-.
    QCOMPARE(edit(w, "TelText")->text(), QStringLiteral("03-1234-5678-"));
    typeInto(w, "CorpName", QStringLiteral("株"));
    // Typing into the over-long name adds nothing, and 適用 stores the 60 characters whole.
    QCOMPARE(edit(w, "CorpName")->text(), longName);
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    const db::Row row = stored(Master::Partner, id);
    QCOMPARE(row.text("Name"), longName);
    QCOMPARE(row.text("Tel"), QStringLiteral("03-1234-5678-"));
    // the next entry has the box's own limit again
    addEntry(Master::Partner, QStringLiteral("乙"));
    // The new entry's box takes the normal 50 again: 51 typed characters keep 50.
    QTest::mouseClick(button(w, "NewMakeBtn"), Qt::LeftButton);
    QLineEdit* name = edit(w, "CorpName");
    name->selectAll();
    typeText(name, QString(51, QChar(u'株')));
    QCOMPARE(name->text(), QString(50, QChar(u'株')));
}

void MastersTest::limitKeepsWholeCharacters_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("before"); // pasted over the box first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The limits count whole characters, ArchName and Addr2Text 50 and Post1 8, so a two-unit
    // character is kept or dropped whole.
    const QString name49(49, QChar(u'設'));
    const QString name50(50, QChar(u'設'));
    const QString town48(48, QChar(u'町'));
    const QString yoshi = QStringLiteral("𠮷");
    const QString smile = QStringLiteral("😀");
    // 49 + 𠮷 is 50 characters and fits. With 50 already there, 𠮷 is dropped entirely.
    QTest::newRow("ArchName, 𠮷 typed as the 50th") << "ArchName" << "U_NAME" << name49 << yoshi << name49 + yoshi;
    QTest::newRow("ArchName, 𠮷 typed as the 51st") << "ArchName" << "U_NAME" << name50 << yoshi << name50;
    QTest::newRow("Addr2Text, pasted over the limit")
        << "Addr2Text" << "U_ADDR2" << town48 + yoshi + smile + yoshi << QString() << town48 + yoshi + smile;
    // 48 + 1 is 49, so only the first of the two typed 😀 fits.
    QTest::newRow("Addr2Text, emoji after 49") << "Addr2Text" << "U_ADDR2" << town48 + "1" << smile + smile
                                               << town48 + "1" + smile;
    // 7 + 😀 is 8 and fits. With 8 already there, 😀 is dropped.
    QTest::newRow("Post1, emoji as the 8th") << "Post1" << "U_POST1" << "123-456" << smile << "123-456" + smile;
    QTest::newRow("Post1, emoji as the 9th") << "Post1" << "U_POST1" << "123-4567" << smile << "123-4567";
}

void MastersTest::limitKeepsWholeCharacters()
{
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    TestApp app;
    const qint64 id = addEntry(Master::Architect, QStringLiteral("山田太郎"));
    QPointer<masters::MasterWindow> w = open(app.ctx(), Master::Architect);
    pasteOver(edit(w, box), before);
    typeInto(w, box, typed);
    QCOMPARE(edit(w, box)->text(), kept);
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(stored(Master::Architect, id).text(column), kept);
    // shown again as it was typed, without a replacement character
    w->close();
    QVERIFY(isClosed(w));
    // Reopening shows the stored text unchanged, with no replacement characters.
    w = open(app.ctx(), Master::Architect);
    QCOMPARE(edit(w, box)->text(), kept);
    w->close();
}

QTEST_MAIN(MastersTest)
#include "tst_masters.moc"
