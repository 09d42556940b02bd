#include "platform/filedialog.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

namespace {

// The file list's sizes and dates in the program's locale: the file model writes them in
// the desktop's, which is English where the desktop names no language.
class LocalTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && (index.column() == SizeColumn || index.column() == DateColumn))
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
                const QFileInfo info = files->fileInfo(mapToSource(index));
                if (index.column() == DateColumn)
                    return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
                return info.isDir() ? QString() : QLocale().formattedDataSize(info.size());
            }
        return QIdentityProxyModel::data(index, role);
    }

    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;
};

// The nearest folder that exists, from `path` up.
QString existingFolder(QString path)
{
    while (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.isDir())
            return info.absoluteFilePath();
        const QString up = info.absolutePath();
        if (up == info.absoluteFilePath())
            break;
        path = up;
    }
    return QDir::currentPath();
}

// Each column of the file list as wide as its widest text (the name takes the room left:
// nameTakesTheRoom),
// the side bar as wide as its longest place.
void widenColumns(QFileDialog* dialog)
{
    if (auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        for (int c = 1; c < header->count(); ++c) {
            tree->resizeColumnToContents(c);
            header->resizeSection(c, qMax(header->sectionSize(c), header->sectionSizeHint(c)) + 8);
        }
    }
    if (auto* side = dialog->findChild<QListView*>(QStringLiteral("sidebar"))) {
        const int wanted = side->sizeHintForColumn(0) + 2 * side->frameWidth()
                           + side->verticalScrollBar()->sizeHint().width() + 8;
        if (auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter"))) {
            QList<int> sizes = splitter->sizes();
            if (sizes.size() == 2 && sizes[0] < wanted) {
                sizes[1] -= wanted - sizes[0];
                sizes[0] = wanted;
                splitter->setSizes(sizes);
            }
        }
    }
}

// The dialog's kinds of file from a filter as the windows write it, "(*.gif;*.jpg)|*.gif;*.jpg|":
// pairs of a text to show and its patterns (";" between them). Each kind shows its text
// alone, once; "*.*" takes every file, also one without a dot in its name. A filter
// without "|" is Qt's own ("Texts (*.txt)") and is shown as it is.
bool useKinds(QFileDialog* dialog, const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return false;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList kinds;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << (p.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : p.trimmed());
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        patterns.removeDuplicates();
        kinds << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    if (kinds.isEmpty())
        return false;
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(kinds);
    return true;
}

// The file list's name column takes the room its other columns leave (they are as wide as
// their texts), so that long names show whole rather than room staying empty at the right.
void nameTakesTheRoom(QFileDialog* dialog)
{
    if (auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

} // namespace

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const QString& caption, const QString& start,
                                            const QString& filter, FileDialogKind kind, bool confirmOverwrite)
{
    auto dialog = std::make_unique<QFileDialog>(parent, caption);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (!confirmOverwrite)
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setProxyModel(new LocalTexts(dialog.get()));
    if (!useKinds(dialog.get(), filter))
        dialog->setNameFilter(filter);
    dialog->setViewMode(QFileDialog::Detail);
    switch (kind) {
    case FileDialogKind::Open:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::OpenMany:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileDialogKind::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        break;
    }
    const QFileInfo place(start);
    if (place.isDir() || kind != FileDialogKind::Save) {
        dialog->setDirectory(existingFolder(start));
    } else {
        // a save names the file it proposes after its folder
        dialog->setDirectory(existingFolder(place.absolutePath()));
        dialog->selectFile(place.fileName());
    }
    if (kind != FileDialogKind::Save)
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->clear();
    // a size that shows the columns whole on the smallest screen
    dialog->resize(860, 480);
    nameTakesTheRoom(dialog.get());
    QFileDialog* shown = dialog.get();
    QObject::connect(dialog.get(), &QFileDialog::directoryEntered, shown, [shown] {
        QTimer::singleShot(0, shown, [shown] { widenColumns(shown); });
    });
    if (auto* files = dialog->findChild<QFileSystemModel*>())
        QObject::connect(files, &QFileSystemModel::directoryLoaded, shown, [shown] { widenColumns(shown); });
    widenColumns(shown);
    return dialog;
}

QStringList ChooseFiles(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
