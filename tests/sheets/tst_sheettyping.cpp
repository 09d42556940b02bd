// What the user types around a save stays theirs: a click into a box and the keys typed
// after it, waiting in the queue behind a save slowed by another copy's write, take effect
// in the order made (the box's selection on entry first); a box the user only passed
// through is no edit, whatever the window's format made of it; a warning names the field
// as the window labels it.
#include "sheets/projectrowsheet.h"

#include "forms/fieldwindow.h"
#include "sheets/building/p_tatemonobetuform.h"
#include "sheets/business/p_gyoumuform.h"
#include "sheets/construction/p_koujiform.h"
#include "sheets/floor/p_kaibetuform.h"
#include "sheets/inspection/p_kanryouform.h"
#include "sheets/outline/p_gaiyouform.h"
#include "sheets/fireprevention/p_boukaform.h"
#include "sheets/recordbook/p_kirokuboform.h"
#include "sheets/site/p_shikichiform.h"

#include "support/writelockholder.h"

#include <QKeyEvent>
#include <QMouseEvent>

using rowsheet::applyButton;
using rowsheet::isClosed;

namespace {

enum Sheet { Site, FirePrevention, RecordBook, Building, Business, Construction, Floor, Inspection, Outline };

QPointer<QWidget> openSheet(AppContext& ctx, int sheet)
{
    switch (sheet) {
    case Site:
        return rowsheet::open<P_ShikichiForm>(ctx).data();
    case FirePrevention:
        return rowsheet::open<P_BoukaForm>(ctx).data();
    case RecordBook:
        return rowsheet::open<P_KirokuboForm>(ctx).data();
    case Building:
        return rowsheet::open<P_TatemonoBetuForm>(ctx).data();
    case Business:
        return rowsheet::open<P_GyoumuForm>(ctx).data();
    case Construction:
        return rowsheet::open<P_KoujiForm>(ctx).data();
    case Floor:
        return rowsheet::open<P_KaibetuForm>(ctx).data();
    case Inspection:
        return rowsheet::open<P_KanryouForm>(ctx).data();
    case Outline:
        return rowsheet::open<P_GaiyouForm>(ctx).data();
    }
    return {};
}

const forms::FieldTable& fieldsOf(int sheet)
{
    switch (sheet) {
    case Site:
        return P_ShikichiForm::fields();
    case FirePrevention:
        return P_BoukaForm::fields();
    case Building:
        return P_TatemonoBetuForm::fields();
    case Business:
        return P_GyoumuForm::fieldTable();
    case Construction:
        return P_KoujiForm::fieldTable();
    case Floor:
        return P_KaibetuForm::fields();
    case Outline:
        return P_GaiyouForm::fields();
    default:
        return P_KanryouForm::fields();
    }
}

// Shows the page of the sheet's tabs that holds w.
void showPageOf(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
            if (const int i = tabs->indexOf(p); i >= 0) {
                tabs->setCurrentIndex(i);
                return;
            }
}

// A click into w and the keys typed after it, queued as the platform hands them over once a
// handler that held the window returns: every one of them waits behind whatever the window
// was doing.
void queueClick(QWidget* w)
{
    // The platform's press gives the box the focus as it is handled; a press the test posts
    // is not the platform's, so the focus is given first, as the press would.
    QMetaObject::invokeMethod(w, [w] { w->setFocus(Qt::MouseFocusReason); }, Qt::QueuedConnection);
    const QPointF at = QRectF(w->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(w, new QMouseEvent(type, at, w->mapToGlobal(at), Qt::LeftButton,
                                                       type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                        : Qt::NoButton,
                                                       Qt::NoModifier));
}

void queueKey(QWidget* w, int key, const QString& text = {})
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(w, new QKeyEvent(type, key, Qt::NoModifier, text));
}

void queueText(QWidget* w, const QString& digits)
{
    for (QChar c : digits)
        queueKey(w, Qt::Key_0 + c.digitValue(), QString(c));
}

QString lastText()
{
    return Prompt::asked().isEmpty() ? QString() : Prompt::last().text;
}

} // namespace

class SheetTypingTest : public QObject {
    Q_OBJECT
private slots:
    void keysAfterTheClickStay_data();
    void keysAfterTheClickStay();
    void caretAtTheEndBeforeTypedKeys();
    void passedThroughIsNoEdit_data();
    void passedThroughIsNoEdit();
    void warningsNameTheLabel_data();
    void warningsNameTheLabel();
};

void SheetTypingTest::keysAfterTheClickStay_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("slowSave"); // 適用 first, its save waiting for another copy's write
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // once a further digit is typed
    QTest::addColumn<QString>("other"); // a box of the same page the user typed into before
    QTest::newRow("敷地 Men5, behind a slow save") << int(Site) << "Men5" << true << "2468" << "24685" << "Tou1";
    QTest::newRow("敷地 Men2, behind a slow save") << int(Site) << "Men2" << true << "2468" << "24685" << "Tou1";
    QTest::newRow("敷地 Kin1, behind a slow save") << int(Site) << "Kin1" << true << "2468" << "24685" << "Tou1";
    QTest::newRow("防火 Nin1, behind a slow save")
        << int(FirePrevention) << "Nin1" << true << "2468" << "24685" << "Tel1";
    QTest::newRow("業務記録簿 day, no save") << int(RecordBook) << "DayText_4" << false << "1" << "15" << "MonthText_4";
}

void SheetTypingTest::keysAfterTheClickStay()
{
    QFETCH(int, sheet);
    QFETCH(QString, box);
    QFETCH(bool, slowSave);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, other);
    rowsheet::Office o;
    QPointer<QWidget> window = openSheet(o.app.ctx(), sheet);
    QVERIFY(window);
    auto* edit = window->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    QVERIFY(edit->text().isEmpty());
    showPageOf(edit);
    QVERIFY(edit->isVisible());

    // 適用 first (after an edit elsewhere, so that there is something to save); meanwhile
    // the user clicks into the box, presses End and types.
    std::optional<WriteLockHolder> otherCopy;
    if (slowSave) {
        rowsheet::typeAtEnd(window, other, QStringLiteral("1"));
        otherCopy.emplace(o.app.path("kakunin.db"), 1000);
        QVERIFY(otherCopy->held());
    }
    queueClick(edit);
    queueKey(edit, Qt::Key_End);
    queueText(edit, typed);
    if (slowSave) {
        QTest::mouseClick(applyButton(window), Qt::LeftButton);
        QVERIFY(otherCopy->lettingGo()); // the save waited for the other copy's write
    }
    // the window answers: whatever waited is handled, then the user types on
    QTRY_COMPARE(edit->text(), typed);
    QCoreApplication::sendPostedEvents();
    QVERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_5, Qt::NoModifier);
    QCOMPARE(edit->text(), shown);
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(lastText()));

    // a click and keys handled as they come: the entry selects the whole text, as ever
    QTest::mouseClick(rowsheet::box(window, other), Qt::LeftButton);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(!edit->text().isEmpty() && edit->selectedText() == edit->text());
    QTest::keyClick(edit, Qt::Key_7, Qt::NoModifier);
    QCOMPARE(edit->text(), QStringLiteral("7"));
}

// 業務記録簿's contents take the focus with the caret at the end of their text, a click's
// place too: keys that waited behind the click go on after the text, not where the click
// fell with the caret moved away under them.
void SheetTypingTest::caretAtTheEndBeforeTypedKeys()
{
    rowsheet::Office o;
    QPointer<QWidget> window = openSheet(o.app.ctx(), RecordBook);
    QVERIFY(window);
    auto* edit = window->findChild<QLineEdit*>(QStringLiteral("NaiyouText_4"));
    QVERIFY(edit);
    showPageOf(edit);
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz").repeated(4);
    rowsheet::typeAtEnd(window, QStringLiteral("NaiyouText_4"), text);
    QTest::mouseClick(rowsheet::box(window, QStringLiteral("MonthText_4")), Qt::LeftButton);
    QTRY_VERIFY(!edit->hasFocus());

    queueClick(edit); // the middle of the box: inside the text
    queueText(edit, QStringLiteral("12"));
    QTRY_COMPARE(edit->text().size(), text.size() + 2);
    QCOMPARE(edit->text(), text + QStringLiteral("12"));
    QVERIFY(edit->selectedText().isEmpty());
}

void SheetTypingTest::passedThroughIsNoEdit_data()
{
    QTest::addColumn<bool>("typesZone1");
    QTest::addColumn<QString>("zone2Typed"); // "" passed through only
    QTest::addColumn<QString>("told");
    QTest::newRow("zone 1 typed, zone 2 passed through") << true << QString() << QString();
    QTest::newRow("zone 2 typed too")
        << true << "55"
        << QStringLiteral("他の方が、編集中に敷地面積（１）の区域2を変更しています。\n"
                          "入力された内容は保存されていません。現在の内容：「60」");
    QTest::newRow("passed through only") << false << QString() << QString();
}

// 敷地 open while another copy stores zone 2's site area (50 → 60): the user types zone 1,
// Tab passes through zone 2 (formatted 「50.00」 on leaving), then 適用.
void SheetTypingTest::passedThroughIsNoEdit()
{
    QFETCH(bool, typesZone1);
    QFETCH(QString, zone2Typed);
    QFETCH(QString, told);
    rowsheet::Office o;
    o.setRow("SHIKICHI", o.a, {{"Size5", "100"}, {"Size6", "50"}});
    o.select(o.a);
    QPointer<QWidget> sheet = openSheet(o.app.ctx(), Site);
    QLineEdit* zone1 = rowsheet::box(sheet, "Size5");
    QLineEdit* zone2 = rowsheet::box(sheet, "Size6");
    QCOMPARE(zone2->text(), QStringLiteral("50"));
    rowsheet::WrittenColumns written("SHIKICHI", {"Size5", "Size6"});
    o.setRow("SHIKICHI", o.a, {{"Size6", "60"}}); // the other copy
    written.take();

    QTest::mouseClick(zone1, Qt::LeftButton);
    if (typesZone1)
        QTest::keyClicks(zone1, QStringLiteral("120"));
    QTest::keyClick(zone1, Qt::Key_Tab);
    QVERIFY(zone2->hasFocus());
    if (!zone2Typed.isEmpty())
        QTest::keyClicks(zone2, zone2Typed);
    if (typesZone1) {
        QTest::mouseClick(applyButton(sheet), Qt::LeftButton);
    } else {
        QTest::keyClick(zone2, Qt::Key_Tab); // left: 「50.00」
        QCOMPARE(zone2->text(), QStringLiteral("50.00"));
        // the reformatting marks the sheet, as its rule says: closed, the save is asked for
        Prompt::queueAnswer(msg::Yes);
        sheet->close();
        QVERIFY(isClosed(sheet));
        QVERIFY(rowsheet::closingQuestionFault().isEmpty());
    }
    QStringList warnings;
    for (const auto& asked : Prompt::asked())
        if (asked.title == QStringLiteral("更新警告"))
            warnings << asked.text;
    QCOMPARE(warnings, told.isEmpty() ? QStringList{} : QStringList{told});
    QCOMPARE(written.take(), typesZone1 ? QStringList{"Size5"} : QStringList{});
    const db::Row row = o.row("SHIKICHI", o.a);
    QCOMPARE(row.text("Size5"), typesZone1 ? QStringLiteral("120.00") : QStringLiteral("100"));
    QCOMPARE(row.text("Size6"), QStringLiteral("60"));
}

void SheetTypingTest::warningsNameTheLabel_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QStringList>("named"); // column, then the name its warning gives it
    QTest::newRow("敷地") << int(Site)
                        << QStringList{"Size6", QStringLiteral("敷地面積（１）の区域2"),
                                       "Size12", QStringLiteral("敷地面積（２）の区域4"),
                                       "Par2", QStringLiteral("容積率の区域2"),
                                       "Men5", QStringLiteral("建築物全体の申請以外の部分"),
                                       "Kai2", QStringLiteral("他の建築物の地上の階数"),
                                       "Kin1", QStringLiteral("工事予算額")};
    QTest::newRow("建築物別概要") << int(Building)
                                << QStringList{"Tokurei40", QStringLiteral("建築物の区分"),
                                               "Youto32", QStringLiteral("具体用途（3行目）"),
                                               "Men44", QStringLiteral("床面積（2行目）の申請以外の部分")};
    QTest::newRow("防火") << int(FirePrevention) << QStringList{"Nin1", QStringLiteral("従業員数")};
    QTest::newRow("業務") << int(Business)
                        << QStringList{"Keiy3", QStringLiteral("工事費の契約（3行目）"),
                                       "Tel6", QStringLiteral("その他（6行目）の電話番号")};
    QTest::newRow("工事届") << int(Construction)
                          << QStringList{"Ko1", QStringLiteral("持ち家の戸数"), "Ban2", QStringLiteral("建築物2の番号"),
                                         // a choice, told once by its frame whichever options changed
                                         "ShuyouCHK12+ShuyouCHK13", QStringLiteral("除去建物主要用途"),
                                         "JokyoChk1+JokyoChk2", QStringLiteral("除去データ")};
    QTest::newRow("階別") << int(Floor) << QStringList{"F1Men62", QStringLiteral("床面積（3行目）")};
    QTest::newRow("検査") << int(Inspection)
                        << QStringList{"Gou2", QStringLiteral("確認済証番号"),
                                       "Kai2", QStringLiteral("今回申請以前の中間検査の回（右）")};
    QTest::newRow("概要") << int(Outline)
                        << QStringList{"Gou7", QStringLiteral("建設業の許可の番号"),
                                       "Gou4", QStringLiteral("監理者の所属事務所登録の番号")};
}

// The name a warning gives a field of the window (its text between the lead and the end);
// columns joined by "+" are kept together and told in one warning.
QString toldName(QWidget* window, const forms::FieldTable& table, const QString& column)
{
    Prompt::reset();
    forms::TellChangedMeanwhile(window, {&table}, column.split(QLatin1Char('+')));
    const QString text = lastText();
    const QString lead = QStringLiteral("他の方が、編集中に"), tail = QStringLiteral("を変更しています。");
    if (Prompt::asked().size() != 1 || !text.startsWith(lead) || !text.endsWith(tail))
        return QStringLiteral("<%1 told as %2>").arg(column, text);
    return text.mid(lead.size(), text.size() - lead.size() - tail.size());
}

// The warning of a field another user changed names it as the window labels it.
void SheetTypingTest::warningsNameTheLabel()
{
    QFETCH(int, sheet);
    QFETCH(QStringList, named);
    rowsheet::Office o;
    QPointer<QWidget> window = openSheet(o.app.ctx(), sheet);
    for (int i = 0; i + 1 < named.size(); i += 2)
        QCOMPARE(toldName(window, fieldsOf(sheet), named[i]), named[i + 1]);

    // and no field of the window is named by a unit or a piece of a label beside it
    static const QStringList pieces{"m2", "ｍ", "m", "％", "階", "棟", "第", "号", "回）", "（", "）", "（ ",
                                    "一部", "（年月日）", "万円"};
    QStringList wrong;
    for (const forms::Field& f : fieldsOf(sheet)) {
        if (f.kind == forms::Kind::Check || f.kind == forms::Kind::Option)
            continue;
        const QString told = toldName(window, fieldsOf(sheet), f.column);
        if (pieces.contains(told.trimmed()) || told.startsWith(QLatin1Char('<')) || told == f.column)
            wrong << f.column + QLatin1Char(' ') + told;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String(", "))));
}

QTEST_MAIN(SheetTypingTest)
#include "tst_sheettyping.moc"
