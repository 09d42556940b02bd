// The masters' fields at work: the change rule, the partner's prefecture pick, the Enter
// orders, the postcode and address lookups on a small POST_DB fixture, phone to fax, and the
// mail and web buttons.
#include "masters/masterfixture.h"

#include "platform/errorlog.h"
#include "mail/writeform.h"
#include "platform/browser.h"
#include "platform/prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>

using namespace fixture;

// Lets fixture::Master serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(fixture::Master)

namespace {

// POST_DB rows in table order: P_PST, P_ADR1, P_ADR2, P_ADR3 (A_ADR is the three run
// together, a placeholder's town left out).
const QList<QStringList> postRows = {
    {"1830000", "東京都", "府中市", "以下に掲載がない場合"},
    {"1830023", "東京都", "府中市", "宮町"},
    {"1830099", "東京都", "府中市", ""},
    {"1920066", "東京都", "八王子市", "本町"},
    {"1920067", "東京都", "八王子市", "元本郷町"},
    {"1940013", "東京都", "町田市", "原町田"},
    {"1940021", "東京都", "町田市", "中町"},
    {"1940099", "東京都", "町田市", "原町"},
    {"0600001", "北海道", "札幌市中央区", "北一条西"},
    {"0600042", "北海道", "札幌市中央区", "大通西"},
    {"5300001", "大阪府", "大阪市北区", "梅田"},
    {"5300002", "大阪府", "大阪市北区", "曽根崎新地"},
};

// Fills POST_DB from postRows in one transaction. O_PST is the postcode's first three digits, and
// A_ADR joins prefecture, city and town, except that a town containing 以下に掲載 is left out. For
// example, 1830000 gives A_ADR 東京都府中市 while P_ADR3 keeps the placeholder text.
void loadPostRows()
{
    db::Database postdb("postdb");
    postdb.transaction([&] {
        for (const QStringList& r : postRows) {
            const QString town = r[3].contains(QStringLiteral("以下に掲載")) ? QString() : r[3];
            postdb.insert("POST_DB", {{"O_PST", r[0].left(3)},
                                      {"P_PST", r[0]},
                                      {"P_ADR1", r[1]},
                                      {"P_ADR2", r[2]},
                                      {"P_ADR3", r[3]},
                                      {"A_ADR", r[1] + r[2] + town}});
        }
    });
}

// The picker "住所選択": what it offered, and the line chosen (-1: cancel).
struct Picker {
    // The picker row to choose; -1, or any row past the list's end, presses CancelBtn instead.
    int choose = -1;
    // Counts every modal dialog raised while this Picker is installed.
    int shown = 0;
    // The List1 lines of the last dialog shown; cleared each time, so only that dialog's lines
    // remain.
    QStringList lines;
    Picker()
    {
        // Runs for each modal dialog. It reads List1 and then presses ChoiceBtn or CancelBtn,
        // which ends the modal loop so the code under test carries on.
        WindowRegistry::setModalHook([this](QDialog* d) {
            ++shown;
            auto* list = d->findChild<QListWidget*>("List1");
            lines.clear();
            for (int i = 0; i < list->count(); ++i)
                lines << list->item(i)->text();
            if (choose >= 0 && choose < list->count()) {
                list->setCurrentRow(choose);
                QTest::mouseClick(d->findChild<QPushButton*>("ChoiceBtn"), Qt::LeftButton);
            } else {
                QTest::mouseClick(d->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
            }
        });
    }
    // Installs an empty hook again, so later dialogs in other tests are not answered by this
    // object.
    ~Picker() { WindowRegistry::setModalHook({}); }
};

struct Office {
    TestApp app;
    qint64 architect = 0, partner = 0;
    Office()
    {
        loadPostRows();
        architect = addEntry(Master::Architect, QStringLiteral("山田太郎"),
                             {{"A_FLG", 1}, {"U_ADDR1", QStringLiteral("東京都")}, {"C_NAME", QStringLiteral("山田設計")}});
        addEntry(Master::Architect, QStringLiteral("佐藤花子"), {{"S_FLG", 1}});
        partner = addEntry(Master::Partner, QStringLiteral("東電設備"),
                           {{"E_FLG", 1}, {"Adr_ID", 13}, {"Addr1", QStringLiteral("東京都")},
                            {"Addr3", QStringLiteral("３階")}});
        addEntry(Master::Partner, QStringLiteral("水道工業"), {{"K_FLG", 1}});
    }
};

QComboBox* combo(QWidget* w, const QString& name) { return w->findChild<QComboBox*>(name); }

// The field that has the window's focus (also while a closed picker left no window active).
QString focused(QWidget* window)
{
    QWidget* f = window->focusWidget();
    // a combo's edit part stands for the combo
    if (f && qobject_cast<QComboBox*>(f->parentWidget()))
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

// Returns the visible top-level WriteForm, the mail compose window, or null when none is shown.
QWidget* composeWindow()
{
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == "WriteForm" && t->isVisible())
            return t;
    return nullptr;
}

void pressEnter(QWidget* w)
{
    // Focusing first sends the key through the widget's focus handling, as a user's Enter would
    // be.
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
}

// Shared data rows, so a test runs once per master.
void addMasters()
{
    QTest::addColumn<Master>("master");
    QTest::newRow("architect") << Master::Architect;
    QTest::newRow("partner") << Master::Partner;
}

} // namespace

class MasterFieldsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so Prompt::asked() counts only that row's
    // prompts.
    void init() { Prompt::reset(); }

    void everyEditEnablesApply_data() { addMasters(); }
    void everyEditEnablesApply();
    void prefecturePickSetsTheId();
    void pastedLineBreaksAreNotStored();

    void enterOrder_data();
    void enterOrder();
    void lastOfficeFieldLeadsToApplyOnlyWhenEnabled();

    void postcodeToAddress_data();
    void postcodeToAddress();
    void addressToPostcodePartner_data();
    void addressToPostcodePartner();
    void addressToPostcodeArchitect();
    void unreadablePostcodeTableKeepsTheFields();

    void phoneToFax_data();
    void phoneToFax();
    void mailButtonOpensCompose();
    void webButton_data();
    void webButton();
};

// ---------------------------------------------------------------------------------------
// Change rule and prefecture pick

void MasterFieldsTest::everyEditEnablesApply()
{
    QFETCH(Master, master);
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), master);
    QPushButton* apply = button(w, "UpDateBtn");
    QAction* pUpdate = w->findChild<QMenu*>("pMenu")->findChild<QAction*>("pUpdate");
    for (const forms::Field& f : w->binder()->table()) {
        const QString name = f.objectName();
        QWidget* control = w->binder()->widget(name);
        // Checked before each edit, so this also proves that the reset at the end of the previous
        // pass disabled both again.
        QVERIFY2(!apply->isEnabled() && !pUpdate->isEnabled(), qPrintable(name));
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            QTest::mouseClick(box, Qt::LeftButton);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down); // a pick with the keyboard
        } else {
            control->setFocus();
            typeText(control, "x");
        }
        QVERIFY2(apply->isEnabled() && pUpdate->isEnabled(), qPrintable(name));
        // showing another entry (edits dropped) disables them again
        Prompt::queueAnswer(msg::No);
        clickLine(w, 2);
        clickLine(w, 1);
    }
}

// Typing a prefecture name changes the stored Addr1 but keeps Adr_ID at 13; only a pick from the
// list sets the ID.
void MasterFieldsTest::prefecturePickSetsTheId()
{
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), Master::Partner);
    QComboBox* pref = combo(w, "Addr1Text");
    // typing 大阪府 keeps the entry's ID, also once the box is left
    pref->setFocus();
    pref->lineEdit()->clear();
    typeText(pref->lineEdit(), QStringLiteral("大阪府"));
    QTest::mouseClick(w->findChild<QLineEdit*>("Addr2Text"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w->findChild<QLineEdit*>("Addr2Text"));
    QCOMPARE(static_cast<M_ConnectCorpForm*>(w.data())->prefectureId(), 13);
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    QCOMPARE(stored(Master::Partner, o.partner).num("Adr_ID"), 13);
    QCOMPARE(stored(Master::Partner, o.partner).text("Addr1"), QStringLiteral("大阪府"));

    // a pick from the list sets it: from 京都府 one line down
    {
        // Blocking signals keeps the move to 京都府 from counting as a pick, so only the Down key
        // below can set the ID.
        const QSignalBlocker quiet(pref);
        pref->setCurrentIndex(pref->findText(QStringLiteral("京都府")));
    }
    pref->setFocus();
    QTest::keyClick(pref, Qt::Key_Down);
    QCOMPARE(pref->currentText(), QStringLiteral("大阪府"));
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
    // Down from 京都府 lands on 大阪府, stored as Adr_ID 27. The ID follows the list pick, not the text
    // typed earlier.
    QCOMPARE(stored(Master::Partner, o.partner).num("Adr_ID"), 27);
}

// ---------------------------------------------------------------------------------------
// Enter

void MasterFieldsTest::enterOrder_data()
{
    // Each row lists the fields in the order Enter must visit them. Enter is pressed in each field
    // but the last, and the focus must land on the next one.
    QTest::addColumn<Master>("master");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("partner") << Master::Partner
                             << QStringList{"CorpName", "CorpFurigana", "POST", "Addr2Text", "Addr3Text",
                                            "TelText", "FaxText", "TantouText", "Busho", "Katagaki",
                                            "MailText", "UrlText", "Bikou"};
    // The partner's main row skips from POST to Addr2Text, so Enter in the prefecture combo is
    // checked on its own.
    QTest::newRow("partner, prefecture") << Master::Partner << QStringList{"Addr1Text", "Addr2Text"};
    QTest::newRow("architect") << Master::Architect
                               << QStringList{"ArchName", "Post1", "Addr2Text", "Addr3Text", "Class1", "Class2",
                                              "ClassText", "TelText", "FaxText", "MailText", "UrlText",
                                              "OficceText", "Post2", "Addr2Text2", "Addr3Text2", "Class12",
                                              "Class22", "ClassText2", "TelText2", "FaxText2", "MailText2",
                                              "UrlText2"};
    QTest::newRow("architect, prefectures") << Master::Architect
                                            << QStringList{"Addr1Text", "Addr2Text"};
    QTest::newRow("architect, office prefecture") << Master::Architect
                                                  << QStringList{"Addr1Text2", "Addr2Text2"};
}

void MasterFieldsTest::enterOrder()
{
    QFETCH(Master, master);
    QFETCH(QStringList, order);
    Office o;
    Picker picker;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), master);
    // Stops one short of the end, since order[i + 1] is the field expected after Enter in
    // order[i].
    for (int i = 0; i + 1 < order.size(); ++i) {
        pressEnter(w->binder()->widget(order[i]));
        QCOMPARE(focused(w), order[i + 1]);
    }
    // the empty postcode boxes only moved the focus
    QCOMPARE(picker.shown, 0);
    // the memo takes Enter as a new line
    if (order.last() == "Bikou") {
        auto* bikou = w->findChild<QPlainTextEdit*>("Bikou");
        QTest::keyClick(bikou, Qt::Key_Return);
        QCOMPARE(focused(w), QStringLiteral("Bikou"));
        QCOMPARE(bikou->toPlainText(), QStringLiteral("\n"));
    }
}

// With nothing changed, Enter in UrlText2 leaves the focus there. After typing, the apply button
// is enabled and Enter moves to UpDateBtn.
void MasterFieldsTest::lastOfficeFieldLeadsToApplyOnlyWhenEnabled()
{
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), Master::Architect);
    pressEnter(edit(w, "UrlText2"));
    QCOMPARE(focused(w), QStringLiteral("UrlText2"));
    typeText(edit(w, "UrlText2"), "a");
    QTest::keyClick(edit(w, "UrlText2"), Qt::Key_Return);
    QCOMPARE(focused(w), QStringLiteral("UpDateBtn"));
}

// ---------------------------------------------------------------------------------------
// Postcode to address

void MasterFieldsTest::postcodeToAddress_data()
{
    QTest::addColumn<Master>("master");
    QTest::addColumn<QStringList>("group"); // post, pref, line 2, button
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("choose");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("after"); // post, pref, line 2 ("" for the pref: as before)
    QTest::addColumn<QString>("focusAfter");
    const QStringList partner{"POST", "Addr1Text", "Addr2Text", "AdrBtn"};
    const QStringList own{"Post1", "Addr1Text", "Addr2Text", "AdrBtn"};
    const QStringList office{"Post2", "Addr1Text2", "Addr2Text2", "AdrBtn2"};
    const QString before = QStringLiteral("番地まで");
    // Enter with a single match fills the fields without a picker and leaves the postcode as
    // typed.
    QTest::newRow("partner, Enter, one row: taken, box as typed")
        << Master::Partner << partner << false << "1830023" << -1 << 0
        << QStringList{"1830023", "東京都", "府中市宮町"} << "Addr2Text";
    // The button shows the picker even for one match, and it rewrites the postcode with a hyphen
    // after the third digit: 1830023 becomes 183-0023.
    QTest::newRow("partner, button, one row: picker, box rewritten")
        << Master::Partner << partner << true << "1830023" << 0 << 1
        << QStringList{"183-0023", "東京都", "府中市宮町"} << "Addr2Text";
    QTest::newRow("partner, button, cancel") << Master::Partner << partner << true << "1830023" << -1 << 1
                                             << QStringList{"1830023", "東京都", before} << "Addr2Text";
    // 530 matches both 530 rows, so Enter shows the picker; choosing row 1 gives 530-0002 and
    // 大阪市北区曽根崎新地.
    QTest::newRow("partner, Enter, several rows: picker") << Master::Partner << partner << false << "530" << 1
                                                          << 1 << QStringList{"530-0002", "大阪府", "大阪市北区曽根崎新地"}
                                                          << "Addr2Text";
    QTest::newRow("partner, Enter, nothing matches") << Master::Partner << partner << false << "9999999" << -1
                                                     << 0 << QStringList{"9999999", "東京都", before} << "Addr2Text";
    QTest::newRow("partner, button, nothing matches") << Master::Partner << partner << true << "9999999" << -1
                                                      << 0 << QStringList{"9999999", "東京都", before} << "Addr2Text";
    // With an empty box the button looks nothing up, and the focus stays on it.
    QTest::newRow("partner, button, empty box") << Master::Partner << partner << true << "" << -1 << 0
                                                << QStringList{"", "東京都", before} << "AdrBtn";
    QTest::newRow("architect, Enter") << Master::Architect << own << false << "1920066" << -1 << 0
                                      << QStringList{"1920066", "東京都", "八王子市本町"} << "Addr2Text";
    // After an architect button lookup the focus stays on AdrBtn, whereas the partner's button
    // moves it to Addr2Text.
    QTest::newRow("architect, button: the focus stays") << Master::Architect << own << true << "1920066" << 0 << 1
                                                         << QStringList{"192-0066", "東京都", "八王子市本町"} << "AdrBtn";
    QTest::newRow("architect office, Enter") << Master::Architect << office << false << "0600001" << -1 << 0
                                             << QStringList{"0600001", "北海道", "札幌市中央区北一条西"} << "Addr2Text2";
    // An empty expected prefecture means the combo must keep the text it had before the lookup.
    QTest::newRow("architect office, button, nothing") << Master::Architect << office << true << "9999999" << -1
                                                       << 0 << QStringList{"9999999", "", before} << "AdrBtn2";
}

void MasterFieldsTest::postcodeToAddress()
{
    QFETCH(Master, master);
    QFETCH(QStringList, group);
    QFETCH(bool, byButton);
    QFETCH(QString, typed);
    QFETCH(int, choose);
    QFETCH(int, shown);
    QFETCH(QStringList, after);
    QFETCH(QString, focusAfter);
    Office o;
    Picker picker;
    picker.choose = choose;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), master);
    typeInto(w, group[2], QStringLiteral("番地まで"));
    w->binder()->setChanged(false);
    const QString prefBefore = combo(w, group[1])->currentText();
    typeInto(w, group[0], typed);
    // The baseline for the final reloadHeld check: no reload is held before the lookup.
    QVERIFY(!w->reloadHeld());
    if (byButton) {
        // Focusing the button first is what a user's click does; the architect button rows expect
        // the focus to stay there.
        button(w, group[3])->setFocus();
        QTest::mouseClick(button(w, group[3]), Qt::LeftButton);
    } else {
        QTest::keyClick(edit(w, group[0]), Qt::Key_Return);
    }
    QCOMPARE(picker.shown, shown);
    QCOMPARE(edit(w, group[0])->text(), after[0]);
    QCOMPARE(combo(w, group[1])->currentText(), after[1].isEmpty() ? prefBefore : after[1]);
    QCOMPARE(edit(w, group[2])->text(), after[2]);
    QCOMPARE(focused(w), focusAfter);
    if (focusAfter == group[2])
        QCOMPARE(edit(w, group[2])->cursorPosition(), after[2].size());
    // lookups leave the partner's prefecture ID to the pick from the list
    if (master == Master::Partner)
        QCOMPARE(static_cast<M_ConnectCorpForm*>(w.data())->prefectureId(), 13);
    // the buttons hold the reload that the picker's closing would run; Enter does not
    QCOMPARE(w->reloadHeld(), byButton && !typed.isEmpty());
    QVERIFY(Prompt::asked().isEmpty());
}

// ---------------------------------------------------------------------------------------
// Address to postcode

void MasterFieldsTest::addressToPostcodePartner_data()
{
    QTest::addColumn<QString>("pref");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<int>("choose");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("after"); // POST, Addr1Text, Addr2Text
    const QStringList unchanged{"", "", ""};
    QTest::newRow("八王子市本町: 町 at the end, every town")
        << "東京都" << "八王子市本町" << 0 << QStringList{"1920066 東京都八王子市本町"}
        << QStringList{"192-0066", "東京都", "八王子市本町"};
    QTest::newRow("町田市原町田: M is 町, towns in the text, table order")
        << "東京都" << "町田市原町田" << 1
        << QStringList{"1940013 東京都町田市原町田", "1940099 東京都町田市原町"}
        << QStringList{"194-0099", "東京都", "町田市原町"};
    QTest::newRow("札幌市中央区北一条西: cut at 区")
        << "北海道" << "札幌市中央区北一条西" << 0 << QStringList{"0600001 北海道札幌市中央区北一条西"}
        << QStringList{"060-0001", "北海道", "札幌市中央区北一条西"};
    QTest::newRow("empty town passes, placeholder never offered, house number replaced")
        << "東京都" << "府中市1-1" << 0 << QStringList{"1830099 東京都府中市"}
        << QStringList{"183-0099", "東京都", "府中市"};
    QTest::newRow("no municipality mark: no picker") << "東京都" << "府中" << -1 << QStringList{} << unchanged;
    QTest::newRow("nothing matches") << "東京都" << "小金井市本町" << -1 << QStringList{} << unchanged;
    QTest::newRow("cancelled") << "東京都" << "八王子市本町" << -1 << QStringList{"1920066 東京都八王子市本町"}
                               << unchanged;
    // The quote, % and _ rows must be matched as plain characters, never as query syntax or
    // wildcards, so nothing matches and no picker shows.
    QTest::newRow("quote in the prefecture: plain text") << "東京'都" << "八王子市本町" << -1 << QStringList{}
                                                         << unchanged;
    QTest::newRow("% in the address: plain text") << "東京都" << "%市" << -1 << QStringList{} << unchanged;
    QTest::newRow("_ in the address: plain text") << "東京都" << "___市" << -1 << QStringList{} << unchanged;
    // An empty prefecture starts no lookup, and it is the only row where no reload is held.
    QTest::newRow("empty prefecture: nothing") << "" << "八王子市本町" << -1 << QStringList{} << unchanged;
}

void MasterFieldsTest::addressToPostcodePartner()
{
    QFETCH(QString, pref);
    QFETCH(QString, line2);
    QFETCH(int, choose);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, after);
    Office o;
    Picker picker;
    picker.choose = choose;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), Master::Partner);
    // 000 is typed into the postcode box so the rows that change nothing can show it is kept.
    typeInto(w, "POST", "000");
    QComboBox* prefBox = combo(w, "Addr1Text");
    prefBox->lineEdit()->clear();
    typeText(prefBox->lineEdit(), pref);
    typeInto(w, "Addr2Text", line2);
    QTest::mouseClick(button(w, "PostBtn"), Qt::LeftButton);
    QCOMPARE(picker.shown, offered.isEmpty() ? 0 : 1);
    QCOMPARE(picker.lines, offered);
    QCOMPARE(edit(w, "POST")->text(), after[0].isEmpty() ? QStringLiteral("000") : after[0]);
    QCOMPARE(prefBox->currentText(), after[1].isEmpty() ? pref : after[1]);
    QCOMPARE(edit(w, "Addr2Text")->text(), after[2].isEmpty() ? line2 : after[2]);
    QCOMPARE(edit(w, "Addr3Text")->text(), QStringLiteral("３階"));
    QCOMPARE(w->reloadHeld(), !pref.isEmpty());
    // Even when the lookup writes a prefecture name into the combo, the partner's prefecture ID
    // stays 13.
    QCOMPARE(static_cast<M_ConnectCorpForm*>(w.data())->prefectureId(), 13);
    QVERIFY(Prompt::asked().isEmpty());
}

// The office lookup writes only Post2, keeping Addr2Text2 with its house number and leaving Post1
// empty, and it still enables the apply button. Nothing matching or a cancel leaves the postcode
// as it was.
void MasterFieldsTest::addressToPostcodeArchitect()
{
    Office o;
    Picker picker;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), Master::Architect);
    // the office: prefecture and line 2 go to the lookup, only the postcode comes back
    combo(w, "Addr1Text2")->lineEdit()->clear();
    typeText(combo(w, "Addr1Text2")->lineEdit(), QStringLiteral("東京都"));
    typeInto(w, "Addr2Text2", QStringLiteral("府中市宮町1-1"));
    picker.choose = 0;
    QTest::mouseClick(button(w, "PostBtn2"), Qt::LeftButton);
    QCOMPARE(picker.shown, 1);
    QCOMPARE(edit(w, "Post2")->text(), QStringLiteral("183-0023"));
    QCOMPARE(edit(w, "Addr2Text2")->text(), QStringLiteral("府中市宮町1-1"));
    QCOMPARE(edit(w, "Post1")->text(), QString());
    QVERIFY(button(w, "UpDateBtn")->isEnabled());

    // nothing matches: the postcode stays
    typeInto(w, "Post1", "111");
    typeInto(w, "Addr2Text", QStringLiteral("小金井市"));
    QTest::mouseClick(button(w, "PostBtn"), Qt::LeftButton);
    // Still 1: with no match, no picker was shown.
    QCOMPARE(picker.shown, 1);
    QCOMPARE(edit(w, "Post1")->text(), QStringLiteral("111"));
    // cancelled: the same
    picker.choose = -1;
    // setText instead of typing, since only the lookup's result matters here.
    edit(w, "Addr2Text")->setText(QStringLiteral("八王子市本町"));
    QTest::mouseClick(button(w, "PostBtn"), Qt::LeftButton);
    QCOMPARE(picker.shown, 2);
    QCOMPARE(edit(w, "Post1")->text(), QStringLiteral("111"));
}

// With POST_DB dropped, Enter in the postcode box, AdrBtn and PostBtn each give one prompt, three
// in all. No picker appears, and every field keeps what was typed.
void MasterFieldsTest::unreadablePostcodeTableKeepsTheFields()
{
    Office o;
    Picker picker;
    db::Database("postdb").exec("DROP TABLE POST_DB");
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), Master::Partner);
    typeInto(w, "POST", "1830023");
    typeInto(w, "Addr2Text", QStringLiteral("八王子市本町"));
    QTest::keyClick(edit(w, "POST"), Qt::Key_Return);
    QTest::mouseClick(button(w, "AdrBtn"), Qt::LeftButton);
    QTest::mouseClick(button(w, "PostBtn"), Qt::LeftButton);
    QCOMPARE(picker.shown, 0);
    QCOMPARE(Prompt::asked().size(), 3); // the address service tells each time
    QCOMPARE(edit(w, "POST")->text(), QStringLiteral("1830023"));
    QCOMPARE(combo(w, "Addr1Text")->currentText(), QStringLiteral("東京都"));
    QCOMPARE(edit(w, "Addr2Text")->text(), QStringLiteral("八王子市本町"));
}

// ---------------------------------------------------------------------------------------
// Phone to fax, mail and web

void MasterFieldsTest::phoneToFax_data()
{
    // The fax box receives the phone number only when it is empty; a fax already there is kept.
    QTest::addColumn<Master>("master");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("fax");
    QTest::addColumn<QString>("faxBefore");
    QTest::addColumn<QString>("faxAfter");
    QTest::newRow("partner, empty fax") << Master::Partner << "TelText" << "FaxText" << "" << "042-111-2222";
    QTest::newRow("partner, fax kept") << Master::Partner << "TelText" << "FaxText" << "03-9" << "03-9";
    QTest::newRow("architect, own") << Master::Architect << "TelText" << "FaxText" << "" << "042-111-2222";
    QTest::newRow("architect, office") << Master::Architect << "TelText2" << "FaxText2" << "" << "042-111-2222";
    QTest::newRow("architect, office kept") << Master::Architect << "TelText2" << "FaxText2" << "1" << "1";
}

void MasterFieldsTest::phoneToFax()
{
    QFETCH(Master, master);
    QFETCH(QString, phone);
    QFETCH(QString, fax);
    QFETCH(QString, faxBefore);
    QFETCH(QString, faxAfter);
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), master);
    edit(w, fax)->setText(faxBefore);

    // another window taking the focus copies nothing
    typeInto(w, phone, "042-111-2222");
    // A separate top-level widget takes activation, so the phone box loses the focus without
    // another field of the master getting it.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCoreApplication::processEvents(); // whatever the focus change posted
    QCOMPARE(edit(w, fax)->text(), faxBefore);
    other.hide();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));

    // leaving it for another field of the window: the fax takes the focus
    edit(w, phone)->setFocus();
    QTest::mouseClick(edit(w, nameBox(master)), Qt::LeftButton);
    // QTRY_COMPARE polls because the move to the fax box may arrive through posted events.
    QTRY_COMPARE(focused(w), fax);
    QCOMPARE(edit(w, fax)->text(), faxAfter);
    // The cursor ends after the copied text: 12 for 042-111-2222.
    QCOMPARE(edit(w, fax)->cursorPosition(), faxAfter.size());
    QVERIFY(button(w, "UpDateBtn")->isEnabled());
}

// An empty mail box opens nothing. With an address, the button opens WriteForm with ToText filled,
// sets the ComposeMode of 3 back to 0, and leaves the master open.
void MasterFieldsTest::mailButtonOpensCompose()
{
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), Master::Architect);
    QTest::mouseClick(button(w, "Mail_To2"), Qt::LeftButton); // empty: nothing
    QVERIFY(!composeWindow());
    typeInto(w, "MailText2", "office@example.jp");
    o.app.ctx().mail.ComposeMode = 3;
    QTest::mouseClick(button(w, "Mail_To2"), Qt::LeftButton);
    QWidget* compose = composeWindow();
    QVERIFY(compose);
    QCOMPARE(compose->findChild<QLineEdit*>("ToText")->text(), QStringLiteral("office@example.jp"));
    QCOMPARE(o.app.ctx().mail.ComposeMode, 0);
    QVERIFY(w->isVisible()); // the master stays open beside it
    compose->close();
}

void MasterFieldsTest::webButton_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened"); // "" when refused
    QTest::newRow("no scheme: http") << "www.example.jp" << "http://www.example.jp";
    QTest::newRow("https as typed") << "https://example.jp/a?b=1" << "https://example.jp/a?b=1";
    QTest::newRow("host and port") << "example.jp:8080/x" << "http://example.jp:8080/x";
    QTest::newRow("file refused") << "file:///etc/passwd" << "";
    QTest::newRow("mailto refused") << "mailto:a@example.jp" << "";
    QTest::newRow("javascript refused") << "javascript:alert(1)" << "";
    QTest::newRow("a command line refused") << "\" & calc.exe" << "";
}

void MasterFieldsTest::webButton()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    Office o;
    QStringList handed;
    // The recorder captures a local list. It is removed right after the click, before any check
    // can leave the function early.
    SetDesktopOpener([&](const QUrl& url) {
        handed << url.toString();
        return true;
    });
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), Master::Partner);
    // With an empty URL box there is no hand-over and no prompt.
    QTest::mouseClick(button(w, "URL_To"), Qt::LeftButton); // empty: nothing
    QVERIFY(handed.isEmpty() && Prompt::asked().isEmpty());
    typeInto(w, "UrlText", typed);
    QTest::mouseClick(button(w, "URL_To"), Qt::LeftButton);
    SetDesktopOpener({});
    if (opened.isEmpty()) {
        QVERIFY(handed.isEmpty());
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
        QCOMPARE(Prompt::last().text,
                 QStringLiteral("インターネットエクスプローラーが存在しません。　システムを確認してください。"));
    } else {
        QCOMPARE(handed, QStringList{opened});
        QVERIFY(Prompt::asked().isEmpty());
    }
}

void MasterFieldsTest::pastedLineBreaksAreNotStored()
{
    Office o;
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), Master::Architect);
    for (const char* name : {"ArchName", "Addr2Text"})
        pasteOver(w->findChild<QLineEdit*>(name), MultiLineClip);
    QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton); // at once
    QCOMPARE(stored(Master::Architect, o.architect).text("U_NAME"), QStringLiteral("一行目"));
    QCOMPARE(stored(Master::Architect, o.architect).text("U_ADDR2"), QStringLiteral("一行目"));
}

QTEST_MAIN(MasterFieldsTest)
#include "tst_masterfields.moc"
