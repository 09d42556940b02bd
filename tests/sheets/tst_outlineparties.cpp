// The outline sheet's parties taken from the architect master: the person and class lists,
// a pick copying the person's data, the designer copied to the supervisor and the agent,
// and the postcode and address lookups of the six address pairs.
#include "sheets/projectrowsheet.h"
#include "support/postcodefixture.h"

#include "address/postcode.h"
#include "forms/recordbinder.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "sheets/outline/p_gaiyouform.h"

#include <QAbstractItemView>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using Copies = QMap<QString, QStringList>; // field <- Architect column(s), run together

using rowsheet::textOf;

namespace {

// Every outline column that the party tests check. Each one is seeded with its own text, and after
// an action the tests compare all of them, so a field that is copied, cleared or left alone by
// mistake fails by name.
const QStringList partyColumns{
    "Name2", "Kyu2",  "Tiji2",  "Gou2",   "Name1",  "Kyu1",  "Tiji1", "Gou1",  "Post1", "Addr1",
    "Tel1",  "Fax1",  "Name3",  "Kyu3",   "Tiji3",  "Gou3",  "Post4", "Addr4", "Name4", "Tel2",
    "Kyu4",  "Tiji4", "Gou4",   "Post3",  "Addr3",  "Name5", "Kyu5",  "Tiji5", "Gou5",  "Name6",
    "Kyu6",  "Tiji6", "Gou6",   "Post5",  "Addr5",  "Tel3",  "Name9", "Name10", "Kyoka1", "Toku1",
    "Gou7",  "Post8", "Addr8",  "Tel6",   "Name11", "Name12", "Name13", "Post9", "Addr9", "Tel7",
    "Date1", "Iken",  "Bikou"};

// Gives the text seeded into a column, for example "Gou2" gives "Gou2の値". Because the texts differ
// per column, an expected value shows which field a copy came from.
QString storedText(const QString& column)
{
    return column + QStringLiteral("の値");
}

// The Architect columns given per-person texts. U_NAME is left out because names come from people.
const QStringList architectTexts{"U_POST1", "U_ADDR1", "U_ADDR2", "U_ADDR3", "U_CLASS1",
                                 "U_CLASS2", "U_CLASS3", "U_TEL", "U_FAX", "U_E_MAIL", "U_URL",
                                 "C_NAME", "C_POST1", "C_ADDR1", "C_ADDR2", "C_ADDR3", "C_CLASS1",
                                 "C_CLASS2", "C_CLASS3", "C_TEL", "C_FAX", "C_E_MAIL", "C_URL"};

// What the architect with this ID holds in a column.
QString personText(qint64 id, const QString& column)
{
    // For example ("C_TEL", 4) gives "C_TEL-4". A copied value therefore names both the column it
    // was read from and the architect it belongs to.
    return QStringLiteral("%1-%2").arg(column).arg(id);
}

// Architects (in ID order): 1 only 建築士; 2 every role; 3 and 4 the same name, designer and
// supervisor; 5 only supervisor; 6 no role.
struct Person {
    const char* name;
    QList<const char*> flags;
};
// The tests read this list back as people.at(id - 1), so they rely on the master handing out IDs 1
// to 6 in this order.
const QList<Person> people{
    {"建築一郎", {"A_FLG"}},
    {"多役次郎", {"A_FLG", "S_FLG", "K_FLG", "D_FLG", "M_FLG"}},
    {"同名三郎", {"S_FLG", "K_FLG"}},
    {"同名三郎", {"S_FLG", "K_FLG"}},
    {"監理五郎", {"K_FLG"}},
    {"無役六郎", {}},
};

// A project whose outline row holds a text in every party column, and the architects.
struct Office {
    TestApp app;
    qint64 a = 0;
    Office()
    {
        // The outline row is written only after the project exists, and the project record is
        // loaded only after that write.
        a = fixture::addProject(1, QStringLiteral("山田邸新築工事"), QStringLiteral("山田邸"));
        QVariantMap values;
        for (const QString& c : partyColumns)
            values.insert(c, storedText(c));
        db::Database("kakunin").update("GAIYOU", a, values);
        LoadProjectRecord(app.ctx().project, a);
        db::Database master("masterdata");
        for (const Person& p : people) {
            QVariantMap row{{"U_NAME", QString::fromUtf8(p.name)}};
            for (const char* flag : p.flags)
                row.insert(flag, 1);
            // The insert comes first because the per-person texts embed the new ID, which is only
            // known once the row exists.
            const qint64 id = master.insert("Architect", row);
            QVariantMap texts;
            for (const QString& c : architectTexts)
                texts.insert(c, personText(id, c));
            master.update("Architect", id, texts);
        }
    }
};

QPointer<P_GaiyouForm> openSheet(AppContext& ctx)
{
    return rowsheet::open<P_GaiyouForm>(ctx);
}

// The tests read the enabled state of EditBtn as whether the sheet holds edits still to be
// applied.
bool applyEnabled(QWidget* sheet)
{
    return sheet->findChild<QPushButton*>("EditBtn")->isEnabled();
}

// Turns SSTab1 to the page that fields() lists for the field. A widget on a hidden tab page cannot
// take focus or clicks, so this must happen before either.
void showPageOf(QWidget* sheet, const QString& field)
{
    sheet->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(
        forms::findField(P_GaiyouForm::fields(), field)->page);
}

// Lists the combo's items in model order. The edit text is not included, so a current text that is
// not an entry does not show up here.
QStringList entriesOf(QComboBox* combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

// The user opens the list and chooses entry index (mouse), or steps onto it with the arrow
// keys from an empty combo.
void pick(QWidget* sheet, const QString& comboName, int index, bool byArrow)
{
    showPageOf(sheet, comboName);
    auto* combo = sheet->findChild<QComboBox*>(comboName);
    // From an empty combo the first Down lands on entry 0, so index + 1 presses reach the entry.
    // For example, index 1 takes two presses.
    if (byArrow) {
        combo->setFocus();
        for (int i = 0; i <= index; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        return;
    }
    // The mouse path opens the popup, moves the view's current index and commits with Return, just
    // as a click on the item would.
    combo->showPopup();
    combo->view()->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
}

using postfixture::Picker;

// Rows in table order: O_PST, P_PST, P_ADR1, P_ADR2, P_ADR3.
void loadPostcodes()
{
    // The rows for 6040000 and 5340000 give a municipality with no town. addressToPostcode expects
    // them never to appear among the choices.
    const QList<QStringList> rows{
        {"100", "1000001", "東京都", "千代田区", "千代田"},
        {"604", "6040000", "京都府", "京都市中京区", "以下に掲載がない場合"},
        {"604", "6040001", "京都府", "京都市中京区", "道場町"},
        {"604", "6048001", "京都府", "京都市中京区", "上大阪町"},
        {"534", "5340021", "大阪府", "大阪市都島区", "都島本通"},
        {"534", "5340000", "大阪府", "大阪市都島区", "以下に掲載がない場合"},
    };
    postfixture::insertRows(rows);
}

// Select all and Delete clear the seeded text, so the box ends up holding exactly the typed text,
// entered through key events.
void setBox(QWidget* sheet, const QString& name, const QString& text)
{
    showPageOf(sheet, name);
    auto* box = sheet->findChild<QLineEdit*>(name);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

} // namespace

// Each slot builds its own Office, so every test starts from a freshly seeded project and master.
class OutlinePartiesTest : public QObject {
    Q_OBJECT
private slots:
    void personListsFollowTheRoles();
    void classListsComeFromTheirTables();
    void pickCopiesThePerson_data();
    void pickCopiesThePerson();
    void pickOfAPersonGoneCopiesNothing_data();
    void pickOfAPersonGoneCopiesNothing();
    void typedNameCopiesNothing();
    void nullsReadAsEmptyTexts();
    void designerCopy_data();
    void designerCopy();
    void unreadableListsAreToldOnce_data();
    void unreadableListsAreToldOnce();
    void postcodeToAddress_data();
    void postcodeToAddress();
    void enterInAPostcodeBox_data();
    void enterInAPostcodeBox();
    void addressToPostcode_data();
    void addressToPostcode();
};

void OutlinePartiesTest::personListsFollowTheRoles()
{
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    // The lists follow the flags. Name2 takes A_FLG or S_FLG, Name3 takes K_FLG, Name5 takes D_FLG
    // and Name9 takes M_FLG. Person 6, with no flag, is in none of them, and the two equal names
    // stay apart only through their IDs.
    const QMap<QString, QList<qint32>> expected{
        {"Name2", {1, 2, 3, 4}}, // 建築士 only, every role once, both equal names
        {"Name3", {2, 3, 4, 5}},
        {"Name5", {2}},
        {"Name9", {2}},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        auto* combo = sheet->findChild<QComboBox*>(it.key());
        QStringList names;
        for (qint32 id : it.value())
            names << QString::fromUtf8(people.at(id - 1).name);
        QCOMPARE(entriesOf(combo), names);
        // idsOf must line up with the entries, because the two equal names can only be told apart
        // by their position.
        QCOMPARE(sheet->idsOf(it.key()), it.value());
        // The combo shows the seeded text even though no entry matches it.
        QCOMPARE(combo->currentText(), storedText(it.key())); // the stored text, not an entry
    }
    // Opening the sheet and filling its lists must not count as an edit.
    QVERIFY(!applyEnabled(sheet));
}

void OutlinePartiesTest::classListsComeFromTheirTables()
{
    Office o;
    // An empty table leaves its combos empty, and still editable.
    db::Database("masterdata").exec("DELETE FROM Tiki2");
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    const QList<QPair<QString, QStringList>> tables{
        {"Kyu1", {"Kyu2", "Kyu3", "Kyu5", "Kyoka1"}},
        {"Kyu2", {"Kyu1", "Kyu4", "Kyu6"}},
        {"Tiki1", {"Tiji2", "Tiji3", "Tiji5", "Toku1"}},
        {"Tiki2", {"Tiji1", "Tiji4", "Tiji6"}},
    };
    for (const auto& [table, combos] : tables) {
        QStringList shipped;
        // For Tiki2, shipped stays empty, which is exactly the list expected from the emptied
        // table.
        if (table != "Tiki2")
            for (const QStringList& row : db::readShippedRows("masterdata", table, nullptr))
                shipped << row.value(0);
        // Requiring at least three shipped rows keeps the comparison from passing on two empty
        // lists.
        QVERIFY(table == "Tiki2" || shipped.size() >= 3);
        for (const QString& name : combos) {
            auto* combo = sheet->findChild<QComboBox*>(name);
            QVERIFY2(entriesOf(combo) == shipped, qPrintable(name));
            QVERIFY(combo->isEditable());
            QCOMPARE(combo->currentText(), storedText(name));
        }
    }
}

void OutlinePartiesTest::pickCopiesThePerson_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("byArrow");
    QTest::addColumn<qint64>("person");
    // field <- Architect column(s), run together
    QTest::addColumn<Copies>("copies");
    // Addresses are run together. For person 1, Addr1 expects "C_ADDR1-1C_ADDR2-1C_ADDR3-1".
    const QStringList office{"C_ADDR1", "C_ADDR2", "C_ADDR3"};
    const QStringList own{"U_ADDR1", "U_ADDR2", "U_ADDR3"};
    const QMap<QString, QStringList> designer{
        {"Name2", {"U_NAME"}},   {"Kyu2", {"U_CLASS1"}},  {"Tiji2", {"U_CLASS2"}},
        {"Gou2", {"U_CLASS3"}},  {"Name1", {"C_NAME"}},   {"Kyu1", {"C_CLASS1"}},
        {"Tiji1", {"C_CLASS2"}}, {"Gou1", {"C_CLASS3"}},  {"Post1", {"C_POST1"}},
        {"Addr1", office},       {"Tel1", {"C_TEL"}},     {"Fax1", {"C_FAX"}}};
    const QMap<QString, QStringList> supervisor{
        {"Name3", {"U_NAME"}},   {"Kyu3", {"U_CLASS1"}},  {"Tiji3", {"U_CLASS2"}},
        {"Gou3", {"U_CLASS3"}},  {"Name4", {"C_NAME"}},   {"Kyu4", {"C_CLASS1"}},
        {"Tiji4", {"C_CLASS2"}}, {"Gou4", {"C_CLASS3"}},  {"Post4", {"C_POST1"}},
        {"Addr4", office},       {"Tel2", {"C_TEL"}},     {"Post3", {"U_POST1"}},
        {"Addr3", own}};
    const QMap<QString, QStringList> agent{
        {"Name5", {"U_NAME"}},   {"Kyu5", {"U_CLASS1"}},  {"Tiji5", {"U_CLASS2"}},
        {"Gou5", {"U_CLASS3"}},  {"Name6", {"C_NAME"}},   {"Kyu6", {"C_CLASS1"}},
        {"Tiji6", {"C_CLASS2"}}, {"Gou6", {"C_CLASS3"}},  {"Post5", {"C_POST1"}},
        {"Addr5", office},       {"Tel3", {"C_TEL"}}};
    const QMap<QString, QStringList> contractor{
        {"Name9", {"U_NAME"}},    {"Kyoka1", {"U_CLASS1"}}, {"Toku1", {"U_CLASS2"}},
        {"Gou7", {"U_CLASS3"}},   {"Name10", {"C_NAME"}},   {"Post8", {"U_POST1"}},
        {"Addr8", own},           {"Tel6", {"U_TEL"}}};
    // Entries map to IDs through the lists in personListsFollowTheRoles. Name2 entry 3 is ID 4,
    // and Name3 entry 1 is ID 3, the first of the two 同名三郎.
    QTest::newRow("designer flagged only 建築士") << "Name2" << 0 << false << qint64(1) << designer;
    QTest::newRow("designer, second of two equal names") << "Name2" << 3 << false << qint64(4) << designer;
    QTest::newRow("designer by arrow keys") << "Name2" << 1 << true << qint64(2) << designer;
    QTest::newRow("supervisor, first of two equal names") << "Name3" << 1 << false << qint64(3) << supervisor;
    QTest::newRow("agent") << "Name5" << 0 << false << qint64(2) << agent;
    QTest::newRow("contractor") << "Name9" << 0 << true << qint64(2) << contractor;
}

void OutlinePartiesTest::pickCopiesThePerson()
{
    QFETCH(QString, combo);
    QFETCH(int, entry);
    QFETCH(bool, byArrow);
    QFETCH(qint64, person);
    QFETCH(Copies, copies);
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    pick(sheet, combo, entry, byArrow);
    for (const QString& field : partyColumns) {
        // Fields outside the copy map must keep their seeded text.
        QString expected = storedText(field); // Name11 and the consulted person's among them
        if (copies.contains(field)) {
            expected.clear();
            for (const QString& column : copies.value(field))
                expected += column == "U_NAME" ? QString::fromUtf8(people.at(person - 1).name)
                                               : personText(person, column);
        }
        QCOMPARE(textOf(sheet, field), expected);
    }
    // A pick counts as an edit.
    QVERIFY(applyEnabled(sheet));
    // Nothing is written before 適用.
    QCOMPARE(db::Database("kakunin").selectOne("SELECT Gou2 FROM GAIYOU WHERE B_ID = ?", {o.a})->text("Gou2"),
             storedText("Gou2"));
}

void OutlinePartiesTest::pickOfAPersonGoneCopiesNothing_data()
{
    QTest::addColumn<QString>("change");
    // ID 5 is 監理五郎, entry 3 of the Name3 list. The list was read while ID 5 still held its role.
    QTest::newRow("deleted from the master") << "DELETE FROM Architect WHERE ID = 5";
    QTest::newRow("its role cleared") << "UPDATE Architect SET K_FLG = 0 WHERE ID = 5";
}

void OutlinePartiesTest::pickOfAPersonGoneCopiesNothing()
{
    QFETCH(QString, change);
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    db::Database("masterdata").exec(change); // after the lists were read
    // The entry stays as Name3's text, but the person is looked up again at the pick. Once that
    // person is gone or no longer has the role, no other field changes.
    pick(sheet, "Name3", 3, false);
    for (const QString& field : partyColumns)
        QCOMPARE(textOf(sheet, field), field == "Name3" ? QStringLiteral("監理五郎") : storedText(field));
    QVERIFY(applyEnabled(sheet));
}

void OutlinePartiesTest::typedNameCopiesNothing()
{
    Office o;
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    auto* name3 = sheet->findChild<QComboBox*>("Name3");
    name3->setFocus();
    name3->lineEdit()->selectAll();
    QTest::keyClick(name3->lineEdit(), Qt::Key_Delete);
    // The typed text equals an entry exactly, so this checks that only a pick copies the person,
    // not a matching name.
    typeText(name3->lineEdit(), QStringLiteral("監理五郎"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QWidget* now = QApplication::focusWidget();
    // The climb goes up to the first widget with a name, because focus may sit on a child such as
    // Kyu3's line edit.
    while (now && now->objectName().isEmpty())
        now = now->parentWidget();
    // Return in Name3 moves focus on to Kyu3.
    QCOMPARE(now->objectName(), QStringLiteral("Kyu3"));
    // leaving the combo does not count as a pick either
    sheet->findChild<QLineEdit*>("Gou3")->setFocus();
    for (const QString& field : partyColumns)
        QCOMPARE(textOf(sheet, field), field == "Name3" ? QStringLiteral("監理五郎") : storedText(field));
    QCOMPARE(name3->count(), 4); // nothing typed was added to the list
}

void OutlinePartiesTest::nullsReadAsEmptyTexts()
{
    Office o;
    // A master written by an older program keeps Nulls in its text columns.
    db::Database master("masterdata");
    // The table is recreated without defaults, so every column not given in the insert stays Null.
    master.exec("DROP TABLE Architect");
    master.exec("CREATE TABLE Architect (ID INTEGER PRIMARY KEY AUTOINCREMENT, A_FLG INTEGER, S_FLG INTEGER, "
                "K_FLG INTEGER, D_FLG INTEGER, M_FLG INTEGER, U_NAME TEXT, U_POST1 TEXT, U_ADDR1 TEXT, "
                "U_ADDR2 TEXT, U_ADDR3 TEXT, U_CLASS1 TEXT, U_CLASS2 TEXT, U_CLASS3 TEXT, U_TEL TEXT, "
                "U_FAX TEXT, U_E_MAIL TEXT, U_URL TEXT, C_NAME TEXT, C_POST1 TEXT, C_ADDR1 TEXT, "
                "C_ADDR2 TEXT, C_ADDR3 TEXT, C_CLASS1 TEXT, C_CLASS2 TEXT, C_CLASS3 TEXT, C_TEL TEXT, "
                "C_FAX TEXT, C_E_MAIL TEXT, C_URL TEXT)");
    master.exec("INSERT INTO Architect (K_FLG, C_ADDR1, C_ADDR3, U_ADDR2) VALUES (1, ?, ?, ?)",
                {QStringLiteral("京都府"), QStringLiteral("道場町"), QStringLiteral("中京区")});
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    auto* name3 = sheet->findChild<QComboBox*>("Name3");
    // The only K_FLG row has a Null U_NAME. It still gives one entry, an empty one.
    QCOMPARE(entriesOf(name3), QStringList{QString()}); // an empty entry, still picked
    pick(sheet, "Name3", 0, false);
    // Null address parts count as empty text. C_ADDR1 plus a Null C_ADDR2 plus C_ADDR3 gives
    // "京都府道場町", and U_ADDR2 alone gives "中京区".
    const QMap<QString, QString> copied{{"Addr4", "京都府道場町"}, {"Addr3", "中京区"}};
    for (const char* field : {"Name3", "Kyu3", "Tiji3", "Gou3", "Name4", "Kyu4", "Tiji4", "Gou4",
                              "Post4", "Addr4", "Tel2", "Post3", "Addr3"})
        QCOMPARE(textOf(sheet, field), copied.value(field));
    QVERIFY(applyEnabled(sheet));
}

void OutlinePartiesTest::designerCopy_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("emptyDesigner");
    QTest::addColumn<QStringList>("targets");
    // targets lines up index by index with sources. For example, Post4 takes Post1 and Addr4 takes
    // Addr1.
    QTest::newRow("empty designer to the supervisor")
        << "KekkeiShaCopy" << true
        << QStringList{"Name3", "Kyu3", "Tiji3", "Gou3", "Post4", "Name4", "Addr4", "Tel2", "Kyu4", "Tiji4", "Gou4"};
    QTest::newRow("designer to the agent")
        << "KekkeiShaCopy2" << false
        << QStringList{"Name5", "Kyu5", "Tiji5", "Gou5", "Post5", "Name6", "Addr5", "Tel3", "Kyu6", "Tiji6", "Gou6"};
}

void OutlinePartiesTest::designerCopy()
{
    QFETCH(QString, button);
    QFETCH(bool, emptyDesigner);
    QFETCH(QStringList, targets);
    const QStringList sources{"Name2", "Kyu2", "Tiji2", "Gou2", "Post1", "Name1",
                              "Addr1", "Tel1",  "Kyu1",  "Tiji1", "Gou1"};
    Office o;
    // Blanking the designer in the database means the copy must carry empty texts over the
    // target's seeded ones.
    if (emptyDesigner) {
        QVariantMap empty;
        for (const QString& s : sources)
            empty.insert(s, QString());
        db::Database("kakunin").update("GAIYOU", o.a, empty);
    }
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    showPageOf(sheet, targets.first());
    QTest::mouseClick(sheet->findChild<QPushButton*>(button), Qt::LeftButton);
    // Fields that are neither targets nor blanked sources keep their seeded text.
    for (const QString& field : partyColumns) {
        const int target = targets.indexOf(field);
        QString expected = storedText(field); // Fax1, Post3 and Addr3 among them
        // An emptied designer clears both the targets and its own fields. Otherwise each target
        // takes its source's seeded text.
        if (target >= 0)
            expected = emptyDesigner ? QString() : storedText(sources.at(target));
        else if (emptyDesigner && sources.contains(field))
            expected.clear();
        QCOMPARE(textOf(sheet, field), expected);
    }
    // Applying is enabled even when the copied texts are empty.
    QVERIFY(applyEnabled(sheet)); // the text boxes that received a text
}

void OutlinePartiesTest::unreadableListsAreToldOnce_data()
{
    QTest::addColumn<bool>("fileMissing");
    QTest::newRow("masterdata.db missing") << true;
    QTest::newRow("a class table missing") << false;
}

void OutlinePartiesTest::unreadableListsAreToldOnce()
{
    QFETCH(bool, fileMissing);
    Office o;
    if (fileMissing) {
        db::Database::closeAll();
        QVERIFY(QFile::remove(o.app.path("masterdata.db")));
    } else {
        db::Database("masterdata").exec("DROP TABLE Kyu2");
    }
    // Clearing the prompt log first means only the prompts raised by opening the sheet are
    // counted.
    Prompt::reset();
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    // Several lists fail in the file-missing case, but only one message is given.
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(Prompt::last().text.startsWith(QStringLiteral("設計者・資格の一覧（masterdata.db）を読み込めませんでした。")));
    // The failure does not touch the stored texts.
    for (const QString& field : partyColumns)
        QCOMPARE(textOf(sheet, field), storedText(field));
    // the combos still take typed text, and the sheet can be applied
    auto* kyu1 = sheet->findChild<QComboBox*>("Kyu1");
    QVERIFY(kyu1->isEditable() && kyu1->isEnabled());
    kyu1->setFocus();
    typeText(kyu1->lineEdit(), QStringLiteral("級"));
    QVERIFY(applyEnabled(sheet));
}

void OutlinePartiesTest::postcodeToAddress_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("pickerRow");
    QTest::addColumn<QString>("postAfter");
    QTest::addColumn<QString>("addrAfter");
    // one row: the picker is shown all the same, the choice writes the hyphen
    QTest::newRow("designer, one row chosen") << "PostBtn1" << "Post1" << "Addr1" << "6040001" << 0
                                              << "604-0001" << "京都府京都市中京区道場町";
    QTest::newRow("supervisor's own address by its button") << "PostBtn6" << "Post3" << "Addr3" << "1000001"
                                                            << 0 << "100-0001" << "東京都千代田区千代田";
    QTest::newRow("several rows, the second chosen") << "PostBtn5" << "Post9" << "Addr9" << "604" << 1
                                                     << "604-8001" << "京都府京都市中京区上大阪町";
    // On a cancel, the typed "604" stays without a hyphen and the address keeps its seeded text.
    QTest::newRow("picker cancelled") << "PostBtn4" << "Post8" << "Addr8" << "604" << -1 << "604"
                                      << "Addr8の値";
    QTest::newRow("nothing matches") << "PostBtn2" << "Post4" << "Addr4" << "9999999" << 0 << "9999999"
                                     << "Addr4の値";
}

void OutlinePartiesTest::postcodeToAddress()
{
    QFETCH(QString, button);
    QFETCH(QString, post);
    QFETCH(QString, addr);
    QFETCH(QString, typed);
    QFETCH(int, pickerRow);
    QFETCH(QString, postAfter);
    QFETCH(QString, addrAfter);
    Office o;
    loadPostcodes();
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    setBox(sheet, post, typed);
    Picker picker;
    picker.row = pickerRow;
    auto* b = sheet->findChild<QPushButton*>(button);
    QTest::mouseClick(b, Qt::LeftButton);
    // Through the button the picker opens even for a single match. Only a postcode that matches
    // nothing skips it.
    QCOMPARE(picker.shown, typed == "9999999" ? 0 : 1);
    QCOMPARE(textOf(sheet, post), postAfter);
    QCOMPARE(textOf(sheet, addr), addrAfter);
    // Focus must return to the button once the picker closes.
    QCOMPARE(sheet->focusWidget(), b); // (the picker may leave no window active offscreen)
    // The wait cursor set around the lookup must be restored on every path, cancel and no match
    // included.
    QCOMPARE(QApplication::overrideCursor(), nullptr); // the hourglass is gone
}

void OutlinePartiesTest::enterInAPostcodeBox_data()
{
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("pickerRow");
    QTest::addColumn<int>("pickerShown");
    QTest::addColumn<QString>("addrAfter");
    QTest::addColumn<QString>("postAfter");
    // Here, unlike the button path, a single match is taken without the picker. The hyphenated
    // "604-0001" still finds its row.
    QTest::newRow("one row taken without the picker") << "Post1" << "Addr1" << "604-0001" << 0 << 0
                                                      << "京都府京都市中京区道場町" << "604-0001";
    QTest::newRow("several rows: picker") << "Post5" << "Addr5" << "604" << 0 << 1
                                          << "京都府京都市中京区道場町" << "604-0001";
    QTest::newRow("picker cancelled") << "Post8" << "Addr8" << "604" << -1 << 1 << "Addr8の値" << "604";
    QTest::newRow("nothing matches") << "Post9" << "Addr9" << "9999999" << 0 << 0 << "Addr9の値"
                                     << "9999999";
    // Enter in Post3 does no lookup at all, but focus still moves on to Addr3.
    QTest::newRow("Post3 looks nothing up") << "Post3" << "Addr3" << "6040001" << 0 << 0 << "Addr3の値"
                                            << "6040001";
}

void OutlinePartiesTest::enterInAPostcodeBox()
{
    QFETCH(QString, post);
    QFETCH(QString, addr);
    QFETCH(QString, typed);
    QFETCH(int, pickerRow);
    QFETCH(int, pickerShown);
    QFETCH(QString, addrAfter);
    QFETCH(QString, postAfter);
    Office o;
    loadPostcodes();
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    setBox(sheet, post, typed);
    Picker picker;
    picker.row = pickerRow;
    // Return goes straight to the postcode box, not through the focus widget.
    QTest::keyClick(sheet->findChild<QLineEdit*>(post), Qt::Key_Return);
    QCOMPARE(picker.shown, pickerShown);
    QCOMPARE(textOf(sheet, post), postAfter);
    QCOMPARE(textOf(sheet, addr), addrAfter);
    auto* box = sheet->findChild<QLineEdit*>(addr);
    // Every case ends with focus in the address box, the caret at its end and nothing selected, so
    // typing carries on after the text.
    QCOMPARE(sheet->focusWidget(), box);
    QCOMPARE(box->cursorPosition(), box->text().size());
    QVERIFY(!box->hasSelectedText());
}

void OutlinePartiesTest::addressToPostcode_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("postAfter");
    QTest::addColumn<QString>("addrAfter");
    // Matching is by prefix, so the trailing house number "12-3" does not stop 道場町 from being
    // found. A choice replaces the address with the stored one.
    QTest::newRow("京都府, house number dropped")
        << "AdrBtn1" << "Post1" << "Addr1" << "京都府京都市中京区道場町12-3"
        << QStringList{"6040001 京都府京都市中京区道場町"} << "604-0001" << "京都府京都市中京区道場町";
    // The 都 inside 大阪市都島区 must not be taken as the end of a prefecture name.
    QTest::newRow("都 inside the city name")
        << "AdrBtn6" << "Post3" << "Addr3" << "大阪府大阪市都島区都島本通1丁目"
        << QStringList{"5340021 大阪府大阪市都島区都島本通"} << "534-0021" << "大阪府大阪市都島区都島本通";
    // An address that stops at its municipality lists every town in it, but not the rows that have
    // no town.
    QTest::newRow("ends at its municipality: every town of it")
        << "AdrBtn3" << "Post5" << "Addr5" << "京都府京都市中京区"
        << QStringList{"6040001 京都府京都市中京区道場町", "6048001 京都府京都市中京区上大阪町"}
        << "604-0001" << "京都府京都市中京区道場町";
    QTest::newRow("nothing matches") << "AdrBtn4" << "Post8" << "Addr8" << "京都府京都市北区紫野"
                                     << QStringList{} << "Post8の値" << "京都府京都市北区紫野";
    // The quote and % must match only themselves. Here they find nothing, and no message follows.
    QTest::newRow("quote and % are plain text") << "AdrBtn5" << "Post9" << "Addr9" << "京都府京都市中%'区"
                                                << QStringList{} << "Post9の値" << "京都府京都市中%'区";
    // An empty address box gives no lookup and no picker.
    QTest::newRow("empty address box") << "AdrBtn2" << "Post4" << "Addr4" << "" << QStringList{}
                                       << "Post4の値" << "";
}

void OutlinePartiesTest::addressToPostcode()
{
    QFETCH(QString, button);
    QFETCH(QString, post);
    QFETCH(QString, addr);
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    QFETCH(QString, postAfter);
    QFETCH(QString, addrAfter);
    Office o;
    loadPostcodes();
    QPointer<P_GaiyouForm> sheet = openSheet(o.app.ctx());
    setBox(sheet, addr, typed);
    // Clearing the prompt log right before the click ties the closing check to this lookup alone.
    Prompt::reset();
    Picker picker;
    picker.row = 0;
    QTest::mouseClick(sheet->findChild<QPushButton*>(button), Qt::LeftButton);
    // The picker shows only when something matches. When it does, the exact lines offered,
    // postcode first, are compared.
    QCOMPARE(picker.shown, lines.isEmpty() ? 0 : 1);
    QCOMPARE(picker.lines, lines);
    if (picker.shown)
        QCOMPARE(picker.title, QStringLiteral("住所選択"));
    QCOMPARE(textOf(sheet, post), postAfter);
    QCOMPARE(textOf(sheet, addr), addrAfter);
    // No message is given on any path, including no match.
    QVERIFY(Prompt::asked().isEmpty());
}

QTEST_MAIN(OutlinePartiesTest)
#include "tst_outlineparties.moc"
