// Every window a user sees, opened on a small office: it must fit a 1366×768 screen with its
// frame and show every frame's title whole, and when MILTEA_SCREENS_DIR names a folder its picture is saved there as
// <window class>.png (for comparing the windows before and after a change of their layout).
#include "mainwindow/mainwindowfixture.h"

#include "address/adrform.h"
#include "app/versionwin.h"
#include "calculator/cal1.h"
#include "customers/foldermakeform.h"
#include "customers/m_usermasterform.h"
#include "customers/userinportform.h"
#include "customers/usersrchform.h"
#include "labels/dmlabelform.h"
#include "labels/recipientchooser.h"
#include "mail/addressbook.h"
#include "mail/mailaddset.h"
#include "mail/signform.h"
#include "mail/uniteform.h"
#include "mail/writeform.h"
#include "manual/helpform.h"
#include "masters/m_architectform.h"
#include "masters/m_connectcorpform.h"
#include "options/colorsplash.h"
#include "options/optionset.h"
#include "output/shicfrmsplash.h"
#include "platform/cp932.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "sheets/attorney/p_ininform.h"
#include "sheets/building/p_tatemonobetuform.h"
#include "sheets/business/p_gyoumuform.h"
#include "sheets/construction/p_koujiform.h"
#include "sheets/construction/shuyoutoform.h"
#include "sheets/fireprevention/p_boukaform.h"
#include "sheets/floor/p_kaibetuform.h"
#include "sheets/inspection/p_kanryouform.h"
#include "sheets/outline/p_gaiyouform.h"
#include "sheets/recordbook/p_kirokuboform.h"
#include "sheets/site/p_shikichiform.h"

#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTemporaryFile>

#include <memory>

namespace {

// The smallest screen the program is used on, and what a window may take of it: the screen
// less a taskbar along its bottom edge.
constexpr QSize Screen(1366, 768);
constexpr QSize WorkArea(1366, 768 - 40);

// The frame a desktop draws round a window (a title bar and borders): the offscreen platform
// draws none, so a common desktop's is counted.
constexpr QMargins AssumedFrame(4, 30, 4, 4);

// Windows that do not fit the screen yet, as measured when this test was written: each is
// reported as an expected failure until it is laid out to fit.
const QStringList DoNotFitYet;

// What a row opens: the window shown (owned by the test when `owned` is set, otherwise by the
// window registry or itself).
struct Opened {
    QPointer<QWidget> window;
    std::unique_ptr<QWidget> owned;
};

template <class W>
Opened registered(AppContext& ctx)
{
    return {WindowRegistry::show<W>(ctx), nullptr};
}

Opened own(QWidget* w)
{
    w->show();
    return {w, std::unique_ptr<QWidget>(w)};
}

struct Row {
    const char* name; // the window's class, and the picture's name
    std::function<Opened(AppContext&, MenuForm&)> open;
};

const QList<Row>& rows()
{
    static QString sickHouseAnswer;
    static const QList<Row> table{
        {"MenuForm", [](AppContext&, MenuForm& m) { return Opened{&m, nullptr}; }},
        {"P_GaiyouForm", [](AppContext& c, MenuForm&) { return registered<P_GaiyouForm>(c); }},
        {"P_ShikichiForm", [](AppContext& c, MenuForm&) { return registered<P_ShikichiForm>(c); }},
        {"P_TatemonoBetuForm", [](AppContext& c, MenuForm&) { return registered<P_TatemonoBetuForm>(c); }},
        {"P_KaibetuForm", [](AppContext& c, MenuForm&) { return registered<P_KaibetuForm>(c); }},
        {"P_KanryouForm", [](AppContext& c, MenuForm&) { return registered<P_KanryouForm>(c); }},
        {"P_KoujiForm", [](AppContext& c, MenuForm&) { return registered<P_KoujiForm>(c); }},
        {"P_BoukaForm", [](AppContext& c, MenuForm&) { return registered<P_BoukaForm>(c); }},
        {"P_IninForm", [](AppContext& c, MenuForm&) { return registered<P_IninForm>(c); }},
        {"P_GyoumuForm", [](AppContext& c, MenuForm&) { return registered<P_GyoumuForm>(c); }},
        {"P_KirokuboForm", [](AppContext& c, MenuForm&) { return registered<P_KirokuboForm>(c); }},
        {"ShuYoutoForm", [](AppContext& c, MenuForm&) { return own(new ShuYoutoForm(c)); }},
        {"ShicfrmSplash",
         [](AppContext& c, MenuForm&) { return own(new ShicfrmSplash(c, sickHouseAnswer)); }},
        {"M_ArchitectForm", [](AppContext& c, MenuForm&) { return registered<M_ArchitectForm>(c); }},
        {"M_ConnectCorpForm", [](AppContext& c, MenuForm&) { return registered<M_ConnectCorpForm>(c); }},
        {"M_UserMasterForm", [](AppContext& c, MenuForm&) { return registered<M_UserMasterForm>(c); }},
        {"UserSrchForm", [](AppContext& c, MenuForm&) { return own(new UserSrchForm(c)); }},
        {"FolderMakeForm", [](AppContext& c, MenuForm&) { return own(new FolderMakeForm(c)); }},
        {"UserInportForm", [](AppContext& c, MenuForm&) { return own(new UserInportForm(c, 1)); }},
        {"OptionSet", [](AppContext& c, MenuForm&) { return registered<OptionSet>(c); }},
        {"ColorSplash", [](AppContext&, MenuForm&) { return own(new ColorSplash); }},
        {"MailAddSet", [](AppContext& c, MenuForm&) { return registered<MailAddSet>(c); }},
        {"SignForm", [](AppContext& c, MenuForm&) { return registered<SignForm>(c); }},
        {"MailAddPopForm", [](AppContext& c, MenuForm&) { return own(new MailAddPopForm(c, 1)); }},
        {"WriteForm", [](AppContext& c, MenuForm&) { return own(new WriteForm(c)); }},
        {"UniteForm", [](AppContext&, MenuForm&) { return own(new UniteForm); }},
        {"DMLabelForm",
         [](AppContext& c, MenuForm&) {
             // two recipients chosen, so that the grid shows its headings
             DmRecipient one;
             one.ID = 1;
             one.Post = "183-0023";
             one.Name1 = QStringLiteral("山田");
             one.Name2 = QStringLiteral("太郎");
             one.Addr1 = QStringLiteral("東京都府中市宮町一丁目");
             DmRecipient two = one;
             two.ID = 2;
             two.Name1 = QStringLiteral("佐藤");
             c.labels.DmChosen = {one, two};
             return registered<DMLabelForm>(c);
         }},
        {"DMUserForm",
         [](AppContext& c, MenuForm&) { return own(new DMUserForm(c, dmchooser::Lists{})); }},
        {"cal1", [](AppContext& c, MenuForm&) { return registered<cal1>(c); }},
        {"VersionWin", [](AppContext& c, MenuForm&) { return registered<VersionWin>(c); }},
        {"HelpForm",
         [](AppContext& c, MenuForm&) {
             auto* help = new HelpForm(c);
             help->SetHtml(QStringLiteral("\\MANUAL\\index.html"));
             return own(help);
         }},
        {"AdrForm", [](AppContext& c, MenuForm&) { return own(new AdrForm(c)); }},
    };
    return table;
}

// Waits until the window is shown and its first events (activation, deferred loads) have run.
void settle(QWidget* w)
{
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("%s was not shown", w->metaObject()->className());
    QCoreApplication::processEvents();
}

// The frames of the window whose title is drawn cut: the title, in the font it is drawn with,
// is wider than the room the style gives it (and is clipped to that room).
QStringList cutTitles(QWidget* w)
{
    QStringList cut;
    for (QGroupBox* box : w->findChildren<QGroupBox*>()) {
        if (box->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (box->isFlat())
            option.features |= QStyleOptionFrame::Flat;
        const QRect room = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        const int width = QFontMetrics(box->font()).horizontalAdvance(box->title());
        if (width > room.width())
            cut << QStringLiteral("%1 (%2 in %3)").arg(box->title()).arg(width).arg(room.width());
    }
    return cut;
}

// The room a caption's text takes in the window, or an empty rectangle for what is no caption
// of one line (a picture, a wrapped note, a rich text, an empty one).
QRect captionText(QWidget* c, QWidget* window)
{
    QRect text;
    if (auto* label = qobject_cast<QLabel*>(c)) {
        if (typeid(*label) != typeid(QLabel)) // one that draws itself
            return {};
        if (label->text().isEmpty() || label->wordWrap() || label->text().contains('\n')
            || Qt::mightBeRichText(label->text()) || label->textFormat() == Qt::RichText)
            return {};
        QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        if (label->indent() > 0)
            room.setLeft(room.left() + label->indent());
        text = label->style()->itemTextRect(label->fontMetrics(), room, label->alignment(), true, label->text());
    } else if (qobject_cast<QCheckBox*>(c) || qobject_cast<QRadioButton*>(c)) {
        auto* box = static_cast<QAbstractButton*>(c);
        if (box->text().isEmpty())
            return {};
        text = QRect(QPoint(0, 0), QSize(box->sizeHint().width(), box->height()));
    } else {
        return {};
    }
    return QRect(c->mapTo(window, text.topLeft()), text.size());
}

// A control a caption may stand against.
bool isBox(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w)
           || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w)
           || qobject_cast<QAbstractItemView*>(w)
           || (qobject_cast<QLabel*>(w) && static_cast<QLabel*>(w)->frameShape() != QFrame::NoFrame);
}

// The captions of the window that are cut, or whose text runs against the box to their right
// or against their own border.
QStringList touchingCaptions(QWidget* window)
{
    // pixels at least between a caption's text and what follows it: the advance of a text
    // holds the letters' own margins, a check box's size the box and its text only
    constexpr int Apart = 1;
    constexpr int BoxApart = 2;
    QStringList faults;
    QList<QWidget*> shown;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window) && w->isVisible())
            shown << w;
    for (QWidget* c : shown) {
        const QRect text = captionText(c, window);
        if (text.isEmpty())
            continue;
        const QRect own(c->mapTo(window, QPoint(0, 0)), c->size());
        const QString name = QStringLiteral("「%1」").arg(qobject_cast<QLabel*>(c) ? static_cast<QLabel*>(c)->text()
                                                                              : static_cast<QAbstractButton*>(c)->text());
        if (text.right() > own.right() || text.left() < own.left()) {
            faults << name + QStringLiteral(" cut (%1 in %2)").arg(text.width()).arg(own.width());
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(c); label && label->frameShape() != QFrame::NoFrame) {
            const QRect inside(c->mapTo(window, label->contentsRect().topLeft()), label->contentsRect().size());
            if (text.left() - inside.left() < Apart || inside.right() - text.right() - 1 < Apart)
                faults << name + QStringLiteral(" against its border");
            continue;
        }
        for (QWidget* b : shown) {
            if (b == c || !isBox(b) || b->isAncestorOf(c) || c->isAncestorOf(b))
                continue;
            const QRect box(b->mapTo(window, QPoint(0, 0)), b->size());
            const int middle = text.center().y();
            if (middle < box.top() || middle > box.bottom() || box.left() < own.left())
                continue;
            if (box.left() - text.right() - 1 < (qobject_cast<QLabel*>(c) ? Apart : BoxApart)
                && box.right() > text.right())
                faults << name + QStringLiteral(" against ") + b->objectName() + QStringLiteral(" (%1)").arg(box.left() - text.right() - 1);
        }
    }
    return faults;
}

} // namespace

class WindowScreensTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void captionsStandApart_data();
    void captionsStandApart();

private:
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<MenuForm> m_menu;
    QString m_pictures;
};

void WindowScreensTest::initTestCase()
{
    if (QGuiApplication::primaryScreen()->size() != Screen)
        qWarning("the screen is not %d × %d: the windows open as they would on this one", Screen.width(),
                 Screen.height());
    m_app = std::make_unique<TestApp>();
    fixture::addPostcodes();
    fixture::Office office;
    db::Database("saledata").insert("UserMaster", {{"Name", QStringLiteral("山田太郎")},
                                                   {"Name1", QStringLiteral("山田")},
                                                   {"Name2", QStringLiteral("太郎")},
                                                   {"Furi1", QStringLiteral("やまだ")},
                                                   {"Furi2", QStringLiteral("たろう")},
                                                   {"ADR11", QStringLiteral("東京都")},
                                                   {"EMAIL1", "yamada@example.com"}});
    // an architect and a partner with values of ordinary length, to see them whole
    db::Database("masterdata")
        .insert("Architect", {{"U_NAME", QStringLiteral("設計一郎")},
                              {"U_POST1", "183-0023"},
                              {"U_ADDR1", QStringLiteral("東京都")},
                              {"U_ADDR2", QStringLiteral("府中市宮町一丁目")},
                              {"U_CLASS1", QStringLiteral("一級")},
                              {"U_CLASS2", QStringLiteral("国土交通大臣")},
                              {"U_CLASS3", "123456"},
                              {"C_NAME", QStringLiteral("設計一郎建築設計事務所")},
                              {"C_ADDR1", QStringLiteral("神奈川県")},
                              {"C_CLASS1", QStringLiteral("一級")},
                              {"C_CLASS2", QStringLiteral("神奈川県")},
                              {"C_CLASS3", "12345"}});
    db::Database("masterdata")
        .insert("ConnectCorp", {{"Name", QStringLiteral("株式会社府中電設")},
                                {"POST", "183-0023"},
                                {"Addr1", QStringLiteral("東京都")},
                                {"Addr2", QStringLiteral("府中市宮町一丁目")},
                                {"FLACK_NAME", QStringLiteral("田中")}});
    db::Database("masterdata")
        .insert("MailAcountMaster", {{"Name", QStringLiteral("事務所")}, {"MailADDR", "office@example.com"},
                                     {"SMPT", "127.0.0.1"}});
    writeFile(m_app->path("MANUAL/index.html"),
              QStringLiteral("<html><head><title>目次</title></head><body><h1>目次</h1>"
                             "<p>物件の登録から申請書の出力まで。</p></body></html>")
                  .toUtf8());
    writeFile(m_app->path("import.csv"),
              cp932::encode(QStringLiteral("\"氏名\",\"フリガナ\",\"郵便番号\",\"電話番号\",\"備考\"\r\n"
                                           "\"山田太郎\",\"ヤマダタロウ\",\"183-0023\",\"042-000-0000\",\"\"\r\n")));
    m_app->ctx().customers.ImportCsvPath = m_app->path("import.csv");
    if (LoadProjectRecord(m_app->ctx().project, office.a) != 0)
        QFAIL("the project did not load");
    m_menu = std::make_unique<MenuForm>(m_app->ctx());
    fixture::showActive(*m_menu);
    m_pictures = qEnvironmentVariable("MILTEA_SCREENS_DIR");
    if (!m_pictures.isEmpty()) {
        m_pictures = QDir(m_pictures).absolutePath();
        QDir().mkpath(m_pictures);
    }
    // the attachment chooser shows the working folder: one that is the same for every run
    QDir::setCurrent(QDir::tempPath());
}

void WindowScreensTest::cleanupTestCase()
{
    m_menu.reset();
    m_app.reset();
}

void WindowScreensTest::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != m_menu.get() && w->isVisible())
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowScreensTest::windowFitsTheScreen_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < rows().size(); ++i)
        QTest::newRow(rows()[i].name) << i;
}

void WindowScreensTest::windowFitsTheScreen()
{
    QFETCH(int, row);
    const Row& r = rows()[row];
    Opened opened = r.open(m_app->ctx(), *m_menu);
    QWidget* w = opened.window;
    QVERIFY2(w, r.name);
    QCOMPARE(w->metaObject()->className(), r.name);
    settle(w);
    if (!m_pictures.isEmpty()) {
        QVERIFY(w->grab().save(QDir(m_pictures).filePath(QString::fromLatin1(r.name) + ".png")));
        // and every other page of its tab controls, as <window class>-<control>-<page>.png
        const QList<QTabWidget*> tabs = w->findChildren<QTabWidget*>();
        for (int t = 0; t < tabs.size(); ++t) {
            const int shown = tabs[t]->currentIndex();
            for (int i = 0; i < tabs[t]->count(); ++i) {
                if (i == shown)
                    continue;
                tabs[t]->setCurrentIndex(i);
                QCoreApplication::processEvents();
                QVERIFY(w->grab().save(QDir(m_pictures).filePath(
                    QStringLiteral("%1-%2-%3.png").arg(QString::fromLatin1(r.name)).arg(t).arg(i))));
            }
            tabs[t]->setCurrentIndex(shown);
        }
    }

    const QRect drawn = w->geometry().marginsAdded(AssumedFrame);
    const QString size = QStringLiteral("%1 × %2 with its frame").arg(drawn.width()).arg(drawn.height());
    if (DoNotFitYet.contains(r.name))
        QEXPECT_FAIL("", qPrintable(size), Continue);
    QVERIFY2(drawn.width() <= WorkArea.width() && drawn.height() <= WorkArea.height(), qPrintable(size));
    const QStringList cut = cutTitles(w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

// The windows whose texts stand where the design puts them, in a box of the design's width.
const QStringList PlacedTexts{"M_ArchitectForm", "M_ConnectCorpForm", "M_UserMasterForm", "OptionSet",
                              "MailAddSet", "DMLabelForm", "DMUserForm"};

void WindowScreensTest::captionsStandApart_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("points"); // the desktop's font at this size (0: as it is)
    for (int i = 0; i < rows().size(); ++i) {
        QTest::newRow(rows()[i].name) << i << 0;
        // a desktop's larger font: the placed texts draw closer, within their boxes
        if (PlacedTexts.contains(rows()[i].name))
            QTest::addRow("%s at 10 points", rows()[i].name) << i << 10;
    }
}

// On every page of the window, each caption stands whole and apart from the box it names.
void WindowScreensTest::captionsStandApart()
{
    QFETCH(int, row);
    QFETCH(int, points);
    const Row& r = rows()[row];
    const QFont desktop = QApplication::font();
    QFont font = desktop;
    if (points > 0)
        font.setPointSize(points);
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&desktop] { QApplication::setFont(desktop); });
    Opened opened = r.open(m_app->ctx(), *m_menu);
    QWidget* w = opened.window;
    QVERIFY2(w, r.name);
    settle(w);
    QStringList faults = touchingCaptions(w);
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown)
                continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            faults << touchingCaptions(w);
        }
        tabs->setCurrentIndex(shown);
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
}

// The screen is the smallest one the program is used on (the offscreen platform's own is
// smaller).
int main(int argc, char** argv)
{
    QTemporaryFile screens(QDir::tempPath() + "/miltea-screen-XXXXXX.json");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.open()) {
        screens.write(QStringLiteral("{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, "
                                     "\"width\": %1, \"height\": %2, \"logicalDpi\": 96}]}")
                          .arg(Screen.width())
                          .arg(Screen.height())
                          .toUtf8());
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    WindowScreensTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowscreens.moc"
