#pragma once
// The outline sheet: the parties of the application of the current project.
#include <QWidget>

struct AppContext;

class P_GaiyouForm : public QWidget {
    Q_OBJECT
public:
    explicit P_GaiyouForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
