#pragma once
// The signature window.
#include <QWidget>

struct AppContext;

class SignForm : public QWidget {
    Q_OBJECT
public:
    explicit SignForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
