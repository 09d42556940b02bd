#include "mainwindow/schedulepage.h"

#include "app/appcontext.h"

SchedulePage::SchedulePage(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
}

void SchedulePage::loadProject(qint64 bId)
{
    Q_UNUSED(bId);
}

bool SchedulePage::saveSchedule()
{
    return true;
}

bool SchedulePage::hasUnsavedChanges() const
{
    return false;
}
