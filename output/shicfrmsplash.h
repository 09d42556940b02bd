#pragma once
// The sick-house workbook chooser (modal): a new workbook or a saved one. It answers in
// the opener's text: "" for a new workbook, the chosen file for a saved one, "NG" when
// cancelled: its cancel button, its close box and Esc all answer "NG", so that no earlier
// answer is acted on again.
#include <QDialog>
#include <QString>

class QPushButton;
class QRadioButton;
struct AppContext;

class ShicfrmSplash : public QDialog {
    Q_OBJECT
public:
    ShicfrmSplash(AppContext& context, QString& sickHouseFilePath, QWidget* parent = nullptr);

    void reject() override; // the close box and Esc: "NG", as the cancel button

private:
    void Command1_Click();
    void CloseBtn_Click();

    AppContext& m_ctx;
    QString& m_answer;
    QRadioButton* m_openSaved = nullptr; // Option1(1) 保存ファイルの呼び出し
    QRadioButton* m_createNew = nullptr; // Option1(0) 新規に作成
    QPushButton* m_command1 = nullptr;
};
