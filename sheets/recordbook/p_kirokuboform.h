#pragma once
// The record-book sheet: the 90 dated items of the current project.
#include <QWidget>

struct AppContext;

class P_KirokuboForm : public QWidget {
    Q_OBJECT
public:
    explicit P_KirokuboForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
