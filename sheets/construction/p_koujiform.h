#pragma once
// The construction notice sheet of the current project.
#include <QWidget>

struct AppContext;

class P_KoujiForm : public QWidget {
    Q_OBJECT
public:
    explicit P_KoujiForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
