// Typing through a real input method on a real desktop: fcitx5 with Mozc and Qt's fcitx5
// module, the keys made by xdotool. With the input method on, figures typed into 【郵便番号】,
// 【電話番号】, 【資本の額】 and the sheets' area and number boxes land half-width at once; a
// name converted and left uncommitted is stored by the toolbar's save, once. Skips where there is no such input method (offscreen, or no fcitx5 running):
// scripts/desktoptest.sh starts one, as an ordinary user (Mozc refuses to run as root).
#include "mainwindow/mainwindowfixture.h"
#include "sheets/projectrowsheet.h"
#include "support/realdesktop.h"

#include "sheets/inspection/p_kanryouform.h"
#include "sheets/site/p_shikichiform.h"

#include <QInputMethodEvent>
#include <QRegularExpression>
#include <QToolBar>

using namespace fixture;

namespace {

QString run(const QString& tool, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    if (!p.waitForFinished(30000))
        return {};
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// fcitx5-remote: 0 no input method, 1 off, 2 on.
int inputMethodState()
{
    int code = -1;
    const QString state = run("fcitx5-remote", {}, &code);
    return code == 0 ? state.toInt() : 0;
}

QString missing()
{
    const QString desktop = realdesktop::missing();
    if (!desktop.isEmpty())
        return desktop;
    if (qEnvironmentVariable("QT_IM_MODULE") != QLatin1String("fcitx"))
        return QStringLiteral("needs Qt's fcitx5 module (QT_IM_MODULE=fcitx)");
    if (QStandardPaths::findExecutable("fcitx5-remote").isEmpty() || run("fcitx5-remote", {"-q"}).isEmpty()
        || run("fcitx5-remote", {"-m", "mozc"}) != QLatin1String("mozc"))
        return QStringLiteral("needs fcitx5 running with Mozc (scripts/desktoptest.sh starts it)");
    return {};
}

bool keys(const QStringList& args)
{
    int code = -1;
    run("xdotool", args, &code);
    return code == 0;
}

// Clicks into a box as the user does until it has the focus (the input method's indicator,
// shown for a moment under the box it was switched on in, takes a click made on it).
bool clickInto(QWidget* box)
{
    for (int tries = 0; tries < 20; ++tries)
        if (realdesktop::click(box) && QTest::qWaitFor([box] { return box->hasFocus(); }, 500))
            return true;
    return false;
}

// The input method switched on (Mozc, hiragana) for the focused box.
bool inputMethodOn()
{
    return QTest::qWaitFor([] {
        if (inputMethodState() == 2)
            return true;
        run("fcitx5-remote", {"-o"});
        return false;
    });
}

// The pre-edit text the input method shows in a box, as it last sent it.
struct PreeditSeen : QObject {
    QString last;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::InputMethod)
            last = static_cast<QInputMethodEvent*>(e)->preeditString();
        return false;
    }
};

QWidget* toolButton(QWidget* window, QAction* action)
{
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        if (QWidget* button = bar->widgetForAction(action))
            return button;
    return nullptr;
}

QString stored(qint64 key, const char* column)
{
    return db::Database("kakunin")
        .selectOne(QStringLiteral("SELECT %1 FROM GAIYOU WHERE ID = ?").arg(column), {key})
        ->text(column);
}

} // namespace

class RealInputMethodTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (const QString why = missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    void digitsLandHalfWidthWithTheInputMethodOn();
    void sheetFiguresLandHalfWidth_data();
    void sheetFiguresLandHalfWidth();
    void nameLeftConvertedIsSaved();
};

void RealInputMethodTest::digitsLandHalfWidthWithTheInputMethodOn()
{
    Shown s;
    QVERIFY(realdesktop::framed(&s.form));
    QVERIFY(realdesktop::clickTitle(&s.form));
    QVERIFY(QTest::qWaitForWindowActive(&s.form));
    QVERIFY(clickInto(edit(s.form, "Name7")));
    QVERIFY(inputMethodOn());
    const QList<QPair<const char*, QString>> typed{{"Post6", "0611274"}, {"Tel4", "011-376-1234"}, {"Kin1", "120"}};
    for (const auto& [field, text] : typed) {
        QLineEdit* box = edit(s.form, field);
        QVERIFY(clickInto(box));
        QVERIFY(keys({"key", "ctrl+a", "BackSpace"}));
        QTRY_COMPARE(box->text(), QString());
        QVERIFY(keys({"type", "--delay", "60", text}));
        // taken as typed, half-width, without Enter
        QTRY_COMPARE(box->text(), text);
    }
    QVERIFY(realdesktop::click(toolButton(&s.form, saveButton(s.form))));
    QTRY_COMPARE(stored(s.office.a, "Post6"), QStringLiteral("0611274"));
    QCOMPARE(stored(s.office.a, "Tel4"), QStringLiteral("011-376-1234"));
}

void RealInputMethodTest::sheetFiguresLandHalfWidth_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("japanese"); // a box of the sheet where the input method is on
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("site area") << "P_ShikichiForm" << "Tiban" << "Men1" << "1234.56";
    QTest::newRow("interim certificate number") << "P_KanryouForm" << "Gou2" << "Gou1" << "123";
}

void RealInputMethodTest::sheetFiguresLandHalfWidth()
{
    QFETCH(QString, sheet);
    QFETCH(QString, japanese);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    rowsheet::Office o;
    QPointer<QWidget> w;
    if (sheet == "P_ShikichiForm")
        w = rowsheet::open<P_ShikichiForm>(o.app.ctx()).data();
    else
        w = rowsheet::open<P_KanryouForm>(o.app.ctx()).data();
    QVERIFY(w);
    QVERIFY(realdesktop::framed(w));
    QVERIFY(realdesktop::clickTitle(w));
    QVERIFY(QTest::qWaitForWindowActive(w));
    const auto shown = [w](const QString& name) {
        QLineEdit* box = rowsheet::box(w, name);
        for (QWidget* p = box; p && p != w; p = p->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                tabs->setCurrentWidget(p);
        return box;
    };
    QVERIFY(clickInto(shown(japanese)));
    QVERIFY(inputMethodOn());
    QLineEdit* box = shown(field);
    QVERIFY(clickInto(box));
    QVERIFY(keys({"key", "ctrl+a", "BackSpace"}));
    QTRY_COMPARE(box->text(), QString());
    QVERIFY(keys({"type", "--delay", "60", typed}));
    QTRY_COMPARE(box->text(), typed);
    if (auto* fw = qobject_cast<forms::FieldWindow*>(w.data()))
        fw->setUnsavedEdits(false);
    w->close();
}

void RealInputMethodTest::nameLeftConvertedIsSaved()
{
    Shown s;
    QVERIFY(realdesktop::framed(&s.form));
    QVERIFY(realdesktop::clickTitle(&s.form));
    QVERIFY(QTest::qWaitForWindowActive(&s.form));
    QLineEdit* name = edit(s.form, "Name7");
    PreeditSeen preedit;
    name->installEventFilter(&preedit);
    QVERIFY(clickInto(name));
    name->setText(QStringLiteral("佐々木　"));
    name->end(false);
    QVERIFY(inputMethodOn());
    QVERIFY(keys({"type", "--delay", "60", "ichirou"}));
    QTRY_COMPARE(preedit.last, QStringLiteral("いちろう"));
    QVERIFY(keys({"key", "space"})); // converted, shown underlined, not committed
    QTRY_VERIFY(!preedit.last.isEmpty() && preedit.last != QStringLiteral("いちろう"));
    const QString converted = preedit.last;
    QVERIFY2(!converted.contains(QRegularExpression("[A-Za-z]")), qPrintable(converted));
    QCOMPARE(name->text(), QStringLiteral("佐々木　"));

    QWidget* save = toolButton(&s.form, saveButton(s.form));
    QVERIFY(realdesktop::click(save));
    const QString whole = QStringLiteral("佐々木　") + converted;
    QTRY_COMPARE(stored(s.office.a, "Name7"), whole);
    QCOMPARE(name->text(), whole);
    // once: nothing the input method sends afterwards types it again
    QVERIFY(!QTest::qWaitFor([name, whole] { return name->text() != whole; }, 1500));
    QVERIFY(preedit.last.isEmpty());
}

QTEST_MAIN(RealInputMethodTest)
#include "tst_realinputmethod.moc"
