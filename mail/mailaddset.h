#pragma once
// The mail-account window.
#include <QWidget>

struct AppContext;

class MailAddSet : public QWidget {
    Q_OBJECT
public:
    explicit MailAddSet(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
