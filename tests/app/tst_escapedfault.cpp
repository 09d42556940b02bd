// A fault that no window handles is logged and told; the program goes on.
#include "support/testapp.h"

#include "app/application.h"
#include "platform/cp932.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <QPushButton>
#include <QTest>

class EscapedFaultTest : public QObject {
    Q_OBJECT
private slots:
    void databaseErrorInAClickIsToldAndTheProgramGoesOn();
};

void EscapedFaultTest::databaseErrorInAClickIsToldAndTheProgramGoesOn()
{
    TestApp app;
    QPushButton button(QStringLiteral("適用"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        db::Database("kakunin").exec("UPDATE GAIYOU\n   SET NoSuchColumn = ?\n WHERE ID = ?", {1, 1});
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    // the box says what happened in one short line; the statement goes to the log only
    const QStringList shown = Prompt::last().text.split('\n');
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], QStringLiteral("処理中にエラーが発生しました。　処理を中断します。"));
    QVERIFY2(shown[1].contains("NoSuchColumn") && !shown[1].contains("UPDATE"), qPrintable(shown[1]));
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY(log.contains(QStringLiteral("エラーコード：-302")));
    QVERIFY2(log.contains("[UPDATE GAIYOU SET NoSuchColumn = ? WHERE ID = ?]"), qPrintable(log));
    // the window still works
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
}

int main(int argc, char** argv)
{
    MilteaApplication application(argc, argv);
    EscapedFaultTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_escapedfault.moc"
