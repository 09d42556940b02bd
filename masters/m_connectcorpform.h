#pragma once
// The partner master: partner companies by trade.
#include <QWidget>

struct AppContext;

class M_ConnectCorpForm : public QWidget {
    Q_OBJECT
public:
    explicit M_ConnectCorpForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
