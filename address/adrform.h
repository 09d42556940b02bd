#pragma once
// The postcode and address picker "住所選択": the caller fills List1 with one line per
// candidate and runs it modally (WindowRegistry::runModal). The choice is handed back in
// ctx.address: PickedAddressText (the chosen line, "" on cancel) and PickedAddressIndex
// (its 0-based position, -1 on cancel). Cancel, Esc and the close box all count as cancel.

#include <QDialog>

class QListWidget;
class QPushButton;
struct AppContext;

class AdrForm : public QDialog {
    Q_OBJECT
public:
    explicit AdrForm(AppContext& ctx, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    // Empties List1 and adds one line per candidate.
    void setLines(const QStringList& lines);

public slots:
    void reject() override; // Cancel, Esc, close box

private:
    void onListClick();
    void onListDoubleClick();
    void choose();
    int selectedRow() const;

    AppContext& m_ctx;
    QListWidget* m_list = nullptr;
    QPushButton* m_choice = nullptr;
    QPushButton* m_cancel = nullptr;
};
