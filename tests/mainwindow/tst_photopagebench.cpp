// How long a click on a photo's line takes until its preview shows, for a phone's photo the
// image reader takes whole (12 million pixels) and for larger ones it reads at a fraction of
// their size (48 and 108 million). Figures only: nothing is timed against a limit.
#include "support/benchfigures.h"
#include "support/testapp.h"

#include "mainwindow/photopage.h"
#include "platform/database.h"
#include "platform/twips.h"

#include <QDir>
#include <QTreeWidget>

namespace {

constexpr int Runs = 5;

} // namespace

class PhotoPageBench : public QObject {
    Q_OBJECT
private slots:
    void previewAPhoto_data();
    void previewAPhoto();
};

void PhotoPageBench::previewAPhoto_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("4000 x 3000") << QSize(4000, 3000);
    QTest::newRow("8000 x 6000") << QSize(8000, 6000);
    QTest::newRow("12000 x 9000") << QSize(12000, 9000);
}

void PhotoPageBench::previewAPhoto()
{
    QFETCH(QSize, pixels);
    TestApp app(false);
    {
        // a photo's worth of detail: a gradient, not a flat colour
        QImage photo(pixels, QImage::Format_RGB16);
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<quint16*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = quint16((x * 31 / photo.width()) << 11 | (y * 63 / photo.height()) << 5 | ((x + y) & 31));
        }
        QDir().mkpath(app.path("PHOTOFLD1"));
        QVERIFY(photo.save(app.path("PHOTOFLD1/IMG_0001.JPG"), "JPG"));
    }
    db::Record rec(db::table("kakunin", "GAIYOU"));
    rec.set("PHOTO_FLD", "PHOTOFLD1");
    app.ctx().project.record.GaiyouRecord = rec;
    app.ctx().project.CurrentProjectKey.B_ID = 1;
    PhotoPage page(app.ctx());
    page.resize(twips::toPixels(12500), twips::toPixels(5200));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.LoadPhotoList();
    auto* list = page.findChild<QTreeWidget*>("ListView3");
    const QPoint line = list->visualItemRect(list->topLevelItem(0)).center();

    const double ms = bench::medianMs(Runs, [&] {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, line);
    }, [&] { page.LoadPhotoList(); });
    QVERIFY(!page.previewSizeTwips().isEmpty());
    bench::report("preview of a photo", pixels.width() * pixels.height() / 1000000, "million pixels", ms, Runs);
}

QTEST_MAIN(PhotoPageBench)
#include "tst_photopagebench.moc"
