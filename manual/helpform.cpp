#include "manual/helpform.h"

#include "app/appcontext.h"
#include "forms/layouttable.h"
#include "platform/browser.h"
#include "platform/appfolder.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

QString manualFolder()
{
    return QDir(AppPath(QStringLiteral("MANUAL"))).canonicalPath();
}

// Whether a local file is a page of the manual: an HTML file inside the MANUAL folder, also
// when its path is reached through links or "..".
bool isManualPage(const QString& file)
{
    const QFileInfo info(file);
    const QString folder = manualFolder();
    const QString suffix = info.suffix().toLower();
    return !folder.isEmpty() && info.isFile()
           && (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
           && info.canonicalFilePath().startsWith(folder + QLatin1Char('/'));
}

// What the viewer shows in place of a page it does not read: the page's title is the status
// bar's text.
QString noticePage(const QString& title, const QString& detail)
{
    return QStringLiteral("<html><head><title>%1</title></head><body><h3>%1</h3><p>%2</p></body></html>")
        .arg(title.toHtmlEscaped(), detail.toHtmlEscaped());
}

// The page's view: what a page draws in (pictures, style sheets) comes from the MANUAL
// folder only; a page over the size the viewer reads is not read.
class ManualBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override
    {
        const QUrl url = source().resolved(name);
        if (!url.isLocalFile())
            return {};
        const QString folder = manualFolder();
        const QFileInfo info(url.toLocalFile());
        const QString file = info.canonicalFilePath();
        if (folder.isEmpty() || !file.startsWith(folder + QLatin1Char('/')))
            return {};
        if (type == QTextDocument::HtmlResource && info.size() > HelpForm::MaxPageBytes)
            return noticePage(QStringLiteral("ページが大きすぎるため表示できません。"),
                              QDir::toNativeSeparators(info.absoluteFilePath()));
        return QTextBrowser::loadResource(type, url);
    }
};

// The page over the window's height, 閉じる below it at the right, the status bar along the
// bottom.
const QList<forms::Frame>& helpLayout()
{
    using namespace forms;
    static const QList<Frame> frames{
        {{}, {}, 0,
         {Line{slot(QStringLiteral("Doc1")).takesRest()}.fills(),
          {stretch(), button(QStringLiteral("NextBtn"), QStringLiteral("閉じる")).pressedByEnter()},
          {slot(QStringLiteral("StatusBar1")).takesRest()}}},
    };
    return frames;
}

} // namespace

HelpForm::HelpForm(AppContext& context, QWidget* parent) : QDialog(parent), m_ctx(context)
{
    setObjectName("HelpForm");
    setWindowTitle(QStringLiteral("HELP"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setSizeGripEnabled(true);
    // Never smaller than 5200 x 3000 twips.
    setMinimumSize(twips::toPixels(5200), twips::toPixels(3000));
    resize(twips::toPixels(9600), twips::toPixels(7200));

    forms::LayoutStyle style = forms::LayoutStyle::platform();
    style.frameMargins = QMargins(4, 4, 4, 0);
    forms::LayoutBuilder layout({}, style);
    layout.provide(QStringLiteral("Doc1"), [this] {
        m_doc = new ManualBrowser;
        m_doc->setOpenLinks(false);
        return m_doc;
    });
    layout.provide(QStringLiteral("StatusBar1"), [this] {
        m_status = new QStatusBar;
        m_status->setSizeGripEnabled(false);
        return m_status;
    });
    layout.build(helpLayout(), {this});
    m_nextBtn = layout.widgetAs<QPushButton>(QStringLiteral("NextBtn"));
    connect(m_doc, &QTextBrowser::anchorClicked, this, &HelpForm::followLink);
    connect(m_nextBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void HelpForm::SetHtml(const QString& page)
{
    m_page = page;
}

QString HelpForm::pageFile() const
{
    QString rel = m_page;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return AppPath(rel);
}

void HelpForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    m_doc->setFocus();
}

void HelpForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Every activation gives the page the focus, so that it scrolls with the keys at once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_doc->setFocus();
}

void HelpForm::Form_Load()
{
    const QString file = pageFile();
    if (m_page.isEmpty() || !QFileInfo(file).isFile()) {
        m_doc->setHtml(noticePage(QStringLiteral("ページが見つかりません。"), QDir::toNativeSeparators(file)));
        m_status->showMessage(m_doc->documentTitle());
        return;
    }
    m_doc->setSource(QUrl::fromLocalFile(file));
    m_status->showMessage(m_doc->documentTitle());
}

void HelpForm::followLink(const QUrl& url)
{
    // Pages of the manual show here; web and mail addresses go to the desktop; anything else
    // (a file outside the manual, another kind of address) is refused as the desktop
    // hand-over refuses it.
    const QUrl target = m_doc->source().resolved(url);
    if (target.isLocalFile() && isManualPage(target.toLocalFile())) {
        m_doc->setSource(target);
        m_status->showMessage(m_doc->documentTitle());
        return;
    }
    if (target.isLocalFile() && !QFileInfo::exists(target.toLocalFile()))
        return; // a page that is missing: nothing happens
    OpenUrlInBrowser(target.toString(), this);
}

void ShowManualPage(AppContext& context, const QString& page, QWidget* parent)
{
    HelpForm form(context, parent);
    form.SetHtml(page);
    WindowRegistry::runModal(&form);
}
