#pragma once
// Page 1 "スケジュール" of the main window: the schedule lines of the loaded project, the
// entry fields and the month calendar.
#include <QWidget>

struct AppContext;

class SchedulePage : public QWidget {
    Q_OBJECT
public:
    explicit SchedulePage(AppContext& context, QWidget* parent = nullptr);

signals:
    // The user changed the schedule (the main window enables VoucherSave).
    void edited();

private:
    AppContext& m_ctx;
};
