// Qt's own dialogs and menus speak Japanese; the screens and the printed texts draw every
// character offices type for names.
#include "support/testapp.h"

#include "app/application.h"
#include "platform/printer.h"
#include "platform/prompt.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <memory>

class JapaneseDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lineEditMenuIsJapanese();
    void fileDialogIsJapanese();
    void colorDialogIsJapanese();
    void namesDrawnWithRealGlyphs_data();
    void namesDrawnWithRealGlyphs();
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

// A name typed through the input method is drawn with a glyph of its own, on the screens (the
// screen font) and on what the program prints itself (ＭＳ 明朝, the labels' ＭＳ Ｐゴシック): the
// characters the IPA fonts hold (the vendor extensions 﨑 and 髙, 𡈽 and 𣘺 among them) in the
// IPA face the font names, those they lack (𠮷, 𤋮, JIS X 0213's second plane: 丟) in the
// fallback the set-up installs, never as a box.
void JapaneseDesktopTest::namesDrawnWithRealGlyphs_data()
{
    QTest::addColumn<QString>("font"); // "" for the screen font
    QTest::addColumn<QString>("ipaFace");
    const QList<std::pair<const char*, const char*>> fonts{
        {"", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"}, {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"}};
    for (const auto& [font, face] : fonts)
        QTest::newRow(*font ? font : "the screen font") << QString::fromUtf8(font) << QString::fromLatin1(face);
}

void JapaneseDesktopTest::namesDrawnWithRealGlyphs()
{
    QFETCH(QString, font);
    QFETCH(QString, ipaFace);
    const QFont f = font.isEmpty() ? QApplication::font() : JapaneseFont(font, 10.5);
    if (font.isEmpty())
        QCOMPARE(QFontInfo(f).family(), QFontInfo(QFont(ipaFace)).family());
    // the IPA fonts' own characters, then the ones only the fallback holds
    const QString ipa = QStringLiteral("株式会社吉野不動産髙﨑𡈽𣘺ｱｲ㈱①ABCabc123");
    const QString others = QStringLiteral("𠮷𤋮丟");
    const QString ipaFamily = QRawFont::fromFont(QFont(ipaFace)).familyName();
    QStringList faults;
    for (const char32_t c : (ipa + others).toUcs4()) {
        const QString ch = QString::fromUcs4(&c, 1);
        QTextLayout layout(ch, f);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1) {
            faults << ch + QStringLiteral(" not one glyph");
            continue;
        }
        const QRawFont raw = runs[0].rawFont();
        if (runs[0].glyphIndexes()[0] == 0 || !raw.supportsCharacter(c))
            faults << QStringLiteral("%1 a box in %2").arg(ch, raw.familyName());
        else if (ipa.contains(ch) && raw.familyName() != ipaFamily)
            faults << QStringLiteral("%1 in %2, not %3").arg(ch, raw.familyName(), ipaFamily);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
}

QTEST_MAIN(JapaneseDesktopTest)
#include "tst_japanesedesktop.moc"
