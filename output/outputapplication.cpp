#include "output/outputapplication.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "output/cellmap.h"
#include "output/datasheetcells.h"
#include "output/wrappedrows.h"
#include "platform/appfolder.h"
#include "platform/browser.h"
#include "platform/prompt.h"
#include "platform/safefile.h"
#include "platform/xlsx.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <stdexcept>

namespace {

const QString kTemplateName = QStringLiteral("確認申請.xlsx");
const QString kOutputBase = QStringLiteral("確認申請書");
const QString kOutputSuffix = QStringLiteral(".xlsx");
const QString kApplicationSheetName = QStringLiteral("確認申請");

bool desktopOpener(const QString& path, QString* cause, const NotShownLater& notShownLater)
{
    if (Prompt::testMode())
        return true; // a test that did not replace the opener starts no program
    return OpenInSpreadsheetHeard(path, notShownLater, cause);
}

HeardWorkbookOpener& openerRef()
{
    static HeardWorkbookOpener opener = desktopOpener;
    return opener;
}

void reportFailure(const QString& cause, QWidget* parent)
{
    LogError(outputerr::ApplicationOutput, cause);
    Prompt::message(parent, QStringLiteral("Excelがインストールされていません。　処理を中断します。"),
                    msg::OkOnly, QStringLiteral("EXCELエラー"));
}

// The workbook is complete and stays where it was written; only showing it failed. Told
// when the output is refused at once; heard later (the program started ended in failure),
// told as a notice, which takes nothing the user does meanwhile.
void reportNotShown(const QString& path, const QString& cause, QWidget* parent, bool late)
{
    LogError(outputerr::ApplicationOutput, cause);
    if (late)
        Prompt::notice(parent, WorkbookNotShownText(path), msg::OkOnly, QStringLiteral("EXCELエラー"));
    else
        Prompt::message(parent, WorkbookNotShownText(path), msg::OkOnly, QStringLiteral("EXCELエラー"));
}

// The pages of the second and third building on the sheet 確認申請.
void ShowBuildingPages(xlsx::Sheet& sheet, int buildingCount)
{
    switch (buildingCount) {
    case 1:
        sheet.setRowsHidden(QStringLiteral("A362:A542"), true);
        sheet.setRowsHidden(QStringLiteral("A543:A723"), true);
        break;
    case 2:
        sheet.setRowsHidden(QStringLiteral("A362:A542"), false);
        sheet.setRowsHidden(QStringLiteral("A543:A723"), true);
        break;
    case 3:
        sheet.setRowsHidden(QStringLiteral("A362:A542"), false);
        sheet.setRowsHidden(QStringLiteral("A543:A723"), false);
        break;
    default:
        break; // not a building count: the template's rows stay as they are
    }
}

// The 第五面 pages on the sheet 確認申請: each building has three, of two floor sections
// each (rows of building 1; the other buildings 181 and 362 rows further down).
struct FloorPage {
    int first;  // the page's first row (its heading)
    int second; // the first row of its second floor section
    int last;
};
constexpr FloorPage kFloorPages[3] = {{228, 254, 271}, {272, 299, 316}, {317, 344, 361}};
constexpr int kBuildingPagesShift = 181;

// A floor slot beyond its building's floors, as the flag that the building cells wrote
// into the floor block's head says (-1); its section of 第五面 prints blank.
bool FloorSlotUnused(const xlsx::Sheet& data, int building, int slot)
{
    const xlsx::CellValue flag = data.cell(QStringLiteral("C%1").arg(cellmap::floorBlockRow(building, slot) + 3));
    return flag.type == xlsx::CellValue::Number && flag.number < 0;
}

// The floor sections that no floor of the building uses are hidden, so that they print no
// page of empty rules: a page whose first section is unused is hidden whole, else its
// second section alone when that one is unused. Run after the building pages are shown
// or hidden: the pages of a building the project lacks stay hidden.
void HideUnusedFloorSections(xlsx::Sheet& sheet, const xlsx::Sheet& data)
{
    for (int b = 0; b < 3; ++b) {
        const int shift = kBuildingPagesShift * b;
        for (int p = 0; p < 3; ++p) {
            const FloorPage& page = kFloorPages[p];
            if (FloorSlotUnused(data, b, 2 * p))
                sheet.setRowsHidden(page.first + shift, page.last + shift, true);
            else if (FloorSlotUnused(data, b, 2 * p + 1))
                sheet.setRowsHidden(page.second + shift, page.last + shift, true);
        }
    }
}

} // namespace

QString OutputSheetName(int kind)
{
    static const QStringList names{
        QStringLiteral("確認申請"), QStringLiteral("概要書"),   QStringLiteral("工事届"),
        QStringLiteral("委任状"),   QStringLiteral("計画変更"), QStringLiteral("中間申請"),
        QStringLiteral("完了申請"), QStringLiteral("除去届"),   QStringLiteral("防火対象物"),
        QStringLiteral("監理報告"), QStringLiteral("台帳"),     QStringLiteral("記録")};
    return kind >= 0 && kind < names.size() ? names[kind] : QString();
}

QString ApplicationTemplatePath()
{
    return AppPath(kTemplateName);
}

QString ChooseOutputBookPath(const QString& folder)
{
    const QDir dir(folder);
    const QString first = dir.filePath(kOutputBase + kOutputSuffix);
    if (!IsFileInUse(first))
        return first;
    for (int n = 2; n < 1000; ++n) {
        const QString candidate = dir.filePath(QStringLiteral("%1(%2)%3").arg(kOutputBase).arg(n).arg(kOutputSuffix));
        if (!IsFileInUse(candidate))
            return candidate;
    }
    throw xlsx::Error(QStringLiteral("出力ブックの名前が残っていません: ") + QDir::toNativeSeparators(first));
}

QString WorkbookNotShownText(const QString& path)
{
    return QStringLiteral("ブックを書き出しました。\n%1\n表計算ソフトを起動できなかったため、表示していません。")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

QString WorkbookNotWrittenText(const QString& path, int systemError)
{
    return QStringLiteral("ブックを書き込めませんでした。%1\n%2")
        .arg(SafeFile::reasonText(systemError),
             QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

QString WorkbookNotReadText(const QString& path, int systemError)
{
    return QStringLiteral("ブックを読み込めませんでした。%1\n%2")
        .arg(SafeFile::reasonText(systemError, SafeFile::Access::Read),
             QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void SetWorkbookOpener(WorkbookOpener opener)
{
    if (!opener)
        openerRef() = desktopOpener;
    else
        openerRef() = [opener](const QString& path, QString* cause, const NotShownLater&) { return opener(path, cause); };
}

void SetHeardWorkbookOpener(HeardWorkbookOpener opener)
{
    openerRef() = opener ? std::move(opener) : HeardWorkbookOpener(desktopOpener);
}

bool OpenWorkbookInSpreadsheet(const QString& path, QString* cause, const NotShownLater& notShownLater)
{
    QString why;
    const bool ok = openerRef()(path, &why, notShownLater);
    if (!ok && cause)
        *cause = why.isEmpty() ? QStringLiteral("表計算ソフトで開けません: ") + QDir::toNativeSeparators(path) : why;
    return ok;
}

void OutputApplication(AppContext& ctx, int kind, QWidget* parent)
{
    const QString templatePath = ApplicationTemplatePath();
    // Only a missing template is told as missing: anything else in its place (a folder, a
    // pipe, links in a circle) fails as the template is read, and is told and logged by its
    // cause.
    if (SafeFile::isMissing(templatePath)) {
        ShowWarning(QStringLiteral("必要とするシステムファイルが存在しません。"), parent);
        return;
    }

    try {
        // A workbook still open from an earlier output stays as the user has it; the new
        // one is written beside it.
        const QString outputPath = ChooseOutputBookPath(QFileInfo(templatePath).absolutePath());

        // The template is filled in memory and written only when complete.
        std::unique_ptr<xlsx::Workbook> book = xlsx::Workbook::open(templatePath);
        xlsx::Sheet& DataSheet = book->requireSheet(cellmap::DataSheetName);
        xlsx::Sheet& applicationSheet = book->requireSheet(kApplicationSheetName);
        ShowBuildingPages(applicationSheet, ctx.project.BuildingCount);

        // The output writes from a copy of its own: the floor names it blanks stay in the
        // record that the windows show and save.
        const ProjectRecord record = RecordForOutput(ctx.project.record);
        WriteOutlineCells(record, DataSheet);
        WriteSiteCells(record, DataSheet);
        WriteBuildingCells(record, DataSheet, ctx.project.BuildingCount);
        WriteFloorCells(record, DataSheet);
        WriteInspectionCells(record, DataSheet);
        WriteConstructionNoticeCells(record, DataSheet);
        WriteFirePreventionCells(record, DataSheet);
        WriteAttorneyCells(record, DataSheet);
        WriteBusinessRecordCells(record, DataSheet);
        WriteRecordBookCells(record, DataSheet);
        HideUnusedFloorSections(applicationSheet, DataSheet);
        FitWrappedRows(*book, DataSheet);

        const QString sheetName = OutputSheetName(kind);
        if (!sheetName.isEmpty())
            book->setActiveSheet(sheetName);
        // The printable sheets read the data sheet by formula: the reader recalculates.
        book->setRecalculateOnOpen(true);
        try {
            book->save(outputPath);
        } catch (const xlsx::Error& e) {
            if (e.systemError() == 0)
                throw;
            // The file could not be written: the user is told why and where, not that the
            // spreadsheet program is missing.
            LogError(outputerr::ApplicationOutput, e.message());
            Prompt::message(parent, WorkbookNotWrittenText(outputPath, e.systemError()), msg::OkOnly,
                            QStringLiteral("EXCELエラー"));
            return;
        }
        ctx.excel.OutputBookPath = outputPath;

        QString cause;
        const QPointer<QWidget> window(parent);
        const auto notShownLater = [outputPath, window](const QString& why) {
            reportNotShown(outputPath, why, window, true);
        };
        if (!OpenWorkbookInSpreadsheet(outputPath, &cause, notShownLater))
            reportNotShown(outputPath, cause, parent, false);
    } catch (const xlsx::Error& e) {
        if (e.systemError() != 0 && e.reading()) {
            // The template could not be read: the user is told why, not that the
            // spreadsheet program is missing.
            LogError(outputerr::ApplicationOutput, e.message());
            Prompt::message(parent, WorkbookNotReadText(templatePath, e.systemError()), msg::OkOnly,
                            QStringLiteral("EXCELエラー"));
            return;
        }
        reportFailure(e.message(), parent);
    } catch (const std::exception& e) {
        reportFailure(QString::fromUtf8(e.what()), parent);
    }
}
