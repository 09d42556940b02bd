#pragma once
// The application workbook output: fills a copy of the template from the current project
// and shows the sheet of the chosen kind (0 確認申請 ... 11 記録).

class QWidget;
struct AppContext;

void OutputApplication(AppContext& ctx, int kind, QWidget* parent = nullptr);
