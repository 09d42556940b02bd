#include "options/optionset.h"

#include "app/appcontext.h"

OptionSet::OptionSet(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("OptionSet");
    setWindowTitle(QStringLiteral("オプション設定"));
}
