#pragma once
// The customer search window "顧客名検索": finds customers of UserMaster by part of the name,
// the mail address and the telephone number, and hands the chosen one back through
// CustomerSearchResult (found flag 1 after "転送", 0 after "閉じる"). Shown modally.
#include "customers/customerstate.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QTreeWidget;
struct AppContext;

class UserSrchForm : public QDialog {
    Q_OBJECT
public:
    explicit UserSrchForm(AppContext& context, QWidget* parent = nullptr);

    // Lists the customers that pass every criterion given (empty criteria pass).
    void SearchStart();
    void Transfer();

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_ctx;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_mail = nullptr;
    QLineEdit* m_tel = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_send = nullptr;
    QList<CustomerSearchResultType> m_matches; // one per list line
};
