#pragma once
// The customer import window "顧客マスターCSVインポート": one row per text of the chosen CSV
// file's first line, each with a check box and the address-book field it fills. Texts that
// name a field are ticked and assigned at once (and the first line is then not imported);
// the user ticks rows and picks their fields in Combo1, or clears them. "登録" imports the
// file into UserMaster; ImportedCount in ctx.customers tells the opener how many customers
// were stored (-1 when the window was left by "ｷｬﾝｾﾙ" or its close box, or the file could
// not be read). Shown modally.

#include <QDialog>
#include <QList>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
struct AppContext;

class UserInportForm : public QDialog {
    Q_OBJECT
public:
    // `folder`: the folder the imported customers are filed in (0: none).
    UserInportForm(AppContext& context, qint64 folder, QWidget* parent = nullptr);

    // False when the file's first line could not be read (the user has been told).
    bool loaded() const { return m_loaded; }
    const QList<int>& csvColumnMap() const { return CsvColumnMap; }
    bool headerMatched() const { return HeaderMatched; }

    void SaveBtn_Click();
    void reject() override;

private:
    void ReadCsvHeader();
    void ListView1_ItemCheck(QTreeWidgetItem* item);
    void ListView1_Click();
    void Combo1_Click(int index);

    AppContext& m_ctx;
    qint64 m_folder;
    QTreeWidget* m_list = nullptr; // ListView1
    QComboBox* m_combo = nullptr;  // Combo1
    QList<int> CsvColumnMap;       // field (1..16) of each first-line text; 0: not imported
    bool HeaderMatched = false;
    bool m_loaded = false;
    bool m_filling = false;
};
