#pragma once
// The site sheet: site, zoning, areas and ratios of the current project.
#include <QWidget>

struct AppContext;

class P_ShikichiForm : public QWidget {
    Q_OBJECT
public:
    explicit P_ShikichiForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
