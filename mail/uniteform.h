#pragma once
// The attachment chooser "添付ファイルを選択": the compose window hands it its attachment
// list (TextFileSet), the user adds files, removes entries with Delete and opens an entry
// with the desktop's program for it; "転送" hands the list back (the dialog is accepted),
// "ｷｬﾝｾﾙ", Esc and the close box give nothing back. Run it with WindowRegistry::runModal.

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

class UniteForm : public QDialog {
    Q_OBJECT
public:
    explicit UniteForm(QWidget* parent = nullptr);

    // The list the chooser starts from (full paths, in order).
    void TextFileSet(const QStringList& paths);
    // The list as it stands: after "転送", what the compose window takes.
    QStringList paths() const { return m_paths; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addFiles();
    void deleteSelected();
    void openCurrent();
    void fillLists();

    QStringList m_paths;
    QListWidget* m_fileList = nullptr;
    QListWidget* m_list1 = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_unite = nullptr;
    QPushButton* m_cancel = nullptr;
    QLineEdit* m_folder = nullptr;
};
