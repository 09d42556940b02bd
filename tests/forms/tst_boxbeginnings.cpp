// Boxes show the beginning of what they hold. A one-line box that a load, a pick or a copy
// fills with a text longer than its room shows the text's first character at its left edge
// (「株式会社…」, never 「…会社」); typing scrolls as it always does. A list is at least as wide as
// its longest entry: every prefecture box holds 「鹿児島県」 whole, in every window and after a
// reload. The inspection sheet's specified process takes the room of its line, so that it
// holds a usual process text.
#include "mainwindow/mainwindowfixture.h"

#include "customers/m_usermasterform.h"
#include "labels/dmlabelform.h"
#include "masters/m_architectform.h"
#include "masters/m_connectcorpform.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "sheets/inspection/p_kanryouform.h"
#include "sheets/outline/p_gaiyouform.h"
#include "support/activewindow.h"

#include <QAbstractItemView>
#include <QDir>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>

namespace {

// Values of the lengths a user types: a 30-character company name, a 45-character address.
const QString company = QStringLiteral("株式会社ミルテア不動産開発東日本本部第二営業所設計監理課");
const QString otherCompany = QStringLiteral("株式会社ミルテア建設工業関東支店第一工事部設計積算担当課");
const QString address = QStringLiteral("府中市宮町一丁目二番地の五十六　青葉台グランドハイツ東棟三階三百五号室ミルテア不動産");
const QString otherAddress = QStringLiteral("横浜市青葉区青葉台二丁目三番地の四十五　緑の丘レジデンス西館十二階千二百三号室気付");

// A specified process as an office writes it.
const QString processText = QStringLiteral("屋根の小屋組の工事");

// Where the box's first character stands: at the left edge of its text room.
bool startShown(QLineEdit* edit)
{
    edit->repaint(); // the box scrolls its text as it paints it
    const QRect room = edit->contentsRect();
    return edit->cursorPositionAt(QPoint(room.left() + edit->textMargins().left() + 3, room.center().y())) == 0;
}

// The pixels a one-line box has for its text (the box keeps two pixels each side of it).
int textRoom(const QLineEdit* edit)
{
    const QMargins m = edit->textMargins();
    return edit->contentsRect().width() - m.left() - m.right() - 4;
}

// The pixels a list's box has for its text: its edit part's, or the field the style draws
// the text in (one pixel in each side).
int textRoom(const QComboBox* combo)
{
    if (const QLineEdit* edit = combo->lineEdit())
        return textRoom(edit);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
}

QString startFault(QWidget* window, const QString& name, const QString& expected)
{
    auto* edit = window->findChild<QLineEdit*>(name);
    if (!edit)
        return name + QStringLiteral(": no such box");
    if (edit->text() != expected)
        return QStringLiteral("%1 holds 「%2」, not 「%3」").arg(name, edit->text(), expected);
    if (edit->fontMetrics().horizontalAdvance(edit->text()) <= textRoom(edit))
        return QStringLiteral("%1: 「%2」 fits its box, nothing to see").arg(name, edit->text());
    if (edit->hasFocus())
        return name + QStringLiteral(" has the focus");
    if (!startShown(edit))
        return QStringLiteral("%1 shows the end of 「%2」").arg(name, edit->text());
    return {};
}

void clickTree(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// The user opens the list and chooses the entry with this text.
void pickEntry(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setFocus();
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    combo->view()->setCurrentIndex(combo->model()->index(index, combo->modelColumn()));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QTRY_VERIFY(!combo->view()->isVisible());
}

void showPageOf(QWidget* sheet, QWidget* box)
{
    auto* tabs = sheet->findChild<QTabWidget*>("SSTab1");
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(box))
            tabs->setCurrentIndex(i);
}

void closeAll()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class BoxBeginningsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void filledBoxShowsItsBeginning_data();
    void filledBoxShowsItsBeginning();
    void typingShowsTheCaret();
    void listHoldsItsLongestEntry_data();
    void listHoldsItsLongestEntry();
    void processBoxHoldsItsText();

private:
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<fixture::Office> m_office;
    std::unique_ptr<MenuForm> m_menu;
};

void BoxBeginningsTest::initTestCase()
{
    m_app = std::make_unique<TestApp>();
    m_office = std::make_unique<fixture::Office>();
    db::Database k("kakunin");
    k.exec("UPDATE GAIYOU SET Name7 = ?, Addr6 = ? WHERE B_ID = ?", {company, address, m_office->a});
    k.exec("UPDATE GAIYOU SET Name7 = ?, Addr6 = ? WHERE B_ID = ?", {otherCompany, otherAddress, m_office->b});
    db::Database master("masterdata");
    // a designer of an office with a long name and address
    master.insert("Architect", {{"U_NAME", QStringLiteral("設計一郎")}, {"A_FLG", 1}, {"S_FLG", 1},
                                {"C_NAME", company}, {"C_ADDR1", QStringLiteral("東京都")}, {"C_ADDR2", address},
                                {"C_CLASS2", QStringLiteral("鹿児島県")}});
    master.insert("ConnectCorp", {{"Name", company}, {"Adr_ID", 13}, {"Addr1", QStringLiteral("東京都")},
                                  {"Addr2", address}, {"FLACK_NAME", QStringLiteral("田中")}});
    db::Database("saledata").insert("UserMaster", {{"Name", QStringLiteral("山田太郎")}, {"Name1", QStringLiteral("山田")},
                                                   {"Name2", QStringLiteral("太郎")}, {"Corp1", company},
                                                   {"ADR11", QStringLiteral("鹿児島県")}, {"ADR12", address},
                                                   {"U_No", 1}});
    QCOMPARE(LoadProjectRecord(m_app->ctx().project, m_office->a), 0);
}

void BoxBeginningsTest::cleanup()
{
    closeAll();
    m_menu.reset();
}

void BoxBeginningsTest::filledBoxShowsItsBeginning_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("main window: a start") << "start" << QStringList{"Name7", "Addr6"} << QStringList{company, address};
    QTest::newRow("main window: a project click")
        << "project click" << QStringList{"Name7", "Addr6"} << QStringList{otherCompany, otherAddress};
    QTest::newRow("取引先登録: reopened") << "partner reopened" << QStringList{"CorpName", "Addr2Text"}
                                          << QStringList{company, address};
    QTest::newRow("顧客登録: a customer click")
        << "customer click" << QStringList{"Corp1", "Addr12"} << QStringList{company, address};
    QTest::newRow("outline sheet: a designer picked")
        << "designer pick" << QStringList{"Addr1"} << QStringList{QStringLiteral("東京都") + address};
    QTest::newRow("outline sheet: the designer copied")
        << "designer copy" << QStringList{"Addr4"} << QStringList{QStringLiteral("東京都") + address};
    QTest::newRow("label window: a sheet picked")
        << "label pick" << QStringList{"DMnameText"} << QStringList{QStringLiteral("A4 24面（66×33.9mm・四辺余白）")};
}

void BoxBeginningsTest::filledBoxShowsItsBeginning()
{
    QFETCH(QString, how);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, values);
    AppContext& ctx = m_app->ctx();
    QWidget* window = nullptr;
    if (how == "start" || how == "project click") {
        QCOMPARE(LoadProjectRecord(ctx.project, m_office->a), 0);
        m_menu = std::make_unique<MenuForm>(ctx);
        fixture::showActive(*m_menu);
        window = m_menu.get();
        if (how == "project click") {
            clickTree(m_menu->projectList(), 1);
            QTRY_COMPARE(ctx.project.CurrentProjectKey.B_ID, m_office->b);
        }
    } else if (how == "partner reopened") {
        QPointer<M_ConnectCorpForm> first = openActive<M_ConnectCorpForm>(ctx, "the partner master");
        QVERIFY(first);
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull() || !first->isVisible());
        window = openActive<M_ConnectCorpForm>(ctx, "the partner master");
    } else if (how == "customer click") {
        QPointer<M_UserMasterForm> w = openActive<M_UserMasterForm>(ctx, "the customer master");
        QVERIFY(w);
        clickTree(w->folderList(), 0);
        QTRY_VERIFY(w->customerList()->topLevelItemCount() > 0);
        clickTree(w->customerList(), 0);
        window = w;
    } else if (how == "designer pick" || how == "designer copy") {
        QPointer<P_GaiyouForm> sheet = openActive<P_GaiyouForm>(ctx, "the outline sheet");
        QVERIFY(sheet);
        auto* designer = sheet->findChild<QComboBox*>("Name2");
        pickEntry(designer, QStringLiteral("設計一郎"));
        if (how == "designer copy") {
            auto* copy = sheet->findChild<QPushButton*>("KekkeiShaCopy");
            showPageOf(sheet, copy);
            QTest::mouseClick(copy, Qt::LeftButton);
        }
        window = sheet;
        showPageOf(sheet, sheet->findChild<QWidget*>(boxes.first()));
    } else if (how == "label pick") {
        QPointer<DMLabelForm> w = openActive<DMLabelForm>(ctx, "the label window");
        QVERIFY(w);
        pickEntry(w->findChild<QComboBox*>("DMCombo"), values.first());
        window = w;
    }
    QVERIFY(window);
    for (int i = 0; i < boxes.size(); ++i) {
        QString fault;
        QTRY_VERIFY2((fault = startFault(window, boxes[i], values[i])).isEmpty(), qPrintable(fault));
    }
    // its picture, where MILTEA_SCREENS_DIR names a folder for the windows' pictures
    if (const QString pictures = qEnvironmentVariable("MILTEA_SCREENS_DIR"); !pictures.isEmpty())
        QVERIFY(window->grab().save(QDir(pictures).filePath(QStringLiteral("filled-%1.png").arg(how).replace(' ', '-'))));
}

// Typing into a long text at its end shows the end, where the caret is; the focus puts the
// caret where the window says.
void BoxBeginningsTest::typingShowsTheCaret()
{
    m_menu = std::make_unique<MenuForm>(m_app->ctx());
    fixture::showActive(*m_menu);
    QLineEdit* name = fixture::edit(*m_menu, "Name7");
    QVERIFY(startShown(name));
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(8, name->height() / 2));
    QTRY_VERIFY(name->hasFocus());
    QTest::keyClick(name, Qt::Key_End);
    typeText(name, QStringLiteral("様"));
    QCOMPARE(name->text(), company + QStringLiteral("様"));
    QCOMPARE(name->cursorPosition(), name->text().size());
    QVERIFY(!startShown(name));
    // the focus leaves: what the user left in view stays in view
    QTest::keyClick(name, Qt::Key_Tab);
    QTRY_VERIFY(!name->hasFocus());
    QCOMPARE(name->text(), company + QStringLiteral("様"));
}

void BoxBeginningsTest::listHoldsItsLongestEntry_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("reopened");
    for (const char* w : {"outline", "architect", "partner", "customer"})
        QTest::newRow(w) << QString(w) << false;
    QTest::newRow("outline, reopened") << "outline" << true;
}

// Every list of the window whose entries hold the prefectures shows its longest entry whole.
void BoxBeginningsTest::listHoldsItsLongestEntry()
{
    QFETCH(QString, window);
    QFETCH(bool, reopened);
    AppContext& ctx = m_app->ctx();
    const auto open = [&]() -> QWidget* {
        if (window == "outline")
            return openActive<P_GaiyouForm>(ctx, "the outline sheet");
        if (window == "architect")
            return openActive<M_ArchitectForm>(ctx, "the architect master");
        if (window == "partner")
            return openActive<M_ConnectCorpForm>(ctx, "the partner master");
        return openActive<M_UserMasterForm>(ctx, "the customer master");
    };
    QPointer<QWidget> w = open();
    QVERIFY(w);
    if (reopened) {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull() || !w->isVisible());
        w = open();
        QVERIFY(w);
    }
    QCoreApplication::processEvents();
    QStringList faults;
    int prefectureBoxes = 0;
    for (QComboBox* combo : w->findChildren<QComboBox*>()) {
        bool prefectures = false;
        int longest = -1;
        int longestWidth = 0;
        for (int i = 0; i < combo->count(); ++i) {
            const QString entry = combo->itemText(i);
            prefectures = prefectures || entry.startsWith(QStringLiteral("鹿児島県"));
            const int width = combo->fontMetrics().horizontalAdvance(entry);
            if (width > longestWidth) {
                longestWidth = width;
                longest = i;
            }
        }
        // the licence kind between the contractor's licensing authority and number: its list
        // holds the authorities, its line no room for them (its opened list shows them whole)
        if (!prefectures || combo->objectName() == QLatin1String("Toku1"))
            continue;
        ++prefectureBoxes;
        showPageOf(w, combo);
        QTRY_VERIFY(combo->isVisible());
        // a box is fitted once its page is laid out
        (void)QTest::qWaitFor([&] { return longestWidth <= textRoom(combo); }, 2000);
        if (longestWidth > textRoom(combo))
            faults << QStringLiteral("%1: 「%2」 %3 px in %4 px")
                          .arg(combo->objectName(), combo->itemText(longest))
                          .arg(longestWidth)
                          .arg(textRoom(combo));
        // and the box stays within its frame
        if (QWidget* frame = combo->parentWidget();
            frame && combo->geometry().right() > frame->contentsRect().right())
            faults << combo->objectName() + QStringLiteral(" runs out of its frame");
    }
    QVERIFY2(prefectureBoxes > 0, "no prefecture box");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void BoxBeginningsTest::processBoxHoldsItsText()
{
    QPointer<P_KanryouForm> sheet = openActive<P_KanryouForm>(m_app->ctx(), "the inspection sheet");
    QVERIFY(sheet);
    auto* process = sheet->findChild<QLineEdit*>("Kou1");
    QVERIFY(process && process->isVisible());
    const int needed = process->fontMetrics().horizontalAdvance(processText);
    QVERIFY2(needed <= textRoom(process),
             qPrintable(QStringLiteral("「%1」 %2 px in %3 px").arg(processText).arg(needed).arg(textRoom(process))));
}

QTEST_MAIN(BoxBeginningsTest)
#include "tst_boxbeginnings.moc"
