#include "mainwindow/monthcalendar.h"

#include "app/textroutines.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {

// The whole number at the start of a text ("10月" -> 10, "" -> 0), as a number read
// from text is taken by the grid.
int leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    qint64 value = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        if (value > 1000000)
            break;
    }
    return int(negative ? -value : value);
}

} // namespace

void ReadMonthHeaderInJapanese(QCalendarWidget* view)
{
    auto* bar = view->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    auto* month = view->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    auto* year = view->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* yearEdit = view->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    auto* row = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr;
    if (!month || !year || !row || row->indexOf(month) < 0 || row->indexOf(year) < 0)
        return; // a calendar of another make: left as it is
    // the year before the month (the room the year's edit box keeps stays before the year)
    row->removeWidget(month);
    row->insertWidget(row->indexOf(year) + 1, month);
    // the month's button as wide as its longest name and the arrow of its list beside it:
    // the name stands in the middle of the button, the arrow in its right-hand corner
    QStyleOptionToolButton option;
    option.initFrom(month);
    int name = 0;
    for (int m = 1; m <= 12; ++m)
        name = qMax(name, month->fontMetrics().horizontalAdvance(view->locale().standaloneMonthName(m)));
    const int arrow = month->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, month);
    month->setMinimumWidth(month->sizeHint().width() - month->fontMetrics().horizontalAdvance(month->text()) + name
                           + 2 * arrow);
    // the year with its 年, after every change of the page and of the year's edit box
    const auto yearText = [view, year] { year->setText(QStringLiteral("%1年").arg(view->yearShown())); };
    QObject::connect(view, &QCalendarWidget::currentPageChanged, year, yearText);
    if (yearEdit)
        QObject::connect(yearEdit, &QSpinBox::editingFinished, year, yearText);
    yearText();
}

QCalendarWidget* CreateMonthView(QWidget* parent)
{
    auto* view = new QCalendarWidget(parent);
    view->setObjectName("MonthView1");
    view->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    view->setFirstDayOfWeek(Qt::Sunday);
    view->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    view->setGridVisible(true);
    ReadMonthHeaderInJapanese(view);
    // Dropping the week-number column leaves the highlight one cell to the left of the
    // selected day until the selection is set again.
    const QDate today = view->selectedDate();
    view->setSelectedDate(today.addDays(1));
    view->setSelectedDate(today);
    return view;
}

MonthGridFrame::MonthGridFrame(QWidget* parent) : QGroupBox(QStringLiteral("カレンダー"), parent)
{
    setObjectName("Frame8");
    auto* grid = new QGridLayout(this);

    m_yearText = new QLineEdit;
    m_yearText->setObjectName("YearText");
    m_monthText = new QComboBox;
    m_monthText->setObjectName("MonthText");
    m_monthText->setEditable(true);
    for (int m = 1; m <= 12; ++m)
        m_monthText->addItem(QStringLiteral("%1月").arg(m));
    m_vscroll = new QScrollBar(Qt::Vertical);
    m_vscroll->setObjectName("VScroll1");
    m_vscroll->setRange(0, 32767);
    grid->addWidget(m_yearText, 0, 0, 1, 3);
    grid->addWidget(m_monthText, 0, 3, 1, 3);
    grid->addWidget(m_vscroll, 0, 6);

    const QStringList weekdays = {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"),
                                  QStringLiteral("水"), QStringLiteral("木"), QStringLiteral("金"),
                                  QStringLiteral("土")};
    for (int c = 0; c < 7; ++c) {
        auto* label = new QLabel(weekdays[c]);
        label->setObjectName(QStringLiteral("WeekLbl_%1").arg(c));
        label->setAlignment(Qt::AlignCenter);
        m_weekLabels << label;
        grid->addWidget(label, 1, c);
    }
    for (int i = 0; i < 42; ++i) {
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("DayBtn_%1").arg(i));
        m_days << button;
        grid->addWidget(button, 2 + i / 7, i % 7);
        connect(button, &QPushButton::clicked, this, [this, i] { DayBtn_Click(i); });
    }
    setVisible(false);
}

void MonthGridFrame::ShowCalendarToday(const QDate& today)
{
    int y = today.year();
    int m = today.month();
    m_vscroll->setValue(y);
    m_yearText->setText(QString::number(y));
    m_monthText->setCurrentIndex(m - 1);
    m_monthText->setEditText(QString::number(m) + QStringLiteral("月"));
    DrawMonthCalendar(y, m);
}

void MonthGridFrame::DrawMonthCalendar(int& year, int& month)
{
    for (QPushButton* b : std::as_const(m_days)) {
        b->setText(QString());
        b->setVisible(false);
    }
    if (month == 0)
        month = 1;
    const QDate first(year, month, 1);
    if (!first.isValid()) // nothing to lay out for a month that does not exist
        return;
    m_firstColumn = first.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    m_dayCount = DaysInMonth(year, month);
    for (int d = 1; d <= m_dayCount; ++d) {
        QPushButton* b = m_days.value(m_firstColumn + d - 1);
        if (!b)
            continue;
        b->setText(QString::number(d));
        b->setVisible(true);
    }
}

void MonthGridFrame::DayBtn_Click(int index)
{
    QPushButton* b = m_days.value(index);
    if (!b)
        return;
    const int year = leadingNumber(m_yearText->text());
    const QString monthText = m_monthText->currentText();
    const int cut = monthText.indexOf(QStringLiteral("月"));
    const int month = leadingNumber(cut >= 0 ? monthText.left(cut) : monthText);
    const int day = leadingNumber(b->text());
    emit daySet(year, month, day);
}
