// The outline sheet: the parties of the application shown as stored, typed, applied into
// the project the sheet was opened for, and the sheet closed with its question; the field
// rules (what marks the sheet changed, focus colours, Enter, the page rule).
#include "sheets/projectrowsheet.h"

#include "forms/focuscolors.h"
#include "forms/recordbinder.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "sheets/outline/p_gaiyouform.h"

#include "support/tabwalk.h"
#include "support/writelockholder.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <optional>

using rowsheet::chooseTab;
using rowsheet::isClosed;
using rowsheet::textOf;

namespace {

// One entry per party field: name is both the widget's object name and the GAIYOU column, combo
// says the field is an editable QComboBox rather than a QLineEdit, and page is its tab index from
// 0 to 2.
struct Column {
    const char* name;
    bool combo;
    int page;
};

// The 53 party columns in the order of the table, as the window edits them.
const QList<Column>& partyColumns()
{
    // Built once on first call and returned by reference. The order is the table order the tests
    // rely on: 25 fields on page 0, then 20 on page 1, then 8 on page 2. windowAsDocumented walks
    // indices 1 to 24 as the Tab order of page 0.
    static const QList<Column> all{
        {"Name2", true, 0},   {"Kyu2", true, 0},   {"Tiji2", true, 0},  {"Gou2", false, 0},
        {"Name1", false, 0},  {"Kyu1", true, 0},   {"Tiji1", true, 0},  {"Gou1", false, 0},
        {"Post1", false, 0},  {"Addr1", false, 0}, {"Tel1", false, 0},  {"Fax1", false, 0},
        {"Name3", true, 0},   {"Kyu3", true, 0},   {"Tiji3", true, 0},  {"Gou3", false, 0},
        {"Post4", false, 0},  {"Addr4", false, 0}, {"Name4", false, 0}, {"Tel2", false, 0},
        {"Kyu4", true, 0},    {"Tiji4", true, 0},  {"Gou4", false, 0},  {"Post3", false, 0},
        {"Addr3", false, 0},
        {"Name5", true, 1},   {"Kyu5", true, 1},   {"Tiji5", true, 1},  {"Gou5", false, 1},
        {"Name6", false, 1},  {"Kyu6", true, 1},   {"Tiji6", true, 1},  {"Gou6", false, 1},
        {"Post5", false, 1},  {"Addr5", false, 1}, {"Tel3", false, 1},  {"Name9", true, 1},
        {"Name10", false, 1}, {"Kyoka1", true, 1}, {"Toku1", true, 1},  {"Gou7", false, 1},
        {"Post8", false, 1},  {"Addr8", false, 1}, {"Tel6", false, 1},  {"Name11", false, 1},
        {"Name12", false, 2}, {"Name13", false, 2}, {"Post9", false, 2}, {"Addr9", false, 2},
        {"Tel7", false, 2},   {"Date1", false, 2}, {"Iken", false, 2},  {"Bikou", false, 2},
    };
    return all;
}

// GAIYOU columns that the sheet must neither show nor change. They are also given write triggers
// by logWrites, so any UPDATE that names one of them would be recorded.
const QStringList ownerColumns{"FLD", "Kouji", "Buken", "Furi1", "Furi2", "Name7", "Post6",
                               "Addr6", "Tel4", "Shu1", "Shu2", "Kin1", "PHOTO_FLD"};

// Gives each column a distinct stored value. For example, "Tel1" becomes "Tel1の値", so a field that
// shows another column's text fails its comparison.
QString storedText(const Column& c)
{
    return QString::fromLatin1(c.name) + QStringLiteral("の値");
}

// Two projects; the first has a stored text in every party column.
struct Office {
    // Built before the projects are added. It takes the same flag that decides whether the
    // databases are created.
    TestApp app;
    // Both keys stay 0 when the constructor skips add; editOverAStoredNullIsWritten then sets a
    // itself.
    qint64 a = 0, b = 0;
    // With createDatabases false, no projects are added, so a test can build an older GAIYOU table
    // of its own first.
    explicit Office(bool createDatabases = true) : app(createDatabases)
    {
        if (!createDatabases)
            return;
        add();
    }
    // Creates two projects in the same group. Only project a gets values in its GAIYOU row, and
    // then a is loaded as the context's current project, as if the main window showed it.
    void add()
    {
        a = fixture::addProject(1, QStringLiteral("山田邸新築工事"), QStringLiteral("山田邸"), "03-1234-5678");
        b = fixture::addProject(1, QStringLiteral("佐藤ビル改修"), QStringLiteral("佐藤ビル"));
        // The owner columns get non-empty values here, so the later check that a save leaves them
        // unchanged compares real values.
        QVariantMap values{{"Furi1", QStringLiteral("ヤマダ")}, {"Kin1", "1"}, {"PHOTO_FLD", "photos"}};
        for (const Column& c : partyColumns())
            values.insert(c.name, storedText(c));
        db::Database("kakunin").update("GAIYOU", a, values);
        LoadProjectRecord(app.ctx().project, a);
    }
    // Returns nullopt when project key has no GAIYOU row; the callers dereference the result, so
    // they only call it for rows that exist.
    std::optional<db::Row> row(qint64 key) const
    {
        return db::Database("kakunin").selectOne("SELECT * FROM GAIYOU WHERE B_ID = ?", {key});
    }
};

// Opens the sheet as the main window does, and waits until it is active.
QPointer<P_GaiyouForm> openSheet(AppContext& ctx)
{
    return rowsheet::open<P_GaiyouForm>(ctx);
}

// Found by object name, so it returns null if the sheet has no tab widget named SSTab1.
QTabWidget* tabsOf(QWidget* sheet)
{
    return sheet->findChild<QTabWidget*>("SSTab1");
}

// The 適用 button. Its enabled state is how these tests read whether the sheet counts as changed: an
// edit enables it, and a successful save or a fresh load disables it.
QPushButton* applyOf(QWidget* sheet)
{
    return sheet->findChild<QPushButton*>("EditBtn");
}

// Puts the caret at the end of a field's text and types there.
void typeInto(QWidget* sheet, const QString& name, const QString& text)
{
    // end(false) moves the caret to the end without selecting, so the typed text is appended. For
    // example, "-9" typed into Tel1 gives "Tel1の値-9".
    QWidget* w = sheet->findChild<QWidget*>(name);
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->end(false);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->lineEdit()->end(false);
    typeText(w, text);
}

// Replaces a field's text as a user does: select everything, then type.
void retype(QWidget* sheet, const QString& name, const QString& text)
{
    // Ctrl+A selects the whole text, so the typed text replaces it.
    QWidget* w = sheet->findChild<QWidget*>(name);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    // Typing nothing would leave the selection in place, so an empty replacement deletes the
    // selection instead.
    if (text.isEmpty())
        QTest::keyClick(w, Qt::Key_Delete);
    else
        typeText(w, text);
}

// Records which GAIYOU columns each UPDATE names (written, whether or not the value changes).
void logWrites(db::Database& kakunin)
{
    // An AFTER UPDATE OF trigger fires whenever an UPDATE's SET names the column, even with an
    // equal value. So this table shows which columns the save named, not which ones changed.
    kakunin.exec("CREATE TABLE written (col TEXT)");
    QStringList cols = ownerColumns;
    for (const Column& c : partyColumns())
        cols << c.name;
    // One trigger per owner and party column, named log_<column>. The column name is quoted in the
    // UPDATE OF clause.
    for (const QString& c : cols)
        kakunin.exec(QStringLiteral("CREATE TRIGGER log_%1 AFTER UPDATE OF \"%1\" ON GAIYOU "
                                    "BEGIN INSERT INTO written VALUES ('%1'); END")
                         .arg(c));
}

QStringList writtenColumns()
{
    // Ordered by column name, so expected lists must be in that order, as {"Name2", "Tel1"} is. A
    // column written twice would appear twice.
    QStringList out;
    for (const db::Row& r : db::Database("kakunin").select("SELECT col FROM written ORDER BY col"))
        out << r.text("col");
    return out;
}

} // namespace

// Each slot builds its own Office, so every test starts from freshly created projects.
class OutlineSheetTest : public QObject {
    Q_OBJECT
private slots:
    void windowAsDocumented();
    void opensWithTheStoredParties();
    void openingAgainKeepsTheEdits();
    void everyFieldIsSavedIntoItsOwnColumn();
    void savesWhatDiffersExactly_data();
    void savesWhatDiffersExactly();
    void editOverAStoredNullIsWritten();
    void closing_data();
    void closing();
    void choosingAPageFocusesItsFirstField();
    void editsThatMarkTheSheet_data();
    void editsThatMarkTheSheet();
    void focusColoursOnTextBoxesOnly();
    void enterFollowsTheChains();
    void savesIntoTheProjectItWasOpenedFor();
    void saveThatCannotWrite_data();
    void saveThatCannotWrite();
    void saveWaitsForAnotherProgramsWrite();
    void loadThatFailsKeepsTheRowSafe_data();
    void loadThatFailsKeepsTheRowSafe();
    void pastedLineBreaksAreNotStored();
};

void OutlineSheetTest::windowAsDocumented()
{
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    QCOMPARE(sheet->windowTitle(), QStringLiteral("建築主等の概要"));
    // An empty string means the frame has the expected client size.
    QCOMPARE(rowsheet::frameFault(sheet, QSize(550, 516)), QString()); // 8250 x 7740 twips
    QTabWidget* tabs = tabsOf(sheet);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("2面（１）"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("2面（2）"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("2面（意見を聴いた者）"));
    // Frames in page order. The check below maps i 0 and 1 to page 0, i 2 and 3 to page 1, and i 4
    // to page 2.
    const QList<QPair<const char*, QString>> frames{
        {"Frame1", QStringLiteral("【設計者】")},
        {"Frame2", QStringLiteral("【工事監理者】")},
        {"Frame3", QStringLiteral("【代理者】")},
        {"Frame4", QStringLiteral("【工事施工者】")},
        {"Frame5", QStringLiteral("【建築設備に関し意見を聴いた者】")}};
    for (int i = 0; i < frames.size(); ++i) {
        auto* frame = sheet->findChild<QGroupBox*>(frames[i].first);
        QVERIFY2(frame, frames[i].first);
        QCOMPARE(frame->title(), frames[i].second);
        QCOMPARE(tabs->indexOf(frame->parentWidget()), i < 2 ? 0 : i < 4 ? 1 : 2);
    }
    // every field on its page, of its kind; combos take any text and keep their lists
    for (const Column& c : partyColumns()) {
        QWidget* w = sheet->findChild<QWidget*>(c.name);
        QVERIFY2(w, c.name);
        // A field sits in a frame, and the frame sits on a tab page, so the grandparent is the
        // page that indexOf looks up.
        QCOMPARE(tabs->indexOf(w->parentWidget()->parentWidget()), c.page);
        if (c.combo) {
            auto* combo = qobject_cast<QComboBox*>(w);
            QVERIFY2(combo && combo->isEditable(), c.name);
            // NoInsert keeps typed text out of the drop-down list, while an editable combo still
            // accepts it.
            QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
        } else {
            auto* edit = qobject_cast<QLineEdit*>(w);
            QVERIFY2(edit, c.name);
            QCOMPARE(edit->maxLength(), 32767); // no limit of its own
        }
    }
    // the fixed texts between the boxes and the buttons
    QStringList texts;
    // Collects the texts of every label on the sheet, across all pages.
    for (QLabel* l : sheet->findChildren<QLabel*>())
        texts << l->text();
    for (const char* t : {"建築士", "登録　第", "建築士事務所", "知事登録　第", "建設業の許可", "第", "号"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    QCOMPARE(sheet->findChild<QPushButton*>("OKBtn")->text(), QStringLiteral("OK"));
    QCOMPARE(applyOf(sheet)->text(), QStringLiteral("適用"));
    QCOMPARE(sheet->findChild<QPushButton*>("OKBtn")->size(), QSize(65, 25));
    for (const char* copy : {"KekkeiShaCopy", "KekkeiShaCopy2"})
        QCOMPARE(sheet->findChild<QPushButton*>(copy)->text(), QStringLiteral("設計者のコピー"));
    for (int n = 1; n <= 6; ++n) {
        QCOMPARE(sheet->findChild<QPushButton*>(QStringLiteral("PostBtn%1").arg(n))->text(), QStringLiteral("住所"));
        QCOMPARE(sheet->findChild<QPushButton*>(QStringLiteral("AdrBtn%1").arg(n))->text(), QStringLiteral("〒"));
    }
    // the input method per field
    for (const char* off : {"Gou2", "Gou1", "Post1", "Tel1", "Fax1", "Name11", "Tel7"})
        QVERIFY2(!sheet->findChild<QWidget*>(off)->testAttribute(Qt::WA_InputMethodEnabled), off);
    for (const char* on : {"Addr1", "Name10", "Name12", "Date1", "Bikou", "Kyu2"})
        QVERIFY2(sheet->findChild<QWidget*>(on)->testAttribute(Qt::WA_InputMethodEnabled), on);

    // Tab runs through the fields of the page in table order, then to OK and 適用
    typeInto(sheet, "Name2", QStringLiteral("様"));
    // 27 presses visit the remaining 24 fields of page 0, then OK, 適用 and the first copy button.
    const QStringList visited = pressTab(27);
    QStringList expected;
    for (int i = 1; i < 25; ++i)
        expected << partyColumns()[i].name;
    expected << "OKBtn" << "EditBtn" << "KekkeiShaCopy";
    QCOMPARE(visited, expected);
}

void OutlineSheetTest::opensWithTheStoredParties()
{
    Office o;
    // Stores a grade that is not one of the combo's entries; the editable combo must still show it
    // unchanged.
    db::Database("kakunin").update("GAIYOU", o.a, {{"Kyu2", QStringLiteral("特級")}}); // in no list
    // Gets the registered instance without the open helper. The tab changes below happen before
    // the sheet is opened, and they must not pull focus into a field.
    QPointer<P_GaiyouForm> sheet = WindowRegistry::instance<P_GaiyouForm>(o.app.ctx());
    // while the sheet opens, choosing a page moves no focus
    tabsOf(sheet)->setCurrentIndex(1);
    QVERIFY(sheet->focusWidget() != sheet->findChild<QWidget*>("Name5"));
    tabsOf(sheet)->setCurrentIndex(0);
    // Opening goes through the same registry, so it is expected to show the sheet on the page set
    // just before.
    sheet = openSheet(o.app.ctx());
    QCOMPARE(tabsOf(sheet)->currentIndex(), 0);
    for (const Column& c : partyColumns())
        QCOMPARE(textOf(sheet, c.name), QString::fromLatin1(c.name) == "Kyu2" ? QStringLiteral("特級") : storedText(c));
    // Filling the fields from the row does not mark the sheet, and no question is asked.
    QVERIFY(!applyOf(sheet)->isEnabled());
    QVERIFY(Prompt::asked().isEmpty());
    // the owner columns are nowhere on the sheet
    for (const QString& owner : ownerColumns)
        QVERIFY2(!sheet->findChild<QWidget*>(owner), qPrintable(owner));
}

void OutlineSheetTest::openingAgainKeepsTheEdits()
{
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    typeInto(sheet, "Tel1", "-9");
    // Opening a second time returns the same window instead of building a new one. The row is not
    // re-read, so the typed text stays and the sheet stays marked.
    QPointer<P_GaiyouForm> again = openSheet(o.app.ctx());
    QCOMPARE(again.data(), sheet.data());
    QCOMPARE(textOf(sheet, "Tel1"), QStringLiteral("Tel1の値-9"));
    QVERIFY(applyOf(sheet)->isEnabled());
    QVERIFY(sheet->isActiveWindow());
}

void OutlineSheetTest::everyFieldIsSavedIntoItsOwnColumn()
{
    Office o;
    // A snapshot of the row before the edits, used to show that the owner columns come through the
    // save unchanged.
    const db::Row before = *o.row(o.a);
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    // letters, symbols and any length in every field, telephone and number boxes too
    QHash<QString, QString> typed;
    int n = 0;
    for (const Column& c : partyColumns()) {
        // Each text holds the column name and a running number from 1 to 53, so a value saved into
        // the wrong column cannot match.
        QString text = QStringLiteral("%1番 abcＡＢＣ-#%2").arg(c.name).arg(++n);
        if (QString::fromLatin1(c.name) == "Tel1")
            text += QString(300, QLatin1Char('9'));
        // The field's page must be current, or the hidden widget cannot take focus and keys.
        tabsOf(sheet)->setCurrentIndex(c.page);
        retype(sheet, c.name, text);
        typed.insert(c.name, text);
    }
    QVERIFY(applyOf(sheet)->isEnabled());
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    // A save that succeeds asks nothing and clears the mark.
    QVERIFY(Prompt::asked().isEmpty());
    QVERIFY(!applyOf(sheet)->isEnabled());
    const db::Row after = *o.row(o.a);
    for (const Column& c : partyColumns()) {
        QCOMPARE(after.text(c.name), typed.value(c.name));
        QCOMPARE(textOf(sheet, c.name), typed.value(c.name)); // the fields keep what they show
    }
    for (const QString& owner : ownerColumns)
        QCOMPARE(after.value(owner), before.value(owner));
    // Project b's row gets none of the edits.
    QCOMPARE(o.row(o.b)->text("Name2"), QString());
    // the project record in memory is the main window's: the sheet leaves it alone
    QCOMPARE(o.app.ctx().project.record.GaiyouRecord.text("Name2"), QStringLiteral("Name2の値"));
}

void OutlineSheetTest::savesWhatDiffersExactly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("written");
    // Each row stores one value and retypes it with one small difference, except the last row,
    // which retypes it exactly.
    QTest::newRow("case") << "Addr1" << "abc" << "ABC" << true;
    QTest::newRow("character width") << "Tel1" << "03-1234" << "０３-1234" << true;
    QTest::newRow("trailing blank") << "Name1" << QStringLiteral("山田設計") << QStringLiteral("山田設計 ") << true;
    QTest::newRow("combo, case") << "Tiji2" << "tokyo" << "Tokyo" << true;
    QTest::newRow("emptied") << "Bikou" << QStringLiteral("備考") << "" << true;
    QTest::newRow("typed back as stored") << "Gou2" << "123" << "123" << false;
}

void OutlineSheetTest::savesWhatDiffersExactly()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, written);
    Office o;
    db::Database kakunin("kakunin");
    // The stored value is set before logWrites creates the triggers, so this setup write is not
    // recorded.
    kakunin.update("GAIYOU", o.a, {{field, stored}});
    logWrites(kakunin);
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    tabsOf(sheet)->setCurrentIndex(forms::findField(P_GaiyouForm::fields(), field)->page);
    retype(sheet, field, shown);
    QVERIFY(applyOf(sheet)->isEnabled()); // any change marks the sheet, also one back
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QVERIFY(!applyOf(sheet)->isEnabled());
    QCOMPARE(o.row(o.a)->text(field), shown);
    // Only the retyped column is named in the UPDATE. Retyping the exact stored text names no
    // column at all, so the comparison is exact: case, character width and trailing blanks all
    // count as differences.
    QCOMPARE(writtenColumns(), written ? QStringList{field} : QStringList());
    QVERIFY(Prompt::asked().isEmpty());
}

void OutlineSheetTest::editOverAStoredNullIsWritten()
{
    // An older file whose party columns allow Null, with Null in all of them.
    Office o(false);
    {
        db::Database kakunin("kakunin");
        // Rebuilds GAIYOU with every text column of the current schema declared as plain TEXT,
        // with no NOT NULL and no default, so a new project's row holds Null in them.
        QStringList cols{"ID INTEGER PRIMARY KEY AUTOINCREMENT", "B_ID INTEGER", "FLD INTEGER"};
        for (const db::Column& c : db::table("kakunin", "GAIYOU").columns)
            if (c.isText())
                cols << QStringLiteral("\"%1\" TEXT").arg(c.name);
        kakunin.exec("CREATE TABLE GAIYOU (" + cols.join(", ") + ")");
        db::Database::ensureAllSchemas();
        o.a = fixture::addProject(1, QStringLiteral("古い物件"));
        LoadProjectRecord(o.app.ctx().project, o.a);
        // Confirms the setup really left Null before the sheet opens.
        QVERIFY(o.row(o.a)->isNull("Name2"));
        // Triggers are added after setup, so only the sheet's save is recorded.
        logWrites(kakunin);
    }
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    // A Null column is shown as an empty field.
    QCOMPARE(textOf(sheet, "Name2"), QString());
    typeInto(sheet, "Name2", QStringLiteral("山田太郎"));
    typeInto(sheet, "Tel1", "03");
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(o.row(o.a)->text("Name2"), QStringLiteral("山田太郎"));
    QCOMPARE(o.row(o.a)->text("Tel1"), QStringLiteral("03"));
    QCOMPARE(writtenColumns(), (QStringList{"Name2", "Tel1"})); // a Null left empty stays Null
    QVERIFY(o.row(o.a)->isNull("Fax1"));
}

enum Way { OkButton, CloseBox };

void OutlineSheetTest::closing_data()
{
    // way picks OK or the window's close box; answer is the reply queued for the save question.
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK, yes") << int(OkButton) << int(msg::Yes);
    QTest::newRow("OK, no") << int(OkButton) << int(msg::No);
    QTest::newRow("OK, cancel") << int(OkButton) << int(msg::Cancel);
    QTest::newRow("close box, no") << int(CloseBox) << int(msg::No);
    QTest::newRow("close box, cancel") << int(CloseBox) << int(msg::Cancel);
}

void OutlineSheetTest::closing()
{
    QFETCH(int, way);
    QFETCH(int, answer);
    Office o;
    // OK without edits closes at once
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    QTest::mouseClick(sheet->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    QVERIFY(isClosed(sheet));
    QVERIFY(Prompt::asked().isEmpty());

    sheet = openSheet(o.app.ctx());
    typeInto(sheet, "Kyu2", QStringLiteral("級"));
    // The answer is queued before the click, because the question is asked during the click or the
    // close.
    Prompt::queueAnswer(answer);
    if (way == OkButton)
        QTest::mouseClick(sheet->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    else
        sheet->close();
    // Exactly one question, whichever way the sheet is closed.
    QCOMPARE(Prompt::asked().size(), 1);
    const PromptRecord asked = Prompt::last();
    QCOMPARE(asked.text, QStringLiteral("データが編集されています。　保存しますか？"));
    QCOMPARE(asked.title, QStringLiteral("終了確認画面"));
    QCOMPARE(asked.buttons, (QList<int>{msg::Yes, msg::No, msg::Cancel}));
    QCOMPARE(asked.defaultAnswer, int(msg::Yes));
    QCOMPARE(asked.style & 0x70, 0); // no icon

    const QString edited = QStringLiteral("Kyu2の値級");
    // Only Yes writes the edit; No and Cancel leave the stored text.
    QCOMPARE(o.row(o.a)->text("Kyu2"), answer == msg::Yes ? edited : QStringLiteral("Kyu2の値"));
    QCOMPARE(isClosed(sheet), answer != msg::Cancel);
    // Cancel keeps the sheet open with the edit still shown and still marked.
    if (answer == msg::Cancel) {
        QCOMPARE(textOf(sheet, "Kyu2"), edited);
        QVERIFY(applyOf(sheet)->isEnabled());
        return;
    }
    // the next opening reads the row again
    sheet = openSheet(o.app.ctx());
    QCOMPARE(textOf(sheet, "Kyu2"), answer == msg::Yes ? edited : QStringLiteral("Kyu2の値"));
    QVERIFY(!applyOf(sheet)->isEnabled());
}

void OutlineSheetTest::choosingAPageFocusesItsFirstField()
{
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    // Focus starts in Tel1 on page 0, so each check shows that choosing a page moved the focus.
    sheet->findChild<QWidget*>("Tel1")->setFocus();
    const QList<QPair<int, const char*>> pages{{1, "Name5"}, {2, "Name12"}, {0, "Name2"}};
    // The last step returns to page 0, whose first field is Name2, not the Tel1 that had focus
    // before.
    for (const auto& [page, first] : pages) {
        chooseTab(sheet, page);
        QCOMPARE(tabsOf(sheet)->currentIndex(), page);
        QVERIFY2(sheet->findChild<QWidget*>(first)->hasFocus(), first);
    }
    // Page changes and focus moves do not mark the sheet.
    QVERIFY(!applyOf(sheet)->isEnabled());
}

enum Action { Type, Erase, ClickInto, ArrowPick, MousePick, CodeSet };

void OutlineSheetTest::editsThatMarkTheSheet_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("marks");
    // The rows differ by field as well as by action. A click into Gou1 marks, but a click into
    // Gou2 does not. A value set by code marks a text box but not a combo.
    QTest::newRow("text box typed") << "Addr1" << int(Type) << true;
    QTest::newRow("text box, a character erased") << "Name12" << int(Erase) << true;
    QTest::newRow("text box set by code") << "Post4" << int(CodeSet) << true;
    QTest::newRow("click into Gou1") << "Gou1" << int(ClickInto) << true;
    QTest::newRow("click into another text box") << "Gou2" << int(ClickInto) << false;
    QTest::newRow("typed into a combo's edit part") << "Kyu2" << int(Type) << true;
    QTest::newRow("a character erased from a combo") << "Name9" << int(Erase) << true;
    QTest::newRow("picked with the arrow key") << "Tiji1" << int(ArrowPick) << true;
    QTest::newRow("picked from the open list") << "Toku1" << int(MousePick) << true;
    QTest::newRow("combo text set by code") << "Kyu4" << int(CodeSet) << false;
    QTest::newRow("click into a combo") << "Name3" << int(ClickInto) << false;
}

void OutlineSheetTest::editsThatMarkTheSheet()
{
    QFETCH(QString, field);
    QFETCH(int, action);
    QFETCH(bool, marks);
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    tabsOf(sheet)->setCurrentIndex(forms::findField(P_GaiyouForm::fields(), field)->page);
    QWidget* w = sheet->findChild<QWidget*>(field);
    auto* combo = qobject_cast<QComboBox*>(w);
    if (combo && combo->count() < 2) // the person lists are empty without architects
        combo->addItems({QStringLiteral("一級"), QStringLiteral("二級")});
    QVERIFY(!applyOf(sheet)->isEnabled());
    switch (action) {
    case Type:
        typeInto(sheet, field, QStringLiteral("追記"));
        break;
    case Erase:
        // Typing nothing only focuses the field and puts the caret at the end, so the Backspace
        // that follows erases the last character.
        typeInto(sheet, field, QString());
        QTest::keyClick(w, Qt::Key_Backspace);
        break;
    case ClickInto:
        // For a combo, the click goes to its edit part, where the user would click.
        QTest::mouseClick(combo ? static_cast<QWidget*>(combo->lineEdit()) : w, Qt::LeftButton);
        break;
    case ArrowPick:
        w->setFocus();
        // Down on a closed editable combo moves to another entry, and the check confirms that the
        // text now shown is one of the list's entries.
        QTest::keyClick(w, Qt::Key_Down);
        QVERIFY(combo->findText(combo->currentText()) >= 0);
        break;
    case MousePick:
        combo->showPopup();
        // From the open list, Down then Return picks entry 1, the second one.
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QCOMPARE(combo->currentText(), combo->itemText(1));
        break;
    case CodeSet:
        // Sets the value through the sheet's binder, as another window would, with no key or mouse
        // input.
        sheet->binder()->setValue(field, QStringLiteral("他の窓から"));
        QCOMPARE(textOf(sheet, field), QStringLiteral("他の窓から"));
        break;
    }
    QCOMPARE(applyOf(sheet)->isEnabled(), marks);
}

void OutlineSheetTest::focusColoursOnTextBoxesOnly()
{
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    auto* name1 = sheet->findChild<QLineEdit*>("Name1");
    auto* kyu1 = sheet->findChild<QComboBox*>("Kyu1");
    // The combo's colour before it has focus, to show that getting focus does not change it.
    const QColor comboBase = kyu1->lineEdit()->palette().color(QPalette::Base);
    name1->setFocus();
    // A focused text box shows white text on black.
    QCOMPARE(name1->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(name1->palette().color(QPalette::Text), QColor(Qt::white));
    // Enter moves on along the chain, from Name1 to Kyu1.
    QTest::keyClick(name1, Qt::Key_Return); // on to Kyu1
    QVERIFY(kyu1->hasFocus());
    // Leaving a text box restores white base and black text.
    QCOMPARE(name1->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(name1->palette().color(QPalette::Text), QColor(Qt::black));
    // A combo never takes the focus colours.
    QVERIFY(!FocusColors::showsFocused(kyu1));
    QCOMPARE(kyu1->lineEdit()->palette().color(QPalette::Base), comboBase);
    // leaving by a change of page restores the colours too
    auto* tel1 = sheet->findChild<QLineEdit*>("Tel1");
    tel1->setFocus();
    QVERIFY(FocusColors::showsFocused(tel1));
    // Choosing page 2 moves the focus to Name12, and the colours follow the focus.
    chooseTab(sheet, 2);
    QVERIFY(!FocusColors::showsFocused(tel1));
    QVERIFY(FocusColors::showsFocused(sheet->findChild<QLineEdit*>("Name12")));
}

void OutlineSheetTest::enterFollowsTheChains()
{
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    // Each field's successor: the next field of its page; the last of a page keeps the focus.
    const QList<QPair<const char*, const char*>> chains{
        {"Name2", "Kyu2"},   {"Kyu2", "Tiji2"},   {"Tiji2", "Gou2"},   {"Gou2", "Name1"},
        {"Name1", "Kyu1"},   {"Kyu1", "Tiji1"},   {"Tiji1", "Gou1"},   {"Gou1", "Post1"},
        {"Post1", "Addr1"},  {"Addr1", "Tel1"},   {"Tel1", "Fax1"},    {"Fax1", "Name3"},
        {"Name3", "Kyu3"},   {"Kyu3", "Tiji3"},   {"Tiji3", "Gou3"},   {"Gou3", "Post4"},
        {"Post4", "Addr4"},  {"Addr4", "Name4"},  {"Name4", "Tel2"},   {"Tel2", "Kyu4"},
        {"Kyu4", "Tiji4"},   {"Tiji4", "Gou4"},   {"Gou4", "Post3"},   {"Post3", "Addr3"},
        {"Addr3", "Addr3"},
        {"Name5", "Kyu5"},   {"Kyu5", "Tiji5"},   {"Tiji5", "Gou5"},   {"Gou5", "Name6"},
        {"Name6", "Kyu6"},   {"Kyu6", "Tiji6"},   {"Tiji6", "Gou6"},   {"Gou6", "Post5"},
        {"Post5", "Addr5"},  {"Addr5", "Tel3"},   {"Tel3", "Name9"},   {"Name9", "Name10"},
        {"Name10", "Kyoka1"}, {"Kyoka1", "Toku1"}, {"Toku1", "Gou7"},  {"Gou7", "Post8"},
        {"Post8", "Addr8"},  {"Addr8", "Tel6"},   {"Tel6", "Name11"},  {"Name11", "Name11"},
        {"Name12", "Name13"}, {"Name13", "Post9"}, {"Post9", "Addr9"}, {"Addr9", "Tel7"},
        {"Tel7", "Date1"},   {"Date1", "Iken"},   {"Iken", "Bikou"},   {"Bikou", "Bikou"},
    };
    // One entry per party field.
    QCOMPARE(chains.size(), 53);
    for (const auto& [from, to] : chains) {
        // The page must be current for the field to take focus.
        tabsOf(sheet)->setCurrentIndex(forms::findField(P_GaiyouForm::fields(), from)->page);
        QWidget* w = sheet->findChild<QWidget*>(from);
        w->setFocus();
        // The key goes to whatever holds focus, which for a combo is its unnamed inner line edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* now = QApplication::focusWidget();
        // Walks up from the unnamed edit part to the named combo.
        while (now && now->objectName().isEmpty()) // a combo's edit part
            now = now->parentWidget();
        QVERIFY2(now && now->objectName() == to,
                 qPrintable(QStringLiteral("%1 -> %2").arg(from, now ? now->objectName() : "none")));
        // Skipped for the last fields of a page, where the focus stays put. After a move, the
        // caret is at the end with nothing selected.
        if (auto* edit = qobject_cast<QLineEdit*>(now); edit && QString(from) != to) {
            // the caret at the end of the text, nothing selected
            QCOMPARE(edit->cursorPosition(), edit->text().size());
            QVERIFY(!edit->hasSelectedText());
        }
    }
    // Enter never reaches a field as a character, every other key does
    for (const Column& c : partyColumns())
        QCOMPARE(textOf(sheet, c.name), storedText(c));
    QVERIFY(!applyOf(sheet)->isEnabled());
    // An ordinary key still types into a last field, where Enter did nothing.
    typeInto(sheet, "Bikou", "x");
    QCOMPARE(textOf(sheet, "Bikou"), QStringLiteral("Bikouの値x"));
}

void OutlineSheetTest::savesIntoTheProjectItWasOpenedFor()
{
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    // the main window shows another project meanwhile
    QCOMPARE(LoadProjectRecord(o.app.ctx().project, o.b), 0);
    typeInto(sheet, "Name2", QStringLiteral("様"));
    typeInto(sheet, "Iken", QStringLiteral("特になし"));
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    // The save goes into project a's row, the project the sheet was opened for, not the one the
    // context now holds.
    QCOMPARE(o.row(o.a)->text("Name2"), QStringLiteral("Name2の値様"));
    QCOMPARE(o.row(o.a)->text("Iken"), QStringLiteral("Ikenの値特になし"));
    const db::Row other = *o.row(o.b);
    for (const Column& c : partyColumns())
        QCOMPARE(other.text(c.name), QString());
    // The sheet does not write into the in-memory record the context holds, which is b's.
    QCOMPARE(o.app.ctx().project.record.GaiyouRecord.text("Name2"), QString());
}

void OutlineSheetTest::saveThatCannotWrite_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("told");
    // cause chooses the failure; told is the start of the message expected for it.
    QTest::newRow("read-only") << "read-only" << QStringLiteral("登録できませんでした。");
    QTest::newRow("locked by another program")
        << "locked" << QStringLiteral("登録できませんでした。\n他のプログラムが使用中です。");
    QTest::newRow("no row for the project") << "no row" << QStringLiteral("物件が見つかりません。");
}

void OutlineSheetTest::saveThatCannotWrite()
{
    QFETCH(QString, cause);
    QFETCH(QString, told);
    Office o;
    db::Database kakunin("kakunin");
    // Removes project a's GAIYOU row before the sheet opens.
    if (cause == "no row")
        kakunin.exec("DELETE FROM GAIYOU WHERE B_ID = ?", {o.a});
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    if (cause == "no row") { // the sheet opens empty
        for (const Column& c : partyColumns())
            QCOMPARE(textOf(sheet, c.name), QString());
    }
    typeInto(sheet, "Name2", QStringLiteral("田中"));
    typeInto(sheet, "Fax1", "-0");

    std::optional<WriteLockHolder> other;
    if (cause == "read-only") {
        kakunin.exec("PRAGMA query_only = 1");
    } else if (cause == "locked") {
        // The second number is how long, in milliseconds, the other holder keeps the write lock.
        other.emplace(kakunin.path(), 60000); // longer than the save waits
        QVERIFY(other->held());
    }
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    // One message for the failed save.
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY2(Prompt::last().text.startsWith(told), qPrintable(Prompt::last().text));
    // The sheet stays marked after a failure, so the user can apply again.
    QVERIFY(applyOf(sheet)->isEnabled());
    // The fields keep what was typed. With no row, they started empty, so only the typed text is
    // shown.
    QCOMPARE(textOf(sheet, "Name2"), cause == "no row" ? QStringLiteral("田中") : QStringLiteral("Name2の値田中"));
    if (cause != "no row") {
        QCOMPARE(o.row(o.a)->text("Name2"), QStringLiteral("Name2の値")); // nothing written
        QCOMPARE(o.row(o.a)->text("Fax1"), QStringLiteral("Fax1の値"));
    }
    if (cause == "read-only")
        kakunin.exec("PRAGMA query_only = 0");
    // Releases the other program's lock, if any, so the retry below can write.
    other.reset();
    if (cause != "no row") { // once the file can be written, 適用 writes the edits
        QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
        // Still one message in total: the retry succeeds without asking anything.
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(!applyOf(sheet)->isEnabled());
        QCOMPARE(o.row(o.a)->text("Name2"), QStringLiteral("Name2の値田中"));
        QCOMPARE(o.row(o.a)->text("Fax1"), QStringLiteral("Fax1の値-0"));
    }
}

// Another program writes the database for a moment: 適用 waits for it and saves.
void OutlineSheetTest::saveWaitsForAnotherProgramsWrite()
{
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    typeInto(sheet, "Name2", QStringLiteral("田中"));
    // Holds the write lock for 1000 ms, which is expected to be shorter than the save waits.
    WriteLockHolder other(db::Database("kakunin").path(), 1000);
    QVERIFY(other.held());
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QVERIFY(other.lettingGo());
    // The save waited for the lock instead of reporting a failure.
    QCOMPARE(Prompt::asked().size(), 0);
    QVERIFY(!applyOf(sheet)->isEnabled());
    QCOMPARE(o.row(o.a)->text("Name2"), QStringLiteral("Name2の値田中"));
}

void OutlineSheetTest::loadThatFailsKeepsTheRowSafe_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("table missing") << false;
    QTest::newRow("held by another program") << true;
}

void OutlineSheetTest::loadThatFailsKeepsTheRowSafe()
{
    QFETCH(bool, held);
    Office o;
    std::optional<WriteLockHolder> other;
    if (held) {
        // Holds the database exclusively for 600000 ms, so even reading the row fails while the
        // sheet opens.
        other.emplace(db::Database("kakunin").path(), 600000, WriteLockHolder::Hold::Exclusive);
        QVERIFY(other->held());
    } else {
        // Renaming the table makes the sheet's read fail because GAIYOU is missing.
        db::Database("kakunin").exec("ALTER TABLE GAIYOU RENAME TO GAIYOU_OLD");
    }
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    // One message for the failed load, asked while the sheet opens.
    QCOMPARE(Prompt::asked().size(), 1);
    if (held) // told as a save tells it
        QCOMPARE(Prompt::last().text, QStringLiteral("データを読み込めませんでした。\n他のプログラムが使用中です。"));
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("データを読み込めませんでした。")));
    // the project the main window shows stays whole
    QCOMPARE(o.app.ctx().project.CurrentProjectKey.B_ID, o.a);
    QCOMPARE(o.app.ctx().project.record.GaiyouRecord.text("Name2"), QStringLiteral("Name2の値"));
    // nothing can be typed over fields that hold nothing of the row
    QVERIFY(!sheet->findChild<QWidget*>("Name2")->isEnabled());
    QVERIFY(!applyOf(sheet)->isEnabled());
    // With nothing marked, OK closes the sheet without a second question.
    QTest::mouseClick(sheet->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    QVERIFY(isClosed(sheet));
    QCOMPARE(Prompt::asked().size(), 1);
}

void OutlineSheetTest::pastedLineBreaksAreNotStored()
{
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    // Both fields are text boxes, and each gets the multi-line clipboard pasted over its text.
    for (const char* name : {"Name1", "Gou2"})
        pasteOver(sheet->findChild<QWidget*>(name), MultiLineClip);
    // 適用 is clicked while the last field still has focus, with no focus change in between.
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton); // at once
    // Both columns are expected to hold the same one-line text, with no line break stored.
    QCOMPARE(o.row(o.a)->text("Name1"), QStringLiteral("一行目"));
    QCOMPARE(o.row(o.a)->text("Gou2"), QStringLiteral("一行目"));
}

// Creates the application and runs every private slot of the class in order, with each _data slot
// feeding its test.
QTEST_MAIN(OutlineSheetTest)
#include "tst_outlinesheet.moc"
