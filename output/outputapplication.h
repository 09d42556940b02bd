#pragma once
// The application workbook output: fills a copy of the template from the current project
// and shows the sheet of the chosen kind (0 確認申請 ... 11 記録).
//
// The copy is written beside the template as 確認申請書.xlsx. When that file is still open
// in a spreadsheet program (its lock file is there), the output goes to 確認申請書(2).xlsx,
// (3) ... instead: nothing the user has open is overwritten, closed or discarded. The
// workbook is filled in memory and written in one piece, so a failure leaves no
// half-filled file behind.

#include <QString>

#include <functional>

class QWidget;
struct AppContext;

void OutputApplication(AppContext& ctx, int kind, QWidget* parent = nullptr);

// The printable sheet of an output kind; "" for a kind outside 0 to 11.
QString OutputSheetName(int kind);

// File names in the application folder.
QString ApplicationTemplatePath();                 // 確認申請.xlsx
QString ChooseOutputBookPath(const QString& folder); // 確認申請書.xlsx or the first free (n)

// Showing a finished workbook: opens it with the desktop's spreadsheet program. Tests
// replace the opener; while prompts are in test mode the default opener starts nothing.
// The default opener tries the desktop's handler, then a spreadsheet program on the PATH.
// The opener returns false and a cause when the workbook could not be shown.
// An opener that also hears how the programs it started end calls `notShownLater` (with the
// cause) when they did not show the workbook after all; the default one does.
using WorkbookOpener = std::function<bool(const QString& path, QString* cause)>;
using NotShownLater = std::function<void(const QString& cause)>;
using HeardWorkbookOpener =
    std::function<bool(const QString& path, QString* cause, const NotShownLater& notShownLater)>;
void SetWorkbookOpener(WorkbookOpener opener); // an empty function restores the default
void SetHeardWorkbookOpener(HeardWorkbookOpener opener);
bool OpenWorkbookInSpreadsheet(const QString& path, QString* cause = nullptr,
                               const NotShownLater& notShownLater = {});
// What the user is told when a finished workbook could not be shown: it was written, where
// it is, and that no spreadsheet program could be started.
QString WorkbookNotShownText(const QString& path);
// What the user is told when the workbook file could not be written (a full disk, no
// permission, …): why, and where.
QString WorkbookNotWrittenText(const QString& path, int systemError);
// What the user is told when the template could not be read (no permission, a failing
// disk, …): why, and which file.
QString WorkbookNotReadText(const QString& path, int systemError);

namespace outputerr {
constexpr int ApplicationOutput = -800; // the application workbook could not be made or shown
} // namespace outputerr
