// The manual viewer and the hand-over of files and web addresses to the desktop.
#include "support/testapp.h"

#include "platform/browser.h"
#include "manual/helpform.h"
#include "platform/appfolder.h"
#include "platform/prompt.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>

namespace {

// The text every refused link, file or address is expected to raise as a prompt; each test
// compares Prompt::last().text against this one constant.
const QString noBrowserText =
    QStringLiteral("インターネットエクスプローラーが存在しません。　システムを確認してください。");

// Records desktop hand-overs for its lifetime. Each URL given to the desktop is appended to urls
// and answered with answer, so a test can see what left the program and can also make the
// hand-over fail. The destructor installs an empty opener again, so the recorder stops when the
// test's locals go.
struct Opener {
    QList<QUrl> urls;
    // True means the desktop accepted the URL; set it to false to act as a desktop with no program
    // for the file.
    bool answer = true;
    Opener()
    {
        // The lambda captures this, so it records into this very object until the destructor
        // replaces the opener.
        SetDesktopOpener([this](const QUrl& u) {
            urls << u;
            return answer;
        });
    }
    ~Opener() { SetDesktopOpener({}); }
};

} // namespace

class HelpBrowserTest : public QObject {
    Q_OBJECT
private slots:
    void viewerShowsPageAndFollowsLinks();
    void viewerFollowsOnlyManualPages_data();
    void viewerFollowsOnlyManualPages();
    void viewerMissingPage();
    void viewerRefusesAPageTooLarge_data();
    void viewerRefusesAPageTooLarge();
    void viewerKeepsItsMinimumSize();
    void fileGoesToTheDesktopAsOneUrl();
    void urls_data();
    void urls();
};

// Runs the viewer end to end. The page is read from the app folder through a backslash path, and
// the window title stays HELP while the document title comes from the page's title element. A
// relative link loads in place, a web link goes to the desktop, and the close button hides the
// form.
void HelpBrowserTest::viewerShowsPageAndFollowsLinks()
{
    TestApp app(false);
    writeFile(app.path("MANUAL/option.html"),
              QStringLiteral("<html><head><title>オプション設定</title></head><body>"
                             "<p>自社情報を入力します。</p><a href=\"index.html\">目次</a>"
                             "<a href=\"https://www.example.com/q\">質問</a></body></html>")
                  .toUtf8());
    writeFile(app.path("MANUAL/index.html"),
              QStringLiteral("<html><head><title>目次</title></head><body>目次です</body></html>").toUtf8());
    Opener opener;
    HelpForm form(app.ctx());
    // The backslash path is relative to the application folder; it must name the same file that
    // app.path("MANUAL/option.html") wrote.
    form.SetHtml("\\MANUAL\\option.html");
    form.show();
    auto* doc = form.findChild<QTextBrowser*>("Doc1");
    QVERIFY(doc);
    QCOMPARE(form.windowTitle(), QStringLiteral("HELP"));
    QCOMPARE(doc->documentTitle(), QStringLiteral("オプション設定"));
    QVERIFY(doc->toPlainText().contains(QStringLiteral("自社情報を入力します。")));
    QCOMPARE(form.findChild<QPushButton*>("NextBtn")->text(), QStringLiteral("閉じる"));
    QVERIFY(form.findChild<QStatusBar*>("StatusBar1"));

    // a page stored while the viewer is open shows only when it is opened again
    form.SetHtml("\\MANUAL\\index.html");
    form.hide();
    form.show();
    QCOMPARE(doc->documentTitle(), QStringLiteral("オプション設定"));

    // Emitting anchorClicked stands for a click. index.html resolves against the folder of the
    // current page, MANUAL, so the 目次 page replaces the options page.
    emit doc->anchorClicked(QUrl("index.html"));
    QCOMPARE(doc->documentTitle(), QStringLiteral("目次"));
    // A web address is not loaded into the viewer. Comparing the whole list proves it was handed
    // to the desktop exactly once and unchanged.
    emit doc->anchorClicked(QUrl("https://www.example.com/q"));
    QCOMPARE(opener.urls, QList<QUrl>{QUrl("https://www.example.com/q")});

    // NextBtn carries the 閉じる caption checked above; clicking it must leave the form hidden.
    QTest::mouseClick(form.findChild<QPushButton*>("NextBtn"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

// Each row is a link clicked on MANUAL/index.html. title is the page shown afterwards, so 目次 means
// the viewer stayed where it was; refused rows expect exactly one no-browser prompt.
void HelpBrowserTest::viewerFollowsOnlyManualPages_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("title"); // the page shown after the click
    QTest::addColumn<bool>("refused");  // told as the desktop hand-over refuses
    QTest::newRow("a page of the manual") << "sub/page.html" << QStringLiteral("下のページ") << false;
    // A link to an anchor alone stays on the same page, with no prompt.
    QTest::newRow("its anchor") << "#end" << QStringLiteral("目次") << false;
    QTest::newRow("a system file") << "file:///etc/passwd" << QStringLiteral("目次") << true;
    // The ../ climbs out of MANUAL into the app folder; even an existing file there must be
    // refused.
    QTest::newRow("a database beside the manual") << "../kakunin.db" << QStringLiteral("目次") << true;
    QTest::newRow("a page outside the manual") << "../outside.html" << QStringLiteral("目次") << true;
    // escape.html is inside MANUAL by name but is a link to outside.html, so the check has to go
    // by where the file really is, not by the path text.
    QTest::newRow("out through a link") << "escape.html" << QStringLiteral("目次") << true;
    QTest::newRow("another kind of address") << "ftp://example.com/x.html" << QStringLiteral("目次") << true;
    // A missing page inside the manual counts as a manual page: there is no prompt, and the viewer
    // keeps showing 目次.
    QTest::newRow("a missing page") << "nothing.html" << QStringLiteral("目次") << false;
}

void HelpBrowserTest::viewerFollowsOnlyManualPages()
{
    QFETCH(QString, link);
    QFETCH(QString, title);
    QFETCH(bool, refused);
    TestApp app;
    writeFile(app.path("MANUAL/index.html"),
              QStringLiteral("<html><head><title>目次</title></head><body>目次です"
                             "<img src=\"../picture.png\"><a name=\"end\">終</a></body></html>")
                  .toUtf8());
    writeFile(app.path("MANUAL/sub/page.html"),
              QStringLiteral("<html><head><title>下のページ</title></head><body>下</body></html>").toUtf8());
    writeFile(app.path("outside.html"),
              QStringLiteral("<html><head><title>外</title></head><body>外</body></html>").toUtf8());
    // QFile::link makes the file-system link that escape.html relies on; the test stops here if it
    // cannot be made.
    QVERIFY(QFile::link(app.path("outside.html"), app.path("MANUAL/escape.html")));
    // The content is not image data. The check below needs only an invalid result from
    // loadResource for a path outside MANUAL.
    writeFile(app.path("picture.png"), "not in the manual");
    Opener opener;
    HelpForm form(app.ctx());
    form.SetHtml("\\MANUAL\\index.html");
    form.show();
    auto* doc = form.findChild<QTextBrowser*>("Doc1");
    // what a page draws comes from the manual only
    QVERIFY(!doc->loadResource(QTextDocument::ImageResource, QUrl("../picture.png")).isValid());
    QVERIFY(doc->loadResource(QTextDocument::HtmlResource, QUrl("sub/page.html")).isValid());

    emit doc->anchorClicked(QUrl(link));
    QCOMPARE(doc->documentTitle(), title);
    QVERIFY(!doc->toPlainText().contains(QStringLiteral("root:")));
    // No row reaches the desktop opener: refused links are reported, never handed over.
    QVERIFY(opener.urls.isEmpty());
    QCOMPARE(Prompt::asked().size(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(Prompt::last().text, noBrowserText);
}

// ShowManualPage opens the viewer modally, so the check runs inside the modal hook. shown records
// whether the not-found text took the page's place, and closing the dialog lets ShowManualPage
// return.
void HelpBrowserTest::viewerMissingPage()
{
    TestApp app(false);
    bool shown = false;
    WindowRegistry::setModalHook([&](QDialog* d) {
        auto* doc = d->findChild<QTextBrowser*>("Doc1");
        shown = doc->toPlainText().contains(QStringLiteral("ページが見つかりません。"));
        d->close();
    });
    ShowManualPage(app.ctx(), "\\MANUAL\\nothing.html");
    QVERIFY(shown);
    // A missing page is told inside the viewer itself, not by a prompt.
    QCOMPARE(Prompt::asked().size(), 0);
}

// The sizes lie around HelpForm::MaxPageBytes: one byte over, opened directly; 17 MiB reached
// through a link; and exactly the limit, which must still display.
void HelpBrowserTest::viewerRefusesAPageTooLarge_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("over the size, opened") << HelpForm::MaxPageBytes + 1 << false;
    // This is 17 × 1,048,576 = 17,825,792 bytes. The test branches on bytes against MaxPageBytes,
    // so this row's checks follow whichever side of the limit that falls on.
    QTest::newRow("over the size, through a link") << 17 * qint64(1024 * 1024) << true;
    QTest::newRow("at the size") << HelpForm::MaxPageBytes << false;
}

// A page over the size the viewer reads is not read at all: the viewer says so in place of
// the page, at once.
void HelpBrowserTest::viewerRefusesAPageTooLarge()
{
    QFETCH(qint64, bytes);
    QFETCH(bool, throughLink);
    TestApp app(false);
    QByteArray page = QStringLiteral("<html><head><title>大きなページ</title></head><body><p>始め</p>").toUtf8();
    const QByteArray tail = "</body></html>";
    const QByteArray line = QStringLiteral("<p>説明の行です。</p>\n").toUtf8();
    page.reserve(bytes);
    // Whole lines are added while one more line plus the tail still fit, and blanks then fill the
    // gap. For example, a 100-byte start, a 40-byte line, a 14-byte tail and 200 bytes give lines
    // up to 180, then 6 blanks, then the tail: 200.
    while (page.size() + line.size() + tail.size() <= bytes)
        page += line;
    page += QByteArray(bytes - page.size() - tail.size(), ' ') + tail;
    // Guards the builder. A wrong size would make the "at the size" row test the wrong side of the
    // limit.
    QCOMPARE(page.size(), bytes);
    writeFile(app.path("MANUAL/big.html"), page);
    writeFile(app.path("MANUAL/index.html"),
              QStringLiteral("<html><head><title>目次</title></head><body>目次です</body></html>").toUtf8());
    HelpForm form(app.ctx());
    // With throughLink the page is reached by a click from index.html, so both SetHtml and the
    // anchor path are checked against the limit.
    form.SetHtml(throughLink ? "\\MANUAL\\index.html" : "\\MANUAL\\big.html");
    form.show();
    auto* doc = form.findChild<QTextBrowser*>("Doc1");
    if (throughLink)
        emit doc->anchorClicked(QUrl("big.html"));
    const QString tooLarge = QStringLiteral("ページが大きすぎるため表示できません。");
    if (bytes <= HelpForm::MaxPageBytes) {
        QCOMPARE(doc->documentTitle(), QStringLiteral("大きなページ"));
        return;
    }
    // 始め is the page's first paragraph; its absence shows that not even the start of the body was
    // loaded.
    QVERIFY(!doc->toPlainText().contains(QStringLiteral("始め")));
    QVERIFY2(doc->toPlainText().contains(tooLarge), qPrintable(doc->toPlainText()));
    // The message names the refused file in native separators, built from the same path the test
    // wrote.
    QVERIFY(doc->toPlainText().contains(QDir::toNativeSeparators(app.path("MANUAL/big.html"))));
    QCOMPARE(form.findChild<QStatusBar*>("StatusBar1")->currentMessage(), tooLarge);
    QCOMPARE(Prompt::asked().size(), 0);
}

// Asking for 100×80 pixels must give the minimum of 5200×3000 twips, as converted by
// twips::toPixels. After minimizing and restoring, the width must still be at least that minimum.
void HelpBrowserTest::viewerKeepsItsMinimumSize()
{
    TestApp app(false);
    HelpForm form(app.ctx());
    form.show();
    form.resize(100, 80);
    QCOMPARE(form.size(), QSize(twips::toPixels(5200), twips::toPixels(3000)));
    form.showMinimized();
    form.showNormal();
    QVERIFY(form.width() >= twips::toPixels(5200));
}

void HelpBrowserTest::fileGoesToTheDesktopAsOneUrl()
{
    TestApp app(false);
    Opener opener;
    // a name with blanks, quotes and an option-like start stays one file
    const QString path = app.path("MANUAL/-x \"見積\" & 書 index.html");
    OpenFileInBrowser(path);
    QVERIFY(opener.urls.isEmpty()); // not there: nothing happens, nothing is said
    QCOMPARE(Prompt::asked().size(), 0);

    writeFile(path, "<html></html>");
    // Once the file exists, the call returns true and the opener sees exactly one URL.
    QVERIFY(OpenFileInBrowser(path));
    QCOMPARE(opener.urls.size(), 1);
    QVERIFY(opener.urls[0].isLocalFile());
    QCOMPARE(opener.urls[0].toLocalFile(), path);
    QCOMPARE(Prompt::asked().size(), 0);

    opener.answer = false; // the desktop has no program for it
    // A refusal from the desktop makes the call return false and raises one OkOnly prompt with the
    // no-browser text under the エラー title.
    QVERIFY(!OpenFileInBrowser(path));
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, noBrowserText);
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    QCOMPARE(Prompt::last().style, int(msg::OkOnly));
}

// Web and mail schemes are handed over. Command text, the javascript scheme, https without a host
// and the empty string are refused.
void HelpBrowserTest::urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("https") << "https://www.example.com/faq?id=1&x=見積" << true;
    QTest::newRow("http") << "http://example.com/" << true;
    QTest::newRow("mailto") << "mailto:info@example.com" << true;
    QTest::newRow("command text") << "calc.exe & del *" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("empty") << "" << false;
}

// The return value, the opener and the prompt log must agree. Each accepted address gives one
// hand-over and no prompt, and each refused one gives no hand-over and one no-browser prompt.
void HelpBrowserTest::urls()
{
    QFETCH(QString, url);
    QFETCH(bool, handedOver);
    TestApp app(false);
    Opener opener;
    QCOMPARE(OpenUrlInBrowser(url), handedOver);
    QCOMPARE(opener.urls.size(), handedOver ? 1 : 0);
    QCOMPARE(Prompt::asked().size(), handedOver ? 0 : 1);
    if (!handedOver)
        QCOMPARE(Prompt::last().text, noBrowserText);
}

QTEST_MAIN(HelpBrowserTest)
#include "tst_helpbrowser.moc"
