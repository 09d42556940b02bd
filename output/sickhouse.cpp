#include "output/sickhouse.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "output/outputapplication.h"
#include "platform/appfolder.h"
#include "platform/prompt.h"
#include "platform/safefile.h"
#include "platform/xlsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>

namespace {

const QString kTemplateName = QStringLiteral("シックハウス基準.xlsx");
const QString kFolderName = QStringLiteral("SHIC");
const QString kBookBase = QStringLiteral("シックハウス基準");
const QString kBookSuffix = QStringLiteral(".xlsx");
const QString kInputSheet = QStringLiteral("基本データ入力");
const QString kTitle = QStringLiteral("EXCELエラー");

// The eras from their first day, latest last.
struct Era {
    const char16_t* name;
    int year, month, day;
};
constexpr std::array<Era, 5> kEras{{
    {u"明治", 1868, 9, 8},
    {u"大正", 1912, 7, 30},
    {u"昭和", 1926, 12, 25},
    {u"平成", 1989, 1, 8},
    {u"令和", 2019, 5, 1},
}};

QDate& fixedToday()
{
    static QDate date;
    return date;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void tell(const QString& text, const QString& cause, QWidget* parent)
{
    LogError(outputerr::SickHouseWorkbook, cause);
    Prompt::message(parent, text, msg::OkOnly, kTitle);
}

// A new workbook could not be made: the file or folder and why. The log keeps the
// detailed cause.
void tellNotMade(const QString& path, const QString& cause, const QString& detail, QWidget* parent)
{
    tell(QStringLiteral("シックハウスのブックを作成できません。\n%1\n%2").arg(native(path), cause),
         detail + QLatin1Char(' ') + native(path), parent);
}

// A saved workbook: shown as it is; nothing is written into it.
void openSaved(AppContext& ctx, const QString& path, QWidget* parent)
{
    // A pipe, a device or a folder under the name is told by its cause, not as missing.
    if (const int refused = SafeFile::notPlainFile(path)) {
        tell(QStringLiteral("シックハウスのブックを開けません。\n%1\n%2")
                 .arg(native(path), SafeFile::reasonText(refused, SafeFile::Access::Read)),
             QString::fromLocal8Bit(std::strerror(refused)) + QStringLiteral(": ") + native(path), parent);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        tell(QStringLiteral("シックハウスのブックを開けません。\n%1\nファイルがありません。").arg(native(path)),
             QStringLiteral("ファイルがありません: ") + native(path), parent);
        return;
    }
    // A workbook open elsewhere is shown all the same; the path remembered is that of
    // the last one that was not.
    if (!IsFileInUse(path))
        ctx.excel.SickHouseBookPath = path;
    QString cause;
    const QPointer<QWidget> window(parent);
    const auto notShown = [window](const QString& why) {
        tell(QStringLiteral("Excelがインストールされていません。　処理を中断します。"), why, window);
    };
    if (QString cause; !OpenWorkbookInSpreadsheet(path, &cause, notShown))
        notShown(cause);
}

// A new workbook from the template, filled from the project as last loaded.
void createNew(AppContext& ctx, QWidget* parent)
{
    const QString templatePath = SickHouseTemplatePath();
    // Only a missing template is told as missing: anything else in its place (a folder, a
    // pipe, links in a circle) fails as the template is read, and is told and logged by its
    // cause.
    if (SafeFile::isMissing(templatePath)) {
        ShowWarning(QStringLiteral("必要とするシステムファイルが存在しません。"), parent);
        return;
    }
    // A workbook still open from an earlier run stays as the user has it: the new one
    // takes a name of its own.
    const QString folder = SickHouseFolder();
    QString logged;
    int folderError = 0;
    if (!SafeFile::makeFolder(folder, &logged, &folderError)) {
        tellNotMade(folder, SafeFile::reasonText(folderError), logged, parent);
        return;
    }
    const QString path = NextSickHouseBookPath(folder);
    try {
        std::unique_ptr<xlsx::Workbook> book = xlsx::Workbook::open(templatePath);
        xlsx::Sheet& sheet = book->requireSheet(kInputSheet);
        const ProjectState& project = ctx.project;
        auto textOf = [](const db::Record& record, const QString& column) {
            return record.isValid() && record.contains(column) ? record.text(column) : QString();
        };
        // the building name as the main window showed it at the last load; the designer
        // from the project as loaded
        sheet.setText(QStringLiteral("E3"), JapaneseEraDateText(SickHouseToday()));
        sheet.setText(QStringLiteral("E5"), textOf(project.LoadedPaneValues, QStringLiteral("Buken")));
        sheet.setText(QStringLiteral("I4"), textOf(project.record.GaiyouRecord, QStringLiteral("Name1")));
        sheet.setText(QStringLiteral("I5"), textOf(project.record.GaiyouRecord, QStringLiteral("Name2")));
        book->setRecalculateOnOpen(true);
        // The name was free a moment ago; should it have been taken since, nothing is
        // written over it.
        if (QFileInfo::exists(path))
            throw xlsx::Error(QStringLiteral("同じ名前のファイルがあります。"));
        book->save(path);
    } catch (const xlsx::Error& e) {
        // a file that cannot be read or written is named with why (a full disk, no permission)
        tellNotMade(e.reading() ? templatePath : path, e.cause(), e.message(), parent);
        return;
    } catch (const std::exception& e) {
        tellNotMade(path, FaultCauseText(e), QString::fromUtf8(e.what()), parent);
        return;
    }
    ctx.excel.SickHouseBookPath = path;
    const QPointer<QWidget> window(parent);
    const auto notShown = [path, window](const QString& why) {
        LogError(outputerr::SickHouseWorkbook, why);
        Prompt::message(window, WorkbookNotShownText(path), msg::OkOnly, kTitle);
    };
    if (QString cause; !OpenWorkbookInSpreadsheet(path, &cause, notShown))
        notShown(cause);
}

} // namespace

QString SickHouseTemplatePath()
{
    return AppPath(kTemplateName);
}

QString SickHouseFolder()
{
    return AppPath(kFolderName);
}

QString SickHouseBookName(int n)
{
    return kBookBase + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + kBookSuffix;
}

QString NextSickHouseBookPath(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QSet<QString> taken(names.begin(), names.end());
    int n = 1;
    while (taken.contains(SickHouseBookName(n)))
        ++n;
    return dir.filePath(SickHouseBookName(n));
}

QString JapaneseEraDateText(const QDate& date)
{
    const QString monthDay = QStringLiteral("%1月%2日")
                                 .arg(date.month(), 2, 10, QLatin1Char('0'))
                                 .arg(date.day(), 2, 10, QLatin1Char('0'));
    for (auto era = kEras.rbegin(); era != kEras.rend(); ++era)
        if (date >= QDate(era->year, era->month, era->day))
            return QString::fromUtf16(era->name) + QString::number(date.year() - era->year + 1)
                + QStringLiteral("年") + monthDay;
    return QString::number(date.year()) + QStringLiteral("年") + monthDay;
}

void SetSickHouseToday(const QDate& date)
{
    fixedToday() = date;
}

QDate SickHouseToday()
{
    return fixedToday().isValid() ? fixedToday() : QDate::currentDate();
}

void OpenSickHouseWorkbook(AppContext& ctx, const QString& path, QWidget* parent)
{
    if (path.isEmpty())
        createNew(ctx, parent);
    else
        openSaved(ctx, path, parent);
}
