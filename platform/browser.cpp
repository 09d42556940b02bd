#include "platform/browser.h"

#include "platform/prompt.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

DesktopOpener& opener()
{
    static DesktopOpener f;
    return f;
}

ProgramStarter& starter()
{
    static ProgramStarter f;
    return f;
}

bool desktopOpens(const QUrl& url)
{
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

void tellNoBrowser(QWidget* parent)
{
    Prompt::message(parent,
                    QStringLiteral("インターネットエクスプローラーが存在しません。　システムを確認してください。"),
                    msg::OkOnly, QStringLiteral("エラー"));
}

bool openWithDesktop(const QUrl& url, QWidget* parent)
{
    const bool opened = desktopOpens(url);
    if (!opened)
        tellNoBrowser(parent);
    return opened;
}

} // namespace

void SetProgramStarter(ProgramStarter f)
{
    starter() = std::move(f);
}

bool OpenInSpreadsheet(const QString& path, QString* cause)
{
    const QFileInfo info(path);
    const QString file = info.absoluteFilePath();
    if (desktopOpens(QUrl::fromLocalFile(file)))
        return true;
    QStringList tried{QStringLiteral("desktop handler")};
    struct Candidate {
        const char* program;
        QStringList options;
    };
    const Candidate candidates[] = {{"soffice", {QStringLiteral("--calc")}}, {"localc", {}}};
    for (const Candidate& c : candidates) {
        const QString name = QString::fromLatin1(c.program);
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty()) {
            tried << name + QStringLiteral(" (not found)");
            continue;
        }
        const QStringList arguments = c.options + QStringList{file};
        const bool started = starter() ? starter()(program, arguments)
                                       : QProcess::startDetached(program, arguments);
        if (started)
            return true;
        tried << program + QStringLiteral(" (not started)");
    }
    if (cause)
        *cause = QStringLiteral("表計算ソフトで開けません: ") + QDir::toNativeSeparators(file)
                 + QStringLiteral(" [") + tried.join(QStringLiteral(", ")) + QStringLiteral("]");
    return false;
}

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

bool OpenWebPageInBrowser(const QString& typed, QWidget* parent)
{
    QString address = typed.trimmed();
    // "name:" followed by anything but a port number is a scheme
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9])"));
    if (!scheme.match(address).hasMatch())
        address.prepend(QStringLiteral("http://"));
    const QString kind = QUrl(address).scheme().toLower();
    if (kind != QLatin1String("http") && kind != QLatin1String("https")) {
        tellNoBrowser(parent);
        return false;
    }
    return OpenUrlInBrowser(address, parent);
}
