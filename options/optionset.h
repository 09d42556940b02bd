#pragma once
// The options window.
#include <QWidget>

struct AppContext;

class OptionSet : public QWidget {
    Q_OBJECT
public:
    explicit OptionSet(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
