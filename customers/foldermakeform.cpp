#include "customers/foldermakeform.h"

#include "app/appcontext.h"

FolderMakeForm::FolderMakeForm(AppContext& context, QWidget* parent)
    : QDialog(parent), m_ctx(context)
{
    setObjectName("FolderMakeForm");
}
