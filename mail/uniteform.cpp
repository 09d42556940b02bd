/*
 * Lets the user build a list of file paths, add to it from a file dialog, drop entries with Delete
 * and open one with the desktop's program for it. m_paths is the only record of the list;
 * fillLists rebuilds both list widgets from it after every change, so a row number in the visible
 * list is also an index into m_paths. TextFileSet must come before the dialog runs, and paths() is
 * read once it is accepted.
 */
#include "mail/uniteform.h"

#include "app/textroutines.h"
#include "forms/layouttable.h"
#include "platform/browser.h"
#include "platform/prompt.h"
#include "platform/twips.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The list of files over the window's height, the buttons under it, then the folder.
const QList<forms::Frame>& chooserLayout()
{
    using namespace forms;
    // One frame: the caption, the file list taking the spare height, the row of four buttons, then
    // the folder caption and its box; the names given here are how the constructor finds the
    // widgets.
    static const QList<Frame> frames{
        {{}, {}, 0,
         {{fixed(QStringLiteral("ファイルリスト(&L)")).named("Label1").shares()},
          Line{slot("FileList").shares()}.fills(),
          {button("AddCommand", QStringLiteral("追加(&A)")).shares(), button("SendBtn", QStringLiteral("転送")).shares(),
           button("UniteCommand", QStringLiteral("展開(&E)")).shares(),
           button("CancelCommand", QStringLiteral("ｷｬﾝｾﾙ")).shares()},
          {fixed(QStringLiteral("入力フォルダ")).named("Label2"), field("FolderText")}}},
    };
    return frames;
}

} // namespace

UniteForm::UniteForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("UniteForm");
    setWindowTitle(QStringLiteral("添付ファイルを選択"));
    resize(twips::toPixels(6600), twips::toPixels(4500));

    // Holds the full paths in the same order as the visible list's file names, and is never shown.
    m_list1 = new QListWidget(this);
    m_list1->setObjectName("List1");
    m_list1->hide();
    // Made without a parent: the layout builder takes it through provide and puts it in the
    // "FileList" slot.
    m_fileList = new QListWidget;
    m_fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fileList->installEventFilter(this);

    forms::LayoutBuilder layout({forms::line("FolderText")}, forms::LayoutStyle::platform());
    layout.provide("FileList", m_fileList);
    layout.build(chooserLayout(), {this});
    // The caption's &L shortcut moves the focus to the file list.
    layout.widgetAs<QLabel>("Label1")->setBuddy(m_fileList);
    m_add = layout.widgetAs<QPushButton>("AddCommand");
    m_send = layout.widgetAs<QPushButton>("SendBtn");
    m_unite = layout.widgetAs<QPushButton>("UniteCommand");
    m_unite->setEnabled(false);
    m_cancel = layout.widgetAs<QPushButton>("CancelCommand");
    m_folder = layout.widgetAs<QLineEdit>("FolderText");
    m_folder->setReadOnly(true);

    // A click on any entry enables 展開, which starts out disabled.
    connect(m_fileList, &QListWidget::itemClicked, this, [this] {
        m_unite->setEnabled(true);
        m_add->setEnabled(true);
    });
    connect(m_fileList, &QListWidget::itemDoubleClicked, this, [this] { openCurrent(); });
    connect(m_unite, &QPushButton::clicked, this, [this] { openCurrent(); });
    connect(m_add, &QPushButton::clicked, this, [this] { addFiles(); });
    connect(m_send, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Shows the process's current directory, which is also where the file dialog opens.
    m_folder->setText(QDir::toNativeSeparators(QDir::currentPath()));
}

void UniteForm::TextFileSet(const QStringList& paths)
{
    // The list is taken as it is; it is only changed once the user adds or deletes entries.
    m_paths = paths;
    fillLists();
}

void UniteForm::fillLists()
{
    m_fileList->clear();
    m_list1->clear();
    // Each path gives one row to each list, so both lists stay in step with m_paths row for row.
    for (const QString& path : m_paths) {
        m_fileList->addItem(FileNameOf(path));
        m_list1->addItem(path);
    }
}

void UniteForm::addFiles()
{
    const QStringList chosen = Prompt::openFileNames(this, QStringLiteral("ファイルの選択"),
                                                     QDir::currentPath(),
                                                     QStringLiteral("(*.*)|*.*"));
    // An empty list means the dialog was closed without a choice, so the list is left alone.
    if (chosen.isEmpty())
        return; // cancelled
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Each chosen path is trimmed and appended after the existing ones; a path already in the list
    // is added a second time.
    for (const QString& path : chosen)
        m_paths << path.trimmed();
    fillLists();
    QApplication::restoreOverrideCursor();
}

void UniteForm::deleteSelected()
{
    QStringList kept;
    bool removed = false;
    // Rows are matched to m_paths by index: with paths a, b, c and only b selected, kept becomes
    // a, c.
    for (int i = 0; i < m_fileList->count(); ++i) {
        if (m_fileList->item(i)->isSelected())
            removed = true;
        else
            kept << m_paths.value(i);
    }
    // With nothing selected the lists are not rebuilt, so the current row and scroll position
    // stay.
    if (!removed)
        return;
    m_paths = kept;
    fillLists();
}

void UniteForm::openCurrent()
{
    const int row = m_fileList->currentRow();
    // currentRow is -1 when the list has no current item, and the bounds check stops m_paths being
    // read past its end.
    if (row < 0 || row >= m_paths.size())
        return;
    OpenFileInBrowser(m_paths[row], this);
}

bool UniteForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the Delete key from reaching the list widget itself.
    if (watched == m_fileList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteSelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
