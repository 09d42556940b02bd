// What a sheet's 適用 costs: one field changed, then the save of the sheet's row, for the
// site sheet, the outline sheet and the per-building sheet (figures only, no time asserted).
// Run with -callgrind for the instructions of one save (QBENCHMARK's figure per iteration),
// e.g. `tst_sheetsavebench -callgrind -iterations 300`.
#include "sheets/projectrowsheet.h"

#include "sheets/building/p_tatemonobetuform.h"
#include "sheets/outline/p_gaiyouform.h"
#include "sheets/site/p_shikichiform.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

enum class Sheet { Site, Outline, Building };

QPointer<forms::FieldWindow> openSheet(Sheet which, AppContext& ctx)
{
    switch (which) {
    case Sheet::Site:
        return QPointer<forms::FieldWindow>(rowsheet::open<P_ShikichiForm>(ctx).data());
    case Sheet::Outline:
        return QPointer<forms::FieldWindow>(rowsheet::open<P_GaiyouForm>(ctx).data());
    case Sheet::Building:
        return QPointer<forms::FieldWindow>(rowsheet::open<P_TatemonoBetuForm>(ctx).data());
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Sheet)

class SheetSaveBench : public QObject {
    Q_OBJECT
private slots:
    void apply_data()
    {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<QString>("box"); // the text box changed before each save
        QTest::newRow("敷地") << Sheet::Site << QStringLiteral("Kubun");
        QTest::newRow("概要") << Sheet::Outline << QStringLiteral("Bikou");
        QTest::newRow("建築物別概要") << Sheet::Building << QStringLiteral("Bikou40");
    }

    void apply()
    {
        QFETCH(Sheet, sheet);
        QFETCH(QString, box);
        rowsheet::Office office;
        QPointer<forms::FieldWindow> window = openSheet(sheet, office.app.ctx());
        QVERIFY(window);
        auto* edit = child<QLineEdit>(window, box);
        QPushButton* apply = window->applyButton();
        int n = 0;
        QBENCHMARK {
            edit->setText(QStringLiteral("値%1").arg(++n));
            QTest::mouseClick(apply, Qt::LeftButton);
        }
        QVERIFY(!window->hasUnsavedEdits());
        QVERIFY(Prompt::asked().isEmpty());
        window->close();
    }
};

QTEST_MAIN(SheetSaveBench)
#include "tst_sheetsavebench.moc"
