// Picking a construction party: the masters shown modally to pick, their pick lists, 転送
// and the double click, the values the opener gets back, and what ends a pick without one.
#include "masters/masterfixture.h"
#include "support/activewindow.h"

#include "platform/errorlog.h"
#include "manual/helpform.h"
#include "masters/contactpick.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QTimer>

#include <functional>

using namespace fixture;

namespace {

// Fixture shared by the pick tests, holding three architects and five partners. Each flag puts an
// entry on certain pick rows, as partnerForRow_data expects: E_FLG goes to row 1, K_FLG to row 2,
// A_FLG to row 3, and S_FLG to rows 4 and 6. An entry with two flags, such as 給排電気 with E_FLG and
// K_FLG, is listed on both of those rows. partners keeps the IDs in insertion order, so
// partners[0] is 東電設備.
struct Office {
    TestApp app;
    QList<qint64> partners;
    Office()
    {
        // This architect has both U_ and C_ fields. The pick hands back the C_ ones: architect()
        // expects the address 100-0001 東京都千代田区千代田1-1 and the phone 03-1111, not U_TEL.
        addEntry(Master::Architect, QStringLiteral("山田太郎"),
                 {{"A_FLG", 1}, {"U_POST1", "183-0023"}, {"U_TEL", "042-000"}, {"C_NAME", QStringLiteral("山田設計")},
                  {"C_POST1", "100-0001"}, {"C_ADDR1", QStringLiteral("東京都")},
                  {"C_ADDR2", QStringLiteral("千代田区千代田")}, {"C_ADDR3", QStringLiteral("1-1")},
                  {"C_TEL", "03-1111"}});
        // M_FLG alone keeps this architect off the row-0 pick list. Only 山田太郎 (A_FLG) and 佐藤花子
        // (S_FLG) are listed there.
        addEntry(Master::Architect, QStringLiteral("施工次郎"), {{"M_FLG", 1}});
        addEntry(Master::Architect, QStringLiteral("佐藤花子"), {{"S_FLG", 1}});
        partners << addEntry(Master::Partner, QStringLiteral("東電設備"),
                             {{"E_FLG", 1}, {"POST", "183-0023"}, {"Addr1", QStringLiteral("東京都")},
                              {"Addr2", QStringLiteral("府中市宮町")}, {"Addr3", QStringLiteral("1-1")},
                              {"Tel", "042-1"}, {"Fax", "042-9"}, {"FLACK_NAME", QStringLiteral("田中")},
                              {"FURI", QStringLiteral("とうでんせつび")}, {"E_MAIL", "t@example.jp"}})
                 << addEntry(Master::Partner, QStringLiteral("水道工業"),
                             {{"K_FLG", 1}, {"Addr1", QStringLiteral("大阪府")},
                              {"Addr2", QStringLiteral("大阪市北区梅田")}, {"Tel", "06-2"},
                              {"FLACK_NAME", QStringLiteral("鈴木")}})
                 << addEntry(Master::Partner, QStringLiteral("空調サービス"), {{"A_FLG", 1}})
                 << addEntry(Master::Partner, QStringLiteral("設備その他"), {{"S_FLG", 1}})
                 << addEntry(Master::Partner, QStringLiteral("給排電気"), {{"E_FLG", 1}, {"K_FLG", 1}});
    }
};

// Row 0 picks from the architect master. Every other row, including an unknown one such as 7,
// picks from the partner master.
masters::MasterWindow* pickWindow(int k)
{
    if (k == 0)
        return WindowRegistry::find<M_ArchitectForm>();
    return WindowRegistry::find<M_ConnectCorpForm>();
}

// Acts on the master of row k once it is shown modally (the opening lets events run, so
// the user's part waits for the show).
void whenShown(int k, std::function<void(masters::MasterWindow*)> user)
{
    // The cast is safe only because pickWindow's finder returns nothing but master windows.
    whenShownModal([k]() -> QWidget* { return pickWindow(k); },
                   [user](QWidget* w) { user(static_cast<masters::MasterWindow*>(w)); });
}

// Runs the opener for row k; the user's part runs on the master once it is shown.
std::optional<masters::PartyRow> pick(AppContext& ctx, int k, std::function<void(masters::MasterWindow*)> user)
{
    // The watcher is armed before the opener runs. PickConstructionParty does not return while the
    // master is shown modally, so a watcher set after it would come too late to act.
    whenShown(k, std::move(user));
    // Gives no value when the pick ends without a transfer.
    return masters::PickConstructionParty(ctx, k);
}

void transfer(masters::MasterWindow* w) { QTest::mouseClick(button(w, "SendBtn"), Qt::LeftButton); }

} // namespace

class MasterPickTest : public QObject {
    Q_OBJECT
private slots:
    // Clears the Prompt record before each test, so every count of asked() starts from zero.
    void init() { Prompt::reset(); }

    void partnerForRow_data();
    void partnerForRow();
    void architect();
    void editsGoOverUnsaved();
    void doubleClickTransfersOnlyWhenPicking();
    void emptyPickListTransfersNothing();
    void endingWithoutTransfer_data();
    void endingWithoutTransfer();
    void unknownRowListsNothing();
    void openMasterIsClosedFirst();
    void afterApplyAllAreListed();
    void composeAndHelpUsableOverThePick();
};

void MasterPickTest::partnerForRow_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("row"); // company, address, phone, person of the first line
    // The address is the postcode, one space, then Addr1 to Addr3 joined with no separator:
    // 183-0023 + space + 東京都 + 府中市宮町 + 1-1.
    const QStringList touden{QStringLiteral("東電設備"), QStringLiteral("183-0023 東京都府中市宮町1-1"), "042-1",
                             QStringLiteral("田中")};
    // With no POST stored, the address keeps the leading space and no postcode.
    const QStringList suidou{QStringLiteral("水道工業"), QStringLiteral(" 大阪府大阪市北区梅田"), "06-2",
                             QStringLiteral("鈴木")};
    // With nothing stored but the name, the address is the lone space, and the phone and person
    // are empty.
    const QStringList kuchou{QStringLiteral("空調サービス"), " ", "", ""};
    const QStringList sonota{QStringLiteral("設備その他"), " ", "", ""};
    QTest::newRow("1 電気") << 1 << QStringList{"東電設備", "給排電気"} << touden;
    QTest::newRow("2 給排, no postcode") << 2 << QStringList{"水道工業", "給排電気"} << suidou;
    QTest::newRow("3 空調") << 3 << QStringList{"空調サービス"} << kuchou;
    QTest::newRow("4 その他") << 4 << QStringList{"設備その他"} << sonota;
    // Row 6 lists the same S_FLG partners as row 4.
    QTest::newRow("6 その他") << 6 << QStringList{"設備その他"} << sonota;
}

void MasterPickTest::partnerForRow()
{
    QFETCH(int, k);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, row);
    Office o;
    QStringList seen;
    bool sendShown = false;
    // The user's part records the list and the state of 転送, then picks the first line and
    // transfers it.
    const auto got = pick(o.app.ctx(), k, [&](masters::MasterWindow* w) {
        seen = lines(w->list());
        sendShown = button(w, "SendBtn")->isVisible();
        QVERIFY(w->isModal());
        clickLine(w, 1);
        transfer(w);
    });
    QCOMPARE(seen, listed);
    QVERIFY(sendShown);
    QVERIFY(got.has_value());
    QCOMPARE((QStringList{got->company, got->address, got->phone, got->person}), row);
    // After the pick returns, the flag is not left set, and the partner master is closed.
    QVERIFY(!o.app.ctx().masters.PickedContactSet);
    QVERIFY(!WindowRegistry::find<M_ConnectCorpForm>());
    QVERIFY(Prompt::asked().isEmpty());
    // Only row 1 checks the rest of PickedContact. That is the kana, the fax and the mail address,
    // which PartyRow does not carry.
    if (k == 1) {
        const PickedContactRecord& p = o.app.ctx().masters.PickedContact;
        QCOMPARE(p.ID, o.partners[0]);
        QCOMPARE(p.ContactName2, QStringLiteral("とうでんせつび"));
        QCOMPARE(p.FaxNo, QStringLiteral("042-9"));
        QCOMPARE(p.MailAddress, QStringLiteral("t@example.jp"));
    }
}

void MasterPickTest::architect()
{
    Office o;
    QStringList seen;
    const auto got = pick(o.app.ctx(), 0, [&](masters::MasterWindow* w) {
        seen = lines(w->list());
        // With no click, 転送 hands over whatever line is highlighted when the master opens.
        transfer(w); // the first entry is shown and highlighted
    });
    // The M_FLG architect 施工次郎 is not offered.
    QCOMPARE(seen, (QStringList{"山田太郎", "佐藤花子"}));
    QVERIFY(got.has_value());
    QCOMPARE(got->company, QStringLiteral("山田設計"));
    QCOMPARE(got->address, QStringLiteral("100-0001 東京都千代田区千代田1-1"));
    QCOMPARE(got->phone, QStringLiteral("03-1111"));
    QCOMPARE(got->person, QStringLiteral("山田太郎"));
    QVERIFY(!o.app.ctx().masters.PickedContactSet);
}

void MasterPickTest::editsGoOverUnsaved()
{
    Office o;
    const auto got = pick(o.app.ctx(), 1, [&](masters::MasterWindow* w) {
        // typeInto appends to the 田中 already shown. The transfer hands over the unsaved text 田中部長,
        // while the stored row keeps 田中 and no save question is asked.
        typeInto(w, "TantouText", QStringLiteral("部長"));
        transfer(w);
    });
    QVERIFY(got.has_value());
    QCOMPARE(got->person, QStringLiteral("田中部長"));
    QCOMPARE(stored(Master::Partner, o.partners[0]).text("FLACK_NAME"), QStringLiteral("田中"));
    QVERIFY(Prompt::asked().isEmpty());
}

void MasterPickTest::doubleClickTransfersOnlyWhenPicking()
{
    Office o;
    const auto got = pick(o.app.ctx(), 2, [&](masters::MasterWindow* w) {
        QTreeWidget* list = w->list();
        const QPoint at = list->visualItemRect(list->topLevelItem(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); // a double click's first press
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    });
    QVERIFY(got.has_value());
    QCOMPARE(got->company, QStringLiteral("給排電気"));

    // opened from the main window: no 転送, and a double click does nothing
    QPointer<masters::MasterWindow> w = open(o.app.ctx(), Master::Partner);
    QVERIFY(!button(w, "SendBtn")->isVisible());
    // Opened from the main window, the partner master lists all five partners, not a pick list.
    QCOMPARE(lines(w->list()).size(), 5);
    QTreeWidget* list = w->list();
    const QPoint at = list->visualItemRect(list->topLevelItem(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // Outside a pick, the double click leaves the window open and sets no picked contact.
    QVERIFY(w->isVisible());
    QVERIFY(!o.app.ctx().masters.PickedContactSet);
}

void MasterPickTest::emptyPickListTransfersNothing()
{
    Office o;
    // Clearing every A_FLG leaves the row-3 pick list empty.
    db::Database("masterdata").exec("UPDATE ConnectCorp SET A_FLG = 0");
    // A company left over from an earlier pick. It must not come back as this pick's result.
    o.app.ctx().masters.PickedContact.Company = QStringLiteral("前回の会社");
    bool stayed = false;
    const auto got = pick(o.app.ctx(), 3, [&](masters::MasterWindow* w) {
        QCOMPARE(w->list()->topLevelItemCount(), 0);
        // 転送 with nothing listed keeps the master open and sets nothing. Only CancelCommand then
        // ends the pick.
        transfer(w);
        stayed = w->isVisible() && !o.app.ctx().masters.PickedContactSet;
        QTest::mouseClick(button(w, "CancelCommand"), Qt::LeftButton);
    });
    QVERIFY(stayed);
    QVERIFY(!got.has_value());
}

void MasterPickTest::endingWithoutTransfer_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("how");
    // Six rows: each of the two masters, ended in each of three ways.
    for (int k : {0, 1})
        for (const char* how : {"OK", "Esc", "close box"})
            QTest::addRow("%s, %s", k == 0 ? "architect" : "partner", how) << k << QString(how);
}

void MasterPickTest::endingWithoutTransfer()
{
    QFETCH(int, k);
    QFETCH(QString, how);
    Office o;
    const auto got = pick(o.app.ctx(), k, [&](masters::MasterWindow* w) {
        // The OK case is the CancelCommand button.
        if (how == "OK")
            QTest::mouseClick(button(w, "CancelCommand"), Qt::LeftButton);
        else if (how == "Esc")
            QTest::keyClick(w->list(), Qt::Key_Escape);
        else
            w->close();
    });
    QVERIFY(!got.has_value());
    QVERIFY(!o.app.ctx().masters.PickedContactSet);
}

void MasterPickTest::unknownRowListsNothing()
{
    Office o;
    auto* w = WindowRegistry::instance<M_ConnectCorpForm>(o.app.ctx());
    // 7 is no known pick row. Loading it lists nothing, logs -49 and drops PickMode, so the next
    // load lists all five partners.
    w->PickCategory = 7;
    w->PickMode = true;
    w->loadPickList();
    QCOMPARE(w->list()->topLevelItemCount(), 0);
    QVERIFY(readFile(ErrorLogPath()).contains("-49"));
    QVERIFY(!w->PickMode);
    w->loadPickList(); // later loads list everything
    QCOMPARE(w->list()->topLevelItemCount(), 5);
    w->close();
    // No watcher is armed here, so the opener itself must come back with no value for row 7.
    QVERIFY(!masters::PickConstructionParty(o.app.ctx(), 7).has_value());
}

void MasterPickTest::openMasterIsClosedFirst()
{
    Office o;
    // A partner master opened from the main window, with an unsaved edit in it.
    QPointer<masters::MasterWindow> open = fixture::open(o.app.ctx(), Master::Partner);
    typeInto(open, "TantouText", QStringLiteral("様"));
    // The one save question about that edit is answered No. The open master is then closed before
    // the pick shows its own window.
    Prompt::queueAnswer(msg::No);
    QStringList seen;
    const auto got = pick(o.app.ctx(), 2, [&](masters::MasterWindow* w) {
        seen = lines(w->list());
        transfer(w);
    });
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("内容が変更されていますが、登録しますか？"));
    QVERIFY(open.isNull());
    QCOMPARE(seen, (QStringList{"水道工業", "給排電気"}));
    QVERIFY(got.has_value());
    QCOMPARE(got->company, QStringLiteral("水道工業"));
}

void MasterPickTest::afterApplyAllAreListed()
{
    Office o;
    QStringList seen;
    const auto got = pick(o.app.ctx(), 0, [&](masters::MasterWindow* w) {
        clickLine(w, 2);
        typeInto(w, "OficceText", QStringLiteral("事務所"));
        QTest::mouseClick(button(w, "UpDateBtn"), Qt::LeftButton);
        seen = lines(w->list());
        clickLine(w, 3);
        transfer(w);
    });
    QCOMPARE(seen, (QStringList{"山田太郎", "施工次郎", "佐藤花子"}));
    QVERIFY(got.has_value());
    // The company handed over is the office name just applied to her.
    QCOMPARE(got->company, QStringLiteral("事務所"));
    QCOMPARE(got->person, QStringLiteral("佐藤花子"));
}

void MasterPickTest::composeAndHelpUsableOverThePick()
{
    Office o;
    QWidget* compose = nullptr;
    bool helpModal = false;
    const auto got = pick(o.app.ctx(), 1, [&](masters::MasterWindow* w) {
        // Mail_To opens a modal compose window addressed to the shown partner's E_MAIL, over the
        // modal pick.
        QTest::mouseClick(button(w, "Mail_To"), Qt::LeftButton);
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == "WriteForm" && t->isVisible())
                compose = t;
        if (compose) {
            QVERIFY(compose->isModal());
            QCOMPARE(compose->findChild<QLineEdit*>("ToText")->text(), QStringLiteral("t@example.jp"));
            compose->close();
        }
        QTest::mouseClick(button(w, "HelpBtn"), Qt::LeftButton);
        // 説明 also opens modally over the pick. Both windows are closed before the pick is ended
        // with no transfer.
        if (HelpForm* help = WindowRegistry::find<HelpForm>()) {
            helpModal = help->isVisible() && help->isModal();
            help->close();
        }
        QTest::mouseClick(button(w, "CancelCommand"), Qt::LeftButton);
    });
    QVERIFY(compose);
    QVERIFY(helpModal);
    QVERIFY(!got.has_value());
}

QTEST_MAIN(MasterPickTest)
#include "tst_masterpick.moc"
