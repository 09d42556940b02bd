// The record-book sheet: the book created or read when it opens, the date boxes, Enter and
// the pages, the title lock, the save into the sheet's own rows with the title file, the
// failures told, and closing with its question.
#include "sheets/projectrowsheet.h"

#include "forms/focuscolors.h"
#include "forms/inputfilters.h"
#include "platform/cp932.h"
#include "platform/prompt.h"
#include "platform/safefile.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "project/recordbook.h"
#include "sheets/recordbook/p_kirokuboform.h"

#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using rowsheet::Beeps;
using rowsheet::isClosed;

namespace {

const QStringList texts{"F_STR01", "F_STR02", "F_STR03", "F_STR04", "F_STR05"};

QList<db::Row> bookRows(qint64 key)
{
    return db::Database("anotheroption")
        .select("SELECT * FROM StrIntTable WHERE F_INT01 = ? ORDER BY ID", {key});
}

// Two projects, A shown in the main window, each with its record book (the project load
// makes it); A's rows hold a few values.
struct Office {
    TestApp app;
    qint64 a = 0, b = 0;
    Office()
    {
        a = fixture::addProject(1, QStringLiteral("山田邸新築工事"));
        b = fixture::addProject(1, QStringLiteral("佐藤ビル改修"));
        LoadProjectRecord(app.ctx().project, b);
        LoadProjectRecord(app.ctx().project, a);
        db::Database book("anotheroption");
        const QList<db::Row> rows = bookRows(a);
        book.update("StrIntTable", rows[3].num("ID"), {{"F_STR02", "6"}, {"F_STR05", QStringLiteral("現地確認")}});
        book.update("StrIntTable", rows[35].num("ID"), {{"F_STR02", "0012"}});
    }
    AppContext& ctx() { return app.ctx(); }
    QList<db::Record>& shared() { return app.ctx().project.record.KirokuboRecords; }
};

QPointer<P_KirokuboForm> openSheet(AppContext& ctx)
{
    return rowsheet::open<P_KirokuboForm>(ctx);
}

QLineEdit* box(QWidget* sheet, const char* control, int item)
{
    return sheet->findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(QLatin1String(control)).arg(item));
}

QPushButton* applyOf(QWidget* sheet)
{
    return sheet->findChild<QPushButton*>("EditBtn");
}

QCheckBox* titleCheckOf(QWidget* sheet)
{
    return sheet->findChild<QCheckBox*>("TitleCheck");
}

QTabWidget* tabsOf(QWidget* sheet)
{
    return sheet->findChild<QTabWidget*>("SSTab1");
}

// Shows the page of the box and puts the focus into it, as a click would.
void focusBox(P_KirokuboForm* sheet, QLineEdit* e, int item)
{
    tabsOf(sheet)->setCurrentIndex(P_KirokuboForm::pageOf(item));
    e->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(e, Qt::Key_End);
}

void typeInto(P_KirokuboForm* sheet, const char* control, int item, const QString& text)
{
    QLineEdit* e = box(sheet, control, item);
    focusBox(sheet, e, item);
    typeText(e, text);
}

QColor baseOf(const QWidget* w)
{
    return w->palette().color(QPalette::Active, QPalette::Base);
}

// Whether the platform's input method takes the box's keys, as the platform asks it.
bool takesInputMethod(QWidget* box)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(box, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// Offers text to the focused title box as the named source brings it: the input method's
// committed text, a conversion left pending and then a click into a content box, the paste
// of the box's menu, a drop. Returns the text offered.
QString offerText(P_KirokuboForm* sheet, QLineEdit* title, const QString& source)
{
    if (source == "commit") {
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("修正"));
        QCoreApplication::sendEvent(title, &commit);
        return QStringLiteral("修正");
    }
    if (source == "pending") {
        QInputMethodEvent preedit(QStringLiteral("確認"), {});
        QCoreApplication::sendEvent(title, &preedit);
        QLineEdit* content = box(sheet, "NaiyouText", 3);
        QTest::mouseClick(content, Qt::LeftButton);
        if (QApplication::focusWidget() != content)
            qWarning("the click did not reach the content box");
        focusBox(sheet, title, 2);
        return QStringLiteral("確認");
    }
    if (source == "menu") {
        QApplication::clipboard()->setText(QStringLiteral("貼付"));
        QContextMenuEvent request(QContextMenuEvent::Mouse, title->rect().center(), title->mapToGlobal(title->rect().center()));
        QCoreApplication::sendEvent(title, &request);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* paste = nullptr;
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->objectName() == QLatin1String("edit-paste"))
                paste = a;
        if (!menu)
            return {};
        if (paste) { // (a read-only box's menu has none) chosen as with the arrow keys
            menu->setActiveAction(paste);
            QTest::keyClick(menu, Qt::Key_Return);
        }
        if (menu->isVisible())
            menu->close(); // a click on a greyed entry leaves the menu open
        return QStringLiteral("貼付");
    }
    QMimeData data;
    data.setText(QStringLiteral("搬入"));
    const QPointF at = title->rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(title, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(title, &drop);
    return QStringLiteral("搬入");
}

QStringList fileLines(const QString& path)
{
    QString text = cp932::decode(readFile(path));
    if (text.endsWith("\r\n"))
        text.chop(2);
    return text.split("\r\n");
}

} // namespace

class RecordBookSheetTest : public QObject {
    Q_OBJECT
private slots:
    void openingCreatesWhatTheBookLacks_data();
    void openingCreatesWhatTheBookLacks();
    void openingShowsTheStoredBook();
    void dateBoxes_data();
    void dateBoxes();
    void enterAndPages();
    void titleLock();
    void lockedTitleTakesNoText_data();
    void lockedTitleTakesNoText();
    void saveWritesRowsAndTitleFile();
    void savesOnlyIntoItsOwnProject();
    void saveFailures_data();
    void saveFailures();
    void openingFailures();
    void unreadableTitleFile_data();
    void unreadableTitleFile();
    void closing_data();
    void closing();
};

void RecordBookSheetTest::openingCreatesWhatTheBookLacks_data()
{
    QTest::addColumn<int>("stored");
    QTest::newRow("no rows") << 0;
    QTest::newRow("ten rows") << 10;
    QTest::newRow("95 rows") << 95;
}

// The rows a book lacks are made when the sheet opens, every item with its title; a book
// of more rows shows its first 90.
void RecordBookSheetTest::openingCreatesWhatTheBookLacks()
{
    QFETCH(int, stored);
    Office o;
    db::Database book("anotheroption");
    book.exec("DELETE FROM StrIntTable WHERE F_INT01 = ?", {o.a});
    for (int k = 0; k < stored; ++k)
        book.insert("StrIntTable", {{"F_INT01", o.a}, {"F_STR05", QStringLiteral("旧%1").arg(k)}});
    // titles for every item, from the file
    QStringList titles;
    for (int k = 0; k < 90; ++k)
        titles << QStringLiteral("題%1").arg(k);
    writeFile(KirokuboTitlesPath(), cp932::encode(titles.join("\r\n") + "\r\n"));

    QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
    const QList<db::Row> rows = bookRows(o.a);
    QCOMPARE(rows.size(), qMax(stored, 90));
    for (int k = 0; k < 90; ++k) {
        if (k > 0)
            QVERIFY(rows[k].num("ID") > rows[k - 1].num("ID"));
        QCOMPARE(rows[k].num("F_INT01"), o.a);
        const bool made = k >= stored;
        QCOMPARE(rows[k].text("F_STR01"), made ? titles[k] : QString());
        QCOMPARE(box(sheet, "KoumokuText", k)->text(), rows[k].text("F_STR01"));
        QCOMPARE(box(sheet, "NaiyouText", k)->text(), made ? QString() : QStringLiteral("旧%1").arg(k));
        QCOMPARE(o.shared()[k].num("ID"), rows[k].num("ID"));
        QCOMPARE(sheet->items()[k].num("ID"), rows[k].num("ID"));
    }
    QCOMPARE(o.ctx().project.KirokuboTitles, titles);
    QVERIFY(!applyOf(sheet)->isEnabled());
    // a second opening makes nothing more
    sheet->close();
    QVERIFY(isClosed(sheet));
    sheet = openSheet(o.ctx());
    QCOMPARE(bookRows(o.a).size(), qMax(stored, 90));
    QVERIFY(Prompt::asked().isEmpty());
}

void RecordBookSheetTest::openingShowsTheStoredBook()
{
    Office o;
    QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
    QCOMPARE(sheet->windowTitle(), QStringLiteral("業務記録簿"));
    QCOMPARE(tabsOf(sheet)->currentIndex(), 0);
    const QStringList captions{"設計業務記録(1)", "設計業務記録(2)", "監理業務記録(1)", "監理業務記録(2)"};
    for (int p = 0; p < 4; ++p)
        QCOMPARE(tabsOf(sheet)->tabText(p), captions[p]);
    QCOMPARE(QApplication::focusWidget(), box(sheet, "YearText", 0));
    QVERIFY(sheet->titlesLocked());
    QVERIFY(!titleCheckOf(sheet)->isChecked());
    QCOMPARE(applyOf(sheet)->text(), QStringLiteral("摘要"));
    QVERIFY(!applyOf(sheet)->isEnabled());
    QCOMPARE(box(sheet, "KoumokuText", 37)->text(), QStringLiteral("許認可申請"));
    QCOMPARE(box(sheet, "YearText", 3)->text(), QStringLiteral("6"));
    QCOMPARE(box(sheet, "NaiyouText", 3)->text(), QStringLiteral("現地確認"));
    // item 35: the number in a wide box, its label, no month, day or content
    QCOMPARE(box(sheet, "YearText", 35)->text(), QStringLiteral("0012"));
    QVERIFY(box(sheet, "YearText", 35)->width() > 3 * box(sheet, "YearText", 34)->width());
    tabsOf(sheet)->setCurrentIndex(1);
    QVERIFY(sheet->findChild<QLabel*>("NumberLabel")->isVisible());
    QCOMPARE(sheet->findChild<QLabel*>("NumberLabel")->text(), QStringLiteral("管理番号を入力してください"));
    for (const char* hidden : {"MonthText", "DayText", "NaiyouText"})
        QVERIFY(!box(sheet, hidden, 35)->isVisible());
    QVERIFY(box(sheet, "MonthText", 34)->isVisible());
    // the client area as documented
    QCOMPARE(sheet->size(), QSize(495, 531));
    // one sheet at a time
    QCOMPARE(WindowRegistry::show<P_KirokuboForm>(o.ctx()), sheet.data());
}

void RecordBookSheetTest::dateBoxes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("letter after a digit") << "MonthText" << 4 << "1a" << "1" << 1;
    QTest::newRow("letters and full-width digits") << "DayText" << 60 << "a１2ｂ" << "2" << 3;
    QTest::newRow("no third character") << "YearText" << 80 << "123" << "12" << 0;
    QTest::newRow("number of item 35, no limit") << "YearText" << 35 << "-345678" << "0012345678" << 1;
}

void RecordBookSheetTest::dateBoxes()
{
    QFETCH(QString, control);
    QFETCH(int, item);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    Office o;
    QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
    Beeps beep;
    typeInto(sheet, control.toLatin1().constData(), item, typed);
    QCOMPARE(box(sheet, control.toLatin1().constData(), item)->text(), shown);
    QCOMPARE(beep.count, beeps);
    const QString column = control == "YearText" ? "F_STR02" : control == "MonthText" ? "F_STR03" : "F_STR04";
    QCOMPARE(o.shared()[item].text(column), shown);
    QVERIFY(applyOf(sheet)->isEnabled());
}

// Enter and the page change against the page table, over all 90 items.
void RecordBookSheetTest::enterAndPages()
{
    Office o;
    QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
    titleCheckOf(sheet)->click(); // titles unlocked: Enter in a title box moves on
    const auto enterFrom = [&](QLineEdit* from, int item) {
        focusBox(sheet, from, item);
        QTest::keyClick(from, Qt::Key_Return);
        return QApplication::focusWidget();
    };
    for (int k = 0; k < 90; ++k) {
        // the content box: the next item's title by page; 50 goes on to 74; a page's last
        // item keeps the focus
        QWidget* contentTarget = nullptr;
        const bool lastOfPage = k == 17 || k == 44 || k == 89 || k == 73;
        if (k == 50)
            contentTarget = box(sheet, "KoumokuText", 74);
        else if (!lastOfPage)
            contentTarget = box(sheet, "KoumokuText", k + 1);
        else
            contentTarget = box(sheet, "NaiyouText", k);
        if (k == 35) {
            QCOMPARE(enterFrom(box(sheet, "YearText", k), k), box(sheet, "KoumokuText", 36));
            QCOMPARE(enterFrom(box(sheet, "KoumokuText", k), k), box(sheet, "KoumokuText", 35));
            continue;
        }
        QCOMPARE(enterFrom(box(sheet, "KoumokuText", k), k), box(sheet, "YearText", k));
        QCOMPARE(enterFrom(box(sheet, "YearText", k), k), box(sheet, "MonthText", k));
        QCOMPARE(enterFrom(box(sheet, "MonthText", k), k), box(sheet, "DayText", k));
        QCOMPARE(enterFrom(box(sheet, "DayText", k), k), box(sheet, "NaiyouText", k));
        QCOMPARE(enterFrom(box(sheet, "NaiyouText", k), k), contentTarget);
    }
    // a page change puts the focus into the year box of the page's first item
    const QList<int> first{0, 18, 45, 51};
    for (int p : {1, 3, 2, 0}) {
        tabsOf(sheet)->setCurrentIndex(p);
        QCOMPARE(QApplication::focusWidget(), box(sheet, "YearText", first[p]));
    }
    // the tab key selects a date box's whole text, and leaves the caret at the end of a
    // content's
    QLineEdit* year = box(sheet, "YearText", 3);
    focusBox(sheet, box(sheet, "KoumokuText", 3), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), year);
    QTRY_COMPARE(year->selectedText(), QStringLiteral("6"));
    QTest::keyClick(year, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QLineEdit* content = box(sheet, "NaiyouText", 3);
    QCOMPARE(QApplication::focusWidget(), content);
    QCoreApplication::processEvents(); // whatever the focus change posted
    QVERIFY(!content->hasSelectedText());
    QCOMPARE(content->text(), QStringLiteral("現地確認"));
    QCOMPARE(content->cursorPosition(), 4);
    QVERIFY(!applyOf(sheet)->isEnabled()); // moving about is no edit
}

void RecordBookSheetTest::titleLock()
{
    Office o;
    QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
    const QColor window = QApplication::palette().color(QPalette::Base);
    QLineEdit* title = box(sheet, "KoumokuText", 2);
    // locked: typing, Delete, Backspace, paste and Enter change nothing
    focusBox(sheet, title, 2);
    QCOMPARE(baseOf(title), QColor(255, 255, 128));
    typeText(title, QStringLiteral("追記"));
    QTest::keyClick(title, Qt::Key_Backspace);
    title->home(false);
    QTest::keyClick(title, Qt::Key_Delete);
    QApplication::clipboard()->setText(QStringLiteral("貼付"));
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(title, Qt::Key_Return);
    QCOMPARE(title->text(), QStringLiteral("建築主打合"));
    QCOMPARE(QApplication::focusWidget(), title);
    QCOMPARE(baseOf(title), QColor(255, 255, 128)); // no focus colours while locked
    QVERIFY(!applyOf(sheet)->isEnabled());
    QCOMPARE(baseOf(box(sheet, "KoumokuText", 35)), window);
    QVERIFY(box(sheet, "KoumokuText", 35)->isReadOnly());

    // ticked: the boxes in the window colour and editable; the tick is no edit
    titleCheckOf(sheet)->click();
    QVERIFY(!sheet->titlesLocked());
    QVERIFY(!applyOf(sheet)->isEnabled());
    for (int k = 0; k < 90; ++k) {
        QVERIFY(!box(sheet, "KoumokuText", k)->isReadOnly());
        if (k != 2) // the focused one shows the focus colours
            QCOMPARE(baseOf(box(sheet, "KoumokuText", k)), window);
    }
    QVERIFY(FocusColors::showsFocused(title));
    Beeps beep;
    focusBox(sheet, title, 2);
    typeText(title, QStringLiteral("€済"));
    QCOMPARE(beep.count, 1); // Shift-JIS has no €
    QCOMPARE(title->text(), QStringLiteral("建築主打合済"));
    QVERIFY(applyOf(sheet)->isEnabled());
    QCOMPARE(o.shared()[2].text("F_STR01"), QStringLiteral("建築主打合済"));
    // item 35's title takes typing but no focus colours, and Enter stays
    QLineEdit* numberTitle = box(sheet, "KoumokuText", 35);
    focusBox(sheet, numberTitle, 35);
    typeText(numberTitle, QStringLiteral("等"));
    QCOMPARE(numberTitle->text(), QStringLiteral("設計図書管理等"));
    QCOMPARE(baseOf(numberTitle), window);

    // the save locks them again, タイトル変更 staying ticked; unticking keeps them locked
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QVERIFY(sheet->titlesLocked());
    QVERIFY(titleCheckOf(sheet)->isChecked());
    QCOMPARE(baseOf(title), QColor(255, 255, 128));
    titleCheckOf(sheet)->click();
    QVERIFY(sheet->titlesLocked());
    titleCheckOf(sheet)->click();
    QVERIFY(!sheet->titlesLocked());
}

void RecordBookSheetTest::lockedTitleTakesNoText_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("committed by the input method") << "commit";
    QTest::newRow("left converting, then a click") << "pending";
    QTest::newRow("pasted from the box's menu") << "menu";
    QTest::newRow("dropped") << "drop";
}

// A locked title takes text from no source, the input method is off in it, and the save
// stores and writes the title as it was; ticked, the same text reaches it.
void RecordBookSheetTest::lockedTitleTakesNoText()
{
    QFETCH(QString, source);
    Office o;
    QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
    QLineEdit* title = box(sheet, "KoumokuText", 2);
    const QString original = title->text();
    focusBox(sheet, title, 2);
    QVERIFY(!takesInputMethod(title));
    QVERIFY(!offerText(sheet, title, source).isEmpty());
    QCOMPARE(title->text(), original);
    QCOMPARE(o.shared()[2].text("F_STR01"), original);
    QVERIFY(!applyOf(sheet)->isEnabled());
    // nothing of it is stored or written into the title file
    typeInto(sheet, "NaiyouText", 2, QStringLiteral("済"));
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QCOMPARE(bookRows(o.a)[2].text("F_STR01"), original);
    QCOMPARE(bookRows(o.a)[2].text("F_STR05"), QStringLiteral("済"));
    QCOMPARE(fileLines(KirokuboTitlesPath()).value(2), original);

    // unlocked: the input method is on in the title and the text reaches it (the menu's
    // paste, chosen offscreen, pastes nothing: left to the rows of the other sources)
    titleCheckOf(sheet)->click();
    focusBox(sheet, title, 2);
    QVERIFY(takesInputMethod(title));
    if (source == "menu")
        return;
    const QString offered = offerText(sheet, title, source);
    QCOMPARE(title->text().remove(offered), original);
    QCOMPARE(title->text().size(), original.size() + offered.size());
    QCOMPARE(o.shared()[2].text("F_STR01"), title->text());
    // locked again by the save: off again
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QCOMPARE(fileLines(KirokuboTitlesPath()).value(2), title->text());
    focusBox(sheet, title, 2);
    QVERIFY(!takesInputMethod(title));
}

void RecordBookSheetTest::saveWritesRowsAndTitleFile()
{
    Office o;
    db::Database("anotheroption").exec("UPDATE StrIntTable SET F_STR02 = '2024' WHERE ID = ?",
                                       {bookRows(o.a)[7].num("ID")});
    QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
    titleCheckOf(sheet)->click();
    QLineEdit* title = box(sheet, "KoumokuText", 5);
    focusBox(sheet, title, 5);
    typeText(title, QStringLiteral("～①㈱髙"));
    typeInto(sheet, "NaiyouText", 89, QStringLiteral("報告済"));
    typeInto(sheet, "DayText", 60, QStringLiteral("31"));
    QCOMPARE(box(sheet, "YearText", 7)->text(), QStringLiteral("2024")); // a stored text is not cut
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QVERIFY(Prompt::asked().isEmpty());
    QVERIFY(!applyOf(sheet)->isEnabled());

    const QList<db::Row> rows = bookRows(o.a);
    const QList<db::Record> shown = sheet->items();
    for (int k = 0; k < 90; ++k)
        for (const QString& c : texts)
            QCOMPARE(rows[k].text(c), shown[k].text(c));
    QCOMPARE(rows[5].text("F_STR01"), QStringLiteral("～①㈱髙"));
    QCOMPARE(rows[89].text("F_STR05"), QStringLiteral("報告済"));
    QCOMPARE(rows[60].text("F_STR04"), QStringLiteral("31"));
    QCOMPARE(rows[7].text("F_STR02"), QStringLiteral("2024"));
    QCOMPARE(rows[35].text("F_STR02"), QStringLiteral("0012"));

    // the title file: 90 Shift-JIS lines, CR LF each, the book's titles
    const QByteArray bytes = readFile(KirokuboTitlesPath());
    QCOMPARE(bytes.count("\r\n"), 90);
    QCOMPARE(bytes.count('\n'), 90);
    QStringList titles;
    for (const db::Row& r : rows.mid(0, 90))
        titles << r.text("F_STR01");
    QCOMPARE(bytes, cp932::encode(titles.join("\r\n") + "\r\n"));
    QVERIFY(bytes.contains(QByteArray("\r\n\x81\x60\x87\x40\x87\x8a")));
    QCOMPARE(fileLines(KirokuboTitlesPath()), titles);
    // read back byte for byte
    QStringList again(90);
    LoadKirokuboTitles(again);
    QCOMPARE(again[5], QStringLiteral("～①㈱髙"));
    QCOMPARE(cp932::encode(again.join("\r\n") + "\r\n"), bytes);
}

// Opened on A, the main window then on B: the edits and the save reach A's rows only, and
// B's record book in memory gets none of them.
void RecordBookSheetTest::savesOnlyIntoItsOwnProject()
{
    Office o;
    QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
    const QList<db::Row> before = bookRows(o.b);
    QCOMPARE(LoadProjectRecord(o.ctx().project, o.b), 0);
    typeInto(sheet, "NaiyouText", 10, QStringLiteral("Aの打合せ"));
    typeInto(sheet, "MonthText", 10, QStringLiteral("4"));
    for (const db::Record& item : o.shared()) {
        QCOMPARE(item.num("F_INT01"), o.b);
        QCOMPARE(item.text("F_STR05"), QString());
    }
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    QCOMPARE(bookRows(o.a)[10].text("F_STR05"), QStringLiteral("Aの打合せ"));
    QCOMPARE(bookRows(o.a)[10].text("F_STR03"), QStringLiteral("4"));
    const QList<db::Row> after = bookRows(o.b);
    for (int k = 0; k < 90; ++k)
        for (const QString& c : texts)
            QCOMPARE(after[k].text(c), before[k].text(c));
    QCOMPARE(o.shared()[10].text("F_STR05"), QString());
    QVERIFY(!applyOf(sheet)->isEnabled());
}

void RecordBookSheetTest::saveFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("rowsSaved");
    QTest::addColumn<QString>("told");
    QTest::newRow("database read-only") << "database" << false << "登録できませんでした。\n書き込む権限がありません。";
    QTest::newRow("rows removed") << "rows" << false << "業務記録簿の行が見つかりません。";
    QTest::newRow("title file read-only") << "file" << true << "項目名のファイルを保存できませんでした。";
    QTest::newRow("title file, disk full") << "disk" << true << "項目名のファイルを保存できませんでした。";
    QTest::newRow("a folder that cannot be written") << "folder" << false << "登録できませんでした。\n書き込む権限がありません。";
    QTest::newRow("title file linked into a folder that cannot be written") << "linked" << true
                                                                           << "項目名のファイルを保存できませんでした。";
}

void RecordBookSheetTest::saveFailures()
{
    QFETCH(QString, fault);
    QFETCH(bool, rowsSaved);
    QFETCH(QString, told);
    Office o;
    const QByteArray oldFile = cp932::encode(QStringLiteral("古い題\r\n"));
    writeFile(KirokuboTitlesPath(), oldFile);
    QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
    const QList<db::Row> before = bookRows(o.a);
    typeInto(sheet, "NaiyouText", 0, QStringLiteral("見積済"));
    db::Database book("anotheroption");
    if (fault == "database")
        book.exec("PRAGMA query_only = ON");
    else if (fault == "rows")
        book.exec("DELETE FROM StrIntTable WHERE F_INT01 = ?", {o.a});
    else if (fault == "file")
        ::chmod(QFile::encodeName(KirokuboTitlesPath()).constData(), 0444);
    else if (fault == "disk")
        SafeFile::setFaultForTests(SafeFile::Fault::Write);
    // a folder that nobody, root included, can write into: the application folder, or the one
    // a link in the title file's place leads into
    const QString locked = fault == "folder" ? o.app.folder() : fault == "linked" ? o.app.path("locked") : QString();
    const bool immutable = !locked.isEmpty();
    if (fault == "folder")
        writeFile(o.app.path("e-mail.log"), ""); // the log itself can be written
    if (fault == "linked") {
        QVERIFY(QDir().mkpath(locked));
        writeFile(locked + "/kirokubo_tl.ini", oldFile);
        QVERIFY(QFile::remove(KirokuboTitlesPath()));
        QVERIFY(QFile::link(locked + "/kirokubo_tl.ini", KirokuboTitlesPath()));
    }
    if (immutable && QProcess::execute("chattr", {"+i", locked}) != 0)
        QSKIP("a folder cannot be made immutable here");
    const auto mutableAgain = qScopeGuard([&] {
        if (immutable)
            QProcess::execute("chattr", {"-i", locked});
    });
    QTest::mouseClick(applyOf(sheet), Qt::LeftButton);
    SafeFile::setFaultForTests(SafeFile::Fault::None);
    book.exec("PRAGMA query_only = OFF");
    if (immutable)
        QCOMPARE(QProcess::execute("chattr", {"-i", locked}), 0);

    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY2(Prompt::last().text.startsWith(told), qPrintable(Prompt::last().text));
    QCOMPARE(readFile(KirokuboTitlesPath()), oldFile);
    QCOMPARE(applyOf(sheet)->isEnabled(), !rowsSaved);
    const QList<db::Row> after = bookRows(o.a);
    if (fault == "rows") {
        QVERIFY(after.isEmpty());
    } else {
        QCOMPARE(after[0].text("F_STR05"), rowsSaved ? QStringLiteral("見積済") : QString());
        for (int k = 1; k < 90; ++k)
            QCOMPARE(after[k].text("F_STR01"), before[k].text("F_STR01"));
    }
    QCOMPARE(box(sheet, "NaiyouText", 0)->text(), QStringLiteral("見積済"));
    const QString log = cp932::decode(readFile(o.app.path("e-mail.log")));
    QVERIFY(log.contains(QStringLiteral("エラーコード")));
    if (fault == "linked") { // the link stays, its cause told
        QVERIFY(QFileInfo(KirokuboTitlesPath()).isSymLink());
        QCOMPARE(Prompt::last().text, QStringLiteral("項目名のファイルを保存できませんでした。\n%1 に書き込めません。\n"
                                                     "書き込む権限がありません。")
                                          .arg(QDir::toNativeSeparators(KirokuboTitlesPath())));
    }
    if (fault == "disk") { // the cause in the user's words, the system's in the log only
        QCOMPARE(Prompt::last().text, QStringLiteral("項目名のファイルを保存できませんでした。\n%1 に書き込めません。\n"
                                                     "ディスクの空き容量が足りません。")
                                          .arg(QDir::toNativeSeparators(KirokuboTitlesPath())));
        QVERIFY2(log.contains("No space left on device"), qPrintable(log));
    }
}

void RecordBookSheetTest::openingFailures()
{
    // a title file that is no Shift-JIS text: told once, the titles stay as they were
    {
        Office o;
        const QStringList held = o.ctx().project.KirokuboTitles;
        writeFile(KirokuboTitlesPath(), QByteArray("\x82\xa0\xff\xfe\r\n"));
        QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::last().text.contains(QStringLiteral("Shift-JIS")));
        QCOMPARE(o.ctx().project.KirokuboTitles, held);
        QCOMPARE(box(sheet, "KoumokuText", 0)->text(), QStringLiteral("見積書提出"));
        sheet->close();
    }
    // a record book that cannot be read: told with its cause, and the sheet goes
    {
        Office o;
        db::Database::closeAll();
        writeFile(o.app.path("anotheroption.db"), QByteArray(4096, 'x'));
        QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::last().text.startsWith(QStringLiteral("業務記録簿を読み込めませんでした。\n")));
        QTRY_VERIFY(isClosed(sheet));
        QVERIFY(o.shared()[0].num("ID") > 0); // the shared book stays as loaded
    }
}

void RecordBookSheetTest::unreadableTitleFile_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("cause");
    QTest::newRow("a folder in its place") << EISDIR << QStringLiteral("同じ名前のフォルダがあります。");
    QTest::newRow("a link to no file") << ENOENT << QStringLiteral("ファイルがありません。");
    QTest::newRow("no permission to read") << EACCES << QStringLiteral("読み込む権限がありません。");
}

// A title file that cannot be read: told once with its cause in Japanese, the system's words
// in the error log; the titles stay as they were.
void RecordBookSheetTest::unreadableTitleFile()
{
    QFETCH(int, error);
    QFETCH(QString, cause);
    Office o;
    const QStringList held = o.ctx().project.KirokuboTitles;
    const QString path = KirokuboTitlesPath();
    if (error == EISDIR) {
        QVERIFY(QDir().mkpath(path));
    } else if (error == ENOENT) {
        QVERIFY(QFile::link(o.app.path("moved away.ini"), path));
    } else {
        writeFile(path, cp932::encode(QStringLiteral("別の題\r\n")));
        if (!takeReadPermission(path))
            QSKIP("a file without read permission is read all the same here (as root)");
    }
    QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("%1 を読み込めません。\n%2\n項目名はこれまでのものを使います。")
                                      .arg(QDir::toNativeSeparators(path), cause));
    QCOMPARE(o.ctx().project.KirokuboTitles, held);
    QCOMPARE(box(sheet, "KoumokuText", 0)->text(), QStringLiteral("見積書提出"));
    const QString log = cp932::decode(readFile(o.app.path("e-mail.log")));
    QVERIFY2(log.contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(log));
    sheet->close();
}

void RecordBookSheetTest::closing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<int>("answer");
    QTest::newRow("close box, cancel") << true << int(msg::Cancel);
    QTest::newRow("close box, no") << true << int(msg::No);
    QTest::newRow("OK, yes") << false << int(msg::Yes);
}

void RecordBookSheetTest::closing()
{
    QFETCH(bool, closeBox);
    QFETCH(int, answer);
    Office o;
    QPointer<P_KirokuboForm> sheet = openSheet(o.ctx());
    typeInto(sheet, "DayText", 20, QStringLiteral("9"));
    Prompt::queueAnswer(answer);
    if (closeBox)
        sheet->close();
    else
        QTest::mouseClick(sheet->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("データが編集されています。　保存しますか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("終了確認画面"));
    QCOMPARE(isClosed(sheet), answer != msg::Cancel);
    QCOMPARE(bookRows(o.a)[20].text("F_STR04"), answer == msg::Yes ? QStringLiteral("9") : QString());
    // the shared book keeps the last edit, saved or not
    QCOMPARE(o.shared()[20].text("F_STR04"), QStringLiteral("9"));
    if (answer == msg::Cancel)
        QVERIFY(applyOf(sheet)->isEnabled());
}

QTEST_MAIN(RecordBookSheetTest)
#include "tst_recordbooksheet.moc"
