#pragma once
// The power-of-attorney sheet of the current project.
#include <QWidget>

struct AppContext;

class P_IninForm : public QWidget {
    Q_OBJECT
public:
    explicit P_IninForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
