#pragma once
// The architect master: architects and their offices, with their roles.
#include <QWidget>

struct AppContext;

class M_ArchitectForm : public QWidget {
    Q_OBJECT
public:
    explicit M_ArchitectForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
