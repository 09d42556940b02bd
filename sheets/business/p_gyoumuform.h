#pragma once
// The business record sheet of the current project.
#include <QWidget>

struct AppContext;

class P_GyoumuForm : public QWidget {
    Q_OBJECT
public:
    explicit P_GyoumuForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
