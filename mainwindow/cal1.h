/*
 * Declares a top-level widget that keeps a reference to the shared application context.
 */
#pragma once
// The desktop calculator.
#include <QWidget>

struct AppContext;

class cal1 : public QWidget {
    Q_OBJECT
public:
    explicit cal1(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
