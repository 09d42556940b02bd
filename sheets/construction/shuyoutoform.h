#pragma once
// The main-use picker "主用途（建物種別）選択": the building kinds of KenchikuButu, read
// afresh at every opening. 転送 (or a double click on a row) hands the selected row's CODE
// back in ctx.notice.PickedUseCode, 閉じる hands back the empty text; both close the picker
// as accepted. The close box and Esc hand back nothing (rejected). Run it modally with
// WindowRegistry::runModal.
#include <QDialog>
#include <QStringList>

class QPushButton;
class QStatusBar;
class QTreeWidget;
struct AppContext;

// Logged when KenchikuButu cannot be read.
constexpr int BuildingKindListError = -331;

class ShuYoutoForm : public QDialog {
    Q_OBJECT
public:
    explicit ShuYoutoForm(AppContext& context, QWidget* parent = nullptr);

    // The CODE behind each list row, in row order (a Null CODE as "").
    QStringList BuildingKindCodes;

private:
    void LoadBuildingKindList();
    void transfer();

    AppContext& m_ctx;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_close = nullptr;
    QStatusBar* m_status = nullptr;
};
