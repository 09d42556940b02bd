#include "manual/helpform.h"

#include "app/appcontext.h"
#include "platform/browser.h"
#include "platform/appfolder.h"
#include "platform/twips.h"
#include "platform/windowregistry.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QVBoxLayout>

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

    m_doc = new QTextBrowser(this);
    m_doc->setObjectName("Doc1");
    m_doc->setOpenLinks(false);
    connect(m_doc, &QTextBrowser::anchorClicked, this, &HelpForm::followLink);

    m_nextBtn = new QPushButton(QStringLiteral("閉じる"), this);
    m_nextBtn->setObjectName("NextBtn");
    connect(m_nextBtn, &QPushButton::clicked, this, &QDialog::accept);

    m_status = new QStatusBar(this);
    m_status->setObjectName("StatusBar1");
    m_status->setSizeGripEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_nextBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(m_doc, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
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
        m_doc->setHtml(QStringLiteral("<h3>ページが見つかりません。</h3><p>%1</p>")
                           .arg(QDir::toNativeSeparators(file).toHtmlEscaped()));
        m_status->showMessage(QStringLiteral("ページが見つかりません。"));
        return;
    }
    m_doc->setSource(QUrl::fromLocalFile(file));
    m_status->showMessage(m_doc->documentTitle());
}

void HelpForm::followLink(const QUrl& url)
{
    if (url.isLocalFile() || url.isRelative()) {
        const QUrl target = m_doc->source().resolved(url);
        if (QFileInfo(target.toLocalFile()).isFile()) {
            m_doc->setSource(target);
            m_status->showMessage(m_doc->documentTitle());
        }
        return;
    }
    OpenUrlInBrowser(url.toString(), this);
}

void ShowManualPage(AppContext& context, const QString& page, QWidget* parent)
{
    HelpForm form(context, parent);
    form.SetHtml(page);
    WindowRegistry::runModal(&form);
}
