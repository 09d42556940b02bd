// Every window a user sees, opened on a small office: it must fit a 1366×768 screen with its
// frame, open inside the screen's available area (the windows that keep their place have it
// stored off the screen) and show every frame's title whole, and when MILTEA_SCREENS_DIR names a folder its picture is saved there as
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
#include "app/application.h"
#include "forms/combotexts.h"
#include "forms/inputmethod.h"
#include "forms/recordbinder.h"
#include "forms/layouttable.h"
#include "platform/cp932.h"
#include "platform/printer.h"
#include "platform/prompt.h"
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
#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionToolButton>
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
constexpr QMargins ResizableFrame(5, 30, 5, 5);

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
        QStyleOptionGroupBox option = forms::GroupBoxOption(box);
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

// The captions of the window that are cut, whose text runs against the box to their right or
// against their own border, or that a box to their left runs under.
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
            if (middle < box.top() || middle > box.bottom())
                continue;
            if (box.left() < own.left()) {
                // a box to its left that runs under its text
                if (box.right() >= text.left())
                    faults << name + QStringLiteral(" under ") + b->objectName() + QStringLiteral(" (%1)").arg(box.right() - text.left() + 1);
                continue;
            }
            if (box.left() - text.right() - 1 < (qobject_cast<QLabel*>(c) ? Apart : BoxApart)
                && box.right() > text.right())
                faults << name + QStringLiteral(" against ") + b->objectName() + QStringLiteral(" (%1)").arg(box.left() - text.right() - 1);
        }
    }
    return faults;
}


// The room a common desktop's title bar takes beside its title: the window's icon, three
// buttons and the bar's margins.
constexpr int AssumedTitleBar = 150;

// A page just shown: its boxes fit their texts once it is laid out, queued, and may queue more.
void settlePage()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

// Every page of the window's tab controls shown in turn (the page first shown last again),
// `look` called on each.
void onEveryPage(QWidget* w, const std::function<void()>& look)
{
    look();
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown)
                continue;
            tabs->setCurrentIndex(i);
            settlePage();
            look();
        }
        tabs->setCurrentIndex(shown);
        QCoreApplication::processEvents();
    }
}

// The lists of the window that show a horizontal scroll bar although their columns fit:
// the columns but the last as they are, the last as wide as its heading, within the room
// the rows have.
QStringList needlessScrollBars(QWidget* window)
{
    QStringList faults;
    for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) {
        if (!list->isVisible() || !list->horizontalScrollBar()->isVisible())
            continue;
        QHeaderView* header = nullptr;
        if (auto* tree = qobject_cast<QTreeView*>(list))
            header = tree->header();
        else if (auto* table = qobject_cast<QTableView*>(list))
            header = table->horizontalHeader();
        if (!header || header->isHidden())
            continue;
        int last = -1;
        for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual)
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                last = header->logicalIndex(visual);
        if (last < 0)
            continue;
        int columns = qMin(header->sectionSize(last), qMax(header->minimumSectionSize(), header->sectionSizeHint(last)));
        for (int logical = 0; logical < header->count(); ++logical)
            if (logical != last && !header->isSectionHidden(logical))
                columns += header->sectionSize(logical);
        if (columns <= list->viewport()->width())
            faults << QStringLiteral("%1 (columns of %2 in %3)").arg(list->objectName()).arg(columns).arg(list->viewport()->width());
    }
    return faults;
}

// The boxes whose window has no room for their longest entries (the zones beside the site's
// areas, the legal names of the uses, the label layouts beside the preview, the licence kind
// between the contractor's licensing authority and number, whose list holds the authorities):
// they show an entry's beginning, and their opened lists show every entry whole.
const QRegularExpression BoxesLackingRoom(
    QStringLiteral("^(Size1[3-6]|KubunDisp[0-9]*|F[0-9]Kubun[0-9]+Disp|DMCombo|Toku1)$"));

// The faults of a drop-down box's opened list: it stands on the screen's available area, by
// its box (touching it, its left edge at the box's, or moved left only as far as it must to
// end at the screen's right edge), and shows every entry whole where the screen can hold the
// longest; a list whose longest entry the screen cannot hold reaches from its box to the
// screen's edge.
QStringList openedListFaults(QComboBox* box, const QString& longestEntry)
{
    QStringList faults;
    QAbstractItemView* view = box->view();
    const QRect opened = view->window()->geometry();
    const QRect at(box->mapToGlobal(QPoint(0, 0)), box->size());
    const QRect area = box->screen()->availableGeometry();
    const auto where = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    if (!area.contains(opened))
        faults << QStringLiteral("%1's opened list at %2 leaves the screen").arg(box->objectName(), where(opened));
    const int shown = view->viewport()->width();
    const int longest = view->sizeHintForColumn(0);
    const bool screenHoldsIt = longest + opened.width() - shown <= area.width();
    // a list that cannot show its longest entry whole anyway has no need to move left
    const bool byItsLeft = opened.left() == at.left()
                           || (screenHoldsIt && opened.left() < at.left() && opened.right() == area.right());
    const bool touching = opened.top() <= at.bottom() + 1 && opened.bottom() >= at.top() - 1;
    if (!byItsLeft || !touching)
        faults << QStringLiteral("%1's opened list at %2, its box at %3").arg(box->objectName(), where(opened), where(at));
    if (screenHoldsIt) {
        if (shown < longest)
            faults << QStringLiteral("%1's opened list: 「%2」 needs %3 in %4").arg(box->objectName(), longestEntry)
                          .arg(longest).arg(shown);
    } else if (opened.right() != area.right()) {
        faults << QStringLiteral("%1's opened list ends at %2, before the screen's edge").arg(box->objectName())
                      .arg(opened.right());
    }
    return faults;
}

// The list entries the window's drop-down boxes cut: each entry stands whole in its box's
// text field when it is picked, and in any case in the opened list.
QStringList cutListEntries(QWidget* window)
{
    QStringList faults;
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        if (!box->isVisible() || box->count() == 0)
            continue;
        const int room = forms::ComboTextRoom(box);
        int longest = 0;
        QString longestEntry;
        for (int i = 0; i < box->count(); ++i)
            if (const int needs = box->fontMetrics().horizontalAdvance(box->itemText(i)); needs > longest) {
                longest = needs;
                longestEntry = box->itemText(i);
            }
        if (longest > room && !BoxesLackingRoom.match(box->objectName()).hasMatch())
            faults << QStringLiteral("%1: 「%2」 needs %3 in %4").arg(box->objectName(), longestEntry).arg(longest).arg(room);
        box->showPopup();
        QAbstractItemView* view = box->view();
        if (!QTest::qWaitFor([view] { return view->isVisible(); })) {
            faults << box->objectName() + QStringLiteral("'s list does not open");
            continue;
        }
        faults << openedListFaults(box, longestEntry);
        box->hidePopup();
    }
    return faults;
}

// The lists whose columns take the widths the user left them (stored; the customer master's
// mail column at its default, a quarter of the list, is a pixel short of its heading).
const QStringList StoredWidths{QStringLiteral("M_UserMasterForm/UserListView")};

// The headings of the window's lists that their columns cut: each shows whole, or its list
// has no room left for it (its columns fill the list).
QStringList cutHeadings(QWidget* window)
{
    QStringList faults;
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        auto* list = qobject_cast<QAbstractItemView*>(header->parentWidget());
        if (!list || !header->isVisible() || header->orientation() != Qt::Horizontal
            || StoredWidths.contains(window->objectName() + '/' + list->objectName()))
            continue;
        int columns = 0;
        QStringList cut;
        for (int logical = 0; logical < header->count(); ++logical) {
            if (header->isSectionHidden(logical))
                continue;
            columns += header->sectionSize(logical);
            const QString heading = header->model()->headerData(logical, Qt::Horizontal).toString();
            if (!heading.isEmpty() && header->sectionSize(logical) < header->sectionSizeHint(logical))
                cut << QStringLiteral("「%1」 %2 in %3").arg(heading).arg(header->sectionSizeHint(logical))
                           .arg(header->sectionSize(logical));
        }
        if (!cut.isEmpty() && columns < list->viewport()->width())
            faults << QStringLiteral("%1: %2 with %3 px left").arg(list->objectName(), cut.join(QStringLiteral(", ")))
                          .arg(list->viewport()->width() - columns);
        else if (columns > list->viewport()->width() && !cut.isEmpty())
            faults << QStringLiteral("%1: %2, its columns wider than the list").arg(list->objectName(), cut.join(QStringLiteral(", ")));
    }
    return faults;
}

// The window's help buttons read 「?」, as every window's, with no picture of a style's.
QStringList helpButtonFaults(QWidget* window)
{
    QStringList faults;
    for (QPushButton* button : window->findChildren<QPushButton*>(QStringLiteral("HelpBtn")))
        if (button->isVisible() && (button->text() != QStringLiteral("?") || !button->icon().isNull()))
            faults << QStringLiteral("%1 reads 「%2」%3").arg(button->objectName(), button->text(),
                                                           button->icon().isNull() ? QString() : QStringLiteral(" with a picture"));
    return faults;
}

// The boxes of the window that stand on a frame's top line or under its title's text,
// rather than below them.
QStringList boxesOnFrameTitles(QWidget* window)
{
    QStringList faults;
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
        if (box->title().isEmpty() || !box->isVisible())
            continue;
        const QStyleOptionGroupBox option = forms::GroupBoxOption(box);
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        const int line = forms::FrameTopLine(box);
        const int text = title.top() + box->fontMetrics().height(); // the title's line of text
        for (QWidget* child : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible() || !isBox(child))
                continue;
            const QRect r = child->geometry();
            const bool underTitle = r.left() <= title.right() && r.right() >= title.left();
            if (r.top() <= line + 1 || (underTitle && r.top() <= text))
                faults << QStringLiteral("%1 in %2 at %3 (title to %4, line at %5)")
                              .arg(child->objectName(), box->title())
                              .arg(r.top())
                              .arg(text)
                              .arg(line);
        }
    }
    return faults;
}

// What the file dialog that `open` shows holds: the texts of its kinds of file and, when
// `entry` is named, whether that entry of its list shows its name whole. The dialog is
// Qt's own, shown modally as the program shows it, and cancelled.
struct FileDialogSeen {
    bool shown = false;
    QStringList kinds;
    bool listed = false;
    int nameRoom = 0;  // the name column's room for the entry
    int nameNeeds = 0; // what the entry's name and icon take
};

FileDialogSeen fileDialogOf(const std::function<void()>& open, const QString& entry = {})
{
    FileDialogSeen seen;
    const bool testMode = Prompt::testMode();
    Prompt::setTestMode(false);
    QTimer look;
    look.setInterval(20);
    int tries = 0;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QModelIndex found;
        if (tree && !entry.isEmpty())
            for (int r = 0; r < tree->model()->rowCount(tree->rootIndex()); ++r)
                if (tree->model()->index(r, 0, tree->rootIndex()).data().toString() == entry)
                    found = tree->model()->index(r, 0, tree->rootIndex());
        if (!entry.isEmpty() && !found.isValid() && ++tries < 500)
            return; // the folder is still being read
        look.stop();
        seen.shown = true;
        if (auto* kinds = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < kinds->count(); ++i)
                seen.kinds << kinds->itemText(i);
        if (found.isValid()) {
            QCoreApplication::processEvents();
            seen.listed = true;
            seen.nameRoom = tree->visualRect(found).width();
            seen.nameNeeds = tree->sizeHintForIndex(found).width();
        }
        dialog->reject();
    });
    look.start();
    open();
    look.stop();
    Prompt::setTestMode(testMode);
    return seen;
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
    void listsScrollOnlyWhereTheirColumnsExceed_data();
    void listsScrollOnlyWhereTheirColumnsExceed();
    void listEntriesStandWhole_data();
    void listEntriesStandWhole();
    void headingsAndHelpButtons_data();
    void headingsAndHelpButtons();
    void inputMethodOffHoldsInEveryState_data();
    void inputMethodOffHoldsInEveryState();
    void maskedQuestionTakesNoInputMethod();
    void boxesTakingNoTypingTakeNoText_data();
    void boxesTakingNoTypingTakeNoText();
    void folderWindowHelpButton();
    void licenceLineShowsItsValuesWhole();
    void addressBookListsShowRows();
    void screensUseTheScreenFont();
    void calendarHeaderReadsYearThenMonth();
    void fileDialogKinds_data();
    void fileDialogKinds();

private:
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<MenuForm> m_menu;
    QString m_pictures;

    void noFaultOnEveryPage(const std::function<QStringList(QWidget*)>& faultsOf);
};

void WindowScreensTest::initTestCase()
{
    if (QGuiApplication::primaryScreen()->size() != Screen)
        qWarning("the screen is not %d × %d: the windows open as they would on this one", Screen.width(),
                 Screen.height());
    // the desktop as the program sets it up at its start
    QVERIFY2(InstallJapaneseDesktop(), "Qt's Japanese translations are installed");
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
    // the windows that keep their place stored it off the screen's right and bottom edges
    db::Database options("optiondata");
    const QVariantMap farPlaces{{"USR_TOP", 9000}, {"USR_LEFT", 18000}, {"CNCT_TOP", 9000},
                                {"CNCT_LEFT", 18000}, {"MAIL_TOP", 9000}, {"MAIL_LEFT", 18000}};
    if (const auto row = options.selectOne("SELECT ID FROM OptionMaster ORDER BY ID"))
        options.update("OptionMaster", row->num("ID"), farPlaces);
    else
        options.insert("OptionMaster", farPlaces);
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
                settlePage();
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
    // and it opened inside the screen's available area, whatever place was stored for it, its
    // frame counted: where the platform draws none, a desktop's, whose borders round a window
    // that can be resized are 5 px wide
    const QRect area = w->screen()->availableGeometry();
    QRect framed = w->frameGeometry();
    if (framed == w->geometry() && !(w->windowFlags() & Qt::FramelessWindowHint))
        framed = w->geometry().marginsAdded(w->minimumSize() != w->maximumSize() ? ResizableFrame : AssumedFrame);
    QVERIFY2(area.contains(framed), qPrintable(QStringLiteral("at %1,%2 %3×%4 with its frame")
                                                   .arg(framed.x()).arg(framed.y()).arg(framed.width()).arg(framed.height())));
    const QStringList cut = cutTitles(w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));

    // the window's title whole in a desktop's title bar (where the design does not fix its width)
    QFont bold = w->font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(w->windowTitle()) + AssumedTitleBar;
    QVERIFY2(w->width() >= title || w->minimumWidth() == w->maximumWidth(),
             qPrintable(QStringLiteral("「%1」 needs %2 in %3").arg(w->windowTitle()).arg(title).arg(w->width())));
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

// On every page of the window, each caption stands whole and apart from the box it names, and
// every box below the title of its frame.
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
    QStringList faults;
    onEveryPage(w, [&] { faults << touchingCaptions(w) << boxesOnFrameTitles(w); });
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
}

void WindowScreensTest::listsScrollOnlyWhereTheirColumnsExceed_data()
{
    windowFitsTheScreen_data();
}

// Opens the window of the test's row and looks for faults on every page of it.
void WindowScreensTest::noFaultOnEveryPage(const std::function<QStringList(QWidget*)>& faultsOf)
{
    QFETCH(int, row);
    const Row& r = rows()[row];
    Opened opened = r.open(m_app->ctx(), *m_menu);
    QWidget* w = opened.window;
    QVERIFY2(w, r.name);
    settle(w);
    QStringList faults;
    onEveryPage(w, [&] { faults << faultsOf(w); });
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
}

// A list as wide as its columns shows no horizontal scroll bar, on every page of every window.
void WindowScreensTest::listsScrollOnlyWhereTheirColumnsExceed()
{
    noFaultOnEveryPage(needlessScrollBars);
}

void WindowScreensTest::listEntriesStandWhole_data()
{
    windowFitsTheScreen_data();
}

// Every entry of a drop-down box stands whole in the box, on every page of every window.
void WindowScreensTest::listEntriesStandWhole()
{
    noFaultOnEveryPage(cutListEntries);
}

void WindowScreensTest::headingsAndHelpButtons_data()
{
    windowFitsTheScreen_data();
}

// The lists' headings stand whole where their lists have the room (the recipient chooser's and
// the address book's mail columns), and the help buttons read 「?」, on every page of every window.
void WindowScreensTest::headingsAndHelpButtons()
{
    noFaultOnEveryPage([](QWidget* w) { return cutHeadings(w) << helpButtonFaults(w); });
}

void WindowScreensTest::inputMethodOffHoldsInEveryState_data()
{
    windowFitsTheScreen_data();
}

namespace {

// Whether the input method takes a control's keys, as the platform asks it.
bool takesInputMethod(QObject* control)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(control, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// A box the user can type into now.
bool writable(QWidget* field)
{
    if (auto* combo = qobject_cast<QComboBox*>(field))
        field = combo->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->isEnabled() && !line->isReadOnly();
    if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        return text->isEnabled() && !text->isReadOnly();
    return false;
}

// What is wrong with a field whose input method is off: it takes the input method, its
// attribute is on, its hints ask for other than Latin input.
QString inputMethodFaults(QWidget* field)
{
    QStringList faults;
    if (takesInputMethod(field))
        faults << QStringLiteral("takes the input method");
    if (field->testAttribute(Qt::WA_InputMethodEnabled))
        faults << QStringLiteral("attribute on");
    if (!(field->inputMethodHints() & Qt::ImhPreferLatin))
        faults << QStringLiteral("hints");
    if (field->hasFocus() && QGuiApplication::focusObject() && takesInputMethod(QGuiApplication::focusObject()))
        faults << QStringLiteral("its focus takes the input method");
    return faults.isEmpty() ? QString() : field->objectName() + ": " + faults.join(", ");
}

} // namespace

// Every field that its table marks input method off takes the keys directly, half-width,
// whatever the desktop's input method is set to, in every window and after every change of
// the window's state: loaded, cleared and loaded again, disabled and enabled, its boxes
// read-only and writable again (locked and unlocked), hidden and shown again, focused. The fields marked on take
// the input method.
void WindowScreensTest::inputMethodOffHoldsInEveryState()
{
    QFETCH(int, row);
    const Row& r = rows()[row];
    Opened opened = r.open(m_app->ctx(), *m_menu);
    QWidget* w = opened.window;
    QVERIFY2(w, r.name);
    settle(w);
    QList<QWidget*> off;
    for (forms::RecordBinder* binder : w->findChildren<forms::RecordBinder*>()) {
        for (const forms::Field& f : binder->table()) {
            QWidget* field = binder->widget(f.objectName());
            if (f.ime == forms::Ime::Off && !off.contains(field))
                off << field;
            else if (f.ime == forms::Ime::On && writable(field))
                QVERIFY2(takesInputMethod(field), qPrintable(f.objectName()));
        }
    }
    for (QWidget* field : w->findChildren<QWidget*>()) // made from a table that no binder holds
        if (forms::InputMethodKeptOff(field) && !off.contains(field) && !field->parentWidget()->inherits("QComboBox"))
            off << field;
    const auto faultsWhen = [&](const char* state) {
        QStringList faults;
        for (QWidget* field : std::as_const(off))
            if (const QString f = inputMethodFaults(field); !f.isEmpty())
                faults << f;
        return faults.isEmpty() ? QString() : QString::fromLatin1(state) + ": " + faults.join("; ");
    };
#define CHECK_STATE(state) QVERIFY2(faultsWhen(state).isEmpty(), qPrintable(faultsWhen(state)))
    CHECK_STATE("loaded");
    if (r.name == QByteArray("MenuForm")) {
        m_menu->ClearPanes();
        CHECK_STATE("cleared");
        fixture::clickLine(m_menu->projectList(), 0);
        CHECK_STATE("loaded again");
    }
    w->setEnabled(false);
    w->setEnabled(true);
    CHECK_STATE("enabled again");
    for (QWidget* field : std::as_const(off)) {
        QWidget* box = field;
        if (auto* combo = qobject_cast<QComboBox*>(field))
            box = combo->lineEdit();
        // locked and unlocked (a box that the window shows read-only is so again afterwards)
        if (auto* line = qobject_cast<QLineEdit*>(box)) {
            const bool was = line->isReadOnly();
            line->setReadOnly(!was);
            line->setReadOnly(was);
            if (was) {
                line->setReadOnly(false);
                CHECK_STATE("writable");
                line->setReadOnly(true);
            }
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
            const bool was = text->isReadOnly();
            text->setReadOnly(!was);
            text->setReadOnly(was);
        }
        const bool enabled = field->isEnabled();
        field->setEnabled(!enabled);
        field->setEnabled(enabled);
    }
    CHECK_STATE("locked and unlocked");
    w->hide();
    w->show();
    settle(w);
    CHECK_STATE("shown again");
    for (QWidget* field : std::as_const(off)) {
        if (!field->isVisible() || !field->isEnabled())
            continue;
        field->setFocus();
        const QString faults = inputMethodFaults(field);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("focused: ") + faults));
    }
#undef CHECK_STATE
}

// The prompt service's masked question (a password asked at a send) takes the keys directly,
// as the fields marked input method off do: a secret is never shown converting.
void WindowScreensTest::maskedQuestionTakesNoInputMethod()
{
    Prompt::setTestMode(false);
    const auto testMode = qScopeGuard([] { Prompt::setTestMode(true); });
    QString faults = QStringLiteral("no question was shown");
    QTimer watch; // the question's loop runs inside the call: the user answers it from there
    watch.setInterval(20);
    int ticks = 0;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* question = QApplication::activeModalWidget();
        auto* answer = question ? question->findChild<QLineEdit*>() : nullptr;
        if (!answer || (!answer->hasFocus() && ++ticks < 100))
            return;
        watch.stop();
        answer->setFocus();
        faults = inputMethodFaults(answer);
        QTest::keyClicks(answer, "pass1234");
        QTest::keyClick(answer, Qt::Key_Return);
    });
    watch.start();
    std::optional<QString> answered;
    QTimer::singleShot(0, this, [&] {
        answered = Prompt::secretText(m_menu.get(), QStringLiteral("office@example.com のパスワードを入力してください。"),
                                      QStringLiteral("パスワード入力"));
    });
    QTRY_VERIFY(answered.has_value());
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    QCOMPARE(answered.value_or(QString()), QString("pass1234"));
}

void WindowScreensTest::boxesTakingNoTypingTakeNoText_data()
{
    windowFitsTheScreen_data();
}

namespace {

// A box that takes no typing in its state: read-only, or a list or spin box whose edit part
// is (the edit part itself is reached through them).
bool takesNoTyping(QWidget* c)
{
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(c); spin && spin->isReadOnly())
        return true;
    if (auto* combo = qobject_cast<QComboBox*>(c))
        c = combo->lineEdit();
    else if (qobject_cast<QAbstractSpinBox*>(c))
        c = c->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    else if (c->parentWidget() && (c->parentWidget()->inherits("QComboBox") || c->parentWidget()->inherits("QAbstractSpinBox")))
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(c))
        return line->isReadOnly();
    if (auto* text = qobject_cast<QPlainTextEdit*>(c))
        return text->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(c))
        return text->isReadOnly();
    return false;
}

QString textOf(QWidget* box)
{
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        return spin->text();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(box))
        return text->toPlainText();
    if (auto* text = qobject_cast<QTextEdit*>(box))
        return text->toPlainText();
    return {};
}

// What reached a box that takes no typing: the input method taken, its committed text, a
// conversion left in it and committed by the frame (as a click elsewhere commits it), a
// paste, a drop. Focused where it can be.
QStringList textTakenBy(QWidget* box, bool focus)
{
    QStringList taken;
    QString before = textOf(box);
    const auto check = [&](const char* what) {
        if (textOf(box) != before)
            taken << QStringLiteral("%1 (%2)").arg(QLatin1String(what), textOf(box));
        before = textOf(box);
    };
    if (takesInputMethod(box))
        taken << QStringLiteral("takes the input method");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("入力"));
    QCoreApplication::sendEvent(box, &commit);
    check("committed");
    if (focus && box->focusPolicy() != Qt::NoFocus && box->isEnabled()) {
        box->setFocus(Qt::MouseFocusReason);
        if (box->hasFocus() && QGuiApplication::focusObject() && takesInputMethod(QGuiApplication::focusObject()))
            taken << QStringLiteral("its focus takes the input method");
        QInputMethodEvent preedit(QStringLiteral("変換"), {});
        QCoreApplication::sendEvent(box, &preedit);
        forms::CommitPendingInput();
        check("left converting");
    }
    QApplication::clipboard()->setText(QStringLiteral("貼付"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    check("pasted");
    QMimeData data;
    data.setText(QStringLiteral("搬入"));
    const QPoint at = box->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
    check("dropped");
    return taken.isEmpty() ? QStringList() : QStringList{box->objectName() + ": " + taken.join(", ")};
}

} // namespace

// Every box that takes no typing in its window's state (a locked title, a box only shown, a
// box filled from a list or by arrows, the manual's text) takes no text from the input
// method, a paste or a drop either, on every page.
void WindowScreensTest::boxesTakingNoTypingTakeNoText()
{
    QFETCH(int, row);
    const Row& r = rows()[row];
    Opened opened = r.open(m_app->ctx(), *m_menu);
    QWidget* w = opened.window;
    QVERIFY2(w, r.name);
    settle(w);
    QList<QWidget*> boxes;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (takesNoTyping(c))
            boxes << c;
    QStringList faults;
    QList<QWidget*> focused;
    onEveryPage(w, [&] {
        for (QWidget* box : std::as_const(boxes))
            if (!focused.contains(box) && box->isVisible()) {
                faults << textTakenBy(box, true);
                focused << box;
            }
    });
    for (QWidget* box : std::as_const(boxes))
        if (!focused.contains(box))
            faults << textTakenBy(box, false);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

// The project folders' window shows its help button, which reads 「?」 as every window's.
void WindowScreensTest::folderWindowHelpButton()
{
    AppContext& ctx = m_app->ctx();
    const int mode = ctx.customers.FolderTableMode;
    const auto back = qScopeGuard([&ctx, mode] { ctx.customers.FolderTableMode = mode; });
    ctx.customers.FolderTableMode = 1;
    Opened opened = own(new FolderMakeForm(ctx));
    settle(opened.window);
    auto* help = opened.window->findChild<QPushButton*>(QStringLiteral("HelpBtn"));
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->text(), QStringLiteral("?"));
    QVERIFY2(help->icon().isNull(), "the help button shows a picture");
}

// Types a text into the box as a user does (committed by the input method).
static void typeInto(QWidget* box, const QString& text)
{
    box->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(box->hasFocus());
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(box, &commit);
}

// The contractor's licence line on the outline sheet holds a six-character licensing authority,
// a licence kind and a six-digit number whole, typed, and after the focus has left them.
void WindowScreensTest::licenceLineShowsItsValuesWhole()
{
    Opened opened = registered<P_GaiyouForm>(m_app->ctx());
    QWidget* sheet = opened.window;
    QVERIFY(sheet);
    settle(sheet);
    auto* authority = sheet->findChild<QComboBox*>(QStringLiteral("Kyoka1"));
    auto* kind = sheet->findChild<QComboBox*>(QStringLiteral("Toku1"));
    auto* number = sheet->findChild<QLineEdit*>(QStringLiteral("Gou7"));
    QVERIFY(authority && kind && number && authority->lineEdit() && kind->lineEdit());
    auto* tabs = sheet->findChild<QTabWidget*>();
    QVERIFY(tabs);
    for (int i = 0; i < tabs->count() && !authority->isVisible(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(authority->isVisible());
    const QList<std::pair<QLineEdit*, QString>> typed{{authority->lineEdit(), QStringLiteral("国土交通大臣")},
                                                      {kind->lineEdit(), QStringLiteral("般-30")},
                                                      {number, QStringLiteral("123456")}};
    for (const auto& [box, text] : typed) {
        typeInto(box, text);
        QCOMPARE(box->text(), text);
    }
    QTest::keyClick(number, Qt::Key_Tab);
    QTRY_VERIFY(!number->hasFocus());
    if (!m_pictures.isEmpty())
        QVERIFY(number->parentWidget()->grab().save(QDir(m_pictures).filePath(QStringLiteral("P_GaiyouForm-licence.png"))));
    QStringList cut;
    for (const auto& [box, text] : typed) {
        const QMargins m = box->textMargins();
        const int room = box->contentsRect().width() - m.left() - m.right() - 4;
        const int needs = box->fontMetrics().horizontalAdvance(text);
        if (needs > room)
            cut << QStringLiteral("「%1」 %2 px in %3").arg(text).arg(needs).arg(room);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    // the line's boxes stand inside their frame
    QWidget* frame = number->parentWidget();
    QVERIFY(frame);
    QVERIFY2(number->geometry().right() <= frame->contentsRect().right(), "the number runs out of its frame");
    Prompt::queueAnswer(msg::No); // the typed values are not kept
    sheet->close();
    QTRY_VERIFY(!opened.window || !opened.window->isVisible());
}

// The address book's recipient lists, each with a recipient, show two whole rows at least,
// beside their buttons.
void WindowScreensTest::addressBookListsShowRows()
{
    auto* book = new MailAddPopForm(m_app->ctx(), 1);
    Opened opened = own(book);
    settle(book);
    auto* customers = book->findChild<QTreeWidget*>(QStringLiteral("UserListView"));
    QVERIFY(customers);
    QTRY_VERIFY(customers->topLevelItemCount() > 0);
    customers->topLevelItem(0)->setSelected(true);
    for (const char* button : {"TObtn", "CCbtn", "BCCbtn"}) {
        auto* b = book->findChild<QPushButton*>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    for (const char* name : {"ToListView", "CCListView", "BCCListView"}) {
        auto* list = book->findChild<QTreeWidget*>(QString::fromLatin1(name));
        QVERIFY2(list && list->topLevelItemCount() == 1, name);
        const int rowHeight = list->visualItemRect(list->topLevelItem(0)).height();
        QVERIFY2(!list->horizontalScrollBar()->isVisible(), name);
        QVERIFY2(list->viewport()->height() >= 2 * rowHeight,
                 qPrintable(QStringLiteral("%1: %2 pixels for rows of %3").arg(name).arg(list->viewport()->height()).arg(rowHeight)));
    }
}

// Every window draws its texts in the proportional Japanese gothic, whatever LANG says (this
// test runs under LANG unset and under LANG=ja_JP.UTF-8): Latin letters and digits each at
// their own width.
void WindowScreensTest::screensUseTheScreenFont()
{
    const QString gothic = QFontInfo(QFont(QStringLiteral("IPAPGothic"))).family();
    QStringList faults;
    for (const Row& r : rows()) {
        Opened opened = r.open(m_app->ctx(), *m_menu);
        QWidget* w = opened.window;
        QVERIFY2(w, r.name);
        settle(w);
        onEveryPage(w, [&] {
            for (QLabel* label : w->findChildren<QLabel*>()) {
                if (!label->isVisible() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
                    continue;
                if (label->property("labelSlot").isValid())
                    continue; // the label sheet's preview: each item in the font its design gives it
                const QFontInfo info(label->font());
                const QFontMetrics metrics(label->font());
                if (info.family() != gothic
                    || metrics.horizontalAdvance(QStringLiteral("iiii")) == metrics.horizontalAdvance(QStringLiteral("mmmm")))
                    faults << QStringLiteral("%1 「%2」 in %3").arg(QString::fromLatin1(r.name), label->text(), info.family());
            }
        });
        if (w != m_menu.get())
            w->close();
        opened.owned.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(QStringLiteral(", "))));
}

// The schedule page's calendar reads its month as a Japanese user does, 「2026年12月」, the
// month's name clear of the arrow of its list; so too after the year is typed.
void WindowScreensTest::calendarHeaderReadsYearThenMonth()
{
    auto* view = m_menu->findChild<QCalendarWidget*>(QStringLiteral("MonthView1"));
    QVERIFY(view);
    view->setCurrentPage(2026, 12);
    auto* tabs = m_menu->findChild<QTabWidget*>();
    QVERIFY(tabs);
    const int first = tabs->currentIndex();
    for (int i = 0; i < tabs->count() && !view->isVisible(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
    }
    const auto back = qScopeGuard([tabs, first] { tabs->setCurrentIndex(first); });
    QVERIFY(view->isVisible());
    auto* year = view->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* month = view->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(year && month);
    QCOMPARE(year->text() + month->text(), QStringLiteral("2026年12月"));
    QVERIFY2(year->geometry().right() < month->geometry().left(), "the year stands before the month");
    QStyleOptionToolButton option;
    option.initFrom(month);
    const int arrow = month->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, month);
    QVERIFY2(month->width() >= month->fontMetrics().horizontalAdvance(month->text()) + 2 * arrow,
             qPrintable(QStringLiteral("「%1」 and its arrow in %2").arg(month->text()).arg(month->width())));

    QTest::mouseClick(year, Qt::LeftButton);
    auto* yearEdit = view->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    QVERIFY(yearEdit);
    QTRY_VERIFY(yearEdit->isVisible());
    yearEdit->selectAll();
    QTest::keyClicks(yearEdit, "2027");
    QTest::keyClick(yearEdit, Qt::Key_Return);
    QTRY_VERIFY(year->isVisible());
    QCOMPARE(view->yearShown(), 2027);
    QCOMPARE(year->text() + month->text(), QStringLiteral("2027年12月"));
    view->setCurrentPage(2027, 1);
    QCOMPARE(year->text() + month->text(), QStringLiteral("2027年1月"));
}

void WindowScreensTest::fileDialogKinds_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("写真選択") << "photo" << QStringList{QStringLiteral("(*.gif;*.jpg;*.bmp)")};
    QTest::newRow("添付ファイルの追加") << "attachments" << QStringList{QStringLiteral("(*.*)")};
    QTest::newRow("顧客のCSV読込") << "csv" << QStringList{QStringLiteral("(*.csv)")};
    QTest::newRow("シックハウスファイルの選択") << "sickhouse" << QStringList{QStringLiteral("(*.xlsx;*.xls)")};
}

// The file dialogs show each kind of file once, as the window writes it; the sick-house
// chooser's shows a long folder name whole where its list has the room.
void WindowScreensTest::fileDialogKinds()
{
    QFETCH(QString, window);
    QFETCH(QStringList, kinds);
    Opened opened;
    std::function<void()> open;
    QString entry;
    if (window == "photo") {
        auto* button = m_menu->findChild<QPushButton*>(QStringLiteral("Command10"));
        QVERIFY(button);
        open = [button] { button->click(); };
    } else if (window == "attachments") {
        opened = own(new UniteForm);
        auto* button = opened.window->findChild<QPushButton*>(QStringLiteral("AddCommand"));
        QVERIFY(button);
        open = [button] { button->click(); };
    } else if (window == "csv") {
        opened = registered<M_UserMasterForm>(m_app->ctx());
        auto* read = opened.window->findChild<QAction*>(QStringLiteral("mnCSVRead"));
        QVERIFY(read);
        open = [read] { read->trigger(); };
    } else {
        static QString answer;
        opened = own(new ShicfrmSplash(m_app->ctx(), answer));
        entry = QStringLiteral("PHOTOFLD20261213151018_竣工写真");
        QVERIFY(QDir().mkpath(m_app->path(QStringLiteral("SHIC/") + entry)));
        auto* saved = opened.window->findChild<QRadioButton*>(QStringLiteral("Option1_1"));
        auto* decide = opened.window->findChild<QPushButton*>(QStringLiteral("Command1"));
        QVERIFY(saved && decide);
        settle(opened.window);
        QTest::mouseClick(saved, Qt::LeftButton);
        open = [decide] { decide->click(); };
    }
    if (opened.window)
        settle(opened.window);
    const FileDialogSeen seen = fileDialogOf(open, entry);
    QVERIFY2(seen.shown, "no file dialog was shown");
    QCOMPARE(seen.kinds, kinds);
    if (!entry.isEmpty()) {
        QVERIFY2(seen.listed, qPrintable(entry));
        QVERIFY2(seen.nameRoom >= seen.nameNeeds,
                 qPrintable(QStringLiteral("%1 needs %2 in %3").arg(entry).arg(seen.nameNeeds).arg(seen.nameRoom)));
    }
}

// The screen is the smallest one the program is used on (the offscreen platform's own is
// smaller), and its windows have no frame, as on a desktop before it has framed them.
int main(int argc, char** argv)
{
    QTemporaryFile screens(QDir::tempPath() + "/miltea-screen-XXXXXX.json");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.open()) {
        screens.write(QStringLiteral("{\"windowFrameMargins\": false, "
                                     "\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, "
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
