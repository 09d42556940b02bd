#include "mainwindow/photopage.h"

#include "app/appcontext.h"

PhotoPage::PhotoPage(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
}

void PhotoPage::LoadPhotoList()
{
}
