#pragma once
// The sick-house check workbook. An empty path makes a new numbered workbook from the
// template シックハウス基準.xlsx in the folder SHIC of the application folder (the lowest free
// number: シックハウス基準001.xlsx ... 999, then 1000 ...), fills the date, the building name
// and the designer into its sheet "基本データ入力", saves it and shows it. Any other path shows
// that workbook as it is. A workbook of that name that exists is never overwritten, and
// nothing the user has open is closed.
#include <QDate>
#include <QString>

class QWidget;
struct AppContext;

void OpenSickHouseWorkbook(AppContext& ctx, const QString& path, QWidget* parent = nullptr);

// File names in the application folder.
QString SickHouseTemplatePath(); // シックハウス基準.xlsx
QString SickHouseFolder();       // SHIC
// The name of the n-th sick-house workbook: シックハウス基準001.xlsx, ..., シックハウス基準1000.xlsx.
QString SickHouseBookName(int n);
// The path of the lowest-numbered sick-house workbook not in folder.
QString NextSickHouseBookPath(const QString& folder);

// A date in the Japanese era: era name, the year within the era (no leading zero, the
// first year "1"), 年, two-digit month, 月, two-digit day, 日: 2024-05-07 -> "令和6年05月07日".
// A date before the first era of the table is written with its Western year.
QString JapaneseEraDateText(const QDate& date);

// The date a new workbook carries; tests set a fixed one (an invalid date: the clock again).
void SetSickHouseToday(const QDate& date);
QDate SickHouseToday();

namespace outputerr {
constexpr int SickHouseWorkbook = -801; // a sick-house workbook could not be made or shown
} // namespace outputerr
