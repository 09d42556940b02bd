#pragma once
// The folder window: creates, renames and deletes the project folders or the customer
// folders, as FolderTableMode (customers/customerstate.h) says. Shown modally; the opener
// sets its caption.
#include <QDialog>

struct AppContext;

class FolderMakeForm : public QDialog {
    Q_OBJECT
public:
    explicit FolderMakeForm(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_ctx;
};
