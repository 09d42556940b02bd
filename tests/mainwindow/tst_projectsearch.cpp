// Moving projects into folders by drag and drop, and finding projects by telephone number.
#include "mainwindowfixture.h"

#include "platform/prompt.h"
#include "platform/windowregistry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopeGuard>

using namespace fixture;

namespace {

// The office with a fourth project, 田中邸, in the first folder.
struct ShownWithFourth {
    // Members are built in declaration order, so d is added to the database before form exists,
    // and the form's first listing already includes 田中邸.
    TestApp app;
    Office office;
    qint64 d = addProject(1, QStringLiteral("田中邸"));
    MenuForm form{app.ctx()};
    ShownWithFourth() { showActive(form); }
};

// Reads the FLD column of one GAIYOU row; the result of selectOne is dereferenced without a check,
// so the key must exist.
qint64 folderOf(qint64 key)
{
    return db::Database("kakunin").selectOne("SELECT FLD FROM GAIYOU WHERE ID = ?", {key})->num("FLD");
}

// Gives the centre of a row in the viewport's coordinates, which is what mouse events sent to the
// viewport expect.
QPoint centreOf(QTreeWidget* list, int row)
{
    return list->visualItemRect(list->topLevelItem(row)).center();
}

// Presses on a project line, drags to a global point and lets go there. The project
// list's viewport holds the mouse while the button is down, so it gets every event.
void dragProjects(MenuForm& form, int fromRow, const QPoint& toGlobal)
{
    // The press, moves and release all go straight to the viewport with sendEvent; the first move
    // goes 20 pixels below the press before the pointer moves to the drop point.
    QWidget* vp = form.projectList()->viewport();
    const QPoint from = centreOf(form.projectList(), fromRow);
    QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    for (const QPoint& global : {vp->mapToGlobal(from + QPoint(0, 20)), toGlobal}) {
        // Each move point is mapped back from global into the viewport, even when it lies outside
        // it, so the viewport tracks the pointer over other widgets.
        const QPoint local = vp->mapFromGlobal(global);
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, vp->mapFromGlobal(toGlobal), toGlobal,
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
}

} // namespace

class ProjectSearchTest : public QObject {
    Q_OBJECT
private slots:
    void draggingSelectedProjectsMovesThem();
    void dropOutsideTheFoldersChangesNothing();
    void pressOnAChosenLineWithoutDragIsAClick();
    void dropAsksToSaveFirst();
    void phoneSearch_data();
    void phoneSearch();
    void phoneSearchByEnter();
    void conditionalSearch();
};

void ProjectSearchTest::draggingSelectedProjectsMovesThem()
{
    ShownWithFourth s;
    QTreeWidget* list = s.form.projectList();
    // Folder 1 lists a, b and 田中邸 but not c, which is in the second folder.
    QCOMPARE(list->topLevelItemCount(), 3);
    clickLine(list, 0);
    clickLine(list, 1, Qt::ControlModifier);
    QCOMPARE(list->selectedItems().size(), 2);
    QWidget* folders = s.form.folderList()->viewport();
    dragProjects(s.form, 1, folders->mapToGlobal(centreOf(s.form.folderList(), 1)));
    QCOMPARE(folderOf(s.office.a), 2);
    QCOMPARE(folderOf(s.office.b), 2);
    QCOMPARE(folderOf(s.office.c), 2);
    QCOMPARE(folderOf(s.d), 1);
    // the folder shown before is listed again, without the moved projects
    QCOMPARE(s.form.currentFolder(), 1);
    // After the drop, folder 1 is listed again with only 田中邸, which is then loaded, and folder 2
    // lists all three moved or existing projects.
    QCOMPARE(lines(list), QStringList{QStringLiteral("田中邸")});
    QCOMPARE(s.form.loadedProjectKey(), s.d);
    QCOMPARE(s.form.folderList()->indexOfTopLevelItem(s.form.folderList()->currentItem()), 0);
    QCOMPARE(Prompt::asked().size(), 0);
    clickLine(s.form.folderList(), 1);
    QCOMPARE(lines(list).size(), 3);
}

// A release over the project list or over a pane field moves nothing, keeps folder 1 listed and
// does not leave the drag cursor on the list.
void ProjectSearchTest::dropOutsideTheFoldersChangesNothing()
{
    ShownWithFourth s;
    QTreeWidget* list = s.form.projectList();
    clickLine(list, 1);
    // released over the project list itself, then over the pane
    dragProjects(s.form, 1, list->viewport()->mapToGlobal(centreOf(list, 0)));
    dragProjects(s.form, 1, edit(s.form, "Kouji")->mapToGlobal(QPoint(5, 5)));
    QCOMPARE(folderOf(s.office.a), 1);
    QCOMPARE(folderOf(s.office.b), 1);
    QCOMPARE(lines(list).size(), 3);
    QCOMPARE(s.form.folderList()->indexOfTopLevelItem(s.form.folderList()->currentItem()), 0);
    QVERIFY(list->viewport()->cursor().shape() != Qt::DragMoveCursor);
}

void ProjectSearchTest::pressOnAChosenLineWithoutDragIsAClick()
{
    ShownWithFourth s;
    QTreeWidget* list = s.form.projectList();
    clickLine(list, 0);
    clickLine(list, 2, Qt::ShiftModifier);
    QCOMPARE(list->selectedItems().size(), 3);
    clickLine(list, 1);
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(s.form.loadedProjectKey(), s.office.b);
}

void ProjectSearchTest::dropAsksToSaveFirst()
{
    ShownWithFourth s;
    QTreeWidget* list = s.form.projectList();
    clickLine(list, 2); // 田中邸 shown
    QLineEdit* buken = edit(s.form, "Buken");
    buken->setFocus();
    typeText(buken, QStringLiteral("田中邸別棟"));
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(2)->setSelected(false);
    Prompt::queueAnswer(msg::Yes);
    QWidget* folders = s.form.folderList()->viewport();
    dragProjects(s.form, 0, folders->mapToGlobal(centreOf(s.form.folderList(), 1)));
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::asked()[0].title, QStringLiteral("登録確認"));
    QCOMPARE(db::Database("kakunin").selectOne("SELECT Buken FROM GAIYOU WHERE ID = ?", {s.d})->text("Buken"),
             QStringLiteral("田中邸別棟"));
    QCOMPARE(folderOf(s.office.a), 2);
    QCOMPARE(folderOf(s.d), 1);
}

// Blanks, hyphens and brackets in the typed number make no difference; the "other folder" row
// finds c in folder 2.
void ProjectSearchTest::phoneSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found"); // 0 none, 1 project a, 3 project c
    QTest::newRow("last four digits") << "5678" << 1;
    QTest::newRow("with hyphen") << "1234-5678" << 1;
    QTest::newRow("blanks") << "03 1234 5678" << 1;
    QTest::newRow("other folder") << "(045)987" << 3;
    QTest::newRow("no digits") << "abc" << 0;
    QTest::newRow("no such number") << "0120" << 0;
}

// The search starts with b loaded, so when nothing is found b stays loaded and no prompt appears.
void ProjectSearchTest::phoneSearch()
{
    QFETCH(QString, typed);
    QFETCH(int, found);
    ShownWithFourth s;
    clickLine(s.form.projectList(), 1); // 佐藤ビル改修 shown
    s.form.findChild<QLineEdit*>("TelText")->setText(typed);
    QTest::mouseClick(s.form.findChild<QPushButton*>("SrchBtn2"), Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 0);
    const qint64 expected = found == 1 ? s.office.a : found == 3 ? s.office.c : s.office.b;
    QCOMPARE(s.form.loadedProjectKey(), expected);
    QCOMPARE(s.app.ctx().project.CurrentProjectKey.B_ID, expected);
    QCOMPARE(s.form.currentFolder(), found == 3 ? 2 : 1);
    QCOMPARE(s.form.folderList()->indexOfTopLevelItem(s.form.folderList()->currentItem()),
             found == 3 ? 1 : 0);
    QTreeWidget* list = s.form.projectList();
    // userListRows maps list lines to their records, so the current line must be the loaded
    // project.
    QCOMPARE(s.form.userListRows()[list->indexOfTopLevelItem(list->currentItem())].B_ID, expected);
}

// Enter in TelText searches like the button and also fills CustomerSearchResult with the found
// project's name and folder.
void ProjectSearchTest::phoneSearchByEnter()
{
    ShownWithFourth s;
    QLineEdit* tel = s.form.findChild<QLineEdit*>("TelText");
    tel->setFocus();
    typeText(tel, "987-6543");
    QTest::keyClick(tel, Qt::Key_Return);
    QCOMPARE(s.form.loadedProjectKey(), s.office.c);
    QCOMPARE(edit(s.form, "Kouji")->text(), QStringLiteral("鈴木倉庫"));
    QCOMPARE(s.app.ctx().customers.CustomerSearchResult.Name, QStringLiteral("鈴木倉庫"));
    QCOMPARE(s.app.ctx().customers.CustomerSearchResult.folder, 2);
}

// Two customers are added; the hook drives the dialog each time it opens, and the scope guard
// rejects it if a failed check leaves it open.
void ProjectSearchTest::conditionalSearch()
{
    ShownWithFourth s;
    db::Database("saledata").insert("UserMaster", {{"U_No", -1}, {"FLD2", 2}, {"Name", QStringLiteral("鈴木倉庫")},
                                                   {"EMAIL1", "suzuki@example.jp"}, {"Tel1", "045-987-6543"},
                                                   {"ADR11", QStringLiteral("神奈川県")}});
    db::Database("saledata").insert("UserMaster", {{"U_No", 1}, {"Name", QStringLiteral("佐藤一郎")},
                                                   {"Tel1", "03-1111-2222"}});
    QStringList listed;
    bool sendEnabledBeforeClick = true;
    WindowRegistry::setModalHook([&](QDialog* d) {
        const auto closeAnyway = qScopeGuard([d] { if (d->isVisible()) d->reject(); }); // a failed check never hangs
        QCOMPARE(d->windowTitle(), QStringLiteral("顧客名検索"));
        d->findChild<QLineEdit*>("TelText")->setText("987");
        QTest::mouseClick(d->findChild<QPushButton*>("SrchBtn"), Qt::LeftButton);
        auto* list = d->findChild<QTreeWidget*>("UserListView");
        listed = lines(list);
        // Send is read before any line is chosen, and it must still be disabled at that point.
        sendEnabledBeforeClick = d->findChild<QPushButton*>("SendBtn")->isEnabled();
        clickLine(list, 0);
        QTest::mouseClick(d->findChild<QPushButton*>("SendBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(s.form.findChild<QPushButton*>("SrchBtn"), Qt::LeftButton);
    QCOMPARE(listed, QStringList{QStringLiteral("鈴木倉庫")});
    QVERIFY(!sendEnabledBeforeClick);
    const CustomerSearchResultType& result = s.app.ctx().customers.CustomerSearchResult;
    QCOMPARE(result.found, 1);
    QCOMPARE(result.folder, 2);
    QCOMPARE(result.EMAIL1, QStringLiteral("suzuki@example.jp"));
    QCOMPARE(s.form.currentFolder(), 2);
    QCOMPARE(s.form.loadedProjectKey(), s.office.c);

    // "閉じる": nothing is selected; a name on no line leaves the selection
    WindowRegistry::setModalHook([](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("CloseBtn"), Qt::LeftButton);
    });
    // Folder 1 is shown again first, so the check after Close shows that the folder is left
    // unchanged.
    clickLine(s.form.folderList(), 0);
    QTest::mouseClick(s.form.findChild<QPushButton*>("SrchBtn"), Qt::LeftButton);
    QCOMPARE(result.found, 0);
    QCOMPARE(s.form.currentFolder(), 1);
    // A name search started with Enter finds 佐藤一郎, and a double click on the line sends it without
    // the Send button, loading a in folder 1.
    WindowRegistry::setModalHook([](QDialog* d) {
        const auto closeAnyway = qScopeGuard([d] { if (d->isVisible()) d->reject(); });
        d->findChild<QLineEdit*>("NameText")->setText(QStringLiteral("佐藤"));
        QTest::keyClick(d->findChild<QLineEdit*>("NameText"), Qt::Key_Return);
        auto* list = d->findChild<QTreeWidget*>("UserListView");
        // a double click is a click followed by the second press
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, 0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, 0));
    });
    QTest::mouseClick(s.form.findChild<QPushButton*>("SrchBtn"), Qt::LeftButton);
    QCOMPARE(result.found, 1);
    QCOMPARE(result.Name, QStringLiteral("佐藤一郎"));
    QCOMPARE(s.form.loadedProjectKey(), s.office.a);
    QCOMPARE(s.form.currentFolder(), 1);
}

QTEST_MAIN(ProjectSearchTest)
#include "tst_projectsearch.moc"
