#pragma once
// The calendars of the schedule page: the month view MonthView1 that the user clicks, and
// the hidden month grid Frame8 (42 day buttons) with which the page puts today's date into
// its date fields when it is created.

#include <QDate>
#include <QGroupBox>
#include <QList>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The month view MonthView1: Sunday first, Japanese names, its header read as a Japanese
// user reads a month (「2026年12月」).
QCalendarWidget* CreateMonthView(QWidget* parent = nullptr);

// A calendar's header in the Japanese order: the year with its 年, then the month, whose
// button keeps room for the arrow of its list beside the name.
void ReadMonthHeaderInJapanese(QCalendarWidget* view);

// Frame8 "カレンダー": YearText, MonthText ("1月" .. "12月"), VScroll1, WeekLbl_0 .. WeekLbl_6
// (Sunday first) and DayBtn_0 .. DayBtn_41, 6 rows of 7 cells; cell i is in row i / 7 and
// column i % 7. Not visible.
class MonthGridFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit MonthGridFrame(QWidget* parent = nullptr);

    // Lays the grid out for the month of `today` (the current date unless given).
    void ShowCalendarToday(const QDate& today = QDate::currentDate());
    // Lays the grid out for a month; a month of 0 becomes 1 (also in the caller's variable).
    void DrawMonthCalendar(int& year, int& month);
    // Reads the grid's year and month and the day of cell index and hands them on
    // through daySet.
    void DayBtn_Click(int index);

    int CalendarFirstColumn() const { return m_firstColumn; } // cell of day 1 (Sunday 0)
    int CalendarDayCount() const { return m_dayCount; }       // days of the shown month
    // The cell that holds the day of the shown month.
    int cellOfDay(int day) const { return m_firstColumn + day - 1; }

    QPushButton* dayButton(int index) const { return m_days.value(index); }

signals:
    void daySet(int year, int month, int day);

private:
    QLineEdit* m_yearText = nullptr;
    QComboBox* m_monthText = nullptr;
    QScrollBar* m_vscroll = nullptr;
    QList<QLabel*> m_weekLabels;
    QList<QPushButton*> m_days;
    int m_firstColumn = 0;
    int m_dayCount = 0;
};
