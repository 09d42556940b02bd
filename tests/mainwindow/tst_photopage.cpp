// The photo page of the main window: list, preview, adding a picture, clipboard copy.
#include "mainwindowfixture.h"
#include "support/folderswap.h"
#include "support/testapp.h"
#include "support/intheway.h"

#include "mainwindow/menuform.h"
#include "mainwindow/photopage.h"
#include "platform/appfolder.h"
#include "platform/cp932.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/safefile.h"
#include "platform/twips.h"
#include "project/projectstore.h"
#include "support/intheway.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QScopeGuard>
#include <QScrollBar>
#include <QHeaderView>
#include <QImageReader>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>

namespace {

// Puts a loaded project with the given photo folder into the context.
void loadProject(TestApp& app, const QString& photoFolder)
{
    db::Record rec(db::table("kakunin", "GAIYOU"));
    rec.set("PHOTO_FLD", photoFolder);
    app.ctx().project.record.GaiyouRecord = rec;
    app.ctx().project.CurrentProjectKey.B_ID = 1;
}

// A picture file of the given size in pixels; the format follows the file's ending.
void writePicture(const QString& path, int width, int height, QColor colour = Qt::darkCyan)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    const QString format = QFileInfo(path).suffix().toLower() == "bmp" ? "BMP" : "JPG";
    if (!img.save(path, qPrintable(format)))
        qFatal("cannot write %s", qPrintable(path));
}

// A transparent 1 x 1 GIF.
QByteArray tinyGif()
{
    return QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c"
                               "00000000010001000002024401003b");
}

QStringList listedNames(PhotoPage* page)
{
    auto* list = page->findChild<QTreeWidget*>("ListView3");
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

void clickLine(PhotoPage* page, const QString& name)
{
    auto* list = page->findChild<QTreeWidget*>("ListView3");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0) == name) {
            const QRect r = list->visualItemRect(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
            return;
        }
    }
    qFatal("no line %s", qPrintable(name));
}

void click(PhotoPage* page, const char* button)
{
    QTest::mouseClick(page->findChild<QPushButton*>(button), Qt::LeftButton);
}

struct Page {
    explicit Page(TestApp& app) : page(new PhotoPage(app.ctx()))
    {
        page->resize(twips::toPixels(12500), twips::toPixels(5200));
        page->show();
        if (!QTest::qWaitForWindowExposed(page))
            qFatal("page not shown");
    }
    ~Page() { delete page; }
    PhotoPage* operator->() const { return page; }
    operator PhotoPage*() const { return page; }
    PhotoPage* page;
};

using folderswap::give;

// A copy of this test program started with an office's folder in its environment works there
// as the program started on it does, as the user it runs as (setpriv): it adds the picture
// named in its environment to a project whose photo folder is PhotoFolderName, answers はい
// wherever it is asked, and says on its output every message it was shown.
constexpr char AddIntoVariable[] = "MILTEA_TEST_ADD_PHOTO_INTO";
constexpr char AddedVariable[] = "MILTEA_TEST_ADDED_PHOTO";
constexpr char PhotoFolderName[] = "PHOTOFLD2026121510104";

[[maybe_unused]] const bool copyAddsAPicture = [] {
    const QString office = qEnvironmentVariable(AddIntoVariable);
    if (office.isEmpty())
        return false;
    static int argc = 1;
    static char name[] = "tst_photopage";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    {
        TestApp app(false);
        SetAppFolder(office);
        loadProject(app, QLatin1String(PhotoFolderName));
        Page page(app);
        page->LoadPhotoList();
        // (added times over where the environment says so: each message told once)
        const int times = qMax(1, qEnvironmentVariableIntValue("MILTEA_TEST_ADD_TIMES"));
        QStringList told;
        for (int i = 0; i < times; ++i) {
            Prompt::queueFileName(qEnvironmentVariable(AddedVariable));
            if (Prompt::pendingAnswers() == 0)
                Prompt::queueAnswer(msg::Yes);
            click(page, "Command10");
            for (const PromptRecord& asked : Prompt::asked())
                if (!asked.text.startsWith(QStringLiteral("写真フォルダに同じ名前のファイル")) && !told.contains(asked.text))
                    told << asked.text;
            Prompt::reset();
        }
        std::fputs((told.join(QStringLiteral("\n\n")).toUtf8() + '\n').constData(), stdout);
        std::fflush(stdout);
    }
    ::_exit(0);
}();

} // namespace

class PhotoPageTest : public QObject {
    Q_OBJECT
private slots:
    void controls();
    void listsPicturesOfTheFolder();
    void namesShowWhole_data();
    void namesShowWhole();
    void longNameReadsWholeInTheMainWindow();
    void noPhotoFolderEmptiesTheList_data();
    void noPhotoFolderEmptiesTheList();
    void fittedSize_data();
    void fittedSize();
    void previewFitsTheBox_data();
    void previewFitsTheBox();
    void unreadablePictureLeavesPreviewBlank();
    void largePhotoIsShown_data();
    void largePhotoIsShown();
    void bitmapTooLargeIsTold();
    void onlyPlainFilesArePreviewed_data();
    void onlyPlainFilesArePreviewed();
    void keyboardMovesThePreview();
    void addPicture();
    void addPictureAsksBeforeReplacing();
    void replacedPictureKeepsItsOwnerAndAcl();
    void addPictureCancelled();
    void addPictureFailuresAreTold();
    void anUnusableFolderNameIsToldByName_data();
    void anUnusableFolderNameIsToldByName();
    void addPictureAlreadyInFolder();
    void aColleaguesLinkInHisPhotoFolderIsNotFollowed_data();
    void aColleaguesLinkInHisPhotoFolderIsNotFollowed();
    void aPhotoFolderSwappedForALinkNeverTakesTheCopy_data();
    void aPhotoFolderSwappedForALinkNeverTakesTheCopy();
    void copyToClipboard();
    void onTheMainWindow();
};

void PhotoPageTest::controls()
{
    TestApp app(false);
    Page page(app);
    auto* list = page->findChild<QTreeWidget*>("ListView3");
    QVERIFY(list);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("写真ファイル一覧"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("日付"));
    QCOMPARE(list->headerItem()->text(2), QStringLiteral("サイズ"));
    QCOMPARE(page->findChild<QPushButton*>("Command10")->text(), QStringLiteral("写真選択"));
    QCOMPARE(page->findChild<QPushButton*>("CopyBtn")->text(), QStringLiteral("画像コピー"));
    QVERIFY(page->findChild<QLabel*>("Image1"));
    QVERIFY(!page->findChild<QLabel*>("PhotoPict")->isVisible());
    auto* box = page->findChild<QWidget*>("Picture1");
    QCOMPARE(box->size(), QSize(twips::toPixels(4365), twips::toPixels(3195)));
    QCOMPARE(page->findChild<QLabel*>("Label6")->text(),
             QStringLiteral("【画像コピー】を押すと、システムメモリにコピーされます。　Excelシートの指定場所で貼付けを行うことができます。　　Excelシート貼付けは、保存されませんので、その都度ハリ付けしてください。"));

    page->setPhotoControlsEnabled(false);
    QVERIFY(!list->isEnabled());
    QVERIFY(!page->findChild<QPushButton*>("Command10")->isEnabled());
    QVERIFY(!page->findChild<QPushButton*>("CopyBtn")->isEnabled());
    page->setPhotoControlsEnabled(true);
    QVERIFY(page->findChild<QPushButton*>("CopyBtn")->isEnabled());
}

void PhotoPageTest::listsPicturesOfTheFolder()
{
    TestApp app;
    const QString folder = app.path("PHOTOFLD20240501134512");
    writePicture(folder + "/b.JPG", 40, 30);
    writeFile(folder + "/a.gif", tinyGif());
    writeFile(folder + "/notes.txt", "memo");
    writeFile(folder + "/photo.Jpg", "x");       // not a listed ending
    writeFile(folder + "/scan.jpg.bak", "x");    // contains ".jpg"
    writeFile(folder + "/.hidden.jpg", "x");
    QDir().mkpath(folder + "/x.jpg");            // a folder
    const QDateTime stamp(QDate(2024, 5, 1), QTime(9, 5, 3));
    {
        QFile f(folder + "/a.gif");
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // a project made and loaded through the project store
    {
        db::Database kakunin("kakunin");
        ProjectRecord made;
        const qint64 key = NewProjectRows(kakunin, made, 1, "PHOTOFLD20240501134512");
        QCOMPARE(LoadProjectRecord(app.ctx().project, key), 0);
    }
    Page page(app);
    page->LoadPhotoList();

    QCOMPARE(listedNames(page), (QStringList{"a.gif", "b.JPG", "scan.jpg.bak"}));
    QCOMPARE(page->PhotoCount(), 3);
    QCOMPARE(page->PhotoFileNames(), listedNames(page));
    auto* list = page->findChild<QTreeWidget*>("ListView3");
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("2024/05/01 9:05:03"));
    QCOMPARE(list->topLevelItem(0)->text(2), QString::number(tinyGif().size()));
    QCOMPARE(list->topLevelItem(1)->text(2), QString::number(QFileInfo(folder + "/b.JPG").size()));
    QCOMPARE(page->PhotoFileDates().at(0), QStringLiteral("2024/05/01 9:05:03"));
}

void PhotoPageTest::namesShowWhole_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("thirds"); // the columns stay a third of the list each
    QTest::newRow("short names") << QStringList{"a.jpg", "b.gif"} << true;
    QTest::newRow("names with their time") << QStringList{QStringLiteral("竣工写真 2026-12-13 15.10.18.jpg"),
                                                          "IMG_20261213_151018.jpg", "a.jpg"}
                                           << false;
}

// The picture names show whole, their time and extension too, where the date and the size
// leave the room: those two keep what their texts need. Short names keep the designed thirds.
void PhotoPageTest::namesShowWhole()
{
    QFETCH(QStringList, names);
    QFETCH(bool, thirds);
    TestApp app;
    for (const QString& name : names)
        writePicture(app.path("PHOTOFLD1/" + name), 40, 30);
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();
    auto* list = page->findChild<QTreeWidget*>("ListView3");
    QCOMPARE(list->topLevelItemCount(), names.size());
    QCoreApplication::processEvents();
    QStringList cut;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        for (int column = 0; column < 3; ++column) {
            const QModelIndex index = list->model()->index(row, column);
            const int needs = static_cast<QAbstractItemView*>(list)->sizeHintForIndex(index).width();
            if (list->header()->sectionSize(column) < needs)
                cut << QStringLiteral("「%1」 %2 in %3").arg(index.data().toString()).arg(needs)
                           .arg(list->header()->sectionSize(column));
        }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    QVERIFY2(!list->horizontalScrollBar()->isVisible(), "the list scrolls");
    if (thirds)
        QCOMPARE(list->header()->sectionSize(0), list->width() / 3);

    // a width the user gave a column by hand stays when the list is read again
    list->header()->resizeSection(0, 90);
    page->LoadPhotoList();
    QCOMPARE(list->header()->sectionSize(0), 90);
}

// A picture name longer than the list's room, in the main window's photo page: where the
// mouse rests on it, a tool tip shows it whole; a name that shows whole has none.
void PhotoPageTest::longNameReadsWholeInTheMainWindow()
{
    TestApp app;
    fixture::Office office;
    const QString name = QStringLiteral("2026-06-01_地鎮祭_桜丘三丁目計画_北東側から撮影_午前10時30分.jpg");
    writePicture(app.path("PHOTOFLD1/" + name), 40, 30);
    writePicture(app.path("PHOTOFLD1/a.jpg"), 40, 30);
    db::Database("kakunin").update("GAIYOU", office.a, {{"PHOTO_FLD", "PHOTOFLD1"}});
    MenuForm form(app.ctx());
    fixture::showActive(form);
    fixture::clickLine(form.folderList(), 0);
    QTRY_COMPARE(form.projectList()->topLevelItemCount(), 2);
    fixture::clickLine(form.projectList(), 0);
    QTRY_COMPARE(form.loadedProjectKey(), office.a);
    QTabBar* tabs = form.tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QTRY_COMPARE(form.tabs()->currentIndex(), 2);
    auto* list = form.photoPage()->findChild<QTreeWidget*>("ListView3");
    QTRY_COMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), name);
    QVERIFY(list->isVisible());

    const auto tipOver = [list](int row) {
        QToolTip::hideText();
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);
        const QRect shown = list->visualItemRect(list->topLevelItem(row));
        const QPoint at(shown.left() + 20, shown.center().y());
        QTest::mouseMove(list->viewport(), at);
        QHelpEvent rest(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &rest);
    };
    const int needs = static_cast<QAbstractItemView*>(list)->sizeHintForIndex(list->model()->index(0, 0)).width();
    if (list->header()->sectionSize(0) < needs) {
        tipOver(0);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), name);
    }
    tipOver(1); // a.jpg shows whole
    QVERIFY(!QToolTip::isVisible());
}

void PhotoPageTest::noPhotoFolderEmptiesTheList_data()
{
    QTest::addColumn<QString>("photoFolder");
    QTest::newRow("empty") << "";
    QTest::newRow("missing folder") << "PHOTOFLD_GONE";
    QTest::newRow("a path, not a folder name") << "other/../PHOTOFLD1";
    QTest::newRow("parent folder") << "..";
}

void PhotoPageTest::noPhotoFolderEmptiesTheList()
{
    QFETCH(QString, photoFolder);
    TestApp app(false);
    writePicture(app.path("PHOTOFLD1/a.jpg"), 20, 20);
    writePicture(app.path("PHOTOFLD1/b.jpg"), 20, 20);
    QDir().mkpath(app.path("other"));
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();
    QCOMPARE(page->PhotoCount(), 2);
    clickLine(page, "a.jpg");
    QVERIFY(!page->previewSizeTwips().isEmpty());

    // the next project has no usable photo folder: nothing of the previous one stays
    loadProject(app, photoFolder);
    page->LoadPhotoList();
    QCOMPARE(page->PhotoCount(), 0);
    QVERIFY(listedNames(page).isEmpty());
    QCOMPARE(page->previewSizeTwips(), QSize(0, 0));
    QCOMPARE(page->shownPicture().size(), QSize(1, 1));
}

void PhotoPageTest::fittedSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("small: own size") << QSize(3000, 2000) << QSize(3000, 2000);
    QTest::newRow("exactly the box") << QSize(4365, 3195) << QSize(4365, 3195);
    QTest::newRow("wide") << QSize(6000, 4000) << QSize(4365, 2910);
    QTest::newRow("tall") << QSize(4000, 6000) << QSize(2130, 3195);
    QTest::newRow("a little too tall") << QSize(3000, 3300) << QSize(2904, 3195);
    QTest::newRow("a little too wide") << QSize(4400, 3000) << QSize(4365, 2976);
    QTest::newRow("square") << QSize(6000, 6000) << QSize(3195, 3195);
}

void PhotoPageTest::fittedSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    QCOMPARE(PhotoPage::fittedSize(picture), shown);
}

void PhotoPageTest::previewFitsTheBox_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSize>("shownTwips");
    // 15 twips to a pixel: 600 x 400 pixels are 9000 x 6000 twips
    QTest::newRow("wide jpg") << "wide.jpg" << QSize(600, 400) << QSize(4365, 2910);
    QTest::newRow("tall bmp") << "tall.bmp" << QSize(400, 600) << QSize(2130, 3195);
    QTest::newRow("small jpg at own size") << "small.jpg" << QSize(200, 120) << QSize(3000, 1800);
}

void PhotoPageTest::previewFitsTheBox()
{
    QFETCH(QString, file);
    QFETCH(QSize, pixels);
    QFETCH(QSize, shownTwips);
    TestApp app(false);
    writePicture(app.path("PHOTOFLD1/" + file), pixels.width(), pixels.height());
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();
    clickLine(page, file);

    QCOMPARE(page->previewSizeTwips(), shownTwips);
    auto* image = page->findChild<QLabel*>("Image1");
    auto* box = page->findChild<QWidget*>("Picture1");
    QVERIFY(image->isVisible());
    QCOMPARE(image->size(), QSize(twips::toPixels(shownTwips.width()),
                                  twips::toPixels(shownTwips.height())));
    QCOMPARE(image->pos(), QPoint(0, 0));
    QVERIFY(box->rect().contains(image->geometry()));
    // the picture is held at its own size for the copy
    QCOMPARE(page->shownPicture().size(), pixels);
}

void PhotoPageTest::unreadablePictureLeavesPreviewBlank()
{
    TestApp app(false);
    writeFile(app.path("PHOTOFLD1/broken.jpg"), "not a picture");
    writePicture(app.path("PHOTOFLD1/good.jpg"), 600, 400);
    writePicture(app.path("PHOTOFLD1/removed.jpg"), 60, 40);
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();
    clickLine(page, "good.jpg");
    QCOMPARE(page->previewSizeTwips(), QSize(4365, 2910));
    clickLine(page, "broken.jpg");
    QCOMPARE(page->previewSizeTwips(), QSize(0, 0));
    QCOMPARE(page->shownPicture().size(), QSize(1, 1));
    auto* note = page->findChild<QLabel*>("PreviewNote");
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("写真として読み込めないファイルです。"));
    QFile::remove(app.path("PHOTOFLD1/removed.jpg"));
    clickLine(page, "removed.jpg");
    QCOMPARE(page->previewSizeTwips(), QSize(0, 0));
    QCOMPARE(note->text(), QStringLiteral("ファイルがありません。"));
    // still usable
    clickLine(page, "good.jpg");
    QCOMPARE(page->previewSizeTwips(), QSize(4365, 2910));
    QCOMPARE(Prompt::asked().size(), 0);
}

void PhotoPageTest::largePhotoIsShown_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSize>("held");       // the picture held for the copy
    QTest::addColumn<QSize>("shownTwips");
    // more than the image reader takes whole (four bytes a pixel over its limit)
    QTest::newRow("48 million pixels") << QSize(8000, 6000) << QSize(4000, 3000) << QSize(4260, 3195);
    QTest::newRow("108 million pixels") << QSize(12000, 9000) << QSize(3000, 2250) << QSize(4260, 3195);
    QTest::newRow("a long panorama") << QSize(24000, 2000) << QSize(12000, 1000) << QSize(4365, 363);
}

// A phone's photo larger than the image reader takes whole previews, fitted to the box as a
// smaller one is; the picture held for the copy is read at a fraction of its size.
void PhotoPageTest::largePhotoIsShown()
{
    QFETCH(QSize, pixels);
    QFETCH(QSize, held);
    QFETCH(QSize, shownTwips);
    TestApp app(false);
    {
        // two bytes a pixel while it is made; a flat colour makes a small file
        QImage photo(pixels, QImage::Format_RGB16);
        photo.fill(QColor(0, 128, 128));
        QDir().mkpath(app.path("PHOTOFLD1"));
        QVERIFY(photo.save(app.path("PHOTOFLD1/IMG_0001.JPG"), "JPG"));
    }
    QVERIFY(qint64(pixels.width()) * pixels.height() * 4 > qint64(QImageReader::allocationLimit()) << 20);
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();
    clickLine(page, "IMG_0001.JPG");

    QCOMPARE(page->previewSizeTwips(), shownTwips);
    auto* image = page->findChild<QLabel*>("Image1");
    QVERIFY(image->isVisible());
    QCOMPARE(image->size(), QSize(twips::toPixels(shownTwips.width()), twips::toPixels(shownTwips.height())));
    const QImage shown = image->pixmap().toImage();
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // (the colour as two bytes a pixel and a JPEG keep it)
    QVERIFY2(centre.red() <= 8 && qAbs(centre.green() - 128) <= 8 && qAbs(centre.blue() - 128) <= 8,
             qPrintable(centre.name()));
    QVERIFY(!page->findChild<QLabel*>("PreviewNote")->isVisible());
    QCOMPARE(page->shownPicture().size(), held);
    QCOMPARE(Prompt::asked().size(), 0);
}

// A bitmap's reader reads no smaller size: one larger than the image reader takes whole is
// told in the box (the reader's limit lowered to a megabyte: 800 x 600 takes 1.9).
void PhotoPageTest::bitmapTooLargeIsTold()
{
    TestApp app(false);
    writePicture(app.path("PHOTOFLD1/scan.bmp"), 800, 600);
    writePicture(app.path("PHOTOFLD1/photo.jpg"), 800, 600);
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();
    clickLine(page, "scan.bmp");
    QCOMPARE(page->previewSizeTwips(), QSize(0, 0));
    auto* note = page->findChild<QLabel*>("PreviewNote");
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("写真が大きすぎるため表示できません。"));
    // a JPEG of the same size is read at half its size and shows
    clickLine(page, "photo.jpg");
    QCOMPARE(page->previewSizeTwips(), QSize(4260, 3195));
    QCOMPARE(page->shownPicture().size(), QSize(400, 300));
    QVERIFY(!note->isVisible());
    QCOMPARE(Prompt::asked().size(), 0);
}

void PhotoPageTest::onlyPlainFilesArePreviewed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe behind a picture's name") << "link to a pipe";
    QTest::newRow("a device behind a picture's name") << "link to a device";
}

// A line whose name is a link to a pipe or a device: the preview opens only plain files, so
// the click returns at once (a pipe would hold the program until something wrote to it) and
// the box says why nothing is shown. Should the click wait on the pipe, a watchdog writes to
// it after a while, so that the test fails instead of hanging.
void PhotoPageTest::onlyPlainFilesArePreviewed()
{
    QFETCH(QString, kind);
    TestApp app(false);
    writePicture(app.path("PHOTOFLD1/good.jpg"), 600, 400);
    QString why;
    const QString odd = app.path("PHOTOFLD1/odd.jpg");
    if (!intheway::make(kind, odd, &why))
        QSKIP(qPrintable(why));
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();
    QCOMPARE(listedNames(page), (QStringList{"good.jpg", "odd.jpg"}));
    clickLine(page, "good.jpg");
    QCOMPARE(page->previewSizeTwips(), QSize(4365, 2910));

    std::mutex mutex;
    std::condition_variable answered;
    bool returned = false;
    bool waitedOn = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (answered.wait_for(lock, std::chrono::seconds(30), [&] { return returned; }))
            return;
        waitedOn = true;
        // a writer that comes and goes: the waiting open returns, its read ends
        const int fd = ::open(QFile::encodeName(QFileInfo(odd).symLinkTarget()).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    clickLine(page, "odd.jpg");
    {
        std::lock_guard lock(mutex);
        returned = true;
    }
    answered.notify_one();
    watchdog.join();
    QVERIFY2(!waitedOn, "the preview waited on what the link names");

    QCOMPARE(page->previewSizeTwips(), QSize(0, 0));
    QCOMPARE(page->shownPicture().size(), QSize(1, 1));
    auto* note = page->findChild<QLabel*>("PreviewNote");
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("通常のファイルではありません。"));
    QCOMPARE(Prompt::asked().size(), 0);
    // the program answers: the next picture shows, the note gone
    clickLine(page, "good.jpg");
    QCOMPARE(page->previewSizeTwips(), QSize(4365, 2910));
    QVERIFY(!note->isVisible());
}

void PhotoPageTest::keyboardMovesThePreview()
{
    TestApp app(false);
    writePicture(app.path("PHOTOFLD1/a.jpg"), 600, 400);
    writePicture(app.path("PHOTOFLD1/b.bmp"), 400, 600);
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();
    clickLine(page, "a.jpg");
    QCOMPARE(page->previewSizeTwips(), QSize(4365, 2910));
    auto* list = page->findChild<QTreeWidget*>("ListView3");
    QVERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(page->previewSizeTwips(), QSize(2130, 3195));
    QCOMPARE(page->shownPicture().size(), QSize(400, 600));
}

void PhotoPageTest::addPicture()
{
    TestApp app(false);
    const QString source = app.path("camera/IMG_001.JPG");
    writePicture(source, 64, 48);
    const QDateTime taken(QDate(2023, 11, 3), QTime(14, 20, 0));
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(taken, QFileDevice::FileModificationTime));
    }
    writePicture(app.path("PHOTOFLD1/a.jpg"), 20, 20);
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();
    clickLine(page, "a.jpg");

    Prompt::queueFileName(source);
    click(page, "Command10");
    QCOMPARE(Prompt::askedDialogs(), QStringList{QStringLiteral("写真ファイルの選択")});
    QCOMPARE(Prompt::asked().size(), 0);
    const QString copy = app.path("PHOTOFLD1/IMG_001.JPG");
    QCOMPARE(readFile(copy), readFile(source));
    QVERIFY(QFileInfo::exists(source));
    QCOMPARE(listedNames(page), (QStringList{"a.jpg", "IMG_001.JPG"}));
    QCOMPARE(page->PhotoCount(), 2);
    QCOMPARE(page->PhotoFileDates().at(1), PhotoPage::fileDateText(taken));
    QCOMPARE(page->previewSizeTwips(), QSize(0, 0)); // the list was reloaded: preview blank

    // a project whose photo folder does not exist yet gets it made
    loadProject(app, "PHOTOFLD2");
    page->LoadPhotoList();
    Prompt::queueFileName(source);
    click(page, "Command10");
    QCOMPARE(readFile(app.path("PHOTOFLD2/IMG_001.JPG")), readFile(source));
    QCOMPARE(listedNames(page), QStringList{"IMG_001.JPG"});
}

void PhotoPageTest::addPictureAsksBeforeReplacing()
{
    TestApp app(false);
    writePicture(app.path("PHOTOFLD1/IMG_001.JPG"), 20, 20, Qt::red);
    const QByteArray first = readFile(app.path("PHOTOFLD1/IMG_001.JPG"));
    const QString other = app.path("elsewhere/IMG_001.JPG");
    writePicture(other, 80, 60, Qt::blue);
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();

    Prompt::queueFileName(other);
    Prompt::queueAnswer(msg::No);
    click(page, "Command10");
    PromptRecord rec = Prompt::last();
    QCOMPARE(rec.text, QStringLiteral("写真フォルダに同じ名前のファイル「IMG_001.JPG」があります。置き換えますか？"));
    QCOMPARE(rec.title, QStringLiteral("確認画面"));
    QCOMPARE(rec.defaultAnswer, int(msg::No));
    QCOMPARE(readFile(app.path("PHOTOFLD1/IMG_001.JPG")), first);

    Prompt::queueFileName(other);
    Prompt::queueAnswer(msg::Yes);
    click(page, "Command10");
    QCOMPARE(readFile(app.path("PHOTOFLD1/IMG_001.JPG")), readFile(other));
    QCOMPARE(listedNames(page), QStringList{"IMG_001.JPG"});
    // nothing but the picture is left in the folder
    QCOMPARE(QDir(app.path("PHOTOFLD1")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"IMG_001.JPG"});
}

// A picture replaced in a photo folder the office shares keeps its owner, group, permissions
// and ACL: the colleagues keep their access.
void PhotoPageTest::replacedPictureKeepsItsOwnerAndAcl()
{
    TestApp app(false);
    const QString picture = app.path("PHOTOFLD1/IMG_001.JPG");
    writePicture(picture, 20, 20, Qt::red);
    QCOMPARE(::chmod(QFile::encodeName(picture).constData(), 0664), 0);
    if (::geteuid() == 0) // a colleague's picture of the office group
        QCOMPARE(::chown(QFile::encodeName(picture).constData(), 4343, 5000), 0);
    if (QString why; !intheway::addAclEntry(picture, 4242, &why))
        QSKIP(qPrintable(why));
    const QString before = intheway::standingOf(picture);
    const QString other = app.path("elsewhere/IMG_001.JPG");
    writePicture(other, 80, 60, Qt::blue);
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();

    Prompt::queueFileName(other);
    Prompt::queueAnswer(msg::Yes);
    click(page, "Command10");
    QCOMPARE(readFile(picture), readFile(other));
    QCOMPARE(intheway::standingOf(picture), before);
    QCOMPARE(QDir(app.path("PHOTOFLD1")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"IMG_001.JPG"});
}

void PhotoPageTest::addPictureCancelled()
{
    TestApp app(false);
    writePicture(app.path("PHOTOFLD1/a.jpg"), 600, 400);
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();
    clickLine(page, "a.jpg");
    Prompt::queueFileName(QString());
    click(page, "Command10");
    QCOMPARE(Prompt::asked().size(), 0);
    QCOMPARE(listedNames(page), QStringList{"a.jpg"});
    QCOMPARE(page->previewSizeTwips(), QSize(4365, 2910)); // nothing reloaded
}

void PhotoPageTest::anUnusableFolderNameIsToldByName_data()
{
    QTest::addColumn<QString>("name"); // the project's photo folder name (PHOTO_FLD)
    for (const char* name : {"PHOTO/FLD1", "PHOTO\\FLD1", "PHOTO:FLD1", "PHOTO*FLD1", "PHOTO?FLD1",
                             "PHOTO\"FLD1", "PHOTO<FLD1", "PHOTO>FLD1", "PHOTO|FLD1", "..", "../PHOTOFLD1"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

// A photo folder name the record holds that cannot name a folder (a separator, a character
// no folder name may hold, a step up): nothing is made or copied anywhere, and the user is
// told that the name cannot be used, naming it.
void PhotoPageTest::anUnusableFolderNameIsToldByName()
{
    QFETCH(QString, name);
    TestApp app(false);
    const QString source = app.path("camera/IMG_002.jpg");
    writePicture(source, 30, 30);
    const QStringList before = QDir(app.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    Page page(app);
    loadProject(app, name);
    Prompt::queueFileName(source);
    click(page, "Command10");
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text,
             QStringLiteral("この物件の写真フォルダ名「%1」はフォルダの名前に使えないため、写真を追加できません。").arg(name));
    QCOMPARE(Prompt::last().title, QStringLiteral("警告"));
    QCOMPARE(QDir(app.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void PhotoPageTest::addPictureFailuresAreTold()
{
    TestApp app(false);
    const QString source = app.path("camera/IMG_002.jpg");
    writePicture(source, 30, 30);
    Page page(app);
    // each failure is told to the user and logged with the system's words
    qsizetype logged = 0;
    const auto loggedLine = [&] {
        const QStringList lines = cp932::decode(readFile(app.path("e-mail.log"))).split("\r\n", Qt::SkipEmptyParts);
        const QString line = lines.size() > logged ? lines.last() : QString();
        logged = lines.size();
        return line;
    };

    // no photo folder for the project
    loadProject(app, QString());
    Prompt::queueFileName(source);
    click(page, "Command10");
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("この物件には写真フォルダがないため、写真を追加できません。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("警告"));

    // the folder cannot be made: a file holds its name
    writeFile(app.path("PHOTOFLD9"), "file");
    loadProject(app, "PHOTOFLD9");
    Prompt::queueFileName(source);
    click(page, "Command10");
    QCOMPARE(Prompt::last().text, QStringLiteral("写真フォルダを作成できませんでした。\n%1\n同じ名前のファイルがあります。")
                                      .arg(QDir::toNativeSeparators(app.path("PHOTOFLD9"))));
    QString line = loggedLine();
    QVERIFY2(line.contains(QStringLiteral("エラーコード：-214")) && line.contains("PHOTOFLD9") && line.contains("File exists"),
             qPrintable(line));

    // the chosen file is gone, or is a pipe
    loadProject(app, "PHOTOFLD1");
    for (const auto& [name, cause, words] :
         {std::tuple{"camera/none.jpg", QStringLiteral("ファイルがありません。"), "No such file or directory"},
          std::tuple{"camera/pipe.jpg", QStringLiteral("通常のファイルではありません。"), "No such device"}}) {
        if (QByteArray(name) == "camera/pipe.jpg")
            QCOMPARE(::mkfifo(QFile::encodeName(app.path(name)).constData(), 0600), 0);
        Prompt::queueFileName(app.path(name));
        click(page, "Command10");
        QCOMPARE(Prompt::last().text, QStringLiteral("写真ファイルを読み込めませんでした。\n%1\n%2")
                                          .arg(QDir::toNativeSeparators(app.path(name)), cause));
        line = loggedLine();
        QVERIFY2(line.contains(QStringLiteral("エラーコード：-214")) && line.contains(name) && line.contains(words),
                 qPrintable(line));
    }

    // the copy cannot be written: a folder or a pipe holds the picture's name
    const QString copyFailed = QStringLiteral("写真ファイルをコピーできませんでした。\n%1\n")
                                   .arg(QDir::toNativeSeparators(app.path("PHOTOFLD1/IMG_002.jpg")));
    QDir().mkpath(app.path("PHOTOFLD1/IMG_002.jpg"));
    Prompt::queueFileName(source);
    Prompt::queueAnswer(msg::Yes);
    click(page, "Command10");
    QCOMPARE(Prompt::last().text, copyFailed + QStringLiteral("同じ名前のフォルダがあります。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("警告"));
    QVERIFY(QFileInfo(app.path("PHOTOFLD1/IMG_002.jpg")).isDir());
    line = loggedLine();
    QVERIFY2(line.contains(QStringLiteral("エラーコード：-214")) && line.contains("Is a directory"), qPrintable(line));
    QDir(app.path("PHOTOFLD1/IMG_002.jpg")).removeRecursively();
    QCOMPARE(::mkfifo(QFile::encodeName(app.path("PHOTOFLD1/IMG_002.jpg")).constData(), 0600), 0);
    Prompt::queueFileName(source);
    Prompt::queueAnswer(msg::Yes);
    click(page, "Command10");
    QCOMPARE(Prompt::last().text, copyFailed + QStringLiteral("通常のファイルではありません。"));
    struct stat st {};
    QVERIFY(::lstat(QFile::encodeName(app.path("PHOTOFLD1/IMG_002.jpg")).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    line = loggedLine();
    QVERIFY2(line.contains(QStringLiteral("エラーコード：-214")) && line.contains("No such device"), qPrintable(line));
    QFile::remove(app.path("PHOTOFLD1/IMG_002.jpg"));

    // the disk is full
    SafeFile::setFaultForTests(SafeFile::Fault::Write);
    Prompt::queueFileName(source);
    click(page, "Command10");
    SafeFile::setFaultForTests(SafeFile::Fault::None);
    QCOMPARE(Prompt::last().text, copyFailed + QStringLiteral("ディスクの空き容量が足りません。"));
    QVERIFY(!QFileInfo::exists(app.path("PHOTOFLD1/IMG_002.jpg")));
    QCOMPARE(QDir(app.path("PHOTOFLD1")).entryList(QDir::Files | QDir::Hidden), QStringList());
    line = loggedLine();
    QVERIFY2(line.contains(QStringLiteral("エラーコード：-214")) && line.contains("No space left on device"),
             qPrintable(line));
}

void PhotoPageTest::addPictureAlreadyInFolder()
{
    TestApp app(false);
    writePicture(app.path("PHOTOFLD1/a.jpg"), 30, 30);
    const QByteArray bytes = readFile(app.path("PHOTOFLD1/a.jpg"));
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();
    // picking the photo folder's own file neither asks nor harms it
    Prompt::queueFileName(app.path("PHOTOFLD1/a.jpg"));
    click(page, "Command10");
    QCOMPARE(Prompt::asked().size(), 0);
    QCOMPARE(readFile(app.path("PHOTOFLD1/a.jpg")), bytes);
    QCOMPARE(listedNames(page), QStringList{"a.jpg"});
}

void PhotoPageTest::aColleaguesLinkInHisPhotoFolderIsNotFollowed_data()
{
    QTest::addColumn<int>("folderMode"); // the photo folder the colleague made, 4343:5000
    QTest::addColumn<bool>("there");     // the file his link names is there (the member's, 0600)
    QTest::newRow("made by his copy (2775), the member's file there") << 02775 << true;
    QTest::newRow("made by his copy (2775), no file there yet") << 02775 << false;
    QTest::newRow("made by hand (0755), the member's file there") << 0755 << true;
    QTest::newRow("made by hand (0755), no file there yet") << 0755 << false;
}

namespace {

// An office's folder "事務所" (root:5000, 2775) holding the project's photo folder a member made
// there (4343:5000, of the permissions photoMode), a colleague's private folder "private"
// (4242, 0700) holding her "site.jpg" (0600, "private") where `there`, and the camera's
// picture "site.jpg" that anyone may read. Only the administrator may make it so (setpriv is
// empty otherwise, with why in skip).
struct SharedOffice {
    SharedOffice(int photoMode, bool there)
    {
        setpriv = QStandardPaths::findExecutable("setpriv");
        if (::geteuid() != 0 || setpriv.isEmpty()) {
            setpriv.clear();
            return;
        }
        made = QDir().mkpath(photos) && QDir().mkdir(own) && give(dir.path(), 0, 0, 0755)
            && give(office, 0, 5000, 02775) && give(photos, 4343, 5000, photoMode) && give(own, 4242, 4242, 0700);
        if (there) {
            writeFile(named, "private");
            made = made && give(named, 4242, 4242, 0600);
        }
        writePicture(picture, 64, 48);
        made = made && give(QFileInfo(picture).path(), 0, 0, 0755) && give(picture, 0, 0, 0644);
    }

    // Adds the picture to the project as the colleague (4242, a member of the office group) in a
    // copy of this program, times over: false with the copy's errors when it did not end well;
    // *told gets the messages it was shown.
    bool addAsTheColleague(int times, QString* told, QString* errors)
    {
        QProcess member;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(AddIntoVariable), office);
        env.insert(QLatin1String(AddedVariable), picture);
        env.insert(QStringLiteral("MILTEA_TEST_ADD_TIMES"), QString::number(times));
        member.setProcessEnvironment(env);
        member.start(setpriv, {QStringLiteral("--reuid=4242"), QStringLiteral("--regid=4242"), QStringLiteral("--groups=5000"),
                               QStringLiteral("--"), QCoreApplication::applicationFilePath()});
        const bool ended = member.waitForFinished(600000) && member.exitStatus() == QProcess::NormalExit
            && member.exitCode() == 0;
        *errors = QString::fromLocal8Bit(member.readAllStandardError());
        *told = QString::fromUtf8(member.readAllStandardOutput()).trimmed();
        return ended;
    }

    static constexpr char Skip[] = "only the administrator may add a picture as a member of the office (setpriv)";
    QTemporaryDir dir;
    const QString office = dir.filePath(QStringLiteral("事務所"));
    const QString photos = office + '/' + QLatin1String(PhotoFolderName);
    const QString own = dir.filePath(QStringLiteral("private"));
    const QString named = own + QStringLiteral("/site.jpg");
    const QString picture = dir.filePath(QStringLiteral("camera/site.jpg"));
    QString setpriv;
    bool made = false;
};

} // namespace

// A member of the office (4343) made a project's photo folder in the office's folder (root:5000,
// 2775) and put a link in it under a picture's name, naming a file in a colleague's private
// folder (4242, 0700). The colleague adds the picture of that name: no link is followed and
// nothing is asked; the page tells that the picture was not copied, where and why, and the
// private folder stays as it was.
void PhotoPageTest::aColleaguesLinkInHisPhotoFolderIsNotFollowed()
{
    QFETCH(int, folderMode);
    QFETCH(bool, there);
    SharedOffice office(folderMode, there);
    if (office.setpriv.isEmpty())
        QSKIP(SharedOffice::Skip);
    QVERIFY(office.made);
    const QString link = office.photos + QStringLiteral("/site.jpg");
    QVERIFY(QFile::link(office.named, link));
    QCOMPARE(::lchown(QFile::encodeName(link).constData(), 4343, 5000), 0);

    QString told;
    QString errors;
    QVERIFY2(office.addAsTheColleague(1, &told, &errors), qPrintable(errors));

    QCOMPARE(told, QStringLiteral("写真ファイルをコピーできませんでした。\n%1\nほかのユーザーが置いたリンクです。")
                       .arg(QDir::toNativeSeparators(link)));
    QCOMPARE(QFileInfo(link).symLinkTarget(), office.named);
    QCOMPARE(QDir(office.own).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             there ? QStringList{QStringLiteral("site.jpg")} : QStringList());
    if (there)
        QCOMPARE(readFile(office.named), QByteArray("private"));
}

void PhotoPageTest::aPhotoFolderSwappedForALinkNeverTakesTheCopy_data()
{
    QTest::addColumn<bool>("there"); // her private folder holds a picture of that name
    QTest::newRow("her picture of that name there") << true;
    QTest::newRow("no picture of that name there") << false;
}

// A member of the office (4343) made a project's photo folder in the office's folder and swaps
// it, over and over, with his link to a colleague's private folder (4242, 0700) while she adds
// a picture to the project many times: each add is refused as following another user's link,
// naming the picture's place, or copies the picture, dated as it is, into the folder it
// checked; her private folder stays byte for byte (no copy, no empty file made by the date,
// no date given to her picture).
void PhotoPageTest::aPhotoFolderSwappedForALinkNeverTakesTheCopy()
{
    QFETCH(bool, there);
    SharedOffice office(02775, there);
    if (office.setpriv.isEmpty())
        QSKIP(SharedOffice::Skip);
    QVERIFY(office.made);
    const QString photos = office.photos;
    const QString own = office.own;
    const QString picture = office.picture;
    const QString link = office.office + QStringLiteral("/写真");
    QVERIFY(QFile::link(own, link));
    QCOMPARE(::lchown(QFile::encodeName(link).constData(), 4343, 5000), 0);
    const QDateTime taken = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(picture);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(taken, QFileDevice::FileModificationTime));
    }
    const QMap<QString, QString> before = folderswap::snapshotOf(own);

    QString why;
    folderswap::Swapper colleague;
    QVERIFY2(colleague.start(office.setpriv, 4343, photos, link, &why), qPrintable(why));
    QString told;
    QString errors;
    const bool ended = office.addAsTheColleague(40, &told, &errors);
    QVERIFY(colleague.stop() > 0);
    QVERIFY2(ended, qPrintable(errors));

    QCOMPARE(folderswap::snapshotOf(own), before);
    // (refused where the copy goes, or where the folder is made when it is missing)
    const QStringList refused = {
        QStringLiteral("写真ファイルをコピーできませんでした。\n%1\nほかのユーザーが置いたリンクです。")
            .arg(QDir::toNativeSeparators(photos + QStringLiteral("/site.jpg"))),
        QStringLiteral("写真フォルダを作成できませんでした。\n%1\nほかのユーザーが置いたリンクです。")
            .arg(QDir::toNativeSeparators(photos))};
    if (!told.isEmpty())
        for (const QString& message : told.split(QStringLiteral("\n\n")))
            QVERIFY2(refused.contains(message), qPrintable(told));
    // the folder the copies went into, under either name now: the picture, with its date
    const QString folder = QFileInfo(photos).isSymLink() ? link : photos;
    QVERIFY(QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink());
    const QStringList copied = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(copied.isEmpty() || copied == QStringList{QStringLiteral("site.jpg")}, qPrintable(copied.join(' ')));
    if (!copied.isEmpty()) {
        QCOMPARE(readFile(folder + QStringLiteral("/site.jpg")), readFile(picture));
        QCOMPARE(QFileInfo(folder + QStringLiteral("/site.jpg")).lastModified().toSecsSinceEpoch(), taken.toSecsSinceEpoch());
    }
}

void PhotoPageTest::copyToClipboard()
{
    TestApp app(false);
    writePicture(app.path("PHOTOFLD1/wide.jpg"), 600, 400);
    loadProject(app, "PHOTOFLD1");
    Page page(app);
    page->LoadPhotoList();

    // before any preview: the blank picture
    click(page, "CopyBtn");
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(1, 1));

    clickLine(page, "wide.jpg");
    QGuiApplication::clipboard()->setText("something else");
    click(page, "CopyBtn");
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(600, 400)); // the picture itself, not the preview
    const QColor centre = copied.pixelColor(300, 200); // JPEG: close to the colour written
    QVERIFY(qAbs(centre.red() - 0) <= 4 && qAbs(centre.green() - 128) <= 4
            && qAbs(centre.blue() - 128) <= 4);
    QCOMPARE(Prompt::asked().size(), 0);
}

void PhotoPageTest::onTheMainWindow()
{
    TestApp app;
    MenuForm form(app.ctx());
    QCOMPARE(form.tabs()->tabText(2), QStringLiteral("写真フォルダ"));
    QCOMPARE(form.tabs()->widget(2), static_cast<QWidget*>(form.photoPage()));
    QVERIFY(form.findChild<QTreeWidget*>("ListView3"));
    QVERIFY(form.findChild<QPushButton*>("Command10"));
    QVERIFY(form.findChild<QPushButton*>("CopyBtn"));
}

QTEST_MAIN(PhotoPageTest)
#include "tst_photopage.moc"
