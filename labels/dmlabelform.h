#pragma once
// The direct-mail label window.
#include <QWidget>

struct AppContext;

class DMLabelForm : public QWidget {
    Q_OBJECT
public:
    explicit DMLabelForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
