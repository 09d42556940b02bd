// Filing customers into folders by dragging them onto the folder list (left button moves,
// right button copies), the list put back where it stood, and deleting customers.
#include "customers/customermove.h"
#include "customers/m_usermasterform.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "support/activewindow.h"
#include "support/testapp.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

using customers::DragKind;
using customers::FolderSlots;

// Registering both types lets the slotRules data table carry them through QTest::addColumn and
// QFETCH; without it those columns do not compile.
Q_DECLARE_METATYPE(FolderSlots)
Q_DECLARE_METATYPE(DragKind)

namespace {

// The caller's slot map is copied and Name and Name1 are both set to the name, overwriting any
// such keys in the map. The value insert returns is used by the tests as the row's ID, which
// slotsOf looks up.
qint64 addCustomer(const QString& name, const QVariantMap& folderSlots)
{
    QVariantMap values = folderSlots;
    values.insert("Name", name);
    values.insert("Name1", name);
    return db::Database("saledata").insert("UserMaster", values);
}

// Reads the five slots in the fixed order U_No, FLD2, FLD3, FLD4, FLD5. A missing row gives an
// empty list, so any five-value comparison fails. A NULL reads as -99 so it never matches the -1
// expected for an empty slot: a NULL left in FLD5 would read {3, 4, -1, -1, -99}.
QList<qint64> slotsOf(qint64 id)
{
    const auto row = db::Database("saledata").selectOne(
        "SELECT U_No, FLD2, FLD3, FLD4, FLD5 FROM UserMaster WHERE ID = ?", {id});
    if (!row)
        return {};
    QList<qint64> held;
    for (const char* c : {"U_No", "FLD2", "FLD3", "FLD4", "FLD5"})
        held << (row->isNull(c) ? -99 : row->num(c));
    return held;
}

// The selectOne result is dereferenced unchecked, so the query must return a row with a column
// named N; every caller uses COUNT(*) AS N.
qint64 count(const QString& sql)
{
    return db::Database("saledata").selectOne(sql)->num("N");
}

QStringList lines(QTreeWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

// Gives the centre in the list viewport's coordinates, so the row must be scrolled into view for
// the point to land on it.
QPoint rowCentre(QTreeWidget* list, int row)
{
    return list->visualItemRect(list->topLevelItem(row)).center();
}

void clickLine(QTreeWidget* list, int row, Qt::KeyboardModifiers mods = {})
{
    // Scrolling first keeps rowCentre inside the viewport for rows below the visible area, as in
    // the 40-customer test.
    list->scrollToItem(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, rowCentre(list, row));
}

// Press on a customer row, move in two steps to a point of the screen, release there.
void drag(QTreeWidget* list, int fromRow, const QPoint& toGlobal, Qt::MouseButton button)
{
    QWidget* vp = list->viewport();
    const QPoint from = rowCentre(list, fromRow);
    // The press reports the button both as the event's button and as the held buttons.
    QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    // The first move is one pixel from the press point and the second jumps straight to the
    // target, so a drag never passes the rows in between. Moves report no button of their own and
    // the held button in buttons, as real mouse moves do.
    for (const QPoint& global : {vp->mapToGlobal(from + QPoint(1, 0)), toGlobal}) {
        // Every event goes to the customer viewport, even over the folder list, so only the global
        // position shows which folder row is under the pointer.
        const QPoint local = vp->mapFromGlobal(global);
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, vp->mapFromGlobal(toGlobal), toGlobal,
                        button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
}

// The tests expect row 0 to be folder 3, row 1 folder 5 and row 2 folder 7, and a folder 4 added
// later to be row 3.
QPoint folderRow(M_UserMasterForm* w, int row)
{
    return w->folderList()->viewport()->mapToGlobal(rowCentre(w->folderList(), row));
}

// Folders 3, 5 and 7 (folder 3 listed first); customers in folder 3.
struct Office {
    // Members are built before the constructor body, so app exists before saledata is cleared and
    // filled; its ctx() and path() serve open() and the file checks.
    TestApp app;
    // The IDs of the created customers in creation order; the tests take ids[i] to be row i of the
    // list when the form opens.
    QList<qint64> ids;
    // Both tables are emptied so only these three folders and these customers exist. Names are
    // padded to two digits, so i = 0 gives 顧客01 and i = 39 gives 顧客40, and name order matches ids
    // order.
    explicit Office(int customers = 4)
    {
        db::Database sale("saledata");
        sale.exec("DELETE FROM UserFolder");
        sale.exec("DELETE FROM UserMaster");
        for (const auto& [fid, name] : {std::pair{3, "三"}, {5, "五"}, {7, "七"}})
            sale.insert("UserFolder", {{"F_ID", fid}, {"Folder", QString::fromUtf8(name)}});
        for (int i = 0; i < customers; ++i)
            ids << addCustomer(QStringLiteral("顧客%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                               {{"U_No", 3}});
    }
    QPointer<M_UserMasterForm> open()
    {
        return openActive<M_UserMasterForm>(app.ctx(), "the customer master");
    }
};

// findChild returns null if the form has no line edit named NameText_0, so a renamed field crashes
// here rather than failing a comparison.
QString shownName(QWidget* w)
{
    return w->findChild<QLineEdit*>("NameText_0")->text();
}

} // namespace

class CustomerMoveTest : public QObject {
    Q_OBJECT
private slots:
    void slotRules_data();
    void slotRules();
    void dragMovesAndCopies();
    void releaseOffTheFoldersChangesNothing();
    void copyIntoFullSlotsIsRefusedPerCustomer();
    void pointerImages();
    void dropPutsTheListBack();
    void deleteAsksAndDeletes();
    void customerListedTwice();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
};

// Each row gives the slots held, the drag kind, the folder shown, the folder dropped on, the slots
// expected afterwards and whether the full flag is expected. The value e = -1 marks an empty slot.
void CustomerMoveTest::slotRules_data()
{
    QTest::addColumn<FolderSlots>("held");
    QTest::addColumn<DragKind>("kind");
    QTest::addColumn<qint64>("shown");
    QTest::addColumn<qint64>("target");
    QTest::addColumn<FolderSlots>("after");
    QTest::addColumn<bool>("full");
    const qint64 e = -1;
    QTest::newRow("move out of the shown folder")
        << FolderSlots{3, e, e, e, e} << DragKind::Move << qint64(3) << qint64(5)
        << FolderSlots{5, e, e, e, e} << false;
    QTest::newRow("move into a folder it is in already")
        << FolderSlots{3, 5, e, e, e} << DragKind::Move << qint64(3) << qint64(5)
        << FolderSlots{e, 5, e, e, e} << false;
    QTest::newRow("move onto the shown folder")
        << FolderSlots{3, 5, e, e, e} << DragKind::Move << qint64(3) << qint64(3)
        << FolderSlots{3, 5, e, e, e} << false;
    // Both FLD2 and FLD3 hold the shown folder 3, but only the first is replaced: {e, 3, 3, e, e}
    // becomes {e, 40000, 3, e, e}. The target 40000 is not one of the test folders.
    QTest::newRow("move: only the first slot of the shown folder")
        << FolderSlots{e, 3, 3, e, e} << DragKind::Move << qint64(3) << qint64(40000)
        << FolderSlots{e, 40000, 3, e, e} << false;
    QTest::newRow("move of a customer not in the shown folder")
        << FolderSlots{4, e, e, e, e} << DragKind::Move << qint64(3) << qint64(5)
        << FolderSlots{4, e, e, e, e} << false;
    QTest::newRow("copy into the first empty slot")
        << FolderSlots{3, 5, e, e, e} << DragKind::Copy << qint64(3) << qint64(7)
        << FolderSlots{3, 5, 7, e, e} << false;
    QTest::newRow("copy into a folder it is in")
        << FolderSlots{3, 5, e, e, e} << DragKind::Copy << qint64(3) << qint64(5)
        << FolderSlots{3, 5, e, e, e} << false;
    // Copying onto 4 finds it in FLD2, and the second 4 in FLD3 is cleared: {3, 4, 4} becomes {3,
    // 4, e}.
    QTest::newRow("copy clears later duplicates")
        << FolderSlots{3, 4, 4, e, e} << DragKind::Copy << qint64(3) << qint64(4)
        << FolderSlots{3, 4, e, e, e} << false;
    // All five slots are taken, so the slots stay as they were and full is set.
    QTest::newRow("copy into full slots")
        << FolderSlots{1, 2, 3, 4, 5} << DragKind::Copy << qint64(1) << qint64(6)
        << FolderSlots{1, 2, 3, 4, 5} << true;
    QTest::newRow("any other button")
        << FolderSlots{3, e, e, e, e} << DragKind::None << qint64(3) << qint64(5)
        << FolderSlots{3, e, e, e, e} << false;
}

// MoveCopySlots is called directly, with no form, and both parts of its SlotChange are compared.
void CustomerMoveTest::slotRules()
{
    QFETCH(FolderSlots, held);
    QFETCH(DragKind, kind);
    QFETCH(qint64, shown);
    QFETCH(qint64, target);
    QFETCH(FolderSlots, after);
    QFETCH(bool, full);
    const customers::SlotChange change = customers::MoveCopySlots(held, kind, shown, target);
    QCOMPARE(change.held, after);
    QCOMPARE(change.full, full);
}

void CustomerMoveTest::dragMovesAndCopies()
{
    Office o;
    // slots 3, 4, 4, -1, Null (a row of an older file): a copy onto 4 leaves 3, 4, -1, -1, -1
    db::Database sale("saledata");
    // This customer holds 3, 4, 4 and the next line empties FLD5 to NULL, the case slotsOf reads
    // as -99.
    const qint64 older = addCustomer("旧", {{"U_No", 3}, {"FLD2", 4}, {"FLD3", 4}});
    sale.exec("UPDATE UserMaster SET FLD5 = NULL WHERE ID = ?", {older});
    sale.insert("UserFolder", {{"F_ID", 4}, {"Folder", "四"}});
    QPointer<M_UserMasterForm> w = o.open();
    QTreeWidget* list = w->customerList();
    // right after opening the first folder is the shown one
    QCOMPARE(w->shownFolder(), 3);
    // Four Office customers plus the one added above.
    QCOMPARE(list->topLevelItemCount(), 5);

    // two customers left-dragged onto folder 5 leave folder 3
    clickLine(list, 0);
    clickLine(list, 1, Qt::ControlModifier);
    drag(list, 1, folderRow(w, 1), Qt::LeftButton);
    QCOMPARE(slotsOf(o.ids[0]), (QList<qint64>{5, -1, -1, -1, -1}));
    QCOMPARE(slotsOf(o.ids[1]), (QList<qint64>{5, -1, -1, -1, -1}));
    QCOMPARE(lines(list), (QStringList{"顧客03", "顧客04", "旧"}));
    // A move asks nothing.
    QCOMPARE(Prompt::asked().size(), 0);

    // right drag copies: the customer stays listed in folder 3 as well
    clickLine(list, 0);
    drag(list, 0, folderRow(w, 2), Qt::RightButton);
    QCOMPARE(slotsOf(o.ids[2]), (QList<qint64>{3, 7, -1, -1, -1}));
    QCOMPARE(lines(list).size(), 3);
    // Row 2 is the added customer; copying onto folder 4 clears the duplicate 4, and the NULL in
    // FLD5 comes back as -1.
    clickLine(list, 2);
    drag(list, 2, folderRow(w, 3), Qt::RightButton);
    QCOMPARE(slotsOf(older), (QList<qint64>{3, 4, -1, -1, -1}));
    // the customer list is focused and the folder list shows folder 3 again
    QCOMPARE(w->folderList()->currentItem(), w->folderList()->topLevelItem(0));
    QVERIFY(w->folderList()->topLevelItem(0)->isSelected());
    QVERIFY(list->hasFocus());
    w->close();
}

void CustomerMoveTest::releaseOffTheFoldersChangesNothing()
{
    Office o;
    QPointer<M_UserMasterForm> w = o.open();
    QTreeWidget* list = w->customerList();
    QTreeWidget* folders = w->folderList();
    clickLine(list, 0);
    // The three drop points are another customer row, the middle of the folder header, and a point
    // near the bottom-left of the folder viewport where the test expects no folder row.
    const QList<QPoint> places = {
        list->viewport()->mapToGlobal(rowCentre(list, 2)),              // the customer list
        folders->header()->mapToGlobal(folders->header()->rect().center()), // the header
        folders->viewport()->mapToGlobal(QPoint(5, folders->viewport()->height() - 3)),
    };
    for (const QPoint& at : places) {
        // Six drags in all, each with one button at one point; the slots are checked after each
        // place.
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
            drag(list, 0, at, b);
        QCOMPARE(slotsOf(o.ids[0]), (QList<qint64>{3, -1, -1, -1, -1}));
    }
    QCOMPARE(lines(list).size(), 4);
    QCOMPARE(folders->currentItem(), folders->topLevelItem(0));

    // while dragging the folder under the pointer is highlighted, the header highlights none
    QWidget* vp = list->viewport();
    const QPoint from = rowCentre(list, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    const auto moveTo = [&](const QPoint& global) {
        QMouseEvent move(QEvent::MouseMove, vp->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    };
    moveTo(folderRow(w, 2));
    QVERIFY(folders->topLevelItem(2)->isSelected());
    moveTo(places[1]);
    QCOMPARE(folders->selectedItems().size(), 0);
    // Going back to the customer list and releasing there must drop nothing and restore folder row
    // 0 as current.
    moveTo(places[0]);
    QMouseEvent release(QEvent::MouseButtonRelease, vp->mapFromGlobal(places[0]), places[0],
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    QCOMPARE(folders->currentItem(), folders->topLevelItem(0));
    QCOMPARE(slotsOf(o.ids[0]), (QList<qint64>{3, -1, -1, -1, -1}));

    // a click that moved a little on another row: that row's customer is shown
    QCOMPARE(w->shownCustomer(), o.ids[0]);
    // The press and release on row 2 are only a few pixels apart, so the test expects a click: row
    // 2 alone is selected and ids[2] is shown.
    drag(list, 2, list->viewport()->mapToGlobal(rowCentre(list, 2) + QPoint(2, 1)), Qt::LeftButton);
    QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(2)});
    QCOMPARE(w->shownCustomer(), o.ids[2]);
    w->close();
}

void CustomerMoveTest::copyIntoFullSlotsIsRefusedPerCustomer()
{
    // One plain customer plus two whose five slots are all full; the test expects list rows 0, 1
    // and 2 to be 顧客01, 満一 and 満二.
    Office o(1);
    const QVariantMap full{{"U_No", 3}, {"FLD2", 1}, {"FLD3", 2}, {"FLD4", 4}, {"FLD5", 6}};
    const qint64 a = addCustomer("満一", full);
    const qint64 b = addCustomer("満二", full);
    QPointer<M_UserMasterForm> w = o.open();
    QTreeWidget* list = w->customerList();
    clickLine(list, 0);
    // Shift selects rows 0 to 2, and the right drag targets folder 7.
    clickLine(list, 2, Qt::ShiftModifier);
    drag(list, 2, folderRow(w, 2), Qt::RightButton);
    // the notice once per full customer; the other customer is still copied
    QCOMPARE(Prompt::asked().size(), 2);
    for (const PromptRecord& r : Prompt::asked()) {
        QCOMPARE(r.text, QStringLiteral("これ以上コピー移動できません(MAX5件まで)"));
        QCOMPARE(r.title, QStringLiteral("確認"));
    }
    QCOMPARE(slotsOf(a), (QList<qint64>{3, 1, 2, 4, 6}));
    QCOMPARE(slotsOf(b), (QList<qint64>{3, 1, 2, 4, 6}));
    // The plain customer gets folder 7 in its first empty slot despite the two refusals.
    QCOMPARE(slotsOf(o.ids[0]), (QList<qint64>{3, 7, -1, -1, -1}));
    w->close();
}

void CustomerMoveTest::pointerImages()
{
    Office o;
    // the image over a folder row where one can be read; the platform's pointers otherwise
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // QImage writes PNG data because the format is given, whatever the .ICO name says.
    QVERIFY(image.save(o.app.path("DRAG3PG.ICO"), "PNG"));
    QPointer<M_UserMasterForm> w = o.open();
    QTreeWidget* list = w->customerList();
    QWidget* vp = list->viewport();
    const QPoint from = rowCentre(list, 0);
    const auto moveTo = [&](const QPoint& global, Qt::MouseButton button) {
        QMouseEvent move(QEvent::MouseMove, vp->mapFromGlobal(global), global, Qt::NoButton,
                         button, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    };
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        // A one-pixel step is enough to start the drag here; with no readable pointer file the
        // platform cursor for the button is expected.
        moveTo(vp->mapToGlobal(from + QPoint(0, 1)), button);
        // gpo08.cur is missing: the platform's drag pointer
        QCOMPARE(vp->cursor().shape(),
                 button == Qt::LeftButton ? Qt::DragMoveCursor : Qt::DragCopyCursor);
        moveTo(folderRow(w, 1), button);
        // Over folder row 1 the bitmap cursor built from the saved image is expected.
        QCOMPARE(vp->cursor().shape(), Qt::BitmapCursor);
        const QPoint back = vp->mapToGlobal(from);
        moveTo(back, button);
        QMouseEvent release(QEvent::MouseButtonRelease, vp->mapFromGlobal(back), back, button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &release);
        // After the release the viewport must no longer carry a cursor of its own.
        QVERIFY(!vp->testAttribute(Qt::WA_SetCursor));
    }
    QCOMPARE(slotsOf(o.ids[0]), (QList<qint64>{3, -1, -1, -1, -1}));
    w->close();
}

void CustomerMoveTest::dropPutsTheListBack()
{
    Office o(40);
    QPointer<M_UserMasterForm> w = o.open();
    QTreeWidget* list = w->customerList();
    QScrollBar* bar = list->verticalScrollBar();
    // The bar must reach past 10 for setValue(10) to hold.
    QVERIFY(bar->maximum() > 12);

    // rows 15 and 16 (from 1) moved away with row 15 the current one, the list scrolled to 10
    bar->setValue(10);
    // Row index 15 (顧客16) is clicked first, then index 14 (顧客15) with Ctrl, so index 14 ends up
    // current.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 15));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(list, 14));
    QCOMPARE(bar->value(), 10);
    drag(list, 14, folderRow(w, 1), Qt::LeftButton);
    // 40 less the two moved customers.
    QCOMPARE(list->topLevelItemCount(), 38);
    QCOMPARE(bar->value(), 10);
    // The current index stays 14, which now holds 顧客17, ids[16], because the two rows above it
    // left.
    QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 14);
    QCOMPARE(list->selectedItems().size(), 1);
    // the fields show the customer of the selected row
    QCOMPARE(shownName(w), QStringLiteral("顧客17"));
    QCOMPARE(w->shownCustomer(), o.ids[16]);

    // the last two rows moved: the row number is lowered to the new count
    list->scrollToBottom();
    // The last two rows, indexes 36 and 37, are selected and moved to folder 7.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 36));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(list, 37));
    drag(list, 37, folderRow(w, 2), Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 36);
    // The old current index 37 no longer exists among 36 rows, so it drops to the last index, 35.
    QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 35);
    QCOMPARE(shownName(w), list->topLevelItem(35)->text(0));
    QCOMPARE(w->folderList()->currentItem(), w->folderList()->topLevelItem(0));
    w->close();
}

void CustomerMoveTest::deleteAsksAndDeletes()
{
    Office o(5);
    db::Database sale("saledata");
    // ids[1] gets two family rows and ids[2] and ids[4] one each, four in all.
    for (const qint64 id : {o.ids[1], o.ids[1], o.ids[2], o.ids[4]})
        sale.insert("FamilyForm", {{"U_ID", id}, {"NAME", "家族"}});
    QPointer<M_UserMasterForm> w = o.open();
    QTreeWidget* list = w->customerList();
    auto* del = w->findChild<QPushButton*>("DelBtn");

    // nothing selected: nothing asked
    list->clearSelection();
    // With nothing selected the button asks nothing.
    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 0);

    clickLine(list, 1);
    clickLine(list, 3, Qt::ShiftModifier);
    // Enter at the question answers No: nothing deleted, the folder listed again
    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    const PromptRecord q = Prompt::last();
    QCOMPARE(q.text, QStringLiteral("3件の顧客名を削除します。　よろしいですか？"));
    QCOMPARE(q.title, QStringLiteral("確認画面"));
    QCOMPARE(q.defaultAnswer, int(msg::No));
    QCOMPARE(q.buttons, (QList<int>{msg::Yes, msg::No}));
    QCOMPARE(count("SELECT COUNT(*) AS N FROM UserMaster"), 5);
    QCOMPARE(list->topLevelItemCount(), 5);
    QCOMPARE(list->selectedItems().size(), 1);
    // After No the list is refilled with one row selected, the current one at index 3.
    QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 3);
    QCOMPARE(shownName(w), QStringLiteral("顧客04"));

    // Yes deletes the three with their family rows
    clickLine(list, 1);
    clickLine(list, 3, Qt::ShiftModifier);
    // The queued Yes answers the next prompt.
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(lines(list), (QStringList{"顧客01", "顧客05"}));
    QCOMPARE(count("SELECT COUNT(*) AS N FROM UserMaster"), 2);
    // Deleting ids[1] to ids[3] removes three of the four family rows, leaving only the one for
    // ids[4].
    QCOMPARE(count("SELECT COUNT(*) AS N FROM FamilyForm"), 1);
    // the selected row number lowered to the new count, its customer shown
    QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 1);
    QCOMPARE(shownName(w), QStringLiteral("顧客05"));
    w->close();
}

void CustomerMoveTest::customerListedTwice()
{
    Office o(1);
    // FLD3 also holds folder 3, so this customer is listed twice in folder 3.
    const qint64 twice = addCustomer("二重", {{"U_No", 3}, {"FLD3", 3}});
    db::Database("saledata").insert("FamilyForm", {{"U_ID", twice}});
    QPointer<M_UserMasterForm> w = o.open();
    QTreeWidget* list = w->customerList();
    QCOMPARE(lines(list), (QStringList{"顧客01", "二重", "二重"}));
    clickLine(list, 1);
    clickLine(list, 2, Qt::ControlModifier);
    Prompt::queueAnswer(msg::Yes);
    QTest::mouseClick(w->findChild<QPushButton*>("DelBtn"), Qt::LeftButton);
    // The count in the question is the two selected lines, though they are one customer.
    QCOMPARE(Prompt::asked().first().text, QStringLiteral("2件の顧客名を削除します。　よろしいですか？"));
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(lines(list), QStringList{"顧客01"});
    // Both lines go with one delete, and so does the customer's family row.
    QCOMPARE(count("SELECT COUNT(*) AS N FROM FamilyForm"), 0);
    w->close();
}

void CustomerMoveTest::failuresChangeNothing_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("drag") << false;
    QTest::newRow("delete") << true;
}

void CustomerMoveTest::failuresChangeNothing()
{
    QFETCH(bool, deleting);
    Office o(4);
    db::Database sale("saledata");
    for (const qint64 id : o.ids)
        sale.insert("FamilyForm", {{"U_ID", id}});
    // SQLite aborts any UPDATE or DELETE of the row of ids[2], the third of the four selected
    // customers. The first arg fills %1 with the statement kind and the second fills %2 with the
    // ID.
    sale.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON UserMaster WHEN OLD.ID = %2 "
                             "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                  .arg(deleting ? "DELETE" : "UPDATE")
                  .arg(o.ids[2]));
    QPointer<M_UserMasterForm> w = o.open();
    QTreeWidget* list = w->customerList();
    clickLine(list, 0);
    // Rows 0 to 3 are selected, so ids[0] and ids[1] would be handled before the refused row.
    clickLine(list, 3, Qt::ShiftModifier);
    if (deleting) {
        Prompt::queueAnswer(msg::Yes);
        QTest::mouseClick(w->findChild<QPushButton*>("DelBtn"), Qt::LeftButton);
    } else {
        drag(list, 3, folderRow(w, 1), Qt::LeftButton);
    }
    const PromptRecord told = Prompt::last();
    // the cause in Japanese; the database's own words in the log only
    QVERIFY2(told.text.contains(QStringLiteral("データベースが書き込みを受け付けませんでした。")) && !told.text.contains(QStringLiteral("refused by the test")),
             qPrintable(told.text));
    QCOMPARE(told.title, QStringLiteral("エラー"));
    // No customer changes, not even those before the refused one, and all four family rows stay,
    // so the whole batch must be undone.
    for (const qint64 id : o.ids)
        QCOMPARE(slotsOf(id), (QList<qint64>{3, -1, -1, -1, -1}));
    QCOMPARE(count("SELECT COUNT(*) AS N FROM FamilyForm"), 4);
    // The log holds the code the test pairs with each path as well as the database's own message.
    QVERIFY(readFile(o.app.path("e-mail.log")).contains(deleting ? "-229" : "-228"));
    QVERIFY(readFile(o.app.path("e-mail.log")).contains("refused by the test"));
    QCOMPARE(lines(list).size(), 4);
    w->close();
}

QTEST_MAIN(CustomerMoveTest)
#include "tst_customermove.moc"
