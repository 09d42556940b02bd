#pragma once
// Page 1 "スケジュール" of the main window: the schedule lines of the loaded project, the
// entry fields and the month calendar.
#include <QWidget>

struct AppContext;

class SchedulePage : public QWidget {
    Q_OBJECT
public:
    explicit SchedulePage(AppContext& context, QWidget* parent = nullptr);

    // Loads the schedule lines of the project with key bId (0: none) into the page.
    void loadProject(qint64 bId);
    // Saves the schedule lines of the loaded project. False when the save failed (the
    // fault has been logged and told; the unsaved state stays).
    bool saveSchedule();
    bool hasUnsavedChanges() const;

signals:
    // The user changed the schedule (the main window enables VoucherSave).
    void edited();

private:
    AppContext& m_ctx;
};
