#include "mainwindow/schedulepage.h"

#include "app/appcontext.h"

SchedulePage::SchedulePage(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
}
