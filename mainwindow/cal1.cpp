/*
 * Constructs the calculator widget, deleted when closed, named "cal1".
 */
#include "mainwindow/cal1.h"

#include "app/appcontext.h"

cal1::cal1(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("cal1");
}
