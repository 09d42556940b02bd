#include "mail/uniteform.h"

#include "app/textroutines.h"
#include "platform/browser.h"
#include "platform/prompt.h"
#include "platform/twips.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

UniteForm::UniteForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("UniteForm");
    setWindowTitle(QStringLiteral("添付ファイルを選択"));
    resize(twips::toPixels(6600), twips::toPixels(4500));

    auto* label1 = new QLabel(QStringLiteral("ファイルリスト(&L)"));
    label1->setObjectName("Label1");
    m_fileList = new QListWidget;
    m_fileList->setObjectName("FileList");
    m_fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fileList->installEventFilter(this);
    label1->setBuddy(m_fileList);
    m_list1 = new QListWidget(this);
    m_list1->setObjectName("List1");
    m_list1->hide();

    m_add = new QPushButton(QStringLiteral("追加(&A)"));
    m_add->setObjectName("AddCommand");
    m_send = new QPushButton(QStringLiteral("転送"));
    m_send->setObjectName("SendBtn");
    m_unite = new QPushButton(QStringLiteral("展開(&E)"));
    m_unite->setObjectName("UniteCommand");
    m_unite->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"));
    m_cancel->setObjectName("CancelCommand");
    for (QPushButton* b : {m_add, m_send, m_unite, m_cancel})
        b->setAutoDefault(false);

    auto* label2 = new QLabel(QStringLiteral("入力フォルダ"));
    label2->setObjectName("Label2");
    m_folder = new QLineEdit;
    m_folder->setObjectName("FolderText");
    m_folder->setReadOnly(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_send, m_unite, m_cancel})
        buttons->addWidget(b);
    auto* folder = new QHBoxLayout;
    folder->addWidget(label2);
    folder->addWidget(m_folder, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(m_fileList, 1);
    layout->addLayout(buttons);
    layout->addLayout(folder);

    connect(m_fileList, &QListWidget::itemClicked, this, [this] {
        m_unite->setEnabled(true);
        m_add->setEnabled(true);
    });
    connect(m_fileList, &QListWidget::itemDoubleClicked, this, [this] { openCurrent(); });
    connect(m_unite, &QPushButton::clicked, this, [this] { openCurrent(); });
    connect(m_add, &QPushButton::clicked, this, [this] { addFiles(); });
    connect(m_send, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_folder->setText(QDir::toNativeSeparators(QDir::currentPath()));
}

void UniteForm::TextFileSet(const QStringList& paths)
{
    m_paths = paths;
    fillLists();
}

void UniteForm::fillLists()
{
    m_fileList->clear();
    m_list1->clear();
    for (const QString& path : m_paths) {
        m_fileList->addItem(FileNameOf(path));
        m_list1->addItem(path);
    }
}

void UniteForm::addFiles()
{
    const QStringList chosen = Prompt::openFileNames(this, QStringLiteral("ファイルの選択"),
                                                     QDir::currentPath(),
                                                     QStringLiteral("(*.*) (*)"));
    if (chosen.isEmpty())
        return; // cancelled
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString& path : chosen)
        m_paths << path.trimmed();
    fillLists();
    QApplication::restoreOverrideCursor();
}

void UniteForm::deleteSelected()
{
    QStringList kept;
    bool removed = false;
    for (int i = 0; i < m_fileList->count(); ++i) {
        if (m_fileList->item(i)->isSelected())
            removed = true;
        else
            kept << m_paths.value(i);
    }
    if (!removed)
        return;
    m_paths = kept;
    fillLists();
}

void UniteForm::openCurrent()
{
    const int row = m_fileList->currentRow();
    if (row < 0 || row >= m_paths.size())
        return;
    OpenFileInBrowser(m_paths[row], this);
}

bool UniteForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_fileList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteSelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
