// The font dialog of a label item (a double click on it) opens on the item's own font and
// size, in Japanese.
#include "labelfixture.h"

#include "app/application.h"
#include "platform/fontdialog.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QListView>
#include <QStyledItemDelegate>

using labeltest::openLabels;

class LabelFontDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(InstallJapaneseDesktop(), "Qt's Japanese translations are installed"); }
    void opensOnTheItemsFont_data();
    void opensOnTheItemsFont();
    void stylesAreNamedApart();
};

void LabelFontDialogTest::opensOnTheItemsFont_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QFont>("chosen"); // chosen for the item first (none: the layout's own)
    QTest::newRow("the layout's font") << "NAMElb" << QFont(QString());
    QFont mincho(QStringLiteral("ＭＳ 明朝"));
    mincho.setPointSizeF(12);
    QTest::newRow("a font chosen before") << "CORP" << mincho;
}

void LabelFontDialogTest::opensOnTheItemsFont()
{
    QFETCH(QString, item);
    QFETCH(QFont, chosen);
    TestApp app;
    auto w = openLabels(app.ctx());
    QLabel* label = child<QLabel>(w, item + QStringLiteral("_0"));
    if (!chosen.families().isEmpty()) {
        Prompt::queueFont(chosen);
        QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(label->font().family(), chosen.family());
    }

    Prompt::queueFont(std::nullopt);
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(3, 3));
    const QFont asked = Prompt::askedFont();
    QCOMPARE(asked.family(), label->font().family());
    QCOMPARE(asked.pointSizeF(), label->font().pointSizeF());
    // (the layout's font is the one the office stored, not the desktop's)
    QVERIFY2(asked.family() != QApplication::font().family(), qPrintable(asked.family()));

    // the dialog starts on the font that draws the item, at its size, its texts in Japanese
    const auto dialog = MakeFontDialog(nullptr, asked);
    const QFont start = dialog->currentFont();
    // its picture, where MILTEA_SCREENS_DIR names a folder for the windows' pictures
    if (const QString pictures = qEnvironmentVariable("MILTEA_SCREENS_DIR"); !pictures.isEmpty()) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QVERIFY(dialog->grab().save(QDir(pictures).filePath(QStringLiteral("QFontDialog-%1.png").arg(item))));
    }
    // (a family the desktop lists by the item's name, else the one that draws the item)
    const QString drawn = QFontInfo(label->font()).family();
    QVERIFY2(start.family() == drawn || label->font().families().contains(start.family()),
             qPrintable(start.family() + QStringLiteral(" for ") + label->font().families().join(", ")));
    QCOMPARE(start.pointSize(), qRound(label->font().pointSizeF()));
    QStringList shown;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        shown << edit->text();
    for (QLabel* label : dialog->findChildren<QLabel*>())
        shown << label->text();
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        shown << button->text();
    for (QGroupBox* box : dialog->findChildren<QGroupBox*>())
        shown << box->title();
    for (QComboBox* box : dialog->findChildren<QComboBox*>())
        shown << box->currentText();
    const QList<QListView*> lists = dialog->findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    QVERIFY(lists.size() >= 2);
    for (int r = 0; r < lists[1]->model()->rowCount(); ++r) {
        const QModelIndex style = lists[1]->model()->index(r, 0);
        shown << qobject_cast<QStyledItemDelegate*>(lists[1]->itemDelegate())->displayText(style.data(), QLocale());
    }
    for (const QString& text : shown)
        for (const char* english : {"Regular", "Normal", "Bold", "Italic", "Font", "Size", "Effects", "Sample",
                                    "Writing", "Any", "Cancel", "Underline", "Strikeout"})
            QVERIFY2(!text.contains(QLatin1String(english)), qPrintable(shown.join(" | ")));
}

// A family that has an italic and an oblique style shows two names for them, not one twice.
void LabelFontDialogTest::stylesAreNamedApart()
{
    const auto dialog = MakeFontDialog(nullptr, QFont(QStringLiteral("IPAMincho"), 12));
    const QList<QListView*> lists = dialog->findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    QVERIFY(lists.size() >= 2);
    const auto* names = qobject_cast<QStyledItemDelegate*>(lists[1]->itemDelegate());
    QVERIFY(names);
    for (const QString& family : QFontDatabase::families()) {
        dialog->setCurrentFont(QFont(family));
        QStringList shown;
        for (int r = 0; r < lists[1]->model()->rowCount(); ++r)
            shown << names->displayText(lists[1]->model()->index(r, 0).data(), QLocale());
        const QStringList all = shown;
        QVERIFY2(shown.removeDuplicates() == 0, qPrintable(family + QStringLiteral(": ") + all.join(" | ")));
    }
}

QTEST_MAIN(LabelFontDialogTest)
#include "tst_labelfontdialog.moc"
