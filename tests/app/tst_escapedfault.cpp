// A fault that no window handles is logged and told; the program goes on.
#include "support/testapp.h"

#include "app/application.h"
#include "platform/cp932.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <QPushButton>
#include <QTest>

#include <new>
#include <stdexcept>

class EscapedFaultTest : public QObject {
    Q_OBJECT
private slots:
    void databaseErrorInAClickIsToldAndTheProgramGoesOn();
    void otherFaultIsToldInJapanese_data();
    void otherFaultIsToldInJapanese();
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
    // the cause in Japanese; the database's own words go to the log with the statement
    QCOMPARE(shown[1], db::AnotherVersionText());
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY2(log.contains("no such column: NoSuchColumn"), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("エラーコード：-302")));
    QVERIFY2(log.contains("[UPDATE GAIYOU SET NoSuchColumn = ? WHERE ID = ?]"), qPrintable(log));
    // the window still works
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
}

void EscapedFaultTest::otherFaultIsToldInJapanese_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("shown"); // the box's line after the first ("" none)
    QTest::addColumn<QString>("logged");
    QTest::newRow("no memory left") << 0 << QStringLiteral("メモリが足りません。") << "bad_alloc";
    QTest::newRow("a fault of the program") << 1 << QString() << "vector::_M_range_check";
}

// A fault of the library or the program itself: the box speaks Japanese, the exception's
// own words go to the log.
void EscapedFaultTest::otherFaultIsToldInJapanese()
{
    QFETCH(int, fault);
    QFETCH(QString, shown);
    QFETCH(QString, logged);
    TestApp app;
    QPushButton button(QStringLiteral("適用"));
    QObject::connect(&button, &QPushButton::clicked, [fault] {
        if (fault == 0)
            throw std::bad_alloc();
        throw std::out_of_range("vector::_M_range_check: __n (which is 5) >= this->size() (which is 5)");
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(Prompt::asked().size(), 1);
    QStringList expected{QStringLiteral("処理中にエラーが発生しました。　処理を中断します。")};
    if (!shown.isEmpty())
        expected << shown;
    QCOMPARE(Prompt::last().text.split('\n'), expected);
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-302")) && log.contains(logged), qPrintable(log));
}

int main(int argc, char** argv)
{
    MilteaApplication application(argc, argv);
    EscapedFaultTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_escapedfault.moc"
