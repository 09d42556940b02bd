#include "platform/browser.h"

#include "platform/prompt.h"

#include <QDesktopServices>
#include <QWidget>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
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

bool OpenFileInBrowserHeard(const QString& path, QWidget* parent, std::function<void()> refused)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    const auto refuse = [parent, refused] {
        tellNoBrowser(parent);
        if (refused)
            refused();
    };
    // The desktop's opener, where there is one, tells by its exit status whether a program
    // took the file; the desktop hand-over itself only says that the opener started.
    const QString xdgOpen = opener() ? QString() : QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        if (desktopOpens(url))
            return true;
        refuse();
        return false;
    }
    auto* process = new QProcess; // no parent: the program it starts outlives the window
    process->setProgram(xdgOpen);
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const QPointer<QWidget> alive(parent);
    const bool hadParent = parent != nullptr;
    const auto heard = [process, alive, hadParent, refuse](bool failed) {
        process->deleteLater();
        if (failed && (!hadParent || alive))
            refuse();
    };
    QObject::connect(process, &QProcess::finished, process, [heard](int code, QProcess::ExitStatus status) {
        heard(code != 0 || status != QProcess::NormalExit);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [heard](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            heard(true);
    });
    process->start();
    return true;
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
