// The program's file dialogs speak Japanese throughout on a desktop that names no language
// (LANG unset): their texts, the sizes and dates of the files, columns and a side bar wide
// enough for what they show, and a name box that is empty unless a file is proposed.
#include "app/application.h"
#include "platform/filedialog.h"
#include "support/testapp.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cstdlib>

namespace {

// The texts the list shows of the entry `name`, column by column.
QStringList rowTexts(QTreeView* tree, const QString& name)
{
    QAbstractItemModel* model = tree->model();
    const QModelIndex root = tree->rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r)
        if (model->index(r, 0, root).data().toString() == name) {
            QStringList texts;
            for (int c = 0; c < model->columnCount(root); ++c)
                texts << model->index(r, c, root).data().toString();
            return texts;
        }
    return {};
}

// The texts of the dialog's own controls (buttons, labels, column headings).
QStringList controlTexts(QFileDialog& dialog)
{
    QStringList texts;
    for (auto* b : dialog.findChildren<QAbstractButton*>())
        texts << b->text() << b->toolTip();
    for (auto* l : dialog.findChildren<QLabel*>())
        texts << l->text();
    if (auto* tree = dialog.findChild<QTreeView*>("treeView"))
        for (int c = 0; c < tree->model()->columnCount(); ++c)
            texts << tree->model()->headerData(c, Qt::Horizontal).toString();
    texts.removeAll(QString());
    return texts;
}

// A text holding an English word ("Folder", "bytes", "Dec"; a unit as "MiB" is no word).
bool english(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[a-z]{3,}"));
    return word.match(text).hasMatch();
}

} // namespace

class FileDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void folderListIsJapanese();
    void nameBox_data();
    void nameBox();

private:
    QTemporaryDir m_dir;
};

void FileDialogTest::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsEmpty("LANG"));
    QVERIFY2(InstallJapaneseDesktop(), "Qt's Japanese translations are installed");
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Photo")));
    QFile big(m_dir.filePath(QStringLiteral("大きな図面.txt")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(qint64(17.3 * 1024 * 1024)));
}

void FileDialogTest::folderListIsJapanese()
{
    const auto dialog = MakeFileDialog(nullptr, QStringLiteral("写真ファイルの選択"), m_dir.path(),
                                       QStringLiteral("(*.txt)"), FileDialogKind::Open);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(tree);
    QTRY_VERIFY(!rowTexts(tree, QStringLiteral("Photo")).isEmpty() && !rowTexts(tree, QStringLiteral("大きな図面.txt")).isEmpty());
    QCoreApplication::processEvents();

    // its picture, where MILTEA_SCREENS_DIR names a folder for the windows' pictures
    if (const QString pictures = qEnvironmentVariable("MILTEA_SCREENS_DIR"); !pictures.isEmpty())
        QVERIFY(dialog->grab().save(QDir(pictures).filePath(QStringLiteral("QFileDialog.png"))));

    const QStringList folder = rowTexts(tree, QStringLiteral("Photo"));
    const QStringList file = rowTexts(tree, QStringLiteral("大きな図面.txt"));
    const QFileInfo info(m_dir.filePath(QStringLiteral("大きな図面.txt")));
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QCOMPARE(folder.value(2), QStringLiteral("フォルダ"));
    QCOMPARE(file.value(1), japanese.formattedDataSize(info.size()));
    QCOMPARE(file.value(3), japanese.toString(info.lastModified(), QLocale::ShortFormat));
    for (const QString& text : controlTexts(*dialog) + folder.mid(1) + file.mid(1))
        QVERIFY2(!english(text), qPrintable(text));

    // every column shows its texts whole
    QHeaderView* header = tree->header();
    for (const QStringList& row : {folder, file})
        for (int c = 1; c < row.size(); ++c)
            QVERIFY2(header->sectionSize(c) >= tree->fontMetrics().horizontalAdvance(row[c]) + 8,
                     qPrintable(QStringLiteral("「%1」 in %2 pixels").arg(row[c]).arg(header->sectionSize(c))));
    // and the side bar its places
    auto* side = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    QVERIFY(side);
    for (int r = 0; r < side->model()->rowCount(); ++r) {
        const QModelIndex place = side->model()->index(r, 0);
        QVERIFY2(side->visualRect(place).width() >= side->sizeHintForIndex(place).width(),
                 qPrintable(place.data().toString()));
    }
}

void FileDialogTest::nameBox_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("open: a folder") << "Photo" << int(FileDialogKind::Open) << "Photo" << "";
    QTest::newRow("open: a missing folder") << "SHIC" << int(FileDialogKind::Open) << "" << "";
    QTest::newRow("open many: a folder") << "" << int(FileDialogKind::OpenMany) << "" << "";
    QTest::newRow("save: a proposed name") << QStringLiteral("顧客マスター") << int(FileDialogKind::Save) << ""
                                          << QStringLiteral("顧客マスター");
}

void FileDialogTest::nameBox()
{
    QFETCH(QString, start);
    QFETCH(int, kind);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    const auto dialog = MakeFileDialog(nullptr, QStringLiteral("ファイルの選択"), QDir(m_dir.path()).filePath(start),
                                       QStringLiteral("(*.*)"), FileDialogKind(kind));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(box);
    QCOMPARE(box->text(), name);
    QCOMPARE(QDir(dialog->directory()).absolutePath(), QDir(QDir(m_dir.path()).filePath(folder)).absolutePath());
}

// The desktop names no language.
int main(int argc, char** argv)
{
    for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC"})
        unsetenv(name);
    QApplication app(argc, argv);
    FileDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialog.moc"
