#pragma once
// The fire-prevention sheet of the current project.
#include <QWidget>

struct AppContext;

class P_BoukaForm : public QWidget {
    Q_OBJECT
public:
    explicit P_BoukaForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
