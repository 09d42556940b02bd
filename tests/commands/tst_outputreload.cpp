// An output is made from the stored rows of the shown project, whatever the answer to the
// question about the main window's unsaved edits.
#include "support/testapp.h"

#include "mainwindow/mainwindowfixture.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/menuform.h"
#include "platform/prompt.h"

#include <QTest>

class OutputReloadTest : public QObject {
    Q_OBJECT
private slots:
    void outputReadsStoredRowsAfterNo();
};

void OutputReloadTest::outputReadsStoredRowsAfterNo()
{
    TestApp app;
    fixture::Office office;
    MenuForm form(app.ctx());
    QStringList seen;
    form.commands()->setOutputCall([&](AppContext& ctx, int kind, QWidget*) {
        seen << QStringLiteral("%1:%2").arg(kind).arg(ctx.project.record.GaiyouRecord.text("Name2"));
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(app.ctx().project.CurrentProjectKey.B_ID, office.a);

    // an unsaved edit in the pane, and a designer saved by the outline sheet meanwhile
    QLineEdit* buken = fixture::edit(form, "Buken");
    buken->setFocus();
    buken->selectAll();
    typeText(buken, QStringLiteral("山田邸別棟"));
    QVERIFY(fixture::saveButton(form)->isEnabled());
    db::Database("kakunin").exec("UPDATE GAIYOU SET Name2 = ? WHERE B_ID = ?",
                                 {QStringLiteral("設計　花子"), office.a});

    Prompt::reset();
    Prompt::queueAnswer(msg::No);
    form.commands()->outputEntry("mnGaiyou")->trigger();
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::asked().first().title, QStringLiteral("登録確認"));
    QCOMPARE(seen, QStringList{QStringLiteral("1:設計　花子")});
    // the pane keeps its edit, still unsaved, against the values it was loaded with
    QCOMPARE(buken->text(), QStringLiteral("山田邸別棟"));
    QVERIFY(fixture::saveButton(form)->isEnabled());
    QCOMPARE(app.ctx().project.LoadedPaneValues.Buken, QStringLiteral("山田邸"));
}

QTEST_MAIN(OutputReloadTest)
#include "tst_outputreload.moc"
