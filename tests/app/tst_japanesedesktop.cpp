// Qt's own dialogs and menus speak Japanese.
#include "support/testapp.h"

#include "app/application.h"
#include "platform/prompt.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>

class JapaneseDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lineEditMenuIsJapanese();
    void fileDialogIsJapanese();
    void colorDialogIsJapanese();
};

void JapaneseDesktopTest::initTestCase()
{
    QVERIFY2(InstallJapaneseDesktop(), "Qt's Japanese translations are installed");
}

void JapaneseDesktopTest::lineEditMenuIsJapanese()
{
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    QVERIFY2(texts.contains(QStringLiteral("貼り付け(&P)\tCtrl+V")), qPrintable(texts.join(" | ")));
    QVERIFY2(texts.contains(QStringLiteral("すべてを選択\tCtrl+A")), qPrintable(texts.join(" | ")));
}

// The dialogs the program asks for files with (the CSV file, attachments, photos) are Qt's own.
void JapaneseDesktopTest::fileDialogIsJapanese()
{
    QFileDialog dialog(nullptr, QStringLiteral("CSVファイルの選択"), QDir::tempPath(),
                       QStringLiteral("(*.csv)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (auto* b : dialog.findChildren<QAbstractButton*>())
        texts << b->text();
    for (auto* l : dialog.findChildren<QLabel*>())
        texts << l->text();
    for (const char* expected : {"保存(&S)", "キャンセル", "ファイル名(&N):", "ファイルの種類:"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), qPrintable(texts.join(" | ")));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList open;
    for (auto* b : dialog.findChildren<QAbstractButton*>())
        open << b->text();
    QVERIFY2(open.contains(QStringLiteral("開く(&O)")), qPrintable(open.join(" | ")));
}

// The options window's colour dialog: Qt's own whatever the desktop (a desktop's own dialog
// speaks the desktop's language, English where it names none), in Japanese.
void JapaneseDesktopTest::colorDialogIsJapanese()
{
    const bool testMode = Prompt::testMode();
    Prompt::setTestMode(false);
    QStringList texts;
    bool own = false;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        own = dialog->testOption(QColorDialog::DontUseNativeDialog);
        texts << dialog->windowTitle();
        for (auto* b : dialog->findChildren<QAbstractButton*>())
            texts << b->text();
        for (auto* l : dialog->findChildren<QLabel*>())
            texts << l->text();
        dialog->reject();
    });
    const std::optional<QColor> picked = Prompt::color(nullptr, QColor(10, 20, 30));
    Prompt::setTestMode(testMode);
    QVERIFY2(shown, "no colour dialog was shown");
    QVERIFY(!picked);
    QVERIFY2(own, "the desktop's own colour dialog");
    for (const char* expected : {"色を選択", "OK", "キャンセル", "基本カラー(&B)", "カスタムカラーに追加(&A)", "赤(&R):"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), qPrintable(texts.join(" | ")));
}

QTEST_MAIN(JapaneseDesktopTest)
#include "tst_japanesedesktop.moc"
