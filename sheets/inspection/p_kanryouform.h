#pragma once
// The inspection application sheet of the current project.
#include <QWidget>

struct AppContext;

class P_KanryouForm : public QWidget {
    Q_OBJECT
public:
    explicit P_KanryouForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
