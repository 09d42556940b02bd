#include "platform/browser.h"

#include "platform/prompt.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

DesktopOpener& opener()
{
    static DesktopOpener f;
    return f;
}

void tellNoBrowser(QWidget* parent)
{
    Prompt::message(parent,
                    QStringLiteral("インターネットエクスプローラーが存在しません。　システムを確認してください。"),
                    msg::OkOnly, QStringLiteral("エラー"));
}

bool openWithDesktop(const QUrl& url, QWidget* parent)
{
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        tellNoBrowser(parent);
    return opened;
}

} // namespace

void SetDesktopOpener(DesktopOpener f)
{
    opener() = std::move(f);
}

bool OpenFileInBrowser(const QString& path, QWidget* parent)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    return openWithDesktop(QUrl::fromLocalFile(info.absoluteFilePath()), parent);
}

bool OpenUrlInBrowser(const QString& url, QWidget* parent)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const bool acceptable = parsed.isValid()
                            && ((web && !parsed.host().isEmpty()) || scheme == QLatin1String("mailto"));
    if (!acceptable) {
        tellNoBrowser(parent);
        return false;
    }
    return openWithDesktop(parsed, parent);
}
