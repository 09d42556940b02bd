#pragma once
// The customer master: the customer address book with its folders.
#include <QWidget>

struct AppContext;

class M_UserMasterForm : public QWidget {
    Q_OBJECT
public:
    explicit M_UserMasterForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
