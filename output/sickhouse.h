#pragma once
// The sick-house check workbook: an empty path makes and fills a new numbered copy of the
// template in the SHIC folder; any other path opens that workbook.
#include <QString>

class QWidget;
struct AppContext;

void OpenSickHouseWorkbook(AppContext& ctx, const QString& path, QWidget* parent = nullptr);
