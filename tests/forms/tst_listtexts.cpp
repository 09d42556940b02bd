// A list that lacks room for its text shows the text's beginning, on the sheets where the
// values are long (the site sheet's zones, the floor sheet's use categories, the label
// window's sheet names; the prefecture boxes hold their entries whole: tst_boxbeginnings): after the sheet loads it, after a
// pick from the list and after the focus leaves it. An opened list is as wide as its longest
// entry, within the screen.
#include "mainwindow/mainwindowfixture.h"

#include "labels/dmlabelform.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"
#include "sheets/floor/p_kaibetuform.h"
#include "sheets/site/p_shikichiform.h"
#include "support/activewindow.h"

#include <QAbstractItemView>
#include <QScreen>

namespace {

// The text's first character is the one shown at the left edge of the edit part.
bool startShown(QComboBox* combo)
{
    QLineEdit* edit = combo->lineEdit();
    edit->repaint(); // the box scrolls its text as it paints it
    return edit->cursorPositionAt(QPoint(edit->contentsRect().left() + 3, edit->height() / 2)) == 0;
}

bool lacksRoom(QComboBox* combo)
{
    QLineEdit* edit = combo->lineEdit();
    return edit->fontMetrics().horizontalAdvance(edit->text()) > edit->contentsRect().width();
}

QString startFault(QComboBox* combo, const char* when)
{
    if (!lacksRoom(combo))
        return QStringLiteral("%1: 「%2」 fits its box, nothing to see").arg(when, combo->currentText());
    if (!startShown(combo))
        return QStringLiteral("%1: 「%2」 shows its end").arg(when, combo->currentText());
    return {};
}

int longestEntry(QComboBox* combo)
{
    int longest = 0;
    for (int i = 1; i < combo->count(); ++i)
        if (combo->fontMetrics().horizontalAdvance(combo->itemText(i))
            > combo->fontMetrics().horizontalAdvance(combo->itemText(longest)))
            longest = i;
    return longest;
}

struct Case {
    std::function<QWidget*(AppContext&)> open;
    QString stored; // the value the sheet loads ("" when the window loads none)
};

} // namespace

class ListTextsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void longTextShowsItsBeginning_data();
    void longTextShowsItsBeginning();

private:
    std::unique_ptr<TestApp> m_app;
    qint64 m_project = 0;
};

void ListTextsTest::initTestCase()
{
    m_app = std::make_unique<TestApp>();
    fixture::Office office;
    m_project = office.a;
    db::Database k("kakunin");
    k.exec("UPDATE SHIKICHI SET Size13 = ? WHERE B_ID = ?", {QStringLiteral("第二種中高層住居専用地域"), m_project});
    // one building of two floors
    k.exec("UPDATE TATEMONOBETU SET Kai30 = 2, Kai31 = 0 WHERE B_ID = ?", {m_project});
    k.exec("UPDATE KAIBETU SET F1Ban60 = '1', F1Kai60 = '1F' WHERE B_ID = ?", {m_project});
    QCOMPARE(LoadProjectRecord(m_app->ctx().project, m_project), 0);
}

void ListTextsTest::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ListTextsTest::longTextShowsItsBeginning_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("stored");
    QTest::newRow("site: zone") << "site" << "Size13" << QStringLiteral("第二種中高層住居専用地域");
    QTest::newRow("floor: use category") << "floor" << "F1Kubun60Disp" << QString();
    QTest::newRow("labels: sheet name") << "labels" << "DMCombo" << QString();
}

void ListTextsTest::longTextShowsItsBeginning()
{
    QFETCH(QString, window);
    QFETCH(QString, list);
    QFETCH(QString, stored);
    AppContext& ctx = m_app->ctx();
    QWidget* w = nullptr;
    if (window == "site")
        w = openActive<P_ShikichiForm>(ctx, "the site sheet");
    else if (window == "floor")
        w = openActive<P_KaibetuForm>(ctx, "the floor sheet");
    else
        w = openActive<DMLabelForm>(ctx, "the label window");
    QVERIFY(w);
    auto* combo = child<QComboBox>(w, list);
    QVERIFY(combo->isEditable());
    QVERIFY2(combo->isEnabled(), qPrintable(list));

    // the value as loaded
    if (!stored.isEmpty()) {
        QCOMPARE(combo->currentText(), stored);
        const QString fault = startFault(combo, "loaded");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // a pick of the longest entry, from the opened list
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    const int longest = longestEntry(combo);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    QWidget* popup = view->window();
    // as wide as its longest entry; where that one is wider than the screen, from its box to
    // the screen's right edge
    const QRect screen = combo->screen()->availableGeometry();
    const QPoint box = combo->mapToGlobal(QPoint(0, 0));
    QVERIFY2(view->viewport()->width() >= view->sizeHintForColumn(0)
                 || (popup->geometry().left() == box.x() && popup->geometry().right() == screen.right()),
             qPrintable(QStringLiteral("the list is %1 wide from %2, its box at %3, its longest entry %4")
                            .arg(view->viewport()->width())
                            .arg(popup->geometry().left())
                            .arg(box.x())
                            .arg(view->sizeHintForColumn(0))));
    QVERIFY(popup->width() >= combo->width());
    // its picture, where MILTEA_SCREENS_DIR names a folder for the windows' pictures
    if (const QString pictures = qEnvironmentVariable("MILTEA_SCREENS_DIR"); !pictures.isEmpty())
        QVERIFY(popup->grab().save(QDir(pictures).filePath(QStringLiteral("list-%1.png").arg(list))));
    QVERIFY(screen.contains(popup->geometry()));
    view->setCurrentIndex(view->model()->index(longest, combo->modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo->currentText(), combo->itemText(longest));
    // the window's own handlers of the pick run first
    QString fault;
    QTRY_VERIFY2((fault = startFault(combo, "picked")).isEmpty(), qPrintable(fault));

    // the end of the text in view while the user is there, then the focus leaves
    QTest::keyClick(combo, Qt::Key_End);
    QVERIFY(!startShown(combo));
    QTest::keyClick(combo, Qt::Key_Tab);
    QTRY_VERIFY(!combo->hasFocus());
    QTRY_VERIFY2((fault = startFault(combo, "left")).isEmpty(), qPrintable(fault));
}

QTEST_MAIN(ListTextsTest)
#include "tst_listtexts.moc"
