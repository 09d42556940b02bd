#include "platform/browser.h"

#include "platform/prompt.h"
#include "platform/safefile.h"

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

// late: heard from the opener's end, told as a notice (it takes nothing the user does meanwhile)
void tellNoBrowser(QWidget* parent, bool late = false)
{
    const QString text = QStringLiteral("インターネットエクスプローラーが存在しません。　システムを確認してください。");
    if (late)
        Prompt::notice(parent, text, msg::OkOnly, QStringLiteral("エラー"));
    else
        Prompt::message(parent, text, msg::OkOnly, QStringLiteral("エラー"));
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

namespace {

// One way of showing a workbook: the desktop's opener or a spreadsheet program, run as a
// process whose end is heard.
struct Way {
    QString program;
    QStringList arguments;
    QString name; // as the cause names it
};

// Tries the ways one after the other until one shows the workbook (still runs, or ends
// well); tells `notShown` when none did. Deletes itself when one ended well or none is left;
// while a program runs it waits for its end.
class HeardOpening : public QObject {
public:
    HeardOpening(QList<Way> ways, QStringList tried, QString file, std::function<void(const QString&)> notShown)
        : m_ways(std::move(ways)), m_tried(std::move(tried)), m_file(std::move(file)), m_notShown(std::move(notShown)),
          m_lock(QFileInfo(m_file).dir().filePath(QStringLiteral(".~lock.%1#").arg(QFileInfo(m_file).fileName()))),
          m_lockedBefore(QFileInfo::exists(m_lock))
    {
    }

    void next()
    {
        // A spreadsheet program that failed may leave its lock on the workbook it never
        // showed; the next program, or a later output, would take the book for one in use.
        // A lock that was there before belongs to a program that has the book open, and stays.
        if (!m_lockedBefore)
            SafeFile::removeFile(m_lock);
        if (m_ways.isEmpty()) {
            if (m_notShown)
                m_notShown(QStringLiteral("表計算ソフトで開けません: ") + QDir::toNativeSeparators(m_file)
                           + QStringLiteral(" [") + m_tried.join(QStringLiteral(", ")) + QStringLiteral("]"));
            deleteLater();
            return;
        }
        const Way way = m_ways.takeFirst();
        auto* process = new QProcess; // no parent: the program it starts outlives the window
        process->setProgram(way.program);
        process->setArguments(way.arguments);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        const QString name = way.name;
        QObject::connect(process, &QProcess::finished, this, [this, process, name](int code, QProcess::ExitStatus status) {
            process->deleteLater();
            // A program that ends well has shown the workbook (or handed it to one already
            // running); one that ends in failure has not, however long it ran: a spreadsheet
            // program that cannot open a window takes its time before it gives up.
            if (code == 0 && status == QProcess::NormalExit) {
                deleteLater(); // shown
                return;
            }
            m_tried << (status == QProcess::NormalExit ? QStringLiteral("%1 (ended %2)").arg(name).arg(code)
                                                       : QStringLiteral("%1 (stopped)").arg(name));
            next();
        });
        QObject::connect(process, &QProcess::errorOccurred, this, [this, process, name](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            process->deleteLater();
            m_tried << name + QStringLiteral(" (not started)");
            next();
        });
        process->start();
    }

private:
    QList<Way> m_ways;
    QStringList m_tried;
    QString m_file;
    std::function<void(const QString&)> m_notShown;
    QString m_lock; // the lock file LibreOffice puts beside a workbook it opens
    bool m_lockedBefore = false;
};

} // namespace

bool OpenInSpreadsheetHeard(const QString& path, std::function<void(const QString&)> notShown, QString* cause)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    // Where a test stands in for the desktop or for starting programs, nothing is heard.
    if (opener() || starter())
        return OpenInSpreadsheet(path, cause);
    QList<Way> ways;
    QStringList tried;
    const QUrl url = QUrl::fromLocalFile(file);
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) {
        ways.append({xdgOpen, {QString::fromLatin1(url.toEncoded())}, QStringLiteral("xdg-open")});
    } else {
        // a desktop without the common opener hands the file over its own way, unheard
        if (desktopOpens(url))
            return true;
        tried << QStringLiteral("desktop handler");
    }
    for (const auto& [name, options] : {std::pair{QStringLiteral("soffice"), QStringList{QStringLiteral("--calc")}},
                                        std::pair{QStringLiteral("localc"), QStringList{}}}) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            tried << name + QStringLiteral(" (not found)");
        else
            ways.append({program, options + QStringList{file}, program});
    }
    if (ways.isEmpty()) {
        if (cause)
            *cause = QStringLiteral("表計算ソフトで開けません: ") + QDir::toNativeSeparators(file) + QStringLiteral(" [")
                     + tried.join(QStringLiteral(", ")) + QStringLiteral("]");
        return false;
    }
    (new HeardOpening(ways, tried, file, std::move(notShown)))->next();
    return true;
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
    const auto refuse = [parent, refused](bool late) {
        tellNoBrowser(parent, late);
        if (refused)
            refused();
    };
    // The desktop's opener, where there is one, tells by its exit status whether a program
    // took the file; the desktop hand-over itself only says that the opener started.
    const QString xdgOpen = opener() ? QString() : QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        if (desktopOpens(url))
            return true;
        refuse(false);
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
            refuse(true);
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
