#pragma once
#include <QMainWindow>

struct AppContext;

// The program's main window.
class MenuForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MenuForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
