#pragma once
// Page 1 "スケジュール" of the main window: the schedule lines of the loaded project, the
// entry fields and the month calendar.
//
// The lines live in memory (ScheduleStore) while the project is shown: edits and deletions
// reach the table when the main window saves the project (saveSchedule); a line added with
// "1作業追加" is written at once. Every stored edit emits edited().
#include "mainwindow/schedulestore.h"

#include <QWidget>

#include <array>

class MonthGridFrame;
class QCalendarWidget;
class QCheckBox;
class QGroupBox;
class QLineEdit;
namespace db {
class DbError;
}
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class WriteForm;
struct AppContext;

class SchedulePage : public QWidget {
    Q_OBJECT
public:
    explicit SchedulePage(AppContext& context, QWidget* parent = nullptr);

    // Loads the schedule lines of the project with key bId (0: none) into the page.
    // Unsaved schedule changes of the project shown before are dropped (the main window
    // asks to save them first).
    void loadProject(qint64 bId);
    // Saves the schedule lines of the loaded project. False when the save failed (the
    // fault has been logged and told; the unsaved state stays).
    bool saveSchedule();
    bool hasUnsavedChanges() const;

    const ScheduleStore& store() const { return m_store; }

    // The user's commands, as the buttons run them.
    void AddScheduleLine();
    void DeleteScheduleLine();
    WriteForm* ComposeScheduleMail(); // the compose window opened, or nullptr
    // Puts a date into the three date fields, as a calendar click does.
    void setDateFields(int year, int month, int day);

    MonthGridFrame* monthGrid() const { return m_frame8; }

signals:
    // The user changed the schedule (the main window enables VoucherSave).
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Field { Year, Month, Day, Hour, Minut, Title, Body, FieldCount };

    void FillScheduleList();
    void ListView2_Click();
    void RefreshScheduleList();
    void fieldChanged(Field field);
    void checkClicked(int index);
    void markEdited();
    int selectedLine() const; // 1-based; 0 when the list holds no line
    void selectLine(int k);
    void setFramesEnabled(bool on);
    void clearFieldsForEmptyProject();
    void fieldClick(Field field);
    void moveTo(Field target, bool selectAll);
    QString fieldText(Field field) const;
    // Logs the fault with its statement and tells the user its short cause.
    void tellFault(int code, const QString& text, const db::DbError& e);

    AppContext& m_ctx;
    ScheduleStore m_store;
    bool m_loading = false; // the page fills its own fields: no edit is stored
    bool m_filling = false; // the list is being rebuilt
    bool m_dirty = false;   // unsaved schedule changes

    QGroupBox* m_frame5 = nullptr;
    QGroupBox* m_frame6 = nullptr;
    QGroupBox* m_frame7 = nullptr;
    QGroupBox* m_frame10 = nullptr;
    MonthGridFrame* m_frame8 = nullptr;
    std::array<QLineEdit*, 6> m_lines{}; // Year .. Title
    QPlainTextEdit* m_body = nullptr;
    QTreeWidget* m_list = nullptr;
    std::array<QCheckBox*, 5> m_checks{};
    QPushButton* m_mailBtn = nullptr;
    QPushButton* m_lineAddBtn = nullptr;
    QPushButton* m_lineDelBtn = nullptr;
    QCalendarWidget* m_monthView = nullptr;
    QListWidget* m_list1 = nullptr;
};
