#pragma once
// The per-floor sheet: the floors of each building of the current project.
#include <QWidget>

struct AppContext;

class P_KaibetuForm : public QWidget {
    Q_OBJECT
public:
    explicit P_KaibetuForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
