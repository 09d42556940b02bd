#include "mainwindow/menuform.h"

#include "app/appcontext.h"
#include "platform/twips.h"

MenuForm::MenuForm(AppContext& context, QWidget* parent) : QMainWindow(parent), m_ctx(context)
{
    setObjectName("MenuForm");
    setWindowTitle(QStringLiteral("ミルテア"));
    setFixedSize(twips::toPixels(12675), twips::toPixels(6540));
}
